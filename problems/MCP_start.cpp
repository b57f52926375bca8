// MCP start: turns the host's problem into the two views before a solve.
// Host size, bounds, point and statuses; bounds clipped to +-infinity and
// checked; F and J at a starting point; the presolve stage; statuses
// repaired; fixed variables dropped; free variables shifted and eta
// appended when the record asks for the reformulation. All of it costs
// O(n + nnz) besides the host's calls.
//
// Every result but 12 leaves alg_size 0 with empty algorithm vectors, and
// mod_size 0 too unless the presolve failed or every variable was fixed:
// the finish then reads no algorithm point.
#include <algorithm>

#include "presolve/mcp_presolve.hpp"
#include "problems/fixed_map.hpp"
#include "problems/mcp_impl.hpp"
#include "problems/start_impl.hpp"
#include "problems/view_impl.hpp"
#include "runtime/options.hpp"

using zarn::Site;
using zarn::mcp_site;

namespace {

constexpr int kProceed = 12;


void call_finish_presolve(MCP *mcp) {
  const MCP_PresolveInterface &p = mcp->presolve_interface;
  if (p.finish_presolve) p.finish_presolve(p.presolve_data);
}

// The maps over mod_size entries; fixed variables sit at their bound.
// Returns the number fixed.
int drop_fixed(MCP *mcp) {
  return zarn::map_fixed_variables(mcp->mod_size, mcp->mod_l->array, mcp->mod_u->array,
                                   mcp->mod_x->array, mcp->mod_to_alg, mcp->alg_to_mod);
}

// Marks the free algorithm variables, shifts them so that the smallest
// starting value is 0 at least, and appends eta at the shift.
void reformulate(MCP *mcp) {
  const Site site = mcp_site("Start");
  const double inf = zarn::start_infinity();
  const int m = mcp->alg_size;
  IDenseVector_Zeros(mcp->is_free, m);
  IDenseVector_Zeros(mcp->free_list, m);
  double *l = mcp->alg_l->array, *u = mcp->alg_u->array, *x = mcp->alg_x->array;
  int *is_free = mcp->is_free->array, *list = mcp->free_list->array;
  int count = 0;
  double smallest = inf;
  for (int k = 0; k < m; ++k) {
    if (l[k] == -inf && u[k] == inf) {
      is_free[k] = 1;
      list[count++] = k + 1;
      smallest = std::min(smallest, x[k]);
    }
  }
  mcp->n_free_shifted = count;
  if (count == 0) return;
  const double shift = -smallest > 0.0 ? -smallest : 0.0;
  for (int q = 0; q < count; ++q) {
    const int k = list[q] - 1;
    x[k] += shift;
    l[k] = 0.0;
  }
  DenseVector_AugmentElement_(mcp->alg_l, 0.0);
  DenseVector_AugmentElement_(mcp->alg_u, inf);
  DenseVector_AugmentElement_(mcp->alg_x, shift);
  IDenseVector_AugmentElement_(mcp->alg_basis, 0);
  const double a = m + 1.0;
  mcp->alg_size = m + 1;
  const double room = std::min(a * a, mcp->alg_nnz + 2.0 * a - 1.0);
  ZARN_CHECK(room <= 2147483647.0, "problem size too large");
  mcp->alg_nnz = static_cast<int>(room);
}

}  // namespace

namespace zarn {

int mcp_evaluate_model(const Site &site, MCP *mcp) {
  // the evaluation's count matches the storage the host is offered
  mcp->mod_eval->nnz = mcp->mod_eval->max_nnz;
  return view_evaluate_model(site, mcp);
}

int mcp_model_name(MCP *mcp, int i, char *buffer, int length, bool constraint) {
  return host_name(mcp->interface, i, buffer, length, constraint);
}

}  // namespace zarn

