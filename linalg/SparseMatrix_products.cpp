// SparseMatrix products z := a A x + c y and z := a A^T x + c y, the basis
// product of the pivotal method and the transpose.
//
// Every product costs O(nnz + dimension), allocates nothing and adds the
// terms in storage order, so its result is reproducible to the last bit.
// The A-forms skip the columns whose multiplier is 0.0 (a unit x costs one
// column, and an infinite entry there contributes nothing); the A^T-forms
// multiply every stored entry. z must not be x; y may be z or x.
#include "linalg/sparse_impl.hpp"
#include "linalg/vector_ops.hpp"

using zarn::Site;
using zarn::sparse_site;

namespace {

enum class Join { kPlus, kMinus, kScaled };

// The checks of both families; rows and cols are those of the result's
// operator (exchanged for the A^T-forms).
void check_product(const char *op, DenseVector *z, SparseMatrix *A, DenseVector *x,
                   DenseVector *y, int out_len, int in_len) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr && x != nullptr && z != nullptr, "null argument");
  ZARN_CHECK(x->elements == in_len, "invalid argument");
  ZARN_CHECK(y == nullptr || y->elements == out_len, "invalid argument");
  ZARN_CHECK(z != x, "invalid argument");
  ZARN_CHECK(z->max_elements >= out_len, "dest too small");
}

// z := c y (zeros without y), dispatched as the vector scalar multiple: c =
// 0.0 gives zeros whatever y holds, 1.0 a copy, -1.0 the negation. y may be z.
double *start_result(DenseVector *z, DenseVector *y, double c, int n) {
  if (y == nullptr) return DenseVector_Zeros(z, n)->array;
  return zarn::vec_smul(z, y, c)->array;
}

double join_factor(Join join, double b) {
  return join == Join::kPlus ? 1.0 : join == Join::kMinus ? -1.0 : b;
}

// z := a A x + c y; with kScaled false, a is 1 and not applied.
template <bool kScaled>
void product(DenseVector *z, double a, SparseMatrix *A, DenseVector *x, Join join, double b,
             DenseVector *y) {
  check_product("CheckAxy", z, A, x, y, A->rows, A->cols);
  double *zv = start_result(z, y, join_factor(join, b), A->rows);
  if (kScaled && a == 0.0) return;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array, *xv = x->array;
  for (int j = 0; j < A->cols; ++j) {
    const double t = kScaled ? a * xv[j] : xv[j];
    if (t == 0.0) continue;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) zv[row[k] - 1] += t * val[k];
  }
}

// z := a A^T x + c y: one dot product per column, written once.
template <bool kScaled>
void product_transposed(DenseVector *z, double a, SparseMatrix *A, DenseVector *x, Join join,
                        double b, DenseVector *y) {
  check_product("CheckATxy", z, A, x, y, A->cols, A->rows);
  double *zv = start_result(z, y, join_factor(join, b), A->cols);
  if (kScaled && a == 0.0) return;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array, *xv = x->array;
  for (int j = 0; j < A->cols; ++j) {
    double s = 0.0;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) s += xv[row[k] - 1] * val[k];
    zv[j] += kScaled ? a * s : s;
  }
}

}  // namespace

extern "C" {

void SparseMatrix_Axpy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y) {
  product<false>(z, 1.0, A, x, Join::kPlus, 1.0, y);
}
void SparseMatrix_Axmy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y) {
  product<false>(z, 1.0, A, x, Join::kMinus, 1.0, y);
}
void SparseMatrix_Axby(DenseVector *z, SparseMatrix *A, DenseVector *x, double b,
                       DenseVector *y) {
  product<false>(z, 1.0, A, x, Join::kScaled, b, y);
}
void SparseMatrix_aAxpy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                        DenseVector *y) {
  product<true>(z, a, A, x, Join::kPlus, 1.0, y);
}
void SparseMatrix_aAxmy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                        DenseVector *y) {
  product<true>(z, a, A, x, Join::kMinus, 1.0, y);
}
void SparseMatrix_aAxby(DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double b,
                        DenseVector *y) {
  product<true>(z, a, A, x, Join::kScaled, b, y);
}

