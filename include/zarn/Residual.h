/* Zarn residual and merit functions: how far a point is from solving a
   complementarity problem, per component and as one norm, and the merit
   function built on it with its gradient.

   Residual kinds: 0 normal map, 1 Fischer-Burmeister, 2 penalised
   Fischer-Burmeister (weight chen_lambda), 3 minimum map, 4 complementarity
   measure, 5 Fischer-Burmeister with a bound-scaled penalty, 6
   Fischer-Burmeister projected onto each bound, 7 Fischer-Burmeister with
   separate treatment of points outside the bounds, 8 not available.
   Norms: 0 L1, 1 Euclidean, 2 maximum. */
#ifndef ZARN_RESIDUAL_H
#define ZARN_RESIDUAL_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/MCP.h"

ZARN_BEGIN_DECLS

typedef struct CNS CNS;

/* The norm of the kind's residual over the length of l into *value (left
   as it was for an unknown norm) and the component of largest measure into
   *index (0 when there is none). mcp is not read. */
ZARN_API void MCP_Residual_FFunction(MCP *mcp, int kind, int norm, DenseVector *l, DenseVector *u,
                                     DenseVector *x, DenseVector *F, double *value, int *index);
/* The same with F taken from the evaluation record. */
ZARN_API void MCP_Residual_Function(MCP *mcp, int kind, int norm, DenseVector *l, DenseVector *u,
                                    DenseVector *x, Evaluation *eval, double *value, int *index);
/* The residual of a system of equations, F itself; u and x are not read. */
ZARN_API void CNS_Residual_Function(CNS *problem, int norm, DenseVector *l, DenseVector *u,
                                    DenseVector *x, Evaluation *eval, double *value, int *index);

/* Half the squared Euclidean residual, blended with the MCP's objective
   when one is attached. */
ZARN_API void MCP_Merit_Function(MCP *mcp, int kind, DenseVector *l, DenseVector *u,
                                 DenseVector *x, Evaluation *eval, double *merit);
/* The merit and its gradient, for kinds 1, 2, 5, 6 and 7; borrows the
   merit group of the scratch pool, which must hold the problem. */
ZARN_API void MCP_DMerit_Function(MCP *mcp, int kind, DenseVector *l, DenseVector *u,
                                  DenseVector *x, Evaluation *eval, double *merit,
                                  DenseVector *grad);
ZARN_API void CNS_Merit_Function(CNS *problem, DenseVector *l, DenseVector *u, DenseVector *x,
                                 Evaluation *eval, double *merit);
/* Does nothing. */
ZARN_API void CNS_DMerit_Function(CNS *problem, DenseVector *l, DenseVector *u, DenseVector *x,
                                  Evaluation *eval, double *merit, DenseVector *grad);

/* What a residual kind permits: 1 or 0. */
ZARN_API int MCP_Merit_Is_Differentiable(int kind);
ZARN_API int MCP_Merit_Is_Linesearchable(int kind);
ZARN_API int MCP_Merit_Is_Arcsearchable(int kind);

/* z := the normal-map point whose projection onto the algorithm bounds is x. */
ZARN_API void MCP_FindNM(MCP *mcp, DenseVector *z, DenseVector *x, Evaluation *eval);

ZARN_END_DECLS

#endif
