// Memory: the replaceable allocator and its edge cases.
#include <cstdint>
#include <cstdlib>

#include "runtime/memory.hpp"
#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// One counter for each function of the record. When fail is set, both allocation functions still
// count the call but return null, which imitates an exhausted allocator.
struct Counts {
  int allocate = 0, allocate_factors = 0, free = 0, free_factors = 0;
  bool fail = false;
};

// The record carries c as its context pointer, so the Counts must outlive the time the record is
// installed.
Memory_Interface counting_record(Counts *c) {
  return Memory_Interface{
      c,
      [](void *ctx, size_t n) -> void * {
        auto *k = static_cast<Counts *>(ctx);
        ++k->allocate;
        return k->fail ? nullptr : std::malloc(n);
      },
      [](void *ctx, size_t n) -> void * {
        auto *k = static_cast<Counts *>(ctx);
        ++k->allocate_factors;
        return k->fail ? nullptr : std::malloc(n);
      },
      [](void *ctx, void *p) {
        ++static_cast<Counts *>(ctx)->free;
        std::free(p);
      },
      [](void *ctx, void *p) {
        ++static_cast<Counts *>(ctx)->free_factors;
        std::free(p);
      }};
}

class MemoryTest : public ZarnTest {
 protected:
  // Tests install records whose context is a Counts local to the test body, already gone by now.
  // The default allocator therefore has to be back before the base class tears down or anything
  // else allocates.
  void TearDown() override {
    Memory_Default();
    ZarnTest::TearDown();
  }
};

// Separate counters show a swapped slot: if Memory_FreeFactors went to the plain free, the counts
// would read 2 and 0, although the block itself would be released properly.
TEST_F(MemoryTest, EachCallGoesToItsSlot) {
  Counts c;
  Memory_Interface r = counting_record(&c);
  Memory_SetInterface(&r);
  void *a = Memory_Allocate(8);
  void *f = Memory_AllocateFactors(16);
  Memory_Free(a);
  Memory_FreeFactors(f);
  EXPECT_EQ(c.allocate, 1);
  EXPECT_EQ(c.allocate_factors, 1);
  EXPECT_EQ(c.free, 1);
  EXPECT_EQ(c.free_factors, 1);
}

TEST_F(MemoryTest, ZeroBytesAndNullPointersNeverReachTheRecord) {
  Counts c;
  Memory_Interface r = counting_record(&c);
  Memory_SetInterface(&r);
  EXPECT_EQ(Memory_Allocate(0), nullptr);
  EXPECT_EQ(Memory_AllocateFactors(0), nullptr);
  Memory_Free(nullptr);
  Memory_FreeFactors(nullptr);
  // The counters only go up, so a sum of 0 proves that all four are 0.
  EXPECT_EQ(c.allocate + c.allocate_factors + c.free + c.free_factors, 0);
}

TEST_F(MemoryTest, ExhaustedAllocatorEndsTheProcess) {
  EXPECT_ZARN_ERROR(
      {
        static Counts c;
        c.fail = true;
        static Memory_Interface r = counting_record(&c);
        Memory_SetInterface(&r);
        Memory_Allocate(8);
      },
      "Memory", "Allocate", "allocation failed");
  // The second entry must report its own operation name, AllocateFactors, not that of
  // Memory_Allocate.
  EXPECT_ZARN_ERROR(
      {
        static Counts c;
        c.fail = true;
        static Memory_Interface r = counting_record(&c);
        Memory_SetInterface(&r);
        Memory_AllocateFactors(8);
      },
      "Memory", "AllocateFactors", "allocation failed");
}

// A count whose byte size wraps around would ask the allocator for a few
// bytes and hand out a block far too small.
TEST_F(MemoryTest, ElementCountWhoseBytesWrapIsAnAllocationFailure) {
  // With 8-byte doubles and a 64-bit size_t the count is 2^62 + 1, whose byte size 2^65 + 8 wraps
  // to 8. The fail flag stays false here, so malloc(8) would succeed and the error has to come
  // from checking the count before multiplying.
  EXPECT_ZARN_ERROR(
      {
        static Counts c;
        static Memory_Interface r = counting_record(&c);
        Memory_SetInterface(&r);
        zarn::allocate<double>(SIZE_MAX / 4 + 2);  // wraps to 8 bytes
      },
      "Memory", "Allocate", "allocation failed");
}

// Each record lacks exactly one function, so a check that skipped a slot would let its case
// through and the child would not exit with 255.
TEST_F(MemoryTest, IncompleteRecordIsFatal) {
  static Counts c;
  static Memory_Interface r = counting_record(&c);
  struct Case { const char *name; Memory_Interface rec; } cases[] = {
      {"allocate", {nullptr, nullptr, r.allocate_factors, r.free, r.free_factors}},
      {"allocate_factors", {nullptr, r.allocate, nullptr, r.free, r.free_factors}},
      {"free", {nullptr, r.allocate, r.allocate_factors, nullptr, r.free_factors}},
      {"free_factors", {nullptr, r.allocate, r.allocate_factors, r.free, nullptr}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(Memory_SetInterface(&c.rec), ::testing::ExitedWithCode(255),
                "FATAL ERROR \\*\\*\nMemory: SetInterface \\([0-9]+\\): null element");
  }
  // A null record gets the same words as a missing function, unlike Error_SetInterface, which
  // reports a null argument.
  EXPECT_EXIT(Memory_SetInterface(nullptr), ::testing::ExitedWithCode(255), "null element");
}

}  // namespace
