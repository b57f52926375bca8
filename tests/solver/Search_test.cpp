// Searches: the ten step rules, the choice of rule, the step sequence and
// its refinement, the acceptance tests at their boundaries, undefined F at
// trial points, and the misuse sentences.
#include <cmath>
#include <functional>
#include <limits>

#include "solver/search_impl.hpp"
#include "solver_testing.hpp"

using namespace solver_test;

namespace {

class SearchTest : public SolverTest {};

// An infinite bound leaves v unchanged on its side, so free and one-sided variables need no
// special case.
double clamp(double v, double lo, double hi) { return std::fmin(std::fmax(v, lo), hi); }

// ---- step rules --------------------------------------------------------

// Bounds [0, 1], (-inf, 2], [-1, inf), free, [0, 10]; the start lies
// outside the first three, so P(x) differs from x wherever a rule could
// confuse them, and inside the last, where x - d and p leave the box.
const Vec kL = {0.0, -kInf, -1.0, -kInf, 0.0}, kU = {1.0, 2.0, kInf, kInf, 10.0};
// Componentwise, P(x) is (1, 2, -1, 0.5, 2) and x - d is (-0.5, 4, -2.5, -0.5, -4). In the last
// component x is feasible while x - d is not.
const Vec kX = {1.5, 3.0, -2.0, 0.5, 2.0};
// The rules subtract the direction, so a negative entry raises x: 3 - (-1) = 4 in the second
// component.
const Vec kD = {2.0, -1.0, 0.5, 1.0, 6.0};    // direction
const Vec kP = {-0.5, 1.0, 4.0, -3.0, 20.0};  // target

using Formula = std::function<double(double x, double v, double l, double u, double t)>;

// One call of a step rule, with the same trial point written as a formula for a single component.
// The flag decides whether kD or kP is handed to both the rule and the formula, so the two stay in
// step.
struct RuleCase {
  const char *name;
  void (*rule)(MCP *, DenseVector *, DenseVector *, DenseVector *, double *);
  bool direction;  // v is the direction d, else the target p
  double t;
  Formula expected;
};

double P(double v, double l, double u) { return clamp(v, l, u); }

// The first and last components together separate the four projected direction rules at t = 0.25.
// FD0 gives 0.75 and 1.5, FD1 0.625 and 0.5, FD2 1 and 1.5, FD3 1 and 0.5. The second component
// tells the unprojected rule from FD3: 3.25 against 2.
const RuleCase kRules[] = {
    {"FD0", zarn::Feasible_Direction_Step_0, true, 0.25,
     [](double x, double d, double l, double u, double t) {
       // Both ends are projected before mixing. A convex combination of two points of the box
       // stays in the box, so no outer projection is needed.
       return (1 - t) * P(x, l, u) + t * P(x - d, l, u);
     }},
    {"FD1", zarn::Feasible_Direction_Step_1, true, 0.25,
     [](double x, double d, double l, double u, double t) {
       // x - d enters unprojected and can pull the mix out of the box, hence the outer projection.
       // In the last component 0.75 * 2 + 0.25 * (-4) = 0.5.
       return P((1 - t) * P(x, l, u) + t * (x - d), l, u);
     }},
    {"FD2", zarn::Feasible_Direction_Step_2, true, 0.25,
     [](double x, double d, double l, double u, double t) {
       // The mirror image of FD1: here the start is left unprojected. In the first component 0.75
       // * 1.5 + 0.25 * 0 = 1.125, which the outer projection cuts to 1.
       return P((1 - t) * x + t * P(x - d, l, u), l, u);
     }},
    {"FD3", zarn::Feasible_Direction_Step_3, true, 0.25,
     [](double x, double d, double l, double u, double t) { return P(x - t * d, l, u); }},
    {"FD3 full step is the projected-gradient point", zarn::Feasible_Direction_Step_3, true, 1.0,
     [](double x, double d, double l, double u, double) { return P(x - d, l, u); }},
    {"FP0", zarn::Feasible_Point_Step_0, false, 0.25,
     [](double x, double p, double l, double u, double t) {
       // In the last component the target 20 is cut to 10 before mixing: 0.75 * 2 + 0.25 * 10 = 4.
       return (1 - t) * P(x, l, u) + t * P(p, l, u);
     }},
    {"FP0 at 0 is P(x)", zarn::Feasible_Point_Step_0, false, 0.0,
     [](double x, double, double l, double u, double) { return P(x, l, u); }},
    {"FP0 at 1 is P(p)", zarn::Feasible_Point_Step_0, false, 1.0,
     [](double, double p, double l, double u, double) { return P(p, l, u); }},
    {"FP1", zarn::Feasible_Point_Step_1, false, 0.25,
     [](double x, double p, double l, double u, double t) {
       // The raw target is mixed in, so the last component gives 0.75 * 2 + 0.25 * 20 = 6.5 where
       // FP0 gives 4.
       return P((1 - t) * P(x, l, u) + t * p, l, u);
     }},
    {"FP2", zarn::Feasible_Point_Step_2, false, 0.25,
     [](double x, double p, double l, double u, double t) {
       // The last component agrees with FP0 at 4, so the first has to separate them: 1 here
       // against 0.75 there.
       return P((1 - t) * x + t * P(p, l, u), l, u);
     }},
    {"FP3", zarn::Feasible_Point_Step_3, false, 0.25,
     [](double x, double p, double l, double u, double t) {
       // Nothing is projected until the end. The unprojected point rule differs from this by the
       // outer P alone: 2.5 against 2 in the second component.
       return P((1 - t) * x + t * p, l, u);
     }},
    {"direction", zarn::Direction_Step, true, 0.25,
     [](double x, double d, double, double, double t) { return x - t * d; }},
    {"point", zarn::Point_Step, false, 0.25,
     [](double x, double p, double, double, double t) { return (1 - t) * x + t * p; }},
};

// Evaluates a case's formula over the shared data. It serves both the comparison with the rules
// and the check that the data can tell the rules apart.
Vec expected_trial(const RuleCase &c) {
  Vec e(kX.size());
  for (size_t i = 0; i < kX.size(); ++i)
    e[i] = c.expected(kX[i], c.direction ? kD[i] : kP[i], kL[i], kU[i], c.t);
  return e;
}

TEST_F(SearchTest, StepRulesFormTheirTrialPoints) {
  // The expected points depend on the bounds alone, so a constant F is enough here.
  Problem pb(linear_host(Dense(5, Vec(5, 0.0)), Vec(5, 1.0), kL, kU));
  DV x = vec(kX), d = vec(kD), p = vec(kP), trial(DenseVector_Create(5));
  for (const auto &c : kRules) {
    SCOPED_TRACE(c.name);
    double t = c.t;
    DenseVector_Zeros(trial, 1);  // the rule sets the length
    c.rule(pb.mcp, x, c.direction ? d.get() : p.get(), trial, &t);
    // The step length is passed by pointer, yet a rule must leave it as it was.
    EXPECT_EQ(t, c.t);
    // Exact comparison is sound because the finite data are multiples of 0.5 and t is 0, 0.25 or
    // 1, so these sums and products are exact in double.
    EXPECT_EQ(values(trial), expected_trial(c));
  }
  // The input vectors are shared by the whole table. A rule that wrote to one of them would also
  // distort the cases after it.
  EXPECT_EQ(values(x), kX);
  EXPECT_EQ(values(d), kD);
  EXPECT_EQ(values(p), kP);
}

// The data must tell the rules of a family apart, or the table above could
// not catch one rule standing in for another.
TEST(SearchData, RulesOfAFamilyDisagreeOnTheData) {
  // Pairs are compared within the same kind of v and at t = 0.25. The full-step and end-point rows
  // are left out, because they repeat a rule already in the table at another t.
  for (const auto &a : kRules)
    for (const auto &b : kRules)
      if (&a != &b && a.direction == b.direction && a.t == b.t && a.t == 0.25) {
        EXPECT_NE(expected_trial(a), expected_trial(b)) << a.name << " vs " << b.name;
      }
}

// ---- choice of the rule --------------------------------------------------

using Driver = int (*)(MCP *, Evaluation *, int, int, DenseVector *, double, DenseVector *,
                       DenseVector *, DenseVector *, double *, double *, int *,
                       Search_Parameters *);

// A driver and step type, with the rule the driver is expected to leave in the step field of the
// parameters.
struct ChoiceCase {
  const char *name;
  Driver driver;
  int type;
  Search_Step rule;
};

// The projected drivers map types 0 to 3 onto their four rules. The unprojected ones have a single
// rule, reached by both 0 and 3; MisuseEndsTheProcess covers type 1 for points and type 2 for
// directions.
const ChoiceCase kChoices[] = {
    {"point 0", Feasible_Point_Search, 0, zarn::Feasible_Point_Step_0},
    {"point 1", Feasible_Point_Search, 1, zarn::Feasible_Point_Step_1},
    {"point 2", Feasible_Point_Search, 2, zarn::Feasible_Point_Step_2},
    {"point 3", Feasible_Point_Search, 3, zarn::Feasible_Point_Step_3},
    {"direction 0", Feasible_Direction_Search, 0, zarn::Feasible_Direction_Step_0},
    {"direction 1", Feasible_Direction_Search, 1, zarn::Feasible_Direction_Step_1},
    {"direction 2", Feasible_Direction_Search, 2, zarn::Feasible_Direction_Step_2},
    {"direction 3", Feasible_Direction_Search, 3, zarn::Feasible_Direction_Step_3},
    {"unprojected point 0", Point_Search, 0, zarn::Point_Step},
    {"unprojected point 3", Point_Search, 3, zarn::Point_Step},
    {"unprojected direction 0", Direction_Search, 0, zarn::Direction_Step},
    {"unprojected direction 3", Direction_Search, 3, zarn::Direction_Step},
};

// One variable, free, F(x) = x + 1; from 0 every driver's trial point is t
// (towards p = 1, or along d = -1).
struct Line {
  Problem pb{linear_host({{1.0}}, {1.0})};
  // The zero gradient makes the predicted change s zero, so the Fischer-Burmeister test compares
  // the merit with the reference alone.
  DV x = vec({0.0}), g = vec({0.0}), d = vec({-1.0}), p = vec({1.0}), trial{DenseVector_Create(1)};
  // In order: the rule, sigma, the minimum step, the shrink factor and the refine frequency. The
  // rule starts null because the driver fills it in.
  Search_Parameters params{nullptr, 1e-4, 0.05, 0.8, 3};
  // No search here can compute a merit of -1, so finding it afterwards shows that no merit was
  // written. t goes in as the first step to try and comes back as the step the search ended on.
  double merit = -1.0, t = 1.0;
  int evaluations = -1;

