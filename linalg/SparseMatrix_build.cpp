// SparseMatrix building: the builders, augmentation by rows, columns and
// blocks, removal of trailing columns, changes of single stored entries,
// scaling of rows and columns and shifts of the diagonal.
//
// The augmentations append after the nnz stored entries and give each new
// column the start nnz + 1 of its moment, so they need the entries packed
// in positions 1..nnz (every clone, builder and augmentation leaves a matrix
// so; they do not test SPARSEMATRIX_COMPACT). Their capacity checks come
// before anything changes, so a refused augmentation leaves A untouched,
// but for the diagonal zeros of the block augmentation, tested as added.
// Only appending changes the pattern: an unstored entry cannot be changed.
#include <algorithm>

#include "linalg/sparse_impl.hpp"

using zarn::Site;
using zarn::sparse_site;

namespace {

constexpr int kDiagonalBuilt = SPARSEMATRIX_FULL_DIAGONAL | SPARSEMATRIX_COMPACT;

// Room for base + extra below a capacity, without int overflow.
bool fits(int base, int extra, int capacity) {
  return static_cast<long long>(base) + extra <= capacity;
}

// Appends columns and entries after A's stored ones; finish() sets the sizes.
struct Appender {
  explicit Appender(SparseMatrix *A)
      : col(A->col->array), len(A->len->array), row(A->row->array), val(A->data->array),
        cols(A->cols), nnz(A->nnz) {}
  void open() {
    col[cols] = nnz + 1;
    len[cols] = 0;
    ++cols;
  }
  void put(int i, double v) {
    row[nnz] = i;
    val[nnz] = v;
    ++nnz;
    ++len[cols - 1];
  }
  void finish(SparseMatrix *A, int rows) const { zarn::set_shape(A, rows, cols, nnz); }
  int *col, *len, *row;
  double *val;
  int cols, nnz;
};

// n by n diagonal with every value v.
void build_diagonal(SparseMatrix *A, int n, double v) {
  const Site site = sparse_site("Diagonal");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(n >= 1, "invalid argument");
  ZARN_CHECK(n <= A->max_rows && n <= A->max_cols && n <= A->max_nnz, "dest too small");
  int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  double *val = A->data->array;
  for (int j = 0; j < n; ++j) {
    col[j] = j + 1;
    len[j] = 1;
    row[j] = j + 1;
    val[j] = v;
  }
  zarn::set_shape(A, n, n, n);
  A->flags = kDiagonalBuilt;
}

// k columns, new column cols + t holding (t, v): unit columns beside A.
void augment_identity_cols(const char *op, SparseMatrix *A, int k, double v) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(k >= 1 && k <= A->rows, "invalid argument");
  ZARN_CHECK(fits(A->cols, k, A->max_cols) && fits(A->nnz, k, A->max_nnz), "dest too small");
  Appender out(A);
  for (int t = 1; t <= k; ++t) {
    out.open();
    out.put(t, v);
  }
  out.finish(A, A->rows);
}

// k rows and columns, new column j holding (j, v). The row equals the column
// number, so a matrix with more columns than rows is refused: its entries
// would lie below the new last row.
void augment_identity_block(const char *op, SparseMatrix *A, int k, double v) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(k >= 1 && k <= A->rows, "invalid argument");
  ZARN_CHECK(A->cols <= A->rows, "invalid argument");
  ZARN_CHECK(fits(A->rows, k, A->max_rows) && fits(A->cols, k, A->max_cols) &&
                 fits(A->nnz, k, A->max_nnz),
             "dest too small");
  Appender out(A);
  for (int t = 1; t <= k; ++t) {
    out.open();
    out.put(out.cols, v);
  }
  out.finish(A, A->rows + k);
}

// The first stored entry of column j with row i, after the element checks.
int locate(const Site &site, SparseMatrix *A, int i, int j) {
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= A->rows && j >= 1 && j <= A->cols, "invalid argument");
  const int k = zarn::find_entry(A, i, j);
  ZARN_CHECK(k >= 0, "element not found");
  return k;
}

void add_element(SparseMatrix *A, int i, int j, double v) {
  const Site site = sparse_site("AddElement");
  const int k = locate(site, A, i, j);
  A->data->array[k] += v;
}

