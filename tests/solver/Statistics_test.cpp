// Iteration logs: exact lines of the major, crash and minor logs.
#include <cstring>
#include <string>

#include "zarn_test.hpp"

namespace {

using zarn_test::ZarnTest;

// Fills iteration records by hand, prints them through the banner and display functions, and
// compares the captured text character by character. The argument 1, 2 or 4 selects the channel,
// read back as sink.log(), sink.status() or sink.listing(). The 40-character label is longer than
// the log columns, so the expected lines show it cut to 15 characters in the major log and 23 in
// the crash log. The remaining tests cover the reference counts of the records and their
// null-argument messages.
const char *kLongLabel = "a_forty_character_label_for_the_log_line";  // 40 characters

// Starts from a zeroed record, so ref_count and other unset fields are 0. The label array must
// hold 41 characters, because strcpy also writes the terminator.
Statistics_MajorIteration major_record(char type1, char type2) {
  Statistics_MajorIteration r{};
  r.major = 3;
  r.minor = 12;
  r.func = 4;
  r.grad = 4;
  r.step = 1.0;
  r.type1 = type1;
  r.type2 = type2;
  r.prox = 0.0;
  r.residual = 1.2345678e-3;
  r.inorm = 7.5e-4;
  std::strcpy(r.label, kLongLabel);
  return r;
}

TEST_F(ZarnTest, MajorLogLines) {
  Statistics_MajorIteration_Banner(1);
  Statistics_MajorIteration r = major_record('S', 'M');
  Statistics_MajorIteration_Display(&r, 1);
  // With type2 'R' or 'I' the step and type1 columns stay blank, although the record still carries
  // 'S' and a step.
  r = major_record('S', 'R');
  Statistics_MajorIteration_Display(&r, 1);
  r = major_record('S', 'I');
  r.step = -0.5;
  Statistics_MajorIteration_Display(&r, 1);
  EXPECT_EQ(sink.log(),
            "\nMajor Iteration Log\n"
            "major minor  func  grad  residual    step  type prox    inorm  (label)\n"
            "    3    12     4     4 1.2346e-03  1.0e+00 SM 0.0e+00 7.5e-04 (a_forty_charact)\n"
            "    3    12     4     4 1.2346e-03           R 0.0e+00 7.5e-04 (a_forty_charact)\n"
            "    3    12     4     4 1.2346e-03           I 0.0e+00 7.5e-04 (a_forty_charact)\n");
}

TEST_F(ZarnTest, CrashLogLines) {
  Statistics_CrashIteration_Banner(2);
  Statistics_CrashIteration r{};
  // At major 0 the diff, size and step columns are blank; from major 1 on they are printed.
  r.major = 0;
  r.func = 1;
  r.residual = 2.5;
  r.prox = 1e-2;
  std::strcpy(r.label, kLongLabel);
  Statistics_CrashIteration_Display(&r, 2);
  r.major = 1;
  r.func = 2;
  r.diff = 3;
  r.size = 10;
  r.step = 1.0;
  Statistics_CrashIteration_Display(&r, 2);
  EXPECT_EQ(sink.status(),
            "\nCrash Log\n"
            "major  func  diff  size  residual    step       prox   (label)\n"
            "    0     1             2.5000e+00             1.0e-02 (a_forty_character_label)\n"
            "    1     2     3    10 2.5000e+00  1.0e+00    1.0e-02 (a_forty_character_label)\n");
}

TEST_F(ZarnTest, MinorLogLines) {
  Statistics_MinorIteration_Banner(4);
  // Positional initialisers follow the declaration order of the fields, not the column order: 0.25
  // comes last here but prints second, under t.
  Statistics_MinorIteration r = {7, 2, 1, 0, 1, 0, 'z', 't', 3, 0, 0.25};
  Statistics_MinorIteration_Display(&r, 4);
  EXPECT_EQ(sink.listing(),
            "\nMinor Iteration Log\n"
            "minor      t          z     w     v   art ckpts  enter    leave\n"
            "    7  2.5000e-01     2     1     0     1     0 z[    3] t[    0]\n");
}

TEST_F(ZarnTest, RecordLifecycle) {
  Statistics_MajorIteration *a = Statistics_MajorIteration_Create();
  EXPECT_EQ(a->ref_count, 1);
  EXPECT_STREQ(a->label, "");
  Statistics_MajorIteration src = major_record('S', 'M');
  // A count of 9 in the source shows that Clone copies the data but leaves the destination's own
  // count at 1.
  src.ref_count = 9;
  Statistics_MajorIteration_Clone(a, &src);
  EXPECT_EQ(a->minor, 12);
  EXPECT_STREQ(a->label, kLongLabel);
  EXPECT_EQ(a->ref_count, 1);
  // This second reference is what makes the two Destroy calls below balance.
  EXPECT_EQ(Statistics_MajorIteration_Reference(a), a);
  Statistics_MajorIteration_Destroy(a);
  Statistics_MajorIteration_Destroy(a);
  Statistics_CrashIteration *c = Statistics_CrashIteration_Create();
  Statistics_CrashIteration_Destroy(c);
}

TEST_F(ZarnTest, RecordErrors) {
  Statistics_MajorIteration m{};
  EXPECT_ZARN_SENTENCE(Statistics_MajorIteration_Destroy(nullptr), "Statistics: Destroy: null argument.\n");
  EXPECT_ZARN_SENTENCE(Statistics_CrashIteration_Reference(nullptr), "Statistics: Reference: null argument.\n");
  EXPECT_ZARN_SENTENCE(Statistics_MajorIteration_Clone(&m, nullptr), "Statistics: Clone: null argument.\n");
  EXPECT_ZARN_SENTENCE(Statistics_CrashIteration_Clone(nullptr, nullptr), "Statistics: Clone: null argument.\n");
}

}  // namespace
