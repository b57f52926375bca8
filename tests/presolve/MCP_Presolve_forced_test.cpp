// Row activity bounds, forced and redundant rows: the activity vectors of
// a row, then the sweeps of forced and redundant rows on the optimality
// systems of small programs whose variables' rows carry a diagonal, so
// that only the multipliers' rows are constraint rows.
#include <array>
#include <cmath>
#include <limits>

#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

const double I = kInf;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class PresolveForcedTest : public zarn_test::ZarnTest {};

// The optimality system of lp with the multipliers' bounds overridden
// where mult_l / mult_u are given (a box row), and x0 the variables'
// starting point (multipliers at 0).
Host posed_host(const LP &lp, const Vec &mult_l = {}, const Vec &mult_u = {},
                const Vec &y0 = {}) {
  Host h = kkt(lp, 1.0);
  const size_t m = lp.b.size();
  for (size_t i = 0; i < mult_l.size(); ++i) h.l[i] = mult_l[i];
  for (size_t i = 0; i < mult_u.size(); ++i) h.u[i] = mult_u[i];
  for (size_t j = 0; j < y0.size(); ++j) h.x0[m + j] = y0[j];
  return h;
}

struct BoundsCase {
  const char *name;
  LP lp;
  Vec y0;
  double lo, hi, rhs;
  int loinf, hiinf;   // row-index positions are 1 and 2 for the row's two entries
  const char *warning;  // expected on the status channel, or ""
};

const BoundsCase kBounds[] = {
    {"one infinite contribution below",
     {{{1, -1}}, {0}, "=", {0, 0}, {0, 0}, {1, I}}, {}, 0, 1, 0, 2, 0, ""},
    {"two infinite contributions below",
     {{{1, 1}}, {0}, "=", {0, 0}, {-I, -I}, {1, 1}}, {}, 0, 2, 0, -1, 0, ""},
    {"the right-hand side does not depend on the point",
     {{{1, 2}}, {3}, "L", {0, 0}, {0, 0}, {1, 5}}, {0.5, 2}, 0, 11, 3, 0, 0, ""},
    {"a fixed column's term goes into the right-hand side",
     {{{1, 2}}, {3}, "L", {0, 0}, {0, 2}, {1, 2}}, {0.5, 2}, 0, 1, -1, 0, 0, ""},
    {"entries of 1e-10 do not count",
     {{{1, 1e-10}}, {3}, "L", {0, 0}, {0, -I}, {1, I}}, {}, 0, 1, 3, 0, 0, ""},
    {"finite upper contributions beyond infinity",
     {{{10, 10}}, {0}, "L", {0, 0}, {0, 0}, {1e19, 1e19}}, {}, 0, I, 0, 0, -1,
     "Bad calculation of function upper bound.\n"},
    {"finite lower contributions beyond infinity",
     {{{10, 10}}, {0}, "G", {0, 0}, {-1e19, -1e19}, {0, 0}}, {}, -I, 0, 0, -1, 0,
     "Bad calculation of function lower bound.\n"},
};

TEST_F(PresolveForcedTest, ActivityBoundsOfARow) {
  for (const auto &c : kBounds) {
    SCOPED_TRACE(c.name);
    Posed p(posed_host(c.lp, {}, {}, c.y0));
    ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 1);
    sink.clear();
    const zarn::RowActivity act = zarn::presolve_activity(0, p.host.n);
    zarn::MCP_Function_Bounds(p.mcp, 0, p.mcp->mod_l->array, p.mcp->mod_u->array, act);
    EXPECT_DOUBLE_EQ(act.lo[0], c.lo);
    EXPECT_DOUBLE_EQ(act.hi[0], c.hi);
    EXPECT_DOUBLE_EQ(act.rhs[0], c.rhs);
    EXPECT_EQ(act.loinf[0], c.loinf);
    EXPECT_EQ(act.hiinf[0], c.hiinf);
    if (*c.warning)
      EXPECT_NE(sink.status().find(c.warning), std::string::npos) << sink.status();
    else
      EXPECT_EQ(sink.status(), "");
  }
}

// A row whose F is not a number gives nothing to draw on, on either side.
TEST_F(PresolveForcedTest, RowWhoseFunctionIsNotANumberIsUnbounded) {
  Host h = posed_host({{{1, 1}}, {0}, "L", {0, 0}, {0, 0}, {1, 1}});
  h.F = [F = h.F](const Vec &x) {
    Vec f = F(x);
    f[0] = kNaN;
    return f;
  };
  Posed p(std::move(h));
  ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 1);
  const zarn::RowActivity act = zarn::presolve_activity(0, p.host.n);
  zarn::MCP_Function_Bounds(p.mcp, 0, p.mcp->mod_l->array, p.mcp->mod_u->array, act);
  EXPECT_LT(act.loinf[0], 0);
  EXPECT_LT(act.hiinf[0], 0);
  int forced = -1, redundant = -1;
  EXPECT_EQ(zarn::MCP_Forced_Redundant(p.mcp, 1, &forced, &redundant), 12);
  EXPECT_EQ(forced + redundant, 0);
}

