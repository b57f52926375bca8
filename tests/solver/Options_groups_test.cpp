// The solver's and the pivotal method's option groups: tables, defaults,
// parsers, printers and the common-option hook.
#include <climits>
#include <string>

#include "solver/options.hpp"
#include "tests/solver/solve_testing.hpp"

namespace {

using GroupsTest = solve_test::SolverOptionsTest;

// The expectations run on the values the fixture leaves behind, with no call to Options_Default
// here. They cover plain rows, rows computed from other rows, and a common option whose default
// differs once the solver's group is present.
TEST_F(GroupsTest, DefaultsIncludingComputedRowsAndTheCommonOverride) {
  using namespace zarn;
  // Literal indices pin the table order: a row inserted earlier in either table shifts these names
  // and fails here, even if the enumerators were updated with it.
  EXPECT_STREQ(zarn_options[64].name, "lemke_start_tolerance");
  EXPECT_STREQ(lemke_options[32].name, "output_linear_model");
  // The same row defaults to 12 when only the common options exist, as SmallDecompositionLimit
  // checks.
  EXPECT_EQ(common_options[kCommon_decomposition_size_limit].value, 10000.0);
  EXPECT_EQ(zarn_int(kZarn_crash_method), kCrashMethod_pnewton);
  EXPECT_EQ(zarn_int(kZarn_linear_scale_method), kScaleMethod_diagonal);
  EXPECT_EQ(zarn_int(kZarn_merit_function), kMeritFunction_fischer);
  EXPECT_EQ(zarn_bool(kZarn_linear_model_scale), 1);
  EXPECT_EQ(zarn_double(kZarn_crash_proximal_maximum), 1e6);
  EXPECT_EQ(zarn_options[kZarn_gradient_searchtype].type, kTypeSearchType);
  EXPECT_EQ(lemke_int(kLemke_lemke_pivot_type), kPivotType_expand);
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_textbook_pivot_tolerance), 3.666852862501036e-11);
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_expand_delta_start), 5e-7);
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_expand_delta_end), 9.9e-7);
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_expand_delta_current), 5e-7);
  // The increment is the span from start to end over the iteration count: (9.9e-7 - 5e-7) / 10000
  // = 4.9e-11.
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_expand_tau), 4.9e-11);
  // Same rule with two spans: (5e-7 - 1e-8) / 50 = 9.8e-9 here, and (1e-6 - 5e-7) / 10000 = 5e-11
  // for the low one.
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_adaptive_tau_high), 9.8e-9);
  EXPECT_DOUBLE_EQ(lemke_double(kLemke_adaptive_tau_low), 5e-11);
}

// A failed parse still writes its output: value then holds a code outside the accepted words, such
// as 4 for a pivot type, whose words take 0 to 3.
struct ParseCase { int (*parse)(const char *, int *); const char *text; int ok, value; };
// Text after the third letter is ignored, so "ro4x" parses as ro4, while "ro" is too short and
// fails.
const ParseCase kParse[] = {
    {Zarn_ParseCrashMethod, "pnewtonish", 1, 2},
    {Zarn_ParseCrashMethod, "pn", 0, 5},
    {Zarn_ParseCrashMethod, "smo", 1, 4},
    {Zarn_ParseScaleMethod, "row", 1, 4},
    {Zarn_ParseScaleMethod, "ro1", 1, 8},
    {Zarn_ParseScaleMethod, "ro4x", 1, 11},
    {Zarn_ParseScaleMethod, "ro", 0, 12},
    {Zarn_ParseScaleMethod, "ro5", 0, 12},
    {Zarn_ParseSearchType, "pline", 1, 3},
    {Zarn_ParseSearchType, "par", 1, 2},
    {Zarn_ParseMeritFunction, "fis", 1, 2},
    {Zarn_ParseRecoveryMethod, "none", 1, 0},
    {Zarn_ParseRecoveryMethod, "some", 0, 1},
    {Zarn_ParseLemkeStart, "always", 1, 2},
    {Lemke_ParsePivotType, "expand", 1, 2},
    {Lemke_ParsePivotType, "exp", 1, 2},
    {Lemke_ParsePivotType, "adaptive", 1, 3},
    {Lemke_ParsePivotType, "textbook", 1, 0},
    {Lemke_ParsePivotType, "devex", 1, 1},
    {Lemke_ParsePivotType, "dev", 1, 1},
    {Lemke_ParsePivotType, "dew", 0, 4},
};

