// Positions of the common options, generated from the one table so that
// readers write common_options[kCommon_infinity] and names cannot drift.
#pragma once

#include "zarn/Options.h"

namespace zarn {

enum CommonOption : int {
#define ZARN_OPTION(name, type, shown, dflt) kCommon_##name,
#include "runtime/common_options.def"
#undef ZARN_OPTION
  kCommonOptionCount
};
static_assert(kCommonOptionCount == COMMON_OPTION_COUNT, "the common table has 67 rows");

inline int common_bool(CommonOption i) { return common_options[i].bvalue; }
inline int common_int(CommonOption i) { return common_options[i].ivalue; }
inline double common_double(CommonOption i) { return common_options[i].value; }

// The registry handle: the registered groups in order (the tables are static).
struct OptionsRecord {
  OptionGroup **groups;
  int capacity;
  int count;
};

// Abbreviated-name rule shared by lookups and option lines: 1 when the name
// typed at the start of text (up to white space) matches the option name.
int Options_Match(const char *name, const char *text);

}  // namespace zarn

struct Options : zarn::OptionsRecord {};
