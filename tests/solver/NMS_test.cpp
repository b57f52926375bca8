// Nonmonotone stabilisation: the instance's lifecycle, the dispatch over
// its flags and counters, M- and D-steps, watchdog returns and their
// limit, the merit memory, the monotone start, and a Newton point posed
// through the pivotal method.
#include <climits>
#include <cmath>
#include <functional>

#include "solver/nms_impl.hpp"
#include "solver/zarn_impl.hpp"
#include "solver_testing.hpp"

using namespace solver_test;

namespace {

class NMSTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
    sink.install();
  }
  void TearDown() override {
    EXPECT_EQ(zarn::nms_workspace, nullptr);
    LCP_SetInterface(nullptr);
    SolverTest::TearDown();
  }
};

void set(zarn::ZarnOption o, double v) { zarn_options[o].value = v; }
void set_int(zarn::ZarnOption o, int v) { zarn_options[o].ivalue = v; }
double option(zarn::ZarnOption o) { return zarn_options[o].value; }

// A started problem with the solver's workspace and the stabilisation's
// instance, as the driver holds them. Each step() hands the stabilisation
// the Newton point z (written into the subproblem's context, as the LCP
// finish leaves it), with F and J at the current point in eval, and then
// advances the iteration counter as the driver does.
struct Stabilisation {
  Problem pb;
  Zarn_Workspace *ws = nullptr;
  DV x, xnm;
  SolveInfo info{};
  int k = 1;        // the counter handed to the next call
  int k_after = 0;  // the counter as the last call left it

  Stabilisation(Host h, const Vec &x0) : pb(std::move(h)) {
    const int n = pb.n();
    Zarn_Create(MCP_GetMaxAlgSize(pb.mcp), MCP_GetMaxAlgNNZ(pb.mcp));
    ws = zarn::zarn_workspace;
    ws->mcp = pb.mcp;
    ws->n = n;
    ws->nnz = MCP_GetAlgNNZ(pb.mcp);
    LCP_SetInterface(&zarn_lcp_interface);
    EXPECT_EQ(NMS_Create(n, zarn::zarn_int(zarn::kZarn_nms_memory_size)), n);
    x = vec(x0);
    xnm = DV(DenseVector_Create(n));
    pb.jacobian(x);
    MCP_FindNM(pb.mcp, xnm, x, pb.eval);
    pb.forget();
  }
  ~Stabilisation() {
    NMS_Destroy();
    Zarn_Destroy();
  }
  Stabilisation(const Stabilisation &) = delete;
  Stabilisation &operator=(const Stabilisation &) = delete;

  Zarn_LCPContext *ctx() { return static_cast<Zarn_LCPContext *>(zarn_lcp_interface.interface_data); }
  // The Newton point and its normal-map point (z itself when not given).
  void newton(const Vec &z, const Vec &w = {}) {
    DV zv = vec(z), wv = vec(w.empty() ? z : w);
    DenseVector_Clone(ctx()->x, zv, nullptr);
    DenseVector_Clone(ctx()->w, wv, nullptr);
    ctx()->started = 1;
  }
  int step(const Vec &z, const Vec &w = {}) {
    newton(z, w);
    pb.jacobian(x);
    pb.forget();
    const int status = NMS_PerformNMS(pb.mcp, ws->lcp, 1, &info, x, xnm, pb.eval, &k);
    k_after = k;
    ++k;
    return status;
  }
  NMSData *cur() const { return zarn::nms_workspace->cur; }
  NMSData *best() const { return zarn::nms_workspace->best; }
  Vec memory() const {
    return Vec(cur()->memory->array, cur()->memory->array + cur()->count);
  }
};

// One free variable, F(x) = x: the Fischer-Burmeister merit is x^2 / 2
// with gradient x, the normal map's residual |x|. From x = 1 the reference
// is 20 * 0.5 = 10 and the radius max(20 |1 - z|, 20).
Host identity() { return linear_host({{1.0}}, {0.0}); }

