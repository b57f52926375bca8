// The Newton subproblem: M and q built from J and F at x_k, the scaling
// methods, the perturbation, the unscaling with exact-bound snapping, the
// normal-map point, and a linearisation solved by the pivotal method.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "tests/problems/mcp_test_host.hpp"
#include "tests/solver/lcp_test_host.hpp"
#include "zarn_test.hpp"

namespace {

using mcp_test::Dense;
using mcp_test::Vec;

constexpr double kInf = 1e20;
const double g = std::pow(DBL_EPSILON, 2.0 / 3.0);

class NewtonTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
    sink.install();
  }
  void TearDown() override {
    if (zarn::zarn_workspace) Zarn_Destroy();
    if (mcp) MCP_Destroy(mcp);
    LCP_SetInterface(nullptr);
    ZarnTest::TearDown();
  }

  // Starts an MCP on host h at x0 and readies the workspace as a solve would:
  // the current point and F, J at it.
  void pose(mcp_test::Host &host) {
    h = &host;
    mcp = MCP_Create(h->n, h->n * h->n);
    h->install(mcp);
    ASSERT_EQ(MCP_Start(mcp), 12);
    const int n = MCP_GetAlgSize(mcp);
    Zarn_Create(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp));
    ws = zarn::zarn_workspace;
    ws->mcp = mcp;
    ws->n = n;
    ws->nnz = MCP_GetAlgNNZ(mcp);
    DenseVector_Clone(ws->x, MCP_GetAlgX(mcp), nullptr);
    IDenseVector_Clone(ws->basis, MCP_GetAlgBasis(mcp), nullptr);
    ASSERT_EQ(MCP_Jacobian(mcp, ws->x, CommonWorkspace_Evaluation()), 1);
    LCP_SetInterface(&zarn_lcp_interface);
  }

  // Runs the LCP start through the callbacks and returns M densely.
  Dense start_subproblem() {
    EXPECT_EQ(LCP_Start(ws->lcp, 0), 10);
    SparseMatrix *M = LCP_GetModM(ws->lcp);
    Dense d(ws->n, Vec(ws->n, 0.0));
    stored_entries = 0;
    for (int j = 0; j < M->cols; ++j)
      for (int k = M->col->array[j] - 1; k < M->col->array[j] - 1 + M->len->array[j]; ++k) {
        d[M->row->array[k] - 1][j] += M->data->array[k];
        ++stored_entries;
      }
    return d;
  }
  Vec q() {
    DenseVector *v = LCP_GetModQ(ws->lcp);
    return Vec(v->array, v->array + v->elements);
  }
  Zarn_LCPContext *ctx() { return static_cast<Zarn_LCPContext *>(zarn_lcp_interface.interface_data); }
  double r(int i) { return ctx()->row_scale->array[i]; }
  double c(int i) { return ctx()->col_scale->array[i]; }

  mcp_test::Host *h = nullptr;
  MCP *mcp = nullptr;
  Zarn_Workspace *ws = nullptr;
  int stored_entries = 0;
};

