// Basis over the sparse LU layer: solves against a dense reference, the
// singular pairing, long replacement sequences, storage growth and the
// determinant.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "linalg/basis_impl.hpp"
#include "linalg/sparse_impl.hpp"
#include "runtime/options.hpp"
#include "zarn_test.hpp"

namespace {

using Dense = std::vector<std::vector<double>>;  // dense[row][col]

// Builds a SparseMatrix from a dense matrix, skipping zeros, leaving a gap of
// one slot after every column so that readers must honour column starts.
SparseMatrix *make_sparse(const Dense &d, int extra_cols = 0) {
  const int m = static_cast<int>(d.size()), n = static_cast<int>(d[0].size());
  // The capacity covers a full m x (n + extra_cols) block twice over, plus one gap slot a column,
  // so no fill below can run past row and data.
  SparseMatrix *A = SparseMatrix_Create(m, n + extra_cols, 2 * m * (n + extra_cols) + n + 1);
  int pos = 1, nnz = 0;
  for (int j = 0; j < n; ++j) {
    // Starts and row indices are 1-based while the arrays are 0-based, hence pos - 1 in the
    // writes. Columns of lengths 2, 2 and 1 start at 1, 4 and 7 and leave pos at 9.
    A->col->array[j] = pos;
    int len = 0;
    for (int i = 0; i < m; ++i)
      if (d[i][j] != 0.0) {
        A->row->array[pos - 1 + len] = i + 1;
        A->data->array[pos - 1 + len] = d[i][j];
        ++len;
      }
    A->len->array[j] = len;
    nnz += len;
    pos += len + 1;
  }
  // nnz counts the 5 stored entries of that example, while the element counts set next must also
  // span the gaps, or the last columns would lie beyond them.
  zarn::set_shape(A, m, n, nnz);
  A->row->elements = A->data->elements = pos;
  return A;
}

// The entries are column numbers of the matrix, 1-based as Basis_Factor takes them; position k of
// the vector is column k + 1 of the basis.
IDenseVector *make_cols(const std::vector<int> &c) {
  IDenseVector *v = IDenseVector_Create(static_cast<int>(c.size()));
  for (size_t k = 0; k < c.size(); ++k) v->array[k] = c[k];
  v->elements = static_cast<int>(c.size());
  return v;
}

DenseVector *make_vector(const std::vector<double> &x) {
  DenseVector *v = DenseVector_Create(static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
  v->elements = static_cast<int>(x.size());
  return v;
}

// || B x - b ||_inf with B = d(:, cols) (1-based cols), transposed when asked.
double residual(const Dense &d, const std::vector<int> &cols, const DenseVector *x,
                const std::vector<double> &b, bool transpose = false) {
  const int m = static_cast<int>(d.size()), n = static_cast<int>(cols.size());
  double worst = 0.0;
  if (!transpose) {
    for (int i = 0; i < m; ++i) {
      // Starting from -b[i] makes s the signed defect of row i once the products are added. x is
      // read by basis position here, not by matrix column.
      double s = -b[i];
      for (int k = 0; k < n; ++k) s += d[i][cols[k] - 1] * x->array[k];
      worst = std::fmax(worst, std::fabs(s));
    }
  } else {
    // In the transposed system the roles swap: b has one entry for each basis column and x one for
    // each matrix row.
    for (int k = 0; k < n; ++k) {
      double s = -b[k];
      for (int i = 0; i < m; ++i) s += d[i][cols[k] - 1] * x->array[i];
      worst = std::fmax(worst, std::fabs(s));
    }
  }
  return worst;
}

Dense random_matrix(int m, int n, double density, unsigned seed) {
  std::mt19937 rng(seed);
  // Both distributions draw from one engine, p for each cell and u only for a cell that is kept,
  // so any change to the order of draws changes the matrices of the tests that use a seed.
  std::uniform_real_distribution<double> u(-1.0, 1.0), p(0.0, 1.0);
  Dense d(m, std::vector<double>(n, 0.0));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      if (p(rng) < density) d[i][j] = u(rng);
  // The diagonal is written after the random fill and replaces what was drawn there, so it lies
  // between 3 and 5 whatever the density, and no column among the first min(m, n) is empty.
  for (int i = 0; i < m && i < n; ++i) d[i][i] = 4.0 + u(rng);  // keeps it well conditioned
  return d;
}

// Owns what its helpers create: each object is registered in a list and released in TearDown, so a
// test uses the returned pointers freely but must not destroy them.
class BasisTest : public zarn_test::ZarnTest {
 protected:
  void TearDown() override {
    for (auto *A : matrices) SparseMatrix_Destroy(A);
    for (auto *v : ivectors) IDenseVector_Destroy(v);
    for (auto *v : vectors) DenseVector_Destroy(v);
    // The objects go before the base class is torn down, so that they are released while the test
    // environment is still in place.
    for (auto *b : bases) Basis_Destroy(b);
    ZarnTest::TearDown();
  }
  SparseMatrix *A(const Dense &d, int extra = 0) { return keep(make_sparse(d, extra)); }
  IDenseVector *cols(const std::vector<int> &c) { return keep(make_cols(c)); }
  DenseVector *vec(const std::vector<double> &x) { return keep(make_vector(x)); }
  // A test that installs its own memory interface calls Basis_Create directly instead, because a
  // basis kept here would outlive that interface.
  Basis *basis(int m, int n, int nnz) { return keep(Basis_Create(m, n, nnz)); }
  // The overloads choose the list by pointer type; a pointer must be registered once only, or
  // TearDown would destroy it twice.
  SparseMatrix *keep(SparseMatrix *p) { matrices.push_back(p); return p; }
  IDenseVector *keep(IDenseVector *p) { ivectors.push_back(p); return p; }
  DenseVector *keep(DenseVector *p) { vectors.push_back(p); return p; }
  Basis *keep(Basis *p) { bases.push_back(p); return p; }
  std::vector<SparseMatrix *> matrices;
  std::vector<IDenseVector *> ivectors;
  std::vector<DenseVector *> vectors;
  std::vector<Basis *> bases;
};

TEST_F(BasisTest, SolvesWithPermutedColumnsMatchTheDenseReference) {
  const int m = 40;
  const Dense d = random_matrix(m, m + 10, 0.15, 7);
  std::vector<int> c(m);
  // 17 and 40 have no common factor, so each column appears once: k = 0, 1, 2, 3 gives 1, 18, 35,
  // 12. The ten columns beyond m stay out of the basis.
  for (int k = 0; k < m; ++k) c[k] = ((k * 17) % m) + 1;  // a permutation of 1..m
  Basis *b = basis(m, m, 1);
  ASSERT_EQ(Basis_Factor(b, A(d), cols(c)), 0);
  std::vector<double> rhs(m);
  for (int i = 0; i < m; ++i) rhs[i] = std::sin(1.0 + i);
  DenseVector *x = vec(std::vector<double>(m));
  // The right-hand side is wrapped anew for each solve, so the transposed solve does not depend on
  // what the first one does to its argument.
  Basis_Solve(b, x, vec(rhs));
  EXPECT_EQ(x->elements, m);
  EXPECT_LT(residual(d, c, x, rhs), 1e-10);
  Basis_SolveT(b, x, vec(rhs));
  EXPECT_LT(residual(d, c, x, rhs, true), 1e-10);
}

// cols selects the basis columns from d, 1-based and possibly with repeats; singular is the
// expected rank deficiency.
struct SingularCase {
  const char *name;
  Dense d;
  std::vector<int> cols;
  int singular;
};

// In the dependent triple, column 3 is column 1 plus column 2 with no zero column to give it away;
// in the last case only column 3 is nonzero, so the rank is 1 of 3 and two pairs are expected.
const SingularCase kSingular[] = {
    {"duplicate column", {{1, 2, 0}, {3, 4, 0}, {0, 0, 5}}, {1, 1, 3}, 1},
    {"zero column", {{1, 0, 0}, {0, 0, 0}, {0, 0, 5}}, {1, 2, 3}, 1},
    {"dependent triple",
     {{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 2, 0}, {0, 0, 0, 3}},
     {1, 2, 3, 4},
     1},
    {"two zero columns", {{0, 0, 2}, {0, 0, 1}, {0, 0, 0}}, {1, 2, 3}, 2},
};

TEST_F(BasisTest, SingularBasesPairDependentColumnsWithFreeRows) {
  for (const auto &c : kSingular) {
    SCOPED_TRACE(c.name);
    const int m = static_cast<int>(c.d.size());
    Basis *b = basis(m, m, 1);
    SparseMatrix *a = A(c.d);
    IDenseVector *cl = cols(c.cols);
    ASSERT_EQ(Basis_Factor(b, a, cl), 3);
    // Only the end of the status text is compared, since messages about growing storage may
    // precede it. The duplicate column gives the count as 1(3).
    EXPECT_THAT(sink.status(), ::testing::EndsWith("Factorization: number of singularities " +
                                                   std::to_string(c.singular) + "(" +
                                                   std::to_string(m) + ")\n"));
    sink.clear();
    EXPECT_EQ(Basis_Determinant(b), 0.0);
    ASSERT_EQ(Basis_NumSingular(b), c.singular);
    // Swap in the unit column of each paired row: the basis becomes nonsingular.
    Dense augmented = c.d;
    // The identity is appended to the right of the matrix, so the unit column of 1-based row r is
    // column m + r.
    for (auto &r : augmented) r.resize(m + m, 0.0);
    for (int i = 0; i < m; ++i) augmented[i][m + i] = 1.0;
    std::vector<int> repaired = c.cols;
    std::vector<int> rows_used;
    for (int i = 1; i <= c.singular; ++i) {
      int row = 0, col = 0;
      Basis_GetSingular(b, i, &row, &col);
      EXPECT_EQ(Basis_SingularVariable(b, col), 1);
      // Each pair must bring its own row: two pairs with the same row would put the same unit
      // column into the basis twice and leave it singular.
      for (int used : rows_used) EXPECT_NE(used, row);
      rows_used.push_back(row);
      // col is a position in the basis, not a column of the matrix. With m = 3, a pair naming row
      // 2 puts matrix column 5 at that position.
      repaired[col - 1] = m + row;
    }
    Basis *fresh = basis(m, m, 1);
    // A result of 0 shows that the pairs really complete the independent columns to a full basis.
    EXPECT_EQ(Basis_Factor(fresh, A(augmented), cols(repaired)), 0);
  }
}

TEST_F(BasisTest, LongReplacementSequenceStaysAccurate) {
  // Columns k, k + m, k + 2m, k + 3m all carry a strong entry in row k, so
  // any of them can replace basis column k and keep B well conditioned.
  const int m = 60, copies = 4;
  Dense d = random_matrix(m, copies * m, 0.08, 11);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // The first m columns already have their strong entry from random_matrix; this adds it to the
  // copies. Column index 124 with m = 60 gets its entry in row index 4.
  for (int p = m; p < copies * m; ++p) d[p % m][p] = 4.0 + u(rng);
  std::vector<int> c(m);
  for (int k = 0; k < m; ++k) c[k] = k + 1;
  // With 50 updates allowed, the replacement after them refactorises and the count starts again,
  // so a cycle is 51 replacements long and 160 steps hold three refactorisations and 157 updates.
  common_options[zarn::kCommon_factorization_update_limit].ivalue = 50;
  Basis *b = basis(m, m, 1);
  SparseMatrix *a = A(d);
  IDenseVector *cl = cols(c);
  ASSERT_EQ(Basis_Factor(b, a, cl), 0);
  DenseVector *x = vec(std::vector<double>(m));
  std::vector<double> rhs(m);
  for (int i = 0; i < m; ++i) rhs[i] = 1.0 + 0.1 * i;
  DenseVector *r = vec(rhs);
  int updated = 0, refactorised = 0;
  for (int step = 0; step < 160; ++step) {
    const int k = static_cast<int>(rng() % m) + 1;
    // The candidate is congruent to k modulo m, which keeps its strong entry in row k: k = 5 with
    // the third copy is column 125. It may be the column already in the basis, which is a valid
    // replacement too.
    const int candidate = k + m * static_cast<int>(rng() % copies);
    // c and cl must change together and before Basis_Replace: a refactorisation reads the new
    // column list from cl, and the residual below is taken with c.
    c[k - 1] = candidate;
    cl->array[k - 1] = candidate;
    std::vector<double> column(m);
    for (int i = 0; i < m; ++i) column[i] = d[i][candidate - 1];
    // The entering column is solved for directly before Basis_Replace, as in the other replacement
    // tests; keep the two calls together, with no other solve between them.
    Basis_Solve(b, x, vec(column));
    const int result = Basis_Replace(b, a, cl, k);
    // 2 means that the factors were updated and 1 that they were rebuilt; both are successes, and
    // other results end the test.
    ASSERT_TRUE(result == 1 || result == 2) << result << " at step " << step;
    (result == 2 ? updated : refactorised)++;
    // r is used again in every step while the residual is measured against rhs, so this also
    // requires the solve to leave its right-hand side unchanged.
    Basis_Solve(b, x, r);
    ASSERT_LT(residual(d, c, x, rhs), 1e-10) << "after step " << step;
  }
  EXPECT_EQ(refactorised, 3);  // at the 51st, 102nd and 153rd replacement
  EXPECT_EQ(updated, 157);
}

TEST_F(BasisTest, UpdateLimitZeroAndIndexZeroRefactorise) {
  const Dense d = {{2, 0, 1}, {0, 3, 0}, {1, 0, 4}};
  Basis *b = basis(3, 3, 1);
  SparseMatrix *a = A(d);
  IDenseVector *cl = cols({1, 2, 3});
  ASSERT_EQ(Basis_Factor(b, a, cl), 0);
  // Index 0 names no column, so nothing is exchanged and the basis is factorised again from cl.
  EXPECT_EQ(Basis_Replace(b, a, cl, 0), 1);
  common_options[zarn::kCommon_factorization_update_limit].ivalue = 0;
  DenseVector *x = vec({0, 0, 0});
  // This is column 3 itself, so the replacement leaves the basis as it was and only the limit of 0
  // decides that it refactorises.
  Basis_Solve(b, x, vec({1, 0, 4}));
  EXPECT_EQ(Basis_Replace(b, a, cl, 3), 1);
}

// A user of the shared basis compares the count it saw after its own
// factorisation with the current one: every change of the factors counts,
// solves and a growth within the capacities do not.
TEST_F(BasisTest, FactorCountFollowsEveryChangeOfTheFactors) {
  const Dense d = {{2, 0, 1}, {0, 3, 0}, {1, 0, 4}};
  // Room for 9 entries is the full 3 x 3 block.
  Basis *b = basis(3, 3, 9);
  SparseMatrix *a = A(d);
  IDenseVector *cl = cols({1, 2, 3});
  // Counts are compared for inequality only; by how much a change raises them is left open.
  unsigned seen = zarn::basis_factor_count(b);
  ASSERT_EQ(Basis_Factor(b, a, cl), 0);
  EXPECT_NE(zarn::basis_factor_count(b), seen);
  seen = zarn::basis_factor_count(b);
  DenseVector *x = vec({0, 0, 0});
  Basis_Solve(b, x, vec({1, 0, 4}));
  Basis_SolveT(b, x, vec({1, 0, 4}));
  // A size within the 3 x 3 capacity reallocates nothing, so the factors a user saw before are
  // still the current ones.
  Basis_Size(b, 2, 2, 1);
  EXPECT_EQ(zarn::basis_factor_count(b), seen);
  // Solves the entering column once more, because a transposed solve and a resize came after the
  // first one.
  Basis_Solve(b, x, vec({1, 0, 4}));
  ASSERT_EQ(Basis_Replace(b, a, cl, 3), 2);
  EXPECT_NE(zarn::basis_factor_count(b), seen);
  seen = zarn::basis_factor_count(b);
  // More rows than the capacity force new storage. The next call raises only the entry count, so
  // the two kinds of growth are checked apart.
  Basis_Size(b, 30, 3, 9);
  EXPECT_NE(zarn::basis_factor_count(b), seen);
  seen = zarn::basis_factor_count(b);
  Basis_Size(b, 30, 3, 100000);
  EXPECT_NE(zarn::basis_factor_count(b), seen);
}

TEST_F(BasisTest, UpdateLineFrequency) {
  const Dense d = {{2, 0, 1}, {0, 3, 0}, {1, 0, 4}};
  Basis *b = basis(3, 3, 1);
  SparseMatrix *a = A(d);
  IDenseVector *cl = cols({1, 2, 3});
  ASSERT_EQ(Basis_Factor(b, a, cl), 0);
  sink.clear();  // the factorisation may have grown the storage
  DenseVector *x = vec({0, 0, 0});
  // Replaces column 1 by itself, so it can be repeated at will: the matrix stays the same and only
  // the number of updates rises.
  auto replace_same = [&] {
    Basis_Solve(b, x, vec({2, 0, 1}));
    return Basis_Replace(b, a, cl, 1);
  };
  common_options[zarn::kCommon_output_factorization_updates_frequency].ivalue = 1;
  EXPECT_EQ(replace_same(), 2);
  // The number printed is that of the updates made before this one, so the first says 0. rfind
  // with position 0 tests for a prefix.
  EXPECT_EQ(sink.status().rfind("Basis: update  0: LU: ", 0), 0u);
  EXPECT_TRUE(sink.log().empty());
  common_options[zarn::kCommon_output_factorization_updates_frequency].ivalue = 20;
  common_options[zarn::kCommon_output_factorization_updates].bvalue = 1;
  // Dropping the first line lets calls() count the output of the next two replacements alone.
  sink.clear();
  EXPECT_EQ(replace_same(), 2);  // count 1: printed
  EXPECT_EQ(replace_same(), 2);  // count 2: not
  EXPECT_EQ(sink.calls().size(), 1u);
  EXPECT_EQ(sink.log().rfind("Basis: update  1: LU: ", 0), 0u);
}

TEST_F(BasisTest, StorageGrowsOnDemandOrReportsFixedStorage) {
  const int m = 30;
  // The draws lie below 1.0, so this density keeps every cell, about 900 entries against the
  // single one the basis is created for.
  const Dense d = random_matrix(m, m, 1.0, 3);  // dense: far more than the block holds
  Basis *b = basis(m, m, 1);
  EXPECT_EQ(Basis_Factor(b, A(d), cols([&] {
              std::vector<int> c(m);
              for (int k = 0; k < m; ++k) c[k] = k + 1;
              return c;
            }())),
            0);
  EXPECT_NE(sink.status().find("Basis: Resize: refactorization: 0, storage allocated for basis: "),
            std::string::npos);

  Basis *fixed = basis(m, m, 1);
  // The basis is otherwise created like the one above; only the fixed size turns the growth into
  // result 4 and a log line.
  Basis_SetFixedNNZ(fixed, 1);
  sink.clear();
  std::vector<int> c(m);
  for (int k = 0; k < m; ++k) c[k] = k + 1;
  EXPECT_EQ(Basis_Factor(fixed, A(d), cols(c)), 4);
  EXPECT_EQ(sink.log(), "Tried to increase factorization size.\n");
}

TEST_F(BasisTest, Determinants) {
  Basis *b = basis(3, 3, 1);
  // A 2 x 2 problem in a basis created for 3 x 3: the sizes given at creation are upper bounds.
  // The determinant must include the sign of the row exchange, hence -1.
  ASSERT_EQ(Basis_Factor(b, A({{0, 1}, {1, 0}}), cols({1, 2})), 0);
  EXPECT_DOUBLE_EQ(Basis_Determinant(b), -1.0);
  ASSERT_EQ(Basis_Factor(b, A({{2, -1, 0}, {1, 3, 2}, {0, 1, 4}}), cols({1, 2, 3})), 0);
  // Expansion along the first row: 2 * (3 * 4 - 2 * 1) plus 1 * (1 * 4 - 2 * 0). Swapping the
  // first two columns below flips only the sign.
  EXPECT_NEAR(Basis_Determinant(b), 2 * (12 - 2) + 1 * 4, 1e-12);  // 24
  ASSERT_EQ(Basis_Factor(b, A({{2, -1, 0}, {1, 3, 2}, {0, 1, 4}}), cols({2, 1, 3})), 0);
  EXPECT_NEAR(Basis_Determinant(b), -24.0, 1e-12);
}

TEST_F(BasisTest, DuplicateEntriesOfAColumnAreSummed) {
  SparseMatrix *a = SparseMatrix_Create(2, 2, 4);
  keep(a);
  // Column 1 takes slots 1 and 2, both for row 1, and column 2 takes slot 3. The sum 1.5 + 0.5
  // gives the pivot 2, and 2 * 3 the determinant; keeping just one of the duplicates would give
  // 4.5 or 1.5.
  const int start[] = {1, 3}, len[] = {2, 1}, row[] = {1, 1, 2};
  const double val[] = {1.5, 0.5, 3.0};
  for (int j = 0; j < 2; ++j) a->col->array[j] = start[j], a->len->array[j] = len[j];
  for (int k = 0; k < 3; ++k) a->row->array[k] = row[k], a->data->array[k] = val[k];
  zarn::set_shape(a, 2, 2, 3);
  Basis *b = basis(2, 2, 3);
  ASSERT_EQ(Basis_Factor(b, a, cols({1, 2})), 0);
  EXPECT_DOUBLE_EQ(Basis_Determinant(b), 6.0);  // diag(2, 3)
}

TEST_F(BasisTest, Errors) {
  const Dense d = {{1, 0}, {0, 1}};
  Basis *b = basis(2, 2, 2);
  SparseMatrix *a = A(d);
  IDenseVector *cl = cols({1, 2});
  ASSERT_EQ(Basis_Factor(b, a, cl), 0);
  DenseVector *x = vec({0, 0});
  EXPECT_ZARN_SENTENCE(Basis_Create(0, 2, 1), "Basis: Create: tried to create basis with 0 rows.\n");
  EXPECT_ZARN_SENTENCE(Basis_Create(2, -1, 1), "Basis: Create: tried to create basis with -1 cols.\n");
  EXPECT_ZARN_SENTENCE(Basis_Destroy(nullptr), "Basis: Destroy: Tried to destroy a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_Reference(nullptr), "Basis: Reference: tried to reference a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_Size(nullptr, 1, 1, 1), "Basis: Size: tried to size a NULL matrix.\n");
  EXPECT_ZARN_SENTENCE(Basis_Clone(b, nullptr), "Basis: Clone: tried to clone from a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_Clone(nullptr, b), "Basis: Clone: tried to clone to a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_Clone(b, b), "Basis: Clone: clone not implemented yet.\n");
  EXPECT_ZARN_SENTENCE(Basis_Factor(nullptr, a, cl), "Factorization: Fill: tried to fill a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_Reset(nullptr, a, cl), "Factorization: Fill: tried to fill a NULL basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_SingularVariable(nullptr, 1), "Basis: SingularVariable: null basis.\n");
  EXPECT_ZARN_SENTENCE(Basis_SingularVariable(b, 3), "Basis: SingularVariable: incorrect variable: 3\n");
  EXPECT_ZARN_SENTENCE(Basis_Replace(b, a, cl, 3),
                       "Factorization: Replace: called replace with index 3 >= n\n");
  EXPECT_ZARN_SENTENCE(Basis_Solve(b, x, vec({1})), "Factorization: Solve: incorrect rhs size.\n");
  EXPECT_ZARN_SENTENCE(Basis_SolveT(b, x, vec({1, 2, 3})), "Factorization: Solve: incorrect rhs size.\n");
  EXPECT_ZARN_ERROR(Basis_Solve(b, keep(DenseVector_Create(1)), vec({1, 2})), "Basis", "Solve",
                    "dest too small");
  // The problem is valid in itself and fails only because its order 3 exceeds the 2 x 2 capacity.
  EXPECT_ZARN_ERROR(Basis_Factor(b, A({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), cols({1, 2, 3})),
                    "Basis", "Factor", "problem size too large");
  // Column 3 does not exist in the two-column matrix, so the list is refused.
  EXPECT_ZARN_ERROR(Basis_Factor(b, a, cols({1, 3})), "Basis", "Factor", "invalid argument");
  EXPECT_ZARN_ERROR(Basis_GetSingular(b, 1, nullptr, nullptr), "Basis", "GetSingular", "null argument");
  int r, c;
  // The identity basis has no singular pair, so even index 1 is out of range.
  EXPECT_ZARN_ERROR(Basis_GetSingular(b, 1, &r, &c), "Basis", "GetSingular", "invalid argument");
}

// The room options size the factor storage. NaN and negative rooms give
// no room beyond what is needed, and storage still grows on demand; a room
// whose storage length would not fit in an int is refused.
struct RoomCase {
  const char *name;
  double elbow, vector, lu;
};
const RoomCase kUsableRooms[] = {
    {"NaN everywhere", NAN, NAN, NAN},
    {"negative everywhere", -5.0, -5.0, -5.0},
    {"minus one", -1.0, -1.0, -1.0},
};

TEST_F(BasisTest, RoomOptionsThatAreNotSizesLeaveNoRoom) {
  const int m = 30;
  const Dense d = random_matrix(m, m, 1.0, 5);
  std::vector<int> c(m);
  for (int k = 0; k < m; ++k) c[k] = k + 1;
  for (const auto &r : kUsableRooms) {
    SCOPED_TRACE(r.name);
    // The options are set before the basis is created, so that creation and factorisation both see
    // them.
    common_options[zarn::kCommon_factorization_elbowroom].value = r.elbow;
    common_options[zarn::kCommon_factorization_vectorroom].value = r.vector;
    common_options[zarn::kCommon_factorization_luroom].value = r.lu;
    Basis *b = basis(m, m, m);
    ASSERT_EQ(Basis_Factor(b, A(d), cols(c)), 0);
    DenseVector *x = vec(std::vector<double>(m, 0.0));
    const std::vector<double> rhs(m, 1.0);
    Basis_Solve(b, x, vec(rhs));
    EXPECT_LT(residual(d, c, x, rhs), 1e-10);
  }
}

TEST_F(BasisTest, SquareOnlyTransposeSolve) {
  Basis *b = basis(3, 2, 4);
  Basis_Factor(b, A({{1, 0}, {0, 1}, {1, 1}}), cols({1, 2}));
  DenseVector *x = vec({0, 0, 0});
  EXPECT_ZARN_ERROR(Basis_SolveT(b, x, vec({1, 2, 3})), "Basis", "SolveT", "sizes do not match");
}

// The storage options and a host's entry count size the factor block: values
// that are not finite, negative or absurd give a block no larger than the
// basis could use, and the factorisation still works.
struct BlockSizes {
  size_t largest = 0;
};

// The interface keeps the pointer r, so the record must outlive its use. Only the second of the
// two allocators records sizes; the lambdas capture nothing and reach the record through the
// context.
Memory_Interface recording(BlockSizes *r) {
  return Memory_Interface{
      r, [](void *, size_t n) -> void * { return std::malloc(n); },
      [](void *ctx, size_t n) -> void * {
        auto *k = static_cast<BlockSizes *>(ctx);
        k->largest = std::max(k->largest, n);
        return std::malloc(n);
      },
      [](void *, void *p) { std::free(p); }, [](void *, void *p) { std::free(p); }};
}

TEST_F(BasisTest, StorageOptionsOutsideTheirRangeAreTamed) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), inf, -inf, 1e300, -5.0, 0.0};
  const zarn::CommonOption options[] = {zarn::kCommon_factorization_elbowroom,
                                        zarn::kCommon_factorization_vectorroom,
                                        zarn::kCommon_factorization_luroom};
  const Dense d = random_matrix(6, 6, 0.5, 17);
  const std::vector<int> c = {1, 2, 3, 4, 5, 6};
  const std::vector<double> rhs = {1, 2, 3, 4, 5, 6};
  for (const auto option : options)
    for (const double value : values) {
      SCOPED_TRACE(testing::Message() << option << " = " << value);
      // Saved so that each value is tried with the other two options at their defaults.
      const double saved = common_options[option].value;
      common_options[option].value = value;
      BlockSizes sizes;
      Memory_Interface r = recording(&sizes);
      Memory_SetInterface(&r);
      Basis *b = Basis_Create(6, 6, 12);
      Basis_Size(b, 6, 6, 20);
      // The result is kept and checked only after the clean-up, so a failing value cannot leave
      // the recording interface or the option in place for the next one.
      const int result = Basis_Factor(b, A(d), cols(c));
      DenseVector *x = vec(std::vector<double>(6, 0.0));
      if (result == 0) Basis_Solve(b, x, vec(rhs));
      // The basis must be destroyed while the interface that allocated it is still installed.
      Basis_Destroy(b);
      Memory_Default();
      common_options[option].value = saved;
      EXPECT_EQ(result, 0);
      EXPECT_LT(residual(d, c, x, rhs), 1e-10);
      // For this 6 x 6 basis the bound is 16 * (16 * 78 + 1024) = 36352 bytes, whatever room was
      // asked for.
      EXPECT_LE(sizes.largest, 16u * (16 * (36 + 36 + 6) + 1024));
    }
  {
    SCOPED_TRACE("entry count near INT_MAX");
    BlockSizes sizes;
    Memory_Interface r = recording(&sizes);
    Memory_SetInterface(&r);
    Basis *b = Basis_Create(3, 3, INT_MAX - 1);
    Basis_Size(b, 3, 3, INT_MAX);
    Basis_Destroy(b);
    Memory_Default();
    // The bound is 21760 bytes here, so the block must follow from the 3 x 3 shape: storage for
    // the requested count would take gigabytes.
    EXPECT_LE(sizes.largest, 16u * (16 * (9 + 9 + 3) + 1024));
  }
}

