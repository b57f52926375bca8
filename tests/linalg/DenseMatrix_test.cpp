// DenseMatrix: lifecycle and growth, whole and masked copies, fills and
// augmentation over stale storage, lines and elements, scaling and
// perturbation, products and transpose against hand results, the printout,
// and one table of every sentence the module reports.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "tests/linalg/vector_testing.hpp"

namespace {

using ::testing::ElementsAre;
using vector_testing::imake;
using vector_testing::make;
using vector_testing::values;

// Serves as the expected result of dividing a positive number by zero, and as an element that
// would spoil a product if it were multiplied in.
const double kInf = std::numeric_limits<double>::infinity();

// A rows by cols matrix holding xs row by row, with capacities at least
// cap_rows by cap_cols.
DenseMatrix *build(int rows, int cols, std::initializer_list<double> xs, int cap_rows = 0,
                   int cap_cols = 0) {
  // Create refuses a capacity of 0, so each one is raised to at least 1 and a matrix with no rows
  // or no columns can still be built. For example, rows 2 with cap_rows 3 gives a capacity of 3
  // and leaves one spare row beyond the size.
  DenseMatrix *M = DenseMatrix_Create(std::max({rows, cap_rows, 1}), std::max({cols, cap_cols, 1}));
  // Create leaves the sizes at 0 by 0, and ReplaceElement refuses a position outside the sizes, so
  // they have to be set before the elements are written.
  DenseMatrix_Zeros(M, rows, cols);
  // The fill loop takes rows * cols values from the list without looking for its end, so a wrong
  // count has to stop here. The cast makes the multiplication happen in size_t. On a mismatch the
  // test is marked as failed and the caller still gets a valid matrix of zeros, which it can go on
  // to destroy.
  if (xs.size() != static_cast<size_t>(rows) * cols) {
    ADD_FAILURE() << "build: " << xs.size() << " values for " << rows << " by " << cols;
    return M;
  }
  // The iterator walks the list once while the column index runs fastest, which gives the row by
  // row order. Rows and columns count from 1 throughout the module's interface.
  auto x = xs.begin();
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) DenseMatrix_ReplaceElement(M, i, j, *x++);
  return M;
}

// The elements row by row.
std::vector<double> flat(DenseMatrix *M) {
  // Reads through Value, so just the elements inside the current sizes appear; whatever lies
  // between size and capacity stays out of the comparison. A 0 by 3 matrix and a 0 by 0 matrix
  // both give an empty vector, so the sizes have to be compared separately.
  std::vector<double> out;
  for (int i = 1; i <= DenseMatrix_Rows(M); ++i)
    for (int j = 1; j <= DenseMatrix_Cols(M); ++j) out.push_back(DenseMatrix_Value(M, i, j));
  return out;
}

// Matrices a test builds and the fixture destroys.
class DenseMatrixTest : public vector_testing::VectorTest {
 protected:
  // The fixture owes the result one Destroy, so a test that wants to destroy its matrix itself
  // calls build instead. The two capacity arguments leave spare rows or columns for tests that
  // grow into them or hide values there.
  DenseMatrix *mat(int rows, int cols, std::initializer_list<double> xs, int cap_rows = 0,
                   int cap_cols = 0) {
    return keep(build(rows, cols, xs, cap_rows, cap_cols));
  }
  // Vectors of a run-time length, kept like vec and ivec.
  DenseVector *vec_of(const std::vector<double> &xs) {
    // A std::vector cannot be turned into the initializer list that vec takes, so an empty vector
    // is made with room for all the values and they are appended one at a time.
    DenseVector *v = vec({}, static_cast<int>(xs.size()));
    for (double x : xs) DenseVector_AugmentElement_(v, x);
    return v;
  }
  IDenseVector *ivec_of(const std::vector<int> &xs) {
    // The capacity is the final length, so the appends below fill the vector exactly.
    IDenseVector *v = ivec({}, static_cast<int>(xs.size()));
    for (int x : xs) IDenseVector_AugmentElement_(v, x);
    return v;
  }
  // Records one Destroy to be made at the end of the test. Keeping the same pointer twice would
  // destroy it twice, which is right only if the test also took a second reference. Returning M
  // lets a call to Create or build be wrapped in place.
  DenseMatrix *keep(DenseMatrix *M) {
    matrices_.push_back(M);
    return M;
  }
  // Runs after each test, including one that failed an expectation, so tests need no cleanup of
  // their own for kept matrices.
  void TearDown() override {
    for (DenseMatrix *M : matrices_) DenseMatrix_Destroy(M);
    // An override replaces the inherited TearDown instead of adding to it, so the base has to be
    // called by name. It comes last, so the matrices are destroyed while the base fixture is still
    // set up.
    vector_testing::VectorTest::TearDown();
  }

 private:
  // Holds one entry for each Destroy that is due. The test framework makes a new fixture object
  // for every test, so the list starts empty and does not need clearing.
  std::vector<DenseMatrix *> matrices_;
};

// The shape and the elements at once.
#define EXPECT_MATRIX(M, r, c, ...)                                  \
  do {                                                               \
    EXPECT_EQ(DenseMatrix_Rows(M), (r));                             \
    EXPECT_EQ(DenseMatrix_Cols(M), (c));                             \
    EXPECT_EQ(flat(M), (std::vector<double>{__VA_ARGS__}));          \
  } while (0)

// ---- lifecycle and sizes ----

TEST_F(DenseMatrixTest, CreateGivesEmptySizesWithinTheCapacities) {
  // The arguments are capacities, not sizes: the matrix starts at 0 by 0 and can later be set to
  // as much as 2 by 3. Nothing below writes an element, so the six zeros read at the end come from
  // Create itself.
  DenseMatrix *M = keep(DenseMatrix_Create(2, 3));
  EXPECT_EQ(DenseMatrix_Rows(M), 0);
  EXPECT_EQ(DenseMatrix_Cols(M), 0);
  // The capacities are reachable, and the storage reads as zeros.
  EXPECT_EQ(DenseMatrix_SetRows(M, 2), M);
  EXPECT_EQ(DenseMatrix_SetCols(M, 3), M);
  EXPECT_MATRIX(M, 2, 3, 0, 0, 0, 0, 0, 0);
}

