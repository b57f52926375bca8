// Rows and columns declared linear: the zero, single, double and forced
// rows, the pair tests of proportional rows and columns with every sense
// they can meet, the fix primitives, and the sweeps of MCP_Presolve_Linear
// with their lines, evaluations and pass numbers.
#include <string>

#include "presolve/reductions_impl.hpp"
#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class LinearRowsTest : public zarn_test::ZarnTest {
 protected:
  // One MCPR sweep's row reductions on a posed problem.
  int rows(Posed &p, int counts[3]) {
    zarn::MCPR_Mark(p.mcp);
    return zarn::MCPR_Rows(p.mcp, 1, &counts[0], &counts[1], &counts[2]);
  }
};

struct ZeroCase {
  const char *name;
  double F;          // row 1 has no entry: F_1 is this constant
  double l, u;       // bounds of x_1
  bool in_row_2;     // x_1 enters row 2
  int result, zero;
  double x;          // x_1 afterwards
  std::string log;
};

const ZeroCase kZero[] = {
    {"F above zero: the lower bound", 2, 1, 5, true, 12, 1, 1, ""},
    {"F above zero without a lower bound", 2, -kInf, 5, true, 9, 0, 0, "Zero: infeasible.\n"},
    {"F below zero: the upper bound", -2, 1, 5, true, 12, 1, 5, ""},
    {"F below zero without an upper bound", -2, 1, kInf, true, 9, 0, 0, "Zero: infeasible.\n"},
    {"F zero, x_1 still in another row", 5e-11, 1, 5, true, 12, 0, 0, ""},
    {"F zero, x_1 in no row: the lower bound", 0, 1, 5, false, 12, 1, 1, ""},
    {"F zero, x_1 in no row: the upper bound", 0, -kInf, 5, false, 12, 1, 5, ""},
    {"F zero, x_1 in no row and free", 0, -kInf, kInf, false, 12, 1, 0, ""},
};

TEST_F(LinearRowsTest, ZeroRowsFixTheirVariableBySign) {
  for (const auto &c : kZero) {
    SCOPED_TRACE(c.name);
    // row 2 depends on x_2 (and x_1) through entries declared nonlinear
    Posed p(linear_host({{0, 0}, {c.in_row_2 ? 1.0 : 0.0, 1}}, {c.F, 0}, {c.l, -kInf},
                        {c.u, kInf}),
            {{2, 1}, {2, 2}});
    int counts[3] = {-1, -1, -1};
    sink.clear();
    EXPECT_EQ(rows(p, counts), c.result);
    EXPECT_EQ(counts[0], c.zero);
    EXPECT_EQ(sink.log(), c.log);
    const std::vector<Record> records = p.records();
    if (c.zero == 1) {
      EXPECT_EQ(records, (std::vector<Record>{{0, 1, 1, c.l, c.u}}));
      EXPECT_EQ(p.x(1), c.x);
      EXPECT_EQ(p.flag(1), 0);
    } else {
      EXPECT_TRUE(records.empty());
    }
  }
}

struct SingleCase {
  const char *name;
  double a, q;       // F_1 = a x_1 + q
  double l, u, x0;
  int result;
  bool fixed;
  double x;
};

const SingleCase kSingle[] = {
    {"a > 0, the zero inside", 2, -4, 0, 10, 0, 12, true, 2},
    {"a > 0, the zero inside, from another point", 2, -4, 0, 10, 1, 12, true, 2},
    {"a > 0, the zero below the bounds", 2, -4, 3, 10, 0, 12, true, 3},
    {"a > 0, the zero above the bounds", 2, -4, 0, 1, 0, 12, true, 1},
    {"a < 0, free", -1, 3, -kInf, kInf, 0, 12, true, 3},
    {"a < 0, F(l) < 0 in a box", -1, -1, 0, 1, 0, 12, true, 1},
    {"a < 0, F(l) > 0 > F(u)", -1, 0.5, 0, 1, 0, 12, false, 0},
    {"a < 0, F(l) < 0 with no upper bound", -1, -1, 0, kInf, 0, 9, false, 0},
    {"a < 0, F(l) = 0 with no upper bound", -1, 0, 0, kInf, 0, 12, true, 0},
    {"a < 0, F(u) > 0 with no lower bound", -1, 1, -kInf, 0, 0, 9, false, 0},
    {"a < 0, F(u) = 0 with no lower bound", -1, 0, -kInf, 0, 0, 12, true, 0},
    {"a < 0, F(u) < 0 with no lower bound", -1, -1, -kInf, 0, 0, 12, false, 0},
};

