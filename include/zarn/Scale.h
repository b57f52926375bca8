/* Zarn scaling of a square sparse linear system and its undoing. The row and
   column factors stay in the scratch pool between the calls. */
#ifndef ZARN_SCALE_H
#define ZARN_SCALE_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

/* method 0-2: rows by the diagonal's magnitude; 3: row then column norms
   (x is divided by the column factors). Other methods set both factors to 1. */
ZARN_API void Scale(int method, SparseMatrix *A, DenseVector *q, DenseVector *x);
ZARN_API void Unscale(SparseMatrix *A, DenseVector *q, DenseVector *x);
ZARN_API void Scale_Diagonal(DenseVector *v);
ZARN_API void Unscale_Diagonal(DenseVector *v);
ZARN_API void Scale_CVector(DenseVector *v);
ZARN_API void Unscale_CVector(DenseVector *v);

ZARN_END_DECLS

#endif
