#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/solver/lemke_testing.hpp"

namespace {

using namespace lemke_test;
using namespace zarn;

// Raise to solve Murty's problem for larger n (it takes 2^n pivots).
constexpr int kMurtyMaxN = 16;

// Pivot limits out of the way of long but finite runs.
void unlimited_pivots() {
  lemke_options[kLemke_lemke_maximum_iteration_limit].ivalue = 1 << 24;
  lemke_options[kLemke_lemke_size_factor].ivalue = 1 << 20;
}

// ---- one variable ----------------------------------------------------------

struct OneCase {
  const char *name;
  double M, q;
  bool best_point;
  int code, pivots;
  double z;
  int status;
};
const OneCase kOneCases[] = {
    {"solved by the slack start", 1, 1, true, 1, 1, 0.0, 3},
    {"M = 1, q = -1", 1, -1, true, 1, 2, 1.0, 1},
    {"ray, best point", -1, -1, true, 3, 2, 0.0, 1},
    {"ray, last point", -1, -1, false, 3, 2, 0.5, 1},
};

TEST_F(LemkeTest, OneVariableCasesUnderEveryRule) {
  for (int rule = 0; rule < 4; ++rule)
    for (const auto &c : kOneCases) {
      SCOPED_TRACE(std::string(kRuleNames[rule]) + ": " + c.name);
      set_rule(rule);
      lemke_options[kLemke_lemke_return_best_point].bvalue = c.best_point;
      Host h;
      h.set_dense({{c.M}}, {c.q});
      const Outcome r = solve(h);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.info.major_iterations, c.pivots);
      ASSERT_EQ(r.z.size(), 1u);
      EXPECT_DOUBLE_EQ(r.z[0], c.z);
      EXPECT_EQ(r.status, std::vector<int>{c.status});
      EXPECT_EQ(r.info.lemke_statuses_used, 0);
      EXPECT_EQ(r.info.lemke_given_factored, 0);
      EXPECT_GE(r.info.time, 0.0);
    }
}

// With the exact ratio test a tie between the entering variable's own bound
// and a row goes to the bound: z flips to 1 and v then takes t out, instead
// of t leaving as z enters.
TEST_F(LemkeTest, TextbookTieGoesToTheOwnBound) {
  set_rule(kPivotType_textbook);
  Host h;
  h.set_dense({{1}}, {-1});
  h.u = {1};
  const Outcome r = solve(h);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.info.major_iterations, 3);
  EXPECT_EQ(r.z, std::vector<double>{1.0});
  EXPECT_EQ(r.status, std::vector<int>{4});
}

// ---- box LCPs against enumeration --------------------------------------------

// A deterministic generator of small dyadic numbers.
struct Dyadic {
  unsigned state;
  int next(int k) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(k));
  }
  double value(int half_range) { return 0.25 * (next(8 * half_range + 1) - 4 * half_range); }
};

// Bound kinds: [0, inf), [-1, 2], (-inf, 1], free, [-2, inf), [0.5, 0.5 + 3].
void set_bounds(Host &h, int i, int kind) {
  const double lo[] = {0, -1, -kInf, -kInf, -2, 0.5}, hi[] = {kInf, 2, 1, kInf, kInf, 3.5};
  h.l[i] = lo[kind];
  h.u[i] = hi[kind];
}

// M = R'R + D + S with D positive diagonal and S skew: positive definite, so
// the box LCP has exactly one solution.
void random_box_lcp(Host &h, Dyadic &g, int n, int bound_mode) {
  std::vector<std::vector<double>> R(n, std::vector<double>(n)), M(n, std::vector<double>(n));
  for (auto &row : R)
    for (double &v : row) v = g.value(1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += R[k][i] * R[k][j];
      M[i][j] = s;
    }
  for (int i = 0; i < n; ++i) {
    M[i][i] += 0.5 + 0.25 * g.next(4);
    for (int j = 0; j < i; ++j) {
      const double s = g.value(1);
      M[i][j] += s;
      M[j][i] -= s;
    }
  }
  std::vector<double> q(n);
  for (double &v : q) v = g.value(4);
  h.set_dense(M, q);
  for (int i = 0; i < n; ++i) set_bounds(h, i, bound_mode < 0 ? g.next(6) : bound_mode);
}

// Statuses of the slack start: lower bound, else upper bound, else basic.
std::vector<int> slack_statuses(const Host &h) {
  std::vector<int> s(h.n);
  for (int i = 0; i < h.n; ++i) s[i] = h.l[i] > -kInf ? 3 : h.u[i] < kInf ? 4 : 1;
  return s;
}

