// Presolve data and primitives: the row index over any storage layout, the
// counts, the fix and bound primitives with their records, F updates and
// queueing, and the circular candidate queue.
#include <algorithm>

#include "tests/presolve/presolve_testing.hpp"

using namespace presolve_test;
using zarn::PresolveView;

namespace {

class PresolveDataTest : public zarn_test::ZarnTest {};

// Lays the model Jacobian's columns out again, last column first, with two
// unused positions before each: the row index must not depend on the
// storage order, and gaps must stay unnamed.
void relay_backwards(MCP *mcp) {
  SparseMatrix *J = mcp->mod_eval->j;
  const int n = J->cols;
  std::vector<int> rows, starts(n), lens(n);
  std::vector<double> vals;
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  for (int j = 0; j < n; ++j)
    for (int k = J->col->array[j] - 1; k < J->col->array[j] - 1 + J->len->array[j]; ++k)
      cols[j].push_back({J->row->array[k], J->data->array[k]});
  int p = 0;
  for (int j = n - 1; j >= 0; --j) {
    p += 2;
    starts[j] = p + 1;
    lens[j] = static_cast<int>(cols[j].size());
    for (const auto &e : cols[j]) {
      J->row->array[p] = e.first;
      J->data->array[p] = e.second;
      ++p;
    }
  }
  for (int j = 0; j < n; ++j) {
    J->col->array[j] = starts[j];
    J->len->array[j] = lens[j];
  }
  J->nnz = p;
  J->row->elements = J->data->elements = p;
  mcp->mod_eval->nnz = p;
}

TEST_F(PresolveDataTest, RowIndexListsColumnsInOrderWhateverTheStorage) {
  const Dense M = {{0, 4, 0, 3, 0},
                   {1, 0, 0, 0, 6},
                   {0, 5, 2, 9, 0},  // entries in columns 2, 3, 4, stored 4, 3, 2
                   {0, 0, 0, 0, 0},
                   {7, 8, 0, 0, 1}};
  Posed p(linear_host(M, Vec(5, 1.0)));
  relay_backwards(p.mcp);
  p.prepare();
  const PresolveView v(p.mcp);
  const int extent = p.mcp->mod_eval->nnz;
  ASSERT_EQ(p.mcp->elem_col->elements, extent);
  std::vector<bool> named(extent, false);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    std::vector<int> listed;
    for (int q = v.row_start[i] - 1; q < v.row_start[i] - 1 + v.row_len[i]; ++q) {
      const int k = v.row_to_colpos[q] - 1;
      named[k] = true;
      EXPECT_EQ(v.row[k], i + 1);
      listed.push_back(v.elem_col[k]);
      EXPECT_EQ(v.val[k], M[i][v.elem_col[k] - 1]);
    }
    std::vector<int> want;
    for (int j = 0; j < 5; ++j)
      if (M[i][j] != 0.0) want.push_back(j + 1);
    EXPECT_EQ(listed, want);
  }
  for (int k = 0; k < extent; ++k)
    if (!named[k]) {
      EXPECT_EQ(v.elem_col[k], 0) << "gap position " << k + 1;
    }
  EXPECT_EQ(std::count(named.begin(), named.end(), true), 10);
}

TEST_F(PresolveDataTest, CountsTakeNonlinearAndLargeEntriesOfFreeVariables) {
  // (1,1) a stored nonlinear zero, (1,2) 1e-10 and (2,1) 1.5e-10 linear;
  // variable 3 fixed: its row and column count nothing.
  const Dense M = {{0, 1e-10, 0, 2}, {1.5e-10, 0, 5, 0}, {1, 1, 0, 1}, {0, 3, 7, 0}};
  Host h = linear_host(M, Vec(4, 0.0), {-kInf, -kInf, 1.0, -kInf}, {kInf, kInf, 1.0, kInf});
  h.pattern = {{true, true, false, true},
               {true, false, true, false},
               {true, true, false, true},
               {false, true, true, false}};
  Posed p(std::move(h), {{1, 1}});
  EXPECT_EQ(mcp_test::values(p.mcp->row_count), (std::vector<int>{2, 1, 0, 1}));
  EXPECT_EQ(mcp_test::values(p.mcp->col_count), (std::vector<int>{2, 1, 0, 1}));
}

// Row 1 is a constraint row with entries in columns 2 to 4; rows 2 to 4
// carry a diagonal and are not.
Dense three_entry_row() {
  return {{0, 1, 1, 1}, {-1, 2, 0, 0}, {-1, 0, 2, 0}, {-1, 0, 0, 2}};
}

