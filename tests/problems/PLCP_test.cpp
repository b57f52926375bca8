/*
 * Takes the PLCP record through its life: create, start, evaluate, finish, clone and destroy, for
 * the function F(z, t) = M z + q + t r with bounds on z and on the parameter t. A PlcpHost
 * supplies the data through one process-wide interface pointer, so it must be installed before a
 * start and live as long as calls may reach it. PLCP_Start fills the model view, corrects the
 * statuses and copies the result into the algorithm view, whose M gets a full diagonal.
 * PLCP_Finish writes a solution back to the model view and hands it to the host. The last test
 * pairs wrong calls with the sentence they must print.
 */
#include <cmath>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "linalg/evaluation_impl.hpp"
#include "parametric_test_host.hpp"
#include "zarn_test.hpp"

namespace {

using parametric_test::dense;
using parametric_test::kInf;
using parametric_test::statuses_of;
using parametric_test::values;
using parametric_test::vector_of;
using parametric_test::PlcpHost;

// Initialised before main runs a test, so it holds the record that was in place before a host was
// installed.
PLCP_Interface *const kBuiltin = PLCP_GetInterface();

class PlcpTest : public zarn_test::ZarnTest {
 protected:
  // The interface pointer outlives a test, while most hosts are local to one. Putting the first
  // record back keeps the next test from starting with a pointer into a destroyed host.
  void TearDown() override {
    PLCP_SetInterface(kBuiltin);
    ZarnTest::TearDown();
  }
};

// Three variables; M(2, 2) is not stored; variable 2 has equal bounds and
// sits on them; t = 0.25 in [0, 1].
void three(PlcpHost &h) {
  // The arguments are M by rows, then q, then r. M has five entries that are not zero, and those
  // are the ones stored.
  h.set_dense({{2, 0, 1}, {1, 0, 0}, {0, 4, 3}}, {-1, 2, 0.5}, {1, -2, 3});
  h.l = {0, 2, -1};
  h.u = {kInf, 2, 1};
  h.x = {1, 2, 0.5};
  h.t = 0.25;
  h.t_l = 0.0;
  h.t_u = 1.0;
  h.with_basis = true;
  // Wrong on purpose for this point, so that the start has something to correct: variable 1 lies
  // inside its bounds, variable 2 on its equal bounds and variable 3 inside [-1, 1]. The result is
  // {1, 5, 1}.
  h.statuses = {0, 0, 4};
}

// Follows the data of three() into both views. The result of a start that succeeds is 10 here. The
// model M keeps its 5 stored entries, and the algorithm M has 6, since the missing diagonal entry
// of row 2 is added.
TEST_F(PlcpTest, StartFillsTheModelAndCopiesItWithTheDiagonal) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  EXPECT_EQ(PLCP_Start(p), 10);
  EXPECT_EQ(h.calls,
            (std::vector<std::string>{"start", "problem_size", "bounds", "basis", "get_data"}));

  // nothing is removed: the variable with equal bounds stays, with status 5
  EXPECT_EQ(PLCP_GetAlgSize(p), 3);
  EXPECT_EQ(values(PLCP_GetModBasis(p)), (std::vector<int>{1, 5, 1}));
  // The parameter has a status of its own. With t = 0.25 strictly inside [0, 1] it is basic.
  EXPECT_EQ(PLCP_GetModBasisT(p), 1);
  EXPECT_EQ(PLCP_GetModT(p), 0.25);
  EXPECT_EQ(PLCP_GetModT_L(p), 0.0);
  EXPECT_EQ(PLCP_GetModT_U(p), 1.0);
  EXPECT_EQ(SparseMatrix_GetNNZ(PLCP_GetModM(p)), 5);

