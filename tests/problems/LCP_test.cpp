/*
 * Drives the LCP module through a scripted Host: LCP_Start reads a small problem from the
 * installed callbacks, and the tests compare the algorithm's view with the full model. A typical
 * test fills the Host, calls install, creates a record, starts it, then reads the view or hands a
 * point back through LCP_Finish. The callback record is set for the whole process and not for one
 * LCP, so install must come before the start that is to use it. The last two tests instead expect
 * a call to end the process with an exact sentence.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../solver/lcp_test_host.hpp"
#include "problems/lcp_impl.hpp"
#include "zarn_test.hpp"

namespace {

using lcp_test::Host;
using lcp_test::kInf;

// The record installed before any test ran: the built-in one, every slot empty.
LCP_Interface *const kBuiltin = LCP_GetInterface();

// Copies only the elements in use, so one comparison with a literal vector checks the length as
// well as the entries. The comparison is exact, without a tolerance.
std::vector<double> values(DenseVector *v) {
  return std::vector<double>(v->array, v->array + v->elements);
}
std::vector<int> values(IDenseVector *v) {
  return std::vector<int>(v->array, v->array + v->elements);
}

// Puts the built-in record back after each test. The hosts in the tests are mostly locals, so a
// record left installed could lead a later test to callbacks of a host that is gone.
class LcpTest : public zarn_test::ZarnTest {
 protected:
  void TearDown() override {
    LCP_SetInterface(kBuiltin);
    ZarnTest::TearDown();
  }
};

// M full 3 x 3; variable 1 has equal bounds 2 and its host point 7 lies off
// them, so the start moves it and F must follow.
void three_with_first_fixed(Host &h) {
  // Rows of M, then q. Each off-diagonal entry in column 1 matters later: with variable 1 fixed at
  // 2, they move into q as 1 * 2 for row 2 and 4 * 2 for row 3.
  h.set_dense({{2, 1, 0}, {1, 3, 1}, {4, 1, 5}}, {-1, -2, -3});
  h.l = {2, 0, 0};
  h.u = {2, kInf, 5};
  h.x = {7, 1, 3};
}

// Both cases must give the same numbers; they differ in whether the host supplies F itself, which
// adds one callback to the expected order.
struct FixedCase {
  const char *name;
  bool with_eval;
};
const FixedCase kFixedCases[] = {{"F = M x + q", false}, {"F from eval", true}};

TEST_F(LcpTest, OneFixedOfThreeGivesTheReducedView) {
  for (const auto &c : kFixedCases) {
    SCOPED_TRACE(c.name);
    // The fixture's sink lives through both passes of the loop. Without clearing it, the message
    // search below could succeed on text from the first pass.
    sink.clear();
    Host h;
    three_with_first_fixed(h);
    h.with_eval = c.with_eval;
    h.with_basis = true;
    // Deliberately not all fitting the point: x3 = 3 lies strictly inside (0, 5), so its status 3
    // has to be corrected to 1, while x2 = 1 inside (0, inf) already has 1.
    h.statuses = {0, 1, 3};
    h.install();
    LCP *lcp = h.create();
    EXPECT_EQ(LCP_Start(lcp, 0), 10);

    // The order is part of the contract: sizes before bounds, bounds and basis before the matrix,
    // and eval last, because F has to be taken at the point already moved onto the fixed bound.
    std::vector<std::string> order = {"start", "problem_size", "bounds", "basis", "get_data"};
    if (c.with_eval) order.push_back("eval");
    EXPECT_EQ(h.calls, order);

    // The fixed variable leaves the view, so view index i stands for model index i + 1 in the
    // checks that follow.
    EXPECT_EQ(LCP_GetAlgSize(lcp), 2);
    // q' = q + M(:, 1) * 2 on rows 2 and 3
    EXPECT_EQ(values(LCP_GetAlgQ(lcp)), (std::vector<double>{-2 + 2, -3 + 8}));
    EXPECT_EQ(values(LCP_GetAlgL(lcp)), (std::vector<double>{0, 0}));
    EXPECT_EQ(values(LCP_GetAlgU(lcp)), (std::vector<double>{kInf, 5}));
    EXPECT_EQ(values(LCP_GetAlgX(lcp)), (std::vector<double>{1, 3}));
    // F at the point the algorithm sees, x = (2, 1, 3): rows 2 and 3
    EXPECT_EQ(values(LCP_GetAlgF(lcp)), (std::vector<double>{2 + 3 + 3 - 2, 8 + 1 + 15 - 3}));
    // The view keeps rows and columns 2 and 3 of M, all four of them stored. View entry (2, 1) is
    // model entry (3, 2), which is 1; the 4 of model entry (3, 1) has gone into q.
    SparseMatrix *M = LCP_GetAlgM(lcp);
    EXPECT_EQ(LCP_GetAlgNNZ(lcp), 4);
    EXPECT_EQ(SparseMatrix_Value(M, 1, 1), 3.0);
    EXPECT_EQ(SparseMatrix_Value(M, 1, 2), 1.0);
    EXPECT_EQ(SparseMatrix_Value(M, 2, 1), 1.0);
    EXPECT_EQ(SparseMatrix_Value(M, 2, 2), 5.0);
    // corrected at the start: 3 inside (0, 5) is 1
    EXPECT_EQ(values(LCP_GetAlgBasis(lcp)), (std::vector<int>{1, 1}));
    // The model vectors keep their full length. The fixed variable shows its bound 2 instead of
    // the host's 7, and status 5 instead of the 0 it came with.
    EXPECT_EQ(values(LCP_GetModX(lcp))[0], 2.0);
    EXPECT_EQ(values(LCP_GetModBasis(lcp))[0], 5);
    EXPECT_NE(sink.status().find("LCP: Start: 1 fixed variables encountered.\n"),
              std::string::npos);

    char name[32];
    // The caller passes a view index, but the name carries the model index, so a report about the
    // reduced problem still points at the host's own variable.
    LCP_VariableName(lcp, 1, name, sizeof name);
    EXPECT_STREQ(name, "x[    2]");
    LCP_ConstraintName(lcp, 2, name, sizeof name);
    EXPECT_STREQ(name, "f[    3]");

    // The finish scatters the algorithm point, keeps the fixed one at its
    // bound with status 5 and corrects the statuses (4 inside (0, 5) is 1).
    DenseVector *x = DenseVector_Create(2);
    // The algorithm hands back x = (0, 4) with statuses (3, 4). The 0 sits on its lower bound and
    // keeps 3; the 4 is inside (0, 5), so its 4 must become 1.
    IDenseVector *s = IDenseVector_Create(2);
    DenseVector_Values(x, 2, 0.0);
    DenseVector_ReplaceElement_(x, 2, 4.0);
    IDenseVector_Values(s, 2, 3);
    IDenseVector_ReplaceElement_(s, 2, 4);
    // The start already corrected a status in this pass. Clearing here means the log checked below
    // holds only what the finish writes.
    sink.clear();
    LCP_Finish(lcp, x, s);
    EXPECT_EQ(h.calls.back(), "finish");
    EXPECT_EQ(h.solution, (std::vector<double>{2, 0, 4}));
    EXPECT_EQ(values(LCP_GetModBasis(lcp)), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(sink.log(), "LCP modified basis.\n");
    DenseVector_Destroy(x);
    IDenseVector_Destroy(s);
    LCP_Destroy(lcp);
  }
}

// Names are asked for with view indices 2 and 1, and the host must receive model indices 3 and 2.
// Variable 1 is fixed, so passing the view index on unchanged would give var2 and row1.
TEST_F(LcpTest, NamesComeFromTheHostWithTheFullIndex) {
  Host h;
  three_with_first_fixed(h);
  h.with_names = true;
  h.install();
  LCP *lcp = h.create();
  LCP_Start(lcp, 0);
  char name[8];
  LCP_VariableName(lcp, 2, name, sizeof name);
  EXPECT_STREQ(name, "var3");
  LCP_ConstraintName(lcp, 1, name, sizeof name);
  EXPECT_STREQ(name, "row2");
  // the default name is cut to the buffer
  h.with_names = false;
  // Installed again but not started again: the name lookup has to follow the record in force at
  // the time of the call, here one that leaves the naming to the module.
  h.install();
  // Room for three characters and the terminator, so "x[    2]" becomes "x[ ".
  char small[4];
  LCP_VariableName(lcp, 1, small, sizeof small);
  EXPECT_STREQ(small, "x[ ");
  LCP_Destroy(lcp);
}

// A host that fills the whole buffer without a terminator still gives a
// string, cut one short.
TEST_F(LcpTest, HostNamesAreTerminated) {
  Host h;
  three_with_first_fixed(h);
  // A copy of the host's record with only the two name slots replaced; the start still runs on the
  // host's other callbacks.
  LCP_Interface record = *h.interface();
  // Captures nothing, so it converts to the plain function pointer a slot holds. It uses all len
  // bytes, which leaves no place for a terminator unless the module makes one.
  auto fill = [](void *, int, char *buf, int len) {
    for (int k = 0; k < len; ++k) buf[k] = 'n';
    return len;
  };
  record.variable_name = fill;
  record.constraint_name = fill;
  LCP_SetInterface(&record);
  LCP *lcp = h.create();
  LCP_Start(lcp, 0);
  // Six bytes give five letters, the sixth being the terminator.
  char name[6];
  LCP_VariableName(lcp, 1, name, sizeof name);
  EXPECT_STREQ(name, "nnnnn");
  LCP_ConstraintName(lcp, 2, name, sizeof name);
  EXPECT_STREQ(name, "nnnnn");
  LCP_Destroy(lcp);
}

// Says whether the start needs its own copy of the problem. In the first case M stores three
// entries and the wanted diagonal adds an explicit zero at (2, 2), giving four; in the other two
// the model's matrix can serve as it is.
struct DiagonalCase {
  const char *name;
  std::vector<std::vector<double>> M;
  int want_diagonal;
  bool copy;
  int alg_nnz;
};
const DiagonalCase kDiagonalCases[] = {
    {"diagonal missing, wanted", {{1, 2}, {3, 0}}, 1, true, 4},
    {"diagonal missing, not wanted", {{1, 2}, {3, 0}}, 0, false, 3},
    {"diagonal stored, wanted", {{1, 2}, {3, 4}}, 1, false, 4},
};

TEST_F(LcpTest, WantDiagonalCopiesOnlyWhenTheDiagonalIsMissing) {
  for (const auto &c : kDiagonalCases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.set_dense(c.M, {-1, -1});
    h.install();
    LCP *lcp = h.create();
    LCP_Start(lcp, c.want_diagonal);
    // These compare pointers, not contents. Without a copy the algorithm's matrix and point are
    // the model's own objects, so a write through one is seen through the other.
    EXPECT_EQ(LCP_GetAlgM(lcp) != LCP_GetModM(lcp), c.copy);
    EXPECT_EQ(LCP_GetAlgX(lcp) != LCP_GetModX(lcp), c.copy);
    EXPECT_EQ(LCP_GetAlgNNZ(lcp), c.alg_nnz);
    EXPECT_EQ(LCP_GetAlgSize(lcp), 2);
    if (c.want_diagonal) {
      EXPECT_TRUE(SparseMatrix_GetFlags(LCP_GetAlgM(lcp)) & SPARSEMATRIX_FULL_DIAGONAL);
    }

    // Room for four entries, enough for the largest case, so the jacobian call is not stopped by
    // the size of its destination.
    Evaluation *e = Evaluation_Create(2, 4);
    DenseVector *x = DenseVector_Create(2);
    DenseVector_POnes(x, 2);
    EXPECT_EQ(LCP_Jacobian(lcp, x, e), 1);
    EXPECT_EQ(Evaluation_GetNNZ(e), c.alg_nnz);
    EXPECT_EQ(Evaluation_GetSize(e), 2);
    // At x = (1, 1) each F is a row sum plus q: the first case gives 1 + 2 - 1 = 2 and 3 + 0 - 1 =
    // 2, the last one 3 + 4 - 1 = 6 for row 2. The added zero on the diagonal must not change F.
    const double F1 = c.M[0][0] + c.M[0][1] - 1, F2 = c.M[1][0] + c.M[1][1] - 1;
    EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{F1, F2}));

    // without fixed variables the finish copies the point back whole
    IDenseVector *s = IDenseVector_Create(2);
    IDenseVector_Values(s, 2, 1);
    // Makes the two entries differ, so a finish that swapped them or returned the old point would
    // be noticed.
    DenseVector_ReplaceElement_(x, 1, 0.25);
    LCP_Finish(lcp, x, s);
    EXPECT_EQ(h.solution, (std::vector<double>{0.25, 1}));
    IDenseVector_Destroy(s);
    DenseVector_Destroy(x);
    Evaluation_Destroy(e);
    LCP_Destroy(lcp);
  }
}

TEST_F(LcpTest, AnMWithoutEntriesIsAValidProblem) {
  Host h;
  h.set_dense({{0, 0}, {0, 0}}, {-1, 2});
  h.install();
  // Created with room for one entry although M has none, because LCP_Create refuses a count of
  // zero. With M empty, F equals q at every point.
  LCP *lcp = LCP_Create(2, 1);
  EXPECT_EQ(LCP_Start(lcp, 0), 10);
  EXPECT_EQ(LCP_GetAlgNNZ(lcp), 0);
  Evaluation *e = Evaluation_Create(2, 1);
  DenseVector *x = DenseVector_Create(2);
  DenseVector_POnes(x, 2);
  LCP_Function(lcp, x, e);
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{-1, 2}));
  DenseVector_Destroy(x);
  Evaluation_Destroy(e);
  LCP_Destroy(lcp);
}

TEST_F(LcpTest, BoundsBeyondInfinityAreClamped) {
  Host h;
  h.set_dense({{1, 0}, {0, 1}}, {0, 0});
  // One finite value beyond the limit and one infinite value on each side; both must end at 1e20
  // in size.
  h.l = {-1e30, -HUGE_VAL};
  h.u = {1e30, HUGE_VAL};
  h.install();
  LCP *lcp = h.create();
  LCP_Start(lcp, 0);
  EXPECT_EQ(values(LCP_GetModL(lcp)), (std::vector<double>{-1e20, -1e20}));
  EXPECT_EQ(values(LCP_GetModU(lcp)), (std::vector<double>{1e20, 1e20}));
  LCP_Destroy(lcp);
}

TEST_F(LcpTest, StatusCorrectionRunsOnlyWithTheBasisCallback) {
  Host h;
  h.set_dense({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {1, 1, 1, 1});
  h.l = {0, 0, 0, 0};
  h.u = {1, 1, 1, 1};
  h.x = {0, 1, 0.5, 0};
  h.statuses = {4, 3, 5, 2};
  h.install();
  LCP *lcp = h.create();
  // The first start has no basis callback, so the statuses stay 0 and nothing is logged, even
  // though the host has some set.
  LCP_Start(lcp, 0);
  EXPECT_EQ(values(LCP_GetModBasis(lcp)), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(sink.log(), "");
  // Same record, started a second time after the host gained the callback; now the statuses are
  // fetched and checked against x = (0, 1, 0.5, 0).
  h.with_basis = true;
  h.install();
  LCP_Start(lcp, 0);
  // at lower 4 -> 3, at upper 3 -> 4, inside 5 -> 1, 2 stays
  EXPECT_EQ(values(LCP_GetModBasis(lcp)), (std::vector<int>{3, 4, 1, 2}));
  EXPECT_EQ(sink.log(), "LCP modified basis.\n");
  LCP_Destroy(lcp);
}

TEST_F(LcpTest, CapacitiesGrowAndTheCopiesFollow) {
  Host small, large;
  // Both problems have a fixed variable, so the reduced copies are used at size 3 first and must
  // then grow for size 4.
  three_with_first_fixed(small);
  large.set_dense({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, {1, 1, 1, 1});
  large.l = {1, 0, 0, 0};
  large.u = {1, kInf, kInf, kInf};
  LCP *lcp = LCP_Create(3, 7);
  EXPECT_EQ(LCP_GetMaxAlgSize(lcp), 3);
  EXPECT_EQ(LCP_GetMaxAlgNNZ(lcp), 9);  // min(9, 7 + 3)
  small.install();
  LCP_Start(lcp, 0);
  large.install();
  LCP_Start(lcp, 1);
  EXPECT_EQ(LCP_GetMaxAlgSize(lcp), 4);
  // The limit is the full 4 x 4, which leaves no need for extra diagonal room. With one variable
  // fixed the view is 3 x 3 with 9 entries, and each q becomes 1 + 1 * 1 = 2.
  EXPECT_EQ(LCP_GetMaxAlgNNZ(lcp), 16);
  EXPECT_EQ(LCP_GetAlgSize(lcp), 3);
  EXPECT_EQ(LCP_GetAlgNNZ(lcp), 9);
  EXPECT_EQ(values(LCP_GetAlgQ(lcp)), (std::vector<double>{2, 2, 2}));
  LCP_Destroy(lcp);
}

TEST_F(LcpTest, ProblemClassAndReferences) {
  LCP *lcp = LCP_Create(1, 1);
  EXPECT_EQ(LCP_GetProblemClass(lcp), 0);
  LCP_SetProblemClass(lcp, 3);
  EXPECT_EQ(LCP_GetProblemClass(lcp), 3);
  // A reference returns the same pointer and counts one more owner, so two destroys are needed:
  // the first gives up a share, the second ends the record.
  EXPECT_EQ(LCP_Reference(lcp), lcp);
  LCP_Destroy(lcp);
  EXPECT_EQ(LCP_GetProblemClass(lcp), 3);  // still alive
  LCP_Destroy(lcp);
}

// Starts a host prepared by setup on a fresh record.
std::function<void()> start_with(std::function<void(Host &)> setup) {
  // Keeps setup by value because the closure runs after start_with has returned. The static host
  // is shared by the closures made here and still exists when the callbacks run.
  return [setup] {
    static Host h;
    setup(h);
    h.install();
    LCP_Start(h.create(), 0);
  };
}

// A started record with one fixed variable of three, for the view checks.
LCP *started_three() {
  // Static because the started record is used after this function returns. The view has 2
  // variables and 4 entries, the numbers the size errors below are built around.
  static Host h;
  three_with_first_fixed(h);
  h.install();
  LCP *lcp = h.create();
  LCP_Start(lcp, 0);
  return lcp;
}

// Data that are not numbers end the start: a NaN anywhere, an infinite
// point, q or entry of M (infinite bounds are clamped instead); and
// columns of M laid over each other, whose packed copy would not fit.
TEST_F(LcpTest, HostDataThatAreNotNumbersEndTheStart) {
  const double nan = std::nan("");
  // The NaN comes in as a parameter because a lambda that captures cannot become the plain
  // function pointer kept in spoil.
  struct Case {
    const char *name;
    void (*spoil)(Host &, double nan);
  };
  const Case cases[] = {
      {"NaN in q", [](Host &h, double nan) { h.q[1] = nan; }},
      {"infinite q", [](Host &h, double) { h.q[0] = -HUGE_VAL; }},
      {"NaN lower bound", [](Host &h, double nan) { h.l[2] = nan; }},
      {"NaN upper bound", [](Host &h, double nan) { h.u[0] = nan; }},
      {"NaN point", [](Host &h, double nan) { h.x[1] = nan; }},
      {"infinite point", [](Host &h, double) { h.x[2] = HUGE_VAL; }},
      {"NaN in M", [](Host &h, double nan) { h.value[3] = nan; }},
      {"infinite M", [](Host &h, double) { h.value[0] = HUGE_VAL; }},
      {"overlapping columns",
       [](Host &h, double) {
         // 15 entries read from 9 stored: a packed copy of 9 would overrun
         h.col_start = {1, 1, 4};
         // Taken singly, each column stays within the nine stored entries: 1 to 6, 1 to 3 and 4 to
         // 9. Only the total of 6 + 3 + 6 = 15 shows the overlap.
         h.col_len = {6, 3, 6};
       }},
  };
  auto start_spoiled = [nan](const Case &c) {
    static Host h;
    h.set_dense({{2, 1, 1}, {1, 3, 1}, {1, 1, 5}}, {-1, -2, -3});
    h.u = {4, 4, 4};
    // Spoils after set_dense and the bounds are in place, since it overwrites single entries of
    // them; the rest of the problem stays valid, so the one bad item must cause the error.
    c.spoil(h, nan);
    h.install();
    LCP_Start(h.create(), 0);
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_SENTENCE(start_spoiled(c), "LCP: Start: invalid argument.\n");
  }
}

TEST_F(LcpTest, ErrorsEndTheProcess) {
  // The text must match whole, including the name in it, which is not always that of the function
  // called: crossed bounds found by LCP_Start are reported under Initialize, and LCP_GetMaxAlgSize
  // reports as GetMaxSize.
  const zarn_test::SentenceCase cases[] = {
      {"no record installed", [] { LCP_SetInterface(nullptr); LCP_Start(LCP_Create(1, 1), 0); },
       "LCP: Start: null interface.\n"},
      {"built-in record", [] { LCP_SetInterface(kBuiltin); LCP_Start(LCP_Create(1, 1), 0); },
       "LCP: Start: null interface.\n"},
      {"required slot empty",
       [] {
         static Host h;
         h.set_dense({{1}}, {1});
         // Edits the host's record in place. One missing required callback is reported like having
         // no record at all.
         LCP_Interface *r = h.interface();
         r->get_data = nullptr;
         LCP_SetInterface(r);
         LCP_Start(h.create(), 0);
       },
       "LCP: Start: null interface.\n"},
      {"empty model", start_with([](Host &h) { h.n = 0; }), "LCP: Start: Empty model.\n"},
      {"crossed bounds", start_with([](Host &h) {
         // Only variable 2 is crossed, with lower bound 2 above upper bound 1.
         h.set_dense({{1, 0}, {0, 1}}, {1, 1});
         h.l = {0, 2};
         h.u = {1, 1};
       }),
       "LCP: Initialize: L > U.\n"},
      {"all fixed", start_with([](Host &h) {
         h.set_dense({{1, 0}, {0, 1}}, {1, 1});
         h.l = {0, 2};
         h.u = {0, 2};
       }),
       "LCP: Start: all variables fixed.\n"},
      {"more entries than offered", start_with([](Host &h) {
         h.set_dense({{1, 0}, {0, 1}}, {1, 1});
         // M stores two entries, so a reported count of three claims more than there was room for.
         h.report_nnz = 3;
       }),
       "LCP: Start: invalid argument.\n"},
      {"function of a point of the full length",
       [] {
         // Length 3 fits the model but not the view of 2. The evaluation is made large enough that
         // the point is the only thing wrong.
         LCP *lcp = started_three();
         DenseVector *x = DenseVector_Create(3);
         DenseVector_Zeros(x, 3);
         LCP_Function(lcp, x, Evaluation_Create(3, 9));
       },
       "LCP: Function: incorrect argument.\n"},
      {"jacobian of a point of the full length",
       [] {
         LCP *lcp = started_three();
         DenseVector *x = DenseVector_Create(3);
         DenseVector_Zeros(x, 3);
         LCP_Jacobian(lcp, x, Evaluation_Create(3, 9));
       },
       "LCP: Jacobian: incorrectly sized argument.\n"},
      {"jacobian into a small evaluation",
       [] {
         // The point has the right length here; the view needs 4 entries and the destination holds
         // 3.
         LCP *lcp = started_three();
         DenseVector *x = DenseVector_Create(2);
         DenseVector_Zeros(x, 2);
         LCP_Jacobian(lcp, x, Evaluation_Create(2, 3));
       },
       "LCP: Jacobian: dest too small.\n"},
      {"finish with the full length",
       [] {
         LCP *lcp = started_three();
         DenseVector *x = DenseVector_Create(3);
         IDenseVector *s = IDenseVector_Create(3);
         DenseVector_Zeros(x, 3);
         IDenseVector_Zeros(s, 3);
         LCP_Finish(lcp, x, s);
       },
       "LCP: Finish: incorrect argument.\n"},
      {"name beyond the view",
       [] {
         char buf[16];
         // Index 3 exists in the model but not in the view, which ends at 2.
         LCP_VariableName(started_three(), 3, buf, sizeof buf);
       },
       "LCP: VariableName: invalid argument.\n"},
      {"name into no room",
       [] {
         char buf[16];
         LCP_ConstraintName(started_three(), 1, buf, 0);
       },
       "LCP: ConstraintName: invalid argument.\n"},
      {"create without entries", [] { LCP_Create(2, 0); }, "LCP: Create: invalid argument.\n"},
      {"size to nothing", [] { LCP_Size(LCP_Create(2, 2), 0, 2); },
       "LCP: Size: invalid argument.\n"},
      {"too large", [] { LCP_Create(2000000000, 2000000000); }, "Problem size too large.\n"},
      {"start of null", [] { LCP_Start(nullptr, 0); }, "LCP: Start: null argument.\n"},
      {"max size of null", [] { LCP_GetMaxAlgSize(nullptr); }, "LCP: GetMaxSize: null argument.\n"},
      {"max nnz of null", [] { LCP_GetMaxAlgNNZ(nullptr); }, "LCP: GetMaxNNZ: null argument.\n"},
      {"alg l of null", [] { LCP_GetAlgL(nullptr); }, "LCP: GetAlgL: null argument.\n"},
      {"destroy null", [] { LCP_Destroy(nullptr); }, "LCP: Destroy: null argument.\n"},
  };
  zarn_test::expect_sentences(cases);
}

}  // namespace
