// MCP_Postsolve: undoes the presolve after the solve, newest record first.
//
// Each record gets its variable's bounds back; the variable moves inside
// them, and a record of kind 0 then recomputes the multiplier of the row it
// removed from the rows that contain it. Every move updates the model F
// through the Jacobian's column; a change of pass number between records
// refreshes F by a full evaluation, as the presolve did between its passes.
//
// The point handed in need not be a solution (a limit reached, or the
// partial undo after an infeasible presolve): a multiplier whose side is
// unbounded then goes to its other, finite end, and the finish's
// postsolved-residual warning reports the defect.
//
// The Jacobian read here is the finish-time one, which must have the start
// Jacobian's storage layout; its extent and entry count are checked.
#include "presolve/presolve_impl.hpp"
#include "presolve/reductions_impl.hpp"
#include "runtime/options.hpp"

namespace zarn {

namespace {

const Site kPostsolveSite{"MCP_Postsolve", "Postsolve"};

// Moves variable v (0-based) to t, or onto the bound t lies within 1e-10
// of (or beyond); F follows through column v.
void move(const PresolveView &v, int j, double t) {
  const double l = v.l[j], u = v.u[j];
  const double to = t < l + kPresolveTolerance ? l : t > u - kPresolveTolerance ? u : t;
  const double delta = to - v.x[j];
  v.x[j] = to;
  if (std::fabs(delta) < kPresolveTolerance) return;
  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k) v.F[v.row[k] - 1] += v.val[k] * delta;
}

// The first active entry of row i (0-based) in row order: in a column that
// is not fixed, above 1e-10 in size; 0.0 when there is none.
double first_active(const PresolveView &v, int i) {
  int c;
  double a;
  return v.active_entries(i, 1, &c, &a) == 1 ? a : 0.0;
}

// The entry of row r (0-based) in column c, through the row index; 0.0
// when the row stores none.
double entry(const PresolveView &v, int r, int c) {
  for (int p = v.row_start[r] - 1, end = p + v.row_len[r]; p < end; ++p) {
    const int k = v.row_to_colpos[p] - 1;
    if (v.elem_col[k] - 1 == c) return v.val[k];
  }
  return 0.0;
}

// The partner p takes up a change of the folded variable: its new value
// t must lie within its bounds, which holds for every record the presolve
// pushes, whatever the point.
void absorb(const PresolveView &v, int p, double t) {
  if (!(t >= v.l[p] - kPresolveTolerance && t <= v.u[p] + kPresolveTolerance))
    Error("Can't happen.\n");
  move(v, p, t);
}

}  // namespace

void MCP_Postsolve_Multiplier(MCP *mcp, int j) {
  const Site site{"MCP_Postsolve", "Postsolve_Multiplier"};
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(j >= 1 && j <= mcp->mod_size, "invalid argument");
  const PresolveView v(mcp);
  const double tol = common_double(kCommon_convergence_tolerance);
  const int c = j - 1;
  double L = v.l[c], U = v.u[c];
  // each row r of column j that can still be complementary bounds x_j
  for (int k = v.col[c] - 1, end = k + v.len[c]; k < end; ++k) {
    const int r = v.row[k] - 1;
    const double a = v.val[k];
    if (v.fixed(r) || std::fabs(a) <= kPresolveTolerance) continue;
    const double F_r = std::fabs(v.F[r]) < tol ? 0.0 : v.F[r];
    const double t = v.x[c] - F_r / a;  // x_j that makes F_r zero
    const double x_r = v.x[r];
    const bool below = x_r <= v.l[r] + tol, above = !below && x_r >= v.u[r] - tol;
    if ((below && a > 0.0) || (above && a < 0.0)) {  // F_r must not fall below 0
      if (t > L) L = t;
    } else if (below || above) {                     // F_r must not rise above 0
      if (t < U) U = t;
    } else {                                         // F_r must be 0
      if (t > L) L = t;
      if (t < U) U = t;
    }
  }
  if (U < L - tol) {  // no value serves every row: the middle, within the bounds
    double m = 0.5 * (L + U);
    if (m < v.l[c]) m = v.l[c];
    if (m > v.u[c]) m = v.u[c];
    L = U = m;
  }
  const bool lower = L > -v.inf, upper = U < v.inf;
  const double F_j = v.F[c];
  double target;
  if (F_j > tol)  // x_j at its lowest admissible value
    target = lower ? L : upper ? U : 0.0;
  else if (F_j < -tol)
    target = upper ? U : lower ? L : 0.0;
  else
    target = lower ? L : upper ? U : 0.0;
  move(v, c, target);
}

