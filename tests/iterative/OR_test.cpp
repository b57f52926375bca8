// The orthogonal-residual methods: the circular window of ten directions,
// the whole space when it fits the window, and the restarted forms' cycles
// of 100 iterations.
#include <cstdio>
#include <string>

#include "iterative_testing.hpp"

namespace {

using namespace iterative_test;

using OrTest = IterativeTest;

// After L iterations the window holds min(L, 10) directions: the setup's
// and one per iteration but the last (which stops at its test); the newest
// product, in slot (L - 1) mod 10, is the current one, and the products in
// the window are mutually orthogonal.
TEST_F(OrTest, CircularWindow) {
  SparseMatrix *A = matrix(400, stencil(20, 0.3));
  for (int limit : {3, 10, 12, 25}) {
    SCOPED_TRACE(limit);
    IterativeParameters p = parameters(limit);
    OR_MIN(&p, nullptr, A, vec(smooth(400)), vec({}, 400));
    ASSERT_EQ(p.iterations, limit);
    DenseVector **prods = CommonWorkspace_OR_APK();
    const DenseVector *ip = CommonWorkspace_OR_IP_APK();
    const int filled = limit < 10 ? limit : 10;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(ip->array[i] != 0.0, i < filled) << i;
      if (i >= filled) continue;
      EXPECT_NEAR(DenseVector_Inner(prods[i], prods[i]), ip->array[i], 1e-12 * ip->array[i]);
      for (int j = 0; j < i; ++j) {
        const double cosine = DenseVector_Inner(prods[i], prods[j]) /
                              std::sqrt(ip->array[i] * ip->array[j]);
        EXPECT_LT(std::fabs(cosine), 1e-8) << i << ", " << j;
      }
    }
    const DenseVector *newest = prods[(limit - 1) % 10];
    EXPECT_EQ(max_abs_diff(CommonWorkspace_APK(), Vec(newest->array, newest->array + 400)),
              0.0);
  }
}

// With at most ten unknowns the window keeps every direction: each method
// minimises over the whole Krylov space, like GMRES, and ends within n
// iterations.
TEST_F(OrTest, WholeSpaceInTheWindow) {
  const std::vector<Column> cols = stencil(3, 0.4);
  const Vec b = smooth(9);
  const Vec want = dense_solve(dense_of(9, cols), b);
  SparseMatrix *A = matrix(9, cols);
  for (Method m : {OR_MIN, OR_DIR, OR_RMIN, OR_RDIR}) {
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 9);
    m(&p, nullptr, A, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_LE(p.iterations, 9);
    EXPECT_LT(max_abs_diff(x, want), 1e-12);
  }
}

// OR_RMIN and OR_RDIR restart from the true residual after iterations 100,
// 200, ...: the progress line after 101 is relative to the residual of
// that restart, not to the first. (On a symmetric matrix the window keeps
// ORTHODIR's directions conjugate, so it converges without a
// preconditioner.)
TEST_F(OrTest, RestartsEveryHundredIterations) {
  CommonWorkspace_Size(2500, 20000);
  SparseMatrix *A = matrix(2500, stencil(50));
  const Vec b = smooth(2500);
  const double nb = DenseVector_TwoNorm(vec(b));
  struct Case {
    Method method;
    const char *label, *line;
  };
  const Case cases[] = {{OR_RMIN, "R_ORMIN 101: ", "R_ORMIN 101: %lf(%lf)"},
                        {OR_RDIR, "R_ORDIR 101: ", "R_ORDIR 101: %lf(%lf)"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    sink.clear();
    IterativeParameters p = parameters(2000);
    DenseVector *x = vec({}, 2500);
    c.method(&p, nullptr, A, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_GT(p.iterations, 100);
    EXPECT_LT(p.relative_residual, 1e-8);
    const size_t at = sink.log().find(c.label);
    ASSERT_NE(at, std::string::npos) << sink.log();
    double ratio = 0, nr = 0;
    ASSERT_EQ(std::sscanf(sink.log().c_str() + at, c.line, &ratio, &nr), 2);
    EXPECT_LT(nr / nb, 0.1 * ratio);
  }
}

}  // namespace
