// Scale and Unscale: the method table, the norm method's round trip and the
// factors left for the unscaling.
#include <cmath>
#include <vector>

#include "linalg/sparse_impl.hpp"
#include "zarn_test.hpp"

namespace {

// Runs Scale on small dense-defined systems and compares the row and column factors it leaves in
// the common workspace, as well as the scaled matrix, right-hand side q and point x. Unscale and
// the vector forms read those same factors, so they depend on the latest Scale call. The fixture
// owns the workspace and whatever matrix() and vec() create. T appears as the factor for a zero or
// tiny diagonal, and its reciprocal as the factor for a zero row under method 3.
constexpr double T = 3.666852862501036e-11;

class ScaleTest : public zarn_test::ZarnTest {
 protected:
  // The workspace must exist before a test calls Scale, which keeps its factors there. The sizes
  // exceed the largest system used, 3 by 3.
  void SetUp() override {
    ZarnTest::SetUp();
    CommonWorkspace_Create(8, 32);
  }
  // Releases in reverse order of SetUp, so the tests themselves free nothing.
  void TearDown() override {
    for (auto *v : vectors) DenseVector_Destroy(v);
    for (auto *A : matrices) SparseMatrix_Destroy(A);
    CommonWorkspace_Destroy();
    ZarnTest::TearDown();
  }
  // A square matrix from dense rows; zeros are not stored.
  SparseMatrix *matrix(const std::vector<std::vector<double>> &d) {
    // Storage is by column with positions and rows counted from 1. For {{4,1,0},{0,0,0},{2,0,8}}
    // the column starts are 1, 3, 4, the lengths 2, 1, 1 and the rows 1, 3, 1, 3.
    const int n = static_cast<int>(d.size());
    SparseMatrix *A = SparseMatrix_Create(n, n, n * n);
    int k = 0;
    for (int j = 0; j < n; ++j) {
      A->col->array[j] = k + 1;
      int len = 0;
      for (int i = 0; i < n; ++i)
        if (d[i][j] != 0.0) {
          A->row->array[k] = i + 1;
          A->data->array[k++] = d[i][j];
          ++len;
        }
      A->len->array[j] = len;
    }
    // The entry count k is known only after the fill, so the shape is set last.
    zarn::set_shape(A, n, n, k);
    matrices.push_back(A);
    return A;
  }
  DenseVector *vec(const std::vector<double> &x) {
    DenseVector *v = DenseVector_Create(static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
    v->elements = static_cast<int>(x.size());
    vectors.push_back(v);
    return v;
  }
  // Takes a row number counted from 1 and reads the workspace afresh, so it shows the factors of
  // the latest Scale.
  double r(int i) { return CommonWorkspace_RScale()->array[i - 1]; }
  double c(int i) { return CommonWorkspace_CScale()->array[i - 1]; }
  std::vector<DenseVector *> vectors;
  std::vector<SparseMatrix *> matrices;
};

struct DiagonalCase {
  int method;
  double diagonal;
  double factor;
};
// In these rows method 0 only shrinks large diagonals, to 10 (400 * 0.025), method 1 only enlarges
// small ones, to 0.1 (0.001 * 100), and method 2 does both. The negative row shows that the size
// of the diagonal counts, not its sign.
const DiagonalCase kDiagonal[] = {
    {0, 400, 0.025}, {0, 50, 1},    {0, 0.001, 1},  {0, 0, 1},
    {1, 400, 1},     {1, 0.001, 100}, {1, 0.5, 1},  {1, 0, T},
    {2, 400, 0.025}, {2, 0.001, 100}, {2, -1e-12, T}, {2, 100, 0.1},
};

TEST_F(ScaleTest, DiagonalMethodsScaleRowsOnly) {
  for (const auto &k : kDiagonal) {
    SCOPED_TRACE(testing::Message() << "method " << k.method << " diagonal " << k.diagonal);
    // The second row has diagonal 1, which needs no scaling under any of the three methods, so its
    // factor must stay 1.
    SparseMatrix *A = matrix({{k.diagonal, 0}, {3, 1}});
    DenseVector *q = vec({2, 5});
    DenseVector *x = vec({7, 9});
    Scale(k.method, A, q, x);
    EXPECT_DOUBLE_EQ(r(1), k.factor);
    EXPECT_DOUBLE_EQ(r(2), 1.0);
    EXPECT_EQ(c(1), 1.0);
    EXPECT_DOUBLE_EQ(q->array[0], 2 * k.factor);
    EXPECT_EQ(x->array[0], 7.0);
    // A zero diagonal is not stored; the first stored entry is then the 3 of row 2.
    if (k.diagonal != 0.0) {
      EXPECT_DOUBLE_EQ(A->data->array[0], k.diagonal * k.factor);
    }
  }
}

TEST_F(ScaleTest, MissingDiagonalCountsAsZero) {
  SparseMatrix *A = matrix({{0, 2}, {3, 1}});
  Scale(1, A, vec({1, 1}), vec({1, 1}));
  EXPECT_EQ(r(1), T);
}

TEST_F(ScaleTest, NormMethodRoundTrips) {
  const std::vector<std::vector<double>> d = {{4, 1, 0}, {0, 0, 0}, {2, 0, 8}};
  SparseMatrix *A = matrix(d);
  DenseVector *q = vec({1, 0, -3});
  DenseVector *x = vec({0.5, 2, -1});
  Scale(3, A, q, x);
  // The right-hand side takes part in the row norm: 4 and 1 come from the matrix, the last 1 from
  // q.
  EXPECT_DOUBLE_EQ(r(1), 1 / std::sqrt(16 + 1 + 1));
  EXPECT_DOUBLE_EQ(r(2), 1 / T);  // zero row, zero right-hand side
  // Unlike the diagonal methods, this one also scales columns, so x has to change.
  EXPECT_NE(x->array[0], 0.5);
  Unscale(A, q, x);
  const double q0[] = {1, 0, -3}, x0[] = {0.5, 2, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(q->array[i], q0[i], 1e-14);
    EXPECT_NEAR(x->array[i], x0[i], 1e-14);
  }
  const double stored[] = {4, 2, 1, 8};  // column-wise storage order
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(A->data->array[k], stored[k], 1e-13);
}

TEST_F(ScaleTest, VectorForms) {
  // Called only for the factors it leaves behind. With q = 0, row 2 gets 1 / 4, so the 5 below
  // becomes 1.25.
  Scale(3, matrix({{2, 0}, {0, 4}}), vec({0, 0}), vec({1, 1}));
  DenseVector *v = vec({3, 5});
  Scale_Diagonal(v);
  EXPECT_DOUBLE_EQ(v->array[0], 3 * r(1) * c(1));
  Unscale_Diagonal(v);
  EXPECT_DOUBLE_EQ(v->array[0], 3);
  // Starts from the restored v, so this pair is checked independently of the diagonal pair.
  Scale_CVector(v);
  EXPECT_DOUBLE_EQ(v->array[1], 5 * r(2));
  Unscale_CVector(v);
  EXPECT_DOUBLE_EQ(v->array[1], 5);
}

TEST_F(ScaleTest, UnknownMethodLeavesTheSystemAndNoStaleFactors) {
  Scale(0, matrix({{400, 0}, {0, 1}}), vec({1, 1}), vec({1, 1}));
  // Aborts the test if no factor other than 1 was left behind, since the rest would then prove
  // nothing.
  ASSERT_DOUBLE_EQ(r(1), 0.025);
  SparseMatrix *A = matrix({{400, 0}, {0, 1}});
  DenseVector *q = vec({1, 2});
  DenseVector *x = vec({3, 4});
  Scale(7, A, q, x);
  EXPECT_EQ(A->data->array[0], 400);
  EXPECT_EQ(q->array[0], 1);
  EXPECT_EQ(x->array[0], 3);
  // A leftover 0.025 would turn 400 into 16000 here.
  Unscale(A, q, x);  // with unit factors: nothing changes
  EXPECT_EQ(A->data->array[0], 400);
  EXPECT_EQ(q->array[1], 2);
  EXPECT_EQ(x->array[1], 4);
}

TEST_F(ScaleTest, NeedsALivePool) {
  CommonWorkspace_Destroy();
  // The error must name the workspace although the vector is null too, so the workspace is checked
  // first.
  EXPECT_ZARN_ERROR(Scale_CVector(nullptr), "CommonWorkspace", "ScaleAllocate", "null workspace");
  // TearDown destroys the workspace again and needs one to exist.
  CommonWorkspace_Create(1, 1);
}

}  // namespace