TEST_F(LinearRowsTest, SingleRowsOnTheirOwnVariable) {
  for (const auto &c : kSingle) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host({{c.a, 0}, {0, 1}}, {c.q, 0}, {c.l, -kInf}, {c.u, kInf}, {c.x0, 0}),
            {{2, 2}});
    int counts[3] = {-1, -1, -1};
    sink.clear();
    EXPECT_EQ(rows(p, counts), c.result);
    EXPECT_EQ(sink.log(), "");  // the infeasible ends print nothing
    EXPECT_EQ(counts[1], c.fixed ? 1 : 0);
    const std::vector<Record> records = p.records();
    if (c.fixed) {
      EXPECT_EQ(records, (std::vector<Record>{{1, 1, 1, c.l, c.u}}));
      EXPECT_EQ(p.x(1), c.x);
      EXPECT_NEAR(p.F(1), c.a * c.x + c.q, 1e-15);
    } else {
      EXPECT_TRUE(records.empty());
    }
  }
}

TEST_F(LinearRowsTest, ASingleRowOffItsDiagonalIsLeftAlone) {
  Posed p(linear_host({{0, 1}, {0, 1}}, {-2, 0}), {{2, 2}});
  int counts[3];
  EXPECT_EQ(rows(p, counts), 12);
  EXPECT_EQ(counts[1], 0);
  EXPECT_TRUE(p.records().empty());
}

struct ForcedCase {
  const char *name;
  double q;          // F_1 = x_2 + q over x_2 in [0, 5]
  double l, u;       // bounds of x_1
  int result, forced;
  double x;
};

const ForcedCase kForced[] = {
    {"range [2, 7], lower bound only", 2, 0, kInf, 12, 1, 0},
    {"range [2, 7], upper bound only", 2, -kInf, 0, 9, 0, 0},
    {"range [2, 7], free", 2, -kInf, kInf, 9, 0, 0},
    {"range [2, 7], boxed", 2, -1, 1, 12, 1, -1},
    {"range [-9, -4], boxed", -9, -1, 1, 12, 1, 1},
    {"range [-9, -4], upper bound only", -9, -kInf, 0, 12, 1, 0},
    {"range [-9, -4], lower bound only", -9, 0, kInf, 9, 0, 0},
    {"range [-3, 2] decides nothing", -3, 0, kInf, 12, 0, 0},
};

TEST_F(LinearRowsTest, ForcedRowsByTheirRange) {
  for (const auto &c : kForced) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host({{0, 1}, {0, 1}}, {c.q, 0}, {c.l, 0}, {c.u, 5}), {{2, 2}});
    zarn::MCPR_Mark(p.mcp);
    int forced = -1;
    sink.clear();
    EXPECT_EQ(zarn::MCPR_Forced(p.mcp, 1, &forced), c.result);
    EXPECT_EQ(forced, c.forced);
    EXPECT_EQ(sink.log(), "");
    const std::vector<Record> records = p.records();
    if (c.forced == 1) {
      EXPECT_EQ(records, (std::vector<Record>{{1, 1, 1, c.l, c.u}}));
      EXPECT_EQ(p.x(1), c.x);
    } else {
      EXPECT_TRUE(records.empty());
    }
  }
  // an unbounded x_2 leaves the range open on both sides
  Posed open(linear_host({{0, 1}, {0, 1}}, {2, 0}, {0, -kInf}, {kInf, kInf}), {{2, 2}});
  zarn::MCPR_Mark(open.mcp);
  int forced = -1;
  EXPECT_EQ(zarn::MCPR_Forced(open.mcp, 1, &forced), 12);
  EXPECT_EQ(forced, 0);
}

struct DoubleCase {
  const char *name;
  Dense M;
  Vec l, u;
  int doubleton;
};