  // Kind 0 is the normal map and 1 is Fischer-Burmeister. Direction drivers receive d and the
  // others p, which lead to the same trial points. Results stay in the struct, so each search that
  // checks them starts from a fresh Line.
  int run(Driver driver, int type, int kind, double reference) {
    const bool direction = driver == Feasible_Direction_Search || driver == Direction_Search;
    return driver(pb.mcp, pb.eval, type, kind, x, reference, g, direction ? d.get() : p.get(),
                  trial, &merit, &t, &evaluations, &params);
  }
  // Since x is 0 and the trial point equals t, the recorded evaluation points are the step lengths
  // themselves.
  Vec steps() const {
    Vec s;
    for (const auto &pt : pb.points) s.push_back(pt[0]);
    return s;
  }
};

TEST_F(SearchTest, StepTypeSelectsTheRuleOfTheFamily) {
  for (const auto &c : kChoices)
    for (int kind : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (kind ? ", Fischer-Burmeister" : ", normal map"));
      Line line;
      // At the full step F is 2, so the residual is 2 and the merit 0.5 * 2 * 2 = 2. Both lie far
      // below 100, and the first trial is accepted.
      EXPECT_EQ(line.run(c.driver, c.type, kind, 100.0), 1);
      EXPECT_EQ(line.params.step, c.rule);
      EXPECT_EQ(line.evaluations, 1);
      EXPECT_EQ(line.t, 1.0);
      EXPECT_EQ(values(line.trial), Vec{1.0});
    }
}

