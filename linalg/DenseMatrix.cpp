// DenseMatrix: a row-major matrix of doubles for hosts; 1-based at the
// interface. All rows lie in one block of max_rows * max_cols doubles, row i
// (0-based) starting i * max_cols doubles after the block's start, so row[0]
// is the block. Storage beyond the current sizes is written by fills and
// augmentations and never read as part of the matrix; it starts as zeros
// and becomes zeros again whenever the block is replaced, so a matrix whose
// sizes are raised by SetRows/SetCols never shows uninitialised memory.
//
// Misuse is reported as whole sentences through Error, which ends the
// process; the sentences, including their irregular wording, are part of
// the interface. Each operation makes its tests once, in a fixed order,
// before it touches anything.
#include <cstddef>
#include <cstdint>

#include "linalg/vector_ops.hpp"
#include "zarn/DenseMatrix.h"
#include "zarn/Error.h"
#include "zarn/Output.h"

struct DenseMatrix {
  int max_rows;
  int max_cols;
  int rows;
  int cols;
  double **row;  // max_rows pointers into one block of max_rows * max_cols doubles
  int ref_count;
};

namespace {

// Bytes for the block, or SIZE_MAX when rows * cols doubles exceed the
// address space: no allocator grants that, so the memory service reports
// the failure instead of a short block being handed out.
std::size_t block_bytes(int rows, int cols) {
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  return n > SIZE_MAX / sizeof(double) ? SIZE_MAX : n * sizeof(double);
}

// Capacities rows by cols: a zeroed block and the row pointers into it.
void allocate_storage(DenseMatrix *M, int rows, int cols) {
  double *block = static_cast<double *>(Memory_Allocate(block_bytes(rows, cols)));
  M->row = zarn::allocate<double *>(static_cast<std::size_t>(rows));
  const std::size_t stride = static_cast<std::size_t>(cols);
  for (int i = 0; i < rows; ++i) {
    M->row[i] = block + i * stride;
    zarn::fill_values(M->row[i], cols, 0.0);
  }
  M->max_rows = rows;
  M->max_cols = cols;
}

void free_storage(DenseMatrix *M) {
  Memory_Free(M->row[0]);
  zarn::release(M->row);
}

inline void copy_values(double *d, const double *s, int n) {
  for (int k = 0; k < n; ++k) d[k] = s[k];
}

// Element (i, j) given 1-based, as a 0-based reference.
inline double &at(DenseMatrix *M, int i, int j) { return M->row[i - 1][j - 1]; }

inline bool inside(const DenseMatrix *M, int i, int j) {
  return i >= 1 && i <= M->rows && j >= 1 && j <= M->cols;
}

// M becomes the n by n matrix s I; the caller has tested n.
DenseMatrix *diagonal(DenseMatrix *M, int n, double s) {
  for (int i = 0; i < n; ++i) {
    zarn::fill_values(M->row[i], n, 0.0);
    M->row[i][i] = s;
  }
  M->rows = n;
  M->cols = n;
  return M;
}

// The k by k matrix s I appended to the right, k = rows.
DenseMatrix *augment_identity(DenseMatrix *M, int k, double s) {
  if (M == nullptr) Error("DenseMatrix: Augment: tried to augment a NULL matrix.\n");
  if (k != M->rows) Error("DenseMatrix: Augment: identity to augment too big.\n");
  if (k > M->max_cols - M->cols) Error("DenseMatrix: Augment: matrix too small.\n");
  for (int i = 0; i < k; ++i) {
    double *r = M->row[i] + M->cols;
    zarn::fill_values(r, k, 0.0);
    r[i] = s;
  }
  M->cols += k;
  return M;
}

// The tests shared by RowScale, UnrowScale, ColScale and UncolScale: the
// scaling vector's length against rows (by_row) or cols.
void check_scale(const DenseMatrix *M, const DenseVector *s, bool by_row) {
  if (M == nullptr) Error("DenseMatrix: Scale: tried to scale NULL matrix.\n");
  if (s == nullptr) Error("DenseMatrix: Scale: tried to scale by NULL scaling DenseVector.\n");
  if (s->elements != (by_row ? M->rows : M->cols))
    Error("DenseMatrix: Scale: incorrect sizes.\n");
}

// M(i, i) += sign * d_i. Only the diagonal of a matrix with cols >= rows has
// rows entries; on a taller matrix d cannot match it and is refused rather
// than written past the last column.
DenseMatrix *perturb(DenseMatrix *M, DenseVector *d, double sign) {
  if (M == nullptr) Error("DenseMatrix: Perturb: tried to perturb a NULL matrix.\n");
  if (d == nullptr) Error("DenseMatrix: Perturb: tried to perturb by a NULL DenseVector.\n");
  if (d->elements != M->rows || M->cols < M->rows)
    Error("DenseMatrix: Perturb: incorrect sizes.\n");
  const double *dv = d->array;
  for (int i = 0; i < M->rows; ++i) M->row[i][i] += sign * dv[i];
  return M;
}

// z := M x + sign y (y null: zero). Both products report as Axpy.
DenseVector *product(DenseVector *z, DenseMatrix *M, DenseVector *x, DenseVector *y, double sign) {
  if (M == nullptr) Error("DenseMatrix: Axpy: tried to multiply a NULL matrix.\n");
  if (x == nullptr) Error("DenseMatrix: Axpy: tried to multiply a matrix by a NULL DenseVector.\n");
  if (x->elements != M->cols) Error("DenseMatrix: Axpy: tried to multiply with incorrect sizes.\n");
  if (z == nullptr)
    Error("DenseMatrix: Axpy: tried to store multiply result in a NULL DenseVector.\n");
  if (z == x) Error("DenseMatrix: Axpy: tried to have same dest and x.\n");
  const int m = M->rows, n = M->cols;
  if (z->max_elements < m) Error("Not enough space to store multiply result.\n");
  if (y != nullptr && y->elements != m)
    Error("DenseMatrix: Axpy: tried to add a DenseVector of an incorrect size.\n");
  // The vector family's tests cannot fail after the ones above.
  if (y == nullptr)
    zarn::vec_values(z, m, 0.0);
  else if (sign > 0.0)
    zarn::vec_clone(z, y, nullptr);
  else
    zarn::vec_smul(z, y, -1.0);
  // Row by row for the row-major storage; each z_i still receives its terms
  // in column order, skipping columns with x_j = 0.0.
  const double *xv = x->array;
  double *zv = z->array;
  for (int i = 0; i < m; ++i) {
    const double *r = M->row[i];
    double t = zv[i];
    for (int j = 0; j < n; ++j)
      if (xv[j] != 0.0) t += r[j] * xv[j];
    zv[i] = t;
  }
  return z;
}

// Partial copy through masks; a missing mask is the identity over src's
// rows or columns.
DenseMatrix *clone_partial(DenseMatrix *dest, DenseMatrix *src, IDenseVector *row_mask, IDenseVector *col_mask) {
  if (dest == src) Error("DenseMatrix: ClonePartial: cannot clone partial in place.\n");
  const int m = src->rows, n = src->cols;
  if (row_mask != nullptr && row_mask->elements != m)
    Error("DenseMatrix: ClonePartial: row mask not correct size.\n");
  if (col_mask != nullptr && col_mask->elements != n)
    Error("DenseMatrix: ClonePartial: col mask not correct size\n");
  const int *rm = row_mask != nullptr ? row_mask->array : nullptr;
  const int *cm = col_mask != nullptr ? col_mask->array : nullptr;
  // Kept count and largest entry of each mask; identity when absent.
  auto count = [](const int *mk, int len, int *top) {
    int kept = 0;
    *top = 0;
    for (int k = 0; k < len; ++k) {
      if (mk[k] > 0) ++kept;
      if (mk[k] > *top) *top = mk[k];
    }
    return kept;
  };
  int row_top = m, col_top = n;
  const int new_rows = rm != nullptr ? count(rm, m, &row_top) : m;
  const int new_cols = cm != nullptr ? count(cm, n, &col_top) : n;
  if (row_top > new_rows) Error("DenseMatrix: ClonePartial: Incorrect element in row mask.\n");
  if (col_top > new_cols) Error("DenseMatrix: ClonePartial: Incorrect element in col mask.\n");
  if (dest->max_rows < new_rows || dest->max_cols < new_cols)
    Error("DenseMatrix: ClonePartial: tried to clone to an incorrectly sized matrix.\n");
  // A mask may name one position twice and leave another unnamed: the
  // unnamed ones are zeros, as in the vectors' masked clone.
  for (int i = 0; i < new_rows; ++i) zarn::fill_values(dest->row[i], new_cols, 0.0);
  for (int i = 0; i < m; ++i) {
    const int ni = rm != nullptr ? rm[i] : i + 1;
    if (ni <= 0) continue;
    const double *s = src->row[i];
    double *d = dest->row[ni - 1];
    if (cm == nullptr) {
      copy_values(d, s, n);
    } else {
      for (int j = 0; j < n; ++j)
        if (cm[j] > 0) d[cm[j] - 1] = s[j];
    }
  }
  dest->rows = new_rows;
  dest->cols = new_cols;
  return dest;
}

}  // namespace

