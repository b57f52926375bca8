// Zero, singleton and doubleton rows: one sweep of the row reductions on
// small linear MCPs, checking the result, the counts, the log, every undo
// record in order and the bounds left behind.
#include <array>
#include <limits>

#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class PresolveRowsTest : public zarn_test::ZarnTest {};

// One problem and what a single sweep must make of it. The rows read F(x) = Mx + q with x kept
// between l and u, so q = -4 with the row entry 2 on x_2 gives F = 2 x_2 - 4, which is zero at x_2
// = 2. Variables and rows are numbered from 1 in the records, the bounds and the messages.
struct RowCase {
  const char *name;
  Dense M;
  Vec q, l, u;
  // 12 where the sweep goes through, even if it reduced nothing, and 9 where a row is proved
  // infeasible.
  int result;
  // These don't count undo records: a singleton that leaves two records counts once, while a
  // forced doubleton counts 3, the row and its two variables. The row that proves infeasibility
  // adds nothing, but reductions made before it stay counted.
  std::array<int, 3> counts;  // zero, single, double
  const char *log;
  // The second number is the variable, the third the row that caused the change, and the last two
  // are the bounds the variable had just before it. A variable changed twice therefore shows its
  // narrowed bounds the second time, as x_3 does with (-I, 0) and later (-I, -1).
  std::vector<Record> records;              // oldest first
  // A case may list just some of its variables. The last number matters because x has to follow
  // its bounds: raising x_2's lower bound to 3 also moves x_2 from 0 to 3.
  std::vector<std::array<double, 4>> after;  // {variable, l, u, x}
};

// Variables 1 and 2 take part in the constraint row 3 (multiplier x_3);
// rows 1 and 2 carry a diagonal entry and are no constraint rows.
const Dense kDoubleton = {{1, 0, -1}, {0, 1, -1}, {1, 1, 0}};
// The same with x_1 a column singleton whose own row 1 is a constraint row.
const Dense kColumnSingleton = {{0, 0, -1}, {0, 1, -1}, {1, 1, 0}};
// The bounds of a row's multiplier decide the kind of row: (-I, I) makes it an equality, (0, I)
// asks F >= 0, (-I, 0) asks F <= 0, and two finite bounds let F take either sign.
const double I = kInf;

