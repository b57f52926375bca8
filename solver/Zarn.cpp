// Zarn_Solve: the damped Newton method for the MCP. Each major iteration
// linearises F at the current point, has the pivotal method solve the box
// LCP posed by the solver's own callbacks, lets the nonmonotone
// stabilisation accept or search, re-evaluates, keeps the best point and
// logs a line; failures lead to the restart strategies.
#include <cmath>

#include "linalg/evaluation_impl.hpp"
#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Interrupt.h"
#include "zarn/MCP_Statistics.h"
#include "zarn/NMS.h"
#include "zarn/Residual.h"
#include "zarn/Statistics.h"
#include "zarn/Timer.h"

#ifndef ZARN_BUILD_DATE
#define ZARN_BUILD_DATE __DATE__
#endif

namespace zarn {

namespace {

constexpr int kAll = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;

// Pivotal-method codes, and the statuses of the stabilisation.
constexpr int kLemkeSolved = 1;

char lemke_letter(int code) {
  switch (code) {
    case 1: return 'S';
    case 3: return 'R';
    case 4: return 'N';
    case 5: return 'C';
    case 6: return 'T';
    case 7: return 'I';
    default: return 'O';
  }
}

char nms_letter(int status, bool nms, int statuses_used) {
  if (!nms) return 'U';
  switch (status) {
    case 0: return statuses_used ? 'D' : 'L';
    case 1: return 'O';
    case 2: return 'M';
    case 3: return 'B';
    case 4: return 'W';
    case 5: return 'G';
    default: return 'U';
  }
}

// x := its projection onto the algorithm bounds; true when a component
// moved. A relaxed ratio test can leave a nonbasic component a rounding
// error outside its bound, and the host must get a point within them.
bool project_onto_bounds(MCP *mcp, DenseVector *x) {
  const double *l = MCP_GetAlgL(mcp)->array, *u = MCP_GetAlgU(mcp)->array;
  double *xv = x->array;
  bool moved = false;
  for (int i = 0; i < x->elements; ++i) {
    // With l = 0, a component of -1e-17 becomes 0 and sets moved, while one already inside
    // compares equal and leaves the flag alone. A NaN fails both tests, stays NaN and counts as
    // moved, since NaN differs from itself.
    const double p = xv[i] < l[i] ? l[i] : xv[i] > u[i] ? u[i] : xv[i];
    moved |= p != xv[i];
    xv[i] = p;
  }
  return moved;
}

void print_summary(const SolveInfo *info) {
  const int mode =
      common_bool(kCommon_output_final_summary) ? OUTPUT_LOG | OUTPUT_STATUS : OUTPUT_STATUS;
  Output_Printf(mode, "\nMajor Iterations. . . . %d\n", info->major_iterations);
  Output_Printf(mode, "Minor Iterations. . . . %d\n", info->minor_iterations);
  Output_Printf(mode, "Restarts. . . . . . . . %d\n", info->restarts);
  Output_Printf(mode, "Crash Iterations. . . . %d\n", info->crash_iterations);
  Output_Printf(mode, "Gradient Steps. . . . . %d\n", info->gradient_steps);
  Output_Printf(mode, "Function Evaluations. . %d\n", info->function_evaluations);
  Output_Printf(mode, "Gradient Evaluations. . %d\n", info->jacobian_evaluations);
  Output_Printf(mode, "Total Time. . . . . . . %f\n", info->time);
  Output_Printf(mode, "Residual. . . . . . . . %e\n", info->residual);
}

int at_least_one(int v) { return v < 1 ? 1 : v; }

// lemke_start_tolerance counts failures: a negative count is taken as 0.
int start_tolerance() {
  const int T = zarn_int(kZarn_lemke_start_tolerance);
  return T < 0 ? 0 : T;
}

// The state of one solve that lives on the driver's frame.
struct Solve {
  MCP *mcp;
  SolveInfo *info;
  Zarn_Workspace *ws;
  Evaluation *eval;
  void *timer;
  // Both failure counters rise together on an unsolved subproblem and drop to zero on a solved
  // one. Each is also cleared by its own remedy: this one when the start flags are switched off,
  // gradient_failures when a gradient step is forced.
  int start_failures = 0;
  int gradient_failures = 0;
  int stationary_count = 0;
  SolveInfo nms_info{};

  int major_log_mode() const {
    return common_bool(kCommon_output_major_iterations) ? OUTPUT_LOG | OUTPUT_STATUS
                                                        : OUTPUT_STATUS;
  }
  bool log_this_iteration() const {
    return (ws->major_iterations + 1) % at_least_one(common_int(kCommon_output_major_iterations_frequency)) == 0;
  }

