/* Zarn constrained nonlinear systems: find x with l <= x <= u and
   F(x) = 0, F from R^n to R^n with a sparse Jacobian, both computed by the
   host in callbacks.

   The record keeps a model view as the host poses the problem and an
   algorithm view that is a plain copy of it: no variable is dropped (a
   variable with equal bounds stays, with status 5), no presolve, no
   reformulation. A CNS is solved by converting it to an MCP (CNStoMCP),
   solving that with Zarn_Solve and converting the answer back
   (CNSfromMCP). Arrays handed to the callbacks hold indices 1..n in order;
   Jacobians are compressed columns with 1-based indices. */
#ifndef ZARN_CNS_H
#define ZARN_CNS_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/MCP.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct CNS CNS;

/* The host's problem, with the slots and signatures of MCP_Interface:
   problem_size, bounds, function_evaluation and jacobian_evaluation are
   required, the others optional. The record is copied in. */
typedef struct CNS_Interface {
  void *interface_data;
  void (*problem_size)(void *data, int *n, int *nnz);
  /* Called with x = 0, l = -infinity, u = +infinity. */
  void (*bounds)(void *data, int n, double *x, double *l, double *u);
  /* Both return the number of domain errors (0: F is defined at x). On
     entry *nnz is the capacity of row and value, on return the number of
     entries written. */
  int (*function_evaluation)(void *data, int n, double *x, double *f);
  int (*jacobian_evaluation)(void *data, int n, double *x, int wantf, double *f, int *nnz,
                             int *col_start, int *col_len, int *row, double *value);
  void (*start)(void *data);
  void (*finish)(void *data, double *x);
  /* Defaults "x[%5d]" and "f[%5d]". */
  int (*variable_name)(void *data, int i, char *buffer, int length);
  int (*constraint_name)(void *data, int i, char *buffer, int length);
  /* Statuses (0 none, 1 basic, 3 at lower, 4 at upper, 5 fixed), called
     with every entry 0. */
  void (*basis)(void *data, int n, int *basis);
} CNS_Interface;

/* The slots of MCP_PresolveInterface; only jacobian_types is ever called,
   by the conversion, with one type per entry of the host's Jacobian in
   storage order, pre-filled with 1 (nonlinear). */
typedef struct CNS_PresolveInterface {
  void *presolve_data;
  void (*start_presolve)(void *presolve_data);
  void (*start_postsolve)(void *presolve_data);
  void (*finish_presolve)(void *presolve_data);
  void (*finish_postsolve)(void *presolve_data);
  void (*jacobian_types)(void *presolve_data, int nnz, int *types);
  void (*constraint_types)(void *presolve_data, int n, int *types);
} CNS_PresolveInterface;

/* Life cycle. Sizes below 1 are raised to 1; capacities only grow. */
ZARN_API CNS *CNS_Create(int n, int nnz);
ZARN_API void CNS_Destroy(CNS *cns);
ZARN_API CNS *CNS_Reference(CNS *cns);
ZARN_API void CNS_Size(CNS *cns, int n, int nnz);
/* Copies the current sizes, both views and the model evaluation (not the
   callbacks or settings); dest's capacities must hold src's sizes. */
ZARN_API void CNS_Clone(CNS *dest, CNS *src);

/* Settings, stored for the host; the conversion hands the Jacobian flags
   to the MCP it builds. */
ZARN_API CNS *CNS_Scale(CNS *cns, int flag);
ZARN_API CNS *CNS_Jacobian_Structure_Constant(CNS *cns, int flag);
ZARN_API CNS *CNS_Jacobian_Data_Contiguous(CNS *cns, int flag);
ZARN_API CNS *CNS_Jacobian_Diagonal(CNS *cns, int flag);
ZARN_API CNS *CNS_Jacobian_Diagonal_First(CNS *cns, int flag);
ZARN_API void CNS_SetProblemClass(CNS *cns, int problem_class);
ZARN_API int CNS_GetProblemClass(CNS *cns);

/* Callback records are copied in; a null record clears the copy. */
ZARN_API void CNS_SetInterface(CNS *cns, CNS_Interface *record);
ZARN_API void CNS_GetInterface(CNS *cns, CNS_Interface *record);
ZARN_API void CNS_SetPresolveInterface(CNS *cns, CNS_PresolveInterface *record);
ZARN_API void CNS_GetPresolveInterface(CNS *cns, CNS_PresolveInterface *record);