  // the algorithm view is a copy, its M with an explicit zero at (2, 2)
  EXPECT_NE(PLCP_GetAlgX(p), PLCP_GetModX(p));
  EXPECT_EQ(values(PLCP_GetAlgX(p)), values(PLCP_GetModX(p)));
  EXPECT_EQ(values(PLCP_GetAlgL(p)), (std::vector<double>{0, 2, -1}));
  EXPECT_EQ(values(PLCP_GetAlgU(p)), (std::vector<double>{kInf, 2, 1}));
  EXPECT_EQ(values(PLCP_GetAlgQ(p)), (std::vector<double>{-1, 2, 0.5}));
  EXPECT_EQ(values(PLCP_GetAlgR(p)), (std::vector<double>{1, -2, 3}));
  EXPECT_EQ(values(PLCP_GetAlgBasis(p)), (std::vector<int>{1, 5, 1}));
  EXPECT_EQ(PLCP_GetAlgT(p), 0.25);
  EXPECT_EQ(PLCP_GetAlgT_L(p), 0.0);
  EXPECT_EQ(PLCP_GetAlgT_U(p), 1.0);
  EXPECT_EQ(PLCP_GetAlgBasisT(p), 1);
  SparseMatrix *M = PLCP_GetAlgM(p);
  EXPECT_EQ(PLCP_GetAlgNNZ(p), 6);
  EXPECT_EQ(SparseMatrix_GetNNZ(M), 6);
  EXPECT_TRUE(SparseMatrix_GetFlags(M) & SPARSEMATRIX_FULL_DIAGONAL);
  EXPECT_EQ(SparseMatrix_Value(M, 2, 2), 0.0);
  EXPECT_EQ(SparseMatrix_Value(M, 3, 2), 4.0);
  // prints nothing, not even for the statuses it changed
  EXPECT_EQ(sink.log() + sink.status() + sink.listing(), "");
  PLCP_Destroy(p);
}

TEST_F(PlcpTest, FunctionAndJacobianAtBothEndsOfT) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  DenseVector *z = vector_of({1, 2, 0.5});
  // a fresh evaluation of capacity n, current size 0
  Evaluation *e = Evaluation_Create(3, 6);
  struct Case {
    double t;
    std::vector<double> F;  // M z + q + t r by hand
  };
  // At z = (1, 2, 0.5) and t = 0 the rows give 2 + 0.5 - 1 = 1.5, then 1 + 2 = 3, then 8 + 1.5 +
  // 0.5 = 10. At t = 1 the vector r = (1, -2, 3) is added, which gives 2.5, 1 and 13.
  for (const Case &c : {Case{0.0, {1.5, 3, 10}}, Case{1.0, {2.5, 1, 13}}}) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(PLCP_Function(p, z, c.t, e), 1);
    EXPECT_EQ(Evaluation_GetSize(e), 3);
    EXPECT_EQ(values(Evaluation_F(e)), c.F);

    DenseVector *dfdt = DenseVector_Create(3);
    Evaluation *j = Evaluation_Create(3, 6);
    EXPECT_EQ(PLCP_Jacobian(p, z, c.t, j, dfdt), 1);
    EXPECT_EQ(values(Evaluation_F(j)), c.F);
    // The derivative by t is r itself, so it is the same at both ends.
    EXPECT_EQ(values(dfdt), (std::vector<double>{1, -2, 3}));
    EXPECT_EQ(Evaluation_GetNNZ(j), 6);
    EXPECT_EQ(dense(Evaluation_J(j)),
              (std::vector<std::vector<double>>{{2, 0, 1}, {1, 0, 0}, {0, 4, 3}}));
    // The dense form shows 0 at (2, 2) whether or not an entry is stored there. The search for the
    // entry tells the two apart.
    EXPECT_GE(zarn::find_entry(Evaluation_J(j), 2, 2), 0);  // present, and zero
    DenseVector_Destroy(dfdt);
    Evaluation_Destroy(j);
  }
  DenseVector_Destroy(z);
  Evaluation_Destroy(e);
  PLCP_Destroy(p);
}

// F is linear in t, so the central difference equals r up to rounding and 1e-9 is a fair limit
// even with a step of 1e-4.
TEST_F(PlcpTest, DfdtMatchesAFiniteDifferenceOfF) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  DenseVector *z = vector_of({0.3, -1.7, 2.9});
  DenseVector *dfdt = DenseVector_Create(3);
  Evaluation *lo = Evaluation_Create(3, 6), *hi = Evaluation_Create(3, 6);
  const double t = 0.4, step = 1e-4;
  // Called for dfdt. The F it leaves in lo belongs to t = 0.4 and is overwritten by the next call.
  PLCP_Jacobian(p, z, t, lo, dfdt);
  PLCP_Function(p, z, t - step, lo);
  PLCP_Function(p, z, t + step, hi);
  for (int i = 0; i < 3; ++i) {
    const double difference = (hi->f->array[i] - lo->f->array[i]) / (2 * step);
    EXPECT_NEAR(difference, dfdt->array[i], 1e-9) << i;
  }
  DenseVector_Destroy(z);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(lo);
  Evaluation_Destroy(hi);
  PLCP_Destroy(p);
}