// A rank-deficient basis still solves a consistent system, and a tall basis
// of full column rank solves for any right-hand side in its range.
TEST_F(BasisTest, ConsistentSolvesOfSingularAndTallBases) {
  const Dense d = {{1, 2, 3}, {0, 1, 1}, {1, 3, 4}, {2, 1, 3}};
  {
    SCOPED_TRACE("singular square");
    Basis *b = basis(3, 3, 9);
    const Dense sq = {d[0], d[1], d[2]};  // column 3 = column 1 + column 2
    // Result 3 reports the deficiency, yet the factors remain usable for right-hand sides in the
    // range of the basis.
    ASSERT_EQ(Basis_Factor(b, A(sq), cols({1, 2, 3})), 3);
    DenseVector *x = vec({0, 0, 0});
    const std::vector<double> rhs = {3, 1, 4};  // = column 1 + column 2
    EXPECT_EQ(Basis_Solve(b, x, vec(rhs)), 0);
    // The solution is not unique, since (1, 1, 0) and (0, 0, 1) both give this right-hand side, so
    // the residual is checked and not x.
    EXPECT_LT(residual(sq, {1, 2, 3}, x, rhs), 1e-12);
    EXPECT_EQ(Basis_SolveT(b, x, vec({3, 9, 12})), 0);  // = (1, 1, 2) B
    EXPECT_LT(residual(sq, {1, 2, 3}, x, {3, 9, 12}, true), 1e-12);
  }
  {
    SCOPED_TRACE("tall");
    Basis *b = basis(4, 2, 8);
    // The list is reversed, so x[0] belongs to matrix column 2 and x[1] to column 1; full column
    // rank makes the solution unique, and x itself can be compared.
    ASSERT_EQ(Basis_Factor(b, A(d), cols({2, 1})), 0);
    DenseVector *x = vec({0, 0});
    const std::vector<double> rhs = {2 * 2 - 1, 2 * 1, 2 * 3 - 1, 2 * 1 - 2};  // 2 a2 - a1
    EXPECT_EQ(Basis_Solve(b, x, vec(rhs)), 0);
    EXPECT_NEAR(x->array[0], 2.0, 1e-12);
    EXPECT_NEAR(x->array[1], -1.0, 1e-12);
  }
}

