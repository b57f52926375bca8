/* Zarn solve information: the record a host passes to Zarn_Solve, and that
   the solver passes to its pivotal method, stabilisation and crash phase.
   Each receiver reads only its inputs and writes only its outputs. */
#ifndef ZARN_SOLVEINFO_H
#define ZARN_SOLVEINFO_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

typedef struct SolveInfo {
  double residual; /* final residual of a solve */
  double step;     /* step accepted by the stabilisation's last call */
  double time;     /* CPU seconds of the solve, or of one pivotal call */
  int major_iterations; /* of a solve; pivots of one pivotal call */
  int minor_iterations; /* pivots over all pivotal calls of a solve */
  int crash_iterations;
  int function_evaluations;
  int jacobian_evaluations;
  int gradient_steps;
  int restarts;
  int generate_output;  /* in: output modes the receiver may print on */
  int generated_output; /* out: modes it printed on */
  int force_mstep;
  int force_gradient_step;
  int lemke_given_basis;
  int lemke_use_start;
  int lemke_statuses_used;
  int lemke_given_factored;
} SolveInfo;

ZARN_END_DECLS

#endif
