// Fixtures of the problem tests: a nonlinear test problem with every kind
// of variable, evaluation in the algorithm view as plain vectors, and
// central differences.
#pragma once

#include <cmath>
#include <functional>
#include <limits>

#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "runtime/options.hpp"
#include "tests/problems/mcp_test_host.hpp"
#include "tests/support/zarn_test.hpp"

namespace mcp_test {

using EV = sparse_test::Handle<Evaluation, Evaluation_Destroy>;
using sparse_test::DV;
using sparse_test::IV;

constexpr double kInf = 1e20;

// Five variables: 1 fixed at 0.5, 2 and 4 free, 3 in [0, 2], 5 with only
// the lower bound 1; F couples them all nonlinearly.
inline Host nonlinear_host() {
  Host h;
  h.n = 5;
  h.x0 = {0.5, -0.7, 1.2, 0.4, 1.5};
  h.l = {0.5, -kInf, 0.0, -kInf, 1.0};
  h.u = {0.5, kInf, 2.0, kInf, kInf};
  h.F = [](const Vec &x) {
    return Vec{x[0] * x[0] + x[1] * x[2] - 1.0 + std::sin(x[3]),
               std::exp(0.1 * x[0]) - x[1] + x[2] * x[3] + 0.3 * x[4],
               x[0] * x[2] + 2.0 * x[2] - x[3] * x[3] + 0.2 * x[1],
               x[1] * x[1] - x[0] + 3.0 * x[3] + x[2],
               x[4] * x[1] + x[0] - x[3] + x[4] * x[4]};
  };
  h.J = [](const Vec &x) {
    return Dense{{2.0 * x[0], x[2], x[1], std::cos(x[3]), 0.0},
                 {0.1 * std::exp(0.1 * x[0]), -1.0, x[3], x[2], 0.3},
                 {x[2], 0.2, x[0] + 2.0, -2.0 * x[3], 0.0},
                 {-1.0, 2.0 * x[1], 1.0, 3.0, 0.0},
                 {1.0, x[4], 0.0, -1.0, x[1] + 2.0 * x[4]}};
  };
  // a fixed pattern: the structural nonzeros, whatever their value at x
  h.pattern = {{true, true, true, true, false},
               {true, true, true, true, true},
               {true, true, true, true, false},
               {true, true, true, true, false},
               {true, true, false, true, true}};
  return h;
}

// F = x - c with a diagonal Jacobian: defined everywhere, easy to read.
inline Host shifted_identity(const Vec &c) {
  Dense M(c.size(), Vec(c.size(), 0.0));
  Vec q(c.size());
  for (size_t i = 0; i < c.size(); ++i) {
    M[i][i] = 1.0;
    q[i] = -c[i];
  }
  return Host::linear(M, q);
}

// F and J of the algorithm view at x.
inline Vec alg_f(MCP *mcp, Evaluation *e, const Vec &x, int *defined = nullptr) {
  DV xv = sparse_test::vec(x);
  const int ok = MCP_Function(mcp, xv, e);
  if (defined) *defined = ok;
  return values(e->f);
}

inline Dense alg_j(MCP *mcp, Evaluation *e, const Vec &x) {
  DV xv = sparse_test::vec(x);
  MCP_Jacobian(mcp, xv, e);
  return sparse_test::dense(e->j);
}

// Central differences of a vector function: D[i][j] = d f_i / d x_j.
inline Dense central_differences(const std::function<Vec(const Vec &)> &f, const Vec &x,
                                 double h = 1e-6) {
  const size_t n = x.size();
  Dense D(f(x).size(), Vec(n, 0.0));
  for (size_t j = 0; j < n; ++j) {
    Vec xp = x, xm = x;
    xp[j] += h;
    xm[j] -= h;
    const Vec fp = f(xp), fm = f(xm);
    for (size_t i = 0; i < fp.size(); ++i) D[i][j] = (fp[i] - fm[i]) / (2.0 * h);
  }
  return D;
}

inline void expect_near(const Dense &a, const Dense &b, double tol) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size());
    for (size_t j = 0; j < a[i].size(); ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol * (1.0 + std::fabs(b[i][j]))) << "at (" << i + 1
                                                                       << ", " << j + 1 << ")";
  }
}

inline void expect_near(const Vec &a, const Vec &b, double tol) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_NEAR(a[i], b[i], tol * (1.0 + std::fabs(b[i]))) << "at " << i + 1;
}

// An evaluation record sized to the algorithm view of a started problem.
inline EV alg_evaluation(MCP *mcp) {
  return EV(Evaluation_Create(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp)));
}

}  // namespace mcp_test
