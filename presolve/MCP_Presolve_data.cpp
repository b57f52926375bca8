// MCP_Presolve data: the row-wise index of the model Jacobian, the counts
// of counted entries, the candidate queue, and the two primitives through
// which every reduction changes a variable.
//
// The row index is built by a counting sort over the columns, O(n + nnz);
// nothing rebuilds it, since the pattern does not change while the presolve
// runs. Fix and Bound cost the entries of the variable's column (and row,
// for Fix's column counts): the counts are kept incrementally and the queue
// hands the row reductions only the rows that may have become short.
#include "presolve/presolve_impl.hpp"
#include "presolve/reductions_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

namespace {

// The head, length and pass counter are shared by every function here, while the slots and queued
// flags sit in the common workspace, so only one queue exists at a time.
PresolveState state{1, 0, 0};

const Site kFixSite{"MCP_Presolve", "Fix"};
const Site kBoundSite{"MCP_Presolve", "Bound"};

// Saves the bounds as they stand at the moment of the call, so it has to run before the caller
// overwrites l and u; var is 1-based.
void push(MCP *mcp, const PresolveView &v, int pass, int other, int kind, int var) {
  const Presolve_Element e{v.l[var - 1], v.u[var - 1], other, var, pass, kind};
  Presolve_Stack_Push(mcp->stack, &e);
}

void check_variable(const Site &site, MCP *mcp, int var) {
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  ZARN_CHECK(var >= 1 && var <= mcp->mod_size, "invalid argument");
}

}  // namespace

PresolveState &presolve_state() { return state; }

// Takes a 0-based row and stores it 1-based in a circular buffer of n slots. With n = 5, head 4
// and length 3, slot 7 wraps to 2. Neither queued[i] nor the length is tested, so the caller must
// push only rows not already waiting; then n slots are enough.
void presolve_queue_push(const PresolveView &v, int i) {
  v.queued[i] = 1;
  int slot = state.queue_head + state.queue_length;
  if (slot > v.n) slot -= v.n;
  v.queue[slot - 1] = i + 1;
  ++state.queue_length;
}

void presolve_row_name(MCP *mcp, int i, char (&buffer)[256]) {
  buffer[0] = '\0';
  mcp_model_name(mcp, i, buffer, 256, true);
  buffer[255] = '\0';  // whatever the host's slot wrote
}

// The format must take the name and then five doubles: b, each bound and its distance from b. The
// result can be returned directly as the caller's own status.
int presolve_infeasible_row(MCP *mcp, const char *format, int i, double b, double lo, double hi) {
  char name[256];
  presolve_row_name(mcp, i, name);
  Output_Printf(OUTPUT_LOG, format, name, b, lo, lo - b, hi, hi - b);
  return kPresolveInfeasible;
}

// The view holds raw pointers into the model and the workspace, so writes through it change the
// model at once, and it should be built after the vectors have been sized.
PresolveView::PresolveView(MCP *m) : mcp(m) {
  n = m->mod_size;
  inf = common_double(kCommon_infinity);
  l = m->mod_l->array;
  u = m->mod_u->array;
  x = m->mod_x->array;
  F = m->mod_eval->f->array;
  const SparseMatrix *J = m->mod_eval->j;
  col = J->col->array;
  len = J->len->array;
  row = J->row->array;
  val = J->data->array;
  row_count = m->row_count->array;
  col_count = m->col_count->array;
  row_start = m->row_start->array;
  row_len = m->row_len->array;
  row_to_colpos = m->row_to_colpos->array;
  elem_col = m->elem_col->array;
  elem_type = m->elem_type->array;
  flag = CommonWorkspace_IDenseVector(kPoolConstraint)->array;
  queued = CommonWorkspace_IDenseVector(kPoolQueued)->array;
  queue = CommonWorkspace_IDenseVector(kPoolQueue)->array;
}

