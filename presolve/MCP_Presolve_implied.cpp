// MCP_Presolve implied bounds: the classification of the constraint rows
// as primal or dual, and the bounds the rows of each type imply for their
// variables (with the option preprocess_implied; a second, recursive level
// with preprocess_recursive).
//
// In an optimality system the multipliers' rows (primal) contain only
// primal variables, whose rows (dual) contain only multipliers. The host
// may declare the types; the classification checks them and spreads types
// along the entries to the rest.
//
// A one-sided or equality row a·x <= b (or >= b) bounds each of its
// variables by what the others leave: the implied bounds IL, IU, each
// with the row that gave it. Over the effective bounds max(l, IL),
// min(u, IU) the rows of the type are swept for forced and redundant rows
// as at the model bounds, and column singletons whose bounds the row
// implies anyway are freed. A recursive level repeats this once with the
// activity taken over the effective bounds: RIL, RIU. Implied bounds are
// scratch: one enters the model (an explicit bound, a kind-0 record naming
// the implying row, whose multiplier the postsolve then recovers) only
// where a reduction rests on it, and a recursive bound only together with
// the first-level bounds of its row that it rests on. Both levels run the
// same code with their vectors and messages (Level).
//
// Pool vectors: ivectors 6, 7 the classification flags, then ILrow,
// IUrow; ivector 8 the classification's conflict counts; vectors 4, 5 IL,
// IU; vectors 6-8 and ivectors 8, 9 the activity under the effective
// bounds; vectors 9, 10 and ivectors 10, 11 RIL, RIU and their rows;
// vectors 11-13 and ivectors 12, 13 the activity under the recursive
// bounds. alg_l and alg_u hold the effective bounds.
#include <algorithm>
#include <initializer_list>

#include "presolve/presolve_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

namespace {

constexpr double tol = kPresolveTolerance;
constexpr int kPoolPrimal = 6;
constexpr int kPoolDual = 7;
constexpr int kPoolConflicts = 8;  // free until the implied steps

bool candidate(const PresolveView &v, int i) { return v.flag[i] != 0 && !v.fixed(i); }

struct Counts {
  int fixed = 0, forced = 0, redundant = 0, freed = 0, explicit_count = 0;
  int total() const { return fixed + forced + redundant + freed + explicit_count; }
};

// One level of implied bounds: its vectors, messages and error sites.
struct Level {
  int depth;            // 1 implied, 2 recursive
  ImpliedBounds first;  // IL, IU and their rows
  ImpliedBounds own;    // this level's bounds: IL, IU at depth 1, RIL, RIU at 2
  RowActivity act;      // the rows' activity under this level's effective bounds
  double *L, *U;        // the effective bounds (alg_l, alg_u)
  const char *fix_message, *equality, *less, *greater;
  Site lower_site, upper_site;
};

Level make_level(MCP *mcp, int depth) {
  const int n = mcp->mod_size;
  Level lv;
  lv.depth = depth;
  lv.first = presolve_implied(1, n);
  lv.own = depth == 1 ? lv.first : presolve_implied(2, n);
  lv.act = presolve_activity(depth, n);
  lv.L = DenseVector_SetElements_(mcp->alg_l, n)->array;
  lv.U = DenseVector_SetElements_(mcp->alg_u, n)->array;
  if (depth == 1) {
    lv.fix_message = "Implied (%d): infeasible: original %5.4e %5.4e implied: %5.4e %5.4e\n";
    lv.equality = "Equality (%s): implied infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.less = "LE inequality (%s): implied infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.greater =
        "GE inequality (%s): implied infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.lower_site = Site{"MCP_Presolve", "Implied_Lower"};
    lv.upper_site = Site{"MCP_Presolve", "Implied_Upper"};
  } else {
    lv.fix_message =
        "Recursive (%d): infeasible: original %5.4e %5.4e recursive implied: %5.4e %5.4e\n";
    lv.equality =
        "Equality (%s): recursive infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.less =
        "LE ineqaulity (%s): recursive infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.greater =
        "GE inequality (%s): recursive infeasible: rhs: %5.4e lb: %5.4e(%5.4e) ub: %5.4e(%5.4e)\n";
    lv.lower_site = Site{"MCP_Presolve", "Recursive_Lower"};
    lv.upper_site = Site{"MCP_Presolve", "Recursive_Upper"};
  }
  return lv;
}

// -- writing implied bounds into the model (k 0-based)

// x_k's first-level lower (upper) bound, when it tightens the model's; a
// fixed variable needs none. No count: callers count what they must.
bool write_first(MCP *mcp, int pass, const Level &lv, int k, bool lower) {
  const PresolveView v(mcp);
  if (v.fixed(k)) return false;
  if (lower) {
    if (!(lv.first.lower[k] > v.l[k] + tol)) return false;
    MCP_Presolve_Bound(mcp, pass, lv.first.lower_row[k], 0, k + 1, lv.first.lower[k], v.u[k]);
  } else {
    if (!(lv.first.upper[k] < v.u[k] - tol)) return false;
    MCP_Presolve_Bound(mcp, pass, lv.first.upper_row[k], 0, k + 1, v.l[k], lv.first.upper[k]);
  }
  return true;
}

// The first-level bounds that row r's (0-based) lower (upper) activity
// used: a > 0 takes the lower (upper) side, a < 0 the other.
void write_activity_bounds(MCP *mcp, int pass, const Level &lv, int r, bool at_lower) {
  const PresolveView v(mcp);
  for (int p = v.row_start[r] - 1, end = p + v.row_len[r]; p < end; ++p) {
    const int k = v.row_to_colpos[p] - 1;
    const int c = v.elem_col[k] - 1;
    if (std::fabs(v.val[k]) <= tol || v.fixed(c)) continue;
    write_first(mcp, pass, lv, c, (v.val[k] > 0.0) == at_lower);
  }
}

// Coefficient of row r in column j (0-based), 0 when the column has none.
double coefficient(const PresolveView &v, int r, int j) {
  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k)
    if (v.row[k] - 1 == r) return v.val[k];
  return 0.0;
}

