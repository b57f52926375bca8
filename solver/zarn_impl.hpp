// The solver's process-wide state: the workspace of a solve, the context of
// its Newton-subproblem callbacks and the flag that records whether a
// proximal perturbation has been introduced. All point vectors are in the
// algorithm view of the MCP being solved.
#pragma once

#include "linalg/vector_impl.hpp"
#include "problems/lcp_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "zarn/SolveInfo.h"
#include "zarn/Zarn.h"

struct Zarn_Workspace {
  int max_n, max_nnz;
  int n, nnz;
  DenseVector *x0, *xnm0;     // the given point and its normal-map point
  IDenseVector *basis0;
  DenseVector *x, *xnm;       // the current point
  IDenseVector *basis;
  DenseVector *x_best, *xnm_best;
  IDenseVector *basis_best;
  DenseVector *x_previous;    // the current point before the last step
  double residual0, residual, residual_best;  // `infinity` marks "not evaluated"
  int major_iterations, minor_iterations, crash_iterations;
  int function_evaluations, jacobian_evaluations, restarts;
  double time;
  int gradient_steps, restart_gradient_steps;
  int force_mstep;
  int merit_kind;             // 0 normal map, 1 Fischer-Burmeister
  int iteration;              // since the start or the last restart, from 1
  DenseVector *residual_history;  // a ring of residual_size residuals
  SolveInfo lemke_info;       // handed to every call of the pivotal method
  LCP *lcp;                   // the Newton subproblems (owned)
  MCP *mcp;                   // the problem being solved (not owned)
  int ref_count;
};

// Data of the solver's LCP callbacks; lives in zarn_lcp_interface's data word.
struct Zarn_LCPContext {
  DenseVector *x;             // z_k after the start (column scaling); the Newton point after the finish
  DenseVector *w;             // the Newton point's normal-map point after the finish
  DenseVector *row_scale;     // r
  DenseVector *col_scale;     // c
  DenseVector *perturbation;  // p, added to the scaled diagonal
  int rows_scaled;
  int scaled;
  int perturbed;
  int started;
};

namespace zarn {

// The workspace, or null when none exists.
extern Zarn_Workspace *zarn_workspace;
// Set once a proximal perturbation has been introduced in the current solve.
extern int proximal_used;

// The context's vectors, at capacity n; the record is installed in
// zarn_lcp_interface's data word.
void lcp_context_create(int n);
void lcp_context_size(int n);
void lcp_context_destroy();

}  // namespace zarn

namespace zarn {

// The steps of a solve that the driver and the restarts share.
int Zarn_Start(MCP *mcp);
void Zarn_GenerateInitialPoint(MCP *mcp);
void Zarn_Crash(MCP *mcp);
void Zarn_CorrectBasis(MCP *mcp);
// 1 when a restart was made, 0 when none is left.
int Zarn_Restart(MCP *mcp);

// The L2 residual of the solve's merit kind at x (F in eval).
double residual_at(const Zarn_Workspace *ws, DenseVector *x, Evaluation *eval);
// A major-log line of letter type2 (I or R) for the current point.
void log_restart_line(const Zarn_Workspace *ws, Evaluation *eval, char type2);
// Start flags of the pivotal method after a start or a restart.
void reset_start_flags(Zarn_Workspace *ws);
// Stores the current point in the best point.
void keep_best(Zarn_Workspace *ws);
// The length of the residual ring: residual_size (at least 1), cut to
// major_iteration_limit + 1, beyond which the progress test never looks.
int residual_history_length();

}  // namespace zarn