// One status correction: bounds and value, the status the host gives and the one the start must
// leave. The codes are 0 none, 1 basic, 2 nonbasic, 3 at lower, 4 at upper and 5 fixed.
struct StatusCase {
  const char *name;
  double l, u, x;
  int given, corrected;
};
// A variable on equal bounds gets 5. On one of two different bounds, 0 or the other bound's status
// becomes that bound's own, while 5 is kept, and so is 1 at the lower. Off the bounds 0, 3, 4 and
// 5 become basic, and 2 is kept if the bounds differ. This is not the rule of MCP_CorrectBasis,
// where 0 stays as it is on or between different bounds.
const StatusCase kVariableStatus[] = {
    {"equal bounds, on them", 2, 2, 2, 0, 5},
    {"equal bounds, off them", 2, 2, 3, 0, 1},
    {"equal bounds, off them, nonbasic", 2, 2, 3, 2, 1},
    {"at lower, 0", 0, 1, 0, 0, 3},
    {"at lower, 4", 0, 1, 0, 4, 3},
    {"at lower, 5 stays", 0, 1, 0, 5, 5},
    {"at lower, 1 stays", 0, 1, 0, 1, 1},
    {"at upper, 0", 0, 1, 1, 0, 4},
    {"at upper, 3", 0, 1, 1, 3, 4},
    {"at upper, 5 stays", 0, 1, 1, 5, 5},
    {"inside, 3", 0, 1, 0.5, 3, 1},
    {"inside, 0", 0, 1, 0.5, 0, 1},
    {"inside, 2 stays", 0, 1, 0.5, 2, 2},
    {"below, 4", 0, 1, -1, 4, 1},
    {"above, 5", 0, 1, 2, 5, 1},
};
// The parameter follows the same table with one exception: equal bounds do not make it fixed. With
// t = 0 in [0, 0] the lower bound is matched and the status is 3, not 5.
const StatusCase kParameterStatus[] = {
    {"equal bounds fix nothing", 0, 0, 0, 0, 3},
    {"inside, 5", 0, 1, 0.5, 5, 1},
    {"at upper, 3", 0, 1, 1, 3, 4},
    {"below, 2 stays", 0, 1, -1, 2, 2},
};

// Puts all rows of the variable table into one problem, row i as variable i + 1, so a single start
// corrects them together. M is the identity and q and r are zero, as only bounds, point and
// statuses matter here.
TEST_F(PlcpTest, StatusCorrectionAtTheStart) {
  PlcpHost h;
  const int n = static_cast<int>(std::size(kVariableStatus));
  std::vector<std::vector<double>> identity(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) identity[i][i] = 1.0;
  h.set_dense(identity, std::vector<double>(n, 0.0), std::vector<double>(n, 0.0));
  h.with_basis = true;
  // Writes by index into vectors that must already have n entries, so it has to come after
  // set_dense.
  for (int i = 0; i < n; ++i) {
    h.l[i] = kVariableStatus[i].l;
    h.u[i] = kVariableStatus[i].u;
    h.x[i] = kVariableStatus[i].x;
    h.statuses[i] = kVariableStatus[i].given;
  }
  PLCP *p = h.create();
  // The same record is started again for each parameter row. The variables are checked every time
  // as well, so a second start has to work from the host's statuses and reach the same answer as
  // the first.
  for (const auto &c : kParameterStatus) {
    SCOPED_TRACE(c.name);
    h.t_l = c.l;
    h.t_u = c.u;
    h.t = c.x;
    h.basisT = c.given;
    h.install();
    PLCP_Start(p);
    EXPECT_EQ(PLCP_GetModBasisT(p), c.corrected);
    EXPECT_EQ(PLCP_GetAlgBasisT(p), c.corrected);
    const std::vector<int> s = values(PLCP_GetModBasis(p));
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(s[i], kVariableStatus[i].corrected) << kVariableStatus[i].name;
  }
  PLCP_Destroy(p);
}

