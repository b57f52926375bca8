// MCP_Presolve: the presolve stage of the MCP start and the postsolve stage
// of its finish, the preparation of the presolve data, the identification
// of constraint rows and the pass driver.
//
// With check_skew_symmetry the stage first prints the skew-symmetry
// advice, whatever the other options; it changes nothing.
//
// The stage runs only with the option preprocess on and the Jacobian
// structure declared constant (jacobian_structure_constant 1): the
// reductions read the start Jacobian through fixed storage positions, and
// the postsolve reads the finish-time Jacobian through the same ones.
//
// A pass identifies the constraint rows afresh, runs the reductions in
// order (zero, singleton and doubleton rows; forced and redundant rows;
// with preprocess_implied the classification and implied bounds; duplicate
// rows), prints a line for each that changed something, and, when any did,
// evaluates F at the reduced point and starts the next pass. The Jacobian
// is not evaluated again: the reductions rest on its linear entries, which
// do not change. Pass numbers run on across the calls of one start (see
// PresolveState), so the postsolve sees every boundary between them.
#include "presolve/mcp_presolve.hpp"
#include "presolve/presolve_impl.hpp"
#include "presolve/reductions_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

void mcp_presolve_prepare(MCP *mcp, bool row_types) {
  mcp_presolve_alloc(mcp);
  const MCP_PresolveInterface &hooks = mcp->presolve_interface;
  const Evaluation *e = mcp->mod_eval;
  // one type per storage position of the extent; positions in gaps are
  // never read
  const int m = e->nnz;
  IDenseVector_Values(mcp->elem_type, m, 1);
  if (hooks.jacobian_types) hooks.jacobian_types(hooks.presolve_data, m, mcp->elem_type->array);
  if (row_types) {
    IDenseVector_Zeros(mcp->row_type, mcp->mod_size);
    if (hooks.constraint_types)
      hooks.constraint_types(hooks.presolve_data, mcp->mod_size, mcp->row_type->array);
  }
  mcp->presolve_extent = m;
  mcp->presolve_entries = presolve_stored_entries(mcp);
}

int presolve_stored_entries(const MCP *mcp) {
  const int *len = mcp->mod_eval->j->len->array;
  int entries = 0;
  for (int j = 0; j < mcp->mod_size; ++j) entries += len[j];
  return entries;
}

double *presolve_row_column_scan(const Site &site, MCP *mcp) {
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  const int n = mcp->mod_size;
  IDenseVector_Zeros(CommonWorkspace_IDenseVector(kPoolConstraint), n);
  return DenseVector_Zeros(CommonWorkspace_DenseVector(kPoolIdentify), n)->array;
}

int MCP_Presolve_FindConstraints(MCP *mcp) {
  // w holds column i's entries by row while row i is compared with it;
  // every entry set is cleared again before the next row
  double *w = presolve_row_column_scan({"MCP_Presolve", "FindConstraints"}, mcp);
  const PresolveView v(mcp);
  const int n = v.n;
  const double tol = kPresolveTolerance;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (v.fixed(i) || v.row_count[i] != v.col_count[i]) continue;
    const int start = v.col[i] - 1, end = start + v.len[i];
    bool accepted = true;
    for (int k = start; k < end && accepted; ++k) {
      const int r = v.row[k] - 1;
      if (v.fixed(r)) continue;
      if (v.elem_type[k] == 1) accepted = false;
      else if (std::fabs(v.val[k]) > tol) w[r] = v.val[k];
    }
    if (w[i] != 0.0) accepted = false;  // a diagonal entry above 1e-10
    for (int p = v.row_start[i] - 1, stop = p + v.row_len[i]; p < stop && accepted; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (v.fixed(c)) continue;
      if (v.elem_type[k] == 1) {
        accepted = false;
      } else if (std::fabs(v.val[k]) > tol) {
        if (std::fabs(v.val[k] + w[c]) > tol) accepted = false;
        else w[c] = 0.0;
      }
    }
    // an entry of the column left unmatched by the row rejects it too
    for (int k = start; k < end; ++k) {
      const int r = v.row[k] - 1;
      if (std::fabs(w[r]) > tol) accepted = false;
      w[r] = 0.0;
    }
    if (accepted) {
      v.flag[i] = 1;
      ++count;
    }
  }
  return count;
}

