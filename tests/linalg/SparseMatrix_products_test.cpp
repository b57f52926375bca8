// SparseMatrix products against a dense reference, AQxpy and Transpose.
#include <cmath>
#include <limits>

#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

// Checks the sparse matrix-vector products and the transpose by exact comparison. A table of call
// forms is crossed with a table of y arguments, and a plain dense loop written here gives the
// expected z for each pair. The remaining tests use numbers worked out by hand for what that loop
// can't show: infinities and NaN behind zero multipliers, a matrix with no columns, products over
// chosen columns and the layout of a transpose. No matrix or vector is shared between tests.
class SparseMatrixProductTest : public zarn_test::ZarnTest {};

// 3 by 4 with gaps between columns, an empty column and row 2 stored twice
// in column 2. Values are small binary fractions, so every sum is exact
// whatever its order and the reference can be compared bit for bit.
SM product_fixture() {
  return make(3, {{{1, 2.0}, {3, -1.0}}, {{2, 3.0}, {2, 0.5}}, {}, {{3, 1.5}, {1, 4.0}, {2, -2.0}}},
              lay(2));
}

enum Join { kPlus, kMinus, kScaled };

// One product form: z := a op(A) x + c y with c from the join.
struct Form {
  const char *name;
  bool transposed;
  bool scaled;
  Join join;
  void (*call)(DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double b,
               DenseVector *y);
};

// The 12 rows are every mix of plain or transposed, with or without a, and the three joins. The
// flags must agree with the function called in the same row, since the reference is computed from
// the flags alone.
const Form kForms[] = {
    {"Axpy", false, false, kPlus,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_Axpy(z, A, x, y);
     }},
    {"Axmy", false, false, kMinus,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_Axmy(z, A, x, y);
     }},
    {"Axby", false, false, kScaled,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double b, DenseVector *y) {
       SparseMatrix_Axby(z, A, x, b, y);
     }},
    {"aAxpy", false, true, kPlus,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_aAxpy(z, a, A, x, y);
     }},
    {"aAxmy", false, true, kMinus,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_aAxmy(z, a, A, x, y);
     }},
    {"aAxby", false, true, kScaled,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double b, DenseVector *y) {
       SparseMatrix_aAxby(z, a, A, x, b, y);
     }},
    {"ATxpy", true, false, kPlus,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_ATxpy(z, A, x, y);
     }},
    {"ATxmy", true, false, kMinus,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_ATxmy(z, A, x, y);
     }},
    {"ATxby", true, false, kScaled,
     [](DenseVector *z, double, SparseMatrix *A, DenseVector *x, double b, DenseVector *y) {
       SparseMatrix_ATxby(z, A, x, b, y);
     }},
    {"aATxpy", true, true, kPlus,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_aATxpy(z, a, A, x, y);
     }},
    {"aATxmy", true, true, kMinus,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double, DenseVector *y) {
       SparseMatrix_aATxmy(z, a, A, x, y);
     }},
    {"aATxby", true, true, kScaled,
     [](DenseVector *z, double a, SparseMatrix *A, DenseVector *x, double b, DenseVector *y) {
       SparseMatrix_aATxby(z, a, A, x, b, y);
     }},
};

// a op(A) x + c y by the dense definition (y empty: no y term).
std::vector<double> reference(const Form &f, const Dense &D, double a, const std::vector<double> &x,
                              double b, const std::vector<double> &y) {
  const size_t rows = D.size(), cols = D[0].size();
  const size_t n = f.transposed ? cols : rows;
  // Unscaled forms drop a in their lambda, so the reference has to use 1.0 whatever a the case
  // holds.
  const double scale = f.scaled ? a : 1.0;
  const double c = f.join == kPlus ? 1.0 : f.join == kMinus ? -1.0 : b;
  std::vector<double> z(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (size_t k = 0; k < (f.transposed ? rows : cols); ++k)
      s += (f.transposed ? D[k][i] : D[i][k]) * x[k];
    // For Axpy on the fixture with x = (1, 2, -3, 0.5) and y = (0.5, 1, 2), z[0] is 2 * 1 + 4 *
    // 0.5 + 0.5 = 4.5, followed by 7 and 1.75.
    z[i] = scale * s + (y.empty() ? 0.0 : c * y[i]);
  }
  return z;
}

