// Options: the options-file reader and the option-line processor.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/check.hpp"
#include "runtime/options.hpp"
#include "runtime/options_impl.hpp"
#include "zarn/Output.h"

namespace zarn {

namespace {

// Turns text such as "output no" into writes to the option tables. Options_Read feeds a file line
// by line and Options_Set a single string; both normalise it with prepare_line, drop blank and
// comment lines and pass the rest to Options_ProcessLine. That finds the option, parses the value
// by the option's type, notifies whoever depends on it and echoes the line.
constexpr int kAll = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;

const char *skip_space(const char *s) {
  while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s))) ++s;
  return s;
}

// Reads one line of f, whatever its length, up to its newline or the end of
// the file: its first kLineSize - 1 characters go to buf and the rest is
// passed over, so a long line counts once and no tail of it is read as a
// line of its own. False at the end of the file with nothing read.
bool read_line(FILE *f, char *buf) {
  int c = std::getc(f);
  if (c == EOF) return false;
  int n = 0;
  for (; c != EOF && c != '\n'; c = std::getc(f))
    if (n < kLineSize - 1) buf[n++] = static_cast<char>(c);
  buf[n] = '\0';
  return true;
}

}  // namespace

// Result 0 when accepted, 1 when the value is invalid.
int Options_ParseBoolean(Options *opts, int group, const char *text, int index) {
  Option &o = table_of(opts, group).options[index];
  // Only the first character counts: "yes" and "10" both store 1, while "true", "on" or an empty
  // text is refused and leaves the old value.
  const char c = text[0];
  if (c == '1' || c == 'y' || c == 'Y') o.bvalue = 1;
  else if (c == '0' || c == 'n' || c == 'N') o.bvalue = 0;
  else return 1;
  if (group == 0) common_side_effects(index, OPTION_BOOLEAN, true);
  return 0;
}

int Options_ParseInt(Options *opts, int group, const char *text, int index) {
  Option &o = table_of(opts, group).options[index];
  // Read as "%d" reads, with a number beyond the range of int refused
  // rather than left to the conversion's undefined result.
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 1;
  o.ivalue = static_cast<int>(v);
  if (group == 0) common_side_effects(index, OPTION_INTEGER, true);
  return 0;
}

// number is the line's number in the file, or 0 for a single option line.
void Options_ProcessLine(Options *opts, const char *line, int number) {
  int group, index;
  bool ok = find_by_match(opts, line, &group, &index);
  if (ok) {
    const Table t = table_of(opts, group);
    Option &o = t.options[index];
    const char *value = line;
    while (*value != '\0' && !std::isspace(static_cast<unsigned char>(*value))) ++value;
    value = skip_space(value);
    switch (o.type) {
      case OPTION_BOOLEAN: ok = Options_ParseBoolean(opts, group, value, index) == 0; break;
      case OPTION_INTEGER: ok = Options_ParseInt(opts, group, value, index) == 0; break;
      case OPTION_DOUBLE: {
        // As "%lf" reads; a magnitude beyond the doubles gives +-HUGE_VAL.
        char *end = nullptr;
        const double v = std::strtod(value, &end);
        ok = end != value;
        if (ok) o.value = v;
        break;
      }
      default: {
        int v = 0;
        // Only an enumeration of the option's own group has a parser to call.
        ok = t.group != nullptr && o.type >= 3 && o.type < t.group->ntypes &&
             t.group->parsers != nullptr && t.group->parsers[o.type] != nullptr &&
             t.group->parsers[o.type](value, &v) != 0;
        if (ok) o.ivalue = v;
        break;
      }
    }
    if (ok) {
      if (t.group != nullptr) {
        if (t.group->option_set != nullptr) t.group->option_set(index);
      } else {
        notify_common_changed(opts, index);
      }
    }
  }
  if (!ok) {
    if (number >= 1) Output_Printf(kAll, "Options: Read: Line %d invalid: %s\n", number, line);
    else Output_Printf(kAll, "Options: Set: option invalid: %s\n", line);
    return;
  }
  if (common_bool(kCommon_output)) Output_Printf(kAll, " > %s\n", line);
}

}  // namespace zarn

extern "C" {

void Options_Read(Options *opts, const char *filename) {
  const zarn::Site site{"Options", "Read"};
  ZARN_CHECK(opts != nullptr && filename != nullptr, "null argument");
  FILE *f = std::fopen(filename, "r");
  if (f == nullptr) {
    Output_Printf(zarn::kAll, "Could not open options file: %s\nUsing defaults.\n", filename);
    return;
  }
  Output_Printf(zarn::kAll, "Reading options file %s\n", filename);
  char raw[zarn::kLineSize], line[zarn::kLineSize];
  int number = 0;
  while (zarn::read_line(f, raw)) {
    ++number;
    zarn::prepare_line(line, raw);
    if (line[0] == '\0' || line[0] == '*') continue;
    zarn::Options_ProcessLine(opts, line, number);
  }
  std::fclose(f);
  Output_Printf(zarn::kAll, "Read of options file complete.\n\n");
}

void Options_Set(Options *opts, const char *line) {
  const zarn::Site site{"Options", "Set"};
  ZARN_CHECK(opts != nullptr && line != nullptr, "null argument");
  char buf[zarn::kLineSize];
  zarn::prepare_line(buf, line);
  if (buf[0] == '\0' || buf[0] == '*') return;
  zarn::Options_ProcessLine(opts, buf, 0);
}

}  // extern "C"