// x_j's implied bound on one side into the model: the first level's, and
// at depth 2 the recursive one after the first-level bounds of its row
// that the recursive bound rests on.
void raise(MCP *mcp, int pass, const Level &lv, int j, bool lower, Counts &counts) {
  if (write_first(mcp, pass, lv, j, lower)) ++counts.explicit_count;
  if (lv.depth == 1) return;
  const PresolveView v(mcp);
  if (v.fixed(j)) return;
  const double bound = lower ? lv.own.lower[j] : lv.own.upper[j];
  if (lower ? !(bound > v.l[j] + tol) : !(bound < v.u[j] - tol)) return;
  const int r = (lower ? lv.own.lower_row[j] : lv.own.upper_row[j]) - 1;
  const double a = r >= 0 ? coefficient(v, r, j) : 0.0;
  if (std::fabs(a) <= tol) {
    const Site site{"MCP_Presolve", lower ? "Recursive_BoundLower" : "Recursive_BoundUpper"};
    ZARN_FAIL("cannot happen");
  }
  // a lower bound from a > 0 came from the row's upper activity, and so on
  write_activity_bounds(mcp, pass, lv, r, (a > 0.0) != lower);
  if (v.fixed(j)) return;
  if (lower) MCP_Presolve_Bound(mcp, pass, r + 1, 0, j + 1, bound, v.u[j]);
  else MCP_Presolve_Bound(mcp, pass, r + 1, 0, j + 1, v.l[j], bound);
  ++counts.explicit_count;
}

// Row i (0-based) goes: the bounds of level d that it gave x_k enter the
// model on the chosen sides, and are forgotten.
void release(MCP *mcp, int pass, const Level &lv, int d, int i, int k, bool lower, bool upper,
             Counts &counts) {
  const ImpliedBounds &b = d == 1 ? lv.first : lv.own;
  const PresolveView v(mcp);
  if (lower && b.lower_row[k] == i + 1) {
    if (d == 1) {
      if (write_first(mcp, pass, lv, k, true)) ++counts.explicit_count;
    } else if (!v.fixed(k) && b.lower[k] > v.l[k] + tol) {
      raise(mcp, pass, lv, k, true, counts);
    }
    b.lower[k] = -v.inf;
    b.lower_row[k] = 0;
  }
  if (upper && b.upper_row[k] == i + 1) {
    if (d == 1) {
      if (write_first(mcp, pass, lv, k, false)) ++counts.explicit_count;
    } else if (!v.fixed(k) && b.upper[k] < v.u[k] - tol) {
      raise(mcp, pass, lv, k, false, counts);
    }
    b.upper[k] = v.inf;
    b.upper_row[k] = 0;
  }
}

