// Search: the four step-shortening drivers and their step rules.
//
// A driver tries the step *t, then *t s_f, *t s_f^2 ... where the shrink
// factor s_f is squared at every refine_frequency-th failure and stays
// squared. A trial is accepted when its merit passes a sufficient-decrease
// test against the reference R:
//   differentiable kind, s = g . (trial - base) <= 0:  merit < R + sigma s
//   differentiable kind, s > 0 (ascent):              merit < R - sigma t R
//   otherwise (Euclidean residual as merit):          merit < (1 - sigma t) R
// where base is P(x) for the feasible drivers and x for the others. An
// undefined F at a trial point counts as a rejection. Each trial costs one
// evaluation of F and O(n); nothing is allocated: P(x) lives in Search_Z
// and trial - base in Search_H of the scratch pool.
#include "solver/search_impl.hpp"

#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "runtime/check.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Error.h"
#include "zarn/Residual.h"

namespace {

// The lower bound is applied first and the upper bound last, so hi wins if the bounds cross. A NaN
// fails both comparisons and comes out as hi.
inline double project(double v, double lo, double hi) {
  const double t = v < lo ? lo : v;
  return t < hi ? t : hi;
}

// The element-wise rules share one loop: trial_i = rule(x_i, d_i, l_i, u_i).
template <class Rule>
void elementwise(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial, Rule rule) {
  // The length comes from mcp->alg_size, not from x. Each x_i and d_i is read before trial_i is
  // written, and trial->elements is set last because trial may arrive with another length.
  const int n = mcp->alg_size;
  const double *l = mcp->alg_l->array, *u = mcp->alg_u->array;
  const double *xv = x->array, *dv = d->array;
  double *tv = trial->array;
  for (int i = 0; i < n; ++i) tv[i] = rule(xv[i], dv[i], l[i], u[i]);
  trial->elements = n;
}

using Rules = Search_Step[4];

// The position in the table is the step type. feasible_rule also relies on the order when it swaps
// shapes through 3 - step_type, so the entries cannot be rearranged on their own.
const Rules kDirectionRules = {zarn::Feasible_Direction_Step_0, zarn::Feasible_Direction_Step_1,
                               zarn::Feasible_Direction_Step_2, zarn::Feasible_Direction_Step_3};
const Rules kPointRules = {zarn::Feasible_Point_Step_0, zarn::Feasible_Point_Step_1,
                           zarn::Feasible_Point_Step_2, zarn::Feasible_Point_Step_3};

// A line type (0, 1) asks whether the kind is line-searchable, an arc type
// (2, 3) whether it is arc-searchable; failing that, the other predicate
// with the rule of the other shape (0 -> 3, 1 -> 2, 2 -> 1, 3 -> 0).
Search_Step feasible_rule(const Rules &rules, int step_type, int kind) {
  if (step_type < 0 || step_type > 3) Error("Cannot determine searchtype.\n");
  const bool line = step_type <= 1;
  if (line ? MCP_Merit_Is_Linesearchable(kind) : MCP_Merit_Is_Arcsearchable(kind))
    return rules[step_type];
  if (line ? MCP_Merit_Is_Arcsearchable(kind) : MCP_Merit_Is_Linesearchable(kind))
    return rules[3 - step_type];
  // No return follows, so this relies on Error not coming back. It is reached when the kind is
  // neither line- nor arc-searchable.
  Error("Cannot determine searchtype.\n");
}

// Without a projection the line and the arc are the same straight step, so types 0 and 3 both give
// the one rule passed in. Types 1 and 2 are refused, and there is no fallback to the arc
// predicate.
Search_Step unprojected_rule(Search_Step rule, int step_type, int kind) {
  if ((step_type == 0 || step_type == 3) && MCP_Merit_Is_Linesearchable(kind)) return rule;
  Error("Cannot determine searchtype.\n");
}

// The pointers are borrowed from the caller for one search. t is both input (first step to try)
// and output; merit and evaluations are outputs.
struct Arguments {
  MCP *mcp;
  Evaluation *eval;
  DenseVector *x, *g, *d_or_p, *trial;
  double reference;
  double *merit, *t;
  int *evaluations;
  Search_Parameters *params;
};

// g is left out here because only a differentiable kind reads it; search checks it in that case.
// For trial the capacity counts, not the current length, since search sets the length itself.
void check(const zarn::Site &site, const Arguments &a) {
  ZARN_CHECK(a.mcp && a.eval && a.x && a.d_or_p && a.trial && a.merit && a.t && a.evaluations &&
                 a.params,
             "null argument");
  const int n = a.mcp->alg_size;
  ZARN_CHECK(a.x->elements == n && a.d_or_p->elements == n, "invalid argument");
  ZARN_CHECK(a.trial->max_elements >= n, "dest too small");
}

// Returns 1 with the accepted point in trial, its merit in *merit, its step in *t and its F in
// eval; take_trial in the NMS code depends on that F. On 0 these hold whatever the last attempt
// left, so the caller must not use them as a result.
int search(const zarn::Site &site, const Arguments &a, Search_Step rule, int kind,
           bool feasible) {
  MCP *mcp = a.mcp;
  Search_Parameters *p = a.params;
  p->step = rule;
  a.trial->elements = mcp->alg_size;
  *a.evaluations = 0;

  const bool differentiable = MCP_Merit_Is_Differentiable(kind) != 0;
  DenseVector *base = a.x;
  DenseVector *H = nullptr;
  if (differentiable) {
    ZARN_CHECK(a.g != nullptr, "null argument");
    ZARN_CHECK(a.g->elements == mcp->alg_size, "invalid argument");
    // Search_H and Search_Z are overwritten from here on, so x, g, d_or_p and trial must be other
    // vectors.
    H = CommonWorkspace_Search_H();
    if (feasible) {
      // x may lie outside the bounds, while the trial point of a feasible rule lies within them.
      // Measuring from P(x) keeps the initial infeasibility of x out of s.
      base = CommonWorkspace_Search_Z();
      DenseVector_Project(base, a.x, mcp->alg_l, mcp->alg_u);
    }
  }

  const double R = a.reference, sigma = p->sigma, minimum = p->stepsize_minimum;
  const int frequency = p->refine_frequency;
  double shrink = p->shrink_factor;
  double &t = *a.t;
  // A first step already below the minimum fails with zero evaluations and leaves *merit unset.
  if (t < minimum) return 0;
  for (int failures = 1;; ++failures) {
    // Each trial is rebuilt from x and d_or_p, not from the previous trial, so trial must not
    // share storage with either of them.
    rule(mcp, a.x, a.d_or_p, a.trial, a.t);
    ++*a.evaluations;
    if (MCP_Function(mcp, a.trial, a.eval)) {
      if (differentiable) {
        MCP_Merit_Function(mcp, kind, mcp->alg_l, mcp->alg_u, a.trial, a.eval, a.merit);
        DenseVector_Sub(H, a.trial, base);
        const double s = DenseVector_Inner(a.g, H);
        // trial - base already scales with the step, so the descent test has no factor t, while
        // the ascent test needs one. With R = 10 and sigma = 0.1, s = -2 asks for a merit below
        // 9.8; s = 3 at t = 0.5 asks for one below 9.5. A NaN merit fails either test and is
        // rejected.
        if (s <= 0.0 ? *a.merit < R + sigma * s : *a.merit < R - sigma * t * R) return 1;
      } else {
        int index = 0;
        MCP_Residual_Function(mcp, kind, 1, mcp->alg_l, mcp->alg_u, a.trial, a.eval, a.merit,
                              &index);
        if (*a.merit < (1.0 - sigma * t) * R) return 1;
      }
    }
    // A frequency below 1 never refines; the remainder would be undefined.
    if (frequency >= 1 && failures % frequency == 0) shrink *= shrink;
    // With t = 1, a shrink factor of 0.5 and a frequency of 2, the steps tried are 1, 0.5, 0.125,
    // 0.03125: the second failure squares the factor to 0.25 before it is applied. A step equal to
    // the minimum is still tried.
    const double previous = t;
    t *= shrink;
    if (t < minimum) return 0;
    // A step that no longer shrinks (shrink factor of 1 or more, a step
    // stuck at the smallest double with a minimum of 0) would loop forever.
    if (!(t < previous)) return 0;
  }
}

// A non-null rules table selects the feasible search with base P(x); a null one selects the
// unprojected rule with base x. The arguments are checked before the step type, so a null pointer
// is reported first.
int driver(const char *op, MCP *mcp, Evaluation *eval, int step_type, int kind, DenseVector *x,
           double reference, DenseVector *g, DenseVector *d_or_p, DenseVector *trial,
           double *merit, double *t, int *evaluations, Search_Parameters *params,
           const Rules *rules, Search_Step unprojected) {
  const zarn::Site site{"Search", op};
  const Arguments a{mcp, eval, x, g, d_or_p, trial, reference, merit, t, evaluations, params};
  check(site, a);
  if (rules) return search(site, a, feasible_rule(*rules, step_type, kind), kind, true);
  return search(site, a, unprojected_rule(unprojected, step_type, kind), kind, false);
}

}  // namespace