// Follows one matrix through two holders: Create gives the first hold, Reference the second, and
// storage goes back when the second Destroy drops the last one.
TEST_F(DenseMatrixTest, RecordRowsAndBlockFreedOnLastDestroy) {
  vector_testing::CountingMemory memory;
  // Has to come before the matrix is created, or its allocations would not be counted.
  Memory_SetInterface(&memory.record);
  // Uses build and not mat, because the test makes both Destroy calls itself and a third one from
  // the fixture would touch a freed record.
  DenseMatrix *M = build(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(memory.live, 3);  // record, row pointers, block
  // Reference hands back the same pointer, not a copy, so both holders see each other's changes.
  EXPECT_EQ(DenseMatrix_Reference(M), M);
  DenseMatrix_Destroy(M);
  // The first Destroy gives up one of the two holds, so no block may be freed yet.
  EXPECT_EQ(memory.frees, 0);
  EXPECT_EQ(DenseMatrix_Value(M, 2, 1), 3.0);  // still held once
  DenseMatrix_Size(M, 5, 1);                   // growth replaces rows and block
  // Asking for 5 rows exceeds the capacity of 2, so new row pointers and a new block are
  // allocated. The count stays at 3 because the old pair is released; without that it would read
  // 5.
  EXPECT_EQ(memory.live, 3);
  DenseMatrix_Destroy(M);
  EXPECT_EQ(memory.live, 0);
  // Puts the default memory interface back before the local counter goes out of scope, so later
  // tests do not allocate through it. The expectations above do not end the test when they fail,
  // so this line is still reached.
  Memory_Default();
}

// Each capacity grows on its own to the larger of the old and the requested value: rows max(2, 4)
// = 4 and columns max(3, 1) = 3. The sizes stay at 2 by 3, but the elements are zeros afterwards,
// so a caller that needs the contents must copy them out before growing.
TEST_F(DenseMatrixTest, SizeGrowsBothCapacitiesToTheLargerAndDiscardsTheContents) {
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(DenseMatrix_Size(M, 4, 1), M);
  // Sizes kept, contents gone; rows grew to 4, cols kept at 3.
  EXPECT_MATRIX(M, 2, 3, 0, 0, 0, 0, 0, 0);
  // Four by three fits the grown capacities exactly, which shows that the request for 1 column did
  // not shrink the 3 that were there.
  EXPECT_EQ(DenseMatrix_Zeros(M, 4, 3), M);  // the death table shows 5 rows and 4 cols refused
  EXPECT_MATRIX(M, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The capacities are 3 by 3, so neither 3 by 1 nor 1 by 3 asks for more than is there. A request
// that fits leaves capacities, sizes and elements as they were, even where it is smaller than the
// current size.
TEST_F(DenseMatrixTest, SizeWithinTheCapacitiesKeepsEverything) {
  DenseMatrix *M = mat(2, 2, {1, 2, 3, 4}, 3, 3);
  DenseMatrix_Size(M, 3, 1);
  DenseMatrix_Size(M, 1, 3);
  EXPECT_MATRIX(M, 2, 2, 1, 2, 3, 4);
}

// ---- copy ----

TEST_F(DenseMatrixTest, CloneCopiesAcrossDifferentStrides) {
  DenseMatrix *src = mat(2, 3, {1, 2, 3, 4, 5, 6});
  // With 5 columns of capacity here and 3 in the source, the second row need not start at the same
  // offset in both blocks, so the copy cannot treat the six values as one run. The sizes change
  // from 1 by 1 to those of the source.
  DenseMatrix *dest = mat(1, 1, {9}, 4, 5);
  EXPECT_EQ(DenseMatrix_Clone(dest, src, nullptr, nullptr), dest);
  EXPECT_MATRIX(dest, 2, 3, 1, 2, 3, 4, 5, 6);
  // Cloning a matrix onto itself is allowed when both masks are null and changes nothing. With a
  // mask the same call is an error, as the sentence table shows.
  EXPECT_EQ(DenseMatrix_Clone(src, src, nullptr, nullptr), src);
  EXPECT_MATRIX(src, 2, 3, 1, 2, 3, 4, 5, 6);
}

TEST_F(DenseMatrixTest, MaskedCloneMovesKeptRowsAndColumns) {
  // Entry i of a mask is the new position of row or column i, and zero or a negative value drops
  // it. The new size is the number of positive entries. With the row mask {2, 0, 1}, row 1 goes to
  // position 2, row 2 is dropped and row 3 goes to position 1, so the result starts with 31 32 33
  // and then has 11 12 13. An entry above the new size is refused.
  struct Case {
    const char *name;
    std::vector<int> rows, cols;  // empty: no mask
    int new_rows, new_cols;
    std::vector<double> expected;
  };
  // src is 3 by 3: 11 12 13 / 21 22 23 / 31 32 33.
  const Case cases[] = {
      {"row mask swaps 1 and 3, drops 2", {2, 0, 1}, {}, 2, 3, {31, 32, 33, 11, 12, 13}},
      {"only a column mask keeps every row", {}, {0, 1, 2}, 3, 2, {12, 13, 22, 23, 32, 33}},
      {"both masks", {1, 2, -4}, {2, 0, 1}, 2, 2, {13, 11, 23, 21}},
      {"identity masks", {1, 2, 3}, {1, 2, 3}, 3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33}},
      {"everything dropped", {0, 0, 0}, {}, 0, 3, {}},
      // Row 2 is named twice (the last wins) and position 1 never: zeros,
      // not what dest held before.
      {"a position named twice", {2, 2, 0}, {1, 0, 2}, 2, 2, {0, 0, 21, 23}},
  };
  DenseMatrix *src = mat(3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new destination full of nines for each case makes any element the copy fails to write show
    // up in the result. It is also larger than some results, so the sizes must come from the masks
    // and not from what the destination had.
    DenseMatrix *dest = mat(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    // An empty list stands for a null mask, which keeps everything. It differs from {0, 0, 0},
    // which is a real mask that drops all three rows.
    IDenseVector *rm = c.rows.empty() ? nullptr : ivec_of(c.rows);
    IDenseVector *cm = c.cols.empty() ? nullptr : ivec_of(c.cols);
    EXPECT_EQ(DenseMatrix_Clone(dest, src, rm, cm), dest);
    // The sizes are checked apart from the elements because dropping every row leaves 0 by 3, and
    // the empty element list alone would not show that the 3 columns are kept.
    EXPECT_EQ(DenseMatrix_Rows(dest), c.new_rows);
    EXPECT_EQ(DenseMatrix_Cols(dest), c.new_cols);
    EXPECT_EQ(flat(dest), c.expected);
  }
  // All cases share one source, so this also confirms that no case could have influenced a later
  // one.
  EXPECT_MATRIX(src, 3, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33);
}

// ---- fills and augmentation ----

TEST_F(DenseMatrixTest, FillsReplaceSizesAndElements) {
  DenseMatrix *M = mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Zero is a valid size here, although SetRows, SetCols and Size refuse it. This is how a matrix
  // is emptied again without giving up its storage.
  EXPECT_EQ(DenseMatrix_Zeros(M, 0, 0), M);
  EXPECT_MATRIX(M, 0, 0);
  DenseMatrix_Zeros(M, 2, 3);
  EXPECT_MATRIX(M, 2, 3, 0, 0, 0, 0, 0, 0);
  // Brings the whole 3 by 3 capacity back into view so that the loop below can fill it with fives;
  // elements outside the sizes could not be written.
  DenseMatrix_SetRows(M, 3);
  DenseMatrix_SetCols(M, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) DenseMatrix_ReplaceElement(M, i, j, 5.0);
  // The fives make sure that the zeros off the diagonal are written and not just assumed. The
  // sizes drop to 2 by 2, which leaves the fives of row 3 and column 3 in storage for the next
  // step.
  EXPECT_EQ(DenseMatrix_PIdentity(M, 2), M);
  EXPECT_MATRIX(M, 2, 2, 1, 0, 0, 1);
  // Growing back to 3 by 3 exposes those fives again, so the expected zeros in the last row and
  // column show that the fill covers the full new size.
  EXPECT_EQ(DenseMatrix_MIdentity(M, 3), M);
  EXPECT_MATRIX(M, 3, 3, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  DenseMatrix_PIdentity(M, 0);
  EXPECT_MATRIX(M, 0, 0);
}

TEST_F(DenseMatrixTest, NegateTouchesOnlyTheMatrix) {
  DenseMatrix *M = mat(2, 2, {1, -2, 0, 4}, 3, 3);
  // Makes the spare third column visible, stores a 7 in it and hides it again on the next line.
  // The value now lies in storage but outside the matrix.
  DenseMatrix_ReplaceElement(DenseMatrix_SetCols(M, 3), 1, 3, 7.0);
  DenseMatrix_SetCols(M, 2);
  EXPECT_EQ(DenseMatrix_Negate(M), M);
  // Negative zero compares equal to zero, so this accepts either sign for the negated 0.
  EXPECT_MATRIX(M, 2, 2, -1, 2, -0.0, -4);
  // Shows the third column once more. A negation that ran over the capacity instead of the sizes
  // would have turned the 7 into -7.
  DenseMatrix_SetCols(M, 3);
  EXPECT_EQ(DenseMatrix_Value(M, 1, 3), 7.0);
}

// Augmentations write the storage they expose, whatever it held before.
TEST_F(DenseMatrixTest, AugmentZerosClearsStaleStorageIncludingTheCorner) {
  // Fills all nine places and then cuts the sizes to 1 by 1, so that eight nonzero values remain
  // in storage around the one element still in use.
  DenseMatrix *M = mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  DenseMatrix_SetRows(M, 1);
  DenseMatrix_SetCols(M, 1);
  // Two rows and two columns are added to 1 by 1. Three regions have to be cleared: the new
  // columns beside row 1, the new rows below column 1, and the 2 by 2 corner where they meet,
  // which belongs to neither.
  EXPECT_EQ(DenseMatrix_AugmentZeros(M, 2, 2), M);
  EXPECT_MATRIX(M, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  // Adding nothing is valid even when the matrix already fills its capacity.
  DenseMatrix_AugmentZeros(M, 0, 0);
  EXPECT_MATRIX(M, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(DenseMatrixTest, AugmentIdentityAppendsToTheRight) {
  // Both start 2 by 4 of stale values, cut to one column.
  DenseMatrix *P = mat(2, 4, {5, 9, 9, 9, 6, 9, 9, 9});
  DenseMatrix_SetCols(P, 1);
  // The identity goes beside the existing columns, so its order must equal the number of rows,
  // here 2, and the columns grow from 1 to 3. Both the ones and the zeros between them have to be
  // written over the stale nines.
  EXPECT_EQ(DenseMatrix_AugmentPIdentity(P, 2), P);
  EXPECT_MATRIX(P, 2, 3, 5, 1, 0, 6, 0, 1);
  DenseMatrix *N = mat(2, 4, {9, 9, 9, 9, 9, 9, 9, 9}, 2, 6);
  DenseMatrix_SetCols(N, 1);
  EXPECT_EQ(DenseMatrix_AugmentMIdentity(N, 2), N);
  EXPECT_MATRIX(N, 2, 3, 9, -1, 0, 9, 0, -1);
}

TEST_F(DenseMatrixTest, AugmentRowAndColAppendLines) {
  // The spare row and the spare column leave room for exactly one append of each kind.
  DenseMatrix *M = mat(1, 2, {1, 2}, 2, 3);
  EXPECT_EQ(DenseMatrix_AugmentRow(M, vec({3, 4})), M);
  EXPECT_MATRIX(M, 2, 2, 1, 2, 3, 4);
  // The column needs 2 entries because the row added above already counts. In the opposite order
  // the column would take 1 entry and the row 3.
  EXPECT_EQ(DenseMatrix_AugmentCol(M, vec({5, 6})), M);
  EXPECT_MATRIX(M, 2, 3, 1, 2, 5, 3, 4, 6);
}

// ---- lines and elements ----

TEST_F(DenseMatrixTest, ReplaceLinesAndUpdateElements) {
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  // A replacement must match the line it covers, so a row takes 3 values and a column 2. The sizes
  // do not change.
  EXPECT_EQ(DenseMatrix_ReplaceRow(M, 2, vec({7, 8, 9})), M);
  EXPECT_MATRIX(M, 2, 3, 1, 2, 3, 7, 8, 9);
  EXPECT_EQ(DenseMatrix_ReplaceCol(M, 3, vec({-1, -2})), M);
  EXPECT_MATRIX(M, 2, 3, 1, 2, -1, 7, 8, -2);
  EXPECT_EQ(DenseMatrix_ReplaceElement(M, 1, 2, 0.5), M);
  // Each update touches one element and leaves the others alone: (1,1) goes from 1 to 2, (2,1)
  // from 7 to 6, (2,2) from 8 to 8.25 and (2,3) from -2 to -5. These values are exact in binary,
  // so comparing without a tolerance works.
  EXPECT_EQ(DenseMatrix_IncrementElement(M, 1, 1), M);
  EXPECT_EQ(DenseMatrix_DecrementElement(M, 2, 1), M);
  EXPECT_EQ(DenseMatrix_AddElement(M, 2, 2, 0.25), M);
  EXPECT_EQ(DenseMatrix_SubElement(M, 2, 3, 3.0), M);
  EXPECT_MATRIX(M, 2, 3, 2, 0.5, -1, 6, 8.25, -5);
}

TEST_F(DenseMatrixTest, RowAndColSetTheVectorsLength) {
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  // Starts longer than either result, so the calls have to shorten it: to 3 elements for a row,
  // then to 2 for a column. The null last argument asks for the whole line; a mask is reported as
  // not implemented.
  DenseVector *d = vec({9, 9, 9, 9, 9});
  EXPECT_EQ(DenseMatrix_Row(d, M, 2, nullptr), d);
  EXPECT_THAT(values(d), ElementsAre(4, 5, 6));
  EXPECT_EQ(DenseMatrix_Col(d, M, 3, nullptr), d);
  EXPECT_THAT(values(d), ElementsAre(3, 6));
}

// ---- scaling and perturbation ----

TEST_F(DenseMatrixTest, ScalingByRowsAndColumns) {
  // The four operations share a signature, so one table can hold them as function pointers. Row
  // versions need a factor for each row and column versions one for each column. The plain
  // versions multiply and the un- versions divide: with {1, 0.5, 3}, the first row 1 2 3 becomes
  // 1/1, 2/0.5, 3/3, which is 1 4 1.
  struct Case {
    const char *name;
    DenseMatrix *(*op)(DenseMatrix *, DenseVector *);
    std::vector<double> s, expected;
  };
  // M is 2 by 3: 1 2 3 / 4 5 6.
  const Case cases[] = {
      {"row scale", DenseMatrix_RowScale, {2, -1}, {2, 4, 6, -4, -5, -6}},
      {"col scale", DenseMatrix_ColScale, {1, 0.5, 2}, {1, 1, 6, 4, 2.5, 12}},
      {"unrow scale", DenseMatrix_UnrowScale, {2, 4}, {0.5, 1, 1.5, 1, 1.25, 1.5}},
      {"uncol scale", DenseMatrix_UncolScale, {1, 0.5, 3}, {1, 4, 1, 4, 10, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The operations change the matrix in place, so each case needs a new one.
    DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(c.op(M, vec_of(c.s)), M);
    EXPECT_EQ(flat(M), c.expected);
  }
}

TEST_F(DenseMatrixTest, UnscalingByZeroGivesInfinitiesAndNaNs) {
  DenseMatrix *M = mat(2, 2, {1, 0, -2, 3});
  // A zero factor is not reported as an error; the division simply follows floating-point rules.
  // In row 1, 1/0 gives infinity and 0/0 gives NaN, while row 2 is divided by 1 and stays as it
  // is.
  DenseMatrix_UnrowScale(M, vec({0, 1}));
  EXPECT_EQ(DenseMatrix_Value(M, 1, 1), kInf);
  // NaN is unequal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(DenseMatrix_Value(M, 1, 2)));
  EXPECT_EQ(DenseMatrix_Value(M, 2, 1), -2.0);
}

TEST_F(DenseMatrixTest, PerturbDiagonalOfAWideMatrix) {
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  // The vector has one entry for each row, and in a wide matrix every row has a diagonal element.
  // Here (1,1) becomes 1 + 10 = 11 and (2,2) becomes 5 + 20 = 25, and column 3 is untouched.
  EXPECT_EQ(DenseMatrix_PerturbDiagonal(M, vec({10, 20})), M);
  EXPECT_MATRIX(M, 2, 3, 11, 2, 3, 4, 25, 6);
  // Subtracts from the same two elements. The 21 differs from the 20 added before, so (2,2) ends
  // at 4 and not at its first value 5, which tells a real subtraction from a restored copy.
  EXPECT_EQ(DenseMatrix_UnperturbDiagonal(M, vec({10, 21})), M);
  EXPECT_MATRIX(M, 2, 3, 1, 2, 3, 4, 4, 6);
}

// ---- products, transpose, display ----

TEST_F(DenseMatrixTest, ProductsAgainstHandResults) {
  // M is 2 by 3: 1 2 3 / 4 5 6; x = (1, -1, 2), M x = (5, 11).
  struct Case {
    const char *name;
    DenseVector *(*op)(DenseVector *, DenseMatrix *, DenseVector *, DenseVector *);
    bool with_y;
    std::vector<double> expected;
  };
  // M x is (1 - 2 + 6, 4 - 5 + 12) = (5, 11). Axpy adds y, so 10 + 5 = 15 and -2 + 11 = 9. Axmy
  // subtracts y from the product and not the other way round: 5 - 10 = -5 and 11 - (-2) = 13.
  // Without y both give the bare product.
  const Case cases[] = {
      {"axpy", DenseMatrix_Axpy, true, {15, 9}},
      {"axpy without y", DenseMatrix_Axpy, false, {5, 11}},
      {"axmy", DenseMatrix_Axmy, true, {-5, 13}},
      {"axmy without y", DenseMatrix_Axmy, false, {5, 11}},
  };
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  DenseVector *x = vec({1, -1, 2});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case because the second call below overwrites it with the result.
    DenseVector *y = vec({10, -2});
    // Holds four sevens so that both the length and the old contents have to be replaced; the
    // result has one element for each row, here 2.
    DenseVector *z = vec({7, 7, 7, 7});
    EXPECT_EQ(c.op(z, M, x, c.with_y ? y : nullptr), z);
    EXPECT_EQ(values(z), c.expected);
    EXPECT_THAT(values(y), ElementsAre(10, -2));
    EXPECT_THAT(values(x), ElementsAre(1, -1, 2));
    // The result may be y itself.
    EXPECT_EQ(c.op(y, M, x, c.with_y ? y : nullptr), y);
    // When y is also the destination, its old values must still enter the sum before they are
    // lost. Both calls must therefore give the same numbers.
    EXPECT_EQ(values(y), c.expected);
  }
}

TEST_F(DenseMatrixTest, ProductSkipsColumnsWithZeroFactor) {
  // Column 2 holds an infinity and a NaN, and either one times 0 is NaN in floating point. The
  // clean result (1 * 3, 2 * 3) = (3, 6) is possible just because a column whose factor in x is 0
  // is left out altogether.
  DenseMatrix *M = mat(2, 2, {1, kInf, 2, std::nan("")});
  DenseVector *z = vec({}, 2);
  DenseMatrix_Axpy(z, M, vec({3, 0}), nullptr);
  EXPECT_THAT(values(z), ElementsAre(3, 6));
}

TEST_F(DenseMatrixTest, ProductOfAnEmptyMatrix) {
  // Capacities of 2 by 2 but sizes of 0 by 0, so the matching x has no elements.
  DenseMatrix *M = keep(DenseMatrix_Create(2, 2));
  DenseVector *z = vec({1, 2});
  DenseMatrix_Axmy(z, M, vec({}), nullptr);
  // The length follows the row count down to 0, although z came in with two values.
  EXPECT_EQ(DenseVector_GetElements_(z), 0);
}

TEST_F(DenseMatrixTest, TransposeSwapsTheSizes) {
  DenseMatrix *M = mat(2, 3, {1, 2, 3, 4, 5, 6});
  // The capacities are exactly the swapped sizes, 3 by 2, so a transpose that mixed up rows and
  // columns in its size check would be refused. Element (1,2) = 2 of the source ends up at (2,1).
  DenseMatrix *T = mat(1, 1, {8}, 3, 2);
  EXPECT_EQ(DenseMatrix_Transpose(T, M), T);
  EXPECT_MATRIX(T, 3, 2, 1, 4, 2, 5, 3, 6);
  EXPECT_MATRIX(M, 2, 3, 1, 2, 3, 4, 5, 6);
}

TEST_F(DenseMatrixTest, DisplayDensePrintsRowsOnTheLog) {
  DenseMatrix *M = mat(2, 2, {1, -2.5, 123.456, 0});
  // Drops anything recorded before this point, so the checks below see the output of the display
  // call alone.
  sink.clear();
  DenseMatrix_DisplayDense(M);
  // Each number follows a space and is padded to five characters with two decimals, which gives
  // two spaces before 1.00 and one before -2.50. A longer number widens its field instead of being
  // cut: 123.456 is rounded to 123.46 and pushes the rest of its row to the right.
  EXPECT_EQ(sink.log(), "  1.00 -2.50\n 123.46  0.00\n");
  EXPECT_EQ(sink.status(), "");
  EXPECT_EQ(sink.listing(), "");
  // The text checks look at the combined output of each channel; this one also covers single
  // calls, so an empty write to another channel would be noticed.
  for (const auto &call : sink.calls()) EXPECT_EQ(call.first, OUTPUT_LOG);
}

// A block of rows * cols doubles beyond the address space must be refused,
// not wrapped to a short block: this allocator fails every request above
// 1 TB and would hand out the wrapped size.
void *refuse_huge(void *, size_t size) {
  // The shift is done on a size_t because 40 places are more than a 32-bit int can hold. Requests
  // up to the limit go to the default allocator, so the smaller parts of a matrix can still be
  // obtained.
  return size > (size_t{1} << 40) ? nullptr : Memory_DefaultAllocate(nullptr, size);
}

// In exact terms the product is 2^64 + 2^33 - 8, so plain 64-bit arithmetic would leave a request
// of 2^33 - 8 bytes. That is below the limit of 2^40 and would be granted, leaving a block far too
// short for its sizes. The expected error comes from the memory module, not from DenseMatrix.
TEST_F(DenseMatrixTest, BlockTooLargeForTheAddressSpaceIsAnAllocationFailure) {
  // 2147483647 * 1073741825 * 8 bytes wraps to about 8 GB in 64 bits.
  static Memory_Interface refusing = {nullptr, refuse_huge, refuse_huge, Memory_DefaultFree,
                                      Memory_DefaultFree};
  // The comma expression makes installing the allocator part of the tested statement, so it takes
  // effect directly before Create runs.
  EXPECT_ZARN_ERROR((Memory_SetInterface(&refusing), DenseMatrix_Create(INT_MAX, 1073741825)),
                    "Memory", "Allocate", "allocation failed");
}

// ---- every sentence ----

// Children end through exit, so nothing here is released.
DenseMatrix *m23() { return build(2, 3, {1, 2, 3, 4, 5, 6}); }
// With an empty list the second argument sets how much room there is: dv({}, 2) is an empty vector
// that can take 2 results. The cases use it for destinations, including ones that are one element
// too short.
DenseVector *dv(std::initializer_list<double> xs, int cap = 0) { return make(xs, cap); }
IDenseVector *iv(std::initializer_list<int> xs) { return imake(xs); }

// A lambda without captures converts to a plain function pointer, so every case has to build its
// own objects inside its body. Nothing is created until run is called. The name is used for
// tracing failures; the sentence is the full expected text, including its line break.
struct SentenceCase {
  const char *name;
  void (*run)();
  const char *sentence;
};

// The arguments also fix the order of the checks. Axpy with a null matrix passes nulls everywhere
// and still gets the sentence about the matrix, and a null x is reported before the null
// destination beside it. Value(0, 0) reports the column before the row. Reordering checks in the
// module therefore breaks cases here. Where a sentence names a different operation from the one
// called, the case name points it out, since the text is compared as it stands.
const SentenceCase kSentences[] = {
    // lifecycle and sizes
    {"create 0 rows", [] { DenseMatrix_Create(0, 5); },
     "DenseMatrix: Create: tried to create matrix with 0 rows.\n"},
    {"create -3 cols", [] { DenseMatrix_Create(2, -3); },
     "DenseMatrix: Create: tried to create matrix with -3 cols.\n"},
    {"destroy null", [] { DenseMatrix_Destroy(nullptr); },
     "DenseMatrix: Destroy: tried to destroy a NULL matrix.\n"},
    {"reference null", [] { DenseMatrix_Reference(nullptr); },
     "DenseMatrix: Reference: tried to reference a NULL matrix.\n"},
    {"size null", [] { DenseMatrix_Size(nullptr, 1, 1); },
     "DenseMatrix: Size: tried to size a NULL matrix.\n"},
    {"size 0 rows", [] { DenseMatrix_Size(m23(), 0, 1); },
     "DenseMatrix: Size: tried to size matrix with 0 rows.\n"},
    {"size -1 cols", [] { DenseMatrix_Size(m23(), 1, -1); },
     "DenseMatrix: Size: tried to size matrix with -1 cols.\n"},
    {"rows null", [] { DenseMatrix_Rows(nullptr); },
     "DenseMatrix: Rows: tried to find the rows of a NULL matrix.\n"},
    {"cols null", [] { DenseMatrix_Cols(nullptr); },
     "DenseMatrix: Cols: tried to find the cols of a NULL matrix.\n"},
    {"set rows null", [] { DenseMatrix_SetRows(nullptr, 1); },
     "DenseMatrix: SetRows: tried to set the rows of a NULL matrix.\n"},
    {"set rows 0", [] { DenseMatrix_SetRows(m23(), 0); }, "DenseMatrix: SetRows: invalid rows.\n"},
    {"set rows above", [] { DenseMatrix_SetRows(m23(), 3); },
     "DenseMatrix: SetRows: matrix too small.\n"},
    {"set cols null", [] { DenseMatrix_SetCols(nullptr, 1); },
     "DenseMatrix: SetCols: tried to set the cols of a NULL matrix.\n"},
    {"set cols 0", [] { DenseMatrix_SetCols(m23(), 0); }, "DenseMatrix: SetCols: invalid cols.\n"},
    {"set cols above", [] { DenseMatrix_SetCols(m23(), 4); },
     "DenseMatrix: SetCols: matrix too small.\n"},
    // Growing the rows to 4 keeps 3 columns.
    {"set cols above a grown capacity", [] { DenseMatrix_SetCols(DenseMatrix_Size(m23(), 4, 1), 4); },
     "DenseMatrix: SetCols: matrix too small.\n"},
    {"set rows above a grown capacity", [] { DenseMatrix_SetRows(DenseMatrix_Size(m23(), 4, 1), 5); },
     "DenseMatrix: SetRows: matrix too small.\n"},

    // copy
    {"clone from null", [] { DenseMatrix_Clone(nullptr, nullptr, nullptr, nullptr); },
     "DenseMatrix: Clone: tried to clone from a NULL matrix.\n"},
    {"clone into null", [] { DenseMatrix_Clone(nullptr, m23(), nullptr, nullptr); },
     "DenseMatrix: Clone: tried to clone into a NULL matrix.\n"},
    {"clone too few rows", [] { DenseMatrix_Clone(DenseMatrix_Create(1, 3), m23(), nullptr, nullptr); },
     "DenseMatrix: Clone: tried to copy to an incorrectly sized matrix.\n"},
    {"clone too few cols", [] { DenseMatrix_Clone(DenseMatrix_Create(5, 2), m23(), nullptr, nullptr); },
     "DenseMatrix: Clone: tried to copy to an incorrectly sized matrix.\n"},
    {"partial in place",
     [] {
       // The matrix needs a name because the same pointer goes in as source and destination. The
       // column mask keeps all three columns in place, so even a mask that would change nothing
       // makes the call partial and is refused.
       DenseMatrix *M = m23();
       DenseMatrix_Clone(M, M, nullptr, iv({1, 2, 3}));
     },
     "DenseMatrix: ClonePartial: cannot clone partial in place.\n"},
    {"row mask length", [] { DenseMatrix_Clone(DenseMatrix_Create(3, 3), m23(), iv({1, 2, 0}), nullptr); },
     "DenseMatrix: ClonePartial: row mask not correct size.\n"},
    {"col mask length, no full stop",
     [] { DenseMatrix_Clone(DenseMatrix_Create(3, 3), m23(), iv({1, 2}), iv({1, 2})); },
     "DenseMatrix: ClonePartial: col mask not correct size\n"},
    {"row mask entry above kept", [] { DenseMatrix_Clone(DenseMatrix_Create(3, 3), m23(), iv({2, 0}), nullptr); },
     "DenseMatrix: ClonePartial: Incorrect element in row mask.\n"},
    {"col mask entry above kept",
     [] { DenseMatrix_Clone(DenseMatrix_Create(3, 3), m23(), iv({1, 0}), iv({1, 3, 0})); },
     "DenseMatrix: ClonePartial: Incorrect element in col mask.\n"},
    {"partial dest too small",
     [] { DenseMatrix_Clone(DenseMatrix_Create(2, 2), m23(), nullptr, iv({1, 2, 3})); },
     "DenseMatrix: ClonePartial: tried to clone to an incorrectly sized matrix.\n"},

    // fills and augmentation
    {"zeros null", [] { DenseMatrix_Zeros(nullptr, 1, 1); },
     "DenseMatrix: Zeros: tried to zero a NULL matrix.\n"},
    {"zeros negative", [] { DenseMatrix_Zeros(m23(), 1, -1); }, "DenseMatrix: Zeros: invalid sizes.\n"},
    {"zeros above", [] { DenseMatrix_Zeros(m23(), 3, 1); }, "DenseMatrix: Zeros: matrix too small.\n"},
    {"pidentity null", [] { DenseMatrix_PIdentity(nullptr, 1); },
     "DenseMatrix: Identity: tried to zero a NULL matrix.\n"},
    {"pidentity negative", [] { DenseMatrix_PIdentity(m23(), -1); },
     "DenseMatrix: Identity: invalid size.\n"},
    {"pidentity above rows, named Zeros", [] { DenseMatrix_PIdentity(m23(), 3); },
     "DenseMatrix: Zeros: matrix too small.\n"},
    {"midentity null", [] { DenseMatrix_MIdentity(nullptr, 1); },
     "DenseMatrix: Identity: tried to zero a NULL matrix.\n"},
    {"midentity negative", [] { DenseMatrix_MIdentity(m23(), -2); },
     "DenseMatrix: Identity: invalid size.\n"},
    {"midentity above cols", [] { DenseMatrix_MIdentity(DenseMatrix_Create(4, 3), 4); },
     "DenseMatrix: Zeros: matrix too small.\n"},
    {"negate null", [] { DenseMatrix_Negate(nullptr); },
     "DenseMatrix: Negate: tried to negate a NULL matrix.\n"},
    {"augment zeros null", [] { DenseMatrix_AugmentZeros(nullptr, 1, 1); },
     "DenseMatrix: Augment: tried to augment a NULL matrix.\n"},
    {"augment zeros negative", [] { DenseMatrix_AugmentZeros(m23(), -1, 0); },
     "DenseMatrix: Augment: invalid sizes.\n"},
    {"augment zeros rows above", [] { DenseMatrix_AugmentZeros(m23(), 1, 0); },
     "DenseMatrix: Augment: matrix too small.\n"},
    {"augment zeros cols near INT_MAX", [] { DenseMatrix_AugmentZeros(m23(), 0, INT_MAX); },
     "DenseMatrix: Augment: matrix too small.\n"},
    {"augment pidentity null", [] { DenseMatrix_AugmentPIdentity(nullptr, 1); },
     "DenseMatrix: Augment: tried to augment a NULL matrix.\n"},
    {"augment pidentity k below rows", [] { DenseMatrix_AugmentPIdentity(build(2, 1, {1, 2}, 2, 4), 1); },
     "DenseMatrix: Augment: identity to augment too big.\n"},
    {"augment pidentity k above rows", [] { DenseMatrix_AugmentPIdentity(build(2, 1, {1, 2}, 2, 4), 3); },
     "DenseMatrix: Augment: identity to augment too big.\n"},
    {"augment pidentity no room", [] { DenseMatrix_AugmentPIdentity(m23(), 2); },
     "DenseMatrix: Augment: matrix too small.\n"},
    {"augment midentity k", [] { DenseMatrix_AugmentMIdentity(build(2, 1, {1, 2}, 2, 4), 1); },
     "DenseMatrix: Augment: identity to augment too big.\n"},
    {"augment midentity no room", [] { DenseMatrix_AugmentMIdentity(m23(), 2); },
     "DenseMatrix: Augment: matrix too small.\n"},
    {"augment row null matrix", [] { DenseMatrix_AugmentRow(nullptr, dv({1})); },
     "DenseMatrix: Augment: tried to augment a NULL matrix.\n"},
    {"augment row null row, Denst", [] { DenseMatrix_AugmentRow(m23(), nullptr); },
     "DenstMatrix: Augment: tried to augment with NULL row.\n"},
    {"augment row length", [] { DenseMatrix_AugmentRow(m23(), dv({1, 2})); },
     "DenseMatrix: Augment: row not correct size.\n"},
    {"augment row no room", [] { DenseMatrix_AugmentRow(m23(), dv({1, 2, 3})); },
     "DenseMatrix: Augment: matrix too small.\n"},
    {"augment col null matrix", [] { DenseMatrix_AugmentCol(nullptr, dv({1})); },
     "DenseMatrix: Augment: tried to augment a NULL matrix.\n"},
    {"augment col null col", [] { DenseMatrix_AugmentCol(m23(), nullptr); },
     "DenseMatrix: Augment: tried to augment with NULL col.\n"},
    {"augment col length", [] { DenseMatrix_AugmentCol(m23(), dv({1, 2, 3})); },
     "DenseMatrix: Augment: col not correct size.\n"},
    {"augment col no room", [] { DenseMatrix_AugmentCol(m23(), dv({1, 2})); },
     "DenseMatrix: Augment: matrix too small.\n"},

    // lines and elements
    {"replace row null matrix", [] { DenseMatrix_ReplaceRow(nullptr, 1, dv({1})); },
     "DenseMatrix: Replace: tried to replace a NULL matrix.\n"},
    {"replace row null row", [] { DenseMatrix_ReplaceRow(m23(), 1, nullptr); },
     "DenseMatrix: Replace: tried to replace with NULL row.\n"},
    {"replace row 0", [] { DenseMatrix_ReplaceRow(m23(), 0, dv({1, 2, 3})); },
     "DenseMatrix: Replace: incorrect row number.\n"},
    {"replace row 3", [] { DenseMatrix_ReplaceRow(m23(), 3, dv({1, 2})); },
     "DenseMatrix: Replace: incorrect row number.\n"},
    {"replace row length", [] { DenseMatrix_ReplaceRow(m23(), 2, dv({1, 2})); },
     "DenseMatrix: Replace: row not correct size.\n"},
    {"replace col null matrix", [] { DenseMatrix_ReplaceCol(nullptr, 1, dv({1})); },
     "DenseMatrix: Replace: tried to replace a NULL matrix.\n"},
    {"replace col null col", [] { DenseMatrix_ReplaceCol(m23(), 1, nullptr); },
     "DenseMatrix: Replace: tried to replace with NULL col.\n"},
    {"replace col 4", [] { DenseMatrix_ReplaceCol(m23(), 4, dv({1, 2})); },
     "DenseMatrix: Replace: incorrect col number.\n"},
    {"replace col length", [] { DenseMatrix_ReplaceCol(m23(), 1, dv({1, 2, 3})); },
     "DenseMatrix: Replace: col not correct size.\n"},
    {"replace element null", [] { DenseMatrix_ReplaceElement(nullptr, 1, 1, 0.0); },
     "DenseMatrix: Replace: tried to replace with NULL matrix.\n"},
    {"replace element outside", [] { DenseMatrix_ReplaceElement(m23(), 3, 1, 0.0); },
     "DenseMatrix: Replace: incorrect row or col.\n"},
    {"increment null", [] { DenseMatrix_IncrementElement(nullptr, 1, 1); },
     "DenseMatrix: Increment: tried to increment with NULL matrix.\n"},
    {"increment outside", [] { DenseMatrix_IncrementElement(m23(), 1, 4); },
     "DenseMatrix: Increment: incorrect row or col.\n"},
    {"decrement null, says increment", [] { DenseMatrix_DecrementElement(nullptr, 1, 1); },
     "DenseMatrix: Decrement: tried to increment with NULL matrix.\n"},
    {"decrement outside", [] { DenseMatrix_DecrementElement(m23(), 0, 1); },
     "DenseMatrix: Decrement: incorrect row or col.\n"},
    {"add element null, says sub", [] { DenseMatrix_AddElement(nullptr, 1, 1, 1.0); },
     "DenseMatrix: AddElement: tried to sub element with NULL matrix.\n"},
    {"add element outside", [] { DenseMatrix_AddElement(m23(), 1, 0, 1.0); },
     "DenseMatrix: AddElement: incorrect row or col.\n"},
    {"sub element null", [] { DenseMatrix_SubElement(nullptr, 1, 1, 1.0); },
     "DenseMatrix: SubElement: tried to sub element with NULL matrix.\n"},
    {"sub element outside", [] { DenseMatrix_SubElement(m23(), 3, 3, 1.0); },
     "DenseMatrix: SubElement: incorrect row or col.\n"},
    {"value null", [] { DenseMatrix_Value(nullptr, 1, 1); },
     "DenseMatrix: Value: tried to find value in a NULL matrix.\n"},
    {"value (0, 0): column first", [] { DenseMatrix_Value(m23(), 0, 0); },
     "DenseMatrix: Value: invalid column.\n"},
    {"value column 4", [] { DenseMatrix_Value(m23(), 1, 4); }, "DenseMatrix: Value: invalid column.\n"},
    {"value row 3", [] { DenseMatrix_Value(m23(), 3, 1); }, "DenseMatrix: Value: invalid row.\n"},
    {"row null matrix", [] { DenseMatrix_Row(dv({}, 3), nullptr, 1, nullptr); },
     "DenseMatrix: Row: tried to get row of NULL matrix.\n"},
    {"row 3", [] { DenseMatrix_Row(dv({}, 3), m23(), 3, nullptr); },
     "DenseMatrix: Row: tried to get invalid row.\n"},
    {"row into null", [] { DenseMatrix_Row(nullptr, m23(), 1, nullptr); },
     "DenseMatrix: Row: tried to store row in NULL DenseVector.\n"},
    {"row with a valid mask", [] { DenseMatrix_Row(dv({}, 3), m23(), 1, iv({1, 2, 3})); },
     "DenseMatrix: Row: partial row not implemented yet.\n"},
    {"row dest too small", [] { DenseMatrix_Row(dv({}, 2), m23(), 1, nullptr); },
     "DenseMatrix: Row: dest too small.\n"},
    {"col null matrix", [] { DenseMatrix_Col(dv({}, 3), nullptr, 1, nullptr); },
     "DenseMatrix: Col: tried to get col of NULL matrix.\n"},
    {"col 0", [] { DenseMatrix_Col(dv({}, 3), m23(), 0, nullptr); },
     "DenseMatrix: Col: tried to get invalid col.\n"},
    {"col into null", [] { DenseMatrix_Col(nullptr, m23(), 1, nullptr); },
     "DenseMatrix: Col: tried to store col in NULL DenseVector.\n"},
    {"col with a valid mask", [] { DenseMatrix_Col(dv({}, 3), m23(), 1, iv({1, 2})); },
     "DenseMatrix: Col: partial col not implemented yet.\n"},
    {"col dest too small", [] { DenseMatrix_Col(dv({}, 1), m23(), 1, nullptr); },
     "DenseMatrix: Col: dest too small.\n"},

    // scaling and perturbation
    {"row scale null matrix", [] { DenseMatrix_RowScale(nullptr, dv({1})); },
     "DenseMatrix: Scale: tried to scale NULL matrix.\n"},
    {"row scale null vector", [] { DenseMatrix_RowScale(m23(), nullptr); },
     "DenseMatrix: Scale: tried to scale by NULL scaling DenseVector.\n"},
    {"row scale by cols", [] { DenseMatrix_RowScale(m23(), dv({1, 1, 1})); },
     "DenseMatrix: Scale: incorrect sizes.\n"},
    {"col scale null matrix", [] { DenseMatrix_ColScale(nullptr, dv({1})); },
     "DenseMatrix: Scale: tried to scale NULL matrix.\n"},
    {"col scale by rows", [] { DenseMatrix_ColScale(m23(), dv({1, 1})); },
     "DenseMatrix: Scale: incorrect sizes.\n"},
    {"unrow scale null vector", [] { DenseMatrix_UnrowScale(m23(), nullptr); },
     "DenseMatrix: Scale: tried to scale by NULL scaling DenseVector.\n"},
    {"unrow scale by cols", [] { DenseMatrix_UnrowScale(m23(), dv({1, 1, 1})); },
     "DenseMatrix: Scale: incorrect sizes.\n"},
    {"uncol scale null matrix", [] { DenseMatrix_UncolScale(nullptr, dv({1})); },
     "DenseMatrix: Scale: tried to scale NULL matrix.\n"},
    {"uncol scale by rows", [] { DenseMatrix_UncolScale(m23(), dv({1, 1})); },
     "DenseMatrix: Scale: incorrect sizes.\n"},
    {"perturb null matrix", [] { DenseMatrix_PerturbDiagonal(nullptr, dv({1})); },
     "DenseMatrix: Perturb: tried to perturb a NULL matrix.\n"},
    {"perturb null vector", [] { DenseMatrix_PerturbDiagonal(m23(), nullptr); },
     "DenseMatrix: Perturb: tried to perturb by a NULL DenseVector.\n"},
    {"perturb by cols", [] { DenseMatrix_PerturbDiagonal(m23(), dv({1, 1, 1})); },
     "DenseMatrix: Perturb: incorrect sizes.\n"},
    // A 3 by 1 matrix has one diagonal entry: three would run past its
    // storage (the block is 3 doubles).
    {"perturb a tall matrix", [] { DenseMatrix_PerturbDiagonal(build(3, 1, {1, 2, 3}), dv({1, 1, 1})); },
     "DenseMatrix: Perturb: incorrect sizes.\n"},
    {"unperturb null matrix", [] { DenseMatrix_UnperturbDiagonal(nullptr, dv({1})); },
     "DenseMatrix: Perturb: tried to perturb a NULL matrix.\n"},
    {"unperturb null vector", [] { DenseMatrix_UnperturbDiagonal(m23(), nullptr); },
     "DenseMatrix: Perturb: tried to perturb by a NULL DenseVector.\n"},
    {"unperturb a tall matrix",
     [] { DenseMatrix_UnperturbDiagonal(build(3, 2, {1, 2, 3, 4, 5, 6}), dv({1, 1, 1})); },
     "DenseMatrix: Perturb: incorrect sizes.\n"},

    // products
    {"axpy null matrix", [] { DenseMatrix_Axpy(nullptr, nullptr, nullptr, nullptr); },
     "DenseMatrix: Axpy: tried to multiply a NULL matrix.\n"},
    {"axpy null x", [] { DenseMatrix_Axpy(nullptr, m23(), nullptr, nullptr); },
     "DenseMatrix: Axpy: tried to multiply a matrix by a NULL DenseVector.\n"},
    {"axpy x length", [] { DenseMatrix_Axpy(nullptr, m23(), dv({1, 2}), nullptr); },
     "DenseMatrix: Axpy: tried to multiply with incorrect sizes.\n"},
    {"axpy null z", [] { DenseMatrix_Axpy(nullptr, m23(), dv({1, 2, 3}), nullptr); },
     "DenseMatrix: Axpy: tried to store multiply result in a NULL DenseVector.\n"},
    {"axpy z is x",
     [] {
       // x has the 3 elements the columns require, and as a destination it has room for the 2
       // results, so sharing the vector is the one thing left to refuse. Sharing y with the
       // destination is allowed.
       DenseVector *x = dv({1, 2, 3});
       DenseMatrix_Axpy(x, m23(), x, nullptr);
     },
     "DenseMatrix: Axpy: tried to have same dest and x.\n"},
    {"axpy z too small", [] { DenseMatrix_Axpy(dv({}, 1), m23(), dv({1, 2, 3}), dv({1, 2, 3})); },
     "Not enough space to store multiply result.\n"},
    {"axpy y length", [] { DenseMatrix_Axpy(dv({}, 2), m23(), dv({1, 2, 3}), dv({1, 2, 3})); },
     "DenseMatrix: Axpy: tried to add a DenseVector of an incorrect size.\n"},
    {"axmy null matrix, named Axpy", [] { DenseMatrix_Axmy(nullptr, nullptr, nullptr, nullptr); },
     "DenseMatrix: Axpy: tried to multiply a NULL matrix.\n"},
    {"axmy z is x",
     [] {
       // The same setup for Axmy, which reports this under the name Axpy.
       DenseVector *x = dv({1, 2, 3});
       DenseMatrix_Axmy(x, m23(), x, nullptr);
     },
     "DenseMatrix: Axpy: tried to have same dest and x.\n"},
    {"axmy z too small", [] { DenseMatrix_Axmy(dv({}, 1), m23(), dv({1, 2, 3}), nullptr); },
     "Not enough space to store multiply result.\n"},
    {"axmy y length", [] { DenseMatrix_Axmy(dv({}, 2), m23(), dv({1, 2, 3}), dv({1})); },
     "DenseMatrix: Axpy: tried to add a DenseVector of an incorrect size.\n"},

    // transpose and display
    {"transpose null source", [] { DenseMatrix_Transpose(nullptr, nullptr); },
     "DenseMatrix: Transpose: source null.\n"},
    {"transpose null dest", [] { DenseMatrix_Transpose(nullptr, m23()); },
     "DenseMatrix: Transpose: dest null.\n"},
    {"transpose dest too few rows", [] { DenseMatrix_Transpose(DenseMatrix_Create(2, 2), m23()); },
     "DenseMatrix: Transpose: dest too small.\n"},
    {"transpose dest too few cols", [] { DenseMatrix_Transpose(DenseMatrix_Create(3, 1), m23()); },
     "DenseMatrix: Transpose: dest too small.\n"},
    {"transpose in place",
     [] {
       // A square matrix is large enough to hold its own transpose, so the refusal cannot be put
       // down to a destination that is too small.
       DenseMatrix *M = build(2, 2, {1, 2, 3, 4});
       DenseMatrix_Transpose(M, M);
     },
     "DenseMatrix: Transpose: in place transpose not implemented.\n"},
    {"display null", [] { DenseMatrix_DisplayDense(nullptr); },
     "DenseMatrix: Display: tried to display NULL matrix.\n"},

    // operations not available, whatever their arguments
    {"add", [] { DenseMatrix_Add(m23(), m23(), m23()); }, "DenseMatrix: Add: add not implemented yet.\n"},
    {"sub", [] { DenseMatrix_Sub(nullptr, nullptr, nullptr); },
     "DenseMatrix: Sub: sub not implemented yet.\n"},
    {"mul", [] { DenseMatrix_Mul(m23(), m23(), m23()); }, "DenseMatrix: Mul: mul not implemented yet.\n"},
    {"smul", [] { DenseMatrix_SMul(nullptr, m23(), 2.0); },
     "DenseMatrix: SMul: scalar mul not implemented yet.\n"},
    {"augment matrix", [] { DenseMatrix_AugmentDenseMatrix(m23(), m23()); },
     "DenseMatrix: Augment: augment matrix not implemented yet.\n"},
    {"display sparse", [] { DenseMatrix_DisplaySparse(m23()); },
     "DenseMatrix: DisplaySparse: Not implemented yet.\n"},
    {"one norm", [] { DenseMatrix_OneNorm(m23()); },
     "DenseMatrix: OneNorm: one norm not implemented yet.\n"},
    {"two norm", [] { DenseMatrix_TwoNorm(nullptr); },
     "DenseMatrix: TwoNorm: two norm not implemented yet.\n"},
    {"inf norm", [] { DenseMatrix_InfNorm(m23()); },
     "DenseMatrix: InfNorm: inf norm not implemented yet.\n"},
};

// Needs no fixture, since each case builds what it uses. The suite name ends in DeathTest, which
// makes the test framework run it before suites without that ending.
TEST(DenseMatrixDeathTest, EverySentence) {
  for (const SentenceCase &c : kSentences) {
    SCOPED_TRACE(c.name);
    // The call to run sits inside the macro because the reported error ends the process that makes
    // it. The trace above names the case, which the shared line number could not do.
    EXPECT_ZARN_SENTENCE(c.run(), c.sentence);
  }
}

}  // namespace
