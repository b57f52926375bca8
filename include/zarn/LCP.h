/* Zarn box-constrained linear complementarity problems: find z with
   l <= z <= u such that each component of F = M z + q is nonnegative where z
   is at its lower bound, nonpositive at its upper bound and zero strictly
   between. The data come from the process-wide LCP_Interface; the start
   drops fixed variables into the algorithm view, the finish writes the
   solution back to full size. */
#ifndef ZARN_LCP_H
#define ZARN_LCP_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct LCP LCP;

/* The host's callback record, held by pointer while installed. Every
   callback gets interface_data first; arrays hold entries 1..n in order,
   indices inside them are 1-based. problem_size, bounds and get_data are
   required. */
typedef struct LCP_Interface {
  void *interface_data;
  /* Dimension and the number of entries of M. */
  void (*problem_size)(void *data, int *n, int *nnz);
  /* Starting point and bounds; all three arrays must be filled. */
  void (*bounds)(void *data, int n, double *x, double *l, double *u);
  /* M in compressed columns and q; *nnz comes in as the capacity of row and
     value and goes out as the number of entries written. */
  void (*get_data)(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                   double *value, double *q);
  void (*start)(void *data);              /* optional, called first */
  void (*finish)(void *data, double *x);  /* optional, the full-size solution */
  /* Optional; i is the full index, at most len characters with the end. */
  int (*variable_name)(void *data, int i, char *buf, int len);
  int (*constraint_name)(void *data, int i, char *buf, int len);
  /* Optional: statuses of the starting point (0 none, 1 basic, 2 nonbasic,
     3 at lower, 4 at upper, 5 fixed), called with every entry 0. */
  void (*basis)(void *data, int n, int *basis);
  /* Optional: F at the starting point; without it F = M x + q. */
  void (*eval)(void *data, int n, double *F);
} LCP_Interface;

ZARN_API LCP *LCP_Create(int n, int nnz);
ZARN_API void LCP_Destroy(LCP *lcp);
ZARN_API LCP *LCP_Reference(LCP *lcp);
/* Grows the capacities (never shrinks); grown storage loses its contents. */
ZARN_API void LCP_Size(LCP *lcp, int n, int nnz);

/* The algorithm view: the full problem itself, or its copy without the
   fixed variables (and with M's diagonal stored when it was asked for). */
ZARN_API int LCP_GetAlgSize(LCP *lcp);
ZARN_API int LCP_GetAlgNNZ(LCP *lcp);
ZARN_API int LCP_GetMaxAlgSize(LCP *lcp);
ZARN_API int LCP_GetMaxAlgNNZ(LCP *lcp);
ZARN_API DenseVector *LCP_GetAlgL(LCP *lcp);
ZARN_API DenseVector *LCP_GetAlgU(LCP *lcp);
ZARN_API DenseVector *LCP_GetAlgX(LCP *lcp);
ZARN_API DenseVector *LCP_GetAlgF(LCP *lcp);
ZARN_API IDenseVector *LCP_GetAlgBasis(LCP *lcp);
ZARN_API DenseVector *LCP_GetAlgQ(LCP *lcp);
ZARN_API SparseMatrix *LCP_GetAlgM(LCP *lcp);

/* The full problem as the host gave it. */
ZARN_API DenseVector *LCP_GetModL(LCP *lcp);
ZARN_API DenseVector *LCP_GetModU(LCP *lcp);
ZARN_API DenseVector *LCP_GetModX(LCP *lcp);
ZARN_API DenseVector *LCP_GetModF(LCP *lcp);
ZARN_API IDenseVector *LCP_GetModBasis(LCP *lcp);
ZARN_API DenseVector *LCP_GetModQ(LCP *lcp);
ZARN_API SparseMatrix *LCP_GetModM(LCP *lcp);

ZARN_API int LCP_GetProblemClass(LCP *lcp);
ZARN_API void LCP_SetProblemClass(LCP *lcp, int problem_class);

/* The process-wide callback record (not copied: it must stay valid while
   installed). */
ZARN_API LCP_Interface *LCP_GetInterface(void);
ZARN_API void LCP_SetInterface(LCP_Interface *record);
/* Stored only while no LCP record is alive; nothing reads it. */
ZARN_API void LCP_Preprocess(int flag);

/* Pulls the problem in through the callbacks; returns 10. Every problem it
   finds ends the process through Error. */
ZARN_API int LCP_Start(LCP *lcp, int want_diagonal);
/* x and basis in the algorithm view; hands the full-size x to the host. */
ZARN_API void LCP_Finish(LCP *lcp, DenseVector *x, IDenseVector *basis);

/* F (and J) of the algorithm view at x; both return 1. */
ZARN_API int LCP_Function(LCP *lcp, DenseVector *x, Evaluation *e);
ZARN_API int LCP_Jacobian(LCP *lcp, DenseVector *x, Evaluation *e);

/* i is an algorithm index; default names "x[%5d]" and "f[%5d]" carry the
   full index. */
ZARN_API void LCP_VariableName(LCP *lcp, int i, char *buf, int len);
ZARN_API void LCP_ConstraintName(LCP *lcp, int i, char *buf, int len);

ZARN_END_DECLS

#endif
