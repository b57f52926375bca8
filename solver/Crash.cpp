// Crash: a few projected Newton iterations on the free components before
// the first major iteration, and the perturbation that makes the Newton
// block factorisable when the crash is off.
//
// Each crash iteration solves the block of the free components only (so
// its cost is one O(nnz) clone of the block, one factorisation and one
// solve), searches along the direction with the crash's search parameters
// and stops when the active set settles (crash_nbchange_limit quiet
// iterations in a row), the residual is small, a step fails or the
// iteration limit is reached. The perturbation on the block's diagonal
// lives in the option proximal_perturbation: raised when a factorisation
// fails, lowered after every accepted step, and left at its last value.
//
// Pool members: the Newton step's (crash_impl.hpp), and DenseVector 1 (the
// crash point x_c), 2 (trial point), 3 (direction), 4 (merit gradient),
// 5 (F at x_c), 6 (normal-map point of x_c, normal-map crash only). Both
// entries hold a reference to the pool while they run.
#include "solver/crash_impl.hpp"

#include <algorithm>

#include "linalg/basis_impl.hpp"
#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "solver/search_impl.hpp"
#include "zarn/Basis.h"
#include "zarn/CommonWorkspace.h"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Residual.h"
#include "zarn/Search.h"
#include "zarn/Statistics.h"