// F_1 = 2 x_1 + x_2 - 4 and F_2 = x_1 + 3 x_2 - 7 vanish at (1, 2); row 3
// depends on x_3 only, through an entry declared nonlinear.
const DoubleCase kDouble[] = {
    {"two free rows on each other's variables", {{2, 1, 0}, {1, 3, 0}, {0, 0, 1}},
     {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, 2},
    {"one of them boxed", {{2, 1, 0}, {1, 3, 0}, {0, 0, 1}}, {-kInf, 0, -kInf},
     {kInf, 5, kInf}, 0},
    {"a singular pair", {{2, 1, 0}, {4, 2, 0}, {0, 0, 1}}, {-kInf, -kInf, -kInf},
     {kInf, kInf, kInf}, 0},
    {"the partner row depends on a third variable", {{2, 1, 0}, {1, 3, 1}, {0, 0, 1}},
     {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, 0},
};

TEST_F(LinearRowsTest, DoubleRowsOfTwoFreeVariables) {
  for (const auto &c : kDouble) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(c.M, {-4, -7, 0}, c.l, c.u), {{3, 3}});
    int counts[3] = {-1, -1, -1};
    EXPECT_EQ(rows(p, counts), 12);
    EXPECT_EQ(counts[2], c.doubleton);
    if (c.doubleton == 2) {
      EXPECT_NEAR(p.x(1), 1.0, 1e-15);
      EXPECT_NEAR(p.x(2), 2.0, 1e-15);
      EXPECT_NEAR(p.F(1), 0.0, 1e-15);
      EXPECT_NEAR(p.F(2), 0.0, 1e-15);
      EXPECT_EQ(p.records(), (std::vector<Record>{{1, 1, 1, -kInf, kInf}, {1, 2, 1, -kInf, kInf}}));
    } else {
      EXPECT_TRUE(p.records().empty());
    }
  }
}

struct PairCase {
  const char *name;
  double s1, s2;     // F_1 = y - s1, F_2 = 2 (y - s2) with y = x_3 + x_4
  double l1, u1, l2, u2;
  int result, duplicated;
  std::vector<Record> records;
  std::string log;
};

