// LSQR and DLSQR: consistent, inconsistent and minimum-norm least-squares
// problems against dense solves, the damped problem, LSQR's stopping rules
// and messages, and DLSQR's steps that exhaust the Krylov space.
#include <string>

#include "iterative_testing.hpp"

namespace {

using namespace iterative_test;

using LsqrTest = IterativeTest;

// The minimum-norm solution A'(A A')^-1 b of a consistent wide system.
Vec minimum_norm(const Dense &a, const Vec &b) {
  const size_t m = a.size(), n = a[0].size();
  Dense aat(m, Vec(m, 0.0));
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < m; ++j)
      for (size_t r = 0; r < n; ++r) aat[i][j] += a[i][r] * a[j][r];
  const Vec y = dense_solve(aat, b);
  Vec x(n, 0.0);
  for (size_t r = 0; r < n; ++r)
    for (size_t i = 0; i < m; ++i) x[r] += a[i][r] * y[i];
  return x;
}

struct Problem {
  const char *name;
  int rows;
  std::vector<Column> cols;
  Vec b, want;
  const char *lsqr_rule;  // the rule LSQR stops by
};

std::vector<Problem> problems() {
  const std::vector<Column> t = tall(), w = transpose(t, 12);
  const Dense dt = dense_of(12, t), dw = dense_of(6, w);
  const Vec x = {1, -1, 2, 0.5, -3, 1.5};
  return {
      {"consistent 12 x 6", 12, t, multiply(dt, x), x, "Compatible test failed.\n"},
      {"inconsistent 12 x 6", 12, t, smooth(12), least_squares(dt, smooth(12)),
       "Incompatible test failed.\n"},
      {"minimum norm 6 x 12", 6, w, smooth(6), minimum_norm(dw, smooth(6)),
       "Compatible test failed.\n"},
  };
}

TEST_F(LsqrTest, LeastSquaresProblems) {
  for (const Problem &c : problems()) {
    SparseMatrix *A = matrix(c.rows, c.cols);
    const int n = static_cast<int>(c.cols.size());
    {
      SCOPED_TRACE(std::string("LSQR, ") + c.name);
      sink.clear();
      IterativeParameters p = parameters();
      DenseVector *x = vec({}, n);
      LSQR(&p, nullptr, A, vec(c.b), x);
      EXPECT_EQ(p.status, ITERATIVE_SOLVED);
      EXPECT_EQ(x->elements, n);
      EXPECT_LT(max_abs_diff(x, c.want), 1e-8 * max_abs(c.want));
      EXPECT_NE(sink.log().find(c.lsqr_rule), std::string::npos) << sink.log();
    }
    {
      // The inconsistent problem's residual does not vanish: DLSQR ends by
      // the stall test there.
      SCOPED_TRACE(std::string("DLSQR, ") + c.name);
      IterativeParameters p = parameters();
      DenseVector *x = vec(Vec(n, 0.0));
      DLSQR(&p, nullptr, 0.0, A, vec(c.b), x);
      EXPECT_TRUE(p.status == ITERATIVE_SOLVED || p.status == ITERATIVE_NO_PROGRESS) << p.status;
      EXPECT_LT(p.iterations, 100);
      EXPECT_LT(max_abs_diff(x, c.want), 1e-8 * max_abs(c.want));
    }
  }
}

// DLSQR minimises ||A dx - r0||^2 + damp^2 ||dx||^2: from x = 0 that is the
// damped least-squares solution, for either sign of damp.
TEST_F(LsqrTest, DampedProblem) {
  const std::vector<Column> t = tall();
  const Dense a = dense_of(12, t);
  SparseMatrix *A = matrix(12, t);
  const Vec b = smooth(12);
  for (double d : {0.5, -0.5, 3.0}) {
    SCOPED_TRACE(d);
    const Vec want = least_squares(a, b, d);
    IterativeParameters p = parameters();
    DenseVector *x = vec(Vec(6, 0.0));
    DLSQR(&p, nullptr, d, A, vec(b), x);
    EXPECT_LT(max_abs_diff(x, want), 1e-8 * max_abs(want));
    EXPECT_NE(p.status, ITERATIVE_ERROR);
  }
}

