// Classification of the constraint rows and implied bounds: the types the
// classification keeps, demotes and spreads, the bounds rows imply, and
// the reductions of both levels on the optimality systems of small
// programs (variables' rows with a diagonal unless listed plain, so that
// mostly the multipliers' rows are constraint rows), checked through their
// counts, messages, undo records and bounds.
#include <array>
#include <cmath>

#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

const double I = kInf;

class PresolveImpliedTest : public zarn_test::ZarnTest {
 protected:
  void recursive(bool on) { common_options[zarn::kCommon_preprocess_recursive].bvalue = on; }
};

struct Classified {
  int primal = -1, primal_wrong = -1, dual = -1, dual_wrong = -1, untyped = -1;
  std::vector<int> types;
};

// The classification of a pass: constraint rows found, types checked and,
// where some are left, spread.
Classified classify(Posed &p, const std::vector<int> &declared = {}) {
  zarn::MCP_Presolve_FindConstraints(p.mcp);
  int *type = p.mcp->row_type->array;
  for (size_t i = 0; i < declared.size(); ++i) type[i] = declared[i];
  Classified c;
  zarn::MCP_Presolve_Classify(p.mcp, &c.primal, &c.primal_wrong, &c.dual, &c.dual_wrong,
                              &c.untyped);
  if (c.untyped != 0) zarn::MCP_Presolve_ClassifyUnknown(p.mcp, &c.primal, &c.dual, &c.untyped);
  c.types.assign(type, type + p.host.n);
  return c;
}

struct ClassifyCase {
  const char *name;
  LP lp;
  std::vector<int> declared;  // host's row types (empty: none)
  std::vector<int> types;     // after the classification
  std::array<int, 5> counts;  // primal, primal_wrong, dual, dual_wrong, untyped
};

// Two rows over three variables: multipliers 1, 2, variables 3-5.
const LP kTwoRows = {{{1, 1, 1}, {1, 2, 3}}, {3, 5}, "GG", {2, 3, 5}, {0, 0, 0}, {I, I, I}};
const LP kSecondBlock = {{{1, 1}}, {1}, "L", {1, 1}, {0, 0}, {I, I}};

const ClassifyCase kClassify[] = {
    {"untyped rows alternate from the first", kTwoRows, {}, {1, 1, -1, -1, -1}, {2, 0, 3, 0, 0}},
    {"consistent declared types are only checked", kTwoRows, {1, 1, -1, -1, -1},
     {1, 1, -1, -1, -1}, {2, 0, 3, 0, 0}},
    {"declared types spread to the untyped rows", kTwoRows, {0, 0, -1, 0, 0},
     {1, 1, -1, -1, -1}, {2, 0, 3, 0, 0}},
    // variable 3's row declared primal next to both primal rows: it loses
    // its type, not the two rows that come before it
    {"a wrongly typed row after its neighbours", kTwoRows, {1, 1, 1, -1, -1},
     {1, 1, -1, -1, -1}, {2, 1, 3, 0, 0}},
    {"a wrongly typed row before its neighbours", kTwoRows, {-1, 1, -1, -1, -1},
     {1, 1, -1, -1, -1}, {2, 0, 3, 1, 0}},
    {"rows next to a primal and a dual row stay untyped", kTwoRows, {1, -1, 0, 0, 0},
     {1, -1, 0, 0, 0}, {1, 0, 1, 0, 3}},
    // the second block meets no typed row: a lenient sweep starts it
    {"a block of its own", kTwoRows + kSecondBlock, {}, {1, 1, 1, -1, -1, -1, -1, -1},
     {3, 0, 5, 0, 0}},
};

TEST_F(PresolveImpliedTest, Classification) {
  for (const auto &c : kClassify) {
    SCOPED_TRACE(c.name);
    Posed p(kkt(c.lp));
    const Classified got = classify(p, c.declared);
    EXPECT_EQ(got.types, c.types);
    EXPECT_EQ((std::array<int, 5>{got.primal, got.primal_wrong, got.dual, got.dual_wrong,
                                  got.untyped}),
              c.counts);
  }
}

