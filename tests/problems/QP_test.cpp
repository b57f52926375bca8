// QP record: capacities, the process-wide callback record, the start
// (exact crossing test, projected start, early results), evaluations,
// names, finish and clone, and every error sentence of the module.
#include <climits>
#include <functional>
#include <string>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

// The record installed before any host installs one: every slot empty.
QP_Interface *const kBuiltin = QP_GetInterface();

// The inherited TearDown resets the process-wide callback record to null, so the pointer a test
// installs, which leads to a host on its stack, does not carry over into the next test.
class QPTest : public QPFixture {};

// F = M x + q, the gradient of 1/2 x'Mx + q'x.
Host quadratic() {
  // The entry at (2, 2) is zero and the host does not store zeros, so the model Jacobian has three
  // entries while the dense one has four. Several tests rely on that gap.
  Host h = Host::linear({{2.0, 1.0}, {1.0, 0.0}}, {-1.0, 3.0});
  // The start point lies outside the box on purpose: projection onto [0, 2] x [-1, inf) moves (5,
  // -5) to (2, -1).
  h.x0 = {5.0, -5.0};
  h.l = {0.0, -1.0};
  h.u = {2.0, kInf};
  return h;
}

struct CapacityCase {
  const char *name;
  int n, nnz, alg_nnz;
};

// The expected alg_nnz is min(n * n, nnz + n), the entries asked for plus a full diagonal, capped
// at dense. With n 3, 4 entries give min(9, 7) = 7 and 9 entries give min(9, 12) = 9.
const CapacityCase kCapacities[] = {
    {"one", 1, 1, 1}, {"room for the diagonal", 3, 4, 7}, {"dense", 3, 9, 9}};

TEST_F(QPTest, CapacitiesAndGrowth) {
  for (const auto &c : kCapacities) {
    SCOPED_TRACE(c.name);
    QPHandle qp(QP_Create(c.n, c.nnz));
    EXPECT_EQ(QP_GetMaxAlgSize(qp), c.n);
    EXPECT_EQ(QP_GetMaxAlgNNZ(qp), c.alg_nnz);
    // The model's own entry capacity stays as requested; the room for a diagonal is counted only
    // in the algorithm view.
    EXPECT_EQ(qp->max_nnz, c.nnz);
    EXPECT_EQ(QP_GetAlgSize(qp), 0);
  }
  QPHandle qp(QP_Create(2, 2));
  // A request below the present capacity must not shrink the record: the entry capacity remains
  // min(4, 2 + 2) = 4. The next call does grow it, to min(25, 6 + 5) = 11.
  QP_Size(qp, 1, 1);
  EXPECT_EQ(QP_GetMaxAlgNNZ(qp), 4);
  QP_Size(qp, 5, 6);
  EXPECT_EQ(qp->max_size, 5);
  EXPECT_EQ(QP_GetMaxAlgNNZ(qp), 11);
  EXPECT_GE(SparseMatrix_GetMaxNNZ(qp->J), 6);
  EXPECT_GE(DenseVector_GetMaxElements_(QP_GetAlgX(qp)), 5);
  EXPECT_EQ(commonWorkspace, nullptr);  // a QP holds no scratch pool
}

TEST_F(QPTest, TheCallbackRecordIsHeldByPointer) {
  Host h = quadratic();
  install(h);
  // Comparing addresses shows that the record is not copied, so whoever installs one must keep it
  // alive for as long as it is installed.
  EXPECT_EQ(QP_GetInterface(), &record);
  // a host may put back the record it found, although its slots are empty
  QP_SetInterface(kBuiltin);
  EXPECT_EQ(QP_GetInterface(), kBuiltin);
  QP_SetInterface(nullptr);
  EXPECT_EQ(QP_GetInterface(), nullptr);
}