namespace zarn {

// Blends the two projected end points, so for t in [0, 1] the result stays within the bounds
// without a final projection.
void Feasible_Direction_Step_0(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t) {
  const double s = *t, r = 1.0 - s;
  elementwise(mcp, x, d, trial, [s, r](double xi, double di, double lo, double hi) {
    return r * project(xi, lo, hi) + s * project(xi - di, lo, hi);
  });
}

// Projects x before blending and the blend afterwards, but not x - d itself. For x within the
// bounds this is the same point as Feasible_Direction_Step_3, up to rounding.
void Feasible_Direction_Step_1(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t) {
  const double s = *t, r = 1.0 - s;
  elementwise(mcp, x, d, trial, [s, r](double xi, double di, double lo, double hi) {
    return project(r * project(xi, lo, hi) + s * (xi - di), lo, hi);
  });
}

void Feasible_Direction_Step_2(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t) {
  // trial serves as scratch for P(x - d) and is then blended with the raw x, which is read again
  // here and so must not be trial. The last projection is needed because x itself may be outside
  // the bounds.
  DenseVector_Sub(trial, x, d);
  DenseVector_Project(trial, trial, mcp->alg_l, mcp->alg_u);
  DenseVector_Combination(trial, x, 1.0 - *t, trial, *t);
  DenseVector_Project(trial, trial, mcp->alg_l, mcp->alg_u);
}

void Feasible_Direction_Step_3(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t) {
  // d is subtracted, which is why NMS_GradientStep can pass the gradient itself as the direction.
  DenseVector_Combination(trial, x, 1.0, d, -*t);
  DenseVector_Project(trial, trial, mcp->alg_l, mcp->alg_u);
}

// The four point rules differ once x or p is outside the bounds. For x = -2, p = 8, bounds [0, 5]
// and t = 0.5, rule 0 gives 0.5 * 0 + 0.5 * 5 = 2.5, rule 1 gives 4, rule 2 gives 1.5 and rule 3
// gives 3.
void Feasible_Point_Step_0(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t) {
  const double s = *t, r = 1.0 - s;
  elementwise(mcp, x, p, trial, [s, r](double xi, double pi, double lo, double hi) {
    return r * project(xi, lo, hi) + s * project(pi, lo, hi);
  });
}

void Feasible_Point_Step_1(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t) {
  const double s = *t, r = 1.0 - s;
  elementwise(mcp, x, p, trial, [s, r](double xi, double pi, double lo, double hi) {
    return project(r * project(xi, lo, hi) + s * pi, lo, hi);
  });
}

void Feasible_Point_Step_2(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t) {
  DenseVector_Project(trial, p, mcp->alg_l, mcp->alg_u);
  DenseVector_Combination(trial, x, 1.0 - *t, trial, *t);
  DenseVector_Project(trial, trial, mcp->alg_l, mcp->alg_u);
}

void Feasible_Point_Step_3(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t) {
  DenseVector_Combination(trial, x, 1.0 - *t, p, *t);
  DenseVector_Project(trial, trial, mcp->alg_l, mcp->alg_u);
}

void Direction_Step(MCP *, DenseVector *x, DenseVector *d, DenseVector *trial, double *t) {
  DenseVector_Combination(trial, x, 1.0, d, -*t);
}

// No projection takes place, so the trial point may leave the bounds; t = 1 gives p.
void Point_Step(MCP *, DenseVector *x, DenseVector *p, DenseVector *trial, double *t) {
  DenseVector_Combination(trial, x, 1.0 - *t, p, *t);
}

Search_Parameters search_parameters(SearchOwner owner) {
  struct Quadruple {
    ZarnOption sigma, minimum, shrink, refine;
  };
  // The rows are indexed by the numeric value of SearchOwner and must follow its order. They hold
  // option indices, not values, so every call reads the current settings.
  static const Quadruple kOptions[] = {
      {kZarn_nms_sigma, kZarn_nms_stepsize_minimum, kZarn_nms_shrink_factor,
       kZarn_nms_refine_frequency},
      {kZarn_gradient_sigma, kZarn_gradient_stepsize_minimum, kZarn_gradient_shrink_factor,
       kZarn_gradient_refine_frequency},
      {kZarn_crash_sigma, kZarn_crash_stepsize_minimum, kZarn_crash_shrink_factor,
       kZarn_crash_refine_frequency}};
  const Quadruple &q = kOptions[static_cast<int>(owner)];
  // The step rule stays null until search fills it in.
  return Search_Parameters{nullptr, zarn_double(q.sigma), zarn_double(q.minimum),
                           zarn_double(q.shrink), zarn_int(q.refine)};
}

int point_step_type(int word) {
  static const int kTypes[kSearchTypeCount] = {3, 0, 2, 1};
  if (word < 0 || word >= kSearchTypeCount) Error("Invalid search type.\n");
  return kTypes[word];
}

// Only types 3 and 0 come out, and the fallback in feasible_rule swaps just these two, so a search
// set up through this table never reaches direction rules 1 and 2.
int direction_step_type(int word) {
  static const int kTypes[kSearchTypeCount] = {3, 0, 3, 0};
  if (word < 0 || word >= kSearchTypeCount) Error("Invalid search type.\n");
  return kTypes[word];
}

// Words 0 and 2 share kind 1, and word 1 gives kind 0. NMS_PerformNMS keeps the result as the
// merit selector for the whole call.
int merit_kind(int word) {
  static const int kKinds[kMeritFunctionCount] = {1, 0, 1};
  if (word < 0 || word >= kMeritFunctionCount) Error("Invalid merit function.\n");
  return kKinds[word];
}

}  // namespace zarn