TEST(EnumerationParsers, FirstThreeLettersDecide) {
  for (const auto &c : kParse) {
    SCOPED_TRACE(c.text);
    // No row expects -7, so a parser that returns without writing its output is caught.
    int value = -7;
    EXPECT_EQ(c.parse(c.text, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(GroupsTest, LinesReachTheGroupsAndTheirPrintersShowTheWords) {
  Options_Set(options(), "crash_method pnewtonian");
  // The rejected line must leave the pnewton set just before it in place.
  Options_Set(options(), "crash_method pn");
  Options_Set(options(), "lemke_pivot_type dev");
  Options_Set(options(), "linear_scale_method ro2");
  EXPECT_EQ(zarn::zarn_int(zarn::kZarn_crash_method), zarn::kCrashMethod_pnewton);
  EXPECT_EQ(zarn::lemke_int(zarn::kLemke_lemke_pivot_type), zarn::kPivotType_devex);
  EXPECT_EQ(zarn::zarn_int(zarn::kZarn_linear_scale_method), zarn::kScaleMethod_ro2);
  EXPECT_NE(sink.log().find("Options: Set: option invalid: crash_method pn\n"), std::string::npos);
  sink.clear();
  Zarn_PrintCrashMethod(1, zarn::kZarn_crash_method);
  Lemke_PrintPivotType(1, zarn::kLemke_lemke_pivot_type);
  Zarn_PrintScaleMethod(1, zarn::kZarn_linear_scale_method);
  EXPECT_EQ(sink.log(), "crash_method pnewton\nlemke_pivot_type devex\nlinear_scale_method ro2\n");
}

TEST_F(GroupsTest, PrintersNeverReadPastTheirWords) {
  // SetOther stores the number without the parser, which is how a value with no word gets in: one
  // above the range, one below.
  Options_SetOther(options(), "crash_method", 99);
  Options_SetOther(options(), "lemke_pivot_type", -1);
  sink.clear();
  Zarn_PrintCrashMethod(1, zarn::kZarn_crash_method);
  Lemke_PrintPivotType(1, zarn::kLemke_lemke_pivot_type);
  EXPECT_EQ(sink.log(), "crash_method 99\nlemke_pivot_type -1\n");
  // Here the row index is out of range, not the stored value, and that is an error instead of a
  // printed number.
  EXPECT_ZARN_ERROR(Zarn_PrintSearchType(1, 65), "Zarn", "PrintOption", "invalid argument");
  EXPECT_ZARN_ERROR(Lemke_PrintPivotType(1, -1), "Lemke", "PrintPivotType", "invalid argument");
}

TEST_F(GroupsTest, DisplayShowsShownRowsOfBothGroups) {
  Options_Display(options());
  const std::string &s = sink.status();
  // Matching adjacent lines as one string also checks row order and that nothing is printed
  // between them.
  EXPECT_NE(s.find("gradient_step_limit 5\ngradient_searchtype arc\ncrash_method pnewton\n"),
            std::string::npos);
  EXPECT_NE(s.find("lemke_start automatic\noutput_linear_model no\n"), std::string::npos);
  // A hidden row can still be set and printed by its own printer; only the display leaves it out.
  EXPECT_EQ(s.find("lemke_pivot_type"), std::string::npos);
}

// The rules' per-pivot increments divide by an iteration count: a count
// below 1 is taken as 1, so the increments stay finite.
TEST_F(GroupsTest, ScheduleLengthsBelowOneAreTakenAsOne) {
  using namespace zarn;
  for (int count : {0, -3, INT_MIN}) {
    SCOPED_TRACE(count);
    Options_Default(options());
    // Writing the field directly does not update the increments, so the two reset calls below must
    // follow.
    lemke_options[kLemke_expand_maximum_iterations].ivalue = count;
    lemke_options[kLemke_adaptive_iterations_high].ivalue = count;
    lemke_options[kLemke_adaptive_iterations_low].ivalue = count;
    lemke_reset_expand();
    lemke_reset_adaptive();
    // With the count taken as 1, the increment is the whole span, 4.9e-7.
    EXPECT_DOUBLE_EQ(lemke_double(kLemke_expand_tau), 9.9e-7 - 5e-7);
    EXPECT_DOUBLE_EQ(lemke_double(kLemke_adaptive_tau_high), 5e-7 - 1e-8);
    EXPECT_DOUBLE_EQ(lemke_double(kLemke_adaptive_tau_low), 1e-6 - 5e-7);
  }
}

// Setting a common option also adjusts rows of the pivotal method's group, but only in the
// restrictive direction.
TEST_F(GroupsTest, CommonOptionHook) {
  using namespace zarn;
  Options_Set(options(), "cumulative_iteration_limit 500");
  EXPECT_EQ(lemke_int(kLemke_lemke_maximum_iteration_limit), 500);
  Options_Set(options(), "cumulative_iteration_limit 100000");
  // The cumulative limit acts as a cap: raising it again does not lift the lower limit already
  // stored.
  EXPECT_EQ(lemke_int(kLemke_lemke_maximum_iteration_limit), 500);
  lemke_options[kLemke_output_linear_model].bvalue = 1;
  Options_SetBoolean(options(), "output", 1);
  EXPECT_EQ(lemke_bool(kLemke_output_linear_model), 1);
  Options_SetBoolean(options(), "output", 0);
  EXPECT_EQ(lemke_bool(kLemke_output_linear_model), 0);
  Options_SetBoolean(options(), "output", 1);
  // Turning output off cleared the flag for good; turning it on again does not bring the old value
  // back.
  EXPECT_EQ(lemke_bool(kLemke_output_linear_model), 0);
}

TEST_F(GroupsTest, UnreadOptionIsAcceptedAndEchoed) {
  Options_Set(options(), "proximal_primal yes");
  EXPECT_EQ(zarn::zarn_bool(zarn::kZarn_proximal_primal), 1);
  // Comparing the whole log shows that the echo is the only message, with no warning beside it.
  EXPECT_EQ(sink.log(), " > proximal_primal yes\n");
}

// A plain TEST without the fixture, so the solver's group is not added here and the common default
// stays in force.
TEST(GroupsWithoutSolver, SmallDecompositionLimit) {
  Options *o = Options_Create();
  Options_Default(o);
  EXPECT_EQ(common_options[zarn::kCommon_decomposition_size_limit].value, 12.0);
  Options_Destroy(o);
}

}  // namespace
