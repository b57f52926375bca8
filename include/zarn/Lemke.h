/* Zarn pivotal method for box-constrained LCPs, and its option group. */
#ifndef ZARN_LEMKE_H
#define ZARN_LEMKE_H

#include "zarn/export.h"
#include "zarn/Options.h"

ZARN_BEGIN_DECLS

#define LEMKE_OPTION_COUNT 33
ZARN_API extern Option lemke_options[LEMKE_OPTION_COUNT];

ZARN_API void Lemke_AddOptions(Options *opts);
ZARN_API void Lemke_DefaultOptions(void);
ZARN_API int Lemke_ParsePivotType(const char *text, int *value);
ZARN_API void Lemke_PrintPivotType(int mode, int index);
/* Reacts to changes of the common options output and cumulative_iteration_limit. */
ZARN_API void Lemke_CommonOptionChanged(int common_index);

ZARN_END_DECLS

#endif
