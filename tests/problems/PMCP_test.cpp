/*
 * Drives the PMCP functions through a scripted host and checks both what the caller gets back and
 * what the host was shown. The host installs its record of callbacks as the process-wide
 * interface, PMCP_Start pulls size, bounds and point from it, and Function, Jacobian and Finish
 * then translate between two numberings: the model, with every variable, and the algorithm view,
 * without the fixed ones. Most tests follow that order of install, create, start, evaluate,
 * destroy. The last test runs a table of misuse cases, each expected to end the process with a
 * given sentence.
 */
#include <cmath>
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
using parametric_test::PmcpHost;

// Taken during static initialization, before a test body has installed a host, so it still names
// the record the library begins with.
PMCP_Interface *const kBuiltin = PMCP_GetInterface();

// The library reads the host's record through the installed pointer, and the hosts in the test
// bodies are locals that are gone once a body returns. Putting the first record back after each
// test keeps the global pointer from outliving its host.
class PmcpTest : public zarn_test::ZarnTest {
 protected:
  void TearDown() override {
    PMCP_SetInterface(kBuiltin);
    ZarnTest::TearDown();
  }
};

// Variable 2 has equal bounds 1 (its host point 0 is off them); t in [0, 1].
void second_fixed(PmcpHost &h) {
  // Variable 1 is bounded below by 0 and starts on that bound; variable 3 is free. With variable 2
  // removed, the view's position 1 is model index 1 and its position 2 is model index 3, the shift
  // the later name and value checks depend on.
  h.l = {0, 1, -kInf};
  h.u = {kInf, 1, kInf};
  h.x = {0, 0, 0};
  h.t = 0.5;
  h.t_l = 0.0;
  h.t_u = 1.0;
}

TEST_F(PmcpTest, WithoutFixedVariablesTheHostSeesTheCallersPoint) {
  PmcpHost h;
  h.install();
  PMCP *p = h.create();
  EXPECT_EQ(PMCP_Start(p), 10);
  // The host's callbacks run in this order within PMCP_Start: its own start, then the size, then
  // the bounds that fill storage of that size.
  EXPECT_EQ(h.calls, (std::vector<std::string>{"start", "problem_size", "bounds"}));
  EXPECT_EQ(PMCP_GetAlgSize(p), 3);
  EXPECT_EQ(PMCP_GetAlgNNZ(p), 9);  // min(9, 6 + 3)
  EXPECT_EQ(sink.status(), "");

  DenseVector *x = vector_of({2, 3, -1});
  Evaluation *e = Evaluation_Create(3, 9);
  EXPECT_EQ(PMCP_Function(p, x, 0.5, e), 1);
  EXPECT_EQ(h.seen_n, 3);
  // Comparing addresses, not values: with nothing fixed the view equals the model, so the caller's
  // array goes to the host without a copy.
  EXPECT_EQ(h.seen_array, x->array);
  EXPECT_EQ(h.seen_t, 0.5);
  EXPECT_EQ(Evaluation_GetSize(e), 3);
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{7.5, 0, 0.75}));

  DenseVector *dfdt = DenseVector_Create(3);
  Evaluation *j = Evaluation_Create(3, 9);
  EXPECT_EQ(PMCP_Jacobian(p, x, 0.5, j, dfdt), 1);
  EXPECT_EQ(h.seen_array, x->array);
  EXPECT_EQ(values(Evaluation_F(j)), (std::vector<double>{7.5, 0, 0.75}));
  // One derivative with respect to t per row, written to a vector of its own beside F and J.
  EXPECT_EQ(values(dfdt), (std::vector<double>{1, 2, 4}));
  // every diagonal position present, (2, 2) as an explicit zero
  EXPECT_EQ(Evaluation_GetNNZ(j), 7);
  // The host supplies six entries; the seventh is the diagonal zero added at (2, 2).
  EXPECT_EQ(dense(Evaluation_J(j)),
            (std::vector<std::vector<double>>{{4, 1, 0}, {-1, 0, 1}, {0, 0.5, 3}}));
  // The dense form shows 0 both for a stored zero and for an absent entry, so the explicit zero
  // has to be looked up by position.
  EXPECT_GE(zarn::find_entry(Evaluation_J(j), 2, 2), 0);
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(e);
  Evaluation_Destroy(j);
  PMCP_Destroy(p);
}

