// MCP start: call order, early results, bound checks, starting points,
// fixed variables, status repair and the reformulation.
#include <string>
#include <vector>

#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;
using Calls = std::vector<std::string>;

namespace {

// Drives MCP_Start on small in-memory hosts and checks the result code, the two views left in the
// record and the text on the log and status channels. A test fills a Host, installs its callbacks
// on an MCPHandle, starts, then reads the model view from the mod_ fields and the algorithm view
// through the MCP_GetAlg calls. Result 12 means the solve can go on, 1 that nothing is left to
// solve, 7 that bounds cross, 8 that the calculated start is undefined too. Callbacks go in before
// the start, and options live in the process-wide common_options. The final test calls
// MCP_CorrectBasis directly on a record filled by hand.
class MCPStartTest : public zarn_test::ZarnTest {};

// Host, objective and presolve hooks all append to the one vector host.calls, so the expected list
// fixes the order across the three sets of callbacks and not just within each of them.
TEST_F(MCPStartTest, CallsTheHostInOrder) {
  Host host = shifted_identity({1.0, 2.0});
  host.basis = {1, 0};
  Objective obj;
  obj.f = [](const Vec &) { return 0.0; };
  obj.g = [](const Vec &x) { return Vec(x.size(), 0.0); };
  obj.calls = &host.calls;
  PresolveHooks hooks;
  hooks.calls = &host.calls;
  MCPHandle mcp(MCP_Create(2, 2));
  host.install(mcp);
  obj.install(mcp);
  hooks.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(host.calls, (Calls{"start", "nlp_start", "problem_size", "bounds", "basis",
                               "jacobian_evaluation", "start_presolve", "finish_presolve"}));
  EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
  EXPECT_EQ(host.last_capacity, 2);  // the evaluation offers max_mod_nnz entries
}

// The presolve stage runs only with preprocess on and the Jacobian
// structure declared constant; it opens with an empty line on the log.
// Without declared linear entries it finds no constraint row and changes
// nothing.
TEST_F(MCPStartTest, PresolveStageRunsOnlyWithConstantStructure) {
  struct Case {
    int preprocess, constant;
    bool runs;
  } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.preprocess << c.constant);
    common_options[zarn::kCommon_preprocess].bvalue = c.preprocess;
    Host host = shifted_identity({1.0, 2.0});
    MCPHandle mcp(MCP_Create(2, 2));
    MCP_Jacobian_Structure_Constant(mcp, c.constant);
    host.install(mcp);
    // Cleared after the setup, so that the log compared below holds just what MCP_Start wrote in
    // this round.
    sink.clear();
    EXPECT_EQ(MCP_Start(mcp), 12);
    EXPECT_EQ(sink.log(), c.runs ? "\n" : "");
    EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
    // The size is 2 in all three cases, so this flag and the empty log line are what tell a stage
    // that ran from one that was skipped.
    EXPECT_EQ(mcp->presolve_allocated, c.runs ? 1 : 0);
  }
}

// The record has room for three variables but the host reports none. The start stops right after
// problem_size, so bounds are not asked for and nothing is evaluated.
TEST_F(MCPStartTest, DimensionZeroIsNothingToSolve) {
  Host host;
  host.n = 0;
  Objective obj;
  obj.f = [](const Vec &) { return 0.0; };
  obj.g = [](const Vec &x) { return x; };
  obj.calls = &host.calls;
  MCPHandle mcp(MCP_Create(3, 3));
  host.install(mcp);
  obj.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 1);
  EXPECT_EQ(host.calls, (Calls{"start", "nlp_start", "problem_size"}));
  EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
  EXPECT_EQ(mcp->mod_size, 0);
  // Emptied so that the next comparison covers the finish alone. After a start without variables
  // the finish takes null for both the point and the statuses, and it still closes the objective
  // first and the host second, the reverse of the opening order.
  host.calls.clear();
  MCP_Finish(mcp, 1, nullptr, nullptr);
  EXPECT_EQ(host.calls, (Calls{"nlp_finish", "finish"}));
}