// Type 1 fills the rows typed 1 and leaves the others' slots alone.
TEST_F(PresolveForcedTest, ActivityBoundsOfOneTypeLeaveTheOtherRows) {
  Posed p(posed_host({{{1, 0}, {0, 1}, {1, 1}}, {1, 1, 1}, "LLL", {0, 0}, {0, 0}, {1, 1}}));
  ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 3);
  int *type = p.mcp->row_type->array;
  type[0] = 0, type[1] = 1, type[2] = -1;
  const zarn::RowActivity act = zarn::presolve_activity(0, p.host.n);
  for (int i = 0; i < 3; ++i) act.lo[i] = act.hi[i] = act.rhs[i] = 77, act.loinf[i] = act.hiinf[i] = 77;
  zarn::MCP_Function_Bounds(p.mcp, 1, p.mcp->mod_l->array, p.mcp->mod_u->array, act);
  EXPECT_EQ(act.hi[1], 1.0);
  for (int i : {0, 2}) {
    EXPECT_EQ(act.lo[i], 77);
    EXPECT_EQ(act.hi[i], 77);
    EXPECT_EQ(act.rhs[i], 77);
    EXPECT_EQ(act.loinf[i], 77);
    EXPECT_EQ(act.hiinf[i], 77);
  }
}

struct SweepCase {
  const char *name;
  LP lp;
  Vec mult_l, mult_u;  // multipliers' bounds overriding the senses (box rows)
  int result, forced, redundant;
  const char *log;
  std::vector<Record> records;              // oldest first
  std::vector<std::array<double, 4>> after;  // {variable, l, u, x}
};

// One row over y1, y2 (variables 2 and 3) with multiplier 1.
LP one_row(double b, const char *sense, Vec lo = {0, 0}, Vec hi = {2, 2}, Vec a = {1, 1}) {
  return LP{{a}, {b}, sense, {0, 0}, lo, hi};
}

const SweepCase kSweeps[] = {
    {"redundant less-or-equal row", one_row(5, "L"), {}, {}, 12, 0, 1, "", {{0, 1, 1, -I, 0}},
     {{1, 0, 0, 0}, {2, 0, 2, 0}}},
    {"equality row forced at its upper activity", one_row(4, "="), {}, {}, 12, 3, 0, "",
     {{0, 1, 1, -I, I}, {1, 2, 1, 0, 2}, {1, 3, 1, 0, 2}},
     {{1, 0, 0, 0}, {2, 2, 2, 2}, {3, 2, 2, 2}}},
    {"greater-or-equal row forced at its upper activity", one_row(4, "G"), {}, {}, 12, 3, 0, "",
     {{0, 1, 1, 0, I}, {1, 2, 1, 0, 2}, {1, 3, 1, 0, 2}}, {{1, 0, 0, 0}, {3, 2, 2, 2}}},
    {"less-or-equal row forced at its lower activity", one_row(-3, "L", {-1, -2}), {}, {}, 12,
     3, 0, "", {{0, 1, 1, -I, 0}, {1, 2, 1, -1, 2}, {1, 3, 1, -2, 2}},
     {{2, -1, -1, -1}, {3, -2, -2, -2}}},
    {"redundant greater-or-equal row", one_row(-1, "G"), {}, {}, 12, 0, 1, "",
     {{0, 1, 1, 0, I}}, {{1, 0, 0, 0}}},
    {"equality row whose one infinite contribution reaches neither end",
     one_row(0, "=", {0, 0}, {1, I}, {1, -1}), {}, {}, 12, 0, 0, "", {}, {{2, 0, 1, 0}}},
    {"box row whose F is below zero everywhere", one_row(5, "L"), {0}, {1}, 12, 0, 1, "",
     {{1, 1, 1, 0, 1}}, {{1, 1, 1, 1}}},
    {"box row whose F is above zero everywhere", one_row(-1, "L"), {0}, {1}, 12, 0, 1, "",
     {{1, 1, 1, 0, 1}}, {{1, 0, 0, 0}}},
    {"less-or-equal row below its lower activity", one_row(-1, "L", {0, 0}, {I, I}), {}, {}, 9,
     0, 0,
     "LE inequality (f[    1]): infeasible: rhs: -1.0000e+00 lb: 0.0000e+00(1.0000e+00) ub: "
     "1.0000e+20(1.0000e+20)\n",
     {}, {}},
    {"equality row outside its range", one_row(10, "="), {}, {}, 9, 0, 0,
     "Equality (f[    1]): infeasible: rhs: 1.0000e+01 lb: 0.0000e+00(-1.0000e+01) ub: "
     "4.0000e+00(-6.0000e+00)\n",
     {}, {}},
    {"greater-or-equal row above its upper activity", one_row(10, "G"), {}, {}, 9, 0, 0,
     "GE inequality (f[    1]): infeasible: rhs: 1.0000e+01 lb: 0.0000e+00(-1.0000e+01) ub: "
     "4.0000e+00(-6.0000e+00)\n",
     {}, {}},
    // y1 + y2 = 4 forces y1 = 2, after which y3 - y1 <= 0 holds everywhere
    {"a forced row makes another redundant for the next sweep",
     {{{1, 1, 0}, {-1, 0, 1}}, {4, 0}, "=L", {0, 0, 0}, {0, 0, 0}, {2, 2, 1}}, {}, {}, 12, 3, 1,
     "", {{0, 1, 1, -I, I}, {1, 3, 1, 0, 2}, {1, 4, 1, 0, 2}, {0, 2, 2, -I, 0}},
     {{2, 0, 0, 0}, {5, 0, 1, 0}}},
};