// The fixed variable leaves the algorithm view at its bound, stays in every
// model point the host sees, and comes back at the finish.
TEST_F(PmcpTest, AFixedVariableLeavesTheViewAndComesBack) {
  PmcpHost h;
  second_fixed(h);
  h.install();
  PMCP *p = h.create();
  PMCP_Start(p);
  EXPECT_EQ(PMCP_GetAlgSize(p), 2);
  // The view is 2 by 2, so its 4 positions are the smaller limit against 6 + 2 = 8.
  EXPECT_EQ(PMCP_GetAlgNNZ(p), 4);  // min(4, 6 + 2)
  EXPECT_EQ(sink.status(), "  ** WARNING **\nPMCP: Start: 1 fixed variables encountered.\n");
  // The start moved the fixed variable from the host's 0 onto its bound 1; the other two points
  // lie within their bounds and stay at 0.
  EXPECT_EQ(values(PMCP_GetModX(p)), (std::vector<double>{0, 1, 0}));
  // The fixed variable has status 5 in the model's vector; the view's vector is the same list with
  // that position dropped.
  EXPECT_EQ(values(PMCP_GetModBasis(p)), (std::vector<int>{3, 5, 1}));
  EXPECT_EQ(values(PMCP_GetAlgBasis(p)), (std::vector<int>{3, 1}));
  EXPECT_EQ(values(PMCP_GetAlgL(p)), (std::vector<double>{0, -kInf}));
  EXPECT_EQ(values(PMCP_GetAlgU(p)), (std::vector<double>{kInf, kInf}));
  EXPECT_EQ(values(PMCP_GetAlgX(p)), (std::vector<double>{0, 0}));
  EXPECT_EQ(PMCP_GetAlgT(p), 0.5);
  EXPECT_EQ(PMCP_GetAlgT_L(p), 0.0);
  EXPECT_EQ(PMCP_GetAlgT_U(p), 1.0);
  EXPECT_EQ(PMCP_GetAlgBasisT(p), 1);
  char name[16];
  // Names take a view index but print the model's: position 2 of the view is model variable 3.
  PMCP_VariableName(p, 2, name, sizeof name);
  EXPECT_STREQ(name, "x[    3]");
  PMCP_ConstraintName(p, 1, name, sizeof name);
  EXPECT_STREQ(name, "f[    1]");

  // The point has the view's length, 2. Before the host is called it is widened to the model's
  // length, with the bound 1 put in the middle: {2, -1} becomes {2, 1, -1}.
  DenseVector *x = vector_of({2, -1});
  Evaluation *e = Evaluation_Create(2, 4);
  EXPECT_EQ(PMCP_Function(p, x, 0.5, e), 1);
  EXPECT_EQ(h.seen_n, 3);
  EXPECT_EQ(h.seen_x, (std::vector<double>{2, 1, -1}));
  // Compared with the point {2, 3, -1} of the first test, variable 2 drops by 2. Its column
  // entries there were 1 in row 1 and 0.5 in row 3, so 7.5 becomes 5.5 and 0.75 becomes -0.25. Row
  // 2 is left out of the result.
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{5.5, -0.25}));

  DenseVector *dfdt = DenseVector_Create(2);
  EXPECT_EQ(PMCP_Jacobian(p, x, 0.5, e, dfdt), 1);
  EXPECT_EQ(h.seen_x, (std::vector<double>{2, 1, -1}));
  EXPECT_EQ(values(dfdt), (std::vector<double>{1, 2}));
  // Row 2 and column 2 go together, and the off-diagonal entries all lie in one or the other, so
  // just the two diagonal entries 4 and 3 remain.
  EXPECT_EQ(Evaluation_GetNNZ(e), 2);
  EXPECT_EQ(dense(Evaluation_J(e)), (std::vector<std::vector<double>>{{4, 0}, {0, 3}}));

  // Cleared so that the comparison after the finish holds nothing but the callbacks the finish
  // itself makes.
  h.calls.clear();
  DenseVector *z = vector_of({0.5, 2});
  IDenseVector *s = statuses_of({3, 1});
  PMCP_Finish(p, z, 1.0, s, 0);
  // The finish evaluates the Jacobian at the final point before it hands the solution to the host.
  EXPECT_EQ(h.calls, (std::vector<std::string>{"jacobian_evaluation", "finish"}));
  EXPECT_EQ(h.seen_n, 3);
  EXPECT_EQ(h.seen_t, 1.0);
  EXPECT_EQ(h.solution, (std::vector<double>{0.5, 1, 2}));
  EXPECT_EQ(h.solution_t, 1.0);
  // Variable 1 came in with status 3 but ends with 1: its final value 0.5 lies strictly between
  // its bounds 0 and infinity. The incoming statuses are therefore not simply copied into the
  // model.
  EXPECT_EQ(values(PMCP_GetModBasis(p)), (std::vector<int>{1, 5, 1}));
  EXPECT_EQ(PMCP_GetModT(p), 1.0);
  // The status of t was 1 with t at 0.5, inside [0, 1]; it is 4 now that t ends on its upper bound
  // 1.
  EXPECT_EQ(PMCP_GetModBasisT(p), 4);
  DenseVector_Destroy(x);
  DenseVector_Destroy(z);
  DenseVector_Destroy(dfdt);
  IDenseVector_Destroy(s);
  Evaluation_Destroy(e);
  PMCP_Destroy(p);
}