/* The record's own objects, not copies. */
ZARN_API int CNS_GetAlgSize(CNS *cns);
ZARN_API int CNS_GetAlgNNZ(CNS *cns);
ZARN_API int CNS_GetMaxAlgSize(CNS *cns);
ZARN_API int CNS_GetMaxAlgNNZ(CNS *cns);
ZARN_API DenseVector *CNS_GetAlgX(CNS *cns);
ZARN_API DenseVector *CNS_GetAlgL(CNS *cns);
ZARN_API DenseVector *CNS_GetAlgU(CNS *cns);
ZARN_API IDenseVector *CNS_GetAlgBasis(CNS *cns);
ZARN_API DenseVector *CNS_GetModX(CNS *cns);
ZARN_API DenseVector *CNS_GetModL(CNS *cns);
ZARN_API DenseVector *CNS_GetModU(CNS *cns);
ZARN_API IDenseVector *CNS_GetModBasis(CNS *cns);
ZARN_API Evaluation *CNS_GetModE(CNS *cns);
ZARN_API DenseVector *CNS_GetModF(CNS *cns);
ZARN_API SparseMatrix *CNS_GetModJ(CNS *cns);

/* The model view as plain arrays, owned by the record. */
ZARN_API double *CNS_GetX(CNS *cns);
ZARN_API double *CNS_GetL(CNS *cns);
ZARN_API double *CNS_GetU(CNS *cns);
ZARN_API int *CNS_GetB(CNS *cns);
ZARN_API double *CNS_GetF(CNS *cns);
ZARN_API void CNS_GetJ(CNS *cns, int *nnz, int **col_start, int **col_len, int **row,
                       double **value);

/* Start: 12 when the solve may go on; 1 empty problem, 7 crossed bounds,
   8 F or its Jacobian undefined at the computed start. Every result but 12
   leaves the algorithm and model sizes 0. */
ZARN_API int CNS_Start(CNS *cns);
/* Copies the final point and statuses (alg_size each; basis may be null)
   to the model view, evaluates there, repairs the statuses and calls the
   host's finish. code is not examined. */
ZARN_API void CNS_Finish(CNS *cns, int code, DenseVector *x, IDenseVector *basis);
/* F (and J, every diagonal entry stored) at an algorithm point; 1 when
   defined, 0 when the host reported errors. */
ZARN_API int CNS_Function(CNS *cns, DenseVector *x, Evaluation *eval);
ZARN_API int CNS_Jacobian(CNS *cns, DenseVector *x, Evaluation *eval);
/* Names of variable and row i (1..alg_size); returns the characters
   written or the host slot's result. */
ZARN_API int CNS_VariableName(CNS *cns, int i, char *buffer, int length);
ZARN_API int CNS_ConstraintName(CNS *cns, int i, char *buffer, int length);

/* Reports on a CNS at an algorithm point, as the MCP reports (see
   MCP_Statistics.h) without a residual block: the initial and final
   statistics print their header alone, *printed receives the caller's
   whole mode for every part printed, and the zero-row lines name the row
   after "var:". */
ZARN_API void CNS_Initial_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode,
                                     int *printed);
ZARN_API void CNS_Final_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int code,
                                   int mode, int *printed);
ZARN_API void CNS_Point_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode);
ZARN_API void CNS_Jacobian_Norm_Statistics(CNS *cns, SparseMatrix *J, int mode);
ZARN_API void CNS_Degeneracy_Statistics(CNS *cns, DenseVector *x, DenseVector *F, int mode);

/* Conversion to an MCP. Each variable with a finite bound gets a free
   multiplier y_k, and the rows are permuted so that the row of a bounded x
   is -y_k and F of that variable becomes the row of y_k: a solution of the
   MCP has F(x) = 0 with x in its bounds.

   CNStoMCP starts the CNS and builds the MCP (n + m variables, room for
   nnz + m Jacobian entries, written to *n and *nnz when given); returns 12,
   or the start's code (1, 7, 8) after finishing the CNS, with *mcp null.
   CNSfromMCP hands the MCP's point and statuses to CNS_Finish, destroys
   the MCP (*mcp := null) and the conversion, and returns cns; the MCP must
   be one CNStoMCP built for this CNS. */
ZARN_API int CNStoMCP(CNS *cns, MCP **mcp, int *n, int *nnz);
ZARN_API CNS *CNSfromMCP(CNS *cns, MCP **mcp);

/* The converted MCP's callbacks (data: the conversion record). */
ZARN_API void CNS_MCP_Problem_Size(void *data, int *n, int *nnz);
ZARN_API void CNS_MCP_Bounds(void *data, int n, double *x, double *l, double *u);
ZARN_API int CNS_MCP_Function_Evaluation(void *data, int n, double *x, double *f);
ZARN_API int CNS_MCP_Jacobian_Evaluation(void *data, int n, double *x, int wantf, double *f,
                                         int *nnz, int *col_start, int *col_len, int *row,
                                         double *value);
ZARN_API int CNS_MCP_Variable_Name(void *data, int i, char *buffer, int length);
ZARN_API int CNS_MCP_Constraint_Name(void *data, int i, char *buffer, int length);
ZARN_API void CNS_MCP_Basis(void *data, int n, int *basis);
ZARN_API void CNS_MCP_Jac_Typ(void *data, int nnz, int *types);

ZARN_END_DECLS

#endif
