// Zarn: the three restart strategies, tried once each in order when a major
// iteration fails. Each rewrites a few crash, stabilisation and proximal
// options (echoed as option lines in the restart log), builds a new initial
// point and crashes again. The option changes are kept after the solve.
#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Output.h"

namespace zarn {

namespace {

void set_int(ZarnOption o, int v) { zarn_options[o].ivalue = v; }
void set_bool(ZarnOption o, int v) { zarn_options[o].bvalue = v; }
void set_double(ZarnOption o, double v) { zarn_options[o].value = v; }

// parc becomes line, anything else parc (printed as arc).
void toggle_search(ZarnOption o, const char *name, int mode) {
  if (zarn_int(o) == kSearchType_parc) {
    set_int(o, kSearchType_line);
    Output_Printf(mode, "%s line\n", name);
  } else {
    set_int(o, kSearchType_parc);
    Output_Printf(mode, "%s arc\n", name);
  }
}

}  // namespace

// Returns 1 with a new point ready to iterate from, 0 when the solve has to stop. It leaves
// ws->restarts alone: Solve::run raises it afterwards, and that count selects the strategy.
int Zarn_Restart(MCP *mcp) {
  Zarn_Workspace *ws = zarn_workspace;
  const int r = ws->restarts;
  const int mode =
      common_bool(kCommon_output_restart_log) ? OUTPUT_LOG | OUTPUT_STATUS : OUTPUT_STATUS;
  if (r >= common_int(kCommon_restart_limit)) {
    Warning("Too many restarts.\n");
    return 0;
  }
  // There are three strategies, so a restart limit above 3 changes nothing: the fourth request
  // stops here, without the warning.
  if (r > 2) return 0;
  Output_Printf(mode, "\nRestart Log\n");
  // Zeroed before the strategy runs, so the failed run's perturbation does not carry over; cases 0
  // and 1 may then set a new one from the residual.
  set_double(kZarn_proximal_perturbation, 0.0);
  Output_Printf(mode, "proximal_perturbation 0\n");
  switch (r) {
    case 0:
      if (zarn_int(kZarn_crash_method) == kCrashMethod_none) {
        set_int(kZarn_crash_method, kCrashMethod_pnewton);
        Output_Printf(mode, "crash_method pnewton\n");
      } else {
        set_bool(kZarn_crash_perturb, 1);
        set_int(kZarn_crash_method, kCrashMethod_none);
        Output_Printf(mode, "crash_method none\n");
        Output_Printf(mode, "crash_perturb yes\n");
      }
      set_double(kZarn_nms_initial_reference_factor, 2.0);
      Output_Printf(mode, "nms_initial_reference_factor 2\n");
      Zarn_GenerateInitialPoint(mcp);
      if (zarn_int(kZarn_crash_method) == kCrashMethod_none) {
        // Reads ws->residual as it stands after the new initial point is built. A residual of 5
        // gives 0.05, while 50 would give 0.5 and is cut to 0.1.
        const double p = 0.01 * ws->residual < 0.1 ? 0.01 * ws->residual : 0.1;
        set_double(kZarn_proximal_perturbation, p);
        Output_Printf(mode, "proximal_perturbation %5.4e\n", p);
      }
      Zarn_Crash(mcp);
      if (zarn_double(kZarn_proximal_perturbation) > 0.0) proximal_used = 1;
      break;
    case 1:
      set_int(kZarn_crash_method, kCrashMethod_none);
      set_bool(kZarn_crash_perturb, 0);
      Output_Printf(mode, "crash_method none\n");
      Output_Printf(mode, "crash_perturb no\n");
      set_double(kZarn_nms_initial_reference_factor, 10.0);
      Output_Printf(mode, "nms_initial_reference_factor 10\n");
      set_int(kZarn_nms_memory_size, 2);
      set_int(kZarn_nms_mstep_frequency, 1);
      Output_Printf(mode, "nms_memory_size 2\n");
      Output_Printf(mode, "nms_mstep_frequency 1\n");
      Zarn_GenerateInitialPoint(mcp);
      // Skipped when this solve has already used a proximal term; Zarn_Solve clears the flag at
      // its start. A residual of 50 gives 0.5, and 500 is cut to 1.
      if (proximal_used == 0) {
        const double p = 0.01 * ws->residual < 1.0 ? 0.01 * ws->residual : 1.0;
        set_double(kZarn_proximal_perturbation, p);
        proximal_used = 1;
        Output_Printf(mode, "proximal_perturbation %5.4e\n", p);
      }
      Zarn_Crash(mcp);
      break;
    default:
      set_int(kZarn_crash_nbchange_limit, 10);
      set_bool(kZarn_crash_perturb, 0);
      set_int(kZarn_crash_method, kCrashMethod_pnewton);
      Output_Printf(mode, "crash_method pnewton\n");
      Output_Printf(mode, "crash_nbchange_limit 10\n");
      set_double(kZarn_nms_initial_reference_factor, 2.0);
      Output_Printf(mode, "nms_initial_reference_factor 2\n");
      // These flip whatever is set at present, so the outcome depends on the options the solve
      // came in with.
      toggle_search(kZarn_crash_searchtype, "crash_searchtype", mode);
      toggle_search(kZarn_nms_searchtype, "nms_searchtype", mode);
      toggle_search(kZarn_gradient_searchtype, "gradient_searchtype", mode);
      Zarn_GenerateInitialPoint(mcp);
      Zarn_Crash(mcp);
      break;
  }
  // Zero while the restart line is logged, then 1 below, because slot 0 of the ring is taken by
  // the new starting residual.
  ws->iteration = 0;
  ws->restart_gradient_steps = 0;
  // Old entries past slot 0 need no clearing: with a length of 5, iterations 1 to 4 overwrite
  // slots 1 to 4 before iteration 5 makes the first comparison, against slot 0.
  DenseVector_SetElements_(ws->residual_history, residual_history_length());
  ws->residual_history->array[0] = ws->residual;
  log_restart_line(ws, CommonWorkspace_Evaluation(), 'R');
  ws->iteration = 1;
  reset_start_flags(ws);
  return 1;
}

}  // namespace zarn
