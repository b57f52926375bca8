// The map of fixed variables that the starts dropping them share (MCP, LCP,
// PMCP): a variable whose two bounds are equal, exactly, is fixed at them
// and left out of the algorithm view; the others keep their model order.
#pragma once

#include "linalg/vector_impl.hpp"

namespace zarn {

// Over n model variables: mod_to_alg[i] = k for the k-th variable whose
// bounds differ, 0 for a fixed one, whose x is put at its bound;
// alg_to_mod[k] = i for k = 1..n - fixed and 0 after that. Both maps get
// length n (their capacity must hold it). Returns the number fixed. O(n).
inline int map_fixed_variables(int n, const double *l, const double *u, double *x,
                               IDenseVector *mod_to_alg, IDenseVector *alg_to_mod) {
  IDenseVector_SetElements_(mod_to_alg, n);
  IDenseVector_SetElements_(alg_to_mod, n);
  int *m2a = mod_to_alg->array, *a2m = alg_to_mod->array;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (l[i] == u[i]) {
      x[i] = l[i];
      m2a[i] = 0;
    } else {
      m2a[i] = k + 1;
      a2m[k++] = i + 1;
    }
  }
  for (int j = k; j < n; ++j) a2m[j] = 0;
  return n - k;
}

}  // namespace zarn