// -- the per-row operations of the sweep and of the free columns

class ImpliedRules : public ForcedRules {
 public:
  ImpliedRules(const Level &lv, Counts &counts) : lv_(lv), counts_(counts) {}

  // The effective bounds the forced side used enter the model first, so
  // that the forcing fixes every variable at them.
  void force(MCP *mcp, int pass, int i, bool at_lower, int *forced) override {
    const PresolveView v(mcp);
    const int r = i - 1;
    for (int p = v.row_start[r] - 1, end = p + v.row_len[r]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (std::fabs(v.val[k]) <= tol || lv_.L[c] == lv_.U[c]) continue;
      const bool lower = (v.val[k] > 0.0) == at_lower;
      if (lower ? !(lv_.L[c] > -v.inf) : !(lv_.U[c] < v.inf)) {
        const Site &site = at_lower ? lv_.lower_site : lv_.upper_site;
        ZARN_FAIL("cannot happen");
      }
      if (lower ? lv_.L[c] > v.l[c] + tol : lv_.U[c] < v.u[c] - tol)
        raise(mcp, pass, lv_, c, lower, counts_);
    }
    ForcedRules::force(mcp, pass, i, at_lower, forced);
  }

  // The bounds the row gave its variables enter the model before it goes.
  void redundant(MCP *mcp, int pass, int i, int *redundant) override {
    const PresolveView v(mcp);
    const int r = i - 1;
    for (int d = 1; d <= lv_.depth; ++d)
      for (int p = v.row_start[r] - 1, end = p + v.row_len[r]; p < end; ++p)
        release(mcp, pass, lv_, d, r, v.elem_col[v.row_to_colpos[p] - 1] - 1, true, true,
                counts_);
    if (v.lower_infinite(r) || v.upper_infinite(r)) ForcedRules::redundant(mcp, pass, i, redundant);
  }

 private:
  const Level &lv_;
  Counts &counts_;
};

// Which implied bounds of row i's other variables must enter the model
// when x_c is freed on the given sides: a is row c's coefficient on x_i.
enum class Sides { kNone, kBoth, kNegativeUpper, kPositiveUpper };

Sides freed_sides(bool lower_freed, bool upper_freed, double a, bool lower, bool upper) {
  if (lower_freed && upper_freed) return Sides::kBoth;
  if (lower && upper) return Sides::kNone;
  // (lower freed, a > 0) behaves as (upper freed, a < 0), and the reverse
  const bool first = lower_freed ? a > 0.0 : a < 0.0;
  if (!lower && upper) return first ? Sides::kNone : Sides::kBoth;                  // <=
  if (!lower && !upper) return first ? Sides::kNegativeUpper : Sides::kPositiveUpper;  // =
  return first ? Sides::kBoth : Sides::kNone;                                       // >=
}

// x_c (0-based) occurs in row i only and its own row c is a constraint
// row: the bounds row i implies for x_c make x_c's model bounds on those
// sides unnecessary; x_c is freed there and row c, a singleton in x_i, is
// reduced. A row c without an active entry left is skipped.
int implied_free(MCP *mcp, int pass, const Level &lv, int i, int c, Counts &counts) {
  const PresolveView v(mcp);
  int e;
  double a;
  if (v.active_entries(c, 1, &e, &a) == 0) return kPresolveProceed;
  const bool lower_freed = lv.own.lower[c] >= v.l[c] - tol;
  const bool upper_freed = lv.own.upper[c] <= v.u[c] + tol;
  const double nl = lower_freed ? -v.inf : v.l[c], nu = upper_freed ? v.inf : v.u[c];
  if (lower_freed && !v.lower_infinite(c)) ++counts.explicit_count;
  if (upper_freed && !v.upper_infinite(c)) ++counts.explicit_count;
  const Sides sides =
      freed_sides(lower_freed, upper_freed, a, !v.lower_infinite(e - 1), !v.upper_infinite(e - 1));
  if (sides != Sides::kNone) {
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int col = v.elem_col[k] - 1;
      if (col == c || v.fixed(col)) continue;
      bool upper = true, lower = true;
      if (sides == Sides::kNegativeUpper) upper = v.val[k] < 0.0, lower = !upper;
      if (sides == Sides::kPositiveUpper) upper = v.val[k] > 0.0, lower = !upper;
      for (int d = 1; d <= lv.depth; ++d) release(mcp, pass, lv, d, i, col, lower, upper, counts);
    }
  }
  MCP_Presolve_Bound(mcp, pass, i + 1, 1, c + 1, nl, nu);
  int done = 0;
  const int result = MCP_Presolve_Singleton(mcp, pass, c + 1, &done);
  counts.freed += done;
  return result;
}