// Each status agrees with the point: 3 at l with F >= 0, 4 at u with F <= 0,
// 1 with F = 0.
void expect_statuses_fit(const Host &h, const Outcome &r, double tol) {
  const std::vector<double> f = h.F(r.z);
  for (int i = 0; i < h.n; ++i) {
    SCOPED_TRACE("variable " + std::to_string(i + 1));
    switch (r.status[i]) {
      case 3:
        EXPECT_EQ(r.z[i], h.l[i]);
        EXPECT_GE(f[i], -tol);
        break;
      case 4:
        EXPECT_EQ(r.z[i], h.u[i]);
        EXPECT_LE(f[i], tol);
        break;
      case 1:
        EXPECT_NEAR(f[i], 0.0, tol);
        break;
      default: ADD_FAILURE() << "status " << r.status[i];
    }
  }
}

struct BoxCase {
  const char *name;
  int bound_mode;  // a kind for every variable, or -1 for a mix
};
const BoxCase kBoxCases[] = {
    {"nonnegative", 0}, {"finite box", 1}, {"upper only", 2},
    {"free", 3},        {"shifted lower", 4}, {"mixed", -1},
};

class LemkeRuleTest : public LemkeTest, public ::testing::WithParamInterface<int> {};

TEST_P(LemkeRuleTest, BoxLcpsMatchEnumeration) {
  set_rule(GetParam());
  Dyadic g{2024u};
  for (const auto &c : kBoxCases)
    for (int n = 1; n <= 5; ++n)
      for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n) + " trial " +
                     std::to_string(trial));
        Host h;
        random_box_lcp(h, g, n, c.bound_mode);
        const auto reference = lcp_test::brute_force(h);
        ASSERT_EQ(reference.size(), 1u);
        const Outcome r = solve(h);
        ASSERT_EQ(r.code, 1);
        EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-8);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(r.z[i], reference[0][i], 1e-7);
        expect_statuses_fit(h, r, 1e-8);
        // t enters first, and each status the start did not have needs a
        // pivot that brings its column in
        const std::vector<int> start = slack_statuses(h);
        int changed = 0;
        for (int i = 0; i < n; ++i) changed += r.status[i] != start[i];
        EXPECT_GE(r.info.major_iterations, changed + 1);
        EXPECT_LE(r.info.major_iterations, 10 * n);
        EXPECT_EQ(r.info.lemke_statuses_used, 0);
      }
}

// From the solution and its statuses the start is the answer: one pivot
// takes t out. From the point or an advanced start the answer is the same.
TEST_P(LemkeRuleTest, StartsFromGivenStatusesAndPoints) {
  set_rule(GetParam());
  Dyadic g{77u};
  for (int n = 1; n <= 5; ++n)
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE("n=" + std::to_string(n) + " trial " + std::to_string(trial));
      Host h;
      random_box_lcp(h, g, n, -1);
      const std::vector<double> z = lcp_test::brute_force(h).at(0);
      const std::vector<double> f = h.F(z);
      h.with_basis = true;
      h.statuses.assign(n, 1);
      for (int i = 0; i < n; ++i) {
        if (z[i] == h.l[i]) h.statuses[i] = 3;
        if (z[i] == h.u[i]) h.statuses[i] = 4;
      }
      h.x = z;
      Outcome r = solve(h, {1, 1});
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.info.major_iterations, 1);
      EXPECT_EQ(r.info.lemke_statuses_used, 1);
      EXPECT_EQ(r.info.lemke_given_factored, 1);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(r.z[i], z[i], 1e-9);
      EXPECT_EQ(r.status, h.statuses);

      // a point inside the box with the statuses as an advanced start, and
      // the basis built from that point
      for (int i = 0; i < n; ++i) {
        const double lo = h.l[i] > -kInf ? h.l[i] : -3.0, hi = h.u[i] < kInf ? h.u[i] : 3.0;
        h.x[i] = lo + (hi - lo) * 0.25 * (1 + g.next(3));
      }
      for (Start start : {Start{1, 0}, Start{0, 1}}) {
        SCOPED_TRACE("use_start " + std::to_string(start.use_start));
        r = solve(h, start);
        EXPECT_EQ(r.code, 1);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(r.z[i], z[i], 1e-7);
        expect_statuses_fit(h, r, 1e-8);
        EXPECT_EQ(r.info.lemke_statuses_used, start.given_basis);
      }
    }
}

// ---- Murty's triangular problem ----------------------------------------------

// M lower triangular with 1 on the diagonal and 2 below; q_i = -(2^n + ...
// + 2^(n-i+1)), or q = -e.
void murty(Host &h, int n, bool minus_ones) {
  std::vector<std::vector<double>> M(n, std::vector<double>(n, 0.0));
  std::vector<double> q(n);
  for (int i = 0; i < n; ++i) {
    M[i][i] = 1.0;
    for (int j = 0; j < i; ++j) M[i][j] = 2.0;
    double s = 0.0;
    for (int k = n - i; k <= n; ++k) s += std::ldexp(1.0, k);
    q[i] = minus_ones ? -1.0 : -s;
  }
  h.set_dense(M, q);
}

