/* A plain C11 host compiles against zarn.h alone and calls the library. */
#include <stdio.h>
#include <string.h>

#include "zarn.h"

/* Running total of the characters the library sends to count_print. It grows only while main has
   that sink installed, and main reads it once at the end to decide between exit codes 0 and 3. */
static int printed;

static void count_print(void *data, int mode, const char *text) {
  (void)data;
  (void)mode;
  printed += (int)strlen(text);
}

/* The vector families from C: a variadic call and a double-valued integer
   reduction cross the C calling convention. */
static int vectors(void) {
  /* The values are chosen so that each result is exact in double, which is why the checks compare
     with == and need no tolerance. */
  DenseVector *a = DenseVector_Create(3), *b = DenseVector_Create(3), *d = DenseVector_Create(3);
  IDenseVector *m = IDenseVector_Create(3), *r = IDenseVector_Create(3);
  int ok = 1, index = 0;
  double value = 0.0;
  DenseVector_Series(a, 3, 1.0, 1.0);
  DenseVector_POnes(b, 3);
  /* NULL ends the variadic list, so a call must not leave it out. With a = (1, 2, 3) and b all
     ones, d = a + 4b = (5, 6, 7): the sum is 18 and the largest entry is 7 at position 3, counted
     from 1. */
  DenseVector_Accumulate(d, a, b, b, b, b, NULL);
  ok = ok && DenseVector_Sum(d) == 18.0;
  DenseVector_Max(&value, &index, d);
  ok = ok && value == 7.0 && index == 3;
  /* Plain left-to-right addition would give 0.0 here: doubles near 1e16 are 2 apart, so 1e16 + 1
     rounds back to 1e16. The expected 1.0 shows that the lost unit is carried through. */
  ok = ok && Scalar_Add3_(1e16, 1.0, -1e16) == 1.0;
  IDenseVector_Series(m, 3, 7, -7);
  /* m is (7, 0, -7), and the remainder keeps the sign of the dividend: 7 gives 1 and -7 gives -1,
     not 2. The sum of squares below is 49 + 0 + 49 = 98. */
  IDenseVector_SMod(r, m, 3);
  ok = ok && IDenseVector_Value_(r, 1) == 1 && IDenseVector_Value_(r, 3) == -1;
  ok = ok && IDenseVector_Sum2(m) == 98.0;
  DenseVector_Destroy(a);
  DenseVector_Destroy(b);
  DenseVector_Destroy(d);
  IDenseVector_Destroy(m);
  IDenseVector_Destroy(r);
  return ok;
}

/* A one-variable MCP posed from C: F(x) = x - 2 on x >= 0. */
static void mcp_size(void *data, int *n, int *nnz) {
  (void)data;
  *n = 1;
  *nnz = 1;
}
/* Writes the lower bound alone; x and u keep whatever the caller put in them. */
static void mcp_bounds(void *data, int n, double *x, double *l, double *u) {
  (void)data, (void)n, (void)x, (void)u;
  l[0] = 0.0;
}
static int mcp_function(void *data, int n, double *x, double *f) {
  (void)data, (void)n;
  f[0] = x[0] - 2.0;
  return 0;
}
/* The single Jacobian entry in column form. Column starts and row numbers count from 1 although
   the C arrays are indexed from 0, so the first column starts at 1. F is written only when wantf
   asks for it. */
static int mcp_jacobian(void *data, int n, double *x, int wantf, double *f, int *nnz,
                        int *col_start, int *col_len, int *row, double *value) {
  (void)data, (void)n;
  if (wantf) f[0] = x[0] - 2.0;
  *nnz = 1;
  col_start[0] = 1;
  col_len[0] = 1;
  row[0] = 1;
  value[0] = 1.0;
  return 0;
}
/* Holds the point last passed to mcp_finish. The value -1.0 cannot be mistaken for the solution
   2.0, so a finish callback that never ran shows up in the checks. */
static double finished_at = -1.0;
static void mcp_finish(void *data, double *x) {
  (void)data;
  finished_at = x[0];
}

static int mcp(void) {
  MCP_Interface record = {NULL, mcp_size, mcp_bounds, mcp_function, mcp_jacobian,
                          NULL, mcp_finish, NULL, NULL, NULL};
  MCP *problem = MCP_Create(1, 1);
  Evaluation *eval = Evaluation_Create(1, 2);
  DenseVector *x = DenseVector_Create(1);
  double residual = -1.0;
  int index = 0, ok;
  MCP_SetInterface(problem, &record);
  ok = MCP_Start(problem) == 12;
  DenseVector_Values(x, 1, 2.0);
  ok = ok && MCP_Jacobian(problem, x, eval) == 1;
  /* At x = 2 the variable is strictly above its bound and F = 2 - 2 = 0, so the residual must be
     exactly 0. The starting values -1.0 and 0 of residual and index would fail the check if the
     call left them unwritten. */
  MCP_Residual_Function(problem, 1, 1, MCP_GetAlgL(problem), MCP_GetAlgU(problem), x, eval,
                        &residual, &index);
  ok = ok && residual == 0.0 && index == 1;
  MCP_Finish(problem, 1, x, NULL);
  ok = ok && finished_at == 2.0 && MCP_GetF(problem)[0] == 0.0 && MCP_GetB(problem)[0] == 0;
  DenseVector_Destroy(x);
  Evaluation_Destroy(eval);
  MCP_Destroy(problem);
  return ok;
}

