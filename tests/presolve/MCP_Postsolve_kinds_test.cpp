// Postsolve of the duplicate-row fold (kind 2), the linear column recovered
// from its own row (kind 3) and the duplicate linear columns (kind 4): the
// moves, the partner taking up the change so that every row keeps its
// value, F kept consistent, and the inconsistencies that end the process.
#include "presolve/reductions_impl.hpp"
#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;

namespace {

class PostsolveKindsTest : public zarn_test::ZarnTest {};

void fix_at(MCP *mcp, int j, double x) {
  mcp->mod_l->array[j - 1] = mcp->mod_u->array[j - 1] = x;
}

Vec current_f(const Posed &p) {
  Vec f;
  for (int i = 1; i <= p.host.n; ++i) f.push_back(p.F(i));
  return f;
}

Vec point(const Posed &p) {
  Vec x;
  for (int i = 1; i <= p.host.n; ++i) x.push_back(p.x(i));
  return x;
}

// Rows 1 and 2 are proportional constraint rows, row 1 = 2 × row 2, and
// their columns likewise; rows 3 and 4 hold the columns. Row 1's
// multiplier (free during the solve) is at x1, row 2's at x2.
const Dense kFoldM = {{0, 0, 2, 2}, {0, 0, 1, 1}, {-2, -1, 0, 0}, {-2, -1, 0, 0}};

struct FoldCase {
  const char *name;
  double x1, l1, u1;    // x1 and its restored bounds
  double x2, l2, u2;    // the partner
  double x1_after, x2_after;
};

const FoldCase kFold[] = {
    {"inside its bounds: nothing moves", -0.5, -kInf, 0, 0, 0, kInf, -0.5, 0},
    // 0.5 above its upper bound, a_var / a_other = 2: the partner takes 1.0
    {"above its upper bound", 0.5, -kInf, 0, 0, 0, kInf, 0, 1},
    {"below its lower bound", -0.5, 0, kInf, 0, -kInf, 0, 0, -1},
};

TEST_F(PostsolveKindsTest, FoldedRowsShareTheMove) {
  for (const auto &c : kFold) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(kFoldM, {1, 2, 3, 4}, {}, {}, {c.x1, c.x2, 1, 1}));
    p.mcp->mod_l->array[1] = c.l2;
    p.mcp->mod_u->array[1] = c.u2;
    const Vec F = current_f(p);
    push_record(p.mcp, 2, 1, 2, c.l1, c.u1);
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.x(1), c.x1_after);
    EXPECT_EQ(p.x(2), c.x2_after);
    EXPECT_EQ(p.l(1), c.l1);
    EXPECT_EQ(p.u(1), c.u1);
    // the rows of the two columns keep their values; F follows the point
    mcp_test::expect_near(current_f(p), F, 1e-15);
    mcp_test::expect_near(current_f(p), p.host.F(point(p)), 1e-15);
  }
}

struct ColumnCase {
  const char *name;
  double a, q;          // row 1: F_1 = a x_1 + x_2 + q; x_2 = 0
  bool nonlinear;       // a declared nonlinear
  double x1;            // recovered
};

// x_1 restored to [0, 10], fixed at 0 by the presolve.
const ColumnCase kColumn[] = {
    {"a > 0, the zero inside", 2, -4, false, 2},
    {"a > 0, the zero above", 2, -40, false, 10},
    {"a > 0, the zero below", 2, 4, false, 0},
    {"a < 0, the zero inside", -1, 3, false, 3},
    {"a < 0, F positive throughout", -1, 30, false, 0},
    {"a < 0, F negative throughout", -1, -1, false, 10},
    {"in no row, F < 0: the upper bound", 0, -3, false, 10},
    {"in no row, F >= 0: where it is", 0, 3, false, 0},
    {"its entry nonlinear counts as none", 2, -4, true, 10},
};

