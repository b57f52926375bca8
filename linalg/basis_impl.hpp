// What other library modules read of a Basis beyond its C interface.
#pragma once

#include "zarn/Basis.h"

namespace zarn {

// Grows by one each time the factors held by b change or are discarded (a
// factorisation, a column replacement, a growth of the storage), so that a
// user of a shared basis can tell whether the factors it made are still there.
unsigned basis_factor_count(const Basis *b);

}  // namespace zarn
