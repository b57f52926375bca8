// The Jacobian a host writes: every layout fault ends at the evaluation
// site before anything reads the columns; gaps, columns out of storage
// order and rows stored twice are valid and give the same answer on every
// path (the masked clone, the reformulated Jacobian, a whole solve).
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/problems/mcp_testing.hpp"
#include "zarn_test.hpp"

namespace {

using mcp_test::DV;
using mcp_test::EV;
using mcp_test::MCPHandle;
using mcp_test::Vec;

// A host with F = J x + q, J = [[2, 1], [1, 2]], whose Jacobian is written
// as a raw layout; the layout it writes from the second Jacobian call on
// can differ from the first (the start's).
struct Layout {
  int nnz;
  std::vector<int> col, len, row;
  std::vector<double> val;
};

struct RawHost {
  int n = 2;
  Layout first, later;
  Vec q, l, u;
  int calls = 0;
  Vec finish_x;

  static void function(const RawHost &h, const double *x, double *f) {
    f[0] = 2 * x[0] + x[1] + h.q[0];
    f[1] = x[0] + 2 * x[1] + h.q[1];
  }

  MCP_Interface record() {
    MCP_Interface r;
    std::memset(&r, 0, sizeof r);
    r.interface_data = this;
    r.problem_size = [](void *d, int *n, int *nnz) {
      *n = self(d).n;
      *nnz = 8;
    };
    r.bounds = [](void *d, int n, double *x, double *lo, double *up) {
      RawHost &h = self(d);
      for (int i = 0; i < n; ++i) x[i] = 0.0, lo[i] = h.l[i], up[i] = h.u[i];
    };
    r.function_evaluation = [](void *d, int n, double *x, double *f) {
      (void)n;
      function(self(d), x, f);
      return 0;
    };
    r.jacobian_evaluation = [](void *d, int n, double *x, int, double *f, int *nnz, int *cs,
                               int *cl, int *rw, double *v) {
      RawHost &h = self(d);
      const Layout &L = h.calls++ == 0 ? h.first : h.later;
      function(h, x, f);
      for (int j = 0; j < n; ++j) cs[j] = L.col[j], cl[j] = L.len[j];
      for (size_t k = 0; k < L.row.size() && static_cast<int>(k) < *nnz; ++k)
        rw[k] = L.row[k], v[k] = L.val[k];
      *nnz = L.nnz;
      return 0;
    };
    r.finish = [](void *d, double *x) {
      RawHost &h = self(d);
      h.finish_x.assign(x, x + h.n);
    };
    return r;
  }
  static RawHost &self(void *d) { return *static_cast<RawHost *>(d); }
};

// [[2, 1], [1, 2]] packed in rows order.
const Layout kPacked{4, {1, 3}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}};

struct BadCase {
  const char *name;
  Layout layout;
};

