// The pivotal method's internal layout: the process-wide workspace, the
// pivot record, and the stages the solve runs in order (load, starting
// basis, covering vector, iterate, finish).
//
// The extended system over the algorithm view (n variables) is A y + q = 0
// with y = (z, w, v, a, t): columns 1..n are M, n+1..2n the lower-bound
// slacks -e_i, 2n+1..3n the upper-bound slacks +e_i, 3n+1..4n the
// artificials (+e_i unless a repair moved the entry) and 4n+1 the covering
// column. Invariants while pivoting: basics(i) names the column basic at
// position i, y_basic(i) its value; y holds the nonbasic values and 0.0 at
// every basic column, so -(A y + q) is B y_basic.
#pragma once

#include "linalg/sparse_impl.hpp"
#include "problems/lcp_impl.hpp"
#include "solver/options.hpp"
#include "zarn/Basis.h"
#include "zarn/Lemke.h"
#include "zarn/SolveInfo.h"

namespace zarn {

struct Lemke_PivotRecord {
  double t_before, t_after;  // t before and after the pivot
  double entering_value;     // the entering variable's value before it
  double bound_value;        // the value the leaving variable takes
  double step;               // the entering variable's step length
  int direction;   // 0, 3 increase; 1, 4 decrease; 2 the ratio test chooses
  int bound_hit;   // 0 lower, 1 upper, 2 a ray
  int entering;    // column 1..4n+1
  int leaving;     // column
  int leaving_row; // position taken; 0 a bound flip, -1 none found
};

struct Lemke_Workspace {
  int max_n, max_nnz;
  int n, nnz;
  int given_basis, use_start, generate_output;
  int statuses_used, given_factored;
  int generated_output;
  SparseMatrix *A;        // n x (4n + 1)
  DenseVector *q;         // n
  DenseVector *l, *u, *y; // 4n + 1
  DenseVector *y_basic;   // n, by basis position
  IDenseVector *basics;   // n, the basic column of each position
  Lemke_PivotRecord record;
  DenseVector *best_y, *best_y_basic;
  IDenseVector *best_basics;  // also the output statuses of the finish
  Lemke_PivotRecord best_record;
  double t_best;
  double t_min;
  IDenseVector *art_origin;   // n: the column each artificial in use stands for
  int iteration_limit, iterations, checkpoints;
  IDenseVector *cycle_count;  // 4n + 1
  int stalled;
  int simple_start;
  int t_row;
  Basis *basis;               // the scratch pool's
  DenseVector *d;             // n: B^-1 times the entering column
  DenseVector *r;             // n: work
  IDenseVector *candidates_up, *candidates_down;
  int scaled;
  double scale;
  int ref_count;
};

// The workspace, or null when none exists.
extern Lemke_Workspace *lemke_workspace;

// Result codes of the solve.
enum LemkeCode : int {
  kLemkeSolved = 1,
  kLemkeRay = 3,
  kLemkeUpdateFailed = 4,
  kLemkeCycle = 5,
  kLemkeResetFailed = 6,
  kLemkePivotLimit = 7
};

// Stages (Lemke_start.cpp).
void Lemke_Load(LCP *lcp, SolveInfo *info);
void Lemke_PrintProblem();
void Lemke_StartingBasis(LCP *lcp);
int Lemke_RepairBasis(LCP *lcp);
void Lemke_CoveringVector();

// Pivoting and finish (Lemke_pivot.cpp, Lemke.cpp).
int Lemke_Iterate();
void Lemke_Finish(LCP *lcp, SolveInfo *info, int code);

// The nonbasic values of the finish's point, in place on out (4n + 1): for
// each variable with a basic column other than t, z at the bound its basic
// slack stands for (kept when its artificial is basic) and its other
// columns at 0.0.
void lemke_solution_values(const Lemke_Workspace *ws, DenseVector *out);

// r := -(A(:, 1..cols) y + q) over the stored columns, O(nnz + n).
void lemke_residual(const Lemke_Workspace *ws, DenseVector *r, const DenseVector *y, int cols);
// x := B^-1 r for the current basis, refined once; r is used up.
void lemke_basic_solve(Lemke_Workspace *ws, DenseVector *x, DenseVector *r);

}  // namespace zarn
