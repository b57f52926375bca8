// Interrupt: SIGINT while armed sets a flag; the limit-th signal ends the process.
#include <csignal>

#include "runtime/options.hpp"
#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// A volatile sig_atomic_t is the kind of object a signal handler may portably write while the
// interrupted code reads it.
volatile std::sig_atomic_t host_handler_calls = 0;
// Stands in for the embedding program's own SIGINT handler. A rise in the count means the signal
// reached the host and not the solver's handler.
void host_handler(int) { host_handler_calls = host_handler_calls + 1; }

class InterruptTest : public ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    // Gives each test a known host disposition to be displaced and put back, and keeps the old one
    // for TearDown.
    previous = std::signal(SIGINT, host_handler);
    host_handler_calls = 0;
  }
  // Undoes both things a test can change, the SIGINT disposition and the interrupt record, before
  // the base fixture is torn down.
  void TearDown() override {
    std::signal(SIGINT, previous);
    Interrupt_Default();
    ZarnTest::TearDown();
  }
  void (*previous)(int);
};

// Four signals stay one short of the limit of 5, so the process survives and only the flag
// changes.
TEST_F(InterruptTest, SignalsBeforeTheLimitOnlySetTheFlag) {
  EXPECT_EQ(Interrupt_Set(), 0);
  EXPECT_EQ(Interrupt_Check(), 0);
  for (int i = 0; i < 4; ++i) std::raise(SIGINT);  // default limit is 5
  EXPECT_EQ(Interrupt_Check(), 1);
  EXPECT_EQ(Interrupt_Check(), 1);  // stays set until the next arming
  Interrupt_Restore();
  // While armed, the solver's handler doesn't pass signals on to the host.
  EXPECT_EQ(host_handler_calls, 0);
  std::raise(SIGINT);  // the host's disposition is back
  EXPECT_EQ(host_handler_calls, 1);
  // Arming again clears the flag left by the four earlier signals.
  Interrupt_Set();
  EXPECT_EQ(Interrupt_Check(), 0);
  Interrupt_Restore();
}

// A signal that arrives before arming is the host's alone and must not show up as a pending
// interrupt afterwards.
TEST_F(InterruptTest, SignalBeforeArmingGoesToTheHost) {
  std::raise(SIGINT);
  EXPECT_EQ(host_handler_calls, 1);
  Interrupt_Set();
  EXPECT_EQ(Interrupt_Check(), 0);
  Interrupt_Restore();
}

// The child must exit with 255 while raising; a child that outlives its raises fails the test.
TEST_F(InterruptTest, LimitEndsTheProcess) {
  const int limits[] = {1, 0, -3};  // a limit at or below 1 ends at the first signal
  for (int limit : limits) {
    SCOPED_TRACE(limit);
    EXPECT_EXIT(
        {
          zarn_test::prepare_death();
          common_options[zarn::kCommon_interrupt_limit].ivalue = limit;
          Interrupt_Set();
          std::raise(SIGINT);
        },
        ::testing::ExitedWithCode(255), "SOLVER ERROR \\*\\*\nUser termination\\.\n");
  }
  // The limit isn't set here, so the default applies: the fifth raise ends the process, one more
  // than the four survived in the first test.
  EXPECT_EXIT(
      {
        zarn_test::prepare_death();
        Interrupt_Set();
        for (int i = 0; i < 5; ++i) std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(255), "User termination\\.\n");
}

// Halt makes SIGINT ignored, so the first raise neither counts nor kills. Resume brings back the
// handler that was in place before, and the second raise brings the count to 1.
TEST_F(InterruptTest, HaltIgnoresAndResumeReinstates) {
  Interrupt_Halt();
  std::raise(SIGINT);
  EXPECT_EQ(host_handler_calls, 0);
  Interrupt_Resume();
  std::raise(SIGINT);
  EXPECT_EQ(host_handler_calls, 1);
}

TEST_F(InterruptTest, HostRecordIsPolled) {
  struct Poll { int set = 0, restore = 0, answer = 7; } poll;
  // The slots are plain function pointers, so the lambdas can't capture and reach poll through the
  // data pointer.
  Interrupt_Interface r = {&poll, [](void *d) { ++static_cast<Poll *>(d)->set; },
                           [](void *d) { ++static_cast<Poll *>(d)->restore; },
                           [](void *d) { return static_cast<Poll *>(d)->answer; }};
  Interrupt_SetInterface(&r);
  Interrupt_Set();
  EXPECT_EQ(Interrupt_Check(), 1);  // any nonzero answer reads as 1
  poll.answer = 0;
  EXPECT_EQ(Interrupt_Check(), 0);
  Interrupt_Restore();
  // Checking twice calls neither hook; arming and restoring call theirs once each.
  EXPECT_EQ(poll.set, 1);
  EXPECT_EQ(poll.restore, 1);
  // Complete but for the last slot, the one Interrupt_Check asks; that gap alone is fatal. The
  // call is made in a child, so r stays installed in the parent.
  static Interrupt_Interface broken = {nullptr, r.set, r.restore, nullptr};
  EXPECT_EXIT(Interrupt_SetInterface(&broken), ::testing::ExitedWithCode(255),
              "Interrupt: SetInterface \\([0-9]+\\): null element");
}

}  // namespace
