/* Zarn solver: the MCP solve driver and its option group. */
#ifndef ZARN_ZARN_H
#define ZARN_ZARN_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/LCP.h"
#include "zarn/MCP.h"
#include "zarn/Options.h"

ZARN_BEGIN_DECLS

#define ZARN_OPTION_COUNT 65
ZARN_API extern Option zarn_options[ZARN_OPTION_COUNT];

/* Registers the solver's option group, then the pivotal method's. */
ZARN_API void Zarn_AddOptions(Options *opts);
ZARN_API void Zarn_DefaultOptions(void);

ZARN_API int Zarn_ParseCrashMethod(const char *text, int *value);
ZARN_API int Zarn_ParseRecoveryMethod(const char *text, int *value);
ZARN_API int Zarn_ParseSearchType(const char *text, int *value);
ZARN_API int Zarn_ParseMeritFunction(const char *text, int *value);
ZARN_API int Zarn_ParseScaleMethod(const char *text, int *value);
ZARN_API int Zarn_ParseLemkeStart(const char *text, int *value);
ZARN_API void Zarn_PrintCrashMethod(int mode, int index);
ZARN_API void Zarn_PrintRecoveryMethod(int mode, int index);
ZARN_API void Zarn_PrintSearchType(int mode, int index);
ZARN_API void Zarn_PrintMeritFunction(int mode, int index);
ZARN_API void Zarn_PrintScaleMethod(int mode, int index);
ZARN_API void Zarn_PrintLemkeStart(int mode, int index);

/* The solver workspace, kept alive across solves while the host holds it. */
ZARN_API void Zarn_Create(int n, int nnz);
ZARN_API void Zarn_Size(int n, int nnz);
ZARN_API void Zarn_Reference(void);
ZARN_API void Zarn_Destroy(void);
/* Classes 0..6; 6 turns the crash into a pure perturbation. */
ZARN_API void Zarn_SetProblemClass(MCP *mcp, int problem_class);

/* The Newton subproblem: the callback record Zarn_Solve installs for its
   LCPs, its callbacks, and the solution of the last subproblem. */
ZARN_API extern LCP_Interface zarn_lcp_interface;
ZARN_API void zarn_lcp_problem_size(void *data, int *n, int *nnz);
ZARN_API void zarn_lcp_bounds(void *data, int n, double *x, double *l, double *u);
ZARN_API void zarn_lcp_get_data(void *data, int n, int *nnz, int *col_start, int *col_len,
                                int *row, double *value, double *q);
ZARN_API void zarn_lcp_start(void *data);
ZARN_API void zarn_lcp_finish(void *data, double *z);
ZARN_API int zarn_lcp_variable_name(void *data, int i, char *buffer, int length);
ZARN_API int zarn_lcp_constraint_name(void *data, int i, char *buffer, int length);
ZARN_API void zarn_lcp_basis(void *data, int n, int *basis);
ZARN_API void zarn_lcp_eval(void *data, int n, double *F);
/* dest := the Newton point; dest := its normal-map point. */
ZARN_API void Zarn_LCP_GetZ(LCP *lcp, DenseVector *dest);
ZARN_API void Zarn_LCP_GetX(LCP *lcp, DenseVector *dest);

ZARN_END_DECLS

#endif
