// Presolve_Stack: last-in first-out undo records in linked blocks, so a
// push never moves earlier records. A block has room for 128 elements but
// holds 127 before the next push opens a new one; an emptied block stays
// until a pop reaches below it or a push refills it.
#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "zarn/Presolve_Stack.h"

namespace {

constexpr int kBlockRoom = 128;
constexpr int kBlockFill = 127;

struct Block {
  Block *previous;
  Presolve_Element slot[kBlockRoom];
};

}  // namespace

// `top` is null exactly when `count` is 0. Every block below the top holds 127 records, so only
// the top block needs a fill count, and `top_used` can be 0 while older blocks still hold records.
struct Presolve_Stack {
  Block *top;
  int count;
  int top_used;
};

extern "C" {

Presolve_Stack *Presolve_Stack_Create(void) {
  auto *s = zarn::allocate<Presolve_Stack>(1);
  s->top = nullptr;
  s->count = 0;
  s->top_used = 0;
  return s;
}

void Presolve_Stack_Destroy(Presolve_Stack *stack) {
  const zarn::Site site{"Presolve_Stack", "Destroy"};
  ZARN_CHECK(stack != nullptr, "null argument");
  // The link is read before its block is freed, since it lives inside that block.
  for (Block *b = stack->top; b != nullptr;) {
    Block *older = b->previous;
    Memory_Free(b);
    b = older;
  }
  Memory_Free(stack);
}

int Presolve_Stack_GetElements_(Presolve_Stack *stack) {
  const zarn::Site site{"Presolve_Stack", "GetElements_"};
  ZARN_CHECK(stack != nullptr, "null argument");
  return stack->count;
}

void Presolve_Stack_Push(Presolve_Stack *stack, const Presolve_Element *element) {
  const zarn::Site site{"Presolve_Stack", "Push"};
  ZARN_CHECK(stack != nullptr && element != nullptr, "null argument");
  if (stack->top == nullptr) {
    stack->top = zarn::allocate<Block>(1);
    stack->top->previous = nullptr;
    stack->count = 0;
    stack->top_used = 0;
  } else if (stack->top_used == kBlockFill) {
    // The 128th push finds `top_used` at 127, links a new block above the full one and lands in
    // its slot 0.
    Block *b = zarn::allocate<Block>(1);
    b->previous = stack->top;
    stack->top = b;
    stack->top_used = 0;
  }
  stack->top->slot[stack->top_used++] = *element;
  ++stack->count;
}

void Presolve_Stack_Pop(Presolve_Stack *stack, Presolve_Element *element) {
  const zarn::Site site{"Presolve_Stack", "Pop"};
  ZARN_CHECK(stack != nullptr && element != nullptr, "null argument");
  ZARN_CHECK(stack->count >= 1, "stack empty");
  --stack->count;
  // With 128 records, the first pop takes `top_used` from 1 to 0 and keeps the block. The second
  // reaches -1, frees that block and reads slot 126 of the older one.
  if (--stack->top_used < 0) {
    Block *emptied = stack->top;
    stack->top = emptied->previous;
    Memory_Free(emptied);
    stack->top_used = kBlockFill - 1;
  }
  *element = stack->top->slot[stack->top_used];
  // Freeing the block with the last record restores the state Create gives, which Push recognises
  // by the null `top`.
  if (stack->count == 0) {
    Memory_Free(stack->top);
    stack->top = nullptr;
    stack->top_used = 0;
  }
}

void Presolve_Stack_Top(Presolve_Stack *stack, Presolve_Element *element) {
  const zarn::Site site{"Presolve_Stack", "Top"};
  ZARN_CHECK(stack != nullptr && element != nullptr, "null argument");
  ZARN_CHECK(stack->count >= 1, "stack empty");
  // An emptied top block with `count` at least 1 must have a full block below it, so `previous` is
  // not null here.
  if (stack->top_used > 0) *element = stack->top->slot[stack->top_used - 1];
  else *element = stack->top->previous->slot[kBlockFill - 1];
}

}  // extern "C"
