// alloc_count: a Memory_Interface that counts the library's allocations
// (plain blocks and LU factor blocks, with their bytes) on top of malloc,
// so a benchmark can report allocations per pivot or per iteration.
#pragma once

#include <cstdlib>

#include "zarn.h"

namespace alloc_count {

struct Counts {
  long blocks = 0, factor_blocks = 0;
  double bytes = 0, factor_bytes = 0;
};

inline Counts &counts() {
  static Counts c;
  return c;
}

inline void *allocate(void *, size_t size) {
  ++counts().blocks;
  counts().bytes += static_cast<double>(size);
  return std::malloc(size);
}
inline void *allocate_factors(void *, size_t size) {
  ++counts().factor_blocks;
  counts().factor_bytes += static_cast<double>(size);
  return std::malloc(size);
}
inline void release(void *, void *p) { std::free(p); }

// Installs the counting record (once) and zeroes the counts.
inline void reset() {
  static Memory_Interface record{nullptr, allocate, allocate_factors, release, release};
  Memory_SetInterface(&record);
  counts() = Counts{};
}

}  // namespace alloc_count