// Stops once want entries are found, so a result equal to want means "at least that many": a row
// with three active entries and want = 2 returns 2. The columns come back 1-based and in
// increasing order.
int PresolveView::active_entries(int i, int want, int *cols, double *a) const {
  int found = 0;
  for (int p = row_start[i] - 1, end = p + row_len[i]; p < end && found < want; ++p) {
    const int k = row_to_colpos[p] - 1;
    const int c = elem_col[k] - 1;
    if (fixed(c) || std::fabs(val[k]) <= kPresolveTolerance) continue;
    cols[found] = c + 1;
    a[found] = val[k];
    ++found;
  }
  return found;
}

void MCP_Presolve_RowIndex(MCP *mcp) {
  const Site site{"MCP_Presolve", "RowIndex"};
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  const int n = mcp->mod_size;
  const int extent = mcp->mod_eval->nnz;
  IDenseVector_Zeros(mcp->row_len, n);
  IDenseVector_SetElements_(mcp->row_start, n);
  // Storage positions in gaps between columns keep the value 0; real entries get a 1-based column
  // below.
  IDenseVector_Zeros(mcp->elem_col, extent);
  if (n < 1) {
    IDenseVector_SetElements_(mcp->row_to_colpos, 0);
    return;
  }
  const SparseMatrix *J = mcp->mod_eval->j;
  const int *col = J->col->array, *len = J->len->array, *row = J->row->array;
  // fill aliases row_len, which serves in turn as entry count, next free position and, at the end,
  // row length again.
  int *start = mcp->row_start->array, *fill = mcp->row_len->array;
  int *to_colpos = mcp->row_to_colpos->array, *elem_col = mcp->elem_col->array;
  for (int j = 0; j < n; ++j)
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) ++fill[row[k] - 1];
  // Positions are 1-based. Row lengths 2, 0, 3 give starts 1, 3, 3 and leave p at 6, hence p - 1 =
  // 5 entries in all.
  int p = 1;
  for (int i = 0; i < n; ++i) {
    start[i] = p;
    p += fill[i];
    fill[i] = start[i];  // the next free position of row i
  }
  IDenseVector_SetElements_(mcp->row_to_colpos, p - 1);
  // columns in increasing order, so every row lists its columns in order
  for (int j = 0; j < n; ++j) {
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) {
      const int r = row[k] - 1;
      elem_col[k] = j + 1;
      to_colpos[fill[r] - 1] = k + 1;
      ++fill[r];
    }
  }
  // Each fill[i] now stands one past its row's last position, so subtracting the start restores
  // the length.
  for (int i = 0; i < n; ++i) fill[i] -= start[i];
}

// An entry counts only while both its row and its column are non-fixed, so fixed lines keep a
// count of 0. This is the starting state that presolve_fix then maintains by decrements.
void MCP_Presolve_Count(MCP *mcp) {
  const Site site{"MCP_Presolve", "Count"};
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  const int n = mcp->mod_size;
  IDenseVector_Zeros(mcp->row_count, n);
  IDenseVector_Zeros(mcp->col_count, n);
  const PresolveView v(mcp);
  for (int j = 0; j < n; ++j) {
    if (v.fixed(j)) continue;
    for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k) {
      const int r = v.row[k] - 1;
      if (v.fixed(r) || !v.counted(k)) continue;
      ++v.row_count[r];
      ++v.col_count[j];
    }
  }
}

void presolve_fix(const Site &site, MCP *mcp, int pass, int other, int kind, int var,
                  double value, PresolveLines queued, bool every_row) {
  check_variable(site, mcp, var);
  const PresolveView v(mcp);
  // Read before the bounds are overwritten; afterwards the variable would look fixed in every
  // case, and its entries would never be taken off the counts.
  const int j = var - 1;
  // A variable fixed before has no counted entries left to take away.
  const bool was_fixed = v.fixed(j);
  push(mcp, v, pass, other, kind, var);
  const double old = v.x[j];
  v.l[j] = v.u[j] = v.x[j] = value;
  double d = value - old;
  // x still takes the new value, but a move below the tolerance leaves F untouched.
  if (std::fabs(d) < kPresolveTolerance) d = 0.0;

  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k) {
    const int r = v.row[k] - 1;
    const bool fixed_row = v.fixed(r);
    // F follows the move linearly: x going from 1 to 3 with coefficient 0.5 adds 1. Without
    // every_row, F of fixed rows is left as it was.
    if (every_row || !fixed_row) v.F[r] += v.val[k] * d;
    if (fixed_row) continue;
    if (!was_fixed && v.counted(k)) --v.row_count[r];
    if (queued == PresolveLines::kRows) presolve_enqueue(v, r, v.row_count);
  }
  if (!was_fixed) {
    for (int p = v.row_start[j] - 1, end = p + v.row_len[j]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      // a fixed column's count stays 0
      if (v.fixed(c) || !v.counted(k)) continue;
      --v.col_count[c];
      if (queued == PresolveLines::kColumns) presolve_enqueue(v, c, v.col_count);
    }
  }
  v.row_count[j] = 0;
  v.col_count[j] = 0;
}

