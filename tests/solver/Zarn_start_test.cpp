// The initial point of a solve: the host's point when asked for and F is
// defined there, else a point generated from the bounds, and the fall-back
// from each to the other when F is undefined; the counts, statuses and
// residuals each path leaves in the workspace.
#include <cmath>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "tests/solver/solve_testing.hpp"

namespace {

using namespace solve_test;

// Four variables, one of each kind of bounds, F(x) = x - c with c inside
// the bounds: [2, 5], (-inf, 3], free, [1, inf). The host's point lies
// outside two of the boxes and is projected by the solver's start. The
// start of the MCP evaluates F at the host's point itself (and at the
// generated point when the host's is not used), so the tests make F
// undefined at the projected point only where the MCP start does not
// project it, or once the MCP start is done.
const Vec kC = {4, 0, 2, 3};
const Vec kGiven = {9, 1, -1, 0};      // as the host hands it
const Vec kProjected = {5, 1, -1, 1};  // inside the bounds
const Vec kGenerated = {2, 3, 0, 1};   // the finite bound, the lower first, else 0

Host four_kinds() {
  Host h = Host::linear({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                        {-kC[0], -kC[1], -kC[2], -kC[3]});
  h.x0 = kGiven;
  h.l = {2, -kInf, -kInf, 1};
  h.u = {5, 3, kInf, kInf};
  h.pattern = {{true, false, false, false}, {false, true, false, false},
               {false, false, true, false}, {false, false, false, true}};
  return h;
}

Vec values_of(const DenseVector *v) { return Vec(v->array, v->array + v->elements); }
std::vector<int> values_of(const IDenseVector *v) {
  return std::vector<int>(v->array, v->array + v->elements);
}

class InitialPointTest : public StartedTest {
 protected:
  // F undefined at the points given (exactly), defined elsewhere.
  void undefined_at(Host &h, std::vector<Vec> points) {
    h.errors = [points](const Vec &x) {
      for (const Vec &p : points)
        if (x == p) return 1;
      return 0;
    };
  }
  void generate() { zarn::Zarn_GenerateInitialPoint(mcp()); }
  // The solve's residual at x (F evaluated there anew).
  double residual_at(const Vec &x) {
    sparse_test::DV v = sparse_test::vec(x);
    Evaluation *eval = CommonWorkspace_Evaluation();
    MCP_Function(mcp(), v, eval);
    return zarn::residual_at(ws, v, eval);
  }
  bool use_start() const { return common_options[zarn::kCommon_nonlinear_model_use_start].bvalue; }
};

TEST_F(InitialPointTest, HostsPointWhenFIsDefinedThere) {
  Host h = four_kinds();
  start(h);
  generate();
  EXPECT_EQ(values_of(ws->x), kProjected);
  EXPECT_EQ(values_of(ws->x0), kProjected);
  // without statuses from the host, the correction makes every variable
  // basic: inside its bounds, or at a bound F does not push against
  EXPECT_EQ(values_of(ws->basis), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(ws->function_evaluations, 1);
  EXPECT_EQ(ws->jacobian_evaluations, 1);
  EXPECT_EQ(ws->residual, ws->residual0);
  EXPECT_EQ(ws->residual_best, ws->residual);
  EXPECT_EQ(values_of(ws->x_best), kProjected);
  EXPECT_EQ(ws->residual, residual_at(kProjected));
  EXPECT_TRUE(use_start());
  EXPECT_EQ(warnings(sink.status()), std::vector<std::string>{"Basis modifications: 4"});
}

// Components the solver's start projects onto their bounds lose their
// statuses (the MCP's start, which would project them first, is told not
// to): the host's 4 at the upper bound and 3 at the lower bound become 0,
// which the correction then turns into basic statuses, where kept ones
// would have stayed.
TEST_F(InitialPointTest, ProjectedComponentsLoseTheirStatuses) {
  set("project_start no");
  Host h = four_kinds();
  h.basis = {4, 1, 1, 3};
  start(h);
  EXPECT_EQ(values_of(ws->basis0), (std::vector<int>{0, 1, 1, 0}));
  generate();
  EXPECT_EQ(values_of(ws->x), kProjected);
  EXPECT_EQ(values_of(ws->basis), (std::vector<int>{1, 1, 1, 1}));
}

// Without the host's point each variable starts at its finite lower bound,
// else its finite upper bound, else 0, with the status of that bound.
TEST_F(InitialPointTest, GeneratedPointFromTheBounds) {
  set("nonlinear_model_use_start no");
  Host h = four_kinds();
  start(h);
  generate();
  EXPECT_EQ(values_of(ws->x), kGenerated);
  EXPECT_EQ(values_of(ws->basis), (std::vector<int>{3, 4, 1, 3}));
  EXPECT_EQ(h.last_x, kGenerated);
  EXPECT_EQ(ws->function_evaluations, 1);
  EXPECT_EQ(ws->jacobian_evaluations, 1);
  EXPECT_EQ(ws->residual0, kInf);  // the host's point is never evaluated
  EXPECT_EQ(ws->residual, residual_at(kGenerated));
  EXPECT_EQ(values_of(ws->x_best), kGenerated);
  EXPECT_EQ(ws->residual_best, ws->residual);
  EXPECT_EQ(sink.status(), "");
}

// F undefined at the host's point: a warning, the option off for good, and
// the generated point.
TEST_F(InitialPointTest, UndefinedAtTheHostsPoint) {
  set("project_start no");
  Host h = four_kinds();
  undefined_at(h, {kProjected});
  start(h);
  generate();
  EXPECT_EQ(values_of(ws->x), kGenerated);
  EXPECT_EQ(values_of(ws->basis), (std::vector<int>{3, 4, 1, 3}));
  EXPECT_FALSE(use_start());
  EXPECT_EQ(ws->function_evaluations, 2);
  EXPECT_EQ(ws->jacobian_evaluations, 1);
  EXPECT_EQ(ws->residual0, kInf);
  EXPECT_EQ(ws->residual, residual_at(kGenerated));
  EXPECT_EQ(warnings(sink.status()),
            std::vector<std::string>{
                "Zarn: GenerateInitialPoint: cannot evaluate f at given initial point."});
}

// F undefined at the generated point but defined at the host's: after a
// warning the host's point serves.
TEST_F(InitialPointTest, UndefinedAtTheGeneratedPoint) {
  Host h = four_kinds();
  undefined_at(h, {kGenerated});
  start(h);
  set("nonlinear_model_use_start no");
  generate();
  EXPECT_EQ(values_of(ws->x), kProjected);
  EXPECT_EQ(values_of(ws->basis), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(ws->function_evaluations, 2);
  EXPECT_EQ(ws->jacobian_evaluations, 1);
  EXPECT_EQ(ws->residual, ws->residual0);
  EXPECT_NE(ws->residual0, kInf);
  EXPECT_EQ(h.last_x, kProjected);
  const std::vector<std::string> w = warnings(sink.status());
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], "Zarn: GenerateInitialPoint: cannot eval f at generated initial point.");
}

// Once the host's point has been evaluated (its residual known), a later
// fall-back to it evaluates it without testing F first.
TEST_F(InitialPointTest, FallBackToAnEvaluatedHostsPoint) {
  Host h = four_kinds();
  start(h);
  generate();
  const double given = ws->residual0;
  ws->x->array[0] = 3.0;
  ws->residual = 0.5;
  set("nonlinear_model_use_start no");
  undefined_at(h, {kGenerated});
  h.calls.clear();
  sink.clear();
  generate();
  EXPECT_EQ(values_of(ws->x), kProjected);
  EXPECT_EQ(ws->residual, given);
  EXPECT_EQ(ws->function_evaluations, 1 + 2);
  EXPECT_EQ(ws->jacobian_evaluations, 1 + 1);
  // F at the generated point, then F with J at the host's point
  EXPECT_EQ(h.calls, (std::vector<std::string>{"function_evaluation", "jacobian_evaluation"}));
}

// The best point follows the smaller residual only.
TEST_F(InitialPointTest, BestPointKeepsTheSmallerResidual) {
  Host h = four_kinds();
  start(h);
  generate();
  const Vec best = values_of(ws->x_best);
  const double r = ws->residual_best;
  set("nonlinear_model_use_start no");
  generate();  // the generated point is farther from the solution c
  ASSERT_GT(ws->residual, r);
  EXPECT_EQ(values_of(ws->x_best), best);
  EXPECT_EQ(ws->residual_best, r);
}

// F undefined at both points ends the process.
TEST_F(InitialPointTest, UndefinedAtBothPoints) {
  set("project_start no");
  Host h = four_kinds();
  undefined_at(h, {kProjected, kGenerated});
  EXPECT_ZARN_SENTENCE(solve(h), "Zarn: GenerateInitialPoint: cannot find initial point.\n");
}

// End to end: the solve starts from the generated point once the host's is
// found undefined, solves, and leaves the option off.
TEST_F(InitialPointTest, SolveFromTheGeneratedPoint) {
  set("project_start no");
  Host h = four_kinds();
  undefined_at(h, {kProjected});
  EXPECT_EQ(solve(h), 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(h.finish_x[i], kC[i], 1e-9);
  EXPECT_FALSE(use_start());
  EXPECT_EQ(count(sink.status(), "cannot evaluate f at given initial point.\n"), 1);
}

}  // namespace