// -- the steps of a level

// Variables whose bounds the level's implied bounds make meet are fixed;
// crossing bounds prove the problem infeasible. tight counts the bounds
// tighter than the effective ones (depth 2).
int implied_fix(MCP *mcp, int pass, const Level &lv, Counts &counts, int *tight) {
  const PresolveView v(mcp);
  for (int j = 0; j < v.n; ++j) {
    if (v.fixed(j)) continue;
    double lo, up;
    if (lv.depth == 1) {
      lo = std::max(v.l[j], lv.own.lower[j]);
      up = std::min(v.u[j], lv.own.upper[j]);
    } else {
      if (lv.L[j] == lv.U[j]) continue;
      lo = lv.L[j];
      up = lv.U[j];
      if (lv.own.lower[j] > lo) lo = lv.own.lower[j], ++*tight;
      if (lv.own.upper[j] < up) up = lv.own.upper[j], ++*tight;
    }
    if (lo > up + tol) {
      Output_Printf(OUTPUT_LOG, lv.fix_message, j + 1, v.l[j], v.u[j], lo, up);
      return kPresolveInfeasible;
    }
    if (lo < up - tol) continue;
    raise(mcp, pass, lv, j, true, counts);
    raise(mcp, pass, lv, j, false, counts);
    if (!v.fixed(j)) {
      // bounds that meet without being tighter than the model's by 1e-10
      // still fix the variable, so that every count stands for a change
      int other = 0;
      for (int row : {lv.own.lower_row[j], lv.own.upper_row[j], lv.first.lower_row[j],
                      lv.first.upper_row[j]})
        if (other == 0) other = row;
      double value = 0.5 * (lo + up);
      value = std::min(std::max(value, v.l[j]), v.u[j]);
      MCP_Presolve_Fix(mcp, pass, other != 0 ? other : j + 1, other != 0 ? 0 : 1, j + 1, value);
    }
    ++counts.fixed;
    v.flag[j] = 0;
  }
  return kPresolveProceed;
}

// The effective bounds of the level into alg_l, alg_u: depth 1 the model
// bounds tightened by IL, IU; depth 2 those tightened further by RIL, RIU.
// A fixed variable keeps its value.
void effective_bounds(MCP *mcp, const Level &lv) {
  const PresolveView v(mcp);
  for (int j = 0; j < v.n; ++j) {
    if (v.fixed(j)) {
      lv.L[j] = lv.U[j] = v.x[j];
      continue;
    }
    const double lo = lv.depth == 1 ? v.l[j] : lv.L[j], up = lv.depth == 1 ? v.u[j] : lv.U[j];
    lv.L[j] = std::max(lo, lv.own.lower[j]);
    lv.U[j] = std::min(up, lv.own.upper[j]);
  }
}

// One sweep of forced and redundant rows of type t over the effective
// bounds.
int implied_forced_redundant(MCP *mcp, int pass, const Level &lv, int t, Counts &counts) {
  effective_bounds(mcp, lv);
  MCP_Function_Bounds(mcp, t, lv.L, lv.U, lv.act);
  const ForcedSweep sweep{t, lv.L, lv.U, lv.act, lv.equality, lv.less, lv.greater};
  ImpliedRules rules(lv, counts);
  return MCP_Forced_Sweep(mcp, pass, sweep, rules, &counts.forced, &counts.redundant);
}