TEST_P(LemkeRuleTest, MurtyTakesTwoToTheNPivots) {
  set_rule(GetParam());
  unlimited_pivots();
  for (int n = 1; n <= kMurtyMaxN; ++n) {
    SCOPED_TRACE("n=" + std::to_string(n));
    Host h;
    murty(h, n, false);
    const Outcome r = solve(h);
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.info.major_iterations, 1 << n);
    std::vector<double> expected(n, 0.0);
    expected[0] = std::ldexp(1.0, n);
    EXPECT_EQ(r.z, expected);
    std::vector<int> status(n, 3);
    status[0] = 1;
    EXPECT_EQ(r.status, status);
  }
}

// q = -e: every row ties in the first ratio test; the first row wins and
// the next pivot solves.
TEST_P(LemkeRuleTest, MurtyWithMinusOnesTiesEveryRow) {
  set_rule(GetParam());
  for (int n = 1; n <= kMurtyMaxN; ++n) {
    SCOPED_TRACE("n=" + std::to_string(n));
    Host h;
    murty(h, n, true);
    const Outcome r = solve(h);
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.info.major_iterations, 2);
    std::vector<double> expected(n, 0.0);
    expected[0] = 1.0;
    EXPECT_EQ(r.z, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, LemkeRuleTest, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(kRuleNames[info.param]);
                         });

// ---- accuracy of the basic values -----------------------------------------------

// The obstacle problem as an LCP: a membrane over a wavy obstacle under a
// downward load, the 5-point Laplacian (4, -1) on an N x N grid, z >= 0 the
// height above the obstacle. Degenerate and nearly tied ratios abound.
void obstacle(Host &h, int N) {
  const int n = N * N;
  const double step = 1.0 / (N + 1), pi = 3.14159265358979323846;
  std::vector<double> psi(n);
  for (int gi = 0; gi < N; ++gi)
    for (int gj = 0; gj < N; ++gj)
      psi[gi * N + gj] =
          -0.2 + 0.02 * std::sin(3 * pi * (gj + 1) * step) * std::sin(3 * pi * (gi + 1) * step);
  h.n = n;
  h.col_start.assign(n, 0);
  h.col_len.assign(n, 0);
  h.row.clear();
  h.value.clear();
  h.q.assign(n, 0.0);  // M psi, then the load
  for (int k = 0; k < n; ++k) {
    const int gi = k / N, gj = k % N;
    h.col_start[k] = static_cast<int>(h.row.size()) + 1;
    auto add = [&](int i, double v) {
      h.row.push_back(i + 1);
      h.value.push_back(v);
      h.q[i] += v * psi[k];
    };
    if (gi > 0) add(k - N, -1.0);
    if (gj > 0) add(k - 1, -1.0);
    add(k, 4.0);
    if (gj < N - 1) add(k + 1, -1.0);
    if (gi < N - 1) add(k + N, -1.0);
    h.col_len[k] = static_cast<int>(h.row.size()) + 1 - h.col_start[k];
  }
  for (double &v : h.q) v += step * step * 15.0;
  h.l.assign(n, 0.0);
  h.u.assign(n, kInf);
  h.x.assign(n, 0.0);
}

// Refactorising at every replacement recomputes and checks the basic values
// after every pivot; a degenerate basic variable then reads as a rounding
// error below its bound, which even the exact rule (delta 0) must accept.
TEST_P(LemkeRuleTest, RecomputedValuesAllowForRounding) {
  set_rule(GetParam());
  common_options[kCommon_factorization_update_limit].ivalue = 0;
  Host h;
  obstacle(h, 23);
  const Outcome r = solve(h);
  EXPECT_EQ(r.code, 1);
  EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-13);
  EXPECT_FALSE(contains(sink.status(), "Reset could not be performed.\n"));
}

// Largest entry of -(A y + q) - B y_basic in the workspace: how far the
// pivoting's point lies off the system it moves on.
double point_residual() {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  lemke_residual(ws, ws->r, ws->y, 4 * n + 1);
  std::vector<double> r(ws->r->array, ws->r->array + n);
  const SparseMatrix *A = ws->A;
  for (int i = 0; i < n; ++i) {
    const int j = ws->basics->array[i] - 1;
    for (int k = A->col->array[j] - 1; k < A->col->array[j] - 1 + A->len->array[j]; ++k)
      r[A->row->array[k] - 1] -= A->data->array[k] * ws->y_basic->array[i];
  }
  double worst = 0.0;
  for (double v : r) worst = std::fmax(worst, std::fabs(v));
  return worst;
}

