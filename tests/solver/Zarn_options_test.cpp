// Integer options at the ends of their range through real solves: no
// overflow, no storage beyond what a solve can use, and no answer of code 1
// that is not a solution.
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "solver/options.hpp"
#include "tests/problems/mcp_test_host.hpp"
#include "zarn_test.hpp"

namespace {

using mcp_test::Dense;
using mcp_test::Host;
using mcp_test::Vec;

constexpr double kInf = 1e20;

class OptionRangeTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
  }
  void TearDown() override {
    Memory_Default();
    ZarnTest::TearDown();
  }
  int solve(Host &h) {
    MCP *mcp = MCP_Create(h.n, h.n * h.n);
    h.install(mcp);
    info = SolveInfo{};
    const int code = Zarn_Solve(mcp, &info);
    MCP_Destroy(mcp);
    return code;
  }
  SolveInfo info{};
};

// F(x) = M x + q + x^3 (element-wise) with M positive definite: strongly
// monotone, so one solution, with components at a lower bound, inside and
// at an upper bound.
Host monotone() {
  static const Dense M = {{4, 1, 0}, {1, 4, 1}, {0, 1, 4}};
  static const Vec q = {3, -2, -8};
  Host h;
  h.n = 3;
  h.F = [](const Vec &x) {
    Vec f(3);
    for (int i = 0; i < 3; ++i) {
      f[i] = q[i] + x[i] * x[i] * x[i];
      for (int j = 0; j < 3; ++j) f[i] += M[i][j] * x[j];
    }
    return f;
  };
  h.J = [](const Vec &x) {
    Dense J = M;
    for (int i = 0; i < 3; ++i) J[i][i] += 3 * x[i] * x[i];
    return J;
  };
  h.x0 = {2, 2, 2};
  h.l = {0, -kInf, 0};
  h.u = {kInf, kInf, 1};
  h.pattern = std::vector<std::vector<bool>>(3, std::vector<bool>(3, true));
  return h;
}

// No solution: F_1 = x_1^2 + 1 never vanishes. The solve goes through its
// restarts, gradient steps and watchdog returns and ends with code 2.
Host unsolvable() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) { return Vec{x[0] * x[0] + 1, x[1] - x[0]}; };
  h.J = [](const Vec &x) { return Dense{{2 * x[0], 0}, {-1, 1}}; };
  h.x0 = {3, 3};
  h.l = {-kInf, -kInf};
  h.u = {kInf, kInf};
  h.pattern = std::vector<std::vector<bool>>(2, std::vector<bool>(2, true));
  return h;
}

// The largest violation of the complementarity conditions at x.
double violation(const Host &h, const Vec &x) {
  const Vec f = h.F(x);
  double worst = 0.0;
  for (int i = 0; i < h.n; ++i) {
    if (!(x[i] >= h.l[i] && x[i] <= h.u[i])) return INFINITY;
    const double projected = std::fmin(std::fmax(x[i] - f[i], h.l[i]), h.u[i]);
    worst = std::fmax(worst, std::fabs(x[i] - projected));
  }
  return worst;
}

TEST_F(OptionRangeTest, EveryIntegerOptionAtItsExtremes) {
  struct Table { Option *options; int count; };
  const Table tables[] = {{common_options, COMMON_OPTION_COUNT},
                          {zarn_options, ZARN_OPTION_COUNT},
                          {lemke_options, LEMKE_OPTION_COUNT}};
  const Option *memory_size = &zarn_options[zarn::kZarn_nms_memory_size];
  for (const Table &t : tables)
    for (int i = 0; i < t.count; ++i) {
      if (t.options[i].type != OPTION_INTEGER) continue;
      for (int v : {INT_MAX, INT_MIN, -1, 0}) {
        if (&t.options[i] == memory_size && v < 1) continue;  // refused by NMS_Create
        const std::string name = t.options[i].name;
        SCOPED_TRACE(name + " " + std::to_string(v));
        for (Host h : {monotone(), unsolvable()}) {
          Options_Default(options());
          Options_SetInt(options(), name.c_str(), v);
          ASSERT_EQ(t.options[i].ivalue, v);
          sink.clear();
          const int code = solve(h);
          EXPECT_GE(code, 1);
          EXPECT_LE(code, 8);
          if (code == 1) {
            EXPECT_LT(violation(h, h.finish_x), 1e-5);
          }
        }
      }
    }
}

// Doubles at the ends of their range: never a crash, a sanitizer report or
// code 1 away from a solution. A few extremes end the solve through Error
// (a NaN infinity, tolerances that no pivot meets); those run in a child
// process, the rest in this one. The LU storage factors are the basis's
// to check.
struct DoubleCase {
  const char *name;
  double value;
};
const DoubleCase kEndThroughError[] = {
    {"infinity", NAN},
    {"factorization_small_tolerance", HUGE_VAL},
    {"factorization_small_tolerance", 1e300},
    {"factorization_pivot_tolerance", HUGE_VAL},
    {"factorization_pivot_tolerance", 1e300},
};

// Set while a case runs in this process: an Error names it before the
// process ends.
std::string running_case;