int implied_free_columns(MCP *mcp, int pass, const Level &lv, int t, Counts &counts) {
  const PresolveView v(mcp);
  const int *row_type = mcp->row_type->array;
  for (int i = 0; i < v.n; ++i) {
    if (v.flag[i] == 0 || row_type[i] != t) continue;
    if (!v.lower_infinite(i) && !v.upper_infinite(i)) continue;
    // a row the sweep left stale may no longer imply what it did
    if (lv.act.loinf[i] == kActivityStale) continue;
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (std::fabs(v.val[k]) <= tol || v.fixed(c)) continue;
      const double L = std::max(v.l[c], lv.own.lower[c]), U = std::min(v.u[c], lv.own.upper[c]);
      if (L == U || v.col_count[c] != 1 || v.flag[c] != 1) continue;
      if (!(lv.own.lower[c] >= L - tol || lv.own.upper[c] <= U + tol)) continue;
      const int result = implied_free(mcp, pass, lv, i, c, counts);
      if (result != kPresolveProceed) return result;
      if (!v.lower_infinite(i) && !v.upper_infinite(i)) break;
    }
  }
  return kPresolveProceed;
}

int implied_type(MCP *mcp, int pass, int t, Counts &counts) {
  const Level lv = make_level(mcp, 1);
  const RowActivity act = presolve_activity(0, mcp->mod_size);
  const double *l = mcp->mod_l->array, *u = mcp->mod_u->array;
  MCP_Implied_Bounds(mcp, t, l, u, act, lv.first);
  Counts fix;
  int tight = 0;
  int result = implied_fix(mcp, pass, lv, fix, &tight);
  for (;;) {
    Counts round;
    if (result == kPresolveProceed) result = implied_forced_redundant(mcp, pass, lv, t, round);
    if (result == kPresolveProceed) result = implied_free_columns(mcp, pass, lv, t, round);
    counts.fixed += fix.fixed;
    counts.forced += round.forced;
    counts.redundant += round.redundant;
    counts.freed += round.freed;
    counts.explicit_count += fix.explicit_count + round.explicit_count;
    if (result != kPresolveProceed || fix.total() + round.total() == 0) return result;
    MCP_Function_Bounds(mcp, t, l, u, act);
    MCP_Implied_Bounds(mcp, t, l, u, act, lv.first);
    fix = Counts();
    result = implied_fix(mcp, pass, lv, fix, &tight);
  }
}

// The recursive level for type t, once, after the first level's last round
// left its effective bounds in alg_l, alg_u and their activity in pool
// level 1.
int recursive_step(MCP *mcp, int pass, int t, Counts &counts) {
  const Level lv = make_level(mcp, 2);
  MCP_Implied_Bounds(mcp, t, lv.L, lv.U, presolve_activity(1, mcp->mod_size), lv.own);
  int tight = 0;
  int result = implied_fix(mcp, pass, lv, counts, &tight);
  if (result != kPresolveProceed || tight == 0) return result;
  result = implied_forced_redundant(mcp, pass, lv, t, counts);
  if (result != kPresolveProceed) return result;
  return implied_free_columns(mcp, pass, lv, t, counts);
}

}  // namespace

ImpliedBounds presolve_implied(int level, int n) {
  const int dv = level == 1 ? 4 : 9, iv = level == 1 ? 6 : 10;
  return ImpliedBounds{DenseVector_SetElements_(CommonWorkspace_DenseVector(dv), n)->array,
                       DenseVector_SetElements_(CommonWorkspace_DenseVector(dv + 1), n)->array,
                       IDenseVector_SetElements_(CommonWorkspace_IDenseVector(iv), n)->array,
                       IDenseVector_SetElements_(CommonWorkspace_IDenseVector(iv + 1), n)->array};
}

