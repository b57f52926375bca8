// Zarn_Solve on small problems whose course is known, one for each path of
// the major iteration that a plain solve never takes: the six restart
// triggers, the retries of the pivotal method, the start flags of
// lemke_start and of consecutive failures, and the full Newton steps of
// nms off.
#include <cmath>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "tests/solver/lcp_test_host.hpp"
#include "tests/solver/solve_testing.hpp"

namespace {

using namespace solve_test;

// F(x) = x^2 on a free variable from x = 1: each Newton step halves x, so
// the residual falls by 1/4 and the step by 1/2 per iteration.
Host square() {
  return one_variable([](double x) { return x * x; }, [](double x) { return 2 * x; }, 1);
}

// F(x) = x on two free variables, reported with the Jacobian [1 3; 0 1]:
// from (1, 1) the Newton point (-3, 0) raises the residual from sqrt(2) to
// 3 and the next one is the solution 0, while the negative merit gradient
// is a descent direction.
Host shear() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) { return Vec{x[0], x[1]}; };
  h.J = [](const Vec &) { return Dense{{1, 3}, {0, 1}}; };
  h.pattern = {{true, true}, {true, true}};
  h.x0 = {1, 1};
  h.l = {-kInf, -kInf};
  h.u = {kInf, kInf};
  return h;
}

// F(x) = x - 2 on a free variable from 0.
Host shifted() {
  Host h = Host::linear({{1}}, {-2});
  h.x0 = {0};
  h.l = {-kInf};
  h.u = {kInf};
  return h;
}

// A linear problem on x >= 0 with solution (1, 0, 2); from (1, 1, 1) all z
// are basic, and the pivotal method takes 2 pivots from these statuses and
// 3 from the slack basis.
Host linear3() {
  Host h = Host::linear({{4, -1, 0}, {-1, 4, -1}, {0, -1, 4}}, {-4, 6, -8});
  h.x0 = {1, 1, 1};
  h.l = Vec(3, 0.0);
  h.u = Vec(3, kInf);
  return h;
}

// F(x) = 1 + x^2 on x >= 0 from 3: the Newton points 4/3 and 7/24 lie
// inside the bounds, the third linearisation is solved at the bound 0.
Host one_plus_square() {
  return one_variable([](double x) { return 1 + x * x; }, [](double x) { return 2 * x; }, 3, 0);
}

// F(x) = x on a free variable from 1, with a Jacobian that scripts the
// Newton steps: 0.1 (to 0.9), 0.5 (to 0.4), 0.1 (to 0.3), 0.075, ...
Host scripted_steps() {
  Host h = shifted();
  h.F = [](const Vec &x) { return Vec{x[0]}; };
  h.J = [](const Vec &x) { return Dense{{x[0] > 0.95 ? 10.0 : x[0] > 0.6 ? 1.8 : 4.0}}; };
  h.x0 = {1};
  return h;
}

class PathsTest : public SolveTest {
 protected:
  void SetUp() override {
    SolveTest::SetUp();
    no_crash();
  }
  // The options back at their defaults, the crash off, then the lines.
  void reset_options(const std::vector<const char *> &lines) {
    Options_Default(options());
    no_crash();
    for (const char *line : lines) set(line);
  }
  // Solves without the statistics blocks, so that the log holds the banner,
  // the iteration logs, the restart logs and the summary.
  int run(Host &h) { return solve(h, 0); }
  std::vector<MajorLine> lines() const { return major_lines(sink.log()); }
};

// ---- restarts ----------------------------------------------------------------

// Each failure of the iteration restarts with its message; the major log
// shows how many iterations ran before it (the R line repeats the count).
struct TriggerCase {
  const char *name;
  Host (*host)();
  std::vector<const char *> options;
  const char *errors;  // "f": F and J undefined beyond 1.5, "j": only J; else none
  const char *warning;
  std::string letters;  // of the major log up to the first restart line
};

