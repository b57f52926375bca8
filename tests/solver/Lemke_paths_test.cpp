// Paths of the pivotal method that need a particular start: statuses that
// disagree with the point, the basis built from the point, and an
// artificial that leaves, after which the move of t decides the direction
// of the variable it stood for (and both directions are compared when t
// does not move).
#include <string>
#include <vector>

#include "tests/solver/lemke_testing.hpp"

namespace {

using namespace lemke_test;

// One variable with M = (m), F = m z + q, a start point and a status.
struct OneVariable {
  double m, q, l, u, x;
  int status;
};

void pose(Host &h, const OneVariable &v) {
  h.set_dense({{v.m}}, {v.q});
  h.l = {v.l};
  h.u = {v.u};
  h.x = {v.x};
  h.with_basis = true;
  h.statuses = {v.status};
}

// ---- statuses against the point ---------------------------------------------

// The load turns each status into the basic column of its position. The
// start of the LCP has made the statuses agree with the host's point, so a
// status contradicts the point only where the load projects a point
// outside its bounds onto them: it is warned about and read as the one that
// fits. Every point here solves its LCP once projected, so the start is
// kept and one pivot takes t out: the statuses returned show the basis.
struct StatusCase {
  const char *name;
  OneVariable v;
  bool inconsistent;  // warned "Inconsistent Basis."
  bool artificial;    // warned "Artificials: 1"
  double z;
  int status;         // returned
};

const StatusCase kStatusCases[] = {
    {"below the lower bound, status 4: w", {1, 1, 0, kInf, -1, 4}, true, false, 0, 3},
    {"below a finite box, status 4: w", {1, 1, 0, 2, -1, 4}, true, false, 0, 3},
    {"above the upper bound, status 3: v", {1, -3, 0, 2, 3, 3}, true, false, 2, 4},
    {"above the upper bound, status 4: v", {1, -3, -kInf, 2, 3, 4}, false, false, 2, 4},
    {"between, status 2: artificial", {1, -0.5, 0, 1, 0.5, 2}, false, true, 0.5, 1},
    {"lower bound, status 0, F > 0: w", {1, 1, 0, kInf, 0, 0}, false, false, 0, 3},
    {"lower bound, status 0, F = 0: z", {1, 0, 0, kInf, 0, 0}, false, false, 0, 1},
    {"upper bound, status 0, F = 0: z", {1, -2, 0, 2, 2, 0}, false, false, 2, 1},
    {"upper bound, status 0, F < 0: v", {1, -3, 0, 2, 2, 0}, false, false, 2, 4},
};

TEST_F(LemkeTest, StatusesAreReadAgainstThePoint) {
  for (const StatusCase &c : kStatusCases) {
    SCOPED_TRACE(c.name);
    sink.clear();
    Host h;
    pose(h, c.v);
    const Outcome r = solve(h, {1, 1});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.info.major_iterations, 1);
    EXPECT_EQ(r.info.lemke_statuses_used, 1);
    EXPECT_EQ(r.info.lemke_given_factored, 1);
    EXPECT_EQ(r.status, std::vector<int>{c.status});
    EXPECT_EQ(r.z, std::vector<double>{c.z});
    EXPECT_EQ(contains(sink.status(), "Inconsistent Basis.\n"), c.inconsistent);
    EXPECT_EQ(contains(sink.status(), "Artificials: 1\n"), c.artificial);
  }
}

// ---- the basis built from the point -------------------------------------------

// With only the point to go by, z is basic inside its bounds; at a bound
// its slack is basic when F pushes against the bound, else z. Here the
// point solves the LCP: one pivot, and the statuses show the basis.
TEST_F(LemkeTest, BasisFromThePoint) {
  // x = (0, 2, 0.5, 0, 1): at l with F = 1, at u with F = -1, between,
  // at l with F = 0, at u with F = 0.
  Host h;
  h.set_dense({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
               {0, 0, 0, 0, 1}},
              {1, -3, -0.5, 0, -1});
  h.l = {0, 0, 0, 0, 0};
  h.u = {kInf, 2, 1, kInf, 1};
  h.x = {0, 2, 0.5, 0, 1};
  const Outcome r = solve(h, {0, 1});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.info.major_iterations, 1);
  EXPECT_EQ(r.info.lemke_statuses_used, 1);
  EXPECT_EQ(r.info.lemke_given_factored, 0);
  EXPECT_EQ(r.status, (std::vector<int>{3, 4, 1, 1, 1}));
  EXPECT_EQ(r.z, h.x);
  EXPECT_EQ(sink.status(), "");  // built without a repair or a warning
}

