// Fixtures of the Krylov-method tests: the model matrices (2-D Laplacian,
// convection-diffusion, rectangular), a dense direct solve to compare with,
// and a fixture that holds a scratch pool and keeps what a test creates.
#pragma once

#include <cmath>
#include <vector>

#include "tests/linalg/sparse_test_util.hpp"
#include "tests/solver/lcp_test_host.hpp"
#include "zarn_test.hpp"

namespace iterative_test {

using sparse_test::Column;
using sparse_test::Dense;
using Vec = std::vector<double>;

// Five-point stencil on a k x k grid, rows of each column ascending: 4 on
// the diagonal; west, east, south, north neighbours -1 + g times the sign of
// the direction (g = 0: the Laplacian, symmetric positive definite; g > 0:
// central-difference convection, nonsymmetric).
inline std::vector<Column> stencil(int k, double g = 0.0) {
  std::vector<Column> cols(k * k);
  for (int y = 0; y < k; ++y)
    for (int x = 0; x < k; ++x) {
      const int j = y * k + x;
      Column &c = cols[j];
      // Entry (i, j) couples row i to unknown j: i lies west/east/south/north of j.
      if (y > 0) c.emplace_back(j - k + 1, -1.0 + g);
      if (x > 0) c.emplace_back(j, -1.0 + g);
      c.emplace_back(j + 1, 4.0);
      if (x + 1 < k) c.emplace_back(j + 2, -1.0 - g);
      if (y + 1 < k) c.emplace_back(j + k + 1, -1.0 - g);
    }
  return cols;
}

inline Dense dense_of(int rows, const std::vector<Column> &cols) {
  Dense d(rows, Vec(cols.size(), 0.0));
  for (size_t j = 0; j < cols.size(); ++j)
    for (const auto &e : cols[j]) d[e.first - 1][j] += e.second;
  return d;
}

// x with A x = b (square, nonsingular A).
inline Vec dense_solve(const Dense &a, const Vec &b) {
  Vec x;
  EXPECT_TRUE(lcp_test::dense_solve(a, b, &x));
  return x;
}

// The least-squares solution of a full-column-rank A: A'A x = A'b; with a
// damping d, (A'A + d^2 I) x = A'b.
inline Vec least_squares(const Dense &a, const Vec &b, double d = 0.0) {
  const size_t m = a.size(), n = a[0].size();
  Dense n_mat(n, Vec(n, 0.0));
  Vec rhs(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j)
      for (size_t r = 0; r < m; ++r) n_mat[i][j] += a[r][i] * a[r][j];
    n_mat[i][i] += d * d;
    for (size_t r = 0; r < m; ++r) rhs[i] += a[r][i] * b[r];
  }
  return dense_solve(n_mat, rhs);
}

inline Vec multiply(const Dense &a, const Vec &x) {
  Vec y(a.size(), 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < x.size(); ++j) y[i] += a[i][j] * x[j];
  return y;
}

inline double max_abs_diff(const DenseVector *x, const Vec &want) {
  double worst = 0.0;
  for (size_t i = 0; i < want.size(); ++i)
    worst = std::fmax(worst, std::fabs(x->array[i] - want[i]));
  return worst;
}

inline double max_abs(const Vec &v) {
  double m = 0.0;
  for (double t : v) m = std::fmax(m, std::fabs(t));
  return m;
}

// A smooth right-hand side with every entry nonzero.
inline Vec smooth(int n) {
  Vec b(n);
  for (int i = 0; i < n; ++i) b[i] = 1.0 + std::sin(0.7 * (i + 1));
  return b;
}

using Method = void (*)(IterativeParameters *, Precond *, SparseMatrix *, DenseVector *,
                        DenseVector *);

// A 12 x 6 matrix of full column rank, and its transpose.
inline std::vector<Column> tall() {
  std::vector<Column> cols(6);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 12; ++i)
      if ((i + 2 * j) % 3 != 0 || i == 2 * j)
        cols[j].emplace_back(i + 1, 1.0 + 0.25 * ((i * j) % 5) + (i == 2 * j ? 3.0 : 0.0));
  return cols;
}

