// Options: the common table, registry, lookups, setters, getters, display,
// option lines and the options file.
#include <cfloat>
#include <cmath>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/options.hpp"
#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// A small group with one enumeration ("colour": red, green, blue).
std::vector<std::string> hook_log;
// The second field is the display flag, so widget_secret stays hidden by default. Type 3 is the
// group's own enumeration and serves as the index into the printers and parsers arrays below.
Option group_table[3] = {
    {"widget_count", 1, OPTION_INTEGER, 0.0, 0, 0},
    {"widget_colour", 1, 3, 0.0, 0, 0},
    {"widget_secret", 0, OPTION_BOOLEAN, 0.0, 0, 0},
};
const char *colours[] = {"red", "green", "blue"};
void group_defaults() {
  group_table[0].ivalue = 3;
  group_table[1].ivalue = 1;
  group_table[2].bvalue = 1;
  hook_log.push_back("defaults");
}
// The range test is needed because Options_SetOther stores any integer, such as 7, without
// checking it against the words; indexing colours with it would read past the array.
void print_colour(int mode, int index) {
  const int v = group_table[index].ivalue;
  Output_Printf(mode, "%s %s\n", group_table[index].name, v >= 0 && v < 3 ? colours[v] : "?");
}
// rfind with position 0 tests whether the text starts with the word, so anything after the word is
// accepted. "blue" gives 2. With no match the function returns 0 and leaves *value untouched,
// which lets the caller keep the old setting.
int parse_colour(const char *text, int *value) {
  for (int i = 0; i < 3; ++i)
    if (std::string(text).rfind(colours[i], 0) == 0) {
      *value = i;
      return 1;
    }
  return 0;
}
// Entries 0 to 2 are null because the built-in types need no group function; type 3 is the first
// that does. Both arrays must have as many entries as the group's type count, 4.
void (*printers[4])(int, int) = {nullptr, nullptr, nullptr, print_colour};
int (*parsers[4])(const char *, int *) = {nullptr, nullptr, nullptr, parse_colour};
// The last two hooks report changes: the first gets the index of a changed option in this group's
// table, the second the index of a changed option in the common table. Both write to hook_log so
// that tests can check which one ran, and in what order.
OptionGroup widget_group = {
    3, 4, group_table, group_defaults, [] { hook_log.push_back("destroy"); }, printers, parsers,
    [](int i) { hook_log.push_back("set " + std::to_string(i)); },
    [](int i) { hook_log.push_back("common " + std::to_string(i)); }};

class OptionsTest : public ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    // The log is a global shared by the tests of this process, so entries left by an earlier one
    // would break the exact comparisons.
    hook_log.clear();
  }
  // Gives direct access to the global table. Writing through it bypasses the setters, and with
  // them their type checks, side effects and group hooks.
  Option &common(zarn::CommonOption i) { return common_options[i]; }
};

TEST(CommonTable, ZeroBeforeDefaultsAndDefaultsAfter) {
  // The process has not run Options_Default yet in this test's fork-free start.
  Options *o = Options_Create();
  // The common table is global, so defaults set through any handle show up in common_options. The
  // checks below compare exactly, which holds the defaults to the same pow expressions.
  Options_Default(o);
  EXPECT_EQ(common_options[zarn::kCommon_infinity].value, 1e20);
  EXPECT_EQ(common_options[zarn::kCommon_factorization_small_tolerance].value,
            std::pow(DBL_EPSILON, 0.9));
  // The exponent needs floating-point operands: 2 / 3 in integers is 0 and would make the expected
  // value 1. The result is about 3.7e-11, against about 8.2e-15 for the 0.9 power.
  EXPECT_EQ(common_options[zarn::kCommon_factorization_pivot_tolerance].value,
            std::pow(DBL_EPSILON, 2.0 / 3.0));
  EXPECT_EQ(common_options[zarn::kCommon_ilu_drop_tolerance].value,
            common_options[zarn::kCommon_factorization_small_tolerance].value);
  EXPECT_EQ(common_options[zarn::kCommon_decomposition_size_limit].value, 12.0);
  // Pins a name to its number. Group hooks receive such numbers, so inserting an entry in the
  // middle of the table would shift what they are told.
  EXPECT_STREQ(common_options[66].name, "check_skew_symmetry");
  EXPECT_EQ(common_options[zarn::kCommon_return_best_point].bvalue, 1);
  EXPECT_EQ(common_options[zarn::kCommon_output_minor_iterations_frequency].ivalue, 500);
  Options_Destroy(o);
}