// The driver's line for misidentified rows comes from the check alone.
TEST_F(PresolveImpliedTest, MisidentifiedRowsAreReportedByThePass) {
  Posed p(kkt(kTwoRows));
  p.hooks.row_types = {1, 1, 1, -1, -1};
  MCP_PresolveInterface r = p.hooks.record();
  MCP_SetPresolveInterface(p.mcp, &r);
  p.prepare();
  common_options[zarn::kCommon_preprocess_implied].bvalue = 1;
  sink.clear();
  EXPECT_EQ(zarn::MCP_Presolve(p.mcp), 12);
  EXPECT_EQ(sink.log().rfind("Constraints misidentified: primal: 1 dual: 0\n", 0), 0u)
      << sink.log();
}

struct ImpliedRun {
  int result = -1, fixed = -1, forced = -1, redundant = -1, freed = -1;
};

// A pass up to the implied bounds, without the row reductions: the forced
// and redundant sweeps (which change nothing on these problems and leave
// the activity the implied bounds start from), the classification, then
// MCP_Implied, or with primal_only the first level for the primal rows.
ImpliedRun implied(Posed &p, bool primal_only = false) {
  zarn::MCP_Presolve_FindConstraints(p.mcp);
  int f = -1, r = -1;
  EXPECT_EQ(zarn::MCP_Forced_Redundant(p.mcp, 1, &f, &r), 12);
  EXPECT_EQ(f + r, 0);
  Classified c;
  zarn::MCP_Presolve_Classify(p.mcp, &c.primal, &c.primal_wrong, &c.dual, &c.dual_wrong,
                              &c.untyped);
  if (c.untyped != 0) zarn::MCP_Presolve_ClassifyUnknown(p.mcp, &c.primal, &c.dual, &c.untyped);
  ImpliedRun out;
  if (primal_only) {
    int explicit_count = 0;
    out.fixed = out.forced = out.redundant = out.freed = 0;
    out.result = zarn::MCP_Implied_Type(p.mcp, 1, 1, &out.fixed, &out.forced, &out.redundant,
                                        &out.freed, &explicit_count);
  } else {
    out.result = zarn::MCP_Implied(p.mcp, 1, &out.fixed, &out.forced, &out.redundant, &out.freed);
  }
  return out;
}

// y1 + y2 <= 4 with y1 in [0, 10], y2 >= 0 implies y1 <= 4 and y2 <= 4:
// effective bounds (alg_u), never written into the model, since nothing
// rests on them; recursion finds nothing tighter.
TEST_F(PresolveImpliedTest, ImpliedBoundsStayEffectiveUntilAReductionRestsOnThem) {
  const LP lp = {{{1, 1}}, {4}, "L", {0, 0}, {0, 0}, {10, I}};
  {
    Posed p(kkt(lp, 1.0));
    EXPECT_EQ(implied(p, true).result, 12);
    const zarn::ImpliedBounds first = zarn::presolve_implied(1, p.host.n);
    EXPECT_EQ(first.upper[1], 4.0);
    EXPECT_EQ(first.upper_row[1], 1);
    EXPECT_EQ(first.upper[2], 4.0);
    EXPECT_EQ(p.mcp->alg_u->array[1], 4.0);
    EXPECT_EQ(p.u(2), 10.0);
  }
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "recursive" : "first level");
    recursive(on);
    Posed p(kkt(lp, 1.0));
    sink.clear();
    const ImpliedRun run = implied(p);
    EXPECT_EQ(run.result, 12);
    EXPECT_EQ(run.fixed + run.forced + run.redundant + run.freed, 0);
    EXPECT_EQ(p.u(2), 10.0);
    EXPECT_TRUE(p.records().empty());
    EXPECT_EQ(sink.log(), "");
  }
}

