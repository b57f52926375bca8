// MCP_Presolve forced and redundant rows: constraint rows decided by the
// range their linear activity can take over the bounds of its variables.
//
// For row i, F_i = sum a·x - b over the entries that count (|a| > 1e-10 in
// a column whose bounds differ), the other columns' terms being part of b.
// Against its sense (the multiplier's bounds) a row whose range lies on the
// wrong side proves the problem infeasible; one whose sense holds only at
// one end of the range is forced (every variable at the bound giving that
// end, the multiplier fixed); one whose sense holds everywhere is redundant
// (the multiplier fixed). The same sweep serves the implied and recursive
// levels, which take the activity over tightened bounds and first write
// the implied bounds a decision rests on into the model (ForcedRules).
//
// A sweep tests every row against the values computed at its start. A fix
// moves a variable to one bound, while each row containing it had assumed
// that bound on one side of its range and the other bound on the other;
// the rows of every column the sweep fixes are therefore marked stale and
// left for the next sweep, which starts from fresh values. A row no fix
// touched would meet its old values again and decide nothing new, so after
// the first sweep of the model bounds only the stale rows are computed
// afresh and swept again: the sweeps cost the entries of the rows once,
// then those of the rows touched. A fix costs its column and row.
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "presolve/presolve_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

namespace {

constexpr double tol = kPresolveTolerance;
constexpr double kHuge = std::numeric_limits<double>::infinity();
// two lists of the rows a sweep left stale (free until the recursive bounds)
constexpr int kPoolStaleRows = 10;

// The rows of column c (0-based) lose their values for the rest of the
// sweep; each is listed once in the sweep's stale rows, when it keeps some.
void mark_stale(const PresolveView &v, const ForcedSweep &s, int c) {
  const RowActivity &act = s.act;
  for (int k = v.col[c] - 1, end = k + v.len[c]; k < end; ++k) {
    const int r = v.row[k] - 1;
    if (act.loinf[r] == kActivityStale && act.hiinf[r] == kActivityStale) continue;
    act.loinf[r] = act.hiinf[r] = kActivityStale;
    if (s.stale) s.stale[(*s.stale_count)++] = r;
  }
}

// Before row i (0-based) is forced: the multiplier's column and every
// column the forcing will fix.
void mark_forced_stale(const PresolveView &v, const ForcedSweep &s, int i) {
  mark_stale(v, s, i);
  for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
    const int k = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[k] - 1;
    if (std::fabs(v.val[k]) > tol && !v.fixed(c)) mark_stale(v, s, c);
  }
}

// Activity bounds of row i (0-based).
void row_bounds(const PresolveView &v, int i, const double *L, const double *U,
                const RowActivity &act) {
  const double inf = v.inf;
  double lo = 0.0, hi = 0.0, b = -v.F[i];
  int loinf = 0, hiinf = 0;
  for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
    const int k = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[k] - 1;
    const double a = v.val[k];
    if (std::fabs(a) <= tol || L[c] == U[c]) continue;
    b += a * v.x[c];
    // a > 0 takes L for the lower side and U for the upper; a < 0 the reverse
    const double low = a > 0.0 ? L[c] : U[c], high = a > 0.0 ? U[c] : L[c];
    const bool low_infinite = a > 0.0 ? L[c] <= -inf : U[c] >= inf;
    const bool high_infinite = a > 0.0 ? U[c] >= inf : L[c] <= -inf;
    if (!low_infinite) lo += a * low;
    else loinf = loinf == 0 ? p + 1 : kActivityUnbounded;
    if (!high_infinite) hi += a * high;
    else hiinf = hiinf == 0 ? p + 1 : kActivityUnbounded;
    if (loinf < 0 && hiinf < 0) break;  // nothing is drawn from such a row
  }
  // finite contributions beyond the infinity value (or not a number): that
  // side is unbounded, so that nothing is drawn from the overflowed sum
  if (!(lo > -inf)) {
    Warning("Bad calculation of function lower bound.\n");
    lo = -inf;
    loinf = kActivityUnbounded;
  }
  if (!(hi < inf)) {
    Warning("Bad calculation of function upper bound.\n");
    hi = inf;
    hiinf = kActivityUnbounded;
  }
  // a row whose F is not a number is left to the solver
  if (!std::isfinite(b)) loinf = hiinf = kActivityUnbounded;
  act.lo[i] = lo;
  act.hi[i] = hi;
  act.rhs[i] = b;
  act.loinf[i] = loinf;
  act.hiinf[i] = hiinf;
}

