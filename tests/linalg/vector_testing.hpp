// Helpers for the vector tests: building vectors from literals, reading them
// back, and an allocator that counts live blocks.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "tests/support/zarn_test.hpp"

namespace vector_testing {

// A vector holding xs, with capacity at least cap.
inline DenseVector *make(std::initializer_list<double> xs, int cap = 0) {
  const int n = static_cast<int>(xs.size());
  DenseVector *v = DenseVector_Create(std::max(n, cap));
  DenseVector_SetElements_(v, n);
  std::copy(xs.begin(), xs.end(), DenseVector_Array_(v));
  return v;
}

inline IDenseVector *imake(std::initializer_list<int> xs, int cap = 0) {
  const int n = static_cast<int>(xs.size());
  IDenseVector *v = IDenseVector_Create(std::max(n, cap));
  IDenseVector_SetElements_(v, n);
  std::copy(xs.begin(), xs.end(), IDenseVector_Array_(v));
  return v;
}

inline std::vector<double> values(DenseVector *v) {
  const double *a = DenseVector_Array_(v);
  return std::vector<double>(a, a + DenseVector_GetElements_(v));
}

inline std::vector<int> values(IDenseVector *v) {
  const int *a = IDenseVector_Array_(v);
  return std::vector<int>(a, a + IDenseVector_GetElements_(v));
}

// Counts blocks taken and given back through the memory service.
struct CountingMemory {
  int live = 0;
  int frees = 0;
  Memory_Interface record{this, &CountingMemory::allocate, &CountingMemory::allocate,
                          &CountingMemory::release, &CountingMemory::release};
  static void *allocate(void *self, size_t size) {
    ++static_cast<CountingMemory *>(self)->live;
    return Memory_DefaultAllocate(nullptr, size);
  }
  static void release(void *self, void *p) {
    auto *m = static_cast<CountingMemory *>(self);
    --m->live;
    ++m->frees;
    Memory_DefaultFree(nullptr, p);
  }
};

// Vectors a test builds and the fixture destroys.
class VectorTest : public zarn_test::ZarnTest {
 protected:
  DenseVector *vec(std::initializer_list<double> xs, int cap = 0) {
    dense_.push_back(make(xs, cap));
    return dense_.back();
  }
  IDenseVector *ivec(std::initializer_list<int> xs, int cap = 0) {
    ints_.push_back(imake(xs, cap));
    return ints_.back();
  }
  void TearDown() override {
    for (DenseVector *v : dense_) DenseVector_Destroy(v);
    for (IDenseVector *v : ints_) IDenseVector_Destroy(v);
    zarn_test::ZarnTest::TearDown();
  }

 private:
  std::vector<DenseVector *> dense_;
  std::vector<IDenseVector *> ints_;
};

}  // namespace vector_testing