extern "C" {

// Bounds beyond +-infinity are clipped to it; bounds within 1e-10 of each
// other are made equal (the variable becomes fixed); crossed bounds are
// reported one warning per variable, all before the result.
int MCP_CheckBounds(MCP *mcp) {
  const Site site = mcp_site("CheckBounds");
  ZARN_CHECK(mcp != nullptr, "null argument");
  const int errors = zarn::check_bounds(mcp->interface, mcp->mod_size, mcp->mod_l, mcp->mod_u,
                                        zarn::kStartBoundTolerance);
  return errors ? 7 : kProceed;
}

// The host's point when nonlinear_model_use_start is on and F is defined
// there; else (switching that option off for the process) per component
// the finite lower bound, the finite upper bound or 0.
int MCP_EvaluateStart(MCP *mcp) {
  const Site site = mcp_site("EvaluateStart");
  ZARN_CHECK(mcp != nullptr, "null argument");
  return zarn::evaluate_start(mcp->mod_l, mcp->mod_u, mcp->mod_x, mcp->mod_size,
                              zarn::common_bool(zarn::kCommon_project_start), kProceed,
                              [&] { return zarn::mcp_evaluate_model(site, mcp); });
}

// Point comparisons with the bounds are exact; F decides a basic status at
// a bound only beyond 1e-10.
void MCP_CorrectBasis(MCP *mcp) {
  const Site site = mcp_site("CorrectBasis");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (zarn::correct_statuses(mcp->mod_size, mcp->mod_l->array, mcp->mod_u->array,
                             mcp->mod_x->array, mcp->mod_eval->f->array, mcp->mod_basis->array))
    Output_Printf(OUTPUT_STATUS, "MCP modified basis.\n");
}

int MCP_Start(MCP *mcp) {
  const Site site = mcp_site("Start");
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(mcp->interface_set, "null interface");
  zarn::mcp_presolve_forget(mcp);
  const MCP_Interface &h = mcp->interface;
  const MCP_NLPInterface &o = mcp->nlp_interface;
  const MCP_PresolveInterface &p = mcp->presolve_interface;
  if (h.start) h.start(h.interface_data);
  if (o.start) o.start(o.nlp_data);

  int n = 0, nnz = 0;
  h.problem_size(h.interface_data, &n, &nnz);
  ZARN_CHECK(n >= 0, "invalid argument");
  mcp->mod_size = std::max(n, 1);
  mcp->mod_nnz = std::max(nnz, 1);
  mcp->n_fixed = 0;
  // an early result leaves no eta behind for the evaluation to read
  mcp->n_free_shifted = 0;
  if (n == 0) return zarn::view_end_early(mcp, 1);
  if (nnz == 0) Warning("Empty jacobian.\n");
  MCP_Size(mcp, mcp->mod_size, mcp->mod_nnz);

  zarn::host_bounds(h, n, mcp->mod_x, mcp->mod_l, mcp->mod_u);
  // A bound or starting value that is not a number passes every bound test
  // and turns the solve's points into NaN: refused, as the LCP start does.
  ZARN_CHECK(!zarn::any_nan(n, mcp->mod_l->array) && !zarn::any_nan(n, mcp->mod_u->array) &&
                 !zarn::any_nan(n, mcp->mod_x->array),
             "invalid argument");
  int result = MCP_CheckBounds(mcp);
  if (result != kProceed) return zarn::view_end_early(mcp, result);

  zarn::host_basis(h, n, mcp->mod_basis);
  result = MCP_EvaluateStart(mcp);
  if (result != kProceed) return zarn::view_end_early(mcp, result);

  if (p.start_presolve) p.start_presolve(p.presolve_data);
  result = zarn::mcp_presolve_start(mcp);
  if (result != kProceed) {
    call_finish_presolve(mcp);
    zarn::view_clear_algorithm(mcp);
    return result;
  }
  MCP_CorrectBasis(mcp);

  mcp->n_fixed = drop_fixed(mcp);
  if (mcp->n_fixed == mcp->mod_size) {
    call_finish_presolve(mcp);
    zarn::view_clear_algorithm(mcp);
    return 1;
  }
  DenseVector_Clone(mcp->alg_l, mcp->mod_l, mcp->mod_to_alg);
  DenseVector_Clone(mcp->alg_u, mcp->mod_u, mcp->mod_to_alg);
  DenseVector_Clone(mcp->alg_x, mcp->mod_x, mcp->mod_to_alg);
  IDenseVector_Clone(mcp->alg_basis, mcp->mod_basis, mcp->mod_to_alg);
  const int m = mcp->mod_size - mcp->n_fixed;
  mcp->alg_size = m;
  mcp->alg_nnz = zarn::view_alg_capacity(site, m, m, mcp->mod_nnz);
  if (mcp->n_fixed > 0) Output_Printf(OUTPUT_LOG, "Preprocessed size: %d\n", m);
  call_finish_presolve(mcp);

  mcp->n_free_shifted = 0;
  if (mcp->reformulate) reformulate(mcp);
  return kProceed;
}

}  // extern "C"