// With no bounds from the host, the bounds are minus and plus kInf, the point and t are 0, and 0
// lies strictly inside, so the statuses come out basic, for t as well.
TEST_F(PlcpTest, WithoutBoundsEverythingIsFreeAndBasic) {
  PlcpHost h;
  h.set_dense({{1, 0}, {0, 1}}, {1, 1}, {0, 0});
  h.with_bounds = false;
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  EXPECT_EQ(values(PLCP_GetModL(p)), (std::vector<double>{-kInf, -kInf}));
  EXPECT_EQ(values(PLCP_GetModU(p)), (std::vector<double>{kInf, kInf}));
  EXPECT_EQ(values(PLCP_GetModX(p)), (std::vector<double>{0, 0}));
  EXPECT_EQ(values(PLCP_GetModBasis(p)), (std::vector<int>{1, 1}));
  EXPECT_EQ(PLCP_GetModT(p), 0.0);
  EXPECT_EQ(PLCP_GetModT_L(p), -kInf);
  EXPECT_EQ(PLCP_GetModT_U(p), kInf);
  EXPECT_EQ(PLCP_GetModBasisT(p), 1);
  PLCP_Destroy(p);
}

// Finite values past the limit and true infinities end as the same kInf, for z and for t. Later
// code can then test for a missing bound by comparing with that one value.
TEST_F(PlcpTest, BoundsBeyondInfinityAreClamped) {
  PlcpHost h;
  h.set_dense({{1, 0}, {0, 1}}, {1, 1}, {0, 0});
  h.l = {-1e30, -HUGE_VAL};
  h.u = {3e25, HUGE_VAL};
  h.t_l = -HUGE_VAL;
  h.t_u = 1e21;
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  EXPECT_EQ(values(PLCP_GetAlgL(p)), (std::vector<double>{-kInf, -kInf}));
  EXPECT_EQ(values(PLCP_GetAlgU(p)), (std::vector<double>{kInf, kInf}));
  EXPECT_EQ(PLCP_GetAlgT_L(p), -kInf);
  EXPECT_EQ(PLCP_GetAlgT_U(p), kInf);
  PLCP_Destroy(p);
}

// problem_size reports no entries: the capacity is still at least 1, and
// the algorithm M is its diagonal of zeros.
TEST_F(PlcpTest, AnMWithoutEntries) {
  PlcpHost h;
  h.set_dense({{0, 0}, {0, 0}}, {-1, 2}, {0.5, 0.5});
  h.install();
  // The host reports no entries, so this record is made with the smallest entry capacity, 1. The
  // algorithm M still needs 2, one for each diagonal place, and the start makes the room.
  PLCP *p = PLCP_Create(2, 1);
  EXPECT_EQ(PLCP_Start(p), 10);
  EXPECT_EQ(SparseMatrix_GetNNZ(PLCP_GetModM(p)), 0);
  EXPECT_EQ(PLCP_GetAlgNNZ(p), 2);
  DenseVector *z = vector_of({3, 4});
  Evaluation *e = Evaluation_Create(2, 2);
  PLCP_Function(p, z, 2.0, e);
  // With a zero M the point has no effect and F is q + 2 r: -1 + 1 = 0 and 2 + 1 = 3.
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{0, 3}));
  DenseVector_Destroy(z);
  Evaluation_Destroy(e);
  PLCP_Destroy(p);
}

TEST_F(PlcpTest, CapacitiesGrowToTheProblem) {
  PlcpHost h;
  three(h);
  h.install();
  // Too small in both directions for a problem of three variables and five entries, so the start
  // must enlarge the record before it asks for the data.
  PLCP *p = PLCP_Create(1, 1);
  EXPECT_EQ(PLCP_GetMaxAlgNNZ(p), 1);
  PLCP_Start(p);
  EXPECT_EQ(PLCP_GetMaxAlgSize(p), 3);
  EXPECT_EQ(PLCP_GetMaxAlgNNZ(p), 8);  // min(9, 5 + 3)
  // The capacity of 8 allows for a diagonal that is missing in all three rows. Just one is
  // missing, so 5 + 1 = 6 places are used.
  EXPECT_EQ(PLCP_GetAlgNNZ(p), 6);
  EXPECT_EQ(h.calls.back(), "get_data");  // it had room
  PLCP_Destroy(p);
}