TEST_F(PostsolveKindsTest, ColumnRecoveredFromItsOwnRow) {
  for (const auto &c : kColumn) {
    SCOPED_TRACE(c.name);
    std::set<std::pair<int, int>> nonlinear;
    if (c.nonlinear) nonlinear.insert({1, 1});
    Posed p(linear_host({{c.a, 1}, {0, 1}}, {c.q, 0}, {0, -kInf}, {10, kInf}), nonlinear);
    fix_at(p.mcp, 1, 0.0);
    push_record(p.mcp, 3, 1, 1, 0, 10);
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.x(1), c.x1);
    mcp_test::expect_near(current_f(p), p.host.F(point(p)), 1e-15);
  }
}

// Columns 1 (x_1 in [0, 1], fixed at 0) and 2 (free) are proportional:
// column 1 = 0.5 × column 2 in rows 3 and 4; row 1 is F_1 = x_3 - q.
struct ColumnPairCase {
  const char *name;
  double q;
  double x1, x2;
};

const ColumnPairCase kColumnPair[] = {
    {"F_1 >= 0: it stays at its lower bound", 2, 0, 1},
    // F_1 = -1: x_1 to 1, x_2 down by 0.5 so 2 x_1 + 4 x_2 keeps its value
    {"F_1 < 0: its upper bound, the partner shifts", 4, 1, 0.5},
};

TEST_F(PostsolveKindsTest, DuplicateColumnsMoveTogether) {
  const Dense M = {{0, 0, 1, 0}, {0, 0, 0, 1}, {2, 4, 1, 0}, {1, 2, 0, 1}};
  for (const auto &c : kColumnPair) {
    SCOPED_TRACE(c.name);
    Posed p(linear_host(M, {-c.q, 0, 0, 0}, {0, -kInf, -kInf, -kInf}, {1, kInf, kInf, kInf},
                        {0, 1, 3, 3}));
    fix_at(p.mcp, 1, 0.0);
    const double F3 = p.F(3), F4 = p.F(4);
    push_record(p.mcp, 4, 1, 2, 0, 1);
    zarn::MCP_Postsolve(p.mcp);
    EXPECT_EQ(p.x(1), c.x1);
    EXPECT_EQ(p.x(2), c.x2);
    EXPECT_EQ(p.F(3), F3);
    EXPECT_EQ(p.F(4), F4);
    mcp_test::expect_near(current_f(p), p.host.F(point(p)), 1e-15);
  }
}

TEST_F(PostsolveKindsTest, PartnersThatCannotTakeUpTheChangeEndTheProcess) {
  {
    SCOPED_TRACE("a fold whose partner would leave its bounds");
    Posed p(linear_host(kFoldM, {1, 2, 3, 4}, {}, {}, {0.5, 0, 1, 1}));
    p.mcp->mod_l->array[1] = 0.0;
    p.mcp->mod_u->array[1] = 0.5;
    push_record(p.mcp, 2, 1, 2, -kInf, 0);
    EXPECT_ZARN_SENTENCE(zarn::MCP_Postsolve(p.mcp), "Can't happen.\n");
  }
  {
    SCOPED_TRACE("duplicate columns without a common row");
    Posed p(linear_host({{0, 0, 1}, {0, 0, 1}, {2, 0, 1}}, {-4, 0, 0}, {0, -kInf, -kInf},
                        {1, kInf, kInf}, {0, 1, 3}));
    fix_at(p.mcp, 1, 0.0);
    push_record(p.mcp, 4, 1, 2, 0, 1);
    EXPECT_ZARN_SENTENCE(zarn::MCP_Postsolve(p.mcp), "Can't happen.\n");
  }
  {
    SCOPED_TRACE("a partner out of range");
    Posed p(linear_host(kFoldM, {1, 2, 3, 4}));
    push_record(p.mcp, 4, 1, 9, 0, 1);
    EXPECT_ZARN_ERROR(zarn::MCP_Postsolve(p.mcp), "MCP_Postsolve", "Postsolve",
                      "consistency error");
  }
}

}  // namespace