// Ratios tied to within 1e-7: the relaxed ratio tests let a basic variable
// pass its bound, and it may leave from there with no step. Stopped after
// every pivot in turn, the point still solves A y + q = 0.
TEST_P(LemkeRuleTest, PivotsKeepThePointOnTheSystem) {
  set_rule(GetParam());
  lemke_options[kLemke_lemke_return_best_point].bvalue = 0;  // keep the last point
  const double e = 1e-7;
  const std::vector<std::vector<std::vector<double>>> Ms = {
      {{2, 0, 0}, {-1.5, 3.5, 0}, {0, 0, 1}}, {{3, 0, 0}, {0, 2.5, 1.5}, {0, 1.5, 2.5}}};
  const std::vector<std::vector<double>> qs = {{-1.0, -1.0 + 3 * e, -1.0},
                                               {-1.0 + 3 * e, -1.0, -1.0 - e}};
  for (size_t c = 0; c < Ms.size(); ++c)
    for (int limit = 1;; ++limit) {
      SCOPED_TRACE("case " + std::to_string(c) + ", pivots " + std::to_string(limit));
      lemke_options[kLemke_lemke_maximum_iteration_limit].ivalue = limit;
      Lemke_Create(3, 9);
      Host h;
      h.set_dense(Ms[c], qs[c]);
      const Outcome r = solve(h);
      EXPECT_LE(point_residual(), 1e-15);
      Lemke_Destroy();
      if (r.code != 7) {
        EXPECT_EQ(r.code, 1);
        EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-15);
        break;
      }
    }
}

// Solutions where t leaves near a tie or from a tiny value. A pivot that
// carries t below zero goes past the solution, and t left at a value off
// zero leaves the point solving q + t (covering column) instead of q: with
// q of size 1e-12 the minimum step alone did that by a factor of 50.
struct TZeroCase {
  const char *name;
  std::vector<std::vector<double>> M;
  std::vector<double> q, z;
  int pivots;
};
const double kTieGap = 2e-9;  // below half of every rule's relaxation
const TZeroCase kTZeroCases[] = {
    // z1 brings t and w2 to zero together, w2 2e-9 later with twice the pivot
    {"t ties with a larger pivot", {{1, 0}, {-1, 1}}, {-1, 1 + 2 * kTieGap}, {1, 0}, 2},
    {"one variable, q = -1e-12", {{1}}, {-1e-12}, {1e-12}, 2},
    {"two variables, q of size 1e-12", {{2, -1}, {-1, 2}}, {-1e-12, -2e-12},
     {4.0 / 3.0 * 1e-12, 5.0 / 3.0 * 1e-12}, 3},
};

TEST_P(LemkeRuleTest, SolvedPointsHaveTAtZero) {
  set_rule(GetParam());
  for (const auto &c : kTZeroCases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.set_dense(c.M, c.q);
    const Outcome r = solve(h);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.info.major_iterations, c.pivots);
    ASSERT_EQ(r.z.size(), c.z.size());
    for (size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(r.z[i], c.z[i], 1e-15 * std::fabs(c.z[i]));
    double scale = 0.0;
    for (double v : c.q) scale = std::fmax(scale, std::fabs(v));
    EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-15 * scale);
  }
}

// The solution is checked as the finish reports it, the nonbasic slacks at
// zero: here a basic slack then lies 6e-7 below zero, beyond the expand
// rule's relaxation (5e-7), and the call ends as a failed reset, not solved.
TEST_F(LemkeTest, SolutionBeyondTheRelaxationIsAFailedReset) {
  const lcp_test::DenseLCP p = lcp_test::beyond_relaxation();
  Host h;
  h.set_dense(p.M, p.q);
  const Outcome r = solve(h);
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(r.info.major_iterations, 8);  // the pivot that takes t out
  EXPECT_TRUE(contains(sink.status(), "Change: 9.9"));
  EXPECT_TRUE(contains(sink.status(), "Reset could not be performed.\n"));
}

// ---- degenerate starts ---------------------------------------------------------

struct DegenerateCase {
  const char *name;
  std::function<void(Host &)> pose;
  Start start;
  int rank_passes;
  std::vector<double> z;  // empty: any solution
  int statuses_used, given_factored;
  std::vector<std::string> warnings;
  const char *first_leaving;  // in the first log line, or null
};

const DegenerateCase kDegenerateCases[] = {
    {"given basis repaired by an identity artificial",
     [](Host &h) {
       h.set_dense({{1, 1}, {1, 1}}, {-4, -4});
       h.u = {10, 10};
       h.x = {1, 2};
       h.with_basis = true;
       h.statuses = {1, 1};
     },
     {1, 1}, 10, {}, 1, 0,
     {"Lemke: GivenBasis not factored.\n", "Slack change            : 0\n",
      "Artificial identity cols: 1\n", "Total Artificials       : 1\n"},
     nullptr},
    {"slack basis repaired, its artificial leaving",
     [](Host &h) {
       h.set_dense({{0, 1}, {-1, 0}}, {-1, 2});
       h.l = {-kInf, 0};
     },
     {0, 0}, 10, {2, 1}, 0, 0, {"Total Artificials       : 1\n"}, "a[    "},
    {"all-slack fallback, the free variable's artificial leaving",
     [](Host &h) {
       h.set_dense({{0, 1}, {-1, 0}}, {-1, 2});
       h.l = {-kInf, 0};
     },
     {0, 0}, 0, {2, 1}, 0, 0,
     {"Lemke: Basis: fixed basis not invertible.  Generating all slack basis.\n"}, "a[    1]"},
    {"advanced start keeping an artificial",
     [](Host &h) {
       h.set_dense({{2, 1}, {1, 2}}, {-3, -3});
       h.u = {10, 10};
       h.x = {5, 0};
       h.with_basis = true;
       h.statuses = {2, 3};
     },
     {1, 0}, 10, {1, 1}, 0, 1, {"Artificials: 1\n", "Advanced Lemke Start.\n"}, "a[    1]"},
    {"advanced start keeping an artificial whose z has 0 outside its bounds",
     [](Host &h) {
       h.set_dense({{2, 1}, {1, 2}}, {-3, -3});
       h.l = {2, 0};
       h.u = {10, 10};
       h.x = {5, 0};
       h.with_basis = true;
       h.statuses = {2, 3};
     },
     {1, 0}, 10, {2, 0.5}, 0, 1, {"Artificials: 1\n", "Advanced Lemke Start.\n"}, nullptr},
    {"given basis with a dependent column repaired",
     [](Host &h) {
       h.set_dense({{1, 2}, {-2, 0}}, {-1, 1});
       h.u = {10, 10};
       h.x = {5, 5};
       h.with_basis = true;
       h.statuses = {2, 1};
     },
     {1, 1}, 10, {0.5, 0.25}, 1, 0,
     {"Lemke: GivenBasis not factored.\n", "Total Artificials       : 1\n"},
     nullptr},
};

