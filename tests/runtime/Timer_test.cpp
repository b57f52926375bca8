// Timer: the built-in CPU timer and host records.
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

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

// User plus system CPU time of the process (all its threads), in seconds.
double process_cpu(int who = RUSAGE_SELF) {
  struct rusage r;
  getrusage(who, &r);
  return static_cast<double>(r.ru_utime.tv_sec) + r.ru_utime.tv_usec / 1e6 +
         static_cast<double>(r.ru_stime.tv_sec) + r.ru_stime.tv_usec / 1e6;
}

// The built-in timer reads the CPU time of the whole process, so threads
// of other libraries (a threaded BLAS) count even while this one sleeps:
// each reading is checked against the process's clock read around the
// start and the query, which holds whatever the other threads do.
TEST_F(TimerTest, MeasuresTheProcessCpuTimeSinceItsStart) {
  constexpr double kTick = 1e-5;  // truncation of the microsecond fields
  void *t = Timer_Create();
  double before_start = 0.0, after_start = 0.0;
  auto start = [&] {
    before_start = process_cpu();
    Timer_Start(t);
    after_start = process_cpu();
  };
  start();
  auto expect_bracketed = [&](const char *what) {
    SCOPED_TRACE(what);
    const double before = process_cpu();
    const double q = Timer_Query(t);
    const double after = process_cpu();
    EXPECT_GE(q, before - after_start - kTick);
    EXPECT_LE(q, after - before_start + kTick);
  };
  expect_bracketed("right after the start");
  usleep(100000);
  expect_bracketed("after a sleep");

  // Work shows in full, this thread's and another's alike.
  auto work = [] {
    const double at = process_cpu(RUSAGE_THREAD);
    burn_cpu();
    return process_cpu(RUSAGE_THREAD) - at;
  };
  double q0 = Timer_Query(t);
  const double own = work();
  EXPECT_GT(own, 0.0);
  EXPECT_GE(Timer_Query(t) - q0, own - kTick);
  q0 = Timer_Query(t);
  double other = 0.0;
  std::thread([&] { other = work(); }).join();
  EXPECT_GT(other, 0.0);
  EXPECT_GE(Timer_Query(t) - q0, other - kTick);
  expect_bracketed("after work");

  // A new start measures from there.
  start();
  expect_bracketed("after a restart");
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
