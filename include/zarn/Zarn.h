/* Zarn solver: the MCP solve driver and its option group. */
#ifndef ZARN_ZARN_H
#define ZARN_ZARN_H

#include "zarn/export.h"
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

ZARN_END_DECLS

#endif
