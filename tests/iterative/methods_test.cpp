// Every method against a dense direct solve: with every preconditioner
// side on a 2-D Laplacian and (for the methods that take a nonsymmetric A)
// a convection-diffusion matrix; the normal-equation methods on rectangular
// systems; the breakdowns each method names.
#include <string>

#include "iterative_testing.hpp"

namespace {

using namespace iterative_test;

// How a test fills the preconditioner record.
struct SideCase {
  const char *name;
  void (*fill)(Precond *);
  bool near_identity = false;  // the complete one-sided ILU of a small matrix
};
const SideCase kSides[] = {
    {"none", Precond_None},
    {"left ILU", Precond_Left_ILU, true},
    {"right ILU", Precond_Right_ILU, true},
    {"split ILU", Precond_Split_ILU},
    {"diagonal", [](Precond *P) { Precond_Banded_Cholesky(P, 1, 0.0, 0.0); }},
    {"tridiagonal", [](Precond *P) { Precond_Banded_Cholesky(P, 2, 0.0, 0.0); }},
    {"band 4", [](Precond *P) { Precond_Banded_Cholesky(P, 4, 0.0, 0.0); }},
};

struct MatrixCase {
  const char *name;
  int k;
  double g;
};
const MatrixCase kMatrices[] = {{"laplacian 8x8", 8, 0.0}, {"convection-diffusion 8x8", 8, 0.4}};

using MethodsTest = IterativeTest;

TEST_F(MethodsTest, EverySideSolvesLikeTheDirectSolve) {
  for (const auto &mc : kMatrices) {
    const std::vector<Column> cols = stencil(mc.k, mc.g);
    const int n = mc.k * mc.k;
    const Vec b = smooth(n);
    const Vec want = dense_solve(dense_of(n, cols), b);
    SparseMatrix *A = matrix(n, cols);
    for (const auto &m : kAllMethods) {
      if (m.symmetric && mc.g != 0.0) continue;
      for (const auto &side : kSides) {
        if (m.may_stagnate && !side.near_identity) continue;
        SCOPED_TRACE(std::string(mc.name) + ", " + m.name + ", " + side.name);
        Options_Default(options());
        Precond P;
        side.fill(&P);
        IterativeParameters p = parameters();
        DenseVector *x = vec({}, n);
        m.method(&p, &P, A, vec(b), x);
        EXPECT_EQ(p.status, ITERATIVE_SOLVED);
        EXPECT_GE(p.iterations, m.identity_iterations);
        EXPECT_LT(max_abs_diff(x, want), 1e-6 * max_abs(want));
        EXPECT_LT(p.relative_residual, 1e-6);
      }
    }
  }
}

// The ILU of a small matrix is complete (the default drop tolerance keeps
// everything), so the preconditioned operator is the identity, whichever
// side it is applied on.
TEST_F(MethodsTest, CompleteILUSolvesAsTheIdentity) {
  const std::vector<Column> cols = stencil(6, 0.3);
  SparseMatrix *A = matrix(36, cols);
  const Vec b = smooth(36);
  const Vec want = dense_solve(dense_of(36, cols), b);
  for (const auto &m : kAllMethods) {
    if (m.symmetric) continue;
    for (void (*fill)(Precond *) : {Precond_Left_ILU, Precond_Right_ILU}) {
      SCOPED_TRACE(std::string(m.name) + (fill == Precond_Left_ILU ? ", left" : ", right"));
      Precond P;
      fill(&P);
      IterativeParameters p = parameters();
      DenseVector *x = vec({}, 36);
      m.method(&p, &P, A, vec(b), x);
      EXPECT_EQ(p.status, ITERATIVE_SOLVED);
      EXPECT_EQ(p.iterations, m.identity_iterations);
      EXPECT_LT(max_abs_diff(x, want), 1e-9);
    }
  }
}

// Every method ends on A = I as soon as its first step has solved: GMRES's
// invariant space after one step, BICGSTAB's s = 0 and QMR's terminated
// Lanczos process are successes.
TEST_F(MethodsTest, IdentityEndsAfterTheFirstStep) {
  std::vector<Column> cols;
  for (int j = 1; j <= 5; ++j) cols.push_back({{j, 1.0}});
  SparseMatrix *A = matrix(5, cols);
  const Vec b = {1, -2, 3, -4, 5};
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 5);
    m.method(&p, nullptr, A, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(p.iterations, m.identity_iterations);
    EXPECT_LT(max_abs_diff(x, b), 1e-14);
  }
}

// An operator with two eigenvalues has a Krylov space of dimension 2: the
// methods that minimise or project over it are exact after their second
// step (LSQR stops by its tests before it counts that step, GMRES's cycle
// starts with a step without product). BICGSTAB and TFQMR are left out:
// their polynomials are not those of the space.
TEST_F(MethodsTest, TwoEigenvaluesEndAfterTwoSteps) {
  std::vector<Column> cols;
  for (int j = 1; j <= 6; ++j) cols.push_back({{j, j % 2 ? 1.0 : 3.0}});
  SparseMatrix *A = matrix(6, cols);
  const Vec b = {1, -2, 3, -4, 5, -6};
  Vec want = b;
  for (int i = 1; i < 6; i += 2) want[i] /= 3.0;
  const struct {
    const char *name;
    int iterations;
  } expected[] = {{"CG", 2},     {"CR", 2},     {"CG_NE", 2},  {"CG_NR", 2},   {"LSQR", 1},
                  {"DLSQR", 2},  {"GMRES", 3},  {"BCG", 2},    {"QMR", 2},     {"OR_MIN", 2},
                  {"OR_DIR", 2}, {"OR_RMIN", 2}, {"OR_RDIR", 2}};
  for (const auto &e : expected) {
    SCOPED_TRACE(e.name);
    const MethodInfo *m = nullptr;
    for (const auto &info : kAllMethods)
      if (std::string(info.name) == e.name) m = &info;
    ASSERT_NE(m, nullptr);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 6);
    m->method(&p, nullptr, A, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(p.iterations, e.iterations);
    EXPECT_LT(max_abs_diff(x, want), 1e-12);
  }
}

