// Output: the three channels (1 log, 2 status, 4 listing). The built-in sink
// writes to three host-set streams, all unset at load, so nothing is printed
// until the host asks for it.
#include <cstdarg>
#include <cstdio>

#include "runtime/check.hpp"
#include "runtime/format.hpp"
#include "zarn/Output.h"

namespace {

// The streams are borrowed: nothing here closes them, so a host replaces or nulls one before
// closing it.
FILE *log_stream = nullptr;
FILE *status_stream = nullptr;
FILE *listing_stream = nullptr;

Output_Interface builtin_output = {nullptr, Output_DefaultPrint, Output_DefaultFlush};
// Never null: it starts at the built-in record, and Output_SetInterface rejects null, so callers
// use it untested.
Output_Interface *current_output = &builtin_output;

}  // namespace

extern "C" {

void Output_Printf(int mode, const char *format, ...) {
  if (format == nullptr) return;
  char buf[zarn::kMessageSize];
  va_list ap;
  va_start(ap, format);
  // Text beyond kMessageSize - 1 characters is cut before the sink sees it.
  zarn::format_message(buf, format, ap);
  va_end(ap);
  current_output->print(current_output->data, mode, buf);
}

void Output_Flush(int mode) {
  // A record may leave flush null; only print is required.
  if (current_output->flush != nullptr) current_output->flush(current_output->data, mode);
}

void Output_SetLog(FILE *stream) { log_stream = stream; }
void Output_SetStatus(FILE *stream) { status_stream = stream; }
void Output_SetListing(FILE *stream) { listing_stream = stream; }

void Output_SetInterface(Output_Interface *record) {
  const zarn::Site site{"Output", "SetInterface"};
  ZARN_FATAL_CHECK(record != nullptr && record->print != nullptr, "null element");
  // Keeps the pointer, not a copy, so the record must outlive its use.
  current_output = record;
}

void Output_Default(void) {
  // Flush before switching, since later Output_Flush calls reach only the built-in sink.
  if (current_output->flush != nullptr)
    current_output->flush(current_output->data, OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING);
  current_output = &builtin_output;
}

void Output_DefaultPrint(void *, int mode, const char *text) {
  if (text == nullptr) return;
  // mode is a bit mask: 3 writes to both log and status, twice if they share a stream.
  if ((mode & OUTPUT_LOG) && log_stream) std::fputs(text, log_stream);
  if ((mode & OUTPUT_STATUS) && status_stream) std::fputs(text, status_stream);
  if ((mode & OUTPUT_LISTING) && listing_stream) std::fputs(text, listing_stream);
}

void Output_DefaultFlush(void *, int mode) {
  // The null test matters: fflush(nullptr) would flush every open output stream.
  if ((mode & OUTPUT_LOG) && log_stream) std::fflush(log_stream);
  if ((mode & OUTPUT_STATUS) && status_stream) std::fflush(status_stream);
  if ((mode & OUTPUT_LISTING) && listing_stream) std::fflush(listing_stream);
}

}  // extern "C"
