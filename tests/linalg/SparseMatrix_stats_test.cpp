// SparseMatrix line sums, norms, statistics, extremes, displays and
// RPermElement.
#include <cmath>

#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

// Checks the measures taken from a matrix, namely sums and maxima by row and column, norms, entry
// statistics and extremes, then the printed displays and the change of one stored row index. Many
// tests build the same 4 by 4 matrix afresh and compare against numbers worked out by hand.
// Functions with one signature are listed as pointers in a table and called from a single loop.
// Printed text is read back from the fixture's sink, by output stream.
class SparseMatrixStatsTest : public zarn_test::ZarnTest {};

// 4 by 4, gapped:      [  2   .   0   . ]   row 2 empty, column 2 empty,
//                      [  .   .   .   . ]   an explicit zero at (1, 3),
//                      [ -3   .   3   . ]   absolute column sums 5 0 4 5,
//                      [  .   .  -1   5 ]   absolute row sums 2 0 6 6.
SM stats_fixture() {
  return make(4, {{{1, 2.0}, {3, -3.0}}, {}, {{3, 3.0}, {1, 0.0}, {4, -1.0}}, {{4, 5.0}}},
              lay(1));
}

using Vec = std::vector<double>;

TEST_F(SparseMatrixStatsTest, LineSums) {
  struct Case {
    const char *name;
    void (*op)(DenseVector *, SparseMatrix *);
    Vec expect;
  };
  // Row 3 of the fixture holds -3 and 3: the sum is 0, the squares give 9 + 9 = 18, the absolute
  // sum is 6 and the largest absolute value is 3.
  const Case cases[] = {
      {"RowSum", SparseMatrix_RowSum, {2, 0, 0, 4}},
      {"ColSum", SparseMatrix_ColSum, {-1, 0, 2, 5}},
      {"RowSum2", SparseMatrix_RowSum2, {4, 0, 18, 26}},
      {"ColSum2", SparseMatrix_ColSum2, {13, 0, 10, 25}},
      {"ARowSum", SparseMatrix_ARowSum, {2, 0, 6, 6}},
      {"AColSum", SparseMatrix_AColSum, {5, 0, 4, 5}},
      {"ARowMax", SparseMatrix_ARowMax, {2, 0, 3, 5}},
      {"AColMax", SparseMatrix_AColMax, {3, 0, 3, 5}},
  };
  SM A = stats_fixture();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DV y = vec({7, 7, 7, 7, 7});  // stale contents and length are replaced
    c.op(y, A);
    EXPECT_EQ(values(y), c.expect);
  }
}

TEST_F(SparseMatrixStatsTest, LineSumsOfAWideMatrixTakeTheirOwnLengths) {
  SM A = make(1, {{{1, -2.0}}, {}, {{1, 3.0}}});
  DV y(DenseVector_Create(3));
  SparseMatrix_ARowSum(y, A);
  EXPECT_EQ(values(y), (Vec{5}));
  SparseMatrix_ColSum(y, A);
  EXPECT_EQ(values(y), (Vec{-2, 0, 3}));
}

TEST_F(SparseMatrixStatsTest, RowScaledColumnSquares) {
  SM A = stats_fixture();
  DV r = vec({1, 10, 2, -1});
  DV y(DenseVector_Create(4));
  // Each entry is multiplied by its row's factor before squaring: column 1 gives (2 * 1)^2 + (-3 *
  // 2)^2 = 40. The factor 10 belongs to the empty row 2 and shows up nowhere.
  SparseMatrix_RScaled_ColSum2(y, A, r);
  EXPECT_EQ(values(y), (Vec{40, 0, 37, 25}));
}

TEST_F(SparseMatrixStatsTest, NormsAndTheirFirstLines) {
  SM A = stats_fixture();
  DV work(DenseVector_Create(4));
  double value = -1;
  int index = -1;
  SparseMatrix_OneNorm(&value, &index, work, A);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(index, 1) << "the first of columns 1 and 4";
  EXPECT_EQ(values(work), (Vec{5, 0, 4, 5}));
  SparseMatrix_InfNorm(&value, &index, work, A);
  EXPECT_EQ(value, 6.0);
  EXPECT_EQ(index, 3) << "the first of rows 3 and 4";
  EXPECT_EQ(SparseMatrix_FNorm(A), std::sqrt(48.0));
  // The value is the square root of the one norm times the infinity norm, sqrt(5 * 6), which is an
  // upper bound on the spectral norm and not that norm itself.
  EXPECT_EQ(SparseMatrix_TwoNorm(A, work), std::sqrt(30.0));
  EXPECT_EQ(values(work), (Vec{2, 0, 6, 6})) << "TwoNorm leaves the row sums";
}