// The factor block grows by half at least when it must grow, so bases whose
// factors creep up do not reallocate it at every factorisation.
TEST_F(BasisTest, StorageGrowsGeometrically) {
  BlockSizes sizes;
  int allocations = 0;
  struct Ctx {
    BlockSizes *sizes;
    int *count;
  } ctx{&sizes, &allocations};
  Memory_Interface r{&ctx, [](void *, size_t n) -> void * { return std::malloc(n); },
                     [](void *p, size_t n) -> void * {
                       auto *k = static_cast<Ctx *>(p);
                       // Counts calls of the second allocator only; those of the first pass
                       // uncounted.
                       ++*k->count;
                       k->sizes->largest = std::max(k->sizes->largest, n);
                       return std::malloc(n);
                     },
                     [](void *, void *q) { std::free(q); }, [](void *, void *q) { std::free(q); }};
  Memory_SetInterface(&r);
  const int m = 60;
  Basis *b = Basis_Create(m, m, 1);
  // Denser and denser bases: each needs a little more than the last.
  for (int step = 0; step < 30; ++step) {
    // The density rises from 0.02 to 0.31 in steps of 0.01, with a new seed each time, so the need
    // creeps up instead of jumping once.
    const Dense d = random_matrix(m, m, 0.02 + 0.01 * step, 40 + step);
    std::vector<int> c(m);
    for (int k = 0; k < m; ++k) c[k] = k + 1;
    ASSERT_EQ(Basis_Factor(b, A(d), cols(c)), 0);
  }
  Basis_Destroy(b);
  Memory_Default();
  // Thirty factorisations may allocate at most ten times; growing to just the size needed would
  // allocate at nearly every step.
  EXPECT_LE(allocations, 10);
}

}  // namespace

