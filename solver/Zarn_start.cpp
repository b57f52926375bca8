// Zarn: the steps of a solve around the major iterations: the start, the
// initial point, the crash call and the correction of the basis statuses.
#include <cstring>

#include "linalg/evaluation_impl.hpp"
#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Crash.h"
#include "zarn/Residual.h"
#include "zarn/Statistics.h"

namespace zarn {

namespace {

// Brings a solve from the user's point to a point the major iterations can start from. Zarn_Start
// must come first: it stores the given point, projected onto the bounds, and marks it as not yet
// evaluated. Zarn_GenerateInitialPoint then makes either that point or one built from the bounds
// current, and Zarn_Crash may improve it. The steps share the global workspace and the common
// evaluation, whose F must belong to the current x whenever statuses or residuals are computed.
// The point with the lowest residual is kept aside along the way.
constexpr int kL2 = 1;
constexpr int kMax = 2;

// Doubles as the mark for "not evaluated" in residual0, which is tested by equality, so the option
// must not change during a solve.
double infinity() { return common_double(kCommon_infinity); }

void copy_point(DenseVector *x, DenseVector *xnm, IDenseVector *b, DenseVector *from_x,
                DenseVector *from_xnm, IDenseVector *from_b) {
  DenseVector_Clone(x, from_x, nullptr);
  DenseVector_Clone(xnm, from_xnm, nullptr);
  IDenseVector_Clone(b, from_b, nullptr);
}

// The given point becomes the current one.
void take_given_point(Zarn_Workspace *ws) {
  copy_point(ws->x, ws->xnm, ws->basis, ws->x0, ws->xnm0, ws->basis0);
  ws->residual = ws->residual0;
}

// F and J at x0, its normal-map point and residual.
void evaluate_given_point(Zarn_Workspace *ws, Evaluation *eval) {
  MCP_Jacobian(ws->mcp, ws->x0, eval);
  MCP_FindNM(ws->mcp, ws->xnm0, ws->x0, eval);
  ws->residual0 = residual_at(ws, ws->x0, eval);
}

}  // namespace

// Evaluates no model functions itself; callers bring eval to x first.
double residual_at(const Zarn_Workspace *ws, DenseVector *x, Evaluation *eval) {
  double value = 0.0;
  int index = 0;
  MCP_Residual_Function(ws->mcp, ws->merit_kind, kL2, MCP_GetAlgL(ws->mcp),
                        MCP_GetAlgU(ws->mcp), x, eval, &value, &index);
  return value;
}

// Callers test for a strictly smaller residual first, so on a tie the earlier point stays.
void keep_best(Zarn_Workspace *ws) {
  copy_point(ws->x_best, ws->xnm_best, ws->basis_best, ws->x, ws->xnm, ws->basis);
  ws->residual_best = ws->residual;
}

void reset_start_flags(Zarn_Workspace *ws) {
  const int automatic = zarn_int(kZarn_lemke_start) == kLemkeStart_automatic;
  ws->lemke_info.lemke_given_basis = automatic;
  ws->lemke_info.lemke_use_start = automatic;
}

void log_restart_line(const Zarn_Workspace *ws, Evaluation *eval, char type2) {
  const int mode =
      common_bool(kCommon_output_major_iterations) ? OUTPUT_LOG | OUTPUT_STATUS : OUTPUT_STATUS;
  Statistics_MajorIteration line{};
  line.major = ws->major_iterations;
  line.func = ws->function_evaluations;
  line.grad = ws->jacobian_evaluations;
  line.type2 = type2;
  line.prox = zarn_double(kZarn_proximal_perturbation);
  line.residual = ws->residual;
  int index = 0;
  MCP_Residual_Function(ws->mcp, ws->merit_kind, kMax, MCP_GetAlgL(ws->mcp), MCP_GetAlgU(ws->mcp),
                        ws->x, eval, &line.inorm, &index);
  // An index of 0 means no component was singled out, and the label then stays empty from the
  // initialisation above.
  if (index > 0) MCP_ConstraintName(ws->mcp, index, line.label, sizeof line.label);
  Statistics_MajorIteration_Banner(mode);
  Statistics_MajorIteration_Display(&line, mode);
}

// Any code from MCP_Start other than 12 is returned at once, before a workspace is touched.
// Otherwise Zarn_Create takes a reference, which a later Zarn_Destroy has to give back.
int Zarn_Start(MCP *mcp) {
  if (mcp == nullptr) Error("Zarn: Start: null argument.\n");
  const int code = MCP_Start(mcp);
  if (code != 12) return code;
  const int n = MCP_GetAlgSize(mcp), nnz = MCP_GetAlgNNZ(mcp);
  // Sizes for the larger of capacity and current size: a capacity of 100 with 40 variables in use
  // gives 100.
  Zarn_Create(MCP_GetMaxAlgSize(mcp) > n ? MCP_GetMaxAlgSize(mcp) : n,
              MCP_GetMaxAlgNNZ(mcp) > nnz ? MCP_GetMaxAlgNNZ(mcp) : nnz);
  Zarn_Workspace *ws = zarn_workspace;
  ws->mcp = mcp;
  ws->n = n;
  ws->nnz = nnz;
  DenseVector_Clone(ws->x0, MCP_GetAlgX(mcp), nullptr);
  DenseVector_Clone(ws->xnm0, MCP_GetAlgX(mcp), nullptr);
  IDenseVector_Clone(ws->basis0, MCP_GetAlgBasis(mcp), nullptr);
  const double *l = MCP_GetAlgL(mcp)->array, *u = MCP_GetAlgU(mcp)->array;
  double *x0 = ws->x0->array;
  int *b0 = ws->basis0->array;
  for (int i = 0; i < n; ++i) {
    // Projects the point onto its bounds and drops the status of each moved component. With l = 0,
    // x = -2 becomes 0 with status 0, and Zarn_CorrectBasis later decides by the sign of F alone;
    // a given 3 would have survived there even with F <= 0.
    if (x0[i] < l[i]) x0[i] = l[i], b0[i] = 0;
    else if (x0[i] > u[i]) x0[i] = u[i], b0[i] = 0;
  }
  ws->major_iterations = ws->minor_iterations = ws->crash_iterations = 0;
  ws->function_evaluations = ws->jacobian_evaluations = ws->restarts = 0;
  ws->gradient_steps = ws->restart_gradient_steps = 0;
  ws->time = 0.0;
  copy_point(ws->x_best, ws->xnm_best, ws->basis_best, ws->x0, ws->xnm0, ws->basis0);
  // With the best residual at infinity, the first point evaluated below that replaces the
  // unevaluated one stored above.
  ws->residual0 = ws->residual_best = ws->residual = infinity();
  ws->merit_kind = zarn_int(kZarn_merit_function) == kMeritFunction_normal ? 0 : 1;
  return 12;
}

void Zarn_GenerateInitialPoint(MCP *mcp) {
  Zarn_Workspace *ws = zarn_workspace;
  Evaluation *eval = CommonWorkspace_Evaluation();
  const int n = ws->n;
  bool use_start = common_bool(kCommon_nonlinear_model_use_start);
  if (use_start) {
    // True until the given point has been evaluated. On later calls its residual is reused and
    // only the evaluation is refreshed, since the iterations have overwritten it.
    if (ws->residual0 == infinity()) {
      if (MCP_Function(mcp, ws->x0, eval)) {
        evaluate_given_point(ws, eval);
      } else {
        Warning("Zarn: GenerateInitialPoint: cannot evaluate f at given initial point.\n");
        // Switching the option off sends later restarts directly to the generated point instead of
        // repeating the failed evaluation.
        common_options[kCommon_nonlinear_model_use_start].bvalue = 0;
        use_start = false;
        ++ws->function_evaluations;
      }
    } else {
      MCP_Jacobian(mcp, ws->x0, eval);
    }
    if (use_start) {
      take_given_point(ws);
      ++ws->function_evaluations;
      ++ws->jacobian_evaluations;
    }
  }
  if (!use_start) {
    const double inf = infinity();
    const double *l = MCP_GetAlgL(mcp)->array, *u = MCP_GetAlgU(mcp)->array;
    DenseVector_SetElements_(ws->x, n);
    IDenseVector_SetElements_(ws->basis, n);
    double *x = ws->x->array;
    int *b = ws->basis->array;
    for (int i = 0; i < n; ++i) {
      // A finite lower bound wins over a finite upper one: bounds 0 and 10 give x = 0 with status
      // 3, no lower bound and an upper bound of 5 give x = 5 with status 4, and a free variable
      // gets 0 with status 1.
      if (l[i] > -inf) x[i] = l[i], b[i] = 3;
      else if (u[i] < inf) x[i] = u[i], b[i] = 4;
      else x[i] = 0.0, b[i] = 1;
    }
    ++ws->function_evaluations;
    if (MCP_Function(mcp, ws->x, eval)) {
      MCP_Jacobian(mcp, ws->x, eval);
      MCP_FindNM(mcp, ws->xnm, ws->x, eval);
      ws->residual = residual_at(ws, ws->x, eval);
      ++ws->jacobian_evaluations;
    } else {
      Warning("Zarn: GenerateInitialPoint: cannot eval f at generated initial point.\n");
      // Last resort is the given point. If residual0 is still infinity, F is tried there, which
      // also catches a given point that already failed above; a second failure leaves nothing to
      // start from.
      if (ws->residual0 == infinity() && !MCP_Function(mcp, ws->x0, eval))
        Error("Zarn: GenerateInitialPoint: cannot find initial point.\n");
      evaluate_given_point(ws, eval);
      take_given_point(ws);
      ++ws->function_evaluations;
      ++ws->jacobian_evaluations;
    }
  }
  // Runs before keep_best so that the saved statuses are the corrected ones.
  Zarn_CorrectBasis(mcp);
  if (ws->residual < ws->residual_best) keep_best(ws);
}

void Zarn_Crash(MCP *mcp) {
  Zarn_Workspace *ws = zarn_workspace;
  // Cleared before the early return, so a flag from an earlier crash cannot carry over into a
  // start without one.
  ws->force_mstep = 0;
  const bool method = zarn_int(kZarn_crash_method) != kCrashMethod_none;
  // An iteration limit of 0 disables both the crash and the perturbation.
  if ((!method && !zarn_bool(kZarn_crash_perturb)) ||
      common_int(kCommon_crash_iteration_limit) == 0)
    return;
  SolveInfo info{};
  info.generate_output = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;
  Evaluation *eval = CommonWorkspace_Evaluation();
  if (method) Crash(mcp, &info, ws->x, eval);
  else Perturb(mcp, &info, ws->x, eval);
  ws->crash_iterations += info.crash_iterations;
  ws->function_evaluations += info.function_evaluations;
  ws->jacobian_evaluations += info.jacobian_evaluations;
  ws->force_mstep = info.force_mstep;
  // Without crash iterations the statuses, normal-map point and residual are left as they were.
  // Otherwise all three are recomputed from the shared evaluation, which must match the final x.
  if (info.crash_iterations > 0) {
    Zarn_CorrectBasis(mcp);
    MCP_FindNM(mcp, ws->xnm, ws->x, eval);
    ws->residual = residual_at(ws, ws->x, eval);
    if (ws->residual < ws->residual_best) keep_best(ws);
  }
}

// Makes each status agree with where x lies and with the sign of F. At a lower bound, F = 2 gives
// 3; F = -1 keeps an existing 3 but turns any other status into 1. The upper bound mirrors this
// with 4 and negative F.
void Zarn_CorrectBasis(MCP *mcp) {
  Zarn_Workspace *ws = zarn_workspace;
  const double *l = MCP_GetAlgL(mcp)->array, *u = MCP_GetAlgU(mcp)->array;
  const double *x = ws->x->array, *F = CommonWorkspace_Evaluation()->f->array;
  int *s = ws->basis->array;
  int changes = 0;
  for (int i = 0; i < ws->n; ++i) {
    int t = s[i];
    // The bound tests are exact comparisons, so they rely on x having been set to the bound
    // itself. When l equals u the lower-bound branch applies, and a component outside its bounds
    // keeps its status.
    if (l[i] < x[i] && x[i] < u[i]) t = 1;
    else if (x[i] == l[i]) t = F[i] > 0.0 ? 3 : (s[i] == 3 ? 3 : 1);
    else if (x[i] == u[i]) t = F[i] < 0.0 ? 4 : (s[i] == 4 ? 4 : 1);
    if (t != s[i]) {
      s[i] = t;
      ++changes;
    }
  }
  if (changes > 0) Warning("Basis modifications: %d\n", changes);
}

}  // namespace zarn