// With damp 0 DLSQR follows LSQR's recurrences: after the same number of
// updates both have the same x.
TEST_F(LsqrTest, UndampedDLSQRTakesLSQRsSteps) {
  const std::vector<Column> cols = stencil(6, 0.3);
  SparseMatrix *A = matrix(36, cols);
  const Vec b = smooth(36);
  for (int steps : {1, 3, 7}) {
    SCOPED_TRACE(steps);
    IterativeParameters pl = parameters(steps), pd = parameters(steps);
    DenseVector *xl = vec({}, 36), *xd = vec(Vec(36, 0.0));
    LSQR(&pl, nullptr, A, vec(b), xl);
    DLSQR(&pd, nullptr, 0.0, A, vec(b), xd);
    ASSERT_EQ(pl.status, ITERATIVE_LIMIT);
    ASSERT_EQ(pd.status, ITERATIVE_LIMIT);
    EXPECT_EQ(pl.iterations, steps);
    EXPECT_EQ(pd.iterations, steps);
    Vec want(xl->array, xl->array + 36);
    EXPECT_LT(max_abs_diff(xd, want), 1e-12 * max_abs(want));
  }
}

// A step that exhausts the Krylov space (beta = 0: A = cI or a 1 x 1
// system; alpha = 0: b's part outside the range is all that is left) holds
// the solution of the damped problem: DLSQR keeps it and ends with status
// 0 after that step.
TEST_F(LsqrTest, DLSQRKeepsTheStepThatExhaustsTheSpace) {
  struct Case {
    const char *name;
    int rows;
    std::vector<Column> cols;
    Vec b;
    double c;        // A'A = c^2 I on the space b spans, A'b = c b'
    int iterations;  // the step that exhausts the space
  };
  std::vector<Column> three_i;
  for (int j = 1; j <= 5; ++j) three_i.push_back({{j, 3.0}});
  // In the 2 x 1 case the first step leaves alpha at rounding level (not
  // below eps^2): the second exhausts the space.
  const Case cases[] = {{"A = 3 I", 5, three_i, {1, -2, 3, -4, 5}, 3.0, 1},
                        {"1 x 1", 1, {{{1, -2.0}}}, {3.0}, -2.0, 1},
                        {"2 x 1, inconsistent", 2, {{{1, 1.0}}}, {3.0, 4.0}, 1.0, 2}};
  for (const auto &c : cases) {
    for (double d : {0.0, 0.5}) {
      SCOPED_TRACE(std::string(c.name) + ", damp " + std::to_string(d));
      const int n = static_cast<int>(c.cols.size());
      Vec want(n);
      for (int i = 0; i < n; ++i) want[i] = c.c * c.b[i] / (c.c * c.c + d * d);
      IterativeParameters p = parameters();
      DenseVector *x = vec(Vec(n, 0.0));
      DLSQR(&p, nullptr, d, matrix(c.rows, c.cols), vec(c.b), x);
      EXPECT_EQ(p.status, ITERATIVE_SOLVED);
      EXPECT_EQ(p.iterations, c.iterations);
      EXPECT_LT(max_abs_diff(x, want), 1e-14);
    }
  }
}

// LSQR from a start whose residual is exactly zero: nothing to do, and its
// alpha beta test says so; b orthogonal to A's range likewise (A'b = 0).
TEST_F(LsqrTest, LSQRAlphaBetaTestAtTheStart) {
  SparseMatrix *A = matrix(3, {{{1, 2.0}, {2, 1.0}}, {{2, -1.0}, {3, 4.0}}});
  struct Case {
    const char *name;
    Vec b, x0;
  };
  const Case cases[] = {{"b = A x0", {4.0, 3.0, -4.0}, {2.0, -1.0}},
                        {"A'b = 0", {1.0, -2.0, -0.5}, {0.0, 0.0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sink.clear();
    IterativeParameters p = parameters();
    p.use_start = 1;
    DenseVector *x = vec(c.x0);
    LSQR(&p, nullptr, A, vec(c.b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(p.iterations, 0);
    EXPECT_EQ(max_abs_diff(x, c.x0), 0.0);
    EXPECT_EQ(sink.log().rfind("alpha * beta test failed.\n", 0), 0u);
  }
}

}  // namespace