extern "C" {

// ---- lifecycle and sizes ----

DenseMatrix *DenseMatrix_Create(int rows, int cols) {
  if (rows < 1) Error("DenseMatrix: Create: tried to create matrix with %d rows.\n", rows);
  if (cols < 1) Error("DenseMatrix: Create: tried to create matrix with %d cols.\n", cols);
  DenseMatrix *M = zarn::allocate<DenseMatrix>(1);
  allocate_storage(M, rows, cols);
  M->rows = 0;
  M->cols = 0;
  M->ref_count = 1;
  return M;
}

void DenseMatrix_Destroy(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Destroy: tried to destroy a NULL matrix.\n");
  if (--M->ref_count > 0) return;
  free_storage(M);
  Memory_Free(M);
}

DenseMatrix *DenseMatrix_Reference(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Reference: tried to reference a NULL matrix.\n");
  ++M->ref_count;
  return M;
}

DenseMatrix *DenseMatrix_Size(DenseMatrix *M, int rows, int cols) {
  if (M == nullptr) Error("DenseMatrix: Size: tried to size a NULL matrix.\n");
  if (rows < 1) Error("DenseMatrix: Size: tried to size matrix with %d rows.\n", rows);
  if (cols < 1) Error("DenseMatrix: Size: tried to size matrix with %d cols.\n", cols);
  if (rows <= M->max_rows && cols <= M->max_cols) return M;
  const int r = rows > M->max_rows ? rows : M->max_rows;
  const int c = cols > M->max_cols ? cols : M->max_cols;
  free_storage(M);
  allocate_storage(M, r, c);
  return M;
}

int DenseMatrix_Rows(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Rows: tried to find the rows of a NULL matrix.\n");
  return M->rows;
}

int DenseMatrix_Cols(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Cols: tried to find the cols of a NULL matrix.\n");
  return M->cols;
}

DenseMatrix *DenseMatrix_SetRows(DenseMatrix *M, int rows) {
  if (M == nullptr) Error("DenseMatrix: SetRows: tried to set the rows of a NULL matrix.\n");
  if (rows < 1) Error("DenseMatrix: SetRows: invalid rows.\n");
  if (rows > M->max_rows) Error("DenseMatrix: SetRows: matrix too small.\n");
  M->rows = rows;
  return M;
}

DenseMatrix *DenseMatrix_SetCols(DenseMatrix *M, int cols) {
  if (M == nullptr) Error("DenseMatrix: SetCols: tried to set the cols of a NULL matrix.\n");
  if (cols < 1) Error("DenseMatrix: SetCols: invalid cols.\n");
  if (cols > M->max_cols) Error("DenseMatrix: SetCols: matrix too small.\n");
  M->cols = cols;
  return M;
}

// ---- copy ----

DenseMatrix *DenseMatrix_Clone(DenseMatrix *dest, DenseMatrix *src, IDenseVector *row_mask,
                               IDenseVector *col_mask) {
  if (src == nullptr) Error("DenseMatrix: Clone: tried to clone from a NULL matrix.\n");
  if (dest == nullptr) Error("DenseMatrix: Clone: tried to clone into a NULL matrix.\n");
  if (row_mask != nullptr || col_mask != nullptr)
    return clone_partial(dest, src, row_mask, col_mask);
  if (dest->max_rows < src->rows || dest->max_cols < src->cols)
    Error("DenseMatrix: Clone: tried to copy to an incorrectly sized matrix.\n");
  if (dest == src) return dest;
  // Row by row: the two blocks may have different strides.
  for (int i = 0; i < src->rows; ++i) copy_values(dest->row[i], src->row[i], src->cols);
  dest->rows = src->rows;
  dest->cols = src->cols;
  return dest;
}

// ---- fills and augmentation ----

DenseMatrix *DenseMatrix_Zeros(DenseMatrix *M, int rows, int cols) {
  if (M == nullptr) Error("DenseMatrix: Zeros: tried to zero a NULL matrix.\n");
  if (rows < 0 || cols < 0) Error("DenseMatrix: Zeros: invalid sizes.\n");
  if (rows > M->max_rows || cols > M->max_cols) Error("DenseMatrix: Zeros: matrix too small.\n");
  for (int i = 0; i < rows; ++i) zarn::fill_values(M->row[i], cols, 0.0);
  M->rows = rows;
  M->cols = cols;
  return M;
}

DenseMatrix *DenseMatrix_PIdentity(DenseMatrix *M, int n) {
  if (M == nullptr) Error("DenseMatrix: Identity: tried to zero a NULL matrix.\n");
  if (n < 0) Error("DenseMatrix: Identity: invalid size.\n");
  if (n > M->max_rows || n > M->max_cols) Error("DenseMatrix: Zeros: matrix too small.\n");
  return diagonal(M, n, 1.0);
}

DenseMatrix *DenseMatrix_MIdentity(DenseMatrix *M, int n) {
  if (M == nullptr) Error("DenseMatrix: Identity: tried to zero a NULL matrix.\n");
  if (n < 0) Error("DenseMatrix: Identity: invalid size.\n");
  if (n > M->max_rows || n > M->max_cols) Error("DenseMatrix: Zeros: matrix too small.\n");
  return diagonal(M, n, -1.0);
}

DenseMatrix *DenseMatrix_Negate(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Negate: tried to negate a NULL matrix.\n");
  for (int i = 0; i < M->rows; ++i) {
    double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) r[j] = -r[j];
  }
  return M;
}

