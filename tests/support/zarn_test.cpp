/*
 * Collects library output per channel, gives each test newly created default options and reset
 * services, and builds the patterns that death tests match on stderr. SetUp and TearDown pair up:
 * the options created in one are destroyed in the other.
 */
#include "zarn_test.hpp"

#include <cstdio>

// Weak, so its address is null when no leak checker is linked in; prepare_death tests that before
// calling.
extern "C" void __lsan_disable(void) __attribute__((weak));

namespace zarn_test {

// The record holds this object's address, so a copied sink would still report into the original.
RecordingSink::RecordingSink() : record_{this, &RecordingSink::print, &RecordingSink::flush} {}

void RecordingSink::install() { Output_SetInterface(&record_); }

void RecordingSink::clear() {
  for (auto &c : channel_) c.clear();
  calls_.clear();
  flushes_ = 0;
  last_flush_mode_ = -1;
}

void RecordingSink::print(void *data, int mode, const char *text) {
  auto *self = static_cast<RecordingSink *>(data);
  self->calls_.emplace_back(mode, text ? text : "");
  // Mode is a bit mask: 3 appends the text to channels 0 and 1, while calls_ gets one entry.
  for (int bit = 0; bit < 3; ++bit)
    if (mode & (1 << bit)) self->channel_[bit] += text ? text : "";
}

void RecordingSink::flush(void *data, int mode) {
  auto *self = static_cast<RecordingSink *>(data);
  ++self->flushes_;
  self->last_flush_mode_ = mode;
}

void ZarnTest::SetUp() {
  Memory_Default();
  Error_Default();
  Output_Default();
  Timer_Default();
  Interrupt_Default();
  options_ = Options_Create();
  Options_Default(options_);
  sink.install();
}

void ZarnTest::TearDown() {
  // The sink dies with the fixture, so its record must not stay installed.
  Output_Default();
  Options_Destroy(options_);
  options_ = nullptr;
}

void prepare_death() {
  if (__lsan_disable) __lsan_disable();
  Output_Default();
  Output_SetLog(nullptr);
  Output_SetListing(nullptr);
  Output_SetStatus(stderr);
}

std::string site_re(const char *module, const char *op, const char *msg) {
  // Only the line number is left open: "M", "Op", "bad" give M: Op \([0-9]+\): bad.
  return literal_re(std::string(module) + ": " + op + " (") + "[0-9]+" +
         literal_re(std::string("): ") + msg);
}

std::string literal_re(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace zarn_test
