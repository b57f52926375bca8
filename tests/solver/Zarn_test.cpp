// Zarn_Solve end to end, with captured channels: early exits, limits,
// restarts, the logs, and classic problems solved to their known solutions.
#include <cmath>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "tests/solver/solve_testing.hpp"

namespace {

using namespace solve_test;

// Josephy's NCP (Josephy 1979; the MCPLIB collection of Dirkse and Ferris,
// 1995): unique solution (sqrt(6)/2, 0, 0, 1/2).
Host josephy(const Vec &x0) {
  // At the solution x1^2 = 1.5, so F1 = 4.5 + 1.5 - 6 = 0 and F4 = 1.5 + 1.5 - 3 = 0, while F2 and
  // F3 are positive where x2 and x3 are zero.
  Host h;
  h.n = 4;
  h.F = [](const Vec &x) {
    return Vec{3 * x[0] * x[0] + 2 * x[0] * x[1] + 2 * x[1] * x[1] + x[2] + 3 * x[3] - 6,
               2 * x[0] * x[0] + x[0] + x[1] * x[1] + 3 * x[2] + 2 * x[3] - 2,
               3 * x[0] * x[0] + x[0] * x[1] + 2 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 1,
               x[0] * x[0] + 3 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 3};
  };
  h.J = [](const Vec &x) {
    return Dense{{6 * x[0] + 2 * x[1], 2 * x[0] + 4 * x[1], 1, 3},
                 {4 * x[0] + 1, 2 * x[1], 3, 2},
                 {6 * x[0] + x[1], x[0] + 4 * x[1], 2, 3},
                 {2 * x[0], 6 * x[1], 2, 3}};
  };
  h.x0 = x0;
  h.l = Vec(4, 0.0);
  h.u = Vec(4, kInf);
  // All entries are marked because derivatives such as 6 x1 + 2 x2 vanish at a zero start but not
  // at later points.
  h.pattern = std::vector<std::vector<bool>>(4, std::vector<bool>(4, true));
  return h;
}

// The Kojima-Shindo NCP (Kojima and Shindo 1986; MCPLIB): two solutions,
// (1, 0, 3, 0) and (sqrt(6)/2, 0, 0, 1/2).
Host kojima_shindo(const Vec &x0) {
  // Reuses the bounds, start and pattern and replaces F and J together, since three numbers in F
  // differ and two of them also appear in J. At (1, 0, 3, 0), F = (0, 31, 0, 4); at the other
  // solution F3 is zero together with x3.
  Host h = josephy(x0);
  h.F = [](const Vec &x) {
    return Vec{3 * x[0] * x[0] + 2 * x[0] * x[1] + 2 * x[1] * x[1] + x[2] + 3 * x[3] - 6,
               2 * x[0] * x[0] + x[0] + x[1] * x[1] + 10 * x[2] + 2 * x[3] - 2,
               3 * x[0] * x[0] + x[0] * x[1] + 2 * x[1] * x[1] + 2 * x[2] + 9 * x[3] - 9,
               x[0] * x[0] + 3 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 3};
  };
  h.J = [](const Vec &x) {
    return Dense{{6 * x[0] + 2 * x[1], 2 * x[0] + 4 * x[1], 1, 3},
                 {4 * x[0] + 1, 2 * x[1], 10, 2},
                 {6 * x[0] + x[1], x[0] + 4 * x[1], 2, 9},
                 {2 * x[0], 6 * x[1], 2, 3}};
  };
  return h;
}

// The five-firm Nash-Cournot oligopoly of Murphy, Sherali and Soyster
// (Mathematical Programming 24, 1982), as given by Harker (1988): inverse
// demand p(Q) = 5000^(1/1.1) Q^(-1/1.1), costs
// c_i q + b_i/(b_i + 1) L_i^(1/b_i) q^((b_i + 1)/b_i); F_i = marginal cost
// - p(Q) - q_i p'(Q). Solution about (15.4293, 12.4986, 9.6635, 7.1651, 5.1326).
Host nash_cournot() {
  static const double c[] = {10, 8, 6, 4, 2}, b[] = {1.2, 1.1, 1.0, 0.9, 0.8};
  const double gamma = 1.1, L = 5.0, scale = std::pow(5000.0, 1 / gamma);
  Host h;
  h.n = 5;
  // Captures by value because the lambdas outlive this function; c and b are static and need no
  // capture.
  h.F = [=](const Vec &q) {
    double Q = 0;
    for (double v : q) Q += v;
    const double p = scale * std::pow(Q, -1 / gamma), dp = -p / (gamma * Q);
    Vec f(5);
    for (int i = 0; i < 5; ++i)
      f[i] = c[i] + std::pow(L * q[i], 1 / b[i]) - p - q[i] * dp;
    return f;
  };
  h.J = [=](const Vec &q) {
    double Q = 0;
    for (double v : q) Q += v;
    const double p = scale * std::pow(Q, -1 / gamma), dp = -p / (gamma * Q);
    // The second derivative of p, from differentiating p' = -p / (gamma Q) once more.
    const double d2p = -dp * (1 / gamma + 1) / Q;
    Dense J(5, Vec(5, 0.0));
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) {
        // Every q_j moves the total Q, so this part fills the whole row; the diagonal adds another
        // -p' from the factor q_i and the slope of the marginal cost.
        J[i][j] = -dp - q[i] * d2p;
        if (i == j)
          J[i][j] += -dp + std::pow(L, 1 / b[i]) * (1 / b[i]) * std::pow(q[i], 1 / b[i] - 1);
      }
    return J;
  };
  // The start stays away from zero, where Q^(-1/gamma) and, for b_i above 1, the power of q_i in
  // the Jacobian are unbounded.
  h.x0 = Vec(5, 10.0);
  h.l = Vec(5, 0.0);
  h.u = Vec(5, kInf);
  h.pattern = std::vector<std::vector<bool>>(5, std::vector<bool>(5, true));
  return h;
}

