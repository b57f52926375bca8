// Presolve of an MCP: the working data and the operations the reductions,
// the pass driver, the start and finish stages and the postsolve share.
//
// Everything works on the model view (every host variable, fixed ones
// included) and on the model Jacobian as the start evaluated it, walked by
// column start and length (the host's storage may have gaps). Indices at
// these interfaces are 1-based, as in the records of the undo stack.
//
// Terms:
// - variable i is fixed when mod_l[i] == mod_u[i] exactly; row i belongs to
//   variable i (its multiplier) and gets its sense from x_i's bounds:
//   equality (both infinite), less-or-equal (upper finite only),
//   greater-or-equal (lower finite only), box (both finite);
// - a bound is infinite at or beyond the option infinity;
// - a counted entry is nonlinear (elem_type 1) or has |a| > 1e-10; an active
//   entry has |a| > 1e-10 in a column that is not fixed;
// - a constraint row is linear with a zero diagonal and equals the negative
//   of its own column (pool ivector 3 flags it, 1 = constraint row).
//
// Record fields (mcp_impl.hpp, 33-42): row_count/col_count hold the counted
// entries of a row (column) in non-fixed columns (rows), 0 for fixed ones;
// row_start/row_len/row_to_colpos are the row-wise index (row i's entries at
// positions row_start[i] .. row_start[i] + row_len[i] - 1, in increasing
// column order, each naming its column-storage position); elem_col and
// elem_type are per column-storage position, over the storage extent
// (positions in gaps have column 0); row_type per row.
//
// Pool vectors (CommonWorkspace, numbers shared by the presolve modules):
//   ivector 1 candidate queue (circular, n slots), 2 queued flags,
//   3 constraint flags; vector 1 the identification's work vector.
// The reductions of rows' activity bounds, implied and recursive bounds
// take vectors 1-13 and ivectors 4-13 (see CommonWorkspace.cpp).
//
// Every change to a variable goes through MCP_Presolve_Fix or
// MCP_Presolve_Bound, which push the undo record first, keep F consistent
// with the moved point through the Jacobian's column and put rows that may
// have become short back on the queue. Results: 12 go on, 9 infeasible,
// 8 F undefined after a pass.
#pragma once

#include <cmath>

#include "problems/mcp_impl.hpp"
#include "zarn/Output.h"

namespace zarn {

constexpr double kPresolveTolerance = 1e-10;
constexpr int kPresolveProceed = 12;
constexpr int kPresolveInfeasible = 9;
constexpr int kPresolveUndefined = 8;

constexpr int kPoolQueue = 1;
constexpr int kPoolQueued = 2;
constexpr int kPoolConstraint = 3;
constexpr int kPoolIdentify = 1;  // double vector

// Raw arrays of one MCP's presolve state, 0-based; valid while no vector of
// the record or the pool is resized (nothing in the presolve resizes them).
struct PresolveView {
  explicit PresolveView(MCP *mcp);

  MCP *mcp;
  int n;
  double inf;
  double *l, *u, *x, *F;
  const int *col, *len, *row;
  const double *val;
  int *row_count, *col_count, *row_start, *row_len, *row_to_colpos, *elem_col, *elem_type;
  int *flag, *queued, *queue;