// Implied bounds of rows typed primal, read off the activity of the last
// forced and redundant sweep.
TEST_F(PresolveImpliedTest, BoundsTheRowsImply) {
  // variables 6-13: y1 .. y8
  const LP lp = {{{1, 1, 0, 0, 0, 0, 0, 0},
                  {1, 0, 1, 0, 0, 0, 0, 0},
                  {1, 0, 0, 1, 0, 0, 0, 0},
                  {0, 0, 0, 0, 1, 1, 0, 0},
                  {0, 0, 0, 0, 0, 0, 1, 1}},
                 {4, 4 - 1e-11, 4 - 2e-10, 4, 3},
                 "LLLLG",
                 Vec(8, 0.0),
                 {0, 0, 0, 0, 0, -I, 0, 0},
                 {10, 10, 10, 10, 10, 5, 2, 2}};
  Posed p(kkt(lp, 1.0));
  zarn::MCP_Presolve_FindConstraints(p.mcp);
  int f, r;
  ASSERT_EQ(zarn::MCP_Forced_Redundant(p.mcp, 1, &f, &r), 12);
  for (int i = 0; i < 5; ++i) p.mcp->row_type->array[i] = 1;
  const int n = p.host.n;
  const zarn::ImpliedBounds b = zarn::presolve_implied(1, n);
  zarn::MCP_Implied_Bounds(p.mcp, 1, p.mcp->mod_l->array, p.mcp->mod_u->array,
                           zarn::presolve_activity(0, n), b);
  auto y = [](int k) { return 5 + k - 1; };  // 0-based index of y_k
  // y1: row 2 improves row 1's bound by 1e-11 only and does not replace
  // it; row 3 improves it by 2e-10 and does
  EXPECT_EQ(b.upper[y(1)], 4 - 2e-10);
  EXPECT_EQ(b.upper_row[y(1)], 3);
  EXPECT_EQ(b.upper[y(3)], 4 - 1e-11);
  EXPECT_EQ(b.upper_row[y(3)], 2);
  // row 4's lower activity has one infinite contributor, y6: only y6 is
  // bounded (4 - 0), y5 gets nothing
  EXPECT_EQ(b.upper[y(6)], 4.0);
  EXPECT_EQ(b.upper_row[y(6)], 4);
  EXPECT_EQ(b.upper[y(5)], I);
  EXPECT_EQ(b.upper_row[y(5)], 0);
  // y7 + y8 >= 3 over [0, 2]: each at least 1
  EXPECT_EQ(b.lower[y(7)], 1.0);
  EXPECT_EQ(b.lower_row[y(8)], 5);
  EXPECT_EQ(b.lower[y(1)], -I);
}

struct ReductionCase {
  const char *name;
  LP lp;
  std::vector<int> plain;  // variables without a diagonal
  bool recursive;
  std::array<int, 5> counts;  // result, fixed, forced, redundant, freed
  const char *log;
  std::vector<Record> records;
  std::vector<std::array<double, 4>> after;  // {variable, l, u, x}
};

// P: y2 + y4 >= 4 with y4 in [0, 1] implies y2 >= 3; Q: y2 + y5 <= 3
// implies y2 <= 3; R: y1 + y2 <= 7. Multipliers 1-3; y1, y2, y4, y5 are 4-7.
LP meeting_rows(double q) {
  return {{{0, 1, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 0}},
          {4, q, 7},
          "GLL",
          {0, 0, 0, 0},
          {0, 0, 0, 0},
          {10, 10, 1, 10}};
}

// E: y1 + y5 = 0.5 makes y1 <= 0.5; over that, r: y1 + y4 >= 9 makes
// y4 >= 8.5 and s: y4 - y1 <= b_s makes y4 <= b_s + 0.5. Multipliers 1-3;
// y1, y4, y5 are 4-6.
LP recursive_rows(double b_s) {
  return {{{1, 0, 1}, {1, 1, 0}, {-1, 1, 0}},
          {0.5, 9, b_s},
          "=GL",
          {0, 0, 0},
          {0, 0, 0},
          {10, 10, 10}};
}