TEST_F(LemkeTest, DegenerateStartsAreRepairedOrReplaced) {
  common_options[kCommon_output_minor_iterations_frequency].ivalue = 1;
  for (int rule = 0; rule < 4; ++rule)
    for (const auto &c : kDegenerateCases) {
      SCOPED_TRACE(std::string(kRuleNames[rule]) + ": " + c.name);
      set_rule(rule);
      lemke_options[kLemke_lemke_rank_deficiency_iterations].ivalue = c.rank_passes;
      sink.clear();
      Host h;
      c.pose(h);
      const Outcome r = solve(h, c.start, OUTPUT_LOG | OUTPUT_STATUS);
      EXPECT_EQ(r.code, 1);
      EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-9);
      for (size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(r.z[i], c.z[i], 1e-9);
      EXPECT_EQ(r.info.lemke_statuses_used, c.statuses_used);
      EXPECT_EQ(r.info.lemke_given_factored, c.given_factored);
      for (const auto &w : c.warnings) EXPECT_TRUE(contains(sink.status(), w)) << w;
      if (c.first_leaving != nullptr) {
        const std::string log = sink.log();
        const size_t line = log.find("\n    1 ");
        ASSERT_NE(line, std::string::npos);
        EXPECT_TRUE(contains(log.substr(line + 1, log.find('\n', line + 1) - line), c.first_leaving));
      }
    }
}

// With fixed factor storage too small for the given basis and the basis
// from the point, both count as failed (no repair reads a pairing), the
// slack basis serves, and the first refactorisation after a replacement
// that runs out of storage ends the call as a failed update.
TEST_F(LemkeTest, StorageExhaustionIsNeitherRepairedNorSuccess) {
  const int n = 10;
  common_options[kCommon_factorization_elbowroom].value = 0.0;
  common_options[kCommon_factorization_vectorroom].value = 1.0;
  common_options[kCommon_factorization_update_limit].ivalue = 1;  // every replacement refactorises
  Lemke_Create(n, n * n);  // the pool's basis: room for M's 100 entries, no fill
  Basis_SetFixedNNZ(CommonWorkspace_Basis(), 1);
  std::vector<std::vector<double>> M(n, std::vector<double>(n, 1.0));
  std::vector<double> q(n);
  for (int i = 0; i < n; ++i) {
    M[i][i] = 11.0;
    q[i] = -(i + 1.0);
  }
  Host h;
  h.set_dense(M, q);
  h.u.assign(n, 10.0);
  h.x.assign(n, 5.0);
  h.with_basis = true;
  h.statuses.assign(n, 1);
  const Outcome r = solve(h, {1, 1}, OUTPUT_LOG | OUTPUT_STATUS);
  Lemke_Destroy();
  EXPECT_EQ(r.code, 4);
  EXPECT_GT(r.info.major_iterations, 1);  // the basis outgrows the block part way
  EXPECT_EQ(r.info.lemke_statuses_used, 0);
  for (const char *w : {"Lemke: GivenBasis not factored.\n",
                        "Lemke: Basis: given basis not invertible.  Generating basis.\n",
                        "Constructed basis not invertible.\n",
                        "Lemke: Basis: basis not invertible.  Generating slack basis.\n"})
    EXPECT_TRUE(contains(sink.status(), w)) << w;
  EXPECT_FALSE(contains(sink.status(), "singularities"));
  EXPECT_FALSE(contains(sink.status(), "Slack change"));
  EXPECT_TRUE(contains(sink.log(), "Tried to increase factorization size.\n"));
}

// ---- limits, cycles, best point ----------------------------------------------

// t falls to 2/3 at pivot 3 and rises to 2.75 at pivot 4; the fifth solves.
void rising_t(Host &h) { h.set_dense({{2, 1, 3}, {-2, 1, 4}, {1, 3, 4}}, {-6, 0, -5}); }

