// Lemke: the pivoting. Each pivot gathers the entering column, solves with
// the basis once (d = B^-1 A(:, entering)), picks the leaving variable by
// the rule's ratio test in O(n), moves the point along d, replaces one basis
// column, logs, and makes the leaving variable's complement the next to
// enter. The basic values are recomputed from scratch, and checked against
// their bounds, only after a refactorisation and once t has left.
//
// Ratio tests are of the two-pass kind: pass 1 finds the largest step that
// keeps every basic variable within its bounds relaxed by delta, pass 2
// takes, among the rows whose exact ratio stays within that step, the one
// with the largest pivot, unless that pivot would carry t below zero: then t
// leaves. The expand and adaptive rules then enforce a small positive step
// so that degenerate pivots still make progress.
//
// Module state: the pivot rule chosen at the start of the pivoting.
#include <cmath>

#include "solver/lemke_impl.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Statistics.h"

namespace zarn {
namespace {

using Rule = void (*)(Lemke_PivotRecord &);
Rule pivot_rule = nullptr;

double infinity() { return common_double(kCommon_infinity); }

bool increasing(int direction) { return direction == 0 || direction == 3; }

// Pass 1 for an entering variable that increases (up) or decreases: the
// basic variable at position i moves as y_basic(i) - alpha_i theta with
// alpha = d (up) or -d. Fills the direction's candidate list.
void ratio_pass1(Lemke_PivotRecord &rec, double tol, double delta, bool up) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n, e = rec.entering;
  const double inf = infinity();
  const double *l = ws->l->array, *u = ws->u->array, *yb = ws->y_basic->array, *d = ws->d->array;
  const int *basics = ws->basics->array;
  IDenseVector *list = up ? ws->candidates_up : ws->candidates_down;
  int *cand = list->array;
  double theta = inf;
  rec.leaving_row = -1;
  if (up ? u[e - 1] < inf : l[e - 1] > -inf) {
    theta = (up ? u[e - 1] - rec.entering_value : rec.entering_value - l[e - 1]) + delta;
    rec.leaving_row = 0;
    rec.leaving = e;
    rec.bound_hit = up ? 1 : 0;
  }
  const double sign = up ? 1.0 : -1.0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int j = basics[i] - 1;
    const double a = sign * d[i];
    if (a > tol && l[j] > -inf) {
      cand[count++] = i + 1;
      const double ratio = (yb[i] - l[j] + delta) / a;
      if (ratio < theta) {
        theta = ratio;
        rec.leaving_row = i + 1;
        rec.bound_hit = 0;
      }
    } else if (a < -tol && u[j] < inf) {
      cand[count++] = -(i + 1);
      const double ratio = (yb[i] - u[j] - delta) / a;
      if (ratio < theta) {
        theta = ratio;
        rec.leaving_row = i + 1;
        rec.bound_hit = 1;
      }
    }
  }
  list->elements = count;
  rec.step = theta;
  if (rec.leaving_row >= 1) rec.leaving = basics[rec.leaving_row - 1];
}

