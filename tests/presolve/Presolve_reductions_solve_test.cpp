// The later reductions end to end through Zarn_Solve: a duplicate pair of
// constraint rows, rows and columns declared linear (a double row with a
// zero row, a zero column, proportional columns whose postsolve must move
// both), solved with the presolve on and off to the same point, which
// solves the original problem; and the skew-symmetry advice, which changes
// nothing in the solve.
#include <cmath>
#include <string>

#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

struct Model {
  const char *name;
  Host host;
  std::set<std::pair<int, int>> nonlinear;
  std::string line;  // a line of the presolve's log
  int unique;        // the trailing variables whose solution is unique
};

// min y1 + 2 y2 + 3 y3 subject to y1 + y2 + y3 <= 3 and
// -y1 - y2 - y3 <= -3, beside the core: the two rows meet in the point
// y1 + y2 + y3 = 3, and the multiplier freed by the fold ends positive, so
// the postsolve must move it back to its bound and its partner with it.
// The rows of y1, y2 and y3 are duplicates too (lambda3 - lambda4 <= 1, 2,
// 3): the looser two go, three folds in all.
Model duplicate_pair() {
  const LP block = {{{1, 1, 1}, {-1, -1, -1}}, {3, -3}, "LL", {1, 2, 3}, {0, 0, 0},
                    {kInf, kInf, kInf}};
  return {"a duplicate pair of rows", kkt(kCore + block), {}, "Duplicated:     3\n", 6};
}

// F_1 = 2 x1 + x2 - 4 and F_2 = x1 + 3 x2 - 7 (free x1, x2) fix (1, 2);
// then F_4 = x1 + 2 > 0 fixes x4 at 0; x3 solves x3^3 + x3 - 2 = 0.
Model double_and_zero_rows() {
  Host h;
  h.n = 4;
  h.F = [](const Vec &x) {
    return Vec{2 * x[0] + x[1] - 4, x[0] + 3 * x[1] - 7,
               x[2] * x[2] * x[2] + x[2] - x[0] - x[1] + 1, x[0] + 2};
  };
  h.J = [](const Vec &x) {
    return Dense{{2, 1, 0, 0}, {1, 3, 0, 0}, {-1, -1, 3 * x[2] * x[2] + 1, 0}, {1, 0, 0, 0}};
  };
  h.pattern = {{true, true, false, false},
               {true, true, false, false},
               {true, true, true, false},
               {true, false, false, false}};
  h.x0 = {0, 0, 0.5, 1};
  h.l = {-kInf, -kInf, -kInf, 0};
  h.u = {kInf, kInf, kInf, kInf};
  return {"a double row and a zero row", h, {{3, 3}},
          "MCPR: Zero:     1 Single:     0 Double:     2 Forced:     0\n", 4};
}

// x2 in [0, 5] enters no row; F_2 = x1 - 3 = -2 at the solution puts it at
// its upper bound afterwards.
Model zero_column() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) { return Vec{x[0] * x[0] * x[0] + x[0] - 2, x[0] - 3}; };
  h.J = [](const Vec &x) { return Dense{{3 * x[0] * x[0] + 1, 0}, {1, 0}}; };
  h.pattern = {{true, false}, {true, false}};
  h.x0 = {0.5, 1};
  h.l = {-kInf, 0};
  h.u = {kInf, 5};
  return {"a zero linear column", h, {{1, 1}}, "MCPC: Zero:     1 Single:     0 Double:     0\n",
          2};
}

// Columns 1 (x1 in [0, 1]) and 2 (free) enter row 3 alone, 2 x1 + 4 x2:
// x1 is fixed at 0 and x2 absorbs it; at the solution F_1 = x3 - 3 = -1,
// so the postsolve moves x1 to 1 and x2 down by 0.5: (1, 0.25, 2).
Model proportional_columns() {
  Host h;
  h.n = 3;
  h.F = [](const Vec &x) {
    return Vec{x[2] - 3, x[2] * x[2] - 4, x[2] + 2 * x[0] + 4 * x[1] - 5};
  };
  h.J = [](const Vec &x) { return Dense{{0, 0, 1}, {0, 0, 2 * x[2]}, {2, 4, 1}}; };
  h.pattern = {{false, false, true}, {false, false, true}, {true, true, true}};
  h.x0 = {0.5, 0, 1};
  h.l = {0, -kInf, 0};
  h.u = {1, kInf, kInf};
  return {"proportional columns with F < 0", h, {{2, 3}}, "MCPC: Duplicated:     1\n", 3};
}