const PairCase kPair[] = {
    {"both free and equal", 3, 3, -kInf, kInf, -kInf, kInf, 12, 0, {}, ""},
    {"both free, s apart by 1", 3, 2, -kInf, kInf, -kInf, kInf, 9, 0, {}, ""},
    // y = 3 makes F_2 = 4 > 0: x_2 sits at its lower bound
    {"free and lower bounded, admissible", 3, 1, -kInf, kInf, 0, kInf, 12, 1,
     {{1, 2, 1, 0, kInf}}, ""},
    {"free and lower bounded, contradicting", 1, 3, -kInf, kInf, 0, kInf, 9, 0, {},
     "Duplicate MCPR: infeasible.\n"},
    {"lower bounded and free, within 1e-10", 3, 3 + 5e-11, 0, kInf, -kInf, kInf, 12, 0, {}, ""},
    {"upper bounded and free, admissible", 3, 1, -kInf, 0, -kInf, kInf, 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    // y <= 5 and y <= 3: the first is the looser
    {"two upper bounded, the looser goes", 5, 3, -kInf, 0, -kInf, 0, 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    {"two lower bounded, the looser goes", 5, 3, 0, kInf, 0, kInf, 12, 1, {{1, 2, 1, 0, kInf}},
     ""},
    {"two upper bounded and equal", 3, 3, -kInf, 0, -kInf, 0, 12, 0, {}, ""},
    // y <= 3 and y >= 5
    {"opposite and contradicting, first y <= s", 3, 5, -kInf, 0, 0, kInf, 9, 0, {},
     "Duplicate MCPR: infeasible: test 1: 3.0000e+00 5.0000e+00 -2.0000e+00\n"},
    {"opposite and contradicting, first y >= s", 5, 3, 0, kInf, -kInf, 0, 9, 0, {},
     "Duplicate MCPR: infeasible: test 2: 5.0000e+00 3.0000e+00 2.0000e+00\n"},
    {"opposite around a range", 5, 3, -kInf, 0, 0, kInf, 12, 0, {}, ""},
    // y = 5 makes F_1 = 2 > 0: x_1 at its lower bound; y = 1 at its upper
    {"boxed and free, positive", 3, 5, 0, 1, -kInf, kInf, 12, 1, {{1, 1, 2, 0, 1}}, ""},
    {"boxed and free, negative", 3, 1, 0, 1, -kInf, kInf, 12, 1, {{1, 1, 2, 0, 1}}, ""},
    {"boxed and free, equal", 3, 3, 0, 1, -kInf, kInf, 12, 0, {}, ""},
    // y <= 1 < 3: F_1 < 0, the upper bound; y >= 5 > 3: the lower bound
    {"boxed and upper bounded below it", 3, 1, 0, 1, -kInf, 0, 12, 1, {{1, 1, 2, 0, 1}}, ""},
    {"boxed and lower bounded above it", 3, 5, 0, 1, 0, kInf, 12, 1, {{1, 1, 2, 0, 1}}, ""},
    {"boxed and lower bounded below it", 3, 1, 0, 1, 0, kInf, 12, 0, {}, ""},
    {"free and boxed", 5, 3, -kInf, kInf, 0, 1, 12, 1, {{1, 2, 1, 0, 1}}, ""},
    {"both boxed", 5, 3, 0, 1, 0, 1, 12, 0, {}, ""},
};

TEST_F(LinearRowsTest, ProportionalRowsBySense) {
  const double boxed_x1[] = {0, 1, 1, 0};  // where each boxed x_1 goes, in order
  int boxed = 0;
  for (const auto &c : kPair) {
    SCOPED_TRACE(c.name);
    // rows 3 and 4 depend on their own variables through nonlinear entries
    Posed p(linear_host({{0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                        {-c.s1, -2 * c.s2, 0, 0}, {c.l1, c.l2, -kInf, -kInf},
                        {c.u1, c.u2, kInf, kInf}),
            {{3, 3}, {4, 4}});
    zarn::MCPR_Mark(p.mcp);
    int duplicated = -1;
    sink.clear();
    EXPECT_EQ(zarn::MCPR_Duplicates(p.mcp, 1, &duplicated), c.result);
    EXPECT_EQ(duplicated, c.duplicated);
    EXPECT_EQ(sink.log(), c.log);
    EXPECT_EQ(p.records(), c.records);
    if (c.duplicated == 1 && c.l1 == 0 && c.u1 == 1) {
      EXPECT_EQ(p.x(1), boxed_x1[boxed++]);
    }
  }
}

// Rows 3 and 4 depend on x_1 alone; the fold of rows 1 and 2 fixes x_1,
// which leaves them without a non-fixed entry: they leave their group (and
// their free variables, whose values of y differ, are never compared).
TEST_F(LinearRowsTest, AGroupedRowLeftWithoutAFreeEntryIsDropped) {
  Posed p(linear_host({{0, 0, 1, 1}, {0, 0, 2, 2}, {1, 0, 0, 0}, {2, 0, 0, 0}},
                      {-5, -6, 1, 5}, {-kInf, -kInf, -kInf, -kInf}, {0, 0, kInf, kInf}));
  zarn::MCPR_Mark(p.mcp);
  int duplicated = -1;
  sink.clear();
  EXPECT_EQ(zarn::MCPR_Duplicates(p.mcp, 1, &duplicated), 12);
  EXPECT_EQ(duplicated, 1);
  EXPECT_EQ(sink.log(), "");
  EXPECT_EQ(p.records(), (std::vector<Record>{{1, 1, 2, -kInf, 0}}));
}

class LinearColumnsTest : public zarn_test::ZarnTest {};

struct ColumnCase {
  const char *name;
  Dense M;
  double l, u;       // bounds of x_1
  int zero, single;
  double x;
};

// Row 2 depends on x_2 through an entry declared nonlinear.
const ColumnCase kColumn[] = {
    {"in no row, boxed", {{0, 1}, {0, 1}}, 0, 4, 1, 0, 0},
    {"in no row, one bound infinite", {{0, 1}, {0, 1}}, 0, kInf, 0, 0, 0},
    {"its diagonal only, free", {{3, 1}, {0, 1}}, -kInf, kInf, 0, 1, 0},
    {"its diagonal only, a > 0", {{3, 1}, {0, 1}}, 2, 5, 0, 1, 2},
    {"its diagonal only, a > 0, no lower bound", {{3, 1}, {0, 1}}, -kInf, 5, 0, 1, 5},
    {"its diagonal only, a < 0, boxed", {{-3, 1}, {0, 1}}, 2, 5, 0, 1, 2},
    {"its diagonal only, a < 0, one-sided", {{-3, 1}, {0, 1}}, 2, kInf, 0, 0, 0},
    {"one entry off its diagonal", {{0, 1}, {1, 1}}, 2, 5, 0, 0, 0},
};

TEST_F(LinearColumnsTest, ZeroAndSingleColumns) {
  for (const auto &c : kColumn) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(c.M, {1, 1}, {c.l, -kInf}, {c.u, kInf}, {2.5, 0}), {{2, 2}});
    zarn::MCPC_Mark(p.mcp);
    int counts[3] = {-1, -1, -1};
    EXPECT_EQ(zarn::MCPC_Columns(p.mcp, 1, &counts[0], &counts[1], &counts[2]), 12);
    EXPECT_EQ(counts[0], c.zero);
    EXPECT_EQ(counts[1], c.single);
    EXPECT_EQ(counts[2], 0);
    const std::vector<Record> records = p.records();
    if (c.zero + c.single == 1) {
      EXPECT_EQ(records, (std::vector<Record>{{3, 1, 1, c.l, c.u}}));
      EXPECT_EQ(p.x(1), c.x);
      // F follows the fixed variable in every row of its column
      EXPECT_NEAR(p.F(1), c.M[0][0] * c.x + 1, 1e-15);
    } else {
      EXPECT_TRUE(records.empty());
    }
  }
}

struct ColumnPairCase {
  const char *name;
  Dense M;           // columns 1 and 2 are the pair
  double l1, u1, l2, u2;
  int duplicated;
  std::vector<Record> records;
};

// Row 2's entry in column 3 is nonlinear, so column 3 is not linear.
const ColumnPairCase kColumnPair[] = {
    {"boxed and free in one row", {{0, 0, 1}, {0, 0, 1}, {2, 4, 1}}, 0, 1, -kInf, kInf, 1,
     {{4, 1, 2, 0, 1}}},
    {"free and boxed in two rows", {{1, 2, 1}, {0, 0, 1}, {2, 4, 1}}, -kInf, kInf, 1, 3, 1,
     {{4, 2, 1, 1, 3}}},
    {"both free", {{0, 0, 1}, {0, 0, 1}, {2, 4, 1}}, -kInf, kInf, -kInf, kInf, 0, {}},
    {"boxed and one-sided", {{0, 0, 1}, {0, 0, 1}, {2, 4, 1}}, 0, 1, 0, kInf, 0, {}},
    {"an entry only one of them has", {{0, 1, 1}, {0, 0, 1}, {2, 4, 1}}, 0, 1, -kInf, kInf, 0,
     {}},
    // keyed equal, compared, and found apart in the middle row, before the
    // last row's entry of the work vector is used
    {"proportional only within 1e-9", {{1, 2, 1}, {3, 6 * (1 + 1e-9), 1}, {2, 4, 1}}, 0, 1,
     -kInf, kInf, 0, {}},
};

TEST_F(LinearColumnsTest, ProportionalColumns) {
  for (const auto &c : kColumnPair) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reverse ? ", rows stored in reverse" : ""));
      Host h = linear_host(c.M, {-3, -4, -5}, {c.l1, c.l2, -kInf}, {c.u1, c.u2, kInf},
                           {0.5, 2, 0});
      h.reverse_rows = reverse;
      Posed p(std::move(h), {{2, 3}});
      zarn::MCPC_Mark(p.mcp);
      int duplicated = -1;
      EXPECT_EQ(zarn::MCPC_Duplicates(p.mcp, 1, &duplicated), 12);
      EXPECT_EQ(duplicated, c.duplicated);
      EXPECT_EQ(p.records(), c.records);
      // the comparison's work vector is clean again, whatever the outcome
      const double *w = CommonWorkspace_DenseVector(zarn::kPoolColumnWork)->array;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], 0.0) << i;
    }
  }
}