const TriggerCase kTriggers[] = {
    {"stabilisation fails", shear,
     {"nms_mstep_frequency 1", "nms_initial_reference_factor 1", "merit_function normal"},
     nullptr, "Restart: NMS failed.", "I R"},
    {"one gradient step above the limit", shear,
     {"nms_mstep_frequency 1", "nms_initial_reference_factor 1", "gradient_step_limit 0"},
     nullptr, "Restart: Too many gradient steps.", "I R"},
    {"F undefined at the Newton point without stabilisation", shifted, {"nms no"}, "f",
     "Restart: Function evaluation undefined.", "I R"},
    {"J undefined at the accepted point", shifted, {}, "j",
     "Current point undefined. Restarting.", "I R"},
    // moves 0.5, 0.25, 0.125, 0.0625: the third and fourth are below 0.2
    {"two steps shorter than the tolerance", square,
     {"restart_stationary_tolerance 0.2", "restart_stationary_limit 2"}, nullptr,
     "Restart: Stationary point found.", "I SO SO SO R"},
    // moves 0.1, 0.5, 0.1, 0.075: the larger move starts the count again
    {"two steps shorter than the tolerance after a longer one", scripted_steps,
     {"restart_stationary_tolerance 0.2", "restart_stationary_limit 2"}, nullptr,
     "Restart: Stationary point found.", "I SO SO SO R"},
    {"residual above a fifth of the last", square, {"residual_size 1", "residual_factor 0.2"},
     nullptr, "Not enough progress. Restarting.", "I R"},
    // two iterations back the residual was 16 times larger
    {"residual above a fifth of the one two back", square,
     {"residual_size 2", "residual_factor 0.05"}, nullptr, "Not enough progress. Restarting.",
     "I SO R"},
};

TEST_F(PathsTest, EachFailureRestartsWithItsMessage) {
  for (const TriggerCase &c : kTriggers) {
    SCOPED_TRACE(c.name);
    reset_options(c.options);
    Host h = c.host();
    const std::string mode = c.errors ? c.errors : "";
    h.errors = [&h, mode](const Vec &x) {
      const bool beyond = x[0] > 1.5;
      if (mode == "f") return beyond ? 1 : 0;
      if (mode == "j") return beyond && h.calls.back() == "jacobian_evaluation" ? 1 : 0;
      return 0;
    };
    run(h);
    const std::vector<std::string> restarts = restart_warnings(sink.status());
    ASSERT_FALSE(restarts.empty());
    EXPECT_EQ(restarts[0], c.warning);
    std::vector<MajorLine> first = lines();
    size_t r = 0;
    while (r < first.size() && first[r].type2 != 'R') ++r;
    ASSERT_LT(r, first.size());
    first.resize(r + 1);
    EXPECT_EQ(letters(first), c.letters);
    EXPECT_EQ(first[r].major, static_cast<int>(r) - 1);
    EXPECT_GE(info.restarts, 1);
  }
}

