/* Zarn LU basis: sparse LU factors of chosen columns of a sparse matrix,
   with singular-column pairing, column replacement and solves. */
#ifndef ZARN_BASIS_H
#define ZARN_BASIS_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct Basis Basis;

ZARN_API Basis *Basis_Create(int rows, int cols, int nnz);
ZARN_API void Basis_Destroy(Basis *b);
ZARN_API Basis *Basis_Reference(Basis *b);
ZARN_API void Basis_Size(Basis *b, int rows, int cols, int nnz);
ZARN_API void Basis_Clone(Basis *dest, const Basis *src);
ZARN_API void Basis_SetFixedNNZ(Basis *b, int flag);

/* 0 factored, 3 singular, 4 storage exhausted with fixed storage. */
ZARN_API int Basis_Factor(Basis *b, SparseMatrix *A, IDenseVector *cols);
ZARN_API int Basis_Reset(Basis *b, SparseMatrix *A, IDenseVector *cols);

ZARN_API int Basis_SingularVariable(Basis *b, int j);
ZARN_API int Basis_NumSingular(Basis *b);
ZARN_API void Basis_GetSingular(Basis *b, int i, int *row, int *col);
ZARN_API double Basis_Determinant(Basis *b);

/* cols(k) already names the new column and Basis_Solve has just been called
   with it: 2 updated, 1 refactorised, 3 singular, 4 storage exhausted. */
ZARN_API int Basis_Replace(Basis *b, SparseMatrix *A, IDenseVector *cols, int k);
ZARN_API int Basis_Solve(Basis *b, DenseVector *x, DenseVector *rhs);
ZARN_API int Basis_SolveT(Basis *b, DenseVector *x, DenseVector *rhs);

ZARN_END_DECLS

#endif
