// The presolve end to end through Zarn_Solve: optimality systems of small
// linear programs solved with the presolve on and off give the same point,
// which solves the original problem, with the host's bounds restored; an
// infeasible one ends with code 9; a limit reached leaves a postsolve of a
// point that solves nothing, which must not end the process.
#include <cmath>
#include <string>

#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

struct SolveCase {
  const char *name;
  LP block;
  const char *line;  // the row reductions' line of the first pass
};

const SolveCase kSolve[] = {
    // y1 = 2: the singleton row fixes y1
    {"a singleton row that fixes a variable",
     {{{1}}, {2}, "=", {1}, {0}, {kInf}}, "Zero:     0 Single:     1 Double:     0\n"},
    // y1 + y2 = 3 with y1 in [0, 2] occurring nowhere else: (2, 1)
    {"an equality doubleton with a column singleton",
     {{{1, 1}}, {3}, "=", {1, 3}, {0, 0}, {2, kInf}}, "Zero:     1 Single:     0 Double:     1\n"},
    // y1 + y2 <= 4 with y1 in [0, 10], y2 in [0, 3]: (1, 3)
    {"a doubleton inequality",
     {{{1, 1}}, {4}, "L", {-1, -2}, {0, 0}, {10, 3}}, "Zero:     1 Single:     1 Double:     1\n"},
    // 0 >= -1, and y1, y2 in [0, 5] in no row, with costs 2 and -1
    {"an empty row and variables in no row",
     {{{0, 0}}, {-1}, "G", {2, -1}, {0, 0}, {5, 5}}, "Zero:     3 Single:     0 Double:     0\n"},
};

TEST_F(PresolveSolveTest, SameSolutionWithAndWithoutThePresolve) {
  for (const auto &c : kSolve) {
    SCOPED_TRACE(c.name);
    const Host model = kkt(kCore + c.block);
    const Solved off = solve(model, false);
    const Solved on = solve(model, true);
    ASSERT_EQ(off.code, 1);
    ASSERT_EQ(on.code, 1);
    EXPECT_EQ(on.log.find("Zero:"), on.log.find(c.line));
    EXPECT_NE(on.log.find(c.line), std::string::npos) << on.log;
    EXPECT_EQ(off.log.find("Zero:"), std::string::npos);
    EXPECT_NE(on.log.find("Postsolved residual: "), std::string::npos);
    EXPECT_EQ(on.log.find("Postsolved residual large"), std::string::npos);
    expect_host_view(on, model);
    mcp_test::expect_near(on.x, off.x, 1e-6);
    EXPECT_LE(complementarity_error(model, on.x), 1e-6);
  }
}

TEST_F(PresolveSolveTest, InfeasibleProblemEndsWithCodeNine) {
  // y1 >= 5 with y1 in [0, 1]
  const Host model = kkt(kCore + LP{{{1}}, {5}, "G", {1}, {0}, {1}});
  const Solved on = solve(model, true);
  EXPECT_EQ(on.code, 9);
  EXPECT_NE(on.log.find("Inequality: infeasible 0.0000e+00 5.0000e+00 1.0000e+00\n"),
            std::string::npos);
  EXPECT_NE(on.log.find(" *** EXIT - infeasible.\n"), std::string::npos);
  expect_host_view(on, model);
}

TEST_F(PresolveSolveTest, LimitReachedStillPostsolves) {
  // the core's objective made nonlinear (exp(z1) in place of 2 z1) so that
  // one major iteration does not solve it
  Host model = kkt(kCore + kSolve[2].block);
  const auto F = model.F;
  const auto J = model.J;
  const int z1 = 4;  // multipliers of the core's two rows and the block's row first
  model.F = [F, z1](const Vec &x) {
    Vec f = F(x);
    f[z1 - 1] += std::exp(x[z1 - 1]) - 2.0;
    return f;
  };
  model.J = [J, z1](const Vec &x) {
    Dense d = J(x);
    d[z1 - 1][z1 - 1] = std::exp(x[z1 - 1]);
    return d;
  };
  model.x0 = Vec(model.n, 3.0);
  const Solved on = solve(model, true, 1, "major_iteration_limit 1", {{z1, z1}});
  EXPECT_EQ(on.code, 3);
  EXPECT_NE(on.status.find("Postsolved residual large.\n"), std::string::npos);
  expect_host_view(on, model);
}

TEST_F(PresolveSolveTest, NoPresolveUnlessTheStructureIsConstant) {
  const Host model = kkt(kCore + kSolve[0].block);
  const Solved s = solve(model, true, 0);
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(s.log.find("Zero:"), std::string::npos);
  EXPECT_EQ(s.allocated, 0);
  EXPECT_LE(complementarity_error(model, s.x), 1e-6);
}

}  // namespace
