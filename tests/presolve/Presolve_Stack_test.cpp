// Presolve_Stack: order, block boundaries and the blocks it frees.
#include <cstdlib>
#include <set>

#include "zarn_test.hpp"

namespace {

// Counts live blocks of the allocator, to see blocks come and go.
struct LiveBlocks {
  std::set<void *> live;
};
LiveBlocks live_blocks;

// Only the first allocate and free pair keeps the live set; blocks from the second pair bypass it
// and would not show up in the counts. The set is reached through the context pointer, the first
// field of the record.
Memory_Interface tracking = {
    &live_blocks,
    [](void *c, size_t n) -> void * {
      void *p = std::malloc(n);
      static_cast<LiveBlocks *>(c)->live.insert(p);
      return p;
    },
    [](void *, size_t n) -> void * { return std::malloc(n); },
    [](void *c, void *p) {
      static_cast<LiveBlocks *>(c)->live.erase(p);
      std::free(p);
    },
    [](void *, void *p) { std::free(p); }};

class StackTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    live_blocks.live.clear();
    // Installed before the stack is created, so that the stack's own record is counted as well.
    Memory_SetInterface(&tracking);
    stack = Presolve_Stack_Create();
  }
  void TearDown() override {
    // The stack has to go while the tracking record is installed, since its release function is
    // what empties the set. The leak check follows, and only then does the default allocator
    // return.
    if (stack) Presolve_Stack_Destroy(stack);
    EXPECT_TRUE(live_blocks.live.empty());
    Memory_Default();
    ZarnTest::TearDown();
  }
  // Pushes from..to inclusive, with each field derived from i so that a mix-up shows: i = 3 gives
  // bounds -3 and 3, other 1003, var 3, pass 1 and kind 3.
  void push_n(int from, int to) {
    for (int i = from; i <= to; ++i) {
      Presolve_Element e = {-1.0 * i, 1.0 * i, i + 1000, i, 1 + i % 3, i % 5};
      Presolve_Stack_Push(stack, &e);
    }
  }
  int pop_var() {
    Presolve_Element e;
    Presolve_Stack_Pop(stack, &e);
    return e.var;
  }
  int top_var() {
    Presolve_Element e;
    Presolve_Stack_Top(stack, &e);
    return e.var;
  }
  // Needs a live stack: with an empty set the unsigned subtraction would wrap around.
  size_t blocks() const { return live_blocks.live.size() - 1; }  // less the stack record
  Presolve_Stack *stack = nullptr;
};

TEST_F(StackTest, ElementsComeBackWholeInReverseOrder) {
  push_n(1, 3);
  Presolve_Element e;
  Presolve_Stack_Pop(stack, &e);
  EXPECT_EQ(e.old_lower, -3.0);
  EXPECT_EQ(e.old_upper, 3.0);
  EXPECT_EQ(e.other, 1003);
  EXPECT_EQ(e.var, 3);
  EXPECT_EQ(e.pass, 1);
  EXPECT_EQ(e.kind, 3);
  EXPECT_EQ(top_var(), 2);
  EXPECT_EQ(Presolve_Stack_GetElements_(stack), 2);
}

TEST_F(StackTest, BlocksHold127AndAreFreedWhenPoppedBelow) {
  push_n(1, 127);
  EXPECT_EQ(blocks(), 1u);
  push_n(128, 128);
  EXPECT_EQ(blocks(), 2u);
  for (int i = 128; i >= 1; --i) EXPECT_EQ(pop_var(), i);
  EXPECT_EQ(blocks(), 0u);
  EXPECT_EQ(Presolve_Stack_GetElements_(stack), 0);
  push_n(1, 1);  // a fresh block after the stack was emptied
  EXPECT_EQ(pop_var(), 1);
}

// Element 128 sits alone in the second block. Popping it keeps that block for the next push; the
// block is freed once a pop takes 127 from the older one.
TEST_F(StackTest, EmptiedBlockIsReusedAndTopReachesIntoTheOlderBlock) {
  push_n(1, 128);
  EXPECT_EQ(pop_var(), 128);
  EXPECT_EQ(blocks(), 2u);  // the emptied block stays
  EXPECT_EQ(top_var(), 127);
  push_n(129, 129);
  EXPECT_EQ(blocks(), 2u);
  EXPECT_EQ(pop_var(), 129);
  EXPECT_EQ(pop_var(), 127);
  EXPECT_EQ(blocks(), 1u);
}

TEST_F(StackTest, DestroyFreesEveryBlock) {
  // 300 elements fill two blocks of 127 and put 46 in a third.
  push_n(1, 300);
  EXPECT_EQ(blocks(), 3u);
  Presolve_Stack_Destroy(stack);
  // Keeps TearDown from destroying the stack again; its check on the live set then proves the
  // blocks were freed.
  stack = nullptr;
}

TEST_F(StackTest, Errors) {
  Presolve_Element e{};
  EXPECT_ZARN_ERROR(Presolve_Stack_Pop(stack, &e), "Presolve_Stack", "Pop", "stack empty");
  EXPECT_ZARN_ERROR(Presolve_Stack_Top(stack, &e), "Presolve_Stack", "Top", "stack empty");
  EXPECT_ZARN_ERROR(Presolve_Stack_Push(stack, nullptr), "Presolve_Stack", "Push", "null argument");
  EXPECT_ZARN_ERROR(Presolve_Stack_Pop(nullptr, &e), "Presolve_Stack", "Pop", "null argument");
  EXPECT_ZARN_ERROR(Presolve_Stack_Top(stack, nullptr), "Presolve_Stack", "Top", "null argument");
  EXPECT_ZARN_ERROR(Presolve_Stack_GetElements_(nullptr), "Presolve_Stack", "GetElements_",
                    "null argument");
  EXPECT_ZARN_ERROR(Presolve_Stack_Destroy(nullptr), "Presolve_Stack", "Destroy", "null argument");
}

}  // namespace
