/* Zarn parametric box-constrained linear complementarity problems: variables
   z with l <= z <= u, a scalar parameter t with t_l <= t <= t_u, and
   F(z, t) = M z + q + t r. The data come from the process-wide
   PLCP_Interface. The record keeps a model view and an algorithm view,
   which is a plain copy of the model (no variable is removed) whose M holds
   every diagonal entry. Nothing inside the library solves it: the host
   starts it, evaluates F, its Jacobian and dF/dt where it likes, and
   finishes it. */
#ifndef ZARN_PLCP_H
#define ZARN_PLCP_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct PLCP PLCP;

/* The host's callback record, held by pointer while installed. Every
   callback gets interface_data first; arrays hold entries 1..n in order,
   indices inside them are 1-based. problem_size and get_data are
   required. */
typedef struct PLCP_Interface {
  void *interface_data;
  /* Dimension and the number of entries of M. */
  void (*problem_size)(void *data, int *n, int *nnz);
  /* Optional: point, bounds and the parameter with its bounds; called with
     x = 0, l = -infinity, u = +infinity, t = 0 in (-infinity, infinity). */
  void (*bounds)(void *data, int n, double *x, double *l, double *u, double *t, double *t_l,
                 double *t_u);
  /* M in compressed columns, q and r; *nnz comes in as the capacity of row
     and value and goes out as the number of entries written. */
  void (*get_data)(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                   double *value, double *q, double *r);
  void (*start)(void *data);                        /* optional, called first */
  void (*finish)(void *data, double *x, double t);  /* optional: model point, parameter */
  /* Optional; at most len characters with the end. */
  int (*variable_name)(void *data, int i, char *buf, int len);
  int (*constraint_name)(void *data, int i, char *buf, int len);
  /* Optional: statuses of the variables and of t (0 none, 1 basic,
     2 nonbasic, 3 at lower, 4 at upper, 5 fixed), called with all 0. */
  void (*basis)(void *data, int n, int *basis, int *basisT);
} PLCP_Interface;

/* n >= 1 and nnz >= 1; both views are allocated at once. */
ZARN_API PLCP *PLCP_Create(int n, int nnz);
ZARN_API void PLCP_Destroy(PLCP *p);
ZARN_API PLCP *PLCP_Reference(PLCP *p);
/* Grows the capacities (never shrinks); grown storage loses its contents. */
ZARN_API void PLCP_Size(PLCP *p, int n, int nnz);
/* dest takes src's sizes, both views, the parameter values, the statuses
   and the problem class; its capacities must hold them. */
ZARN_API void PLCP_Clone(PLCP *dest, PLCP *src);

/* The algorithm view. */
ZARN_API int PLCP_GetAlgSize(PLCP *p);
ZARN_API int PLCP_GetAlgNNZ(PLCP *p);
ZARN_API int PLCP_GetMaxAlgSize(PLCP *p);
ZARN_API int PLCP_GetMaxAlgNNZ(PLCP *p);
ZARN_API DenseVector *PLCP_GetAlgX(PLCP *p);
ZARN_API DenseVector *PLCP_GetAlgL(PLCP *p);
ZARN_API DenseVector *PLCP_GetAlgU(PLCP *p);
ZARN_API IDenseVector *PLCP_GetAlgBasis(PLCP *p);
ZARN_API DenseVector *PLCP_GetAlgQ(PLCP *p);
ZARN_API DenseVector *PLCP_GetAlgR(PLCP *p);
ZARN_API SparseMatrix *PLCP_GetAlgM(PLCP *p);
ZARN_API double PLCP_GetAlgT(PLCP *p);
ZARN_API double PLCP_GetAlgT_L(PLCP *p);
ZARN_API double PLCP_GetAlgT_U(PLCP *p);
ZARN_API int PLCP_GetAlgBasisT(PLCP *p);

/* The model view, as the host gave it. */
ZARN_API DenseVector *PLCP_GetModX(PLCP *p);
ZARN_API DenseVector *PLCP_GetModL(PLCP *p);
ZARN_API DenseVector *PLCP_GetModU(PLCP *p);
ZARN_API IDenseVector *PLCP_GetModBasis(PLCP *p);
ZARN_API DenseVector *PLCP_GetModQ(PLCP *p);
ZARN_API DenseVector *PLCP_GetModR(PLCP *p);
ZARN_API SparseMatrix *PLCP_GetModM(PLCP *p);
ZARN_API double PLCP_GetModT(PLCP *p);
ZARN_API double PLCP_GetModT_L(PLCP *p);
ZARN_API double PLCP_GetModT_U(PLCP *p);
ZARN_API int PLCP_GetModBasisT(PLCP *p);

ZARN_API int PLCP_GetProblemClass(PLCP *p);
ZARN_API void PLCP_SetProblemClass(PLCP *p, int problem_class);

/* The process-wide callback record (not copied: it must stay valid while
   installed). A record without its required slots is refused; a null
   pointer leaves no record installed. */
ZARN_API PLCP_Interface *PLCP_GetInterface(void);
ZARN_API void PLCP_SetInterface(PLCP_Interface *record);
/* Stored only while no PLCP record is alive; nothing reads them. */
ZARN_API void PLCP_Preprocess(int flag);
ZARN_API void PLCP_Jacobian_Diagonal(int flag);
ZARN_API void PLCP_Jacobian_Diagonal_First(int flag);

/* Fills both views from the callbacks; returns 10. Every problem it finds
   ends the process through Error. */
ZARN_API int PLCP_Start(PLCP *p);
/* x and basis (may be null) in the algorithm view; the statuses are
   corrected and the model point handed to the host. */
ZARN_API void PLCP_Finish(PLCP *p, DenseVector *x, double t, IDenseVector *basis, int basisT);

/* F = M x + q + t r of the algorithm view; the Jacobian also gives J = M
   and dfdt = r. Both return 1. */
ZARN_API int PLCP_Function(PLCP *p, DenseVector *x, double t, Evaluation *e);
ZARN_API int PLCP_Jacobian(PLCP *p, DenseVector *x, double t, Evaluation *e, DenseVector *dfdt);

/* Default names "x[%5d]" and "f[%5d]". */
ZARN_API void PLCP_VariableName(PLCP *p, int i, char *buf, int len);
ZARN_API void PLCP_ConstraintName(PLCP *p, int i, char *buf, int len);

ZARN_END_DECLS

#endif