TEST_F(QPTest, StartCallsTheHostProjectsAndCopies) {
  common_options[zarn::kCommon_project_start].bvalue = 0;  // not consulted
  Host h = quadratic();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  EXPECT_EQ(QP_Start(qp), 10);
  // There is no function_evaluation in the list: the start takes F and J from a single
  // jacobian_evaluation call, made only after the bounds are known.
  EXPECT_EQ(h.calls, (Calls{"start", "problem_size", "bounds", "jacobian_evaluation"}));
  EXPECT_EQ(values(QP_GetModX(qp)), (Vec{2.0, -1.0}));
  EXPECT_EQ(values(QP_GetAlgX(qp)), (Vec{2.0, -1.0}));
  EXPECT_EQ(values(QP_GetAlgL(qp)), (Vec{0.0, -1.0}));
  EXPECT_EQ(values(QP_GetAlgU(qp)), (Vec{2.0, kInf}));
  // F is taken at the projected point, not at the host's: (2 * 2 - 1 - 1, 2 + 3) = (2, 5).
  EXPECT_EQ(values(qp->mod_F), (Vec{2.0, 5.0}));
  EXPECT_EQ(QP_GetAlgSize(qp), 2);
  EXPECT_EQ(qp->nnz, 3);
  EXPECT_EQ(QP_GetAlgNNZ(qp), 4);  // min(2 * 2, 3 + 2)
  EXPECT_EQ(qp->J->nnz, 3);
}

// result is the code QP_Start returns, where 10 is the normal outcome and 7 means crossed bounds.
// u_after is the first upper bound the model holds afterwards.
struct BoundCase {
  const char *name;
  double l, u;
  int result;
  double u_after;
};

// The crossing test is exact and nearly equal bounds are not merged.
const BoundCase kBounds[] = {
    {"crossed by 1e-12", 1.0, 1.0 - 1e-12, 7, 1.0 - 1e-12},
    {"above by 1e-12 stays apart", 1.0, 1.0 + 1e-12, 10, 1.0 + 1e-12},
    {"equal", 1.0, 1.0, 10, 1.0},
    {"beyond infinity clipped", -1e30, 1e30, 10, 1e20},
};

TEST_F(QPTest, BoundTable) {
  for (const auto &c : kBounds) {
    SCOPED_TRACE(c.name);
    Host h = quadratic();
    // Only the first variable takes its bounds from the table; the second keeps a valid [0, 1], so
    // the outcome depends on the first alone.
    h.l = {c.l, 0.0};
    h.u = {c.u, 1.0};
    install(h);
    QPHandle qp(QP_Create(2, 4));
    // Clearing after the create and before the start leaves only this start's messages to compare.
    sink.clear();
    EXPECT_EQ(QP_Start(qp), c.result);
    EXPECT_EQ(QP_GetModU(qp)->array[0], c.u_after);
    if (c.result == 7) {
      // Both bounds print as 1.0000e+00 because a gap of 1e-12 is lost at four decimals. The
      // crossing test works on the full values, not on the printed ones.
      EXPECT_EQ(sink.status(), "  ** WARNING **\nx[    1]: lb = 1.0000e+00 > 1.0000e+00 = ub\n");
      // Crossed bounds end the start before any evaluation, so the host is never asked for F or J
      // outside a valid box.
      EXPECT_EQ(h.count("jacobian_evaluation"), 0);
    } else {
      EXPECT_EQ(sink.status(), "");
    }
  }
}

// size is the model size left behind by the failed start. The empty problem leaves 1, neither its
// own 0 nor the 2 of the start before it.
struct EarlyCase {
  const char *name;
  int n;
  bool crossed, undefined;
  int result, size;
};

// A failed start leaves alg_size 0 (also after an earlier success), and the
// finish afterwards evaluates nothing but still calls the host's finish.
const EarlyCase kEarly[] = {
    {"empty problem", 0, false, false, 1, 1},
    {"crossed bounds", 2, true, false, 7, 2},
    {"F undefined", 2, false, true, 8, 2},
};

