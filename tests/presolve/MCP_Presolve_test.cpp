// Constraint-row identification, the pass driver and the presolve stage of
// the start: which rows count as constraints, passes until nothing changes,
// the driver's lines, a function undefined after a pass, and the stage's
// early end with the undo records kept for the finish.
#include <string>

#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class PresolveDriverTest : public zarn_test::ZarnTest {};

struct Edit {
  int i, j;
  double value;
};

struct IdentifyCase {
  const char *name;
  std::vector<Edit> edits;  // changes to the base matrix below
  std::set<std::pair<int, int>> nonlinear;
  bool fix_4;               // variable 4 fixed at 1
  bool accepted;            // row 1 is a constraint row
};

// Row 1 = (0, 2, -3, 0) against column 1 = (0, -2, 3, 0); rows 2 to 4 carry
// a diagonal, so only row 1 can be a constraint row.
Dense identify_base() {
  return {{0, 2, -3, 0}, {-2, 1, 0, 0}, {3, 0, 1, 0}, {0, 0, 0, 1}};
}

const IdentifyCase kIdentify[] = {
    {"row the negative of its column", {}, {}, false, true},
    {"a diagonal entry of 1e-9", {{1, 1, 1e-9}}, {}, false, false},
    {"a mismatch of 2e-10", {{3, 1, 3 + 2e-10}}, {}, false, false},
    {"a mismatch of 5e-11", {{3, 1, 3 + 5e-11}}, {}, false, true},
    {"an unmatched entry of 5e-11 in the row", {{1, 4, 5e-11}}, {}, false, true},
    {"an unmatched entry of 5e-11 in the column", {{4, 1, 5e-11}}, {}, false, true},
    {"row and column counts differ", {{1, 3, 0}}, {}, false, false},
    {"equal counts, entries in other columns", {{1, 3, 0}, {1, 4, 5}}, {}, false, false},
    {"a nonlinear entry of the column", {}, {{2, 1}}, false, false},
    {"a nonlinear entry of the row", {}, {{1, 2}}, false, false},
    {"a nonlinear entry in a fixed row", {{4, 1, 7}}, {{4, 1}}, true, true},
    {"a nonlinear entry in a fixed column", {{1, 4, 7}}, {{1, 4}}, true, true},
    {"an extra entry of the column in a free row", {{4, 1, 7}}, {}, false, false},
};

TEST_F(PresolveDriverTest, ConstraintRowIdentification) {
  for (const auto &c : kIdentify) {
    SCOPED_TRACE(c.name);
    Dense M = identify_base();
    for (const auto &e : c.edits) M[e.i - 1][e.j - 1] = e.value;
    Host h = linear_host(M, Vec(4, 1.0));
    if (c.fix_4) h.l[3] = h.u[3] = 1.0;
    Posed p(std::move(h), c.nonlinear);
    EXPECT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), c.accepted ? 1 : 0);
    EXPECT_EQ(p.flag(1), c.accepted ? 1 : 0);
    // the work vector is left clean for the next row and the next pass
    const DenseVector *w = CommonWorkspace_DenseVector(zarn::kPoolIdentify);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->array[i], 0.0);
  }
}

