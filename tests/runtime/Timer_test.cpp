// Timer: the built-in CPU timer and host records.
#include <unistd.h>

#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

class TimerTest : public ZarnTest {
 protected:
  void TearDown() override {
    // A test can end with its own record still installed, and that record's context is a local of
    // the finished test, so this call comes before the base teardown.
    Timer_Default();
    ZarnTest::TearDown();
  }
};

// The volatile accumulator makes every pass a real load and store, so the loop cannot be optimised
// away and does use CPU time.
double burn_cpu() {
  volatile double s = 0.0;
  for (long i = 0; i < 60000000; ++i) s = s + 1e-9 * static_cast<double>(i % 7);
  return s;
}

TEST_F(TimerTest, MeasuresCpuTimeNotSleep) {
  void *t = Timer_Create();
  Timer_Start(t);
  const double at_start = Timer_Query(t);
  EXPECT_GE(at_start, 0.0);
  EXPECT_LT(at_start, 0.05);
  usleep(200000);  // waiting costs no CPU time
  // The sleep lasted 0.2 s, so a wall clock would read at least 0.2 here and break the 0.1 limit.
  EXPECT_LT(Timer_Query(t), 0.1);
  burn_cpu();
  EXPECT_GT(Timer_Query(t), at_start);
  Timer_Destroy(t);
}

TEST_F(TimerTest, HostRecordReceivesItsContext) {
  struct Fake { int created = 0, started = 0, destroyed = 0; double now = 2.5; } fake;
  // Static storage lets the create lambda return this address without a capture; a lambda with
  // captures would not convert to the plain function pointer the record holds.
  static int object;
  Timer_Interface r = {
      &fake,
      [](void *c) -> void * { ++static_cast<Fake *>(c)->created; return &object; },
      [](void *c, void *) { ++static_cast<Fake *>(c)->destroyed; },
      [](void *c, void *) { ++static_cast<Fake *>(c)->started; },
      [](void *c, void *) { return static_cast<Fake *>(c)->now; }};
  Timer_SetInterface(&r);
  void *t = Timer_Create();
  EXPECT_EQ(t, &object);
  Timer_Start(t);
  EXPECT_EQ(Timer_Query(t), 2.5);
  Timer_Destroy(t);
  EXPECT_EQ(fake.created, 1);
  EXPECT_EQ(fake.started, 1);
  EXPECT_EQ(fake.destroyed, 1);
}

TEST_F(TimerTest, Errors) {
  EXPECT_ZARN_ERROR(Timer_Start(nullptr), "Timer", "Start", "null argument");
  EXPECT_ZARN_ERROR(Timer_Query(nullptr), "Timer", "Query", "null argument");
  EXPECT_ZARN_ERROR(Timer_Destroy(nullptr), "Timer", "Destroy", "null argument");
  static Timer_Interface broken = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // The death test runs the call in a child process, so the parent's timer record stays as it was.
  EXPECT_EXIT(Timer_SetInterface(&broken), ::testing::ExitedWithCode(255),
              "Timer: SetInterface \\([0-9]+\\): null element");
  EXPECT_EXIT(Timer_SetInterface(nullptr), ::testing::ExitedWithCode(255), "null element");
}

}  // namespace