// ---- lifecycle ------------------------------------------------------------------

TEST_F(NMSTest, CreateGrowsAndCountsReferences) {
  EXPECT_EQ(NMS_Create(4, 2), 4);
  NMS *w = zarn::nms_workspace;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ref_count, 1);
  EXPECT_EQ(w->n, 0);
  EXPECT_EQ(w->cur->n, 0);
  EXPECT_EQ(NMS_Create(3, 7), 3);  // grows m only
  EXPECT_EQ(w->ref_count, 2);
  EXPECT_EQ(w->n_cap, 4);
  EXPECT_EQ(w->m_cap, 7);
  for (NMSData *d : {w->cur, w->best}) {
    EXPECT_EQ(d->n_cap, 4);
    EXPECT_EQ(d->m_cap, 7);
    EXPECT_EQ(DenseVector_GetMaxElements_(d->x), 4);
    EXPECT_EQ(DenseVector_GetMaxElements_(d->xnmnewton), 4);
    EXPECT_EQ(DenseVector_GetMaxElements_(d->memory), 7);
  }
  NMS_Size(9, 1);
  EXPECT_EQ(w->n_cap, 9);
  EXPECT_EQ(w->m_cap, 7);
  EXPECT_EQ(DenseVector_GetMaxElements_(w->best->znewton), 9);
  NMS_Reference();
  EXPECT_EQ(w->ref_count, 3);
  NMS_Destroy();
  NMS_Destroy();
  EXPECT_EQ(zarn::nms_workspace, w);
  NMS_Destroy();
  EXPECT_EQ(zarn::nms_workspace, nullptr);
}

// ---- dispatch ---------------------------------------------------------------------

struct DispatchCase {
  const char *name;
  std::function<void()> options;
  int force_mstep, force_gradient;
  double z;
  int status;
  double x;  // the point afterwards
  double step;
  const char *warning;  // printed on the status channel, or null
  int force_gradient_after;
  int count;  // merit memory entries afterwards
};

const DispatchCase kDispatch[] = {
    {"D-step within the radius that passes the test", [] {}, 0, 0, 0.5, 1, 0.5, 1.0, nullptr, 0,
     2},
    {"force_mstep: an M-step", [] {}, 1, 0, 0.5, 2, 0.5, 1.0, nullptr, 0, 2},
    {"force_gradient_step: a gradient step keeping the memory", [] {}, 0, 1, 0.5, 5, 0.0, 1.0,
     nullptr, 1, 2},
    {"force_gradient_step under the normal map is cleared: a D-step",
     [] { set_int(zarn::kZarn_merit_function, zarn::kMeritFunction_normal); }, 0, 1, 0.5, 1, 0.5,
     1.0, nullptr, 0, 2},
    {"monotone start: an M-step on the full step",
     [] { set_int(zarn::kZarn_nms_initial_monotone_steps, 1); }, 0, 0, 0.5, 2, 0.5, 1.0,
     nullptr, 0, 2},
    {"at the M-step frequency: an M-step", [] { set_int(zarn::kZarn_nms_mstep_frequency, 1); },
     0, 0, 0.5, 2, 0.5, 1.0, nullptr, 0, 2},
    {"Newton point beyond the radius: an M-step although a D-step was due",
     [] {
       set(zarn::kZarn_nms_initial_stepsize_factor, 0.5);
       set(zarn::kZarn_nms_initial_stepsize_minimum, 0.0);
     },
     0, 0, 0.5, 2, 0.5, 1.0, nullptr, 0, 2},
    {"D-step failing the test: taken without a record",
     [] { set(zarn::kZarn_nms_initial_reference_factor, 1.0); }, 0, 0, -1.2, 0, -1.2, 1.0,
     nullptr, 0, 1},
    {"large D-step: the search fails, an unrequested gradient step empties the memory",
     [] { set(zarn::kZarn_nms_initial_reference_factor, 1.0); }, 0, 0, 20.0, 5, 0.0, 1.0,
     "Large Step.\n", 0, 1},
    {"large D-step under the normal map: no gradient step, failure",
     [] {
       set(zarn::kZarn_nms_initial_reference_factor, 1.0);
       set_int(zarn::kZarn_merit_function, zarn::kMeritFunction_normal);
     },
     0, 0, 200.0, 7, 1.0, 1.0, "Large Step.\n", 0, 1},
    // trials from 0.8: 8.2, 6.76 and 5.608 undefined, 3.94912 accepted
    {"F undefined at the Newton point: search from the current point", [] {}, 0, 0, 10.0, 3,
     1.0 + 0.32768 * 9.0, 0.32768, nullptr, 0, 2},
    {"F undefined with force_mstep: the M-step's domain warning, then the search", [] {}, 1, 0,
     10.0, 3, 1.0 + 0.32768 * 9.0, 0.32768, "NMS: MStep: domain error.\n", 0, 2},
    {"F undefined with force_gradient_step: a gradient step", [] {}, 0, 1, 10.0, 5, 0.0, 1.0,
     nullptr, 1, 2},
};