// Multiplies (or divides) every stored entry by its row's factor.
template <bool kDivide>
void row_scale(const char *op, SparseMatrix *A, DenseVector *s) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr && s != nullptr, "null argument");
  ZARN_CHECK(s->elements == A->rows, "invalid argument");
  const double *f = s->array;
  if constexpr (kDivide)
    for (int i = 0; i < A->rows; ++i) ZARN_CHECK(f[i] != 0.0, "division by zero");
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  double *val = A->data->array;
  for (int j = 0; j < A->cols; ++j)
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) {
      if constexpr (kDivide)
        val[k] /= f[row[k] - 1];
      else
        val[k] *= f[row[k] - 1];
    }
}

template <bool kDivide>
void col_scale(const char *op, SparseMatrix *A, DenseVector *s) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr && s != nullptr, "null argument");
  ZARN_CHECK(s->elements == A->cols, "invalid argument");
  const double *f = s->array;
  if constexpr (kDivide)
    for (int j = 0; j < A->cols; ++j) ZARN_CHECK(f[j] != 0.0, "division by zero");
  const int *col = A->col->array, *len = A->len->array;
  double *val = A->data->array;
  for (int j = 0; j < A->cols; ++j) {
    const double fj = f[j];
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) {
      if constexpr (kDivide)
        val[k] /= fj;
      else
        val[k] *= fj;
    }
  }
}

// a_jj := a_jj + sign * (d_j, or v without d) for j = 1..min(rows, cols) in
// order; a missing diagonal entry ends the call with the columns before it
// already changed.
void perturb(const char *op, SparseMatrix *A, DenseVector *d, double v, double sign) {
  const Site site = sparse_site(op);
  const int m = std::min(A->rows, A->cols);
  const double *dv = d ? d->array : nullptr;
  double *val = A->data->array;
  for (int j = 1; j <= m; ++j) {
    const int k = zarn::find_entry(A, j, j);
    ZARN_CHECK(k >= 0, "could not perform perturbation");
    const double shift = dv ? dv[j - 1] : v;
    if (sign > 0)
      val[k] += shift;
    else
      val[k] -= shift;
  }
}

void perturb_by(const char *op, SparseMatrix *A, DenseVector *d, double sign) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr && d != nullptr, "null argument");
  ZARN_CHECK(d->elements == std::min(A->rows, A->cols), "invalid argument");
  perturb(op, A, d, 0.0, sign);
}

void perturb_val(const char *op, SparseMatrix *A, double v, double sign) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
  perturb(op, A, nullptr, v, sign);
}

}  // namespace

