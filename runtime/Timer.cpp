// Timer: the replaceable CPU timer. The built-in one measures user plus
// system time of the process with getrusage.
#include <sys/resource.h>

#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "zarn/Timer.h"

namespace {

// Measures CPU time through a replaceable record of four functions. The public calls check the
// handle and forward it to the current record; the built-in one keeps a start and a latest usage
// snapshot and returns their difference in seconds.
struct RUsageTimer {
  struct rusage start;
  struct rusage last;
};

void *rusage_create(void *) {
  auto *t = zarn::allocate<RUsageTimer>(1);
  // With a zero start, a query before any Timer_Start gives the CPU time of the whole process so
  // far.
  t->start = {};
  t->last = {};
  return t;
}

void rusage_destroy(void *, void *timer) { Memory_Free(timer); }

void rusage_start(void *, void *timer) {
  getrusage(RUSAGE_SELF, &static_cast<RUsageTimer *>(timer)->start);
}

double rusage_query(void *, void *timer) {
  auto *t = static_cast<RUsageTimer *>(timer);
  getrusage(RUSAGE_SELF, &t->last);
  const auto &a = t->start, &b = t->last;
  // Seconds and microseconds are subtracted separately, so a negative microsecond part corrects
  // itself: from 2 s 900000 to 3 s 100000 gives 1 - 0.8 = 0.2. The start is kept, so later queries
  // measure from the same point.
  return static_cast<double>(b.ru_utime.tv_sec - a.ru_utime.tv_sec) +
         static_cast<double>(b.ru_utime.tv_usec - a.ru_utime.tv_usec) / 1000000.0 +
         static_cast<double>(b.ru_stime.tv_sec - a.ru_stime.tv_sec) +
         static_cast<double>(b.ru_stime.tv_usec - a.ru_stime.tv_usec) / 1000000.0;
}

Timer_Interface builtin_timer = {nullptr, rusage_create, rusage_destroy, rusage_start,
                                 rusage_query};
Timer_Interface *current_timer = &builtin_timer;

}  // namespace

extern "C" {

void *Timer_Create(void) { return current_timer->create(current_timer->context); }

void Timer_Destroy(void *timer) {
  const zarn::Site site{"Timer", "Destroy"};
  ZARN_CHECK(timer != nullptr, "null argument");
  current_timer->destroy(current_timer->context, timer);
}

void Timer_Start(void *timer) {
  const zarn::Site site{"Timer", "Start"};
  ZARN_CHECK(timer != nullptr, "null argument");
  current_timer->start(current_timer->context, timer);
}

double Timer_Query(void *timer) {
  const zarn::Site site{"Timer", "Query"};
  ZARN_CHECK(timer != nullptr, "null argument");
  return current_timer->query(current_timer->context, timer);
}

void Timer_SetInterface(Timer_Interface *record) {
  const zarn::Site site{"Timer", "SetInterface"};
  ZARN_FATAL_CHECK(record != nullptr && record->create != nullptr &&
                       record->destroy != nullptr && record->start != nullptr &&
                       record->query != nullptr,
                   "null element");
  // Handles carry no record of their maker: a timer created before a switch would be passed to the
  // new record's functions, so switch only while no timer is live.
  current_timer = record;
}

void Timer_Default(void) { current_timer = &builtin_timer; }

}  // extern "C"
