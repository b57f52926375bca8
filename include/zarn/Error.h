/* Zarn error reporting: fatal errors, warnings and installation failures. */
#ifndef ZARN_ERROR_H
#define ZARN_ERROR_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

/* Host hooks, called with the formatted message after it has been printed.
   Either hook may be null. */
typedef struct Error_Interface {
  void *data;
  void (*error)(void *data, const char *message);
  void (*warning)(void *data, const char *message);
} Error_Interface;

/* Reports a broken installation on stderr and ends the process with -1. */
ZARN_API ZARN_NORETURN void Fatal(const char *format, ...) ZARN_PRINTF(1, 2);
/* Prints "  ** SOLVER ERROR **", calls the error hook, ends the process. */
ZARN_API ZARN_NORETURN void Error(const char *format, ...) ZARN_PRINTF(1, 2);
/* Prints "  ** WARNING **", calls the warning hook and returns. */
ZARN_API void Warning(const char *format, ...) ZARN_PRINTF(1, 2);

ZARN_API void Error_SetInterface(Error_Interface *record);
ZARN_API void Error_Default(void);

ZARN_END_DECLS

#endif