TEST_F(MCPStartTest, EmptyJacobianWarnsAndGoesOn) {
  Host host = Host::linear({{0.0, 0.0}, {0.0, 0.0}}, {1.0, 1.0});
  host.l = {0.0, 0.0};
  MCPHandle mcp(MCP_Create(2, 0));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_THAT(sink.status(), ::testing::HasSubstr("Empty jacobian.\n"));
  // The entry count is held at 1 although the evaluation stores none. That 1 is the first term of
  // the sum 1 + 2 below.
  EXPECT_EQ(mcp->mod_nnz, 1);
  EXPECT_EQ(mcp->mod_eval->nnz, 0);
  EXPECT_EQ(MCP_GetAlgNNZ(mcp), 3);  // min(2 * 2, 1 + 2)
}

// One row of the bound test. Variable 2 stays in [0, 10] throughout, so the result, the number of
// fixed variables and the warning depend on variable 1 alone.
struct BoundCase {
  const char *name;
  double l, u;              // variable 1's bounds from the host
  double l_after, u_after;  // as the start leaves them in the model view
  int result;
  int n_fixed;
  const char *warning;      // on the status channel, or ""
};

// A gap inside the tolerance. At 5e-11 in either direction the bounds count as equal and u is set
// to l exactly, while the crossing of 2e-10 in the third row is already an error.
const double kEps11 = 5e-11;
// Crossed bounds stay in the model view as the host gave them; they are not repaired. The 2e-10
// crossing prints as 1.0000e+00 > 1.0000e+00 because four decimals cannot show the gap. Values
// beyond 1e20 in size are cut to 1e20 with their sign, and a variable cut on both sides is kept as
// a free one, not counted as fixed.
const BoundCase kBounds[] = {
    {"u just above l is fixed", 1.0, 1.0 + kEps11, 1.0, 1.0, 12, 1, ""},
    {"u just below l is fixed", 1.0, 1.0 - kEps11, 1.0, 1.0, 12, 1, ""},
    {"crossed beyond the tolerance", 1.0, 1.0 - 2e-10, 1.0, 1.0 - 2e-10, 7, 0,
     "x[    1]: lb = 1.0000e+00 > 1.0000e+00 = ub\n"},
    {"crossed widely", 3.0, -2.0, 3.0, -2.0, 7, 0,
     "x[    1]: lb = 3.0000e+00 > -2.0000e+00 = ub\n"},
    {"lower bound beyond infinity clipped", -1e30, 5.0, -1e20, 5.0, 12, 0, ""},
    {"upper bound beyond infinity clipped", 0.0, 1e30, 0.0, 1e20, 12, 0, ""},
    {"both beyond: free", -1e30, 1e30, -1e20, 1e20, 12, 0, ""},
    {"equal bounds", 2.5, 2.5, 2.5, 2.5, 12, 1, ""},
};

TEST_F(MCPStartTest, BoundTable) {
  for (const auto &c : kBounds) {
    SCOPED_TRACE(c.name);
    sink.clear();
    Host host = shifted_identity({0.5, 0.5});
    host.l = {c.l, 0.0};
    host.u = {c.u, 10.0};
    MCPHandle mcp(MCP_Create(2, 2));
    host.install(mcp);
    EXPECT_EQ(MCP_Start(mcp), c.result);
    // Compared exactly and not within a tolerance: a fixed variable must end with u identical to
    // l, so 1.0 + 5e-11 left in place would fail here.
    EXPECT_EQ(mcp->mod_l->array[0], c.l_after);
    EXPECT_EQ(mcp->mod_u->array[0], c.u_after);
    EXPECT_EQ(mcp->n_fixed, c.n_fixed);
    // With a warning expected, the whole channel must match. Without one, just the word is
    // searched for, because a fixed variable also has its status changed to 5, which prints a line
    // of its own.
    if (*c.warning)
      EXPECT_EQ(sink.status(), std::string("  ** WARNING **\n") + c.warning);
    else
      EXPECT_EQ(sink.status().find("WARNING"), std::string::npos) << sink.status();
    // A crossing is found before the host is asked for a Jacobian, and both sizes go back to 0.
    // Otherwise the algorithm view holds the two variables less the fixed one, so 2 - 1 = 1 for
    // the equal bounds.
    if (c.result == 7) {
      EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
      EXPECT_EQ(mcp->mod_size, 0);
      EXPECT_EQ(host.count("jacobian_evaluation"), 0);
    } else {
      EXPECT_EQ(MCP_GetAlgSize(mcp), 2 - c.n_fixed);
    }
  }
}