const BadCase kBad[] = {
    {"row 0", {4, {1, 3}, {2, 2}, {1, 0, 1, 2}, {2, 1, 1, 2}}},
    {"row n + 1", {4, {1, 3}, {2, 2}, {1, 3, 1, 2}, {2, 1, 1, 2}}},
    {"row negative", {4, {1, 3}, {2, 2}, {1, -7, 1, 2}, {2, 1, 1, 2}}},
    {"row huge", {4, {1, 3}, {2, 2}, {1, INT_MAX, 1, 2}, {2, 1, 1, 2}}},
    {"start 0", {4, {0, 3}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"start negative", {4, {-3, 3}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"start past the count", {4, {1, 5}, {2, 1}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"start huge", {4, {1, INT_MAX}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"length past the count", {4, {1, 3}, {2, 3}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"length negative", {4, {1, 3}, {-1, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"length huge", {4, {1, 3}, {2, INT_MAX}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"columns overlap", {3, {1, 2}, {2, 2}, {1, 2, 1}, {2, 1, 2}}},
    {"columns overlap out of order", {4, {3, 1}, {2, 3}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"count negative", {-1, {1, 3}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
    {"count above the capacity", {9, {1, 3}, {2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
};

class HostJacobianTest : public zarn_test::ZarnTest {};

// A problem whose start's Jacobian is first and whose later ones are later.
void start_then_evaluate(const Layout &first, const Layout &later) {
  RawHost h;
  h.first = first;
  h.later = later;
  h.q = {-1, -1}, h.l = {0, 0}, h.u = {1e20, 1e20};
  MCP *mcp = MCP_Create(2, 8);
  MCP_Interface r = h.record();
  MCP_SetInterface(mcp, &r);
  if (MCP_Start(mcp) != 12) std::abort();
  EV e = mcp_test::alg_evaluation(mcp);
  MCP_Jacobian(mcp, MCP_GetAlgX(mcp), e);
}

TEST_F(HostJacobianTest, LayoutFaultsEndAtTheEvaluationSite) {
  for (const auto &c : kBad) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_ERROR(start_then_evaluate(c.layout, kPacked), "MCP", "EvaluateStart",
                      "invalid argument");
    EXPECT_ZARN_ERROR(start_then_evaluate(kPacked, c.layout), "MCP", "Jacobian",
                      "invalid argument");
  }
}

struct GoodCase {
  const char *name;
  Layout layout;
};

// Each stands for [[2, 1], [1, 2]].
const GoodCase kGood[] = {
    {"packed", kPacked},
    {"gaps between columns", {7, {2, 6}, {2, 2}, {0, 1, 2, 0, 0, 1, 2}, {0, 2, 1, 0, 0, 1, 2}}},
    {"columns out of storage order", {4, {3, 1}, {2, 2}, {1, 2, 1, 2}, {1, 2, 2, 1}}},
    {"a row stored twice", {5, {1, 4}, {3, 2}, {1, 2, 1, 1, 2}, {1.5, 1, 0.5, 1, 2}}},
    {"twice, out of order, gapped",
     {8, {5, 1}, {3, 3}, {1, 2, 2, 0, 2, 1, 2}, {1, 1.5, 0.5, 0, 1, 2, 0}}},
};

// The algorithm Jacobian as a dense matrix.
std::vector<Vec> dense_of(const SparseMatrix *A, int n) {
  std::vector<Vec> D(n, Vec(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int k = A->col->array[j] - 1; k < A->col->array[j] - 1 + A->len->array[j]; ++k)
      D[A->row->array[k] - 1][j] += A->data->array[k];
  return D;
}

TEST_F(HostJacobianTest, ValidLayoutsGiveTheMatrixOnEveryPath) {
  const std::vector<Vec> want{{2, 1}, {1, 2}};
  for (const auto &c : kGood) {
    SCOPED_TRACE(c.name);
    for (bool free_vars : {false, true}) {
      SCOPED_TRACE(free_vars ? "reformulated" : "masked clone");
      RawHost h;
      h.first = h.later = c.layout;
      h.q = {-1, -1};
      h.l = free_vars ? Vec{-1e20, 0} : Vec{0, 0};
      h.u = {1e20, 1e20};
      MCPHandle mcp(MCP_Create(2, 8));
      MCP_Interface r = h.record();
      MCP_SetInterface(mcp, &r);
      if (free_vars) MCP_Reformulate(mcp, 1);
      ASSERT_EQ(MCP_Start(mcp), 12);
      EV e = mcp_test::alg_evaluation(mcp);
      ASSERT_EQ(MCP_Jacobian(mcp, MCP_GetAlgX(mcp), e), 1);
      const auto D = dense_of(e->j, MCP_GetAlgSize(mcp));
      if (!free_vars) {
        EXPECT_EQ(D, want);
      } else {
        // x1 = y1 - eta: the eta column is minus the first column, its row
        // minus the first row, its diagonal J11.
        ASSERT_EQ(MCP_GetAlgSize(mcp), 3);
        EXPECT_EQ(D, (std::vector<Vec>{{2, 1, -2}, {1, 2, -1}, {-2, -1, 2}}));
      }
      // each row once per algorithm column
      const SparseMatrix *A = e->j;
      for (int j = 0; j < A->cols; ++j) {
        std::vector<int> seen(A->rows + 1, 0);
        for (int k = A->col->array[j] - 1; k < A->col->array[j] - 1 + A->len->array[j]; ++k)
          EXPECT_EQ(seen[A->row->array[k]]++, 0) << "column " << j + 1;
      }
    }
  }
}

class HostJacobianSolveTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
  }
};

// 2 x1 + x2 = 1, x1 + 2 x2 = 1 at x = (1/3, 1/3), whatever the layout.
TEST_F(HostJacobianSolveTest, ValidLayoutsSolve) {
  for (const auto &c : kGood) {
    SCOPED_TRACE(c.name);
    RawHost h;
    h.first = h.later = c.layout;
    h.q = {-1, -1}, h.l = {0, 0}, h.u = {1e20, 1e20};
    MCPHandle mcp(MCP_Create(2, 8));
    MCP_Interface r = h.record();
    MCP_SetInterface(mcp, &r);
    SolveInfo info{};
    ASSERT_EQ(Zarn_Solve(mcp, &info), 1);
    ASSERT_EQ(h.finish_x.size(), 2u);
    EXPECT_NEAR(h.finish_x[0], 1.0 / 3, 1e-9);
    EXPECT_NEAR(h.finish_x[1], 1.0 / 3, 1e-9);
  }
}

}  // namespace