namespace {

using zarn::zarn_double;
using zarn::zarn_int;

constexpr int kNameLength = 256;

double perturbation() { return zarn_double(zarn::kZarn_proximal_perturbation); }
void set_perturbation(double p) { zarn_options[zarn::kZarn_proximal_perturbation].value = p; }

// A larger perturbation after a failed factorisation: the first one scales
// with the residual, later ones grow by the increase factor.
double raised_perturbation(double p, double r) {
  const double merit = zarn_double(zarn::kZarn_crash_proximal_merit_factor) * r;
  if (p == 0.0) return std::min(merit, zarn_double(zarn::kZarn_crash_proximal_initial_maximum));
  return std::max({zarn_double(zarn::kZarn_crash_proximal_increase_factor) * p, merit,
                   zarn_double(zarn::kZarn_crash_proximal_minimum)});
}

// "Crash: Factor: ..." for each singular column of the block, on the modes
// the caller allows.
void report_singular(MCP *mcp, SolveInfo *info, Basis *basis, const int *list) {
  const int mode =
      (common_options[zarn::kCommon_output_factorization_singularities].bvalue ? 3 : 2) &
      info->generate_output;
  if (mode == 0) return;
  const int count = Basis_NumSingular(basis);
  Output_Printf(mode, "Crash: Factor: %d singularities.\n", count);
  char name[kNameLength];
  for (int s = 1; s <= count; ++s) {
    int row = 0, col = 0;
    Basis_GetSingular(basis, s, &row, &col);
    MCP_ConstraintName(mcp, list[col - 1], name, kNameLength);
    Output_Printf(mode, "Crash: Factor: singular constraint: %s\n", name);
  }
  info->generated_output |= mode;
}

void check_arguments(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval,
                     const char *sentence) {
  if (mcp == nullptr || info == nullptr || x == nullptr || eval == nullptr) Error("%s", sentence);
}

void clear_counts(SolveInfo *info) {
  info->generated_output = 0;
  info->crash_iterations = 0;
  info->function_evaluations = 0;
  info->jacobian_evaluations = 0;
  info->force_mstep = 0;
}

// The crash iterations, on x_c itself or (kNormalMap) searching from its
// normal-map point z along the projected direction.
template <bool kNormalMap> void crash_iterations(MCP *mcp, SolveInfo *info, DenseVector *x,
                                                 Evaluation *eval) {
  using namespace zarn;
  clear_counts(info);
  const int kind = merit_kind(zarn_int(kZarn_crash_merit_function));
  const int word = zarn_int(kZarn_crash_searchtype);
  const int step_type = kNormalMap ? point_step_type(word) : direction_step_type(word);
  Search_Parameters params = search_parameters(SearchOwner::kCrash);
  const bool differentiable = MCP_Merit_Is_Differentiable(kind) != 0;

  const int n = mcp->alg_size;
  DenseVector *l = mcp->alg_l, *u = mcp->alg_u;
  DenseVector *xc = CommonWorkspace_DenseVector(1), *trial = CommonWorkspace_DenseVector(2);
  DenseVector *d = CommonWorkspace_DenseVector(3), *g = CommonWorkspace_DenseVector(4);
  DenseVector *Fc = CommonWorkspace_DenseVector(5);
  DenseVector *z = kNormalMap ? CommonWorkspace_DenseVector(6) : nullptr;

  double m = 0.0, r = 0.0;
  int largest = 0;
  // m, r and its largest component at x_c from F and J in eval.
  auto measure = [&] {
    if (differentiable)
      MCP_DMerit_Function(mcp, kind, l, u, xc, eval, &m, g);
    MCP_Residual_Function(mcp, kind, 1, l, u, xc, eval, &r, &largest);
    if (!differentiable) m = r;
    if (kNormalMap) MCP_FindNM(mcp, z, xc, eval);
  };
  Statistics_CrashIteration line{};
  auto label = [&] {
    line.label[0] = '\0';
    if (largest >= 1) MCP_ConstraintName(mcp, largest, line.label, kNameLength);
  };

  DenseVector_Project(xc, x, l, u);
  MCP_Jacobian(mcp, xc, eval);
  DenseVector_Clone(Fc, eval->f, nullptr);
  measure();

  const int output = (common_bool(kCommon_output_crash_iterations) ? 3 : 2) &
                     info->generate_output;
  if (output) {
    Statistics_CrashIteration_Banner(output);
    line.prox = perturbation();
    line.residual = r;
    label();
    Statistics_CrashIteration_Display(&line, output);
    info->generated_output |= output;
  }
  auto terminated = [output](const char *why) {
    if (output) Output_Printf(output, "pn_search terminated: %s.\n", why);
  };

  // A frequency below 1 would divide by zero: every line goes to the log.
  const int frequency = std::max(common_int(kCommon_output_crash_iterations_frequency), 1);
  const int small_change = crash_small_change(n);
  const int limit = common_int(kCommon_crash_iteration_limit);
  const double tolerance = zarn_double(kZarn_crash_convergence_tolerance);
  const double *lv = l->array, *uv = u->array;
  int quiet = 0, block = 0;
  double last_step = 1.0;
  while (info->crash_iterations < limit) {
    if (r <= tolerance) break;
    const int status = Crash_Newton_Step(mcp, info, xc, eval, r, kNormalMap, d, &block);
    if (status == kCrashStepEmpty) { terminated("empty basis"); break; }
    if (status == kCrashStepSingular) { terminated("singular basis"); break; }
    if (status != kCrashStepDone) { terminated("other reason"); break; }

    double t = 1.0, merit = 0.0;
    int evaluations = 0;
    const int accepted = Feasible_Direction_Search(mcp, eval, step_type, kind,
                                                   kNormalMap ? z : xc, m, g, d, trial, &merit,
                                                   &t, &evaluations, &params);
    info->function_evaluations += evaluations;
    if (!accepted) {
      terminated("no progress");
      last_step = 0.0;
      break;
    }
    last_step = t;

    // Active-set changes: x_c with its F against the trial point with its F.
    int changes = 0;
    const double *xo = xc->array, *fo = Fc->array, *xn = trial->array, *fn = eval->f->array;
    for (int i = 0; i < n; ++i)
      changes += crash_position(xo[i], lv[i], uv[i], fo[i]) !=
                 crash_position(xn[i], lv[i], uv[i], fn[i]);

    DenseVector_Clone(xc, trial, nullptr);
    DenseVector_Clone(Fc, eval->f, nullptr);
    MCP_Jacobian(mcp, xc, eval);
    ++info->jacobian_evaluations;
    ++info->crash_iterations;
    measure();

    const int mode = (common_bool(kCommon_output_crash_iterations) &&
                              info->crash_iterations % frequency == 0
                          ? 3
                          : 2) &
                     info->generate_output;
    if (mode) {
      line.major = info->crash_iterations;
      line.func = info->function_evaluations;
      line.step = t;
      line.prox = perturbation();
      line.residual = r;
      line.diff = changes;
      line.size = block;
      label();
      Statistics_CrashIteration_Display(&line, mode);
      info->generated_output |= mode;
    }

    double p = std::min(zarn_double(kZarn_crash_proximal_shrink_factor) * perturbation(),
                        zarn_double(kZarn_crash_proximal_merit_factor) * r);
    if (p < zarn_double(kZarn_crash_proximal_minimum)) p = 0.0;
    set_perturbation(p);

    quiet = changes <= small_change ? quiet + 1 : 0;
    if (quiet >= zarn_int(kZarn_crash_nbchange_limit)) {
      terminated("no basis change");
      break;
    }
  }

  // A shortened (or failed) last step: the stabilisation is to test the
  // next Newton point as an M-step.
  if (info->crash_iterations >= 1 && last_step < 1.0) info->force_mstep = 1;
  DenseVector_Clone(x, xc, nullptr);
  MCP_Jacobian(mcp, x, eval);
}

}  // namespace

