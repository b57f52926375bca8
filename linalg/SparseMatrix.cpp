// SparseMatrix: the record, its growth and sizes, the single-entry and
// single-line reads, and the clone, whole or through masks over the rows and
// columns (how problem records move a Jacobian between their two views).
//
// The clone has one loop per case so that its copy loops test nothing but
// the diagonal: a compact source is copied vector by vector, a gapped one is
// packed column by column, and each combination of masks and added diagonal
// has its own instance of the masked walk.
#include <algorithm>

#include "linalg/sparse_impl.hpp"
#include "zarn/Error.h"

using zarn::Site;
using zarn::sparse_site;

namespace {

// With this flag a matrix claims a stored entry at (j, j) for each column j up to min(rows, cols).
// clone_full relies on the claim: it skips the search for missing diagonal entries when src
// carries it.
constexpr int kFullDiagonal = SPARSEMATRIX_FULL_DIAGONAL;
// Stored entries fill positions 1..nnz without holes. When the flag is absent, nnz may also count
// unused positions, so the column lengths have to be summed to learn how much is really stored.
constexpr int kCompact = SPARSEMATRIX_COMPACT;

// Number of positive entries of a mask; an entry above that number is
// refused. Two counting passes, once per mask.
int mask_positives(const Site &site, const IDenseVector *mask) {
  // A mask maps each old index to a new 1-based one, and zero or less drops it. {2, 0, 1} has two
  // positives and passes, giving old 1 -> new 2 and old 3 -> new 1; {3, 0, 1} also has two
  // positives, but 3 exceeds them and is refused.
  const int n = mask->elements;
  const int *m = mask->array;
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (m[i] > 0) ++count;
  // The bound needs the final count, hence a second pass: in {2, 1} the first entry is already 2
  // while only one positive has been seen. Callers index arrays with m[i] - 1, so this bound keeps
  // those writes within the new size.
  for (int i = 0; i < n; ++i) ZARN_CHECK(m[i] <= count, "invalid mask element");
  return count;
}

// The line is a parameter so that __LINE__ is taken where the warning is raised and not in this
// helper.
void warn(const Site &s, int line, const char *msg) {
  Warning("%s: %s (%d): %s\n", s.module, s.op, line, msg);
}

// Constant-time test of the sizes alone. Column starts, lengths and row numbers are not looked at,
// so their being in range is a precondition of the clones. The row and data vectors may be longer
// than nnz but must agree with each other.
void check_structure(const SparseMatrix *A) {
  const Site site = sparse_site("CHECK_STRUC");
  ZARN_CHECK(A->rows >= 0 && A->cols >= 0 && A->nnz >= 0, "invalid argument");
  ZARN_CHECK(A->col->elements == A->cols && A->len->elements == A->cols, "invalid argument");
  ZARN_CHECK(A->row->elements >= A->nnz && A->data->elements == A->row->elements,
             "invalid argument");
}

// dest := rows by cols without entries, or with the diagonal zeros of the
// first min(rows, cols) columns; dest's column capacity is checked.
void clone_empty(const Site &site, SparseMatrix *dest, int rows, int cols, bool add_diagonal) {
  // Even an entryless source can need storage: 3 by 5 with the diagonal added takes three entries,
  // so the capacity is tested before dest's pattern is written.
  const int m = add_diagonal ? std::min(rows, cols) : 0;
  ZARN_CHECK(m <= dest->max_nnz, "dest too small");
  zarn::diagonal_pattern(dest, rows, cols, m);
  dest->flags = add_diagonal ? kFullDiagonal | kCompact : kCompact;
}

// Packs src column by column into dest; with kDiagonal a column j <=
// min(rows, cols) that lacks row j gets (j, 0.0) after its entries.
template <bool kDiagonal>
void clone_packed(const Site &site, SparseMatrix *dest, const SparseMatrix *src, int copied) {
  const int cols = src->cols, m = std::min(src->rows, src->cols);
  const int *scol = src->col->array, *slen = src->len->array, *srow = src->row->array;
  const double *sval = src->data->array;
  int *dcol = dest->col->array, *dlen = dest->len->array, *drow = dest->row->array;
  double *dval = dest->data->array;
  const int room = dest->max_nnz;
  // p is the zero-based next free position and also the number of entries written so far, so the
  // 1-based start of a column is p + 1. Source columns with starts {1, 5} and lengths {2, 1} come
  // out with starts {1, 3} and a final count of 3.
  int p = 0, appended = 0;
  for (int j = 0; j < cols; ++j) {
    const int start = p;
    bool has_diagonal = false;
    dcol[j] = p + 1;
    // by length, not to the next start: columns may have gaps
    for (int k = scol[j] - 1, end = k + slen[j]; k < end; ++k, ++p) {
      drow[p] = srow[k];
      dval[p] = sval[k];
      if constexpr (kDiagonal) has_diagonal |= srow[k] == j + 1;
    }
    if constexpr (kDiagonal) {
      // The value in copied covers the whole source, later columns included, so a zero is accepted
      // only if the remaining entries still fit. With room 5 and 4 source entries, the first added
      // zero passes and a second is refused, by which time dest's arrays are already partly
      // overwritten.
      if (j < m && !has_diagonal) {
        // the appended entry itself needs room beside the copied ones
        ZARN_CHECK(room >= copied + appended + 1, "dest too small");
        drow[p] = j + 1;
        dval[p] = 0.0;
        ++p;
        ++appended;
      }
    }
    dlen[j] = p - start;
  }
  zarn::set_shape(dest, src->rows, cols, p);
  // Packing drops no entry, so a full-diagonal claim of src stays true and its flags are kept;
  // compactness is added because the result has no gaps.
  dest->flags = src->flags | (kDiagonal ? kFullDiagonal | kCompact : kCompact);
}

// Entries src stores: its count when compact, else the sum of its column
// lengths (a gapped source's count covers unused positions too).
int stored_entries(const SparseMatrix *src) {
  // Columns at starts 1 and 5 with lengths 2 and 1 can go with a count of 5, although only 3
  // entries are stored.
  if (src->flags & kCompact) return src->nnz;
  const int *len = src->len->array;
  long long entries = 0;
  for (int j = 0; j < src->cols; ++j) entries += len[j];
  // The sum is clamped to the largest int; a plain conversion could turn negative and slip through
  // the caller's capacity comparison.
  return entries < 2147483647 ? static_cast<int>(entries) : 2147483647;
}

// The order of the cases matters: the diagonal case comes before the gap test because
// clone_packed<true> also closes gaps, so a gapped source without a full diagonal is handled in
// one walk.
void clone_full(SparseMatrix *dest, SparseMatrix *src, bool add_diagonal) {
  const Site site = sparse_site("CloneFull");
  const int entries = stored_entries(src);
  ZARN_CHECK(dest->max_rows >= src->rows && dest->max_cols >= src->cols &&
                 dest->max_nnz >= entries,
             "dest too small");
  // Cloning onto itself changes nothing. Adding the diagonal is refused here because a zero
  // inserted after an early column would overwrite entries of later columns before they are read.
  if (dest == src) {
    ZARN_CHECK(!add_diagonal, "cannot clone adding diagonal in place");
    return;
  }
  // The result is built from the shape alone, so src's flags are not carried over on this path.
  if (src->rows == 0 || src->cols == 0 || src->nnz == 0) {
    clone_empty(site, dest, src->rows, src->cols, add_diagonal);
  } else if (add_diagonal && !(src->flags & kFullDiagonal)) {
    clone_packed<true>(site, dest, src, entries);
  } else if (!(src->flags & kCompact)) {
    clone_packed<false>(site, dest, src, entries);
  } else {
    // The vectors go over with their positions unchanged. A gapped source must not come this way,
    // since its unused positions are left out of the entry count that the capacity test above
    // uses.
    IDenseVector_Clone(dest->col, src->col, nullptr);
    IDenseVector_Clone(dest->len, src->len, nullptr);
    IDenseVector_Clone(dest->row, src->row, nullptr);
    DenseVector_Clone(dest->data, src->data, nullptr);
    dest->rows = src->rows;
    dest->cols = src->cols;
    dest->nnz = src->nnz;
    dest->flags = src->flags;
  }
}

// Entries column j of src stores under the masks, the added diagonal
// included; only asked for when the column may not fit.
template <bool kRowMask, bool kDiagonal>
int masked_column_need(const SparseMatrix *src, const int *rmask, int j, int k, int m) {
  // Here j is the zero-based old column and k its 1-based new number. With row mask {0, 1, 2},
  // stored rows 1 and 3, k = 1 and m = 2, row 1 is dropped and row 3 becomes 2; that is one entry,
  // plus one for the missing diagonal, so the need is 2.
  const int *srow = src->row->array;
  int need = 0;
  bool has_diagonal = false;
  for (int q = src->col->array[j] - 1, end = q + src->len->array[j]; q < end; ++q) {
    int i = srow[q];
    if constexpr (kRowMask) {
      i = rmask[i - 1];
      if (i <= 0) continue;
    }
    ++need;
    has_diagonal |= i == k;
  }
  if (kDiagonal && k <= m && !has_diagonal) ++need;
  return need;
}

// The masked walk: old columns in order, each kept one stored as new column
// cmask[j] from the next free position, its kept entries in storage order
// with their new row numbers. Returns whether a new column stores nothing.
template <bool kRowMask, bool kColMask, bool kDiagonal>
bool clone_masked(const Site &site, SparseMatrix *dest, const SparseMatrix *src, const int *rmask,
                  const int *cmask, int new_rows, int new_cols) {
  // The diagonal is that of the new numbering: an entry counts as diagonal when its renumbered row
  // equals k, wherever it stood in src.
  const int m = std::min(new_rows, new_cols);
  const int *scol = src->col->array, *slen = src->len->array, *srow = src->row->array;
  const double *sval = src->data->array;
  int *dcol = dest->col->array, *dlen = dest->len->array, *drow = dest->row->array;
  double *dval = dest->data->array;
  const int room = dest->max_nnz;
  // Under a column mask the new columns are filled out of order and some may not be reached, so
  // each one first gets a valid start and length 0. Without a mask the walk writes each column
  // itself.
  if constexpr (kColMask) {
    for (int k = 0; k < new_cols; ++k) {
      dcol[k] = 1;
      dlen[k] = 0;
    }
  }
  // Storage follows the old column order, so the new starts need not ascend. With cmask {2, 1} and
  // lengths 3 and 2, new column 2 starts at position 1 and new column 1 at position 4.
  int p = 0;
  for (int j = 0; j < src->cols; ++j) {
    int k = j + 1;
    if constexpr (kColMask) {
      k = cmask[j];
      if (k <= 0) continue;
    }
    // Every entry is stored below max_nnz: a column that may not fit is
    // counted exactly first, so the copy loop carries no bound test.
    if (p + slen[j] + (kDiagonal ? 1 : 0) > room) {
      // The test above assumes that no entry is masked out. With room 10, p = 8 and a column of 4
      // it fires, but if the row mask keeps only 2 of them, the exact count gives 8 + 2 <= 10 and
      // the clone goes on.
      const int need = masked_column_need<kRowMask, kDiagonal>(src, rmask, j, k, m);
      ZARN_CHECK(p + need <= room, "dest too small");
    }
    const int start = p;
    bool has_diagonal = false;
    dcol[k - 1] = p + 1;
    for (int q = scol[j] - 1, end = q + slen[j]; q < end; ++q) {
      int i = srow[q];
      if constexpr (kRowMask) {
        i = rmask[i - 1];
        if (i <= 0) continue;
      }
      drow[p] = i;
      dval[p] = sval[q];
      ++p;
      if constexpr (kDiagonal) has_diagonal |= i == k;
    }
    if constexpr (kDiagonal) {
      if (k <= m && !has_diagonal) {
        drow[p] = k;
        dval[p] = 0.0;
        ++p;
      }
    }
    dlen[k - 1] = p - start;
  }
  zarn::set_shape(dest, new_rows, new_cols, p);
  // The flags start afresh, unlike in clone_packed: masks can drop or renumber diagonal entries,
  // so src's full-diagonal claim may no longer hold.
  dest->flags = kDiagonal ? kFullDiagonal | kCompact : kCompact;
  // Empty columns are looked for only under a column mask; a column emptied by a row mask alone is
  // not reported.
  bool empty_column = false;
  if constexpr (kColMask)
    for (int k = 0; k < new_cols; ++k) empty_column |= dlen[k] == 0;
  return empty_column;
}

// Turns the run-time choice of masks into template arguments. At least one mask is non-null on
// arrival, so the last return is the case of a row mask alone.
template <bool kDiagonal>
bool clone_masked_by(const Site &site, SparseMatrix *dest, const SparseMatrix *src,
                     const int *rmask, const int *cmask, int new_rows, int new_cols) {
  if (rmask && cmask)
    return clone_masked<true, true, kDiagonal>(site, dest, src, rmask, cmask, new_rows, new_cols);
  if (cmask)
    return clone_masked<false, true, kDiagonal>(site, dest, src, rmask, cmask, new_rows, new_cols);
  return clone_masked<true, false, kDiagonal>(site, dest, src, rmask, cmask, new_rows, new_cols);
}

void clone_partial(SparseMatrix *dest, SparseMatrix *src, IDenseVector *row_mask,
                   IDenseVector *col_mask, bool add_diagonal) {
  const Site site = sparse_site("ClonePartial");
  ZARN_CHECK(row_mask == nullptr || row_mask->elements == src->rows, "invalid argument");
  ZARN_CHECK(col_mask == nullptr || col_mask->elements == src->cols, "invalid argument");
  // Counting also validates the mask, so from here on its positive entries can serve as indices. A
  // missing mask keeps that dimension as it is.
  const int new_rows = row_mask ? mask_positives(site, row_mask) : src->rows;
  const int new_cols = col_mask ? mask_positives(site, col_mask) : src->cols;
  // Entry capacity is not tested here, because the number of entries that survive the masks is
  // known only during the walk, which tests it column by column.
  ZARN_CHECK(dest->max_rows >= new_rows && dest->max_cols >= new_cols, "dest too small");
  ZARN_CHECK(dest != src, "cannot partial clone in place");
  // A mask that is one of dest's own vectors would be overwritten while read.
  for (const IDenseVector *mask : {row_mask, col_mask})
    ZARN_CHECK(mask == nullptr || (mask != dest->col && mask != dest->len && mask != dest->row),
               "cannot partial clone in place");
  if (new_rows == 0 || new_cols == 0 || src->nnz == 0) {
    clone_empty(site, dest, new_rows, new_cols, add_diagonal);
    return;
  }
  // A null array pointer stands for "keep all" and selects the loop instance without that lookup.
  const int *rmask = row_mask ? row_mask->array : nullptr;
  const int *cmask = col_mask ? col_mask->array : nullptr;
  const bool empty_column =
      add_diagonal ? clone_masked_by<true>(site, dest, src, rmask, cmask, new_rows, new_cols)
                   : clone_masked_by<false>(site, dest, src, rmask, cmask, new_rows, new_cols);
  if (empty_column) warn(site, __LINE__, "empty columns in partial clone");
}

// Raises a capacity of zero to 1, so the member vectors are never requested with length 0.
int positive(int n) { return n > 1 ? n : 1; }

}  // namespace