void MCP_Presolve_Fix(MCP *mcp, int pass, int other, int kind, int var, double value) {
  presolve_fix(kFixSite, mcp, pass, other, kind, var, value, PresolveLines::kRows, false);
}

void MCP_Presolve_Bound(MCP *mcp, int pass, int other, int kind, int var, double lower,
                        double upper) {
  check_variable(kBoundSite, mcp, var);
  const PresolveView v(mcp);
  const int j = var - 1;
  // Bounds that meet within the tolerance, even slightly crossed, become a fix at their midpoint.
  // The flag is cleared too, so the row of the same index is no longer treated as a constraint
  // row.
  if (lower - kPresolveTolerance <= upper && upper <= lower + kPresolveTolerance) {
    MCP_Presolve_Fix(mcp, pass, other, kind, var, (lower + upper) * 0.5);
    v.flag[j] = 0;
    return;
  }
  push(mcp, v, pass, other, kind, var);
  if (lower == v.l[j] && upper == v.u[j]) return;  // a marker for the postsolve
  if (lower > upper + kPresolveTolerance)
    Error("Bound incorrect: %d: %d %5.4e %5.4e\n", other, var, lower, upper);
  const double old = v.x[j];
  // Projects x onto the new interval: 5 into [0, 3] becomes 3, giving d = -2.
  const double moved = old < lower ? lower : old > upper ? upper : old;
  v.l[j] = lower;
  v.u[j] = upper;
  v.x[j] = moved;
  double d = moved - old;
  if (std::fabs(d) < kPresolveTolerance) d = 0.0;
  for (int k = v.col[j] - 1, end = k + v.len[j]; k < end; ++k) {
    const int r = v.row[k] - 1;
    // Unlike MCP_Presolve_Fix, this updates F in fixed rows as well. The counts stay as they are
    // because the variable remains non-fixed, and rows are offered to the queue even when d is 0.
    v.F[r] += v.val[k] * d;
    if (!v.fixed(r)) presolve_enqueue(v, r, v.row_count);
  }
}

// Has to run before a pass enqueues its rows: it discards whatever an earlier pass left waiting.
// Only the flags are cleared, as slots outside the current length are not read.
void MCP_Presolve_QueueReset(MCP *mcp) {
  const int n = mcp->mod_size;
  state.queue_head = 1;
  state.queue_length = 0;
  IDenseVector_SetElements_(CommonWorkspace_IDenseVector(kPoolQueue), n);
  IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolQueued), n);
}

void MCP_Presolve_Enqueue(MCP *mcp, int r) {
  const Site site{"MCP_Presolve", "Enqueue"};
  check_variable(site, mcp, r);
  const PresolveView v(mcp);
  presolve_enqueue(v, r - 1, v.row_count);
}

int MCP_Presolve_Dequeue(MCP *mcp) {
  const Site site{"MCP_Presolve", "Dequeue"};
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(state.queue_length > 0, "cannot happen");
  const PresolveView v(mcp);
  const int r = v.queue[state.queue_head - 1];
  // Cleared on removal, so a later change can queue the same row again.
  v.queued[r - 1] = 0;
  if (++state.queue_head > v.n) state.queue_head = 1;
  --state.queue_length;
  return r;
}

}  // namespace zarn
