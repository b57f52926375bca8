// Builders and readers for the SparseMatrix tests: owning handles, matrices
// written the way host modules fill them (optionally with gaps between
// columns), and views of the storage column by column.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "linalg/sparse_impl.hpp"

namespace sparse_test {

using Entry = std::pair<int, double>;       // (row, value)
using Column = std::vector<Entry>;          // entries in storage order
using Dense = std::vector<std::vector<double>>;

template <class T, void (*Free)(T *)>
class Handle {
 public:
  explicit Handle(T *p = nullptr) : p_(p) {}
  Handle(Handle &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Handle &operator=(Handle &&o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  ~Handle() {
    if (p_) Free(p_);
  }
  T *get() const { return p_; }
  T *operator->() const { return p_; }
  operator T *() const { return p_; }

 private:
  T *p_;
};

using SM = Handle<SparseMatrix, SparseMatrix_Destroy>;
using DV = Handle<DenseVector, DenseVector_Destroy>;
using IV = Handle<IDenseVector, IDenseVector_Destroy>;

inline DV vec(const std::vector<double> &x, int capacity = 0) {
  DV v(DenseVector_Create(std::max<int>(capacity, static_cast<int>(x.size()))));
  for (size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
  v->elements = static_cast<int>(x.size());
  return v;
}

inline IV ivec(const std::vector<int> &x) {
  IV v(IDenseVector_Create(static_cast<int>(x.size())));
  for (size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
  v->elements = static_cast<int>(x.size());
  return v;
}

inline std::vector<double> values(const DenseVector *v) {
  return std::vector<double>(v->array, v->array + v->elements);
}
inline std::vector<int> values(const IDenseVector *v) {
  return std::vector<int>(v->array, v->array + v->elements);
}

struct Layout {
  int gap = 0;         // unused positions after each column
  int flags = 0;
  int extra_nnz = 0;   // capacity beyond the storage extent
  int extra_cols = 0;
  int extra_rows = 0;
};

inline Layout lay(int gap, int flags = 0, int extra_nnz = 0) {
  Layout l;
  l.gap = gap;
  l.flags = flags;
  l.extra_nnz = extra_nnz;
  return l;
}

// Capacity for n more rows, columns and entries, with the given flags.
inline Layout roomy(int n, int flags = 0) {
  Layout l;
  l.extra_rows = l.extra_cols = l.extra_nnz = n;
  l.flags = flags;
  return l;
}

// rows by columns.size(), filled through the storage vectors as a host
// would: starts and lengths first, then SetSize, then the flags.
inline SM make(int rows, const std::vector<Column> &columns, Layout lay = {}) {
  const int cols = static_cast<int>(columns.size());
  int nnz = 0, extent = 0;
  for (const Column &c : columns) {
    nnz += static_cast<int>(c.size());
    extent += static_cast<int>(c.size()) + lay.gap;
  }
  SM A(SparseMatrix_Create(rows + lay.extra_rows, cols + lay.extra_cols, extent + lay.extra_nnz));
  int p = 0;
  for (int j = 0; j < cols; ++j) {
    A->col->array[j] = p + 1;
    A->len->array[j] = static_cast<int>(columns[j].size());
    for (const Entry &e : columns[j]) {
      A->row->array[p] = e.first;
      A->data->array[p] = e.second;
      ++p;
    }
    p += lay.gap;
  }
  zarn::set_shape(A, rows, cols, nnz);
  A->flags = lay.flags;
  return A;
}

// The columns as stored, each in storage order.
inline std::vector<Column> columns(const SparseMatrix *A) {
  std::vector<Column> out(A->cols);
  for (int j = 0; j < A->cols; ++j)
    for (int k = A->col->array[j] - 1, end = k + A->len->array[j]; k < end; ++k)
      out[j].emplace_back(A->row->array[k], A->data->array[k]);
  return out;
}

inline std::vector<int> starts(const SparseMatrix *A) {
  return std::vector<int>(A->col->array, A->col->array + A->cols);
}

// Dense form; repeated entries add up.
inline Dense dense(const SparseMatrix *A) {
  Dense d(A->rows, std::vector<double>(A->cols, 0.0));
  for (int j = 0; j < A->cols; ++j)
    for (int k = A->col->array[j] - 1, end = k + A->len->array[j]; k < end; ++k)
      d[A->row->array[k] - 1][j] += A->data->array[k];
  return d;
}

// The four vectors' lengths follow cols and nnz.
inline void expect_lengths(const SparseMatrix *A) {
  EXPECT_EQ(A->col->elements, A->cols);
  EXPECT_EQ(A->len->elements, A->cols);
  EXPECT_EQ(A->row->elements, A->nnz);
  EXPECT_EQ(A->data->elements, A->nnz);
}

}  // namespace sparse_test
