// SparseMatrix record, sizes, single-entry and line reads, and the clone.
#include <string>

#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

class SparseMatrixTest : public zarn_test::ZarnTest {};

// Counts Warning calls through the host's warning hook.
class WarningCounter {
 public:
  // The hook finds its counter through the `this` stored in the record. What is registered is the
  // address of a member, so a counter has to stay in one place while it is active; a copy or a
  // move would leave the hook pointing at the old object.
  WarningCounter() : record_{this, nullptr, &WarningCounter::hook} { Error_SetInterface(&record_); }
  ~WarningCounter() { Error_Default(); }
  int count() const { return count_; }
  const std::string &last() const { return last_; }

 private:
  // Static, because the record holds a plain function pointer and the object has to come back
  // through `data`. The message is copied into a string, so `last()` stays readable after the
  // warning call has returned.
  static void hook(void *data, const char *message) {
    auto *self = static_cast<WarningCounter *>(data);
    ++self->count_;
    self->last_ = message;
  }
  Error_Interface record_;
  int count_ = 0;
  std::string last_;
};

// Zero capacities become 1 while the sizes stay 0, so capacity and size have to be checked
// separately. The underlying vectors get one slot as well.
TEST_F(SparseMatrixTest, CreateRaisesCapacitiesToOne) {
  SM A(SparseMatrix_Create(0, 0, 0));
  EXPECT_EQ(SparseMatrix_GetMaxRows(A), 1);
  EXPECT_EQ(SparseMatrix_GetMaxCols(A), 1);
  EXPECT_EQ(SparseMatrix_GetMaxNNZ(A), 1);
  EXPECT_EQ(SparseMatrix_GetRows(A), 0);
  EXPECT_EQ(SparseMatrix_GetCols(A), 0);
  EXPECT_EQ(SparseMatrix_GetNNZ(A), 0);
  EXPECT_EQ(SparseMatrix_GetFlags(A), 0);
  EXPECT_EQ(IDenseVector_GetMaxElements_(SparseMatrix_ColArray(A)), 1);
  EXPECT_EQ(DenseVector_GetMaxElements_(SparseMatrix_DataArray(A)), 1);
}

TEST_F(SparseMatrixTest, SizeOnlyGrowsAndKeepsSizes) {
  SM A(SparseMatrix_Create(4, 3, 5));
  // Sizes 2, 3, 4 and flags 5 are set before any resizing, so the last four checks can show that
  // growth left them alone.
  SparseMatrix_SetSize(A, 2, 3, 4);
  SparseMatrix_SetFlags(A, 5);
  IDenseVector *col = SparseMatrix_ColArray(A);
  // Every request here is at or below the current capacity (1, 2, 0 against 4, 3, 5), so nothing
  // may shrink.
  SparseMatrix_Size(A, 1, 2, 0);
  EXPECT_EQ(A->max_rows, 4);
  EXPECT_EQ(A->max_cols, 3);
  EXPECT_EQ(A->max_nnz, 5);
  SparseMatrix_Size(A, 6, 10, 8);
  EXPECT_EQ(A->max_rows, 6);
  EXPECT_EQ(A->max_cols, 10);
  EXPECT_EQ(A->max_nnz, 8);
  // The length array follows the column capacity (10), while the row array follows the entry
  // capacity (8).
  EXPECT_EQ(IDenseVector_GetMaxElements_(SparseMatrix_LenArray(A)), 10);
  EXPECT_EQ(IDenseVector_GetMaxElements_(SparseMatrix_RowArray(A)), 8);
  EXPECT_EQ(SparseMatrix_ColArray(A), col) << "the record keeps its own vectors";
  EXPECT_EQ(A->rows, 2);
  EXPECT_EQ(A->cols, 3);
  EXPECT_EQ(A->nnz, 4);
  EXPECT_EQ(A->flags, 5);
}

TEST_F(SparseMatrixTest, SettersFollowWithVectorLengths) {
  SM A(SparseMatrix_Create(3, 4, 6));
  SparseMatrix_SetCols(A, 4);
  SparseMatrix_SetNNZ(A, 6);
  SparseMatrix_SetRows(A, 3);
  EXPECT_EQ(A->rows, 3);
  expect_lengths(A);
  // Shrinking, down to zero entries, has to shorten the vectors too, not only the recorded sizes.
  SparseMatrix_SetSize(A, 2, 1, 0);
  EXPECT_EQ(A->rows, 2);
  expect_lengths(A);
}