// Pass 2 in the direction pass 1 ended with: within pass 1's step, the
// largest |alpha| wins (the first on ties); the bound flip counts as 1.0.
// t, when basic, is never carried below zero.
void ratio_pass2(Lemke_PivotRecord &rec, double tol) {
  Lemke_Workspace *ws = lemke_workspace;
  const bool up = increasing(rec.direction);
  const int e = rec.entering;
  const double inf = infinity(), theta_max = rec.step;
  const double *l = ws->l->array, *u = ws->u->array, *yb = ws->y_basic->array, *d = ws->d->array;
  const int *basics = ws->basics->array;
  const IDenseVector *list = up ? ws->candidates_up : ws->candidates_down;
  rec.leaving_row = -1;
  rec.step = inf;
  double threshold = tol;
  if (up ? u[e - 1] < inf : l[e - 1] > -inf) {
    const double s = up ? u[e - 1] - rec.entering_value : rec.entering_value - l[e - 1];
    if (s <= theta_max) {
      rec.step = s;
      rec.leaving_row = 0;
      rec.leaving = e;
      rec.bound_hit = up ? 1 : 0;
      threshold = 1.0;
    }
  }
  const double sign = up ? 1.0 : -1.0;
  for (int k = 0; k < list->elements; ++k) {
    const int c = list->array[k], i = (c > 0 ? c : -c) - 1, j = basics[i] - 1;
    const double a = sign * d[i];
    if (c > 0) {
      if (a <= threshold) continue;
      const double ratio = (yb[i] - l[j]) / a;
      if (ratio > theta_max) continue;
      rec.bound_hit = 0;
      threshold = a;
      rec.step = ratio;
    } else {
      if (a >= -threshold) continue;
      const double ratio = (yb[i] - u[j]) / a;
      if (ratio > theta_max) continue;
      rec.bound_hit = 1;
      threshold = -a;
      rec.step = ratio;
    }
    rec.leaving_row = i + 1;
    rec.leaving = j + 1;
  }
  // A pivot that would carry t below zero goes past the solution: t leaves
  // instead, at the step that brings it to zero.
  const int tr = ws->t_row;
  if (tr > 0 && basics[tr - 1] == 4 * ws->n + 1) {
    const double a = sign * d[tr - 1];
    if (a > tol) {
      const double ratio = (yb[tr - 1] - l[4 * ws->n]) / a;
      if (ratio <= theta_max && (rec.leaving_row < 0 || ratio < rec.step)) {
        rec.step = ratio;
        rec.leaving_row = tr;
        rec.leaving = 4 * ws->n + 1;
        rec.bound_hit = 0;
      }
    }
  }
}

void pass1_in_direction(Lemke_PivotRecord &rec, double tol, double delta) {
  ratio_pass1(rec, tol, delta, increasing(rec.direction));
}

bool is_artificial(int c) {
  const int n = lemke_workspace->n;
  return c > 3 * n && c <= 4 * n;
}

// Pass 1 in the record's direction; direction 2 lets the move of t decide,
// trying the other way when the first finds nothing, or comparing both.
void Lemke_RatioTest(Lemke_PivotRecord &rec, double tol, double delta) {
  Lemke_Workspace *ws = lemke_workspace;
  if (rec.direction != 2) {
    pass1_in_direction(rec, tol, delta);
    return;
  }
  const double a = ws->t_row > 0 ? ws->d->array[ws->t_row - 1] : 0.0;
  if (a < -tol || a > tol) {
    rec.direction = a < -tol ? 4 : 3;
    pass1_in_direction(rec, tol, delta);
    if (rec.leaving_row == -1) {
      Warning("Iteration: %d: decrease t fails.\n", ws->iterations);
      rec.direction = rec.direction == 4 ? 3 : 4;
      pass1_in_direction(rec, tol, delta);
    }
    return;
  }
  Lemke_PivotRecord up = rec, down = rec;
  up.direction = 3;
  down.direction = 4;
  ratio_pass1(up, tol, delta, true);
  ratio_pass1(down, tol, delta, false);
  const int t_col = 4 * ws->n + 1;
  const bool up_found = up.leaving_row != -1, down_found = down.leaving_row != -1;
  if (!down_found)
    rec = up;
  else if (!up_found)
    rec = down;
  else if (up.leaving == t_col)
    rec = up;
  else if (down.leaving == t_col)
    rec = down;
  else if (is_artificial(up.leaving))
    rec = up;
  else if (is_artificial(down.leaving))
    rec = down;
  else
    rec = up.step >= down.step ? up : down;
}

void exact_bound(Lemke_PivotRecord &rec) {
  if (rec.leaving_row < 0) return;
  const Lemke_Workspace *ws = lemke_workspace;
  rec.bound_value = rec.bound_hit == 0 ? ws->l->array[rec.leaving - 1] : ws->u->array[rec.leaving - 1];
}

// A step of at least tau / |alpha|: the leaving variable may end slightly
// beyond its bound, and a degenerate pivot still moves.
void minimum_step(Lemke_PivotRecord &rec, double tau) {
  const Lemke_Workspace *ws = lemke_workspace;
  const double s = increasing(rec.direction) ? 1.0 : -1.0;
  const int lr = rec.leaving_row;
  const double m = lr > 0 ? tau / std::fabs(ws->d->array[lr - 1]) : 0.0;
  if (m > rec.step) {
    rec.step = m;
    rec.bound_value = lr <= 0 ? rec.entering_value + s * rec.step
                              : ws->y_basic->array[lr - 1] - s * ws->d->array[lr - 1] * rec.step;
  } else {
    exact_bound(rec);
  }
}