// The same problems with the limits a little wider make no restart.
TEST_F(PathsTest, WithinTheLimitsNoRestart) {
  struct Case {
    const char *name;
    Host (*host)();
    std::vector<const char *> options;
    int major, gradient_steps;
  } cases[] = {
      {"one gradient step at the limit", shear,
       {"nms_mstep_frequency 1", "nms_initial_reference_factor 1", "gradient_step_limit 1"}, 5,
       1},
      {"steps shorter than the tolerance, below the limit", square,
       {"restart_stationary_tolerance 0.2", "restart_stationary_limit 9"}, 10, 0},
      {"residual a quarter of the last", square, {"residual_size 1", "residual_factor 0.3"},
       10, 0},
      {"residual a sixteenth of the one two back", square,
       {"residual_size 2", "residual_factor 0.1"}, 10, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_options(c.options);
    Host h = c.host();
    EXPECT_EQ(run(h), 1);
    EXPECT_EQ(info.restarts, 0);
    EXPECT_EQ(info.major_iterations, c.major);
    EXPECT_EQ(info.gradient_steps, c.gradient_steps);
    EXPECT_TRUE(restart_warnings(sink.status()).empty());
  }
}

// Too little progress every iteration walks through the three strategies in
// turn; the third one's crash solves the problem, so the solve ends with
// code 1 at once.
TEST_F(PathsTest, StrategiesInTurn) {
  set("residual_size 1");
  set("residual_factor 0.2");
  Host h = square();
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(info.restarts, 3);
  EXPECT_EQ(info.major_iterations, 0);
  EXPECT_EQ(restart_warnings(sink.status()),
            std::vector<std::string>(3, "Not enough progress. Restarting."));
  const std::vector<Section> logs = sections_titled(sink.log(), "Restart Log");
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].lines, (std::vector<std::string>{"proximal_perturbation 0",
                                                     "crash_method pnewton",
                                                     "nms_initial_reference_factor 2"}));
  // the first strategy's crash introduced no perturbation, so the second does
  EXPECT_EQ(logs[1].lines,
            (std::vector<std::string>{"proximal_perturbation 0", "crash_method none",
                                      "crash_perturb no", "nms_initial_reference_factor 10",
                                      "nms_memory_size 2", "nms_mstep_frequency 1",
                                      "proximal_perturbation 1.0000e-02"}));
  EXPECT_EQ(logs[2].lines, (std::vector<std::string>{
                               "proximal_perturbation 0", "crash_method pnewton",
                               "crash_nbchange_limit 10", "nms_initial_reference_factor 2",
                               "crash_searchtype arc", "nms_searchtype arc",
                               "gradient_searchtype arc"}));
  EXPECT_EQ(letters(lines()), "I R R R");
}

// A restart clears the count of short steps: here every step is short and
// every iteration restarts for too little progress before a second short
// step is counted.
TEST_F(PathsTest, RestartClearsTheStationaryCount) {
  set("residual_size 1");
  set("residual_factor 0.2");
  set("restart_stationary_tolerance 1");
  set("restart_stationary_limit 2");
  Host h = square();
  run(h);
  EXPECT_EQ(restart_warnings(sink.status()),
            std::vector<std::string>(3, "Not enough progress. Restarting."));
}

// The flag of an introduced perturbation belongs to one solve: a second
// solve's second strategy introduces its perturbation again. A perturbation
// in place before the first major iteration counts as introduced.
TEST_F(PathsTest, PerturbationFlagPerSolve) {
  struct Case {
    const char *name;
    const char *option;
    const char *last_line;  // of the second strategy's restart log
  } cases[] = {{"first solve", nullptr, "proximal_perturbation 1.0000e-02"},
               {"second solve", nullptr, "proximal_perturbation 1.0000e-02"},
               {"perturbed from the start", "proximal_perturbation 1e-3",
                "nms_mstep_frequency 1"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_options({"residual_size 1", "residual_factor 0.2"});
    if (c.option) set(c.option);
    Host h = square();
    run(h);
    const std::vector<Section> logs = sections_titled(sink.log(), "Restart Log");
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[1].lines.back(), c.last_line);
  }
}

// ---- retries of the pivotal method ---------------------------------------------

// In the first iteration a failure from the host's statuses is solved again
// from the slack basis; the iteration counts the pivots of both calls.
TEST_F(PathsTest, FirstIterationRetriesFromTheSlackBasis) {
  set("minor_iteration_limit 1");  // the limit after a start from statuses
  Host h = linear3();
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(info.major_iterations, 1);
  EXPECT_EQ(info.minor_iterations, 1 + 3);
  const std::vector<MajorLine> l = lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].minor, 3);  // the pivots of the retry
  EXPECT_EQ(l[1].type1, 'S');
  EXPECT_EQ(count(sink.status(), "Minor iteration limit (1) exceeded.\n"), 1);
  ASSERT_EQ(h.finish_x.size(), 3u);
  EXPECT_NEAR(h.finish_x[0], 1.0, 1e-12);
  EXPECT_NEAR(h.finish_x[1], 0.0, 1e-12);
  EXPECT_NEAR(h.finish_x[2], 2.0, 1e-12);
}

