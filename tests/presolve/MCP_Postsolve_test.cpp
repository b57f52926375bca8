// Postsolve: records undone newest first, variables moved back inside their
// bounds with F following, multipliers of removed rows recovered (also at
// points that solve nothing), F refreshed between passes, and the checks
// that end the process.
#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class PostsolveTest : public zarn_test::ZarnTest {};

void set_variable(MCP *mcp, int j, double l, double u, double x) {
  mcp->mod_l->array[j - 1] = l;
  mcp->mod_u->array[j - 1] = u;
  mcp->mod_x->array[j - 1] = x;
}

// F = M x + q at the model point, as the postsolve must keep it.
Vec model_f(const Posed &p, const Dense &M, const Vec &q) {
  Vec f(q);
  for (size_t i = 0; i < q.size(); ++i)
    for (size_t j = 0; j < q.size(); ++j) f[i] += M[i][j] * p.x(static_cast<int>(j) + 1);
  return f;
}

Vec current_f(const Posed &p) {
  Vec f;
  for (int i = 1; i <= p.host.n; ++i) f.push_back(p.F(i));
  return f;
}

TEST_F(PostsolveTest, EmptyStackChangesNothing) {
  Posed p(linear_host({{1, 2}, {3, 4}}, {1, 1}, {0, 0}, {1, 1}));
  p.host.calls.clear();
  const Vec x{p.x(1), p.x(2)};
  zarn::MCP_Postsolve(p.mcp);
  EXPECT_EQ(p.host.calls.size(), 0u);
  EXPECT_EQ((Vec{p.x(1), p.x(2)}), x);
}

const Dense kBoundM = {{1, 2, 0}, {0, 3, 1}, {4, -1, 2}};
const Vec kBoundQ = {1, -2, 0.5};

TEST_F(PostsolveTest, BoundRecordsMoveTheVariableBackInside) {
  struct Case {
    const char *name;
    double x;         // variable 2 before, fixed there by the presolve
    double x_after;
  } cases[] = {
      {"inside the restored bounds: only the bounds change", 2.0, 2.0},
      {"above the restored upper bound", 7.0, 5.0},
      {"below the restored lower bound", -1.0, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(kBoundM, kBoundQ, {}, {}, {0.5, c.x, 1.0}));
    set_variable(p.mcp, 2, c.x, c.x, c.x);
    push_record(p.mcp, 1, 2, 3, 0.0, 5.0);
    p.host.calls.clear();
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.l(2), 0.0);
    EXPECT_EQ(p.u(2), 5.0);
    EXPECT_EQ(p.x(2), c.x_after);
    // every row of the column follows, the fixed and the diagonal alike
    mcp_test::expect_near(current_f(p), model_f(p, kBoundM, kBoundQ), 1e-14);
    EXPECT_EQ(p.host.count("function_evaluation"), 0);  // one pass only
    EXPECT_EQ(Presolve_Stack_GetElements_(p.mcp->stack), 0);
  }
}

// Variable 1 is the multiplier of a removed row; its only neighbour is row
// 2 (entry a = 2 in column 1), whose state decides the admissible values.
TEST_F(PostsolveTest, MultiplierRecovery) {
  struct Case {
    const char *name;
    double q2;              // F_2 = 2 x_1 + q2
    double l2, u2, x2;      // row 2's variable
    double q1;              // F_1 = -2 x_2 + q1
    double l1, u1;          // restored bounds of x_1
    double x1;              // recovered
    bool neighbour_fixed = false;
  } cases[] = {
      // interior neighbour with F_2 = 4: x_1 = 1 - 4/2
      {"interior neighbour", 2, 0, 1, 0.5, 1, -kInf, kInf, -1},
      {"interior neighbour, empty interval", 2, 0, 1, 0.5, 1, 0, kInf, 0},
      {"a target 5e-11 above the lower bound lands on it", -1e-10, 0, 1, 0.5, 1, 0, kInf, 0},
      // neighbour at its lower bound (F_2 >= 0 needed): x_1 >= -1
      {"neighbour at its lower bound", 2, 0.5, 1, 0.5, 1.5, -kInf, kInf, -1},
      // neighbour at its upper bound (F_2 <= 0 needed): x_1 <= -1; F_1 > 0
      // wants x_1 at its lowest, which is unbounded: the finite end
      {"lowest end unbounded, F above zero", 2, 0, 0.5, 0.5, 2, -kInf, 3, -1},
      // F_1 < 0 wants the highest end, unbounded too, and no end is finite
      {"no finite end at all", 2, 0, 1, 0.5, -5, -kInf, kInf, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Dense M = {{0, -2}, {2, 0}};
    const Vec q = {c.q1, c.q2};
    Posed p(linear_host(M, q, {-kInf, c.l2}, {kInf, c.u2}, {1, c.x2}));
    set_variable(p.mcp, 1, 1, 1, 1);
    if (c.neighbour_fixed) set_variable(p.mcp, 2, c.x2, c.x2, c.x2);
    push_record(p.mcp, 0, 1, 1, c.l1, c.u1);
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.x(1), c.x1);
    mcp_test::expect_near(current_f(p), model_f(p, M, q), 1e-14);
  }
}

// Records of pass 2 on top of pass 1: F is evaluated afresh once, between
// them, and a failing evaluation is reported while the undo goes on.
TEST_F(PostsolveTest, ANewPassRefreshesF) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Host h = linear_host(kBoundM, kBoundQ, {}, {}, {0.5, 7, 9});
    if (fails) h.errors = [](const Vec &x) { return x[2] == 4.0 ? 1 : 0; };
    Posed p(std::move(h));
    set_variable(p.mcp, 2, 7, 7, 7);
    set_variable(p.mcp, 3, 9, 9, 9);
    push_record(p.mcp, 1, 2, 1, 0, 5, 1);
    push_record(p.mcp, 1, 3, 1, 0, 4, 2);
    p.mcp->mod_eval->f->array[0] = 1e6;  // stale: the refresh replaces it
    p.host.calls.clear();
    sink.clear();
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.host.count("function_evaluation"), 1);
    EXPECT_EQ(p.host.last_x, (Vec{0.5, 7, 4}));
    EXPECT_EQ(sink.log(), fails ? "Function undefined at new point.\n" : "");
    EXPECT_EQ(p.x(2), 5.0);
    EXPECT_EQ(p.x(3), 4.0);
    mcp_test::expect_near(current_f(p), model_f(p, kBoundM, kBoundQ), 1e-14);
  }
}

TEST_F(PostsolveTest, InconsistentStateEndsTheProcess) {
  Posed p(linear_host(kBoundM, kBoundQ));
  push_record(p.mcp, 7, 2, 1, 0, 5);
  EXPECT_ZARN_ERROR(zarn::MCP_Postsolve(p.mcp), "MCP_Postsolve", "Postsolve", "invalid type");
  // the finish-time Jacobian must keep the start's storage
  p.mcp->mod_eval->nnz += 1;
  EXPECT_ZARN_ERROR(zarn::MCP_Postsolve(p.mcp), "MCP_Postsolve", "Postsolve",
                    "consistency error");
  p.mcp->mod_eval->nnz -= 1;
  p.mcp->mod_eval->j->len->array[0] -= 1;
  EXPECT_ZARN_ERROR(zarn::MCP_Postsolve(p.mcp), "MCP_Postsolve", "Postsolve",
                    "consistency error");
}

}  // namespace
