// One error site for the whole library: modules name their operation once
// (`const zarn::Site site{"DenseVector", "Add"};`) and each check passes only
// its message, so every report reads "<module>: <operation> (<line>): <message>".
#pragma once

#include "zarn/Error.h"

namespace zarn {

struct Site {
  const char *module;
  const char *op;
};

// Error("%s: %s (%d): %s\n", module, op, line, msg); never returns.
[[noreturn]] void fail(const Site &s, int line, const char *msg);
// The same report through Fatal, for broken installations.
[[noreturn]] void fail_fatal(const Site &s, int line, const char *msg);

}  // namespace zarn

#define ZARN_CHECK(cond, msg)                                   \
  do {                                                          \
    if (!(cond)) ::zarn::fail(site, __LINE__, (msg));           \
  } while (0)
#define ZARN_FAIL(msg) ::zarn::fail(site, __LINE__, (msg))
#define ZARN_FATAL_CHECK(cond, msg)                             \
  do {                                                          \
    if (!(cond)) ::zarn::fail_fatal(site, __LINE__, (msg));     \
  } while (0)