void MCP_Presolve_Classify(MCP *mcp, int *primal, int *primal_wrong, int *dual, int *dual_wrong,
                           int *untyped) {
  const Site site{"MCP_Presolve", "Classify"};
  ZARN_CHECK(mcp != nullptr && primal != nullptr && primal_wrong != nullptr && dual != nullptr &&
                 dual_wrong != nullptr && untyped != nullptr,
             "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  const PresolveView v(mcp);
  int *type = mcp->row_type->array;
  int *pf = IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolPrimal), v.n)->array;
  int *df = IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolDual), v.n)->array;
  *primal = *primal_wrong = *dual = *dual_wrong = *untyped = 0;
  for (int i = 0; i < v.n; ++i) {
    if (!candidate(v, i)) continue;
    if (type[i] == 1) pf[i] = 1, ++*primal;
    else if (type[i] == -1) df[i] = 1, ++*dual;
    else ++*untyped;
  }
  if (*primal + *dual < 1) return;
  // A typed row holding the variable of a row of its own type is a
  // misidentified pair. Of the two, the row with more such neighbours
  // loses its type (the checked row on a tie): one wrongly typed row then
  // costs no correctly typed neighbour, whichever comes first. The checked
  // row's scan goes on after it demoted a neighbour, so no pair is left.
  int *conflicts = IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolConflicts), v.n)->array;
  auto each_conflict = [&](int i, auto f) {
    const int *flags = type[i] == 1 ? pf : df;
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (std::fabs(v.val[k]) > tol && !v.fixed(c) && flags[c] > 0 && !f(c)) return;
    }
  };
  for (int i = 0; i < v.n; ++i)
    if (candidate(v, i) && (type[i] == 1 || type[i] == -1))
      each_conflict(i, [&](int) { return ++conflicts[i], true; });
  auto demote = [&](int r) {
    if (type[r] == 1) --*primal, ++*primal_wrong, pf[r] = 0;
    else --*dual, ++*dual_wrong, df[r] = 0;
    ++*untyped;
    type[r] = 0;
  };
  for (int i = 0; i < v.n; ++i) {
    if (!candidate(v, i) || (type[i] != 1 && type[i] != -1)) continue;
    each_conflict(i, [&](int c) {
      if (conflicts[c] > conflicts[i]) {
        demote(c);
        return true;
      }
      demote(i);
      return false;
    });
  }
}

void MCP_Presolve_ClassifyUnknown(MCP *mcp, int *primal, int *dual, int *untyped) {
  const Site site{"MCP_Presolve", "ClassifyUnknown"};
  ZARN_CHECK(mcp != nullptr && primal != nullptr && dual != nullptr && untyped != nullptr,
             "null argument");
  const PresolveView v(mcp);
  int *type = mcp->row_type->array;
  int *pf = CommonWorkspace_IDenseVector(kPoolPrimal)->array;
  int *df = CommonWorkspace_IDenseVector(kPoolDual)->array;
  auto each_active = [&](int i, auto f) {
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (std::fabs(v.val[k]) > tol && !v.fixed(c) && !f(c)) return;
    }
  };
  // row i takes type t: the rows of its variables cannot take it
  auto assign = [&](int i, int t) {
    int *flags = t == 1 ? pf : df;
    type[i] = t;
    flags[i] = 1;
    each_active(i, [&](int c) { return flags[c] = -1, true; });
    ++*(t == 1 ? primal : dual);
    --*untyped;
  };
  if (*primal == 0 && *dual == 0) {
    for (int i = 0; i < v.n; ++i) {
      if (!candidate(v, i)) continue;
      type[i] = 1;
      pf[i] = 1;
      ++*primal;
      --*untyped;
      break;
    }
  }
  if (*untyped == 0) return;
  for (int i = 0; i < v.n; ++i) {
    if (!candidate(v, i) || (type[i] != 1 && type[i] != -1)) continue;
    int *flags = type[i] == 1 ? pf : df;
    each_active(i, [&](int c) { return flags[c] = -1, true; });
  }
  // can_primal: the row holds no primal row's variable and is not one
  auto possible = [&](int i, bool *can_primal, bool *can_dual) {
    *can_primal = pf[i] >= 0;
    *can_dual = df[i] >= 0;
    if (!*can_primal && !*can_dual) return;
    each_active(i, [&](int c) {
      if (pf[c] > 0) *can_primal = false;
      if (df[c] > 0) *can_dual = false;
      return *can_primal || *can_dual;
    });
  };
  for (;;) {
    bool changed = false, undecided = false;
    for (int i = 0; i < v.n; ++i) {
      if (!candidate(v, i) || type[i] != 0) continue;
      bool can_primal, can_dual;
      possible(i, &can_primal, &can_dual);
      if (can_primal && can_dual) undecided = true;
      else if (can_primal) assign(i, 1), changed = true;
      else if (can_dual) assign(i, -1), changed = true;
    }
    if (!changed) {
      if (!undecided) return;
      // each decision of this sweep constrains the rows after it
      for (int i = 0; i < v.n; ++i) {
        if (!candidate(v, i) || type[i] != 0) continue;
        bool can_primal, can_dual;
        possible(i, &can_primal, &can_dual);
        if (can_primal) assign(i, 1), changed = true;
        else if (can_dual) assign(i, -1), changed = true;
      }
    }
    if (!changed || *untyped <= 0) return;
  }
}