// ---- step sequence -------------------------------------------------------

struct SequenceCase {
  const char *name;
  int refine_frequency;
  Vec steps;  // every step tried, from 1 down to the last above 0.05
};

const SequenceCase kSequences[] = {
    {"squared at every third failure", 3,
     {1, 0.8, 0.64, 0.4096, 0.262144, 0.16777216, 0.068719476736}},
    {"squared at every failure", 1, {1, 0.64, 0.262144}},
    {"frequency 0 never squares", 0,
     {1, 0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.2097152, 0.16777216, 0.134217728,
      0.1073741824, 0.08589934592, 0.068719476736, 0.0549755813888}},
    {"a negative frequency never squares", -3,
     {1, 0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.2097152, 0.16777216, 0.134217728,
      0.1073741824, 0.08589934592, 0.068719476736, 0.0549755813888}},
};

const Driver kDrivers[] = {Feasible_Point_Search, Feasible_Direction_Search, Point_Search,
                           Direction_Search};

// A reference of 0 rejects every trial: the search walks the whole step
// sequence, one evaluation per step, and fails below the minimum.
TEST_F(SearchTest, AlwaysRejectingMeritWalksTheStepSequence) {
  for (const auto &c : kSequences)
    for (Driver driver : kDrivers)
      for (int kind : {0, 1}) {
        SCOPED_TRACE(c.name);
        Line line;
        line.params.refine_frequency = c.refine_frequency;
        // On these steps F = t + 1 stays positive, so neither the residual nor the merit can fall
        // below a reference of 0.
        EXPECT_EQ(line.run(driver, 0, kind, 0.0), 0);
        const Vec steps = line.steps();
        ASSERT_EQ(steps.size(), c.steps.size());
        // The steps are running products of rounded factors, so they can differ from the decimal
        // values in the last bits.
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.steps[i], 1e-14);
        EXPECT_EQ(line.evaluations, static_cast<int>(c.steps.size()));
        EXPECT_EQ(line.pb.function_calls(), line.evaluations);
        // Trial points need F alone; a search must not spend Jacobian evaluations.
        EXPECT_EQ(line.pb.jacobian_calls(), 0);
        // t has already been shrunk to the step that was refused, so after a failure it no longer
        // matches the trial vector.
        EXPECT_LT(line.t, 0.05);
        // the last trial point and its merit are left behind
        const double last = c.steps.back();
        const double at = line.trial->array[0];
        EXPECT_NEAR(at, last, 1e-14);
        EXPECT_DOUBLE_EQ(line.merit, kind ? 0.5 * (at + 1) * (at + 1) : at + 1);
      }
}

