// NMS: the nonmonotone stabilisation, a watchdog scheme over the Newton
// points of the major iterations.
//
// The full Newton point is taken as an M-step when its merit passes the
// sufficient-decrease test against the reference (the largest recorded
// merit), or as a D-step without a test while it stays within a radius
// delta that shrinks with every D-step; every nms_mstep_frequency-th
// iteration after the checkpoint is tested as an M-step. A failed test
// returns to the checkpoint (a watchdog return, at most
// nms_maximum_watchdogs since the last initialisation) and searches from
// there towards the Newton point computed at it; a failed search with a
// differentiable merit falls back to a projected-gradient search from the
// best point. Points that pass a test are recorded by NMS_Accept.
//
// Counting: every evaluation of F goes to info->function_evaluations, and
// the evaluations of F with the Jacobian at a watchdog return and at the
// start of a gradient step go to info->jacobian_evaluations.
//
// Module state besides the instance: the merit selector of the current
// call, the watchdog returns since the last initialisation and the saved
// nms_initial_reference_factor of the monotone start.
#include "solver/nms_impl.hpp"

#include <algorithm>
#include <cmath>

#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "runtime/memory.hpp"
#include "solver/options.hpp"
#include "solver/search_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Error.h"
#include "zarn/Residual.h"
#include "zarn/Search.h"
#include "zarn/Zarn.h"

namespace zarn {

NMS *nms_workspace = nullptr;

}  // namespace zarn

