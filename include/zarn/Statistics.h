/* Zarn iteration logs: one record per line of the major, crash and minor logs. */
#ifndef ZARN_STATISTICS_H
#define ZARN_STATISTICS_H

#include "zarn/export.h"

/* Holds the figures of one solver iteration so that they can be printed as a log line, with one
   record type per log. The major and crash records carry a reference count and a fixed label
   buffer, and have create, reference, clone and destroy calls. The minor record has neither, so a
   caller can keep it in its own storage and pass it to the display call by const pointer. The
   banner calls take an output mode but no record. */
ZARN_BEGIN_DECLS

typedef struct Statistics_MajorIteration {
  int major;
  int minor;
  int func;
  int grad;
  double step;
  char type1; /* letter of the pivotal method's result */
  char type2; /* letter of the stabilisation's result; I initial, R restart */
  double prox;
  double residual;
  double inorm;
  /* The text is stored inline, so a C string here has at most 255 characters before its
     terminating zero. */
  char label[256];
  int ref_count;
} Statistics_MajorIteration;

typedef struct Statistics_CrashIteration {
  int major; /* 0 for the first line */
  int func;
  double step;
  double prox;
  double residual;
  int diff;
  int size;
  char label[256];
  int ref_count;
} Statistics_CrashIteration;

typedef struct Statistics_MinorIteration {
  int minor;
  int z, w, v, art; /* basic columns of each kind */
  int ckpts;
  char enter_letter, leave_letter;
  int enter_index, leave_index;
  double t;
} Statistics_MinorIteration;

ZARN_API Statistics_MajorIteration *Statistics_MajorIteration_Create(void);
ZARN_API void Statistics_MajorIteration_Destroy(Statistics_MajorIteration *r);
ZARN_API Statistics_MajorIteration *Statistics_MajorIteration_Reference(Statistics_MajorIteration *r);
/* The destination comes first, and both records must already exist because nothing is returned. */
ZARN_API void Statistics_MajorIteration_Clone(Statistics_MajorIteration *dest,
                                              Statistics_MajorIteration *src);
ZARN_API void Statistics_MajorIteration_Banner(int mode);
ZARN_API void Statistics_MajorIteration_Display(Statistics_MajorIteration *r, int mode);

ZARN_API Statistics_CrashIteration *Statistics_CrashIteration_Create(void);
ZARN_API void Statistics_CrashIteration_Destroy(Statistics_CrashIteration *r);
ZARN_API Statistics_CrashIteration *Statistics_CrashIteration_Reference(Statistics_CrashIteration *r);
ZARN_API void Statistics_CrashIteration_Clone(Statistics_CrashIteration *dest,
                                              Statistics_CrashIteration *src);
ZARN_API void Statistics_CrashIteration_Banner(int mode);
ZARN_API void Statistics_CrashIteration_Display(Statistics_CrashIteration *r, int mode);

ZARN_API void Statistics_MinorIteration_Banner(int mode);
ZARN_API void Statistics_MinorIteration_Display(const Statistics_MinorIteration *r, int mode);

ZARN_END_DECLS

#endif