// Given statuses that do not factor and may not be repaired fall back to
// the basis from the point, not to the slack basis.
TEST_F(LemkeTest, UnfactoredStatusesFallBackToTheBasisFromThePoint) {
  lemke_options[zarn::kLemke_lemke_rank_deficiency_iterations].ivalue = 0;
  Host h;
  h.set_dense({{1, 1}, {1, 1}}, {0, -1});  // z = (0, 1) with w1 = 1 solves it
  h.x = {0, 1};
  h.with_basis = true;
  h.statuses = {1, 1};  // both z: M is singular
  const Outcome r = solve(h, {1, 1});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.info.major_iterations, 1);
  EXPECT_EQ(r.info.lemke_statuses_used, 1);
  EXPECT_EQ(r.info.lemke_given_factored, 0);
  EXPECT_EQ(r.status, (std::vector<int>{3, 1}));
  EXPECT_TRUE(contains(sink.status(), "Lemke: GivenBasis not factored.\n"));
  EXPECT_TRUE(contains(sink.status(),
                       "Lemke: Basis: given basis not invertible.  Generating basis.\n"));
  EXPECT_FALSE(contains(sink.status(), "Constructed basis not invertible.\n"));
}

// ---- after an artificial leaves ---------------------------------------------------

// The artificial basic at the start leaves at once; the variable it stood
// for enters in the direction in which t falls, and t then leaves where F
// is zero. With M = 0 t does not move: both directions are tried and the
// one that finds a leaving variable wins, the longer step when both do
// (then the last pivots decide between a solution and a ray).
struct DirectionCase {
  const char *name;
  OneVariable v;
  bool best_point;
  int code, pivots;
  double z;
  int status;
};

const DirectionCase kDirectionCases[] = {
    {"t falls as z falls", {1, -1, 0, 2, 1.5, 2}, true, 1, 2, 1.0, 1},
    {"t falls as z rises", {1, -1, 0, 2, 0.5, 2}, true, 1, 2, 1.0, 1},
    {"tie: the longer step is up", {0, -1, 0, 1, 0.25, 2}, true, 1, 3, 1.0, 4},
    {"tie: the longer step is down", {0, -1, 0, 1, 0.75, 2}, false, 3, 3, 0.0, 3},
    {"tie: only up finds a bound", {0, -1, -kInf, 1, 0.75, 2}, true, 1, 3, 1.0, 4},
    {"tie: only down finds a bound", {0, 1, 0, kInf, 0.25, 2}, true, 1, 3, 0.0, 3},
    {"tie: neither finds a bound", {0, -1, -kInf, kInf, 0.25, 2}, false, 3, 2, 0.75, 1},
};

TEST_F(LemkeTest, DirectionAfterAnArtificialLeaves) {
  common_options[zarn::kCommon_output_minor_iterations_frequency].ivalue = 1;
  for (int rule = 0; rule < 4; ++rule)
    for (const DirectionCase &c : kDirectionCases) {
      SCOPED_TRACE(std::string(kRuleNames[rule]) + ": " + c.name);
      set_rule(rule);
      lemke_options[zarn::kLemke_lemke_return_best_point].bvalue = c.best_point;
      sink.clear();
      Host h;
      pose(h, c.v);
      const Outcome r = solve(h, {1, 1}, OUTPUT_LOG);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.info.major_iterations, c.pivots);
      ASSERT_EQ(r.z.size(), 1u);
      EXPECT_NEAR(r.z[0], c.z, 1e-9);
      EXPECT_EQ(r.status, std::vector<int>{c.status});
      // the artificial leaves first, then its z enters
      EXPECT_TRUE(contains(sink.log(), "t[    0] a[    1]\n")) << sink.log();
      EXPECT_TRUE(contains(sink.log(), "    2 ")) << sink.log();
      EXPECT_FALSE(contains(sink.status(), "decrease t fails"));
    }
}

// Two artificials at the start, bounded below only; the first leaves and
// z1 enters without moving t (M11 = 0). In one direction the second
// artificial leaves after a tiny step (up when M21 > 0, down when M21 < 0),
// in the other z1 goes the whole way to its own bound: the artificial's way
// wins over the longer step, and z2 then takes t out. (The rules with a
// minimum step; under the exact ones t can reach 0 on a tie it loses, and
// the call goes on to a ray.)
TEST_F(LemkeTest, ArtificialLeavingWinsATie) {
  struct Case {
    const char *name;
    double m21, q2;
    std::vector<double> z;
  } cases[] = {{"up", 1, -2, {2, 0}}, {"down", -1, 0, {0, 0}}};
  common_options[zarn::kCommon_output_minor_iterations_frequency].ivalue = 1;
  lemke_options[zarn::kLemke_lemke_artificial_maximum].value = kInf;
  for (int rule : {zarn::kPivotType_expand, zarn::kPivotType_adaptive})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(kRuleNames[rule]) + ": " + c.name);
      set_rule(rule);
      sink.clear();
      Host h;
      h.set_dense({{0, 1}, {c.m21, 0}}, {0, c.q2});
      h.u = {2, 2};
      h.x = {1, 1};
      h.with_basis = true;
      h.statuses = {2, 2};
      const Outcome r = solve(h, {1, 1}, OUTPUT_LOG);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.info.major_iterations, 3);
      EXPECT_EQ(r.z, c.z);
      EXPECT_EQ(r.status, (std::vector<int>{1, 1}));
      EXPECT_TRUE(contains(sink.log(), " z[    1] a[    2]\n")) << sink.log();
    }
}

}  // namespace
