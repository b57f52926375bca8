// The solver's option group: the table zarn_options, its six enumerations
// with their parsers and printers, the defaults and the registration.
#include <cmath>
#include <cstring>

#include "runtime/check.hpp"
#include "runtime/options_impl.hpp"
#include "solver/options.hpp"
#include "zarn/Output.h"

// Builds the solver's option table and the callbacks that parse, print and reset its entries. The
// list in zarn_options.def is expanded twice, once to lay out the table and once to fill in the
// defaults, so both passes meet the options in the same order. For an enumerated option, parsing
// turns a word into its position in a word list, and printing turns the stored position back into
// the word. Zarn_AddOptions registers the group; the real defaults appear only once
// Zarn_DefaultOptions has run.
#define ZARN_TYPE_Boolean OPTION_BOOLEAN
#define ZARN_TYPE_Integer OPTION_INTEGER
#define ZARN_TYPE_Double OPTION_DOUBLE
#define ZARN_TYPE_CrashMethod zarn::kTypeCrashMethod
#define ZARN_TYPE_RecoveryMethod zarn::kTypeRecoveryMethod
#define ZARN_TYPE_SearchType zarn::kTypeSearchType
#define ZARN_TYPE_MeritFunction zarn::kTypeMeritFunction
#define ZARN_TYPE_ScaleMethod zarn::kTypeScaleMethod
#define ZARN_TYPE_LemkeStart zarn::kTypeLemkeStart

extern "C" {
// Every value starts at zero here, and the dflt column is ignored. The array length is fixed, so
// surplus list entries fail to compile, while missing ones would leave blank slots at the end.
Option zarn_options[ZARN_OPTION_COUNT] = {
#define ZARN_OPTION(name, type, shown, dflt) {#name, shown, ZARN_TYPE_##type, 0.0, 0, 0},
#include "solver/zarn_options.def"
#undef ZARN_OPTION
};
}

namespace zarn {

// Compares only the first three characters, case-sensitively, and takes the first match, so words
// within a list must differ by their third character. Text such as "linear" is accepted for a word
// "line". A miss stores list.count, one past the last valid position, and returns 0.
int parse_word(const WordList &list, const char *text, int *value) {
  for (int i = 0; i < list.count; ++i)
    if (std::strncmp(text, list.words[i], 3) == 0) {
      *value = i;
      return 1;
    }
  *value = list.count;
  return 0;
}

// A value outside the list prints as a plain number, which includes the list.count that parse_word
// stores on a miss.
void print_word(const WordList &list, const Option &option, int mode) {
  const int v = option.ivalue;
  if (v >= 0 && v < list.count) Output_Printf(mode, "%s %s\n", option.name, list.words[v]);
  else Output_Printf(mode, "%s %d\n", option.name, v);
}

namespace {

#define ZARN_WORD_TEXT(Type, word) #word,
// Each word sits in a 32-byte row, so one longer than 31 characters does not compile.
const char kCrashMethodWords[][32] = {ZARN_CRASH_METHOD_WORDS(ZARN_WORD_TEXT)};
const char kRecoveryMethodWords[][32] = {ZARN_RECOVERY_METHOD_WORDS(ZARN_WORD_TEXT)};
const char kSearchTypeWords[][32] = {ZARN_SEARCH_TYPE_WORDS(ZARN_WORD_TEXT)};
const char kMeritFunctionWords[][32] = {ZARN_MERIT_FUNCTION_WORDS(ZARN_WORD_TEXT)};
const char kScaleMethodWords[][32] = {ZARN_SCALE_METHOD_WORDS(ZARN_WORD_TEXT)};
const char kLemkeStartWords[][32] = {ZARN_LEMKE_START_WORDS(ZARN_WORD_TEXT)};
#undef ZARN_WORD_TEXT

const WordList kCrashMethodList = {kCrashMethodWords, kCrashMethodCount};
const WordList kRecoveryMethodList = {kRecoveryMethodWords, kRecoveryMethodCount};
const WordList kSearchTypeList = {kSearchTypeWords, kSearchTypeCount};
const WordList kMeritFunctionList = {kMeritFunctionWords, kMeritFunctionCount};
const WordList kScaleMethodList = {kScaleMethodWords, kScaleMethodCount};
const WordList kLemkeStartList = {kLemkeStartWords, kLemkeStartCount};

const Option &option_at(int index) {
  const Site site{"Zarn", "PrintOption"};
  ZARN_CHECK(index >= 0 && index < ZARN_OPTION_COUNT, "invalid argument");
  return zarn_options[index];
}

// Both callback tables are indexed by option type, so their entries must follow the order of the
// type numbers. The null entries stand for the types without a word list.
void (*zarn_printers[kZarnOptionTypes])(int, int) = {
    nullptr, nullptr, nullptr, Zarn_PrintCrashMethod, Zarn_PrintRecoveryMethod,
    Zarn_PrintSearchType, Zarn_PrintMeritFunction, Zarn_PrintScaleMethod, Zarn_PrintLemkeStart};
int (*zarn_parsers[kZarnOptionTypes])(const char *, int *) = {
    nullptr, nullptr, nullptr, Zarn_ParseCrashMethod, Zarn_ParseRecoveryMethod,
    Zarn_ParseSearchType, Zarn_ParseMeritFunction, Zarn_ParseScaleMethod, Zarn_ParseLemkeStart};

OptionGroup zarn_group = {ZARN_OPTION_COUNT, kZarnOptionTypes, zarn_options,
                          Zarn_DefaultOptions, nullptr, zarn_printers, zarn_parsers,
                          nullptr, nullptr};

}  // namespace
}  // namespace zarn

