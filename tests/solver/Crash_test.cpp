// Crash phase: the classifications, the Newton step with its perturbation
// rule, the projected Newton and normal-map crashes with their log and
// their stopping rules, Perturb, the dispatch of Crash and its misuse.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "solver/crash_impl.hpp"
#include "solver_testing.hpp"

using namespace solver_test;

namespace {

// Fixture for the tests that touch the workspace pool or the global options. The CrashClasses
// tests do without it because their functions depend on nothing but their arguments.
class CrashTest : public SolverTest {
 protected:
  void TearDown() override {
    // every call gave back its reference to the pool
    EXPECT_EQ(commonWorkspace, nullptr);
    SolverTest::TearDown();
  }
};

// Builds an expected log line with printf conversions, so widths and exponents match the log
// character by character. Text beyond 511 characters would be cut off by vsnprintf.
std::string format(const char *f, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buffer, sizeof buffer, f, ap);
  va_end(ap);
  return buffer;
}

const std::string kBanner =
    "\nCrash Log\nmajor  func  diff  size  residual    step       prox   (label)\n";

// ---- classifications --------------------------------------------------------

struct ClassCase {
  const char *name;
  double x, l, u, F;
  // True when the component belongs to the Newton block: strictly between its bounds, or at or
  // beyond a bound with F driving it back inside. A fixed variable is not free whatever the sign
  // of F.
  bool free;
  // 0 is inside, -1 and 1 are at the lower and upper bound and staying there, -2 and 2 are at or
  // beyond that bound and pushed inside. For a fixed variable the sign of F alone decides: F = -2
  // gives -2 and F = 2 gives -1, though neither is free.
  int position;
};

const ClassCase kClasses[] = {
    {"inside, F = 0", 0.5, 0, 1, 0.0, true, 0},
    {"inside, F > 0", 0.5, 0, 1, 3.0, true, 0},
    {"free variable", 7.0, -kInf, kInf, -2.0, true, 0},
    {"at lower, F > 0", 0.0, 0, 1, 2.0, false, -1},
    {"at lower, F = 0", 0.0, 0, 1, 0.0, false, -1},
    {"at lower, F < 0: pushed inside", 0.0, 0, 1, -2.0, true, -2},
    {"below lower, F < 0", -1.0, 0, 1, -2.0, true, -2},
    {"at upper, F < 0", 1.0, 0, 1, -2.0, false, 1},
    {"at upper, F = 0", 1.0, 0, 1, 0.0, false, 1},
    {"at upper, F > 0: pushed inside", 1.0, 0, 1, 2.0, true, 2},
    {"above upper, F > 0", 3.0, 0, 1, 2.0, true, 2},
    {"fixed, F < 0", 1.0, 1, 1, -2.0, false, -2},
    {"fixed, F > 0", 1.0, 1, 1, 2.0, false, -1},
};

TEST(CrashClasses, FreeComponentsAndPositionClasses) {
  for (const auto &c : kClasses) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zarn::crash_free(c.x, c.l, c.u, c.F), c.free);
    EXPECT_EQ(zarn::crash_position(c.x, c.l, c.u, c.F), c.position);
  }
}

TEST(CrashClasses, SmallChangeThreshold) {
  // Pairs of dimension and threshold, which fit min(10, n / 5) in integer division: 4 gives 0, 49
  // gives 9, and from 50 on the cap of 10 holds.
  const int cases[][2] = {{1, 0}, {4, 0}, {5, 1}, {30, 6}, {49, 9}, {50, 10}, {1000, 10}};
  for (const auto &c : cases) EXPECT_EQ(zarn::crash_small_change(c[0]), c[1]) << c[0];
}

// ---- Newton step ------------------------------------------------------------

