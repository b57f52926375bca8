// Writes the options harness's dictionary: every option name of the three
// tables and every enumeration word, one quoted token a line.
#include <cstdio>
#include <initializer_list>

#include "zarn.h"

namespace {

void names(const Option *table, int count) {
  for (int i = 0; i < count; ++i) std::printf("\"%s\"\n", table[i].name);
}

}  // namespace

int main() {
  names(common_options, COMMON_OPTION_COUNT);
  names(zarn_options, ZARN_OPTION_COUNT);
  names(lemke_options, LEMKE_OPTION_COUNT);
#define W(type, word) std::printf("\"%s\"\n", #word);
#include "solver/enumerations.def"
  ZARN_CRASH_METHOD_WORDS(W)
  ZARN_RECOVERY_METHOD_WORDS(W)
  ZARN_SEARCH_TYPE_WORDS(W)
  ZARN_MERIT_FUNCTION_WORDS(W)
  ZARN_SCALE_METHOD_WORDS(W)
  ZARN_LEMKE_START_WORDS(W)
  ZARN_PIVOT_TYPE_WORDS(W)
#undef W
  for (const char *t : {"yes", "no", "nan", "inf", "-inf", "1e300", "2147483647", "-2147483648",
                        "2147483648", "1e-300", "0x1p-1074", " ", "\\x0a", "*"})
    std::printf("\"%s\"\n", t);
  return 0;
}