TEST_F(SearchTest, FirstStepBelowTheMinimumFailsWithoutEvaluating) {
  for (Driver driver : kDrivers) {
    Line line;
    line.t = 0.8;
    // The reference of 100 would accept a trial, so the failure can come only from 0.8 being below
    // the minimum. The count is still set to 0, while t and the merit keep their old values.
    line.params.stepsize_minimum = 1.0;
    EXPECT_EQ(line.run(driver, 0, 1, 100.0), 0);
    EXPECT_EQ(line.evaluations, 0);
    EXPECT_EQ(line.pb.function_calls(), 0);
    EXPECT_EQ(line.t, 0.8);
    EXPECT_EQ(line.merit, -1.0);
  }
}

// A shrink factor that does not shrink would retry the same step forever.
TEST_F(SearchTest, ShrinkFactorOfOneFailsAfterOneTrial) {
  for (double shrink : {1.0, 1.5}) {
    Line line;
    line.params.shrink_factor = shrink;
    // With a minimum of 0 the lower limit can no longer end the loop, which leaves the check that
    // the step really became smaller.
    line.params.stepsize_minimum = 0.0;
    EXPECT_EQ(line.run(Point_Search, 0, 0, 0.0), 0);
    EXPECT_EQ(line.evaluations, 1);
  }
  Line line;  // a minimum of 0: the step runs down to the smallest double
  line.params.stepsize_minimum = 0.0;
  line.params.shrink_factor = 0.5;
  line.params.refine_frequency = 0;
  EXPECT_EQ(line.run(Point_Search, 0, 0, 0.0), 0);
  // Halving 2^-1074 rounds to 0, and 0 is not below a minimum of 0, so it is tried as well: 1075
  // powers of two and one zero.
  EXPECT_EQ(line.evaluations, 1076);  // 2^0 .. 2^-1074 and 0, which no longer shrinks
}

