// Interrupt: SIGINT during a solve. Each signal sets a flag that the major
// loop polls; the interrupt_limit-th one ends the process through Error.
#include <csignal>

#include "runtime/check.hpp"
#include "runtime/options.hpp"
#include "zarn/Interrupt.h"

namespace {

using Disposition = void (*)(int);

volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t signal_count = 0;
Disposition saved_by_set = SIG_DFL;
Disposition saved_by_halt = SIG_DFL;

Interrupt_Interface builtin_interrupt = {nullptr, Interrupt_DefaultSet,
                                         Interrupt_DefaultRestore, Interrupt_DefaultCheck};
Interrupt_Interface *current_interrupt = &builtin_interrupt;

}  // namespace

extern "C" {

void Interrupt_Handler(int) {
  std::signal(SIGINT, SIG_IGN);
  interrupted = 1;
  signal_count = signal_count + 1;
  // ">=": a limit of 0 or below ends at the first signal instead of never.
  // Error is not async-signal-safe, but the process ends right after it and
  // the message must reach the host's channels.
  if (signal_count >= zarn::common_int(zarn::kCommon_interrupt_limit))
    Error("User termination.\n");
  std::signal(SIGINT, Interrupt_Handler);
}

void Interrupt_DefaultSet(void *) {
  interrupted = 0;
  signal_count = 0;
  saved_by_set = std::signal(SIGINT, Interrupt_Handler);
}

void Interrupt_DefaultRestore(void *) { std::signal(SIGINT, saved_by_set); }

int Interrupt_DefaultCheck(void *) { return interrupted; }

int Interrupt_Set(void) {
  current_interrupt->set(current_interrupt->data);
  return 0;
}

void Interrupt_Restore(void) { current_interrupt->restore(current_interrupt->data); }

int Interrupt_Check(void) { return current_interrupt->check(current_interrupt->data) != 0; }

void Interrupt_Halt(void) { saved_by_halt = std::signal(SIGINT, SIG_IGN); }

void Interrupt_Resume(void) { std::signal(SIGINT, saved_by_halt); }

void Interrupt_SetInterface(Interrupt_Interface *record) {
  const zarn::Site site{"Interrupt", "SetInterface"};
  ZARN_FATAL_CHECK(record != nullptr && record->set != nullptr && record->restore != nullptr &&
                       record->check != nullptr,
                   "null element");
  current_interrupt = record;
}

void Interrupt_Default(void) { current_interrupt = &builtin_interrupt; }

}  // extern "C"
