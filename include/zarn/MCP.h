/* Zarn mixed complementarity problems: the problem record, the host's
   callback records, the start, the evaluation in the algorithm view and
   the finish.

   The record keeps two views. The model view is the host's: variables
   1..n as the host numbers them, its bounds, point, statuses, F and
   Jacobian. The algorithm view is what the solver sees: the variables whose
   bounds differ, in model order, and, when the reformulation shifts free
   variables, one extra variable eta appended last. Arrays handed to the
   callbacks hold indices 1..n in order; Jacobians are compressed columns
   with 1-based indices. */
#ifndef ZARN_MCP_H
#define ZARN_MCP_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

typedef struct MCP MCP;

/* The host's problem. interface_data is handed back as the first argument
   of every function. The first four functions are required. */
typedef struct MCP_Interface {
  void *interface_data;
  /* The dimension and the number of Jacobian entries. */
  void (*problem_size)(void *data, int *n, int *nnz);
  /* Starting point and bounds; called with x = 0, l = -infinity, u = +infinity. */
  void (*bounds)(void *data, int n, double *x, double *l, double *u);
  /* F at x; returns the number of domain errors (0: F is defined at x). */
  int (*function_evaluation)(void *data, int n, double *x, double *f);
  /* F (when wantf is 1) and the Jacobian at x. On entry *nnz is the
     capacity of row and value, on return the number of entries written.
     Returns the number of domain errors. */
  int (*jacobian_evaluation)(void *data, int n, double *x, int wantf, double *f, int *nnz,
                             int *col_start, int *col_len, int *row, double *value);
  /* Called first by every start; optional. */
  void (*start)(void *data);
  /* Called last by every finish with the model point; optional. */
  void (*finish)(void *data, double *x);
  /* Name of model variable i (row i), at most length characters with the
     terminator; optional (defaults "x[%5d]" and "f[%5d]"). */
  int (*variable_name)(void *data, int i, char *buffer, int length);
  int (*constraint_name)(void *data, int i, char *buffer, int length);
  /* Statuses of the model variables, called with every entry 0; optional. */
  void (*basis)(void *data, int n, int *basis);
} MCP_Interface;

/* An objective whose value and gradient the merit function blends in. */
typedef struct MCP_NLPInterface {
  void *nlp_data;
  void (*reserved1)(void); /* stored, never called */
  /* Value and gradient at the model point x; returns the error count.
     Required when the record is installed. */
  int (*objective_gradient)(void *nlp_data, int n, double *x, int want_gradient,
                            double *objective, double *gradient);
  void (*reserved2)(void); /* stored, never called */
  void (*start)(void *nlp_data);             /* after the main start; optional */
  void (*finish)(void *nlp_data, double *x); /* before the main finish; optional */
} MCP_NLPInterface;

/* Hooks around the presolve; every slot is optional. */
typedef struct MCP_PresolveInterface {
  void *presolve_data;
  void (*start_presolve)(void *presolve_data);
  void (*start_postsolve)(void *presolve_data);
  void (*finish_presolve)(void *presolve_data);
  void (*finish_postsolve)(void *presolve_data);
  /* One type per Jacobian entry in storage order, pre-filled with 1
     (nonlinear); any other value declares the entry linear. */
  void (*jacobian_types)(void *presolve_data, int nnz, int *types);
  /* One type per model row, pre-filled with 0 (unknown). */
  void (*constraint_types)(void *presolve_data, int n, int *types);
} MCP_PresolveInterface;

/* Life cycle. Capacities only grow. */
ZARN_API MCP *MCP_Create(int n, int nnz);
ZARN_API void MCP_Destroy(MCP *mcp);
ZARN_API MCP *MCP_Reference(MCP *mcp);
ZARN_API void MCP_Size(MCP *mcp, int n, int nnz);
/* Copies the current problem state (not the callbacks or settings). */
ZARN_API void MCP_Clone(MCP *dest, MCP *src);

/* Settings. */
ZARN_API MCP *MCP_Reformulate(MCP *mcp, int flag);
ZARN_API MCP *MCP_Scale(MCP *mcp, int flag);
ZARN_API MCP *MCP_Jacobian_Structure_Constant(MCP *mcp, int flag);
ZARN_API MCP *MCP_Jacobian_Data_Contiguous(MCP *mcp, int flag);
ZARN_API MCP *MCP_Jacobian_Diagonal(MCP *mcp, int flag);
ZARN_API MCP *MCP_Jacobian_Diagonal_First(MCP *mcp, int flag);
ZARN_API void MCP_SetProblemClass(MCP *mcp, int problem_class);
ZARN_API int MCP_GetProblemClass(MCP *mcp);
ZARN_API void MCP_SetNLP_Lambda(MCP *mcp, double lambda);
ZARN_API double MCP_GetNLP_Lambda(MCP *mcp);

