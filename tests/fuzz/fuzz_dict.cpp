// Writes the options harness's dictionary: every option name of the three
// tables and every enumeration word, one quoted token a line. With a folder
// argument it writes seed inputs there instead: one options file per option
// and edge value ("name value"), for options_fuzz to start from.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "zarn.h"

namespace {

std::vector<std::string> enumeration_words() {
  std::vector<std::string> words;
#define W(type, word) words.push_back(#word);
#include "solver/enumerations.def"
  ZARN_CRASH_METHOD_WORDS(W)
  ZARN_RECOVERY_METHOD_WORDS(W)
  ZARN_SEARCH_TYPE_WORDS(W)
  ZARN_MERIT_FUNCTION_WORDS(W)
  ZARN_SCALE_METHOD_WORDS(W)
  ZARN_LEMKE_START_WORDS(W)
  ZARN_PIVOT_TYPE_WORDS(W)
#undef W
  return words;
}

std::vector<std::string> edge_values(int type) {
  switch (type) {
    case OPTION_BOOLEAN: return {"yes", "no", "2"};
    case OPTION_INTEGER: return {"0", "-1", "1", "2147483647", "-2147483648"};
    case OPTION_DOUBLE: return {"0", "-1", "nan", "inf", "-inf", "1e300", "1e-300"};
    default: {
      std::vector<std::string> v = enumeration_words();
      v.push_back("xyz");
      return v;
    }
  }
}

void seeds(const char *folder, const Option *table, int count, int *serial) {
  for (int i = 0; i < count; ++i)
    for (const std::string &value : edge_values(table[i].type)) {
      const std::string path = std::string(folder) + "/seed-" + std::to_string((*serial)++);
      if (FILE *f = std::fopen(path.c_str(), "w")) {
        std::fprintf(f, "%s %s\n", table[i].name, value.c_str());
        std::fclose(f);
      }
    }
}

void names(const Option *table, int count) {
  for (int i = 0; i < count; ++i) std::printf("\"%s\"\n", table[i].name);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) {
    int serial = 0;
    seeds(argv[1], common_options, COMMON_OPTION_COUNT, &serial);
    seeds(argv[1], zarn_options, ZARN_OPTION_COUNT, &serial);
    seeds(argv[1], lemke_options, LEMKE_OPTION_COUNT, &serial);
    return 0;
  }
  names(common_options, COMMON_OPTION_COUNT);
  names(zarn_options, ZARN_OPTION_COUNT);
  names(lemke_options, LEMKE_OPTION_COUNT);
  for (const std::string &w : enumeration_words()) std::printf("\"%s\"\n", w.c_str());
  for (const char *t : {"yes", "no", "nan", "inf", "-inf", "1e300", "2147483647", "-2147483648",
                        "2147483648", "1e-300", "0x1p-1074", " ", "\\x0a", "*"})
    std::printf("\"%s\"\n", t);
  return 0;
}