TEST_F(PlcpTest, FinishCorrectsAndHandsThePointAndTOver) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  DenseVector *z = vector_of({0, 2, 1});
  // Again not what the point calls for. Variable 1 is at its lower bound 0, variable 2 on its
  // equal bounds and variable 3 at its upper bound 1, so {0, 1, 0} is corrected to {3, 5, 4}.
  IDenseVector *s = statuses_of({0, 1, 0});
  PLCP_Finish(p, z, 1.0, s, 0);
  EXPECT_EQ(h.calls.back(), "finish");
  EXPECT_EQ(h.solution, (std::vector<double>{0, 2, 1}));
  EXPECT_EQ(h.solution_t, 1.0);
  EXPECT_EQ(values(PLCP_GetModBasis(p)), (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(PLCP_GetModT(p), 1.0);
  EXPECT_EQ(PLCP_GetModBasisT(p), 4);  // t at its upper bound

  // without statuses the last ones are corrected from the new point
  z->array[0] = 0.5;
  // Null for the statuses means that the stored {3, 5, 4} are taken up again. Variable 1 has moved
  // to 0.5, inside its bounds, and turns basic, while the other two have not moved and keep
  // theirs. The parameter goes from 4 to 1 in the same way, as 0.5 is inside [0, 1].
  PLCP_Finish(p, z, 0.5, nullptr, 3);
  EXPECT_EQ(values(PLCP_GetModBasis(p)), (std::vector<int>{1, 5, 4}));
  EXPECT_EQ(PLCP_GetModBasisT(p), 1);
  EXPECT_EQ(h.solution, (std::vector<double>{0.5, 2, 1}));
  EXPECT_EQ(sink.log() + sink.status(), "");
  DenseVector_Destroy(z);
  IDenseVector_Destroy(s);
  PLCP_Destroy(p);
}

// The model M lacks a diagonal entry and fills the destination's model
// capacity exactly: the clone copies it as it is.
TEST_F(PlcpTest, CloneCopiesBothViewsExactly) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *src = h.create();
  PLCP_Start(src);
  PLCP_SetProblemClass(src, 7);
  // Five entries are just what the model M needs. The algorithm M with its six fits as well,
  // because its capacity is worked out with the diagonal added. A clone that filled in the model's
  // diagonal too would not fit.
  PLCP *dest = PLCP_Create(3, 5);
  PLCP_Clone(dest, src);
  EXPECT_EQ(PLCP_GetAlgSize(dest), 3);
  EXPECT_EQ(PLCP_GetAlgNNZ(dest), 6);
  EXPECT_EQ(SparseMatrix_GetNNZ(PLCP_GetModM(dest)), 5);
  EXPECT_EQ(SparseMatrix_GetNNZ(PLCP_GetAlgM(dest)), 6);
  for (auto get : {PLCP_GetAlgX, PLCP_GetAlgL, PLCP_GetAlgU, PLCP_GetAlgQ, PLCP_GetAlgR,
                   PLCP_GetModX, PLCP_GetModL, PLCP_GetModU, PLCP_GetModQ, PLCP_GetModR})
    EXPECT_EQ(values(get(dest)), values(get(src)));
  EXPECT_EQ(values(PLCP_GetAlgBasis(dest)), values(PLCP_GetAlgBasis(src)));
  EXPECT_EQ(values(PLCP_GetModBasis(dest)), values(PLCP_GetModBasis(src)));
  for (auto get : {PLCP_GetAlgT, PLCP_GetAlgT_L, PLCP_GetAlgT_U, PLCP_GetModT, PLCP_GetModT_L,
                   PLCP_GetModT_U})
    EXPECT_EQ(get(dest), get(src));
  EXPECT_EQ(PLCP_GetAlgBasisT(dest), PLCP_GetAlgBasisT(src));
  EXPECT_EQ(PLCP_GetModBasisT(dest), PLCP_GetModBasisT(src));
  EXPECT_EQ(PLCP_GetProblemClass(dest), 7);
  EXPECT_EQ(PLCP_GetMaxAlgSize(dest), 3);  // capacities are dest's own

  DenseVector *z = vector_of({1, 2, 0.5});
  Evaluation *e = Evaluation_Create(3, 6);
  // The clone evaluates without a start of its own and gives the same values as its source at t =
  // 1, which shows that M, q and r arrived together.
  PLCP_Function(dest, z, 1.0, e);
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{2.5, 1, 13}));

  // Source and destination are the same record here, so a clone that cleared the destination first
  // would lose the data. The two entry counts show that it is intact.
  PLCP_Clone(src, src);  // into itself: nothing changes
  EXPECT_EQ(SparseMatrix_GetNNZ(PLCP_GetModM(src)), 5);
  EXPECT_EQ(PLCP_GetAlgNNZ(src), 6);
  DenseVector_Destroy(z);
  Evaluation_Destroy(e);
  PLCP_Destroy(dest);
  PLCP_Destroy(src);
}

