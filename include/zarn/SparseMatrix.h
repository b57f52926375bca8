/* Zarn sparse matrices: compressed columns with 1-based row and column
   numbers, reference counted, capacities that only grow. Column j is the
   len[j] entries from position col[j] of the row and data vectors; columns
   may be separated by gaps. */
#ifndef ZARN_SPARSEMATRIX_H
#define ZARN_SPARSEMATRIX_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/IDenseVector.h"

ZARN_BEGIN_DECLS

typedef struct SparseMatrix SparseMatrix;

/* Structure flags: what the operation that last built the matrix made true. */
#define SPARSEMATRIX_FULL_DIAGONAL 1 /* each column j <= min(rows, cols) stores row j */
#define SPARSEMATRIX_COMPACT 4       /* the nnz entries occupy positions 1..nnz */

/* Record, growth, sizes and storage. */
ZARN_API SparseMatrix *SparseMatrix_Create(int max_rows, int max_cols, int max_nnz);
ZARN_API void SparseMatrix_Destroy(SparseMatrix *A);
ZARN_API SparseMatrix *SparseMatrix_Reference(SparseMatrix *A);
/* Grows capacities; a grown column or entry storage loses its contents. */
ZARN_API SparseMatrix *SparseMatrix_Size(SparseMatrix *A, int max_rows, int max_cols, int max_nnz);
/* dest := src, through masks over rows and columns when given (either may be
   null); with add_diagonal, missing diagonal entries are added as 0.0. */
ZARN_API void SparseMatrix_Clone(SparseMatrix *dest, SparseMatrix *src, IDenseVector *row_mask,
                                 IDenseVector *col_mask, int add_diagonal);

ZARN_API int SparseMatrix_GetMaxRows(SparseMatrix *A);
ZARN_API int SparseMatrix_GetMaxCols(SparseMatrix *A);
ZARN_API int SparseMatrix_GetMaxNNZ(SparseMatrix *A);
ZARN_API int SparseMatrix_GetRows(SparseMatrix *A);
ZARN_API int SparseMatrix_GetCols(SparseMatrix *A);
ZARN_API int SparseMatrix_GetNNZ(SparseMatrix *A);
ZARN_API int SparseMatrix_GetFlags(SparseMatrix *A);
/* The setters also set the current lengths of the storage vectors. */
ZARN_API SparseMatrix *SparseMatrix_SetRows(SparseMatrix *A, int rows);
ZARN_API SparseMatrix *SparseMatrix_SetCols(SparseMatrix *A, int cols);
ZARN_API SparseMatrix *SparseMatrix_SetNNZ(SparseMatrix *A, int nnz);
ZARN_API SparseMatrix *SparseMatrix_SetSize(SparseMatrix *A, int rows, int cols, int nnz);
ZARN_API SparseMatrix *SparseMatrix_SetFlags(SparseMatrix *A, int flags);
/* The storage vectors themselves (no reference is added). */
ZARN_API IDenseVector *SparseMatrix_ColArray(SparseMatrix *A);
ZARN_API IDenseVector *SparseMatrix_LenArray(SparseMatrix *A);
ZARN_API IDenseVector *SparseMatrix_RowArray(SparseMatrix *A);
ZARN_API DenseVector *SparseMatrix_DataArray(SparseMatrix *A);

/* Single entries and lines; the first stored entry of a position counts
   (GetCol: the last one, as it writes in storage order). */
ZARN_API double SparseMatrix_Value(SparseMatrix *A, int i, int j);
ZARN_API void SparseMatrix_GetRow(DenseVector *d, SparseMatrix *A, int i, IDenseVector *col_mask);
ZARN_API void SparseMatrix_GetCol(DenseVector *d, SparseMatrix *A, int j, IDenseVector *row_mask);
ZARN_API void SparseMatrix_GetDiagonal(DenseVector *d, SparseMatrix *A);

/* Builders: each replaces the whole content. */
ZARN_API void SparseMatrix_Zeros(SparseMatrix *A, int rows, int cols);
ZARN_API void SparseMatrix_PIdentity(SparseMatrix *A, int n);
ZARN_API void SparseMatrix_MIdentity(SparseMatrix *A, int n);
ZARN_API void SparseMatrix_Diagonal(SparseMatrix *A, int n, double v);

