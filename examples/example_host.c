/* A small host in plain C. It poses Josephy's nonlinear complementarity
   problem (N. H. Josephy, "Newton's method for generalized equations",
   Technical Summary Report 1965, Mathematics Research Center, University of
   Wisconsin, 1979; also in the test collection of S. P. Dirkse and
   M. C. Ferris, "MCPLIB: a collection of nonlinear mixed complementarity
   problems", Optimization Methods and Software 5, 1995): find x >= 0 with
   F(x) >= 0 and x'F(x) = 0, where

     F1 = 3 x1^2 + 2 x1 x2 + 2 x2^2 + x3 + 3 x4 - 6
     F2 = 2 x1^2 + x1 + x2^2 + 3 x3 + 2 x4 - 2
     F3 = 3 x1^2 + x1 x2 + 2 x2^2 + 2 x3 + 3 x4 - 1
     F4 = x1^2 + 3 x2^2 + 2 x3 + 3 x4 - 3

   whose solution is (sqrt(6)/2, 0, 0, 1/2). It reads an options file when
   one is named on the command line, solves from x = (1, 1, 1, 1) and
   prints the solution. */
#include <stdio.h>

#include "zarn.h"

enum { N = 4, NNZ = 16 };

typedef struct Problem {
  double solution[N];
} Problem;

static void problem_size(void *data, int *n, int *nnz) {
  (void)data;
  *n = N;
  *nnz = NNZ;
}

static void bounds(void *data, int n, double *x, double *l, double *u) {
  int i;
  (void)data;
  for (i = 0; i < n; ++i) {
    x[i] = 1.0;
    l[i] = 0.0;
    u[i] = 1e20;
  }
}

static void function(const double *x, double *f) {
  f[0] = 3 * x[0] * x[0] + 2 * x[0] * x[1] + 2 * x[1] * x[1] + x[2] + 3 * x[3] - 6;
  f[1] = 2 * x[0] * x[0] + x[0] + x[1] * x[1] + 3 * x[2] + 2 * x[3] - 2;
  f[2] = 3 * x[0] * x[0] + x[0] * x[1] + 2 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 1;
  f[3] = x[0] * x[0] + 3 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 3;
}

static int function_evaluation(void *data, int n, double *x, double *f) {
  (void)data;
  (void)n;
  function(x, f);
  return 0;
}

/* The Jacobian is dense: column j holds dF_i/dx_j for i = 1..4. */
static int jacobian_evaluation(void *data, int n, double *x, int wantf, double *f, int *nnz,
                               int *col_start, int *col_len, int *row, double *value) {
  const double J[N][N] = {
      {6 * x[0] + 2 * x[1], 2 * x[0] + 4 * x[1], 1, 3},
      {4 * x[0] + 1, 2 * x[1], 3, 2},
      {6 * x[0] + x[1], x[0] + 4 * x[1], 2, 3},
      {2 * x[0], 6 * x[1], 2, 3},
  };
  int i, j, k = 0;
  (void)data;
  if (wantf) function(x, f);
  for (j = 0; j < n; ++j) {
    col_start[j] = k + 1;
    col_len[j] = n;
    for (i = 0; i < n; ++i, ++k) {
      row[k] = i + 1;
      value[k] = J[i][j];
    }
  }
  *nnz = k;
  return 0;
}

static void finish(void *data, double *x) {
  Problem *p = (Problem *)data;
  int i;
  for (i = 0; i < N; ++i) p->solution[i] = x[i];
}

int main(int argc, char **argv) {
  Problem problem = {{0}};
  MCP_Interface callbacks = {0};
  SolveInfo info = {0};
  Options *opts;
  MCP *mcp;
  int code, i;

  Output_SetLog(stdout);
  Output_SetStatus(stderr);

  opts = Options_Create();
  Zarn_AddOptions(opts);
  Options_Default(opts);
  if (argc > 1) Options_Read(opts, argv[1]);

  callbacks.interface_data = &problem;
  callbacks.problem_size = problem_size;
  callbacks.bounds = bounds;
  callbacks.function_evaluation = function_evaluation;
  callbacks.jacobian_evaluation = jacobian_evaluation;
  callbacks.finish = finish;

  mcp = MCP_Create(N, NNZ);
  MCP_SetInterface(mcp, &callbacks);
  info.generate_output = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;
  code = Zarn_Solve(mcp, &info);

  printf("\nTermination code %d, residual %.3e after %d major iterations.\n", code,
         info.residual, info.major_iterations);
  for (i = 0; i < N; ++i) printf("x[%d] = %.10f\n", i + 1, problem.solution[i]);

  MCP_Destroy(mcp);
  Options_Destroy(opts);
  return code == 1 ? 0 : 1;
}
