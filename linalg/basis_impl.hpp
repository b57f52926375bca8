// What other library modules read of a Basis beyond its C interface.
#pragma once

#include "zarn/Basis.h"

namespace zarn {

// Grows by one each time the factors held by b change or are discarded (a
// factorisation, a column replacement, a growth of the storage), so that a
// user of a shared basis can tell whether the factors it made are still there.
unsigned basis_factor_count(const Basis *b);

// Tells b that the matrix of its next Basis_Factor is the principal
// submatrix J(keys, keys) (keys: nb 1-based indices of J, column k and row k
// of the basis both standing for keys[k]), so that the factorisation may
// take its order from one order of J's pattern instead of ordering each
// such block afresh. The order of J is made the second time the same
// pattern of J is named and kept while it stays. Only an order: the factors
// are those of the block as given. Holds for the next Basis_Factor alone.
void basis_principal_hint(Basis *b, const SparseMatrix *J, const int *keys, int nb);

}  // namespace zarn
