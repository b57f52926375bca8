// The pivotal method's option group: the table lemke_options, its pivot-type
// enumeration, the defaults and the hook for changes of common options.
#include <cfloat>
#include <cmath>

#include "runtime/check.hpp"
#include "runtime/options_impl.hpp"
#include "solver/options.hpp"

// The option table and the defaults function expand the same list file, so a row's index, name,
// type and default cannot drift apart. The group object registers that table together with its
// default, print, parse and change hooks. Besides user settings, the table holds working rows that
// the expand and adaptive pivot rules advance on every pivot. The two reset functions rebuild
// those rows, both when defaults are set and before a solve that uses the rule.
#define ZARN_TYPE_Boolean OPTION_BOOLEAN
#define ZARN_TYPE_Integer OPTION_INTEGER
#define ZARN_TYPE_Double OPTION_DOUBLE
#define ZARN_TYPE_PivotType zarn::kTypePivotType

static_assert(zarn::kCommon_output == 32 && zarn::kCommon_cumulative_iteration_limit == 6,
              "positions the hook is called with");

extern "C" {
// Values start at zero and the list's defaults are ignored here; they arrive only when
// Lemke_DefaultOptions runs.
Option lemke_options[LEMKE_OPTION_COUNT] = {
#define ZARN_OPTION(name, type, shown, dflt) {#name, shown, ZARN_TYPE_##type, 0.0, 0, 0},
#include "solver/lemke_options.def"
#undef ZARN_OPTION
};
}

namespace zarn {
namespace {

#define ZARN_WORD_TEXT(Type, word) #word,
const char kPivotTypeWords[][32] = {ZARN_PIVOT_TYPE_WORDS(ZARN_WORD_TEXT)};
#undef ZARN_WORD_TEXT
const WordList kPivotTypeList = {kPivotTypeWords, kPivotTypeCount};

void (*lemke_printers[4])(int, int) = {nullptr, nullptr, nullptr, Lemke_PrintPivotType};
int (*lemke_parsers[4])(const char *, int *) = {nullptr, nullptr, nullptr, Lemke_ParsePivotType};

OptionGroup lemke_group = {LEMKE_OPTION_COUNT, 4, lemke_options, Lemke_DefaultOptions,
                           nullptr, lemke_printers, lemke_parsers, nullptr,
                           Lemke_CommonOptionChanged};

// An iteration count that divides a schedule: below 1 it is taken as 1.
double schedule_length(LemkeOption o) {
  // Keeps the slope divisions below finite: a count of 0 or -5 gives 1.0, so the whole span is
  // covered in one pivot.
  const int v = lemke_options[o].ivalue;
  return v < 1 ? 1.0 : static_cast<double>(v);
}

}  // namespace
// The working rows of the expand and adaptive rules, which every call of
// the pivotal method starts afresh from the rules' settings.
void lemke_reset_expand() {
  Option *o = lemke_options;
  const double delta = o[kLemke_expand_delta].value;
  o[kLemke_expand_delta_start].value = o[kLemke_expand_delta_current].value = 0.5 * delta;
  o[kLemke_expand_delta_end].value = 0.99 * delta;
  o[kLemke_expand_iteration].ivalue = 0;
  // Growth of the relaxation per pivot. With delta 1e-6 and 1000 iterations it runs from 5e-7 to
  // 9.9e-7 in steps of 4.9e-10; the same tau sets the rule's minimum step.
  o[kLemke_expand_tau].value =
      (o[kLemke_expand_delta_end].value - o[kLemke_expand_delta_start].value) /
      schedule_length(kLemke_expand_maximum_iterations);
}

void lemke_reset_adaptive() {
  Option *o = lemke_options;
  o[kLemke_adaptive_delta_current].value = o[kLemke_adaptive_delta_high].value;
  o[kLemke_adaptive_iteration].ivalue = 0;
  // The adaptive schedule has two straight pieces meeting at delta_break; the pivot rule switches
  // to the second slope once adaptive_iteration reaches adaptive_iterations_high.
  o[kLemke_adaptive_tau_high].value =
      (o[kLemke_adaptive_delta_break].value - o[kLemke_adaptive_delta_high].value) /
      schedule_length(kLemke_adaptive_iterations_high);
  o[kLemke_adaptive_tau_low].value =
      (o[kLemke_adaptive_delta_low].value - o[kLemke_adaptive_delta_break].value) /
      schedule_length(kLemke_adaptive_iterations_low);
}

}  // namespace zarn

extern "C" {

void Lemke_AddOptions(Options *opts) { Options_Add(opts, &zarn::lemke_group); }

void Lemke_DefaultOptions(void) {
  using namespace zarn;
  const double E = DBL_EPSILON;
  int i = 0;
#define ZARN_OPTION(name, type, shown, dflt) set_default(lemke_options[i++], ZARN_TYPE_##type, (dflt));
#include "solver/lemke_options.def"
#undef ZARN_OPTION
  // Must follow the loop: the resets read the deltas and iteration counts just set and overwrite
  // the working rows.
  lemke_reset_expand();
  lemke_reset_adaptive();
}

int Lemke_ParsePivotType(const char *text, int *value) {
  return zarn::parse_word(zarn::kPivotTypeList, text, value);
}

void Lemke_PrintPivotType(int mode, int index) {
  const zarn::Site site{"Lemke", "PrintPivotType"};
  ZARN_CHECK(index >= 0 && index < LEMKE_OPTION_COUNT, "invalid argument");
  zarn::print_word(zarn::kPivotTypeList, lemke_options[index], mode);
}

void Lemke_CommonOptionChanged(int common_index) {
  using namespace zarn;
  if (common_index == kCommon_output) {
    // One-way: turning output back on does not restore this option.
    if (!common_bool(kCommon_output)) lemke_options[kLemke_output_linear_model].bvalue = 0;
  } else if (common_index == kCommon_cumulative_iteration_limit) {
    int &limit = lemke_options[kLemke_lemke_maximum_iteration_limit].ivalue;
    const int cumulative = common_int(kCommon_cumulative_iteration_limit);
    // The limit is only ever lowered: a cumulative limit of 500 cuts 1000 to 500, and raising it
    // later to 2000 leaves 500.
    if (cumulative < limit) limit = cumulative;
  }
}

}  // extern "C"