// J with an explicit zero off the diagonal, a zero row (2) and a zero column (3).
mcp_test::Host three_by_three() {
  const Dense J = {{4, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  mcp_test::Host host = mcp_test::Host::linear(J, {1, 2, 3});
  host.store_zeros = false;
  host.pattern = {{true, true, false}, {false, false, false}, {true, false, false}};
  host.x0 = {0.5, 1.0, 2.0};
  host.l = {0, -kInf, 1};
  host.u = {kInf, kInf, 5};
  return host;
}

TEST_F(NewtonTest, UnscaledSubproblemIsTheLinearisation) {
  mcp_test::Host host = three_by_three();
  pose(host);
  zarn_options[zarn::kZarn_linear_model_scale].bvalue = 0;
  const Dense M = start_subproblem();
  EXPECT_EQ(M, (Dense{{4, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(stored_entries, 4);  // two entries plus the zero diagonals the view stores; (1,2) dropped
  // q = F - J x_k, F = J x + (1, 2, 3) at x_k = (0.5, 1, 2)
  EXPECT_EQ(q(), (Vec{1, 2, 3}));
  EXPECT_FALSE(ctx()->rows_scaled || ctx()->scaled || ctx()->perturbed);
}

struct MethodCase {
  const char *word;
  int rows_scaled, scaled;
  Vec r, c;
};

TEST_F(NewtonTest, EveryScalingMethod) {
  // F at x_k = (0.5, 1, 2): (3, 2, 3.5). S = (16, 0, 1), T = (17, 0, 0).
  const double F0 = 3, F1 = 2, F2 = 3.5;
  auto inv = [](double s) { return s >= g ? 1 / std::sqrt(s) : 1 / g; };
  const MethodCase cases[] = {
      {"none", 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"mesk", 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"chen", 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"diagonal", 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"row", 1, 0, {inv(16 + F0 * F0), inv(F1 * F1), inv(1 + F2 * F2)}, {1, 1, 1}},
      {"col", 0, 1, {1, 1, 1}, {inv(17), 1 / g, 1 / g}},
      {"ro1", 1, 0, {inv(16), 1 / g, inv(1)}, {1, 1, 1}},
      {"ro2", 1, 0, {1 / std::sqrt(16.0), 1, 1}, {1, 1, 1}},
      {"ro3", 1, 0, {1, 1, 1}, {1, 1, 1}},
      {"ro4", 1, 0, {1 / 4.0, 1 / 2.0, 1 / 3.5}, {1, 1, 1}},
  };
  mcp_test::Host host = three_by_three();
  pose(host);
  for (const auto &k : cases) {
    SCOPED_TRACE(k.word);
    Options_Set(options(), (std::string("linear_scale_method ") + k.word).c_str());
    start_subproblem();
    EXPECT_EQ(ctx()->rows_scaled, k.rows_scaled);
    EXPECT_EQ(ctx()->scaled, k.scaled);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(r(i), k.r[i]) << i;
      EXPECT_DOUBLE_EQ(c(i), k.c[i]) << i;
    }
  }
}

TEST_F(NewtonTest, BothAndSymmetricUseTheNewRowFactors) {
  mcp_test::Host host = three_by_three();
  pose(host);
  Options_Set(options(), "linear_scale_method both");
  start_subproblem();
  const double r0 = 1 / std::sqrt(16.0 + 9.0), r2 = 1 / std::sqrt(1 + 3.5 * 3.5);
  EXPECT_DOUBLE_EQ(c(0), 1 / std::sqrt(16 * r0 * r0 + r2 * r2));
  EXPECT_DOUBLE_EQ(c(1), 1 / g);
  Options_Set(options(), "linear_scale_method symmetric");
  start_subproblem();
  EXPECT_DOUBLE_EQ(r(0), (r0 + 1 / std::sqrt(17.0)) * 0.5);
  EXPECT_DOUBLE_EQ(c(0), r(0));
}

TEST_F(NewtonTest, DiagonalMethodsScaleOnlyLargeDiagonals) {
  const Dense J = {{400, 0}, {1, 150}};
  mcp_test::Host host = mcp_test::Host::linear(J, {1, 1});
  host.x0 = {1, 1};
  host.l = {-kInf, 0};
  host.u = {kInf, kInf};
  pose(host);
  const struct { const char *word; double r0, r1; } cases[] = {
      {"diagonal", 10.0 / 400, 10.0 / 150}, {"mesk", 10.0 / 400, 1}, {"chen", 1, 10.0 / 150}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.word);
    Options_Set(options(), (std::string("linear_scale_method ") + k.word).c_str());
    const Dense M = start_subproblem();
    EXPECT_EQ(ctx()->rows_scaled, 1);
    EXPECT_DOUBLE_EQ(r(0), k.r0);
    EXPECT_DOUBLE_EQ(r(1), k.r1);
    EXPECT_DOUBLE_EQ(M[1][0], 1 * k.r1);
  }
}

TEST_F(NewtonTest, ColumnScalingPerturbationAndExactBounds) {
  mcp_test::Host host = three_by_three();
  pose(host);
  Options_Set(options(), "linear_scale_method col");
  zarn_options[zarn::kZarn_proximal_perturbation].value = 0.5;
  const Dense M = start_subproblem();
  EXPECT_EQ(ctx()->perturbed, 1);
  const double c0 = 1 / std::sqrt(17.0), c1 = 1 / g;
  EXPECT_DOUBLE_EQ(M[0][0], 4 * c0 + 0.5 * c0);
  EXPECT_DOUBLE_EQ(M[1][1], 0.5 * c1);  // the zero column's diagonal carries the perturbation
  // Bounds divided by c where finite; the point is z_k = x_k / c.
  DenseVector *l = LCP_GetModL(ws->lcp), *u = LCP_GetModU(ws->lcp), *z = LCP_GetModX(ws->lcp);
  EXPECT_DOUBLE_EQ(l->array[2], 1 / (1 / g));
  EXPECT_EQ(l->array[1], -kInf);
  EXPECT_DOUBLE_EQ(u->array[2], 5 * g);
  EXPECT_DOUBLE_EQ(z->array[0], 0.5 / c0);
  // M z_k + q = R F(x_k): the linearisation agrees at x_k.
  const Vec qv = q();
  for (int i = 0; i < 3; ++i) {
    double s = qv[i];
    for (int j = 0; j < 3; ++j) s += M[i][j] * z->array[j];
    const double F[] = {3, 2, 3.5};
    EXPECT_NEAR(s, F[i], 1e-9) << i;
  }
  // A solution on a scaled bound maps back onto the bound itself.
  std::vector<double> sol = {l->array[0], 7.0, u->array[2]};
  zarn_lcp_finish(ctx(), sol.data());
  EXPECT_EQ(ctx()->x->array[0], 0.0);
  EXPECT_EQ(ctx()->x->array[2], 5.0);
  EXPECT_DOUBLE_EQ(ctx()->x->array[1], 7.0 * c1);
}

TEST_F(NewtonTest, NormalMapRuleOfTheFinish) {
  // F(x) = x - (2, -1, 0.5, 0) with l = 0, u = 1: at the solutions x = (1, 0, 0.5, 0)
  // of the linearisation each branch of the rule shows.
  const Dense J = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  mcp_test::Host host = mcp_test::Host::linear(J, {-2, 1, -0.5, 0});
  host.x0 = {0.5, 0.5, 0.5, 0.5};
  host.l = {0, 0, 0, 0};
  host.u = {1, 1, 1, 1};
  pose(host);
  zarn_options[zarn::kZarn_linear_model_scale].bvalue = 0;
  start_subproblem();
  std::vector<double> z = {1, 0, 0.5, 0};
  zarn_lcp_finish(ctx(), z.data());
  const double *w = ctx()->w->array;
  EXPECT_DOUBLE_EQ(w[0], 1 - (1 - 2));  // at its upper bound with F < 0: U - F
  EXPECT_DOUBLE_EQ(w[1], 0 - (0 + 1));  // at its lower bound with F > 0: L - F
  EXPECT_DOUBLE_EQ(w[2], 0.5);          // inside: x
  EXPECT_DOUBLE_EQ(w[3], 0.0);          // at the lower bound with F = 0: x
  DenseVector *dest = DenseVector_Create(4);
  Zarn_LCP_GetX(ws->lcp, dest);
  EXPECT_EQ(dest->array[1], -1.0);
  Zarn_LCP_GetZ(ws->lcp, dest);
  EXPECT_EQ(dest->array[0], 1.0);
  DenseVector_Destroy(dest);
}

TEST_F(NewtonTest, GetXBeforeAnyStartUsesTheLCPsOwnPoint) {
  // The MCP gives the bounds [0, 1] of both variables; the LCP record holds
  // data of its own, started through a host record, never through the context.
  const Dense I = {{1, 0}, {0, 1}};
  mcp_test::Host host = mcp_test::Host::linear(I, {0, 0});
  host.x0 = {0, 0.5};
  host.l = {0, 0};
  host.u = {1, 1};
  pose(host);
  lcp_test::Host data;
  data.set_dense({{2, 0}, {0, 1}}, {1, -4});
  data.x = {0, 0.5};
  data.install();
  ASSERT_EQ(LCP_Start(ws->lcp, 0), 10);
  LCP_SetInterface(&zarn_lcp_interface);
  ASSERT_EQ(ctx()->started, 0);
  DenseVector *dest = DenseVector_Create(2);
  Zarn_LCP_GetX(ws->lcp, dest);
  // M x + q = (1, -3.5): x1 at its lower bound with a positive value gives
  // 0 - 1; x2 inside its bounds gives x2.
  EXPECT_EQ(dest->array[0], -1.0);
  EXPECT_EQ(dest->array[1], 0.5);
  DenseVector_Destroy(dest);
}

TEST_F(NewtonTest, LemkeSolvesTheLinearisation) {
  // A nonlinear MCP on x >= 0: F(x) = (x1^2 + x2 - 3, x1 + 2 x2 - 2).
  mcp_test::Host host;
  host.n = 2;
  host.F = [](const Vec &x) { return Vec{x[0] * x[0] + x[1] - 3, x[0] + 2 * x[1] - 2}; };
  host.J = [](const Vec &x) { return Dense{{2 * x[0], 1}, {1, 2}}; };
  host.x0 = {1, 1};
  host.l = {0, 0};
  host.u = {kInf, kInf};
  pose(host);
  SolveInfo info{};
  info.lemke_given_basis = 1;
  info.lemke_use_start = 1;
  ASSERT_EQ(Lemke_Solve(ws->lcp, &info), 1);
  // The linearisation at (1, 1): F + J (x - x_k) = (2 x1 + x2 - 4, x1 + 2 x2 - 2),
  // whose complementary solution is x = (2, 0) with G = (0, 0).
  DenseVector *z = DenseVector_Create(2);
  Zarn_LCP_GetZ(ws->lcp, z);
  EXPECT_NEAR(z->array[0], 2.0, 1e-12);
  EXPECT_NEAR(z->array[1], 0.0, 1e-12);
  DenseVector_Destroy(z);
}

TEST_F(NewtonTest, Errors) {
  mcp_test::Host host = three_by_three();
  pose(host);
  DenseVector *dest = DenseVector_Create(3);
  static LCP_Interface foreign = zarn_lcp_interface;
  LCP_SetInterface(&foreign);
  EXPECT_ZARN_SENTENCE(Zarn_LCP_GetZ(ws->lcp, dest), "Zarn: LCP_GetZ: null workspace.\n");
  EXPECT_ZARN_SENTENCE(Zarn_LCP_GetX(ws->lcp, dest), "Zarn: LCP_GetX: null workspace.\n");
  LCP_SetInterface(&zarn_lcp_interface);
  EXPECT_ZARN_SENTENCE(zarn_lcp_start(nullptr), "Zarn: LCP_Start: null workspace.\n");
  int n, nnz;
  EXPECT_ZARN_SENTENCE(
      {
        Zarn_Destroy();
        zarn_lcp_problem_size(nullptr, &n, &nnz);
      },
      "Zarn: LCP_ProblemSize: null workspace.\n");
  std::vector<int> cs(3), cl(3), rw(1);
  std::vector<double> val(1), qv(3);
  int small = 1;
  EXPECT_ZARN_SENTENCE(zarn_lcp_get_data(ctx(), 3, &small, cs.data(), cl.data(), rw.data(),
                                         val.data(), qv.data()),
                       "Too small.\n");
  DenseVector_Destroy(dest);
}

TEST_F(NewtonTest, WorkspaceLifecycle) {
  EXPECT_ZARN_SENTENCE(Zarn_Create(0, 1), "Zarn: Create: invalid argument.\n");
  EXPECT_ZARN_SENTENCE(Zarn_Size(1, 1), "Zarn: WSize: null workspace.\n");
  EXPECT_ZARN_SENTENCE(Zarn_Reference(), "Zarn: Reference: null workspace.\n");
  EXPECT_ZARN_SENTENCE(Zarn_Destroy(), "Zarn: Destroy: null workspace.\n");
  Zarn_Create(3, 5);
  Zarn_Create(10, 2);
  Zarn_Reference();
  EXPECT_EQ(zarn::zarn_workspace->max_n, 10);
  EXPECT_EQ(zarn::zarn_workspace->max_nnz, 5);
  EXPECT_EQ(zarn::zarn_workspace->x_best->max_elements, 10);
  EXPECT_EQ(ctx()->perturbation->max_elements, 10);
  EXPECT_ZARN_SENTENCE(Zarn_Size(0, 1), "Zarn: Size: invalid argument.\n");
  Zarn_Destroy();
  Zarn_Destroy();
  EXPECT_NE(zarn::zarn_workspace, nullptr);
  Zarn_Destroy();
  EXPECT_EQ(zarn::zarn_workspace, nullptr);
  EXPECT_EQ(zarn_lcp_interface.interface_data, nullptr);
  EXPECT_EQ(commonWorkspace, nullptr);
}

// The workspace hands nms_memory_size to the stabilisation as it stands, so
// a memory size below 1 ends the process there, at creation and at growth.
TEST_F(NewtonTest, MemorySizeBelowOneIsRejected) {
  zarn_options[zarn::kZarn_nms_memory_size].ivalue = 0;
  EXPECT_ZARN_SENTENCE(Zarn_Create(2, 2), "NMS: Create: invalid argument.\n");
  zarn_options[zarn::kZarn_nms_memory_size].ivalue = 3;
  Zarn_Create(2, 2);
  zarn_options[zarn::kZarn_nms_memory_size].ivalue = 0;
  EXPECT_ZARN_SENTENCE(Zarn_Size(4, 4), "NMS: Size: invalid argument.\n");
  Zarn_Destroy();
}

TEST_F(NewtonTest, ProblemClass) {
  MCP *m = MCP_Create(1, 1);
  Zarn_SetProblemClass(m, 6);
  EXPECT_EQ(MCP_GetProblemClass(m), 6);
  EXPECT_EQ(zarn::zarn_int(zarn::kZarn_crash_method), zarn::kCrashMethod_none);
  EXPECT_EQ(zarn::zarn_bool(zarn::kZarn_crash_perturb), 1);
  EXPECT_ZARN_SENTENCE(Zarn_SetProblemClass(m, 7), "Zarn: SetProblemClass: Invalid problem class.\n");
  EXPECT_ZARN_SENTENCE(Zarn_SetProblemClass(nullptr, 1), "Zarn: SetProblemClass: null argument.\n");
  MCP_Destroy(m);
}

}  // namespace
