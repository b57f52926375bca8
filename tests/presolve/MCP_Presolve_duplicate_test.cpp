// Duplicate constraint rows: which pair folds how (kind 1 and kind 2
// records), the contradictions with and without their lines, the rows that
// must not be compared, a group of three, and the same outcome whatever
// order the host stores a column's rows in.
#include <string>

#include "presolve/reductions_impl.hpp"
#include "tests/presolve/presolve_solve_testing.hpp"

using namespace presolve_test;

namespace {

class DuplicateRowsTest : public zarn_test::ZarnTest {};

// The optimality system of rows A y (sense) b over y in [0, 10] with no
// cost: the multipliers (variables 1..m) carry the rows' senses, and the
// boxed y rows are no candidates.
Host rows_host(const Dense &A, const Vec &b, const std::string &sense) {
  const size_t n = A[0].size();
  return kkt(LP{A, b, sense, Vec(n, 0.0), Vec(n, 0.0), Vec(n, 10.0)});
}

struct FoldCase {
  const char *name;
  Dense A;
  Vec b;
  std::string sense;
  int result, duplicated;
  std::vector<Record> records;
  std::string log;
};

const FoldCase kFold[] = {
    // y1 + 2 y2 <= 4 is looser than 2 y1 + 4 y2 <= 6 (y <= 3)
    {"the looser of two less-or-equal rows goes", {{1, 2}, {2, 4}}, {4, 6}, "LL", 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    {"a ratio within 1e-10 still folds", {{1, 1}, {2, 2 * (1 + 5e-11)}}, {4, 6}, "LL", 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    // -2 y1 - 2 y2 >= -4 says y <= 2
    {"a row scaled by a negative factor", {{1, 1}, {-2, -2}}, {3, -4}, "LG", 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    {"of two greater-or-equal rows the lower bound goes", {{1, 1}, {1, 1}}, {1, 2}, "GG", 12, 1,
     {{1, 1, 2, 0, kInf}}, ""},
    // y <= 3 and y >= 3: the first multiplier is freed, the second fixed
    {"opposite rows that meet in a point", {{1, 1}, {-1, -1}}, {3, -3}, "LL", 12, 1,
     {{2, 1, 2, -kInf, 0}, {1, 2, 1, -kInf, 0}}, ""},
    {"opposite rows that meet in a point, the first y >= beta", {{1, 1}, {1, 1}}, {3, 3}, "GL", 12,
     1, {{2, 2, 1, -kInf, 0}, {1, 1, 2, 0, kInf}}, ""},
    {"opposite rows around a true range", {{1, 1}, {1, 1}}, {3, 2}, "LG", 12, 0, {}, ""},
    {"opposite rows without a common point, y <= beta first", {{1, 1}, {1, 1}}, {2, 3}, "LG", 9, 0,
     {}, "Duplicate: infeasible: test 1: 2.0000e+00 3.0000e+00 -1.0000e+00\n"},
    {"opposite rows without a common point, y >= beta first", {{1, 1}, {1, 1}}, {3, 2}, "GL", 9, 0,
     {}, "Duplicate: infeasible: test 2: 3.0000e+00 2.0000e+00 1.0000e+00\n"},
    {"two equal equality rows", {{1, 1}, {2, 2}}, {1, 2}, "==", 12, 1, {{1, 2, 1, -kInf, kInf}},
     ""},
    {"two equality rows that contradict each other", {{1, 1}, {1, 1}}, {1, 2}, "==", 9, 0, {}, ""},
    {"an equality row implies a one-sided row", {{1, 1}, {1, 1}}, {1, 2}, "=L", 12, 1,
     {{1, 2, 1, -kInf, 0}}, ""},
    {"an equality row first contradicts a one-sided row", {{1, 1}, {1, 1}}, {3, 2}, "=L", 9, 0, {},
     ""},
    {"a one-sided row implied by an equality row", {{1, 1}, {1, 1}}, {2, 1}, "L=", 12, 1,
     {{1, 1, 2, -kInf, 0}}, ""},
    {"a one-sided row contradicted by an equality row", {{1, 1}, {1, 1}}, {1, 2}, "L=", 9, 0, {},
     "Duplicate: infeasible.\n"},
    {"coefficients proportional only within 1e-7", {{1, 1}, {1, 1.0000001}}, {3, 2}, "LL", 12, 0,
     {}, ""},
    {"a third column only one of the rows has", {{1, 1, 0}, {1, 1, 1}}, {3, 2}, "LL", 12, 0, {},
     ""},
    // y <= 4, 3 and 5: the first goes to the second, then the third
    {"three rows of one pattern", {{1, 1}, {2, 2}, {1, 1}}, {4, 6, 5}, "LLL", 12, 2,
     {{1, 1, 2, -kInf, 0}, {1, 3, 2, -kInf, 0}}, ""},
};

TEST_F(DuplicateRowsTest, PairsFoldByTheirSenses) {
  for (const auto &c : kFold) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reverse ? ", rows stored in reverse" : ""));
      Host h = rows_host(c.A, c.b, c.sense);
      h.reverse_rows = reverse;
      Posed p(std::move(h));
      ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), p.host.n);
      int duplicated = -1;
      sink.clear();
      EXPECT_EQ(zarn::MCP_Duplicate(p.mcp, 1, &duplicated), c.result);
      EXPECT_EQ(duplicated, c.duplicated);
      EXPECT_EQ(sink.log(), c.log);
      std::vector<int> passes;
      EXPECT_EQ(p.records(&passes), c.records);
      for (int pass : passes) EXPECT_EQ(pass, 1);
    }
  }
}

TEST_F(DuplicateRowsTest, PointFoldMakesTheKeptRowAnEquality) {
  Posed p(rows_host({{1, 1}, {-1, -1}}, {3, -3}, "LL"));
  zarn::MCP_Presolve_FindConstraints(p.mcp);
  int duplicated = 0;
  ASSERT_EQ(zarn::MCP_Duplicate(p.mcp, 1, &duplicated), 12);
  EXPECT_EQ(p.l(1), -kInf);
  EXPECT_EQ(p.u(1), kInf);
  EXPECT_EQ(p.l(2), 0.0);
  EXPECT_EQ(p.u(2), 0.0);
  // the fixed multiplier leaves the y rows' counts
  EXPECT_EQ(p.col_count(3), 1);
  EXPECT_EQ(p.row_count(3), 1);
}

// Box rows and rows that are no constraint rows are never candidates.
TEST_F(DuplicateRowsTest, OnlyOneSidedAndEqualityConstraintRowsAreCandidates) {
  Host h = rows_host({{1, 2}, {2, 4}}, {4, 6}, "LL");
  h.l[1] = -1.0;  // the second multiplier boxed
  Posed boxed(std::move(h));
  zarn::MCP_Presolve_FindConstraints(boxed.mcp);
  int duplicated = 0;
  EXPECT_EQ(zarn::MCP_Duplicate(boxed.mcp, 1, &duplicated), 12);
  EXPECT_EQ(duplicated, 0);
  EXPECT_TRUE(boxed.records().empty());

  Posed plain(rows_host({{1, 2}, {2, 4}}, {4, 6}, "LL"));
  // no identification: no flag is set, nothing is compared
  IDenseVector_Zeros(CommonWorkspace_IDenseVector(zarn::kPoolConstraint), plain.host.n);
  EXPECT_EQ(zarn::MCP_Duplicate(plain.mcp, 1, &duplicated), 12);
  EXPECT_EQ(duplicated, 0);
}

}  // namespace