void force(MCP *mcp, int pass, int i, int *count, bool at_lower, const Site &site) {
  const PresolveView v(mcp);
  const int r = i - 1;
  ++*count;
  const double m = !v.lower_infinite(r) ? v.l[r] : !v.upper_infinite(r) ? v.u[r] : 0.0;
  MCP_Presolve_Fix(mcp, pass, i, 0, i, m);
  for (int p = v.row_start[r] - 1, end = p + v.row_len[r]; p < end; ++p) {
    const int k = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[k] - 1;
    if (std::fabs(v.val[k]) <= tol || v.fixed(c)) continue;
    double value;
    if ((v.val[k] > 0.0) == at_lower) {
      if (v.lower_infinite(c)) ZARN_FAIL("cannot happen");
      value = v.l[c];
    } else {
      if (v.upper_infinite(c)) ZARN_FAIL("cannot happen");
      value = v.u[c];
    }
    ++*count;
    MCP_Presolve_Fix(mcp, pass, i, 1, c + 1, value);
    v.flag[c] = 0;
  }
  v.flag[r] = 0;
}

}  // namespace

RowActivity presolve_activity(int level, int n) {
  static const int numbers[3][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 8, 9}, {11, 12, 13, 12, 13}};
  const int *k = numbers[level];
  return RowActivity{DenseVector_SetElements_(CommonWorkspace_DenseVector(k[0]), n)->array,
                     DenseVector_SetElements_(CommonWorkspace_DenseVector(k[1]), n)->array,
                     DenseVector_SetElements_(CommonWorkspace_DenseVector(k[2]), n)->array,
                     IDenseVector_SetElements_(CommonWorkspace_IDenseVector(k[3]), n)->array,
                     IDenseVector_SetElements_(CommonWorkspace_IDenseVector(k[4]), n)->array};
}

void MCP_Function_Bounds(MCP *mcp, int type, const double *L, const double *U,
                         const RowActivity &act) {
  const PresolveView v(mcp);
  const int *row_type = mcp->row_type->array;
  for (int i = 0; i < v.n; ++i)
    if (v.flag[i] != 0 && (type == 0 || row_type[i] == type)) row_bounds(v, i, L, U, act);
}

void Force_Lower(MCP *mcp, int pass, int i, int *count) {
  const Site site{"MCP_Presolve", "Force_Lower"};
  force(mcp, pass, i, count, true, site);
}

void Force_Upper(MCP *mcp, int pass, int i, int *count) {
  const Site site{"MCP_Presolve", "Force_Upper"};
  force(mcp, pass, i, count, false, site);
}

void ForcedRules::force(MCP *mcp, int pass, int i, bool at_lower, int *forced) {
  if (at_lower) Force_Lower(mcp, pass, i, forced);
  else Force_Upper(mcp, pass, i, forced);
}

void ForcedRules::redundant(MCP *mcp, int pass, int i, int *redundant) {
  const PresolveView v(mcp);
  const int r = i - 1;
  ++*redundant;
  MCP_Presolve_Fix(mcp, pass, i, 0, i, v.lower_infinite(r) ? v.u[r] : v.l[r]);
  v.flag[r] = 0;
}

