// Evaluation: the record layout, for the modules that fill F and J in place
// (the problem records, the scratch pool). Invariants: size <= max_size,
// nnz <= max_nnz; f has capacity max_size, j max_size rows and columns and
// max_nnz entries; the length of f and the dimensions of j follow size when
// it is set through Evaluation_SetSize.
#pragma once

#include "linalg/sparse_impl.hpp"
#include "zarn/Evaluation.h"

struct Evaluation {
  int max_size;     // capacity of n, at least 1
  int max_nnz;      // capacity of Jacobian entries, at least 1
  int size;         // current n
  int nnz;          // current number of Jacobian entries
  DenseVector *f;   // F, owned
  SparseMatrix *j;  // J, owned
  int ref_count;
};