// F is undefined between 5 and 15.
Host identity_with_a_gap() {
  Host h = identity();
  h.errors = [](const Vec &x) { return x[0] > 5.0 && x[0] < 15.0 ? 1 : 0; };
  return h;
}

TEST_F(NMSTest, DispatchOverFlagsAndCounters) {
  for (const auto &c : kDispatch) {
    SCOPED_TRACE(c.name);
    Zarn_DefaultOptions();
    c.options();
    sink.clear();
    Stabilisation s(identity_with_a_gap(), {1.0});
    s.info.force_mstep = c.force_mstep;
    s.info.force_gradient_step = c.force_gradient;
    s.info.generated_output = 5;
    EXPECT_EQ(s.step({c.z}), c.status);
    EXPECT_NEAR(s.x->array[0], c.x, 1e-12);
    EXPECT_DOUBLE_EQ(s.info.step, c.step);
    EXPECT_EQ(s.info.force_gradient_step, c.force_gradient_after);
    EXPECT_EQ(s.info.force_mstep, c.force_mstep);  // read, never written
    EXPECT_EQ(s.info.generated_output, 0);
    EXPECT_EQ(s.cur()->count, c.count);
    EXPECT_EQ(s.info.function_evaluations, static_cast<int>(s.pb.points.size()) -
                                               s.pb.jacobian_calls());
    EXPECT_EQ(s.info.jacobian_evaluations, s.pb.jacobian_calls());
    if (c.warning)
      EXPECT_TRUE(contains(sink.status(), c.warning)) << sink.status();
    else
      EXPECT_FALSE(contains(sink.status(), "WARNING"));
    // the normal-map point follows the point (no bounds: the point itself)
    EXPECT_EQ(values(s.xnm), values(s.x));
  }
}

// A checkpoint recorded from an accepted step carries its iteration, its
// merit and the Newton point read at the next call.
TEST_F(NMSTest, AcceptedStepsRecordACheckpoint) {
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({0.5}), 1);
  EXPECT_EQ(s.cur()->iteration, 1);
  EXPECT_EQ(s.cur()->merit, 0.125);
  EXPECT_EQ(s.memory(), (Vec{10.0, 0.125}));
  EXPECT_EQ(s.cur()->reference, 10.0);
  EXPECT_EQ(values(s.cur()->x), Vec{0.5});
  EXPECT_EQ(s.best()->iteration, 1);  // lower merit than the start
  EXPECT_EQ(s.step({0.25}), 1);       // k = 2 = cur.iteration + 1: its Newton point is kept
  EXPECT_EQ(values(s.best()->znewton), Vec{0.25});
  EXPECT_EQ(s.cur()->iteration, 2);
}

// ---- D-steps and M-steps over several iterations -------------------------------