// Variables 1 and 3 cross and variable 2 does not. The start checks them all before it gives up,
// so one run reports both. The name callback gets the index counted from 1, hence v1 and v3.
TEST_F(MCPStartTest, EveryCrossingIsReportedWithTheHostsName) {
  Host host = shifted_identity({0.0, 0.0, 0.0});
  host.l = {1.0, 0.0, 5.0};
  host.u = {0.0, 1.0, 4.0};
  host.variable_name = [](int i) { return "v" + std::to_string(i); };
  MCPHandle mcp(MCP_Create(3, 3));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 7);
  EXPECT_EQ(sink.status(),
            "  ** WARNING **\nv1: lb = 1.0000e+00 > 0.0000e+00 = ub\n"
            "  ** WARNING **\nv3: lb = 5.0000e+00 > 4.0000e+00 = ub\n");
}

// Variables 1 and 3 have equal bounds, at 1 and -2, and drop out. Variables 2 and 4 become
// algorithm variables 1 and 2, and the vectors of the algorithm view hold just their entries, in
// the same order.
TEST_F(MCPStartTest, FixedVariablesLeaveTheAlgorithmView) {
  Host host = shifted_identity({0.0, 0.0, 0.0, 0.0});
  // The 9.0 entries lie off the bounds of the fixed variables on purpose, to show that the host's
  // value is replaced by the bound.
  host.x0 = {9.0, 0.5, 9.0, 0.25};
  host.l = {1.0, 0.0, -2.0, -1.0};
  host.u = {1.0, 1.0, -2.0, 1.0};
  host.basis = {0, 3, 1, 0};
  MCPHandle mcp(MCP_Create(4, 4));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(mcp->n_fixed, 2);
  // Both maps count from 1 and use 0 for no partner. The forward map gives 0 for the fixed
  // variables 1 and 3. The reverse map keeps the model's length of 4, so its two unused places at
  // the end are 0 as well.
  EXPECT_EQ(values(mcp->mod_to_alg), (std::vector<int>{0, 1, 0, 2}));
  EXPECT_EQ(values(mcp->alg_to_mod), (std::vector<int>{2, 4, 0, 0}));
  // the host's point is projected; fixed variables sit at their bound
  EXPECT_EQ(values(mcp->mod_x), (Vec{1.0, 0.5, -2.0, 0.25}));
  EXPECT_EQ(values(MCP_GetAlgX(mcp)), (Vec{0.5, 0.25}));
  EXPECT_EQ(values(MCP_GetAlgL(mcp)), (Vec{0.0, -1.0}));
  EXPECT_EQ(values(MCP_GetAlgU(mcp)), (Vec{1.0, 1.0}));
  // status 3 at x = 0.5 is repaired to basic; fixed ones are 5
  EXPECT_EQ(values(mcp->mod_basis), (std::vector<int>{5, 1, 5, 0}));
  EXPECT_EQ(values(MCP_GetAlgBasis(mcp)), (std::vector<int>{1, 0}));
  EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
  EXPECT_EQ(MCP_GetAlgNNZ(mcp), 4);  // min(2 * 2, 4 + 2)
  EXPECT_EQ(sink.log(), "Preprocessed size: 2\n");
  EXPECT_THAT(sink.status(), ::testing::HasSubstr("MCP modified basis.\n"));
}

TEST_F(MCPStartTest, NothingFixedGivesIdentityMaps) {
  Host host = shifted_identity({0.0, 0.0, 0.0});
  host.l = {0.0, 0.0, 0.0};
  MCPHandle mcp(MCP_Create(3, 3));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(values(mcp->mod_to_alg), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(mcp->alg_to_mod), (std::vector<int>{1, 2, 3}));
  // The line with the preprocessed size appears when variables were removed; with none removed the
  // log stays empty.
  EXPECT_EQ(sink.log(), "");
}