namespace {

using zarn::nms_workspace;
using zarn::zarn_double;
using zarn::zarn_int;

int merit_selector = 1;
int watchdog_returns = 0;
double saved_reference_factor = 0.0;

// ---- NMSData ----------------------------------------------------------------

template <class F> void each_vector(NMSData *d, F f) {
  f(d->x), f(d->xnm), f(d->znewton), f(d->xnmnewton);
}

NMSData *data_create(int n, int m) {
  if (n < 1 || m < 1) Error("NMSData: Create: invalid argument.\n");
  NMSData *d = zarn::allocate<NMSData>(1);
  *d = NMSData{};
  d->x = DenseVector_Create(n);
  d->xnm = DenseVector_Create(n);
  d->znewton = DenseVector_Create(n);
  d->xnmnewton = DenseVector_Create(n);
  d->memory = DenseVector_Create(m);
  d->n_cap = n;
  d->m_cap = m;
  return d;
}

void data_destroy(NMSData *d) {
  if (d == nullptr) Error("NMSData: Destroy: null argument.\n");
  each_vector(d, [](DenseVector *v) { DenseVector_Destroy(v); });
  DenseVector_Destroy(d->memory);
  Memory_Free(d);
}

void data_size(NMSData *d, int n, int m) {
  if (d == nullptr) Error("NMSData: Size: null argument.\n");
  if (n < 1 || m < 1) Error("NMSData: Size: invalid argument.\n");
  d->n_cap = std::max(d->n_cap, n);
  d->m_cap = std::max(d->m_cap, m);
  each_vector(d, [d](DenseVector *v) { DenseVector_Size(v, d->n_cap); });
  DenseVector_Size(d->memory, d->m_cap);
}

void data_clone(NMSData *dest, NMSData *src) {
  if (dest == nullptr || src == nullptr) Error("NMSData: Clone: null argument.\n");
  if (dest == src) return;
  if (dest->n_cap < src->n || dest->m_cap < src->m) Error("NMSData: Clone: dest too small.\n");
  DenseVector_Clone(dest->x, src->x, nullptr);
  DenseVector_Clone(dest->xnm, src->xnm, nullptr);
  DenseVector_Clone(dest->znewton, src->znewton, nullptr);
  DenseVector_Clone(dest->xnmnewton, src->xnmnewton, nullptr);
  DenseVector_Clone(dest->memory, src->memory, nullptr);
  dest->reference = src->reference;
  dest->delta = src->delta;
  dest->merit = src->merit;
  dest->prox = src->prox;
  dest->iteration = src->iteration;
  dest->count = src->count;
  dest->count2 = src->count2;
  dest->n = src->n;
  dest->m = src->m;
}

// ---- helpers -----------------------------------------------------------------

DenseVector *newton_point() { return CommonWorkspace_DenseVector(1); }
DenseVector *newton_nm_point() { return CommonWorkspace_DenseVector(2); }
DenseVector *gradient() { return CommonWorkspace_DenseVector(3); }
DenseVector *trial_point() { return CommonWorkspace_DenseVector(4); }

bool differentiable() { return MCP_Merit_Is_Differentiable(merit_selector) != 0; }

double perturbation() { return zarn_double(zarn::kZarn_proximal_perturbation); }
void set_perturbation(double p) { zarn_options[zarn::kZarn_proximal_perturbation].value = p; }

// The merit at x from F in eval: the merit function for a differentiable
// selector, the Euclidean residual otherwise.
double merit_at(MCP *mcp, DenseVector *x, Evaluation *eval) {
  double m = 0.0;
  if (differentiable()) {
    MCP_Merit_Function(mcp, merit_selector, mcp->alg_l, mcp->alg_u, x, eval, &m);
  } else {
    int index = 0;
    MCP_Residual_Function(mcp, merit_selector, 1, mcp->alg_l, mcp->alg_u, x, eval, &m, &index);
  }
  return m;
}

// The merit and its gradient (pool vector 3) at x from F and J in eval.
double merit_gradient(MCP *mcp, DenseVector *x, Evaluation *eval) {
  double m = 0.0;
  MCP_DMerit_Function(mcp, merit_selector, mcp->alg_l, mcp->alg_u, x, eval, &m, gradient());
  return m;
}

// The M- and D-step test of the Newton point z against the checkpoint's
// reference: with a differentiable merit a decrease along g . (z - x) when
// that is not positive, else a fixed fraction of the reference.
bool passes(DenseVector *x, double merit_newton) {
  const double R = nms_workspace->cur->reference, sigma = zarn_double(zarn::kZarn_nms_sigma);
  if (differentiable()) {
    const int n = x->elements;
    const double *g = gradient()->array, *z = newton_point()->array, *xv = x->array;
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += g[i] * (z[i] - xv[i]);
    if (s <= 0.0) return merit_newton < R + sigma * s;
  }
  return merit_newton < (1.0 - sigma) * R;
}

// x := z, xnm := its normal-map point.
void take_newton(DenseVector *x, DenseVector *xnm) {
  DenseVector_Clone(x, newton_point(), nullptr);
  DenseVector_Clone(xnm, newton_nm_point(), nullptr);
}

// x := the accepted trial point, xnm := its normal-map point (F of the
// trial point is the last one in eval).
void take_trial(MCP *mcp, DenseVector *x, DenseVector *xnm, Evaluation *eval) {
  DenseVector_Clone(x, trial_point(), nullptr);
  MCP_FindNM(mcp, xnm, x, eval);
}

bool all_finite(const DenseVector *v) {
  for (int i = 0; i < v->elements; ++i)
    if (!std::isfinite(v->array[i])) return false;
  return true;
}

NMS *instance(const char *op) {
  if (nms_workspace == nullptr) Error("NMS: %s: null workspace.\n", op);
  return nms_workspace;
}

}  // namespace