extern "C" {

void Zarn_AddOptions(Options *opts) {
  Options_Add(opts, &zarn::zarn_group);
  Lemke_AddOptions(opts);
}

void Zarn_DefaultOptions(void) {
  using namespace zarn;
  int i = 0;
// i advances once per list entry, which pairs each default with the slot built from that same
// entry.
#define ZARN_OPTION(name, type, shown, dflt) set_default(zarn_options[i++], ZARN_TYPE_##type, (dflt));
#include "solver/zarn_options.def"
#undef ZARN_OPTION
  // This entry lives in the common table, so resetting this group also overwrites a value outside
  // it.
  common_options[kCommon_decomposition_size_limit].value = 10000;
}

int Zarn_ParseCrashMethod(const char *t, int *v) { return zarn::parse_word(zarn::kCrashMethodList, t, v); }
int Zarn_ParseRecoveryMethod(const char *t, int *v) { return zarn::parse_word(zarn::kRecoveryMethodList, t, v); }
int Zarn_ParseSearchType(const char *t, int *v) { return zarn::parse_word(zarn::kSearchTypeList, t, v); }
int Zarn_ParseMeritFunction(const char *t, int *v) { return zarn::parse_word(zarn::kMeritFunctionList, t, v); }
int Zarn_ParseScaleMethod(const char *t, int *v) { return zarn::parse_word(zarn::kScaleMethodList, t, v); }
int Zarn_ParseLemkeStart(const char *t, int *v) { return zarn::parse_word(zarn::kLemkeStartList, t, v); }

void Zarn_PrintCrashMethod(int m, int i) { zarn::print_word(zarn::kCrashMethodList, zarn::option_at(i), m); }
void Zarn_PrintRecoveryMethod(int m, int i) { zarn::print_word(zarn::kRecoveryMethodList, zarn::option_at(i), m); }
void Zarn_PrintSearchType(int m, int i) { zarn::print_word(zarn::kSearchTypeList, zarn::option_at(i), m); }
void Zarn_PrintMeritFunction(int m, int i) { zarn::print_word(zarn::kMeritFunctionList, zarn::option_at(i), m); }
void Zarn_PrintScaleMethod(int m, int i) { zarn::print_word(zarn::kScaleMethodList, zarn::option_at(i), m); }
void Zarn_PrintLemkeStart(int m, int i) { zarn::print_word(zarn::kLemkeStartList, zarn::option_at(i), m); }

}  // extern "C"
