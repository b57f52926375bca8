// Forced and redundant rows, implied and recursive bounds end to end
// through Zarn_Solve: optimality systems of small linear programs, each
// with a block that one of these reductions takes apart, solved with the
// presolve on and off. The log shows the reduction; the answer is the one
// found without the presolve and solves the original problem.
#include <string>

#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

class PresolveReductionSolveTest : public PresolveSolveTest {};

struct ReductionSolveCase {
  const char *name;
  LP block;
  const char *options;  // option lines of the presolved solve
  const char *line;     // the reduction's line in the log
  bool unique;          // false: only the variables are unique, not every multiplier
};

const double I = kInf;

const ReductionSolveCase kCases[] = {
    // y1 + y2 + y3 <= 0 over y >= 0 forces y1 = y2 = y3 = 0; then
    // y4 = 2. The forced row's multiplier is any value <= 0.
    {"a forced row",
     {{{1, 1, 1, 0}, {1, 1, 1, 1}}, {0, 2}, "L=", {1, 1, 1, 1}, {0, 0, 0, 0}, {5, 5, 5, 5}},
     nullptr, "Forced:     4 Redundant:     0\n", false},
    // y1 + y2 + y3 <= 20 never binds over [0, 5]; the equality leaves
    // (5, 1, 0)
    {"a redundant row",
     {{{1, 1, 1}, {1, 1, 1}}, {20, 6}, "L=", {1, 2, 3}, {0, 0, 0}, {5, 5, 5}}, nullptr,
     "Forced:     0 Redundant:     1\n", true},
    // y1 + y2 + y3 = 0.5 implies y_k <= 0.5, over which y1 + y2 + y3 <= 5
    // is redundant; answer (0.5, 0, 0, 0)
    {"an implied bound",
     {{{1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0}},
      {1, 5, 0.5},
      "LL=",
      {1, 2, 3, 1},
      {0, 0, 0, 0},
      {10, 10, 10, 10}},
     "preprocess_implied yes", "Implied: Fixed:     0 Forced:     0 Redundant:     1 Freed:     0\n",
     true},
    // y1 + y2 + y3 = 0.5 implies y_k <= 0.5; over that, y4 <= y1 + y2 + y3
    // gives y4 <= 1.5, over which y4 + y5 + y6 <= 15 is redundant (y5, y6
    // in [0, 5]), and y4, now in that row alone, is freed; the rows of y5
    // and y6, left without a multiplier, are redundant as well. Answer
    // (0.5, 0, 0, 0.5, 5, 5)
    {"a recursive bound",
     {{{1, 1, 1, 0, 0, 0}, {-1, -1, -1, 1, 0, 0}, {0, 0, 0, 1, 1, 1}},
      {0.5, 0, 15},
      "=LL",
      {1, 2, 3, -1, -1, -1},
      {0, 0, 0, 0, 0, 0},
      {10, 10, 10, 10, 5, 5}},
     "preprocess_implied yes\npreprocess_recursive yes",
     "Implied: Fixed:     0 Forced:     0 Redundant:     3 Freed:     1\n", true},
};

TEST_F(PresolveReductionSolveTest, SameAnswerWithAndWithoutThePresolve) {
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const LP lp = kCore + c.block;
    const Host model = kkt(lp);
    const Solved off = solve(model, false);
    const Solved on = solve(model, true, 1, c.options);
    ASSERT_EQ(off.code, 1);
    ASSERT_EQ(on.code, 1) << on.log;
    EXPECT_NE(on.log.find(c.line), std::string::npos) << on.log;
    EXPECT_EQ(on.log.find("Postsolved residual large"), std::string::npos);
    expect_host_view(on, model);
    EXPECT_LE(complementarity_error(model, on.x), 1e-6);
    // the multipliers come first; a forced row's is not unique
    const size_t first = c.unique ? 0 : lp.b.size();
    mcp_test::expect_near(Vec(on.x.begin() + first, on.x.end()),
                          Vec(off.x.begin() + first, off.x.end()), 1e-6);
  }
}

// The recursive bound is what makes the last row redundant: without the
// second level no implied reduction acts on that block.
TEST_F(PresolveReductionSolveTest, TheRecursiveBoundNeedsTheSecondLevel) {
  const Host model = kkt(kCore + kCases[3].block);
  const Solved on = solve(model, true, 1, "preprocess_implied yes");
  ASSERT_EQ(on.code, 1);
  EXPECT_EQ(on.log.find("Implied:"), std::string::npos) << on.log;
}

// Row 1 of the block, y1 + y2 + y4 = 3 over [0, 1], is forced and fixes y1
// at 1; row 2, -y1 + y3 + y5 >= 2, assumed y1 at 0 for its upper activity
// and with y1 = 1 cannot hold. Tested on fresh values it ends the start
// with code 9 instead of being forced too.
TEST_F(PresolveReductionSolveTest, AnInfeasibleRowBehindAForcedOneEndsWithCodeNine) {
  const Host model = kkt(kCore + LP{{{1, 1, 0, 1, 0}, {-1, 0, 1, 0, 1}},
                                    {3, 2},
                                    "=G",
                                    {1, 1, 1, 1, 1},
                                    {0, 0, 0, 0, 0},
                                    {1, 1, 1, 1, 1}});
  const Solved on = solve(model, true);
  EXPECT_EQ(on.code, 9);
  EXPECT_NE(on.log.find("GE inequality (f[    4]): infeasible: rhs: 3.0000e+00 lb: 0.0000e+00("
                        "-3.0000e+00) ub: 2.0000e+00(-1.0000e+00)\n"),
            std::string::npos)
      << on.log;
  EXPECT_NE(on.log.find(" *** EXIT - infeasible.\n"), std::string::npos);
  expect_host_view(on, model);
}

}  // namespace
