/* Zarn searches: from a start towards a target point, or along a direction,
   shortening the step until the merit at the trial point passes a
   sufficient-decrease test against a reference value.

   The feasible drivers keep every trial point inside the algorithm-view
   bounds of the MCP; Point_Search and Direction_Search do not project. */
#ifndef ZARN_SEARCH_H
#define ZARN_SEARCH_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/MCP.h"

ZARN_BEGIN_DECLS

/* A step rule: trial := the point for step *t from x towards (or along)
   d_or_p; writes the algorithm size of mcp components. */
typedef void (*Search_Step)(MCP *mcp, DenseVector *x, DenseVector *d_or_p, DenseVector *trial,
                            double *t);

/* Filled by the caller; step is written by the driver from its step type. */
typedef struct Search_Parameters {
  Search_Step step;
  double sigma;            /* sufficient-decrease factor */
  double stepsize_minimum; /* the smallest step tried */
  double shrink_factor;    /* the step shrinks by this factor per failure */
  int refine_frequency;    /* every refine_frequency-th failure squares the
                              shrink factor; below 1: never */
} Search_Parameters;

/* All four return 1 when a step was accepted, 0 when the search failed.
   kind: the residual kind of the merit; g: the merit gradient at x (read
   only for a differentiable kind); d_or_p: the direction or the target
   point; trial (not x, not d_or_p) receives the last trial point, *merit
   its merit; *t holds the first step on entry and the last step tried on
   return; *evaluations counts the evaluations of F made into eval.
   Step types: 0 and 1 line rules, 2 and 3 arc rules of the feasible
   families; 0 and 3 the one unprojected rule of the other two. Borrows
   Search_Z and Search_H of the scratch pool, which must hold the problem. */
ZARN_API int Feasible_Point_Search(MCP *mcp, Evaluation *eval, int step_type, int kind,
                                   DenseVector *x, double reference, DenseVector *g,
                                   DenseVector *d_or_p, DenseVector *trial, double *merit,
                                   double *t, int *evaluations, Search_Parameters *params);
ZARN_API int Feasible_Direction_Search(MCP *mcp, Evaluation *eval, int step_type, int kind,
                                       DenseVector *x, double reference, DenseVector *g,
                                       DenseVector *d_or_p, DenseVector *trial, double *merit,
                                       double *t, int *evaluations, Search_Parameters *params);
ZARN_API int Point_Search(MCP *mcp, Evaluation *eval, int step_type, int kind, DenseVector *x,
                          double reference, DenseVector *g, DenseVector *d_or_p,
                          DenseVector *trial, double *merit, double *t, int *evaluations,
                          Search_Parameters *params);
ZARN_API int Direction_Search(MCP *mcp, Evaluation *eval, int step_type, int kind,
                              DenseVector *x, double reference, DenseVector *g,
                              DenseVector *d_or_p, DenseVector *trial, double *merit, double *t,
                              int *evaluations, Search_Parameters *params);

ZARN_END_DECLS

#endif