TEST_F(SparseMatrixTest, ReferenceKeepsTheMatrixAlive) {
  // A raw pointer instead of the `SM` holder, because the test balances the references by hand:
  // create and reference make two, and each of the two destroys gives one back.
  SparseMatrix *A = SparseMatrix_Create(2, 2, 2);
  EXPECT_EQ(SparseMatrix_Reference(A), A);
  SparseMatrix_Destroy(A);
  SparseMatrix_PIdentity(A, 2);  // still usable
  EXPECT_EQ(SparseMatrix_Value(A, 2, 2), 1.0);
  SparseMatrix_Destroy(A);
}

// Gaps between columns and a repeated row in column 1.
SM reads_fixture() {
  return make(3, {{{2, 5.0}, {2, 7.0}}, {{1, 1.0}}, {{3, 2.0}, {1, 4.0}}}, lay(2));
}

TEST_F(SparseMatrixTest, ValueTakesTheFirstStoredEntry) {
  SM A = reads_fixture();
  // Row 2 is stored twice in column 1, as 5.0 and then 7.0; the lookup gives the earlier one. A
  // position with no entry, such as (3, 2), reads as zero.
  EXPECT_EQ(SparseMatrix_Value(A, 2, 1), 5.0);
  EXPECT_EQ(SparseMatrix_Value(A, 3, 2), 0.0);
  EXPECT_EQ(SparseMatrix_Value(A, 1, 3), 4.0);
  EXPECT_EQ(SparseMatrix_Value(A, 3, 3), 2.0);
}

TEST_F(SparseMatrixTest, GetRowWholeAndThroughMask) {
  SM A = reads_fixture();
  DV d(DenseVector_Create(3));
  SparseMatrix_GetRow(d, A, 2, nullptr);
  EXPECT_EQ(values(d), (std::vector<double>{5.0, 0.0, 0.0}));
  SparseMatrix_GetRow(d, A, 1, nullptr);
  EXPECT_EQ(values(d), (std::vector<double>{0.0, 1.0, 4.0}));
  // The mask gives each column its position in the result, with 0 dropping it. Row 1 is {0, 1, 4}:
  // column 1 goes, column 2 moves to position 2 and column 3 to position 1, giving {4, 1}. The
  // result is only as long as the number of columns kept.
  IV mask = ivec({0, 2, 1});
  SparseMatrix_GetRow(d, A, 1, mask);
  EXPECT_EQ(values(d), (std::vector<double>{4.0, 1.0}));
}

// Each entry is written to its row as it is met, so for the repeated row 2 the 7.0 overwrites the
// 5.0. This is the opposite of the single-entry and row reads, which give 5.0.
TEST_F(SparseMatrixTest, GetColWritesInStorageOrder) {
  SM A = reads_fixture();
  DV d(DenseVector_Create(3));
  SparseMatrix_GetCol(d, A, 1, nullptr);
  EXPECT_EQ(values(d), (std::vector<double>{0.0, 7.0, 0.0})) << "the last repeated entry wins";
  IV mask = ivec({1, 0, 2});
  SparseMatrix_GetCol(d, A, 3, mask);
  EXPECT_EQ(values(d), (std::vector<double>{4.0, 2.0}));
}

TEST_F(SparseMatrixTest, GetDiagonalOfAWideMatrix) {
  // Two rows and three columns, so the diagonal has two elements and column 3 is never part of it.
  // Column 2 holds only (1, 2), which leaves its diagonal element at zero.
  SM A = make(2, {{{1, 3.0}}, {{1, 9.0}}, {{2, 8.0}}});
  DV d(DenseVector_Create(2));
  SparseMatrix_GetDiagonal(d, A);
  EXPECT_EQ(values(d), (std::vector<double>{3.0, 0.0}));
}

// ---- Full clone -------------------------------------------------------------

struct FullCloneCase {
  const char *name;
  int rows;
  std::vector<Column> src;
  Layout layout;
  int add_diagonal;
  std::vector<Column> expect;
  // One-based position of each column's first entry. In a packed result an empty column starts
  // where the next entry would go, so three empty columns all start at 1.
  std::vector<int> expect_starts;
  // In this table the result has 5 when a diagonal was asked for and 4 otherwise, whatever flags
  // the source carried.
  int expect_flags;
};