// Reference 0.5 (factor 1). After a passing D-step at k = 1 the next nine
// iterations fail the test and are taken without a record; the tenth after
// the checkpoint is tested as an M-step.
TEST_F(NMSTest, NineDStepsFollowACheckpointBeforeAnMStep) {
  set(zarn::kZarn_nms_initial_reference_factor, 1.0);
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({0.9}), 1);
  for (int j = 2; j <= 10; ++j) {
    SCOPED_TRACE(j);
    const double z = (j % 2 ? -1.0 : 1.0) * (1.0 + 0.01 * j);
    EXPECT_EQ(s.step({z}), 0);
    EXPECT_EQ(s.x->array[0], z);
    EXPECT_EQ(s.cur()->iteration, 1);
  }
  EXPECT_NEAR(zarn::nms_workspace->delta, 20.0 * std::pow(0.9, 10), 1e-12);
  EXPECT_EQ(s.step({0.0}), 2);
  EXPECT_EQ(s.cur()->iteration, 11);
}

// A frequency beyond any iteration count (the sum with the checkpoint's
// iteration taken without overflow) never calls for the M-step: the step
// that was the tenth's M-step is a D-step that passes its test.
TEST_F(NMSTest, HugeMStepFrequencyKeepsTakingDSteps) {
  set(zarn::kZarn_nms_initial_reference_factor, 1.0);
  set_int(zarn::kZarn_nms_mstep_frequency, INT_MAX);
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({0.9}), 1);
  for (int j = 2; j <= 10; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(s.step({(j % 2 ? -1.0 : 1.0) * (1.0 + 0.01 * j)}), 0);
  }
  EXPECT_EQ(s.step({0.0}), 1);
  EXPECT_EQ(s.cur()->iteration, 11);
}

TEST_F(NMSTest, DeltaShrinksAndBelowTheMinimumTurnsDStepsIntoMSteps) {
  set(zarn::kZarn_nms_initial_reference_factor, 1.0);
  {
    Stabilisation s(identity(), {1.0});
    EXPECT_EQ(s.step({-1.2}), 0);
    EXPECT_DOUBLE_EQ(zarn::nms_workspace->delta, 0.9 * 44.0);  // 20 |1 - (-1.2)|
    EXPECT_EQ(s.step({0.0}), 1);  // a D-step
  }
  set(zarn::kZarn_nms_delta_min, 1e3);
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({-1.2}), 0);
  EXPECT_EQ(zarn::nms_workspace->delta, 0.0);
  // a D-step is due (k = 2 < 0 + 10), but every Newton point is beyond 0
  EXPECT_EQ(s.step({0.0}), 2);
}

// ---- watchdog returns ------------------------------------------------------------

// With M-steps every second iteration: k = 1 takes a D-step without a
// record, k = 2 fails its M-step and goes back to the checkpoint (x = 1,
// perturbation 0.3, the Newton point -1.2 computed there) and searches
// towards that Newton point from 0.8.
TEST_F(NMSTest, WatchdogReturnsToTheCheckpoint) {
  set(zarn::kZarn_nms_initial_reference_factor, 1.0);
  set_int(zarn::kZarn_nms_mstep_frequency, 2);
  set(zarn::kZarn_proximal_perturbation, 0.3);
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({-1.2}), 0);
  set(zarn::kZarn_proximal_perturbation, 0.7);
  EXPECT_EQ(s.step({3.0}), 4);
  EXPECT_EQ(s.k_after, 1);
  EXPECT_DOUBLE_EQ(s.x->array[0], 0.2 * 1.0 + 0.8 * -1.2);
  EXPECT_EQ(s.info.step, 0.8);
  EXPECT_EQ(option(zarn::kZarn_proximal_perturbation), 0.3);
  EXPECT_EQ(s.info.function_evaluations, 2);  // F at the Newton point, one trial
  EXPECT_EQ(s.info.jacobian_evaluations, 1);  // F and J at the checkpoint
  EXPECT_EQ(s.pb.jacobian_calls(), 1);
  EXPECT_EQ(zarn::nms_watchdog_returns(), 1);
  EXPECT_EQ(s.cur()->iteration, 1);
}