TEST_F(QPTest, FailedStarts) {
  for (const auto &c : kEarly) {
    SCOPED_TRACE(c.name);
    Host first = quadratic();
    install(first);
    QPHandle qp(QP_Create(2, 4));
    // The same record must first succeed, so that the checks below show the failed start dropping
    // an algorithm view of size 2 rather than finding it already empty.
    ASSERT_EQ(QP_Start(qp), 10);
    Host h = quadratic();
    h.n = c.n;
    // The first lower bound is 0, so an upper bound of -1 crosses it.
    if (c.crossed) h.u = {-1.0, kInf};
    if (c.undefined) h.errors = [](const Vec &) { return 1; };
    install(h);
    EXPECT_EQ(QP_Start(qp), c.result);
    EXPECT_EQ(QP_GetAlgSize(qp), 0);
    EXPECT_EQ(QP_GetAlgX(qp)->elements, 0);
    EXPECT_EQ(qp->size, c.size);
    h.calls.clear();
    // A null point is accepted here only because the algorithm view is empty. After a successful
    // start the same call is an error, as the table of error sentences shows.
    QP_Finish(qp, c.result, nullptr);
    EXPECT_EQ(h.calls, (Calls{"finish"}));
  }
}

TEST_F(QPTest, EvaluationsInTheAlgorithmView) {
  Host h = quadratic();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  ASSERT_EQ(QP_Start(qp), 10);
  EV eval(Evaluation_Create(2, QP_GetMaxAlgNNZ(qp)));
  DV x = vec({1.0, 2.0});
  // The return value is 1 when F is defined and 0 when the host reports domain errors, the reverse
  // of the host callback, which returns an error count. Here F = (2 + 2 - 1, 1 + 3) = (3, 4).
  EXPECT_EQ(QP_Function(qp, x, eval), 1);
  EXPECT_EQ(values(eval->f), (Vec{3.0, 4.0}));
  EXPECT_EQ(Evaluation_GetSize(eval), 2);
  // An evaluation also moves the model point to the x it was given.
  EXPECT_EQ(values(QP_GetModX(qp)), (Vec{1.0, 2.0}));
  EXPECT_EQ(QP_Jacobian(qp, x, eval), 1);
  EXPECT_EQ(sparse_test::dense(eval->j), (Dense{{2.0, 1.0}, {1.0, 0.0}}));
  EXPECT_EQ(Evaluation_GetNNZ(eval), 4);  // the diagonal of column 2 added
  EXPECT_EQ(qp->J->nnz, 3);               // the model J as the host gave it
  // No new install is needed: the record's data word points at h, and the callbacks look at errors
  // on each call.
  h.errors = [](const Vec &x) { return x[0] > 1.5 ? 1 : 0; };
  DV far = vec({1.75, 0.0});
  EXPECT_EQ(QP_Function(qp, far, eval), 0);
  EXPECT_EQ(QP_Jacobian(qp, far, eval), 0);
}

