// The QP posed as an MCP on the CNS's conversion: the converted problem,
// its names, the diagonal of the algorithm Jacobian, the way back, a start
// that fails, the errors, and convex QPs from the literature solved end to
// end, with the case the conversion cannot solve: a minimiser on a bound.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

class QPMCPTest : public QPFixture {};

// Both variables bounded: the four-variable edge case.
Host boxed() {
  Host h = Host::linear({{2.0, 1.0}, {1.0, 3.0}}, {-1.0, -2.0});
  h.x0 = {0.5, 0.5};
  h.l = {0.0, -1.0};
  h.u = {1.0, kInf};
  h.variable_name = [](int i) { return "v" + std::to_string(i); };
  h.constraint_name = [](int i) { return "g" + std::to_string(i); };
  return h;
}

TEST_F(QPMCPTest, TwoBoundedVariablesGiveFourAndSwapTheRows) {
  Host h = boxed();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  MCP *mcp = QPtoMCP(qp);
  ASSERT_NE(mcp, nullptr);
  EXPECT_EQ(MCP_GetMaxAlgSize(mcp), 4);
  ASSERT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(values(MCP_GetModL(mcp)), (Vec{0.0, -1.0, -kInf, -kInf}));
  EXPECT_EQ(values(MCP_GetModX(mcp)), (Vec{0.5, 0.5, 0.0, 0.0}));
  // no basis slot: every status starts at 0
  EXPECT_EQ(values(MCP_GetModBasis(mcp)), (std::vector<int>{0, 0, 0, 0}));
  EV eval(Evaluation_Create(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp)));
  DV x = vec({1.0, 2.0, 3.0, -4.0});
  ASSERT_EQ(MCP_Jacobian(mcp, x, eval), 1);
  // rows 1 and 2 are -y, rows 3 and 4 the gradient
  EXPECT_EQ(values(eval->f), (Vec{-3.0, 4.0, 3.0, 5.0}));
  EXPECT_EQ(sparse_test::dense(eval->j), (Dense{{0.0, 0.0, -1.0, 0.0},
                                                {0.0, 0.0, 0.0, -1.0},
                                                {2.0, 1.0, 0.0, 0.0},
                                                {1.0, 3.0, 0.0, 0.0}}));
  // the model Jacobian stores no diagonal in rows 1 and 2: its flags say so
  // and the algorithm Jacobian stores every diagonal
  EXPECT_FALSE(SparseMatrix_GetFlags(MCP_GetModJ(mcp)) & SPARSEMATRIX_FULL_DIAGONAL);
  for (int j = 1; j <= 4; ++j) EXPECT_GE(zarn::find_entry(eval->j, j, j), 0) << j;
  EXPECT_TRUE(SparseMatrix_GetFlags(eval->j) & SPARSEMATRIX_FULL_DIAGONAL);
  // lengths cut for the QP are whole again
  EXPECT_EQ(MCP_GetModX(mcp)->elements, 4);
  EXPECT_EQ(MCP_GetModF(mcp)->elements, 4);

  MCP_Interface r;
  MCP_GetInterface(mcp, &r);
  EXPECT_EQ(r.basis, nullptr);
  EXPECT_EQ(name_of(r.variable_name, r.interface_data, 2), "v2");
  EXPECT_EQ(name_of(r.variable_name, r.interface_data, 3), "y(1)");
  EXPECT_EQ(name_of(r.variable_name, r.interface_data, 4), "y(2)");
  EXPECT_EQ(name_of(r.constraint_name, r.interface_data, 2), "s(2)");
  EXPECT_EQ(name_of(r.constraint_name, r.interface_data, 3), "g1");
  MCP_PresolveInterface p;
  MCP_GetPresolveInterface(mcp, &p);
  EXPECT_EQ(p.jacobian_types, nullptr);
  EXPECT_EQ(mcp->jacobian_structure_constant, 0);
  QPfromMCP(qp, &mcp);
  EXPECT_EQ(mcp, nullptr);
}

