/* Zarn evaluation record: a square problem's function values F and its
   Jacobian J at one point, with capacities and current sizes. */
#ifndef ZARN_EVALUATION_H
#define ZARN_EVALUATION_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct Evaluation Evaluation;

ZARN_API Evaluation *Evaluation_Create(int max_size, int max_nnz);
ZARN_API void Evaluation_Destroy(Evaluation *e);
ZARN_API Evaluation *Evaluation_Reference(Evaluation *e);
/* Grows the capacities of the record and of both members; never shrinks. */
ZARN_API Evaluation *Evaluation_Size(Evaluation *e, int n, int nnz);
/* dest := src; the copy of J gets its missing diagonal entries as 0.0. */
ZARN_API void Evaluation_Clone(Evaluation *dest, Evaluation *src);

ZARN_API int Evaluation_GetMaxSize(Evaluation *e);
ZARN_API int Evaluation_GetMaxNNZ(Evaluation *e);
ZARN_API int Evaluation_GetSize(Evaluation *e);
ZARN_API int Evaluation_GetNNZ(Evaluation *e);
/* n values of F and an n by n J. */
ZARN_API Evaluation *Evaluation_SetSize(Evaluation *e, int n);
ZARN_API Evaluation *Evaluation_SetNNZ(Evaluation *e, int nnz);

/* The members themselves (no reference is added). */
ZARN_API DenseVector *Evaluation_F(Evaluation *e);
ZARN_API SparseMatrix *Evaluation_J(Evaluation *e);

ZARN_END_DECLS

#endif
