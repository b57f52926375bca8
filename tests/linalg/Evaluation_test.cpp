// Evaluation record: capacities, sizes, members and the clone that adds the
// Jacobian's missing diagonal.
#include "linalg/evaluation_impl.hpp"
#include "tests/linalg/sparse_test_util.hpp"
#include "tests/support/zarn_test.hpp"

using namespace sparse_test;

namespace {

// Drives an Evaluation record through creation, growth, length setting, reference counting and
// cloning, then runs its error table. Tests that own one record hold it in an EV handle, which
// releases it through Evaluation_Destroy. The 2 by 2 problem written by fill serves both clone
// tests and one error case. Errors walks kDeaths and compares the module, operation and message of
// each report.
class EvaluationTest : public zarn_test::ZarnTest {};

using EV = Handle<Evaluation, Evaluation_Destroy>;

TEST_F(EvaluationTest, CreateSizesTheMembers) {
  EV e(Evaluation_Create(3, 7));
  EXPECT_EQ(Evaluation_GetMaxSize(e), 3);
  EXPECT_EQ(Evaluation_GetMaxNNZ(e), 7);
  EXPECT_EQ(Evaluation_GetSize(e), 0);
  EXPECT_EQ(Evaluation_GetNNZ(e), 0);
  EXPECT_EQ(DenseVector_GetMaxElements_(Evaluation_F(e)), 3);
  SparseMatrix *J = Evaluation_J(e);
  EXPECT_EQ(SparseMatrix_GetMaxRows(J), 3);
  EXPECT_EQ(SparseMatrix_GetMaxCols(J), 3);
  EXPECT_EQ(SparseMatrix_GetMaxNNZ(J), 7);
}

TEST_F(EvaluationTest, SizeGrowsAndNeverShrinks) {
  EV e(Evaluation_Create(3, 7));
  // Asking for less than the capacity in both arguments, 2 of 3 and 5 of 7, must leave both as
  // they were.
  Evaluation_Size(e, 2, 5);
  EXPECT_EQ(e->max_size, 3);
  EXPECT_EQ(e->max_nnz, 7);
  // The two capacities are handled separately: size grows from 3 to 4, while 6 entries still fit
  // in 7. The growth must also reach f and both dimensions of j.
  Evaluation_Size(e, 4, 6);
  EXPECT_EQ(e->max_size, 4);
  EXPECT_EQ(e->max_nnz, 7);
  EXPECT_EQ(e->f->max_elements, 4);
  EXPECT_EQ(e->j->max_rows, 4);
  EXPECT_EQ(e->j->max_cols, 4);
  EXPECT_EQ(e->j->max_nnz, 7);
}

TEST_F(EvaluationTest, SetSizeAndSetNNZReachTheMembers) {
  EV e(Evaluation_Create(3, 7));
  Evaluation_SetSize(e, 2);
  Evaluation_SetNNZ(e, 5);
  EXPECT_EQ(Evaluation_GetSize(e), 2);
  EXPECT_EQ(Evaluation_GetNNZ(e), 5);
  EXPECT_EQ(DenseVector_GetElements_(e->f), 2);
  EXPECT_EQ(SparseMatrix_GetRows(e->j), 2);
  EXPECT_EQ(SparseMatrix_GetCols(e->j), 2);
  EXPECT_EQ(SparseMatrix_GetNNZ(e->j), 5);
  expect_lengths(e->j);
}

TEST_F(EvaluationTest, ReferenceKeepsTheRecordAlive) {
  // Held as a raw pointer because the test gives up the two references itself. The first Destroy
  // only drops one, so SetSize still has a live record to write to, and the second ends it.
  Evaluation *e = Evaluation_Create(1, 1);
  EXPECT_EQ(Evaluation_Reference(e), e);
  Evaluation_Destroy(e);
  Evaluation_SetSize(e, 1);
  Evaluation_Destroy(e);
}

// Fills e with F = (1, 2) and J = [[3, 0], [4, 0]] (column 2 empty, so its
// diagonal is missing), as a problem's evaluation callback would.
void fill(Evaluation *e) {
  // Needs capacity for size 2 and 2 entries, which Evaluation_Create(2, 2) just meets.
  Evaluation_SetSize(e, 2);
  e->f->array[0] = 1.0;
  e->f->array[1] = 2.0;
  SparseMatrix *J = e->j;
  // Starts and row numbers count from 1 though the arrays are indexed from 0. Column 1 starts at 1
  // with length 2, so it owns slots 0 and 1; column 2 starts at 3, just past them, with length 0.
  J->col->array[0] = 1;
  J->len->array[0] = 2;
  J->col->array[1] = 3;
  J->len->array[1] = 0;
  J->row->array[0] = 1;
  J->data->array[0] = 3.0;
  J->row->array[1] = 2;
  J->data->array[1] = 4.0;
  Evaluation_SetNNZ(e, 2);
}

TEST_F(EvaluationTest, CloneAddsTheMissingDiagonal) {
  EV src(Evaluation_Create(2, 2));
  fill(src);
  // Three entries are the least that works: the two stored ones plus the diagonal added in column
  // 2.
  EV dest(Evaluation_Create(2, 3));
  Evaluation_Clone(dest, src);
  EXPECT_EQ(Evaluation_GetSize(dest), 2);
  EXPECT_EQ(Evaluation_GetNNZ(dest), 3);
  EXPECT_EQ(values(dest->f), (std::vector<double>{1.0, 2.0}));
  // The added diagonal is a stored entry with value 0.0, so the count rises from 2 to 3 while the
  // matrix stays numerically the same.
  EXPECT_EQ(columns(dest->j), (std::vector<Column>{{{1, 3.0}, {2, 4.0}}, {{2, 0.0}}}));
  EXPECT_EQ(dest->j->flags & SPARSEMATRIX_FULL_DIAGONAL, SPARSEMATRIX_FULL_DIAGONAL);
}

TEST_F(EvaluationTest, CloneOntoItselfChangesNothing) {
  EV e(Evaluation_Create(2, 2));
  fill(e);
  // Cloning in place adds no diagonal. With capacity 2 there would be no room for it, and column 2
  // must stay empty.
  Evaluation_Clone(e, e);
  EXPECT_EQ(Evaluation_GetNNZ(e), 2);
  EXPECT_EQ(columns(e->j), (std::vector<Column>{{{1, 3.0}, {2, 4.0}}, {}}));
}

// The run member is a plain function pointer, so the lambdas in the table cannot capture. The
// module is stored per row because some errors are reported by SparseMatrix, not Evaluation.
struct DeathCase {
  const char *name;
  void (*run)();
  const char *module, *op, *msg;
};

const DeathCase kDeaths[] = {
    {"create without size", [] { Evaluation_Create(0, 5); }, "Evaluation", "Create",
     "invalid argument"},
    {"create without entries", [] { Evaluation_Create(2, 0); }, "Evaluation", "Create",
     "invalid argument"},
    {"size without entries", [] { Evaluation_Size(Evaluation_Create(2, 2), 3, 0); }, "Evaluation",
     "Size", "invalid argument"},
    {"null destroy", [] { Evaluation_Destroy(nullptr); }, "Evaluation", "Destroy", "null argument"},
    {"null reference", [] { Evaluation_Reference(nullptr); }, "Evaluation", "Reference",
     "null argument"},
    {"null size", [] { Evaluation_Size(nullptr, 1, 1); }, "Evaluation", "Size", "null argument"},
    {"null getter", [] { Evaluation_GetNNZ(nullptr); }, "Evaluation", "GetNNZ", "null argument"},
    {"null F", [] { Evaluation_F(nullptr); }, "Evaluation", "F", "null argument"},
    {"null J", [] { Evaluation_J(nullptr); }, "Evaluation", "J", "null argument"},
    {"null clone", [] { Evaluation_Clone(Evaluation_Create(1, 1), nullptr); }, "Evaluation",
     "Clone", "null argument"},
    {"clone size too small",
     [] {
       // Only the size is short here, 3 against 2; the 9 entries are ample.
       Evaluation *src = Evaluation_Create(3, 3);
       Evaluation_SetSize(src, 3);
       Evaluation_Clone(Evaluation_Create(2, 9), src);
     },
     "Evaluation", "Clone", "dest too small"},
    {"clone entries too small",
     [] {
       // The reverse case: the size capacity matches and only the entries, 3 against 2, do not
       // fit.
       Evaluation *src = Evaluation_Create(3, 3);
       Evaluation_SetNNZ(src, 3);
       Evaluation_Clone(Evaluation_Create(3, 2), src);
     },
     "Evaluation", "Clone", "dest too small"},
    {"clone without room for the diagonal",
     [] {
       // Two entries fit in two, so the check in Evaluation passes. The matrix clone then needs a
       // third for the diagonal and reports under its own name.
       Evaluation *src = Evaluation_Create(2, 2);
       fill(src);
       Evaluation_Clone(Evaluation_Create(2, 2), src);
     },
     "SparseMatrix", "CloneFull", "dest too small"},
    {"set size negative", [] { Evaluation_SetSize(Evaluation_Create(2, 2), -1); }, "Evaluation",
     "SetSize", "invalid argument"},
    {"set size zero is the matrix's refusal", [] { Evaluation_SetSize(Evaluation_Create(2, 2), 0); },
     "SparseMatrix", "SetRows", "invalid argument"},
    {"set size too large", [] { Evaluation_SetSize(Evaluation_Create(2, 2), 3); }, "Evaluation",
     "SetSize", "dest too small"},
    {"set nnz negative", [] { Evaluation_SetNNZ(Evaluation_Create(2, 2), -1); }, "Evaluation",
     "SetNNZ", "invalid argument"},
    {"set nnz too large", [] { Evaluation_SetNNZ(Evaluation_Create(2, 2), 3); }, "Evaluation",
     "SetNNZ", "dest too small"},
};

TEST(EvaluationDeathTest, Errors) {
  for (const auto &c : kDeaths) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_ERROR(c.run(), c.module, c.op, c.msg);
  }
}

}  // namespace