TEST_F(QPMCPTest, BackHandsTheFirstNEntriesToTheFinish) {
  Host h = boxed();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  MCP *mcp = QPtoMCP(qp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  DV x = vec({0.25, 0.75, 9.0, 8.0});
  MCP_Finish(mcp, 1, x, nullptr);
  h.calls.clear();
  QPfromMCP(qp, &mcp);
  EXPECT_EQ(mcp, nullptr);
  EXPECT_EQ(h.calls, (Calls{"jacobian_evaluation", "finish"}));
  EXPECT_EQ(h.finish_x, (Vec{0.25, 0.75}));
  EXPECT_EQ(commonWorkspace, nullptr);  // the MCP is gone
}

// A start that fails builds nothing: no MCP (and no scratch pool with it),
// nothing left allocated, and the host's finish not called.
TEST_F(QPMCPTest, AFailedStartGivesNoMCP) {
  Host h = boxed();
  h.l = {1.0, 0.0};
  h.u = {1.0 - 1e-12, 1.0};
  install(h);
  QPHandle qp(QP_Create(2, 4));
  EXPECT_EQ(QPtoMCP(qp), nullptr);
  EXPECT_EQ(QP_GetAlgSize(qp), 0);
  EXPECT_EQ(commonWorkspace, nullptr);
  EXPECT_EQ(h.count("finish"), 0);
  EXPECT_THAT(sink.status(), ::testing::HasSubstr("v1: lb = 1.0000e+00 > 1.0000e+00 = ub\n"));
}

// ---------------------------------------------------------------------------

class QPMCPDeathTest : public QPFixture {};

MCP *converted(QP **qp_out = nullptr) {
  static Host host = boxed();
  static QP_Interface r = record_of<QP_Interface>(host);
  QP_SetInterface(&r);
  QP *qp = QP_Create(2, 4);
  if (qp_out) *qp_out = qp;
  return QPtoMCP(qp);
}

const zarn_test::ErrorCase kDeaths[] = {
    {"to without a QP", [] { QPtoMCP(nullptr); }, "QPtoMCP", "null argument"},
    {"from without a QP",
     [] {
       MCP *m = converted();
       QPfromMCP(nullptr, &m);
     },
     "QPfromMCP", "null argument"},
    {"from a null MCP",
     [] {
       MCP *m = nullptr;
       QPfromMCP(QP_Create(1, 1), &m);
     },
     "QPfromMCP", "null argument"},
    {"from an MCP of the host's own",
     [] {
       static Host host = Host::linear({{1.0}}, {0.0});
       MCP *m = MCP_Create(1, 1);
       host.install(m);
       QPfromMCP(QP_Create(1, 1), &m);
     },
     "QPfromMCP", "invalid argument"},
    {"from an MCP converted from a CNS",
     [] {
       static Host host = Host::linear({{1.0}}, {0.0});
       CNS *cns = CNS_Create(1, 1);
       install(host, cns);
       MCP *m = nullptr;
       CNStoMCP(cns, &m, nullptr, nullptr);
       QPfromMCP(QP_Create(1, 1), &m);
     },
     "QPfromMCP", "invalid argument"},
    {"from an MCP converted from another QP",
     [] {
       MCP *m = converted();
       QPfromMCP(QP_Create(2, 4), &m);
     },
     "QPfromMCP", "invalid argument"},
    {"function on foreign arrays",
     [] {
       MCP *m = converted();
       double x[4] = {0.0, 0.0, 0.0, 0.0}, f[4];
       QP_MCP_Function(data_of(m), 4, x, f);
     },
     "QP_MCP_Function", "consistency error"},
    {"jacobian into a foreign matrix",
     [] {
       MCP *m = converted();
       MCP_Start(m);
       int nnz = 8, c[4], l[4], r[8];
       double v[8];
       QP_MCP_Jacobian(data_of(m), 4, MCP_GetX(m), 1, MCP_GetF(m), &nnz, c, l, r, v);
     },
     "QP_MCP_Jacobian", "consistency error"},
    // a host calling a callback itself without the conversion's data word
    {"size without a conversion",
     [] {
       int n, nnz;
       QP_MCP_ProblemSize(nullptr, &n, &nnz);
     },
     "QP_MCP_ProblemSize", "null argument"},
    {"jacobian without a conversion",
     [] {
       int nnz = 1, c[1], l[1], r[1];
       double x[1], f[1], v[1];
       QP_MCP_Jacobian(nullptr, 1, x, 1, f, &nnz, c, l, r, v);
     },
     "QP_MCP_Jacobian", "null argument"},
    {"bounds of the wrong size",
     [] {
       double x[3], l[3], u[3];
       QP_MCP_Bounds(data_of(converted()), 3, x, l, u);
     },
     "QP_MCP_Bounds", "consistency error"},
    {"variable name of index 0",
     [] {
       char b[8];
       QP_MCP_VariableName(data_of(converted()), 0, b, 8);
     },
     "QP_MCP_VariableName", "invalid argument"},
    {"constraint name into null",
     [] { QP_MCP_ConstraintName(data_of(converted()), 1, nullptr, 8); },
     "QP_MCP_ConstraintName", "null argument"},
};

TEST_F(QPMCPDeathTest, ErrorTable) {
  zarn_test::expect_errors("QP_MCP", kDeaths);
}

// ---------------------------------------------------------------------------
// Convex QPs from the literature, solved end to end.

struct Program {
  const char *name;
  Host host;
  Vec minimiser;
};

// The objective of Hock and Schittkowski's problem 35 on its bounds x >= 0,
// without its linear constraint: 9 - 8x1 - 6x2 - 4x3 + 2x1^2 + 2x2^2 + x3^2
// + 2x1x2 + 2x1x3, minimiser (1, 1, 1) inside the bounds.
Program hs35_bounds_only() {
  Host h = Host::linear({{4.0, 2.0, 2.0}, {2.0, 4.0, 0.0}, {2.0, 0.0, 2.0}}, {-8.0, -6.0, -4.0});
  h.x0 = {0.5, 0.5, 0.5};
  h.l = {0.0, 0.0, 0.0};
  return {"HS35 objective on x >= 0", h, {1.0, 1.0, 1.0}};
}

// The one-dimensional Laplacian tridiag(-1, 2, -1) of order 20 with the
// linear term chosen so that the minimiser is x_i = 3 sin(pi i / 21), in
// the box [-10, 10]^20; half the variables free.
Program laplacian() {
  const int n = 20;
  Dense A(n, Vec(n, 0.0));
  Vec star(n), q(n, 0.0);
  for (int i = 0; i < n; ++i) {
    A[i][i] = 2.0;
    if (i > 0) A[i][i - 1] = -1.0;
    if (i + 1 < n) A[i][i + 1] = -1.0;
    star[i] = 3.0 * std::sin(3.141592653589793 * (i + 1) / (n + 1));
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i] -= A[i][j] * star[j];
  Host h = Host::linear(A, q);
  h.l = Vec(n, -10.0);
  h.u = Vec(n, 10.0);
  for (int i = 0; i < n; i += 2) h.l[i] = -kInf, h.u[i] = kInf;
  return {"one-dimensional Laplacian", h, star};
}

class QPSolveTest : public SolveFixture {};

TEST_F(QPSolveTest, InteriorMinimisersAreFound) {
  for (Program p : {hs35_bounds_only(), laplacian()}) {
    SCOPED_TRACE(p.name);
    Options_Default(options());
    install(p.host);
    QPHandle qp(QP_Create(p.host.n, p.host.n * p.host.n));
    MCP *mcp = QPtoMCP(qp);
    ASSERT_NE(mcp, nullptr);
    EXPECT_EQ(solve(mcp), 1);
    QPfromMCP(qp, &mcp);
    ASSERT_EQ(p.host.finish_x.size(), p.minimiser.size());
    for (size_t i = 0; i < p.minimiser.size(); ++i)
      EXPECT_NEAR(p.host.finish_x[i], p.minimiser[i], 1e-6) << "x" << i + 1;
  }
}

// Hock and Schittkowski's problem 21 on its bounds alone: 0.01 x1^2 + x2^2
// - 100 with 2 <= x1 <= 50, -50 <= x2 <= 50 has its minimiser (2, 0) on
// x1's lower bound, where the gradient is (0.04, 0): F(x) = 0 has no
// solution in the box, and the solve does not report one.
TEST_F(QPSolveTest, AMinimiserOnABoundIsNotFound) {
  Host h = Host::linear({{0.02, 0.0}, {0.0, 2.0}}, {0.0, 0.0});
  h.x0 = {10.0, 10.0};
  h.l = {2.0, -50.0};
  h.u = {50.0, 50.0};
  install(h);
  QPHandle qp(QP_Create(2, 2));
  MCP *mcp = QPtoMCP(qp);
  ASSERT_NE(mcp, nullptr);
  EXPECT_NE(solve(mcp), 1);
  EXPECT_GT(info.residual, 1e-3);
  QPfromMCP(qp, &mcp);
  ASSERT_EQ(h.finish_x.size(), 2u);
  EXPECT_GE(h.finish_x[0], 2.0);
}

}  // namespace