TEST_F(NMSTest, WatchdogReturnsUpToTheLimit) {
  for (int limit : {5, 2, 0}) {
    SCOPED_TRACE(limit);
    set_int(zarn::kZarn_nms_maximum_watchdogs, limit);
    set(zarn::kZarn_nms_initial_reference_factor, 1.0);
    Stabilisation s(identity(), {1.0});
    EXPECT_EQ(s.step({-1.2}), 0);
    for (int i = 1; i <= limit + 1; ++i) {
      SCOPED_TRACE(i);
      SolveInfo info{};
      int k = 9;  // away from the checkpoint: a return
      s.pb.forget();
      const int status = zarn::NMS_Watchdog(s.pb.mcp, s.ws->lcp, &info, s.x, s.xnm, s.pb.eval, &k);
      EXPECT_EQ(zarn::nms_watchdog_returns(), i);
      if (i <= limit) {
        EXPECT_NE(status, 7);
        EXPECT_GE(info.jacobian_evaluations, 1);
        EXPECT_LE(k, 9);
      } else {  // one more fails at once, without a search or an evaluation
        EXPECT_EQ(status, 7);
        EXPECT_EQ(s.pb.points.size(), 0u);
        EXPECT_EQ(info.jacobian_evaluations, 0);
        EXPECT_EQ(info.function_evaluations, 0);
        EXPECT_EQ(k, 9);
      }
    }
  }
}

// A gradient step from the best point when the current one is elsewhere:
// the counter, the radius and the perturbation go back to the best point.
TEST_F(NMSTest, GradientStepReturnsToTheBestPoint) {
  set(zarn::kZarn_nms_initial_reference_factor, 1.0);
  set(zarn::kZarn_proximal_perturbation, 0.25);
  Stabilisation s(identity(), {1.0});
  EXPECT_EQ(s.step({0.5}), 1);  // best: x = 0.5 at iteration 1
  set(zarn::kZarn_proximal_perturbation, 0.75);
  EXPECT_EQ(s.step({-1.1}), 0);  // taken without a record
  EXPECT_EQ(s.step({1.15}), 0);
  s.info.force_gradient_step = 1;
  EXPECT_EQ(s.step({0.3}), 5);
  EXPECT_EQ(s.k_after, 2);
  EXPECT_EQ(option(zarn::kZarn_proximal_perturbation), 0.25);
  EXPECT_EQ(s.x->array[0], 0.0);  // the full gradient step from 0.5
  EXPECT_EQ(s.info.jacobian_evaluations, 1);
  EXPECT_EQ(s.cur()->count2, 1);  // requested: the memory is kept
  EXPECT_EQ(s.memory(), (Vec{0.5, 0.125, 0.0}));
}

// ---- merit memory ------------------------------------------------------------------

TEST_F(NMSTest, MemoryReplacesItsLargestEntry) {
  set_int(zarn::kZarn_nms_memory_size, 3);
  Stabilisation s(identity(), {1.0});
  s.newton({0.5});
  int k = 1;
  zarn::NMS_Initialize(s.pb.mcp, s.ws->lcp, &s.info, s.x, s.xnm, s.pb.eval, &k);
  EXPECT_EQ(s.memory(), Vec{10.0});
  struct Row {
    double merit;
    Vec memory;
    double reference;
  };
  const Row rows[] = {{4, {10, 4}, 10},       {7, {10, 4, 7}, 10},     {2, {2, 4, 7}, 7},
                      {4, {2, 4, 4}, 4},       {1, {2, 1, 4}, 4},       {0.25, {2, 1, 0.25}, 2}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.merit);
    ++k;
    zarn::NMS_Accept(s.pb.mcp, s.ws->lcp, s.x, s.xnm, s.pb.eval, &k, r.merit);
    EXPECT_EQ(s.memory(), r.memory);
    EXPECT_EQ(s.cur()->reference, r.reference);
    EXPECT_EQ(s.cur()->iteration, k);
  }
  // only the last merit is below the start's 0.5
  EXPECT_EQ(s.best()->merit, 0.25);
  EXPECT_EQ(s.best()->iteration, k);
  EXPECT_EQ(s.best()->count, 3);
}