TEST_F(PresolveDriverTest, WithoutConstraintRowsNothingHappens) {
  Posed p(linear_host({{1, 2}, {3, 4}}, {1, 1}), {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
  p.host.calls.clear();
  sink.clear();
  EXPECT_EQ(zarn::MCP_Presolve(p.mcp), 12);
  EXPECT_EQ(sink.log(), "");
  EXPECT_EQ(p.host.count("function_evaluation"), 0);
  EXPECT_TRUE(p.records().empty());
}

// Row 1 (F_1 = x_2 - 2) fixes x_2 in the first pass; row 3 (F_3 = x_2 - 1,
// its entry declared nonlinear) becomes a constraint row only once x_2 is
// fixed, and is a zero row in the second pass; the third changes nothing.
Host two_pass_host() {
  return linear_host({{0, 1, 0}, {-1, 1, 0}, {0, 1, 0}}, {-2, 0, -1}, {-kInf, 0, 0},
                     {kInf, kInf, kInf});
}

TEST_F(PresolveDriverTest, PassesRunUntilOneChangesNothing) {
  Posed p(two_pass_host(), {{3, 2}});
  p.host.calls.clear();
  sink.clear();
  EXPECT_EQ(zarn::MCP_Presolve(p.mcp), 12);
  EXPECT_EQ(sink.log(),
            "Zero:     0 Single:     1 Double:     0\n"
            "Zero:     1 Single:     0 Double:     0\n");
  // F is evaluated after each pass that changed something, not after the last
  EXPECT_EQ(p.host.count("function_evaluation"), 2);
  EXPECT_EQ(p.host.count("jacobian_evaluation"), 0);
  EXPECT_EQ(p.x(2), 2.0);
  EXPECT_EQ(p.x(3), 0.0);
  std::vector<int> passes;
  EXPECT_EQ(p.records(&passes), (std::vector<Record>{{0, 1, 1, -kInf, kInf},
                                                      {1, 2, 1, 0, kInf},
                                                      {0, 3, 3, 0, kInf}}));
  EXPECT_EQ(passes, (std::vector<int>{1, 1, 2}));
}

TEST_F(PresolveDriverTest, FunctionUndefinedAfterAPass) {
  Host h = two_pass_host();
  h.errors = [](const Vec &x) { return x[1] == 2.0 ? 1 : 0; };
  Posed p(std::move(h), {{3, 2}});
  sink.clear();
  EXPECT_EQ(zarn::MCP_Presolve(p.mcp), 8);
  EXPECT_EQ(sink.log(), "Zero:     0 Single:     1 Double:     0\nFunction undefined.\n");
  EXPECT_EQ(p.records().size(), 2u);
}

// Through MCP_Start: the stage's log, its early end on infeasibility, and
// the undo records a start leaves for its own finish only.
class PresolveStageTest : public zarn_test::ZarnTest {
 protected:
  MCP *pose(const Dense &M, const Vec &q, const Vec &l, const Vec &u,
            std::set<std::pair<int, int>> nonlinear = {}) {
    host = linear_host(M, q, l, u);
    hooks.calls = &host.calls;
    hooks.nonlinear = std::move(nonlinear);
    const int n = host.n;
    mcp = MCPHandle(MCP_Create(n, n * n));
    hooks.mcp = mcp;
    host.install(mcp);
    MCP_PresolveInterface r = hooks.record();
    MCP_SetPresolveInterface(mcp, &r);
    MCP_Jacobian_Structure_Constant(mcp, 1);
    return mcp;
  }
  // Row 1 is F_1 = x_2 - 3 >= 0 with x_2 in [0, 10]; row 2 has a diagonal,
  // declared nonlinear so that the linear rows leave it to the solver.
  MCP *pose_singleton() {
    return pose({{0, 1}, {-1, 1}}, {-3, 0}, {0, 0}, {kInf, 10}, {{2, 2}});
  }
  Host host;
  TypeHooks hooks;
  MCPHandle mcp;
};

TEST_F(PresolveStageTest, ReducedStartDropsTheFixedVariables) {
  pose_singleton();
  sink.clear();
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(sink.log(), "\nZero:     0 Single:     1 Double:     0\nPreprocessed size: 1\n");
  EXPECT_EQ(MCP_GetAlgSize(mcp), 1);
  EXPECT_EQ(mcp->alg_l->array[0], 3.0);  // x_2's bound from row 1
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 2);
}

// Row 1 raises x_2's lower bound to 3 before row 3, a zero row with F = 1
// and no lower bound, proves the problem infeasible; the finish undoes the
// first reduction.
TEST_F(PresolveStageTest, InfeasibleStartEndsWithNineAndItsFinishUndoesWhatWasDone) {
  pose({{0, 1, 0}, {-1, 1, 0}, {0, 0, 0}}, {-3, 0, 1}, {0, 0, -kInf}, {kInf, 10, kInf});
  host.calls.clear();
  sink.clear();
  EXPECT_EQ(MCP_Start(mcp), 9);
  EXPECT_EQ(sink.log(), "\nZero: infeasible.\n");
  EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
  EXPECT_EQ(mcp->mod_size, 3);
  EXPECT_EQ(host.calls.back(), "finish_presolve");
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 2);
  host.calls.clear();
  MCP_Finish(mcp, 9, nullptr, nullptr);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"start_postsolve", "finish_postsolve",
                                                  "jacobian_evaluation", "finish"}));
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 0);
  EXPECT_EQ(Vec(MCP_GetL(mcp), MCP_GetL(mcp) + 3), (Vec{0, 0, -kInf}));
  EXPECT_EQ(Vec(MCP_GetU(mcp), MCP_GetU(mcp) + 3), (Vec{kInf, 10, kInf}));
  // x_2 keeps the value the reduction gave it; x_1 makes row 2 hold
  EXPECT_EQ(host.finish_x, (Vec{3, 3, 0}));
}

TEST_F(PresolveStageTest, AStartThatSkipsTheStageLeavesNoRecordsForItsFinish) {
  pose_singleton();
  ASSERT_EQ(MCP_Start(mcp), 12);
  ASSERT_EQ(Presolve_Stack_GetElements_(mcp->stack), 2);
  // the host switches the presolve off for the next start, on again
  // before its finish: nothing of the first start may be undone there
  common_options[zarn::kCommon_preprocess].bvalue = 0;
  ASSERT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 0);
  common_options[zarn::kCommon_preprocess].bvalue = 1;
  sparse_test::DV x = sparse_test::vec({0.5, 4.0});
  MCP_Finish(mcp, 1, x, nullptr);
  EXPECT_EQ(host.finish_x, (Vec{0.5, 4.0}));
  EXPECT_EQ(Vec(MCP_GetL(mcp), MCP_GetL(mcp) + 2), (Vec{0, 0}));
  EXPECT_EQ(Vec(MCP_GetU(mcp), MCP_GetU(mcp) + 2), (Vec{kInf, 10}));
}

}  // namespace