/* The parametric records from C: F(z, t) = 2 z - 1 + t for the PLCP and
   F(x, t) = x - t for the PMCP, both in one variable. */
static void p_size(void *data, int *n, int *nnz) {
  (void)data;
  *n = 1;
  *nnz = 1;
}
static void plcp_data(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                      double *value, double *q, double *r) {
  (void)data, (void)n;
  *nnz = 1;
  col_start[0] = 1;
  col_len[0] = 1;
  row[0] = 1;
  value[0] = 2.0;
  q[0] = -1.0;
  r[0] = 1.0;
}
static int pmcp_function(void *data, int n, double *x, double t, double *f) {
  (void)data, (void)n;
  f[0] = x[0] - t;
  return 0;
}
/* Besides the matrix entry this returns the derivative with respect to t, which is -1 for F = x -
   t. F is filled in whatever wantf says. */
static int pmcp_jacobian(void *data, int n, double *x, double t, int wantf, int *nnz,
                         int *col_start, int *col_len, int *row, double *value, double *f,
                         double *dfdt) {
  (void)data, (void)n, (void)wantf;
  *nnz = 1;
  col_start[0] = 1;
  col_len[0] = 1;
  row[0] = 1;
  value[0] = 1.0;
  f[0] = x[0] - t;
  dfdt[0] = -1.0;
  return 0;
}
static double finished_t = -1.0;
static void p_finish(void *data, double *x, double t) {
  (void)data, (void)x;
  finished_t = t;
}

static int parametric(void) {
  PLCP_Interface plcp_record = {NULL, p_size, NULL, plcp_data, NULL, p_finish, NULL, NULL, NULL};
  PMCP_Interface pmcp_record = {NULL, p_size, NULL, pmcp_function, pmcp_jacobian,
                                NULL, p_finish, NULL, NULL, NULL};
  PLCP *plcp = PLCP_Create(1, 1);
  PMCP *pmcp = PMCP_Create(1, 1);
  Evaluation *eval = Evaluation_Create(1, 1);
  DenseVector *x = DenseVector_Create(1), *dfdt = DenseVector_Create(1);
  int ok;
  DenseVector_Values(x, 1, 1.0);
  /* The parametric setters take no problem argument, unlike MCP_SetInterface, so the record is not
     tied to plcp alone. */
  PLCP_SetInterface(&plcp_record);
  /* At z = 1, t = 1 the PLCP gives 2 * 1 - 1 + 1 = 2. The PMCP below, at x = 2, t = 0.5, gives 2 -
     0.5 = 1.5 with a t-derivative of -1. */
  ok = PLCP_Start(plcp) == 10 && PLCP_Function(plcp, x, 1.0, eval) == 1;
  ok = ok && DenseVector_Value_(Evaluation_F(eval), 1) == 2.0;
  PMCP_SetInterface(&pmcp_record);
  ok = ok && PMCP_Start(pmcp) == 10;
  DenseVector_Values(x, 1, 2.0);
  ok = ok && PMCP_Jacobian(pmcp, x, 0.5, eval, dfdt) == 1;
  ok = ok && DenseVector_Value_(Evaluation_F(eval), 1) == 1.5 && DenseVector_Value_(dfdt, 1) == -1.0;
  PMCP_Finish(pmcp, x, 0.75, NULL, 0);
  ok = ok && finished_t == 0.75;
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(eval);
  PLCP_Destroy(plcp);
  PMCP_Destroy(pmcp);
  return ok;
}

/* The same system as a CNS through its conversion: 2 variables of the
   MCP (x and its multiplier), the row of x is -y. */
static int cns(void) {
  CNS_Interface record = {NULL, mcp_size, mcp_bounds, mcp_function, mcp_jacobian,
                          NULL, mcp_finish, NULL, NULL, NULL};
  CNS *problem = CNS_Create(1, 1);
  MCP *mcp = NULL;
  DenseVector *x = DenseVector_Create(2);
  int n = 0, nnz = 0, ok;
  CNS_SetInterface(problem, &record);
  ok = CNStoMCP(problem, &mcp, &n, &nnz) == 12 && n == 2 && nnz == 2;
  /* The start values follow from a zero point: the row of x is -y = -0.0 and the second row is 0 -
     2 = -2. Since -0.0 == 0.0 in C, the sign of the zero is not tested. */
  ok = ok && MCP_Start(mcp) == 12 && MCP_GetF(mcp)[0] == -0.0 && MCP_GetF(mcp)[1] == -2.0;
  DenseVector_Values(x, 2, 2.0);
  MCP_Finish(mcp, 1, x, NULL);
  /* Reset after MCP_Finish so that a 2.0 already stored cannot satisfy the next check: CNSfromMCP
     itself has to deliver the point to mcp_finish. It must also set the caller's mcp pointer to
     NULL. */
  finished_at = -1.0;
  ok = ok && CNSfromMCP(problem, &mcp) == problem && mcp == NULL && finished_at == 2.0;
  DenseVector_Destroy(x);
  CNS_Destroy(problem);
  return ok;
}