struct LimitCase {
  const char *name;
  int limit;
  bool best_point;
  int code, pivots;
  std::vector<double> z;
};
const LimitCase kLimitCases[] = {
    {"no limit", 10000, true, 1, 5, {}},
    // t leaves on the last pivot allowed: solved, not the limit
    {"limit on the solving pivot", 5, true, 1, 5, {}},
    {"limit, best point", 4, true, 7, 4, {5.0 / 3.0, 0.0, 2.0 / 3.0}},
    {"limit, last point", 4, false, 7, 4, {1.5, 0.25, 0.0}},
};

TEST_F(LemkeTest, PivotLimitReturnsTheBestOrTheLastPoint) {
  for (int rule = 0; rule < 4; ++rule)
    for (const auto &c : kLimitCases) {
      SCOPED_TRACE(std::string(kRuleNames[rule]) + ": " + c.name);
      set_rule(rule);
      lemke_options[kLemke_lemke_maximum_iteration_limit].ivalue = c.limit;
      lemke_options[kLemke_lemke_return_best_point].bvalue = c.best_point;
      sink.clear();
      Host h;
      rising_t(h);
      const Outcome r = solve(h);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.info.major_iterations, c.pivots);
      if (c.code == 1) {
        EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-9);
      }
      for (size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(r.z[i], c.z[i], 1e-9);
      EXPECT_EQ(contains(sink.status(), "Minor iteration limit ("), c.code == 7);
      if (c.code == 7) {
        EXPECT_TRUE(contains(sink.status(), "Minor iteration limit (" + std::to_string(c.limit) +
                                                ") exceeded.\n"));
      }
    }
}

// After a start from statuses the limit is minor_iteration_limit.
TEST_F(LemkeTest, PivotLimitAfterAStartFromStatuses) {
  common_options[kCommon_minor_iteration_limit].ivalue = 5;
  Host h;
  murty(h, 8, false);
  h.with_basis = true;
  h.statuses.assign(8, 3);
  const Outcome r = solve(h, {1, 1});
  EXPECT_EQ(r.code, 7);
  EXPECT_EQ(r.info.major_iterations, 5);
  EXPECT_TRUE(contains(sink.status(), "Minor iteration limit (5) exceeded.\n"));
}

struct CycleCase {
  const char *name;
  std::vector<std::vector<double>> M;
  std::vector<double> q, x;
  std::vector<int> statuses;
  int cycle_limit, code, pivots;
};
const CycleCase kCycleCases[] = {
    // the watch fires on the pivot that takes t out: that is a solution
    {"watch meets the solving pivot", {{0, 1}, {3, -1}}, {2, 1}, {1, 0}, {3, 2}, 0, 1, 3},
    {"cycle", {{1, 3}, {1, 1}}, {-1, 2}, {0, 1}, {1, 3}, 0, 5, 3},
    {"same problem, default watch", {{1, 3}, {1, 1}}, {-1, 2}, {0, 1}, {1, 3}, 4, 1, 6},
};

TEST_F(LemkeTest, CycleWatchAfterAStartFromStatuses) {
  set_rule(kPivotType_textbook);
  for (const auto &c : kCycleCases) {
    SCOPED_TRACE(c.name);
    lemke_options[kLemke_lemke_cycle_limit].ivalue = c.cycle_limit;
    sink.clear();
    Host h;
    h.set_dense(c.M, c.q);
    h.u = {1, 1};
    h.x = c.x;
    h.with_basis = true;
    h.statuses = c.statuses;
    const Outcome r = solve(h, {1, 1});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.info.major_iterations, c.pivots);
    EXPECT_EQ(contains(sink.status(), "Cycle: Detected.\n"), c.code == 5);
    if (c.code == 1) {
      EXPECT_LE(lcp_test::complementarity_error(h, r.z), 1e-12);
    }
  }
}

// ---- log, print, state ---------------------------------------------------------

TEST_F(LemkeTest, MinorLogLinesAndBanner) {
  common_options[kCommon_factorization_update_limit].ivalue = 0;  // every update refactorises
  common_options[kCommon_output_minor_iterations_frequency].ivalue = 0;  // taken as 1
  const std::string banner =
      "\nMinor Iteration Log\n"
      "minor      t          z     w     v   art ckpts  enter    leave\n";
  const std::string line1 = "    1 -1.0000e+00     0     0     0     0     1 t[    0] w[    1]\n";
  const std::string line2 = "    2 -0.0000e+00     1     0     0     0     2 z[    1] t[    0]\n";
  Host h;
  h.set_dense({{1}}, {-1});
  Outcome r = solve(h, {}, 7);
  EXPECT_EQ(sink.log(), banner + line1 + line2);
  EXPECT_EQ(r.info.generated_output, OUTPUT_LOG | OUTPUT_STATUS);
  // the banner comes again with the next call; without minor output only the
  // status channel gets it
  common_options[kCommon_output_minor_iterations].bvalue = 0;
  common_options[kCommon_output_minor_iterations_frequency].ivalue = 2;
  sink.clear();
  r = solve(h, {}, 7);
  EXPECT_EQ(sink.log(), "");
  EXPECT_TRUE(contains(sink.status(), banner + line2));
  EXPECT_FALSE(contains(sink.status(), line1));
  EXPECT_EQ(r.info.generated_output, OUTPUT_STATUS);
  sink.clear();
  r = solve(h, {}, 0);
  EXPECT_EQ(r.info.generated_output, 0);
  EXPECT_FALSE(contains(sink.status(), "Minor Iteration Log"));
}

