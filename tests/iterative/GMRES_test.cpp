// GMRES: the restart length from gmres_update_frequency (clipped to 1..200
// and n + 1), the full space of a small system, restarts, invariant spaces
// as successes and a singular Hessenberg matrix as a breakdown.
#include <string>

#include "iterative_testing.hpp"
#include "linalg/workspace_impl.hpp"

namespace {

using namespace iterative_test;

class GmresTest : public IterativeTest {
 protected:
  void SetUp() override {
    IterativeTest::SetUp();
    Options_Default(options());
  }
  void frequency(int f) { Options_SetInt(options(), "gmres_update_frequency", f); }
};

// n = 3 with the default frequency: m = 4, one cycle of four steps builds
// the whole space and its last step ends the solve.
TEST_F(GmresTest, SmallSystemInOneCycle) {
  const std::vector<Column> cols = {{{1, 2.0}, {2, -1.0}, {3, 0.5}},
                                    {{1, 1.0}, {2, 3.0}},
                                    {{2, -2.0}, {3, 1.0}}};
  const Vec b = {1.0, -2.0, 0.5};
  const Vec want = dense_solve(dense_of(3, cols), b);
  IterativeParameters p = parameters();
  DenseVector *x = vec({}, 3);
  GMRES(&p, nullptr, matrix(3, cols), vec(b), x);
  EXPECT_EQ(p.status, ITERATIVE_SOLVED);
  EXPECT_EQ(p.iterations, 4);
  EXPECT_LT(max_abs_diff(x, want), 1e-14);
}

// m = 1 updates nothing: every cycle counts one stalled step, and the
// eleventh ends the solve with status 2. A frequency below 1 counts as 1.
TEST_F(GmresTest, FrequencyOneMakesNoProgress) {
  SparseMatrix *A = matrix(64, stencil(8, 0.3));
  for (int f : {1, 0, -5}) {
    SCOPED_TRACE(f);
    frequency(f);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 64);
    GMRES(&p, nullptr, A, vec(smooth(64)), x);
    EXPECT_EQ(p.status, ITERATIVE_NO_PROGRESS);
    EXPECT_EQ(p.iterations, 11);
    EXPECT_EQ(max_abs_diff(x, Vec(64, 0.0)), 0.0);
  }
}

// Restarted every second step (one direction per cycle) GMRES still
// converges on a positive-real matrix, two iterations a cycle; a frequency
// above 200 is 200.
TEST_F(GmresTest, Restarts) {
  const std::vector<Column> cols = stencil(10, 0.3);
  SparseMatrix *A = matrix(100, cols);
  const Vec b = smooth(100);
  const Vec want = dense_solve(dense_of(100, cols), b);
  struct Run {
    int frequency;
    IterativeParameters p;
    Vec x;
  };
  Run runs[] = {{2, {}, {}}, {100, {}, {}}, {200, {}, {}}, {500, {}, {}}};
  for (Run &r : runs) {
    SCOPED_TRACE(r.frequency);
    frequency(r.frequency);
    r.p = parameters(5000);
    DenseVector *x = vec({}, 100);
    GMRES(&r.p, nullptr, A, vec(b), x);
    r.x.assign(x->array, x->array + 100);
    EXPECT_EQ(r.p.status, ITERATIVE_SOLVED);
    EXPECT_LT(max_abs_diff(x, want), 1e-6 * max_abs(want));
  }
  EXPECT_EQ(runs[0].p.iterations % 2, 0);
  EXPECT_GT(runs[0].p.iterations, 2 * runs[1].p.iterations);
  EXPECT_EQ(runs[3].p.iterations, runs[2].p.iterations);
  EXPECT_EQ(runs[3].x, runs[2].x);
}

// An operator with two eigenvalues has an invariant Krylov space of
// dimension 2: the third step finds (next to) nothing to reflect, and its rotation
// ends the solve with the exact solution. A zero matrix gives a singular
// Hessenberg matrix: status 3, x untouched.
TEST_F(GmresTest, InvariantSpaceAndSingularity) {
  std::vector<Column> two, zero;
  for (int j = 1; j <= 6; ++j) {
    two.push_back({{j, j <= 3 ? 1.0 : 2.0}});
    zero.push_back({{j, 0.0}});
  }
  const Vec b = {1, -2, 3, -4, 5, -6};
  Vec want = b;
  for (int i = 3; i < 6; ++i) want[i] /= 2.0;
  IterativeParameters p = parameters();
  DenseVector *x = vec({}, 6);
  GMRES(&p, nullptr, matrix(6, two), vec(b), x);
  EXPECT_EQ(p.status, ITERATIVE_SOLVED);
  EXPECT_EQ(p.iterations, 3);
  EXPECT_LT(max_abs_diff(x, want), 1e-14);

  p = parameters();
  x = vec({}, 6);
  GMRES(&p, nullptr, matrix(6, zero), vec(b), x);
  EXPECT_EQ(p.status, ITERATIVE_ERROR);
  EXPECT_EQ(p.iterations, 1);
  EXPECT_EQ(max_abs_diff(x, Vec(6, 0.0)), 0.0);
}

// Only the basis vectors of the restart length in use are made (200 at the
// pool's size would be 1.6 GB at a million rows).
TEST_F(GmresTest, BasisVectorsUpToTheRestartLength) {
  frequency(7);
  IterativeParameters p = parameters(3);
  GMRES(&p, nullptr, matrix(64, stencil(8, 0.3)), vec(smooth(64)), vec({}, 64));
  DenseVector **basis = zarn::gmres_vectors(0);
  EXPECT_NE(basis[6], nullptr);
  EXPECT_EQ(basis[7], nullptr);
}

}  // namespace