// ---- monotone start -------------------------------------------------------------------

// Newton points halve x: the first nms_initial_monotone_steps iterations
// initialise with reference factor 1 and test the full step as an M-step;
// the next one restores the factor and initialises once more.
TEST_F(NMSTest, MonotoneStartInitialisesWithFactorOne) {
  set_int(zarn::kZarn_nms_initial_monotone_steps, 2);
  Stabilisation s(identity(), {1.0});
  const int statuses[] = {2, 2, 1};
  const double factors[] = {1.0, 1.0, 20.0};
  const double references[] = {0.5, 0.125, 20.0 * 0.03125};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const double x = s.x->array[0];
    EXPECT_EQ(s.step({0.5 * x}), statuses[i]);
    EXPECT_EQ(s.x->array[0], 0.5 * x);  // the full step
    EXPECT_EQ(option(zarn::kZarn_nms_initial_reference_factor), factors[i]);
    EXPECT_EQ(s.memory().front(), references[i]);  // the initialisation's reference
  }
}

// A negative count is no monotone step at all; INT_MAX makes every
// iteration a monotone one (initialised with factor 1, tested as an
// M-step) without the count overflowing.
TEST_F(NMSTest, MonotoneStepsOutsideTheUsualRange) {
  struct Case { int steps; int statuses[3]; double factor; double reference; };
  const Case cases[] = {{-1, {1, 1, 1}, 20.0, 10.0},
                        {INT_MIN, {1, 1, 1}, 20.0, 10.0},
                        {INT_MAX, {2, 2, 2}, 1.0, 0.5 * 0.25 * 0.25}};  // initialised at x = 0.25
  for (const auto &c : cases) {
    SCOPED_TRACE(c.steps);
    Options_Default(options());
    set_int(zarn::kZarn_nms_initial_monotone_steps, c.steps);
    Stabilisation s(identity(), {1.0});
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      const double x = s.x->array[0];
      EXPECT_EQ(s.step({0.5 * x}), c.statuses[i]);
      EXPECT_EQ(s.x->array[0], 0.5 * x);
    }
    EXPECT_EQ(option(zarn::kZarn_nms_initial_reference_factor), c.factor);
    EXPECT_EQ(s.memory().front(), c.reference);
  }
}

TEST_F(NMSTest, WithoutMonotoneStepsTheFactorIsUnchanged) {
  Stabilisation s(identity(), {1.0});
  set(zarn::kZarn_nms_initial_reference_factor, 7.0);
  EXPECT_EQ(s.step({0.5}), 1);
  EXPECT_EQ(option(zarn::kZarn_nms_initial_reference_factor), 7.0);
  EXPECT_EQ(s.memory().front(), 3.5);
}

// ---- a Newton point from the pivotal method ----------------------------------------

