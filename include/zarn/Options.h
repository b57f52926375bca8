/* Zarn options: the registry, the option groups and the common table. */
#ifndef ZARN_OPTIONS_H
#define ZARN_OPTIONS_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

/* Option types; 3 and above index the group's enumeration printers and parsers. */
#define OPTION_BOOLEAN 0
#define OPTION_INTEGER 1
#define OPTION_DOUBLE 2

typedef struct Option {
  char name[128]; /* lower case, words joined by '_' */
  int show;       /* 1: listed by Options_Display */
  int type;
  double value;   /* double options */
  int ivalue;     /* integer options and enumeration word indices */
  int bvalue;     /* boolean options */
} Option;

/* An option group: a static table with its hooks. `defaults` is required;
   printers and parsers have ntypes entries, the first three null. */
typedef struct OptionGroup {
  int count;
  int ntypes;
  Option *options;
  void (*defaults)(void);
  void (*destroy)(void);
  void (**printers)(int mode, int index);
  int (**parsers)(const char *text, int *value);
  void (*option_set)(int index);
  void (*common_changed)(int index);
} OptionGroup;

typedef struct Options Options;

#define COMMON_OPTION_COUNT 67
ZARN_API extern Option common_options[COMMON_OPTION_COUNT];

ZARN_API Options *Options_Create(void);
ZARN_API void Options_Destroy(Options *opts);
ZARN_API void Options_Add(Options *opts, OptionGroup *group);
ZARN_API void Options_Default(Options *opts);
ZARN_API void Options_Display(Options *opts);

ZARN_API void Options_SetBoolean(Options *opts, const char *name, int value);
ZARN_API void Options_SetInt(Options *opts, const char *name, int value);
ZARN_API void Options_SetDouble(Options *opts, const char *name, double value);
ZARN_API void Options_SetOther(Options *opts, const char *name, int value);
ZARN_API int Options_GetBoolean(Options *opts, const char *name);
ZARN_API int Options_GetInt(Options *opts, const char *name);
ZARN_API double Options_GetDouble(Options *opts, const char *name);
ZARN_API int Options_GetOther(Options *opts, const char *name);

/* Options file: one "name value" line each, '*' starts a comment. */
ZARN_API void Options_Read(Options *opts, const char *filename);
/* One option line. */
ZARN_API void Options_Set(Options *opts, const char *line);

ZARN_END_DECLS

#endif