void expect_near(const Vec &x, const Vec &want, double tol) {
  // A fatal failure here returns from this helper only, which is enough to keep the loop from
  // indexing past the shorter vector.
  ASSERT_EQ(x.size(), want.size());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], want[i], tol) << "component " << i;
}

TEST_F(SolveTest, JosephyFromSeveralStarts) {
  const Vec starts[] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}, {10, 10, 10, 10}};
  for (const Vec &x0 : starts) {
    SCOPED_TRACE(testing::Message() << "start " << x0[0] << "," << x0[1] << "," << x0[2]);
    Options_Default(options());
    Host h = josephy(x0);
    EXPECT_EQ(solve(h), 1);
    EXPECT_LT(info.residual, 1e-6);
    expect_near(h.finish_x, {std::sqrt(6.0) / 2, 0, 0, 0.5}, 1e-6);
  }
}

TEST_F(SolveTest, KojimaShindoReachesOneOfItsSolutions) {
  Host h = kojima_shindo({1, 1, 1, 1});
  ASSERT_EQ(solve(h), 1);
  const Vec &x = h.finish_x;
  // Two components suffice to tell the solutions apart; which one is reached is left open.
  const bool first = std::fabs(x[0] - 1) < 1e-6 && std::fabs(x[2] - 3) < 1e-6;
  const bool second = std::fabs(x[0] - std::sqrt(6.0) / 2) < 1e-6 && std::fabs(x[3] - 0.5) < 1e-6;
  EXPECT_TRUE(first || second) << x[0] << " " << x[1] << " " << x[2] << " " << x[3];
}

TEST_F(SolveTest, NashCournotOligopoly) {
  Host h = nash_cournot();
  ASSERT_EQ(solve(h), 1);
  // The tolerance matches reference values known to four decimals only.
  expect_near(h.finish_x, {15.4293, 12.4986, 9.6635, 7.1651, 5.1326}, 1e-3);
}

TEST_F(SolveTest, LinearComplementarityThroughItsMCPForm) {
  // M positive definite, q chosen so that x = (1, 0, 2) with F = (0, 3, 0).
  const Dense M = {{4, -1, 0}, {-1, 4, -1}, {0, -1, 4}};
  const Vec x = {1, 0, 2}, F = {0, 3, 0};
  Vec q(3);
  // Computes q = F - M x, giving (-4, 6, -8); for example q2 = 3 - (-1 - 2) = 6.
  for (int i = 0; i < 3; ++i) {
    q[i] = F[i];
    for (int j = 0; j < 3; ++j) q[i] -= M[i][j] * x[j];
  }
  Host h = Host::linear(M, q);
  h.l = Vec(3, 0.0);
  h.u = Vec(3, kInf);
  ASSERT_EQ(solve(h), 1);
  expect_near(h.finish_x, x, 1e-9);
  // F is linear, so its linearisation is exact and hardly any Newton steps are needed.
  EXPECT_LE(info.major_iterations, 2);
}

TEST_F(SolveTest, KKTSystemOfASmallQP) {
  // min (x1 - 1)^2 + (x2 - 1)^2 s.t. x1 + x2 <= 1, x >= 0 (a textbook
  // projection onto the simplex): x = (1/2, 1/2), multiplier 1. The MCP in
  // (x, lambda): F = (2 x - 2 + lambda, 1 - x1 - x2), all variables >= 0.
  const Dense M = {{2, 0, 1}, {0, 2, 1}, {-1, -1, 0}};
  Host h = Host::linear(M, {-2, -2, 1});
  h.l = Vec(3, 0.0);
  h.u = Vec(3, kInf);
  h.pattern = {{true, false, true}, {false, true, true}, {true, true, false}};
  ASSERT_EQ(solve(h), 1);
  expect_near(h.finish_x, {0.5, 0.5, 1.0}, 1e-9);
}

