// Shared test helpers: a recording output sink, a fixture that resets the
// process-wide services and options, searches of printed text, and
// death-test matchers and error tables for the library's error reports.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zarn.h"

namespace zarn_test {

// Captures every print with its mode, and the text per channel.
class RecordingSink {
 public:
  RecordingSink();
  void install();
  void clear();
  const std::string &log() const { return channel_[0]; }
  const std::string &status() const { return channel_[1]; }
  const std::string &listing() const { return channel_[2]; }
  // Every call of print, in order, with its mode.
  const std::vector<std::pair<int, std::string>> &calls() const { return calls_; }
  int flushes() const { return flushes_; }
  int last_flush_mode() const { return last_flush_mode_; }
  Output_Interface *record() { return &record_; }

 private:
  static void print(void *data, int mode, const char *text);
  static void flush(void *data, int mode);
  Output_Interface record_;
  std::string channel_[3];
  std::vector<std::pair<int, std::string>> calls_;
  int flushes_ = 0;
  int last_flush_mode_ = -1;
};

// Resets services and the common options before each test; the sink is
// installed so tests can read what was printed.
class ZarnTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Options *options() { return options_; }
  RecordingSink sink;

 private:
  Options *options_ = nullptr;
};

// Inside a death test's child: route the report to stderr, where the
// matcher reads it, and stop leak checking (the process ends by design).
void prepare_death();

// Whether text contains part, and how many times (overlaps counted).
inline bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}
inline int count(const std::string &text, const std::string &what) {
  int k = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++k;
  return k;
}

// Regex of a "<module>: <op> (<line>): <msg>" report.
std::string site_re(const char *module, const char *op, const char *msg);
// Regex matching a literal text (escapes the POSIX specials).
std::string literal_re(const std::string &text);

}  // namespace zarn_test

#define EXPECT_ZARN_ERROR(stmt, module, op, msg)                              \
  EXPECT_EXIT({ ::zarn_test::prepare_death(); stmt; },                        \
              ::testing::ExitedWithCode(255), ::zarn_test::site_re(module, op, msg))

// An Error report whose whole sentence is given literally.
#define EXPECT_ZARN_SENTENCE(stmt, sentence)                                  \
  EXPECT_EXIT({ ::zarn_test::prepare_death(); stmt; },                        \
              ::testing::ExitedWithCode(255), ::zarn_test::literal_re(sentence))

namespace zarn_test {

// A row of an error table: what runs, and the report of the table's module
// it ends the process with (operation and message).
struct ErrorCase {
  const char *name;
  std::function<void()> run;
  const char *op;
  const char *msg;
};

// A row whose report is a whole sentence, given literally.
struct SentenceCase {
  const char *name;
  std::function<void()> run;
  const char *sentence;
};

// Every row of the table ends the process with its report.
template <class Table>
void expect_errors(const char *module, const Table &table) {
  for (const ErrorCase &c : table) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_ERROR(c.run(), module, c.op, c.msg);
  }
}

template <class Table>
void expect_sentences(const Table &table) {
  for (const SentenceCase &c : table) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_SENTENCE(c.run(), c.sentence);
  }
}

}  // namespace zarn_test
