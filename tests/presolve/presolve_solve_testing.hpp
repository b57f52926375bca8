// Fixtures of the presolve's end-to-end tests: optimality systems of small
// linear programs posed through the test host and solved by Zarn_Solve
// with the presolve on or off, the point the host's finish received, and
// the complementarity of the original problem.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "solver/options.hpp"
#include "tests/presolve/presolve_testing.hpp"

namespace presolve_test {

// min c'y subject to A y (sense) b and lo <= y <= hi; sense '=', 'L' (<=)
// or 'G' (>=) per row.
struct LP {
  Dense A;
  Vec b;
  std::string sense;
  Vec c, lo, hi;
};

// Block-diagonal union of two programs.
inline LP operator+(const LP &p, const LP &q) {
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
// With diag, the variables' rows get that diagonal (the optimality system
// of a QP), so that only the multipliers' rows are constraint rows; the
// variables listed in plain (1-based) keep none.
inline Host kkt(const LP &lp, double diag = 0.0, const std::vector<int> &plain = {}) {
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
    M[m + j][m + j] = std::count(plain.begin(), plain.end(), static_cast<int>(j) + 1) ? 0.0 : diag;
    l[m + j] = lp.lo[j];
    u[m + j] = lp.hi[j];
  }
  return linear_host(M, q, l, u);
}

// A core the presolve leaves to the solver (rows of three entries, dual
// rows that no bound decides): min 2 z1 + 3 z2 + 5 z3 subject to
// z1 + z2 + z3 >= 3, z1 + 2 z2 + 3 z3 >= 5, z >= 0; solution (1, 2, 0).
inline const LP kCore = {{{1, 1, 1}, {1, 2, 3}}, {3, 5}, "GG", {2, 3, 5}, {0, 0, 0}, {kInf, kInf, kInf}};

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

  // options: option lines, one per line of the text
  Solved solve(const Host &model, bool presolve, int structure = 1,
               const char *options_text = nullptr, std::set<std::pair<int, int>> nonlinear = {}) {
    Host host = model;
    const int n = host.n;
    Options_Default(options());  // a solve leaves options changed
    MCPHandle mcp(MCP_Create(n, n * n));
    host.install(mcp);
    TypeHooks hooks;
    hooks.mcp = mcp;
    hooks.nonlinear = std::move(nonlinear);
    MCP_PresolveInterface r = hooks.record();
    MCP_SetPresolveInterface(mcp, &r);
    MCP_Jacobian_Structure_Constant(mcp, structure);
    Options_Set(options(), presolve ? "preprocess yes" : "preprocess no");
    if (options_text) {
      std::string line;
      for (const char *c = options_text;; ++c) {
        if (*c == '\n' || *c == '\0') {
          if (!line.empty()) Options_Set(options(), line.c_str());
          line.clear();
          if (*c == '\0') break;
        } else {
          line += *c;
        }
      }
    }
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
inline double complementarity_error(const Host &h, const Vec &x) {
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
inline void expect_host_view(const Solved &s, const Host &model) {
  EXPECT_EQ(s.finishes, 1);
  EXPECT_EQ(s.x.size(), static_cast<size_t>(model.n));
  EXPECT_EQ(s.l, model.l);
  EXPECT_EQ(s.u, model.u);
}

}  // namespace presolve_test