const FullCloneCase kFullClone[] = {
    {"diagonal appended after the column's entries", 3,
     {{{2, 1.0}}, {{1, 2.0}, {3, 3.0}}}, lay(1), 1,
     {{{2, 1.0}, {1, 0.0}}, {{1, 2.0}, {3, 3.0}, {2, 0.0}}}, {1, 3}, 5},
    {"stored diagonal is not repeated", 3,
     {{{1, 4.0}, {2, 1.0}}, {{3, 3.0}, {2, 2.0}}}, lay(0, 4), 1,
     {{{1, 4.0}, {2, 1.0}}, {{3, 3.0}, {2, 2.0}}}, {1, 3}, 5},
    {"gapped source is packed", 3,
     {{{2, 1.0}}, {{1, 2.0}, {3, 3.0}}}, lay(2), 0,
     {{{2, 1.0}}, {{1, 2.0}, {3, 3.0}}}, {1, 2}, 4},
    {"diagonal flag trusted: packed without additions", 3,
     {{{2, 1.0}}, {{1, 2.0}}}, lay(1, 1), 1,
     {{{2, 1.0}}, {{1, 2.0}}}, {1, 2}, 5},
    {"no entries, with diagonal", 3, {{}, {}, {}}, {}, 1,
     {{{1, 0.0}}, {{2, 0.0}}, {{3, 0.0}}}, {1, 2, 3}, 5},
    {"no entries, without diagonal", 3, {{}, {}, {}}, {}, 0, {{}, {}, {}}, {1, 1, 1}, 4},
    {"no entries, wide, with diagonal", 2, {{}, {}, {}}, lay(0, 1), 1,
     {{{1, 0.0}}, {{2, 0.0}}, {}}, {1, 2, 3}, 5},
    {"wide source gets diagonal only up to the rows", 1,
     {{}, {{1, 6.0}}}, {}, 1, {{{1, 0.0}}, {{1, 6.0}}}, {1, 2}, 5},
};

TEST_F(SparseMatrixTest, FullCloneCases) {
  for (const auto &c : kFullClone) {
    SCOPED_TRACE(c.name);
    SM src = make(c.rows, c.src, c.layout);
    // Larger than any case needs, so capacity plays no part here; the tight fits have their own
    // tests.
    SM dest(SparseMatrix_Create(5, 5, 10));
    SparseMatrix_Clone(dest, src, nullptr, nullptr, c.add_diagonal);
    EXPECT_EQ(columns(dest), c.expect);
    EXPECT_EQ(starts(dest), c.expect_starts);
    EXPECT_EQ(dest->flags, c.expect_flags);
    EXPECT_EQ(dest->rows, c.rows);
    // A packed result has no gaps, so its entry count must equal the sum of the column lengths.
    int stored = 0;
    for (const Column &col : c.expect) stored += static_cast<int>(col.size());
    EXPECT_EQ(dest->nnz, stored);
    expect_lengths(dest);
  }
}

// A compact source keeps its layout (here the column blocks in reverse
// order) and flags: its vectors are copied as they stand.
TEST_F(SparseMatrixTest, CompactSourceWithDiagonalCopiedAsStored) {
  SM src(SparseMatrix_Create(2, 2, 2));
  // Starts are one-based while the C arrays are zero-based. Column 1 starts at position 2, which
  // is index 1, and so holds row 1 with 1.0; column 2 starts at position 1 and holds row 2 with
  // 4.0.
  int col[] = {2, 1}, row[] = {2, 1};
  double val[] = {4.0, 1.0};
  for (int k = 0; k < 2; ++k) {
    src->col->array[k] = col[k];
    src->len->array[k] = 1;
    src->row->array[k] = row[k];
    src->data->array[k] = val[k];
  }
  SparseMatrix_SetSize(src, 2, 2, 2);
  SparseMatrix_SetFlags(src, 5);
  SM dest(SparseMatrix_Create(2, 2, 2));
  SparseMatrix_Clone(dest, src, nullptr, nullptr, 1);
  // Repacking in column order would have given {1, 2}, so {2, 1} shows that the storage was not
  // rearranged.
  EXPECT_EQ(starts(dest), (std::vector<int>{2, 1}));
  EXPECT_EQ(columns(dest), (std::vector<Column>{{{1, 1.0}}, {{2, 4.0}}}));
  EXPECT_EQ(dest->flags, 5);
  expect_lengths(dest);
}

