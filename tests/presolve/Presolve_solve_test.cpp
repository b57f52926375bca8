// The presolve end to end through Zarn_Solve: optimality systems of small
// linear programs solved with the presolve on and off give the same point,
// which solves the original problem, with the host's bounds restored; an
// infeasible one ends with code 9; a limit reached leaves a postsolve of a
// point that solves nothing, which must not end the process.
#include <algorithm>
#include <cmath>
#include <string>

#include "solver/options.hpp"
#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

// min c'y subject to A y (sense) b and lo <= y <= hi; sense '=', 'L' (<=)
// or 'G' (>=) per row.
struct LP {
  Dense A;
  Vec b;
  std::string sense;
  Vec c, lo, hi;
};

// Block-diagonal union of two programs.
LP operator+(const LP &p, const LP &q) {
  LP r;
  const size_t m1 = p.b.size(), n1 = p.c.size(), m2 = q.b.size(), n2 = q.c.size();
  r.A.assign(m1 + m2, Vec(n1 + n2, 0.0));
  for (size_t i = 0; i < m1; ++i)
    for (size_t j = 0; j < n1; ++j) r.A[i][j] = p.A[i][j];
  for (size_t i = 0; i < m2; ++i)
    for (size_t j = 0; j < n2; ++j) r.A[m1 + i][n1 + j] = q.A[i][j];
  auto join = [](Vec a, const Vec &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  r.b = join(p.b, q.b);
  r.sense = p.sense + q.sense;
  r.c = join(p.c, q.c);
  r.lo = join(p.lo, q.lo);
  r.hi = join(p.hi, q.hi);
  return r;
}

// The optimality system in (lambda, y): F_lambda = A y - b with lambda free
// for '=', at most 0 for 'L' and at least 0 for 'G'; F_y = c - A' lambda
// complementary to lo <= y <= hi. The multiplier rows equal minus their
// columns, as the presolve's constraint rows do.
Host kkt(const LP &lp) {
  const size_t m = lp.b.size(), n = lp.c.size();
  Dense M(m + n, Vec(m + n, 0.0));
  Vec q(m + n), l(m + n), u(m + n);
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < n; ++j) {
      M[i][m + j] = lp.A[i][j];
      M[m + j][i] = -lp.A[i][j];
    }
    q[i] = -lp.b[i];
    l[i] = lp.sense[i] == 'G' ? 0.0 : -kInf;
    u[i] = lp.sense[i] == 'L' ? 0.0 : kInf;
  }
  for (size_t j = 0; j < n; ++j) {
    q[m + j] = lp.c[j];
    l[m + j] = lp.lo[j];
    u[m + j] = lp.hi[j];
  }
  return linear_host(M, q, l, u);
}

// A core the presolve leaves to the solver (rows of three entries, dual
// rows that no bound decides): min 2 z1 + 3 z2 + 5 z3 subject to
// z1 + z2 + z3 >= 3, z1 + 2 z2 + 3 z3 >= 5, z >= 0; solution (1, 2, 0).
const LP kCore = {{{1, 1, 1}, {1, 2, 3}}, {3, 5}, "GG", {2, 3, 5}, {0, 0, 0}, {kInf, kInf, kInf}};

struct Solved {
  int code = 0;
  Vec x, l, u;
  std::string log, status;
  int finishes = 0;
  int allocated = 0;
};

class PresolveSolveTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
  }

  Solved solve(const Host &model, bool presolve, int structure = 1,
               const char *option = nullptr, std::set<std::pair<int, int>> nonlinear = {}) {
    Host host = model;
    host.pattern.clear();
    const int n = host.n;
    MCPHandle mcp(MCP_Create(n, n * n));
    host.install(mcp);
    TypeHooks hooks;
    hooks.mcp = mcp;
    hooks.nonlinear = std::move(nonlinear);
    MCP_PresolveInterface r = hooks.record();
    MCP_SetPresolveInterface(mcp, &r);
    MCP_Jacobian_Structure_Constant(mcp, structure);
    Options_Set(options(), presolve ? "preprocess yes" : "preprocess no");
    if (option) Options_Set(options(), option);
    sink.clear();
    SolveInfo info{};
    info.generate_output = 7;
    Solved s;
    s.code = Zarn_Solve(mcp, &info);
    s.x = host.finish_x;
    s.l.assign(MCP_GetL(mcp), MCP_GetL(mcp) + n);
    s.u.assign(MCP_GetU(mcp), MCP_GetU(mcp) + n);
    s.log = sink.log();
    s.status = sink.status();
    s.finishes = host.count("finish");
    s.allocated = mcp->presolve_allocated;
    return s;
  }
};

// x within the bounds and complementary to F = M x + q: the natural
// residual |x - mid(l, x - F, u)| of every component.
double complementarity_error(const Host &h, const Vec &x) {
  const Vec F = h.F(x);
  double worst = 0.0;
  for (int i = 0; i < h.n; ++i) {
    const double p = std::min(std::max(x[i] - F[i], h.l[i]), h.u[i]);
    worst = std::max(worst, std::fabs(x[i] - p));
    worst = std::max(worst, std::max(h.l[i] - x[i], x[i] - h.u[i]));
  }
  return worst;
}