DenseMatrix *DenseMatrix_AugmentZeros(DenseMatrix *M, int r, int c) {
  if (M == nullptr) Error("DenseMatrix: Augment: tried to augment a NULL matrix.\n");
  if (r < 0 || c < 0) Error("DenseMatrix: Augment: invalid sizes.\n");
  // Room tested without forming rows + r, which could overflow.
  if (r > M->max_rows - M->rows || c > M->max_cols - M->cols)
    Error("DenseMatrix: Augment: matrix too small.\n");
  const int rows = M->rows + r, cols = M->cols + c;
  for (int i = 0; i < M->rows; ++i) zarn::fill_values(M->row[i] + M->cols, c, 0.0);
  for (int i = M->rows; i < rows; ++i) zarn::fill_values(M->row[i], cols, 0.0);
  M->rows = rows;
  M->cols = cols;
  return M;
}

DenseMatrix *DenseMatrix_AugmentPIdentity(DenseMatrix *M, int k) {
  return augment_identity(M, k, 1.0);
}

DenseMatrix *DenseMatrix_AugmentMIdentity(DenseMatrix *M, int k) {
  return augment_identity(M, k, -1.0);
}

DenseMatrix *DenseMatrix_AugmentRow(DenseMatrix *M, DenseVector *v) {
  if (M == nullptr) Error("DenseMatrix: Augment: tried to augment a NULL matrix.\n");
  if (v == nullptr) Error("DenstMatrix: Augment: tried to augment with NULL row.\n");
  if (v->elements != M->cols) Error("DenseMatrix: Augment: row not correct size.\n");
  if (M->rows >= M->max_rows) Error("DenseMatrix: Augment: matrix too small.\n");
  copy_values(M->row[M->rows], v->array, M->cols);
  ++M->rows;
  return M;
}