extern "C" {

// Zero capacities are accepted but stored as 1, and the getters then report 1. The caller holds
// the first reference.
SparseMatrix *SparseMatrix_Create(int max_rows, int max_cols, int max_nnz) {
  const Site site = sparse_site("Create");
  ZARN_CHECK(max_rows >= 0 && max_cols >= 0 && max_nnz >= 0, "invalid argument");
  SparseMatrix *A = zarn::allocate<SparseMatrix>(1);
  A->max_rows = positive(max_rows);
  A->max_cols = positive(max_cols);
  A->max_nnz = positive(max_nnz);
  A->col = IDenseVector_Create(A->max_cols);
  A->len = IDenseVector_Create(A->max_cols);
  A->row = IDenseVector_Create(A->max_nnz);
  A->data = DenseVector_Create(A->max_nnz);
  A->rows = A->cols = A->nnz = 0;
  // No flag is set, so a new matrix claims neither a full diagonal nor compact storage until a
  // builder, a clone or SetFlags says so.
  A->flags = 0;
  A->ref_count = 1;
  return A;
}

// Gives up one reference. Only the last one releases storage, the member vectors before the
// record, because the pointers to them live in it.
void SparseMatrix_Destroy(SparseMatrix *A) {
  const Site site = sparse_site("Destroy");
  ZARN_CHECK(A != nullptr, "null argument");
  if (--A->ref_count > 0) return;
  IDenseVector_Destroy(A->col);
  IDenseVector_Destroy(A->len);
  IDenseVector_Destroy(A->row);
  DenseVector_Destroy(A->data);
  Memory_Free(A);
}

// Hands back the same record, not a copy, so changes are seen by all holders, and each call needs
// its own Destroy.
SparseMatrix *SparseMatrix_Reference(SparseMatrix *A) {
  const Site site = sparse_site("Reference");
  ZARN_CHECK(A != nullptr, "null argument");
  ++A->ref_count;
  return A;
}

// Capacities grow and never shrink. Asking for (3, 10, 5) on a matrix of (5, 4, 20) gives (5, 10,
// 20) and resizes only col and len. The row capacity is a bare number, since no vector is sized by
// it. Current sizes and flags are not reset here.
SparseMatrix *SparseMatrix_Size(SparseMatrix *A, int max_rows, int max_cols, int max_nnz) {
  const Site site = sparse_site("Size");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(max_rows >= 0 && max_cols >= 0 && max_nnz >= 0, "invalid argument");
  A->max_rows = std::max(A->max_rows, positive(max_rows));
  if (positive(max_cols) > A->max_cols) {
    A->max_cols = positive(max_cols);
    IDenseVector_Size(A->col, A->max_cols);
    IDenseVector_Size(A->len, A->max_cols);
  }
  if (positive(max_nnz) > A->max_nnz) {
    A->max_nnz = positive(max_nnz);
    IDenseVector_Size(A->row, A->max_nnz);
    DenseVector_Size(A->data, A->max_nnz);
  }
  return A;
}

// Only src's structure is checked, since dest's old contents are replaced. One mask is enough to
// select the partial clone, and any nonzero add_diagonal asks for the diagonal zeros.
void SparseMatrix_Clone(SparseMatrix *dest, SparseMatrix *src, IDenseVector *row_mask,
                        IDenseVector *col_mask, int add_diagonal) {
  const Site site = sparse_site("Clone");
  ZARN_CHECK(dest != nullptr && src != nullptr, "null argument");
  check_structure(src);
  if (row_mask != nullptr || col_mask != nullptr)
    clone_partial(dest, src, row_mask, col_mask, add_diagonal != 0);
  else
    clone_full(dest, src, add_diagonal != 0);
}

// The stringized name becomes the operation reported in an error, so each generated getter
// identifies itself.
#define ZARN_SPARSE_GETTER(name, field)          \
  int SparseMatrix_##name(SparseMatrix *A) {     \
    const Site site = sparse_site(#name);        \
    ZARN_CHECK(A != nullptr, "null argument");   \
    return A->field;                             \
  }
ZARN_SPARSE_GETTER(GetMaxRows, max_rows)
ZARN_SPARSE_GETTER(GetMaxCols, max_cols)
ZARN_SPARSE_GETTER(GetMaxNNZ, max_nnz)
ZARN_SPARSE_GETTER(GetRows, rows)
ZARN_SPARSE_GETTER(GetCols, cols)
ZARN_SPARSE_GETTER(GetNNZ, nnz)
ZARN_SPARSE_GETTER(GetFlags, flags)
#undef ZARN_SPARSE_GETTER

SparseMatrix *SparseMatrix_SetRows(SparseMatrix *A, int rows) {
  // No vector length depends on the row count, so only the number changes. Stored row numbers are
  // not compared with a smaller count. Zero is refused here, though a clone can yield zero rows.
  const Site site = sparse_site("SetRows");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(rows >= 1, "invalid argument");
  ZARN_CHECK(rows <= A->max_rows, "dest too small");
  A->rows = rows;
  return A;
}

// The lengths of col and len must follow cols, or check_structure would refuse the matrix in a
// later clone. Starts and lengths of newly exposed columns are left for the caller to fill.
SparseMatrix *SparseMatrix_SetCols(SparseMatrix *A, int cols) {
  const Site site = sparse_site("SetCols");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(cols >= 1, "invalid argument");
  ZARN_CHECK(cols <= A->max_cols, "dest too small");
  A->cols = cols;
  A->col->elements = cols;
  A->len->elements = cols;
  return A;
}

// Row numbers and values are parallel vectors, so both lengths move with the count; the column
// starts and lengths are not adjusted.
SparseMatrix *SparseMatrix_SetNNZ(SparseMatrix *A, int nnz) {
  const Site site = sparse_site("SetNNZ");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(nnz >= 0, "invalid argument");
  ZARN_CHECK(nnz <= A->max_nnz, "dest too small");
  A->nnz = nnz;
  A->row->elements = nnz;
  A->data->elements = nnz;
  return A;
}

// All three sizes are tested before any is set, so a refused call leaves the matrix as it was.
SparseMatrix *SparseMatrix_SetSize(SparseMatrix *A, int rows, int cols, int nnz) {
  const Site site = sparse_site("SetSize");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(rows >= 1 && cols >= 1 && nnz >= 0, "invalid argument");
  ZARN_CHECK(rows <= A->max_rows && cols <= A->max_cols && nnz <= A->max_nnz, "dest too small");
  zarn::set_shape(A, rows, cols, nnz);
  return A;
}

// The flags are stored without comparing them with the pattern. They are the caller's promise:
// clone_full decides from them whether to search for the diagonal and whether to copy the vectors
// whole.
SparseMatrix *SparseMatrix_SetFlags(SparseMatrix *A, int flags) {
  const Site site = sparse_site("SetFlags");
  ZARN_CHECK(A != nullptr, "null argument");
  A->flags = flags;
  return A;
}

// Returns the matrix's own vector of 1-based column starts; Destroy releases it along with the
// matrix. It cannot serve as a mask when cloning into this same matrix.
IDenseVector *SparseMatrix_ColArray(SparseMatrix *A) {
  const Site site = sparse_site("ColArray");
  ZARN_CHECK(A != nullptr, "null argument");
  return A->col;
}

// A column ends at its start plus this length, not at the next column's start, which is what
// permits gaps and reordered columns.
IDenseVector *SparseMatrix_LenArray(SparseMatrix *A) {
  const Site site = sparse_site("LenArray");
  ZARN_CHECK(A != nullptr, "null argument");
  return A->len;
}

// Row numbers are 1-based and share positions with the values of DataArray.
IDenseVector *SparseMatrix_RowArray(SparseMatrix *A) {
  const Site site = sparse_site("RowArray");
  ZARN_CHECK(A != nullptr, "null argument");
  return A->row;
}

// Writing values here leaves the pattern alone; a value set to 0.0 remains a stored entry.
DenseVector *SparseMatrix_DataArray(SparseMatrix *A) {
  const Site site = sparse_site("DataArray");
  ZARN_CHECK(A != nullptr, "null argument");
  return A->data;
}

// An entry that is not stored and a stored zero both read as 0.0, so the result does not tell them
// apart.
double SparseMatrix_Value(SparseMatrix *A, int i, int j) {
  const Site site = sparse_site("Value");
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(j >= 1 && j <= A->cols && i >= 1 && i <= A->rows, "invalid argument");
  const int k = zarn::find_entry(A, i, j);
  return k >= 0 ? A->data->array[k] : 0.0;
}

// Row i in O(nnz + cols): each column is searched once.
void SparseMatrix_GetRow(DenseVector *d, SparseMatrix *A, int i, IDenseVector *col_mask) {
  const Site site = sparse_site("GetRow");
  ZARN_CHECK(d != nullptr && A != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= A->rows, "invalid argument");
  const double *val = A->data->array;
  double *out = d->array;
  if (col_mask == nullptr) {
    ZARN_CHECK(d->max_elements >= A->cols, "dest too small");
    for (int j = 1; j <= A->cols; ++j) {
      const int k = zarn::find_entry(A, i, j);
      out[j - 1] = k >= 0 ? val[k] : 0.0;
    }
    d->elements = A->cols;
    return;
  }
  ZARN_CHECK(col_mask->elements == A->cols, "invalid argument");
  // The length of the result is the number of kept columns. With mask {0, 2, 1}, column 2 goes to
  // out[1], column 3 to out[0], and d gets 2 elements.
  const int m = mask_positives(site, col_mask);
  ZARN_CHECK(d->max_elements >= m, "dest too small");
  // Cleared first because a valid mask need not name every slot: {2, 2} has two positives and
  // leaves slot 1 unnamed, which then reads 0.0.
  for (int k = 0; k < m; ++k) out[k] = 0.0;
  const int *mk = col_mask->array;
  for (int j = 1; j <= A->cols; ++j) {
    if (mk[j - 1] <= 0) continue;
    const int k = zarn::find_entry(A, i, j);
    out[mk[j - 1] - 1] = k >= 0 ? val[k] : 0.0;
  }
  d->elements = m;
}

// Column j; entries are written in storage order, so a repeated row takes
// the last value.
void SparseMatrix_GetCol(DenseVector *d, SparseMatrix *A, int j, IDenseVector *row_mask) {
  const Site site = sparse_site("GetCol");
  ZARN_CHECK(d != nullptr && A != nullptr, "null argument");
  ZARN_CHECK(j >= 1 && j <= A->cols, "invalid argument");
  const int *row = A->row->array;
  const double *val = A->data->array;
  // Turns the 1-based start into a zero-based half-open range: start 4 with length 2 covers
  // positions 3 and 4.
  const int start = A->col->array[j - 1] - 1, end = start + A->len->array[j - 1];
  double *out = d->array;
  if (row_mask == nullptr) {
    ZARN_CHECK(d->max_elements >= A->rows, "dest too small");
    // Only stored rows are written by the next loop, so the others must be zeroed beforehand.
    for (int i = 0; i < A->rows; ++i) out[i] = 0.0;
    for (int k = start; k < end; ++k) out[row[k] - 1] = val[k];
    d->elements = A->rows;
    return;
  }
  ZARN_CHECK(row_mask->elements == A->rows, "invalid argument");
  const int m = mask_positives(site, row_mask);
  ZARN_CHECK(d->max_elements >= m, "dest too small");
  for (int i = 0; i < m; ++i) out[i] = 0.0;
  // Each stored row goes through the mask to its new place: row 3 with mk[2] = 1 lands in out[0],
  // and rows masked with zero or less are skipped.
  const int *mk = row_mask->array;
  for (int k = start; k < end; ++k)
    if (mk[row[k] - 1] > 0) out[mk[row[k] - 1] - 1] = val[k];
  d->elements = m;
}

void SparseMatrix_GetDiagonal(DenseVector *d, SparseMatrix *A) {
  const Site site = sparse_site("GetDiagonal");
  ZARN_CHECK(d != nullptr && A != nullptr, "null argument");
  // A rectangular matrix has only min(rows, cols) diagonal places, so 3 by 5 yields three values.
  // Places without a stored entry read 0.0, and the full-diagonal flag is not needed.
  const int m = std::min(A->rows, A->cols);
  ZARN_CHECK(d->max_elements >= m, "dest too small");
  const double *val = A->data->array;
  double *out = d->array;
  for (int j = 1; j <= m; ++j) {
    const int k = zarn::find_entry(A, j, j);
    out[j - 1] = k >= 0 ? val[k] : 0.0;
  }
  d->elements = m;
}

}  // extern "C"