TEST_F(PmcpTest, HostNamesGetTheModelIndex) {
  PmcpHost h;
  second_fixed(h);
  h.with_names = true;
  h.install();
  PMCP *p = h.create();
  PMCP_Start(p);
  char name[16];
  // The host's own name callback gets the translated index too: view position 2 arrives as 3, for
  // variables and for constraints.
  PMCP_VariableName(p, 2, name, sizeof name);
  EXPECT_STREQ(name, "var3");
  PMCP_ConstraintName(p, 2, name, sizeof name);
  EXPECT_STREQ(name, "row3");
  PMCP_Destroy(p);
}

TEST_F(PmcpTest, DomainErrorsAreResults) {
  PmcpHost h;
  h.errors = 1;
  h.install();
  PMCP *p = h.create();
  PMCP_Start(p);
  DenseVector *x = vector_of({2, 3, -1});
  Evaluation *e = Evaluation_Create(3, 9);
  DenseVector *dfdt = DenseVector_Create(3);
  // A host that reports a domain error turns the return value from 1 into 0. The process goes on
  // and the outputs are still filled in, which the size and value checks below confirm.
  EXPECT_EQ(PMCP_Function(p, x, 0.5, e), 0);
  EXPECT_EQ(Evaluation_GetSize(e), 3);
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{7.5, 0, 0.75}));
  EXPECT_EQ(PMCP_Jacobian(p, x, 0.5, e, dfdt), 0);
  // The missing diagonal entry is added even when the evaluation reports an error, giving 7
  // entries as in the clean case.
  EXPECT_EQ(Evaluation_GetNNZ(e), 7);
  PMCP_Finish(p, x, 0.5, nullptr, 0);  // the finish does not look at them
  EXPECT_EQ(h.calls.back(), "finish");
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(e);
  PMCP_Destroy(p);
}