// The room for each appended diagonal entry counts that entry: with
// capacity for the copied entries and all appended ones the clone fits
// exactly (one less is refused, see the error table).
TEST_F(SparseMatrixTest, FullCloneDiagonalFillsCapacityExactly) {
  SM src = make(3, {{{2, 1.0}}, {}, {}}, lay(1));
  // One stored entry off the diagonal plus three appended diagonal entries need exactly 4 places.
  SM dest(SparseMatrix_Create(3, 3, 4));
  SparseMatrix_Clone(dest, src, nullptr, nullptr, 1);
  EXPECT_EQ(dest->nnz, 4);
  EXPECT_EQ(columns(dest),
            (std::vector<Column>{{{2, 1.0}, {1, 0.0}}, {{2, 0.0}}, {{3, 0.0}}}));
}

// A source whose count covers its extent, gaps included (as a host
// returns it): the room needed is that of the entries copied.
TEST_F(SparseMatrixTest, FullCloneOfGappedSourceNeedsRoomForItsEntriesOnly) {
  // Both diagonal entries are already stored, so asking for the diagonal adds nothing and 3 places
  // are enough either way.
  for (int add_diagonal : {0, 1}) {
    SCOPED_TRACE(add_diagonal);
    SM src = make(2, {{{1, 1.0}, {2, 2.0}}, {{2, 3.0}}}, lay(3));
    SparseMatrix_SetSize(src, 2, 2, 8);  // positions 1..8, 3 entries
    SM dest(SparseMatrix_Create(2, 2, 3));
    SparseMatrix_Clone(dest, src, nullptr, nullptr, add_diagonal);
    EXPECT_EQ(columns(dest), (std::vector<Column>{{{1, 1.0}, {2, 2.0}}, {{2, 3.0}}}));
    EXPECT_EQ(dest->nnz, 3);
  }
}

TEST_F(SparseMatrixTest, FullCloneOntoItselfDoesNothing) {
  SM A = make(2, {{{2, 1.0}}, {{1, 2.0}}}, lay(1));
  SparseMatrix_Clone(A, A, nullptr, nullptr, 0);
  // A real copy would have closed the gap to {1, 2} and changed the flags, so the old starts and
  // flags 0 show that nothing ran.
  EXPECT_EQ(starts(A), (std::vector<int>{1, 3}));
  EXPECT_EQ(A->flags, 0);
}

// ---- Partial clone ------------------------------------------------------------

// 3 by 3 with a(i, j) = 10 i + j.
SM full3() {
  std::vector<Column> cols(3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) cols[j - 1].push_back({i, 10.0 * i + j});
  return make(3, cols);
}

TEST_F(SparseMatrixTest, PartialCloneSwapsKeptRowsAndColumns) {
  SM src = full3();
  // Old 1 becomes new 2, old 2 is dropped and old 3 becomes new 1, for rows and columns alike. So
  // a(1, 3) = 13 lands at (2, 1) and a(3, 3) = 33 at (1, 1). Entries keep their stored order
  // within a column, which leaves the rows unsorted.
  IV mask = ivec({2, 0, 1});
  SM dest(SparseMatrix_Create(3, 3, 9));
  SparseMatrix_Clone(dest, src, mask, mask, 0);
  EXPECT_EQ(dest->rows, 2);
  EXPECT_EQ(dest->cols, 2);
  EXPECT_EQ(columns(dest),
            (std::vector<Column>{{{2, 13.0}, {1, 33.0}}, {{2, 11.0}, {1, 31.0}}}));
  EXPECT_EQ(starts(dest), (std::vector<int>{3, 1})) << "old column 1 is stored first";
  EXPECT_EQ(dest->flags, 4);
  expect_lengths(dest);
}

TEST_F(SparseMatrixTest, PartialCloneAddsDiagonalInNewNumbers) {
  // Old (3, 3) becomes new (2, 2); old (1, 3) lands off the new diagonal.
  SM src = make(3, {{{2, 1.0}}, {{2, 2.0}}, {{1, 3.0}, {3, 4.0}}}, lay(1));
  // Old column 1 held only row 2, which is dropped, so it ends up empty and receives the zero at
  // (1, 1). New column 2 already stores its diagonal, so 3 entries result, not 4.
  IV mask = ivec({1, 0, 2});
  SM dest(SparseMatrix_Create(2, 2, 4));
  SparseMatrix_Clone(dest, src, mask, mask, 1);
  EXPECT_EQ(columns(dest),
            (std::vector<Column>{{{1, 0.0}}, {{1, 3.0}, {2, 4.0}}}));
  EXPECT_EQ(dest->flags, 5);
  EXPECT_EQ(dest->nnz, 3);
}