// x = (0.5, 0, 0) in [0, inf)^3 with F = (1, 2, -1): component 1 inside, 2
// at its bound with F outward, 3 pushed inside. The block {1, 3} of J is
// [[2, 1], [0, 1]], so d = (1, 0, -1); projected, d_2 = (J d)_2 = 3 - 1.
TEST_F(CrashTest, NewtonStepSolvesTheFreeBlock) {
  // Row by row F = M x + q is 2 * 0.5 + 0 = 1, 3 * 0.5 + 0.5 = 2 and 0 - 1 = -1, which puts one
  // component in each of the three situations.
  Problem pb(linear_host({{2, 0, 1}, {3, 5, 1}, {0, 0, 1}}, {0, 0.5, -1}, {0, 0, 0}, {}));
  DV x = vec({0.5, 0, 0}), d(DenseVector_Create(3));
  // The step reads F and the Jacobian from pb.eval, so they must be filled for this x beforehand.
  // Both passes of the loop share this one evaluation.
  pb.jacobian(x);
  for (int project : {0, 1}) {
    SCOPED_TRACE(project);
    SolveInfo info{};
    int block = -1;
    EXPECT_EQ(zarn::Crash_Newton_Step(pb.mcp, &info, x, pb.eval, 1.0, project, d, &block), 0);
    EXPECT_EQ(block, 2);
    // Vector 1 maps each component to its 1-based place in the block, with 0 for a component left
    // out; vector 2 is the inverse list, from block place to component.
    EXPECT_EQ(values(CommonWorkspace_IDenseVector(1)), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(values(CommonWorkspace_IDenseVector(2)), (std::vector<int>{1, 3}));
    // The direction solves J d = F, without a minus sign, so the new point is x - d: here 2 * 1 +
    // 1 * (-1) = 1 = F1 and d3 = -1 = F3. Projection changes just the entry outside the block,
    // from 0 to 2.
    EXPECT_EQ(values(d), project ? (Vec{1, 2, -1}) : (Vec{1, 0, -1}));
    EXPECT_EQ(zarn_options[zarn::kZarn_proximal_perturbation].value, 0.0);
  }
  EXPECT_EQ(pb.jacobian_calls(), 1);  // the step evaluates nothing
}

struct PerturbCase {
  const char *name;
  Dense J;
  Vec q, l;
  // Perturbation before the step; it is added to the diagonal of the block. With J = -0.5 and p0 =
  // 0.5 the entry becomes 0, so the first factorisation is singular and the value has to grow.
  double p0;
  // A perturbation raised above this makes the step give up with code 1, but the raised value
  // stays: 0.5 grows to 5, which exceeds a maximum of 1, and 5 is what remains.
  double maximum = 1e6;
  // With a limit of 0 the step gives up before any raise, so the perturbation is still 0.5
  // afterwards.
  int attempt_limit = 10;
  int code;
  // From zero the first value is 0.01 r capped at 10: r = sqrt(5) gives about 0.022, while q =
  // (1e4, 2e4) would give about 224 and gets 10. Later values take the larger of ten times the old
  // one and the residual's share, so 0.5 with r = 1e3 gives max(5, 10) = 10.
  double p;  // proximal_perturbation afterwards
};

// x = 0, so F = q; every component is free but in the empty-block row.
const PerturbCase kPerturb[] = {
    {"singular at 0: the first perturbation scales with the residual",
     {{1, 1}, {1, 1}}, {1, 2}, {-kInf, -kInf}, 0.0, 1e6, 10, 0, 0.01 * std::sqrt(5.0)},
    {"the first perturbation is capped", {{1, 1}, {1, 1}}, {1e4, 2e4}, {-kInf, -kInf}, 0.0, 1e6,
     10, 0, 10.0},
    {"a later perturbation grows tenfold", {{-0.5}}, {1}, {-kInf}, 0.5, 1e6, 10, 0, 5.0},
    {"or to the residual's share when larger", {{-0.5}}, {1e3}, {-kInf}, 0.5, 1e6, 10, 0, 10.0},
    {"above the maximum it gives up, keeping the value", {{-0.5}}, {1}, {-kInf}, 0.5, 1.0, 10, 1,
     5.0},
    {"past the attempt limit it gives up", {{-0.5}}, {1}, {-kInf}, 0.5, 1e6, 0, 1, 0.5},
    {"nonsingular: no perturbation", {{2, 1}, {1, 2}}, {1, 2}, {-kInf, -kInf}, 0.0, 1e6, 10, 0,
     0.0},
    {"every component at its bound pointing out: empty block", {{1, 0}, {0, 1}}, {1, 2}, {0, 0},
     0.0, 1e6, 10, 4, 0.0},
};

TEST_F(CrashTest, NewtonStepRaisesThePerturbation) {
  for (const auto &c : kPerturb) {
    SCOPED_TRACE(c.name);
    Problem pb(linear_host(c.J, c.q, c.l));
    DV x = vec(Vec(c.q.size(), 0.0)), d(DenseVector_Create(2));
    pb.jacobian(x);
    zarn_options[zarn::kZarn_proximal_perturbation].value = c.p0;
    zarn_options[zarn::kZarn_crash_proximal_maximum].value = c.maximum;
    common_options[zarn::kCommon_crash_minor_iteration_limit].ivalue = c.attempt_limit;
    const double r = pb.residual(1, x);
    SolveInfo info{};
    int block = -7;
    EXPECT_EQ(zarn::Crash_Newton_Step(pb.mcp, &info, x, pb.eval, r, 0, d, &block), c.code);
    EXPECT_DOUBLE_EQ(zarn_options[zarn::kZarn_proximal_perturbation].value, c.p);
    // An empty block returns code 4 before the size is written, so the starting mark -7 survives.
    // Elsewhere all components are free and the block has the full dimension, even when the step
    // gives up.
    EXPECT_EQ(block, c.code == 4 ? -7 : static_cast<int>(c.q.size()));
    EXPECT_EQ(info.generated_output, 0);  // generate_output 0: nothing printed
    EXPECT_FALSE(contains(sink.status(), "Crash:"));
    Zarn_DefaultOptions();
    Options_Default(options());
  }
}

// A raised perturbation no larger than the last one gives the same singular
// block again: the step gives up after that one failure instead of
// refactorising the same block up to crash_minor_iteration_limit times.
TEST_F(CrashTest, PerturbationThatCannotGrowIsNotRetried) {
  struct Case {
    const char *name;
    Dense J;
    double p0;
    zarn::ZarnOption factor;
    double value;
  };
  const Case cases[] = {
      {"merit factor 0: the first perturbation is 0", {{1, 1}, {1, 1}}, 0.0,
       zarn::kZarn_crash_proximal_merit_factor, 0.0},
      {"initial maximum 0: the first perturbation is 0", {{1, 1}, {1, 1}}, 0.0,
       zarn::kZarn_crash_proximal_initial_maximum, 0.0},
      {"increase factor 1: the perturbation stays", {{-0.5}}, 0.5,
       zarn::kZarn_crash_proximal_increase_factor, 1.0},
      {"increase factor NaN", {{-0.5}}, 0.5, zarn::kZarn_crash_proximal_increase_factor, NAN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Vec q(c.J.size(), 1.0);
    Problem pb(linear_host(c.J, q));
    DV x = vec(Vec(q.size(), 0.0)), d(DenseVector_Create(2));
    pb.jacobian(x);
    zarn_options[zarn::kZarn_proximal_perturbation].value = c.p0;
    zarn_options[c.factor].value = c.value;
    common_options[zarn::kCommon_crash_minor_iteration_limit].ivalue = 1000;
    sink.clear();
    SolveInfo info{};
    info.generate_output = 7;
    int block = 0;
    EXPECT_EQ(zarn::Crash_Newton_Step(pb.mcp, &info, x, pb.eval, pb.residual(1, x), 0, d, &block),
              zarn::kCrashStepSingular);
    // One report per factorisation that failed.
    size_t reports = 0;
    for (size_t at = sink.status().find("singularities."); at != std::string::npos;
         at = sink.status().find("singularities.", at + 1))
      ++reports;
    EXPECT_EQ(reports, 1u);
    Zarn_DefaultOptions();
    Options_Default(options());
  }
}

// ---- Perturb ------------------------------------------------------------------

// J = [[1, 0], [0, 0]]: column 2 is singular whatever the factorisation.
TEST_F(CrashTest, PerturbOnASingularBlockLeavesOnlyThePerturbation) {
  for (int singularities_on_log : {0, 1}) {
    SCOPED_TRACE(singularities_on_log);
    Problem pb(linear_host({{1, 0}, {0, 0}}, {3, 4}));
    DV x = vec({0, 0});
    pb.jacobian(x);
    // Drops the record of the evaluation just made, so that the empty list checked below shows
    // Perturb evaluated nothing itself.
    pb.forget();
    sink.clear();
    common_options[zarn::kCommon_output_factorization_singularities].bvalue =
        singularities_on_log;
    SolveInfo info{};
    info.generate_output = 7;
    // Nonzero starting values make it visible that Perturb resets the counters and the M-step
    // flag, rather than leaving them alone.
    info.crash_iterations = info.function_evaluations = info.jacobian_evaluations = 9;
    info.force_mstep = 1;
    Perturb(pb.mcp, &info, x, pb.eval);
    // F(0) = q = (3, 4) has norm 5, so the first perturbation is 0.05. The point itself does not
    // move.
    EXPECT_DOUBLE_EQ(zarn_options[zarn::kZarn_proximal_perturbation].value, 0.01 * 5.0);
    EXPECT_EQ(values(x), (Vec{0, 0}));
    EXPECT_EQ(pb.points.size(), 0u);
    EXPECT_EQ(info.crash_iterations, 0);
    EXPECT_EQ(info.function_evaluations, 0);
    EXPECT_EQ(info.jacobian_evaluations, 0);
    EXPECT_EQ(info.force_mstep, 0);
    // In the output mask 1 stands for the log and 2 for the status channel. The singularity report
    // goes to status in both passes, and the option adds the log.
    const int mode = singularities_on_log ? 3 : 2;
    EXPECT_EQ(info.generated_output, mode);
    const std::string report =
        "Crash: Factor: 1 singularities.\nCrash: Factor: singular constraint: f[    2]\n";
    EXPECT_TRUE(contains(sink.status(), report)) << sink.status();
    EXPECT_EQ(contains(sink.log(), report), singularities_on_log == 1);
    // The perturbation is a global option. The second pass expects the first-time value 0.05
    // again, which applies when the step starts from zero.
    zarn_options[zarn::kZarn_proximal_perturbation].value = 0.0;
  }
}

TEST_F(CrashTest, PerturbReturnsAtOnceBelowItsLimits) {
  Problem pb(linear_host({{1, 0}, {0, 0}}, {3, 4}));
  DV x = vec({0, 0});
  pb.jacobian(x);
  for (int which : {0, 1}) {
    // The first pass rules the crash out by its iteration limit, the second by a minimum dimension
    // of 3 against n = 2.
    if (which == 0) common_options[zarn::kCommon_crash_iteration_limit].ivalue = 0;
    else zarn_options[zarn::kZarn_crash_minimum_dimension].ivalue = 3;
    SolveInfo info{};
    info.crash_iterations = 9;
    Perturb(pb.mcp, &info, x, pb.eval);
    // The 9 survives, so both limits are tested before the counters are reset.
    EXPECT_EQ(info.crash_iterations, 9);
    EXPECT_EQ(zarn_options[zarn::kZarn_proximal_perturbation].value, 0.0);
    // Without this the iteration limit of 0 would still hold in the second pass and hide the
    // dimension test.
    Options_Default(options());
    Zarn_DefaultOptions();
  }
}

// ---- the crash iterations ---------------------------------------------------

// F = M x + q on [0, inf)^3 with the solution (1, 1, 0). From (0.5, 0.5, 0)
// the block is {1, 2} and one Newton step lands on the solution exactly.
Host one_step_host() {
  // At (0.5, 0.5, 0) F = (-1.5, -1.5, 1), so the third component stays at its bound. The block
  // [[2, 1], [1, 2]] gives d = (-0.5, -0.5), and x - d = (1, 1), where F = (0, 0, 1).
  return linear_host({{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}, {-3, -3, 1}, {0, 0, 0}, {});
}

TEST_F(CrashTest, LinearProblemSolvedByOneCrashStep) {
  Problem pb(one_step_host());
  DV x = vec({0.5, 0.5, 0});
  // The expected first log line needs the starting residual. Its evaluation is then forgotten so
  // that the call counts below belong to Crash alone.
  const double r0 = pb.residual(1, x);
  pb.forget();
  SolveInfo info{};
  info.generate_output = 7;
  Crash(pb.mcp, &info, x, pb.eval);
  EXPECT_EQ(values(x), (Vec{1, 1, 0}));
  EXPECT_EQ(values(pb.eval->f), (Vec{0, 0, 1}));  // F at the crash point
  EXPECT_EQ(info.crash_iterations, 1);
  EXPECT_EQ(info.function_evaluations, 1);
  // This counts the one evaluation after the accepted step, while the host sees three Jacobian
  // calls in all.
  EXPECT_EQ(info.jacobian_evaluations, 1);
  EXPECT_EQ(info.force_mstep, 0);
  EXPECT_EQ(info.generated_output, 3);
  EXPECT_EQ(pb.function_calls(), 1);
  EXPECT_EQ(pb.jacobian_calls(), 3);  // at P(x), after the step, at the end
  // no component changed its class (threshold 0 for n = 3): quiet at once
  const std::string log =
      kBanner +
      format("%5d %5d             %.4e             %.1e (%.23s)\n", 0, 0, r0, 0.0, "f[    1]") +
      format("%5d %5d %5d %5d %.4e % .1e    %.1e (%.23s)\n", 1, 1, 0, 2, 0.0, 1.0, 0.0,
             "f[    1]") +
      "pn_search terminated: no basis change.\n";
  EXPECT_EQ(sink.log(), log);
  EXPECT_EQ(sink.status(), log);
  EXPECT_EQ(sink.listing(), "");
}

TEST_F(CrashTest, StartBelowTheToleranceWritesTheProjectedPoint) {
  Problem pb(one_step_host());
  // Projection onto [0, inf)^3 turns -5 into 0 and gives the solution (1, 1, 0). The residual is 0
  // there and no Newton step is made.
  DV x = vec({1, 1, -5});
  SolveInfo info{};
  info.generate_output = 7;
  Crash(pb.mcp, &info, x, pb.eval);
  EXPECT_EQ(values(x), (Vec{1, 1, 0}));
  EXPECT_EQ(info.crash_iterations, 0);
  EXPECT_EQ(info.force_mstep, 0);
  EXPECT_EQ(pb.function_calls(), 0);
  // One call at the projected point and one at the end; the call after a step is absent because no
  // step was taken.
  EXPECT_EQ(pb.jacobian_calls(), 2);
  // The whole log is the banner and the starting line: stopping on the tolerance writes no
  // termination message.
  EXPECT_EQ(sink.log(), kBanner + format("%5d %5d             %.4e             %.1e (%.23s)\n",
                                         0, 0, 0.0, 0.0, "f[    1]"));
}

// At a bound with F pointing outward a component is solved, so the
// tolerance is moved out of the way to reach the Newton step.
TEST_F(CrashTest, EmptyBlockStopsTheCrash) {
  // The starting residual is 0 here, and a residual cannot fall below -1, so the convergence test
  // lets the crash go on to the Newton step. The setting serves both passes.
  zarn_options[zarn::kZarn_crash_convergence_tolerance].value = -1.0;
  for (int generate : {7, 0}) {
    SCOPED_TRACE(generate);
    sink.clear();
    Problem pb(linear_host({{1, 0}, {0, 1}}, {1, 2}, {0, 0}, {}));
    DV x = vec({0, 0});
    SolveInfo info{};
    info.generate_output = generate;
    Crash(pb.mcp, &info, x, pb.eval);
    EXPECT_EQ(info.crash_iterations, 0);
    EXPECT_EQ(info.force_mstep, 0);
    EXPECT_EQ(info.generated_output, generate ? 3 : 0);
    EXPECT_EQ(contains(sink.log(), "pn_search terminated: empty basis.\n"), generate != 0);
    if (!generate) {
      EXPECT_EQ(sink.calls().size(), 0u);
    }
  }
}

// One free variable with F = atan(x) from 3: the Newton step overshoots,
// the search accepts 0.4096, and the shortened step asks for an M-step.
Host atan_host() {
  // From 3 the direction is 10 atan(3), about 12.49. The full step lands near -9.49, where |F| is
  // about 1.47 against 1.25 at the start; length 0.4096 lands near -2.12 with |F| about 1.13.
  Host h;
  h.n = 1;
  h.l = {-kInf};
  h.u = {kInf};
  h.F = [](const Vec &x) { return Vec{std::atan(x[0])}; };
  h.J = [](const Vec &x) { return Dense{{1.0 / (1.0 + x[0] * x[0])}}; };
  return h;
}

TEST_F(CrashTest, ShortenedLastStepForcesAnMStep) {
  Problem pb(atan_host());
  DV x = vec({3.0});
  SolveInfo info{};
  Crash(pb.mcp, &info, x, pb.eval);
  // A free variable keeps position class 0 wherever it lies, so the crash ends after this
  // iteration with no basis change.
  EXPECT_EQ(info.crash_iterations, 1);
  EXPECT_EQ(info.function_evaluations, 4);
  EXPECT_EQ(info.force_mstep, 1);
  EXPECT_NEAR(x->array[0], 3.0 - 0.4096 * 10.0 * std::atan(3.0), 1e-12);
}

TEST_F(CrashTest, FailedFirstSearchMakesNoIterationAndNoMStep) {
  Problem pb(atan_host());
  // The smallest allowed step now exceeds the 0.4096 this problem needs, so the search fails after
  // trying the full step, and x stays at 3.
  zarn_options[zarn::kZarn_crash_stepsize_minimum].value = 0.9;
  DV x = vec({3.0});
  SolveInfo info{};
  info.generate_output = 7;
  Crash(pb.mcp, &info, x, pb.eval);
  EXPECT_EQ(info.crash_iterations, 0);
  EXPECT_EQ(info.function_evaluations, 1);
  EXPECT_EQ(info.jacobian_evaluations, 0);
  // A shortened step asks for an M-step when it is accepted; here nothing was accepted, so the
  // flag stays clear.
  EXPECT_EQ(info.force_mstep, 0);
  EXPECT_EQ(values(x), Vec{3.0});
  EXPECT_TRUE(contains(sink.log(), "pn_search terminated: no progress.\n"));
}

// Lines after the first reach the log at the frequency; a frequency below
// 1 counts as 1.
TEST_F(CrashTest, CrashLogFrequency) {
  // Each pair is a frequency and whether iteration 1 must appear in the log. With 2 it is skipped,
  // while 0 and -4 act as 1.
  const int frequencies[][2] = {{1, 1}, {0, 1}, {-4, 1}, {2, 0}};
  for (const auto &f : frequencies) {
    SCOPED_TRACE(f[0]);
    sink.clear();
    common_options[zarn::kCommon_output_crash_iterations_frequency].ivalue = f[0];
    Problem pb(one_step_host());
    DV x = vec({0.5, 0.5, 0});
    SolveInfo info{};
    info.generate_output = 7;
    Crash(pb.mcp, &info, x, pb.eval);
    const std::string line1 =
        format("%5d %5d %5d %5d %.4e % .1e    %.1e (%.23s)\n", 1, 1, 0, 2, 0.0, 1.0, 0.0,
               "f[    1]");
    // The status channel receives the line at any of these frequencies; the frequency thins out
    // the log alone.
    EXPECT_TRUE(contains(sink.status(), line1));
    EXPECT_EQ(contains(sink.log(), line1), f[1] == 1);
  }
}

// Without output_crash_iterations the whole log goes to the status channel
// only.
TEST_F(CrashTest, CrashLogOnStatusOnly) {
  common_options[zarn::kCommon_output_crash_iterations].bvalue = 0;
  Problem pb(one_step_host());
  DV x = vec({0.5, 0.5, 0});
  SolveInfo info{};
  info.generate_output = 7;
  Crash(pb.mcp, &info, x, pb.eval);
  // 7 asks for every channel, but only the status bit comes back because the option keeps the
  // crash log out of the log channel.
  EXPECT_EQ(info.generated_output, 2);
  EXPECT_EQ(sink.log(), "");
  EXPECT_TRUE(contains(sink.status(), "pn_search terminated: no basis change.\n"));
}

// The proximal perturbation falls after every accepted step:
// min(0.9 p, 0.01 r), and to 0 below the minimum.
TEST_F(CrashTest, AcceptedStepLowersThePerturbation) {
  Problem pb(atan_host());
  DV x = vec({3.0});
  zarn_options[zarn::kZarn_proximal_perturbation].value = 1e-3;
  SolveInfo info{};
  Crash(pb.mcp, &info, x, pb.eval);
  // For a free variable the residual is |F|, here about 1.13 at the returned point. Then 0.01 r is
  // about 0.011, and 0.9 * 1e-3 is the smaller of the two.
  const double r = std::fabs(std::atan(x->array[0]));
  EXPECT_DOUBLE_EQ(zarn_options[zarn::kZarn_proximal_perturbation].value,
                   std::min(0.9e-3, 0.01 * r));
}

// ---- dispatch -------------------------------------------------------------------

// x1 free with F1 = x1 - 2, x2 in [0, inf) with F2 = 3 x1 + x2 + 1. From
// (0.5, 0) the projected crash reaches the solution (2, 0) in one step;
// the normal-map crash first moves x2 off its bound (the projected
// direction at the bound is (J d)_2) and needs a second step.
Host dispatch_host() {
  // At (0.5, 0) F = (-1.5, 2.5), so x2 stays at its bound and d1 = -1.5 takes x1 to 2. In the
  // normal-map crash the direction for x2 is 3 * (-1.5) = -4.5, and subtracting it sends x2 above
  // its bound.
  return linear_host({{1, 0}, {3, 1}}, {-2, 1}, {-kInf, 0}, {});
}

struct DispatchCase {
  const char *name;
  int method, iteration_limit, minimum_dimension;
  // The crash the row must end in, told apart afterwards by iteration count, evaluation count and
  // final point.
  enum { kNone, kProjected, kNormalMap } runs;
};

// The problem has n = 2, so a minimum dimension of 2 still runs and 3 does not. The unknown method
// 5 is no error: Crash returns without doing anything.
const DispatchCase kDispatch[] = {
    {"none", zarn::kCrashMethod_none, 50, 1, DispatchCase::kNone},
    {"iteration limit 0", zarn::kCrashMethod_pnewton, 0, 1, DispatchCase::kNone},
    {"below the minimum dimension", zarn::kCrashMethod_pnewton, 50, 3, DispatchCase::kNone},
    {"an unknown method", 5, 50, 1, DispatchCase::kNone},
    {"automatic", zarn::kCrashMethod_automatic, 50, 1, DispatchCase::kProjected},
    {"pnewton", zarn::kCrashMethod_pnewton, 50, 2, DispatchCase::kProjected},
    {"bdiff", zarn::kCrashMethod_bdiff, 50, 1, DispatchCase::kNormalMap},
    {"smooth", zarn::kCrashMethod_smooth, 50, 1, DispatchCase::kNormalMap},
};

TEST_F(CrashTest, CrashMethodDispatch) {
  for (const auto &c : kDispatch) {
    SCOPED_TRACE(c.name);
    // Each row starts from the defaults, since a limit set by an earlier row would otherwise still
    // be in force.
    Zarn_DefaultOptions();
    Options_Default(options());
    zarn_options[zarn::kZarn_crash_method].ivalue = c.method;
    common_options[zarn::kCommon_crash_iteration_limit].ivalue = c.iteration_limit;
    zarn_options[zarn::kZarn_crash_minimum_dimension].ivalue = c.minimum_dimension;
    Problem pb(dispatch_host());
    DV x = vec({0.5, 0});
    SolveInfo info{};
    // No crash can count to -1, so finding it afterwards proves that Crash returned before
    // touching info.
    info.crash_iterations = -1;
    Crash(pb.mcp, &info, x, pb.eval);
    switch (c.runs) {
      case DispatchCase::kNone:
        EXPECT_EQ(pb.points.size(), 0u);
        EXPECT_EQ(info.crash_iterations, -1);
        EXPECT_EQ(values(x), (Vec{0.5, 0}));
        break;
      case DispatchCase::kProjected:
        EXPECT_EQ(info.crash_iterations, 1);
        EXPECT_EQ(info.function_evaluations, 1);
        EXPECT_EQ(values(x), (Vec{2, 0}));
        break;
      case DispatchCase::kNormalMap:
        // the first step, off the bound, is shortened once; the second
        // comes back to the solution
        EXPECT_EQ(info.crash_iterations, 2);
        EXPECT_EQ(info.function_evaluations, 3);
        // The shortened first step leaves rounding in the iterates, so this branch compares with a
        // tolerance where the projected one compares exactly.
        EXPECT_NEAR(x->array[0], 2.0, 1e-12);
        EXPECT_NEAR(x->array[1], 0.0, 1e-12);
        break;
    }
  }
}

TEST_F(CrashTest, NormalMapCrashSolvesALinearProblem) {
  zarn_options[zarn::kZarn_crash_method].ivalue = zarn::kCrashMethod_smooth;
  Problem pb(one_step_host());
  // F(0) = (-3, -3, 1) puts components 1 and 2 in the block, and [[2, 1], [1, 2]] d = (-3, -3)
  // gives d = (-1, -1). One full step reaches (1, 1, 0), so no M-step is asked for.
  DV x = vec({0, 0, 0});  // components 1 and 2 pushed off their bounds by F
  SolveInfo info{};
  Crash(pb.mcp, &info, x, pb.eval);
  EXPECT_EQ(values(x), (Vec{1, 1, 0}));
  EXPECT_EQ(info.crash_iterations, 1);
  EXPECT_EQ(info.force_mstep, 0);
}

// ---- misuse ---------------------------------------------------------------------

TEST_F(CrashTest, MisuseEndsTheProcess) {
  Problem pb(one_step_host());
  DV x = vec({0.5, 0.5, 0});
  SolveInfo info{};
  EXPECT_ZARN_SENTENCE(Crash(pb.mcp, &info, x, nullptr), "Crash: null argument.\n");
  EXPECT_ZARN_SENTENCE(Crash(nullptr, &info, x, pb.eval), "Crash: null argument.\n");
  EXPECT_ZARN_SENTENCE(Perturb(pb.mcp, nullptr, x, pb.eval), "Perturb: null argument.\n");
  // The option is set inside the statement that ends its process, so the bad value does not reach
  // the checks that follow.
  EXPECT_ZARN_SENTENCE(
      {
        zarn_options[zarn::kZarn_crash_merit_function].ivalue = 3;
        Crash(pb.mcp, &info, x, pb.eval);
      },
      "Invalid merit function.\n");
  // Perturb takes its merit function from merit_function, not from crash_merit_function as Crash
  // does. It evaluates nothing itself, so the Jacobian is computed first.
  EXPECT_ZARN_SENTENCE(
      {
        zarn_options[zarn::kZarn_merit_function].ivalue = -1;
        pb.jacobian(x);
        Perturb(pb.mcp, &info, x, pb.eval);
      },
      "Invalid merit function.\n");
  EXPECT_ZARN_SENTENCE(
      {
        zarn_options[zarn::kZarn_crash_searchtype].ivalue = 4;
        Crash(pb.mcp, &info, x, pb.eval);
      },
      "Invalid search type.\n");
  // The same check for the normal-map crash: the case before this one used the default method, and
  // each of the two crashes has to reject an unknown search type.
  EXPECT_ZARN_SENTENCE(
      {
        zarn_options[zarn::kZarn_crash_method].ivalue = zarn::kCrashMethod_bdiff;
        zarn_options[zarn::kZarn_crash_searchtype].ivalue = 7;
        Crash(pb.mcp, &info, x, pb.eval);
      },
      "Invalid search type.\n");
}

}  // namespace