void MCP_Implied_Bounds(MCP *mcp, int type, const double *L, const double *U,
                        const RowActivity &act, const ImpliedBounds &out) {
  const PresolveView v(mcp);
  const int *row_type = mcp->row_type->array;
  for (int j = 0; j < v.n; ++j) {
    out.lower[j] = -v.inf;
    out.upper[j] = v.inf;
    out.lower_row[j] = out.upper_row[j] = 0;
  }
  for (int i = 0; i < v.n; ++i) {
    if (v.flag[i] == 0 || row_type[i] != type) continue;
    if (!v.lower_infinite(i) && !v.upper_infinite(i)) continue;
    if (act.loinf[i] < 0 && act.hiinf[i] < 0) continue;
    const double b = act.rhs[i];
    // at_lower: the row says a·x <= b, read off its lower activity; else
    // a·x >= b off the upper one
    auto side = [&](bool at_lower) {
      const int indicator = at_lower ? act.loinf[i] : act.hiinf[i];
      if (indicator < 0) return;
      const double base = at_lower ? act.lo[i] : act.hi[i];
      auto take = [&](int c, double a, double value) {
        if ((a > 0.0) == at_lower) {
          if (value < out.upper[c] - tol) out.upper[c] = value, out.upper_row[c] = i + 1;
        } else if (value > out.lower[c] + tol) {
          out.lower[c] = value, out.lower_row[c] = i + 1;
        }
      };
      if (indicator > 0) {  // only the one infinite contributor is bounded
        const int k = v.row_to_colpos[indicator - 1] - 1;
        take(v.elem_col[k] - 1, v.val[k], (b - base) / v.val[k]);
        return;
      }
      for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
        const int k = v.row_to_colpos[p] - 1;
        const int c = v.elem_col[k] - 1;
        const double a = v.val[k];
        if (std::fabs(a) <= tol || L[c] == U[c]) continue;
        const double own = (a > 0.0) == at_lower ? L[c] : U[c];  // its term in base
        take(c, a, (b - base) / a + own);
      }
    };
    if (v.lower_infinite(i)) side(true);
    if (v.upper_infinite(i)) side(false);
  }
}

int MCP_Implied_Type(MCP *mcp, int pass, int type, int *fixed, int *forced, int *redundant,
                     int *freed, int *explicit_count) {
  Counts counts;
  const int result = implied_type(mcp, pass, type, counts);
  *fixed += counts.fixed;
  *forced += counts.forced;
  *redundant += counts.redundant;
  *freed += counts.freed;
  *explicit_count += counts.explicit_count;
  return result;
}

int MCP_Implied(MCP *mcp, int pass, int *fixed, int *forced, int *redundant, int *freed) {
  const Site site{"MCP_Presolve", "Implied"};
  ZARN_CHECK(mcp != nullptr && fixed != nullptr && forced != nullptr && redundant != nullptr &&
                 freed != nullptr,
             "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  const bool recursive = common_bool(kCommon_preprocess_recursive);
  Counts counts;
  int result = kPresolveProceed;
  for (int t : {1, -1}) {
    if (t == -1 && counts.total() > 0)
      MCP_Function_Bounds(mcp, -1, mcp->mod_l->array, mcp->mod_u->array,
                          presolve_activity(0, mcp->mod_size));
    result = implied_type(mcp, pass, t, counts);
    if (result == kPresolveProceed && recursive) result = recursive_step(mcp, pass, t, counts);
    if (result != kPresolveProceed) break;
  }
  *fixed = counts.fixed;
  *forced = counts.forced;
  *redundant = counts.redundant;
  *freed = counts.freed;
  return result;
}

}  // namespace zarn
