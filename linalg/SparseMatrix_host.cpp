// SparseMatrix: a matrix a host wrote into the storage arrays, taken in.
//
// A host fills the four arrays of a matrix through a callback and returns
// an entry count. Before anything reads the columns, one pass checks that
// the count fits the storage, that every column lies inside the count's
// extent, that no two columns share a position and that every row index is
// in range, and sums the entries a column stores twice for one row into the
// first of them (the column gets shorter; the gap left behind is unused
// storage). O(n + nnz); columns given out of storage order cost a sort of
// the n column starts more.
#include <algorithm>

#include "linalg/sparse_impl.hpp"

namespace {

// The columns, taken in order of their starts, never run into each other.
// order holds n ints of scratch.
bool disjoint(const int *col, const int *len, int n, int *order) {
  int end = 0;  // one past the last position used so far, 0-based
  bool increasing = true;
  for (int j = 0; j < n && increasing; ++j) {
    if (len[j] == 0) continue;
    if (col[j] - 1 < end) increasing = false;
    else end = col[j] - 1 + len[j];
  }
  if (increasing) return true;
  int m = 0;
  for (int j = 0; j < n; ++j)
    if (len[j] > 0) order[m++] = j;
  std::sort(order, order + m, [col](int a, int b) { return col[a] < col[b]; });
  for (int k = 1; k < m; ++k)
    if (col[order[k]] - 1 < col[order[k - 1]] - 1 + len[order[k - 1]]) return false;
  return true;
}

}  // namespace

namespace zarn {

bool accept_host_columns(SparseMatrix *A, int n, int nnz, int *marker, int *order) {
  if (n < 0 || n > A->max_rows || n > A->max_cols || nnz < 0 || nnz > A->max_nnz) return false;
  int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  double *val = A->data->array;
  for (int j = 0; j < n; ++j) {
    // start and length in int, the end compared without forming it
    if (len[j] < 0 || (len[j] > 0 && (col[j] < 1 || col[j] - 1 > nnz - len[j]))) return false;
  }
  if (!disjoint(col, len, n, order)) return false;

  // marker[r - 1] = 1 + the position where row r was last written. It is
  // never cleared: a position is taken as this column's entry of row r only
  // when it lies in the part of the column already written and holds r, so
  // whatever an earlier call or another borrower left there is harmless.
  bool compact = true, diagonal = true;
  int next = 1;
  for (int j = 0; j < n; ++j) {
    const int start = col[j] - 1, end = start + len[j];
    if (len[j] > 0 && col[j] != next) compact = false;
    int w = start;
    bool has_diagonal = false;
    for (int k = start; k < end; ++k) {
      const int r = row[k];
      if (r < 1 || r > n) return false;
      const int seen = marker[r - 1] - 1;
      if (seen >= start && seen < w && row[seen] == r) {
        val[seen] += val[k];
        continue;
      }
      marker[r - 1] = w + 1;
      if (w != k) {  // only after a repeated row: entries move up over it
        row[w] = r;
        val[w] = val[k];
      }
      ++w;
      has_diagonal |= r == j + 1;
    }
    if (w < end) compact = false;
    if (len[j] > 0) next = end + 1;
    len[j] = w - start;
    diagonal = diagonal && has_diagonal;
  }
  if (next - 1 != nnz) compact = false;
  set_shape(A, n, n, nnz);
  A->flags = (compact ? SPARSEMATRIX_COMPACT : 0) | (diagonal ? SPARSEMATRIX_FULL_DIAGONAL : 0);
  return true;
}

}  // namespace zarn
