// Every fatal report of the SparseMatrix module, one table: each case runs
// in a forked child and must end with exactly its module, operation and
// message.
#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

// Children end through exit, so nothing here needs releasing.
SparseMatrix *square(int n, int nnz) {
  // Rows and columns have no spare capacity, and PIdentity uses n of the nnz entries. So square(2,
  // 2) is full in every dimension and one more row, column or entry must be refused, while
  // square(2, 4) has room for two more entries. nnz must be at least n, or the setup itself would
  // fail.
  SparseMatrix *A = SparseMatrix_Create(n, n, nnz);
  SparseMatrix_PIdentity(A, n);
  return A;
}

// Turns an owning SM into a raw pointer that the cases can pass around. The pointer is read before
// the move, since the moved-from object can't be relied on to hold it afterwards.
SparseMatrix *leak(SM &&A) {
  SparseMatrix *p = A.get();
  new SM(std::move(A));  // the child exits; keep the matrix alive
  return p;
}

// 3 by 2: column 1 holds rows 2 and 3, column 2 row 1; stored with a gap.
SparseMatrix *fixture() { return leak(make(3, {{{2, 1.0}, {3, 2.0}}, {{1, 3.0}}}, lay(1))); }

// Builds an index mask with one entry for each source row or column: 0 drops it, and a nonzero
// entry is its 1-based position in the result. A valid entry is no larger than the number of
// nonzero entries, so {1, 0, 3} is wrong because two are kept and 3 is above that count.
IDenseVector *mask(std::vector<int> m) {
  IDenseVector *v = IDenseVector_Create(static_cast<int>(m.size()));
  for (size_t i = 0; i < m.size(); ++i) v->array[i] = m[i];
  v->elements = static_cast<int>(m.size());
  return v;
}

// Length and capacity are set apart, so that a case can break one without the other. dv({}, 2) is
// an empty destination with room for two elements, while dv({1.0}) is an input of length 1. A
// capacity below the number of values is raised to fit them.
DenseVector *dv(std::vector<double> x, int capacity = 0) {
  DenseVector *v = DenseVector_Create(std::max<int>(capacity, static_cast<int>(x.size())));
  for (size_t i = 0; i < x.size(); ++i) v->array[i] = x[i];
  v->elements = static_cast<int>(x.size());
  return v;
}

// One fatal error: the call that provokes it and the three parts of the report it must produce.
struct DeathCase {
  const char *name;
  // Takes no arguments and captures nothing, so each lambda builds its own matrices when it is
  // called. Nothing is allocated while the table is being initialized.
  void (*run)();
  // op is the operation that reports, which may be a shared helper and not the function called:
  // PIdentity reports as Diagonal, SubElement as AddElement, and the products as CheckAxy or
  // CheckATxy.
  const char *op, *msg;
  // Only cases whose error is raised by a vector routine further down override this. RowSum into a
  // short vector, for example, ends in the Values operation of DenseVector.
  const char *module = "SparseMatrix";
};

