/* Zarn crash phase: cheap projected Newton iterations that improve the
   starting point before the first major iteration, and the perturbation
   that makes the Newton block factorisable when the crash is off. */
#ifndef ZARN_CRASH_H
#define ZARN_CRASH_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/MCP.h"
#include "zarn/SolveInfo.h"

ZARN_BEGIN_DECLS

/* Runs the crash chosen by crash_method on the algorithm point x (length
   the algorithm size; eval of the algorithm capacities). On return x holds
   the crash point and eval F and the Jacobian there; info receives
   crash_iterations, function_evaluations, jacobian_evaluations,
   generated_output and force_mstep, and generate_output limits what is
   printed. Leaves proximal_perturbation at its last value. */
ZARN_API void Crash(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval);
/* With eval holding F and the Jacobian at x, raises proximal_perturbation
   until the Newton block at x factorises; x is not changed. */
ZARN_API void Perturb(MCP *mcp, SolveInfo *info, DenseVector *x, Evaluation *eval);

ZARN_END_DECLS

#endif
