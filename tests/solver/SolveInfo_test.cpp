// The solve record's layout is part of the interface hosts compile against.
#include <cstddef>

#include "zarn.h"

namespace {

// Pins the byte layout of SolveInfo at compile time, so a field that is moved, resized or inserted
// stops the build instead of shifting what a host reads. Three 8-byte fields fill bytes 0 to 23,
// and 4-byte fields follow at steps of four.
static_assert(offsetof(SolveInfo, residual) == 0, "");
static_assert(offsetof(SolveInfo, step) == 8, "");
static_assert(offsetof(SolveInfo, time) == 16, "");
static_assert(offsetof(SolveInfo, major_iterations) == 24, "");
static_assert(offsetof(SolveInfo, minor_iterations) == 28, "");
static_assert(offsetof(SolveInfo, crash_iterations) == 32, "");
static_assert(offsetof(SolveInfo, function_evaluations) == 36, "");
static_assert(offsetof(SolveInfo, jacobian_evaluations) == 40, "");
static_assert(offsetof(SolveInfo, gradient_steps) == 44, "");
static_assert(offsetof(SolveInfo, restarts) == 48, "");
static_assert(offsetof(SolveInfo, generate_output) == 52, "");
static_assert(offsetof(SolveInfo, generated_output) == 56, "");
static_assert(offsetof(SolveInfo, force_mstep) == 60, "");
static_assert(offsetof(SolveInfo, force_gradient_step) == 64, "");
static_assert(offsetof(SolveInfo, lemke_given_basis) == 68, "");
static_assert(offsetof(SolveInfo, lemke_use_start) == 72, "");
static_assert(offsetof(SolveInfo, lemke_statuses_used) == 76, "");
static_assert(offsetof(SolveInfo, lemke_given_factored) == 80, "");
// The last field ends at 80 + 4 = 84, and 8-byte alignment pads the record to 88.
static_assert(sizeof(SolveInfo) == 88, "");


}  // namespace