extern "C" {

// d_or_p is the target point here: the trial moves from x towards it as t grows to 1.
int Feasible_Point_Search(MCP *mcp, Evaluation *eval, int step_type, int kind, DenseVector *x,
                          double reference, DenseVector *g, DenseVector *d_or_p,
                          DenseVector *trial, double *merit, double *t, int *evaluations,
                          Search_Parameters *params) {
  return driver("Feasible_Point_Search", mcp, eval, step_type, kind, x, reference, g, d_or_p,
                trial, merit, t, evaluations, params, &kPointRules, nullptr);
}

int Feasible_Direction_Search(MCP *mcp, Evaluation *eval, int step_type, int kind,
                              DenseVector *x, double reference, DenseVector *g,
                              DenseVector *d_or_p, DenseVector *trial, double *merit, double *t,
                              int *evaluations, Search_Parameters *params) {
  return driver("Feasible_Direction_Search", mcp, eval, step_type, kind, x, reference, g, d_or_p,
                trial, merit, t, evaluations, params, &kDirectionRules, nullptr);
}

// Accepts only step types 0 and 3 with a line-searchable kind; other combinations end in Error
// before F is evaluated.
int Point_Search(MCP *mcp, Evaluation *eval, int step_type, int kind, DenseVector *x,
                 double reference, DenseVector *g, DenseVector *d_or_p, DenseVector *trial,
                 double *merit, double *t, int *evaluations, Search_Parameters *params) {
  return driver("Point_Search", mcp, eval, step_type, kind, x, reference, g, d_or_p, trial,
                merit, t, evaluations, params, nullptr, zarn::Point_Step);
}

int Direction_Search(MCP *mcp, Evaluation *eval, int step_type, int kind, DenseVector *x,
                     double reference, DenseVector *g, DenseVector *d_or_p, DenseVector *trial,
                     double *merit, double *t, int *evaluations, Search_Parameters *params) {
  return driver("Direction_Search", mcp, eval, step_type, kind, x, reference, g, d_or_p, trial,
                merit, t, evaluations, params, nullptr, zarn::Direction_Step);
}

}  // extern "C"