void Lemke_PivotTextbook(Lemke_PivotRecord &rec) {
  Lemke_RatioTest(rec, lemke_double(kLemke_textbook_pivot_tolerance),
                  lemke_double(kLemke_textbook_delta));
  exact_bound(rec);
}

void Lemke_PivotDevex(Lemke_PivotRecord &rec) {
  const double tol = lemke_double(kLemke_devex_pivot_tolerance);
  Lemke_RatioTest(rec, tol, lemke_double(kLemke_devex_delta));
  ratio_pass2(rec, tol);
  exact_bound(rec);
  if (rec.step < 0.0) {
    // The leaving variable lies beyond its bound already (the relaxation
    // let it pass); with no step it keeps that value, as setting it to the
    // bound would move it alone and leave the point off A y + q = 0.
    rec.step = 0.0;
    const Lemke_Workspace *ws = lemke_workspace;
    rec.bound_value = rec.leaving_row > 0 ? ws->y_basic->array[rec.leaving_row - 1]
                                          : rec.entering_value;
  }
}

void Lemke_PivotExpand(Lemke_PivotRecord &rec) {
  const double tol = lemke_double(kLemke_expand_pivot_tolerance);
  Lemke_RatioTest(rec, tol, lemke_double(kLemke_expand_delta_current));
  ratio_pass2(rec, tol);
  const double tau = lemke_double(kLemke_expand_tau);
  minimum_step(rec, tau);
  ++lemke_options[kLemke_expand_iteration].ivalue;
  lemke_options[kLemke_expand_delta_current].value += tau;
}

void Lemke_PivotAdaptive(Lemke_PivotRecord &rec) {
  const double tol = lemke_double(kLemke_adaptive_pivot_tolerance);
  Lemke_RatioTest(rec, tol, lemke_double(kLemke_adaptive_delta_current));
  ratio_pass2(rec, tol);
  const double tau = lemke_int(kLemke_adaptive_iteration) < lemke_int(kLemke_adaptive_iterations_high)
                         ? lemke_double(kLemke_adaptive_tau_high)
                         : lemke_double(kLemke_adaptive_tau_low);
  minimum_step(rec, tau);
  ++lemke_options[kLemke_adaptive_iteration].ivalue;
  lemke_options[kLemke_adaptive_delta_current].value += tau;
}

// Rounding allowance of the bound check, relative to the largest basic
// value: the machine epsilon to the power 2/3.
constexpr double kRoundoff = 3.666852862501036e-11;

// The relaxation of the rule in use, for the check of recomputed values.
double rule_delta() {
  switch (lemke_int(kLemke_lemke_pivot_type)) {
    case kPivotType_textbook: return lemke_double(kLemke_textbook_delta);
    case kPivotType_devex: return lemke_double(kLemke_devex_delta);
    case kPivotType_expand: return lemke_double(kLemke_expand_delta_current);
    case kPivotType_adaptive: return lemke_double(kLemke_adaptive_delta_current);
    default: Error("Incorrect pivot type.\n");
  }
}

// Recomputes the basic values from the nonbasic ones, y_basic :=
// B^-1 (-(A y + q)) refined once, which discards the drift of the
// incremental updates,
// and checks them against their bounds relaxed by the rule's delta and by
// kRoundoff times the largest basic value (at least 1): a rule without
// relaxation (delta 0) must not read the rounding of the solve at a
// degenerate variable as a violation; a basic value that is not a finite
// number (the solve overflowed) violates any bound. Returns 1, or 6 with
// the warnings.
int reset_basics(Lemke_Workspace *ws) {
  const int n = ws->n;
  double *yb = ws->y_basic->array;
  lemke_residual(ws, ws->r, ws->y, 4 * n + 1);
  lemke_basic_solve(ws, ws->y_basic, ws->r);
  double largest = 1.0;
  for (int i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(yb[i]));
  const double delta = rule_delta() + kRoundoff * largest;
  const double *l = ws->l->array, *u = ws->u->array;
  const int *basics = ws->basics->array;
  double change = 0.0;
  for (int i = 0; i < n; ++i) {
    const int j = basics[i] - 1;
    if (!std::isfinite(yb[i])) change = HUGE_VAL;
    if (yb[i] < l[j] - delta) change = std::fmax(change, l[j] - yb[i] - delta);
    if (yb[i] > u[j] + delta) change = std::fmax(change, yb[i] - u[j] - delta);
  }
  if (change > 0.0) {
    Warning("Change: %5.4e\n", change);
    Warning("Reset could not be performed.\n");
    return kLemkeResetFailed;
  }
  return kLemkeSolved;
}