  // 0 to go on, else the termination code.
  int termination() {
    // Convergence is tested first, so a point that meets the tolerance on the last allowed
    // iteration still returns 1. A NaN residual fails this comparison and is left to the limits
    // below.
    if (ws->residual < common_double(kCommon_convergence_tolerance)) return 1;
    if (ws->minor_iterations >= common_int(kCommon_cumulative_iteration_limit)) return 4;
    if (ws->major_iterations >= common_int(kCommon_major_iteration_limit)) return 3;
    ws->time = Timer_Query(timer);
    if (ws->time >= common_double(kCommon_time_limit)) return 5;
    if (Interrupt_Check() == 1) return 6;
    return 0;
  }

  int solve_subproblem() {
    const int code = Lemke_Solve(ws->lcp, &ws->lemke_info);
    // The pivotal method's own major iterations are this solver's minor ones. Adding them here
    // counts both attempts when iterate solves twice.
    ws->minor_iterations += ws->lemke_info.major_iterations;
    return code;
  }

  // One major iteration; returns a restart message, or null.
  const char *iterate(int *status_out, int *code_out) {
    ws->lemke_info.generate_output = log_this_iteration() ? kAll : 0;
    // A reference into the option table, so each assignment to prox is what zarn_lcp_start and
    // zarn_lcp_finish read during the next solve.
    double &prox = zarn_options[kZarn_proximal_perturbation].value;
    // Say the shrink factor is 0.1, the merit factor 0.01, prox 1e-2 and the residual 1e-3: the
    // candidates are 1e-3 and 1e-5, and the smaller wins. Once zero, prox stays zero until the
    // retry below or a restart raises it.
    prox = std::fmin(prox * zarn_double(kZarn_proximal_shrink_factor),
                     ws->residual * zarn_double(kZarn_proximal_merit_factor));
    if (prox < zarn_double(kZarn_proximal_minimum)) prox = 0.0;
    zarn_options[kZarn_proximal_initial].value =
        std::fmin(std::fmax(ws->residual * zarn_double(kZarn_proximal_merit_factor), 1e-10), 1.0);

    int code = solve_subproblem();
    // ws->iteration is 1 again after a restart, so the restarts test confines this second attempt
    // to the first subproblem of the solve. It repeats the solve with both start flags cleared.
    if (ws->iteration == 1 && ws->restarts == 0 && code != kLemkeSolved &&
        ws->lemke_info.lemke_statuses_used == 1) {
      ws->lemke_info.lemke_given_basis = 0;
      ws->lemke_info.lemke_use_start = 0;
      code = solve_subproblem();
    } else if (code == 4 || code == 6) {
      // Retries with a perturbation scaled from the residual alone, so one that had shrunk to zero
      // can come back. The two branches exclude each other, which caps an iteration at two pivotal
      // solves.
      prox = std::fmin(zarn_double(kZarn_proximal_merit_factor) * ws->residual,
                       zarn_double(kZarn_proximal_initial_maximum));
      code = solve_subproblem();
    }
    if (code == kLemkeSolved) {
      start_failures = gradient_failures = 0;
    } else {
      ++start_failures;
      ++gradient_failures;
    }
    *code_out = code;
    // Must follow the solves: zarn_lcp_finish uses x_previous as scratch for its step, so a copy
    // taken earlier would be overwritten. It must also precede the update of x, or the distance
    // test below would measure nothing.
    DenseVector_Clone(ws->x_previous, ws->x, nullptr);

    MCP *m = mcp;
    const bool nms = zarn_bool(kZarn_nms);
    int status = -1;
    if (nms) {
      nms_info.force_mstep = ws->force_mstep;
      nms_info.force_gradient_step = 0;
      // With a tolerance of 2 the third unsolved subproblem in a row forces a gradient step; with
      // 0 the first does.
      if (gradient_failures > start_tolerance() &&
          MCP_Merit_Is_Differentiable(ws->merit_kind)) {
        nms_info.force_gradient_step = 1;
        gradient_failures = 0;
      }
      status = NMS_PerformNMS(m, ws->lcp, code, &nms_info, ws->x, ws->xnm, eval, &ws->iteration);
      ws->function_evaluations += nms_info.function_evaluations;
      ws->jacobian_evaluations += nms_info.jacobian_evaluations;
      ws->force_mstep = 0;
      *status_out = status;
      if (status == 6 || status == 7) return "Restart: NMS failed.\n";
      if (status == 5) {
        ++ws->gradient_steps;
        // This counter starts again at zero with each restart, unlike gradient_steps, which runs
        // over the whole solve. With a limit of 5 the sixth gradient step asks for a restart.
        if (++ws->restart_gradient_steps > zarn_int(kZarn_gradient_step_limit))
          return "Restart: Too many gradient steps.\n";
      }
    } else {
      *status_out = status;
      Zarn_LCP_GetZ(ws->lcp, ws->x);
      DenseVector_Project(ws->x, ws->x, MCP_GetAlgL(m), MCP_GetAlgU(m));
      if (!MCP_Function(m, ws->x, eval)) return "Restart: Function evaluation undefined.\n";
      ++ws->function_evaluations;
    }

    if (DenseVector_Distance(ws->x_previous, ws->x) < zarn_double(kZarn_restart_stationary_tolerance))
      ++stationary_count;
    else
      stationary_count = 0;
    if (stationary_count >= zarn_int(kZarn_restart_stationary_limit))
      return "Restart: Stationary point found.\n";

    // Refreshes eval at the accepted x. MCP_FindNM, the residual and the next subproblem's data
    // all use that record, so the evaluation has to come first.
    const int defined = MCP_Jacobian(m, ws->x, eval);
    ++ws->jacobian_evaluations;
    if (!defined) return "Current point undefined. Restarting.\n";
    MCP_FindNM(m, ws->xnm, ws->x, eval);

    const int T = start_tolerance();
    SolveInfo &li = ws->lemke_info;
    // Chooses the start flags for the next subproblem. With T = 3 and failures in a row, the first
    // leaves the usual flags, the second keeps the basis but drops the start, and the third clears
    // both and resets the count.
    if (start_failures + 1 == T) {
      li.lemke_given_basis = 1, li.lemke_use_start = 0;
    } else if (start_failures == T) {
      start_failures = 0;
      li.lemke_given_basis = 0, li.lemke_use_start = 0;
    } else if (zarn_int(kZarn_lemke_start) == kLemkeStart_always) {
      li.lemke_given_basis = 0, li.lemke_use_start = 1;
    } else {
      li.lemke_given_basis = 1, li.lemke_use_start = 1;
    }

    ws->residual = residual_at(ws, ws->x, eval);
    if (ws->residual < ws->residual_best) keep_best(ws);

    // The ring's length as the start or the restart set it: an option
    // changed since cannot move the index past the ring.
    const int size = ws->residual_history->elements;
    double *history = ws->residual_history->array;
    const int slot = ws->iteration % size;
    // For a ring of 5, iteration 5 is compared with slot 0, the starting residual, and iteration 7
    // with slot 2. Earlier iterations skip the test because their slots hold nothing from this run
    // yet. The comparison must precede the write, which replaces the old value.
    if (ws->iteration >= size) {
      if (ws->residual > zarn_double(kZarn_residual_factor) * history[slot])
        return "Not enough progress. Restarting.\n";
    }
    history[slot] = ws->residual;

    if (log_this_iteration()) {
      const int mode = major_log_mode();
      Statistics_MajorIteration line{};
      line.major = ws->major_iterations + 1;
      line.minor = li.major_iterations;
      line.func = ws->function_evaluations;
      line.grad = ws->jacobian_evaluations;
      line.residual = ws->residual;
      line.step = nms ? nms_info.step : 1.0;
      line.type1 = lemke_letter(code);
      line.type2 = nms_letter(status, nms, li.lemke_statuses_used);
      line.prox = prox;
      int index = 0;
      MCP_Residual_Function(m, ws->merit_kind, 2, MCP_GetAlgL(m), MCP_GetAlgU(m), ws->x, eval,
                            &line.inorm, &index);
      if (index > 0) MCP_ConstraintName(m, index, line.label, sizeof line.label);
      if (li.generated_output != 0) Statistics_MajorIteration_Banner(li.generated_output);
      Statistics_MajorIteration_Display(&line, mode);
    }

    ++ws->iteration;
    ++ws->major_iterations;
    IDenseVector_Clone(ws->basis, LCP_GetModBasis(ws->lcp), nullptr);
    // The basis just copied belongs to the subproblem's solution. It is kept as it stands when
    // that solve succeeded and any stabilisation returned 0 to 2; otherwise x may lie elsewhere.
    if (!(code == kLemkeSolved && (!nms || status <= 2))) Zarn_CorrectBasis(m);
    return nullptr;
  }