// Two cases traced. Boxed column singleton: row 3 is x_1 + x_2 = 4 with x_1 in [0, 1], so x_2 must
// lie in [3, 4]; x_1's box is then implied, row 1 becomes the equality 2 - x_3 = 0, and x_3 is
// fixed at 2. Forced row: x_1 + x_2 <= 2 over [1, 5] has the lower activity 1 + 1 = 2, equal to
// the right-hand side, so both variables are fixed at 1.
const RowCase kRows[] = {
    {"zero row with F above 1e-10 takes the lower bound",
     {{0}}, {2e-10}, {0}, {I}, 12, {1, 0, 0}, "", {{0, 1, 1, 0, I}}, {{1, 0, 0, 0}}},
    {"zero row with F above 1e-10 and no lower bound",
     {{0}}, {2e-10}, {-I}, {I}, 9, {0, 0, 0}, "Zero: infeasible.\n", {}, {}},
    {"zero row with F below -1e-10 takes the upper bound",
     {{0}}, {-1}, {0}, {3}, 12, {1, 0, 0}, "", {{0, 1, 1, 0, 3}}, {{1, 3, 3, 3}}},
    {"zero row with F within 1e-10 of zero, free multiplier",
     {{0}}, {5e-11}, {-I}, {I}, 12, {1, 0, 0}, "", {{0, 1, 1, -I, I}}, {{1, 0, 0, 0}}},

    {"equality singleton fixes its variable where F is zero",
     {{0, 2}, {-2, 1}}, {-4, 0}, {-I, 0}, {I, 10}, 12, {0, 1, 0}, "",
     {{0, 1, 1, -I, I}, {1, 2, 1, 0, 10}}, {{1, 0, 0, 0}, {2, 2, 2, 2}}},
    {"equality singleton outside its variable's bounds",
     {{0, 2}, {-2, 1}}, {-4, 0}, {-I, 0}, {I, 1}, 9, {0, 0, 0},
     "Equality: infeasible 0.0000000000000000000e+00 2.0000000000000000000e+00 "
     "1.0000000000000000000e+00\n",
     {}, {}},
    {"greater-or-equal singleton raises a lower bound",
     {{0, 1}, {-1, 1}}, {-3, 0}, {0, 0}, {I, 10}, 12, {0, 1, 0}, "",
     {{0, 1, 1, 0, I}, {1, 2, 1, 0, 10}}, {{1, 0, 0, 0}, {2, 3, 10, 3}}},
    {"greater-or-equal singleton under a tighter lower bound",
     {{0, 1}, {-1, 1}}, {-3, 0}, {0, 4}, {I, 10}, 12, {0, 1, 0}, "",
     {{0, 1, 1, 0, I}, {1, 2, 1, 4, 10}}, {{2, 4, 10, 4}}},
    {"greater-or-equal singleton above the upper bound",
     {{0, 1}, {-1, 1}}, {-3, 0}, {0, 0}, {I, 2}, 9, {0, 0, 0},
     "Inequality: infeasible 0.0000e+00 3.0000e+00 2.0000e+00\n", {}, {}},
    {"less-or-equal singleton lowers an upper bound",
     {{0, 1}, {-1, 1}}, {-3, 0}, {-I, 0}, {0, 10}, 12, {0, 1, 0}, "",
     {{0, 1, 1, -I, 0}, {1, 2, 1, 0, 10}}, {{1, 0, 0, 0}, {2, 0, 3, 0}}},
    {"box singleton with F below zero wherever its variable lies",
     {{0, 1}, {-1, 1}}, {-5, 0}, {0, 0}, {1, 4}, 12, {0, 1, 0}, "",
     {{0, 1, 1, 0, 1}}, {{1, 1, 1, 1}, {2, 0, 4, 0}}},
    {"box singleton whose F can take either sign",
     {{0, 1}, {-1, 1}}, {-5, 0}, {0, 0}, {1, 6}, 12, {0, 0, 0}, "", {}, {{1, 0, 1, 0}}},

    {"equality doubleton with a boxed column singleton",
     kColumnSingleton, {2, 0, -4}, {0, 0, -I}, {1, 10, I}, 12, {0, 0, 1}, "",
     {{0, 3, 3, -I, I}, {1, 2, 3, 0, 10}, {1, 1, 3, 0, 1}, {0, 1, 1, -I, I}, {1, 3, 1, -I, I}},
     {{1, 0, 0, 0}, {2, 3, 4, 3}, {3, 2, 2, 2}}},
    {"equality doubleton whose column singleton leaves no range",
     kColumnSingleton, {2, 0, -20}, {0, 0, -I}, {1, 10, I}, 9, {0, 0, 0},
     "Two equality: infeasible 9.0000e+00\n", {}, {}},
    {"less-or-equal doubleton implies its column singleton's upper bound",
     kColumnSingleton, {-1, 0, -4}, {0, 0, -I}, {10, 3, 0}, 12, {0, 1, 1}, "",
     {{0, 3, 3, -I, 0}, {1, 1, 3, 0, 10}, {0, 1, 1, 0, I}, {1, 3, 1, -I, 0},
      {0, 3, 3, -I, -1}, {1, 2, 3, 0, 3}},
     {{1, 0, 0, 0}, {2, 0, 3, 0}, {3, -1, -1, -1}}},
    {"greater-or-equal doubleton whose column singleton exceeds its bound",
     kColumnSingleton, {1, 0, -15}, {0, 0, 0}, {10, 3, I}, 9, {0, 0, 0},
     "Two inequality: infeasible -2.0000e+00\n", {}, {}},
    {"less-or-equal doubleton whose column singleton falls short of its bound",
     kColumnSingleton, {-1, 0, 5}, {0, 0, -I}, {10, 3, 0}, 9, {0, 0, 0},
     "Two equality: infeasible -5.0000e+00\n", {}, {}},

    {"less-or-equal doubleton forced at its lower activity",
     kDoubleton, {0, 0, -2}, {1, 1, -I}, {5, 5, 0}, 12, {0, 0, 3}, "",
     {{0, 3, 3, -I, 0}, {1, 1, 3, 1, 5}, {1, 2, 3, 1, 5}},
     {{1, 1, 1, 1}, {2, 1, 1, 1}, {3, 0, 0, 0}}},
    {"equality doubleton forced at its upper activity",
     kDoubleton, {0, 0, -10}, {1, 1, -I}, {5, 5, I}, 12, {0, 0, 3}, "",
     {{0, 3, 3, -I, I}, {1, 1, 3, 1, 5}, {1, 2, 3, 1, 5}},
     {{1, 5, 5, 5}, {2, 5, 5, 5}, {3, 0, 0, 0}}},
    {"redundant greater-or-equal doubleton",
     kDoubleton, {0, 0, 0}, {1, 1, 0}, {5, 5, I}, 12, {0, 0, 1}, "", {{0, 3, 3, 0, I}},
     {{1, 1, 5, 1}, {3, 0, 0, 0}}},
    {"box doubleton below zero everywhere",
     kDoubleton, {0, 0, -20}, {1, 1, 0}, {5, 5, 1}, 12, {0, 0, 1}, "", {{1, 3, 3, 0, 1}},
     {{3, 1, 1, 1}}},
    {"equality doubleton out of its activity range",
     kDoubleton, {0, 0, -20}, {1, 1, -I}, {5, 5, I}, 9, {0, 0, 0},
     "Equality (f[    3]): infeasible rhs: 2.0000e+01 lb: 2.0000e+00(-1.8000e+01) ub: "
     "1.0000e+01(-1.0000e+01)\n",
     {}, {}},
    {"less-or-equal doubleton below its lower activity",
     kDoubleton, {0, 0, -1}, {1, 1, -I}, {5, 5, 0}, 9, {0, 0, 0},
     "LE inequality (f[    3]): infeasible: rhs: 1.0000e+00 lb: 2.0000e+00(1.0000e+00) ub: "
     "1.0000e+01(9.0000e+00)\n",
     {}, {}},
    {"greater-or-equal doubleton above its upper activity",
     kDoubleton, {0, 0, -11}, {1, 1, 0}, {5, 5, I}, 9, {0, 0, 0},
     "GE inequality (f[    3]): infeasible: rhs: 1.1000e+01 lb: 2.0000e+00(-9.0000e+00) ub: "
     "1.0000e+01(-1.0000e+00)\n",
     {}, {}},

    {"a zero row whose F is not a number is left to the solver",
     {{0}}, {std::numeric_limits<double>::quiet_NaN()}, {0}, {3}, 12, {0, 0, 0}, "", {},
     {{1, 0, 3, 0}}},
    {"a singleton row whose F is not a number is left to the solver",
     {{0, 2}, {-2, 1}}, {std::numeric_limits<double>::quiet_NaN(), 0}, {-I, 0}, {I, 10}, 12,
     {0, 0, 0}, "", {}, {{2, 0, 10, 0}}},

    {"infeasibility in mid-queue keeps the reductions before it",
     {{0, 1, 0}, {-1, 1, 0}, {0, 0, 0}}, {-3, 0, 1}, {0, 0, -I}, {I, 10, I}, 9, {0, 1, 0},
     "Zero: infeasible.\n", {{0, 1, 1, 0, I}, {1, 2, 1, 0, 10}}, {{2, 3, 10, 3}}},
};

