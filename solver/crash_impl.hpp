// Crash: the Newton step both entries share, the two crash iterations, and
// the classifications they are built on.
//
// Newton block: the free components, those with l < x < u, or at (or
// beyond) a bound with F pushing them inside. The step factorises the
// block of J (rows and columns of the free components, renumbered, every
// diagonal stored) plus proximal_perturbation on its diagonal, raising the
// perturbation until the factorisation succeeds or a limit is reached.
// Pool members used while it runs: the Basis, the sparse matrix, RHS,
// SOLN, COLS, DenseVector 7 and IDenseVector 1 (block position of each
// component, 0 outside) and 2 (the free components in order).
#pragma once

#include "zarn/Crash.h"

namespace zarn {

// Results of the Newton step.
enum CrashStep : int {
  kCrashStepDone = 0,      // direction computed
  kCrashStepSingular = 1,  // factorisation singular, given up
  kCrashStepEmpty = 4,     // no free component; block_size not written
  kCrashStepFailed = 5     // factorisation failed otherwise, given up
};

bool crash_free(double x, double l, double u, double F);
// -1 at the lower bound with F >= 0, -2 with F < 0; 0 inside; 1 at the
// upper bound with F <= 0, 2 with F > 0.
int crash_position(double x, double l, double u, double F);
// Active-set changes up to this many make an iteration quiet.
int crash_small_change(int n);

// d := the Newton direction at x (F and J in eval): x - d is the Newton
// point on the free components, d is 0 elsewhere; with project, a
// component outside the block exactly at a bound gets (J d)_i. r is the
// residual that scales a new perturbation. Prints singularities on the
// modes info->generate_output allows.
int Crash_Newton_Step(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval, double r,
                      int project, DenseVector *d, int *block_size);
// The projected Newton crash on x, and the crash on its normal-map point.
void Crash_PNewton(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval);
void Crash_PNewton_NormalMap(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval);

}  // namespace zarn
