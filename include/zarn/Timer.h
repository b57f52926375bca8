/* Zarn CPU timer service. */
#ifndef ZARN_TIMER_H
#define ZARN_TIMER_H

#include "zarn/export.h"

/* Declares a CPU timer reached through a replaceable table of callbacks. Timers are opaque
   pointers, and each callback receives the table's context first, so an implementation can keep
   its own state there. */
ZARN_BEGIN_DECLS

typedef struct Timer_Interface {
  void *context;
  void *(*create)(void *context);
  void (*destroy)(void *context, void *timer);
  void (*start)(void *context, void *timer);
  double (*query)(void *context, void *timer); /* seconds since start */
} Timer_Interface;

ZARN_API void *Timer_Create(void);
ZARN_API void Timer_Destroy(void *timer);
ZARN_API void Timer_Start(void *timer);
ZARN_API double Timer_Query(void *timer);

ZARN_API void Timer_SetInterface(Timer_Interface *record);
ZARN_API void Timer_Default(void);

ZARN_END_DECLS

#endif
