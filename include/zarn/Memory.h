/* Zarn memory service: all of the library's memory comes through it. */
#ifndef ZARN_MEMORY_H
#define ZARN_MEMORY_H

#include <stddef.h>
#include "zarn/export.h"

ZARN_BEGIN_DECLS

typedef struct Memory_Interface {
  void *context;
  void *(*allocate)(void *context, size_t size);
  void *(*allocate_factors)(void *context, size_t size); /* LU factor blocks */
  void (*free)(void *context, void *pointer);
  void (*free_factors)(void *context, void *pointer);
} Memory_Interface;

/* Zero bytes give null; a failed allocation ends the process. */
ZARN_API void *Memory_Allocate(size_t size);
ZARN_API void *Memory_AllocateFactors(size_t size);
ZARN_API void Memory_Free(void *pointer);
ZARN_API void Memory_FreeFactors(void *pointer);

ZARN_API void Memory_SetInterface(Memory_Interface *record);
ZARN_API void Memory_Default(void);

ZARN_API void *Memory_DefaultAllocate(void *context, size_t size);
ZARN_API void Memory_DefaultFree(void *context, void *pointer);

ZARN_END_DECLS

#endif