  int run() {
    for (;;) {
      const int code = termination();
      if (code != 0) return code;
      int status = -1, lemke_code = 0;
      const char *restart = iterate(&status, &lemke_code);
      if (restart == nullptr) continue;
      Warning("%s", restart);
      // Zarn_Restart picks its strategy by ws->restarts, so the count rises only after it returns.
      // A result of 0 means no strategy is left or the limit is reached, and the solve ends with
      // code 2.
      if (Zarn_Restart(mcp) == 0) return 2;
      ++ws->restarts;
      start_failures = gradient_failures = stationary_count = 0;
    }
  }

  void copy_results() {
    info->time = ws->time;
    info->major_iterations = ws->major_iterations;
    info->minor_iterations = ws->minor_iterations;
    info->crash_iterations = ws->crash_iterations;
    info->gradient_steps = ws->gradient_steps;
    info->function_evaluations = ws->function_evaluations;
    info->jacobian_evaluations = ws->jacobian_evaluations;
    info->restarts = ws->restarts;
    info->residual = ws->residual;
  }
};

}  // namespace

}  // namespace zarn

extern "C" {

const char *Zarn_Version(void) { return "Zarn 4.6"; }

int Zarn_Solve(MCP *mcp, SolveInfo *info) {
  using namespace zarn;
  if (mcp == nullptr || info == nullptr) Error("Zarn: Solve: null argument.\n");
  void *timer = Timer_Create();
  Timer_Start(timer);
  LCP_SetInterface(&zarn_lcp_interface);
  info->generated_output = 0;
  Output_Printf(kAll, "%s (%s)\n", Zarn_Version(), ZARN_BUILD_DATE);
  proximal_used = 0;

  int code = Zarn_Start(mcp);
  // Any code but 12 from Zarn_Start ends the solve here: the counters are zeroed and the MCP's own
  // point and basis are handed back instead of the workspace's.
  if (code != 12) {
    info->time = Timer_Query(timer);
    info->major_iterations = info->minor_iterations = info->crash_iterations = 0;
    info->function_evaluations = info->jacobian_evaluations = 0;
    info->gradient_steps = info->restarts = 0;
    info->residual = code == 1 ? 0.0 : common_double(kCommon_infinity);
    const int m = info->generate_output & (OUTPUT_LOG | OUTPUT_STATUS);
    if (m != 0) MCP_FinalStatus(code, m);
    print_summary(info);
    MCP_Finish(mcp, code, MCP_GetModX(mcp), MCP_GetModBasis(mcp));
    Timer_Destroy(timer);
    return code;
  }

  // The fields are filled by position, so this list must follow the declaration order of Solve.
  // zarn_workspace starts out null and is therefore read after Zarn_Start.
  Solve s{mcp, info, zarn_workspace, CommonWorkspace_Evaluation(), timer};
  Zarn_Workspace *ws = s.ws;
  Zarn_GenerateInitialPoint(mcp);
  Interrupt_Set();
  int printed = 0;
  MCP_Initial_Statistics(mcp, ws->x, s.eval, info->generate_output, &printed);
  info->generated_output |= printed;
  Zarn_Crash(mcp);
  if (zarn_double(kZarn_proximal_perturbation) > 0.0) proximal_used = 1;

  DenseVector_SetElements_(ws->residual_history, residual_history_length());
  ws->residual_history->array[0] = ws->residual;
  log_restart_line(ws, s.eval, 'I');
  ws->iteration = 1;
  ws->residual_history->array[0] = ws->residual;
  reset_start_flags(ws);

  code = s.run();

  if (common_bool(kCommon_return_best_point)) {
    DenseVector_Clone(ws->x, ws->x_best, nullptr);
    DenseVector_Clone(ws->xnm, ws->xnm_best, nullptr);
    IDenseVector_Clone(ws->basis, ws->basis_best, nullptr);
    ws->residual = ws->residual_best;
    const bool moved = project_onto_bounds(mcp, ws->x);
    // eval still describes the last iterate, so the statistics need a fresh evaluation at the best
    // point. residual_best was measured at that point and holds unless the projection moved it.
    MCP_Jacobian(mcp, ws->x, s.eval);
    if (moved) ws->residual = residual_at(ws, ws->x, s.eval);
  } else {
    project_onto_bounds(mcp, ws->x);
    // The reported point must be the one the statistics and the residual
    // describe: re-evaluate whenever the last evaluation was elsewhere.
    MCP_Jacobian(mcp, ws->x, s.eval);
    ws->residual = residual_at(ws, ws->x, s.eval);
  }
  // The residual test may have passed at an iterate a rounding error
  // outside its bounds: success needs the point handed back to pass it.
  if (code == 1 && !(ws->residual < common_double(kCommon_convergence_tolerance))) code = 2;
  ws->time = Timer_Query(timer);
  printed = 0;
  MCP_Final_Statistics(mcp, ws->x, s.eval, code, info->generate_output, &printed);
  info->generated_output |= printed;
  s.copy_results();
  print_summary(info);
  // Takes x and the basis from the workspace, so it has to run before Zarn_Destroy, as does
  // copy_results.
  MCP_Finish(mcp, code, ws->x, ws->basis);
  Zarn_Destroy();
  Timer_Destroy(timer);
  Interrupt_Restore();
  return code;
}

}  // extern "C"
