// Presolve of an MCP, the later reductions: duplicate constraint rows, the
// rows and columns the host declares linear, the skew-symmetry diagnostic,
// and the postsolve of the records they push (kinds 2 to 4).
//
// The duplicate searches of all three kinds of lines (constraint rows,
// linear rows, linear columns) share one grouping: each candidate line is
// keyed by its pattern of non-fixed entries and its coefficients normalised
// by its first active one, the candidates are sorted by key, and only lines
// of equal key are compared, pair by pair, by the caller's fold. That costs
// O(nnz + m log m) for m candidates whatever the size of a pattern group.
//
// Pool vectors besides those of presolve_impl.hpp: double vector 14 holds
// the keys and integer vector 14 the sorted candidates (the MCP's check of
// a host Jacobian, the other user of ivector 14, never runs during the
// presolve); double vector 4 is the column comparison's work vector.
#pragma once

#include "presolve/presolve_impl.hpp"
#include "zarn/Presolve_Stack.h"

namespace zarn {

constexpr int kPoolDuplicateKeys = 14;    // double vector
constexpr int kPoolDuplicateOrder = 14;   // integer vector
constexpr int kPoolColumnWork = 4;        // double vector

// -- the duplicate search (MCP_Presolve_duplicate.cpp)

// Lines compared by a duplicate search: rows (entries through the row
// index, across columns) or columns (entries in storage, across rows).
enum class PresolveLines { kRows, kColumns };

// The fix both MCP_Presolve_Fix and the linear fixes are: pushes the undo
// record, moves var to value, adds a·d to F of the column's non-fixed rows
// (of every row when every_row), lowers the counts once and queues the
// lines of kind queued that became short: the column's rows, or the
// variable's row's columns. site names the caller's checks.
void presolve_fix(const Site &site, MCP *mcp, int pass, int other, int kind, int var,
                  double value, PresolveLines queued, bool every_row);

// Compares lines rep and other (1-based) of one key and folds one into the
// other when they are duplicates; 12, or 9 when they contradict each other.
using PresolveFold = int (*)(MCP *mcp, int pass, int rep, int other, int *count);

// The sides of a line's variable, by its bounds.
enum PresolveSide { kSideFree, kSideLower, kSideUpper, kSideBoxed };
inline PresolveSide presolve_side(const PresolveView &v, int i) {
  const bool lower = !v.lower_infinite(i), upper = !v.upper_infinite(i);
  return lower ? (upper ? kSideBoxed : kSideLower) : (upper ? kSideUpper : kSideFree);
}
// Which pairs of sides a fold can act on, or prove contradictory: bit
// 4 a + b for sides a and b (both orders set).
constexpr unsigned presolve_sides_pair(PresolveSide a, PresolveSide b) {
  return (1u << (4 * a + b)) | (1u << (4 * b + a));
}
constexpr unsigned kPresolveAnySides = 0xffffu;

// Every line whose pool ivector 3 flag is 1 is a candidate. Lines of equal
// key are handed to fold in increasing order of their first member, each
// first member the reference: after a fold, a reference that became fixed
// hands over to its partner, a partner that became fixed leaves; after its
// round the reference leaves. Lines left without a non-fixed entry leave
// too, and a group stops when no two of its members have sides that
// `sides` names. The candidates' flags are 0 afterwards (a result of 9
// leaves the labels of the groups not yet done).
int presolve_duplicate_search(MCP *mcp, PresolveLines lines, int pass, PresolveFold fold,
                              unsigned sides, int *count);

// Rows i and k (0-based) have their active entries in the same columns,
// with coefficients proportional within 1e-10 relative to their first ones
// (alpha, beta), and finite normalised right-hand sides s_i, s_k: with y
// the activity over the first coefficient, F_i = alpha (y - s_i) and
// F_k = beta (y - s_k).
bool presolve_proportional_rows(const PresolveView &v, int i, int k, double *alpha, double *beta,
                                double *s_i, double *s_k);

// Folds constraint row r2 into r1 or r1 into r2 (MCP_Duplicate, declared
// with the pass driver's steps, runs the search with it).
int MCP_Duplicate_Fold(MCP *mcp, int pass, int r1, int r2, int *duplicated);

// -- rows and columns declared linear (MCP_Presolve_linear.cpp)

// Marks (pool ivector 3) the linear rows (columns), resets the queue and
// queues the marked ones with at most two counted entries.
void MCPR_Mark(MCP *mcp);
void MCPC_Mark(MCP *mcp);
int MCPR_Rows(MCP *mcp, int pass, int *zero, int *single, int *doubleton);
int MCPR_Forced(MCP *mcp, int pass, int *forced);
int MCPR_Duplicates(MCP *mcp, int pass, int *duplicated);
int MCPC_Columns(MCP *mcp, int pass, int *zero, int *single, int *doubleton);
int MCPC_Duplicates(MCP *mcp, int pass, int *duplicated);
// MCP_Presolve_Fix over every entry of the column (fixed rows' F too) that
// queues the marked rows (MCPR) or the marked columns of the variable's row
// (MCPC) that became short.
void MCPR_Fix(MCP *mcp, int pass, int other, int kind, int var, double value);
void MCPC_Fix(MCP *mcp, int pass, int other, int kind, int var, double value);

// -- the skew-symmetry diagnostic (MCP_Skew.cpp)

// A line of advice on the log for every free variable whose row is, off
// the diagonal, the negative of its column or equal to it. Changes nothing.
void MCP_Check_Skew_Symmetry(MCP *mcp);

// -- postsolve steps (MCP_Postsolve.cpp)

void MCP_Postsolve_Duplicate(MCP *mcp, const Presolve_Element *e);
void MCP_Postsolve_Column(MCP *mcp, const Presolve_Element *e);
void MCP_Postsolve_DuplicateColumn(MCP *mcp, const Presolve_Element *e);

}  // namespace zarn