DenseMatrix *DenseMatrix_AugmentCol(DenseMatrix *M, DenseVector *v) {
  if (M == nullptr) Error("DenseMatrix: Augment: tried to augment a NULL matrix.\n");
  if (v == nullptr) Error("DenseMatrix: Augment: tried to augment with NULL col.\n");
  if (v->elements != M->rows) Error("DenseMatrix: Augment: col not correct size.\n");
  if (M->cols >= M->max_cols) Error("DenseMatrix: Augment: matrix too small.\n");
  const double *s = v->array;
  for (int i = 0; i < M->rows; ++i) M->row[i][M->cols] = s[i];
  ++M->cols;
  return M;
}

// ---- lines and elements ----

DenseMatrix *DenseMatrix_ReplaceRow(DenseMatrix *M, int i, DenseVector *v) {
  if (M == nullptr) Error("DenseMatrix: Replace: tried to replace a NULL matrix.\n");
  if (v == nullptr) Error("DenseMatrix: Replace: tried to replace with NULL row.\n");
  if (i < 1 || i > M->rows) Error("DenseMatrix: Replace: incorrect row number.\n");
  if (v->elements != M->cols) Error("DenseMatrix: Replace: row not correct size.\n");
  copy_values(M->row[i - 1], v->array, M->cols);
  return M;
}