// A case should break only the rule it is about, because the first failing check decides the
// message. When adding one, give the matrix enough room if the shape is to be refused, and a valid
// shape if the room is. SetRows(square(2, 2), 3), for instance, asks for a valid row count that is
// one above the capacity, so the answer is "dest too small" and not "invalid argument". The last
// argument of Clone, when 1, asks for missing diagonal entries to be added.
const DeathCase kDeaths[] = {
    // record, sizes, reads
    {"create negative", [] { SparseMatrix_Create(1, -1, 1); }, "Create", "invalid argument"},
    {"destroy null", [] { SparseMatrix_Destroy(nullptr); }, "Destroy", "null argument"},
    {"reference null", [] { SparseMatrix_Reference(nullptr); }, "Reference", "null argument"},
    {"size null", [] { SparseMatrix_Size(nullptr, 1, 1, 1); }, "Size", "null argument"},
    {"size negative", [] { SparseMatrix_Size(square(2, 2), 1, 1, -1); }, "Size",
     "invalid argument"},
    {"getter null", [] { SparseMatrix_GetMaxNNZ(nullptr); }, "GetMaxNNZ", "null argument"},
    {"array null", [] { SparseMatrix_DataArray(nullptr); }, "DataArray", "null argument"},
    {"set flags null", [] { SparseMatrix_SetFlags(nullptr, 1); }, "SetFlags", "null argument"},
    {"set rows zero", [] { SparseMatrix_SetRows(square(2, 2), 0); }, "SetRows",
     "invalid argument"},
    {"set rows above capacity", [] { SparseMatrix_SetRows(square(2, 2), 3); }, "SetRows",
     "dest too small"},
    {"set cols zero", [] { SparseMatrix_SetCols(square(2, 2), 0); }, "SetCols",
     "invalid argument"},
    {"set cols above capacity", [] { SparseMatrix_SetCols(square(2, 2), 3); }, "SetCols",
     "dest too small"},
    {"set nnz negative", [] { SparseMatrix_SetNNZ(square(2, 2), -1); }, "SetNNZ",
     "invalid argument"},
    {"set nnz above capacity", [] { SparseMatrix_SetNNZ(square(2, 2), 3); }, "SetNNZ",
     "dest too small"},
    {"set size without rows", [] { SparseMatrix_SetSize(square(2, 2), 0, 1, 0); }, "SetSize",
     "invalid argument"},
    {"set size above capacity", [] { SparseMatrix_SetSize(square(2, 2), 2, 2, 3); }, "SetSize",
     "dest too small"},
    {"value row 0", [] { SparseMatrix_Value(square(2, 2), 0, 1); }, "Value", "invalid argument"},
    {"value past the last column", [] { SparseMatrix_Value(square(2, 2), 1, 3); }, "Value",
     "invalid argument"},
    {"get row null", [] { SparseMatrix_GetRow(nullptr, square(2, 2), 1, nullptr); }, "GetRow",
     "null argument"},
    {"get row outside", [] { SparseMatrix_GetRow(dv({}, 2), square(2, 2), 3, nullptr); }, "GetRow",
     "invalid argument"},
    {"get row short d", [] { SparseMatrix_GetRow(dv({}, 1), square(2, 2), 1, nullptr); },
     "GetRow", "dest too small"},
    {"get row mask length", [] { SparseMatrix_GetRow(dv({}, 2), square(2, 2), 1, mask({1})); },
     "GetRow", "invalid argument"},
    {"get row mask entry", [] { SparseMatrix_GetRow(dv({}, 2), square(2, 2), 1, mask({3, 1})); },
     "GetRow", "invalid mask element"},
    {"get row masked short d",
     [] { SparseMatrix_GetRow(dv({}, 1), square(2, 2), 1, mask({1, 2})); }, "GetRow",
     "dest too small"},
    {"get col outside", [] { SparseMatrix_GetCol(dv({}, 2), square(2, 2), 0, nullptr); }, "GetCol",
     "invalid argument"},
    {"get col short d", [] { SparseMatrix_GetCol(dv({}, 1), square(2, 2), 1, nullptr); },
     "GetCol", "dest too small"},
    {"get col mask length", [] { SparseMatrix_GetCol(dv({}, 2), square(2, 2), 1, mask({1, 2, 0})); },
     "GetCol", "invalid argument"},
    {"get col mask entry", [] { SparseMatrix_GetCol(dv({}, 2), square(2, 2), 1, mask({0, 2})); },
     "GetCol", "invalid mask element"},
    {"get diagonal short d", [] { SparseMatrix_GetDiagonal(dv({}, 1), square(2, 2)); },
     "GetDiagonal", "dest too small"},

    // clone
    {"clone null", [] { SparseMatrix_Clone(square(2, 2), nullptr, nullptr, nullptr, 0); },
     "Clone", "null argument"},
    {"structure: col length",
     [] {
       // The source still claims two columns, but its vector of column starts now has length 1.
       // Clone has to notice this before it reads the start of column 2.
       SparseMatrix *src = square(2, 2);
       src->col->elements = 1;
       SparseMatrix_Clone(square(2, 2), src, nullptr, nullptr, 0);
     },
     "CHECK_STRUC", "invalid argument"},
    {"structure: data length",
     [] {
       // Same idea for the values: two entries are stored, but the data vector admits to only one.
       SparseMatrix *src = square(2, 2);
       src->data->elements = 1;
       SparseMatrix_Clone(square(2, 2), src, nullptr, nullptr, 0);
     },
     "CHECK_STRUC", "invalid argument"},
    {"full: rows", [] { SparseMatrix_Clone(square(2, 3), square(3, 3), nullptr, nullptr, 0); },
     "CloneFull", "dest too small"},
    {"full: in place with diagonal",
     [] {
       // Adding a diagonal can lengthen columns, which would move entries that are still to be
       // read from the same matrix.
       SparseMatrix *A = square(2, 2);
       SparseMatrix_Clone(A, A, nullptr, nullptr, 1);
     },
     "CloneFull", "cannot clone adding diagonal in place"},
    {"full: no room for diagonal zeros of an empty source",
     [] {
       // SetSize gives a 3 by 3 matrix without entries, so there is nothing to copy. The three
       // diagonal zeros alone exceed the destination's room for two, which shows that the check
       // also covers columns with no stored entries.
       SparseMatrix *src = SparseMatrix_Create(3, 3, 1);
       SparseMatrix_SetSize(src, 3, 3, 0);
       SparseMatrix_Clone(SparseMatrix_Create(3, 3, 2), src, nullptr, nullptr, 1);
     },
     "CloneFull", "dest too small"},
    // Room for the copied entry and two of the three appended ones: the
    // last append must be refused, not written one past the end.
    {"full: last appended diagonal entry",
     [] {
       SparseMatrix *src = leak(make(3, {{{2, 1.0}}, {}, {}}, lay(1)));
       SparseMatrix_Clone(SparseMatrix_Create(3, 3, 3), src, nullptr, nullptr, 1);
     },
     "CloneFull", "dest too small"},
    {"compact copy checks the vector capacity",
     [] {
       // PIdentity marks the source as compact. Its two entries would fit the destination, but
       // both vectors are then declared 4 long and the destination's hold 2, so a copy by vector
       // length is stopped by the vector's own check. The longer vectors pass the structure check,
       // which refuses only ones that are too short.
       SparseMatrix *src = square(2, 4);
       src->row->elements = src->data->elements = 4;  // longer than the entries
       SparseMatrix_Clone(SparseMatrix_Create(2, 2, 2), src, nullptr, nullptr, 0);
     },
     "Clone", "dest too small", "IDenseVector"},
    {"partial: row mask length",
     [] { SparseMatrix_Clone(square(3, 3), fixture(), mask({1, 2}), nullptr, 0); },
     "ClonePartial", "invalid argument"},
    {"partial: col mask length",
     [] { SparseMatrix_Clone(square(3, 3), fixture(), nullptr, mask({1, 2, 3}), 0); },
     "ClonePartial", "invalid argument"},
    {"partial: entry above the count",
     [] { SparseMatrix_Clone(square(3, 3), fixture(), mask({1, 0, 3}), nullptr, 0); },
     "ClonePartial", "invalid mask element"},
    {"partial: columns", [] { SparseMatrix_Clone(square(1, 3), fixture(), nullptr, mask({1, 2}), 0); },
     "ClonePartial", "dest too small"},
    {"partial: in place",
     [] {
       // The mask keeps every row in its place, so the result would equal the source. It is
       // refused all the same: with a mask given, source and destination must differ.
       SparseMatrix *A = fixture();
       SparseMatrix_Clone(A, A, mask({1, 2, 3}), nullptr, 0);
     },
     "ClonePartial", "cannot partial clone in place"},
    {"partial: mask is dest's own vector",
     [] {
       // The clone writes the destination's column lengths while it still needs the mask, so the
       // two must not be the same vector. The length is set to 3 to match the source's rows;
       // otherwise the mask length could be reported instead.
       SparseMatrix *dest = square(3, 3);
       dest->len->elements = 3;
       SparseMatrix_Clone(dest, fixture(), dest->len, nullptr, 0);
     },
     "ClonePartial", "cannot partial clone in place"},
    {"partial: entries beyond max_nnz",
     [] { SparseMatrix_Clone(SparseMatrix_Create(3, 3, 2), fixture(), mask({1, 2, 3}), nullptr, 0); },
     "ClonePartial", "dest too small"},
    {"partial: added diagonal beyond max_nnz",
     [] { SparseMatrix_Clone(square(3, 3), fixture(), nullptr, mask({1, 2}), 1); },
     "ClonePartial", "dest too small"},
    {"partial: diagonal zeros of an empty result",
     [] {
       // The masked counterpart of the empty source above: no entry is copied, but three diagonal
       // zeros are needed and there is room for one.
       SparseMatrix *src = SparseMatrix_Create(3, 3, 1);
       SparseMatrix_SetSize(src, 3, 3, 0);
       SparseMatrix_Clone(SparseMatrix_Create(3, 3, 1), src, mask({1, 2, 3}), nullptr, 1);
     },
     "ClonePartial", "dest too small"},

    // builders and augmentations
    {"zeros without rows", [] { SparseMatrix_Zeros(square(2, 2), 0, 1); }, "Zeros",
     "invalid argument"},
    {"zeros without room", [] { SparseMatrix_Zeros(SparseMatrix_Create(2, 2, 1), 2, 2); }, "Zeros",
     "dest too small"},
    {"pidentity of 0", [] { SparseMatrix_PIdentity(square(2, 2), 0); }, "Diagonal",
     "invalid argument"},
    {"midentity too large", [] { SparseMatrix_MIdentity(square(2, 2), 3); }, "Diagonal",
     "dest too small"},
    {"diagonal null", [] { SparseMatrix_Diagonal(nullptr, 1, 2.0); }, "Diagonal", "null argument"},
    {"zero rows of 0", [] { SparseMatrix_AugmentZeroRows(square(2, 2), 0); }, "AugmentZeroRows",
     "invalid argument"},
    {"zero rows without room", [] { SparseMatrix_AugmentZeroRows(square(2, 2), 1); },
     "AugmentZeroRows", "dest too small"},
    {"zero cols: room for the diagonal zeros",
     [] {
       // One zero is stored, and new columns 2 and 3 need one each, which makes 3 entries against
       // room for 2. The column capacity of 4 is just enough, so only the entries can be at fault.
       // With room for 3 the same call succeeds.
       SparseMatrix *A = SparseMatrix_Create(3, 4, 2);
       SparseMatrix_Zeros(A, 3, 1);
       SparseMatrix_AugmentZeroCols(A, 3);
     },
     "AugmentZeroCols", "dest too small"},
    {"zero block of no columns", [] { SparseMatrix_AugmentZeroBlock(square(2, 2), 1, 0); },
     "AugmentZeroBlock", "invalid argument"},
    {"zero block below the new rows",
     [] {
       // The result would have 2 rows, but the first new column is number 4, so the block can't
       // hold any part of the diagonal. The generous capacities make sure that the shape is
       // refused and not the size.
       SparseMatrix *A = SparseMatrix_Create(4, 8, 8);
       SparseMatrix_Zeros(A, 1, 3);
       SparseMatrix_AugmentZeroBlock(A, 1, 2);
     },
     "AugmentZeroBlock", "invalid argument"},
    {"identity cols beyond the rows",
     [] {
       // The third identity column would need its one in row 3 of a matrix with 2 rows. There is
       // room for 8 columns and 8 entries, so capacity plays no part.
       SparseMatrix *A = SparseMatrix_Create(2, 8, 8);
       SparseMatrix_PIdentity(A, 2);
       SparseMatrix_AugmentPIdentityCols(A, 3);
     },
     "AugmentPIdentityCols", "invalid argument"},
    {"identity cols without room", [] { SparseMatrix_AugmentMIdentityCols(square(2, 2), 1); },
     "AugmentMIdentityCols", "dest too small"},
    {"identity block of a wide matrix",
     [] {
       // With 1 row and 2 columns, the block's first entry would go to row 2, column 3, off the
       // diagonal of the enlarged matrix. Rows, columns and entries all have room to spare.
       SparseMatrix *A = SparseMatrix_Create(4, 8, 8);
       SparseMatrix_Zeros(A, 1, 2);
       SparseMatrix_AugmentPIdentityBlock(A, 1);
     },
     "AugmentPIdentityBlock", "invalid argument"},
    {"identity block without room", [] { SparseMatrix_AugmentMIdentityBlock(square(2, 4), 1); },
     "AugmentMIdentityBlock", "dest too small"},
    {"matrix cols of other rows",
     [] { SparseMatrix_AugmentMatrixCol(SparseMatrix_Create(3, 9, 9), fixture()); },
     "AugmentMatrixCol", "invalid argument"},
    {"matrix cols null", [] { SparseMatrix_AugmentMatrixCol(square(2, 2), nullptr); },
     "AugmentMatrixCol", "null argument"},
    {"matrix cols without room",
     [] {
       // PIdentity leaves a 1 by 1 matrix with one entry, and SetRows then raises the row count to
       // the fixture's 3. It has to come second, because PIdentity sets the rows itself. One entry
       // plus the fixture's three makes 4, one more than fits.
       SparseMatrix *A = SparseMatrix_Create(3, 9, 3);
       SparseMatrix_PIdentity(A, 1);
       SparseMatrix_SetRows(A, 3);
       SparseMatrix_AugmentMatrixCol(A, fixture());
     },
     "AugmentMatrixCol", "dest too small"},
    {"matrix block without room", [] { SparseMatrix_AugmentMatrixBlock(square(2, 2), square(1, 1)); },
     "AugmentMatrixBlock", "dest too small"},
    // The diagonal zero of B's first column fits only by taking the room of
    // B's later entries; it is refused instead of overrunning the storage.
    {"matrix block: diagonal zero counts the block's entries",
     [] {
       // The total is 1 stored entry, 3 from the block and 1 diagonal zero, so 5 against room for
       // 4. After the first block column 3 entries are in use, which still fits; the shortage
       // shows only when the second column's two are counted as well.
       SparseMatrix *A = SparseMatrix_Create(3, 3, 4);
       SparseMatrix_PIdentity(A, 1);
       SparseMatrix_AugmentMatrixBlock(A, leak(make(2, {{{2, 5.0}}, {{1, 6.0}, {2, 7.0}}})));
     },
     "AugmentMatrixBlock", "dest too small"},
    {"augment col of another length",
     [] { SparseMatrix_AugmentCol(SparseMatrix_Create(2, 3, 3), dv({1.0})); }, "AugmentCol",
     "invalid argument"},
    {"augment col without room",
     [] {
       // The third column itself fits, but its two nonzeros bring the entries to 4 against room
       // for 3.
       SparseMatrix *A = SparseMatrix_Create(2, 3, 3);
       SparseMatrix_PIdentity(A, 2);
       SparseMatrix_AugmentCol(A, dv({1.0, 2.0}));
     },
     "AugmentCol", "dest too small"},
    {"remove cols not trailing", [] { SparseMatrix_RemoveCols(square(3, 3), 1, 2); },
     "RemoveCols", "not done in general"},
    {"remove cols outside", [] { SparseMatrix_RemoveCols(square(3, 3), 0, 3); }, "RemoveCols",
     "invalid argument"},

    // element operations, scaling, perturbation
    {"replace unstored", [] { SparseMatrix_ReplaceElement(square(2, 2), 1, 2, 1.0); },
     "ReplaceElement", "element not found"},
    {"replace null", [] { SparseMatrix_ReplaceElement(nullptr, 1, 1, 1.0); }, "ReplaceElement",
     "null argument"},
    {"add outside", [] { SparseMatrix_AddElement(square(2, 2), 3, 1, 1.0); }, "AddElement",
     "invalid argument"},
    {"sub outside reports as add", [] { SparseMatrix_SubElement(square(2, 2), 1, 3, 1.0); },
     "AddElement", "invalid argument"},
    {"sub unstored reports as add", [] { SparseMatrix_SubElement(square(2, 2), 2, 1, 1.0); },
     "AddElement", "element not found"},
    {"smul unstored", [] { SparseMatrix_SMulElement(square(2, 2), 2, 1, 1.0); }, "SMulElement",
     "element not found"},
    {"negate null", [] { SparseMatrix_Negate(nullptr); }, "Negate", "null argument"},
    {"negate col outside", [] { SparseMatrix_NegateCol(square(2, 2), 3); }, "NegateCol",
     "invalid argument"},
    {"row scale length", [] { SparseMatrix_RowScale(fixture(), dv({1.0, 2.0})); }, "RowScale",
     "invalid argument"},
    {"col scale null", [] { SparseMatrix_ColScale(fixture(), nullptr); }, "ColScale",
     "null argument"},
    {"unrow scale zero", [] { SparseMatrix_UnrowScale(fixture(), dv({1.0, 2.0, 0.0})); },
     "UnrowScale", "division by zero"},
    {"uncol scale length", [] { SparseMatrix_UncolScale(fixture(), dv({1.0, 2.0, 3.0})); },
     "UncolScale", "invalid argument"},
    {"uncol scale zero", [] { SparseMatrix_UncolScale(fixture(), dv({0.0, 2.0})); },
     "UncolScale", "division by zero"},
    {"perturb: vector of the column count",
     [] {
       // A 2 by 3 matrix has two diagonal positions, so the vector must have 2 elements. A length
       // of 3, equal to the column count, is refused even though every diagonal entry is stored.
       SparseMatrix *A = SparseMatrix_Create(2, 3, 3);
       SparseMatrix_Zeros(A, 2, 3);
       SparseMatrix_PerturbDiagonal(A, dv({1.0, 1.0, 1.0}));
     },
     "PerturbDiagonal", "invalid argument"},
    {"perturb: missing diagonal", [] { SparseMatrix_PerturbDiagonalVal(fixture(), 1e-2); },
     "PerturbDiagonalVal", "could not perform perturbation"},
    {"unperturb: missing diagonal", [] { SparseMatrix_UnperturbDiagonalVal(fixture(), 1e-2); },
     "UnperturbDiagonalVal", "could not perform perturbation"},
    {"unperturb by vector: missing diagonal",
     [] { SparseMatrix_UnperturbDiagonal(fixture(), dv({1.0, 1.0})); }, "UnperturbDiagonal",
     "could not perform perturbation"},
    {"perturb null", [] { SparseMatrix_PerturbDiagonal(nullptr, nullptr); }, "PerturbDiagonal",
     "null argument"},

    // products and transpose
    {"product x null", [] { SparseMatrix_Axpy(dv({}, 3), fixture(), nullptr, nullptr); },
     "CheckAxy", "null argument"},
    {"product x length", [] { SparseMatrix_aAxby(dv({}, 3), 1.0, fixture(), dv({1, 2, 3}), 1.0, nullptr); },
     "CheckAxy", "invalid argument"},
    {"product y length", [] { SparseMatrix_Axmy(dv({}, 3), fixture(), dv({1, 2}), dv({1, 2})); },
     "CheckAxy", "invalid argument"},
    {"product z is x",
     [] {
       // The matrix is square so that x also has the right length and capacity for z. That leaves
       // sharing as the only fault: z would be written while elements of x are still needed.
       SparseMatrix *A = square(2, 2);
       DenseVector *x = dv({1, 2});
       SparseMatrix_Axpy(x, A, x, nullptr);
     },
     "CheckAxy", "invalid argument"},
    {"product z too small", [] { SparseMatrix_Axby(dv({}, 2), fixture(), dv({1, 2}), 2.0, nullptr); },
     "CheckAxy", "dest too small"},
    {"transposed x length", [] { SparseMatrix_ATxpy(dv({}, 3), fixture(), dv({1, 2}), nullptr); },
     "CheckATxy", "invalid argument"},
    {"transposed y length",
     [] { SparseMatrix_aATxmy(dv({}, 3), 2.0, fixture(), dv({1, 2, 3}), dv({1, 2, 3})); },
     "CheckATxy", "invalid argument"},
    {"transposed z is x",
     [] {
       // The transposed products have a check of their own, so the shared vector is tried there
       // too.
       SparseMatrix *A = square(2, 2);
       DenseVector *x = dv({1, 2});
       SparseMatrix_ATxmy(x, A, x, nullptr);
     },
     "CheckATxy", "invalid argument"},
    {"transposed z too small",
     [] { SparseMatrix_aATxpy(dv({}, 1), 1.0, fixture(), dv({1, 2, 3}), nullptr); }, "CheckATxy",
     "dest too small"},
    {"transposed null z", [] { SparseMatrix_ATxby(nullptr, fixture(), dv({1, 2, 3}), 1.0, nullptr); },
     "CheckATxy", "null argument"},
    {"AQxpy: the clone of y reports",
     [] { SparseMatrix_AQxpy(dv({}, 2), fixture(), mask({1}), dv({1}), dv({1, 2, 3})); },
     "Clone", "dest too small", "DenseVector"},
    {"transpose in place",
     [] {
       // A square matrix has the right shape for its own transpose, so only the shared storage can
       // be the reason for refusing.
       SparseMatrix *A = square(2, 2);
       SparseMatrix_Transpose(A, A);
     },
     "Transpose", "invalid argument"},
    {"transpose too small", [] { SparseMatrix_Transpose(SparseMatrix_Create(2, 2, 2), fixture()); },
     "Transpose", "dest too small"},
    {"transpose null", [] { SparseMatrix_Transpose(nullptr, fixture()); }, "Transpose",
     "null argument"},

    // reductions and displays
    {"row sum into a short vector", [] { SparseMatrix_RowSum(dv({}, 2), fixture()); }, "Values",
     "dest too small", "DenseVector"},
    {"col sum null", [] { SparseMatrix_ColSum(dv({}, 2), nullptr); }, "ColSum", "null argument"},
    {"row-scaled squares: r length",
     [] { SparseMatrix_RScaled_ColSum2(dv({}, 2), fixture(), dv({1.0})); }, "RScaled_ColSum2",
     "invalid argument"},
    {"one norm work too small",
     [] {
       // The outputs only supply valid addresses. The work vector has room for one value while the
       // fixture has two columns, and the DenseVector routine that fills it reports the error.
       double v;
       int i;
       SparseMatrix_OneNorm(&v, &i, dv({}, 1), fixture());
     },
     "Values", "dest too small", "DenseVector"},
    {"min row outside", [] { SparseMatrix_MinRow(fixture(), 4); }, "MinRow", "invalid argument"},
    {"amax col outside", [] { SparseMatrix_AMaxCol(fixture(), 0); }, "AMaxCol",
     "invalid argument"},
    {"display null", [] { SparseMatrix_Display(nullptr, nullptr, nullptr, "%d", 1); }, "Display",
     "null argument"},
    {"display sparse null", [] { SparseMatrix_DisplaySparse(nullptr, 1); }, "Display",
     "null argument"},
    {"display short mask",
     [] { SparseMatrix_Display(fixture(), nullptr, mask({1}), "%d %d %g\n", 1); }, "Display",
     "invalid argument"},
    {"display columns null", [] { SparseMatrix_Display_ICol(nullptr, nullptr, nullptr, "%d", 1); },
     "Display_ICol", "null argument"},
    {"display columns outside",
     [] { SparseMatrix_Display_ICol(fixture(), nullptr, mask({3}), "%d %d %g\n", 1); },
     "Display_ICol", "invalid argument"},
    {"permute into two entries",
     [] { SparseMatrix_RPermElement(leak(make(5, {{{1, 1.0}, {4, 4.0}}})), 1, 1, 4); },
     "RPermElement", "column contains two entries"},
    {"permute absent rows",
     [] { SparseMatrix_RPermElement(leak(make(5, {{{1, 1.0}, {4, 4.0}}})), 2, 1, 5); },
     "RPermElement", "permutation not done"},
    {"permute an empty column",
     [] { SparseMatrix_RPermElement(leak(make(5, {{}, {{1, 1.0}}})), 2, 1, 3); },
     "RPermElement", "permutation not done"},
    {"permute outside", [] { SparseMatrix_RPermElement(fixture(), 1, 3, 2); }, "RPermElement",
     "invalid argument"},
};

// The DeathTest suffix makes GoogleTest run this suite ahead of the ordinary ones. A single loop
// covers the whole table, and since each case ends in its own child, memory it leaks or matrices
// it damages don't reach the next one.
TEST(SparseMatrixDeathTest, Errors) {
  for (const auto &c : kDeaths) {
    SCOPED_TRACE(c.name);
    // The call is handed over as an expression and evaluated in the child, not here. A case that
    // returns normally fails, as does one whose module, operation or message differs, and the
    // trace above names the row concerned.
    EXPECT_ZARN_ERROR(c.run(), c.module, c.op, c.msg);
  }
}

}  // namespace
