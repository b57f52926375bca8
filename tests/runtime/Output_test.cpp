// Output: the host record, the built-in sink and its three streams.
#include <cstdio>
#include <string>

#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// Switching the stream from writing to reading needs the flush and rewind first. c stays an int so
// that EOF differs from every byte value.
std::string contents(FILE *f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// Mode bit 1 goes to files[0], bit 2 to files[1] and bit 4 to files[2].
class BuiltinSinkTest : public ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    // Runs after the base SetUp, so that the built-in sink replaces the fixture's recording one.
    Output_Default();
    for (auto &f : files) f = std::tmpfile();
    Output_SetLog(files[0]);
    Output_SetStatus(files[1]);
    Output_SetListing(files[2]);
  }
  void TearDown() override {
    // The channels let go of the streams before fclose, so no later output or flush can reach a
    // closed FILE.
    Output_SetLog(nullptr);
    Output_SetStatus(nullptr);
    Output_SetListing(nullptr);
    for (auto f : files) std::fclose(f);
    ZarnTest::TearDown();
  }
  FILE *files[3];
};

TEST_F(BuiltinSinkTest, ModeBitsSelectStreams) {
  Output_Printf(1, "log\n");
  // 6 is 2 + 4, so the status and listing streams get the line and the log does not.
  Output_Printf(6, "status+listing\n");
  Output_Printf(0, "nowhere\n");
  Output_Printf(7, "%d%%\n", 5);
  EXPECT_EQ(contents(files[0]), "log\n5%\n");
  EXPECT_EQ(contents(files[1]), "status+listing\n5%\n");
  EXPECT_EQ(contents(files[2]), "status+listing\n5%\n");
}

TEST_F(BuiltinSinkTest, TextIsNeverReinterpretedAsFormat) {
  // Used as a format, this text would read arguments that were not passed, and %n would write
  // through one. The null text below adds nothing.
  Output_DefaultPrint(nullptr, 2, "%s %d %n\n");
  Output_DefaultPrint(nullptr, 2, nullptr);
  EXPECT_EQ(contents(files[1]), "%s %d %n\n");
}

TEST_F(BuiltinSinkTest, UnsetChannelPrintsNothing) {
  Output_SetStatus(nullptr);
  Output_Printf(3, "x\n");
  EXPECT_EQ(contents(files[0]), "x\n");
  EXPECT_EQ(contents(files[1]), "");
}

TEST_F(ZarnTest, NullFormatCallsNothingAndModeZeroReachesSink) {
  Output_Printf(2, nullptr);
  EXPECT_TRUE(sink.calls().empty());
  // Mode 0 selects no channel, yet the call is still handed on: dropping it is left to the sink.
  Output_Printf(0, "quiet\n");
  ASSERT_EQ(sink.calls().size(), 1u);
  EXPECT_EQ(sink.calls()[0].first, 0);
}

TEST_F(ZarnTest, LongTextIsCutAt1023Characters) {
  const std::string longer(1500, 'z');
  Output_Printf(1, "%s", longer.c_str());
  EXPECT_EQ(sink.log(), std::string(1023, 'z'));
}

// A cut line still ends its line: the next message does not run on at its
// end. Lengths around the bound: the newline falls just inside, on, and
// past the last kept character.
TEST_F(ZarnTest, CutTextKeepsTheClosingNewlineOfItsFormat) {
  for (size_t length : {1021u, 1022u, 1023u, 1500u}) {
    SCOPED_TRACE(length);
    sink.clear();
    Output_Printf(1, " > %s\n", std::string(length, 'y').c_str());
    const std::string &text = sink.log();
    // The format adds four characters, " > " and the newline. For 1500, full is 1504 and the kept
    // 1023 are the prefix, 1019 y's and the newline.
    const size_t full = length + 4;
    ASSERT_EQ(text.size(), full < 1024 ? full : 1023u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.substr(0, 3), " > ");
    EXPECT_EQ(text.find('\n'), text.size() - 1);
  }
}

TEST_F(ZarnTest, FlushGoesToHostRecordAndDefaultFlushesWithAllChannels) {
  Output_Flush(2);
  EXPECT_EQ(sink.flushes(), 1);
  EXPECT_EQ(sink.last_flush_mode(), 2);
  // The outgoing record gets a last flush with mode 7 (1 + 2 + 4) and is then detached, so the
  // print below misses it.
  Output_Default();
  EXPECT_EQ(sink.flushes(), 2);
  EXPECT_EQ(sink.last_flush_mode(), 7);
  Output_Printf(2, "after\n");
  EXPECT_TRUE(sink.status().empty());
}

TEST_F(ZarnTest, RecordWithoutFlushIsAccepted) {
  struct Count { int n = 0; } count;
  Output_Interface r = {&count, [](void *d, int, const char *) { ++static_cast<Count *>(d)->n; },
                        nullptr};
  Output_SetInterface(&r);
  Output_Flush(7);
  Output_Printf(1, "x");
  // Detaches the record while count, a local its context points to, is still alive. The null flush
  // is skipped here too, leaving n at 1.
  Output_Default();
  EXPECT_EQ(count.n, 1);
}

TEST_F(ZarnTest, RecordWithoutPrintIsFatal) {
  static Output_Interface broken = {nullptr, nullptr, nullptr};
  // The statement runs in a child process, so the exit leaves this one's sink in place; the
  // pattern is matched against the child's stderr.
  EXPECT_EXIT(Output_SetInterface(&broken), ::testing::ExitedWithCode(255),
              "  \\*\\* FATAL ERROR \\*\\*\nOutput: SetInterface \\([0-9]+\\): null element\n");
  EXPECT_EXIT(Output_SetInterface(nullptr), ::testing::ExitedWithCode(255),
              "Output: SetInterface \\([0-9]+\\): null element\n");
}

}  // namespace
