// Fixtures of the solver-engine tests that work on a started MCP: the
// problem with its algorithm evaluation and the pool grown to it (as the
// solver's workspace grows it), a log of the points F was evaluated at, and
// a test fixture with the solver's options at their defaults.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "problems/mcp_impl.hpp"
#include "solver/options.hpp"
#include "tests/problems/mcp_testing.hpp"

namespace solver_test {

using mcp_test::Dense;
using mcp_test::DV;
using mcp_test::EV;
using mcp_test::Host;
using mcp_test::IV;
using mcp_test::kInf;
using mcp_test::MCPHandle;
using mcp_test::Vec;
using mcp_test::values;
using sparse_test::vec;

class SolverTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_DefaultOptions();
  }
};

// A started problem. Every point F (or F with J) is evaluated at after the
// start is appended to `points`, and `jacobians` counts the Jacobian calls.
struct Problem {
  Host host;
  MCPHandle mcp;
  EV eval;
  std::vector<Vec> points;
  int jacobians = 0;

  explicit Problem(Host h) : host(std::move(h)) {
    auto errors = host.errors;
    host.errors = [this, errors](const Vec &x) {
      points.push_back(x);
      return errors ? errors(x) : 0;
    };
    const int n = host.n;
    mcp = MCPHandle(MCP_Create(n, n * n));
    host.install(mcp);
    EXPECT_EQ(MCP_Start(mcp), 12);
    eval = mcp_test::alg_evaluation(mcp);
    CommonWorkspace_Size(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp));
    forget();
  }
  Problem(const Problem &) = delete;
  Problem &operator=(const Problem &) = delete;

  // Forget the evaluations made so far.
  void forget() {
    points.clear();
    host.calls.clear();
  }
  int n() const { return mcp->alg_size; }
  int function_calls() const { return host.count("function_evaluation"); }
  int jacobian_calls() const { return host.count("jacobian_evaluation"); }

  // F and J at x into eval; returns whether F is defined.
  int jacobian(DenseVector *x) { return MCP_Jacobian(mcp, x, eval); }
  double residual(int kind, DenseVector *x) {
    MCP_Function(mcp, x, eval);
    double r = 0.0;
    int index = 0;
    MCP_Residual_Function(mcp, kind, 1, mcp->alg_l, mcp->alg_u, x, eval, &r, &index);
    return r;
  }
  double merit(int kind, DenseVector *x) {
    MCP_Function(mcp, x, eval);
    double m = 0.0;
    MCP_Merit_Function(mcp, kind, mcp->alg_l, mcp->alg_u, x, eval, &m);
    return m;
  }
};

// A host with F = M x + q and the given bounds (empty: unbounded).
inline Host linear_host(const Dense &M, const Vec &q, const Vec &l = {}, const Vec &u = {}) {
  Host h = Host::linear(M, q);
  h.l = l.empty() ? Vec(q.size(), -kInf) : l;
  h.u = u.empty() ? Vec(q.size(), kInf) : u;
  h.store_zeros = true;
  return h;
}

using zarn_test::contains;

}  // namespace solver_test