struct MatchCase { const char *name, *typed; int match; };
// Words are split at underscores and both sides need the same number of them. Three letters a word
// are enough, so "maj_ite_lim" matches while "ma_ite_lim" does not. Letters past the third are not
// held against the typed word, as "majorx" shows. A name word shorter than three letters must be
// typed in full: "ab_cdx" matches "ab_cd", but "a_cd" does not. The typed name ends at a blank.
const MatchCase kMatch[] = {
    {"major_iteration_limit", "maj_ite_lim", 1},
    {"major_iteration_limit", "major_iteration_limit 5", 1},
    {"major_iteration_limit", "majorx_iterations_limits", 1},
    {"major_iteration_limit", "ma_ite_lim", 0},
    {"major_iteration_limit", "maj_ite", 0},
    {"major_iteration_limit", "maj_ite_lim_x", 0},
    {"output", "out", 1},
    {"output_errors", "out", 0},
    {"output_errors", "output_err", 1},
    {"ab_cd", "ab_cdx", 1},
    {"ab_cd", "a_cd", 0},
    {"output", "ou", 0},
};

TEST(OptionsMatch, AbbreviatedNameRule) {
  for (const auto &c : kMatch) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.typed);
    EXPECT_EQ(zarn::Options_Match(c.name, c.typed), c.match);
  }
}

TEST_F(OptionsTest, FindIsCaseBlindSkipsBlanksAndRejectsComments) {
  EXPECT_EQ(Options_GetInt(options(), "  MAJOR_ITERATION_LIMIT"), 500);
  EXPECT_EQ(Options_GetBoolean(options(), "out"), 1);  // the first one-word match is output
  sink.clear();
  // A leading star marks a comment, so the lookup refuses the name even though the rest of it is
  // valid. The getter then returns 0 after a single report on all three channels (mode 7).
  EXPECT_EQ(Options_GetInt(options(), "*major_iteration_limit"), 0);
  EXPECT_EQ(sink.calls().size(), 1u);
  EXPECT_EQ(sink.calls()[0],
            std::make_pair(7, std::string("Options: Find: invalid options: *major_iteration_limit\n")));
  sink.clear();
  // An unknown name is reported and the setter returns; the process goes on.
  Options_SetInt(options(), "no_such_thing", 3);
  EXPECT_EQ(sink.status(), "Options: Find: invalid options: no_such_thing\n");
}

// Each option has separate fields for its double and integer values. SetInt on a double option
// writes 9 to ivalue and leaves value at 1e-6, so the real tolerance does not change. GetInt then
// returns the 9 with a second complaint, and GetDouble on an integer option returns the unused
// 0.0, not 500.
TEST_F(OptionsTest, TypeMismatchIsReportedAndStoredAnyway) {
  Options_SetInt(options(), "convergence_tolerance", 9);
  EXPECT_EQ(sink.log(), "Options: SetInt: invalid type.\n");
  EXPECT_EQ(common(zarn::kCommon_convergence_tolerance).ivalue, 9);
  EXPECT_EQ(common(zarn::kCommon_convergence_tolerance).value, 1e-6);
  sink.clear();
  EXPECT_EQ(Options_GetInt(options(), "convergence_tolerance"), 9);
  EXPECT_EQ(sink.status(), "Options: GetInt: invalid type.\n");
  sink.clear();
  EXPECT_EQ(Options_GetDouble(options(), "major_iteration_limit"), 0.0);
  EXPECT_EQ(sink.listing(), "Options: GetDouble: invalid type.\n");
  sink.clear();
  Options_SetOther(options(), "output", 2);
  EXPECT_EQ(sink.log(), "Options: SetOther: invalid type.\n");
}