// Moves the point, swaps the basis column and, after a refactorisation,
// recomputes and checks the basic values.
int Lemke_Pivot(Lemke_PivotRecord &rec) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  const double s = increasing(rec.direction) ? 1.0 : -1.0, move = s * rec.step;
  double *yb = ws->y_basic->array, *y = ws->y->array;
  const double *d = ws->d->array;
  for (int i = 0; i < n; ++i) yb[i] -= move * d[i];  // y_basic -= s step d
  y[rec.entering - 1] += move;
  y[rec.leaving - 1] = rec.bound_value;
  if (rec.leaving_row >= 1) {
    ws->basics->array[rec.leaving_row - 1] = rec.entering;
    yb[rec.leaving_row - 1] = y[rec.entering - 1];
    y[rec.entering - 1] = 0.0;
  }
  if (rec.t_after < ws->t_min || rec.leaving > 3 * n) {
    if (ws->stalled) {
      ws->stalled = 0;
      IDenseVector_Zeros(ws->cycle_count, 4 * n + 1);
    }
    ws->t_min = rec.t_after;
  } else {
    ws->stalled = 1;
  }
  if (rec.leaving_row == 0) return kLemkeSolved;
  if (rec.leaving_row < 0) return kLemkeRay;

  const int result = Basis_Replace(ws->basis, ws->A, ws->basics, rec.leaving_row);
  if (result == 3 || result == 4) return kLemkeUpdateFailed;
  if (result == 2) return kLemkeSolved;
  Warning("Basis refactored.\n");
  if (reset_basics(ws) != kLemkeSolved) return kLemkeResetFailed;
  ++ws->checkpoints;
  return kLemkeSolved;
}

// One pivot under the rule: ray handling, t after the pivot, the best
// point (kept before t rises) and the cycle watch.
int Lemke_Step(Lemke_PivotRecord &rec) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  pivot_rule(rec);
  const double s = increasing(rec.direction) ? 1.0 : -1.0;
  if (rec.leaving_row < 0) {
    rec.leaving = rec.entering;
    rec.bound_hit = 2;
    rec.step = lemke_double(kLemke_lemke_rayterm_minimum);
    rec.bound_value = ws->y->array[rec.entering - 1] + s * rec.step;
  }
  rec.t_after = ws->t_row != 0
                    ? ws->y_basic->array[ws->t_row - 1] - s * ws->d->array[ws->t_row - 1] * rec.step
                    : rec.t_before + s * rec.step;
  if (rec.t_before < rec.t_after && rec.t_before < ws->t_best) {
    DenseVector_Clone(ws->best_y_basic, ws->y_basic, nullptr);
    DenseVector_Clone(ws->best_y, ws->y, nullptr);
    IDenseVector_Clone(ws->best_basics, ws->basics, nullptr);
    ws->best_record = rec;
    ws->best_record.leaving = rec.entering;
    ws->best_record.bound_value = rec.entering_value;
    ws->best_record.step = 0.0;
    ws->t_best = rec.t_before;
  }
  if (ws->stalled && !ws->simple_start &&
      ++ws->cycle_count->array[rec.entering - 1] > lemke_int(kLemke_lemke_cycle_limit)) {
    // A pivot that takes t out solves the problem, however it was reached.
    if (rec.leaving == 4 * n + 1) return Lemke_Pivot(rec);
    Warning("Cycle: Detected.\n");
    const int code = Lemke_Pivot(rec);
    return code != kLemkeSolved ? code : kLemkeCycle;
  }
  return Lemke_Pivot(rec);
}