TEST_F(LinearColumnsTest, FixPrimitivesKeepFAndCountsAndQueueTheirLines) {
  // x_1 enters rows 2 and 3; row 3's variable is fixed at the start
  const Dense M = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}};
  const Vec q = {0, 0, 0}, l = {-kInf, -kInf, 4}, u = {kInf, kInf, 4}, x0 = {0, 0, 4};
  for (bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "MCPC_Fix" : "MCPR_Fix");
    Posed p(linear_host(M, q, l, u, x0));
    if (columns) zarn::MCPC_Mark(p.mcp);
    else zarn::MCPR_Mark(p.mcp);
    while (zarn::presolve_state().queue_length > 0) zarn::MCP_Presolve_Dequeue(p.mcp);
    const double F3 = p.F(3);
    if (columns) zarn::MCPC_Fix(p.mcp, 1, 1, 3, 1, 2.0);
    else zarn::MCPR_Fix(p.mcp, 1, 1, 1, 1, 2.0);
    EXPECT_EQ(p.F(2), 2.0);
    EXPECT_EQ(p.F(3), F3 + 4.0);  // the fixed row's F follows too
    EXPECT_EQ(p.row_count(2), 1);
    EXPECT_EQ(p.row_count(3), 0);  // a fixed row keeps no count
    EXPECT_EQ(p.row_count(1), 0);
    EXPECT_EQ(p.col_count(2), 1);  // row 1's entry in column 2 is gone
    // MCPR queues row 2, which became short; MCPC queues column 2
    ASSERT_EQ(zarn::presolve_state().queue_length, 1);
    EXPECT_EQ(zarn::MCP_Presolve_Dequeue(p.mcp), 2);
    EXPECT_EQ(p.records(), (std::vector<Record>{{columns ? 3 : 1, 1, 1, -kInf, kInf}}));
  }
}