TEST_F(PresolveRowsTest, Table) {
  for (const auto &c : kRows) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(c.M, c.q, c.l, c.u));
    // Without a normal start the checks below would mean nothing. A failure here leaves the whole
    // test, so later cases don't run, whereas a failed EXPECT goes on to the next case.
    ASSERT_EQ(p.start_result, 12);
    // Drops whatever the start logged, so that the comparison below sees the sweep's own lines.
    sink.clear();
    // No case expects -1, so a count the sweep fails to write shows up as a mismatch.
    int counts[3] = {-1, -1, -1};
    EXPECT_EQ(p.rows(counts), c.result);
    EXPECT_EQ((std::array<int, 3>{counts[0], counts[1], counts[2]}), c.counts);
    EXPECT_EQ(sink.log(), c.log);
    p.expect_after(c.after);
    // Compared in infeasible cases too: records made before the failing row must still be there,
    // since they are needed to undo those reductions.
    EXPECT_EQ(p.records(), c.records);
  }
}

// The singleton reduction asked of a row whose one entry is below 1e-10
// (as the free-column reductions may ask it) finds nothing to reduce.
TEST_F(PresolveRowsTest, SingletonWithoutActiveEntryDoesNothing) {
  // The entries 5e-11 and -5e-11 keep row 1 the negative of its column, with no diagonal, so size
  // alone rules the entry out. Dividing by it would put x_2 at 1 / 5e-11 = 2e10.
  Posed p(linear_host({{0, 5e-11}, {-5e-11, 1}}, {-1, 0}));
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int done = -1;
  EXPECT_EQ(zarn::MCP_Presolve_Singleton(p.mcp, 1, 1, &done), 12);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(p.records().empty());
}

// A row name from the host appears in the doubleton messages.
TEST_F(PresolveRowsTest, MessagesNameTheRowThroughTheHost) {
  // x_1 + x_2 <= 1 over [1, 5] has a lower activity of 2, so row 3 is infeasible and its message
  // is certain to be printed.
  Host h = linear_host(kDoubleton, {0, 0, -1}, {1, 1, -I}, {5, 5, 0});
  // Has to be set before the host is moved into the posed problem.
  h.constraint_name = [](int i) { return "supply(" + std::to_string(i) + ")"; };
  Posed p(std::move(h));
  sink.clear();
  int counts[3];
  EXPECT_EQ(p.rows(counts), 9);
  // Searching backwards from position 0 can match only at the start of the log, so this tests the
  // prefix; the numbers that follow are checked in the table.
  EXPECT_EQ(sink.log().rfind("LE inequality (supply(3)): infeasible: rhs: ", 0), 0u);
}

}  // namespace