/* The same system as a QP (F the gradient of (x - 2)^2 / 2), whose
   minimiser lies inside x >= 0. */
static int qp(void) {
  QP_Interface record = {NULL, mcp_size, mcp_bounds, mcp_function, mcp_jacobian,
                         NULL, mcp_finish, NULL, NULL, NULL};
  QP *problem;
  MCP *mcp;
  DenseVector *x = DenseVector_Create(2);
  int ok;
  /* The record is installed before QP_Create, the reverse of the order in the other problem tests,
     and is taken out again with NULL at the end because it lives on this function's stack. */
  QP_SetInterface(&record);
  problem = QP_Create(1, 1);
  mcp = QPtoMCP(problem);
  ok = mcp != NULL && MCP_Start(mcp) == 12 && QP_GetAlgSize(problem) == 1;
  DenseVector_Values(x, 2, 2.0);
  MCP_Finish(mcp, 1, x, NULL);
  /* As in cns, clearing the value proves that QPfromMCP hands the solution back to the callback. */
  finished_at = -1.0;
  QPfromMCP(problem, &mcp);
  ok = ok && mcp == NULL && finished_at == 2.0;
  DenseVector_Destroy(x);
  QP_Destroy(problem);
  QP_SetInterface(NULL);
  return ok;
}

/* CG from C on [[4, 1], [1, 3]] x = (1, 2): both records are the host's own. */
static int iterative(void) {
  /* The matrix by columns with positions from 1: column 1 holds rows 1 and 2 with values 4 and 1,
     column 2 starts at entry 3 with values 1 and 3. */
  static const int start[] = {1, 3}, len[] = {2, 2}, row[] = {1, 2, 1, 2};
  static const double value[] = {4.0, 1.0, 1.0, 3.0};
  IterativeParameters params = {1e-12, 0.0, 0.0, 10, 0, -1, 0, 1};
  Precond P;
  SparseMatrix *A = SparseMatrix_Create(2, 2, 4);
  DenseVector *b = DenseVector_Create(2), *x = DenseVector_Create(2);
  int j, ok;
  for (j = 0; j < 4; ++j) {
    /* One loop fills both kinds of array: four entries, but only two columns, so starts and
       lengths stop at j = 1. */
    if (j < 2) {
      IDenseVector_Array_(SparseMatrix_ColArray(A))[j] = start[j];
      IDenseVector_Array_(SparseMatrix_LenArray(A))[j] = len[j];
    }
    IDenseVector_Array_(SparseMatrix_RowArray(A))[j] = row[j];
    DenseVector_Array_(SparseMatrix_DataArray(A))[j] = value[j];
  }
  /* Writing through the raw arrays carries no dimensions, so the 2 rows, 2 columns and 4 entries
     are stated here, before the matrix is used. */
  SparseMatrix_SetSize(A, 2, 2, 4);
  DenseVector_Series(b, 2, 1.0, 1.0);
  CommonWorkspace_Create(2, 4);
  Precond_Banded_Cholesky(&P, 1, 0.0, 0.0);
  CG(&params, &P, A, b, x);
  /* CG needs at most n steps in exact arithmetic on a symmetric positive definite matrix, hence
     the limit of 2 iterations. The results come back in the same params record that carried the
     settings in. */
  ok = params.status == ITERATIVE_SOLVED && params.iterations <= 2 && params.residual < 1e-10 &&
       P.side == PRECOND_LEFT && P.right_solve == NULL;
  CommonWorkspace_Destroy();
  SparseMatrix_Destroy(A);
  DenseVector_Destroy(b);
  DenseVector_Destroy(x);
  return ok;
}

/* Each failed check returns its own exit code, so the code alone names the part that broke; the
   numbers do not follow the order of the calls (8 comes before 7). */
int main(void) {
  Output_Interface sink = {NULL, count_print, NULL};
  Options *opts = Options_Create();
  void *p;
  Options_Default(opts);
  Output_SetInterface(&sink);
  Options_Set(opts, "major_iteration_limit 42");
  if (Options_GetInt(opts, "major_iteration_limit") != 42) return 1;
  if (common_options[0].value != 1e20) return 2;
  p = Memory_Allocate(16);
  Memory_Free(p);
  Output_Printf(OUTPUT_STATUS, "%d\n", 7);
  /* Ends the capture: printed counts only text sent since Output_SetInterface, and nothing the
     numerical tests below may print. */
  Output_Default();
  if (!vectors()) return 4;
  if (!mcp()) return 5;
  if (!parametric()) return 6;
  if (!cns()) return 8;
  if (!qp()) return 7;
  if (!iterative()) return 9;
  Options_Destroy(opts);
  return printed > 0 ? 0 : 3;
}