// A later failure from the statuses is not retried: the third iteration
// reaches the pivot limit and keeps the call's point.
TEST_F(PathsTest, NoSlackRetryAfterTheFirstIteration) {
  set("minor_iteration_limit 1");
  Host h = one_plus_square();
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(letters(lines()), "I SO SO IO");
  EXPECT_EQ(info.minor_iterations, 3);
}

// No retry when the failed call did not start from the statuses.
TEST_F(PathsTest, NoRetryAfterASlackStart) {
  set("lemke_start first");
  set("lemke_maximum_iteration_limit 1");  // the limit after a slack start
  Host h = linear3();
  run(h);
  const std::vector<MajorLine> l = lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1].type1, 'I');
  EXPECT_EQ(l[1].minor, 1);
  EXPECT_EQ(count(sink.status(), "Minor iteration limit (1) exceeded.\n"), 1);
}

// After a restart the first iteration is not retried from the slack basis:
// every iteration here restarts at once (any move counts as stationary),
// and only the solve's very first call is followed by a retry.
TEST_F(PathsTest, NoSlackRetryAfterARestart) {
  set("minor_iteration_limit 1");
  set("restart_stationary_tolerance 1e10");
  set("restart_stationary_limit 1");
  set("crash_iteration_limit 0");
  Host h = linear3();
  EXPECT_EQ(run(h), 2);
  EXPECT_EQ(info.restarts, 3);
  EXPECT_EQ(info.minor_iterations, (1 + 3) + 1 + 1 + 1);
}

// A failed basis reset is solved again with a fresh perturbation of a tenth
// of the residual (6.3443 at the start); the retry's code and pivots are
// the iteration's.
TEST_F(PathsTest, FailedResetRetriesWithAFreshPerturbation) {
  const lcp_test::DenseLCP p = lcp_test::beyond_relaxation();
  Host h = Host::linear(p.M, p.q);
  h.x0 = Vec(8, 0.0);
  h.l = Vec(8, 0.0);
  h.u = Vec(8, kInf);
  set("lemke_start first");  // the slack start, which ends in the failed reset
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(count(sink.status(), "Reset could not be performed.\n"), 1);
  const std::vector<MajorLine> l = lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1].type1, 'S');
  EXPECT_EQ(l[1].minor, 9);
  EXPECT_NE(l[1].text.find(" SO 6.3e-01 "), std::string::npos) << l[1].text;
  int later = 0;
  for (size_t i = 2; i < l.size(); ++i) later += l[i].minor;
  EXPECT_EQ(info.minor_iterations, 8 + 9 + later);
}

// A failed basis update (the factor storage fixed too small, as a host may
// hold the pool so) is retried with a fresh perturbation as well: 1.5597,
// a tenth of the start's residual. Both calls run out of storage here, at
// the same pivot (where depends on the factorisation's fill).
TEST_F(PathsTest, FailedUpdateRetriesWithAFreshPerturbation) {
  const int n = 10;
  Dense M(n, Vec(n, 1.0));
  Vec q(n);
  for (int i = 0; i < n; ++i) {
    M[i][i] = 11.0;
    q[i] = -(i + 1.0);
  }
  Host h = Host::linear(M, q);
  h.x0 = Vec(n, 5.0);
  h.l = Vec(n, 0.0);
  h.u = Vec(n, 10.0);
  set("lemke_start first");
  set("major_iteration_limit 1");
  set("factorization_elbowroom 0");
  set("factorization_vectorroom 1");
  set("factorization_update_limit 1");  // every replacement refactorises
  Zarn_Create(n, n * n);
  Basis_SetFixedNNZ(CommonWorkspace_Basis(), 1);
  EXPECT_EQ(run(h), 3);
  Zarn_Destroy();
  EXPECT_EQ(count(sink.log(), "Tried to increase factorization size.\n"), 2);
  const std::vector<MajorLine> l = lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].type1, 'N');
  // both calls run out of storage at the same pivot: the solve counts both
  EXPECT_GT(l[1].minor, 0);
  EXPECT_EQ(info.minor_iterations, 2 * l[1].minor);
  EXPECT_NE(l[1].text.find(" NO 1.6e+00 "), std::string::npos) << l[1].text;
}