TEST_F(LemkeTest, LinearModelPrint) {
  lemke_options[kLemke_output_linear_model].bvalue = 1;
  Host h;
  h.set_dense({{2}}, {-1});
  h.u = {3};
  Outcome r = solve(h, {}, OUTPUT_LOG);
  EXPECT_EQ(r.info.generated_output & OUTPUT_LOG, OUTPUT_LOG);
  const std::string log = sink.log();
  EXPECT_EQ(log.rfind("Pivotal method called: LCP follows.\nDimension: 1\nt:  1.0000e+00\nq:\n", 0),
            0u);
  EXPECT_TRUE(contains(log, "M (row, col, val):\n"));
  EXPECT_TRUE(contains(log, "z[    1] =  0.00000e+00   w[    1] =  0.00000e+00   v[    1] = "
                            " 0.00000e+00\n"));
  EXPECT_TRUE(contains(log, "l[    1] =  0.0000000000e+00   u[    1] =  3.0000000000e+00\n"));
  EXPECT_TRUE(contains(log, "\nBasics:\n"));
  sink.clear();
  r = solve(h, {}, OUTPUT_LISTING);  // the print uses log and status only
  EXPECT_FALSE(contains(sink.listing(), "Pivotal method"));
}

TEST_F(LemkeTest, RuleStateIsRewrittenPerCall) {
  Host h;
  h.set_dense({{1}}, {-1});
  lemke_options[kLemke_expand_iteration].ivalue = 99;
  solve(h);  // the first step applies no rule, the second does
  EXPECT_EQ(lemke_options[kLemke_expand_iteration].ivalue, 1);
  EXPECT_DOUBLE_EQ(lemke_options[kLemke_expand_delta_current].value,
                   lemke_options[kLemke_expand_delta_start].value +
                       lemke_options[kLemke_expand_tau].value);
  set_rule(kPivotType_adaptive);
  solve(h);
  EXPECT_EQ(lemke_options[kLemke_adaptive_iteration].ivalue, 1);
  EXPECT_DOUBLE_EQ(lemke_options[kLemke_adaptive_delta_current].value,
                   lemke_options[kLemke_adaptive_delta_high].value +
                       lemke_options[kLemke_adaptive_tau_high].value);
}

// The residual of the start point scales the covering column.
TEST_F(LemkeTest, ResidualScaling) {
  for (int on = 0; on < 2; ++on) {
    SCOPED_TRACE(on ? "scaled" : "not scaled");
    lemke_options[kLemke_lemke_scale_residual].bvalue = on;
    sink.clear();
    Lemke_Create(1, 1);
    Host h;
    h.set_dense({{1}}, {-0.5});
    h.with_basis = true;
    h.statuses = {3};
    const Outcome r = solve(h, {1, 1});
    EXPECT_EQ(lemke_workspace->scaled, on);
    EXPECT_EQ(lemke_workspace->scale, on ? 0.5 : 0.0);
    EXPECT_EQ(lemke_workspace->simple_start, 0);
    Lemke_Destroy();
    EXPECT_EQ(r.code, 1);
    EXPECT_DOUBLE_EQ(r.z[0], 0.5);
    EXPECT_EQ(contains(sink.status(), "Residual scaled (5.000000e-01).\n"), on == 1);
  }
}

// The scaling belongs to the call that made it: a later simple start, with
// the workspace kept between the calls as the solver keeps it, logs its t
// unscaled.
TEST_F(LemkeTest, ScalingDoesNotOutliveItsCall) {
  common_options[kCommon_output_minor_iterations_frequency].ivalue = 1;
  Lemke_Create(1, 1);
  Host scaled;
  scaled.set_dense({{1}}, {-0.5});
  scaled.with_basis = true;
  scaled.statuses = {3};
  solve(scaled, {1, 1});
  ASSERT_EQ(lemke_workspace->scaled, 1);
  sink.clear();
  Host h;
  h.set_dense({{1}}, {-1});
  const Outcome r = solve(h, {}, OUTPUT_LOG);
  EXPECT_EQ(lemke_workspace->scaled, 0);
  Lemke_Destroy();
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(contains(sink.log(), "    1 -1.0000e+00     0     0     0     0     0 t[    0] w[    1]\n"))
      << sink.log();
}