// The host's finish got one full point, and the model view holds the
// host's own bounds again.
void expect_host_view(const Solved &s, const Host &model) {
  EXPECT_EQ(s.finishes, 1);
  EXPECT_EQ(s.x.size(), static_cast<size_t>(model.n));
  EXPECT_EQ(s.l, model.l);
  EXPECT_EQ(s.u, model.u);
}

struct SolveCase {
  const char *name;
  LP block;
  const char *line;  // the row reductions' line of the first pass
};

const SolveCase kSolve[] = {
    // y1 = 2: the singleton row fixes y1
    {"a singleton row that fixes a variable",
     {{{1}}, {2}, "=", {1}, {0}, {kInf}}, "Zero:     0 Single:     1 Double:     0\n"},
    // y1 + y2 = 3 with y1 in [0, 2] occurring nowhere else: (2, 1)
    {"an equality doubleton with a column singleton",
     {{{1, 1}}, {3}, "=", {1, 3}, {0, 0}, {2, kInf}}, "Zero:     1 Single:     0 Double:     1\n"},
    // y1 + y2 <= 4 with y1 in [0, 10], y2 in [0, 3]: (1, 3)
    {"a doubleton inequality",
     {{{1, 1}}, {4}, "L", {-1, -2}, {0, 0}, {10, 3}}, "Zero:     1 Single:     1 Double:     1\n"},
    // 0 >= -1, and y1, y2 in [0, 5] in no row, with costs 2 and -1
    {"an empty row and variables in no row",
     {{{0, 0}}, {-1}, "G", {2, -1}, {0, 0}, {5, 5}}, "Zero:     3 Single:     0 Double:     0\n"},
};

TEST_F(PresolveSolveTest, SameSolutionWithAndWithoutThePresolve) {
  for (const auto &c : kSolve) {
    SCOPED_TRACE(c.name);
    const Host model = kkt(kCore + c.block);
    const Solved off = solve(model, false);
    const Solved on = solve(model, true);
    ASSERT_EQ(off.code, 1);
    ASSERT_EQ(on.code, 1);
    EXPECT_EQ(on.log.find("Zero:"), on.log.find(c.line));
    EXPECT_NE(on.log.find(c.line), std::string::npos) << on.log;
    EXPECT_EQ(off.log.find("Zero:"), std::string::npos);
    EXPECT_NE(on.log.find("Postsolved residual: "), std::string::npos);
    EXPECT_EQ(on.log.find("Postsolved residual large"), std::string::npos);
    expect_host_view(on, model);
    mcp_test::expect_near(on.x, off.x, 1e-6);
    EXPECT_LE(complementarity_error(model, on.x), 1e-6);
  }
}

TEST_F(PresolveSolveTest, InfeasibleProblemEndsWithCodeNine) {
  // y1 >= 5 with y1 in [0, 1]
  const Host model = kkt(kCore + LP{{{1}}, {5}, "G", {1}, {0}, {1}});
  const Solved on = solve(model, true);
  EXPECT_EQ(on.code, 9);
  EXPECT_NE(on.log.find("Inequality: infeasible 0.0000e+00 5.0000e+00 1.0000e+00\n"),
            std::string::npos);
  EXPECT_NE(on.log.find(" *** EXIT - infeasible.\n"), std::string::npos);
  expect_host_view(on, model);
}

TEST_F(PresolveSolveTest, LimitReachedStillPostsolves) {
  // the core's objective made nonlinear (exp(z1) in place of 2 z1) so that
  // one major iteration does not solve it
  Host model = kkt(kCore + kSolve[2].block);
  const auto F = model.F;
  const auto J = model.J;
  const int z1 = 4;  // multipliers of the core's two rows and the block's row first
  model.F = [F, z1](const Vec &x) {
    Vec f = F(x);
    f[z1 - 1] += std::exp(x[z1 - 1]) - 2.0;
    return f;
  };
  model.J = [J, z1](const Vec &x) {
    Dense d = J(x);
    d[z1 - 1][z1 - 1] = std::exp(x[z1 - 1]);
    return d;
  };
  model.x0 = Vec(model.n, 3.0);
  const Solved on = solve(model, true, 1, "major_iteration_limit 1", {{z1, z1}});
  EXPECT_EQ(on.code, 3);
  EXPECT_NE(on.status.find("Postsolved residual large.\n"), std::string::npos);
  expect_host_view(on, model);
}

TEST_F(PresolveSolveTest, NoPresolveUnlessTheStructureIsConstant) {
  const Host model = kkt(kCore + kSolve[0].block);
  const Solved s = solve(model, true, 0);
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(s.log.find("Zero:"), std::string::npos);
  EXPECT_EQ(s.allocated, 0);
  EXPECT_LE(complementarity_error(model, s.x), 1e-6);
}

}  // namespace
