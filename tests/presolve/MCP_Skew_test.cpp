// The skew-symmetry diagnostic: the advice per free variable with its exact
// spacing, the variables it does not examine, the row names, and the
// start stage that prints it without changing the problem.
#include <string>

#include "presolve/reductions_impl.hpp"
#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class SkewTest : public zarn_test::ZarnTest {};

struct SkewCase {
  const char *name;
  Vec row, column;   // variable 1's row and column; the diagonal is row[0]
  std::string line;  // with the name "f[    1]"
  std::set<std::pair<int, int>> nonlinear = {};
  double l1 = -kInf;
};

// Variables 2 and 3 are boxed, so only variable 1 is examined.
const SkewCase kSkew[] = {
    {"skew symmetric, no diagonal", {0, -2, 3}, {0, 2, -3}, ""},
    {"skew symmetric, negative diagonal", {-1, -2, 3}, {-1, 2, -3},
     "   Linear:  Leave: skew symmetric + negative diagonal: f[    1]\n"},
    {"skew symmetric, positive diagonal", {1, -2, 3}, {1, 2, -3}, ""},
    {"symmetric, no diagonal", {0, 2, -3}, {0, 2, -3},
     "   Linear: Negate: skew symmetry: f[    1]\n"},
    {"symmetric, negative diagonal", {-1, 2, -3}, {-1, 2, -3},
     "   Linear: Negate: skew symmetry + positive diagonal: f[    1]\n"},
    {"symmetric, positive diagonal", {1, 2, -3}, {1, 2, -3},
     "   Linear: Negate: skew symmetry + negative diagonal: f[    1]\n"},
    {"a negative diagonal alone", {-1, 0, 0}, {-1, 0, 0},
     "   Linear: Negate: positive diagonal: f[    1]\n"},
    {"a positive diagonal alone", {1, 0, 0}, {1, 0, 0}, ""},
    {"one entry skew, the other symmetric", {0, -2, 3}, {0, 2, 3}, ""},
    {"nonlinear in the row", {-1, -2, 3}, {-1, 2, -3},
     "Nonlinear:  Leave: skew symmetric + negative diagonal: f[    1]\n", {{1, 3}}},
    {"nonlinear in the column, symmetric", {0, 2, -3}, {0, 2, -3},
     "Nonlinear: Negate: skew symmetry: f[    1]\n", {{2, 1}}},
    {"nonlinear diagonal alone", {-1, 0, 0}, {-1, 0, 0},
     "Nonlinear: Negate: positive diagonal: f[    1]\n", {{1, 1}}},
    {"a finite bound", {-1, -2, 3}, {-1, 2, -3}, "", {}, 0.0},
};

Dense skew_matrix(const Vec &row, const Vec &column) {
  Dense M = {{row[0], row[1], row[2]}, {column[1], 1, 0}, {column[2], 0, 1}};
  return M;
}

TEST_F(SkewTest, AdvicePerFreeVariable) {
  for (const auto &c : kSkew) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(skew_matrix(c.row, c.column), {0, 0, 0}, {c.l1, 0, 0}, {kInf, 1, 1}),
            c.nonlinear);
    sink.clear();
    zarn::MCP_Check_Skew_Symmetry(p.mcp);
    EXPECT_EQ(sink.log(), c.line);
    const DenseVector *w = CommonWorkspace_DenseVector(zarn::kPoolIdentify);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->array[i], 0.0);
    EXPECT_TRUE(p.records().empty());
  }
}

// Every free variable gets its own line, in order, named by the host when
// it names its rows; counts that differ leave a variable unexamined.
TEST_F(SkewTest, NamesAndUnexaminedVariables) {
  // variables 1 and 2 free and skew symmetric with negative diagonals
  // (variable 2's declared nonlinear); variable 3 free with a negative
  // diagonal, but its row holds a stored zero declared nonlinear, in the
  // column of the boxed variable 4, that its column does not mirror
  Host h = linear_host({{-1, -2, 0, 0}, {2, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}},
                       {0, 0, 0, 0}, {-kInf, -kInf, -kInf, 0}, {kInf, kInf, kInf, 1});
  h.pattern = {{true, true, false, false},
               {true, true, false, false},
               {false, false, true, true},
               {false, false, false, true}};
  h.constraint_name = [](int i) { return "balance(" + std::to_string(i) + ")"; };
  Posed p(std::move(h), {{2, 2}, {3, 4}});
  ASSERT_NE(p.row_count(3), p.col_count(3));
  sink.clear();
  zarn::MCP_Check_Skew_Symmetry(p.mcp);
  EXPECT_EQ(sink.log(),
            "   Linear:  Leave: skew symmetric + negative diagonal: balance(1)\n"
            "Nonlinear:  Leave: skew symmetric + negative diagonal: balance(2)\n");
}

// Row 1 holds a stored zero declared nonlinear where column 1 holds 5:
// the counts agree and the row scan finds nothing wrong, but the column's
// unmatched entry makes the row no skew-symmetric one.
TEST_F(SkewTest, AnUnmatchedColumnEntryIsNoAdvice) {
  Host h = linear_host({{-1, 0, 0}, {0, 1, 0}, {5, 0, 1}}, {0, 0, 0}, {-kInf, 0, 0},
                       {kInf, 1, 1});
  h.pattern = {{true, true, false}, {false, true, false}, {true, false, true}};
  Posed p(std::move(h), {{1, 2}});
  ASSERT_EQ(p.row_count(1), p.col_count(1));
  sink.clear();
  zarn::MCP_Check_Skew_Symmetry(p.mcp);
  EXPECT_EQ(sink.log(), "");
  EXPECT_EQ(CommonWorkspace_DenseVector(zarn::kPoolIdentify)->array[2], 0.0);
}

// Through MCP_Start: the stage prints the advice on its own line first,
// whatever the presolve does, and changes nothing.
class SkewStageTest : public zarn_test::ZarnTest {
 protected:
  void start(bool preprocess, bool skew) {
    host = linear_host({{0, 2, -3}, {2, 1, 0}, {-3, 0, 1}}, {0, -1, -1}, {-kInf, 0, 0},
                       {kInf, kInf, kInf});
    mcp = MCPHandle(MCP_Create(3, 9));
    host.install(mcp);
    hooks.mcp = mcp;
    hooks.nonlinear = {{2, 2}, {3, 3}};
    MCP_PresolveInterface r = hooks.record();
    MCP_SetPresolveInterface(mcp, &r);
    MCP_Jacobian_Structure_Constant(mcp, 1);
    common_options[zarn::kCommon_preprocess].bvalue = preprocess;
    common_options[zarn::kCommon_check_skew_symmetry].bvalue = skew;
    sink.clear();
    result = MCP_Start(mcp);
  }
  Host host;
  TypeHooks hooks;
  MCPHandle mcp;
  int result = 0;
};

TEST_F(SkewStageTest, AdviceAloneChangesNothing) {
  start(false, true);
  EXPECT_EQ(result, 12);
  EXPECT_EQ(sink.log(), "\n   Linear: Negate: skew symmetry: f[    1]\n");
  EXPECT_EQ(MCP_GetAlgSize(mcp), 3);
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 0);
}

TEST_F(SkewStageTest, AdviceBeforeThePresolve) {
  start(true, true);
  EXPECT_EQ(result, 12);
  // the presolve's own line starts after its blank line; row 1 is no
  // constraint row (it equals its column), so only the advice is printed
  EXPECT_EQ(sink.log(), "\n   Linear: Negate: skew symmetry: f[    1]\n\n");
  start(true, false);
  EXPECT_EQ(sink.log(), "\n");
}

}  // namespace
