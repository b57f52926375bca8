// MCP_Presolve linear rows and columns: reductions of the rows and columns
// the host declares linear through jacobian_types.
//
// MCPR works on linear rows (every entry in a non-fixed column linear):
// F_i = sum a_ij x_j - K_i while the row stays linear, so its value over
// the variables' bounds is known. A row that depends on nothing fixes its
// variable by the sign of F (kind 0: the postsolve recomputes it from the
// rows it enters); a row that depends only on its own variable fixes it at
// its zero or the bound the sign of F points to; a row whose range decides
// the sign of F fixes its variable at a bound; two free rows that depend
// only on each other's variables fix both at their unique solution; of two
// proportional rows one can decide the other's variable. MCPC works on
// linear columns: a boxed variable that enters no row, or only its own,
// is fixed and recovered from its own row afterwards (kind 3); of two
// proportional columns, one boxed and one free, the boxed variable is fixed
// and the free one absorbs it (kind 4).
//
// Each sweep marks the linear lines in pool ivector 3, queues the short
// ones and drains the queue; every fix queues the lines it shortened. F is
// kept current through the fixed variable's column in every row and is
// evaluated afresh after every sweep that changed something; the Jacobian
// is not (its linear entries are exact). Counts of fixed rows and columns
// stay 0.
#include "presolve/reductions_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

namespace {

constexpr double tol = kPresolveTolerance;

// The sides the pair tests act on: rows of any sides but two boxed ones;
// columns only a boxed one with a free one.
constexpr unsigned kRowSides = kPresolveAnySides & ~presolve_sides_pair(kSideBoxed, kSideBoxed);
constexpr unsigned kColumnSides = presolve_sides_pair(kSideBoxed, kSideFree);

double finite_bound(const PresolveView &v, int i) {
  return !v.lower_infinite(i) ? v.l[i] : v.u[i];
}

bool finite_value(const PresolveView &v, double x) {
  return std::isfinite(x) && x > -v.inf && x < v.inf;
}

// Line i is linear: not fixed, every entry in a non-fixed cross line linear.
bool linear_line(const PresolveView &v, PresolveLines lines, int i) {
  if (v.fixed(i)) return false;
  if (lines == PresolveLines::kRows) {
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      if (v.elem_type[k] == 1 && !v.fixed(v.elem_col[k] - 1)) return false;
    }
  } else {
    for (int k = v.col[i] - 1, end = k + v.len[i]; k < end; ++k)
      if (v.elem_type[k] == 1 && !v.fixed(v.row[k] - 1)) return false;
  }
  return true;
}

void mark(MCP *mcp, PresolveLines lines) {
  const int n = mcp->mod_size;
  IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolConstraint), n);
  MCP_Presolve_QueueReset(mcp);
  const PresolveView v(mcp);
  const int *count = lines == PresolveLines::kRows ? v.row_count : v.col_count;
  for (int i = 0; i < n; ++i)
    if (linear_line(v, lines, i)) v.flag[i] = 1;
  for (int i = 0; i < n; ++i) presolve_enqueue(v, i, count);
}

// The first type-0 entry (declared linear with type 0, active) of row i in
// row order, or of column i in storage order: its cross index (0-based),
// or -1, and its value.
int first_type0(const PresolveView &v, PresolveLines lines, int i, double *a) {
  if (lines == PresolveLines::kRows) {
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (v.elem_type[k] == 0 && !v.fixed(c) && std::fabs(v.val[k]) > tol) {
        *a = v.val[k];
        return c;
      }
    }
  } else {
    for (int k = v.col[i] - 1, end = k + v.len[i]; k < end; ++k) {
      const int r = v.row[k] - 1;
      if (v.elem_type[k] == 0 && !v.fixed(r) && std::fabs(v.val[k]) > tol) {
        *a = v.val[k];
        return r;
      }
    }
  }
  return -1;
}

// -- MCPR: rows

void row_fix(MCP *mcp, const PresolveView &v, int pass, int kind, int i, double value) {
  MCPR_Fix(mcp, pass, i + 1, kind, i + 1, value);
  v.flag[i] = 0;
}