/* Callback records are copied in; a null record clears the copy. */
ZARN_API void MCP_SetInterface(MCP *mcp, MCP_Interface *record);
ZARN_API void MCP_GetInterface(MCP *mcp, MCP_Interface *record);
ZARN_API void MCP_SetNLPInterface(MCP *mcp, MCP_NLPInterface *record);
ZARN_API void MCP_GetNLPInterface(MCP *mcp, MCP_NLPInterface *record);
ZARN_API void MCP_SetPresolveInterface(MCP *mcp, MCP_PresolveInterface *record);
ZARN_API void MCP_GetPresolveInterface(MCP *mcp, MCP_PresolveInterface *record);
ZARN_API int MCP_Has_NLP(MCP *mcp);

/* The record's own objects, not copies. */
ZARN_API int MCP_GetAlgSize(MCP *mcp);
ZARN_API int MCP_GetAlgNNZ(MCP *mcp);
ZARN_API int MCP_GetMaxAlgSize(MCP *mcp);
ZARN_API int MCP_GetMaxAlgNNZ(MCP *mcp);
ZARN_API DenseVector *MCP_GetAlgX(MCP *mcp);
ZARN_API DenseVector *MCP_GetAlgL(MCP *mcp);
ZARN_API DenseVector *MCP_GetAlgU(MCP *mcp);
ZARN_API IDenseVector *MCP_GetAlgBasis(MCP *mcp);
ZARN_API DenseVector *MCP_GetModX(MCP *mcp);
ZARN_API DenseVector *MCP_GetModL(MCP *mcp);
ZARN_API DenseVector *MCP_GetModU(MCP *mcp);
ZARN_API IDenseVector *MCP_GetModBasis(MCP *mcp);
ZARN_API Evaluation *MCP_GetModE(MCP *mcp);
ZARN_API DenseVector *MCP_GetModF(MCP *mcp);
ZARN_API SparseMatrix *MCP_GetModJ(MCP *mcp);
ZARN_API double MCP_GetNLP_AlgF(MCP *mcp);
ZARN_API double MCP_GetNLP_ModF(MCP *mcp);
/* Null until an objective record was first installed. */
ZARN_API DenseVector *MCP_GetNLP_AlgG(MCP *mcp);
ZARN_API DenseVector *MCP_GetNLP_ModG(MCP *mcp);

/* Start: 12 when the solve may go on; 1 nothing to solve, 7 crossed bounds,
   8 F or its Jacobian undefined at the computed start, 9 infeasible. */
ZARN_API int MCP_Start(MCP *mcp);
ZARN_API int MCP_CheckBounds(MCP *mcp);
ZARN_API int MCP_EvaluateStart(MCP *mcp);
/* Makes the model statuses agree with the model point, bounds and F. */
ZARN_API void MCP_CorrectBasis(MCP *mcp);

/* F (and J) at an algorithm point; 1 when defined, 0 on domain errors. */
ZARN_API int MCP_Function(MCP *mcp, DenseVector *x, Evaluation *eval);
ZARN_API int MCP_Jacobian(MCP *mcp, DenseVector *x, Evaluation *eval);
/* Names of algorithm variable and row i; returns the characters written. */
ZARN_API int MCP_VariableName(MCP *mcp, int i, char *buffer, int length);
ZARN_API int MCP_ConstraintName(MCP *mcp, int i, char *buffer, int length);
/* Maps the final algorithm point and statuses (basis may be null) back to
   the model, re-evaluates there and calls the host's finish callbacks. */
ZARN_API void MCP_Finish(MCP *mcp, int code, DenseVector *x, IDenseVector *basis);

/* The model view as plain arrays, owned by the record. */
ZARN_API double *MCP_GetX(MCP *mcp);
ZARN_API double *MCP_GetL(MCP *mcp);
ZARN_API double *MCP_GetU(MCP *mcp);
ZARN_API int *MCP_GetB(MCP *mcp);
ZARN_API double *MCP_GetF(MCP *mcp);
ZARN_API void MCP_GetJ(MCP *mcp, int *nnz, int **col_start, int **col_len, int **row,
                       double **value);

ZARN_END_DECLS

#endif