TEST_F(OptionsTest, SettersAndGettersRoundTrip) {
  Options_SetDouble(options(), "time_limit", 12.5);
  Options_SetBoolean(options(), "output_warnings", 1);
  Options_SetInt(options(), "restart_limit", 4);
  EXPECT_EQ(Options_GetDouble(options(), "time_limit"), 12.5);
  EXPECT_EQ(Options_GetBoolean(options(), "output_warnings"), 1);
  EXPECT_EQ(Options_GetInt(options(), "restart_limit"), 4);
  // Setters called from code are silent on success, whereas Options_Set echoes the line it
  // accepted.
  EXPECT_TRUE(sink.calls().empty());
}

// Switching output off through the setter clears fewer switches than the line "output no": the
// restart log and the preprocess output stay on here, but the line clears them too. Code that
// changes one path must not assume the other behaves alike.
TEST_F(OptionsTest, OutputNoThroughSetBooleanKeepsRestartLogAndPresolve) {
  Options_SetBoolean(options(), "output", 0);
  EXPECT_EQ(common(zarn::kCommon_output_errors).bvalue, 0);
  EXPECT_EQ(common(zarn::kCommon_output_final_summary).bvalue, 0);
  EXPECT_EQ(common(zarn::kCommon_output_restart_log).bvalue, 1);
  EXPECT_EQ(common(zarn::kCommon_output_preprocess).bvalue, 1);
  EXPECT_EQ(common(zarn::kCommon_output_model_statistics).bvalue, 1);
  EXPECT_EQ(common(zarn::kCommon_output_major_iterations_frequency).ivalue, 1);
}

TEST_F(OptionsTest, GroupsAreSearchedAfterTheCommonTableWithTheirHooks) {
  Options_Add(options(), &widget_group);
  Options_Default(options());
  // Adding the group and setting defaults together run its defaults hook once.
  EXPECT_EQ(hook_log, std::vector<std::string>{"defaults"});
  // The abbreviation rule applies to group names too: "wid_cou" finds widget_count.
  Options_SetInt(options(), "wid_cou", 8);
  EXPECT_EQ(group_table[0].ivalue, 8);
  Options_SetOther(options(), "widget_colour", 7);  // not checked against the words
  EXPECT_EQ(Options_GetOther(options(), "widget_colour"), 7);
  Options_SetDouble(options(), "chen_lambda", 0.5);
  // An option of the group's own reports "set" with its table index, 0 and then 1, while the
  // common option chen_lambda reports "common" with index 11. Reading widget_colour back adds no
  // entry.
  EXPECT_EQ(hook_log, (std::vector<std::string>{"defaults", "set 0", "set 1", "common 11"}));
}

// Options appear in table order, the common table first and then the groups. The patterns
// therefore span neighbouring lines, which also proves that nothing is printed between them.
TEST_F(OptionsTest, DisplayListsShownOptionsAndGroupsWithTheirPrinters) {
  Options_Add(options(), &widget_group);
  Options_Default(options());
  sink.clear();
  Options_Display(options());
  EXPECT_TRUE(sink.log().empty());  // output_options is off: status only
  const std::string &s = sink.status();
  EXPECT_NE(s.find("convergence_tolerance 1e-06\nmajor_iteration_limit 500\n"), std::string::npos);
  EXPECT_NE(s.find("output yes\noutput_errors yes\noutput_warnings no\n"), std::string::npos);
  EXPECT_EQ(s.find("infinity"), std::string::npos);
  EXPECT_NE(s.find("preprocess yes\nwidget_count 3\nwidget_colour green\n"), std::string::npos);
  EXPECT_EQ(s.find("widget_secret"), std::string::npos);

  // These switches are set directly so that no setter message lands in the sink. The first adds
  // the log to the display, the second brings in options whose display flag is 0.
  common(zarn::kCommon_output_options).bvalue = 1;
  common(zarn::kCommon_output_hidden_options).bvalue = 1;
  common(zarn::kCommon_return_best_point).bvalue = 5;  // anything but 1 shows as no
  sink.clear();
  Options_Display(options());
  EXPECT_EQ(sink.log(), sink.status());
  // rfind with position 0 makes this a test for the start of the text: once hidden options are
  // shown, infinity is the first line.
  EXPECT_EQ(sink.log().rfind("infinity 1e+20\n", 0), 0u);
  EXPECT_NE(sink.log().find("return_best_point no\n"), std::string::npos);
  EXPECT_NE(sink.log().find("widget_secret yes\n"), std::string::npos);
}

