// LCP: the record layout, for the modules that work on its views in place
// (the pivotal method). Invariants: size <= max_size, nnz <= max_nnz; the
// full-problem vectors, M and the two maps have the full capacities, the
// copies (when copy_allocated) the algorithm capacities. After a start the
// algorithm view is the copy when n_fixed >= 1 or diagonal_copy, else the
// full problem itself, and mod_to_alg / alg_to_mod hold the renumbering
// (size and alg_size entries).
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "linalg/sparse_impl.hpp"
#include "zarn/LCP.h"

struct LCP {
  int alg_size, alg_nnz;
  int max_alg_size, max_alg_nnz;
  int size, nnz;
  int max_size, max_nnz;
  DenseVector *l, *u, *x, *F;
  IDenseVector *basis;
  DenseVector *q;
  SparseMatrix *M;
  int problem_class;
  DenseVector *alg_l, *alg_u, *alg_x, *alg_F;
  IDenseVector *alg_basis;
  DenseVector *alg_q;
  SparseMatrix *alg_M;
  int n_fixed;
  IDenseVector *mod_to_alg;  // full index -> algorithm index, 0 for a fixed variable
  IDenseVector *alg_to_mod;  // algorithm index -> full index
  int want_diagonal;
  int diagonal_copy;  // the copy exists only to store M's diagonal
  int copy_allocated;
  int ref_count;
};

namespace zarn {

// Whether the algorithm view is the copy rather than the full problem.
inline bool lcp_uses_copy(const LCP *lcp) { return lcp->n_fixed > 0 || lcp->diagonal_copy; }

// The status correction over the full problem; returns whether a status
// changed (and then has printed "LCP modified basis.\n" on the log).
bool LCP_CorrectBasis(LCP *lcp);

}  // namespace zarn