TEST_F(SparseMatrixTest, PartialCloneFillsCapacityExactly) {
  SM src = full3();
  // Keeps two of the three rows in every column, so 6 of the 9 source entries survive and fill the
  // capacity.
  IV rows = ivec({1, 2, 0});
  SM dest(SparseMatrix_Create(3, 3, 6));
  SparseMatrix_Clone(dest, src, rows, nullptr, 0);
  EXPECT_EQ(dest->nnz, 6);
  EXPECT_EQ(dest->rows, 2);
  EXPECT_EQ(dense(dest),
            (Dense{{11.0, 12.0, 13.0}, {21.0, 22.0, 23.0}}));
}

struct WarningCase {
  const char *name;
  std::vector<int> row_mask, col_mask;  // empty: no mask
  int add_diagonal;
  // Either 0 or 1, however many columns end up empty. With mask {1, 1, 0}, old columns 1 and 2
  // both claim new column 1 and the empty one, coming later, wins. Two nonzero mask entries still
  // make two columns, so new column 2 exists with nothing in it.
  int warnings;
  std::vector<Column> expect;
};

// Source: column 2 empty, column 3 holds row 3 only.
const WarningCase kWarning[] = {
    {"kept empty column", {}, {1, 2, 3}, 0, 1, {{{1, 1.0}, {2, 2.0}}, {}, {{3, 3.0}}}},
    {"row mask alone never warns", {1, 2, 0}, {}, 0, 0, {{{1, 1.0}, {2, 2.0}}, {}, {}}},
    {"rows dropped empty a kept column", {1, 2, 0}, {1, 0, 2}, 0, 1, {{{1, 1.0}, {2, 2.0}}, {}}},
    {"two empty columns, one warning", {1, 2, 0}, {1, 2, 3}, 0, 1,
     {{{1, 1.0}, {2, 2.0}}, {}, {}}},
    {"added diagonal fills every kept column", {}, {1, 2, 3}, 1, 0,
     {{{1, 1.0}, {2, 2.0}}, {{2, 0.0}}, {{3, 3.0}}}},
    {"columns beyond the smaller dimension may stay empty", {1, 0, 0}, {1, 2, 3}, 1, 1,
     {{{1, 1.0}}, {}, {}}},
    {"repeated mask entry leaves a column unreached", {}, {1, 1, 0}, 0, 1, {{}, {}}},
};

TEST_F(SparseMatrixTest, PartialCloneWarnsOncePerCloneForEmptyColumns) {
  for (const auto &c : kWarning) {
    SCOPED_TRACE(c.name);
    SM src = make(3, {{{1, 1.0}, {2, 2.0}}, {}, {{3, 3.0}}}, lay(1));
    IV rmask = c.row_mask.empty() ? IV() : ivec(c.row_mask);
    IV cmask = c.col_mask.empty() ? IV() : ivec(c.col_mask);
    SM dest(SparseMatrix_Create(3, 3, 6));
    // Created after the source and the masks, so only warnings from the clone are counted. It is
    // destroyed at the end of each pass, so every case starts from zero.
    WarningCounter warnings;
    SparseMatrix_Clone(dest, src, rmask, cmask, c.add_diagonal);
    EXPECT_EQ(warnings.count(), c.warnings);
    if (c.warnings > 0) {
      EXPECT_THAT(warnings.last(),
                  ::testing::ContainsRegex(zarn_test::site_re(
                      "SparseMatrix", "ClonePartial", "empty columns in partial clone")));
    }
    EXPECT_EQ(columns(dest), c.expect);
    expect_lengths(dest);
  }
}

TEST_F(SparseMatrixTest, PartialCloneOfEmptySourceGivesEmptyResultQuietly) {
  SM src = make(3, {{}, {}, {}});
  IV mask = ivec({0, 1, 2});
  SM dest(SparseMatrix_Create(3, 3, 3));
  WarningCounter warnings;
  SparseMatrix_Clone(dest, src, mask, mask, 1);
  EXPECT_EQ(warnings.count(), 0);
  EXPECT_EQ(columns(dest), (std::vector<Column>{{{1, 0.0}}, {{2, 0.0}}}));
  EXPECT_EQ(dest->flags, 5);
  // Reuses the destination that holds the previous result. Its two diagonal entries must
  // disappear, and the flags must fall from 5 to 4. Without a row mask all 3 rows are kept.
  SparseMatrix_Clone(dest, src, nullptr, mask, 0);
  EXPECT_EQ(dest->rows, 3);
  EXPECT_EQ(starts(dest), (std::vector<int>{1, 1}));
  EXPECT_EQ(dest->flags, 4);
}

}  // namespace