DenseMatrix *DenseMatrix_ReplaceCol(DenseMatrix *M, int j, DenseVector *v) {
  if (M == nullptr) Error("DenseMatrix: Replace: tried to replace a NULL matrix.\n");
  if (v == nullptr) Error("DenseMatrix: Replace: tried to replace with NULL col.\n");
  if (j < 1 || j > M->cols) Error("DenseMatrix: Replace: incorrect col number.\n");
  if (v->elements != M->rows) Error("DenseMatrix: Replace: col not correct size.\n");
  const double *s = v->array;
  for (int i = 0; i < M->rows; ++i) M->row[i][j - 1] = s[i];
  return M;
}

DenseMatrix *DenseMatrix_ReplaceElement(DenseMatrix *M, int i, int j, double x) {
  if (M == nullptr) Error("DenseMatrix: Replace: tried to replace with NULL matrix.\n");
  if (!inside(M, i, j)) Error("DenseMatrix: Replace: incorrect row or col.\n");
  at(M, i, j) = x;
  return M;
}

DenseMatrix *DenseMatrix_IncrementElement(DenseMatrix *M, int i, int j) {
  if (M == nullptr) Error("DenseMatrix: Increment: tried to increment with NULL matrix.\n");
  if (!inside(M, i, j)) Error("DenseMatrix: Increment: incorrect row or col.\n");
  at(M, i, j) += 1.0;
  return M;
}

