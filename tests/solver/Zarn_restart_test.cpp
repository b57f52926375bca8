// The restart strategies, called on a started workspace as the driver calls
// them: the option lines each strategy echoes, the options it leaves, the
// perturbation it introduces and the flag that records it, the reset of the
// iteration history, the major-log line of letter R and the start flags of
// the next subproblem; and the two ways of having no restart left.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "tests/solver/solve_testing.hpp"

namespace {

using namespace solve_test;
using zarn::zarn_bool;
using zarn::zarn_double;
using zarn::zarn_int;

// F(x) = x - c on a free variable: at the start x = 0 the residual is |c|.
Host shifted(double c) {
  Host h = Host::linear({{1}}, {-c});
  h.x0 = {0};
  h.l = {-kInf};
  h.u = {kInf};
  return h;
}

// F(x) = x^3 - 1 from x = 0, where the Jacobian is singular.
Host singular_start() {
  return one_variable([](double x) { return x * x * x - 1; }, [](double x) { return 3 * x * x; },
                      0);
}

// The options a restart may rewrite.
struct Settings {
  int crash_method, crash_perturb;
  double reference_factor;
  int memory_size, mstep_frequency, nbchange_limit;
  int crash_search, nms_search, gradient_search;

  static Settings now() {
    using namespace zarn;
    return {zarn_int(kZarn_crash_method),          zarn_bool(kZarn_crash_perturb),
            zarn_double(kZarn_nms_initial_reference_factor),
            zarn_int(kZarn_nms_memory_size),       zarn_int(kZarn_nms_mstep_frequency),
            zarn_int(kZarn_crash_nbchange_limit),  zarn_int(kZarn_crash_searchtype),
            zarn_int(kZarn_nms_searchtype),        zarn_int(kZarn_gradient_searchtype)};
  }
};

void expect_settings(const Settings &got, const Settings &want) {
  EXPECT_EQ(got.crash_method, want.crash_method);
  EXPECT_EQ(got.crash_perturb, want.crash_perturb);
  EXPECT_EQ(got.reference_factor, want.reference_factor);
  EXPECT_EQ(got.memory_size, want.memory_size);
  EXPECT_EQ(got.mstep_frequency, want.mstep_frequency);
  EXPECT_EQ(got.nbchange_limit, want.nbchange_limit);
  EXPECT_EQ(got.crash_search, want.crash_search);
  EXPECT_EQ(got.nms_search, want.nms_search);
  EXPECT_EQ(got.gradient_search, want.gradient_search);
}

// Word indices of the enumerations.
constexpr int kNone = zarn::kCrashMethod_none, kPnewton = zarn::kCrashMethod_pnewton;
constexpr int kArc = zarn::kSearchType_arc, kLine = zarn::kSearchType_line;
constexpr int kParc = zarn::kSearchType_parc;

// A problem started and given its initial point as the driver does before
// its first major iteration.
class RestartTest : public StartedTest {
 protected:
  void start(Host &h) {
    StartedTest::start(h);
    zarn::Zarn_GenerateInitialPoint(mcp());
    sink.clear();
  }
  int restart() { return zarn::Zarn_Restart(mcp()); }
};

struct RestartCase {
  const char *name;
  std::function<Host()> host;
  int strategy;              // the restarts made before
  std::vector<const char *> options;
  int proximal_used;         // before
  std::vector<std::string> log;  // the lines of the restart log after its title
  Settings after;
  double perturbation;       // after; below 0: any positive value
  int proximal_used_after;
};

const RestartCase kRestartCases[] = {
    {"first: the crash becomes a perturbation", [] { return shifted(5); }, 0, {}, 0,
     {"proximal_perturbation 0", "crash_method none", "crash_perturb yes",
      "nms_initial_reference_factor 2", "proximal_perturbation 5.0000e-02"},
     {kNone, 1, 2.0, 10, 10, 1, kLine, kLine, kArc}, 0.05, 1},
    {"first: the perturbation is at most 0.1", [] { return shifted(50); }, 0, {}, 0,
     {"proximal_perturbation 0", "crash_method none", "crash_perturb yes",
      "nms_initial_reference_factor 2", "proximal_perturbation 1.0000e-01"},
     {kNone, 1, 2.0, 10, 10, 1, kLine, kLine, kArc}, 0.1, 1},
    {"first: without a crash, the crash is switched on", [] { return shifted(5); }, 0,
     {"crash_method none", "crash_perturb no"}, 0,
     {"proximal_perturbation 0", "crash_method pnewton", "nms_initial_reference_factor 2"},
     {kPnewton, 0, 2.0, 10, 10, 1, kLine, kLine, kArc}, 0.0, 0},
    {"first: a perturbation the crash introduces is recorded", singular_start, 0,
     {"crash_method none", "crash_perturb no"}, 0,
     {"proximal_perturbation 0", "crash_method pnewton", "nms_initial_reference_factor 2"},
     {kPnewton, 0, 2.0, 10, 10, 1, kLine, kLine, kArc}, -1, 1},
    {"second: the first perturbation of the solve", [] { return shifted(50); }, 1, {}, 0,
     {"proximal_perturbation 0", "crash_method none", "crash_perturb no",
      "nms_initial_reference_factor 10", "nms_memory_size 2", "nms_mstep_frequency 1",
      "proximal_perturbation 5.0000e-01"},
     {kNone, 0, 10.0, 2, 1, 1, kLine, kLine, kArc}, 0.5, 1},
    {"second: the perturbation is at most 1", [] { return shifted(500); }, 1, {}, 0,
     {"proximal_perturbation 0", "crash_method none", "crash_perturb no",
      "nms_initial_reference_factor 10", "nms_memory_size 2", "nms_mstep_frequency 1",
      "proximal_perturbation 1.0000e+00"},
     {kNone, 0, 10.0, 2, 1, 1, kLine, kLine, kArc}, 1.0, 1},
    {"second: no perturbation after one was introduced", [] { return shifted(50); }, 1, {}, 1,
     {"proximal_perturbation 0", "crash_method none", "crash_perturb no",
      "nms_initial_reference_factor 10", "nms_memory_size 2", "nms_mstep_frequency 1"},
     {kNone, 0, 10.0, 2, 1, 1, kLine, kLine, kArc}, 0.0, 1},
    {"third: line and arc become parc", [] { return shifted(5); }, 2, {}, 0,
     {"proximal_perturbation 0", "crash_method pnewton", "crash_nbchange_limit 10",
      "nms_initial_reference_factor 2", "crash_searchtype arc", "nms_searchtype arc",
      "gradient_searchtype arc"},
     {kPnewton, 0, 2.0, 10, 10, 10, kParc, kParc, kParc}, 0.0, 0},
    {"third: parc becomes line, pline parc", [] { return shifted(5); }, 2,
     {"crash_method none", "crash_searchtype parc", "nms_searchtype pline",
      "gradient_searchtype parc"},
     0,
     {"proximal_perturbation 0", "crash_method pnewton", "crash_nbchange_limit 10",
      "nms_initial_reference_factor 2", "crash_searchtype line", "nms_searchtype arc",
      "gradient_searchtype line"},
     {kPnewton, 0, 2.0, 10, 10, 10, kLine, kParc, kLine}, 0.0, 0},
};

TEST_F(RestartTest, EachStrategyEchoesAndLeavesItsOptions) {
  for (const RestartCase &c : kRestartCases) {
    SCOPED_TRACE(c.name);
    Options_Default(options());
    set("residual_size 4");
    for (const char *line : c.options) set(line);
    Host h = c.host();
    start(h);
    ws->restarts = c.strategy;
    ws->major_iterations = 6;
    ws->iteration = 9;
    ws->restart_gradient_steps = 3;
    zarn::proximal_used = c.proximal_used;
    zarn_options[zarn::kZarn_proximal_perturbation].value = 0.25;  // a restart clears it first

    ASSERT_EQ(restart(), 1);
    const std::vector<Section> logs = sections_titled(sink.log(), "Restart Log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].lines, c.log);
    EXPECT_EQ(sink.status().find("Restart Log"), sink.status().rfind("Restart Log"));
    expect_settings(Settings::now(), c.after);
    if (c.perturbation >= 0) {
      EXPECT_DOUBLE_EQ(zarn_double(zarn::kZarn_proximal_perturbation), c.perturbation);
    } else {
      EXPECT_GT(zarn_double(zarn::kZarn_proximal_perturbation), 0.0);
    }
    EXPECT_EQ(zarn::proximal_used, c.proximal_used_after);

    // the history starts again from the new point
    EXPECT_EQ(ws->restarts, c.strategy);  // counted by the driver
    EXPECT_EQ(ws->iteration, 1);
    EXPECT_EQ(ws->restart_gradient_steps, 0);
    EXPECT_EQ(ws->residual_history->elements, 4);
    EXPECT_EQ(ws->residual_history->array[0], ws->residual);
    const std::vector<MajorLine> lines = major_lines(sink.log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type2, 'R');
    EXPECT_EQ(lines[0].major, 6);
    EXPECT_EQ(lines[0].minor, 0);
    EXPECT_EQ(lines[0].func, ws->function_evaluations);
    EXPECT_EQ(lines[0].grad, ws->jacobian_evaluations);
    char residual[32], perturbation[32];
    std::snprintf(residual, sizeof residual, " %.4e ", ws->residual);
    EXPECT_NE(lines[0].text.find(residual), std::string::npos) << lines[0].text;
    std::snprintf(perturbation, sizeof perturbation, " R %.1e ",
                  zarn_double(zarn::kZarn_proximal_perturbation));
    EXPECT_NE(lines[0].text.find(perturbation), std::string::npos) << lines[0].text;
    Zarn_Destroy();
  }
}

// Every strategy takes a new initial point (the given one, its residual not
// recomputed) before it sizes a perturbation from the residual. The crash
// is kept out of the way.
TEST_F(RestartTest, EachStrategyTakesANewPointFirst) {
  struct Case {
    const char *name;
    int strategy;
    const char *option;
    double perturbation;
  } cases[] = {{"first, perturbing", 0, nullptr, 0.1},
               {"first, crashing", 0, "crash_method none", 0.0},
               {"second", 1, nullptr, 0.3},
               {"third", 2, nullptr, 0.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Options_Default(options());
    set("crash_iteration_limit 0");
    if (c.option) set(c.option);
    Host h = shifted(30);
    start(h);
    ASSERT_DOUBLE_EQ(ws->residual, 30.0);
    ws->restarts = c.strategy;
    ws->x->array[0] = 29.0;  // the iterations moved on
    ws->residual = 1.0;
    const int f = ws->function_evaluations, j = ws->jacobian_evaluations;
    ASSERT_EQ(restart(), 1);
    EXPECT_EQ(ws->x->array[0], 0.0);
    EXPECT_DOUBLE_EQ(ws->residual, 30.0);
    EXPECT_DOUBLE_EQ(zarn_double(zarn::kZarn_proximal_perturbation), c.perturbation);
    EXPECT_EQ(ws->function_evaluations, f + 1);  // F and J refreshed at x0
    EXPECT_EQ(ws->jacobian_evaluations, j + 1);
    Zarn_Destroy();
  }
}

struct FlagsCase {
  const char *start;
  int given_basis, use_start;
};
const FlagsCase kFlags[] = {{"automatic", 1, 1}, {"first", 0, 0}, {"always", 0, 0}};

TEST_F(RestartTest, NextSubproblemStartsAsAtTheStartOfASolve) {
  for (const FlagsCase &c : kFlags) {
    SCOPED_TRACE(c.start);
    Options_Default(options());
    set((std::string("lemke_start ") + c.start).c_str());
    Host h = shifted(5);
    start(h);
    ws->lemke_info.lemke_given_basis = 1 - c.given_basis;
    ws->lemke_info.lemke_use_start = 1 - c.use_start;
    ASSERT_EQ(restart(), 1);
    EXPECT_EQ(ws->lemke_info.lemke_given_basis, c.given_basis);
    EXPECT_EQ(ws->lemke_info.lemke_use_start, c.use_start);
    Zarn_Destroy();
  }
}

// Three strategies, each once: the fourth request finds none left and says
// nothing; a restart limit that is reached first says so.
TEST_F(RestartTest, NoRestartLeft) {
  struct Case {
    const char *name;
    int restarts, limit;
    bool warned;
  } cases[] = {{"strategies used up", 3, 10, false}, {"limit reached", 1, 1, true},
               {"limit zero", 0, 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Options_Default(options());
    set(("restart_limit " + std::to_string(c.limit)).c_str());
    Host h = shifted(5);
    start(h);
    ws->restarts = c.restarts;
    const Settings before = Settings::now();
    EXPECT_EQ(restart(), 0);
    EXPECT_EQ(sink.log(), "");
    EXPECT_EQ(sink.status(), c.warned ? "  ** WARNING **\nToo many restarts.\n" : "");
    expect_settings(Settings::now(), before);
    Zarn_Destroy();
  }
}

// With the restart log off, its lines still reach the status channel.
TEST_F(RestartTest, RestartLogOffKeepsTheStatusChannel) {
  set("output_restart_log no");
  Host h = shifted(5);
  start(h);
  ASSERT_EQ(restart(), 1);
  EXPECT_EQ(sink.log().find("Restart Log"), std::string::npos);
  EXPECT_NE(sink.status().find("\nRestart Log\nproximal_perturbation 0\ncrash_method none\n"),
            std::string::npos);
}

}  // namespace
