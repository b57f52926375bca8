// Internals shared by the registry and the options-file reader.
#pragma once

#include "zarn/Options.h"

namespace zarn {

constexpr int kLineSize = 1024;

// One searchable table: group 0 is the common table (group null).
struct Table {
  Option *options;
  int count;
  OptionGroup *group;
};

Table table_of(const Options *opts, int group);
void set_default(Option &o, int type, double v);

// Consequences of setting common option index by a setter of setter_type:
// output, output_model_statistics (booleans), cumulative_iteration_limit
// (integer). Option lines clear all of output's switches; the boolean
// setter keeps the restart log and the presolve output.
void common_side_effects(int index, int setter_type, bool from_line);
void notify_common_changed(const Options *opts, int index);

// First option, common table first, whose name the text's first word matches.
bool find_by_match(const Options *opts, const char *text, int *group, int *index);

// Skips leading white space, lowers the case and stops at a newline, within
// the first kLineSize - 1 characters of text; returns the length.
int prepare_line(char *buf, const char *text);

}  // namespace zarn