TEST_F(SearchTest, UndefinedFShrinksLikeARejection) {
  Line line;
  // The full step lands at 1, where F is undefined, and the shrunk step at 0.8, where it is
  // defined. The failed evaluation still counts, which makes two.
  line.pb.host.errors = [](const Vec &x) { return x[0] > 0.9 ? 1 : 0; };
  EXPECT_EQ(line.run(Point_Search, 0, 0, 100.0), 1);
  EXPECT_EQ(line.evaluations, 2);
  EXPECT_EQ(line.t, 0.8);
  EXPECT_EQ(values(line.trial), Vec{0.8});
  EXPECT_DOUBLE_EQ(line.merit, 1.8);

  Line never;  // undefined everywhere: the full sequence, no merit computed
  never.pb.host.errors = [](const Vec &) { return 1; };
  EXPECT_EQ(never.run(Feasible_Point_Search, 0, 1, 100.0), 0);
  // The same seven steps as in the sequence for frequency 3: an undefined F advances the
  // refinement just as a rejection does.
  EXPECT_EQ(never.evaluations, 7);
  EXPECT_EQ(never.merit, -1.0);
}

// ---- acceptance tests ----------------------------------------------------

// One trial (the minimum stops the search after it) with sigma 0.5 and a
// full step to 1 on F(x) = x: merit 0.5 for the Fischer-Burmeister kind
// (a free component's residual is F), residual 1 for the normal map.
struct AcceptCase {
  // The upper bound is infinite throughout and the target is 1. An infinite lower bound makes the
  // variable free, and a lower bound of 0 with start -1 puts x outside the box.
  const char *name;
  Driver driver;
  int kind;
  double lower, start, gradient, reference;
  bool accepted;
};

// These are the next doubles above the boundary values, so paired rows show that the acceptance
// test is strict: equality is rejected and the smallest possible excess is accepted.
const double kAbove1 = std::nextafter(1.0, 2.0), kAbove2 = std::nextafter(2.0, 3.0),
             kAboveHalf = std::nextafter(0.5, 1.0);
// Lower bound 0, start -1: P(x) = 0, trial 1; phi(1, 1) = sqrt(2) - 2.
const double kFB11 = 0.5 * (std::sqrt(2.0) - 2.0) * (std::sqrt(2.0) - 2.0);

// With sigma 0.5 and t = 1, descent has s = -1 and bound R - 0.5, which for R = 1 equals the merit
// 0.5. Ascent has bound R - 0.5 R, again 0.5 for R = 1. The residual test has 0.5 R, which for R =
// 2 equals the residual 1. The rows built on kFB11 keep a margin of 1e-9 because the square root
// is rounded.
const AcceptCase kAccept[] = {
    {"descent: merit equal to R + sigma s is rejected", Point_Search, 1, -kInf, 0, -1, 1.0, false},
    {"descent: just below is accepted", Point_Search, 1, -kInf, 0, -1, kAbove1, true},
    {"s = 0 uses the descent test", Point_Search, 1, -kInf, 0, 0, 0.5, false},
    {"s = 0 just below", Point_Search, 1, -kInf, 0, 0, kAboveHalf, true},
    {"ascent: R - sigma t R is the bound", Point_Search, 1, -kInf, 0, 1, 1.0, false},
    {"ascent: just below", Point_Search, 1, -kInf, 0, 1, kAbove1, true},
    {"residual: (1 - sigma t) R is the bound", Point_Search, 0, -kInf, 0, 0, 2.0, false},
    {"residual: just below", Point_Search, 0, -kInf, 0, 0, kAbove2, true},
    // s is measured from P(x) = 0 (s = -1), not from x = -1 (s = -2)
    {"feasible: s from P(x), inside", Feasible_Point_Search, 1, 0, -1, -1, kFB11 + 0.5 + 1e-9,
     true},
    {"feasible: s from P(x), outside", Feasible_Point_Search, 1, 0, -1, -1, kFB11 + 0.5 - 1e-9,
     false},
    // the unprojected driver measures from x itself
    {"unprojected: s from x, inside", Point_Search, 1, 0, -1, -1, kFB11 + 1.0 + 1e-9, true},
    {"unprojected: s from x, outside", Point_Search, 1, 0, -1, -1, kFB11 + 1.0 - 1e-9, false},
};