TEST_F(LemkeTest, SlackStartIsSimple) {
  Lemke_Create(3, 3);
  Host h;
  h.set_dense({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, -1});
  h.l = {0, -kInf, -kInf};
  h.u = {kInf, 2, kInf};
  const Outcome r = solve(h);
  EXPECT_EQ(lemke_workspace->simple_start, 1);
  Lemke_Destroy();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.z, (std::vector<double>{0, -1, 1}));
  EXPECT_EQ(r.status, (std::vector<int>{3, 1, 1}));
}

TEST_F(LemkeTest, MWithoutEntriesAndFixedVariables) {
  Host h;
  h.set_dense({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, -1, 0});
  h.u = {kInf, 5, 7};
  h.l = {0, 0, 7};  // the third is fixed
  const Outcome r = solve(h);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.z, (std::vector<double>{0, 5, 7}));
  EXPECT_EQ(r.status, (std::vector<int>{3, 4, 5}));
}

// A host may store a row of a column twice: the entries add up. Here
// M = [[2, 0], [1, 3]] with M11 stored as 1 + 1 and M21 as 0.5 + 0.5, so that
// the solution z = (4.5, 0.5) needs both halves under every rule.
TEST_F(LemkeTest, RepeatedRowsOfAColumnAddUp) {
  for (int rule = 0; rule < 4; ++rule) {
    SCOPED_TRACE(kRuleNames[rule]);
    set_rule(rule);
    Host h;
    h.set_sparse(2, {{1, 1, 1.0}, {2, 1, 0.5}, {1, 1, 1.0}, {2, 1, 0.5}, {2, 2, 3.0}}, {-9, -6});
    const Outcome r = solve(h);
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.z.size(), 2u);
    EXPECT_NEAR(r.z[0], 4.5, 1e-12);
    EXPECT_NEAR(r.z[1], 0.5, 1e-12);
  }
}

// The basic value of z is -q / M = 1e316, beyond the doubles: no point of
// the LCP is representable, and the pivot that takes t out must not be
// reported as a solution.
TEST_F(LemkeTest, BasicValueBeyondTheDoublesIsNoSolution) {
  for (int rule = 0; rule < 4; ++rule) {
    SCOPED_TRACE(kRuleNames[rule]);
    set_rule(rule);
    Host h;
    h.set_dense({{1e-9}}, {-1e307});
    h.l = {-kInf};
    const Outcome r = solve(h);
    EXPECT_EQ(r.code, 6);
  }
}

TEST_F(LemkeTest, WorkspaceLifecycle) {
  Lemke_Create(3, 5);
  ASSERT_NE(lemke_workspace, nullptr);
  EXPECT_NE(commonWorkspace, nullptr);
  Lemke_Create(5, 2);
  EXPECT_EQ(lemke_workspace->max_n, 5);
  EXPECT_EQ(lemke_workspace->max_nnz, 5);
  EXPECT_GE(SparseMatrix_GetMaxCols(lemke_workspace->A), 21);
  EXPECT_GE(SparseMatrix_GetMaxNNZ(lemke_workspace->A), 25);
  Lemke_Reference();
  EXPECT_EQ(lemke_workspace->ref_count, 3);
  Lemke_Size(2, 9);
  EXPECT_EQ(lemke_workspace->max_n, 5);
  EXPECT_EQ(lemke_workspace->max_nnz, 9);
  Lemke_Destroy();
  Lemke_Destroy();
  EXPECT_NE(lemke_workspace, nullptr);
  Lemke_Destroy();
}

TEST_F(LemkeTest, ErrorsEndTheProcess) {
  struct Case {
    const char *name;
    std::function<void()> run;
    const char *sentence;
  };
  const Case cases[] = {
      {"null problem", [] { SolveInfo info{}; Lemke_Solve(nullptr, &info); },
       "Lemke: Solve: tried to solve a NULL problem.\n"},
      {"null info", [] { Lemke_Solve(LCP_Create(1, 1), nullptr); },
       "Lemke: Solve: tried to solve a NULL problem.\n"},
      {"pivot rule", [] {
         static Host h;
         h.set_dense({{1}}, {-1});
         set_rule(4);
         solve(h);
       },
       "Lemke: Solve: Invalid pivot rule selected.\n"},
      {"NaN in q", [] {
         static Host h;
         h.set_dense({{1, 0}, {0, 1}}, {-1, std::nan("")});
         solve(h);
       },
       "LCP: Start: invalid argument.\n"},
      {"create empty", [] { Lemke_Create(0, 1); }, "Lemke: Create: invalid argument.\n"},
      {"destroy none", [] { Lemke_Destroy(); }, "Lemke: Destroy: null workspace.\n"},
      {"reference none", [] { Lemke_Reference(); }, "Lemke: Reference: null workspace.\n"},
      {"size none", [] { Lemke_Size(1, 1); }, "Lemke: Size: null workspace.\n"},
      {"size empty", [] { Lemke_Create(1, 1); Lemke_Size(1, 0); }, "Lemke: Size: invalid argument.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_SENTENCE(c.run(), c.sentence);
  }
}

}  // namespace
