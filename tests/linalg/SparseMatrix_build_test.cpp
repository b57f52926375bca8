// SparseMatrix builders, augmentations, RemoveCols, element operations,
// scaling and diagonal perturbation.
#include <functional>

#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

// Builds small matrices, applies one operation and compares the stored result with columns, starts
// and counts written out by hand. Several tests are driven by tables whose rows hold a label, the
// operation as a callable and the expected outcome, and the loop makes a fresh matrix for each
// row, so no case sees another's changes. columns() is used where storage order, explicit zeros or
// repeated entries matter, and dense() where only the value at each position does. Some inputs
// have gaps between columns and others have spare room, so an operation has to follow the column
// starts instead of assuming packed entries.
class SparseMatrixBuildTest : public zarn_test::ZarnTest {};

TEST_F(SparseMatrixBuildTest, ZerosStoresDiagonalZerosAndKeepsFlags) {
  // Room for two entries is exactly what a 2 by 3 matrix needs, since only columns 1 and 2 have a
  // diagonal position. Column 3 stays empty, yet its start is still set, to 3, one past the last
  // entry.
  SM A(SparseMatrix_Create(2, 3, 2));
  SparseMatrix_SetFlags(A, 7);
  SparseMatrix_Zeros(A, 2, 3);
  EXPECT_EQ(columns(A), (std::vector<Column>{{{1, 0.0}}, {{2, 0.0}}, {}}));
  EXPECT_EQ(starts(A), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(A->rows, 2);
  EXPECT_EQ(A->flags, 7);
  expect_lengths(A);
}

TEST_F(SparseMatrixBuildTest, DiagonalBuildersSetTheFlags) {
  struct Case {
    const char *name;
    std::function<void(SparseMatrix *)> build;
    double value;
  };
  const Case cases[] = {
      {"PIdentity", [](SparseMatrix *A) { SparseMatrix_PIdentity(A, 3); }, 1.0},
      {"MIdentity", [](SparseMatrix *A) { SparseMatrix_MIdentity(A, 3); }, -1.0},
      {"Diagonal", [](SparseMatrix *A) { SparseMatrix_Diagonal(A, 3, 2.5); }, 2.5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The old matrix has another shape, values of 9.0 and row 4, which the 3 by 3 result lacks, so
    // leftovers of the previous contents would show up in the comparison.
    SM A = make(4, {{{4, 9.0}, {1, 9.0}}}, roomy(3));
    c.build(A);
    const double v = c.value;
    EXPECT_EQ(dense(A), (Dense{{v, 0, 0}, {0, v, 0}, {0, 0, v}}));
    EXPECT_EQ(starts(A), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(A->flags, SPARSEMATRIX_FULL_DIAGONAL | SPARSEMATRIX_COMPACT);
    expect_lengths(A);
  }
}

// ---- Augmentations -------------------------------------------------------

struct AugmentCase {
  const char *name;
  int rows;
  std::vector<Column> start;
  std::function<void(SparseMatrix *)> augment;
  int expect_rows;
  std::vector<Column> expect;
  // Starts are 1-based, one for each column. An empty column has the position where the next entry
  // would go, so it shares its start with the column after it.
  std::vector<int> expect_starts;
};

// A new column gets the next free position as its start. In the 3-row case the first column holds
// two entries, so column 2 starts at 3 and column 3 at 4, each with a diagonal zero; column 4 lies
// past the last row, stays empty and starts at 5.
const AugmentCase kAugment[] = {
    {"zero rows", 2, {{{1, 1.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentZeroRows(A, 3); }, 5, {{{1, 1.0}}}, {1}},
    {"zero columns: diagonal zeros up to the rows", 3, {{{1, 1.0}, {3, 2.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentZeroCols(A, 3); }, 3,
     {{{1, 1.0}, {3, 2.0}}, {{2, 0.0}}, {{3, 0.0}}, {}}, {1, 3, 4, 5}},
    {"zero columns beside a wide matrix", 1, {{{1, 1.0}}, {}},
     [](SparseMatrix *A) { SparseMatrix_AugmentZeroCols(A, 2); }, 1,
     {{{1, 1.0}}, {}, {}, {}}, {1, 2, 2, 2}},
    {"zero block", 2, {{{1, 1.0}}, {{2, 2.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentZeroBlock(A, 1, 2); }, 3,
     {{{1, 1.0}}, {{2, 2.0}}, {{3, 0.0}}, {}}, {1, 2, 3, 4}},
    {"plus identity columns, a full block", 2, {{{2, 5.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentPIdentityCols(A, 2); }, 2,
     {{{2, 5.0}}, {{1, 1.0}}, {{2, 1.0}}}, {1, 2, 3}},
    {"minus identity columns", 3, {{{2, 5.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentMIdentityCols(A, 1); }, 3,
     {{{2, 5.0}}, {{1, -1.0}}}, {1, 2}},
    {"plus identity block", 1, {{{1, 5.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentPIdentityBlock(A, 1); }, 2,
     {{{1, 5.0}}, {{2, 1.0}}}, {1, 2}},
    {"minus identity block", 2, {{{1, 5.0}}, {}},
     [](SparseMatrix *A) { SparseMatrix_AugmentMIdentityBlock(A, 2); }, 4,
     {{{1, 5.0}}, {}, {{3, -1.0}}, {{4, -1.0}}}, {1, 2, 2, 3}},
    {"matrix columns drop explicit zeros", 2, {{{1, 5.0}}},
     [](SparseMatrix *A) {
       SM B = make(2, {{{2, 0.0}, {1, 3.0}}, {{2, 0.0}}, {{2, 4.0}}}, lay(2));
       // B's gaps are not carried over. Its first column keeps only 3.0, its second becomes empty
       // and its third brings 4.0, which gives the starts 2, 3 and 3 after A's own column.
       SparseMatrix_AugmentMatrixCol(A, B);
     },
     2, {{{1, 5.0}}, {{1, 3.0}}, {}, {{2, 4.0}}}, {1, 2, 3, 3}},
    {"matrix columns of itself", 2, {{{1, 5.0}, {2, 6.0}}},
     [](SparseMatrix *A) { SparseMatrix_AugmentMatrixCol(A, A); }, 2,
     {{{1, 5.0}, {2, 6.0}}, {{1, 5.0}, {2, 6.0}}}, {1, 3}},
    {"matrix block: diagonal zeros kept or added", 1, {{{1, 5.0}}},
     [](SparseMatrix *A) {
       // column 1: an explicit zero on the new diagonal, one off it;
       // column 2: no diagonal entry; column 3: beyond the new rows.
       SM B = make(2, {{{1, 0.0}, {2, 0.0}}, {{1, 7.0}}, {{2, 8.0}}}, lay(1));
       // A is 1 by 1, so row i and column j of B land at i + 1 and j + 1. The 7.0 at (1, 2) goes
       // to (2, 3), and the zero missing at (3, 3) is appended behind it.
       SparseMatrix_AugmentMatrixBlock(A, B);
     },
     3, {{{1, 5.0}}, {{2, 0.0}}, {{2, 7.0}, {3, 0.0}}, {{3, 8.0}}}, {1, 2, 3, 5}},
    {"column of a vector's nonzeros", 3, {{{1, 5.0}}},
     [](SparseMatrix *A) {
       DV v = vec({0.0, -2.0, 3.0});
       SparseMatrix_AugmentCol(A, v);
     },
     3, {{{1, 5.0}}, {{2, -2.0}, {3, 3.0}}}, {1, 2}},
    {"column of a zero vector is empty", 2, {{{1, 5.0}}},
     [](SparseMatrix *A) {
       // Negative zero compares equal to zero, so neither element is stored, but the column itself
       // is still added.
       DV v = vec({0.0, -0.0});
       SparseMatrix_AugmentCol(A, v);
     },
     2, {{{1, 5.0}}, {}}, {1, 2}},
};

TEST_F(SparseMatrixBuildTest, AugmentationsAppendAfterStoredEntries) {
  for (const auto &c : kAugment) {
    SCOPED_TRACE(c.name);
    // The 5 is the flags value checked below, and the spare room keeps capacity out of these
    // cases.
    SM A = make(c.rows, c.start, roomy(6, 5));
    c.augment(A);
    EXPECT_EQ(A->rows, c.expect_rows);
    EXPECT_EQ(columns(A), c.expect);
    EXPECT_EQ(starts(A), c.expect_starts);
    int stored = 0;
    for (const Column &col : c.expect) stored += static_cast<int>(col.size());
    EXPECT_EQ(A->nnz, stored);
    EXPECT_EQ(A->flags, 5) << "augmentations leave the flags";
    expect_lengths(A);
  }
}

// Room is counted for exactly the entries appended.
TEST_F(SparseMatrixBuildTest, AugmentationsFitCapacityExactly) {
  // Columns 2 and 3 get a diagonal zero and column 4 does not, so 1 + 2 = 3 entries fit. Counting
  // one entry for every new column would ask for 4 and wrongly refuse.
  SM B(SparseMatrix_Create(3, 4, 3));
  SparseMatrix_Zeros(B, 3, 1);
  SparseMatrix_AugmentZeroCols(B, 3);
  EXPECT_EQ(B->nnz, 3);
  EXPECT_EQ(B->cols, 4);
  // The block's diagonal zero and the block's entries together fill 5.
  SM C(SparseMatrix_Create(3, 3, 5));
  SparseMatrix_PIdentity(C, 1);
  SM D = make(2, {{{2, 5.0}}, {{1, 6.0}, {2, 7.0}}});
  SparseMatrix_AugmentMatrixBlock(C, D);
  // The zero added for column 2 comes after the copied 5.0, so rows within a column need not be
  // ascending.
  EXPECT_EQ(columns(C),
            (std::vector<Column>{{{1, 1.0}}, {{3, 5.0}, {2, 0.0}}, {{2, 6.0}, {3, 7.0}}}));
  EXPECT_EQ(C->nnz, 5);
}

struct RemoveCase {
  const char *name;
  int first, last;
  int expect_cols, expect_nnz;
};

// The matrix has three columns holding 2, 1 and 1 entries, so removing the last leaves 3 entries
// and removing the last two leaves 2. Each range ends at column 3, because only trailing columns
// can go.
const RemoveCase kRemove[] = {
    {"the two appended columns", 2, 3, 1, 2},
    {"the last column", 3, 3, 2, 3},
    {"all columns", 1, 3, 0, 0},
};

TEST_F(SparseMatrixBuildTest, RemoveColsDropsTrailingColumns) {
  for (const auto &c : kRemove) {
    SCOPED_TRACE(c.name);
    SM A = make(2, {{{1, 1.0}, {2, 2.0}}}, roomy(2));
    SparseMatrix_AugmentPIdentityCols(A, 1);
    SparseMatrix_AugmentMIdentityCols(A, 1);
    // Checks the setup first: a wrong count here would make the expectations after the removal
    // meaningless.
    ASSERT_EQ(A->nnz, 4);
    SparseMatrix_RemoveCols(A, c.first, c.last);
    EXPECT_EQ(A->cols, c.expect_cols);
    EXPECT_EQ(A->nnz, c.expect_nnz);
    expect_lengths(A);
  }
}

// ---- Element operations ----------------------------------------------------

// Row 2 of column 1 is stored twice; columns are separated by gaps.
SM elements_fixture() {
  return make(2, {{{2, 3.0}, {1, 4.0}, {2, 5.0}}, {}, {{1, 6.0}}}, lay(2));
}

TEST_F(SparseMatrixBuildTest, ElementOperationsChangeTheFirstStoredEntry) {
  struct Case {
    const char *name;
    // All four operations share this signature, with a 1-based row and column, so the table can
    // hold plain function pointers.
    void (*op)(SparseMatrix *, int, int, double);
    int i, j;
    double v;
    std::vector<Column> expect;
  };
  const Case cases[] = {
      {"replace", SparseMatrix_ReplaceElement, 2, 1, 9.0,
       {{{2, 9.0}, {1, 4.0}, {2, 5.0}}, {}, {{1, 6.0}}}},
      {"add", SparseMatrix_AddElement, 2, 1, 0.5, {{{2, 3.5}, {1, 4.0}, {2, 5.0}}, {}, {{1, 6.0}}}},
      {"sub in the last column", SparseMatrix_SubElement, 1, 3, 2.0,
       {{{2, 3.0}, {1, 4.0}, {2, 5.0}}, {}, {{1, 4.0}}}},
      {"smul", SparseMatrix_SMulElement, 1, 1, -2.0,
       {{{2, 3.0}, {1, -8.0}, {2, 5.0}}, {}, {{1, 6.0}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SM A = elements_fixture();
    c.op(A, c.i, c.j, c.v);
    EXPECT_EQ(columns(A), c.expect);
  }
}

TEST_F(SparseMatrixBuildTest, NegateHonoursColumnStarts) {
  SM A = elements_fixture();
  A->data->array[3] = 99.0;  // in the gap: not an entry
  SparseMatrix_NegateCol(A, 3);
  EXPECT_EQ(columns(A)[2], (Column{{1, -6.0}}));
  SparseMatrix_Negate(A);
  // Column 3 was negated before, so it is back at 6.0 while column 1 changes sign. The 99.0 keeps
  // its value only if the loop goes by column starts and lengths instead of sweeping the whole
  // array.
  EXPECT_EQ(columns(A), (std::vector<Column>{{{2, -3.0}, {1, -4.0}, {2, -5.0}}, {}, {{1, 6.0}}}));
  EXPECT_EQ(A->data->array[3], 99.0);
}

// ---- Scaling and perturbation ------------------------------------------------

TEST_F(SparseMatrixBuildTest, ScalingMultipliesRowsAndColumns) {
  struct Case {
    const char *name;
    void (*op)(SparseMatrix *, DenseVector *);
    // One factor for each row or for each column. Both entries stored for row 2 of column 1 must
    // be scaled: with the row factor -1, 3.0 and 5.0 become -3.0 and -5.0, which add up to -8.
    std::vector<double> s;
    Dense expect;
  };
  // dense(elements_fixture()) = {{4, 0, 6}, {8, 0, 0}}
  const Case cases[] = {
      {"row", SparseMatrix_RowScale, {2.0, -1.0}, {{8, 0, 12}, {-8, 0, 0}}},
      {"unrow", SparseMatrix_UnrowScale, {2.0, -1.0}, {{2, 0, 3}, {-8, 0, 0}}},
      {"col", SparseMatrix_ColScale, {0.5, 0.0, 2.0}, {{2, 0, 12}, {4, 0, 0}}},
      {"uncol", SparseMatrix_UncolScale, {0.5, 3.0, 2.0}, {{8, 0, 3}, {16, 0, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SM A = elements_fixture();
    DV s = vec(c.s);
    c.op(A, s);
    EXPECT_EQ(dense(A), c.expect);
  }
}

TEST_F(SparseMatrixBuildTest, PerturbationRoundTrip) {
  // 2 by 3 with the diagonal stored after other entries.
  SM A = make(2, {{{2, 1.0}, {1, 2.0}}, {{1, 3.0}, {2, 4.0}}, {{1, 5.0}}}, lay(1));
  const Dense before = dense(A);
  // One element for each of the two diagonal positions, not for each column. Both values are exact
  // binary fractions, so adding and then subtracting them restores the matrix bit for bit.
  DV d = vec({0.25, -0.5});
  SparseMatrix_PerturbDiagonal(A, d);
  EXPECT_EQ(dense(A), (Dense{{2.25, 3, 5}, {1, 3.5, 0}}));
  SparseMatrix_UnperturbDiagonal(A, d);
  EXPECT_EQ(dense(A), before);
  SparseMatrix_PerturbDiagonalVal(A, 1e-2);
  EXPECT_EQ(SparseMatrix_Value(A, 1, 1), 2.0 + 1e-2);
  SparseMatrix_UnperturbDiagonalVal(A, 1e-2);
  // 1e-2 has no exact binary form, so the sum may be rounded and the way back is only checked to
  // within a tolerance.
  EXPECT_NEAR(SparseMatrix_Value(A, 1, 1), 2.0, 1e-15);
  EXPECT_NEAR(SparseMatrix_Value(A, 2, 2), 4.0, 1e-15);
  EXPECT_EQ(SparseMatrix_Value(A, 1, 3), 5.0);
}

}  // namespace
