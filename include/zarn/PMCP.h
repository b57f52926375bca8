/* Zarn parametric mixed complementarity problems: variables x with
   l <= x <= u, a scalar parameter t with t_l <= t <= t_u, and a host
   function F(x, t) with its Jacobian in x and its derivative dF/dt, given
   through the process-wide PMCP_Interface. As in the MCP record, variables
   whose two bounds are equal stay in the model view at their bound and are
   left out of the algorithm view. Nothing inside the library solves it:
   the host starts it, evaluates where it likes in the algorithm view and
   finishes it. */
#ifndef ZARN_PMCP_H
#define ZARN_PMCP_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct PMCP PMCP;

/* The host's callback record, held by pointer while installed. Every
   callback gets interface_data first; arrays hold the model view's entries
   1..n in order; the Jacobian is in compressed columns with 1-based
   indices. problem_size, function_evaluation and jacobian_evaluation are
   required. */
typedef struct PMCP_Interface {
  void *interface_data;
  /* Dimension and the number of Jacobian entries. */
  void (*problem_size)(void *data, int *n, int *nnz);
  /* Optional: point, bounds and the parameter with its bounds; called with
     x = 0, l = -infinity, u = +infinity, t = 0 in (-infinity, infinity). */
  void (*bounds)(void *data, int n, double *x, double *l, double *u, double *t, double *t_l,
                 double *t_u);
  /* F(x, t); returns the number of domain errors (0: defined). */
  int (*function_evaluation)(void *data, int n, double *x, double t, double *f);
  /* The Jacobian in x, F (wantf is always 1) and dF/dt, f and dfdt after
     the matrix arrays. On entry *nnz is the capacity of row and value, on
     return the number written. Returns the number of domain errors. */
  int (*jacobian_evaluation)(void *data, int n, double *x, double t, int wantf, int *nnz,
                             int *col_start, int *col_len, int *row, double *value, double *f,
                             double *dfdt);
  void (*start)(void *data);                        /* optional, called first */
  void (*finish)(void *data, double *x, double t);  /* optional: model point, parameter */
  /* Optional; i is the model index, at most len characters with the end. */
  int (*variable_name)(void *data, int i, char *buf, int len);
  int (*constraint_name)(void *data, int i, char *buf, int len);
  /* Optional: statuses of the variables and of t (0 none, 1 basic,
     2 nonbasic, 3 at lower, 4 at upper, 5 fixed), called with all 0. */
  void (*basis)(void *data, int n, int *basis, int *basisT);
} PMCP_Interface;

/* n >= 1 and nnz >= 1; both views are allocated at once. */
ZARN_API PMCP *PMCP_Create(int n, int nnz);
ZARN_API void PMCP_Destroy(PMCP *p);
ZARN_API PMCP *PMCP_Reference(PMCP *p);
/* Grows the capacities (never shrinks); grown storage loses its contents. */
ZARN_API void PMCP_Size(PMCP *p, int n, int nnz);
/* dest takes src's sizes, both views, the last model F, Jacobian and dF/dt,
   the maps and the problem class; its capacities must hold them. */
ZARN_API void PMCP_Clone(PMCP *dest, PMCP *src);

/* The algorithm view. */
ZARN_API int PMCP_GetAlgSize(PMCP *p);
ZARN_API int PMCP_GetAlgNNZ(PMCP *p);
ZARN_API int PMCP_GetMaxAlgSize(PMCP *p);
ZARN_API int PMCP_GetMaxAlgNNZ(PMCP *p);
ZARN_API DenseVector *PMCP_GetAlgX(PMCP *p);
ZARN_API DenseVector *PMCP_GetAlgL(PMCP *p);
ZARN_API DenseVector *PMCP_GetAlgU(PMCP *p);
ZARN_API IDenseVector *PMCP_GetAlgBasis(PMCP *p);
ZARN_API double PMCP_GetAlgT(PMCP *p);
ZARN_API double PMCP_GetAlgT_L(PMCP *p);
ZARN_API double PMCP_GetAlgT_U(PMCP *p);
ZARN_API int PMCP_GetAlgBasisT(PMCP *p);

/* The model view. */
ZARN_API DenseVector *PMCP_GetModX(PMCP *p);
ZARN_API DenseVector *PMCP_GetModL(PMCP *p);
ZARN_API DenseVector *PMCP_GetModU(PMCP *p);
ZARN_API IDenseVector *PMCP_GetModBasis(PMCP *p);
ZARN_API double PMCP_GetModT(PMCP *p);
ZARN_API double PMCP_GetModT_L(PMCP *p);
ZARN_API double PMCP_GetModT_U(PMCP *p);
ZARN_API int PMCP_GetModBasisT(PMCP *p);

ZARN_API int PMCP_GetProblemClass(PMCP *p);
ZARN_API void PMCP_SetProblemClass(PMCP *p, int problem_class);

/* The process-wide callback record (not copied: it must stay valid while
   installed). A record without its required slots is refused; a null
   pointer leaves no record installed. */
ZARN_API PMCP_Interface *PMCP_GetInterface(void);
ZARN_API void PMCP_SetInterface(PMCP_Interface *record);
/* Stored only while no PMCP record is alive; nothing reads them. */
ZARN_API void PMCP_Preprocess(int flag);
ZARN_API void PMCP_Scale(int flag);
ZARN_API void PMCP_Jacobian_Structure_Constant(int flag);
ZARN_API void PMCP_Jacobian_Data_Contiguous(int flag);
ZARN_API void PMCP_Jacobian_Diagonal(int flag);
ZARN_API void PMCP_Jacobian_Diagonal_First(int flag);

/* Fills both views from the callbacks and drops the fixed variables;
   returns 10. Every problem it finds ends the process through Error; fixed
   variables are a warning. */
ZARN_API int PMCP_Start(PMCP *p);
/* x and basis (may be null) in the algorithm view; the statuses are
   corrected, F, the Jacobian and dF/dt evaluated at the model point and the
   point handed to the host. */
ZARN_API void PMCP_Finish(PMCP *p, DenseVector *x, double t, IDenseVector *basis, int basisT);

/* F (and J with every diagonal entry, and dF/dt) at an algorithm point;
   1 when the host reported no domain error, else 0. */
ZARN_API int PMCP_Function(PMCP *p, DenseVector *x, double t, Evaluation *e);
ZARN_API int PMCP_Jacobian(PMCP *p, DenseVector *x, double t, Evaluation *e, DenseVector *dfdt);

/* i is an algorithm index; default names "x[%5d]" and "f[%5d]" carry the
   model index. */
ZARN_API void PMCP_VariableName(PMCP *p, int i, char *buf, int len);
ZARN_API void PMCP_ConstraintName(PMCP *p, int i, char *buf, int len);

ZARN_END_DECLS

#endif