class LinearDriverTest : public zarn_test::ZarnTest {
 protected:
  int run(Posed &p, int *changed) {
    p.host.calls.clear();
    sink.clear();
    return zarn::MCP_Presolve_Linear(p.mcp, changed);
  }
};

TEST_F(LinearDriverTest, WithoutLinearEntriesNothingHappens) {
  Posed p(linear_host({{2, 0}, {0, 1}}, {-4, 0}));
  p.hooks.declare_linear = false;
  MCP_PresolveInterface r = p.hooks.record();
  MCP_SetPresolveInterface(p.mcp, &r);
  p.prepare();
  int changed = -1;
  EXPECT_EQ(run(p, &changed), 12);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(sink.log(), "");
  EXPECT_EQ(p.host.count("function_evaluation"), 0);
  EXPECT_TRUE(p.records().empty());
}

// Rows 1 and 2 fix x_1 = 2 and x_2 = 2 (row 2 shortened by the first fix);
// x_4 in [0, 3] enters no row and goes once the rows have nothing left;
// rows 3 and 4 stay (row 3 nonlinear, row 4 on the free x_3).
Host sweeps_host() {
  return linear_host({{2, 0, 0, 0}, {-1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}}, {-4, 0, -1, -5},
                     {-kInf, -kInf, -kInf, 0}, {kInf, kInf, kInf, 3});
}

TEST_F(LinearDriverTest, RowSweepsThenColumnSweeps) {
  Posed p(sweeps_host(), {{3, 3}});
  int changed = -1;
  EXPECT_EQ(run(p, &changed), 12);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sink.log(),
            "MCPR: Zero:     0 Single:     2 Double:     0 Forced:     0\n"
            "MCPC: Zero:     1 Single:     0 Double:     0\n");
  // after the row sweep and after the column sweep
  EXPECT_EQ(p.host.count("function_evaluation"), 2);
  EXPECT_EQ(p.x(1), 2.0);
  EXPECT_EQ(p.x(2), 2.0);
  EXPECT_EQ(p.x(4), 0.0);
  std::vector<int> passes;
  EXPECT_EQ(p.records(&passes), (std::vector<Record>{{1, 1, 1, -kInf, kInf},
                                                      {1, 2, 2, -kInf, kInf},
                                                      {3, 4, 4, 0, 3}}));
  EXPECT_EQ(passes, (std::vector<int>{1, 1, 2}));
}