void SparseMatrix_ATxpy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y) {
  product_transposed<false>(z, 1.0, A, x, Join::kPlus, 1.0, y);
}
void SparseMatrix_ATxmy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y) {
  product_transposed<false>(z, 1.0, A, x, Join::kMinus, 1.0, y);
}
void SparseMatrix_ATxby(DenseVector *z, SparseMatrix *A, DenseVector *x, double b,
                        DenseVector *y) {
  product_transposed<false>(z, 1.0, A, x, Join::kScaled, b, y);
}
void SparseMatrix_aATxpy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                         DenseVector *y) {
  product_transposed<true>(z, a, A, x, Join::kPlus, 1.0, y);
}
void SparseMatrix_aATxmy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                         DenseVector *y) {
  product_transposed<true>(z, a, A, x, Join::kMinus, 1.0, y);
}
void SparseMatrix_aATxby(DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double b,
                         DenseVector *y) {
  product_transposed<true>(z, a, A, x, Join::kScaled, b, y);
}

// z := y + sum_k x_k A(:, Q_k). Unchecked beyond the start of z: the caller
// guarantees Q's columns, x's length and that z is not x.
void SparseMatrix_AQxpy(DenseVector *z, SparseMatrix *A, IDenseVector *Q, DenseVector *x,
                        DenseVector *y) {
  double *zv = y != nullptr ? DenseVector_Clone(z, y, nullptr)->array
                            : DenseVector_Zeros(z, A->rows)->array;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const int *q = Q->array;
  const double *val = A->data->array, *xv = x->array;
  for (int k = 0; k < Q->elements; ++k) {
    const double t = xv[k];
    if (t == 0.0) continue;
    const int j = q[k] - 1;
    for (int p = col[j] - 1, end = p + len[j]; p < end; ++p) zv[row[p] - 1] += val[p] * t;
  }
}

// Counting sort by row: count the entries of each row, turn the counts into
// starts, then place every entry in column order, so each column of T lists
// its rows in ascending order. T is packed; its flags are left as they were.
void SparseMatrix_Transpose(SparseMatrix *T, SparseMatrix *A) {
  const Site site = sparse_site("Transpose");
  ZARN_CHECK(T != nullptr && A != nullptr, "null argument");
  ZARN_CHECK(T != A, "invalid argument");
  ZARN_CHECK(T->max_rows >= A->cols && T->max_cols >= A->rows && T->max_nnz >= A->nnz,
             "dest too small");
  const int *acol = A->col->array, *alen = A->len->array, *arow = A->row->array;
  const double *aval = A->data->array;
  int *tcol = T->col->array, *tlen = T->len->array, *trow = T->row->array;
  double *tval = T->data->array;
  const int trows = A->cols, tcols = A->rows;
  for (int r = 0; r < tcols; ++r) tlen[r] = 0;
  for (int j = 0; j < trows; ++j)
    for (int k = acol[j] - 1, end = k + alen[j]; k < end; ++k) ++tlen[arow[k] - 1];
  if (tcols > 0) tcol[0] = 1;
  for (int r = 1; r < tcols; ++r) tcol[r] = tcol[r - 1] + tlen[r - 1];
  for (int r = 0; r < tcols; ++r) tlen[r] = 0;
  for (int j = 0; j < trows; ++j)
    for (int k = acol[j] - 1, end = k + alen[j]; k < end; ++k) {
      const int r = arow[k] - 1;
      const int p = tcol[r] - 1 + tlen[r]++;
      trow[p] = j + 1;
      tval[p] = aval[k];
    }
  zarn::set_shape(T, trows, tcols, A->nnz);
}

}  // extern "C"