TEST_F(PmcpTest, DfdtMatchesAFiniteDifferenceOfF) {
  PmcpHost h;
  second_fixed(h);
  h.install();
  PMCP *p = h.create();
  PMCP_Start(p);
  DenseVector *x = vector_of({0.7, -1.3});
  DenseVector *dfdt = DenseVector_Create(2);
  Evaluation *lo = Evaluation_Create(2, 4), *hi = Evaluation_Create(2, 4);
  const double t = 0.3, step = 1e-5;
  // The Jacobian call also writes F into lo; the next call overwrites that with F at t - step. The
  // derivative survives because it sits in dfdt.
  PMCP_Jacobian(p, x, t, lo, dfdt);
  PMCP_Function(p, x, t - step, lo);
  PMCP_Function(p, x, t + step, hi);
  for (int i = 0; i < 2; ++i) {
    // A central difference, whose error shrinks with the square of the step: at 1e-5 that is about
    // 1e-10, well under the tolerance of 1e-8.
    const double difference = (hi->f->array[i] - lo->f->array[i]) / (2 * step);
    EXPECT_NEAR(difference, dfdt->array[i], 1e-8) << i;
  }
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(lo);
  Evaluation_Destroy(hi);
  PMCP_Destroy(p);
}

// problem_size reports no entries: the capacity is still at least 1 and the
// Jacobian is its diagonal of zeros.
TEST_F(PmcpTest, AJacobianWithoutEntries) {
  PmcpHost h;
  h.size_nnz = 0;
  h.empty_jacobian = true;
  h.install();
  PMCP *p = PMCP_Create(3, 1);
  EXPECT_EQ(PMCP_Start(p), 10);
  // Here the limit is min(9, 0 + 3): room for the diagonal alone, which is also why the evaluation
  // below is created with 3 entries.
  EXPECT_EQ(PMCP_GetAlgNNZ(p), 3);
  DenseVector *x = vector_of({1, 1, 1});
  DenseVector *dfdt = DenseVector_Create(3);
  Evaluation *e = Evaluation_Create(3, 3);
  EXPECT_EQ(PMCP_Jacobian(p, x, 0.0, e, dfdt), 1);
  EXPECT_EQ(dense(Evaluation_J(e)), (std::vector<std::vector<double>>(3, {0, 0, 0})));
  EXPECT_EQ(Evaluation_GetNNZ(e), 3);
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(e);
  PMCP_Destroy(p);
}

// After a Jacobian the model J lacks (2, 2) and fills the destination's
// model capacity exactly: the clone copies it as it is, with the maps.
TEST_F(PmcpTest, CloneCopiesTheViewsTheMapsAndTheModelJacobian) {
  PmcpHost h;
  second_fixed(h);
  h.install();
  PMCP *src = h.create();
  PMCP_Start(src);
  PMCP_SetProblemClass(src, 4);
  DenseVector *x = vector_of({2, -1});
  DenseVector *dfdt = DenseVector_Create(2);
  Evaluation *e = Evaluation_Create(2, 4);
  // Evaluated before cloning so that the source's model Jacobian has content to copy.
  PMCP_Jacobian(src, x, 0.5, e, dfdt);

  // Capacity is measured in the model's terms, 3 variables and 6 entries, not in the view's 2. The
  // error table shows that (2, 6) and (3, 5) are both refused.
  PMCP *dest = PMCP_Create(3, 6);
  PMCP_Clone(dest, src);
  EXPECT_EQ(PMCP_GetAlgSize(dest), 2);
  EXPECT_EQ(PMCP_GetAlgNNZ(dest), 4);
  EXPECT_EQ(PMCP_GetProblemClass(dest), 4);
  for (auto get : {PMCP_GetAlgX, PMCP_GetAlgL, PMCP_GetAlgU, PMCP_GetModX, PMCP_GetModL,
                   PMCP_GetModU})
    EXPECT_EQ(values(get(dest)), values(get(src)));
  EXPECT_EQ(values(PMCP_GetModBasis(dest)), values(PMCP_GetModBasis(src)));
  for (auto get : {PMCP_GetAlgT, PMCP_GetAlgT_L, PMCP_GetAlgT_U, PMCP_GetModT, PMCP_GetModT_L,
                   PMCP_GetModT_U})
    EXPECT_EQ(get(dest), get(src));
  char name[16];
  // The name proves that the map from view to model came along; the evaluation that follows proves
  // that the clone also restores the fixed variable's value.
  PMCP_VariableName(dest, 2, name, sizeof name);
  EXPECT_STREQ(name, "x[    3]");
  EXPECT_EQ(PMCP_Function(dest, x, 0.5, e), 1);
  EXPECT_EQ(h.seen_x, (std::vector<double>{2, 1, -1}));
  EXPECT_EQ(values(Evaluation_F(e)), (std::vector<double>{5.5, -0.25}));
  // Cloning a record onto itself must leave it intact.
  PMCP_Clone(dest, dest);
  EXPECT_EQ(PMCP_GetAlgSize(dest), 2);
  DenseVector_Destroy(x);
  DenseVector_Destroy(dfdt);
  Evaluation_Destroy(e);
  PMCP_Destroy(dest);
  PMCP_Destroy(src);
}

