// Options: the registry of option groups, the common table, lookups by
// abbreviated name, the setters and getters, and the display. Values live in
// static tables read by position; the handle only lists the groups.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "runtime/options.hpp"
#include "runtime/options_impl.hpp"
#include "zarn/Output.h"

namespace {

constexpr int kAll = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;

// The rows of the .def list paste their type column unqualified, so these short names carry the
// same values as the public OPTION_ codes and can be stored in Option.type as they are.
enum RowType { Boolean = OPTION_BOOLEAN, Integer = OPTION_INTEGER, Double = OPTION_DOUBLE };

}  // namespace

extern "C" {
// The list is included once here and once in write_common_defaults, so row i is the same option in
// both. The kCommon_ constants index this table too and must keep that order. The values stay zero
// until Options_Default runs; the table is static, so all Options handles share one set of common
// values.
Option common_options[COMMON_OPTION_COUNT] = {
#define ZARN_OPTION(name, type, shown, dflt) {#name, shown, type, 0.0, 0, 0},
#include "runtime/common_options.def"
#undef ZARN_OPTION
};
}

namespace zarn {

namespace {

// Walks the rows by position: i advances once per row of the list. Values are written straight
// into the table, so neither side effects nor group hooks run.
void write_common_defaults() {
  // In scope for the default expressions that the macro pastes in below.
  const double EPS = DBL_EPSILON;
  int i = 0;
#define ZARN_OPTION(name, type, shown, dflt) set_default(common_options[i++], type, (dflt));
#include "runtime/common_options.def"
#undef ZARN_OPTION
  // The drop tolerance starts where the small tolerance was just put.
  common_options[kCommon_ilu_drop_tolerance].value =
      common_options[kCommon_factorization_small_tolerance].value;
}

// What switching output off clears. The list leaves out output_model_statistics, so that flag
// keeps its value while the individual statistics flags go to 0.
const CommonOption kOutputNo[] = {
    kCommon_output_errors,
    kCommon_output_warnings,
    kCommon_output_major_iterations,
    kCommon_output_minor_iterations,
    kCommon_output_crash_iterations,
    kCommon_output_nms_iterations,
    kCommon_output_factorization_updates,
    kCommon_output_factorization_singularities,
    kCommon_output_initial_point,
    kCommon_output_initial_statistics,
    kCommon_output_initial_point_statistics,
    kCommon_output_initial_scaling_statistics,
    kCommon_output_final_point,
    kCommon_output_final_statistics,
    kCommon_output_final_point_statistics,
    kCommon_output_final_scaling_statistics,
    kCommon_output_final_degeneracy_statistics,
    kCommon_output_final_summary,
    kCommon_output_restart_log,
    kCommon_output_preprocess,
    kCommon_output_options,
    kCommon_output_hidden_options,
};

const CommonOption kModelStatistics[] = {
    kCommon_output_initial_statistics,       kCommon_output_initial_point_statistics,
    kCommon_output_initial_scaling_statistics, kCommon_output_final_statistics,
    kCommon_output_final_point_statistics,   kCommon_output_final_scaling_statistics,
    kCommon_output_final_degeneracy_statistics,
};

}  // namespace

// A default travels as a double whatever its type, and only the field that the type reads is
// written. The casts drop any fraction, so an integer default must be a whole number within the
// int range.
void set_default(Option &o, int type, double v) {
  switch (type) {
    case OPTION_BOOLEAN: o.bvalue = static_cast<int>(v); break;
    case OPTION_DOUBLE: o.value = v; break;
    default: o.ivalue = static_cast<int>(v); break;  // integers and enumeration indices
  }
}

// Applies what setting common option index implies for other common options, after its own value
// is stored. The implied values are written directly, so they trigger no further side effects.
void common_side_effects(int index, int setter_type, bool from_line) {
  // A setter of another type has written a field this option does not read, so nothing follows:
  // Options_SetInt on output, for example, clears no flags.
  if (setter_type != common_options[index].type) return;
  switch (index) {
    case kCommon_output:
      if (!common_options[index].bvalue)
        for (CommonOption o : kOutputNo) {
          // Through Options_SetBoolean the restart log and presolve output stay.
          if (!from_line && (o == kCommon_output_restart_log || o == kCommon_output_preprocess))
            continue;
          // This works one way only: setting output back to true restores none of the flags
          // cleared here.
          common_options[o].bvalue = 0;
        }
      break;
    case kCommon_output_model_statistics: {
      const int on = common_options[index].bvalue ? 1 : 0;
      for (CommonOption o : kModelStatistics) common_options[o].bvalue = on;
      // Turning model statistics on also turns the singularity messages on; turning it off leaves
      // them as they are.
      if (on) common_options[kCommon_output_factorization_singularities].bvalue = 1;
      break;
    }
    case kCommon_cumulative_iteration_limit: {
      const int v = common_options[index].ivalue;
      if (v != 0) {
        int &minor = common_options[kCommon_minor_iteration_limit].ivalue;
        // The minor limit is only ever lowered: a cumulative limit of 500 cuts a minor limit of
        // 1000 to 500 but leaves one of 200 alone.
        if (v < minor) minor = v;
      } else {
        // A cumulative limit of 0 allows no iterations at all, so the major, minor and both crash
        // limits go to 0. A later nonzero limit does not bring them back.
        common_options[kCommon_major_iteration_limit].ivalue = 0;
        common_options[kCommon_minor_iteration_limit].ivalue = 0;
        common_options[kCommon_crash_iteration_limit].ivalue = 0;
        common_options[kCommon_crash_minor_iteration_limit].ivalue = 0;
      }
      break;
    }
    default: break;
  }
}

// Only the option that was set is announced. A hook that depends on options changed by side
// effects has to read them from the common table itself.
void notify_common_changed(const Options *opts, int index) {
  for (int g = 0; g < opts->count; ++g)
    if (opts->groups[g]->common_changed != nullptr) opts->groups[g]->common_changed(index);
}

// Group numbers are shifted by one: 0 is the common table and g is groups[g - 1]. The result
// points at the live rows, so a write through it changes the option. The null group of the common
// table tells Options_Display that it has no printers.
Table table_of(const Options *opts, int group) {
  if (group == 0) return {common_options, COMMON_OPTION_COUNT, nullptr};
  OptionGroup *g = opts->groups[group - 1];
  return {g->options, g->count, g};
}

// The first match wins, common table first and then the groups in the order they were added, so an
// abbreviation that fits several options picks the earliest. group and index are left unwritten
// when nothing matches.
bool find_by_match(const Options *opts, const char *text, int *group, int *index) {
  for (int g = 0; g <= opts->count; ++g) {
    const Table t = table_of(opts, g);
    for (int i = 0; i < t.count; ++i)
      if (Options_Match(t.options[i].name, text)) {
        *group = g;
        *index = i;
        return true;
      }
  }
  return false;
}

// Strips leading blanks, lowers the case and stops at a newline; returns the length. buf needs
// kLineSize characters. Lowering matters because Options_Match compares case exactly.
int prepare_line(char *buf, const char *text) {
  // The bound counts the raw text, leading blanks included, as if it had
  // been copied into the buffer first.
  int i = 0;
  while (i < kLineSize - 1 && text[i] != '\0' && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  int n = 0;
  for (; i < kLineSize - 1 && text[i] != '\0' && text[i] != '\n'; ++i)
    buf[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  buf[n] = '\0';
  return n;
}

// Compares word by word, with words split at underscores and text ending at its first blank. Each
// word of text must begin with the first three letters of the name's word, or all of it when
// shorter, and the word counts must agree. So "maj_iter_lim" matches major_iteration_limit, while
// "ma_iter_lim" and "major_iteration" do not.
int Options_Match(const char *name, const char *text) {
  const char *end = text;
  while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
  const char *t = text, *w = name;
  for (;;) {
    const char *t_end = t;
    while (t_end < end && *t_end != '_') ++t_end;
    const char *w_end = w;
    while (*w_end != '\0' && *w_end != '_') ++w_end;
    const long need = (w_end - w) < 3 ? (w_end - w) : 3;
    // Letters after the compared ones are ignored, so "majxx" passes for major. The length test
    // comes first and keeps the comparison inside the current word of text.
    if (t_end - t < need || std::strncmp(t, w, static_cast<size_t>(need)) != 0) return 0;
    const bool t_last = (t_end == end), w_last = (*w_end == '\0');
    // When either side runs out of words, it is a match only if both do.
    if (t_last || w_last) return (t_last && w_last) ? 1 : 0;
    t = t_end + 1;
    w = w_end + 1;
  }
}

}  // namespace zarn



namespace {

// An empty name or one starting with '*' is refused without a search. A failure is printed here,
// so callers just return and leave the options unchanged.
bool find_option(const Options *opts, const char *name, int *group, int *index) {
  char buf[zarn::kLineSize];
  zarn::prepare_line(buf, name);
  if (buf[0] != '\0' && buf[0] != '*' && zarn::find_by_match(opts, buf, group, index))
    return true;
  Output_Printf(kAll, "Options: Find: invalid options: %s\n", buf);
  return false;
}

Option &option_at(const Options *opts, int group, int index) {
  return zarn::table_of(opts, group).options[index];
}

// The setters' shared tail: group hook, or common side effects and hooks.
void after_set(const Options *opts, int group, int index, int setter_type) {
  // A group's option concerns that group alone. For a common option the side effects come before
  // the hooks, so the hooks see the final values.
  if (group > 0) {
    OptionGroup *g = opts->groups[group - 1];
    if (g->option_set != nullptr) g->option_set(index);
    return;
  }
  zarn::common_side_effects(index, setter_type, false);
  zarn::notify_common_changed(opts, index);
}

// Types from 3 up are enumerations that each group numbers itself; want 3 stands for all of them,
// so an option of type 5 passes.
bool is_type(const Option &o, int want) {
  return want >= 3 ? o.type >= 3 : o.type == want;
}

}  // namespace

extern "C" {

// The list starts empty and no option value is set: Options_Default has to run before the values
// mean anything.
Options *Options_Create(void) {
  auto *opts = zarn::allocate<Options>(1);
  opts->capacity = 10;
  opts->count = 0;
  opts->groups = zarn::allocate<OptionGroup *>(10);
  return opts;
}

void Options_Destroy(Options *opts) {
  const zarn::Site site{"Options", "Destroy"};
  ZARN_CHECK(opts != nullptr, "null argument");
  // The destroy hook is optional. The OptionGroup records themselves are not freed here, only the
  // list that points to them.
  for (int g = 0; g < opts->count; ++g)
    if (opts->groups[g]->destroy != nullptr) opts->groups[g]->destroy();
  Memory_Free(opts->groups);
  Memory_Free(opts);
}

// The pointer is kept, not a copy, so the group must outlive its use through opts. Its defaults
// are not applied here; that waits for Options_Default.
void Options_Add(Options *opts, OptionGroup *group) {
  const zarn::Site site{"Options", "Add"};
  ZARN_FATAL_CHECK(opts != nullptr && group != nullptr, "null argument");
  // Options_Default calls this hook without a test, unlike option_set, common_changed and destroy,
  // which may be null.
  ZARN_FATAL_CHECK(group->defaults != nullptr, "null element");
  // Lookups walk the table by count and read names as strings: a table
  // that cannot be walked, or a name without its NUL in the 128-byte field,
  // would be read past its end.
  ZARN_FATAL_CHECK(group->count >= 0, "invalid argument");
  ZARN_FATAL_CHECK(group->count == 0 || group->options != nullptr, "null element");
  for (int i = 0; i < group->count; ++i)
    ZARN_FATAL_CHECK(std::memchr(group->options[i].name, '\0', sizeof group->options[i].name),
                     "invalid argument");
  // Room grows by ten: the eleventh group moves the list from 10 to 20 places.
  if (opts->count == opts->capacity) {
    auto **grown = zarn::allocate<OptionGroup *>(static_cast<size_t>(opts->capacity) + 10);
    for (int g = 0; g < opts->count; ++g) grown[g] = opts->groups[g];
    Memory_Free(opts->groups);
    opts->groups = grown;
    opts->capacity += 10;
  }
  opts->groups[opts->count++] = group;
}

void Options_Default(Options *opts) {
  const zarn::Site site{"Options", "Default"};
  ZARN_FATAL_CHECK(opts != nullptr, "null argument");
  zarn::write_common_defaults();
  // Group defaults run after the common ones, so they can read the fresh common values.
  for (int g = 0; g < opts->count; ++g) opts->groups[g]->defaults();
}

void Options_Display(Options *opts) {
  const zarn::Site site{"Options", "Display"};
  ZARN_CHECK(opts != nullptr, "null argument");
  const int mode = zarn::common_bool(zarn::kCommon_output_options) ? OUTPUT_LOG | OUTPUT_STATUS
                                                                   : OUTPUT_STATUS;
  for (int g = 0; g <= opts->count; ++g) {
    const zarn::Table t = zarn::table_of(opts, g);
    for (int i = 0; i < t.count; ++i) {
      const Option &o = t.options[i];
      // Options not marked as shown appear only when output_hidden_options is on.
      if (o.show != 1 && !zarn::common_bool(zarn::kCommon_output_hidden_options)) continue;
      switch (o.type) {
        case OPTION_BOOLEAN: Output_Printf(mode, "%s %s\n", o.name, o.bvalue == 1 ? "yes" : "no"); break;
        case OPTION_INTEGER: Output_Printf(mode, "%s %d\n", o.name, o.ivalue); break;
        case OPTION_DOUBLE: Output_Printf(mode, "%s %g\n", o.name, o.value); break;
        default:
          // printers is indexed by the type itself, so ntypes counts from 0 and includes the three
          // built-in types. An enumeration type in the common table fails here, as it has no
          // group.
          ZARN_CHECK(t.group != nullptr && o.type >= 3 && o.type < t.group->ntypes &&
                         t.group->printers != nullptr && t.group->printers[o.type] != nullptr,
                     "invalid type");
          // The printer gets the row index, not the value, and looks the value up in its group's
          // own table.
          t.group->printers[o.type](mode, i);
          break;
      }
    }
  }
}

void Options_SetBoolean(Options *opts, const char *name, int value) {
  const zarn::Site site{"Options", "SetBoolean"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return;
  Option &o = option_at(opts, g, i);
  // A type mismatch is reported but does not stop the call: bvalue is still stored, and passing
  // the setter's type to after_set holds back common side effects. The other setters do the same
  // with their own fields.
  if (!is_type(o, OPTION_BOOLEAN)) Output_Printf(kAll, "Options: SetBoolean: invalid type.\n");
  o.bvalue = value;
  after_set(opts, g, i, OPTION_BOOLEAN);
}

void Options_SetInt(Options *opts, const char *name, int value) {
  const zarn::Site site{"Options", "SetInt"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return;
  Option &o = option_at(opts, g, i);
  if (!is_type(o, OPTION_INTEGER)) Output_Printf(kAll, "Options: SetInt: invalid type.\n");
  o.ivalue = value;
  after_set(opts, g, i, OPTION_INTEGER);
}

void Options_SetDouble(Options *opts, const char *name, double value) {
  const zarn::Site site{"Options", "SetDouble"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return;
  Option &o = option_at(opts, g, i);
  if (!is_type(o, OPTION_DOUBLE)) Output_Printf(kAll, "Options: SetDouble: invalid type.\n");
  o.value = value;
  after_set(opts, g, i, OPTION_DOUBLE);
}

// Sets an enumeration option by its index, which shares the ivalue field with integers. The index
// is not checked against a range here.
void Options_SetOther(Options *opts, const char *name, int value) {
  const zarn::Site site{"Options", "SetOther"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return;
  Option &o = option_at(opts, g, i);
  if (!is_type(o, 3)) Output_Printf(kAll, "Options: SetOther: invalid type.\n");
  o.ivalue = value;
  after_set(opts, g, i, 3);
}

int Options_GetBoolean(Options *opts, const char *name) {
  const zarn::Site site{"Options", "GetBoolean"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  // An unknown name gives 0, the same as an option that is off; only the printed message tells
  // them apart.
  if (!find_option(opts, name, &g, &i)) return 0;
  const Option &o = option_at(opts, g, i);
  if (!is_type(o, OPTION_BOOLEAN)) Output_Printf(kAll, "Options: GetBoolean: invalid type.\n");
  return o.bvalue;
}

int Options_GetInt(Options *opts, const char *name) {
  const zarn::Site site{"Options", "GetInt"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return 0;
  const Option &o = option_at(opts, g, i);
  // The result is ivalue even after this message, so an enumeration option read here still gives
  // its index.
  if (!is_type(o, OPTION_INTEGER)) Output_Printf(kAll, "Options: GetInt: invalid type.\n");
  return o.ivalue;
}

double Options_GetDouble(Options *opts, const char *name) {
  const zarn::Site site{"Options", "GetDouble"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return 0.0;
  const Option &o = option_at(opts, g, i);
  if (!is_type(o, OPTION_DOUBLE)) Output_Printf(kAll, "Options: GetDouble: invalid type.\n");
  return o.value;
}

int Options_GetOther(Options *opts, const char *name) {
  const zarn::Site site{"Options", "GetOther"};
  ZARN_CHECK(opts != nullptr && name != nullptr, "null argument");
  int g, i;
  if (!find_option(opts, name, &g, &i)) return 0;
  const Option &o = option_at(opts, g, i);
  if (!is_type(o, 3)) Output_Printf(kAll, "Options: GetOther: invalid type.\n");
  return o.ivalue;
}

}  // extern "C"