// Row i depends on no variable that can move: F_i is a constant.
int zero_row(MCP *mcp, const PresolveView &v, int pass, int i, int *zero) {
  double value;
  if (v.F[i] > tol || v.F[i] < -tol) {
    const bool positive = v.F[i] > tol;
    if (positive ? v.lower_infinite(i) : v.upper_infinite(i)) {
      Output_Printf(OUTPUT_LOG, "Zero: infeasible.\n");
      return kPresolveInfeasible;
    }
    value = positive ? v.l[i] : v.u[i];
  } else {
    if (v.col_count[i] != 0) return kPresolveProceed;  // x_i still acts on other rows
    value = !v.lower_infinite(i) ? v.l[i] : !v.upper_infinite(i) ? v.u[i] : 0.0;
  }
  row_fix(mcp, v, pass, 0, i, value);
  ++*zero;
  return kPresolveProceed;
}

// Row i depends on its own variable only: F_i = a (x_i - x) + F.
int single_row(MCP *mcp, const PresolveView &v, int pass, int i, int *single) {
  double a = 0.0;
  if (first_type0(v, PresolveLines::kRows, i, &a) != i) return kPresolveProceed;
  const double l = v.l[i], u = v.u[i], x = v.x[i], F = v.F[i];
  const double t = x - F / a;  // the zero of the row
  const bool lower = !v.lower_infinite(i), upper = !v.upper_infinite(i);
  bool fix = false;
  double value = 0.0;
  if (!lower && !upper) {
    fix = true, value = t;
  } else if (a > 0.0) {
    fix = true, value = t < l ? l : t > u ? u : t;
  } else {  // F decreases in x_i: decided only where an end fixes its sign
    if (lower) {
      const double at_l = a * (l - x) + F;
      if (at_l < -tol) {
        if (!upper) return kPresolveInfeasible;
        fix = true, value = u;
      } else if (at_l < tol && !upper) {
        fix = true, value = l;
      }
    }
    if (!fix && upper) {
      const double at_u = a * (u - x) + F;
      if (at_u > tol) {
        if (!lower) return kPresolveInfeasible;
        fix = true, value = l;
      } else if (at_u > -tol && !lower) {
        fix = true, value = u;
      }
    }
  }
  if (!fix || !finite_value(v, value)) return kPresolveProceed;
  row_fix(mcp, v, pass, 1, i, value);
  ++*single;
  return kPresolveProceed;
}

// Row i has two type-0 entries, its diagonal and one in column k, and row
// k (linear, short) depends on x_i and x_k only: with both variables free
// both rows must vanish, and a regular 2-by-2 system fixes both.
int double_row(MCP *mcp, const PresolveView &v, int pass, int i, int *doubleton) {
  int k = -1;
  double a_ii = 0.0, a_ik = 0.0, a_ki = 0.0, a_kk = 0.0;
  int typed = 0;
  for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
    const int s = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[s] - 1;
    if (v.fixed(c) || !v.counted(s)) continue;  // counted: |a| > 1e-10 in a linear row
    if (v.elem_type[s] != 0) return kPresolveProceed;
    ++typed;
    if (c == i) a_ii = v.val[s];
    else k = c, a_ik = v.val[s];
  }
  if (typed != 2 || k < 0 || a_ii == 0.0) return kPresolveProceed;
  if (v.flag[k] != 1 || v.row_count[k] > 2) return kPresolveProceed;
  if (presolve_side(v, i) != kSideFree || presolve_side(v, k) != kSideFree) return kPresolveProceed;
  for (int p = v.row_start[k] - 1, end = p + v.row_len[k]; p < end; ++p) {
    const int s = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[s] - 1;
    if (v.fixed(c) || !v.counted(s)) continue;
    if (v.elem_type[s] != 0 || (c != i && c != k)) return kPresolveProceed;
    if (c == i) a_ki = v.val[s];
    else a_kk = v.val[s];
  }
  const double det = a_ii * a_kk - a_ik * a_ki;
  if (std::fabs(det) <= tol || !std::isfinite(v.F[k])) return kPresolveProceed;
  // F_i = a_ii x_i + a_ik x_k - K_i and F_k likewise
  const double K_i = a_ii * v.x[i] + a_ik * v.x[k] - v.F[i];
  const double K_k = a_ki * v.x[i] + a_kk * v.x[k] - v.F[k];
  const double x_i = (K_i * a_kk - a_ik * K_k) / det, x_k = (a_ii * K_k - a_ki * K_i) / det;
  if (!finite_value(v, x_i) || !finite_value(v, x_k)) return kPresolveProceed;
  MCPR_Fix(mcp, pass, i + 1, 1, i + 1, x_i);
  MCPR_Fix(mcp, pass, i + 1, 1, k + 1, x_k);
  v.flag[i] = v.flag[k] = 0;
  *doubleton += 2;
  return kPresolveProceed;
}