DenseMatrix *DenseMatrix_DecrementElement(DenseMatrix *M, int i, int j) {
  if (M == nullptr) Error("DenseMatrix: Decrement: tried to increment with NULL matrix.\n");
  if (!inside(M, i, j)) Error("DenseMatrix: Decrement: incorrect row or col.\n");
  at(M, i, j) -= 1.0;
  return M;
}

DenseMatrix *DenseMatrix_AddElement(DenseMatrix *M, int i, int j, double x) {
  if (M == nullptr) Error("DenseMatrix: AddElement: tried to sub element with NULL matrix.\n");
  if (!inside(M, i, j)) Error("DenseMatrix: AddElement: incorrect row or col.\n");
  at(M, i, j) += x;
  return M;
}

DenseMatrix *DenseMatrix_SubElement(DenseMatrix *M, int i, int j, double x) {
  if (M == nullptr) Error("DenseMatrix: SubElement: tried to sub element with NULL matrix.\n");
  if (!inside(M, i, j)) Error("DenseMatrix: SubElement: incorrect row or col.\n");
  at(M, i, j) -= x;
  return M;
}

double DenseMatrix_Value(DenseMatrix *M, int i, int j) {
  if (M == nullptr) Error("DenseMatrix: Value: tried to find value in a NULL matrix.\n");
  if (j < 1 || j > M->cols) Error("DenseMatrix: Value: invalid column.\n");
  if (i < 1 || i > M->rows) Error("DenseMatrix: Value: invalid row.\n");
  return at(M, i, j);
}

DenseVector *DenseMatrix_Row(DenseVector *d, DenseMatrix *M, int i, IDenseVector *mask) {
  if (M == nullptr) Error("DenseMatrix: Row: tried to get row of NULL matrix.\n");
  if (i < 1 || i > M->rows) Error("DenseMatrix: Row: tried to get invalid row.\n");
  if (d == nullptr) Error("DenseMatrix: Row: tried to store row in NULL DenseVector.\n");
  if (mask != nullptr) Error("DenseMatrix: Row: partial row not implemented yet.\n");
  if (d->max_elements < M->cols) Error("DenseMatrix: Row: dest too small.\n");
  return zarn::vec_map(d, M->cols, [](double x) { return x; }, M->row[i - 1]);
}

DenseVector *DenseMatrix_Col(DenseVector *d, DenseMatrix *M, int j, IDenseVector *mask) {
  if (M == nullptr) Error("DenseMatrix: Col: tried to get col of NULL matrix.\n");
  if (j < 1 || j > M->cols) Error("DenseMatrix: Col: tried to get invalid col.\n");
  if (d == nullptr) Error("DenseMatrix: Col: tried to store col in NULL DenseVector.\n");
  if (mask != nullptr) Error("DenseMatrix: Col: partial col not implemented yet.\n");
  if (d->max_elements < M->rows) Error("DenseMatrix: Col: dest too small.\n");
  double *dv = d->array;
  for (int i = 0; i < M->rows; ++i) dv[i] = M->row[i][j - 1];
  d->elements = M->rows;
  return d;
}

// ---- scaling and perturbation ----

DenseMatrix *DenseMatrix_RowScale(DenseMatrix *M, DenseVector *s) {
  check_scale(M, s, true);
  const double *sv = s->array;
  for (int i = 0; i < M->rows; ++i) {
    double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) r[j] *= sv[i];
  }
  return M;
}

DenseMatrix *DenseMatrix_ColScale(DenseMatrix *M, DenseVector *s) {
  check_scale(M, s, false);
  const double *sv = s->array;
  for (int i = 0; i < M->rows; ++i) {
    double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) r[j] *= sv[j];
  }
  return M;
}

DenseMatrix *DenseMatrix_UnrowScale(DenseMatrix *M, DenseVector *s) {
  check_scale(M, s, true);
  const double *sv = s->array;
  for (int i = 0; i < M->rows; ++i) {
    double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) r[j] /= sv[i];
  }
  return M;
}

