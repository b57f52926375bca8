/* Zarn dense matrices of doubles: row-major, reference counted, 1-based at
   the interface.

   A matrix has capacities (max rows, max cols), fixed at creation and raised
   by DenseMatrix_Size, and current sizes, 0 by 0 at creation. Misuse ends
   the process through Error with a sentence naming the operation. */
#ifndef ZARN_DENSEMATRIX_H
#define ZARN_DENSEMATRIX_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/IDenseVector.h"

ZARN_BEGIN_DECLS

typedef struct DenseMatrix DenseMatrix;

/* Lifecycle: capacities rows by cols (both at least 1), sizes 0 by 0, one
   reference; storage starts as zeros. Growing a capacity raises both to the
   larger of old and asked and discards the contents (the storage becomes
   zeros); the sizes stay. */
ZARN_API DenseMatrix *DenseMatrix_Create(int rows, int cols);
ZARN_API void DenseMatrix_Destroy(DenseMatrix *M);
ZARN_API DenseMatrix *DenseMatrix_Reference(DenseMatrix *M);
ZARN_API DenseMatrix *DenseMatrix_Size(DenseMatrix *M, int rows, int cols);

ZARN_API int DenseMatrix_Rows(DenseMatrix *M);
ZARN_API int DenseMatrix_Cols(DenseMatrix *M);
ZARN_API DenseMatrix *DenseMatrix_SetRows(DenseMatrix *M, int rows);
ZARN_API DenseMatrix *DenseMatrix_SetCols(DenseMatrix *M, int cols);

/* dest := src. With a mask (a missing one is the identity), entry i > 0 is
   the new position of row (column) i of src and entries of 0 or less drop
   it; dest positions no pair of entries names are 0.0. */
ZARN_API DenseMatrix *DenseMatrix_Clone(DenseMatrix *dest, DenseMatrix *src,
                                        IDenseVector *row_mask, IDenseVector *col_mask);

/* Fills: M becomes rows by cols of zeros, or the n by n plus or minus
   identity. */
ZARN_API DenseMatrix *DenseMatrix_Zeros(DenseMatrix *M, int rows, int cols);
ZARN_API DenseMatrix *DenseMatrix_PIdentity(DenseMatrix *M, int n);
ZARN_API DenseMatrix *DenseMatrix_MIdentity(DenseMatrix *M, int n);
ZARN_API DenseMatrix *DenseMatrix_Negate(DenseMatrix *M);

/* Augmentation: r zero rows below and c zero columns to the right; a k by k
   (k = rows) plus or minus identity to the right; v as a new last row or
   column. */
ZARN_API DenseMatrix *DenseMatrix_AugmentZeros(DenseMatrix *M, int r, int c);
ZARN_API DenseMatrix *DenseMatrix_AugmentPIdentity(DenseMatrix *M, int k);
ZARN_API DenseMatrix *DenseMatrix_AugmentMIdentity(DenseMatrix *M, int k);
ZARN_API DenseMatrix *DenseMatrix_AugmentRow(DenseMatrix *M, DenseVector *v);
ZARN_API DenseMatrix *DenseMatrix_AugmentCol(DenseMatrix *M, DenseVector *v);

/* Lines and elements, i in 1 .. rows, j in 1 .. cols. */
ZARN_API DenseMatrix *DenseMatrix_ReplaceRow(DenseMatrix *M, int i, DenseVector *v);
ZARN_API DenseMatrix *DenseMatrix_ReplaceCol(DenseMatrix *M, int j, DenseVector *v);
ZARN_API DenseMatrix *DenseMatrix_ReplaceElement(DenseMatrix *M, int i, int j, double x);
ZARN_API DenseMatrix *DenseMatrix_IncrementElement(DenseMatrix *M, int i, int j);
ZARN_API DenseMatrix *DenseMatrix_DecrementElement(DenseMatrix *M, int i, int j);
ZARN_API DenseMatrix *DenseMatrix_AddElement(DenseMatrix *M, int i, int j, double x);
ZARN_API DenseMatrix *DenseMatrix_SubElement(DenseMatrix *M, int i, int j, double x);
ZARN_API double DenseMatrix_Value(DenseMatrix *M, int i, int j);
/* d := row i (column j); partial lines through a mask are not available. */
ZARN_API DenseVector *DenseMatrix_Row(DenseVector *d, DenseMatrix *M, int i, IDenseVector *mask);
ZARN_API DenseVector *DenseMatrix_Col(DenseVector *d, DenseMatrix *M, int j, IDenseVector *mask);

/* M(i, j) *= s_i, *= s_j, /= s_i, /= s_j; zero factors are not tested. */
ZARN_API DenseMatrix *DenseMatrix_RowScale(DenseMatrix *M, DenseVector *s);
ZARN_API DenseMatrix *DenseMatrix_ColScale(DenseMatrix *M, DenseVector *s);
ZARN_API DenseMatrix *DenseMatrix_UnrowScale(DenseMatrix *M, DenseVector *s);
ZARN_API DenseMatrix *DenseMatrix_UncolScale(DenseMatrix *M, DenseVector *s);
/* M(i, i) += d_i (-= d_i) for i = 1 .. rows; needs cols >= rows. */
ZARN_API DenseMatrix *DenseMatrix_PerturbDiagonal(DenseMatrix *M, DenseVector *d);
ZARN_API DenseMatrix *DenseMatrix_UnperturbDiagonal(DenseMatrix *M, DenseVector *d);

/* z := M x + y and z := M x - y; y may be null (zero) and may be z, z may
   not be x. Columns with x_j = 0.0 are skipped. */
ZARN_API DenseVector *DenseMatrix_Axpy(DenseVector *z, DenseMatrix *M, DenseVector *x,
                                       DenseVector *y);
ZARN_API DenseVector *DenseMatrix_Axmy(DenseVector *z, DenseMatrix *M, DenseVector *x,
                                       DenseVector *y);
/* T := M^T; T may not be M. */
ZARN_API DenseMatrix *DenseMatrix_Transpose(DenseMatrix *T, DenseMatrix *M);
/* Each row on the log channel, " %5.2f" per element. */
ZARN_API void DenseMatrix_DisplayDense(DenseMatrix *M);

/* Not available: each ends the process with its "not implemented yet"
   sentence. */
ZARN_API DenseMatrix *DenseMatrix_Add(DenseMatrix *dest, DenseMatrix *A, DenseMatrix *B);
ZARN_API DenseMatrix *DenseMatrix_Sub(DenseMatrix *dest, DenseMatrix *A, DenseMatrix *B);
ZARN_API DenseMatrix *DenseMatrix_Mul(DenseMatrix *dest, DenseMatrix *A, DenseMatrix *B);
ZARN_API DenseMatrix *DenseMatrix_SMul(DenseMatrix *dest, DenseMatrix *A, double s);
ZARN_API DenseMatrix *DenseMatrix_AugmentDenseMatrix(DenseMatrix *M, DenseMatrix *A);
ZARN_API void DenseMatrix_DisplaySparse(DenseMatrix *M);
ZARN_API double DenseMatrix_OneNorm(DenseMatrix *M);
ZARN_API double DenseMatrix_TwoNorm(DenseMatrix *M);
ZARN_API double DenseMatrix_InfNorm(DenseMatrix *M);

ZARN_END_DECLS

#endif