  bool fixed(int i) const { return l[i] == u[i]; }
  bool lower_infinite(int i) const { return l[i] <= -inf; }
  bool upper_infinite(int i) const { return u[i] >= inf; }
  bool counted(int k) const { return elem_type[k] == 1 || std::fabs(val[k]) > kPresolveTolerance; }
  // The first `want` active entries of row i (0-based) in row order, into
  // cols (1-based columns) and a; returns how many were found.
  int active_entries(int i, int want, int *cols, double *a) const;
};

// Range of a linear activity sum a·x over the bounds of x: finite
// contributions add up in lo and hi, an infinite bound marks its side.
struct Activity {
  double lo = 0.0, hi = 0.0;
  bool lo_infinite = false, hi_infinite = false;
  void add(double a, double lower, double upper, double inf) {
    const bool lower_inf = lower <= -inf, upper_inf = upper >= inf;
    if (a > 0.0) {
      if (lower_inf) lo_infinite = true; else lo += a * lower;
      if (upper_inf) hi_infinite = true; else hi += a * upper;
    } else {
      if (upper_inf) lo_infinite = true; else lo += a * upper;
      if (lower_inf) hi_infinite = true; else hi += a * lower;
    }
  }
};

// The name of row i (1-based) for messages: the host's constraint_name, or
// "f[%5d]"; always terminated.
void presolve_row_name(MCP *mcp, int i, char (&buffer)[256]);
// Prints an infeasible row's line, format taking (name, b, lo, lo - b, hi,
// hi - b), on the log; returns 9.
int presolve_infeasible_row(MCP *mcp, const char *format, int i, double b, double lo, double hi);

// The candidate queue and the pass counter of the presolve module: the
// queue's oldest slot (1..n) and its length; passes counts the pass numbers
// handed out since the start stage began (the drivers number their passes
// on from it, so records of different calls never share a number).
struct PresolveState {
  int queue_head;
  int queue_length;
  int passes;
};
PresolveState &presolve_state();

// -- data and primitives (MCP_Presolve_data.cpp)

// Row-wise index of the model Jacobian: row_start, row_len, row_to_colpos
// (one per stored entry) and elem_col (one per storage position of the
// extent). O(n + nnz).
void MCP_Presolve_RowIndex(MCP *mcp);
// row_count and col_count from the element types and the bounds.
void MCP_Presolve_Count(MCP *mcp);
// Fixes var at value: pushes {old bounds, other, var, pass, kind}, moves x,
// adds a·d to F of the column's non-fixed rows, lowers the counts (once:
// a variable already fixed has none left) and enqueues those rows.
void MCP_Presolve_Fix(MCP *mcp, int pass, int other, int kind, int var, double value);
// Gives var the bounds [lower, upper], moving x inside them; bounds that
// meet within 1e-10 fix var at their mean (and clear its constraint flag).
// Crossed bounds end the process ("Bound incorrect").
void MCP_Presolve_Bound(MCP *mcp, int pass, int other, int kind, int var, double lower,
                        double upper);
// Queue of constraint rows with at most two counted entries.
void MCP_Presolve_QueueReset(MCP *mcp);
void MCP_Presolve_Enqueue(MCP *mcp, int r);
// Puts line i (0-based; a row or, for the linear columns, a column) at the
// queue's end and flags it queued; the caller has checked that it is not.
void presolve_queue_push(const PresolveView &v, int i);
int MCP_Presolve_Dequeue(MCP *mcp);  // the oldest row; the queue is not empty
// Queues line i (0-based) when it is marked (pool ivector 3), not queued
// and short: at most two counted entries by count.
inline void presolve_enqueue(const PresolveView &v, int i, const int *count) {
  if (v.flag[i] == 1 && v.queued[i] == 0 && count[i] <= 2) presolve_queue_push(v, i);
}

// -- the stage and the driver (MCP_Presolve.cpp)

// Creates the presolve data once, sets the element types (and, with
// row_types, the row types) from the host's hooks and records the start
// Jacobian's extent and entry count for the postsolve's check.
void mcp_presolve_prepare(MCP *mcp, bool row_types);
// The entries the model Jacobian's columns store (the sum of their
// lengths), which the start and the finish Jacobian must agree on.
int presolve_stored_entries(const MCP *mcp);
// The host's F at the model point after a pass or sweep that changed it;
// false (with "Function undefined.") when the host reports an error.
bool mcp_presolve_evaluate(MCP *mcp);
// The start of a scan that compares every row with its own column: checks
// the record, clears the flags (pool ivector 3) and the work vector (pool
// vector 1) for its rows, and returns the work vector.
double *presolve_row_column_scan(const Site &site, MCP *mcp);
// Flags the constraint rows (pool ivector 3); returns their number.
int MCP_Presolve_FindConstraints(MCP *mcp);
// Passes of the reductions until one changes nothing; 12, 9 or 8.
int MCP_Presolve(MCP *mcp);

// -- zero, singleton and doubleton rows (MCP_Presolve_rows.cpp)

int MCP_Presolve_Rows(MCP *mcp, int pass, int *zero, int *single, int *doubleton);
// The singleton reduction of row r (also used on other rows by the
// doubleton and free-column reductions); done is 1 when it changed something.
int MCP_Presolve_Singleton(MCP *mcp, int pass, int r, int *done);
int MCP_Presolve_SingletonInequality(MCP *mcp, int pass, int i, int *done);
int MCP_Presolve_SingletonBox(MCP *mcp, int pass, int i, int *done);
// 1 and the coefficient, column and bounds of the first two active entries
// of row i, or 0 when it has fewer.
int MCP_Presolve_DoubletonEntries(MCP *mcp, int i, double *a1, int *j1, double *l1, double *u1,
                                  double *a2, int *j2, double *l2, double *u2);
int MCP_Presolve_DoubletonInequality(MCP *mcp, int pass, int i, int *count);
int MCP_Presolve_DoubletonColumnSingleton(MCP *mcp, int pass, int i, int *count, int s,
                                          double a_s, double l_s, double u_s, int o, double a_o,
                                          double l_o, double u_o);
int MCP_Presolve_DoubletonBounds(MCP *mcp, int pass, int i, int *count, double a1, int j1,
                                 double l1, double u1, double a2, int j2, double l2, double u2);

// -- the reductions the pass driver runs after the rows; each in its own
// source, each reporting what it changed through its counts.

// Forced and redundant rows by their activity bounds (MCP_Presolve_forced.cpp).
int MCP_Forced_Redundant(MCP *mcp, int pass, int *forced, int *redundant);

// Activity bounds of the rows over bound vectors L, U (0-based, one slot
// per row): lower and upper activity (finite contributions only), the
// right-hand side b = -F + sum a·x over the entries that count, and per
// side the row-index position (1-based) of the one infinite contribution,
// 0 for none, negative when the side is unbounded (several infinite
// contributions, an overflowed sum, F not a number) or the row's values
// went stale within a sweep.
struct RowActivity {
  double *lo, *hi, *rhs;
  int *loinf, *hiinf;
};
constexpr int kActivityUnbounded = -1;
constexpr int kActivityStale = -2;
// The pool vectors of a level's activity bounds, given n entries: 0 under
// the model bounds, 1 under the implied (effective) bounds, 2 under the
// recursive ones.
RowActivity presolve_activity(int level, int n);
// Fills the activity bounds of the constraint rows (of row_type type, or
// all for type 0); other rows' slots are left as they were.
void MCP_Function_Bounds(MCP *mcp, int type, const double *L, const double *U,
                         const RowActivity &act);
// Fix row i's variables (1-based) at the bounds that give its lower (upper)
// activity, and its multiplier; count grows by one per variable fixed.
void Force_Lower(MCP *mcp, int pass, int i, int *count);
void Force_Upper(MCP *mcp, int pass, int i, int *count);

// What a sweep of forced and redundant rows does with a decided row. The
// plain rules force and fix at the model bounds; the implied levels first
// write the implied bounds the decision rests on into the model.
class ForcedRules {
 public:
  virtual ~ForcedRules() = default;
  virtual void force(MCP *mcp, int pass, int i, bool at_lower, int *forced);
  // a redundant less-or-equal or greater-or-equal row
  virtual void redundant(MCP *mcp, int pass, int i, int *redundant);
};
struct ForcedSweep {
  int type;                    // 0 every constraint row, else the row_type
  const double *L, *U;         // the bounds the activity is taken over
  RowActivity act;
  const char *equality, *less, *greater;  // infeasibility messages
  // rows (0-based, increasing) to sweep, all when null; rows marked stale
  // are appended to stale (room for n) when it is not null
  const int *rows = nullptr;
  int count = 0;
  int *stale = nullptr;
  int *stale_count = nullptr;
};
// One sweep over the rows with their activity computed at its start; rows
// whose values a fix of the sweep made stale are left for the next one.
// 12, or 9 with the row's message on the log.
int MCP_Forced_Sweep(MCP *mcp, int pass, const ForcedSweep &sweep, ForcedRules &rules,
                     int *forced, int *redundant);
// Classification of the constraint rows and implied bounds (MCP_Presolve_implied.cpp).
void MCP_Presolve_Classify(MCP *mcp, int *primal, int *primal_wrong, int *dual, int *dual_wrong,
                           int *untyped);
void MCP_Presolve_ClassifyUnknown(MCP *mcp, int *primal, int *dual, int *untyped);
int MCP_Implied(MCP *mcp, int pass, int *fixed, int *forced, int *redundant, int *freed);
// The implied-bound reductions of the rows of one type, the counts added
// to (explicit counts the implied bounds written into the model).
int MCP_Implied_Type(MCP *mcp, int pass, int type, int *fixed, int *forced, int *redundant,
                     int *freed, int *explicit_count);
// Implied bounds of one level and the rows that gave them (0-based).
struct ImpliedBounds {
  double *lower, *upper;
  int *lower_row, *upper_row;
};
// The pool vectors of level 1 (implied) or 2 (recursive), given n entries.
ImpliedBounds presolve_implied(int level, int n);
// The bounds the rows of type t imply for their variables from the
// activity bounds act, taken over L, U.
void MCP_Implied_Bounds(MCP *mcp, int type, const double *L, const double *U,
                        const RowActivity &act, const ImpliedBounds &out);
// Duplicate rows (MCP_Presolve_duplicate.cpp).
int MCP_Duplicate(MCP *mcp, int pass, int *duplicated);
// Rows and columns the host declares linear (MCP_Presolve_linear.cpp);
// changed is set to 1 when it reduced something.
int MCP_Presolve_Linear(MCP *mcp, int *changed);

// -- postsolve (MCP_Postsolve.cpp)

// Undoes every record on the stack, newest first; the stack is empty after.
void MCP_Postsolve(MCP *mcp);
// Recovers the value of variable j (1-based), the multiplier of a removed row.
void MCP_Postsolve_Multiplier(MCP *mcp, int j);

}  // namespace zarn