DenseMatrix *DenseMatrix_UncolScale(DenseMatrix *M, DenseVector *s) {
  check_scale(M, s, false);
  const double *sv = s->array;
  for (int i = 0; i < M->rows; ++i) {
    double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) r[j] /= sv[j];
  }
  return M;
}

DenseMatrix *DenseMatrix_PerturbDiagonal(DenseMatrix *M, DenseVector *d) {
  return perturb(M, d, 1.0);
}

DenseMatrix *DenseMatrix_UnperturbDiagonal(DenseMatrix *M, DenseVector *d) {
  return perturb(M, d, -1.0);
}

// ---- products, transpose, display ----

DenseVector *DenseMatrix_Axpy(DenseVector *z, DenseMatrix *M, DenseVector *x, DenseVector *y) {
  return product(z, M, x, y, 1.0);
}

DenseVector *DenseMatrix_Axmy(DenseVector *z, DenseMatrix *M, DenseVector *x, DenseVector *y) {
  return product(z, M, x, y, -1.0);
}

DenseMatrix *DenseMatrix_Transpose(DenseMatrix *T, DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Transpose: source null.\n");
  if (T == nullptr) Error("DenseMatrix: Transpose: dest null.\n");
  if (T->max_rows < M->cols || T->max_cols < M->rows)
    Error("DenseMatrix: Transpose: dest too small.\n");
  if (T == M) Error("DenseMatrix: Transpose: in place transpose not implemented.\n");
  for (int i = 0; i < M->rows; ++i) {
    const double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) T->row[j][i] = r[j];
  }
  T->rows = M->cols;
  T->cols = M->rows;
  return T;
}

void DenseMatrix_DisplayDense(DenseMatrix *M) {
  if (M == nullptr) Error("DenseMatrix: Display: tried to display NULL matrix.\n");
  // One print per element: a long row would not fit one formatted message.
  for (int i = 0; i < M->rows; ++i) {
    const double *r = M->row[i];
    for (int j = 0; j < M->cols; ++j) Output_Printf(OUTPUT_LOG, " %5.2f", r[j]);
    Output_Printf(OUTPUT_LOG, "\n");
  }
}

// ---- operations not available; they read none of their arguments ----

DenseMatrix *DenseMatrix_Add(DenseMatrix *, DenseMatrix *, DenseMatrix *) {
  Error("DenseMatrix: Add: add not implemented yet.\n");
}

DenseMatrix *DenseMatrix_Sub(DenseMatrix *, DenseMatrix *, DenseMatrix *) {
  Error("DenseMatrix: Sub: sub not implemented yet.\n");
}

DenseMatrix *DenseMatrix_Mul(DenseMatrix *, DenseMatrix *, DenseMatrix *) {
  Error("DenseMatrix: Mul: mul not implemented yet.\n");
}

DenseMatrix *DenseMatrix_SMul(DenseMatrix *, DenseMatrix *, double) {
  Error("DenseMatrix: SMul: scalar mul not implemented yet.\n");
}

DenseMatrix *DenseMatrix_AugmentDenseMatrix(DenseMatrix *, DenseMatrix *) {
  Error("DenseMatrix: Augment: augment matrix not implemented yet.\n");
}

void DenseMatrix_DisplaySparse(DenseMatrix *) {
  Error("DenseMatrix: DisplaySparse: Not implemented yet.\n");
}

double DenseMatrix_OneNorm(DenseMatrix *) {
  Error("DenseMatrix: OneNorm: one norm not implemented yet.\n");
}

double DenseMatrix_TwoNorm(DenseMatrix *) {
  Error("DenseMatrix: TwoNorm: two norm not implemented yet.\n");
}

double DenseMatrix_InfNorm(DenseMatrix *) {
  Error("DenseMatrix: InfNorm: inf norm not implemented yet.\n");
}

}  // extern "C"