// The MCPR pair test of proportional rows i and k (1-based): F_i =
// alpha (y - s_i), F_k = beta (y - s_k) with the common y. A fixed variable
// goes to its finite bound, the other row named as the cause.
int mcpr_pair(MCP *mcp, int pass, int i1, int k1, int *duplicated) {
  const PresolveView v(mcp);
  const int i = i1 - 1, k = k1 - 1;
  double alpha, beta, s_i, s_k;
  if (!presolve_proportional_rows(v, i, k, &alpha, &beta, &s_i, &s_k)) return kPresolveProceed;
  const PresolveSide side_i = presolve_side(v, i), side_k = presolve_side(v, k);
  auto fix = [&](int var, int partner, double value) {
    MCPR_Fix(mcp, pass, partner + 1, 1, var + 1, value);
    ++*duplicated;
    return kPresolveProceed;
  };

  if (side_i == kSideFree && side_k == kSideFree)
    return std::fabs(s_i - s_k) <= tol ? kPresolveProceed : kPresolveInfeasible;

  if (side_i == kSideBoxed || side_k == kSideBoxed) {
    if (side_i == kSideBoxed && side_k == kSideBoxed) return kPresolveProceed;
    // the other row's admissible y decides the sign of the boxed row
    const bool i_boxed = side_i == kSideBoxed;
    const int b = i_boxed ? i : k, o = i_boxed ? k : i;
    const double s_b = i_boxed ? s_i : s_k, s_o = i_boxed ? s_k : s_i;
    const double g_b = i_boxed ? alpha : beta, g_o = i_boxed ? beta : alpha;
    double sign = 0.0;  // of y - s_b wherever y can lie
    const PresolveSide side_o = i_boxed ? side_k : side_i;
    if (side_o == kSideFree) {  // y = s_o
      if (s_o > s_b + tol) sign = 1.0;
      else if (s_o < s_b - tol) sign = -1.0;
    } else {  // o_star (y - s_o) <= 0
      const double o_star = side_o == kSideLower ? -g_o : g_o;
      if (o_star > 0.0 && s_o < s_b - tol) sign = -1.0;       // y <= s_o < s_b
      else if (o_star < 0.0 && s_o > s_b + tol) sign = 1.0;   // y >= s_o > s_b
    }
    if (sign == 0.0) return kPresolveProceed;
    return fix(b, o, sign * g_b > 0.0 ? v.l[b] : v.u[b]);
  }

  if (side_i == kSideFree || side_k == kSideFree) {
    // the free row pins y at its s; the one-sided row's value there
    const bool i_free = side_i == kSideFree;
    const int o = i_free ? k : i, f = i_free ? i : k;
    const double gap = i_free ? s_i - s_k : s_k - s_i;  // s_free - s_own
    if (std::fabs(gap) <= tol) return kPresolveProceed;
    const double value = (i_free ? beta : alpha) * gap;
    const bool admissible = presolve_side(v, o) == kSideLower ? value >= 0.0 : value <= 0.0;
    if (!admissible) {
      Output_Printf(OUTPUT_LOG, "Duplicate MCPR: infeasible.\n");
      return kPresolveInfeasible;
    }
    return fix(o, f, finite_bound(v, o));
  }

  // both one-sided: a_star (y - s) <= 0 for each
  const double a_star = side_i == kSideLower ? -alpha : alpha;
  const double b_star = side_k == kSideLower ? -beta : beta;
  if (a_star > 0.0 && b_star > 0.0) {
    if (s_i > s_k + tol) return fix(i, k, finite_bound(v, i));
    if (s_k > s_i + tol) return fix(k, i, finite_bound(v, k));
  } else if (a_star < 0.0 && b_star < 0.0) {
    if (s_k > s_i + tol) return fix(i, k, finite_bound(v, i));
    if (s_i > s_k + tol) return fix(k, i, finite_bound(v, k));
  } else if (a_star > 0.0 && s_k > s_i + tol) {
    Output_Printf(OUTPUT_LOG, "Duplicate MCPR: infeasible: test 1: %5.4e %5.4e %5.4e\n", s_i, s_k,
                  s_i - s_k);
    return kPresolveInfeasible;
  } else if (a_star < 0.0 && s_i > s_k + tol) {
    Output_Printf(OUTPUT_LOG, "Duplicate MCPR: infeasible: test 2: %5.4e %5.4e %5.4e\n", s_i, s_k,
                  s_i - s_k);
    return kPresolveInfeasible;
  }
  return kPresolveProceed;
}