TEST_F(SolveTest, OutputShowsBannerLogAndSummary) {
  Host h = josephy({1, 1, 1, 1});
  ASSERT_EQ(solve(h), 1);
  const std::string &log = sink.log();
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(log.rfind(std::string(Zarn_Version()) + " (", 0), 0u);
  EXPECT_NE(log.find("\nMajor Iteration Log\nmajor minor  func  grad  residual    step  type prox    inorm  (label)\n"
                     "    0     0"),
            std::string::npos);
  EXPECT_NE(log.find("\nMajor Iterations. . . . "), std::string::npos);
  EXPECT_NE(log.find("Residual. . . . . . . . "), std::string::npos);
  EXPECT_NE(sink.listing().find(Zarn_Version()), std::string::npos);
}

TEST_F(SolveTest, CrossedBoundsEndAtTheStart) {
  Host h = josephy({1, 1, 1, 1});
  // The lower bound 5 lies above the upper bound 4, so no point is feasible and the solve must end
  // before any evaluation.
  h.l[2] = 5;
  h.u[2] = 4;
  EXPECT_EQ(solve(h, 0), 7);
  EXPECT_EQ(info.major_iterations + info.minor_iterations + info.function_evaluations, 0);
  EXPECT_EQ(info.residual, kInf);
  EXPECT_EQ(info.generated_output, 0);
  EXPECT_EQ(sink.log().find("EXIT"), std::string::npos);  // masked by generate_output 0
  EXPECT_NE(sink.log().find("Major Iterations. . . . 0\n"), std::string::npos);
  sink.clear();
  EXPECT_EQ(solve(h, 3), 7);
  EXPECT_NE(sink.log().find("EXIT - infeasible"), std::string::npos);
}

TEST_F(SolveTest, EmptyProblemIsSolved) {
  Host h;
  h.n = 0;
  h.F = [](const Vec &) { return Vec{}; };
  h.J = [](const Vec &) { return Dense{}; };
  EXPECT_EQ(solve(h), 1);
  EXPECT_EQ(info.residual, 0.0);
}

TEST_F(SolveTest, AlreadySolvedStartTakesNoMajorIteration) {
  // Crash is switched off so that the major log's initial line, with blank step and first type, is
  // what reports the solved start.
  Host h = josephy({std::sqrt(6.0) / 2, 0, 0, 0.5});
  set("crash_method none");
  set("crash_perturb no");
  EXPECT_EQ(solve(h), 1);
  EXPECT_EQ(info.major_iterations, 0);
  EXPECT_NE(sink.log().find("           I "), std::string::npos);
}