TEST_F(PresolveDataTest, FixMovesFAndQueuesARowThatBecameShort) {
  Posed p(linear_host(three_entry_row(), {0, 1, 2, 3}, {}, {}, {0, 0.5, 0, 0}));
  ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 1);
  zarn::MCP_Presolve_QueueReset(p.mcp);
  const zarn::PresolveState &q = zarn::presolve_state();
  ASSERT_EQ(p.row_count(1), 3);

  // a move below 1e-10 leaves F alone
  const double F1 = p.F(1);
  MCP_Presolve_Fix(p.mcp, 1, 1, 1, 2, 0.5 + 5e-11);
  EXPECT_EQ(p.F(1), F1);
  EXPECT_EQ(p.x(2), 0.5 + 5e-11);
  EXPECT_EQ(p.row_count(1), 2);
  EXPECT_EQ(p.col_count(1), 2);  // row 2's entry in column 1 no longer counts
  EXPECT_EQ(q.queue_length, 1);

  // a move by 1 adds the column (row 3's own entry: its row is fixed now)
  const double F3 = p.F(3);
  MCP_Presolve_Fix(p.mcp, 1, 1, 1, 3, 1.0);
  EXPECT_DOUBLE_EQ(p.F(1), F1 + 1.0);
  EXPECT_EQ(p.F(3), F3);
  EXPECT_EQ(p.row_count(1), 1);
  EXPECT_EQ(q.queue_length, 1);  // already waiting

  // fixing a fixed variable again lowers nothing twice
  MCP_Presolve_Fix(p.mcp, 1, 1, 1, 3, 2.0);
  EXPECT_EQ(p.row_count(1), 1);
  EXPECT_EQ(p.col_count(1), 1);
  EXPECT_DOUBLE_EQ(p.F(1), F1 + 2.0);
  EXPECT_EQ(p.row_count(3), 0);
  EXPECT_EQ(p.col_count(3), 0);

  EXPECT_EQ(zarn::MCP_Presolve_Dequeue(p.mcp), 1);
  EXPECT_EQ(p.records(), (std::vector<Record>{{1, 2, 1, -kInf, kInf},
                                              {1, 3, 1, -kInf, kInf},
                                              {1, 3, 1, 1.0, 1.0}}));
}

TEST_F(PresolveDataTest, BoundCases) {
  struct Case {
    const char *name;
    double x0, lower, upper;
    double l, u, x;    // variable 2 afterwards
    double dF;         // F of rows 1 and 3 changes by dF times their entry
    bool flag_kept;    // row 2's constraint flag
  } cases[] = {
      {"bounds that meet fix at their mean", 0.0, 1.0, 1.0 + 5e-11, 1.0 + 2.5e-11,
       1.0 + 2.5e-11, 1.0 + 2.5e-11, 1.0 + 2.5e-11, false},
      {"the current bounds change nothing", 0.5, -kInf, kInf, -kInf, kInf, 0.5, 0.0, true},
      {"x moves into the new bounds", 5.0, 0.0, 3.0, 0.0, 3.0, 3.0, -2.0, true},
      {"x inside stays", 2.0, 0.0, 3.0, 0.0, 3.0, 2.0, 0.0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // row 2 = (-2, 0, -3), column 2 = (2, 0, 3): a constraint row; row 3 is
    // fixed and still follows the move
    const Dense M = {{1, 2, 0}, {-2, 0, -3}, {0, 3, 1}};
    Posed p(linear_host(M, {1, 1, 1}, {-kInf, -kInf, 4.0}, {kInf, kInf, 4.0}, {0, c.x0, 4.0}));
    ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 1);
    zarn::MCP_Presolve_QueueReset(p.mcp);
    const double F1 = p.F(1), F3 = p.F(3);
    MCP_Presolve_Bound(p.mcp, 1, 7, 1, 2, c.lower, c.upper);
    EXPECT_EQ(p.l(2), c.l);
    EXPECT_EQ(p.u(2), c.u);
    EXPECT_EQ(p.x(2), c.x);
    if (p.l(2) != p.u(2)) {
      EXPECT_DOUBLE_EQ(p.F(1), F1 + 2.0 * c.dF);
      EXPECT_DOUBLE_EQ(p.F(3), F3 + 3.0 * c.dF);
    }
    EXPECT_EQ(p.flag(2) == 1, c.flag_kept);
    EXPECT_EQ(p.records(), (std::vector<Record>{{1, 2, 7, -kInf, kInf}}));
  }
}

TEST_F(PresolveDataTest, QueueSlotsWrapAround) {
  Posed p(linear_host(Dense(3, Vec(3, 0.0)), {0, 0, 0}));
  ASSERT_EQ(zarn::MCP_Presolve_FindConstraints(p.mcp), 3);  // empty rows
  zarn::MCP_Presolve_QueueReset(p.mcp);
  const zarn::PresolveState &q = zarn::presolve_state();
  std::vector<int> order;
  zarn::MCP_Presolve_Enqueue(p.mcp, 1);
  zarn::MCP_Presolve_Enqueue(p.mcp, 2);
  zarn::MCP_Presolve_Enqueue(p.mcp, 1);  // waiting already
  EXPECT_EQ(q.queue_length, 2);
  order.push_back(zarn::MCP_Presolve_Dequeue(p.mcp));
  zarn::MCP_Presolve_Enqueue(p.mcp, 3);
  zarn::MCP_Presolve_Enqueue(p.mcp, 1);  // slot 4 is slot 1
  EXPECT_EQ(q.queue_length, 3);
  while (q.queue_length > 0) order.push_back(zarn::MCP_Presolve_Dequeue(p.mcp));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(q.queue_head, 2);
}

TEST_F(PresolveDataTest, MisuseEndsTheProcess) {
  Posed p(linear_host({{0, 1}, {-1, 0}}, {0, 0}));
  EXPECT_ZARN_SENTENCE(MCP_Presolve_Bound(p.mcp, 1, 7, 1, 2, 2.0, 1.0),
                       "Bound incorrect: 7: 2 2.0000e+00 1.0000e+00\n");
  EXPECT_ZARN_ERROR(MCP_Presolve_Fix(p.mcp, 1, 1, 1, 3, 0.0), "MCP_Presolve", "Fix",
                    "invalid argument");
  EXPECT_ZARN_ERROR(MCP_Presolve_Bound(p.mcp, 1, 1, 1, 0, 0.0, 1.0), "MCP_Presolve", "Bound",
                    "invalid argument");
}

}  // namespace
