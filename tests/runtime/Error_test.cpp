// Error, Warning and Fatal: banners, channels, hooks and message handling.
#include <cstdio>
#include <string>

#include "runtime/check.hpp"
#include "runtime/options.hpp"
#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// In a death test's child, tag each print with its mode so the parent's
// regex can see which channels a report reached.
void tagged_print(void *, int mode, const char *text) { std::fprintf(stderr, "[%d]%s", mode, text); }
// Death tests install this sink because calls recorded in the child's memory are lost when it
// exits; the parent sees the child's stderr and exit status.
Output_Interface tagged_sink = {nullptr, tagged_print, nullptr};

void hook_to_stderr(void *data, const char *message) {
  std::fprintf(stderr, "hook(%s):%s", static_cast<const char *>(data), message);
}

class ErrorTest : public ZarnTest {};

struct ErrorChannelCase {
  const char *name;
  int output_errors;
  const char *expected;
};

// Modes add up as bits: 4 for the listing, 2 for the status and 1 for the log. Errors off gives 4
// + 2 = 6, and errors on gives 7. Banner and text arrive as separate prints, so each pattern
// carries the tag twice.
TEST_F(ErrorTest, ErrorPrintsBannerThenTextOnItsChannelsAndEnds) {
  const ErrorChannelCase cases[] = {
      {"errors off: status and listing", 0,
       "\\[6\\]  \\*\\* SOLVER ERROR \\*\\*\n\\[6\\]bad 42\n"},
      {"errors on: all three", 1, "\\[7\\]  \\*\\* SOLVER ERROR \\*\\*\n\\[7\\]bad 42\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          common_options[zarn::kCommon_output_errors].bvalue = c.output_errors;
          Output_SetInterface(&tagged_sink);
          Error("bad %d\n", 42);
        },
        ::testing::ExitedWithCode(255), c.expected);
  }
}

// A function holds these steps because the commas in the brace initializer would split a macro
// argument of EXPECT_EXIT.
void error_with_hook() {
  static char tag[] = "host";
  static Error_Interface hooks = {tag, hook_to_stderr, nullptr};
  Output_SetInterface(&tagged_sink);
  Error_SetInterface(&hooks);
  // The percent sign comes in through an argument, so formatting the finished text a second time,
  // on its way to the sink or the hook, would garble it.
  Error("value %s\n", "100%");
}

TEST_F(ErrorTest, ErrorCallsHookAfterPrintingWithFormattedText) {
  EXPECT_EXIT(error_with_hook(), ::testing::ExitedWithCode(255),
              "\\[7\\]value 100%\nhook\\(host\\):value 100%\n");
}

// A warning goes to the status (2), and the switch adds the log (2 + 1 = 3). Unlike an error it
// leaves the listing alone.
TEST_F(ErrorTest, WarningChannelsFollowOutputWarnings) {
  struct Case { int on; int mode; } cases[] = {{0, 2}, {1, 3}};
  for (const auto &c : cases) {
    sink.clear();
    common_options[zarn::kCommon_output_warnings].bvalue = c.on;
    Warning("careful %d\n", 1);
    ASSERT_EQ(sink.calls().size(), 2u);
    EXPECT_EQ(sink.calls()[0], std::make_pair(c.mode, std::string("  ** WARNING **\n")));
    EXPECT_EQ(sink.calls()[1], std::make_pair(c.mode, std::string("careful 1\n")));
    EXPECT_TRUE(sink.listing().empty());
  }
}

TEST_F(ErrorTest, WarningCallsHookAndReturns) {
  struct Seen { std::string text; int calls = 0; } seen;
  // The lambda captures nothing, so it converts to a plain function pointer, and its state travels
  // through the data pointer. The third slot is the one Warning calls.
  Error_Interface hooks = {&seen, nullptr, [](void *d, const char *m) {
                             auto *s = static_cast<Seen *>(d);
                             s->text = m;
                             ++s->calls;
                           }};
  Error_SetInterface(&hooks);
  Warning("w%s\n", "x");
  // Removes the hook before seen, a local, goes out of scope. The second warning then has to leave
  // the count at 1.
  Error_Default();
  Warning("again\n");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.text, "wx\n");
}

// The bound covers the whole message, and a final newline survives the cut: 6 characters of "Name:
// " + 1016 + 1 newline = 1023. A format without a newline gets none added.
TEST_F(ErrorTest, MessagesAreCutAt1023Characters) {
  const std::string longer(2000, 'a');
  Warning("%s", longer.c_str());
  ASSERT_EQ(sink.calls().size(), 2u);
  EXPECT_EQ(sink.calls()[1].second, std::string(1023, 'a'));
  sink.clear();
  Warning("Name: %s\n", longer.c_str());
  ASSERT_EQ(sink.calls().size(), 2u);
  EXPECT_EQ(sink.calls()[1].second, "Name: " + std::string(1016, 'a') + "\n");
}

TEST_F(ErrorTest, CutErrorAndFatalTextsEndTheirLine) {
  const std::string longer(2000, 'b');
  EXPECT_EXIT(
      {
        zarn_test::prepare_death();
        Error("%s\n", longer.c_str());
      },
      ::testing::ExitedWithCode(255), "\\*\\* SOLVER ERROR \\*\\*\n" + std::string(1022, 'b') + "\n$");
  EXPECT_EXIT(Fatal("%s\n", longer.c_str()), ::testing::ExitedWithCode(255),
              "FATAL ERROR \\*\\*\n" + std::string(1022, 'b') + "\n$");
}

// The banner is still printed, and the empty text still makes its own print, hence two calls.
TEST_F(ErrorTest, NullFormatGivesEmptyMessage) {
  Warning(nullptr);
  ASSERT_EQ(sink.calls().size(), 2u);
  EXPECT_EQ(sink.calls()[1].second, "");
}

TEST_F(ErrorTest, FatalWritesBannerAndTextToStderr) {
  EXPECT_EXIT(Fatal("broken %s\n", "install"), ::testing::ExitedWithCode(255),
              "  \\*\\* FATAL ERROR \\*\\*\nbroken install\n");
}

void poke() {
  // ZARN_CHECK is not handed this object, yet the report carries its two strings, so the macro
  // depends on a local with this name being in scope.
  const zarn::Site site{"Thing", "Poke"};
  ZARN_CHECK(false, "null argument");
}

TEST_F(ErrorTest, SiteReportsModuleOperationLineAndMessage) {
  EXPECT_ZARN_ERROR(poke(), "Thing", "Poke", "null argument");
}

TEST_F(ErrorTest, InstallationFaultsAreFatal) {
  EXPECT_EXIT(Error_SetInterface(nullptr), ::testing::ExitedWithCode(255),
              "FATAL ERROR \\*\\*\nError: SetInterface \\([0-9]+\\): null argument\n");
  Error_Interface empty = {nullptr, nullptr, nullptr};
  Error_SetInterface(&empty);  // both hooks may be null
  Error_Default();
}

}  // namespace