TEST_F(SolveTest, Limits) {
  struct Case { const char *line; int code; } cases[] = {
      {"major_iteration_limit 0", 3}, {"cumulative_iteration_limit 1", 4}, {"time_limit 0", 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // Clears the limit set by the previous case, which could otherwise end this solve first with
    // its own code.
    Options_Default(options());
    set("crash_method none");
    set("crash_perturb no");
    set(c.line);
    Host h = josephy({10, 10, 10, 10});
    EXPECT_EQ(solve(h), c.code);
  }
}

TEST_F(SolveTest, PendingInterruptStopsTheSolve) {
  // The last callback is the check for a pending interrupt, and returning 1 makes it report one
  // each time.
  Interrupt_Interface always = {nullptr, [](void *) {}, [](void *) {}, [](void *) { return 1; }};
  Interrupt_SetInterface(&always);
  set("crash_method none");
  set("crash_perturb no");
  Host h = josephy({10, 10, 10, 10});
  EXPECT_EQ(solve(h), 6);
}

TEST_F(SolveTest, DomainErrorsLeadThroughTheRestartsToCodeTwo) {
  Host h = josephy({1, 1, 1, 1});
  int calls = 0;
  // The first three calls succeed and the fourth and later ones fail, so the solve gets under way
  // before every evaluation, including those after a restart, is refused.
  h.errors = [&calls](const Vec &) { return ++calls > 3 ? 1 : 0; };  // undefined from then on
  set("output_warnings yes");
  EXPECT_EQ(solve(h), 2);
  EXPECT_NE(sink.log().find("\nRestart Log\nproximal_perturbation 0\n"), std::string::npos);
  EXPECT_NE(sink.status().find("  ** WARNING **\n"), std::string::npos);
  EXPECT_EQ(info.restarts, 3);
}

// F = sqrt(x) + x - 1 from x = 0, where the host's Jacobian is infinite and
// reported as defined: the subproblems are the solver's own, so the
// non-numbers reach its restarts, not the LCP start's refusal of a host's
// data.
// The subproblems built from J(0) = inf have no finite solution: the
// driver never steps to (nor evaluates at) a point that is not finite.
TEST_F(SolveTest, AnInfiniteJacobianAtTheStartEndsThroughTheRestarts) {
  Host h;
  h.n = 1;
  bool not_finite = false;
  h.F = [&not_finite](const Vec &x) {
    not_finite |= !std::isfinite(x[0]);
    return Vec{std::sqrt(x[0]) + x[0] - 1};
  };
  h.J = [](const Vec &x) { return Dense{{0.5 / std::sqrt(x[0]) + 1}}; };
  h.x0 = {0};
  h.l = {0};
  h.u = {kInf};
  h.pattern = {{true}};
  EXPECT_EQ(solve(h), 2);
  EXPECT_EQ(info.restarts, 3);
  EXPECT_FALSE(not_finite);
}

// No solution: F2 = -8 - 1e270 x2 is negative on x2 >= 0. After a restart
// the pivotal method ends a step at x2 = -7.8e-270, a rounding error below
// its bound, where the residual passes the test; projected onto the bounds
// the point has residual 16 and is no solution.
TEST_F(SolveTest, NoSuccessWhenTheProjectedPointFailsTheResidualTest) {
  Host h = Host::linear({{0.0, 1.0}, {0.0, -1.0236996877673306e270}}, {2.2250738585072014e-308, -8.0});
  h.pattern = {{false, true}, {false, true}};
  h.x0 = {0.0, 26.75};
  h.l = {0.0, 0.0};
  h.u = {kInf, kInf};
  h.basis = {3, 0};
  set("major_iteration_limit 30");
  set("restart_limit 3");
  const int code = solve(h);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(info.residual, 16.0);
  ASSERT_EQ(h.finish_x.size(), 2u);
  EXPECT_EQ(h.finish_x[1], 0.0);
}

TEST_F(SolveTest, RestartLimitOne) {
  Host h = josephy({1, 1, 1, 1});
  int calls = 0;
  h.errors = [&calls](const Vec &) { return ++calls > 3 ? 1 : 0; };
  set("restart_limit 1");
  EXPECT_EQ(solve(h), 2);
  EXPECT_NE(sink.status().find("Too many restarts.\n"), std::string::npos);
  // With the limit at 1 the same failure stops after one restart, against three in the test above.
  EXPECT_EQ(info.restarts, 1);
}

TEST_F(SolveTest, LogFrequency) {
  set("output_major_iterations_frequency 2");
  set("crash_method none");  // no crash log lines to confuse with major ones
  set("crash_perturb no");
  Host h = josephy({10, 10, 10, 10});
  ASSERT_EQ(solve(h), 1);
  // Guards the checks below: a very short solve could lack the line for iteration 1 without the
  // frequency having any effect.
  ASSERT_GE(info.major_iterations, 3);
  // Lines for iterations 2, 4, ...: never the odd ones.
  EXPECT_EQ(sink.log().find("\n    1     "), std::string::npos);
  EXPECT_NE(sink.log().find("\n    2     "), std::string::npos);
}

TEST_F(SolveTest, MajorBannerIsRepeatedAfterTheMinorLog) {
  set("output_minor_iterations_frequency 1");
  set("crash_method none");
  set("crash_perturb no");
  Host h = josephy({10, 10, 10, 10});
  ASSERT_EQ(solve(h), 1);
  const std::string banner = "\nMajor Iteration Log\n";
  // Once at the start, then again in every iteration, each of which wrote a
  // minor log (the first may write two, when it retries from the slack basis).
  EXPECT_EQ(count(sink.log(), banner), 1 + info.major_iterations);
  EXPECT_GE(count(sink.log(), "\nMinor Iteration Log\n"), info.major_iterations);
  // The minor log is off the listing, so the banner is not repeated there.
  EXPECT_EQ(count(sink.listing(), banner), 0);
}

TEST_F(SolveTest, NullArguments) {
  SolveInfo i{};
  EXPECT_ZARN_SENTENCE(Zarn_Solve(nullptr, &i), "Zarn: Solve: null argument.\n");
  MCP *m = MCP_Create(1, 1);
  // Handing the problem to the fixture first leaves its release to TearDown.
  problems.push_back(m);
  EXPECT_ZARN_SENTENCE(Zarn_Solve(m, nullptr), "Zarn: Solve: null argument.\n");
}

}  // namespace