namespace {

// A k x k grid's 5-point matrix with unsymmetric values.
Dense grid_matrix(int k, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = k * k;
  Dense d(n, std::vector<double>(n, 0.0));
  for (int gi = 0; gi < k; ++gi)
    for (int gj = 0; gj < k; ++gj) {
      const int c = gi * k + gj;
      d[c][c] = 4.0 + u(rng);
      // The four guards keep neighbours on the grid: with k = 12, cell 11 ends the first grid row
      // and must not couple to cell 12. Each value is drawn on its own, so the pattern is
      // symmetric but the values are not.
      if (gi > 0) d[c - k][c] = -1.0 + 0.3 * u(rng);
      if (gi < k - 1) d[c + k][c] = -1.0 + 0.3 * u(rng);
      if (gj > 0) d[c - 1][c] = -1.0 + 0.3 * u(rng);
      if (gj < k - 1) d[c + 1][c] = -1.0 + 0.3 * u(rng);
    }
  return d;
}

}  // namespace

// Blocks J(keys, keys) of one matrix named to the basis before each
// factorisation (as the crash does): from the second one on they take their
// order from one order of J, and every block still factors and solves as
// given, singular ones included; keys that name no principal submatrix are
// ignored.
TEST_F(BasisTest, PrincipalBlocksOfOneMatrixShareItsOrder) {
  const int k = 12, n = k * k;
  const Dense dj = grid_matrix(k, 3);
  SparseMatrix *J = A(dj);
  // A column of the grid matrix has at most five entries, so 5 * n covers the whole matrix.
  Basis *b = basis(n, n, 5 * n);
  // One generator runs through all cases, so first and second get different blocks of the same
  // share; reordering the cases changes the blocks.
  std::mt19937 rng(11);
  const struct {
    const char *name;
    double share;   // of the grid in the block
    bool singular;  // one column of the block repeated
    int bad_keys;   // the keys named: 1 one repeated, 2 one past J's order
  } cases[] = {{"first", 0.6, false, 0}, {"second", 0.6, false, 0},
               {"smaller", 0.3, false, 0}, {"singular", 0.6, true, 0},
               {"whole", 1.0, false, 0},   {"repeated key", 0.6, false, 1},
               {"key past the order", 0.6, false, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> keys;
    std::bernoulli_distribution in(c.share);
    // The keys come out ascending, distinct and 1-based; a share of 1.0 takes all 144.
    for (int i = 1; i <= n; ++i)
      if (in(rng)) keys.push_back(i);
    const int nb = static_cast<int>(keys.size());
    Dense block(nb, std::vector<double>(nb, 0.0));
    for (int p = 0; p < nb; ++p)
      for (int q = 0; q < nb; ++q) block[p][q] = dj[keys[p] - 1][keys[q] - 1];
    // One column is overwritten by its left neighbour, which lowers the rank by one. The keys
    // still name J's own columns, so the factorisation must work on the values it is given and
    // take no more than an order from J.
    if (c.singular)
      for (int p = 0; p < nb; ++p) block[p][nb / 2] = block[p][nb / 2 - 1];
    std::vector<int> all(nb);
    for (int q = 0; q < nb; ++q) all[q] = q + 1;
    // Only the named keys are spoiled; the block is built from the good ones, so it must still
    // factor and solve as if nothing had been named. The key past the order is 145.
    std::vector<int> named = keys;
    if (c.bad_keys == 1) named[3] = named[2];
    if (c.bad_keys == 2) named[nb - 1] = n + 1;
    // The hint is given again before each factorisation, since each block has keys of its own.
    zarn::basis_principal_hint(b, J, named.data(), nb);
    const int r = Basis_Factor(b, A(block), cols(all));
    sink.clear();
    std::vector<double> rhs(nb);
    for (int p = 0; p < nb; ++p) rhs[p] = std::sin(1.0 + p);
    if (c.singular) {
      ASSERT_EQ(r, 3);
      EXPECT_EQ(Basis_NumSingular(b), 1);
      // A right-hand side in the range is solved by the nonsingular part.
      for (int p = 0; p < nb; ++p) rhs[p] = block[p][0] - 2.0 * block[p][nb - 1];
    } else {
      ASSERT_EQ(r, 0);
    }
    DenseVector *x = vec(std::vector<double>(nb, 0.0));
    ASSERT_EQ(Basis_Solve(b, x, vec(rhs)), 0);
    EXPECT_LT(residual(block, all, x, rhs), 1e-12);
  }
}