void MCP_Postsolve_Duplicate(MCP *mcp, const Presolve_Element *e) {
  const PresolveView v(mcp);
  const int j = e->var - 1, p = e->other - 1;
  const double x = v.x[j];
  double d;
  if (x < e->old_lower) d = x - e->old_lower;
  else if (x > e->old_upper) d = x - e->old_upper;
  else return;
  move(v, j, x - d);
  // rows var and other are proportional, and so are their columns
  const double a_var = first_active(v, j), a_other = first_active(v, p);
  if (a_var == 0.0 || a_other == 0.0) Error("Can't happen.\n");
  absorb(v, p, v.x[p] + (a_var / a_other) * d);
}

void MCP_Postsolve_Column(MCP *mcp, const Presolve_Element *e) {
  const PresolveView v(mcp);
  const int j = e->var - 1;
  int r = -1;
  double a = 0.0;
  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k) {
    const int row = v.row[k] - 1;
    if (v.elem_type[k] == 0 && !v.fixed(row) && std::fabs(v.val[k]) > kPresolveTolerance) {
      r = row;
      a = v.val[k];
      break;
    }
  }
  if (r < 0) {  // x_j enters no row: its own F, constant in x_j, decides
    if (v.F[j] < 0.0) move(v, j, v.u[j]);
    return;
  }
  // the zero of row r along variable r (r is j for every record pushed)
  const double t = v.x[r] - v.F[r] / a;
  const double l = v.l[r], u = v.u[r];
  if (a > 0.0) move(v, r, t < l ? l : t > u ? u : t);
  else move(v, r, t < l ? u : t > u ? l : t);
}

// Columns var (boxed, fixed at its lower bound) and other (free) are
// proportional: when F_var < 0 calls for var's upper bound, the partner
// shifts so that a_var x_var + a_other x_other, and every row, keeps its
// value. The ratio is read in the first row where column var has an
// active entry.
void MCP_Postsolve_DuplicateColumn(MCP *mcp, const Presolve_Element *e) {
  const PresolveView v(mcp);
  const int j = e->var - 1, p = e->other - 1;
  if (v.F[j] >= 0.0) return;
  double a_var = 0.0, a_other = 0.0;
  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end && a_var == 0.0; ++k) {
    const int r = v.row[k] - 1;
    if (v.fixed(r) || std::fabs(v.val[k]) <= kPresolveTolerance) continue;
    a_var = v.val[k];
    a_other = entry(v, r, p);
  }
  if (std::fabs(a_other) <= kPresolveTolerance) Error("Can't happen.\n");
  const double from = v.x[j];
  move(v, j, v.u[j]);
  absorb(v, p, v.x[p] - (a_var / a_other) * (v.x[j] - from));
}

void MCP_Postsolve(MCP *mcp) {
  const Site &site = kPostsolveSite;
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  Presolve_Stack *stack = mcp->stack;
  if (Presolve_Stack_GetElements_(stack) == 0) return;
  const PresolveView v(mcp);
  ZARN_CHECK(mcp->mod_eval->nnz == mcp->presolve_extent &&
                 presolve_stored_entries(mcp) == mcp->presolve_entries,
             "consistency error");
  const int n = v.n;
  const MCP_Interface &h = mcp->interface;
  Presolve_Element e;
  Presolve_Stack_Top(stack, &e);
  int pass = e.pass;
  while (Presolve_Stack_GetElements_(stack) > 0) {
    Presolve_Stack_Pop(stack, &e);
    if (e.pass != pass) {
      DenseVector_SetElements_(mcp->mod_eval->f, n);
      if (h.function_evaluation(h.interface_data, n, v.x, v.F) != 0)
        Output_Printf(OUTPUT_LOG, "Function undefined at new point.\n");
      pass = e.pass;
    }
    ZARN_CHECK(e.var >= 1 && e.var <= n, "consistency error");
    const int j = e.var - 1;
    v.l[j] = e.old_lower;
    v.u[j] = e.old_upper;
    switch (e.kind) {
      case 0:
      case 1:
        if (v.x[j] < e.old_lower) move(v, j, e.old_lower);
        else if (v.x[j] > e.old_upper) move(v, j, e.old_upper);
        if (e.kind == 0) {
          ZARN_CHECK(e.other >= 1 && e.other <= n, "consistency error");
          MCP_Postsolve_Multiplier(mcp, e.other);
        }
        break;
      case 2:
        ZARN_CHECK(e.other >= 1 && e.other <= n, "consistency error");
        MCP_Postsolve_Duplicate(mcp, &e);
        break;
      case 3:
        MCP_Postsolve_Column(mcp, &e);
        break;
      case 4:
        ZARN_CHECK(e.other >= 1 && e.other <= n, "consistency error");
        MCP_Postsolve_DuplicateColumn(mcp, &e);
        break;
      default:
        ZARN_FAIL("invalid type");
    }
  }
}

}  // namespace zarn