// t enters and rises just far enough to bring the most violated basic
// variable to its bound; with none violated t leaves at once.
int Lemke_FirstStep(Lemke_PivotRecord &rec) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  const double inf = infinity(), tol = lemke_double(kLemke_expand_pivot_tolerance);
  const double *l = ws->l->array, *u = ws->u->array, *yb = ws->y_basic->array, *d = ws->d->array;
  const int *basics = ws->basics->array;
  rec.bound_hit = 0;
  rec.bound_value = rec.step = 0.0;
  rec.leaving = 4 * n + 1;
  rec.leaving_row = 0;
  for (int i = 0; i < n; ++i) {
    const int j = basics[i] - 1;
    const double a = d[i];
    if (a < -tol && l[j] > -inf) {
      const double ratio = (yb[i] - l[j]) / a;
      if (ratio > rec.step) {
        rec.step = ratio;
        rec.bound_value = l[j];
        rec.leaving = j + 1;
        rec.bound_hit = 0;
        rec.leaving_row = i + 1;
      }
    } else if (a > tol && u[j] < inf) {
      const double ratio = (yb[i] - u[j]) / a;
      if (ratio > rec.step) {
        rec.step = ratio;
        rec.bound_value = u[j];
        rec.leaving = j + 1;
        rec.bound_hit = 1;
        rec.leaving_row = i + 1;
      }
    }
  }
  rec.t_after = rec.t_before + rec.step;
  return Lemke_Pivot(rec);
}

// The next entering variable is the complement of the one that left.
void Lemke_Complement(Lemke_PivotRecord &rec) {
  const Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n, c = rec.leaving;
  if (c == 4 * n + 1) {
    rec.entering = 0;
    rec.t_before = rec.t_after;
    return;
  }
  if (c <= n) {
    rec.entering = (rec.bound_hit == 0 ? n : 2 * n) + c;
    rec.direction = 0;
  } else if (c <= 2 * n) {
    rec.entering = c - n;
    rec.direction = 0;
  } else if (c <= 3 * n) {
    rec.entering = c - 2 * n;
    rec.direction = 1;
  } else {
    rec.entering = ws->art_origin->array[c - 3 * n - 1];
    rec.direction = 2;
    if (rec.entering < 1) Error("Bad basic variable.\n");
  }
  rec.entering_value = ws->y->array[rec.entering - 1];
  rec.t_before = rec.t_after;
}

void Lemke_InitPivoting(Lemke_PivotRecord &rec) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  if (ws->simple_start) {
    const long long per_size = static_cast<long long>(lemke_int(kLemke_lemke_size_factor)) * n;
    const int limit = lemke_int(kLemke_lemke_maximum_iteration_limit);
    ws->iteration_limit = per_size < limit ? static_cast<int>(per_size) : limit;
  } else {
    ws->iteration_limit = common_int(kCommon_minor_iteration_limit);
  }
  ws->iterations = ws->checkpoints = ws->stalled = 0;
  IDenseVector_Zeros(ws->cycle_count, 4 * n + 1);
  ws->t_best = ws->t_min = infinity();
  ws->t_row = 0;
  const int type = lemke_int(kLemke_lemke_pivot_type);
  if (type == kPivotType_expand) lemke_reset_expand();
  else if (type == kPivotType_adaptive) lemke_reset_adaptive();
  rec.entering = 4 * n + 1;
  rec.t_before = rec.entering_value = ws->y->array[4 * n];
  rec.t_after = rec.bound_value = -1.0;
  rec.step = 0.0;
  rec.direction = ws->simple_start ? 3 : 4;
  rec.bound_hit = 2;
  rec.leaving = rec.leaving_row = -1;
}

void letter_of(int c, int n, char *letter, int *index) {
  static const char kLetters[] = "zwvat";
  const int kind = (c - 1) / n;
  *letter = kLetters[kind < 4 ? kind : 4];
  *index = kind < 4 ? c - kind * n : 0;
}

