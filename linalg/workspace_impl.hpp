// What library modules reach in the scratch pool beyond its C interface.
#pragma once

#include "zarn/CommonWorkspace.h"

namespace zarn {

// The GMRES group with its first m basis vectors (0 <= m <= 200) made at the
// pool's size; the slots past m hold null unless an earlier call, or the
// host's CommonWorkspace_GMRES_VECT, made them. The pool must exist.
DenseVector **gmres_vectors(int m);

}  // namespace zarn