// -- MCPC: columns

void column_fix(MCP *mcp, const PresolveView &v, int pass, int j, double value) {
  MCPC_Fix(mcp, pass, j + 1, 3, j + 1, value);
  v.flag[j] = 0;
}

// Column j's only counted entry is its diagonal: x_j acts on its own row
// alone, and the postsolve puts it where that row is complementary.
int single_column(MCP *mcp, const PresolveView &v, int pass, int j, int *single) {
  double a = 0.0;
  if (first_type0(v, PresolveLines::kColumns, j, &a) != j) return kPresolveProceed;
  const bool lower = !v.lower_infinite(j), upper = !v.upper_infinite(j);
  double value;
  if (!lower && !upper) value = 0.0;
  else if (a > 0.0) value = lower ? v.l[j] : v.u[j];
  else if (lower && upper) value = v.l[j];
  else return kPresolveProceed;
  column_fix(mcp, v, pass, j, value);
  ++*single;
  return kPresolveProceed;
}

// The MCPC pair test of columns j and k (1-based): proportional over the
// non-fixed rows. w (pool vector 4) is all zeros between tests: every
// entry set here is cleared again, whatever the outcome.
int mcpc_pair(MCP *mcp, int pass, int j1, int k1, int *duplicated) {
  const PresolveView v(mcp);
  const int j = j1 - 1, k = k1 - 1;
  double *w = CommonWorkspace_DenseVector(kPoolColumnWork)->array;
  const int j_start = v.col[j] - 1, j_end = j_start + v.len[j];
  for (int s = j_start; s < j_end; ++s) {
    const int r = v.row[s] - 1;
    if (!v.fixed(r) && std::fabs(v.val[s]) > tol) w[r] = v.val[s];
  }
  bool proportional = true, first = true;
  double a1 = 0.0, b1 = 0.0;
  for (int s = v.col[k] - 1, end = s + v.len[k]; s < end && proportional; ++s) {
    const int r = v.row[s] - 1;
    const double b = v.val[s];
    if (v.fixed(r) || std::fabs(b) <= tol) continue;
    const double a = w[r];
    if (a == 0.0) {
      proportional = false;
    } else if (first) {
      a1 = a, b1 = b, first = false;
    } else {
      const double ratio = (a / a1) * (b1 / b);
      proportional = ratio >= 1.0 - tol && ratio <= 1.0 + tol;
    }
    w[r] = 0.0;
  }
  if (first) proportional = false;
  // an entry of column j that column k lacks is still set
  for (int s = j_start; s < j_end; ++s) {
    const int r = v.row[s] - 1;
    if (std::fabs(w[r]) > tol) proportional = false;
    w[r] = 0.0;
  }
  if (!proportional) return kPresolveProceed;
  const PresolveSide side_j = presolve_side(v, j), side_k = presolve_side(v, k);
  if (side_j == kSideBoxed && side_k == kSideFree) {
    MCPC_Fix(mcp, pass, k1, 4, j1, v.l[j]);
    ++*duplicated;
  } else if (side_j == kSideFree && side_k == kSideBoxed) {
    MCPC_Fix(mcp, pass, j1, 4, k1, v.l[k]);
    ++*duplicated;
  }
  return kPresolveProceed;
}

// Drains the queue: every marked line that is not fixed goes to handle
// (view, 0-based index), whose 9 is returned at once. The counts start at 0.
template <class Handle>
int drain(MCP *mcp, const char *op, int *zero, int *single, int *doubleton, Handle handle) {
  const Site site{"MCP_Presolve", op};
  ZARN_CHECK(mcp != nullptr && zero != nullptr && single != nullptr && doubleton != nullptr,
             "null argument");
  *zero = *single = *doubleton = 0;
  const PresolveState &state = presolve_state();
  while (state.queue_length > 0) {
    const int i = MCP_Presolve_Dequeue(mcp) - 1;
    const PresolveView v(mcp);
    if (v.flag[i] != 1 || v.fixed(i)) continue;
    const int result = handle(v, i);
    if (result != kPresolveProceed) return result;
  }
  return kPresolveProceed;
}