// One line of the minor log, on every frequency-th pivot; the banner
// precedes the first line on each channel within the call.
void Lemke_LogIteration() {
  Lemke_Workspace *ws = lemke_workspace;
  int frequency = common_int(kCommon_output_minor_iterations_frequency);
  if (frequency < 1) frequency = 1;
  if (ws->iterations % frequency != 0) return;
  const int mode = (common_bool(kCommon_output_minor_iterations) ? OUTPUT_LOG | OUTPUT_STATUS
                                                                  : OUTPUT_STATUS) &
                   ws->generate_output;
  if (mode == 0) return;
  const int n = ws->n;
  const Lemke_PivotRecord &rec = ws->record;
  Statistics_MinorIteration line{};
  line.minor = ws->iterations;
  double t = rec.t_after;
  if (ws->scaled) t /= ws->scale;
  line.t = ws->simple_start ? -t : 1.0 - t;
  for (int i = 0; i < n; ++i) {
    const int kind = (ws->basics->array[i] - 1) / n;
    if (kind == 0) ++line.z;
    else if (kind == 1) ++line.w;
    else if (kind == 2) ++line.v;
    else if (kind == 3) ++line.art;
  }
  line.ckpts = ws->checkpoints;
  letter_of(rec.entering, n, &line.enter_letter, &line.enter_index);
  letter_of(rec.leaving, n, &line.leave_letter, &line.leave_index);
  const int fresh = mode & ~ws->generated_output;
  if (fresh != 0) Statistics_MinorIteration_Banner(fresh);
  Statistics_MinorIteration_Display(&line, mode);
  ws->generated_output |= mode;
}

// d := B^-1 A(:, entering): one gather and one solve. The gather adds up a
// row the column stores twice (a host's M may), as the basis load and the
// products do, so that the direction belongs to the matrix the basis holds.
void entering_direction(Lemke_Workspace *ws) {
  const SparseMatrix *A = ws->A;
  const int j = ws->record.entering - 1;
  const int *row = A->row->array;
  const double *val = A->data->array;
  double *r = DenseVector_Zeros(ws->r, A->rows)->array;
  for (int k = A->col->array[j] - 1, end = k + A->len->array[j]; k < end; ++k)
    r[row[k] - 1] += val[k];
  Basis_Solve(ws->basis, ws->d, ws->r);
}

// t has left: the LCP is solved at the current basis with t at its bound.
// The point is recomputed as the finish will report it, nonbasic values at
// the bounds they stand for and t at 0.0 (the minimum step may have carried
// it just below), which also discards the drift of the incremental basic
// values, and checked before solved is reported.
int solved_point(Lemke_Workspace *ws) {
  ws->y->array[4 * ws->n] = 0.0;
  lemke_solution_values(ws, ws->y);
  return reset_basics(ws);
}

}  // namespace

int Lemke_Iterate() {
  Lemke_Workspace *ws = lemke_workspace;
  switch (lemke_int(kLemke_lemke_pivot_type)) {
    case kPivotType_textbook: pivot_rule = Lemke_PivotTextbook; break;
    case kPivotType_devex: pivot_rule = Lemke_PivotDevex; break;
    case kPivotType_expand: pivot_rule = Lemke_PivotExpand; break;
    case kPivotType_adaptive: pivot_rule = Lemke_PivotAdaptive; break;
    default: Error("Lemke: Solve: Invalid pivot rule selected.\n");
  }
  Lemke_PivotRecord &rec = ws->record;
  const int t_col = 4 * ws->n + 1;
  Lemke_InitPivoting(rec);
  entering_direction(ws);
  int code = ws->simple_start ? Lemke_FirstStep(rec) : Lemke_Step(rec);
  ++ws->iterations;
  ws->t_row = rec.leaving_row > 0 ? rec.leaving_row : 0;  // where t entered
  Lemke_LogIteration();
  for (;;) {
    if (code != kLemkeSolved) return code;
    Lemke_Complement(rec);
    if (rec.leaving == t_col) return solved_point(ws);
    if (ws->iterations >= ws->iteration_limit) {
      Warning("Minor iteration limit (%d) exceeded.\n", ws->iteration_limit);
      return kLemkePivotLimit;
    }
    rec.t_before = ws->y_basic->array[ws->t_row - 1];
    entering_direction(ws);
    code = Lemke_Step(rec);
    ++ws->iterations;
    Lemke_LogIteration();
  }
}

}  // namespace zarn