// F(x) = (x1^2 + x2 - 3, x1 + 2 x2 - 2) on x >= 0 from (1, 1): the
// linearisation solved by the pivotal method gives the Newton point (2, 0).
TEST_F(NMSTest, NewtonPointPosedThroughThePivotalMethod) {
  for (int force_mstep : {0, 1}) {
    SCOPED_TRACE(force_mstep);
    Host h;
    h.n = 2;
    h.F = [](const Vec &x) { return Vec{x[0] * x[0] + x[1] - 3, x[0] + 2 * x[1] - 2}; };
    h.J = [](const Vec &x) { return Dense{{2 * x[0], 1}, {1, 2}}; };
    h.x0 = {1, 1};
    h.l = {0, 0};
    h.u = {kInf, kInf};
    Stabilisation s(h, {1, 1});
    DenseVector_Clone(s.ws->x, s.x, nullptr);
    IDenseVector_Clone(s.ws->basis, MCP_GetAlgBasis(s.pb.mcp), nullptr);
    ASSERT_EQ(MCP_Jacobian(s.pb.mcp, s.ws->x, CommonWorkspace_Evaluation()), 1);
    SolveInfo lemke{};
    lemke.lemke_given_basis = lemke.lemke_use_start = 1;
    ASSERT_EQ(Lemke_Solve(s.ws->lcp, &lemke), 1);
    DV z(DenseVector_Create(2)), w(DenseVector_Create(2));
    Zarn_LCP_GetZ(s.ws->lcp, z);
    Zarn_LCP_GetX(s.ws->lcp, w);
    EXPECT_NEAR(z->array[0], 2.0, 1e-12);
    EXPECT_NEAR(z->array[1], 0.0, 1e-12);

    s.pb.jacobian(s.x);
    s.pb.forget();
    s.info.force_mstep = force_mstep;
    EXPECT_EQ(NMS_PerformNMS(s.pb.mcp, s.ws->lcp, 1, &s.info, s.x, s.xnm, s.pb.eval, &s.k),
              force_mstep ? 2 : 1);
    EXPECT_EQ(values(s.x), values(z));
    EXPECT_EQ(values(s.xnm), values(w));
    EXPECT_EQ(s.info.function_evaluations, 1);
    EXPECT_EQ(s.info.jacobian_evaluations, 0);
    EXPECT_EQ(s.pb.points.size(), 1u);
    EXPECT_EQ(s.pb.points[0], values(z));
  }
}

// ---- misuse ---------------------------------------------------------------------------

TEST_F(NMSTest, MisuseEndsTheProcess) {
  EXPECT_ZARN_SENTENCE(NMS_Create(0, 3), "NMS: Create: invalid argument.\n");
  EXPECT_ZARN_SENTENCE(NMS_Create(3, 0), "NMS: Create: invalid argument.\n");
  EXPECT_ZARN_SENTENCE(NMS_Destroy(), "NMS: Destroy: null workspace.\n");
  EXPECT_ZARN_SENTENCE(NMS_Reference(), "NMS: Reference: null workspace.\n");
  EXPECT_ZARN_SENTENCE(NMS_Size(2, 2), "NMS: Size: null workspace.\n");
  SolveInfo info{};
  int k = 1;
  EXPECT_ZARN_SENTENCE(NMS_PerformNMS(nullptr, nullptr, 1, &info, nullptr, nullptr, nullptr, &k),
                       "NMS: PerformNMS: null workspace.\n");
  Stabilisation s(identity(), {1.0});
  EXPECT_ZARN_SENTENCE(NMS_Size(2, -1), "NMS: Size: invalid argument.\n");
  EXPECT_ZARN_SENTENCE(NMS_PerformNMS(s.pb.mcp, s.ws->lcp, 1, &info, s.x, nullptr, s.pb.eval, &k),
                       "NMS: PerformNMS: null argument.\n");
  EXPECT_ZARN_SENTENCE(
      {
        set_int(zarn::kZarn_merit_function, 3);
        s.step({0.5});
      },
      "Invalid merit function.\n");
  EXPECT_ZARN_SENTENCE(
      {
        set_int(zarn::kZarn_nms_memory_size, 0);
        s.step({0.5});
      },
      "NMS: Size: invalid argument.\n");
  EXPECT_ZARN_SENTENCE(
      {
        set(zarn::kZarn_nms_initial_reference_factor, 1.0);
        set_int(zarn::kZarn_nms_searchtype, 4);
        s.step({20.0});  // a large step: the search
      },
      "Invalid search type.\n");
  EXPECT_ZARN_SENTENCE(
      {
        set_int(zarn::kZarn_gradient_searchtype, -1);
        s.info.force_gradient_step = 1;
        s.step({0.5});
      },
      "Invalid search type.\n");
}

}  // namespace
