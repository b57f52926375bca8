// Typed helpers over Memory_Allocate/Memory_Free for library code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/check.hpp"
#include "zarn/Memory.h"

namespace zarn {

// n elements of T, uninitialised; n == 0 gives null as Memory_Allocate does.
// A count whose bytes do not fit in size_t fails as an exhausted allocator
// does, instead of wrapping to a small block.
template <class T>
T *allocate(std::size_t n) {
  if (n > SIZE_MAX / sizeof(T)) {
    const Site site{"Memory", "Allocate"};
    ZARN_FAIL("allocation failed");
  }
  return static_cast<T *>(Memory_Allocate(n * sizeof(T)));
}

template <class T>
void release(T *&p) {
  Memory_Free(const_cast<void *>(static_cast<const void *>(p)));
  p = nullptr;
}

}  // namespace zarn
