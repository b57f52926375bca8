// MCP_Presolve rows: zero, singleton and doubleton constraint rows, taken
// from the candidate queue until it is empty.
//
// Row i is the linear constraint F_i = a·x - b complementary to its
// multiplier x_i, whose bounds give the sense. A zero row fixes the
// multiplier by the sign of the constant F_i. A singleton row turns into a
// bound on (or the value of) its one variable and fixes the multiplier,
// which the postsolve recovers (kind-0 records). A doubleton row folds into
// a column singleton of one of its variables, or is decided from the range
// of its two terms over the variables' bounds: infeasible, forced to one
// end (every variable at the bound that gives it), or redundant.
//
// Every change goes through MCP_Presolve_Fix and MCP_Presolve_Bound, which
// may put more rows on the queue; each reduction costs the entries of the
// rows and columns it touches.
#include "presolve/presolve_impl.hpp"

namespace zarn {

namespace {

constexpr double tol = kPresolveTolerance;

// Zero row i: F_i does not depend on a variable that can still move.
int zero_row(MCP *mcp, int pass, int i, int *zero) {
  const PresolveView v(mcp);
  const int r = i - 1;
  double value;
  if (v.F[r] > tol) {
    if (v.lower_infinite(r)) {
      Output_Printf(OUTPUT_LOG, "Zero: infeasible.\n");
      return kPresolveInfeasible;
    }
    value = v.l[r];
  } else if (v.F[r] < -tol) {
    if (v.upper_infinite(r)) {
      Output_Printf(OUTPUT_LOG, "Zero: infeasible.\n");
      return kPresolveInfeasible;
    }
    value = v.u[r];
  } else {
    value = !v.lower_infinite(r) ? v.l[r] : !v.upper_infinite(r) ? v.u[r] : 0.0;
  }
  MCP_Presolve_Fix(mcp, pass, i, 0, i, value);
  v.flag[r] = 0;
  ++*zero;
  return kPresolveProceed;
}

// Equality doubleton row i whose variable s occurs in no other row and
// whose own row s is a constraint row: with s boxed, the row's values of
// x_s bound x_o, and x_s becomes free; then row s, a singleton in x_i,
// is reduced.
int equality_column_singleton(MCP *mcp, int pass, int i, int *count, int s, double a_s,
                              double l_s, double u_s, int o, double a_o, double l_o,
                              double u_o) {
  const PresolveView v(mcp);
  if (l_s > -v.inf && u_s < v.inf) {
    const double b = a_s * v.x[s - 1] + a_o * v.x[o - 1] - v.F[i - 1];
    if (!std::isfinite(b)) return kPresolveProceed;
    const double p = (b - a_s * l_s) / std::fabs(a_o), q = (b - a_s * u_s) / std::fabs(a_o);
    double lo = p < q ? p : q, hi = p < q ? q : p;
    if (a_o < 0.0) {
      const double t = lo;
      lo = -hi;
      hi = -t;
    }
    const double lower = l_o > lo ? l_o : lo, upper = u_o < hi ? u_o : hi;
    if (lower >= upper + tol) {
      Output_Printf(OUTPUT_LOG, "Two equality: infeasible %5.4e\n", lower - upper);
      return kPresolveInfeasible;
    }
    MCP_Presolve_Bound(mcp, pass, i, 0, i, -v.inf, v.inf);  // marks the multiplier
    MCP_Presolve_Bound(mcp, pass, i, 1, o, lower, upper);
    MCP_Presolve_Bound(mcp, pass, i, 1, s, -v.inf, v.inf);
  }
  int done = 0;
  const int result = MCP_Presolve_Singleton(mcp, pass, s, &done);
  *count = done;
  return result;
}

int doubleton_row(MCP *mcp, int pass, int i, int *count) {
  const PresolveView v(mcp);
  const int r = i - 1;
  if (v.fixed(r)) return kPresolveProceed;
  const bool lower = !v.lower_infinite(r), upper = !v.upper_infinite(r);
  if (lower != upper) return MCP_Presolve_DoubletonInequality(mcp, pass, i, count);
  double a1, l1, u1, a2, l2, u2;
  int j1, j2;
  if (!MCP_Presolve_DoubletonEntries(mcp, i, &a1, &j1, &l1, &u1, &a2, &j2, &l2, &u2))
    return kPresolveProceed;
  if (!lower) {
    if (v.col_count[j1 - 1] == 1 && v.flag[j1 - 1] == 1)
      return equality_column_singleton(mcp, pass, i, count, j1, a1, l1, u1, j2, a2, l2, u2);
    if (v.col_count[j2 - 1] == 1 && v.flag[j2 - 1] == 1)
      return equality_column_singleton(mcp, pass, i, count, j2, a2, l2, u2, j1, a1, l1, u1);
  }
  return MCP_Presolve_DoubletonBounds(mcp, pass, i, count, a1, j1, l1, u1, a2, j2, l2, u2);
}

}  // namespace

int MCP_Presolve_Rows(MCP *mcp, int pass, int *zero, int *single, int *doubleton) {
  const Site site{"MCP_Presolve", "Rows"};
  ZARN_CHECK(mcp != nullptr && zero != nullptr && single != nullptr && doubleton != nullptr,
             "null argument");
  *zero = *single = *doubleton = 0;
  const PresolveState &state = presolve_state();
  while (state.queue_length > 0) {
    const int i = MCP_Presolve_Dequeue(mcp);
    const PresolveView v(mcp);
    // a row whose F is not a number (or overflowed) is left to the solver:
    // no bound or value may be drawn from it
    if (v.flag[i - 1] == 0 || !std::isfinite(v.F[i - 1])) continue;
    int result = kPresolveProceed;
    switch (v.row_count[i - 1]) {
      case 0:
        result = zero_row(mcp, pass, i, zero);
        break;
      case 1: {
        int done = 0;
        result = MCP_Presolve_Singleton(mcp, pass, i, &done);
        *single += done;
        break;
      }
      case 2: {
        int count = 0;
        result = doubleton_row(mcp, pass, i, &count);
        *doubleton += count;
        break;
      }
      default:
        break;
    }
    if (result != kPresolveProceed) return result;
  }
  return kPresolveProceed;
}

int MCP_Presolve_Singleton(MCP *mcp, int pass, int r, int *done) {
  const PresolveView v(mcp);
  const int i = r - 1;
  *done = 0;
  if (v.fixed(i)) return kPresolveProceed;
  const bool lower = !v.lower_infinite(i), upper = !v.upper_infinite(i);
  if (lower && upper) return MCP_Presolve_SingletonBox(mcp, pass, r, done);
  if (lower || upper) return MCP_Presolve_SingletonInequality(mcp, pass, r, done);
  // equality: the one variable takes the value that makes F_r zero
  int c;
  double a;
  if (v.active_entries(i, 1, &c, &a) == 0) return kPresolveProceed;
  const double t = v.x[c - 1] - v.F[i] / a;
  if (!std::isfinite(t)) return kPresolveProceed;
  if (t < v.l[c - 1] - tol || t > v.u[c - 1] + tol) {
    Output_Printf(OUTPUT_LOG, "Equality: infeasible %20.19e %20.19e %20.19e\n", v.l[c - 1], t,
                  v.u[c - 1]);
    return kPresolveInfeasible;
  }
  *done = 1;
  MCP_Presolve_Fix(mcp, pass, r, 0, r, 0.0);
  MCP_Presolve_Bound(mcp, pass, r, 1, c, t, t);
  v.flag[i] = 0;
  return kPresolveProceed;
}

int MCP_Presolve_SingletonInequality(MCP *mcp, int pass, int i, int *done) {
  const PresolveView v(mcp);
  const int r = i - 1;
  *done = 0;
  int j;
  double a;
  if (v.active_entries(r, 1, &j, &a) == 0) return kPresolveProceed;
  const double t = v.x[j - 1] - v.F[r] / a;
  if (!std::isfinite(t)) return kPresolveProceed;
  const double l_j = v.l[j - 1], u_j = v.u[j - 1];
  const bool lower = !v.lower_infinite(r), upper = !v.upper_infinite(r);
  double new_lower = l_j, new_upper = u_j;
  if ((a > 0.0 && lower) || (a < 0.0 && upper)) {  // F_i's sign bounds x_j from below
    if (t > u_j + tol) {
      Output_Printf(OUTPUT_LOG, "Inequality: infeasible %5.4e %5.4e %5.4e\n", l_j, t, u_j);
      return kPresolveInfeasible;
    }
    if (t > l_j + tol) new_lower = t;
  } else if ((a > 0.0 && upper) || (a < 0.0 && lower)) {
    if (t < l_j - tol) {
      Output_Printf(OUTPUT_LOG, "Inequality: infeasible %5.4e %5.4e %5.4e\n", l_j, t, u_j);
      return kPresolveInfeasible;
    }
    if (t < u_j - tol) new_upper = t;
  } else {
    return kPresolveProceed;
  }
  *done = 1;
  MCP_Presolve_Fix(mcp, pass, i, 0, i, lower ? v.l[r] : v.u[r]);
  MCP_Presolve_Bound(mcp, pass, i, 1, j, new_lower, new_upper);
  v.flag[r] = 0;
  return kPresolveProceed;
}

int MCP_Presolve_SingletonBox(MCP *mcp, int pass, int i, int *done) {
  const PresolveView v(mcp);
  const int r = i - 1;
  *done = 0;
  int j;
  double a;
  if (v.active_entries(r, 1, &j, &a) == 0) return kPresolveProceed;
  const double b = a * v.x[j - 1] - v.F[r];  // F_i = a·x_j - b
  if (!std::isfinite(b)) return kPresolveProceed;
  Activity range;
  range.add(a, v.l[j - 1], v.u[j - 1], v.inf);
  const double lo = range.lo_infinite ? -v.inf : range.lo;
  const double hi = range.hi_infinite ? v.inf : range.hi;
  if (hi <= b + tol) {  // F_i <= 0 wherever x_j lies
    *done = 1;
    MCP_Presolve_Fix(mcp, pass, i, 0, i, v.u[r]);
    v.flag[r] = 0;
  } else if (lo >= b - tol) {
    *done = 1;
    MCP_Presolve_Fix(mcp, pass, i, 0, i, v.l[r]);
    v.flag[r] = 0;
  }
  return kPresolveProceed;
}

int MCP_Presolve_DoubletonEntries(MCP *mcp, int i, double *a1, int *j1, double *l1, double *u1,
                                  double *a2, int *j2, double *l2, double *u2) {
  const PresolveView v(mcp);
  int cols[2];
  double a[2];
  if (v.active_entries(i - 1, 2, cols, a) < 2) return 0;
  *a1 = a[0];
  *j1 = cols[0];
  *l1 = v.l[cols[0] - 1];
  *u1 = v.u[cols[0] - 1];
  *a2 = a[1];
  *j2 = cols[1];
  *l2 = v.l[cols[1] - 1];
  *u2 = v.u[cols[1] - 1];
  return 1;
}

int MCP_Presolve_DoubletonInequality(MCP *mcp, int pass, int i, int *count) {
  double a1, l1, u1, a2, l2, u2;
  int j1, j2;
  if (!MCP_Presolve_DoubletonEntries(mcp, i, &a1, &j1, &l1, &u1, &a2, &j2, &l2, &u2))
    return kPresolveProceed;
  const PresolveView v(mcp);
  if (v.col_count[j1 - 1] == 1 && v.flag[j1 - 1] == 1) {
    const int r =
        MCP_Presolve_DoubletonColumnSingleton(mcp, pass, i, count, j1, a1, l1, u1, j2, a2, l2, u2);
    if (*count > 0 || r != kPresolveProceed) return r;
  }
  if (v.col_count[j2 - 1] == 1 && v.flag[j2 - 1] == 1) {
    const int r =
        MCP_Presolve_DoubletonColumnSingleton(mcp, pass, i, count, j2, a2, l2, u2, j1, a1, l1, u1);
    if (*count > 0 || r != kPresolveProceed) return r;
  }
  return MCP_Presolve_DoubletonBounds(mcp, pass, i, count, a1, j1, l1, u1, a2, j2, l2, u2);
}

int MCP_Presolve_DoubletonColumnSingleton(MCP *mcp, int pass, int i, int *count, int s,
                                          double a_s, double l_s, double u_s, int o, double a_o,
                                          double l_o, double u_o) {
  const PresolveView v(mcp);
  const double inf = v.inf;
  *count = 0;
  int done = 0;
  if (l_s <= -inf || u_s >= inf) {
    const int result = MCP_Presolve_Singleton(mcp, pass, s, &done);
    *count = done;
    return result;
  }
  const double b = a_s * v.x[s - 1] + a_o * v.x[o - 1] - v.F[i - 1];
  // x_s = (b - a_o x_o) / a_s at the two ends of x_o's range
  const bool rising = a_o / a_s < 0.0;  // x_s grows with x_o
  const double at_lower = l_o <= -inf ? (rising ? -inf : inf) : (b - a_o * l_o) / a_s;
  const double at_upper = u_o >= inf ? (rising ? inf : -inf) : (b - a_o * u_o) / a_s;
  double lo = at_lower < at_upper ? at_lower : at_upper;
  double hi = at_lower < at_upper ? at_upper : at_lower;
  // the row's sense keeps one side of that range
  const double l_i = v.l[i - 1], u_i = v.u[i - 1];
  if (l_i <= -inf) {  // F_i <= 0
    if (a_s > 0.0) lo = -inf;
    else hi = inf;
  } else {            // F_i >= 0
    if (a_s > 0.0) hi = inf;
    else lo = -inf;
  }
  if (lo >= l_s - tol) {  // the row implies x_s's lower bound
    if (lo > u_s + tol) {
      Output_Printf(OUTPUT_LOG, "Two inequality: infeasible %5.4e\n", u_s - lo);
      return kPresolveInfeasible;
    }
    MCP_Presolve_Bound(mcp, pass, i, 0, i, l_i, u_i);  // a marker for the postsolve
    MCP_Presolve_Bound(mcp, pass, i, 1, s, -inf, u_s);
  } else if (hi <= u_s + tol) {  // the row implies x_s's upper bound
    if (hi < l_s - tol) {
      Output_Printf(OUTPUT_LOG, "Two equality: infeasible %5.4e\n", hi - l_s);
      return kPresolveInfeasible;
    }
    MCP_Presolve_Bound(mcp, pass, i, 0, i, l_i, u_i);
    MCP_Presolve_Bound(mcp, pass, i, 1, s, l_s, inf);
  } else {
    return kPresolveProceed;
  }
  const int result = MCP_Presolve_Singleton(mcp, pass, s, &done);
  *count = done;
  return result;
}

int MCP_Presolve_DoubletonBounds(MCP *mcp, int pass, int i, int *count, double a1, int j1,
                                 double l1, double u1, double a2, int j2, double l2, double u2) {
  const PresolveView v(mcp);
  const double inf = v.inf;
  Activity range;
  range.add(a1, l1, u1, inf);
  range.add(a2, l2, u2, inf);
  const double lo = range.lo_infinite ? -inf : range.lo;
  const double hi = range.hi_infinite ? inf : range.hi;
  if (range.lo_infinite && range.hi_infinite) return kPresolveProceed;
  const int r = i - 1;
  const double b = a1 * v.x[j1 - 1] + a2 * v.x[j2 - 1] - v.F[r];
  const double l_i = v.l[r], u_i = v.u[r];

  // every variable at the bound that gives the lower (upper) activity
  auto force = [&](bool at_lower, double multiplier) {
    MCP_Presolve_Fix(mcp, pass, i, 0, i, multiplier);
    if (at_lower) {
      MCP_Presolve_Fix(mcp, pass, i, 1, j1, a1 > 0.0 ? l1 : u1);
      MCP_Presolve_Fix(mcp, pass, i, 1, j2, a2 > 0.0 ? l2 : u2);
    } else {
      MCP_Presolve_Fix(mcp, pass, i, 1, j1, a1 >= 0.0 ? u1 : l1);
      MCP_Presolve_Fix(mcp, pass, i, 1, j2, a2 >= 0.0 ? u2 : l2);
    }
    v.flag[r] = v.flag[j1 - 1] = v.flag[j2 - 1] = 0;
    *count += 3;
  };
  auto redundant = [&](int kind, double multiplier) {
    ++*count;
    MCP_Presolve_Fix(mcp, pass, i, kind, i, multiplier);
    v.flag[r] = 0;
  };

  const bool lower = l_i > -inf, upper = u_i < inf;
  if (!lower && !upper) {
    if (hi < b - tol || lo > b + tol)
      return presolve_infeasible_row(
          mcp, "Equality (%s): infeasible rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n", i, b,
          lo, hi);
    if (lo >= b - tol) force(true, 0.0);
    else if (hi <= b + tol) force(false, 0.0);
  } else if (!lower) {
    if (lo > b + tol)
      return presolve_infeasible_row(
          mcp, "LE inequality (%s): infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n",
          i, b, lo, hi);
    if (lo >= b - tol) force(true, u_i);
    else if (hi <= b + tol) redundant(0, u_i);
  } else if (!upper) {
    if (hi < b - tol)
      return presolve_infeasible_row(
          mcp, "GE inequality (%s): infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n",
          i, b, lo, hi);
    if (hi <= b + tol) force(false, l_i);
    else if (lo >= b - tol) redundant(0, l_i);
  } else {
    // a box multiplier sits at the bound the sign of F_i gives it
    if (hi <= b + tol) redundant(1, u_i);
    else if (lo >= b - tol) redundant(1, l_i);
  }
  return kPresolveProceed;
}

}  // namespace zarn