// x has A's columns and b its rows: x's capacity is exactly the columns.
TEST_F(MethodsTest, NormalEquationsOnRectangularSystems) {
  const std::vector<Column> cols = tall();
  const Dense a = dense_of(12, cols);
  SparseMatrix *A = matrix(12, cols);
  {
    SCOPED_TRACE("CG_NR, consistent overdetermined");
    const Vec want = {1, -1, 2, 0.5, -3, 1.5};
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 6);
    CG_NR(&p, nullptr, A, vec(multiply(a, want)), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(x->elements, 6);
    EXPECT_LT(max_abs_diff(x, want), 1e-7);
  }
  {
    SCOPED_TRACE("CG_NR, inconsistent: the least-squares solution");
    const Vec b = smooth(12);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 6);
    CG_NR(&p, nullptr, A, vec(b), x);
    // The residual cannot vanish: the stall test or the breakdown of (s, s) ends it.
    EXPECT_TRUE(p.status == ITERATIVE_NO_PROGRESS || p.status == ITERATIVE_ERROR) << p.status;
    EXPECT_LT(p.iterations, 100);
    EXPECT_LT(max_abs_diff(x, least_squares(a, b)), 1e-8);
  }
  {
    SCOPED_TRACE("CG_NE, underdetermined: the minimum-norm solution");
    const std::vector<Column> wide = transpose(cols, 12);
    SparseMatrix *W = matrix(6, wide);
    const Dense w = dense_of(6, wide);
    const Vec b = smooth(6);
    Dense wwt(6, Vec(6, 0.0));
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        for (int r = 0; r < 12; ++r) wwt[i][j] += w[i][r] * w[j][r];
    const Vec y = dense_solve(wwt, b);
    Vec want(12, 0.0);
    for (int r = 0; r < 12; ++r)
      for (int i = 0; i < 6; ++i) want[r] += w[i][r] * y[i];
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 12);
    CG_NE(&p, nullptr, W, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(x->elements, 12);
    EXPECT_LT(max_abs_diff(x, want), 1e-8);
  }
}

// Breakdowns before the first iteration, with x left at 0: b orthogonal to
// the range of A (A'r = 0 for the normal-equation methods), and an
// indefinite A whose first direction has (q, p) = 0 (CG and CR).
TEST_F(MethodsTest, BreakdownsBeforeTheFirstIteration) {
  struct BreakdownCase {
    const char *name;
    Method method;
    int rows;
    std::vector<Column> cols;
    Vec b;
  };
  const std::vector<Column> tall_one = {{{1, 1.0}}}, indefinite = {{{1, 1.0}}, {{2, -1.0}}};
  const BreakdownCase cases[] = {{"CG_NE", CG_NE, 2, tall_one, {0.0, 1.0}},
                                 {"CG_NR", CG_NR, 2, tall_one, {0.0, 1.0}},
                                 {"CG", CG, 2, indefinite, {1.0, 1.0}},
                                 {"CR", CR, 2, indefinite, {1.0, 1.0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 2);
    c.method(&p, nullptr, matrix(c.rows, c.cols), vec(c.b), x);
    EXPECT_EQ(p.status, ITERATIVE_ERROR);
    EXPECT_EQ(p.iterations, 0);
    EXPECT_EQ(max_abs_diff(x, Vec(x->elements, 0.0)), 0.0);
  }
}

// CG stops on params->tolerance, CR on its own 1e-8 whatever the record says.
TEST_F(MethodsTest, ToleranceIsReadByCGOnly) {
  const std::vector<Column> cols = stencil(8);
  SparseMatrix *A = matrix(64, cols);
  const Vec b = smooth(64);
  IterativeParameters loose = parameters(1000, 1e-3), tight = parameters(1000, 1e-12);
  CG(&loose, nullptr, A, vec(b), vec({}, 64));
  CG(&tight, nullptr, A, vec(b), vec({}, 64));
  EXPECT_EQ(loose.status, ITERATIVE_SOLVED);
  EXPECT_GT(loose.relative_residual, 1e-8);
  EXPECT_LT(loose.relative_residual, 1e-3);
  EXPECT_LT(loose.iterations, tight.iterations);
  IterativeParameters cr_loose = parameters(1000, 1e-3), cr_tight = parameters(1000, 1e-12);
  CR(&cr_loose, nullptr, A, vec(b), vec({}, 64));
  CR(&cr_tight, nullptr, A, vec(b), vec({}, 64));
  EXPECT_EQ(cr_loose.iterations, cr_tight.iterations);
  EXPECT_LT(cr_loose.relative_residual, 1e-8);
}

}  // namespace