TEST_F(SparseMatrixStatsTest, NormEdgeCases) {
  SM I(SparseMatrix_Create(2, 2, 2));
  SparseMatrix_PIdentity(I, 2);
  DV work(DenseVector_Create(2));
  EXPECT_EQ(SparseMatrix_TwoNorm(I, work), 1.0);
  SM single = make(2, {{}, {{2, -4.0}}});
  EXPECT_EQ(SparseMatrix_TwoNorm(single, work), 4.0);
  SM none(SparseMatrix_Create(1, 1, 1));
  // -1 can't be a result, so an output left unwritten would be noticed. With no column to name,
  // the index is 0, as columns count from 1.
  double value = -1;
  int index = -1;
  SparseMatrix_OneNorm(&value, &index, work, none);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(index, 0);
  SparseMatrix_InfNorm(&value, &index, work, none);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SparseMatrix_FNorm(none), 0.0);
  EXPECT_EQ(SparseMatrix_TwoNorm(none, work), 0.0);
}

// The mean and deviation expected here are taken over the absolute values of the nonzero entries,
// while positions count from 1.
struct StatsCase {
  const char *name;
  int rows;
  std::vector<Column> cols;
  double max_abs;
  int max_row, max_col;
  double mean, deviation;
};

// The fixture row has absolute values 2, 3, 3, 1 and 5: the mean is 14 / 5 = 2.8, and the squared
// deviations add to 8.8, which divided by 5 - 1 gives 2.2 under the root. A single nonzero entry
// has deviation 0, and with none the position is reported as (1, 1).
const StatsCase kStats[] = {
    {"entries 1, 2, 3: sample deviation 1", 3, {{{1, 1.0}, {2, -2.0}}, {{3, 3.0}}},
     3.0, 3, 2, 2.0, 1.0},
    {"3 and -3: the first largest wins", 2, {{{2, 3.0}}, {{1, -3.0}}}, 3.0, 2, 1, 3.0, 0.0},
    {"explicit zeros change neither mean nor count", 2, {{{1, 0.0}, {2, 4.0}}, {{1, 0.0}}},
     4.0, 2, 1, 4.0, 0.0},
    {"no nonzero entry", 2, {{{1, 0.0}}, {}}, 0.0, 1, 1, 0.0, 0.0},
    {"fixture", 4, {{{1, 2.0}, {3, -3.0}}, {}, {{3, 3.0}, {1, 0.0}, {4, -1.0}}, {{4, 5.0}}},
     5.0, 4, 4, 2.8, std::sqrt(2.2)},
};

TEST_F(SparseMatrixStatsTest, Stats) {
  for (const auto &c : kStats) {
    SCOPED_TRACE(c.name);
    SM A = make(c.rows, c.cols, lay(1));
    double max_abs = -1, mean = -1, deviation = -1;
    int max_row = -1, max_col = -1;
    SparseMatrix_Stats(A, &max_abs, &max_row, &max_col, &mean, &deviation);
    EXPECT_EQ(max_abs, c.max_abs);
    EXPECT_EQ(max_row, c.max_row);
    EXPECT_EQ(max_col, c.max_col);
    EXPECT_DOUBLE_EQ(mean, c.mean);
    EXPECT_DOUBLE_EQ(deviation, c.deviation);
  }
}

