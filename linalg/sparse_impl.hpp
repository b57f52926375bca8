// SparseMatrix: the record layout and the helpers its routine families
// share. Other modules fill a matrix by writing the four storage vectors
// through their raw arrays and then setting the sizes (set_shape, or the
// exported setters).
//
// Column j (1-based) is the len[j] entries at positions col[j] ..
// col[j] + len[j] - 1 of row and data; columns may be separated by gaps, so
// every reader walks columns by start and length, never by packed position.
// The current lengths of col and len equal cols; those of row and data are
// equal and at least nnz. Row indices lie in 1..rows; a column holds each
// row at most once (where it does not, single-entry reads take the first).
#pragma once

#include "linalg/vector_impl.hpp"
#include "zarn/SparseMatrix.h"

struct SparseMatrix {
  IDenseVector *col;   // column starts, 1-based positions; capacity max_cols
  IDenseVector *len;   // column lengths; capacity max_cols
  IDenseVector *row;   // row index of each entry, 1-based; capacity max_nnz
  DenseVector *data;   // value of each entry; capacity max_nnz
  int max_rows;
  int max_cols;
  int max_nnz;
  int rows;
  int cols;
  int nnz;
  int flags;           // SPARSEMATRIX_FULL_DIAGONAL | SPARSEMATRIX_COMPACT
  int ref_count;
};

namespace zarn {

constexpr const char *kSparseModule = "SparseMatrix";

inline Site sparse_site(const char *op) { return Site{kSparseModule, op}; }

// Sizes and the current lengths of the four vectors; the caller has checked
// the capacities.
inline void set_shape(SparseMatrix *A, int rows, int cols, int nnz) {
  A->rows = rows;
  A->cols = cols;
  A->nnz = nnz;
  A->col->elements = cols;
  A->len->elements = cols;
  A->row->elements = nnz;
  A->data->elements = nnz;
}

// Lays out rows by cols with an explicit zero at (j, j) for the first m
// columns and empty columns after them; the caller has checked capacities.
inline void diagonal_pattern(SparseMatrix *A, int rows, int cols, int m) {
  int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  double *val = A->data->array;
  for (int j = 0; j < m; ++j) {
    col[j] = j + 1;
    len[j] = 1;
    row[j] = j + 1;
    val[j] = 0.0;
  }
  for (int j = m; j < cols; ++j) {
    col[j] = m + 1;
    len[j] = 0;
  }
  set_shape(A, rows, cols, m);
}

// 0-based storage position of the first entry of column j (1-based) with
// row i, or -1; costs the column's length.
inline int find_entry(const SparseMatrix *A, int i, int j) {
  const int *row = A->row->array;
  const int start = A->col->array[j - 1] - 1;
  const int end = start + A->len->array[j - 1];
  for (int k = start; k < end; ++k)
    if (row[k] == i) return k;
  return -1;
}

// Takes in the n by n matrix a host wrote into A's arrays with nnz entries
// claimed: false when the count exceeds the storage, a column leaves
// positions 1..nnz, two columns share a position or a row lies outside
// 1..n. Otherwise a row stored twice in a column is summed into its first
// entry (the column shortens), the shape becomes n, n, nnz and the flags
// say what the data make true. marker and order are n ints of scratch.
// O(n + nnz), with a sort of the starts when columns are out of order.
bool accept_host_columns(SparseMatrix *A, int n, int nnz, int *marker, int *order);

}  // namespace zarn