struct YCase {
  const char *name;
  bool has_y;
  // Passes one vector as both y and z, so a product must not clear z before it has used y.
  bool y_is_z;
  double a;
};

const YCase kYCases[] = {
    {"separate y", true, false, 0.5},
    {"y null", false, false, -2.0},
    {"y aliased to z", true, true, 0.25},
    {"a = 0 with y", true, false, 0.0},
    {"a = 0 without y", false, false, 0.0},
};

TEST_F(SparseMatrixProductTest, EveryFormMatchesTheDenseReference) {
  const double b = -1.5;
  for (const Form &f : kForms) {
    for (const YCase &yc : kYCases) {
      // Without an a argument the two a = 0 rows would only repeat the first two, so the 6 scaled
      // forms run 5 cases and the 6 unscaled ones run 3.
      if (yc.a == 0.0 && !f.scaled) continue;
      SCOPED_TRACE(std::string(f.name) + ": " + yc.name);
      SM A = product_fixture();
      const Dense D = dense(A);
      const std::vector<double> x = f.transposed ? std::vector<double>{1.0, -2.0, 0.5}
                                                 : std::vector<double>{1.0, 2.0, -3.0, 0.5};
      // In the aliased case yv is overwritten with the result, so the expected value has to come
      // from this separate copy.
      const std::vector<double> y0 = f.transposed ? std::vector<double>{0.5, 1.0, 2.0, -4.0}
                                                  : std::vector<double>{0.5, 1.0, 2.0};
      DV xv = vec(x);
      DV yv = vec(y0);
      DV zv(DenseVector_Create(4));
      DenseVector *z = yc.y_is_z ? yv.get() : zv.get();
      f.call(z, yc.a, A, xv, b, yc.has_y ? yv.get() : nullptr);
      EXPECT_EQ(values(z), reference(f, D, yc.a, x, b, yc.has_y ? y0 : std::vector<double>{}));
      EXPECT_EQ(values(xv), x) << "x is read only";
      if (!yc.y_is_z) {
        EXPECT_EQ(values(yv), y0) << "y is read only";
      }
    }
  }
}

// y may be x when the shapes allow it (square A).
TEST_F(SparseMatrixProductTest, YMayBeX) {
  SM A = make(2, {{{1, 2.0}, {2, 1.0}}, {{2, 3.0}}});
  DV x = vec({1.0, 2.0});
  DV z(DenseVector_Create(2));
  // A is rows 2 0 and 1 3, so A x = (2, 7) and taking x away leaves (1, 5). In the next product
  // A^T x = (4, 6), and adding x gives (5, 8).
  SparseMatrix_Axmy(z, A, x, x);
  EXPECT_EQ(values(z), (std::vector<double>{1.0, 5.0}));
  SparseMatrix_ATxpy(z, A, x, x);
  EXPECT_EQ(values(z), (std::vector<double>{5.0, 8.0}));
}

// The A-forms skip a column whose multiplier is 0.0, so what it stores is
// never read; the A^T-forms multiply every stored entry. a = 0.0 reads no
// entry at all.
TEST_F(SparseMatrixProductTest, ZeroMultipliersSkipColumns) {
  const double inf = std::numeric_limits<double>::infinity();
  SM A = make(2, {{{1, inf}, {2, std::nan("")}}, {{1, 2.0}}});
  DV x = vec({0.0, 3.0});
  DV y = vec({1.0, 1.0});
  DV z(DenseVector_Create(2));
  SparseMatrix_Axpy(z, A, x, y);
  EXPECT_EQ(values(z), (std::vector<double>{7.0, 1.0}));
  // Here x is all ones, so only a = 0 keeps column 1 out of the sum; what remains is 2 * y.
  SparseMatrix_aAxby(z, 0.0, A, y, 2.0, y);
  EXPECT_EQ(values(z), (std::vector<double>{2.0, 2.0}));
  SparseMatrix_aATxpy(z, 0.0, A, y, nullptr);
  EXPECT_EQ(values(z), (std::vector<double>{0.0, 0.0}));
  DV xt = vec({0.0, 1.0});
  SparseMatrix_ATxpy(z, A, xt, nullptr);
  EXPECT_TRUE(std::isnan(z->array[0])) << "0 * inf is taken in the transposed form";
  EXPECT_EQ(z->array[1], 0.0);
}