// Row 1 (x_2 + 2 over x_2 in [0, 5]) forces x_1 to 0, which leaves row 2
// a single row in x_2: the forced loop runs the rows again and prints the
// line again with its own counts.
TEST_F(LinearDriverTest, ForcedRowsRunTheRowsAgain) {
  Posed p(linear_host({{0, 1, 0}, {1, 2, 0}, {0, 0, 1}}, {2, -4, 0}, {0, 0, -kInf},
                      {kInf, 5, kInf}),
          {{3, 3}});
  int changed = -1;
  EXPECT_EQ(run(p, &changed), 12);
  EXPECT_EQ(sink.log(),
            "MCPR: Zero:     0 Single:     0 Double:     0 Forced:     1\n"
            "MCPR: Zero:     0 Single:     1 Double:     0 Forced:     0\n");
  EXPECT_EQ(p.x(1), 0.0);
  EXPECT_EQ(p.x(2), 2.0);
  EXPECT_EQ(p.host.count("function_evaluation"), 1);
}

// Rows 1 and 2 (y <= 5 and y <= 3, y = x_3 + x_4) are proportional: the
// first goes; then columns 3 and 4 are proportional over the rows left, x_3
// boxed and x_4 free: x_3 goes. Rows 3 and 4 are nonlinear in x_2.
TEST_F(LinearDriverTest, DuplicatesOfRowsAndColumnsPrintTheirLines) {
  Posed p(linear_host({{0, 0, 1, 1}, {0, 0, 2, 2}, {0, 1, 0, 0}, {0, 1, 0, 0}},
                      {-5, -6, 0.5, 0}, {-kInf, -kInf, 0, -kInf}, {0, 0, 1, kInf}),
          {{3, 2}, {4, 2}});
  int changed = -1;
  EXPECT_EQ(run(p, &changed), 12);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sink.log(), "MCPR: Duplicated:     1\nMCPC: Duplicated:     1\n");
  EXPECT_EQ(p.records(), (std::vector<Record>{{1, 1, 2, -kInf, 0}, {4, 3, 4, 0, 1}}));
}

TEST_F(LinearDriverTest, InfeasibleAndUndefinedEnds) {
  {
    SCOPED_TRACE("a zero row without the bound its sign needs");
    Posed p(linear_host({{0, 0}, {0, 1}}, {2, 0}, {-kInf, -kInf}, {5, kInf}), {{2, 2}});
    int changed = -1;
    EXPECT_EQ(run(p, &changed), 9);
    EXPECT_EQ(sink.log(), "Zero: infeasible.\n");
  }
  {
    SCOPED_TRACE("F undefined after a sweep");
    Host h = sweeps_host();
    h.errors = [](const Vec &x) { return x[0] == 2.0 ? 1 : 0; };
    Posed p(std::move(h), {{3, 3}});
    int changed = -1;
    EXPECT_EQ(run(p, &changed), 8);
    EXPECT_EQ(sink.log(),
              "MCPR: Zero:     0 Single:     2 Double:     0 Forced:     0\n"
              "Function undefined.\n");
    EXPECT_EQ(p.records().size(), 2u);
  }
}

}  // namespace

namespace {

class LinearMisuseTest : public zarn_test::ZarnTest {};

TEST_F(LinearMisuseTest, MisuseEndsTheProcess) {
  Posed p(linear_host({{2, 0}, {0, 1}}, {-4, 0}));
  EXPECT_ZARN_ERROR(zarn::MCPR_Fix(p.mcp, 1, 1, 1, 3, 0.0), "MCP_Presolve", "MCPR_Fix",
                    "invalid argument");
  EXPECT_ZARN_ERROR(zarn::MCPC_Fix(p.mcp, 1, 1, 3, 0, 0.0), "MCP_Presolve", "MCPC_Fix",
                    "invalid argument");
  int changed = 0;
  EXPECT_ZARN_ERROR(zarn::MCP_Presolve_Linear(p.mcp, nullptr), "MCP_Presolve", "Presolve_Linear",
                    "null argument");
  // a record the presolve never prepared
  MCPHandle bare(MCP_Create(2, 4));
  EXPECT_ZARN_ERROR(zarn::MCP_Presolve_Linear(bare, &changed), "MCP_Presolve", "Presolve_Linear",
                    "null workspace");
  EXPECT_ZARN_ERROR(zarn::MCP_Check_Skew_Symmetry(bare), "MCP_Presolve", "Check_Skew_Symmetry",
                    "null workspace");
  int duplicated = 0;
  EXPECT_ZARN_ERROR(zarn::MCP_Duplicate(bare, 1, &duplicated), "MCP_Presolve", "Duplicate",
                    "null workspace");
}

}  // namespace
