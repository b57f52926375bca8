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
#include <cstdio>

#include "presolve/mcp_presolve.hpp"
#include "problems/mcp_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

using zarn::Site;
using zarn::mcp_site;

namespace {

constexpr double kBoundTolerance = 1e-10;
constexpr double kBasisTolerance = 1e-10;
constexpr int kProceed = 12;
// pool integer vectors that take in the host's Jacobian
constexpr int kJacobianMarker = 14;
constexpr int kJacobianOrder = 15;

double infinity() { return zarn::common_double(zarn::kCommon_infinity); }

// alg_size 0 with the algorithm vectors emptied too: they would otherwise
// keep the lengths of an earlier start, and readers that take n from a
// vector (the residuals take it from the bounds) would run past a point of
// alg_size entries.
void clear_algorithm_view(MCP *mcp) {
  mcp->alg_size = 0;
  DenseVector_SetElements_(mcp->alg_l, 0);
  DenseVector_SetElements_(mcp->alg_u, 0);
  DenseVector_SetElements_(mcp->alg_x, 0);
  IDenseVector_SetElements_(mcp->alg_basis, 0);
}

int ended_early(MCP *mcp, int code) {
  clear_algorithm_view(mcp);
  mcp->mod_size = 0;
  return code;
}

void call_finish_presolve(MCP *mcp) {
  const MCP_PresolveInterface &p = mcp->presolve_interface;
  if (p.finish_presolve) p.finish_presolve(p.presolve_data);
}

// mod_to_alg and alg_to_mod over mod_size entries (alg_to_mod's tail past
// the kept count is 0); fixed variables sit at their bound. Returns the
// number fixed.
int drop_fixed(MCP *mcp) {
  const int n = mcp->mod_size;
  IDenseVector_SetElements_(mcp->mod_to_alg, n);
  IDenseVector_SetElements_(mcp->alg_to_mod, n);
  const double *l = mcp->mod_l->array, *u = mcp->mod_u->array;
  double *x = mcp->mod_x->array;
  int *m2a = mcp->mod_to_alg->array, *a2m = mcp->alg_to_mod->array;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (l[i] == u[i]) {
      x[i] = l[i];
      m2a[i] = 0;
    } else {
      m2a[i] = k + 1;
      a2m[k++] = i + 1;
    }
  }
  for (int j = k; j < n; ++j) a2m[j] = 0;
  return n - k;
}

// Marks the free algorithm variables, shifts them so that the smallest
// starting value is 0 at least, and appends eta at the shift.
void reformulate(MCP *mcp) {
  const Site site = mcp_site("Start");
  const double inf = infinity();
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
  ZARN_CHECK(mcp->interface_set, "null interface");
  Evaluation *e = mcp->mod_eval;
  SparseMatrix *J = e->j;
  const int n = mcp->mod_size, room = e->max_nnz;
  e->size = n;
  e->f->elements = n;
  set_shape(J, n, n, room);
  e->nnz = room;
  int nnz = room;
  const MCP_Interface &h = mcp->interface;
  const int errors =
      h.jacobian_evaluation(h.interface_data, n, mcp->mod_x->array, 1, e->f->array, &nnz,
                            J->col->array, J->len->array, J->row->array, J->data->array);
  // The host's layout is checked before anything reads a column; rows it
  // stores twice in a column are summed, on every path alike.
  int *marker = CommonWorkspace_IDenseVector(kJacobianMarker)->array;
  int *order = CommonWorkspace_IDenseVector(kJacobianOrder)->array;
  ZARN_CHECK(accept_host_columns(J, n, nnz, marker, order), "invalid argument");
  e->nnz = nnz;
  return errors;
}

int mcp_model_name(MCP *mcp, int i, char *buffer, int length, bool constraint) {
  const MCP_Interface &h = mcp->interface;
  int (*slot)(void *, int, char *, int) = constraint ? h.constraint_name : h.variable_name;
  if (slot) return slot(h.interface_data, i, buffer, length);
  char text[32];
  const int full = std::snprintf(text, sizeof text, constraint ? "f[%5d]" : "x[%5d]", i);
  const int written = std::min(full, length - 1);
  for (int c = 0; c < written; ++c) buffer[c] = text[c];
  buffer[written] = '\0';
  return written;
}

}  // namespace zarn