namespace zarn {

int nms_watchdog_returns() { return watchdog_returns; }

int nms_memory_length() {
  const int m = zarn_int(kZarn_nms_memory_size);
  if (m < 1) return m;  // NMS_Create and NMS_Size reject it
  // At most one merit is recorded per major iteration after the one of the
  // initialisation: a longer memory never fills, and its tail would only
  // cost storage and the time to clear and copy it.
  return iteration_storage_length(m);
}

void NMS_Initialize(MCP *mcp, LCP *lcp, SolveInfo *, DenseVector *x, DenseVector *xnm,
                    Evaluation *eval, int *k) {
  NMS *w = nms_workspace;
  const int n = mcp->alg_size, m = nms_memory_length();
  NMS_Size(n, m);
  NMSData *cur = w->cur;
  w->n = cur->n = n;
  w->m = cur->m = m;
  DenseVector_Zeros(cur->memory, m);
  cur->iteration = *k - 1;
  DenseVector_Clone(cur->x, x, nullptr);
  DenseVector_Clone(cur->xnm, xnm, nullptr);
  const double m0 = merit_at(mcp, x, eval);
  cur->reference = std::max(zarn_double(kZarn_nms_initial_reference_factor) * m0,
                            zarn_double(kZarn_nms_initial_reference_minimum));
  cur->merit = m0;
  cur->prox = perturbation();
  cur->memory->array[0] = cur->reference;
  cur->count = 1;
  cur->count2 = 1;
  DenseVector *z = newton_point();
  Zarn_LCP_GetZ(lcp, z);
  w->delta = cur->delta =
      std::max(zarn_double(kZarn_nms_initial_stepsize_factor) * DenseVector_Distance(x, z),
               zarn_double(kZarn_nms_initial_stepsize_minimum));
  data_clone(w->best, cur);
  watchdog_returns = 0;
}

void NMS_Accept(MCP *, LCP *, DenseVector *x, DenseVector *xnm, Evaluation *, int *k,
                double merit) {
  NMS *w = nms_workspace;
  NMSData *cur = w->cur;
  cur->iteration = *k;
  DenseVector_Clone(cur->x, x, nullptr);
  DenseVector_Clone(cur->xnm, xnm, nullptr);
  double *memory = cur->memory->array;
  if (cur->count < cur->m) {
    memory[cur->count++] = merit;
  } else {
    int largest = 0;  // the first of equal largest
    for (int i = 1; i < cur->count; ++i)
      if (memory[i] > memory[largest]) largest = i;
    memory[largest] = merit;
  }
  double reference = 0.0;
  for (int i = 0; i < cur->count; ++i) reference = std::max(reference, memory[i]);
  cur->reference = reference;
  cur->delta = w->delta;
  cur->merit = merit;
  cur->prox = perturbation();
  if (merit < w->best->merit) data_clone(w->best, cur);
}

int NMS_GradientStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                     Evaluation *eval, int *k) {
  NMS *w = nms_workspace;
  NMSData *best = w->best;
  if (*k != best->iteration + 1) {
    w->delta = best->delta;
    *k = best->iteration + 1;
    set_perturbation(best->prox);
    DenseVector_Clone(x, best->x, nullptr);
    DenseVector_Clone(xnm, best->xnm, nullptr);
  }
  MCP_Jacobian(mcp, x, eval);
  ++info->jacobian_evaluations;
  Search_Parameters params = search_parameters(SearchOwner::kGradient);
  const int type = direction_step_type(zarn_int(kZarn_gradient_searchtype));
  const double m0 = merit_gradient(mcp, x, eval);
  DenseVector *g = gradient();
  double t = 1.0, merit = 0.0;
  int evaluations = 0;
  const int accepted = Feasible_Direction_Search(mcp, eval, type, merit_selector, x, m0, g, g,
                                                 trial_point(), &merit, &t, &evaluations, &params);
  info->function_evaluations += evaluations;
  if (!accepted) return kNMSFailed;
  info->step = t;
  if (!info->force_gradient_step) {
    w->cur->count = 0;
    w->cur->count2 = 0;
  }
  take_trial(mcp, x, xnm, eval);
  NMS_Accept(mcp, lcp, x, xnm, eval, k, merit);
  return kNMSGradient;
}

int NMS_Search(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
               Evaluation *eval, int *k) {
  Search_Parameters params = search_parameters(SearchOwner::kStabilisation);
  const int type = point_step_type(zarn_int(kZarn_nms_searchtype));
  // The full step was tried by the M- or D-step already.
  double t = zarn_double(kZarn_nms_shrink_factor), merit = 0.0;
  int evaluations = 0;
  const int accepted = Feasible_Point_Search(mcp, eval, type, merit_selector, xnm,
                                             nms_workspace->cur->reference, gradient(),
                                             newton_nm_point(), trial_point(), &merit, &t,
                                             &evaluations, &params);
  info->function_evaluations += evaluations;
  if (accepted) {
    info->step = t;
    take_trial(mcp, x, xnm, eval);
    NMS_Accept(mcp, lcp, x, xnm, eval, k, merit);
    return kNMSWatchdogSearch;
  }
  return differentiable() ? NMS_GradientStep(mcp, lcp, info, x, xnm, eval, k) : kNMSFailed;
}