TEST_F(QPTest, Names) {
  Host h = quadratic();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  ASSERT_EQ(QP_Start(qp), 10);
  char buffer[16];
  // The result is the length of the name without its terminator, and indices start at 1.
  EXPECT_EQ(QP_VariableName(qp, 2, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "x[    2]");
  QP_ConstraintName(qp, 1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "f[    1]");
  h.variable_name = [](int i) { return "w" + std::to_string(i); };
  // The name slot is filled only if variable_name is set when the record is built, so the host has
  // to be installed again. The started problem picks up the new slot without another start.
  install(h);
  QP_VariableName(qp, 1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "w1");
  QP_SetInterface(nullptr);  // defaults again
  QP_VariableName(qp, 1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "x[    1]");
}

TEST_F(QPTest, FinishEvaluatesAtThePointAndCallsTheHost) {
  Host h = quadratic();
  install(h);
  QPHandle qp(QP_Create(2, 4));
  ASSERT_EQ(QP_Start(qp), 10);
  h.calls.clear();
  DV x = vec({0.5, 0.25});
  QP_Finish(qp, 1, x);
  // One jacobian_evaluation supplies both F and J at the final point, and it comes before the
  // host's finish.
  EXPECT_EQ(h.calls, (Calls{"jacobian_evaluation", "finish"}));
  EXPECT_EQ(h.finish_x, (Vec{0.5, 0.25}));
  // (2 * 0.5 + 0.25 - 1, 0.5 + 3) = (0.25, 3.5).
  EXPECT_EQ(values(qp->mod_F), (Vec{0.25, 3.5}));
  EXPECT_EQ(qp->J->nnz, 3);
}

// J's entry count is the one the host returns at the final point, also when
// it stores fewer entries there than at the start.
TEST_F(QPTest, FinishTakesTheEntryCountOfTheFinalPoint) {
  Host h;
  h.n = 2;
  // The Jacobian is diag(2 x1, 1), so the number of stored entries depends on the point: two at
  // the start (1, 1), one wherever x1 = 0.
  h.F = [](const Vec &x) { return Vec{x[0] * x[0] - 1.0, x[1]}; };
  h.J = [](const Vec &x) { return Dense{{2.0 * x[0], 0.0}, {0.0, 1.0}}; };
  h.x0 = {1.0, 1.0};
  install(h);
  QPHandle qp(QP_Create(2, 2));
  ASSERT_EQ(QP_Start(qp), 10);
  ASSERT_EQ(qp->J->nnz, 2);
  DV x = vec({0.0, 0.5});  // the host stores no entry where 2 x1 = 0
  QP_Finish(qp, 1, x);
  // Keeping the start's count of 2 would leave a stale entry behind the one the host wrote.
  EXPECT_EQ(qp->J->nnz, 1);
  EXPECT_EQ(sparse_test::dense(qp->J), (Dense{{0.0, 0.0}, {0.0, 1.0}}));
  EXPECT_EQ(values(qp->mod_F), (Vec{-1.0, 0.5}));
}

// The clone copies J as the host stored it, so a record of the source's
// own sizes holds it although the host stores no diagonal.
TEST_F(QPTest, CloneCopiesTheProblemExactly) {
  Host h = Host::linear({{0.0, 1.0}, {1.0, 0.0}}, {0.0, 0.0});
  h.nnz = 2;
  install(h);
  QPHandle src(QP_Create(2, 2));
  ASSERT_EQ(QP_Start(src), 10);
  // Two entries are exactly what the host stores. A clone that added the missing diagonal to J
  // would need four.
  QPHandle dest(QP_Create(2, 2));
  QP_Clone(dest, src);
  EXPECT_EQ(QP_GetAlgSize(dest), 2);
  EXPECT_EQ(QP_GetAlgNNZ(dest), QP_GetAlgNNZ(src));
  EXPECT_EQ(dest->nnz, 2);
  EXPECT_EQ(values(QP_GetModX(dest)), values(QP_GetModX(src)));
  EXPECT_EQ(sparse_test::columns(dest->J), sparse_test::columns(src->J));
  // Cloning a record onto itself must leave the problem intact.
  QP_Clone(src, src);
  EXPECT_EQ(QP_GetAlgSize(src), 2);
}

TEST_F(QPTest, ProblemClassAndFlagsBesideALiveRecord) {
  QPHandle qp(QP_Create(1, 1));
  QP_SetProblemClass(qp, 3);
  EXPECT_EQ(QP_GetProblemClass(qp), 3);
  // stored only while no record is alive; nothing reads them, nothing fails
  for (auto set : {QP_Preprocess, QP_Scale, QP_Jacobian_Structure_Constant,
                   QP_Jacobian_Data_Contiguous, QP_Jacobian_Diagonal, QP_Jacobian_Diagonal_First})
    set(1);
}

// ---------------------------------------------------------------------------

class QPDeathTest : public QPFixture {};

// The host and its record are static because the installed pointer, and the data word inside the
// record, are still used after this function returns. Callers get a started problem with two
// variables, three model entries and an algorithm view of four.
QP *started() {
  static Host host = quadratic();
  static QP_Interface r = record_of<QP_Interface>(host);
  QP_SetInterface(&r);
  QP *qp = QP_Create(2, 4);
  QP_Start(qp);
  return qp;
}

// slot counts the members in the order record_of fills them, with interface_data as 1. The check
// happens at installation, so no start is needed. A slot cleared here stays cleared for later
// calls in the same process.
void install_without(int slot) {
  static Host host = quadratic();
  static QP_Interface r = record_of<QP_Interface>(host);
  if (slot == 2) r.problem_size = nullptr;
  if (slot == 3) r.bounds = nullptr;
  if (slot == 4) r.function_evaluation = nullptr;
  if (slot == 5) r.jacobian_evaluation = nullptr;
  QP_SetInterface(&r);
}

void start_with(int n, int claimed) {
  static Host host = Host::linear({{1.0}}, {0.0});
  host.n = n;
  host.nnz = 1;
  static QP_Interface r = record_of<QP_Interface>(host);
  // Only whether claimed is positive matters; its amount is not used.
  if (claimed > 0)
    r.jacobian_evaluation = [](void *, int, double *, int, double *, int *nnz, int *c, int *l,
                               int *row, double *v) {
      // The single entry is valid and uses 1-based indices, so the count alone is wrong. On entry
      // nnz holds the room offered, and adding one exceeds it whatever that room is.
      c[0] = 1, l[0] = 1, row[0] = 1, v[0] = 1.0;
      *nnz += 1;
      return 0;
    };
  QP_SetInterface(&r);
  QP_Start(QP_Create(1, 1));
}

// Each case should break one rule only. In the create beyond int both bounds on the capacity
// overflow: 50000 squared is 2500000000, and INT_MAX - 10 + 50000 is also past INT_MAX. The
// evaluation with 3 entries would hold the model J but not the view's 4.
const zarn_test::SentenceCase kDeaths[] = {
    {"create with n 0", [] { QP_Create(0, 1); }, "QP: Create: invalid argument.\n"},
    {"create with nnz 0", [] { QP_Create(1, 0); }, "QP: Create: invalid argument.\n"},
    {"create beyond int", [] { QP_Create(50000, INT_MAX - 10); }, "Problem size too large.\n"},
    {"destroy null", [] { QP_Destroy(nullptr); }, "QP: Destroy: null argument.\n"},
    {"reference null", [] { QP_Reference(nullptr); }, "QP: Reference: null argument.\n"},
    {"size null", [] { QP_Size(nullptr, 1, 1); }, "QP: Size: null argument.\n"},
    {"size 0", [] { QP_Size(QP_Create(1, 1), 0, 1); }, "QP: Size: invalid argument.\n"},
    {"clone null", [] { QP_Clone(nullptr, QP_Create(1, 1)); }, "QP: Clone: null argument.\n"},
    {"clone into a smaller record", [] { QP_Clone(QP_Create(1, 4), started()); },
     "QP: Clone: dest too small.\n"},
    {"algorithm size of null", [] { QP_GetAlgSize(nullptr); }, "QP: GetAlgSize: null argument.\n"},
    {"capacity of null", [] { QP_GetMaxAlgSize(nullptr); }, "QP: GetMaxSize: null argument.\n"},
    {"entry capacity of null", [] { QP_GetMaxAlgNNZ(nullptr); }, "QP: GetMaxNNZ: null argument.\n"},
    {"model point of null", [] { QP_GetModU(nullptr); }, "QP: GetModU: null argument.\n"},
    {"problem class of null", [] { QP_SetProblemClass(nullptr, 1); },
     "QP: SetProblemClass: null argument.\n"},
    {"install without problem_size", [] { install_without(2); },
     "QP: SetInterface: null interface.\n"},
    {"install without bounds", [] { install_without(3); }, "QP: SetInterface: null interface.\n"},
    {"install without function", [] { install_without(4); },
     "QP: SetInterface: null interface.\n"},
    {"install without jacobian", [] { install_without(5); },
     "QP: SetInterface: null interface.\n"},
    {"start null", [] { QP_Start(nullptr); }, "QP: Start: null argument.\n"},
    {"start without a record", [] { QP_Start(QP_Create(1, 1)); },
     "QP: Start: null interface.\n"},
    {"start with the built-in record put back",
     [] {
       // Installing the built-in record succeeds despite its empty slots, unlike a host record
       // lacking a required one, so it is the start that has to refuse it.
       QP_SetInterface(kBuiltin);
       QP_Start(QP_Create(1, 1));
     },
     "QP: Start: null interface.\n"},
    {"start after uninstalling",
     [] {
       // An earlier successful start does not preserve the callbacks: each start looks at the
       // record installed at that moment.
       QP *qp = started();
       QP_SetInterface(nullptr);
       QP_Start(qp);
     },
     "QP: Start: null interface.\n"},
    {"negative dimension from the host", [] { start_with(-1, 0); },
     "QP: Start: invalid argument.\n"},
    {"host reports more entries than it was offered", [] { start_with(1, 1); },
     "QP: Start: invalid argument.\n"},
    {"function null", [] { QP_Function(started(), nullptr, Evaluation_Create(2, 4)); },
     "QP: Function: null argument.\n"},
    {"function with a short point",
     [] { QP_Function(started(), sparse_test::vec({1.0}), Evaluation_Create(2, 4)); },
     "QP: Function: incorrect argument.\n"},
    {"function into a small evaluation",
     [] { QP_Function(started(), sparse_test::vec({1.0, 1.0}), Evaluation_Create(1, 4)); },
     "QP: Function: dest too small.\n"},
    {"function after uninstalling",
     [] {
       // The point and the evaluation have the right sizes, which leaves the missing record as the
       // only cause of failure.
       QP *qp = started();
       QP_SetInterface(nullptr);
       QP_Function(qp, sparse_test::vec({1.0, 1.0}), Evaluation_Create(2, 4));
     },
     "QP: Function: null interface.\n"},
    {"jacobian null", [] { QP_Jacobian(nullptr, nullptr, nullptr); },
     "QP: Jacobian: null argument.\n"},
    {"jacobian with a short point",
     [] { QP_Jacobian(started(), sparse_test::vec({1.0}), Evaluation_Create(2, 4)); },
     "QP: Jacobian: incorrectly sized argument.\n"},
    {"jacobian into too few entries",
     [] { QP_Jacobian(started(), sparse_test::vec({1.0, 1.0}), Evaluation_Create(2, 3)); },
     "QP: Jacobian: dest too small.\n"},
    {"variable name into null", [] { QP_VariableName(started(), 1, nullptr, 8); },
     "QP: VariableName: null argument.\n"},
    {"variable name past the view",
     [] {
       char b[8];
       // The view has two variables, so 3 is the first index out of range.
       QP_VariableName(started(), 3, b, 8);
     },
     "QP: VariableName: invalid argument.\n"},
    {"constraint name without room",
     [] {
       char b[8];
       // Index 1 is valid; the length of 0 is what gets rejected.
       QP_ConstraintName(started(), 1, b, 0);
     },
     "QP: ConstraintName: invalid argument.\n"},
    {"constraint name of null",
     [] {
       char b[8];
       QP_ConstraintName(nullptr, 1, b, 8);
     },
     "QP: ConstraintName: null argument.\n"},
    {"finish null", [] { QP_Finish(nullptr, 1, nullptr); }, "QP: Finish: null argument.\n"},
    {"finish without a point", [] { QP_Finish(started(), 1, nullptr); },
     "QP: Finish: null argument.\n"},
    {"finish with a short point", [] { QP_Finish(started(), 1, sparse_test::vec({1.0})); },
     "QP: Finish: incorrect argument.\n"},
};

TEST_F(QPDeathTest, ErrorTable) {
  zarn_test::expect_sentences(kDeaths);
}

}  // namespace