// A finish before any start has no model point to evaluate: only the
// host's finish runs.
TEST_F(PmcpTest, FinishBeforeAStartOnlyHandsOver) {
  PmcpHost h;
  h.install();
  PMCP *p = h.create();
  // A length of 1 is accepted here although the host has three variables; once a start has run,
  // the length must match the view.
  DenseVector *x = DenseVector_Create(1);
  PMCP_Finish(p, x, 0.25, nullptr, 0);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"finish"}));
  EXPECT_EQ(h.solution_t, 0.25);
  DenseVector_Destroy(x);
  PMCP_Destroy(p);
}

// Gives the error cases a started record whose view has 2 variables when fixed is true and 3
// otherwise; their vector lengths are chosen against that. The host is static because the returned
// record still calls it after this function has returned.
PMCP *started(bool fixed) {
  static PmcpHost h;
  h.resize(3);
  if (fixed) second_fixed(h);
  h.install();
  PMCP *p = h.create();
  PMCP_Start(p);
  return p;
}

// The spoiling runs after the good data is set and before the start, so PMCP_Start is the call
// that meets it. The host is a single static shared by every closure made here, and second_fixed
// resets just the bounds, the point and t: a changed n or size_nnz would carry over to a later
// case in the same process.
std::function<void()> start_with(std::function<void(PmcpHost &)> spoil) {
  return [spoil] {
    static PmcpHost h;
    second_fixed(h);
    spoil(h);
    h.install();
    PMCP_Start(h.create());
  };
}

// A Jacobian (or finish) from a host whose storage is spoiled.
std::function<void()> evaluate_with(std::function<void(PmcpHost &)> spoil, bool finish) {
  // The start sees a good host and the spoiling comes after it, so the failure arises in the
  // evaluation. Since a finish evaluates the Jacobian too, the same bad row is reported under
  // Finish when that path is taken.
  return [spoil, finish] {
    static PmcpHost h;
    h.install();
    PMCP *p = h.create();
    PMCP_Start(p);
    spoil(h);
    DenseVector *x = vector_of({1, 1, 1});
    if (finish)
      PMCP_Finish(p, x, 0.0, nullptr, 0);
    else
      PMCP_Jacobian(p, x, 0.0, Evaluation_Create(3, 9), DenseVector_Create(3));
  };
}