int NMS_Watchdog(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                 Evaluation *eval, int *k) {
  NMS *w = nms_workspace;
  NMSData *cur = w->cur;
  if (*k == cur->iteration + 1) {
    const int status = NMS_Search(mcp, lcp, info, x, xnm, eval, k);
    return status == kNMSFailed || status == kNMSGradient ? status : kNMSSearch;
  }
  if (++watchdog_returns > zarn_int(kZarn_nms_maximum_watchdogs)) return kNMSFailed;
  w->delta = cur->delta;
  *k = cur->iteration + 1;
  set_perturbation(cur->prox);
  DenseVector_Clone(x, cur->x, nullptr);
  DenseVector_Clone(xnm, cur->xnm, nullptr);
  MCP_Jacobian(mcp, x, eval);
  ++info->jacobian_evaluations;
  if (differentiable()) merit_gradient(mcp, x, eval);
  DenseVector_Clone(newton_point(), cur->znewton, nullptr);
  DenseVector_Clone(newton_nm_point(), cur->xnmnewton, nullptr);
  return NMS_Search(mcp, lcp, info, x, xnm, eval, k);
}

int NMS_MStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
              Evaluation *eval, int *k, int defined, double merit_newton) {
  if (!defined) {
    Warning("NMS: MStep: domain error.\n");
    return NMS_Watchdog(mcp, lcp, info, x, xnm, eval, k);
  }
  if (!passes(x, merit_newton)) return NMS_Watchdog(mcp, lcp, info, x, xnm, eval, k);
  take_newton(x, xnm);
  NMS_Accept(mcp, lcp, x, xnm, eval, k, merit_newton);
  return kNMSMStep;
}

int NMS_DStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
              Evaluation *eval, int *k, int defined, double merit_newton) {
  if (!defined) {
    Warning("NMS: DStep: domain error.\n");
    return NMS_Watchdog(mcp, lcp, info, x, xnm, eval, k);
  }
  NMS *w = nms_workspace;
  if (DenseVector_Distance(x, newton_point()) > w->delta)
    return NMS_MStep(mcp, lcp, info, x, xnm, eval, k, defined, merit_newton);
  w->delta *= zarn_double(kZarn_nms_delta_shrink_factor);
  if (w->delta < zarn_double(kZarn_nms_delta_min)) w->delta = 0.0;
  if (passes(x, merit_newton)) {
    take_newton(x, xnm);
    NMS_Accept(mcp, lcp, x, xnm, eval, k, merit_newton);
    return kNMSDStep;
  }
  if (merit_newton > zarn_double(kZarn_nms_large_reference_factor) * w->cur->reference) {
    Warning("Large Step.\n");
    return NMS_Watchdog(mcp, lcp, info, x, xnm, eval, k);
  }
  take_newton(x, xnm);
  return kNMSDStepUntested;
}

}  // namespace zarn