namespace zarn {

bool crash_free(double x, double l, double u, double F) {
  return (l < x && x < u) || (x <= l && F < 0.0 && x < u) || (x >= u && F > 0.0 && x > l);
}

int crash_position(double x, double l, double u, double F) {
  if (x <= l) return F >= 0.0 ? -1 : -2;
  if (x >= u) return F <= 0.0 ? 1 : 2;
  return 0;
}

int crash_small_change(int n) { return static_cast<int>(std::min(0.2 * n, 10.0)); }

int Crash_Newton_Step(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval, double r,
                      int project, DenseVector *d, int *block_size) {
  const int n = mcp->alg_size;
  const double *l = mcp->alg_l->array, *u = mcp->alg_u->array, *xv = x->array;
  const double *F = eval->f->array;
  IDenseVector *position = CommonWorkspace_IDenseVector(1);
  IDenseVector *list = CommonWorkspace_IDenseVector(2);
  DenseVector *rhs = CommonWorkspace_RHS(), *soln = CommonWorkspace_SOLN();
  IDenseVector *cols = CommonWorkspace_COLS();

  int *pos = position->array, *free_list = list->array;
  double *b = rhs->array;
  int nb = 0;
  for (int i = 0; i < n; ++i) {
    if (crash_free(xv[i], l[i], u[i], F[i])) {
      free_list[nb] = i + 1;
      b[nb] = F[i];
      pos[i] = ++nb;
    } else {
      pos[i] = 0;
    }
  }
  position->elements = n;
  list->elements = nb;
  rhs->elements = nb;
  if (nb == 0) return kCrashStepEmpty;
  for (int k = 0; k < nb; ++k) cols->array[k] = k + 1;
  cols->elements = nb;
  *block_size = nb;

  SparseMatrix *B = CommonWorkspace_SparseMatrix();
  Basis *basis = CommonWorkspace_Basis();
  const int attempt_limit = common_int(kCommon_crash_minor_iteration_limit);
  const double maximum = zarn_double(kZarn_crash_proximal_maximum);
  for (int attempts = 0;;) {
    SparseMatrix_Clone(B, eval->j, position, position, 1);
    const double p = perturbation();
    if (p > 0.0) SparseMatrix_PerturbDiagonalVal(B, p);
    // The blocks of one crash are principal submatrices of the same
    // Jacobian: they may take their order from one order of its pattern.
    basis_principal_hint(basis, eval->j, free_list, nb);
    const int status = Basis_Factor(basis, B, cols);
    if (status == 0) break;
    if (status == 3) report_singular(mcp, info, basis, free_list);
    const int given_up = status == 3 ? kCrashStepSingular : kCrashStepFailed;
    if (++attempts > attempt_limit) return given_up;
    const double raised = raised_perturbation(p, r);
    set_perturbation(raised);
    if (raised > maximum) return given_up;
    // A perturbation that does not grow (a merit or increase factor of 0,
    // a NaN) gives the same block again: retrying cannot help, and with a
    // large crash_minor_iteration_limit it would not end.
    if (!(raised > p)) return given_up;
  }

  Basis_Solve(basis, soln, rhs);
  DenseVector_Zeros(d, n);
  double *dv = d->array;
  const double *s = soln->array;
  for (int k = 0; k < nb; ++k) dv[free_list[k] - 1] = s[k];
  if (project) {
    DenseVector *Jd = CommonWorkspace_DenseVector(7);
    SparseMatrix_Axpy(Jd, eval->j, d, nullptr);
    const double *jd = Jd->array;
    for (int i = 0; i < n; ++i)
      if (pos[i] == 0 && (xv[i] == l[i] || xv[i] == u[i])) dv[i] = jd[i];
  }
  return kCrashStepDone;
}

void Crash_PNewton(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval) {
  crash_iterations<false>(mcp, info, x, eval);
}

void Crash_PNewton_NormalMap(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval) {
  crash_iterations<true>(mcp, info, x, eval);
}

}  // namespace zarn

extern "C" {

void Crash(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval) {
  using namespace zarn;
  check_arguments(mcp, info, x, eval, "Crash: null argument.\n");
  const int method = zarn_int(kZarn_crash_method);
  if (method == kCrashMethod_none || common_int(kCommon_crash_iteration_limit) < 1 ||
      mcp->alg_size < zarn_int(kZarn_crash_minimum_dimension))
    return;
  CommonWorkspace_Create(mcp->alg_size, mcp->alg_nnz);
  if (method == kCrashMethod_automatic || method == kCrashMethod_pnewton)
    Crash_PNewton(mcp, info, x, eval);
  else if (method == kCrashMethod_bdiff || method == kCrashMethod_smooth)
    Crash_PNewton_NormalMap(mcp, info, x, eval);
  CommonWorkspace_Destroy();
}

void Perturb(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval) {
  using namespace zarn;
  check_arguments(mcp, info, x, eval, "Perturb: null argument.\n");
  if (common_int(kCommon_crash_iteration_limit) < 1 ||
      mcp->alg_size < zarn_int(kZarn_crash_minimum_dimension))
    return;
  clear_counts(info);
  const int kind = merit_kind(zarn_int(kZarn_merit_function));
  CommonWorkspace_Create(mcp->alg_size, mcp->alg_nnz);
  double r = 0.0;
  int largest = 0;
  MCP_Residual_Function(mcp, kind, 1, mcp->alg_l, mcp->alg_u, x, eval, &r, &largest);
  int block = 0;
  Crash_Newton_Step(mcp, info, x, eval, r, 0, CommonWorkspace_DenseVector(3), &block);
  CommonWorkspace_Destroy();
}

}  // extern "C"