extern "C" {

// rows by cols with an explicit zero on the diagonal of each column j <=
// min(rows, cols); the flags stay as they were.
void SparseMatrix_Zeros(SparseMatrix *A, int rows, int cols) {
  const Site site = sparse_site("Zeros");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(rows >= 1 && cols >= 1, "invalid argument");
  const int m = std::min(rows, cols);
  ZARN_CHECK(rows <= A->max_rows && cols <= A->max_cols && m <= A->max_nnz, "dest too small");
  zarn::diagonal_pattern(A, rows, cols, m);
}

void SparseMatrix_PIdentity(SparseMatrix *A, int n) { build_diagonal(A, n, 1.0); }
void SparseMatrix_MIdentity(SparseMatrix *A, int n) { build_diagonal(A, n, -1.0); }
void SparseMatrix_Diagonal(SparseMatrix *A, int n, double v) { build_diagonal(A, n, v); }

void SparseMatrix_AugmentZeroRows(SparseMatrix *A, int k) {
  const Site site = sparse_site("AugmentZeroRows");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(k >= 1, "invalid argument");
  ZARN_CHECK(fits(A->rows, k, A->max_rows), "dest too small");
  A->rows += k;
}

// k columns; a new column j <= rows holds the diagonal zero (j, 0.0).
void SparseMatrix_AugmentZeroCols(SparseMatrix *A, int k) {
  const Site site = sparse_site("AugmentZeroCols");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(k >= 1, "invalid argument");
  const int e = A->rows > A->cols ? std::min(k, A->rows - A->cols) : 0;
  ZARN_CHECK(fits(A->cols, k, A->max_cols) && fits(A->nnz, e, A->max_nnz), "dest too small");
  Appender out(A);
  for (int t = 0; t < k; ++t) {
    out.open();
    if (out.cols <= A->rows) out.put(out.cols, 0.0);
  }
  out.finish(A, A->rows);
}

// r rows and c columns; the first min(r, c) new columns hold a zero at the
// row equal to their column number, which must lie within the new rows.
void SparseMatrix_AugmentZeroBlock(SparseMatrix *A, int r, int c) {
  const Site site = sparse_site("AugmentZeroBlock");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(r >= 1 && c >= 1, "invalid argument");
  const int t = std::min(r, c);
  ZARN_CHECK(static_cast<long long>(A->cols) + t <= static_cast<long long>(A->rows) + r,
             "invalid argument");
  ZARN_CHECK(fits(A->rows, r, A->max_rows) && fits(A->cols, c, A->max_cols) &&
                 fits(A->nnz, t, A->max_nnz),
             "dest too small");
  Appender out(A);
  for (int s = 1; s <= c; ++s) {
    out.open();
    if (s <= t) out.put(out.cols, 0.0);
  }
  out.finish(A, A->rows + r);
}

void SparseMatrix_AugmentPIdentityCols(SparseMatrix *A, int k) {
  augment_identity_cols("AugmentPIdentityCols", A, k, 1.0);
}
void SparseMatrix_AugmentMIdentityCols(SparseMatrix *A, int k) {
  augment_identity_cols("AugmentMIdentityCols", A, k, -1.0);
}
void SparseMatrix_AugmentPIdentityBlock(SparseMatrix *A, int k) {
  augment_identity_block("AugmentPIdentityBlock", A, k, 1.0);
}
void SparseMatrix_AugmentMIdentityBlock(SparseMatrix *A, int k) {
  augment_identity_block("AugmentMIdentityBlock", A, k, -1.0);
}

// B's columns beside A, without B's explicit zeros. B may be A: only
// positions after A's stored entries are written.
void SparseMatrix_AugmentMatrixCol(SparseMatrix *A, SparseMatrix *B) {
  const Site site = sparse_site("AugmentMatrixCol");
  ZARN_CHECK(A != nullptr && B != nullptr, "null argument");
  ZARN_CHECK(A->rows == B->rows, "invalid argument");
  ZARN_CHECK(fits(A->cols, B->cols, A->max_cols) && fits(A->nnz, B->nnz, A->max_nnz),
             "dest too small");
  const int bcols = B->cols;
  const int *bcol = B->col->array, *blen = B->len->array, *brow = B->row->array;
  const double *bval = B->data->array;
  Appender out(A);
  for (int j = 0; j < bcols; ++j) {
    out.open();
    for (int k = bcol[j] - 1, end = k + blen[j]; k < end; ++k)
      if (bval[k] != 0.0) out.put(brow[k], bval[k]);
  }
  out.finish(A, A->rows);
}

// B as a diagonal block below and right of A. Explicit zeros of B survive on
// the new diagonal only; a new column k <= new rows without an entry at row
// k gets (k, 0.0).
void SparseMatrix_AugmentMatrixBlock(SparseMatrix *A, SparseMatrix *B) {
  const Site site = sparse_site("AugmentMatrixBlock");
  ZARN_CHECK(A != nullptr && B != nullptr, "null argument");
  ZARN_CHECK(fits(A->rows, B->rows, A->max_rows) && fits(A->cols, B->cols, A->max_cols) &&
                 fits(A->nnz, B->nnz, A->max_nnz),
             "dest too small");
  const int rows = A->rows, new_rows = A->rows + B->rows;
  const int bcols = B->cols, reserved = A->nnz + B->nnz;
  const int *bcol = B->col->array, *blen = B->len->array, *brow = B->row->array;
  const double *bval = B->data->array;
  Appender out(A);
  int added = 0;
  for (int j = 0; j < bcols; ++j) {
    out.open();
    const int k = out.cols;
    bool has_diagonal = false;
    for (int q = bcol[j] - 1, end = q + blen[j]; q < end; ++q) {
      const int i = brow[q] + rows;
      if (bval[q] != 0.0 || i == k) out.put(i, bval[q]);
      has_diagonal |= i == k;
    }
    if (!has_diagonal && k <= new_rows) {
      // room beside the entries reserved for B, those of later columns included
      ZARN_CHECK(fits(reserved, added + 1, A->max_nnz), "dest too small");
      out.put(k, 0.0);
      ++added;
    }
  }
  out.finish(A, new_rows);
}

// One column holding the nonzero components of v.
void SparseMatrix_AugmentCol(SparseMatrix *A, DenseVector *v) {
  const Site site = sparse_site("AugmentCol");
  ZARN_CHECK(A != nullptr && v != nullptr, "null argument");
  ZARN_CHECK(v->elements == A->rows, "invalid argument");
  const double *x = v->array;
  int count = 0;
  for (int i = 0; i < A->rows; ++i)
    if (x[i] != 0.0) ++count;
  ZARN_CHECK(fits(A->cols, 1, A->max_cols) && fits(A->nnz, count, A->max_nnz),
             "dest too small");
  Appender out(A);
  out.open();
  for (int i = 0; i < A->rows; ++i)
    if (x[i] != 0.0) out.put(i + 1, x[i]);
  out.finish(A, A->rows);
}

// The storage is not moved: the dropped columns' entries must be the last
// ones stored, as they are after an augmentation.
void SparseMatrix_RemoveCols(SparseMatrix *A, int first, int last) {
  const Site site = sparse_site("RemoveCols");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(first >= 1 && first <= A->cols && last >= 1 && last <= A->cols, "invalid argument");
  ZARN_CHECK(last == A->cols, "not done in general");
  if (first > last) return;
  const int *len = A->len->array;
  int removed = 0;
  for (int j = first - 1; j < last; ++j) removed += len[j];
  zarn::set_shape(A, A->rows, first - 1, A->nnz - removed);
}

void SparseMatrix_ReplaceElement(SparseMatrix *A, int i, int j, double v) {
  const Site site = sparse_site("ReplaceElement");
  const int k = locate(site, A, i, j);
  A->data->array[k] = v;
}

void SparseMatrix_AddElement(SparseMatrix *A, int i, int j, double v) { add_element(A, i, j, v); }

void SparseMatrix_SubElement(SparseMatrix *A, int i, int j, double v) { add_element(A, i, j, -v); }

void SparseMatrix_SMulElement(SparseMatrix *A, int i, int j, double v) {
  const Site site = sparse_site("SMulElement");
  const int k = locate(site, A, i, j);
  A->data->array[k] *= v;
}

void SparseMatrix_Negate(SparseMatrix *A) {
  const Site site = sparse_site("Negate");
  ZARN_CHECK(A != nullptr, "null argument");
  const int *col = A->col->array, *len = A->len->array;
  double *val = A->data->array;
  for (int j = 0; j < A->cols; ++j)
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) val[k] = -val[k];
}