// A record started on a larger problem is rebuilt for a smaller one.
TEST_F(MCPStartTest, StartingAgainRebuildsBothViews) {
  Host big = shifted_identity({0.0, 0.0, 0.0, 0.0});
  big.l = {1.0, 0.0, 0.0, 0.0};
  big.u = {1.0, 1.0, 1.0, 1.0};
  MCPHandle mcp(MCP_Create(4, 4));
  big.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  ASSERT_EQ(mcp->n_fixed, 1);
  // Goes into the same record as the first host. There variable 1 was fixed, which makes the
  // forward map {0, 1, 2, 3}. If any of it survived the second start, the identity check below
  // would fail.
  Host small = shifted_identity({0.0, 0.0});
  small.l = {0.0, 0.0};
  small.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(mcp->n_fixed, 0);
  EXPECT_EQ(values(mcp->mod_to_alg), (std::vector<int>{1, 2}));
  EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
}

// Unlike a model of dimension zero or one with crossed bounds, this one keeps its model size of 2,
// since the model is valid and every variable has its value. The presolve is still closed with
// finish_presolve, although nothing is left for the algorithm.
TEST_F(MCPStartTest, EveryVariableFixedIsNothingToSolve) {
  Host host = shifted_identity({0.0, 0.0});
  host.l = {1.0, 2.0};
  host.u = {1.0, 2.0};
  PresolveHooks hooks;
  hooks.calls = &host.calls;
  MCPHandle mcp(MCP_Create(2, 2));
  host.install(mcp);
  hooks.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 1);
  EXPECT_EQ(host.count("finish_presolve"), 1);
  EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
  EXPECT_EQ(mcp->mod_size, 2);
  EXPECT_EQ(mcp->n_fixed, 2);
}

struct ComputedStartCase {
  const char *name;
  double l, u, expected;
};

// The calculated start takes the lower bound if it is finite, else the upper bound if that is
// finite, else 0. No row yields 7.0, the value at which the test below makes the evaluation fail.
const ComputedStartCase kComputed[] = {
    {"finite lower bound", -2.0, kInf, -2.0},
    {"only an upper bound", -kInf, 3.0, 3.0},
    {"both bounds: the lower", 1.0, 4.0, 1.0},
    {"free", -kInf, kInf, 0.0},
};

// F is undefined at the host's point (x = 7, not projected here): one
// warning, the option goes off for the process, and the computed start is
// used.
TEST_F(MCPStartTest, FallsBackToTheComputedStart) {
  for (const auto &c : kComputed) {
    SCOPED_TRACE(c.name);
    // Set anew in each round, because the start under test turns it off when it falls back.
    // Without this line the second case would go straight to the calculated start and count one
    // evaluation instead of two.
    common_options[zarn::kCommon_nonlinear_model_use_start].bvalue = 1;
    // Projection is off, since it would move 7.0 onto the upper bound 3 or 4 in two of the cases
    // and the failing point would not be reached.
    common_options[zarn::kCommon_project_start].bvalue = 0;
    sink.clear();
    Host host = shifted_identity({0.0});
    host.x0 = {7.0};
    host.l = {c.l};
    host.u = {c.u};
    // Reports errors at exactly 7.0. The first evaluation fails there and the second, at the
    // calculated start, succeeds, which gives the count of 2 below.
    host.errors = [](const Vec &x) { return x[0] == 7.0 ? 2 : 0; };
    MCPHandle mcp(MCP_Create(1, 1));
    host.install(mcp);
    EXPECT_EQ(MCP_Start(mcp), 12);
    EXPECT_EQ(mcp->mod_x->array[0], c.expected);
    EXPECT_EQ(host.last_x, (Vec{c.expected}));
    EXPECT_EQ(host.count("jacobian_evaluation"), 2);
    EXPECT_EQ(common_options[zarn::kCommon_nonlinear_model_use_start].bvalue, 0);
    EXPECT_EQ(sink.status(), "  ** WARNING **\nF or dF/dx undefined at model start.\n");
  }
}

TEST_F(MCPStartTest, OptionOffEvaluatesOnlyTheComputedStart) {
  common_options[zarn::kCommon_nonlinear_model_use_start].bvalue = 0;
  Host host = shifted_identity({0.0, 0.0});
  host.x0 = {0.7, 0.8};
  host.l = {0.5, -kInf};
  MCPHandle mcp(MCP_Create(2, 2));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(host.count("jacobian_evaluation"), 1);
  EXPECT_EQ(host.last_x, (Vec{0.5, 0.0}));
}