extern "C" {

// Bounds beyond +-infinity are clipped to it; bounds within 1e-10 of each
// other are made equal (the variable becomes fixed); crossed bounds are
// reported one warning per variable, all before the result.
int MCP_CheckBounds(MCP *mcp) {
  const Site site = mcp_site("CheckBounds");
  ZARN_CHECK(mcp != nullptr, "null argument");
  const double inf = infinity();
  double *l = mcp->mod_l->array, *u = mcp->mod_u->array;
  int errors = 0;
  for (int i = 0; i < mcp->mod_size; ++i) {
    if (l[i] < -inf) l[i] = -inf;
    if (u[i] > inf) u[i] = inf;
    if (l[i] > u[i] + kBoundTolerance) {
      char name[256];
      name[0] = '\0';
      zarn::mcp_model_name(mcp, i + 1, name, sizeof name, false);
      name[sizeof name - 1] = '\0';  // whatever the host's slot wrote
      Warning("%s: lb = %5.4e > %5.4e = ub\n", name, l[i], u[i]);
      ++errors;
    } else if (l[i] >= u[i] - kBoundTolerance) {
      u[i] = l[i];
    }
  }
  return errors ? 7 : kProceed;
}

// The host's point when nonlinear_model_use_start is on and F is defined
// there; else (switching that option off for the process) per component
// the finite lower bound, the finite upper bound or 0.
int MCP_EvaluateStart(MCP *mcp) {
  const Site site = mcp_site("EvaluateStart");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (zarn::common_bool(zarn::kCommon_project_start))
    DenseVector_Project(mcp->mod_x, mcp->mod_x, mcp->mod_l, mcp->mod_u);
  if (zarn::common_bool(zarn::kCommon_nonlinear_model_use_start)) {
    if (zarn::mcp_evaluate_model(site, mcp) == 0) return kProceed;
    Warning("F or dF/dx undefined at model start.\n");
    common_options[zarn::kCommon_nonlinear_model_use_start].bvalue = 0;
  }
  const double inf = infinity();
  const double *l = mcp->mod_l->array, *u = mcp->mod_u->array;
  double *x = mcp->mod_x->array;
  for (int i = 0; i < mcp->mod_size; ++i) x[i] = l[i] > -inf ? l[i] : u[i] < inf ? u[i] : 0.0;
  if (zarn::mcp_evaluate_model(site, mcp) != 0) {
    Warning("F or dF/dx undefined at calculated start.\n");
    return 8;
  }
  return kProceed;
}

// Point comparisons with the bounds are exact; F decides a basic status at
// a bound only beyond 1e-10.
void MCP_CorrectBasis(MCP *mcp) {
  const Site site = mcp_site("CorrectBasis");
  ZARN_CHECK(mcp != nullptr, "null argument");
  const double *l = mcp->mod_l->array, *u = mcp->mod_u->array, *x = mcp->mod_x->array;
  const double *F = mcp->mod_eval->f->array;
  int *status = mcp->mod_basis->array;
  bool changed = false;
  for (int i = 0; i < mcp->mod_size; ++i) {
    const int s = status[i];
    int t = s;
    if (l[i] == u[i]) {
      t = 5;
    } else if (x[i] == l[i]) {
      if (s == 4 || s == 5 || (s == 1 && F[i] > kBasisTolerance)) t = 3;
    } else if (x[i] == u[i]) {
      if (s == 3 || s == 5 || (s == 1 && F[i] < -kBasisTolerance)) t = 4;
    } else if (x[i] < l[i] || x[i] > u[i]) {
      if (s == 5) t = 1;
    } else if (s == 3 || s == 4 || s == 5) {
      t = 1;
    }
    if (t != s) {
      status[i] = t;
      changed = true;
    }
  }
  if (changed) Output_Printf(OUTPUT_STATUS, "MCP modified basis.\n");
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
  if (n == 0) return ended_early(mcp, 1);
  if (nnz == 0) Warning("Empty jacobian.\n");
  MCP_Size(mcp, mcp->mod_size, mcp->mod_nnz);

  const double inf = infinity();
  DenseVector_Values(mcp->mod_l, n, -inf);
  DenseVector_Values(mcp->mod_u, n, inf);
  DenseVector_Zeros(mcp->mod_x, n);
  h.bounds(h.interface_data, n, mcp->mod_x->array, mcp->mod_l->array, mcp->mod_u->array);
  int result = MCP_CheckBounds(mcp);
  if (result != kProceed) return ended_early(mcp, result);

  IDenseVector_Zeros(mcp->mod_basis, n);
  if (h.basis) h.basis(h.interface_data, n, mcp->mod_basis->array);
  result = MCP_EvaluateStart(mcp);
  if (result != kProceed) return ended_early(mcp, result);

  if (p.start_presolve) p.start_presolve(p.presolve_data);
  result = zarn::mcp_presolve_start(mcp);
  if (result != kProceed) {
    call_finish_presolve(mcp);
    clear_algorithm_view(mcp);
    return result;
  }
  MCP_CorrectBasis(mcp);

  mcp->n_fixed = drop_fixed(mcp);
  if (mcp->n_fixed == mcp->mod_size) {
    call_finish_presolve(mcp);
    clear_algorithm_view(mcp);
    return 1;
  }
  DenseVector_Clone(mcp->alg_l, mcp->mod_l, mcp->mod_to_alg);
  DenseVector_Clone(mcp->alg_u, mcp->mod_u, mcp->mod_to_alg);
  DenseVector_Clone(mcp->alg_x, mcp->mod_x, mcp->mod_to_alg);
  IDenseVector_Clone(mcp->alg_basis, mcp->mod_basis, mcp->mod_to_alg);
  const int m = mcp->mod_size - mcp->n_fixed;
  mcp->alg_size = m;
  const double room = std::min(static_cast<double>(m) * m, mcp->mod_nnz + static_cast<double>(m));
  ZARN_CHECK(room <= 2147483647.0, "problem size too large");
  mcp->alg_nnz = static_cast<int>(room);
  if (mcp->n_fixed > 0) Output_Printf(OUTPUT_LOG, "Preprocessed size: %d\n", m);
  call_finish_presolve(mcp);

  mcp->n_free_shifted = 0;
  if (mcp->reformulate) reformulate(mcp);
  return kProceed;
}

}  // extern "C"
