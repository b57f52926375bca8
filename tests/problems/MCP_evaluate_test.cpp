// MCP evaluation in the algorithm view, names, the finish and the host
// getters.
#include <string>
#include <vector>

#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;
using Calls = std::vector<std::string>;
using sparse_test::Column;

namespace {

class MCPEvaluateTest : public zarn_test::ZarnTest {};

// A started record over host; the host must outlive it.
MCPHandle started(Host &host, int nnz, bool reformulate = false) {
  MCPHandle mcp(MCP_Create(host.n, nnz));
  if (reformulate) MCP_Reformulate(mcp, 1);
  host.install(mcp);
  EXPECT_EQ(MCP_Start(mcp), 12);
  return mcp;
}

TEST_F(MCPEvaluateTest, WithoutFixedOrFreeVariablesTheViewsAgree) {
  // column 2 has no diagonal entry
  Host host = Host::linear({{2.0, 1.0, 0.0}, {0.0, 0.0, 3.0}, {4.0, 0.0, 5.0}}, {1.0, 2.0, 3.0});
  host.l = {0.0, 0.0, 0.0};
  MCPHandle mcp = started(host, 5);
  EV e = alg_evaluation(mcp);
  int ok = 0;
  EXPECT_EQ(alg_f(mcp, e, {1.0, 2.0, 3.0}, &ok), (Vec{5.0, 11.0, 22.0}));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(values(mcp->mod_x), (Vec{1.0, 2.0, 3.0}));
  EXPECT_EQ(Evaluation_GetSize(e), 3);
  DV x = sparse_test::vec({1.0, 2.0, 3.0});
  EXPECT_EQ(MCP_Jacobian(mcp, x, e), 1);
  EXPECT_EQ(sparse_test::columns(e->j), (std::vector<Column>{{{1, 2.0}, {3, 4.0}},
                                                             {{1, 1.0}, {2, 0.0}},
                                                             {{2, 3.0}, {3, 5.0}}}));
  EXPECT_EQ(Evaluation_GetNNZ(e), 6);
  EXPECT_EQ(mcp->mod_eval->nnz, 5);  // the model keeps the host's pattern
}

TEST_F(MCPEvaluateTest, FixedVariablesAreMaskedOut) {
  // variables 1 and 3 fixed out of 4
  Host host = Host::linear({{1.0, 2.0, 3.0, 4.0},
                            {5.0, 6.0, 7.0, 8.0},
                            {9.0, 10.0, 11.0, 12.0},
                            {13.0, 14.0, 15.0, 16.0}},
                           {0.0, 0.0, 0.0, 0.0});
  host.l = {1.0, 0.0, -1.0, 0.0};
  host.u = {1.0, kInf, -1.0, kInf};
  MCPHandle mcp = started(host, 16);
  EV e = alg_evaluation(mcp);
  const Vec F = alg_f(mcp, e, {2.0, 3.0});
  EXPECT_EQ(values(mcp->mod_x), (Vec{1.0, 2.0, -1.0, 3.0}));
  // rows 2 and 4 of M x with x = (1, 2, -1, 3)
  EXPECT_EQ(F, (Vec{5.0 + 12.0 - 7.0 + 24.0, 13.0 + 28.0 - 15.0 + 48.0}));
  EXPECT_EQ(alg_j(mcp, e, {2.0, 3.0}), (Dense{{6.0, 8.0}, {14.0, 16.0}}));
  EXPECT_EQ(Evaluation_GetNNZ(e), 4);
}

// One free variable (2) with eta = 2; a model entry 5.0 in the free row and
// column gives 5.0, an eta row entry -5.0, an eta column entry -5.0 and an
// eta diagonal 5.0.
TEST_F(MCPEvaluateTest, EtaRowColumnAndDiagonal) {
  Host host = Host::linear({{1.0, 0.0}, {0.0, 5.0}}, {0.0, 1.0});
  host.l = {0.0, -kInf};
  host.u = {kInf, kInf};
  MCPHandle mcp = started(host, 2, true);
  ASSERT_EQ(MCP_GetAlgSize(mcp), 3);
  EV e = alg_evaluation(mcp);
  const Vec F = alg_f(mcp, e, {3.0, 7.0, 2.0});
  EXPECT_EQ(values(mcp->mod_x), (Vec{3.0, 5.0}));
  EXPECT_EQ(F, (Vec{3.0, 26.0, -26.0}));
  DV x = sparse_test::vec({3.0, 7.0, 2.0});
  MCP_Jacobian(mcp, x, e);
  EXPECT_EQ(sparse_test::columns(e->j),
            (std::vector<Column>{{{1, 1.0}}, {{2, 5.0}, {3, -5.0}}, {{2, -5.0}, {3, 5.0}}}));
  EXPECT_EQ(Evaluation_GetNNZ(e), 5);
  EXPECT_EQ(SparseMatrix_GetFlags(e->j),
            SPARSEMATRIX_FULL_DIAGONAL | SPARSEMATRIX_COMPACT);
}

// Free variables 1 and 2 whose column entries in free rows cancel: no eta
// row entry there; the eta diagonal is stored even when it is 0.0, and a
// stored zero off the diagonal is dropped.
TEST_F(MCPEvaluateTest, CancellingColumnsAndZeroEntries) {
  Host host = Host::linear({{0.0, 1.0, 0.0}, {0.0, -1.0, 0.0}, {2.0, 0.0, 1.0}}, {0.0, 0.0, 0.0});
  host.l = {-kInf, -kInf, 0.0};
  host.u = {kInf, kInf, kInf};
  host.store_zeros = true;  // the host stores all nine entries
  MCPHandle mcp = started(host, 9, true);
  ASSERT_EQ(MCP_GetAlgSize(mcp), 4);
  EV e = alg_evaluation(mcp);
  DV x = sparse_test::vec({1.0, 1.0, 1.0, 0.0});
  MCP_Jacobian(mcp, x, e);
  const std::vector<Column> cols = sparse_test::columns(e->j);
  // column 1: the stored zeros of rows 1 and 2 go, except the diagonal
  EXPECT_EQ(cols[0], (Column{{1, 0.0}, {3, 2.0}}));
  // column 2: 1.0 - 1.0 over the free rows gives no eta row entry
  EXPECT_EQ(cols[1], (Column{{1, 1.0}, {2, -1.0}}));
  EXPECT_EQ(cols[2], (Column{{3, 1.0}}));
  // eta column: minus the row sums over the free columns, diagonal 0.0
  EXPECT_EQ(cols[3], (Column{{1, -1.0}, {2, 1.0}, {3, -2.0}, {4, 0.0}}));
}

struct StorageCase {
  const char *name;
  bool reformulate;
  int gap;
  bool reverse_rows;
  bool store_zeros;
};

const StorageCase kStorage[] = {
    {"plain", false, 0, false, false},
    {"reformulated", true, 0, false, false},
    {"reformulated, gapped columns", true, 2, false, false},
    {"reformulated, rows descending, zeros stored", true, 0, true, true},
    {"gapped, rows descending", false, 3, true, false},
};

// The Jacobian of the algorithm view is the derivative of its F, with a
// fixed, two free, a boxed and a lower-bounded variable.
TEST_F(MCPEvaluateTest, JacobianMatchesFiniteDifferencesOfFunction) {
  const std::vector<Vec> points_plain = {{-0.7, 1.2, 0.4, 1.5}, {0.3, 0.1, -1.1, 2.0}};
  const std::vector<Vec> points_eta = {{0.0, 1.2, 1.1, 1.5, 0.7}, {2.3, 0.1, 0.5, 2.0, 1.9}};
  for (const auto &c : kStorage) {
    SCOPED_TRACE(c.name);
    Host host = nonlinear_host();
    host.gap = c.gap;
    host.reverse_rows = c.reverse_rows;
    host.store_zeros = c.store_zeros;
    if (c.store_zeros) host.pattern.clear();
    host.nnz = 25 + 5 * c.gap;
    MCPHandle mcp = started(host, host.nnz, c.reformulate);
    ASSERT_EQ(MCP_GetAlgSize(mcp), c.reformulate ? 5 : 4);
    EV e = alg_evaluation(mcp);
    for (const Vec &x : c.reformulate ? points_eta : points_plain) {
      const Dense J = alg_j(mcp, e, x);
      const Dense D = central_differences([&](const Vec &p) { return alg_f(mcp, e, p); }, x);
      expect_near(J, D, 1e-7);
      EXPECT_LE(Evaluation_GetNNZ(e), MCP_GetAlgNNZ(mcp));
      // F from the Jacobian call is the F of the function call
      DV xv = sparse_test::vec(x);
      MCP_Jacobian(mcp, xv, e);
      const Vec FJ = values(e->f);
      EXPECT_EQ(FJ, alg_f(mcp, e, x));
    }
  }
}

TEST_F(MCPEvaluateTest, DomainErrorsGiveZeroAndKeepThePartialResult) {
  Host host = Host::linear({{1.0}}, {2.0});
  host.l = {0.0};
  MCPHandle mcp = started(host, 1);
  host.errors = [](const Vec &x) { return x[0] > 5.0 ? 3 : 0; };
  EV e = alg_evaluation(mcp);
  int ok = -1;
  EXPECT_EQ(alg_f(mcp, e, {6.0}, &ok), (Vec{8.0}));
  EXPECT_EQ(ok, 0);
  DV x = sparse_test::vec({6.0});
  EXPECT_EQ(MCP_Jacobian(mcp, x, e), 0);
  EXPECT_EQ(MCP_Jacobian(mcp, sparse_test::vec({1.0}), e), 1);
}

// f(x) = sum of c_i x_i^2 over the model; its algorithm gradient, eta's
// entry included, must be the derivative of the objective that MCP_Function
// reports at the algorithm point.
TEST_F(MCPEvaluateTest, ObjectiveGradientInTheAlgorithmView) {
  struct Case {
    const char *name;
    bool fixed;
    bool reformulate;
  };
  for (const Case &c : {Case{"reformulated, nothing fixed", false, true},
                        Case{"reformulated with a fixed variable", true, true},
                        Case{"fixed only", true, false}, Case{"plain", false, false}}) {
    SCOPED_TRACE(c.name);
    Host host = nonlinear_host();
    if (!c.fixed) host.u[0] = 3.0;
    const Vec w = {1.0, 2.0, 0.5, -1.5, 3.0};
    Objective obj;
    obj.f = [w](const Vec &x) {
      double s = 0.0;
      for (size_t i = 0; i < x.size(); ++i) s += w[i] * x[i] * x[i] + 0.1 * i * x[i];
      return s;
    };
    obj.g = [w](const Vec &x) {
      Vec g(x.size());
      for (size_t i = 0; i < x.size(); ++i) g[i] = 2.0 * w[i] * x[i] + 0.1 * i;
      return g;
    };
    MCPHandle mcp(MCP_Create(5, 21));
    if (c.reformulate) MCP_Reformulate(mcp, 1);
    host.install(mcp);
    obj.install(mcp);
    ASSERT_EQ(MCP_Start(mcp), 12);
    const int m = MCP_GetAlgSize(mcp);
    EV e = alg_evaluation(mcp);
    Vec x = values(MCP_GetAlgX(mcp));
    x[0] += 0.3;
    if (c.reformulate) x[m - 1] = 0.6;  // eta away from 0
    alg_f(mcp, e, x);
    const Vec g = values(MCP_GetNLP_AlgG(mcp));
    ASSERT_EQ(static_cast<int>(g.size()), m);
    const Dense D = central_differences(
        [&](const Vec &p) {
          alg_f(mcp, e, p);
          return Vec{MCP_GetNLP_AlgF(mcp)};
        },
        x);
    expect_near(Vec(D[0]), g, 1e-7);
    EXPECT_EQ(MCP_GetNLP_ModF(mcp), MCP_GetNLP_AlgF(mcp));
    // the Jacobian call gathers the same gradient
    DV xv = sparse_test::vec(x);
    MCP_Jacobian(mcp, xv, e);
    EXPECT_EQ(values(MCP_GetNLP_AlgG(mcp)), g);
    EXPECT_EQ(MCP_GetNLP_ModG(mcp)->elements, 5);
  }
}

TEST_F(MCPEvaluateTest, ObjectiveErrorsCount) {
  Host host = Host::linear({{1.0}}, {0.0});
  host.l = {0.0};
  Objective obj;
  obj.f = [](const Vec &) { return 1.0; };
  obj.g = [](const Vec &) { return Vec{0.0}; };
  obj.errors = [](const Vec &) { return 1; };
  MCPHandle mcp(MCP_Create(1, 1));
  host.install(mcp);
  obj.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  EV e = alg_evaluation(mcp);
  int ok = -1;
  alg_f(mcp, e, {1.0}, &ok);
  EXPECT_EQ(ok, 0);
}

TEST_F(MCPEvaluateTest, NamesOfAlgorithmVariablesAndRows) {
  // model variables 2 and 5 fixed: algorithm variable 5 is model variable 7
  Host host = Host::linear(Dense(7, Vec(7, 0.0)), Vec(7, 1.0));
  host.l = {0.0, 1.0, 0.0, 0.0, 1.0, 0.0, -kInf};
  host.u = {kInf, 1.0, kInf, kInf, 1.0, kInf, kInf};
  MCPHandle mcp = started(host, 1, true);
  ASSERT_EQ(MCP_GetAlgSize(mcp), 6);
  char buffer[16];
  EXPECT_EQ(MCP_VariableName(mcp, 5, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "x[    7]");
  EXPECT_EQ(MCP_ConstraintName(mcp, 5, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "f[    7]");
  EXPECT_EQ(MCP_VariableName(mcp, 6, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "eta");
  EXPECT_EQ(MCP_ConstraintName(mcp, 6, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "eta");
  // cut to length - 1 and terminated
  EXPECT_EQ(MCP_VariableName(mcp, 2, buffer, 4), 3);
  EXPECT_STREQ(buffer, "x[ ");
  EXPECT_EQ(MCP_VariableName(mcp, 6, buffer, 2), 1);
  EXPECT_STREQ(buffer, "e");
  EXPECT_EQ(MCP_VariableName(mcp, 1, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");

  host.variable_name = [](int i) { return "price" + std::to_string(i); };
  host.constraint_name = [](int i) { return "market" + std::to_string(i); };
  host.install(mcp);
  EXPECT_EQ(MCP_VariableName(mcp, 3, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "price4");
  EXPECT_EQ(MCP_ConstraintName(mcp, 1, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "market1");
  EXPECT_EQ(MCP_VariableName(mcp, 6, buffer, sizeof buffer), 3);  // eta is the library's
  EXPECT_STREQ(buffer, "eta");
}

// A host slot that fills the whole buffer without its terminator still
// gives a string: the statistics and logs print these names with %s.
TEST_F(MCPEvaluateTest, HostNamesAreTerminated) {
  Host host = Host::linear({{1.0, 0.0}, {0.0, 1.0}}, {0.0, 0.0});
  MCPHandle mcp = started(host, 1, false);
  MCP_Interface record = host.record();
  auto fill = [](void *, int, char *buffer, int length) {
    for (int k = 0; k < length; ++k) buffer[k] = 'n';
    return length;
  };
  record.variable_name = fill;
  record.constraint_name = fill;
  MCP_SetInterface(mcp, &record);
  char buffer[6];
  EXPECT_EQ(MCP_VariableName(mcp, 1, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "nnnnn");
  EXPECT_EQ(MCP_ConstraintName(mcp, 2, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "nnnnn");
}

TEST_F(MCPEvaluateTest, FinishMapsBackAndCallsTheHostLast) {
  Host host = nonlinear_host();
  Objective obj;
  obj.f = [](const Vec &x) { return x[1]; };
  obj.g = [](const Vec &x) { return Vec(x.size(), 1.0); };
  obj.calls = &host.calls;
  PresolveHooks hooks;
  hooks.calls = &host.calls;
  MCPHandle mcp(MCP_Create(5, 21));
  MCP_Reformulate(mcp, 1);
  host.install(mcp);
  obj.install(mcp);
  hooks.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 12);
  host.calls.clear();
  sink.clear();
  DV x = sparse_test::vec({2.0, 1.5, 3.0, 1.0, 0.5});  // eta = 0.5
  IV basis = sparse_test::ivec({1, 3, 1, 3, 0});
  MCP_Finish(mcp, 1, x, basis);
  EXPECT_EQ(host.calls, (Calls{"start_postsolve", "finish_postsolve", "jacobian_evaluation",
                               "objective_gradient", "nlp_finish", "finish"}));
  EXPECT_EQ(host.finish_x, (Vec{0.5, 1.5, 1.5, 2.5, 1.0}));
  EXPECT_EQ(values(mcp->mod_x), host.finish_x);
  EXPECT_EQ(host.last_x, host.finish_x);
  EXPECT_EQ(MCP_GetNLP_ModF(mcp), 1.5);
  // statuses: fixed 5; x3 = 1.5 inside [0, 2] so its 3 becomes 1; x5 at its
  // lower bound keeps 3; the status of eta is dropped
  EXPECT_EQ(values(mcp->mod_basis), (std::vector<int>{5, 1, 1, 1, 3}));
  // with a fixed variable the postsolved residual goes to the log
  EXPECT_THAT(sink.log(), ::testing::StartsWith("Postsolved residual: "));
}

// F = x - c on three variables in [0, 1], the third fixed at 0.5.
Host box_host() {
  Host host = Host::linear({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
                           {1.0, -2.0, -0.5});
  host.x0 = {0.25, 0.75, 0.5};
  host.l = {0.0, 0.0, 0.5};
  host.u = {1.0, 1.0, 0.5};
  host.basis = {3, 4, 0};
  return host;
}

TEST_F(MCPEvaluateTest, FinishWithoutBasisGivesStatusZero) {
  Host host = box_host();
  MCPHandle mcp = started(host, 3);
  ASSERT_EQ(MCP_GetAlgSize(mcp), 2);
  sink.clear();
  DV x = sparse_test::vec({0.0, 1.0});
  MCP_Finish(mcp, 1, x, nullptr);
  EXPECT_EQ(values(mcp->alg_basis), (std::vector<int>{0, 0}));
  EXPECT_EQ(values(mcp->mod_basis), (std::vector<int>{0, 0, 5}));
  EXPECT_EQ(host.finish_x, (Vec{0.0, 1.0, 0.5}));
  // F = (1, -1, 0) is complementary there
  EXPECT_EQ(sink.log(), "Postsolved residual: 0.0000e+00\n");
  EXPECT_EQ(sink.status(), "");
}

TEST_F(MCPEvaluateTest, FinishWarnsAboutALargePostsolvedResidual) {
  Host host = box_host();
  MCPHandle mcp = started(host, 3);
  sink.clear();
  DV x = sparse_test::vec({0.5, 0.5});
  IV basis = sparse_test::ivec({1, 1});
  MCP_Finish(mcp, 2, x, basis);
  EXPECT_THAT(sink.log(), ::testing::StartsWith("Postsolved residual: 7.2835e-01"));
  EXPECT_EQ(sink.status(), "  ** WARNING **\nPostsolved residual large.\n");
  EXPECT_EQ(values(MCP_GetModF(mcp)), (Vec{1.5, -1.5, 0.0}));
}

TEST_F(MCPEvaluateTest, FinishWithoutFixedVariablesCopiesPointAndStatuses) {
  Host host = box_host();
  host.u[2] = 1.0;
  MCPHandle mcp = started(host, 3);
  ASSERT_EQ(mcp->n_fixed, 0);
  sink.clear();
  DV x = sparse_test::vec({0.0, 1.0, 0.5});
  IV basis = sparse_test::ivec({3, 4, 1});
  MCP_Finish(mcp, 1, x, basis);
  EXPECT_EQ(values(mcp->mod_x), (Vec{0.0, 1.0, 0.5}));
  EXPECT_EQ(values(mcp->mod_basis), (std::vector<int>{3, 4, 1}));
  EXPECT_EQ(sink.log(), "");  // no fixed variable: no postsolved residual
}

// A point a rounding error outside its bounds (as a relaxed ratio test can
// leave one) reaches the host and the record projected onto them; statuses
// are repaired from the projected point.
TEST_F(MCPEvaluateTest, FinishProjectsThePointOntoTheBounds) {
  for (bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "with a fixed variable" : "nothing fixed");
    Host host = box_host();
    if (!fixed) host.u[2] = 1.0;
    MCPHandle mcp = started(host, 3);
    const bool three = MCP_GetAlgSize(mcp) == 3;
    DV x = three ? sparse_test::vec({-5e-11, 1.0 + 1e-12, 0.5}) : sparse_test::vec({-5e-11, 1.0 + 1e-12});
    IV basis = three ? sparse_test::ivec({3, 4, 1}) : sparse_test::ivec({3, 4});
    MCP_Finish(mcp, 2, x, basis);
    EXPECT_EQ(host.finish_x, (Vec{0.0, 1.0, 0.5}));
    EXPECT_EQ(values(mcp->mod_x), host.finish_x);
    EXPECT_EQ(host.last_x, host.finish_x);  // F is evaluated there too
    EXPECT_EQ(mcp->mod_basis->array[0], 3);
    EXPECT_EQ(mcp->mod_basis->array[1], 4);
  }
}

TEST_F(MCPEvaluateTest, FinishAfterCrossedBoundsOnlyCallsTheFinishCallbacks) {
  Host host = box_host();
  host.l[0] = 2.0;
  Objective obj;
  obj.f = [](const Vec &) { return 0.0; };
  obj.g = [](const Vec &x) { return x; };
  obj.calls = &host.calls;
  PresolveHooks hooks;
  hooks.calls = &host.calls;
  MCPHandle mcp(MCP_Create(3, 3));
  host.install(mcp);
  obj.install(mcp);
  hooks.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 7);
  host.calls.clear();
  MCP_Finish(mcp, 7, nullptr, nullptr);
  EXPECT_EQ(host.calls, (Calls{"nlp_finish", "finish"}));
  EXPECT_EQ(host.finish_x, (Vec{0.25, 0.75, 0.5}));  // as the host gave it
}

TEST_F(MCPEvaluateTest, FinishAfterEveryVariableFixed) {
  Host host = box_host();
  host.l = {0.25, 0.75, 0.5};
  host.u = {0.25, 0.75, 0.5};
  PresolveHooks hooks;
  hooks.calls = &host.calls;
  MCPHandle mcp(MCP_Create(3, 3));
  host.install(mcp);
  hooks.install(mcp);
  ASSERT_EQ(MCP_Start(mcp), 1);
  host.calls.clear();
  sink.clear();
  MCP_Finish(mcp, 1, nullptr, nullptr);
  EXPECT_EQ(host.calls, (Calls{"start_postsolve", "finish_postsolve", "jacobian_evaluation",
                               "finish"}));
  EXPECT_EQ(host.finish_x, (Vec{0.25, 0.75, 0.5}));
  EXPECT_THAT(sink.log(), ::testing::StartsWith("Postsolved residual: 0.0000e+00"));
  EXPECT_EQ(values(mcp->mod_basis), (std::vector<int>{5, 5, 5}));
}

TEST_F(MCPEvaluateTest, HostGettersGiveTheModelView) {
  Host host = box_host();
  MCPHandle mcp = started(host, 3);
  DV x = sparse_test::vec({0.0, 1.0});
  MCP_Finish(mcp, 1, x, nullptr);
  int nnz = -1;
  int *col_start = nullptr, *col_len = nullptr, *row = nullptr;
  double *value = nullptr;
  MCP_GetJ(mcp, &nnz, &col_start, &col_len, &row, &value);
  EXPECT_EQ(nnz, 3);
  EXPECT_EQ(std::vector<int>(col_start, col_start + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(col_len, col_len + 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Vec(value, value + 3), (Vec{1.0, 1.0, 1.0}));
  EXPECT_EQ(Vec(MCP_GetX(mcp), MCP_GetX(mcp) + 3), (Vec{0.0, 1.0, 0.5}));
  EXPECT_EQ(Vec(MCP_GetL(mcp), MCP_GetL(mcp) + 3), (Vec{0.0, 0.0, 0.5}));
  EXPECT_EQ(Vec(MCP_GetU(mcp), MCP_GetU(mcp) + 3), (Vec{1.0, 1.0, 0.5}));
  EXPECT_EQ(Vec(MCP_GetF(mcp), MCP_GetF(mcp) + 3), (Vec{1.0, -1.0, 0.0}));
  EXPECT_EQ(std::vector<int>(MCP_GetB(mcp), MCP_GetB(mcp) + 3), (std::vector<int>{0, 0, 5}));
}

}  // namespace