const ReductionCase kReductions[] = {
    // y2 is fixed at 3 (two kind-0 records naming P and Q); then P and Q
    // are forced; the next round R implies y1 <= 4 and, over it, is
    // redundant: the bound R gave enters the model before R goes
    {"bounds that meet, forced rows, a redundant row", meeting_rows(3), {}, false,
     {12, 1, 4, 1, 0}, "",
     {{0, 5, 1, 0, 10}, {0, 5, 2, 3, 10}, {0, 1, 1, 0, I}, {1, 6, 1, 0, 1},
      {0, 2, 2, -I, 0}, {1, 7, 2, 0, 10}, {0, 4, 3, 0, 10}, {0, 3, 3, -I, 0}},
     {{5, 3, 3, 3}, {6, 1, 1, 1}, {7, 0, 0, 0}, {4, 0, 4, 0}}},
    {"implied bounds that cross", meeting_rows(2.5), {}, false, {9, 0, 0, 0, 0},
     "Implied (5): infeasible: original 0.0000e+00 1.0000e+01 implied: 3.0000e+00 "
     "2.5000e+00\n",
     {}, {{5, 0, 10, 0}}},
    // y1 occurs in y1 + y2 + y3 <= 4 only, and its own row, c1 - lambda,
    // is a constraint row: the row implies y1 <= 4, so y1's bound 10 goes,
    // and row y1, now F >= 0 in lambda alone, bounds lambda by c1 = -1
    {"a column singleton freed", {{{1, 1, 1}}, {4}, "L", {-1, 0, 0}, {0, 0, 0}, {10, 10, 10}},
     {1}, false, {12, 0, 0, 0, 1}, "",
     {{1, 2, 1, 0, 10}, {0, 2, 2, 0, I}, {1, 1, 2, -I, 0}},
     {{1, -I, -1, -1}, {2, 0, 0, 0}}},
    // the recursive bounds of y4 meet at 8.5: first y1's first-level bound
    // from E, which r's upper activity used, then y4's from r, then from s;
    // r, its y4 fixed, is then forced over y1's effective bound
    {"recursive bounds that meet", recursive_rows(8), {}, true, {12, 1, 2, 0, 0}, "",
     {{0, 4, 1, 0, 10}, {0, 5, 2, 0, 10}, {0, 5, 3, 8.5, 10}, {0, 2, 2, 0, I},
      {1, 4, 2, 0, 0.5}},
     {{5, 8.5, 8.5, 8.5}, {4, 0.5, 0.5, 0.5}}},
    {"recursive bounds without recursion", recursive_rows(8), {}, false, {12, 0, 0, 0, 0}, "",
     {}, {{5, 0, 10, 0}, {4, 0, 10, 0}}},
    {"recursive bounds that cross", recursive_rows(7.9), {}, true, {9, 0, 0, 0, 0},
     "Recursive (5): infeasible: original 0.0000e+00 1.0000e+01 recursive implied: 8.5000e+00 "
     "8.4000e+00\n",
     {}, {}},
};

TEST_F(PresolveImpliedTest, Reductions) {
  for (const auto &c : kReductions) {
    SCOPED_TRACE(c.name);
    recursive(c.recursive);
    Posed p(kkt(c.lp, 1.0, c.plain));
    ASSERT_EQ(p.start_result, 12);
    sink.clear();
    const ImpliedRun run = implied(p);
    EXPECT_EQ((std::array<int, 5>{run.result, run.fixed, run.forced, run.redundant, run.freed}),
              c.counts);
    EXPECT_EQ(sink.log(), c.log);
    p.expect_after(c.after);
    EXPECT_EQ(p.records(), c.records);
  }
}

// -100 y1 + y2 <= -0.9e-8 with y1 in [0, 1.5e-10] and y2 in [0, 10] implies
// y1 >= 0.9e-10: the bounds meet within 1e-10 without either being 1e-10
// tighter than the model's. The variable is fixed all the same (at the
// middle, naming the implying row), so the rounds end: the next one finds
// the row, now y2 <= 3e-9, redundant over the bound it implies itself,
// which enters the model as it goes.
TEST_F(PresolveImpliedTest, BoundsMeetingWithinTheToleranceFixTheVariable) {
  Posed p(kkt({{{-100, 1}}, {-0.9e-8}, "L", {0, 0}, {0, 0}, {1.5e-10, 10}}, 1.0));
  const ImpliedRun run = implied(p);
  EXPECT_EQ(run.result, 12);
  EXPECT_EQ(run.fixed, 1);
  EXPECT_EQ(run.redundant, 1);
  EXPECT_EQ(run.forced + run.freed, 0);
  EXPECT_TRUE(p.l(2) == p.u(2));
  EXPECT_NEAR(p.x(2), 1.2e-10, 1e-20);
  EXPECT_NEAR(p.u(3), 3e-9, 1e-18);
  EXPECT_EQ(p.records(),
            (std::vector<Record>{{0, 2, 1, 0, 1.5e-10}, {0, 3, 1, 0, 10}, {0, 1, 1, -I, 0}}));
}

}  // namespace