// ---- start flags ----------------------------------------------------------------

// automatic starts every subproblem from the statuses; first starts the
// first one from the slack basis; always starts the first from the slack
// basis and every later one as an advanced start.
TEST_F(PathsTest, LemkeStart) {
  struct Case {
    const char *word;
    int first_pivots;
    bool advanced;
  } cases[] = {{"automatic", 2, false}, {"first", 3, false}, {"always", 3, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    reset_options({});
    set((std::string("lemke_start ") + c.word).c_str());
    Host h = linear3();
    h.F = [](const Vec &x) {  // a little nonlinear, for a few iterations
      return Vec{4 * x[0] - x[1] - 4 + 0.5 * x[0] * x[0], -x[0] + 4 * x[1] - x[2] + 6,
                 -x[1] + 4 * x[2] - 8 + 0.1 * x[2] * x[2] * x[2]};
    };
    h.J = [](const Vec &x) {
      return Dense{{4 + x[0], -1, 0}, {-1, 4, -1}, {0, -1, 4 + 0.3 * x[2] * x[2]}};
    };
    EXPECT_EQ(run(h), 1);
    ASSERT_GE(info.major_iterations, 3);
    const std::vector<MajorLine> l = lines();
    EXPECT_EQ(l[1].minor, c.first_pivots);
    EXPECT_EQ(count(sink.status(), "Advanced Lemke Start.\n"),
              c.advanced ? info.major_iterations - 1 : 0);
  }
}

// Consecutive failures of the pivotal method (every call here reaches a
// pivot limit of 1 unless its start is the solution's basis): one short of
// lemke_start_tolerance, the next subproblem starts from a basis built from
// the point, which solves this one at once; more failures than the
// tolerance force a gradient step in the stabilisation.
TEST_F(PathsTest, ConsecutiveFailures) {
  struct Case {
    const char *name;
    const char *tolerance;
    std::string letters;
    int gradient_steps;
  } cases[] = {{"four failures, then the basis from the point", "lemke_start_tolerance 5",
                "I IO IO IO IO SO", 0},
               {"a failure above tolerance 0, then a gradient step", "lemke_start_tolerance 0",
                "I IG SO", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_options({"minor_iteration_limit 1", "lemke_maximum_iteration_limit 1", c.tolerance});
    Host h = linear3();
    EXPECT_EQ(run(h), 1);
    EXPECT_EQ(letters(lines()), c.letters);
    EXPECT_EQ(info.gradient_steps, c.gradient_steps);
  }
}

// ---- without the stabilisation -----------------------------------------------------

// With nms off every Newton point is taken whole, whatever the stabilisation's
// options, even where the residual rises; each iteration evaluates F once.
TEST_F(PathsTest, NmsOffTakesFullNewtonSteps) {
  set("nms no");
  set("nms_mstep_frequency 1");
  set("nms_initial_reference_factor 1");
  Host h = shear();
  EXPECT_EQ(run(h), 1);
  EXPECT_EQ(info.major_iterations, 2);
  EXPECT_EQ(info.function_evaluations, 3);
  EXPECT_EQ(info.gradient_steps, 0);
  const std::vector<MajorLine> l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].text, "    1     1     2     2 3.0000e+00  1.0e+00 SU 0.0e+00 3.0e+00 (f[    1])");
  EXPECT_EQ(l[2].text, "    2     1     3     3 0.0000e+00  1.0e+00 SU 0.0e+00 0.0e+00 (f[    1])");
  EXPECT_EQ(h.finish_x, (Vec{0, 0}));
}

}  // namespace