TEST_F(SearchTest, AcceptanceBoundaries) {
  for (const auto &c : kAccept) {
    SCOPED_TRACE(c.name);
    Problem pb(linear_host({{1.0}}, {0.0}, {c.lower}, {kInf}));
    DV x = vec({c.start}), g = vec({c.gradient}), p = vec({1.0}), trial(DenseVector_Create(1));
    // After a rejection the next step would be 0.8, below the minimum of 0.9, so exactly one trial
    // is made whatever the outcome.
    Search_Parameters params{nullptr, 0.5, 0.9, 0.8, 3};
    double merit = 0.0, t = 1.0;
    int evaluations = 0;
    const int type = c.driver == Feasible_Point_Search ? 3 : 0;
    EXPECT_EQ(c.driver(pb.mcp, pb.eval, type, c.kind, x, c.reference, g, p, trial, &merit, &t,
                       &evaluations, &params),
              c.accepted ? 1 : 0);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(values(trial), Vec{1.0});
  }
}

// A real descent: the projected-gradient step from a point of a 2 x 2
// problem lowers the Fischer-Burmeister merit, and the reported merit is
// the merit at the accepted point.
TEST_F(SearchTest, ProjectedGradientStepDescends) {
  // At (1, 1) F is (4, 6) with both variables above their lower bounds, so the start is no
  // solution and there is merit to lose.
  Problem pb(linear_host({{4, 1}, {1, 3}}, {-1, 2}, {0, 0}, {kInf, kInf}));
  DV x = vec({1.0, 1.0}), g(DenseVector_Create(2)), trial(DenseVector_Create(2));
  // The gradient of the merit needs the Jacobian at x, so it has to be evaluated into pb.eval
  // before MCP_DMerit_Function reads it.
  pb.jacobian(x);
  double m0 = 0.0;
  MCP_DMerit_Function(pb.mcp, 1, pb.mcp->alg_l, pb.mcp->alg_u, x, pb.eval, &m0, g);
  Search_Parameters params = zarn::search_parameters(zarn::SearchOwner::kGradient);
  double merit = 0.0, t = 1.0;
  int evaluations = 0;
  // g is passed twice, as the gradient in the acceptance test and as the direction. Type 3 then
  // tries P(x - t g), the projected-gradient path.
  ASSERT_EQ(Feasible_Direction_Search(pb.mcp, pb.eval, 3, 1, x, m0, g, g, trial, &merit, &t,
                                      &evaluations, &params),
            1);
  EXPECT_LT(merit, m0);
  EXPECT_GE(evaluations, 1);
  EXPECT_EQ(pb.function_calls(), evaluations);
  // Recomputing the merit at the trial point catches a search that reports the value of an earlier
  // trial.
  EXPECT_DOUBLE_EQ(pb.merit(1, trial), merit);
  // The rule projects its result, so the accepted point has to respect the lower bounds of 0.
  for (int i = 0; i < 2; ++i) EXPECT_GE(trial->array[i], 0.0);
}

// ---- callers' parameters and step types -----------------------------------

TEST_F(SearchTest, CallersParametersComeFromTheirOptions) {
  // One caller of the searches, with the four option rows its parameters must come from.
  struct Row {
    zarn::SearchOwner owner;
    zarn::ZarnOption sigma, minimum, shrink, refine;
  };
  const Row rows[] = {
      {zarn::SearchOwner::kStabilisation, zarn::kZarn_nms_sigma, zarn::kZarn_nms_stepsize_minimum,
       zarn::kZarn_nms_shrink_factor, zarn::kZarn_nms_refine_frequency},
      {zarn::SearchOwner::kGradient, zarn::kZarn_gradient_sigma,
       zarn::kZarn_gradient_stepsize_minimum, zarn::kZarn_gradient_shrink_factor,
       zarn::kZarn_gradient_refine_frequency},
      {zarn::SearchOwner::kCrash, zarn::kZarn_crash_sigma, zarn::kZarn_crash_stepsize_minimum,
       zarn::kZarn_crash_shrink_factor, zarn::kZarn_crash_refine_frequency}};
  for (const auto &r : rows) {
    // Four different numbers, so two fields swapped in search_parameters would show. The refine
    // frequency is an integer row and goes into ivalue, the others into value.
    zarn_options[r.sigma].value = 0.125;
    zarn_options[r.minimum].value = 0.25;
    zarn_options[r.shrink].value = 0.5;
    zarn_options[r.refine].ivalue = 7;
    const Search_Parameters p = zarn::search_parameters(r.owner);
    // The rule is not an option; the driver chooses it from the step type.
    EXPECT_EQ(p.step, nullptr);
    EXPECT_EQ(p.sigma, 0.125);
    EXPECT_EQ(p.stepsize_minimum, 0.25);
    EXPECT_EQ(p.shrink_factor, 0.5);
    EXPECT_EQ(p.refine_frequency, 7);
    // Without this reset the numbers would stay in the rows of this owner, and a later owner that
    // read them by mistake would still pass.
    Zarn_DefaultOptions();
  }
  const Search_Parameters nms = zarn::search_parameters(zarn::SearchOwner::kStabilisation);
  EXPECT_EQ(nms.sigma, 1e-4);
  EXPECT_EQ(nms.stepsize_minimum, 1e-8);
  EXPECT_EQ(nms.shrink_factor, 0.8);
  EXPECT_EQ(nms.refine_frequency, 3);
}