// The evaluation fails at any point, so both attempts are used up and each leaves its warning, in
// that order. No third point is tried.
TEST_F(MCPStartTest, UndefinedAtTheComputedStartEndsWithEight) {
  Host host = shifted_identity({0.0});
  host.l = {0.0};
  host.errors = [](const Vec &) { return 1; };
  MCPHandle mcp(MCP_Create(1, 1));
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 8);
  EXPECT_EQ(sink.status(),
            "  ** WARNING **\nF or dF/dx undefined at model start.\n"
            "  ** WARNING **\nF or dF/dx undefined at calculated start.\n");
  EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
  EXPECT_EQ(mcp->mod_size, 0);
}

TEST_F(MCPStartTest, ProjectStartClipsTheHostsPoint) {
  for (int project : {1, 0}) {
    SCOPED_TRACE(project);
    common_options[zarn::kCommon_project_start].bvalue = project;
    Host host = shifted_identity({0.0, 0.0});
    host.x0 = {-3.0, 8.0};
    host.l = {0.0, 0.0};
    host.u = {1.0, 5.0};
    MCPHandle mcp(MCP_Create(2, 2));
    host.install(mcp);
    EXPECT_EQ(MCP_Start(mcp), 12);
    // last_x is the point the host was last evaluated at. With projection -3 moves up to the lower
    // bound 0 and 8 down to the upper bound 5; without it the evaluation gets the point outside
    // its bounds unchanged.
    EXPECT_EQ(host.last_x, project ? (Vec{0.0, 5.0}) : (Vec{-3.0, 8.0}));
  }
}

// The shift is minus the smallest starting value among the free variables, or 0 when none of them
// is negative. It is added to the free variables only and becomes the value of the extra last
// variable, eta. Hence alg_x has one entry more than x0.
struct ShiftCase {
  const char *name;
  Vec x0;  // starting values of variables 1 (free), 2 (in [0, 1]), 3 (free)
  Vec alg_x;
  double shift;
};

// In the first row the smallest free value is -3, so the shift is 3: -3 becomes 0, 1 becomes 4,
// the bounded 0.5 stays and eta starts at 3. In the other rows the free values are already at
// least 0, so the point is unchanged and eta starts at 0.
const ShiftCase kShifts[] = {
    {"smallest free value -3", {-3.0, 0.5, 1.0}, {0.0, 0.5, 4.0, 3.0}, 3.0},
    {"free values non-negative", {2.0, 0.5, 0.0}, {2.0, 0.5, 0.0, 0.0}, 0.0},
    {"bounded value ignored", {1.0, 0.0, 4.0}, {1.0, 0.0, 4.0, 0.0}, 0.0},
};

