// Typed helpers over Memory_Allocate/Memory_Free for library code.
#pragma once

#include <cstddef>

#include "zarn/Memory.h"

namespace zarn {

// n elements of T, uninitialised; n == 0 gives null as Memory_Allocate does.
template <class T>
T *allocate(std::size_t n) {
  return static_cast<T *>(Memory_Allocate(n * sizeof(T)));
}

template <class T>
void release(T *&p) {
  Memory_Free(const_cast<void *>(static_cast<const void *>(p)));
  p = nullptr;
}

}  // namespace zarn
