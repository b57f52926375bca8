// Error: fatal errors, warnings and installation failures. Messages are
// formatted once into a bounded buffer and handed on as text, so a per-cent
// sign in a host name or an option line is printed, never interpreted.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/check.hpp"
#include "runtime/format.hpp"
#include "runtime/options.hpp"
#include "zarn/Output.h"

namespace {

Error_Interface builtin_error = {nullptr, nullptr, nullptr};
Error_Interface *current_error = &builtin_error;

using zarn::format_message;
using zarn::kMessageSize;

// Prints the banner and the message on mode, then calls the host's hook.
void report(int mode, const char *banner, const char *message,
            void (*hook)(void *, const char *)) {
  Output_Printf(mode, "%s", banner);
  Output_Printf(mode, "%s", message);
  if (hook != nullptr) hook(current_error->data, message);
}

}  // namespace

namespace zarn {

void fail(const Site &s, int line, const char *msg) {
  Error("%s: %s (%d): %s\n", s.module, s.op, line, msg);
}

void fail_fatal(const Site &s, int line, const char *msg) {
  Fatal("%s: %s (%d): %s\n", s.module, s.op, line, msg);
}

}  // namespace zarn

extern "C" {

void Fatal(const char *format, ...) {
  char buf[kMessageSize];
  va_list ap;
  va_start(ap, format);
  format_message(buf, format, ap);
  va_end(ap);
  std::fputs("  ** FATAL ERROR **\n", stderr);
  std::fputs(buf, stderr);
  std::fflush(stderr);
  std::exit(-1);
}

void Error(const char *format, ...) {
  char buf[kMessageSize];
  va_list ap;
  va_start(ap, format);
  format_message(buf, format, ap);
  va_end(ap);
  const int mode = zarn::common_bool(zarn::kCommon_output_errors)
                       ? OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING
                       : OUTPUT_STATUS | OUTPUT_LISTING;
  report(mode, "  ** SOLVER ERROR **\n", buf, current_error->error);
  std::exit(-1);
}

void Warning(const char *format, ...) {
  char buf[kMessageSize];
  va_list ap;
  va_start(ap, format);
  format_message(buf, format, ap);
  va_end(ap);
  const int mode = zarn::common_bool(zarn::kCommon_output_warnings)
                       ? OUTPUT_LOG | OUTPUT_STATUS
                       : OUTPUT_STATUS;
  report(mode, "  ** WARNING **\n", buf, current_error->warning);
}

void Error_SetInterface(Error_Interface *record) {
  const zarn::Site site{"Error", "SetInterface"};
  ZARN_FATAL_CHECK(record != nullptr, "null argument");
  current_error = record;
}

void Error_Default(void) { current_error = &builtin_error; }

}  // extern "C"