/* Augmentations append after the nnz stored entries (packed storage). */
ZARN_API void SparseMatrix_AugmentZeroRows(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentZeroCols(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentZeroBlock(SparseMatrix *A, int r, int c);
ZARN_API void SparseMatrix_AugmentPIdentityCols(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentMIdentityCols(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentPIdentityBlock(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentMIdentityBlock(SparseMatrix *A, int k);
ZARN_API void SparseMatrix_AugmentMatrixCol(SparseMatrix *A, SparseMatrix *B);
ZARN_API void SparseMatrix_AugmentMatrixBlock(SparseMatrix *A, SparseMatrix *B);
ZARN_API void SparseMatrix_AugmentCol(SparseMatrix *A, DenseVector *v);
/* Drops the trailing columns first..cols (last must be cols). */
ZARN_API void SparseMatrix_RemoveCols(SparseMatrix *A, int first, int last);

/* Stored entries only: an unstored position is "element not found". */
ZARN_API void SparseMatrix_ReplaceElement(SparseMatrix *A, int i, int j, double v);
ZARN_API void SparseMatrix_AddElement(SparseMatrix *A, int i, int j, double v);
ZARN_API void SparseMatrix_SubElement(SparseMatrix *A, int i, int j, double v);
ZARN_API void SparseMatrix_SMulElement(SparseMatrix *A, int i, int j, double v);
ZARN_API void SparseMatrix_Negate(SparseMatrix *A);
ZARN_API void SparseMatrix_NegateCol(SparseMatrix *A, int j);

ZARN_API void SparseMatrix_RowScale(SparseMatrix *A, DenseVector *s);
ZARN_API void SparseMatrix_ColScale(SparseMatrix *A, DenseVector *s);
ZARN_API void SparseMatrix_UnrowScale(SparseMatrix *A, DenseVector *s);
ZARN_API void SparseMatrix_UncolScale(SparseMatrix *A, DenseVector *s);

/* The diagonal must be stored in every column j <= min(rows, cols). */
ZARN_API void SparseMatrix_PerturbDiagonal(SparseMatrix *A, DenseVector *d);
ZARN_API void SparseMatrix_PerturbDiagonalVal(SparseMatrix *A, double v);
ZARN_API void SparseMatrix_UnperturbDiagonal(SparseMatrix *A, DenseVector *d);
ZARN_API void SparseMatrix_UnperturbDiagonalVal(SparseMatrix *A, double v);

/* Products z := a A x + b y and z := a A^T x + b y; y may be null (zero) and
   may be z; z must not be x. */
ZARN_API void SparseMatrix_Axpy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y);
ZARN_API void SparseMatrix_Axmy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y);
ZARN_API void SparseMatrix_Axby(DenseVector *z, SparseMatrix *A, DenseVector *x, double b,
                                DenseVector *y);
ZARN_API void SparseMatrix_aAxpy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                 DenseVector *y);
ZARN_API void SparseMatrix_aAxmy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                 DenseVector *y);
ZARN_API void SparseMatrix_aAxby(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                 double b, DenseVector *y);
ZARN_API void SparseMatrix_ATxpy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y);
ZARN_API void SparseMatrix_ATxmy(DenseVector *z, SparseMatrix *A, DenseVector *x, DenseVector *y);
ZARN_API void SparseMatrix_ATxby(DenseVector *z, SparseMatrix *A, DenseVector *x, double b,
                                 DenseVector *y);
ZARN_API void SparseMatrix_aATxpy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                  DenseVector *y);
ZARN_API void SparseMatrix_aATxmy(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                  DenseVector *y);
ZARN_API void SparseMatrix_aATxby(DenseVector *z, double a, SparseMatrix *A, DenseVector *x,
                                  double b, DenseVector *y);
/* z := y + sum_k x_k A(:, Q_k); unchecked: the caller guarantees the sizes. */
ZARN_API void SparseMatrix_AQxpy(DenseVector *z, SparseMatrix *A, IDenseVector *Q, DenseVector *x,
                                 DenseVector *y);
/* T := A^T, packed, each column in ascending row order; T must not be A. */
ZARN_API void SparseMatrix_Transpose(SparseMatrix *T, SparseMatrix *A);

/* Line sums into y (its length becomes rows or cols). */
ZARN_API void SparseMatrix_RowSum(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_ColSum(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_RowSum2(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_ColSum2(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_RScaled_ColSum2(DenseVector *y, SparseMatrix *A, DenseVector *r);
ZARN_API void SparseMatrix_ARowSum(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_AColSum(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_ARowMax(DenseVector *y, SparseMatrix *A);
ZARN_API void SparseMatrix_AColMax(DenseVector *y, SparseMatrix *A);

ZARN_API double SparseMatrix_FNorm(SparseMatrix *A);
ZARN_API void SparseMatrix_OneNorm(double *value, int *index, DenseVector *work, SparseMatrix *A);
ZARN_API void SparseMatrix_InfNorm(double *value, int *index, DenseVector *work, SparseMatrix *A);
/* sqrt(||A||_1 ||A||_inf); work ends holding the absolute row sums. */
ZARN_API double SparseMatrix_TwoNorm(SparseMatrix *A, DenseVector *work);
/* Over the nonzero entries: largest absolute value and its position, mean
   and sample standard deviation of the absolute values. */
ZARN_API void SparseMatrix_Stats(SparseMatrix *A, double *max_abs, int *max_row, int *max_col,
                                 double *mean, double *deviation);

/* Smallest and largest nonzero values (0.0 when there is none). */
ZARN_API double SparseMatrix_Min(SparseMatrix *A);
ZARN_API double SparseMatrix_Max(SparseMatrix *A);
ZARN_API double SparseMatrix_MinRow(SparseMatrix *A, int i);
ZARN_API double SparseMatrix_MaxRow(SparseMatrix *A, int i);
ZARN_API double SparseMatrix_MinCol(SparseMatrix *A, int j);
ZARN_API double SparseMatrix_MaxCol(SparseMatrix *A, int j);
ZARN_API double SparseMatrix_AMin(SparseMatrix *A);
ZARN_API double SparseMatrix_AMax(SparseMatrix *A);
ZARN_API double SparseMatrix_AMinRow(SparseMatrix *A, int i);
ZARN_API double SparseMatrix_AMaxRow(SparseMatrix *A, int i);
ZARN_API double SparseMatrix_AMinCol(SparseMatrix *A, int j);
ZARN_API double SparseMatrix_AMaxCol(SparseMatrix *A, int j);

/* Coordinate lists: format receives (int row, int column, double value). */
ZARN_API void SparseMatrix_Display(SparseMatrix *A, IDenseVector *row_mask, IDenseVector *col_mask,
                                   const char *format, int mode);
ZARN_API void SparseMatrix_DisplaySparse(SparseMatrix *A, int mode);
ZARN_API void SparseMatrix_Display_ICol(SparseMatrix *A, IDenseVector *row_mask, IDenseVector *cols,
                                        const char *format, int mode);

/* Changes the row index old_row of column j into new_row. */
ZARN_API void SparseMatrix_RPermElement(SparseMatrix *A, int old_row, int j, int new_row);

ZARN_END_DECLS

#endif