int MCP_Presolve(MCP *mcp) {
  const Site site{"MCP_Presolve", "Presolve"};
  ZARN_CHECK(mcp != nullptr, "null argument");
  PresolveState &state = presolve_state();
  for (;;) {
    const int pass = ++state.passes;
    if (MCP_Presolve_FindConstraints(mcp) == 0) return kPresolveProceed;
    MCP_Presolve_QueueReset(mcp);
    {
      const PresolveView v(mcp);
      for (int i = 0; i < v.n; ++i)
        if (!v.fixed(i)) presolve_enqueue(v, i, v.row_count);
    }

    bool changed = false;
    int zero = 0, single = 0, doubleton = 0;
    int r = MCP_Presolve_Rows(mcp, pass, &zero, &single, &doubleton);
    if (r != kPresolveProceed) return r;
    if (zero + single + doubleton != 0) {
      Output_Printf(OUTPUT_LOG, "Zero: %5d Single: %5d Double: %5d\n", zero, single, doubleton);
      changed = true;
    }

    int forced = 0, redundant = 0;
    r = MCP_Forced_Redundant(mcp, pass, &forced, &redundant);
    if (r != kPresolveProceed) return r;
    if (forced + redundant != 0) {
      Output_Printf(OUTPUT_LOG, "Forced: %5d Redundant: %5d\n", forced, redundant);
      changed = true;
    }

    if (common_bool(kCommon_preprocess_implied)) {
      int primal = 0, primal_wrong = 0, dual = 0, dual_wrong = 0, untyped = 0;
      MCP_Presolve_Classify(mcp, &primal, &primal_wrong, &dual, &dual_wrong, &untyped);
      if (primal_wrong + dual_wrong > 0)
        Output_Printf(OUTPUT_LOG, "Constraints misidentified: primal: %d dual: %d\n",
                      primal_wrong, dual_wrong);
      if (untyped != 0) MCP_Presolve_ClassifyUnknown(mcp, &primal, &dual, &untyped);
      if (primal + dual != 0) {
        int fixed = 0, implied_forced = 0, implied_redundant = 0, freed = 0;
        r = MCP_Implied(mcp, pass, &fixed, &implied_forced, &implied_redundant, &freed);
        if (r != kPresolveProceed) return r;
        if (fixed + implied_forced + implied_redundant + freed != 0) {
          Output_Printf(OUTPUT_LOG, "Implied: Fixed: %5d Forced: %5d Redundant: %5d Freed: %5d\n",
                        fixed, implied_forced, implied_redundant, freed);
          changed = true;
        }
      }
    }

    int duplicated = 0;
    r = MCP_Duplicate(mcp, pass, &duplicated);
    if (r != kPresolveProceed) return r;
    if (duplicated != 0) {
      Output_Printf(OUTPUT_LOG, "Duplicated: %5d\n", duplicated);
      changed = true;
    }

    if (!changed) return kPresolveProceed;
    if (!mcp_presolve_evaluate(mcp)) return kPresolveUndefined;
  }
}

bool mcp_presolve_evaluate(MCP *mcp) {
  const int n = mcp->mod_size;
  DenseVector_SetElements_(mcp->mod_eval->f, n);
  const MCP_Interface &h = mcp->interface;
  if (h.function_evaluation(h.interface_data, n, mcp->mod_x->array, mcp->mod_eval->f->array) == 0)
    return true;
  Output_Printf(OUTPUT_LOG, "Function undefined.\n");
  return false;
}

// Undo records live from one start to its finish; a start that skips the
// stage must not leave an earlier start's records for the next finish.
void mcp_presolve_forget(MCP *mcp) {
  if (!mcp->presolve_allocated) return;
  Presolve_Element e;
  while (Presolve_Stack_GetElements_(mcp->stack) > 0) Presolve_Stack_Pop(mcp->stack, &e);
}

int mcp_presolve_start(MCP *mcp) {
  if (common_bool(kCommon_check_skew_symmetry)) {
    // advice only: the element types, no row types, and nothing changed
    Output_Printf(OUTPUT_LOG, "\n");
    mcp_presolve_prepare(mcp, false);
    MCP_Presolve_RowIndex(mcp);
    MCP_Presolve_Count(mcp);
    MCP_Check_Skew_Symmetry(mcp);
  }
  if (!common_bool(kCommon_preprocess) || mcp->jacobian_structure_constant != 1)
    return kPresolveProceed;
  Output_Printf(OUTPUT_LOG, "\n");
  mcp_presolve_prepare(mcp, true);
  MCP_Presolve_RowIndex(mcp);
  MCP_Presolve_Count(mcp);
  presolve_state().passes = 0;
  for (;;) {
    int r = MCP_Presolve(mcp);
    if (r != kPresolveProceed) return r;
    int changed = 0;
    r = MCP_Presolve_Linear(mcp, &changed);
    if (r != kPresolveProceed) return r;
    if (changed == 0) return kPresolveProceed;
  }
}

void mcp_presolve_finish(MCP *mcp) {
  if (common_bool(kCommon_preprocess) && mcp->jacobian_structure_constant == 1 &&
      mcp->presolve_allocated)
    MCP_Postsolve(mcp);
}

}  // namespace zarn