TEST_F(PresolveForcedTest, SweepsUntilNothingChanges) {
  for (const auto &c : kSweeps) {
    SCOPED_TRACE(c.name);
    Posed p(posed_host(c.lp, c.mult_l, c.mult_u));
    ASSERT_EQ(p.start_result, 12);
    zarn::MCP_Presolve_FindConstraints(p.mcp);
    sink.clear();
    int forced = -1, redundant = -1;
    EXPECT_EQ(zarn::MCP_Forced_Redundant(p.mcp, 1, &forced, &redundant), c.result);
    EXPECT_EQ(forced, c.forced);
    EXPECT_EQ(redundant, c.redundant);
    EXPECT_EQ(sink.log(), c.log);
    p.expect_after(c.after);
    EXPECT_EQ(p.records(), c.records);
  }
}

// Row 1, y1 + y2 + y4 = 3 over [0, 1], is forced at its upper activity and
// fixes y1 at 1. Row 2, -y1 + y3 + y5 >= 2, had counted y1 at 0 for its
// upper activity: its values from the start of the sweep say it is forced
// too (2 <= 2), while with y1 = 1 its upper activity is 1 and it cannot
// hold. Left for the next sweep, it proves the problem infeasible.
TEST_F(PresolveForcedTest, RowsOfAFixedColumnAreRetestedOnFreshValues) {
  Posed p(posed_host({{{1, 1, 0, 1, 0}, {-1, 0, 1, 0, 1}},
                      {3, 2},
                      "=G",
                      {0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0},
                      {1, 1, 1, 1, 1}}));
  zarn::MCP_Presolve_FindConstraints(p.mcp);
  sink.clear();
  int forced = -1, redundant = -1;
  EXPECT_EQ(zarn::MCP_Forced_Redundant(p.mcp, 1, &forced, &redundant), 9);
  EXPECT_EQ(forced, 4);
  EXPECT_EQ(sink.log(),
            "GE inequality (f[    2]): infeasible: rhs: 3.0000e+00 lb: 0.0000e+00(-3.0000e+00) "
            "ub: 2.0000e+00(-1.0000e+00)\n");
  EXPECT_EQ(p.records(), (std::vector<Record>{
                             {0, 1, 1, -I, I}, {1, 3, 1, 0, 1}, {1, 4, 1, 0, 1}, {1, 6, 1, 0, 1}}));
}

// A row is forced only where its activity is finite, which needs a finite
// bound on that side for every variable: anything else is an internal
// inconsistency.
TEST_F(PresolveForcedTest, ForcingOnAnUnboundedSideEndsTheProcess) {
  Posed lower(posed_host(one_row(0, "L", {-I, 0})));
  int count = 0;
  EXPECT_ZARN_ERROR(zarn::Force_Lower(lower.mcp, 1, 1, &count), "MCP_Presolve", "Force_Lower",
                    "cannot happen");
  Posed upper(posed_host(one_row(0, "L", {0, 0}, {2, I})));
  EXPECT_ZARN_ERROR(zarn::Force_Upper(upper.mcp, 1, 1, &count), "MCP_Presolve", "Force_Upper",
                    "cannot happen");
}

}  // namespace
