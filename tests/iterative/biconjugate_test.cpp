// BCG, BICGSTAB, QMR and TFQMR: what sets each apart (BCG's CG iterates on
// a symmetric matrix, TFQMR's breakdown messages and half steps).
#include <string>

#include "iterative_testing.hpp"

namespace {

using namespace iterative_test;

using BiconjugateTest = IterativeTest;

// Without preconditioner on a symmetric positive definite A, r~ = r
// throughout: BCG's iterates are CG's.
TEST_F(BiconjugateTest, BCGTakesCGsIteratesOnASymmetricMatrix) {
  SparseMatrix *A = matrix(64, stencil(8));
  const Vec b = smooth(64);
  for (int steps : {1, 4, 9}) {
    SCOPED_TRACE(steps);
    IterativeParameters pc = parameters(steps, 1e-300), pb = parameters(steps);
    DenseVector *xc = vec({}, 64), *xb = vec({}, 64);
    CG(&pc, nullptr, A, vec(b), xc);
    BCG(&pb, nullptr, A, vec(b), xb);
    ASSERT_EQ(pc.iterations, steps);
    ASSERT_EQ(pb.iterations, steps);
    const Vec want(xc->array, xc->array + 64);
    EXPECT_LT(max_abs_diff(xb, want), 1e-12 * max_abs(want));
  }
}

// TFQMR's breakdowns print their message: on a skew-symmetric A,
// (A r0, r0) = 0 before the first iteration.
TEST_F(BiconjugateTest, TFQMRBreakdownMessage) {
  SparseMatrix *A = matrix(2, {{{2, -1.0}}, {{1, 1.0}}});
  IterativeParameters p = parameters();
  DenseVector *x = vec({}, 2);
  TFQMR(&p, nullptr, A, vec({1.0, 2.0}), x);
  EXPECT_EQ(p.status, ITERATIVE_ERROR);
  EXPECT_EQ(p.iterations, 0);
  EXPECT_EQ(sink.log().rfind("delta < zero tolerance.\n", 0), 0u);
  EXPECT_EQ(max_abs_diff(x, Vec(2, 0.0)), 0.0);
}

// TFQMR counts both half steps of a pass: it can end on either.
TEST_F(BiconjugateTest, TFQMRCountsHalfSteps) {
  SparseMatrix *A = matrix(64, stencil(8, 0.3));
  for (int limit : {3, 4}) {
    IterativeParameters p = parameters(limit);
    TFQMR(&p, nullptr, A, vec(smooth(64)), vec({}, 64));
    EXPECT_EQ(p.status, ITERATIVE_LIMIT);
    EXPECT_EQ(p.iterations, limit);
  }
}

}  // namespace
