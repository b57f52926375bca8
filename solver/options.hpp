// Positions of the solver's and the pivotal method's options, and the
// constants of their enumerated types, all generated from the tables.
#pragma once

#include "runtime/options.hpp"
#include "solver/enumerations.def"
#include "zarn/Lemke.h"
#include "zarn/Zarn.h"

namespace zarn {

#define ZARN_ENUM_CONSTANT(Type, word) k##Type##_##word,
enum CrashMethod : int { ZARN_CRASH_METHOD_WORDS(ZARN_ENUM_CONSTANT) kCrashMethodCount };
enum RecoveryMethod : int { ZARN_RECOVERY_METHOD_WORDS(ZARN_ENUM_CONSTANT) kRecoveryMethodCount };
enum SearchType : int { ZARN_SEARCH_TYPE_WORDS(ZARN_ENUM_CONSTANT) kSearchTypeCount };
enum MeritFunction : int { ZARN_MERIT_FUNCTION_WORDS(ZARN_ENUM_CONSTANT) kMeritFunctionCount };
enum ScaleMethod : int { ZARN_SCALE_METHOD_WORDS(ZARN_ENUM_CONSTANT) kScaleMethodCount };
enum LemkeStart : int { ZARN_LEMKE_START_WORDS(ZARN_ENUM_CONSTANT) kLemkeStartCount };
enum PivotType : int { ZARN_PIVOT_TYPE_WORDS(ZARN_ENUM_CONSTANT) kPivotTypeCount };
#undef ZARN_ENUM_CONSTANT

// Option type numbers of the solver's group (3 and up are its enumerations)
// and of the pivotal method's group.
enum ZarnOptionType : int {
  kTypeCrashMethod = 3,
  kTypeRecoveryMethod,
  kTypeSearchType,
  kTypeMeritFunction,
  kTypeScaleMethod,
  kTypeLemkeStart,
  kZarnOptionTypes
};
constexpr int kTypePivotType = 3;

enum ZarnOption : int {
#define ZARN_OPTION(name, type, shown, dflt) kZarn_##name,
#include "solver/zarn_options.def"
#undef ZARN_OPTION
  kZarnOptionCount
};
static_assert(kZarnOptionCount == ZARN_OPTION_COUNT, "the solver's table has 65 rows");

enum LemkeOption : int {
#define ZARN_OPTION(name, type, shown, dflt) kLemke_##name,
#include "solver/lemke_options.def"
#undef ZARN_OPTION
  kLemkeOptionCount
};
static_assert(kLemkeOptionCount == LEMKE_OPTION_COUNT, "the pivotal method's table has 33 rows");

inline int zarn_bool(ZarnOption i) { return zarn_options[i].bvalue; }
inline int zarn_int(ZarnOption i) { return zarn_options[i].ivalue; }
inline double zarn_double(ZarnOption i) { return zarn_options[i].value; }
inline int lemke_bool(LemkeOption i) { return lemke_options[i].bvalue; }
inline int lemke_int(LemkeOption i) { return lemke_options[i].ivalue; }
inline double lemke_double(LemkeOption i) { return lemke_options[i].value; }

// A length of at least 1 for storage that gains at most one entry per major
// iteration after its first: length cut to major_iteration_limit + 1, as
// the entries beyond would never be reached.
inline int iteration_storage_length(int length) {
  const long long usable = static_cast<long long>(common_int(kCommon_major_iteration_limit)) + 1;
  const long long cut = length < usable ? length : usable;
  return cut > 1 ? static_cast<int>(cut) : 1;
}

// The per-call working rows of the expand and adaptive pivot rules.
void lemke_reset_expand();
void lemke_reset_adaptive();

// An enumeration's words, each in a 32-character slot.
struct WordList {
  const char (*words)[32];
  int count;
};

// The first word whose first three characters equal text's first three
// wins; no match (text shorter than three included) leaves count in value.
int parse_word(const WordList &list, const char *text, int *value);
// "%s %s\n" with the option's name and word; a stored index outside the
// list prints as its number instead of reading past the words.
void print_word(const WordList &list, const Option &option, int mode);

}  // namespace zarn