TEST_F(MCPStartTest, ReformulationShiftsFreeVariablesAndAppendsEta) {
  for (const auto &c : kShifts) {
    SCOPED_TRACE(c.name);
    Host host = shifted_identity({0.0, 0.0, 0.0});
    host.x0 = c.x0;
    host.l = {-1e30, 0.0, -kInf};  // a clipped bound counts as infinite
    host.u = {kInf, 1.0, 1e30};
    MCPHandle mcp(MCP_Create(3, 3));
    // Asked for before the start, since the start is what finds the free variables and builds the
    // shifted view.
    MCP_Reformulate(mcp, 1);
    host.install(mcp);
    EXPECT_EQ(MCP_Start(mcp), 12);
    EXPECT_EQ(mcp->n_free_shifted, 2);
    EXPECT_EQ(values(mcp->is_free), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(std::vector<int>(mcp->free_list->array, mcp->free_list->array + 2),
              (std::vector<int>{1, 3}));
    EXPECT_EQ(MCP_GetAlgSize(mcp), 4);
    EXPECT_EQ(values(MCP_GetAlgX(mcp)), c.alg_x);
    // After the shift the free variables have lower bound 0 instead of minus infinity, and eta has
    // the bounds 0 and infinity. The bounded variable 2 keeps [0, 1].
    EXPECT_EQ(values(MCP_GetAlgL(mcp)), (Vec{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(values(MCP_GetAlgU(mcp)), (Vec{kInf, 1.0, kInf, kInf}));
    EXPECT_EQ(MCP_GetAlgBasis(mcp)->elements, 4);
    EXPECT_EQ(MCP_GetAlgBasis(mcp)->array[3], 0);
    EXPECT_EQ(mcp->alg_x->array[3], c.shift);
    // min(3 * 3, 3 + 3) = 6, then min(4 * 4, 6 + 2 * 4 - 1) = 13
    EXPECT_EQ(MCP_GetAlgNNZ(mcp), 13);
    EXPECT_LE(MCP_GetAlgNNZ(mcp), MCP_GetMaxAlgNNZ(mcp));
    EXPECT_LE(MCP_GetAlgSize(mcp), MCP_GetMaxAlgSize(mcp));
    // the model view keeps the unshifted point
    EXPECT_EQ(mcp->mod_x->array[0], c.x0[0]);
  }
}

// One finite bound is enough to make a variable not free: variable 1 has a lower one and variable
// 3 an upper one. Variable 2 is fixed at 1 and leaves, so the size is 3 - 1 = 2 with no place for
// eta.
TEST_F(MCPStartTest, ReformulationWithoutFreeVariablesAddsNoEta) {
  Host host = shifted_identity({0.0, 0.0, 0.0});
  host.l = {0.0, 1.0, -kInf};
  host.u = {kInf, 1.0, 0.0};
  MCPHandle mcp(MCP_Create(3, 3));
  MCP_Reformulate(mcp, 1);
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(mcp->n_free_shifted, 0);
  EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
}

// A start that ended early leaves no eta behind from the one before.
TEST_F(MCPStartTest, EarlyResultClearsTheShiftedCount) {
  Host host = shifted_identity({0.0});
  MCPHandle mcp(MCP_Create(1, 1));
  MCP_Reformulate(mcp, 1);
  host.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  ASSERT_EQ(mcp->n_free_shifted, 1);
  // The host is changed in place and not installed again, as its callbacks read these fields when
  // the start calls them.
  host.l = {1.0};
  host.u = {0.0};
  ASSERT_EQ(MCP_Start(mcp), 7);
  EXPECT_EQ(mcp->n_free_shifted, 0);
}

// A start that ends early empties the algorithm view, also after an
// earlier start filled it: the residual block, which takes its length from
// the bounds, then reads no entry of an empty point.
struct EarlyCase {
  const char *name;
  Vec l, u;
  bool undefined;
  int result;
};

// One row for each early result that a model with variables can give: 7, 8 and 1.
const EarlyCase kEarly[] = {
    {"crossed bounds", {0.0, 5.0, 0.0}, {kInf, 1.0, kInf}, false, 7},
    {"undefined at the computed start", {0.0, 0.0, 0.0}, {kInf, kInf, kInf}, true, 8},
    {"every variable fixed", {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, false, 1},
};

TEST_F(MCPStartTest, EarlyResultEmptiesTheAlgorithmView) {
  for (const auto &c : kEarly) {
    SCOPED_TRACE(c.name);
    Host host = shifted_identity({1.0, 2.0, 3.0});
    host.l = {0.0, 0.0, 0.0};
    host.u = {kInf, kInf, kInf};
    MCPHandle mcp(MCP_Create(3, 3));
    host.install(mcp);
    ASSERT_EQ(MCP_Start(mcp), 12);
    host.l = c.l;
    host.u = c.u;
    // Set after the first start, which has to succeed so that the algorithm view holds three
    // entries for the second start to clear.
    if (c.undefined) host.errors = [](const Vec &) { return 1; };
    ASSERT_EQ(MCP_Start(mcp), c.result);
    EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
    EXPECT_EQ(DenseVector_GetElements_(MCP_GetAlgL(mcp)), 0);
    EXPECT_EQ(DenseVector_GetElements_(MCP_GetAlgU(mcp)), 0);
    EXPECT_EQ(DenseVector_GetElements_(MCP_GetAlgX(mcp)), 0);
    EXPECT_EQ(IDenseVector_GetElements_(MCP_GetAlgBasis(mcp)), 0);
    // A point of length 0, in keeping with the emptied view. With no row to name, each norm prints
    // as 0 with empty parentheses.
    DV x = sparse_test::vec({});
    EV e(Evaluation_Create(1, 1));
    sink.clear();
    MCP_Residual_Statistics(mcp, x, e, OUTPUT_LOG);
    EXPECT_EQ(sink.log(),
              "Inf-Norm of Complementarity . .  0.0000e+00 eqn: ()\n"
              "Inf-Norm of Normal Map. . . . .  0.0000e+00 eqn: ()\n"
              "Inf-Norm of Minimum Map . . . .  0.0000e+00 eqn: ()\n"
              "Inf-Norm of Fischer Function. .  0.0000e+00 eqn: ()\n"
              "Inf-Norm of Grad Fischer Fcn. .  0.0000e+00 eqn: ()\n"
              "Two-Norm of Grad Fischer Fcn. .  0.0000e+00\n");
  }
}

// One status repair: bounds, point and function value of a single variable, with its status before
// and after. The codes are 0 none, 1 basic, 2 nonbasic, 3 at lower, 4 at upper and 5 fixed.
struct BasisCase {
  const char *name;
  double l, u, x, F;
  int before, after;
};

// Equal bounds give 5 whatever came before. At a bound, the status of the other bound or 5 becomes
// that bound's own, and basic is given up only if F clearly points away from the interior: 1e-9 at
// the lower bound is enough, 1e-12 is not, with the sign reversed at the upper. Strictly inside,
// 3, 4 and 5 become basic. Statuses 0 and 2 are left alone unless the bounds are equal.
const BasisCase kBasis[] = {
    {"equal bounds from none", 1.0, 1.0, 1.0, 0.0, 0, 5},
    {"equal bounds from basic", 1.0, 1.0, 1.0, 3.0, 1, 5},
    {"at lower: upper status", 0.0, 1.0, 0.0, 0.0, 4, 3},
    {"at lower: fixed status", 0.0, 1.0, 0.0, 0.0, 5, 3},
    {"at lower: basic, F small", 0.0, 1.0, 0.0, 1e-12, 1, 1},
    {"at lower: basic, F positive", 0.0, 1.0, 0.0, 1e-9, 1, 3},
    {"at lower: none stays", 0.0, 1.0, 0.0, 5.0, 0, 0},
    {"at lower: nonbasic stays", 0.0, 1.0, 0.0, 5.0, 2, 2},
    {"at upper: lower status", 0.0, 1.0, 1.0, 0.0, 3, 4},
    {"at upper: fixed status", 0.0, 1.0, 1.0, 0.0, 5, 4},
    {"at upper: basic, F small", 0.0, 1.0, 1.0, -1e-12, 1, 1},
    {"at upper: basic, F negative", 0.0, 1.0, 1.0, -1e-9, 1, 4},
    {"outside: fixed status", 0.0, 1.0, 2.0, 0.0, 5, 1},
    {"outside: lower status stays", 0.0, 1.0, -1.0, 0.0, 3, 3},
    {"inside: lower", 0.0, 1.0, 0.5, 0.0, 3, 1},
    {"inside: upper", 0.0, 1.0, 0.5, 0.0, 4, 1},
    {"inside: fixed", 0.0, 1.0, 0.5, 0.0, 5, 1},
    {"inside: none stays", 0.0, 1.0, 0.5, 0.0, 0, 0},
    {"inside: nonbasic stays", 0.0, 1.0, 0.5, 0.0, 2, 2},
};

TEST_F(MCPStartTest, CorrectBasisTable) {
  MCPHandle mcp(MCP_Create(1, 1));
  for (const auto &c : kBasis) {
    SCOPED_TRACE(c.name);
    sink.clear();
    // No start has run on this record, so the test sets by hand what the repair reads: the size,
    // both bounds, the point, F and the old status.
    mcp->mod_size = 1;
    DenseVector_Values(mcp->mod_l, 1, c.l);
    DenseVector_Values(mcp->mod_u, 1, c.u);
    DenseVector_Values(mcp->mod_x, 1, c.x);
    DenseVector_Values(mcp->mod_eval->f, 1, c.F);
    IDenseVector_Values(mcp->mod_basis, 1, c.before);
    MCP_CorrectBasis(mcp);
    EXPECT_EQ(mcp->mod_basis->array[0], c.after);
    // The message depends on an actual change, so a status that was already right must leave the
    // channel empty.
    EXPECT_EQ(sink.status(), c.before != c.after ? "MCP modified basis.\n" : "");
  }
}

}  // namespace
