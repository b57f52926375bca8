/* Zarn pivotal method for box-constrained LCPs, and its option group. */
#ifndef ZARN_LEMKE_H
#define ZARN_LEMKE_H

#include "zarn/export.h"
#include "zarn/LCP.h"
#include "zarn/Options.h"
#include "zarn/SolveInfo.h"

ZARN_BEGIN_DECLS

#define LEMKE_OPTION_COUNT 33
ZARN_API extern Option lemke_options[LEMKE_OPTION_COUNT];

ZARN_API void Lemke_AddOptions(Options *opts);
ZARN_API void Lemke_DefaultOptions(void);
ZARN_API int Lemke_ParsePivotType(const char *text, int *value);
ZARN_API void Lemke_PrintPivotType(int mode, int index);
/* Reacts to changes of the common options output and cumulative_iteration_limit. */
ZARN_API void Lemke_CommonOptionChanged(int common_index);

/* The process-wide workspace, reference counted: Create makes it (holding
   the scratch pool) or grows it and adds a reference; capacities only grow. */
ZARN_API void Lemke_Create(int n, int nnz);
ZARN_API void Lemke_Destroy(void);
ZARN_API void Lemke_Reference(void);
ZARN_API void Lemke_Size(int n, int nnz);

/* Starts the LCP, solves its algorithm view by complementary pivoting and
   finishes it. Reads info's generate_output, lemke_given_basis and
   lemke_use_start; writes major_iterations (pivots), time,
   generated_output, lemke_statuses_used and lemke_given_factored. Returns
   1 solved, 3 ray, 4 basis update failed, 5 cycle, 6 basis reset failed,
   7 pivot limit. */
ZARN_API int Lemke_Solve(LCP *lcp, SolveInfo *info);

ZARN_END_DECLS

#endif