// The fixed lines lose their mark; the rest are searched for duplicates.
int duplicates(MCP *mcp, PresolveLines lines, int pass, PresolveFold fold, unsigned sides,
               int *duplicated) {
  *duplicated = 0;
  const PresolveView v(mcp);
  for (int i = 0; i < v.n; ++i)
    if (v.flag[i] == 1 && v.fixed(i)) v.flag[i] = 0;
  return presolve_duplicate_search(mcp, lines, pass, fold, sides, duplicated);
}

void mcpr_line(int zero, int single, int doubleton, int forced) {
  Output_Printf(OUTPUT_LOG, "MCPR: Zero: %5d Single: %5d Double: %5d Forced: %5d\n", zero, single,
                doubleton, forced);
}

}  // namespace

// F is kept whole: fixed rows' F moves with the fixed variable too.
void MCPR_Fix(MCP *mcp, int pass, int other, int kind, int var, double value) {
  presolve_fix({"MCP_Presolve", "MCPR_Fix"}, mcp, pass, other, kind, var, value,
               PresolveLines::kRows, true);
}

void MCPC_Fix(MCP *mcp, int pass, int other, int kind, int var, double value) {
  presolve_fix({"MCP_Presolve", "MCPC_Fix"}, mcp, pass, other, kind, var, value,
               PresolveLines::kColumns, true);
}

void MCPR_Mark(MCP *mcp) { mark(mcp, PresolveLines::kRows); }

void MCPC_Mark(MCP *mcp) { mark(mcp, PresolveLines::kColumns); }

int MCPR_Rows(MCP *mcp, int pass, int *zero, int *single, int *doubleton) {
  return drain(mcp, "MCPR_Rows", zero, single, doubleton, [&](const PresolveView &v, int i) {
    // a row whose F is not a number is left to the solver
    if (!std::isfinite(v.F[i])) return kPresolveProceed;
    switch (v.row_count[i]) {
      case 0:
        return zero_row(mcp, v, pass, i, zero);
      case 1:
        return single_row(mcp, v, pass, i, single);
      case 2:
        return double_row(mcp, v, pass, i, doubleton);
      default:
        return kPresolveProceed;
    }
  });
}

int MCPR_Forced(MCP *mcp, int pass, int *forced) {
  const Site site{"MCP_Presolve", "MCPR_Forced"};
  ZARN_CHECK(mcp != nullptr && forced != nullptr, "null argument");
  *forced = 0;
  const PresolveView v(mcp);
  for (int i = 0; i < v.n; ++i) {
    if (v.flag[i] != 1 || v.fixed(i) || !std::isfinite(v.F[i])) continue;
    // F_i = activity - K over the row's active entries
    double K = -v.F[i];
    Activity range;
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (v.fixed(c) || std::fabs(v.val[k]) <= tol) continue;
      K += v.val[k] * v.x[c];
      range.add(v.val[k], v.l[c], v.u[c], v.inf);
      if (range.lo_infinite && range.hi_infinite) break;
    }
    if ((range.lo_infinite && range.hi_infinite) || !std::isfinite(K)) continue;
    // the row's value ranges over [lo, hi]; an infinite end is infinite
    const double lo = range.lo_infinite ? -HUGE_VAL : range.lo - K;
    const double hi = range.hi_infinite ? HUGE_VAL : range.hi - K;
    const PresolveSide side = presolve_side(v, i);
    double value = 0.0;
    bool fix = false;
    switch (side) {
      case kSideFree:
        if (hi < -tol || lo > tol) return kPresolveInfeasible;
        break;
      case kSideUpper:
        if (lo > tol) return kPresolveInfeasible;
        if (hi < -tol) fix = true, value = v.u[i];
        break;
      case kSideLower:
        if (hi < -tol) return kPresolveInfeasible;
        if (lo > tol) fix = true, value = v.l[i];
        break;
      case kSideBoxed:
        if (hi < -tol) fix = true, value = v.u[i];
        else if (lo > tol) fix = true, value = v.l[i];
        break;
    }
    if (!fix) continue;
    row_fix(mcp, v, pass, 1, i, value);
    ++*forced;
  }
  return kPresolveProceed;
}