inline std::vector<Column> transpose(const std::vector<Column> &cols, int rows) {
  std::vector<Column> t(rows);
  for (size_t j = 0; j < cols.size(); ++j)
    for (const auto &e : cols[j]) t[e.first - 1].emplace_back(static_cast<int>(j) + 1, e.second);
  return t;
}

// DLSQR with damp 0, started like the others from x = 0 unless use_start
// is set (DLSQR itself always starts from the x it is given).
inline void dlsqr_undamped(IterativeParameters *p, Precond *P, SparseMatrix *A, DenseVector *b,
                           DenseVector *x) {
  if (p != nullptr && p->use_start == 0 && x != nullptr)
    DenseVector_Zeros(x, DenseVector_GetMaxElements_(x));
  DLSQR(p, P, 0.0, A, b, x);
}

// Every method, with what distinguishes it in the frame's tests.
struct MethodInfo {
  const char *name;
  Method method;
  const char *label;        // starts its progress lines
  bool symmetric;           // for symmetric A only
  bool rectangular;         // takes a rectangular A
  bool transposed;          // uses A' and the transposed solves
  int identity_iterations;  // iterations it counts on A = I
  int limit0_iterations;    // iterations it makes with iteration_limit 0
  // ORTHODIR's new direction is A p, not the residual: with 10 directions
  // kept it stagnates unless the operator is near the identity.
  bool may_stagnate = false;
};
const MethodInfo kAllMethods[] = {
    {"CG", CG, "CG", true, false, false, 1, 0},
    {"CR", CR, "CR", true, false, false, 1, 0},
    {"CG_NE", CG_NE, "CG_NE", false, true, true, 1, 1},
    {"CG_NR", CG_NR, "CG_NR", false, true, true, 1, 1},
    // LSQR stops by its tests before it counts the iteration that solved.
    {"LSQR", LSQR, "LSQR", false, true, true, 0, 0},
    {"DLSQR", dlsqr_undamped, "DLSQR", false, true, true, 1, 1},
    // A cycle's first step only reflects the residual.
    {"GMRES", GMRES, "GMRES", false, false, false, 2, 1},
    {"BCG", BCG, "BCG", false, false, true, 1, 1},
    {"BICGSTAB", BICGSTAB, "BICGSTAB", false, false, false, 1, 1},
    {"QMR", QMR, "QMR", false, false, true, 1, 1},
    {"TFQMR", TFQMR, "TFQMR", false, false, false, 1, 1},
    {"OR_MIN", OR_MIN, "ORMIN", false, false, false, 1, 1},
    {"OR_DIR", OR_DIR, "ORDIR", false, false, false, 1, 1, true},
    {"OR_RMIN", OR_RMIN, "R_ORMIN", false, false, false, 1, 1},
    {"OR_RDIR", OR_RDIR, "R_ORDIR", false, false, false, 1, 1, true},
};

inline IterativeParameters parameters(int limit = 1000, double tolerance = 1e-10) {
  IterativeParameters p{};
  p.tolerance = tolerance;
  p.iteration_limit = limit;
  p.use_precond = 1;
  p.status = -1;
  p.iterations = -1;
  return p;
}

// Holds the pool (sized for `size` and `nnz`) and releases what a test made.
class IterativeTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    CommonWorkspace_Create(pool_size, pool_nnz);
  }
  void TearDown() override {
    matrices.clear();
    vectors.clear();
    while (commonWorkspace != nullptr) CommonWorkspace_Destroy();
    ZarnTest::TearDown();
  }
  SparseMatrix *matrix(int rows, const std::vector<Column> &cols) {
    matrices.push_back(sparse_test::make(rows, cols));
    return matrices.back();
  }
  DenseVector *vec(const Vec &v, int capacity = 0) {
    vectors.push_back(sparse_test::vec(v, capacity));
    return vectors.back();
  }
  int pool_size = 400;
  int pool_nnz = 4000;
  std::vector<sparse_test::SM> matrices;
  std::vector<sparse_test::DV> vectors;
};

}  // namespace iterative_test