TEST_F(SparseMatrixStatsTest, SmallestAndLargestNonzeros) {
  struct Case {
    const char *name;
    // Exactly one of whole and line is set in a row, and the loop picks by testing whole; index
    // matters to line alone.
    double (*whole)(SparseMatrix *);
    double (*line)(SparseMatrix *, int);
    int index;
    double expect;
  };
  const Case cases[] = {
      {"Min", SparseMatrix_Min, nullptr, 0, -3.0},
      {"Max", SparseMatrix_Max, nullptr, 0, 5.0},
      {"AMin skips the explicit zero", SparseMatrix_AMin, nullptr, 0, 1.0},
      {"AMax", SparseMatrix_AMax, nullptr, 0, 5.0},
      {"MinRow 1 skips the explicit zero", nullptr, SparseMatrix_MinRow, 1, 2.0},
      {"MaxRow of the empty row", nullptr, SparseMatrix_MaxRow, 2, 0.0},
      {"MaxRow 3", nullptr, SparseMatrix_MaxRow, 3, 3.0},
      {"AMinRow 4", nullptr, SparseMatrix_AMinRow, 4, 1.0},
      {"AMaxRow 3", nullptr, SparseMatrix_AMaxRow, 3, 3.0},
      {"MinCol of the empty column", nullptr, SparseMatrix_MinCol, 2, 0.0},
      {"MinCol 3", nullptr, SparseMatrix_MinCol, 3, -1.0},
      {"MaxCol 1", nullptr, SparseMatrix_MaxCol, 1, 2.0},
      {"AMinCol 3", nullptr, SparseMatrix_AMinCol, 3, 1.0},
      {"AMaxCol 1", nullptr, SparseMatrix_AMaxCol, 1, 3.0},
  };
  SM A = stats_fixture();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.whole ? c.whole(A) : c.line(A, c.index), c.expect);
  }
  SM zero_two = make(1, {{{1, 0.0}}, {{1, 2.0}}});
  EXPECT_EQ(SparseMatrix_Min(zero_two), 2.0) << "the first nonzero starts the search";
  // With all entries negative, a search started from 0 would return 0 instead of -0.5.
  SM negative = make(2, {{{1, -4.0}, {2, -0.5}}, {{1, -2.0}}});
  EXPECT_EQ(SparseMatrix_Max(negative), -0.5);
  EXPECT_EQ(SparseMatrix_AMin(negative), 0.5);
  SM zeros = make(1, {{{1, 0.0}}});
  EXPECT_EQ(SparseMatrix_Min(zeros), 0.0);
  EXPECT_EQ(SparseMatrix_Max(zeros), 0.0);
}

TEST_F(SparseMatrixStatsTest, DisplaySparseOfTheIdentity) {
  SM I(SparseMatrix_Create(2, 2, 2));
  SparseMatrix_PIdentity(I, 2);
  SparseMatrix_DisplaySparse(I, OUTPUT_LISTING);
  EXPECT_EQ(sink.listing(),
            "2\n"
            "(    1,    1)    1.0000000000e+00\n"
            "(    2,    2)    1.0000000000e+00\n");
  EXPECT_EQ(sink.log(), "");
}

TEST_F(SparseMatrixStatsTest, DisplayThroughMasksKeepsExplicitZeros) {
  SM A = stats_fixture();
  IV rows = ivec({2, 0, 1, 3});
  IV cols = ivec({1, 0, 2, 0});
  // Masks give new numbers, and 0 drops a line: old rows 1, 3 and 4 print as 2, 1 and 3, old
  // columns 1 and 3 as 1 and 2. The header stays at 4, untouched by the masks.
  SparseMatrix_Display(A, rows, cols, "%d %d %g\n", OUTPUT_LOG);
  EXPECT_EQ(sink.log(), "4\n2 1 2\n1 1 -3\n1 2 3\n2 2 0\n3 2 -1\n");
}

TEST_F(SparseMatrixStatsTest, DisplayIColNumbersListedColumns) {
  SM A = stats_fixture();
  IV list = ivec({3});
  // Column 3 prints as 1, its place in the list, while the rows keep their own numbers.
  SparseMatrix_Display_ICol(A, nullptr, list, "%d %d %g\n", OUTPUT_STATUS);
  EXPECT_EQ(sink.status(), "3 1 3\n4 1 -1\n") << "no header, zeros skipped";
  sink.clear();
  IV rows = ivec({1, 1, 0, 2});
  // A null list takes every column under its own number; the row mask drops row 3 and prints row 4
  // as 2.
  SparseMatrix_Display_ICol(A, rows, nullptr, "%d %d %g\n", OUTPUT_STATUS);
  EXPECT_EQ(sink.status(), "1 1 2\n2 3 -1\n2 4 5\n");
  sink.clear();
  // An empty list is not a null one: it selects no columns and prints nothing.
  IV none = ivec({});
  SparseMatrix_Display_ICol(A, nullptr, none, "%d %d %g\n", OUTPUT_STATUS);
  EXPECT_EQ(sink.status(), "");
}

TEST_F(SparseMatrixStatsTest, RPermElementChangesOneRowIndex) {
  struct Case {
    const char *name;
    int old_row, new_row;
    Column expect;
  };
  const Case cases[] = {
      {"old row renamed", 1, 2, {{2, 1.0}, {4, 4.0}}},
      {"new row already there, old absent", 3, 4, {{1, 1.0}, {4, 4.0}}},
      {"same row", 1, 1, {{1, 1.0}, {4, 4.0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SM A = make(5, {{}, {{1, 1.0}, {4, 4.0}}}, lay(1));
    // The value stays with its entry when the index changes. A missing old row leaves the column
    // as it is, so no entry is created.
    SparseMatrix_RPermElement(A, c.old_row, 2, c.new_row);
    EXPECT_EQ(columns(A)[1], c.expect);
  }
}

}  // namespace