TEST_F(PresolveSolveTest, LaterReductionsGiveTheSameSolution) {
  for (const Model &m : {duplicate_pair(), double_and_zero_rows(), zero_column(),
                         proportional_columns()}) {
    SCOPED_TRACE(m.name);
    const Solved off = solve(m.host, false, 1, nullptr, m.nonlinear);
    const Solved on = solve(m.host, true, 1, nullptr, m.nonlinear);
    ASSERT_EQ(off.code, 1);
    ASSERT_EQ(on.code, 1);
    EXPECT_NE(on.log.find(m.line), std::string::npos) << on.log;
    EXPECT_EQ(on.log.find("Postsolved residual large"), std::string::npos);
    expect_host_view(on, m.host);
    EXPECT_LE(complementarity_error(m.host, on.x), 1e-6);
    for (int i = m.host.n - m.unique; i < m.host.n; ++i)
      EXPECT_NEAR(on.x[i], off.x[i], 1e-6) << i + 1;
  }
}

// The duplicate pair's primal part is unique, its multipliers are not:
// compare the y of the block with what the program's solution must be.
TEST_F(PresolveSolveTest, DuplicatePairSolvesTheProgram) {
  const Model m = duplicate_pair();
  const Solved on = solve(m.host, true);
  ASSERT_EQ(on.code, 1);
  const int n = m.host.n;
  // variables: 4 multipliers, then the core's z1..z3, then the block's y
  EXPECT_NEAR(on.x[n - 3], 3.0, 1e-6);
  EXPECT_NEAR(on.x[n - 2], 0.0, 1e-6);
  EXPECT_NEAR(on.x[n - 1], 0.0, 1e-6);
  // the equality the fold left has the multiplier 1 = min c, beyond the
  // freed multiplier's bound 0: it goes back to 0 and its partner takes -1
  EXPECT_NEAR(on.x[2], 0.0, 1e-6);
  EXPECT_NEAR(on.x[3], -1.0, 1e-6);
}

struct AdviceCase {
  const char *name;
  double sign;      // row 3 (the equality's multiplier row) times this
  double diagonal;  // and this on its diagonal
  const char *line;
};

const AdviceCase kAdvice[] = {
    {"skew symmetric: no advice", 1, 0, ""},
    {"symmetric", -1, 0, "   Linear: Negate: skew symmetry: f[    3]\n"},
    {"skew symmetric with a negative diagonal", 1, -1e-3,
     "   Linear:  Leave: skew symmetric + negative diagonal: f[    3]\n"},
};

// The core and an equality row y1 + y2 = 3; its multiplier (variable 3) is
// the only free variable, so the only one the diagnostic examines.
TEST_F(PresolveSolveTest, SkewSymmetryAdviceChangesNothing) {
  for (const auto &c : kAdvice) {
    SCOPED_TRACE(c.name);
    Host model = kkt(kCore + LP{{{1, 1}}, {3}, "=", {1, 2}, {0, 0}, {kInf, kInf}});
    const auto F = model.F;
    const auto J = model.J;
    const double sign = c.sign, diagonal = c.diagonal;
    model.F = [F, sign, diagonal](const Vec &x) {
      Vec f = F(x);
      f[2] = sign * f[2] + diagonal * x[2];
      return f;
    };
    model.J = [J, sign, diagonal](const Vec &x) {
      Dense d = J(x);
      for (double &a : d[2]) a *= sign;
      d[2][2] = diagonal;
      return d;
    };
    const Solved quiet = solve(model, false);
    const Solved advised = solve(model, false, 1, "check_skew_symmetry yes");
    ASSERT_EQ(quiet.code, 1);
    ASSERT_EQ(advised.code, 1);
    if (*c.line) EXPECT_NE(advised.log.find(std::string("\n") + c.line), std::string::npos);
    else EXPECT_EQ(advised.log.find("Linear:"), std::string::npos) << advised.log;
    EXPECT_EQ(quiet.log.find("Linear:"), std::string::npos);
    EXPECT_EQ(advised.x, quiet.x);
    EXPECT_LE(complementarity_error(model, advised.x), 1e-6);
  }
}

}  // namespace
