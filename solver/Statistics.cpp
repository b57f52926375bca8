// Statistics: the records and lines of the major, crash and minor iteration
// logs. Callers fill a record on their own frame and display it.
#include "runtime/memory.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Statistics.h"

namespace {

// Creates, shares, copies and prints the records behind the iteration logs. The templates hold the
// lifetime rules, and the exported functions for major and crash records forward to them; minor
// records have only a banner and a display. Create hands out one reference, Reference adds one and
// Destroy drops one, so each holder owes one Destroy. A Banner prints the headings for the
// fixed-width lines of its Display, so the two must change together.
template <class R> R *create_record() {
  R *r = zarn::allocate<R>(1);
  *r = R{};
  // Set after the assignment of R{}, which would overwrite it. This first reference belongs to the
  // caller.
  r->ref_count = 1;
  return r;
}

template <class R> void destroy_record(R *r) {
  // The next line dereferences r, so the null checks here rely on Error not returning.
  if (r == nullptr) Error("Statistics: Destroy: null argument.\n");
  // After Create and one Reference the count is 2: the first Destroy leaves 1 and keeps the
  // memory, the second reaches 0 and frees it.
  if (--r->ref_count <= 0) Memory_Free(r);
}

template <class R> R *reference_record(R *r) {
  if (r == nullptr) Error("Statistics: Reference: null argument.\n");
  ++r->ref_count;
  return r;
}

// Copies the fields but not the count, which belongs to each record.
template <class R> void clone_record(R *dest, const R *src) {
  if (dest == nullptr || src == nullptr) Error("Statistics: Clone: null argument.\n");
  // The struct assignment overwrites the count too, so it is saved first and put back afterwards.
  const int count = dest->ref_count;
  *dest = *src;
  dest->ref_count = count;
}

}  // namespace

extern "C" {

Statistics_MajorIteration *Statistics_MajorIteration_Create(void) {
  return create_record<Statistics_MajorIteration>();
}
void Statistics_MajorIteration_Destroy(Statistics_MajorIteration *r) { destroy_record(r); }
Statistics_MajorIteration *Statistics_MajorIteration_Reference(Statistics_MajorIteration *r) {
  return reference_record(r);
}
void Statistics_MajorIteration_Clone(Statistics_MajorIteration *dest,
                                     Statistics_MajorIteration *src) {
  clone_record(dest, src);
}

void Statistics_MajorIteration_Banner(int mode) {
  Output_Printf(mode,
                "\nMajor Iteration Log\n"
                "major minor  func  grad  residual    step  type prox    inorm  (label)\n");
}

void Statistics_MajorIteration_Display(Statistics_MajorIteration *r, int mode) {
  // These types print neither step nor type1. The 11 blanks stand for a separator, 8 characters of
  // step, a separator and type1, which keeps prox and inorm in their columns.
  if (r->type2 == 'I' || r->type2 == 'R')
    Output_Printf(mode, "%5d %5d %5d %5d %.4e           %c %.1e %.1e (%.15s)\n", r->major,
                  r->minor, r->func, r->grad, r->residual, r->type2, r->prox, r->inorm, r->label);
  else
    Output_Printf(mode, "%5d %5d %5d %5d %.4e % .1e %c%c %.1e %.1e (%.15s)\n", r->major,
                  r->minor, r->func, r->grad, r->residual, r->step, r->type1, r->type2, r->prox,
                  r->inorm, r->label);
}

Statistics_CrashIteration *Statistics_CrashIteration_Create(void) {
  return create_record<Statistics_CrashIteration>();
}
void Statistics_CrashIteration_Destroy(Statistics_CrashIteration *r) { destroy_record(r); }
Statistics_CrashIteration *Statistics_CrashIteration_Reference(Statistics_CrashIteration *r) {
  return reference_record(r);
}
void Statistics_CrashIteration_Clone(Statistics_CrashIteration *dest,
                                     Statistics_CrashIteration *src) {
  clone_record(dest, src);
}

void Statistics_CrashIteration_Banner(int mode) {
  Output_Printf(mode,
                "\nCrash Log\n"
                "major  func  diff  size  residual    step       prox   (label)\n");
}

void Statistics_CrashIteration_Display(Statistics_CrashIteration *r, int mode) {
  if (r->major == 0)
    Output_Printf(mode, "%5d %5d             %.4e             %.1e (%.23s)\n", r->major, r->func,
                  r->residual, r->prox, r->label);
  else
    Output_Printf(mode, "%5d %5d %5d %5d %.4e % .1e    %.1e (%.23s)\n", r->major, r->func,
                  r->diff, r->size, r->residual, r->step, r->prox, r->label);
}

void Statistics_MinorIteration_Banner(int mode) {
  Output_Printf(mode,
                "\nMinor Iteration Log\n"
                "minor      t          z     w     v   art ckpts  enter    leave\n");
}

void Statistics_MinorIteration_Display(const Statistics_MinorIteration *r, int mode) {
  // The space flag reserves a sign position, so positive and negative t line up.
  Output_Printf(mode, "%5d % .4e %5d %5d %5d %5d %5d %c[%5d] %c[%5d]\n", r->minor, r->t, r->z,
                r->w, r->v, r->art, r->ckpts, r->enter_letter, r->enter_index, r->leave_letter,
                r->leave_index);
}

}  // extern "C"