int MCP_Forced_Sweep(MCP *mcp, int pass, const ForcedSweep &s, ForcedRules &rules, int *forced,
                     int *redundant) {
  const PresolveView v(mcp);
  const int *row_type = mcp->row_type->array;
  const RowActivity &act = s.act;
  const int count = s.rows ? s.count : v.n;
  for (int t = 0; t < count; ++t) {
    const int r = s.rows ? s.rows[t] : t;
    if (v.flag[r] == 0 || v.fixed(r) || (s.type != 0 && row_type[r] != s.type)) continue;
    if (act.loinf[r] != 0 && act.hiinf[r] != 0) continue;
    const int i = r + 1;
    const double b = act.rhs[r];
    // an unbounded side is printed as the infinity value, compared as beyond any b
    const double lo = act.loinf[r] != 0 ? -v.inf : act.lo[r];
    const double hi = act.hiinf[r] != 0 ? v.inf : act.hi[r];
    const double lo_cmp = act.loinf[r] != 0 ? -kHuge : lo;
    const double hi_cmp = act.hiinf[r] != 0 ? kHuge : hi;
    const bool lower = !v.lower_infinite(r), upper = !v.upper_infinite(r);
    auto forcing = [&](bool at_lower) {
      mark_forced_stale(v, s, r);
      rules.force(mcp, pass, i, at_lower, forced);
    };
    if (!lower && !upper) {
      if (hi_cmp < b - tol || lo_cmp > b + tol)
        return presolve_infeasible_row(mcp, s.equality, i, b, lo, hi);
      if (lo_cmp >= b - tol) forcing(true);
      else if (hi_cmp <= b + tol) forcing(false);
    } else if (!lower) {
      if (lo_cmp > b + tol) return presolve_infeasible_row(mcp, s.less, i, b, lo, hi);
      if (lo_cmp >= b - tol) {
        forcing(true);
      } else if (hi_cmp <= b + tol) {
        mark_stale(v, s, r);
        rules.redundant(mcp, pass, i, redundant);
      }
    } else if (!upper) {
      if (hi_cmp < b - tol) return presolve_infeasible_row(mcp, s.greater, i, b, lo, hi);
      if (hi_cmp <= b + tol) {
        forcing(false);
      } else if (lo_cmp >= b - tol) {
        mark_stale(v, s, r);
        rules.redundant(mcp, pass, i, redundant);
      }
    } else if (hi_cmp <= b + tol || lo_cmp >= b - tol) {
      // a box multiplier goes to the bound the sign of F_i gives it
      const double value = hi_cmp <= b + tol ? v.u[r] : v.l[r];
      mark_stale(v, s, r);
      ++*redundant;
      MCP_Presolve_Fix(mcp, pass, i, 1, i, value);
      v.flag[r] = 0;
    }
  }
  return kPresolveProceed;
}

int MCP_Forced_Redundant(MCP *mcp, int pass, int *forced, int *redundant) {
  const Site site{"MCP_Presolve", "Forced_Redundant"};
  ZARN_CHECK(mcp != nullptr && forced != nullptr && redundant != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  *forced = *redundant = 0;
  const int n = mcp->mod_size;
  // the stale rows of one sweep are the rows of the next
  int *lists[2] = {IDenseVector_SetElements_(CommonWorkspace_IDenseVector(kPoolStaleRows), n)->array,
                   IDenseVector_SetElements_(CommonWorkspace_IDenseVector(kPoolStaleRows + 1), n)
                       ->array};
  int stale_count = 0;
  ForcedSweep sweep{
      0, mcp->mod_l->array, mcp->mod_u->array, presolve_activity(0, n),
      "Equality (%s): infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n",
      "LE inequality (%s): infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n",
      "GE inequality (%s): infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n"};
  sweep.stale = lists[0];
  sweep.stale_count = &stale_count;
  ForcedRules rules;
  MCP_Function_Bounds(mcp, 0, sweep.L, sweep.U, sweep.act);
  for (int next = 1;; next = 1 - next) {
    int f = 0, r = 0;
    const int result = MCP_Forced_Sweep(mcp, pass, sweep, rules, &f, &r);
    *forced += f;
    *redundant += r;
    if (result != kPresolveProceed) return result;
    if (f + r == 0) return kPresolveProceed;
    // the next sweep: the stale rows in increasing order, computed afresh
    int *rows = sweep.stale;
    const int count = stale_count;
    std::sort(rows, rows + count);
    const PresolveView v(mcp);
    for (int t = 0; t < count; ++t)
      if (v.flag[rows[t]] != 0) row_bounds(v, rows[t], sweep.L, sweep.U, sweep.act);
    sweep.rows = rows;
    sweep.count = count;
    sweep.stale = lists[next];
    stale_count = 0;
  }
}

}  // namespace zarn