// b = 0.0 takes zeros, not 0 * y, as the vector scalar multiple does.
TEST_F(SparseMatrixProductTest, ZeroBIgnoresYValues) {
  SM A = make(1, {{{1, 2.0}}});
  DV x = vec({1.0});
  DV y = vec({std::numeric_limits<double>::infinity()});
  DV z(DenseVector_Create(1));
  // 0 * infinity would be NaN, which compares unequal to everything, so the exact 2.0 shows that y
  // was not multiplied.
  SparseMatrix_Axby(z, A, x, 0.0, y);
  EXPECT_EQ(values(z), (std::vector<double>{2.0}));
}

TEST_F(SparseMatrixProductTest, NoColumnsGivesTheYTerm) {
  SM A(SparseMatrix_Create(2, 1, 1));
  SparseMatrix_SetRows(A, 2);
  DV x(DenseVector_Create(1));
  DV y = vec({1.0, -2.0});
  DV z(DenseVector_Create(2));
  SparseMatrix_Axmy(z, A, x, y);
  EXPECT_EQ(values(z), (std::vector<double>{-1.0, 2.0}));
  SparseMatrix_Axpy(z, A, x, nullptr);
  EXPECT_EQ(values(z), (std::vector<double>{0.0, 0.0}));
}

TEST_F(SparseMatrixProductTest, AQxpyAddsChosenColumns) {
  SM A = product_fixture();
  IV Q = ivec({4, 2});
  DV x = vec({2.0, 0.0});
  DV y = vec({1.0, 1.0, 1.0});
  DV z(DenseVector_Create(3));
  // x runs along Q, not along the columns of A: x[0] = 2 belongs to column 4, which gives (8, -4,
  // 3), and adding y gives (9, -3, 4).
  SparseMatrix_AQxpy(z, A, Q, x, y);
  EXPECT_EQ(values(z), (std::vector<double>{9.0, -3.0, 4.0}));
  // Column 2 now joins with factor 1: row 2 becomes 2 * -2 + 3 + 0.5 = -0.5.
  x->array[1] = 1.0;
  SparseMatrix_AQxpy(z, A, Q, x, nullptr);
  EXPECT_EQ(values(z), (std::vector<double>{8.0, -0.5, 3.0})) << "repeated rows add up";
}

TEST_F(SparseMatrixProductTest, TransposeIsPackedWithAscendingRows) {
  SM A = make(2, {{{2, 1.0}, {1, 2.0}}, {}, {{2, 3.0}, {1, 4.0}}}, lay(3));
  SM T(SparseMatrix_Create(3, 2, 4));
  SparseMatrix_SetFlags(T, 1);
  SparseMatrix_Transpose(T, A);
  EXPECT_EQ(T->rows, 3);
  EXPECT_EQ(T->cols, 2);
  EXPECT_EQ(T->nnz, 4);
  EXPECT_EQ(columns(T),
            (std::vector<Column>{{{1, 2.0}, {3, 4.0}}, {{1, 1.0}, {3, 3.0}}}));
  EXPECT_EQ(starts(T), (std::vector<int>{1, 3}));
  EXPECT_EQ(T->flags, 1) << "the flags are left as they were";
  expect_lengths(T);
  SM back(SparseMatrix_Create(2, 3, 4));
  SparseMatrix_Transpose(back, T);
  // Compared as dense tables, since back lists the rows of each column upwards while A lists them
  // downwards.
  EXPECT_EQ(dense(back), dense(A));
}

TEST_F(SparseMatrixProductTest, TransposeKeepsEmptyRowsAsEmptyColumns) {
  SM A = make(3, {{{3, 1.0}}, {{3, 2.0}}});
  SM T(SparseMatrix_Create(2, 3, 2));
  SparseMatrix_Transpose(T, A);
  EXPECT_EQ(columns(T), (std::vector<Column>{{}, {}, {{1, 1.0}, {2, 2.0}}}));
  // An empty column starts where the next entry would go, so all three starts are 1 though only
  // column 3 holds entries.
  EXPECT_EQ(starts(T), (std::vector<int>{1, 1, 1}));
}

}  // namespace