// Types past the group's ntypes and negative ones name no printer or parser.
const int kOddTypes[] = {9, -1};

// The group declares 4 types, so 9 and -1 would both index outside its printers. The error names
// Display, which shows that Options_Add lets such a type through and the check has to happen at
// the point of use.
TEST_F(OptionsTest, DisplayRejectsATypeOutsideItsGroup) {
  static Option odd[1] = {{"odd_one", 1, 0, 0.0, 0, 0}};
  static OptionGroup odd_group = {1, 4, odd, [] {}, nullptr, printers, parsers, nullptr, nullptr};
  for (int type : kOddTypes) {
    SCOPED_TRACE(type);
    odd[0].type = type;
    EXPECT_ZARN_ERROR(
        {
          Options *o = Options_Create();
          Options_Add(o, &odd_group);
          Options_Display(o);
        },
        "Options", "Display", "invalid type");
  }
}

// The same bad types met by an option line are reported and the process goes on, unlike in
// Options_Display, where they end it.
TEST_F(OptionsTest, LineForATypeOutsideItsGroupIsInvalid) {
  static Option odd[1] = {{"odd_one", 1, 0, 0.0, 0, 0}};
  static OptionGroup odd_group = {1, 4, odd, [] {}, nullptr, printers, parsers, nullptr, nullptr};
  Options_Add(options(), &odd_group);
  for (int type : kOddTypes) {
    SCOPED_TRACE(type);
    // The group points to this table, so a type changed after Options_Add takes effect at the next
    // lookup. That is why the type has to be checked on each use and not once when the group is
    // added.
    odd[0].type = type;
    odd[0].ivalue = 0;
    sink.clear();
    Options_Set(options(), "odd_one red");
    EXPECT_EQ(sink.log(), "Options: Set: option invalid: odd_one red\n");
    EXPECT_EQ(odd[0].ivalue, 0);
  }
}

TEST_F(OptionsTest, EleventhGroupGrowsTheArrayAndKeepsOrder) {
  static Option tables[11][1];
  static OptionGroup groups[11];
  for (int g = 0; g < 11; ++g) {
    // The zero padding keeps the names apart under the abbreviation rule. Named g1_value, the
    // second group would match the typed "g10_val" before the eleventh was reached, because
    // letters beyond a short name word are ignored.
    std::snprintf(tables[g][0].name, sizeof tables[g][0].name, "g%02d_value", g);
    tables[g][0].type = OPTION_INTEGER;
    groups[g] = OptionGroup{1, 3, tables[g], [] {}, nullptr, nullptr, nullptr, nullptr, nullptr};
    Options_Add(options(), &groups[g]);
  }
  // The handle is an OptionsRecord underneath; the cast reaches the capacity and count that the
  // public functions do not report here.
  auto *rec = static_cast<zarn::OptionsRecord *>(options());
  EXPECT_EQ(rec->capacity, 20);
  EXPECT_EQ(rec->count, 11);
  // The record stores the caller's pointers, not copies, and growing must carry them over in
  // order. A group therefore has to stay alive as long as the record uses it, hence the static
  // arrays.
  for (int g = 0; g < 11; ++g) EXPECT_EQ(rec->groups[g], &groups[g]);
  Options_SetInt(options(), "g10_val", 5);
  EXPECT_EQ(tables[10][0].ivalue, 5);
}

