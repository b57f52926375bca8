// A CNS converted by CNStoMCP with its Jacobian declared constant goes
// through the presolve: the conversion's jacobian_types hands the CNS
// host's linear entries to the MCP, the presolve fixes the linear part,
// Zarn_Solve solves the rest, and CNSfromMCP hands back the known root.
#include <string>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

class CNSPresolveTest : public SolveFixture {};

// x1 in [0, 10], x2 and x3 free:
//   F1 = x1 - 2, F2 = 2 x2 - 4 (declared linear), F3 = x3^3 + x3 - x1 x2 - 6;
// root (2, 2, 2). The bounded x1 gets the free multiplier y1, whose row
// F1 = x1 - 2 is a constraint row of the MCP (the negative of y1's column
// -1): an equality singleton that fixes x1; F2 is a linear row on its own
// variable; only x3 is left to the solver.
Host system() {
  Host h;
  h.n = 3;
  h.F = [](const Vec &x) {
    return Vec{x[0] - 2.0, 2.0 * x[1] - 4.0, x[2] * x[2] * x[2] + x[2] - x[0] * x[1] - 6.0};
  };
  h.J = [](const Vec &x) {
    return Dense{{1.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {-x[1], -x[0], 3.0 * x[2] * x[2] + 1.0}};
  };
  h.pattern = {{true, false, false}, {false, true, false}, {true, true, true}};
  h.x0 = {1.0, 1.0, 1.0};
  h.l = {0.0, -kInf, -kInf};
  h.u = {10.0, kInf, kInf};
  return h;
}

// The CNS host's types by its storage position: rows 1 and 2 linear.
struct Types {
  CNS *cns = nullptr;
  static void types(void *data, int t, int *types) {
    const SparseMatrix *J = CNS_GetModJ(static_cast<Types *>(data)->cns);
    ASSERT_EQ(t, J->nnz);
    for (int j = 0; j < J->cols; ++j)
      for (int k = J->col->array[j] - 1; k < J->col->array[j] - 1 + J->len->array[j]; ++k)
        types[k] = J->row->array[k] <= 2 ? 0 : 1;
  }
};

TEST_F(CNSPresolveTest, AConstantJacobianGoesThroughThePresolve) {
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve on" : "presolve off");
    Options_Default(options());
    Options_Set(options(), presolve ? "preprocess yes" : "preprocess no");
    Host h = system();
    CNSHandle cns = make_cns(h);
    CNS_Jacobian_Structure_Constant(cns, 1);
    Types typer{cns};
    CNS_PresolveInterface pre{};
    pre.presolve_data = &typer;
    pre.jacobian_types = &Types::types;
    CNS_SetPresolveInterface(cns, &pre);
    MCP *mcp = nullptr;
    ASSERT_EQ(CNStoMCP(cns, &mcp, nullptr, nullptr), 12);
    sink.clear();
    EXPECT_EQ(solve(mcp), 1);
    const std::string log = sink.log();
    if (presolve) {
      EXPECT_NE(log.find("\nZero:     0 Single:     1 Double:     0\n"
                         "MCPR: Zero:     0 Single:     1 Double:     0 Forced:     0\n"
                         "Preprocessed size: 1\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find("Postsolved residual large"), std::string::npos);
    } else {
      EXPECT_EQ(log.find("Preprocessed size"), std::string::npos);
    }
    // the MCP's model view has its own bounds again: x1's box, y1 free
    EXPECT_EQ(MCP_GetL(mcp)[0], 0.0);
    EXPECT_EQ(MCP_GetU(mcp)[0], 10.0);
    EXPECT_EQ(MCP_GetL(mcp)[3], -kInf);
    EXPECT_EQ(MCP_GetU(mcp)[3], kInf);
    CNSfromMCP(cns, &mcp);
    EXPECT_EQ(mcp, nullptr);
    ASSERT_EQ(h.finish_x.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(h.finish_x[i], 2.0, 1e-6) << "x" << i + 1;
      EXPECT_NEAR(CNS_GetX(cns)[i], 2.0, 1e-6) << "x" << i + 1;
      EXPECT_NEAR(CNS_GetF(cns)[i], 0.0, 1e-6) << "F" << i + 1;
    }
  }
}

}  // namespace
