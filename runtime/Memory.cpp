// Memory: the replaceable allocator. A block is released through whichever
// record is current at release time; nothing remembers who allocated it.
#include <cstdlib>

#include "runtime/check.hpp"
#include "zarn/Memory.h"

namespace {

// The builtin record uses one malloc/free pair for ordinary and factor blocks alike; the entries
// are positional, so they must keep the order of the record's fields.
Memory_Interface builtin_memory = {nullptr, Memory_DefaultAllocate, Memory_DefaultAllocate,
                                   Memory_DefaultFree, Memory_DefaultFree};
Memory_Interface *current_memory = &builtin_memory;

}  // namespace

extern "C" {

void *Memory_Allocate(size_t size) {
  const zarn::Site site{"Memory", "Allocate"};
  // A zero size gives null without reaching the allocator, so null here means an empty block and
  // not a failure; Memory_Free accepts it back.
  if (size == 0) return nullptr;
  void *p = current_memory->allocate(current_memory->context, size);
  ZARN_CHECK(p != nullptr, "allocation failed");
  return p;
}

void *Memory_AllocateFactors(size_t size) {
  const zarn::Site site{"Memory", "AllocateFactors"};
  if (size == 0) return nullptr;
  void *p = current_memory->allocate_factors(current_memory->context, size);
  ZARN_CHECK(p != nullptr, "allocation failed");
  return p;
}

void Memory_Free(void *pointer) {
  // Null is dropped here, so a host's free hook is not called for an empty block.
  if (pointer != nullptr) current_memory->free(current_memory->context, pointer);
}

void Memory_FreeFactors(void *pointer) {
  if (pointer != nullptr) current_memory->free_factors(current_memory->context, pointer);
}

void Memory_SetInterface(Memory_Interface *record) {
  const zarn::Site site{"Memory", "SetInterface"};
  // Only the four hooks are required; a null context is accepted and handed to them unchanged.
  ZARN_FATAL_CHECK(record != nullptr && record->allocate != nullptr &&
                       record->allocate_factors != nullptr && record->free != nullptr &&
                       record->free_factors != nullptr,
                   "null element");
  // The pointer is kept, not a copy, so the record must outlive its use. Blocks still held from
  // the previous record will be released through this one.
  current_memory = record;
}

void Memory_Default(void) { current_memory = &builtin_memory; }

void *Memory_DefaultAllocate(void *, size_t size) { return std::malloc(size); }

void Memory_DefaultFree(void *, void *pointer) { std::free(pointer); }

}  // extern "C"