// Null arguments to lookups, display, reading and destruction end in an ordinary solver error.
// Options_Default and Options_Add treat the same mistake as fatal, so their cases match the fatal
// banner or exit code instead of using EXPECT_ZARN_ERROR.
TEST_F(OptionsTest, Errors) {
  EXPECT_ZARN_ERROR(Options_Destroy(nullptr), "Options", "Destroy", "null argument");
  EXPECT_ZARN_ERROR(Options_Display(nullptr), "Options", "Display", "null argument");
  EXPECT_ZARN_ERROR(Options_SetBoolean(options(), nullptr, 1), "Options", "SetBoolean", "null argument");
  EXPECT_ZARN_ERROR(Options_SetInt(nullptr, "x", 1), "Options", "SetInt", "null argument");
  EXPECT_ZARN_ERROR(Options_SetDouble(nullptr, "x", 1), "Options", "SetDouble", "null argument");
  EXPECT_ZARN_ERROR(Options_SetOther(nullptr, "x", 1), "Options", "SetOther", "null argument");
  EXPECT_ZARN_ERROR(Options_GetBoolean(nullptr, "x"), "Options", "GetBoolean", "null argument");
  EXPECT_ZARN_ERROR(Options_GetInt(nullptr, "x"), "Options", "GetInt", "null argument");
  EXPECT_ZARN_ERROR(Options_GetDouble(nullptr, "x"), "Options", "GetDouble", "null argument");
  EXPECT_ZARN_ERROR(Options_GetOther(options(), nullptr), "Options", "GetOther", "null argument");
  EXPECT_ZARN_ERROR(Options_Read(options(), nullptr), "Options", "Read", "null argument");
  EXPECT_ZARN_ERROR(Options_Set(nullptr, "x 1"), "Options", "Set", "null argument");
  EXPECT_EXIT(Options_Default(nullptr), ::testing::ExitedWithCode(255),
              "FATAL ERROR \\*\\*\nOptions: Default \\([0-9]+\\): null argument");
  EXPECT_EXIT(Options_Add(options(), nullptr), ::testing::ExitedWithCode(255),
              "Options: Add \\([0-9]+\\): null argument");
  // The defaults hook is the one function a group must supply. The other hooks may be null, as the
  // groups of the neighbouring tests show.
  static OptionGroup no_default = {0, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EXIT(Options_Add(options(), &no_default), ::testing::ExitedWithCode(255),
              "Options: Add \\([0-9]+\\): null element");
}

// A group whose table the lookups could not walk is refused when added.
TEST_F(OptionsTest, GroupWithAnUnreadableTableIsFatal) {
  static Option unterminated[1];
  // Fills the whole name field and leaves no room for a terminator, so a string function walking
  // it would run on into the fields behind it.
  std::memset(unterminated[0].name, 'a', sizeof unterminated[0].name);
  struct Case { const char *name; OptionGroup group; const char *message; };
  const Case cases[] = {
      {"negative count", {-1, 3, group_table, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr},
       "invalid argument"},
      {"no table", {2, 3, nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr},
       "null element"},
      {"name without its NUL", {1, 3, unterminated, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr},
       "invalid argument"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Options_Add takes a pointer to a modifiable group, and the cases are const, so each one is
    // copied first.
    OptionGroup g = c.group;
    EXPECT_EXIT(Options_Add(options(), &g), ::testing::ExitedWithCode(255),
                "FATAL ERROR \\*\\*\nOptions: Add \\([0-9]+\\): " + std::string(c.message));
  }
  // Static because the record of the fixture keeps the pointer after this test body has returned.
  static OptionGroup empty = {0, 3, nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr};
  Options_Add(options(), &empty);  // an empty group needs no table
}

// Option lines and the options file.

struct LineCase {
  const char *line;
  zarn::CommonOption option;
  int type;
  // A double can hold the results of all three types exactly, including INT_MIN and INT_MAX, so
  // one column serves every row.
  double expected;
};
// Numbers are read up to the first character that does not fit: 12.7 gives 12 for an integer
// option and 3.5abc gives 3.5. Booleans take y, n, 1 or 0 in either case. A double that overflows
// is stored as HUGE_VAL, whereas an integer out of range is refused, so the two integer rows sit
// exactly on the limits.
const LineCase kLines[] = {
    {"   Major_Iteration_Limit    250", zarn::kCommon_major_iteration_limit, OPTION_INTEGER, 250},
    {"major_iteration_limit 12.7", zarn::kCommon_major_iteration_limit, OPTION_INTEGER, 12},
    {"time_limit 3.5abc", zarn::kCommon_time_limit, OPTION_DOUBLE, 3.5},
    {"output_warnings Yes please", zarn::kCommon_output_warnings, OPTION_BOOLEAN, 1},
    {"output_warnings y", zarn::kCommon_output_warnings, OPTION_BOOLEAN, 1},
    {"output_errors N", zarn::kCommon_output_errors, OPTION_BOOLEAN, 0},
    {"output_errors 0", zarn::kCommon_output_errors, OPTION_BOOLEAN, 0},
    {"output_warnings 1", zarn::kCommon_output_warnings, OPTION_BOOLEAN, 1},
    {"major_iteration_limit 2147483647", zarn::kCommon_major_iteration_limit, OPTION_INTEGER,
     INT_MAX},
    {"major_iteration_limit -2147483648", zarn::kCommon_major_iteration_limit, OPTION_INTEGER,
     INT_MIN},
    {"time_limit 1e999", zarn::kCommon_time_limit, OPTION_DOUBLE, HUGE_VAL},
};

// Reads the field that belongs to the type; the other fields of the same option would still show
// old values and hide a wrong store.
double stored(zarn::CommonOption i, int type) {
  const Option &o = common_options[i];
  return type == OPTION_BOOLEAN ? o.bvalue : type == OPTION_INTEGER ? o.ivalue : o.value;
}

TEST_F(OptionsTest, OptionLinesParseByTypeAndEcho) {
  for (const auto &c : kLines) {
    SCOPED_TRACE(c.line);
    // Defaults are restored for each row, or output_warnings set to 1 by one row would let the
    // next pass without storing anything.
    Options_Default(options());
    sink.clear();
    Options_Set(options(), c.line);
    EXPECT_EQ(stored(c.option, c.type), c.expected);
    std::string prepared = c.line;
    // Rebuilds the expected echo: leading blanks go and letters become lower case, but blanks
    // inside the line stay, so the first row echoes four blanks before 250.
    prepared = prepared.substr(prepared.find_first_not_of(' '));
    // tolower is undefined for negative values, which a plain char may hold, so the cast to
    // unsigned char comes first.
    for (auto &ch : prepared) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(sink.calls().size(), 1u);
    EXPECT_EQ(sink.log(), " > " + prepared + "\n");
  }
}

// A long line or name is cut to 1023 characters as given, before its
// leading blanks are skipped.
TEST_F(OptionsTest, LongTextIsCutBeforeLeadingBlanksAreSkipped) {
  const std::string blanks(8, ' ');
  // The cut keeps 8 blanks, the 12 characters of "time_limit 5" and 1003 of the following blanks.
  // Skipping the leading 8 leaves 1015 characters to echo, and "tail" is already gone.
  const std::string line = blanks + "time_limit 5" + std::string(1100, ' ') + "tail";
  Options_Set(options(), line.c_str());
  EXPECT_EQ(common(zarn::kCommon_time_limit).value, 5.0);
  EXPECT_EQ(sink.log(), " > " + line.substr(8, 1023 - 8) + "\n");

  sink.clear();
  // After 1021 blanks just two characters of the name fit within 1023, so the lookup sees "ti" and
  // fails. Skipping the blanks first would have found time_limit and returned its default.
  const std::string name = std::string(1021, ' ') + "time_limit";
  EXPECT_EQ(Options_GetDouble(options(), name.c_str()), 0.0);
  EXPECT_EQ(sink.log(), "Options: Find: invalid options: ti\n");
}

TEST_F(OptionsTest, InvalidLinesStoreNothing) {
  // Integers beyond the range of int are refused, not wrapped.
  const char *bad[] = {"output_warnings true", "major_iteration_limit", "major_iteration_limit x",
                       "time_limit", "output_warnings", "nonsense 1",
                       "major_iteration_limit 2147483648", "major_iteration_limit -2147483649",
                       "major_iteration_limit 18446744073709551617"};
  for (const char *line : bad) {
    SCOPED_TRACE(line);
    // Options_Default gives known values, 0 and 500, so the checks below can tell that a refused
    // line stored nothing.
    Options_Default(options());
    sink.clear();
    Options_Set(options(), line);
    EXPECT_EQ(sink.log(), std::string("Options: Set: option invalid: ") + line + "\n");
    EXPECT_EQ(common(zarn::kCommon_output_warnings).bvalue, 0);
    EXPECT_EQ(common(zarn::kCommon_major_iteration_limit).ivalue, 500);
  }
  sink.clear();
  // Comments and blank lines are neither echoed nor reported, and a lone newline counts as blank.
  Options_Set(options(), "  * a comment");
  Options_Set(options(), "   \n");
  EXPECT_TRUE(sink.calls().empty());
}

// The line clears the restart log and preprocess switches that SetBoolean leaves on, yet keeps
// output_model_statistics. The echo is missing because its own channel is switched off. Single
// switches can be turned on again afterwards: warnings return while errors stay off.
TEST_F(OptionsTest, OutputNoLineClearsTheSwitchesAndIsNotEchoed) {
  Options_Set(options(), "output no");
  EXPECT_TRUE(sink.calls().empty());
  EXPECT_EQ(common(zarn::kCommon_output).bvalue, 0);
  for (auto o : {zarn::kCommon_output_errors, zarn::kCommon_output_restart_log,
                 zarn::kCommon_output_preprocess, zarn::kCommon_output_final_summary,
                 zarn::kCommon_output_initial_point_statistics})
    EXPECT_EQ(common(o).bvalue, 0);
  EXPECT_EQ(common(zarn::kCommon_output_model_statistics).bvalue, 1);
  Options_Set(options(), "output_warnings yes");
  EXPECT_EQ(common(zarn::kCommon_output_warnings).bvalue, 1);
  EXPECT_EQ(common(zarn::kCommon_output_errors).bvalue, 0);
}

// Storing some options changes others. The model statistics switch is copied to its dependent
// switches in both directions. The cumulative limit can lower other limits but does not raise
// them: 300 brings the minor limit down to 300, and 5000 leaves it there.
TEST_F(OptionsTest, ModelStatisticsAndCumulativeLimitSideEffects) {
  Options_Set(options(), "output_model_statistics no");
  EXPECT_EQ(common(zarn::kCommon_output_final_statistics).bvalue, 0);
  EXPECT_EQ(common(zarn::kCommon_output_initial_point_statistics).bvalue, 0);
  EXPECT_EQ(common(zarn::kCommon_output_factorization_singularities).bvalue, 0);
  Options_Set(options(), "output_model_statistics yes");
  EXPECT_EQ(common(zarn::kCommon_output_final_degeneracy_statistics).bvalue, 1);
  EXPECT_EQ(common(zarn::kCommon_output_factorization_singularities).bvalue, 1);

  Options_Set(options(), "cumulative_iteration_limit 300");
  EXPECT_EQ(common(zarn::kCommon_minor_iteration_limit).ivalue, 300);
  Options_Set(options(), "cumulative_iteration_limit 5000");
  EXPECT_EQ(common(zarn::kCommon_minor_iteration_limit).ivalue, 300);
  // The side effect also runs for the setter, not just for option lines, and a limit of 0 brings
  // all four dependent limits to 0.
  Options_SetInt(options(), "cumulative_iteration_limit", 0);
  for (auto o : {zarn::kCommon_major_iteration_limit, zarn::kCommon_minor_iteration_limit,
                 zarn::kCommon_crash_iteration_limit, zarn::kCommon_crash_minor_iteration_limit})
    EXPECT_EQ(common(o).ivalue, 0);
}

TEST_F(OptionsTest, GroupEnumerationLines) {
  Options_Add(options(), &widget_group);
  Options_Default(options());
  // Drops the "defaults" entry so that the final comparison covers the option lines alone.
  hook_log.clear();
  Options_Set(options(), "widget_colour blue");
  EXPECT_EQ(group_table[1].ivalue, 2);
  Options_Set(options(), "widget_colour mauve");
  EXPECT_EQ(group_table[1].ivalue, 2);
  Options_Set(options(), "output_warnings yes");
  // The refused "mauve" leaves no entry: a hook runs after a successful store, with index 1 for
  // the colour and 34 for output_warnings.
  EXPECT_EQ(hook_log, (std::vector<std::string>{"set 1", "common 34"}));
}

// Each test writes a file of its own: ctest runs the cases side by side.
class OptionsFileTest : public OptionsTest {
 protected:
  void TearDown() override {
    // The path stays empty in a test that wrote no file. The file is removed here and not in the
    // test body, so it also goes when an assertion returns early.
    if (!path_.empty()) std::remove(path_.c_str());
    OptionsTest::TearDown();
  }
  // The name combines the test name and the process id, so parallel runs do not collide, but a
  // second call within one test overwrites the first file. Binary mode and the explicit size keep
  // newlines and embedded NULs exactly as given.
  std::string write(const std::string &text) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "zarn_" + test->name() + "_" + std::to_string(getpid()) + ".opt";
    FILE *f = std::fopen(path_.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path_;
  }

 private:
  std::string path_;
};

TEST_F(OptionsFileTest, ReadsLinesCountsCommentsAndReportsBadOnes) {
  // Comments and blank lines count towards the line number, which makes the bad line number 4, and
  // reading continues after it. The %s in the last line must come out unchanged, so the echo has
  // to print file text as data and not as a format.
  const std::string path = write(
      "* a comment\n"
      "\n"
      "  MAJOR_iteration_limit 77\n"
      "output_warnings maybe\n"
      "time_limit 9 %s\n");
  Options_Read(options(), path.c_str());
  EXPECT_EQ(common(zarn::kCommon_major_iteration_limit).ivalue, 77);
  EXPECT_EQ(common(zarn::kCommon_time_limit).value, 9.0);
  EXPECT_EQ(sink.listing(),
            "Reading options file " + path + "\n" +
                " > major_iteration_limit 77\n"
                "Options: Read: Line 4 invalid: output_warnings maybe\n"
                " > time_limit 9 %s\n"
                "Read of options file complete.\n\n");
}

// A file that cannot be opened is not an error: the call says so and returns with the options
// untouched.
TEST_F(OptionsFileTest, MissingFileKeepsDefaults) {
  Options_Read(options(), "/nonexistent/zarn.opt");
  EXPECT_EQ(sink.status(), "Could not open options file: /nonexistent/zarn.opt\nUsing defaults.\n");
  EXPECT_EQ(common(zarn::kCommon_major_iteration_limit).ivalue, 500);
}

// A line longer than the read buffer is one line: a comment's tail is never
// read as an option, and the lines after it keep their numbers.
TEST_F(OptionsFileTest, OverlongLinesCountOnceAndTheirTailsAreNotRead) {
  const std::string comment = "*" + std::string(1500, '-') + " convergence_tolerance 1e10\n";
  const std::string option = "major_iteration_limit 7" + std::string(1500, ' ') + "time_limit 1\n";
  const std::string path = write(comment + option + "bogus 1\n" + "restart_limit 4");
  Options_Read(options(), path.c_str());
  EXPECT_EQ(common(zarn::kCommon_convergence_tolerance).value, 1e-6);
  EXPECT_EQ(common(zarn::kCommon_major_iteration_limit).ivalue, 7);
  EXPECT_EQ(common(zarn::kCommon_time_limit).value, 3600.0);
  EXPECT_EQ(common(zarn::kCommon_restart_limit).ivalue, 4);  // a last line without its newline
  // The long line is taken as Options_Set takes it: its first 1023
  // characters; the echo, cut at the output bound, still ends its line.
  const std::string echo = " > " + option.substr(0, 1019) + "\n";
  EXPECT_EQ(sink.log(), "Reading options file " + path + "\n" + echo +
                            "Options: Read: Line 3 invalid: bogus 1\n"
                            " > restart_limit 4\n"
                            "Read of options file complete.\n\n");
}

// A NUL inside a line ends its text, not the line: the newline after it
// still separates it from the next line.
TEST_F(OptionsFileTest, NulByteEndsTheTextOfItsLineOnly) {
  static const char text[] = "* note\0 restart_limit 3\nmajor_iteration_limit 9\n";
  // The explicit length keeps the embedded NUL and what follows it; building the string from the
  // pointer alone would stop after "* note". Subtracting 1 leaves out the literal's own
  // terminator.
  const std::string path = write(std::string(text, sizeof text - 1));
  Options_Read(options(), path.c_str());
  // The restart limit keeps its default of 10 because the text after the NUL is dropped, while the
  // next line is still read as a line of its own and stores 9.
  EXPECT_EQ(common(zarn::kCommon_restart_limit).ivalue, 10);
  EXPECT_EQ(common(zarn::kCommon_major_iteration_limit).ivalue, 9);
}

}  // namespace