int MCPR_Duplicates(MCP *mcp, int pass, int *duplicated) {
  const Site site{"MCP_Presolve", "MCPR_Duplicates"};
  ZARN_CHECK(mcp != nullptr && duplicated != nullptr, "null argument");
  return duplicates(mcp, PresolveLines::kRows, pass, &mcpr_pair, kRowSides, duplicated);
}

int MCPC_Columns(MCP *mcp, int pass, int *zero, int *single, int *doubleton) {
  return drain(mcp, "MCPC_Columns", zero, single, doubleton, [&](const PresolveView &v, int j) {
    switch (v.col_count[j]) {
      case 0:  // x_j enters no row
        if (!v.lower_infinite(j) && !v.upper_infinite(j)) {
          column_fix(mcp, v, pass, j, v.l[j]);
          ++*zero;
        }
        return kPresolveProceed;
      case 1:
        return single_column(mcp, v, pass, j, single);
      default:  // a pair of columns could not be recovered from their own rows
        return kPresolveProceed;
    }
  });
}

int MCPC_Duplicates(MCP *mcp, int pass, int *duplicated) {
  const Site site{"MCP_Presolve", "MCPC_Duplicates"};
  ZARN_CHECK(mcp != nullptr && duplicated != nullptr, "null argument");
  DenseVector_Zeros(CommonWorkspace_DenseVector(kPoolColumnWork), mcp->mod_size);
  return duplicates(mcp, PresolveLines::kColumns, pass, &mcpc_pair, kColumnSides,
                    duplicated);
}

int MCP_Presolve_Linear(MCP *mcp, int *changed) {
  const Site site{"MCP_Presolve", "Presolve_Linear"};
  ZARN_CHECK(mcp != nullptr && changed != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  *changed = 0;
  PresolveState &state = presolve_state();
  int pass = ++state.passes;
  int r;
  for (;;) {
    // MCPR sweeps until one changes nothing
    MCPR_Mark(mcp);
    int zero, single, doubleton, forced, duplicated;
    if ((r = MCPR_Rows(mcp, pass, &zero, &single, &doubleton)) != kPresolveProceed) return r;
    if ((r = MCPR_Forced(mcp, pass, &forced)) != kPresolveProceed) return r;
    bool reduced = zero + single + doubleton + forced > 0;
    if (reduced) {
      *changed = 1;
      mcpr_line(zero, single, doubleton, forced);
      // forced rows shorten others: their rows again, until nothing is forced
      while (forced > 0) {
        if ((r = MCPR_Rows(mcp, pass, &zero, &single, &doubleton)) != kPresolveProceed) return r;
        if (zero + single + doubleton > 0) {
          if ((r = MCPR_Forced(mcp, pass, &forced)) != kPresolveProceed) return r;
          mcpr_line(zero, single, doubleton, forced);
        } else {
          forced = 0;
        }
      }
    }
    if ((r = MCPR_Duplicates(mcp, pass, &duplicated)) != kPresolveProceed) return r;
    if (duplicated > 0) {
      *changed = 1;
      reduced = true;
      Output_Printf(OUTPUT_LOG, "MCPR: Duplicated: %5d\n", duplicated);
    }
    if (reduced) {
      pass = ++state.passes;
      if (!mcp_presolve_evaluate(mcp)) return kPresolveUndefined;
      continue;
    }

    // MCPC sweeps until one changes nothing; any change sends the rows back
    bool columns_changed = false;
    for (;;) {
      MCPC_Mark(mcp);
      if ((r = MCPC_Columns(mcp, pass, &zero, &single, &doubleton)) != kPresolveProceed) return r;
      const bool columns = zero + single + doubleton > 0;
      if (columns)
        Output_Printf(OUTPUT_LOG, "MCPC: Zero: %5d Single: %5d Double: %5d\n", zero, single,
                      doubleton);
      if ((r = MCPC_Duplicates(mcp, pass, &duplicated)) != kPresolveProceed) return r;
      if (duplicated > 0) Output_Printf(OUTPUT_LOG, "MCPC: Duplicated: %5d\n", duplicated);
      if (!columns && duplicated == 0) break;
      *changed = 1;
      columns_changed = true;
      pass = ++state.passes;
      if (!mcp_presolve_evaluate(mcp)) return kPresolveUndefined;
    }
    if (!columns_changed) return kPresolveProceed;
  }
}

}  // namespace zarn