extern "C" {

int NMS_Create(int n, int m) {
  if (n < 1 || m < 1) Error("NMS: Create: invalid argument.\n");
  if (nms_workspace != nullptr) {
    NMS_Size(n, m);
    ++nms_workspace->ref_count;
    return n;
  }
  NMS *w = zarn::allocate<NMS>(1);
  *w = NMS{};
  w->cur = data_create(n, m);
  w->best = data_create(n, m);
  w->n_cap = n;
  w->m_cap = m;
  w->ref_count = 1;
  nms_workspace = w;
  return n;
}

void NMS_Destroy(void) {
  NMS *w = instance("Destroy");
  if (--w->ref_count > 0) return;
  data_destroy(w->cur);
  data_destroy(w->best);
  Memory_Free(w);
  nms_workspace = nullptr;
}

void NMS_Reference(void) { ++instance("Reference")->ref_count; }

void NMS_Size(int n, int m) {
  NMS *w = instance("Size");
  if (n < 1 || m < 1) Error("NMS: Size: invalid argument.\n");
  w->n_cap = std::max(w->n_cap, n);
  w->m_cap = std::max(w->m_cap, m);
  data_size(w->cur, w->n_cap, w->m_cap);
  data_size(w->best, w->n_cap, w->m_cap);
}

int NMS_PerformNMS(MCP *mcp, LCP *lcp, int, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                   Evaluation *eval, int *k) {
  using namespace zarn;
  NMS *w = instance("PerformNMS");
  if (mcp == nullptr || info == nullptr || x == nullptr || xnm == nullptr || eval == nullptr ||
      k == nullptr)
    Error("NMS: PerformNMS: null argument.\n");
  info->function_evaluations = 0;
  info->jacobian_evaluations = 0;
  info->step = 1.0;
  info->generated_output = 0;
  merit_selector = merit_kind(zarn_int(kZarn_merit_function));

  // A negative count of monotone steps means none; the sums are taken in
  // long long, as the count may be INT_MAX.
  const long long monotone = std::max(0, zarn_int(kZarn_nms_initial_monotone_steps));
  if (*k <= monotone + 1) {
    Option &factor = zarn_options[kZarn_nms_initial_reference_factor];
    if (*k == 1) {
      saved_reference_factor = factor.value;
      factor.value = 1.0;
    }
    if (*k == monotone + 1) factor.value = saved_reference_factor;
    NMS_Initialize(mcp, lcp, info, x, xnm, eval, k);
  }

  DenseVector *z = newton_point(), *znm = newton_nm_point();
  Zarn_LCP_GetZ(lcp, z);
  Zarn_LCP_GetX(lcp, znm);
  if (*k == w->cur->iteration + 1) {
    DenseVector_Clone(w->cur->znewton, z, nullptr);
    DenseVector_Clone(w->cur->xnmnewton, znm, nullptr);
  }
  if (*k == w->best->iteration + 1) {
    DenseVector_Clone(w->best->znewton, z, nullptr);
    DenseVector_Clone(w->best->xnmnewton, znm, nullptr);
  }
  // F at x is still in eval: the gradient comes before F moves to z.
  if (differentiable()) merit_gradient(mcp, x, eval);
  // A Newton point that is not finite (a subproblem made of an infinite
  // Jacobian, or a solve that overflowed) is taken as a point where F is
  // undefined, without asking the host there: no step may carry x to it.
  const bool finite = all_finite(z);
  const int defined = finite && MCP_Function(mcp, z, eval);
  if (finite) ++info->function_evaluations;
  const bool gradient_wanted = info->force_gradient_step && differentiable();

  if (!defined) {
    if (info->force_mstep) return NMS_MStep(mcp, lcp, info, x, xnm, eval, k, 0, 0.0);
    if (gradient_wanted) return NMS_GradientStep(mcp, lcp, info, x, xnm, eval, k);
    info->force_gradient_step = 0;
    return NMS_Watchdog(mcp, lcp, info, x, xnm, eval, k);
  }
  const double merit_newton = merit_at(mcp, z, eval);
  if (info->force_mstep) return NMS_MStep(mcp, lcp, info, x, xnm, eval, k, 1, merit_newton);
  if (gradient_wanted) return NMS_GradientStep(mcp, lcp, info, x, xnm, eval, k);
  info->force_gradient_step = 0;
  // The first monotone iterations are tested as M-steps: the full Newton
  // step is tried before the watchdog's search, which starts shorter.
  if (*k <= monotone) return NMS_MStep(mcp, lcp, info, x, xnm, eval, k, 1, merit_newton);
  if (*k < static_cast<long long>(w->cur->iteration) + zarn_int(kZarn_nms_mstep_frequency))
    return NMS_DStep(mcp, lcp, info, x, xnm, eval, k, 1, merit_newton);
  return NMS_MStep(mcp, lcp, info, x, xnm, eval, k, 1, merit_newton);
}

}  // extern "C"
