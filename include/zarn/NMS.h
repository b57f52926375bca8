/* Zarn nonmonotone stabilisation: the watchdog scheme that decides which
   point follows each Newton subproblem. One process-wide instance keeps
   its checkpoint, its best point and a memory of recent merit values
   across major iterations. */
#ifndef ZARN_NMS_H
#define ZARN_NMS_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/LCP.h"
#include "zarn/MCP.h"
#include "zarn/SolveInfo.h"

ZARN_BEGIN_DECLS

/* The instance, reference counted: Create makes it with capacities n
   (point length) and m (memory length) or grows it and adds a reference;
   returns n. Capacities only grow. */
ZARN_API int NMS_Create(int n, int m);
ZARN_API void NMS_Destroy(void);
ZARN_API void NMS_Reference(void);
ZARN_API void NMS_Size(int n, int m);

/* Decides the next iterate from the Newton point of the last subproblem
   (read through Zarn_LCP_GetZ and Zarn_LCP_GetX). x and xnm are the current
   point and its normal-map point and receive the new ones; eval holds F
   and the Jacobian at x on entry and the last point evaluated on return;
   *k is the major iteration since the last start or restart (1 at the
   first), set back by a watchdog return or a gradient step from the best
   point. lemke_code is not read. Returns 0 D-step without a test, 1 D-step
   that passed it, 2 M-step, 3 search from the current point, 4 search
   after a watchdog return, 5 projected-gradient step, 7 failure. Counts its
   evaluations of F into info's function_evaluations and those of F with
   the Jacobian into jacobian_evaluations, writes step and
   generated_output, reads force_mstep and force_gradient_step. */
ZARN_API int NMS_PerformNMS(MCP *mcp, LCP *lcp, int lemke_code, SolveInfo *info, DenseVector *x,
                            DenseVector *xnm, Evaluation *eval, int *k);

ZARN_END_DECLS

#endif