TEST_F(PlcpTest, NamesCarryTheIndex) {
  PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  char name[16];
  PLCP_VariableName(p, 2, name, sizeof name);
  EXPECT_STREQ(name, "x[    2]");
  PLCP_ConstraintName(p, 3, name, sizeof name);
  EXPECT_STREQ(name, "f[    3]");
  // Room for three characters and the closing zero, so the name is cut to "x[ " and still ends
  // properly.
  char small[4];
  PLCP_VariableName(p, 1, small, sizeof small);
  EXPECT_STREQ(small, "x[ ");
  h.with_names = true;
  h.install();
  // With names from the host the bracket form gives way to the host's own text. The index handed
  // over counts from 1, as the var2 and row1 below show.
  PLCP_VariableName(p, 2, name, sizeof name);
  EXPECT_STREQ(name, "var2");
  PLCP_ConstraintName(p, 1, name, sizeof name);
  EXPECT_STREQ(name, "row1");
  PLCP_Destroy(p);
}

TEST_F(PlcpTest, ReferencesAndTheInterfacePointer) {
  PLCP *p = PLCP_Create(1, 1);
  // The reference returns the same pointer and counts one more owner. The first destroy then just
  // drops that count, and the second one, which matches the create, ends the record.
  EXPECT_EQ(PLCP_Reference(p), p);
  PLCP_Destroy(p);
  EXPECT_EQ(PLCP_GetAlgSize(p), 0);  // still alive
  PLCP_Destroy(p);
  PlcpHost h;
  // The interface is kept as the very pointer that was passed, not as a copy, and null is accepted
  // as a way to have none.
  PLCP_Interface *record = h.interface();
  PLCP_SetInterface(record);
  EXPECT_EQ(PLCP_GetInterface(), record);
  PLCP_SetInterface(nullptr);
  EXPECT_EQ(PLCP_GetInterface(), nullptr);
}

// A record started on the three-variable host, for the argument checks.
PLCP *started_three() {
  // Static, because the interface still points into this host after the function returns, and
  // callers go on to use the record.
  static PlcpHost h;
  three(h);
  h.install();
  PLCP *p = h.create();
  PLCP_Start(p);
  return p;
}

// Builds a case that starts with the data of three() after one change. The change runs between
// filling and installing, so the rest of the host stays valid and the sentence printed can be put
// down to that change. It is captured by value because the returned function is called later, when
// the argument is gone.
std::function<void()> start_with(std::function<void(PlcpHost &)> spoil) {
  return [spoil] {
    static PlcpHost h;
    three(h);
    spoil(h);
    h.install();
    PLCP_Start(h.create());
  };
}

