// QP: the record layout, for the conversion. Invariants: size <= max_size,
// nnz <= max_nnz; the model vectors, J and the two scratch vectors have the
// model capacities, the algorithm vectors the algorithm ones. After a
// start that returned 10 the algorithm view is a copy of the model view
// (alg_size = size); after any other result alg_size is 0 and the algorithm
// vectors are empty. J holds the host's Jacobian as it stored it (checked,
// repeated rows summed).
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "zarn/QP.h"

struct QP {
  int alg_size, alg_nnz;
  int max_alg_size, max_alg_nnz;
  int size, nnz;
  int max_size, max_nnz;
  DenseVector *alg_l, *alg_u, *alg_x;  // capacity max_alg_size
  DenseVector *mod_l, *mod_u, *mod_x;  // capacity max_size
  DenseVector *mod_F;
  SparseMatrix *J;  // max_size square, max_nnz entries
  int problem_class;
  int ref_count;
  // scratch of the check of the host's Jacobian: the record holds no
  // reference on the scratch pool
  IDenseVector *marker, *order;
};
