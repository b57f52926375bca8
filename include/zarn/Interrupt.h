/* Zarn interrupt service: SIGINT during a solve. */
#ifndef ZARN_INTERRUPT_H
#define ZARN_INTERRUPT_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

typedef struct Interrupt_Interface {
  void *data;
  void (*set)(void *data);     /* arm at the start of a solve */
  void (*restore)(void *data); /* disarm at its end */
  int (*check)(void *data);    /* nonzero once an interrupt was requested */
} Interrupt_Interface;

ZARN_API int Interrupt_Set(void);
ZARN_API void Interrupt_Restore(void);
ZARN_API int Interrupt_Check(void);

/* For the host: ignore SIGINT, and later reinstate what was there. */
ZARN_API void Interrupt_Halt(void);
ZARN_API void Interrupt_Resume(void);

ZARN_API void Interrupt_SetInterface(Interrupt_Interface *record);
ZARN_API void Interrupt_Default(void);

ZARN_API void Interrupt_DefaultSet(void *data);
ZARN_API void Interrupt_DefaultRestore(void *data);
ZARN_API int Interrupt_DefaultCheck(void *data);
ZARN_API void Interrupt_Handler(int signal_number);

ZARN_END_DECLS

#endif