TEST_F(PmcpTest, ErrorsEndTheProcess) {
  const double nan = std::nan("");
  // Each case pairs an action with the exact sentence it must end with. For the spoiled Jacobians
  // the model has 3 rows and 6 entries: rows 0 and 4 fall outside 1 to 3, a count of 7 exceeds the
  // room for 6, and 5 is less than the columns hold together.
  const zarn_test::SentenceCase cases[] = {
      {"no record", [] { PMCP_SetInterface(nullptr); PMCP_Start(PMCP_Create(1, 1)); },
       "PMCP: Start: null interface.\n"},
      {"built-in record", [] { PMCP_Start(PMCP_Create(1, 1)); }, "PMCP: Start: null interface.\n"},
      {"record without function",
       [] {
         static PmcpHost h;
         PMCP_Interface *r = h.interface();
         // Both evaluation slots are mandatory, and the check is made when the record is
         // installed, before any start.
         r->function_evaluation = nullptr;
         PMCP_SetInterface(r);
       },
       "PMCP: SetInterface: null element.\n"},
      {"record without jacobian",
       [] {
         static PmcpHost h;
         PMCP_Interface *r = h.interface();
         r->jacobian_evaluation = nullptr;
         PMCP_SetInterface(r);
       },
       "PMCP: SetInterface: null element.\n"},
      {"function slot emptied after the start",
       [] {
         static PmcpHost h;
         h.install();
         PMCP *p = h.create();
         PMCP_Start(p);
         // The record passed the check at installation, so Function has to look at the slot again
         // when it is called.
         h.record.function_evaluation = nullptr;
         PMCP_Function(p, vector_of({0, 0, 0}), 0.0, Evaluation_Create(3, 9));
       },
       "PMCP: Function: null interface.\n"},
      {"empty model", start_with([](PmcpHost &h) { h.n = 0; }), "PMCP: Start: Empty model.\n"},
      // the start sizes the record with what problem_size reported
      {"negative size", start_with([](PmcpHost &h) { h.n = -3; }),
       "PMCP: Size: invalid argument.\n"},
      {"negative entry count", start_with([](PmcpHost &h) { h.size_nnz = -1; }),
       "PMCP: Size: invalid argument.\n"},
      {"crossed bounds", start_with([](PmcpHost &h) { h.l[0] = 2, h.u[0] = 1; }),
       "PMCP: Initialize: L > U.\n"},
      {"crossed parameter bounds", start_with([](PmcpHost &h) { h.t_l = 1, h.t_u = 0; }),
       "PMCP: Initialize: L > U.\n"},
      {"all fixed", start_with([](PmcpHost &h) { h.l = h.u = {1, 2, 3}; }),
       "PMCP: Start: all variables fixed.\n"},
      {"NaN bound", start_with([nan](PmcpHost &h) { h.l[2] = nan; }),
       "PMCP: Start: invalid argument.\n"},
      {"NaN point", start_with([nan](PmcpHost &h) { h.x[0] = nan; }),
       "PMCP: Start: invalid argument.\n"},
      {"NaN t bound", start_with([nan](PmcpHost &h) { h.t_u = nan; }),
       "PMCP: Start: invalid argument.\n"},
      {"jacobian row outside", evaluate_with([](PmcpHost &h) { h.first_row = 4; }, false),
       "PMCP: Jacobian: invalid argument.\n"},
      {"jacobian row 0", evaluate_with([](PmcpHost &h) { h.first_row = 0; }, false),
       "PMCP: Jacobian: invalid argument.\n"},
      {"jacobian count past the room",
       evaluate_with([](PmcpHost &h) { h.report_nnz = 7; }, false),
       "PMCP: Jacobian: invalid argument.\n"},
      {"jacobian count short of the columns",
       evaluate_with([](PmcpHost &h) { h.report_nnz = 5; }, false),
       "PMCP: Jacobian: invalid argument.\n"},
      {"finish row outside", evaluate_with([](PmcpHost &h) { h.first_row = 4; }, true),
       "PMCP: Finish: invalid argument.\n"},
      {"function of a short point",
       [] { PMCP_Function(started(true), vector_of({0}), 0.0, Evaluation_Create(2, 4)); },
       "PMCP: Function: incorrect argument.\n"},
      {"function into a small evaluation",
       [] { PMCP_Function(started(false), vector_of({0, 0, 0}), 0.0, Evaluation_Create(2, 9)); },
       "PMCP: Function: dest too small.\n"},
      {"function of null", [] { PMCP_Function(nullptr, nullptr, 0.0, nullptr); },
       "PMCP: Function: null argument.\n"},
      {"jacobian of a short point",
       [] {
         PMCP_Jacobian(started(false), vector_of({0, 0}), 0.0, Evaluation_Create(3, 9),
                       DenseVector_Create(3));
       },
       "PMCP: Jacobian: incorrectly sized argument.\n"},
      {"jacobian into too few entries",
       [] {
         // The room demanded is the announced limit of 9, not the 7 entries this Jacobian would in
         // fact store, so 8 is refused.
         PMCP_Jacobian(started(false), vector_of({0, 0, 0}), 0.0, Evaluation_Create(3, 8),
                       DenseVector_Create(3));
       },
       "PMCP: Jacobian: dest too small.\n"},
      {"jacobian into a short dfdt",
       [] {
         PMCP_Jacobian(started(false), vector_of({0, 0, 0}), 0.0, Evaluation_Create(3, 9),
                       DenseVector_Create(2));
       },
       "PMCP: Jacobian: dest too small.\n"},
      {"jacobian without dfdt",
       [] {
         PMCP_Jacobian(started(false), vector_of({0, 0, 0}), 0.0, Evaluation_Create(3, 9),
                       nullptr);
       },
       "PMCP: Jacobian: null argument.\n"},
      {"finish with the model's length",
       [] { PMCP_Finish(started(true), vector_of({0, 0, 0}), 0.0, nullptr, 0); },
       "PMCP: Finish: incorrect argument.\n"},
      {"finish with short statuses",
       [] { PMCP_Finish(started(true), vector_of({0, 0}), 0.0, statuses_of({1}), 0); },
       "PMCP: Finish: incorrect argument.\n"},
      {"finish without a point", [] { PMCP_Finish(started(true), nullptr, 0.0, nullptr, 0); },
       "PMCP: Finish: null argument.\n"},
      {"clone into fewer variables", [] { PMCP_Clone(PMCP_Create(2, 6), started(true)); },
       "PMCP: Clone: dest too small.\n"},
      {"clone into fewer entries", [] { PMCP_Clone(PMCP_Create(3, 5), started(true)); },
       "PMCP: Clone: dest too small.\n"},
      {"clone of null", [] { PMCP_Clone(nullptr, nullptr); }, "PMCP: Clone: null argument.\n"},
      {"name beyond the view",
       [] {
         char buf[16];
         // Index 3 exists in the model, but the view has 2 variables and the range check uses the
         // view.
         PMCP_VariableName(started(true), 3, buf, sizeof buf);
       },
       "PMCP: VariableName: invalid argument.\n"},
      {"name of null", [] { char buf[4]; PMCP_ConstraintName(nullptr, 1, buf, 4); },
       "PMCP: ConstraintName: null argument.\n"},
      {"create without entries", [] { PMCP_Create(3, 0); }, "PMCP: Create: invalid argument.\n"},
      {"size to nothing", [] { PMCP_Size(PMCP_Create(2, 2), 0, 1); },
       "PMCP: Size: invalid argument.\n"},
      {"too large", [] { PMCP_Create(2000000000, 2000000000); }, "Problem size too large.\n"},
      {"start of null", [] { PMCP_Start(nullptr); }, "PMCP: Start: null argument.\n"},
      {"max size of null", [] { PMCP_GetMaxAlgSize(nullptr); },
       "PMCP: GetMaxSize: null argument.\n"},
      {"max nnz of null", [] { PMCP_GetMaxAlgNNZ(nullptr); }, "PMCP: GetMaxNNZ: null argument.\n"},
      {"t bound of null", [] { PMCP_GetAlgT_L(nullptr); }, "PMCP: GetAlgT_L: null argument.\n"},
      {"destroy null", [] { PMCP_Destroy(nullptr); }, "PMCP: Destroy: null argument.\n"},
      {"reference null", [] { PMCP_Reference(nullptr); }, "PMCP: Reference: null argument.\n"},
  };
  zarn_test::expect_sentences(cases);
}

}  // namespace
