/* Zarn quadratic programs given through their optimality system: the host
   supplies bounds l <= x <= u and F, the gradient of the objective, with
   its sparse Jacobian (the Hessian). The record keeps a model view and an
   algorithm view that is a copy of it; its callback record is one for the
   whole process, held by pointer like the LCP's.

   The conversion to an MCP (QPtoMCP) poses F(x) = 0 with x inside its
   bounds: it finds a minimiser that lies inside the box, where the
   gradient vanishes. A QP whose minimiser lies on a bound, where the
   gradient does not vanish, gives an MCP without a solution, which
   Zarn_Solve does not report as solved.

   Errors end the process through Error with whole sentences of the form
   "QP: Start: null argument.\n". */
#ifndef ZARN_QP_H
#define ZARN_QP_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/MCP.h"

ZARN_BEGIN_DECLS

typedef struct QP QP;

/* The slots and signatures of MCP_Interface. problem_size, bounds,
   function_evaluation and jacobian_evaluation are required; start,
   finish, variable_name and constraint_name are optional; basis is never
   called. */
typedef struct QP_Interface {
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
  void (*basis)(void *data, int n, int *basis);
} QP_Interface;

/* Life cycle; n and nnz at least 1. Capacities only grow. */
ZARN_API QP *QP_Create(int n, int nnz);
ZARN_API void QP_Destroy(QP *qp);
ZARN_API QP *QP_Reference(QP *qp);
ZARN_API void QP_Size(QP *qp, int n, int nnz);
/* Copies the sizes, both views and the model Jacobian; dest's capacities
   must hold src's sizes. */
ZARN_API void QP_Clone(QP *dest, QP *src);

ZARN_API int QP_GetAlgSize(QP *qp);
ZARN_API int QP_GetAlgNNZ(QP *qp);
ZARN_API int QP_GetMaxAlgSize(QP *qp);
ZARN_API int QP_GetMaxAlgNNZ(QP *qp);
ZARN_API DenseVector *QP_GetAlgX(QP *qp);
ZARN_API DenseVector *QP_GetAlgL(QP *qp);
ZARN_API DenseVector *QP_GetAlgU(QP *qp);
ZARN_API DenseVector *QP_GetModX(QP *qp);
ZARN_API DenseVector *QP_GetModL(QP *qp);
ZARN_API DenseVector *QP_GetModU(QP *qp);
ZARN_API int QP_GetProblemClass(QP *qp);
ZARN_API void QP_SetProblemClass(QP *qp, int problem_class);

/* The process-wide callback record (not copied: it must stay valid while
   installed); a record must fill the required slots, a null one
   uninstalls. The record QP_GetInterface returns before any install (every
   slot empty) may be put back. */
ZARN_API QP_Interface *QP_GetInterface(void);
ZARN_API void QP_SetInterface(QP_Interface *record);

/* Stored only while no QP record is alive; nothing reads them. */
ZARN_API void QP_Preprocess(int flag);
ZARN_API void QP_Scale(int flag);
ZARN_API void QP_Jacobian_Structure_Constant(int flag);
ZARN_API void QP_Jacobian_Data_Contiguous(int flag);
ZARN_API void QP_Jacobian_Diagonal(int flag);
ZARN_API void QP_Jacobian_Diagonal_First(int flag);

/* Start: 10 when the solve may go on; 1 empty problem, 7 a lower bound
   above its upper bound (compared exactly), 8 F undefined at the start.
   The host's point is always projected onto the bounds. Every result but
   10 leaves the algorithm size 0. */
ZARN_API int QP_Start(QP *qp);
/* After a successful start: copies x (alg_size entries) into the model
   view and evaluates there. Always calls the host's finish. code is not
   examined. */
ZARN_API void QP_Finish(QP *qp, int code, DenseVector *x);
/* F (and J, every diagonal entry stored) at an algorithm point; 1 when
   defined, 0 when the host reported errors. */
ZARN_API int QP_Function(QP *qp, DenseVector *x, Evaluation *eval);
ZARN_API int QP_Jacobian(QP *qp, DenseVector *x, Evaluation *eval);
/* Names of variable and row i (1..alg_size); returns the characters
   written or the host slot's result. */
ZARN_API int QP_VariableName(QP *qp, int i, char *buffer, int length);
ZARN_API int QP_ConstraintName(QP *qp, int i, char *buffer, int length);

/* Conversion to an MCP, as the CNS's (see CNS.h): one free multiplier per
   bounded variable, rows permuted so that a solution has F(x) = 0 inside
   the bounds; no statuses, no presolve record, no Jacobian flags.
   QPtoMCP starts the QP and returns the MCP, or null when the start fails
   (empty problem, crossed bounds, F undefined at the start; its warnings
   say which), having built nothing. QPfromMCP hands the MCP's point to
   QP_Finish, destroys the MCP (*mcp := null) and the conversion; the MCP
   must be one QPtoMCP built for this QP. */
ZARN_API MCP *QPtoMCP(QP *qp);
ZARN_API void QPfromMCP(QP *qp, MCP **mcp);

/* The converted MCP's callbacks (data: the conversion record). */
ZARN_API void QP_MCP_ProblemSize(void *data, int *n, int *nnz);
ZARN_API void QP_MCP_Bounds(void *data, int n, double *x, double *l, double *u);
ZARN_API int QP_MCP_Function(void *data, int n, double *x, double *f);
ZARN_API int QP_MCP_Jacobian(void *data, int n, double *x, int wantf, double *f, int *nnz,
                             int *col_start, int *col_len, int *row, double *value);
ZARN_API int QP_MCP_VariableName(void *data, int i, char *buffer, int length);
ZARN_API int QP_MCP_ConstraintName(void *data, int i, char *buffer, int length);

ZARN_END_DECLS

#endif