void SparseMatrix_NegateCol(SparseMatrix *A, int j) {
  const Site site = sparse_site("NegateCol");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(j >= 1 && j <= A->cols, "invalid argument");
  double *val = A->data->array;
  for (int k = A->col->array[j - 1] - 1, end = k + A->len->array[j - 1]; k < end; ++k)
    val[k] = -val[k];
}

void SparseMatrix_RowScale(SparseMatrix *A, DenseVector *s) { row_scale<false>("RowScale", A, s); }
void SparseMatrix_ColScale(SparseMatrix *A, DenseVector *s) { col_scale<false>("ColScale", A, s); }
void SparseMatrix_UnrowScale(SparseMatrix *A, DenseVector *s) {
  row_scale<true>("UnrowScale", A, s);
}
void SparseMatrix_UncolScale(SparseMatrix *A, DenseVector *s) {
  col_scale<true>("UncolScale", A, s);
}

void SparseMatrix_PerturbDiagonal(SparseMatrix *A, DenseVector *d) {
  perturb_by("PerturbDiagonal", A, d, 1.0);
}
void SparseMatrix_PerturbDiagonalVal(SparseMatrix *A, double v) {
  perturb_val("PerturbDiagonalVal", A, v, 1.0);
}
void SparseMatrix_UnperturbDiagonal(SparseMatrix *A, DenseVector *d) {
  perturb_by("UnperturbDiagonal", A, d, -1.0);
}
void SparseMatrix_UnperturbDiagonalVal(SparseMatrix *A, double v) {
  perturb_val("UnperturbDiagonalVal", A, v, -1.0);
}

}  // extern "C"