TEST(SearchTypes, WordsTranslateToStepTypes) {
  using namespace zarn;
  const int words[] = {kSearchType_arc, kSearchType_line, kSearchType_parc, kSearchType_pline};
  // Points keep four distinct types, while directions collapse to two: parc shares 3 with arc, and
  // pline shares 0 with line.
  const int point[] = {3, 0, 2, 1}, direction[] = {3, 0, 3, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(point_step_type(words[i]), point[i]);
    EXPECT_EQ(direction_step_type(words[i]), direction[i]);
  }
}

// ---- misuse ----------------------------------------------------------------

TEST_F(SearchTest, MisuseEndsTheProcess) {
  Line line;
  Search_Parameters *params = &line.params;
  // Passes a reference of 1; the rows below go wrong through their step type or merit kind, not
  // through the data.
  auto call = [&](Driver driver, int type, int kind) { line.run(driver, type, kind, 1.0); };
  EXPECT_ZARN_SENTENCE(call(Point_Search, 1, 1), "Cannot determine searchtype.\n");
  EXPECT_ZARN_SENTENCE(call(Direction_Search, 2, 0), "Cannot determine searchtype.\n");
  EXPECT_ZARN_SENTENCE(call(Feasible_Point_Search, 4, 1), "Cannot determine searchtype.\n");
  EXPECT_ZARN_SENTENCE(call(Feasible_Direction_Search, -1, 1), "Cannot determine searchtype.\n");
  // Step type 0 is valid here, so the complaint must come from the merit kind.
  EXPECT_ZARN_SENTENCE(call(Feasible_Point_Search, 0, 3), "Invalid merit function.\n");
  EXPECT_ZARN_SENTENCE(zarn::point_step_type(4), "Invalid search type.\n");
  EXPECT_ZARN_SENTENCE(zarn::direction_step_type(-1), "Invalid search type.\n");
  // Called directly because Line::run has no way to leave out an argument. The expected error
  // names the driver that was called, not a shared helper.
  EXPECT_ZARN_ERROR(Point_Search(line.pb.mcp, line.pb.eval, 0, 0, line.x, 1.0, line.g, line.p,
                                 line.trial, &line.merit, &line.t, &line.evaluations, nullptr),
                    "Search", "Point_Search", "null argument");
  EXPECT_ZARN_ERROR(Feasible_Point_Search(line.pb.mcp, line.pb.eval, 0, 1, line.x, 1.0, nullptr,
                                          line.p, line.trial, &line.merit, &line.t,
                                          &line.evaluations, params),
                    "Search", "Feasible_Point_Search", "null argument");
  // Two entries for a one-variable problem: a length mismatch is reported as an invalid argument,
  // distinct from a null one.
  DV wrong = vec({1.0, 2.0});
  EXPECT_ZARN_ERROR(Direction_Search(line.pb.mcp, line.pb.eval, 0, 0, line.x, 1.0, line.g, wrong,
                                     line.trial, &line.merit, &line.t, &line.evaluations, params),
                    "Search", "Direction_Search", "invalid argument");
}

}  // namespace
