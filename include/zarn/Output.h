/* Zarn output channels: every line of text goes through Output_Printf. */
#ifndef ZARN_OUTPUT_H
#define ZARN_OUTPUT_H

#include <stdio.h>
#include "zarn/export.h"

ZARN_BEGIN_DECLS

/* Channel bits of an output mode. */
#define OUTPUT_LOG 1
#define OUTPUT_STATUS 2
#define OUTPUT_LISTING 4

typedef struct Output_Interface {
  void *data;
  void (*print)(void *data, int mode, const char *text); /* required */
  void (*flush)(void *data, int mode);                   /* may be null */
} Output_Interface;

ZARN_API void Output_Printf(int mode, const char *format, ...) ZARN_PRINTF(2, 3);
ZARN_API void Output_Flush(int mode);

/* Streams of the built-in sink; null turns a channel off. */
ZARN_API void Output_SetLog(FILE *stream);
ZARN_API void Output_SetStatus(FILE *stream);
ZARN_API void Output_SetListing(FILE *stream);

ZARN_API void Output_SetInterface(Output_Interface *record);
ZARN_API void Output_Default(void);

/* The built-in sink's functions. */
ZARN_API void Output_DefaultPrint(void *data, int mode, const char *text);
ZARN_API void Output_DefaultFlush(void *data, int mode);

ZARN_END_DECLS

#endif