TEST_F(OptionRangeTest, EveryDoubleOptionAtItsExtremesEndsInAnOrderlyWay) {
  struct Table { Option *options; int count; };
  const Table tables[] = {{common_options, COMMON_OPTION_COUNT},
                          {zarn_options, ZARN_OPTION_COUNT},
                          {lemke_options, LEMKE_OPTION_COUNT}};
  static Error_Interface name_the_case = {
      nullptr, [](void *, const char *m) { std::fprintf(stderr, "%s: %s", running_case.c_str(), m); },
      nullptr};
  const Option *skipped[] = {&common_options[zarn::kCommon_factorization_elbowroom],
                             &common_options[zarn::kCommon_factorization_vectorroom],
                             &common_options[zarn::kCommon_factorization_luroom]};
  // Two options redefine success: a huge convergence_tolerance accepts any
  // point, and infinity moves the bounds the solve works within.
  const Option *redefining[] = {&common_options[zarn::kCommon_convergence_tolerance],
                                &common_options[zarn::kCommon_infinity]};
  for (const Table &t : tables)
    for (int i = 0; i < t.count; ++i) {
      const Option *o = &t.options[i];
      if (o->type != OPTION_DOUBLE || std::count(std::begin(skipped), std::end(skipped), o)) continue;
      const bool redefines = std::count(std::begin(redefining), std::end(redefining), o) > 0;
      const std::string name = o->name;
      for (double v : {double(NAN), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 0.0, -1.0}) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", v);
        running_case = name + text;
        SCOPED_TRACE(running_case);
        // 0 when every answer of code 1 is a solution.
        auto run = [&] {
          Options_Default(options());
          Options_SetDouble(options(), name.c_str(), v);
          for (Host h : {monotone(), unsolvable()})
            if (solve(h) == 1 && !redefines && !(violation(h, h.finish_x) < 1e-5)) return 3;
          return 0;
        };
        const bool ends = std::any_of(std::begin(kEndThroughError), std::end(kEndThroughError),
                                      [&](const DoubleCase &c) {
                                        return name == c.name && (std::isnan(v) ? std::isnan(c.value)
                                                                                : v == c.value);
                                      });
        if (ends) {
          EXPECT_EXIT(
              {
                zarn_test::prepare_death();
                Output_SetStatus(nullptr);
                std::exit(run());
              },
              [](int status) {
                return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
              },
              "");
        } else {
          Error_SetInterface(&name_the_case);
          EXPECT_EQ(run(), 0);
          Error_Default();
        }
      }
    }
}

// An allocator that refuses any block above 64 MiB.
Memory_Interface bounded_allocator() {
  return Memory_Interface{
      nullptr,
      [](void *, size_t n) -> void * { return n > (64u << 20) ? nullptr : std::malloc(n); },
      [](void *, size_t n) -> void * { return n > (64u << 20) ? nullptr : std::malloc(n); },
      [](void *, void *p) { std::free(p); }, [](void *, void *p) { std::free(p); }};
}

// The merit memory and the residual ring gain one entry per major
// iteration: lengths beyond major_iteration_limit + 1 are never reached, so
// INT_MAX solves exactly as a length past the limit does, in small blocks.
TEST_F(OptionRangeTest, StorageLongerThanASolveCanFillIsNotAllocated) {
  static Memory_Interface bounded = bounded_allocator();
  Memory_SetInterface(&bounded);
  SolveInfo reference{};
  Vec reference_x;
  for (int length : {600, INT_MAX}) {
    SCOPED_TRACE(length);
    Options_Default(options());
    Options_SetInt(options(), "nms_memory_size", length);
    Options_SetInt(options(), "residual_size", length);
    Options_SetInt(options(), "major_iteration_limit", 500);
    Host h = monotone();
    ASSERT_EQ(solve(h), 1);
    if (length == 600) {
      reference = info;
      reference_x = h.finish_x;
      continue;
    }
    EXPECT_EQ(h.finish_x, reference_x);
    EXPECT_EQ(info.major_iterations, reference.major_iterations);
    EXPECT_EQ(info.minor_iterations, reference.minor_iterations);
    EXPECT_EQ(info.function_evaluations, reference.function_evaluations);
    EXPECT_EQ(info.residual, reference.residual);
  }
}

// lemke_start_tolerance counts failures: a negative count is taken as 0,
// INT_MIN included (whose count less one does not exist).
TEST_F(OptionRangeTest, NegativeLemkeStartToleranceIsZero) {
  for (Host (*make)() : {monotone, unsolvable}) {
    SolveInfo at_zero{};
    for (int tolerance : {0, -1, INT_MIN}) {
      SCOPED_TRACE(tolerance);
      Options_Default(options());
      Options_SetInt(options(), "lemke_start_tolerance", tolerance);
      Host h = make();
      const int code = solve(h);
      if (tolerance == 0) {
        at_zero = info;
        continue;
      }
      EXPECT_EQ(code, make == monotone ? 1 : 2);
      EXPECT_EQ(info.major_iterations, at_zero.major_iterations);
      EXPECT_EQ(info.minor_iterations, at_zero.minor_iterations);
      EXPECT_EQ(info.gradient_steps, at_zero.gradient_steps);
      EXPECT_EQ(info.restarts, at_zero.restarts);
    }
  }
}

}  // namespace