// Each case breaks one condition and gives the exact sentence expected, which names the function
// that noticed it. For instance, a negative size passed on by the host is reported by Size and
// crossed bounds by Initialize, although both came through PLCP_Start.
TEST_F(PlcpTest, ErrorsEndTheProcess) {
  const double nan = std::nan("");
  // The changed values sit just past what three() allows: a lower bound of 2 against the upper
  // bound 1, 6 reported entries where 5 were announced, row 4 in a model of three. For the clones,
  // 2 variables are fewer than 3 and 4 entries fewer than 5.
  const zarn_test::SentenceCase cases[] = {
      {"no record", [] { PLCP_SetInterface(nullptr); PLCP_Start(PLCP_Create(1, 1)); },
       "PLCP: Start: null interface.\n"},
      {"built-in record", [] { PLCP_Start(PLCP_Create(1, 1)); }, "PLCP: Start: null interface.\n"},
      {"slot emptied after installing",
       [] {
         static PlcpHost h;
         three(h);
         h.install();
         // The record was complete when it was installed, so that check passed. Since the
         // interface refers to the host's own record, the slot is now empty for the start as well,
         // which has to look again.
         h.record.get_data = nullptr;
         PLCP_Start(h.create());
       },
       "PLCP: Start: null interface.\n"},
      {"record without get_data",
       [] {
         static PlcpHost h;
         PLCP_Interface *r = h.interface();
         // Here the slot is empty before installing, so SetInterface refuses the record and no
         // start is needed.
         r->get_data = nullptr;
         PLCP_SetInterface(r);
       },
       "PLCP: SetInterface: null element.\n"},
      {"record without problem_size",
       [] {
         static PlcpHost h;
         PLCP_Interface *r = h.interface();
         r->problem_size = nullptr;
         PLCP_SetInterface(r);
       },
       "PLCP: SetInterface: null element.\n"},
      {"empty model", start_with([](PlcpHost &h) { h.n = 0; }), "PLCP: Start: Empty model.\n"},
      // the start sizes the record with what problem_size reported
      {"negative size", start_with([](PlcpHost &h) { h.n = -2; }),
       "PLCP: Size: invalid argument.\n"},
      {"negative entry count", start_with([](PlcpHost &h) { h.size_nnz = -1; }),
       "PLCP: Size: invalid argument.\n"},
      {"crossed bounds", start_with([](PlcpHost &h) { h.l[2] = 2; }),
       "PLCP: Initialize: L > U.\n"},
      {"crossed parameter bounds", start_with([](PlcpHost &h) { h.t_l = 1, h.t_u = 0; }),
       "PLCP: Initialize: L > U.\n"},
      {"NaN bound", start_with([nan](PlcpHost &h) { h.u[0] = nan; }),
       "PLCP: Start: invalid argument.\n"},
      {"NaN point", start_with([nan](PlcpHost &h) { h.x[1] = nan; }),
       "PLCP: Start: invalid argument.\n"},
      {"NaN t", start_with([nan](PlcpHost &h) { h.t = nan; }), "PLCP: Start: invalid argument.\n"},
      {"infinite t", start_with([](PlcpHost &h) { h.t = HUGE_VAL; }),
       "PLCP: Start: invalid argument.\n"},
      {"NaN t bound", start_with([nan](PlcpHost &h) { h.t_l = nan; }),
       "PLCP: Start: invalid argument.\n"},
      {"NaN in q", start_with([nan](PlcpHost &h) { h.lcp.q[2] = nan; }),
       "PLCP: Start: invalid argument.\n"},
      {"infinite r", start_with([](PlcpHost &h) { h.r[0] = -HUGE_VAL; }),
       "PLCP: Start: invalid argument.\n"},
      {"NaN in M", start_with([nan](PlcpHost &h) { h.lcp.value[4] = nan; }),
       "PLCP: Start: invalid argument.\n"},
      {"more entries than room", start_with([](PlcpHost &h) { h.lcp.report_nnz = 6; }),
       "PLCP: Start: invalid argument.\n"},
      {"row outside", start_with([](PlcpHost &h) { h.lcp.row[0] = 4; }),
       "PLCP: Start: invalid argument.\n"},
      {"function of a short point",
       [] { PLCP_Function(started_three(), DenseVector_Create(2), 0.0, Evaluation_Create(3, 6)); },
       "PLCP: Function: incorrect argument.\n"},
      {"function before a start",
       [] { PLCP_Function(PLCP_Create(1, 1), DenseVector_Create(1), 0.0, Evaluation_Create(1, 1)); },
       "PLCP: Function: incorrect argument.\n"},
      {"function into a small evaluation",
       [] {
         // Has the right length, so the check of the point passes and the one that fails is the
         // evaluation's room of 2 variables for 3.
         DenseVector *z = vector_of({0, 0, 0});
         PLCP_Function(started_three(), z, 0.0, Evaluation_Create(2, 6));
       },
       "PLCP: Function: dest too small.\n"},
      {"function of null", [] { PLCP_Function(started_three(), nullptr, 0.0, nullptr); },
       "PLCP: Function: null argument.\n"},
      {"jacobian without dfdt",
       [] {
         DenseVector *z = vector_of({0, 0, 0});
         PLCP_Jacobian(started_three(), z, 0.0, Evaluation_Create(3, 6), nullptr);
       },
       "PLCP: Jacobian: null argument.\n"},
      {"jacobian of a short point",
       [] {
         // The evaluation and dfdt are large enough here, which leaves the point of length 2 as
         // the one wrong argument.
         PLCP_Jacobian(started_three(), DenseVector_Create(2), 0.0, Evaluation_Create(3, 6),
                       DenseVector_Create(3));
       },
       "PLCP: Jacobian: incorrectly sized argument.\n"},
      {"jacobian into too few entries",
       [] {
         DenseVector *z = vector_of({0, 0, 0});
         // Five entries would hold the model's M but not the algorithm's, which has the added
         // diagonal zero and needs 6.
         PLCP_Jacobian(started_three(), z, 0.0, Evaluation_Create(3, 5), DenseVector_Create(3));
       },
       "PLCP: Jacobian: dest too small.\n"},
      {"jacobian into a short dfdt",
       [] {
         DenseVector *z = vector_of({0, 0, 0});
         // The evaluation is large enough this time; it is dfdt that has 2 places for 3 values.
         PLCP_Jacobian(started_three(), z, 0.0, Evaluation_Create(3, 6), DenseVector_Create(2));
       },
       "PLCP: Jacobian: dest too small.\n"},
      {"finish with a short point",
       [] { PLCP_Finish(started_three(), vector_of({0, 0}), 0.0, nullptr, 0); },
       "PLCP: Finish: incorrect argument.\n"},
      {"finish with short statuses",
       [] { PLCP_Finish(started_three(), vector_of({0, 0, 0}), 0.0, statuses_of({0, 0}), 0); },
       "PLCP: Finish: incorrect argument.\n"},
      {"finish without a point", [] { PLCP_Finish(started_three(), nullptr, 0.0, nullptr, 0); },
       "PLCP: Finish: null argument.\n"},
      {"clone into fewer variables", [] { PLCP_Clone(PLCP_Create(2, 9), started_three()); },
       "PLCP: Clone: dest too small.\n"},
      {"clone into fewer entries", [] { PLCP_Clone(PLCP_Create(3, 4), started_three()); },
       "PLCP: Clone: dest too small.\n"},
      {"clone from null", [] { PLCP_Clone(PLCP_Create(1, 1), nullptr); },
       "PLCP: Clone: null argument.\n"},
      {"name beyond the view",
       [] {
         char buf[16];
         // Indices run from 1 to 3 here, so 4 is the first one outside.
         PLCP_VariableName(started_three(), 4, buf, sizeof buf);
       },
       "PLCP: VariableName: invalid argument.\n"},
      {"name into no room",
       [] {
         char buf[16];
         // The buffer exists but its length is given as 0, which leaves no room even for the
         // closing zero. A null buffer with a length is a different case and has its own sentence.
         PLCP_ConstraintName(started_three(), 1, buf, 0);
       },
       "PLCP: ConstraintName: invalid argument.\n"},
      {"name into no buffer", [] { PLCP_ConstraintName(started_three(), 1, nullptr, 4); },
       "PLCP: ConstraintName: null argument.\n"},
      {"create without entries", [] { PLCP_Create(2, 0); }, "PLCP: Create: invalid argument.\n"},
      {"size to nothing", [] { PLCP_Size(PLCP_Create(2, 2), 0, 2); },
       "PLCP: Size: invalid argument.\n"},
      {"too large", [] { PLCP_Create(2000000000, 2000000000); }, "Problem size too large.\n"},
      {"start of null", [] { PLCP_Start(nullptr); }, "PLCP: Start: null argument.\n"},
      {"max size of null", [] { PLCP_GetMaxAlgSize(nullptr); },
       "PLCP: GetMaxSize: null argument.\n"},
      {"max nnz of null", [] { PLCP_GetMaxAlgNNZ(nullptr); }, "PLCP: GetMaxNNZ: null argument.\n"},
      {"t bound of null", [] { PLCP_GetModT_U(nullptr); }, "PLCP: GetModT_U: null argument.\n"},
      {"class of null", [] { PLCP_SetProblemClass(nullptr, 1); },
       "PLCP: SetProblemClass: null argument.\n"},
      {"destroy null", [] { PLCP_Destroy(nullptr); }, "PLCP: Destroy: null argument.\n"},
      {"reference null", [] { PLCP_Reference(nullptr); }, "PLCP: Reference: null argument.\n"},
  };
  zarn_test::expect_sentences(cases);
}

}  // namespace
