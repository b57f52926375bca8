// IDenseVector: what the integer family does differently (remainders,
// truncated quotients, double-valued reductions, displays), the trap-free
// INT_MIN cases, the masked clone with the mask as destination, and one
// table of every error report.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/linalg/vector_testing.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vector_testing::imake;
using vector_testing::values;

// Runs integer dense vectors through small hand-worked inputs and compares the stored elements,
// return values, printed text and reported errors with exact results. Most tests build their
// operands with ivec, let the operation write into a destination with spare capacity, and read it
// back through values, so a wrong length fails as well as a wrong element. Tests with many
// variants loop over a local table and name the running row with SCOPED_TRACE. Calls expected to
// end in an error sit apart in kDeaths, which the last test hands over as a whole.
class IDenseVectorTest : public vector_testing::VectorTest {};

// ---- lifecycle, access, clone ----

TEST_F(IDenseVectorTest, LifecycleAndAccess) {
  vector_testing::CountingMemory memory;
  // The counting interface must be in place before Create, or the vector's own allocations would
  // not be counted and the live totals below would be off.
  Memory_SetInterface(&memory.record);
  IDenseVector *v = IDenseVector_Create(0);
  // A request for zero elements still yields capacity 1, while the length starts at 0.
  EXPECT_EQ(IDenseVector_GetMaxElements_(v), 1);
  EXPECT_EQ(IDenseVector_GetElements_(v), 0);
  // Size raises the capacity only. The length has to be set separately before element 5 may be
  // touched, because element access is checked against the length.
  IDenseVector_Size(v, 5);
  EXPECT_EQ(IDenseVector_GetMaxElements_(v), 5);
  IDenseVector_SetElements_(v, 5);
  IDenseVector_ReplaceElement_(v, 5, -8);
  EXPECT_EQ(IDenseVector_Value_(v, 5), -8);
  // Element indices are one-based but the raw array is zero-based, so element 5 is array slot 4.
  EXPECT_EQ(IDenseVector_Array_(v)[4], -8);
  IDenseVector_Reference(v);
  IDenseVector_Destroy(v);
  // Reference adds a second owner, so the first Destroy only drops one claim and both blocks stay
  // allocated. The second Destroy brings the count to 0.
  EXPECT_EQ(memory.live, 2);
  IDenseVector_Destroy(v);
  EXPECT_EQ(memory.live, 0);
  // The counting record is a local of this test, so the default interface has to be restored
  // before it goes out of scope.
  Memory_Default();
}

TEST_F(IDenseVectorTest, MaskedClone) {
  IDenseVector *d = ivec({}, 4);
  // A mask entry k > 0 sends the source element to position k of the destination, and 0 drops it.
  // Here 10 is dropped, 20 goes to position 1 and 30 to position 2, so the result has length 2.
  IDenseVector_Clone(d, ivec({10, 20, 30}), ivec({0, 1, 2}));
  EXPECT_THAT(values(d), ElementsAre(20, 30));
  // With no zeros the mask is a permutation: 10 goes to position 3, 20 to 1 and 30 to 2.
  IDenseVector_Clone(d, ivec({10, 20, 30}), ivec({3, 1, 2}));
  EXPECT_THAT(values(d), ElementsAre(20, 30, 10));
  // The mask may be the source: it is only read.
  IDenseVector *m = ivec({2, 1, 0});
  // As both source and mask, {2, 1, 0} puts the value 2 at position 2 and the value 1 at position
  // 1, and drops the 0.
  IDenseVector_Clone(d, m, m);
  EXPECT_THAT(values(d), ElementsAre(1, 2));
  IDenseVector *self = ivec({4, 5});
  // Without a mask, cloning a vector onto itself is allowed and leaves it as it was. With a mask
  // the same aliasing is an error, as kDeaths shows.
  IDenseVector_Clone(self, self, nullptr);
  EXPECT_THAT(values(self), ElementsAre(4, 5));
}

// ---- displays ----

TEST_F(IDenseVectorTest, DisplaysPrintIndexAndValueInFiveColumns) {
  // Zeros are skipped but the one-based index is kept, so the single line printed carries index 2,
  // not 1.
  IDenseVector_DisplaySparse(ivec({0, 5}), OUTPUT_LOG);
  EXPECT_EQ(sink.log(), "    2       5\n");
  sink.clear();
  // The dense form prints zeros too. 123456 is wider than the five-column field, so it pushes the
  // line out by one character instead of being cut.
  IDenseVector_DisplayDense(ivec({-3, 0, 123456}), OUTPUT_STATUS);
  EXPECT_EQ(sink.status(), "    1      -3\n    2       0\n    3   123456\n");
  sink.clear();
  // The caller's format receives the index first and then the value, and nothing is added between
  // elements or at the end.
  IDenseVector_Display(ivec({7, 8}), "[%d:%d]", OUTPUT_LISTING);
  EXPECT_EQ(sink.listing(), "[1:7][2:8]");
  sink.clear();
  // With nothing but zeros there must be no output call at all, not even one with an empty text.
  IDenseVector_DisplaySparse(ivec({0, 0}), OUTPUT_LOG);
  EXPECT_TRUE(sink.calls().empty());
}

// ---- fills, augments, updates, counts ----

TEST_F(IDenseVectorTest, FillsAugmentsAndUpdates) {
  IDenseVector *v = ivec({}, 10);
  // The arguments are length, first value and step: 5, 5-2=3, 3-2=1.
  IDenseVector_Series(v, 3, 5, -2);
  EXPECT_THAT(values(v), ElementsAre(5, 3, 1));
  // A step of 0 is a constant fill. It is handled by the Values operation, which is the name its
  // errors carry in kDeaths.
  IDenseVector_Series(v, 2, 4, 0);
  EXPECT_THAT(values(v), ElementsAre(4, 4));
  // Appending a vector to itself must use the length from before the call: {4, 4} becomes four 4s.
  // The series -1, 2 and the 9 then bring the length to 7, within the capacity of 10.
  IDenseVector_AugmentIDenseVector(v, v);
  IDenseVector_AugmentSeries(v, 2, -1, 3);
  IDenseVector_AugmentElement_(v, 9);
  EXPECT_THAT(values(v), ElementsAre(4, 4, 4, 4, -1, 2, 9));
  // From here each call changes a different position, so the one comparison below checks all
  // seven: 4-1=3, 4+1=5, 4+10=14, 4-10=-6, -1*-7=7, 2/2=1 and 9 mod 4=1.
  IDenseVector_DecrementElement_(v, 1);
  IDenseVector_IncrementElement_(v, 2);
  IDenseVector_AddElement_(v, 3, 10);
  IDenseVector_SubElement_(v, 4, 10);
  IDenseVector_SMulElement_(v, 5, -7);
  IDenseVector_SDivElement_(v, 6, 2);
  IDenseVector_SModElement_(v, 7, 4);
  EXPECT_THAT(values(v), ElementsAre(3, 5, 14, -6, 7, 1, 1));
  // Returns how many elements were replaced. The two 1s become 0, and the counts below work on {3,
  // 5, 14, -6, 7, 0, 0}.
  EXPECT_EQ(IDenseVector_ReplaceValues(v, 1, 0), 2);
  EXPECT_EQ(IDenseVector_CountEqual(v, 0), 2);
  EXPECT_EQ(IDenseVector_CountNotEqual(v, 0), 5);
  // Below 3 are -6, 0 and 0. The next count adds the 3 itself, which separates the strict from the
  // inclusive comparison.
  EXPECT_EQ(IDenseVector_CountLess(v, 3), 3);
  EXPECT_EQ(IDenseVector_CountLessEqual(v, 3), 4);
  EXPECT_EQ(IDenseVector_CountGreater(v, 5), 2);
  EXPECT_EQ(IDenseVector_CountGreaterEqual(v, 5), 3);
  // The plain fills set a new length and discard the old content, so the seven elements shrink to
  // one. The Augment forms then append behind it.
  IDenseVector_POnes(v, 1);
  IDenseVector_AugmentMOnes(v, 1);
  IDenseVector_AugmentZeros(v, 1);
  IDenseVector_AugmentPOnes(v, 1);
  IDenseVector_AugmentValues(v, 1, 6);
  EXPECT_THAT(values(v), ElementsAre(1, -1, 0, 1, 6));
  IDenseVector_MOnes(v, 2);
  EXPECT_THAT(values(v), ElementsAre(-1, -1));
  // Length 0 is a valid fill and empties the vector.
  IDenseVector_Zeros(v, 0);
  EXPECT_THAT(values(v), IsEmpty());
}

// ---- reductions ----

TEST_F(IDenseVectorTest, ReductionsAreSummedInDouble) {
  EXPECT_EQ(IDenseVector_Sum(ivec({1, 2, 3})), 6.0);
  // Beyond the int range: the sum itself never overflows.
  EXPECT_EQ(IDenseVector_Sum(ivec({INT_MAX, INT_MAX})), 2.0 * INT_MAX);
  // Only the first two elements count, so the trailing 5 must not show up in the sum.
  EXPECT_EQ(IDenseVector_FSum(ivec({INT_MAX, INT_MAX, 5}), 2), 2.0 * INT_MAX);
  // The magnitude of INT_MIN, 2147483648, does not fit in an int, so the absolute value has to be
  // taken in double. Adding 1 gives 2147483649.
  EXPECT_EQ(IDenseVector_ASum(ivec({INT_MIN, -1})), 2147483649.0);
  EXPECT_EQ(IDenseVector_OneNorm(ivec({-4, 2})), 6.0);
  // 46340 squared is 2147395600, just under INT_MAX, so one square fits in an int but the sum of
  // two does not. The expected value starts with 2.0 so that it too is computed in double.
  EXPECT_EQ(IDenseVector_Sum2(ivec({46340, -46340})), 2.0 * 46340 * 46340);
  EXPECT_EQ(IDenseVector_TwoNorm(ivec({3, 4})), 5.0);
  EXPECT_EQ(IDenseVector_InfNorm(ivec({-7, 2})), 7.0);
  EXPECT_EQ(IDenseVector_Distance(ivec({0, 0}), ivec({3, 4})), 5.0);
  EXPECT_EQ(IDenseVector_Inner(ivec({1, 2}), ivec({3, 4})), 11.0);
  EXPECT_EQ(IDenseVector_Inner(ivec({46340, 46340}), ivec({46340, 46340})),
            2.0 * 46340 * 46340);  // each product fits in an int, the sum does not
  // Reductions of an empty vector give 0 rather than an error, including the two-operand ones.
  IDenseVector *e = ivec({}, 2);
  EXPECT_EQ(IDenseVector_Sum(e), 0.0);
  EXPECT_EQ(IDenseVector_TwoNorm(e), 0.0);
  EXPECT_EQ(IDenseVector_InfNorm(e), 0.0);
  EXPECT_EQ(IDenseVector_Distance(e, e), 0.0);
  EXPECT_EQ(IDenseVector_Inner(e, e), 0.0);
}

TEST_F(IDenseVectorTest, ExtremaWithIndex) {
  using Fn = void (*)(int *, int *, IDenseVector *);
  // The index is one-based. Ties go to the first position, so {2, 7, 7} has its maximum at 2, and
  // an empty vector reports value 0 at index 0, which is no valid position.
  struct Case {
    const char *name;
    Fn fn;
    std::vector<int> x;
    int value, index;
  };
  // AMin and AMax return the magnitude, not the signed element. For {0, -5, 2, -2} AMin passes
  // over the 0 and finds 2 at position 3 ahead of the tied -2. Only when there is nothing but
  // zeros does it return 0, at position 1.
  const Case cases[] = {
      {"AMin skips zeros", IDenseVector_AMin, {0, -5, 2, -2}, 2, 3},
      {"AMin all zero", IDenseVector_AMin, {0, 0, 0}, 0, 1},
      {"AMin single", IDenseVector_AMin, {4}, 4, 1},
      {"Min ties", IDenseVector_Min, {2, -1, -1}, -1, 2},
      {"Max ties", IDenseVector_Max, {2, 7, 7}, 7, 2},
      {"AMax ties across sign", IDenseVector_AMax, {-3, 3}, 3, 1},
      {"Min empty", IDenseVector_Min, {}, 0, 0},
      {"AMin empty", IDenseVector_AMin, {}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    IDenseVector *v = IDenseVector_Create(static_cast<int>(c.x.size()));
    IDenseVector_SetElements_(v, static_cast<int>(c.x.size()));
    std::copy(c.x.begin(), c.x.end(), IDenseVector_Array_(v));
    // No row expects -99, so a function that leaves an output unwritten fails, which matters most
    // for the empty rows.
    int value = -99, index = -99;
    c.fn(&value, &index, v);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(index, c.index);
    IDenseVector_Destroy(v);
  }
  IDenseVector *x = ivec({4, 2, 9}), *y = ivec({1, -3, -20});
  EXPECT_EQ(IDenseVector_FMin(x, 2), 2);
  EXPECT_EQ(IDenseVector_FMax(x, 3), 9);
  // The sums are 5, -1 and -11. Limited to the first two the minimum is -1, and a call that
  // ignored the limit would return -11.
  EXPECT_EQ(IDenseVector_FAddMin(x, y, 2), -1);
  EXPECT_EQ(IDenseVector_FAddMax(x, y, 3), 5);
  // A range of no elements gives 0, like an empty vector.
  EXPECT_EQ(IDenseVector_FMin(x, 0), 0);
}

// ---- quotients and remainders ----

TEST_F(IDenseVectorTest, RemaindersTakeTheSignOfTheDividend) {
  IDenseVector *d = ivec({}, 4);
  struct Case {
    const char *name;
    // std::function is needed because the lambdas capture the shared destination d by reference.
    // Each run must therefore overwrite what the row before it left there.
    std::function<void()> run;
    std::vector<int> expected;
  };
  // The remainder follows the C rule, so -7 mod 3 is -1 and the divisor's sign has no effect.
  // INT_MIN mod -1 must give 0 without a hardware division, which could trap. A zero scalar
  // dividend gives zeros even over a zero element, whereas a nonzero one over a zero element is an
  // error in kDeaths.
  const Case cases[] = {
      {"SMod by 3", [&] { IDenseVector_SMod(d, ivec({7, -7, 6}), 3); }, {1, -1, 0}},
      {"SMod by -3", [&] { IDenseVector_SMod(d, ivec({7, -7, 6}), -3); }, {1, -1, 0}},
      {"SMod by 1", [&] { IDenseVector_SMod(d, ivec({7, -7, 6}), 1); }, {0, 0, 0}},
      {"SMod by -1", [&] { IDenseVector_SMod(d, ivec({INT_MIN, 5}), -1); }, {0, 0}},
      {"SMod of INT_MIN", [&] { IDenseVector_SMod(d, ivec({INT_MIN}), INT_MAX); }, {-1}},
      {"SDotMod", [&] { IDenseVector_SDotMod(d, 7, ivec({3, -2, -7, 10})); }, {1, 1, 0, 7}},
      {"SDotMod negative", [&] { IDenseVector_SDotMod(d, -7, ivec({3, -2})); }, {-1, -1}},
      {"SDotMod 0", [&] { IDenseVector_SDotMod(d, 0, ivec({3, 0})); }, {0, 0}},
      {"SDotMod INT_MIN by -1", [&] { IDenseVector_SDotMod(d, INT_MIN, ivec({-1, 2})); }, {0, 0}},
      {"DotMod", [&] { IDenseVector_DotMod(d, ivec({7, -7, INT_MIN, 7}), ivec({-3, 3, -1, 7})); },
       {1, -1, 0, 0}},
      {"AddDotMod", [&] { IDenseVector_AddDotMod(d, ivec({10}), ivec({7}), ivec({4})); }, {13}},
      {"SubDotMod", [&] { IDenseVector_SubDotMod(d, ivec({10}), ivec({7}), ivec({4})); }, {7}},
      {"AddDotMod signs", [&] { IDenseVector_AddDotMod(d, ivec({0, 0}), ivec({-7, 7}), ivec({4, -4})); },
       {-3, 3}},
      {"SubDotMod INT_MIN by -1",
       [&] { IDenseVector_SubDotMod(d, ivec({5}), ivec({INT_MIN}), ivec({-1})); }, {5}},
      {"SMod empty", [&] { IDenseVector_SMod(d, ivec({}), 3); }, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // The comparison covers the length as well. The last row expects an empty d right after a row
    // that left one element in it.
    EXPECT_EQ(values(d), c.expected);
  }
  IDenseVector *v = ivec({-9, INT_MIN});
  IDenseVector_SModElement_(v, 1, 4);
  // The single-element update needs the same handling of INT_MIN by -1 as the vector forms, and
  // gives 0.
  IDenseVector_SModElement_(v, 2, -1);
  EXPECT_THAT(values(v), ElementsAre(-1, 0));
}

// INT_MIN / -1 does not fit: every division path gives the wrapped quotient
// INT_MIN (as negation does) instead of trapping.
TEST_F(IDenseVectorTest, QuotientsTruncateAndIntMinByMinusOneWraps) {
  IDenseVector *d = ivec({}, 3);
  struct Case {
    const char *name;
    std::function<void()> run;
    std::vector<int> expected;
  };
  // Quotients round toward zero: -7/2 is -3, so AddDotDiv gives 1-3=-2 and SubDotDiv gives 1+3=4.
  // INT_MIN by -2 is 1 << 30 and fits. In the second SubDotDiv element the wrapped quotient is
  // subtracted from -1, and -1-INT_MIN is exactly INT_MAX.
  const Case cases[] = {
      {"SDiv by 2", [&] { IDenseVector_SDiv(d, ivec({7, -7}), 2); }, {3, -3}},
      {"SDiv by -1", [&] { IDenseVector_SDiv(d, ivec({7, -7, INT_MIN}), -1); }, {-7, 7, INT_MIN}},
      {"SDiv by -2", [&] { IDenseVector_SDiv(d, ivec({7, INT_MIN}), -2); }, {-3, 1 << 30}},
      {"SDotDiv", [&] { IDenseVector_SDotDiv(d, 7, ivec({2, -3})); }, {3, -2}},
      {"SDotDiv INT_MIN", [&] { IDenseVector_SDotDiv(d, INT_MIN, ivec({-1, 1})); }, {INT_MIN, INT_MIN}},
      {"SDotDiv 0", [&] { IDenseVector_SDotDiv(d, 0, ivec({0, 5})); }, {0, 0}},
      {"DotDiv", [&] { IDenseVector_DotDiv(d, ivec({-7, INT_MIN, 9}), ivec({2, -1, 10})); },
       {-3, INT_MIN, 0}},
      {"AddDotDiv", [&] { IDenseVector_AddDotDiv(d, ivec({1, 0}), ivec({-7, INT_MIN}), ivec({2, -1})); },
       {-2, INT_MIN}},
      {"SubDotDiv", [&] { IDenseVector_SubDotDiv(d, ivec({1, -1}), ivec({-7, INT_MIN}), ivec({2, -1})); },
       {4, INT_MAX}},
      {"Negate", [&] {
         // Negate works in place, so d is loaded with a full copy first.
         IDenseVector_Clone(d, ivec({INT_MIN, 3}), nullptr);
         IDenseVector_Negate(d);
       }, {INT_MIN, -3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_EQ(values(d), c.expected);
  }
  IDenseVector *v = ivec({INT_MIN, -7});
  IDenseVector_SDivElement_(v, 1, -1);
  IDenseVector_SDivElement_(v, 2, 2);
  EXPECT_THAT(values(v), ElementsAre(INT_MIN, -3));
}

// ---- arithmetic with the special scalars 0, 1, -1 ----

TEST_F(IDenseVectorTest, SpecialScalars) {
  // x and y are shared by the whole table and are never a destination in it, so the rows do not
  // depend on their order.
  IDenseVector *x = ivec({1, -2}), *y = ivec({10, 20});
  IDenseVector *d = ivec({}, 2);
  struct Case {
    const char *name;
    std::function<void()> run;
    std::vector<int> expected;
  };
  // The scalars 0, 1 and -1 are tried beside general ones, and the result must follow the same
  // formula. AddC is x + c*y, so c=2 gives 1+20=21 and -2+40=38. Combination is a*x + b*y, so 3
  // and 1 give 3+10=13 and -6+20=14.
  const Case cases[] = {
      {"AddS 0", [&] { IDenseVector_AddS(d, x, 0); }, {1, -2}},
      {"AddS 5", [&] { IDenseVector_AddS(d, x, 5); }, {6, 3}},
      {"SubS 5", [&] { IDenseVector_SubS(d, x, 5); }, {-4, -7}},
      {"SMul 0", [&] { IDenseVector_SMul(d, x, 0); }, {0, 0}},
      {"SMul 1", [&] { IDenseVector_SMul(d, x, 1); }, {1, -2}},
      {"SMul -1", [&] { IDenseVector_SMul(d, x, -1); }, {-1, 2}},
      {"SMul 3", [&] { IDenseVector_SMul(d, x, 3); }, {3, -6}},
      {"SDiv 1", [&] { IDenseVector_SDiv(d, y, 1); }, {10, 20}},
      {"AddC 0", [&] { IDenseVector_AddC(d, x, y, 0); }, {1, -2}},
      {"AddC 1", [&] { IDenseVector_AddC(d, x, y, 1); }, {11, 18}},
      {"AddC -1", [&] { IDenseVector_AddC(d, x, y, -1); }, {-9, -22}},
      {"AddC 2", [&] { IDenseVector_AddC(d, x, y, 2); }, {21, 38}},
      {"SubC 2", [&] { IDenseVector_SubC(d, x, y, 2); }, {-19, -42}},
      {"Combination a 0", [&] { IDenseVector_Combination(d, x, 0, y, 2); }, {20, 40}},
      {"Combination both 0", [&] { IDenseVector_Combination(d, x, 0, y, 0); }, {0, 0}},
      {"Combination b 1", [&] { IDenseVector_Combination(d, x, 3, y, 1); }, {13, 14}},
      {"Combination", [&] { IDenseVector_Combination(d, x, 2, y, -1); }, {-8, -24}},
      {"Add", [&] { IDenseVector_Add(d, x, y); }, {11, 18}},
      {"Sub", [&] { IDenseVector_Sub(d, x, y); }, {-9, -22}},
      {"DotMul", [&] { IDenseVector_DotMul(d, x, y); }, {10, -40}},
      {"AddDotMul", [&] { IDenseVector_AddDotMul(d, x, x, y); }, {11, -42}},
      {"SubDotMul", [&] { IDenseVector_SubDotMul(d, x, x, y); }, {-9, 38}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying d first means that each row has to set the length itself and cannot pass on the
    // elements of an earlier row.
    IDenseVector_Zeros(d, 0);
    c.run();
    EXPECT_EQ(values(d), c.expected);
  }
}

TEST_F(IDenseVectorTest, ResultMayBeAnOperand) {
  IDenseVector *x = ivec({1, -2, 3});
  IDenseVector_Add(x, x, x);
  EXPECT_THAT(values(x), ElementsAre(2, -4, 6));
  IDenseVector *y = ivec({10, 20, 30});
  // Each y element must be read before its slot is written: 1+3*10=31, 1+3*20=61, 1+3*30=91.
  IDenseVector_AddC(y, ivec({1, 1, 1}), y, 3);  // dest = y
  EXPECT_THAT(values(y), ElementsAre(31, 61, 91));
  IDenseVector *p = ivec({17, -17, 9}), *q = ivec({5, 5, -4});
  // Each divisor is overwritten by its own remainder: 17 mod 5=2, -17 mod 5=-2 and 9 mod -4=1. p
  // is only read here and keeps its values for the next step.
  IDenseVector_DotMod(q, p, q);  // dest = divisor
  EXPECT_THAT(values(q), ElementsAre(2, -2, 1));
  // Subtracting the remainder rounds toward zero to a multiple of 4: 17-1=16, -17+1=-16, 9-1=8.
  // Since p is both x and y, an early write would spoil the remainder.
  IDenseVector_SubDotMod(p, p, p, ivec({4, 4, 4}));  // dest = x = y
  EXPECT_THAT(values(p), ElementsAre(16, -16, 8));
}

TEST_F(IDenseVectorTest, ProjectComparesBoundsWithoutOverflow) {
  struct Case { int x, l, u, p; };
  // The fields are the value, its lower and upper bound, and the expected result. The extreme rows
  // would go wrong if the bounds were compared by subtraction: INT_MIN - 1 does not fit in an int,
  // yet INT_MIN with lower bound 1 must give 1.
  const Case cases[] = {
      {-1, 0, 1, 0}, {5, 0, 10, 5}, {11, 0, 10, 10},
      {0, 2, 1, 1},                       // l > u: the upper bound wins
      {0, INT_MAX, INT_MIN, INT_MIN},     // crossed by the full range
      {INT_MIN, INT_MIN, INT_MAX, INT_MIN}, {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, -1, -1}, {INT_MIN, 1, INT_MAX, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " in [" + std::to_string(c.l) + ", " +
                 std::to_string(c.u) + "]");
    IDenseVector *d = ivec({}, 1);
    IDenseVector_Project(d, ivec({c.x}), ivec({c.l}), ivec({c.u}));
    EXPECT_THAT(values(d), ElementsAre(c.p));
  }
}

TEST_F(IDenseVectorTest, Accumulate) {
  std::vector<IDenseVector *> w;
  // w[i] holds {i+1, -(i+1)}, so the first n vectors add up to n(n+1)/2 and its negative: 10 for
  // four, 15 for five, 45 for nine.
  for (int i = 1; i <= 9; ++i) w.push_back(ivec({i, -i}));
  IDenseVector *d = ivec({}, 2);
  // The list of vectors ends at the null pointer, which has to be passed on each call. With a
  // single vector the sum is a plain copy.
  IDenseVector_Accumulate(d, w[0], nullptr);
  EXPECT_THAT(values(d), ElementsAre(1, -1));
  IDenseVector_Accumulate(d, w[0], w[1], w[2], w[3], nullptr);
  EXPECT_THAT(values(d), ElementsAre(10, -10));
  IDenseVector_Accumulate(d, w[0], w[1], w[2], w[3], w[4], nullptr);
  EXPECT_THAT(values(d), ElementsAre(15, -15));
  IDenseVector_Accumulate(d, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], nullptr);
  EXPECT_THAT(values(d), ElementsAre(45, -45));
  // This changes w[0] from {1, -1} to {3, -3}, so it has to come after the sums that use w[0] as
  // an operand.
  IDenseVector_Accumulate(w[0], w[0], w[1], nullptr);  // dest = the first
  EXPECT_THAT(values(w[0]), ElementsAre(3, -3));
  // With no vectors at all there is no length to take over, and d ends up empty.
  IDenseVector_Accumulate(d, nullptr);
  EXPECT_THAT(values(d), IsEmpty());
}

TEST_F(IDenseVectorTest, ComparisonsAndInnerProducts) {
  IDenseVector *a = ivec({1, 2}), *b = ivec({1, 3}), *e = ivec({});
  EXPECT_EQ(IDenseVector_Equal(a, b), 0);
  EXPECT_EQ(IDenseVector_NotEqual(a, b), 1);
  // The ordering must hold for every element and is not lexicographic. {1, 2} is not less than {1,
  // 3} because the first elements are equal, while {0, 1} is, since 0<1 and 1<3.
  EXPECT_EQ(IDenseVector_Less(a, b), 0);
  EXPECT_EQ(IDenseVector_LessEqual(a, b), 1);
  EXPECT_EQ(IDenseVector_Greater(b, a), 0);
  EXPECT_EQ(IDenseVector_GreaterEqual(b, a), 1);
  EXPECT_EQ(IDenseVector_Less(ivec({0, 1}), b), 1);
  EXPECT_EQ(IDenseVector_Greater(b, ivec({0, 1})), 1);
  // The results are gathered in a fixed order so that one matcher checks them all. A vector
  // compared with itself satisfies equality and the inclusive orderings, but not the strict ones.
  const int same[6] = {IDenseVector_Equal(a, a), IDenseVector_NotEqual(a, a),
                       IDenseVector_Less(a, a), IDenseVector_LessEqual(a, a),
                       IDenseVector_Greater(a, a), IDenseVector_GreaterEqual(a, a)};
  EXPECT_THAT(same, ElementsAre(1, 0, 0, 1, 0, 1));
  // Empty vectors follow the same pattern as equal ones. Less and Greater return 0, although
  // "every element is smaller" would hold trivially with no elements, so an element loop alone is
  // not enough.
  const int empty[6] = {IDenseVector_Equal(e, e), IDenseVector_NotEqual(e, e),
                        IDenseVector_Less(e, ivec({})), IDenseVector_LessEqual(e, e),
                        IDenseVector_Greater(e, ivec({})), IDenseVector_GreaterEqual(e, e)};
  EXPECT_THAT(empty, ElementsAre(1, 0, 0, 1, 0, 1));

  IDenseVector *x = ivec({1, 2}), *y = ivec({3, 4}), *z = ivec({5, -6});
  // The value is a*(x.y) + b*(x.z). Here x.y is 3+8=11 and x.z is 5-12=-7, so 2*11 + 7 = 29.
  EXPECT_EQ(IDenseVector_InnerC(x, y, 2, z, -1), 29.0);
  EXPECT_EQ(IDenseVector_InnerC(x, y, 0, z, 3), 3 * IDenseVector_Inner(x, z));
  EXPECT_EQ(IDenseVector_InnerC(x, y, 2, z, 0), 2 * IDenseVector_Inner(x, y));
  // With both scalars 0 the result is 0, and each single zero above leaves just the other term.
  EXPECT_EQ(IDenseVector_InnerC(x, y, 0, z, 0), 0.0);
  EXPECT_EQ(IDenseVector_InnerC(e, e, 1, e, 1), 0.0);
}

// ---- every error report ----

IDenseVector *full() { return imake({1, 2, 3}); }  // capacity 3, length 3

// Each row holds a label, a call, the operation named in the report and its message. The operation
// is the one that does the check, not always the one called: TwoNorm reports Sum2, SubS reports
// AddS and Zeros reports Values. Rows with two faults fix the order of checks: SMod complains
// about the capacity before the zero divisor, SModElement about the index first. A zero scalar
// divisor is reported even when x is empty.
const zarn_test::ErrorCase kDeaths[] = {
    {"Create negative", [] { IDenseVector_Create(-1); }, "Create", "invalid argument"},
    {"Destroy null", [] { IDenseVector_Destroy(nullptr); }, "Destroy", "null argument"},
    {"Size negative", [] { IDenseVector_Size(full(), -1); }, "Size", "invalid argument"},
    {"Value past length", [] { IDenseVector_Value_(imake({1}, 5), 2); }, "Value",
     "invalid argument"},
    {"SetElements above capacity", [] { IDenseVector_SetElements_(full(), 4); }, "SetElements",
     "dest too small"},
    // masked clone
    {"Clone mask is dest", [] {
       // The mask is valid and m has room for the result, so sharing m as mask and destination is
       // the one thing to report. Writing the result would overwrite mask entries still to be
       // read.
       IDenseVector *m = imake({2, 1, 0}, 3);
       IDenseVector_Clone(m, imake({10, 20, 30}), m);
     }, "Clone", "cannot partial clone in place"},
    {"Clone masked in place", [] {
       // Here the source is the destination. Moving elements to masked positions could overwrite
       // sources not yet read, so this is refused although an unmasked clone onto itself is fine.
       IDenseVector *v = full();
       IDenseVector_Clone(v, v, imake({1, 0, 0}));
     }, "Clone", "cannot partial clone in place"},
    {"Clone mask length", [] { IDenseVector_Clone(full(), full(), imake({1, 2})); }, "Clone",
     "invalid argument"},
    {"Clone invalid mask element", [] { IDenseVector_Clone(full(), imake({1, 2}), imake({1, 3})); },
     "ClonePartial", "invalid mask element"},
    {"Clone masked small dest", [] { IDenseVector_Clone(imake({0}), full(), imake({1, 2, 0})); },
     "ClonePartial", "dest too small"},
    {"DisplaySparse null", [] { IDenseVector_DisplaySparse(nullptr, 1); }, "DisplaySparse",
     "null argument"},
    {"DisplayDense null", [] { IDenseVector_DisplayDense(nullptr, 1); }, "Display",
     "null argument"},
    // fills, augments, updates
    {"Zeros above capacity", [] { IDenseVector_Zeros(full(), 4); }, "Values", "dest too small"},
    {"Series above capacity", [] { IDenseVector_Series(full(), 4, 1, 1); }, "Series",
     "dest too small"},
    {"Series zero step", [] { IDenseVector_Series(full(), -1, 1, 0); }, "Values",
     "invalid argument"},
    {"AugmentSeries zero step", [] { IDenseVector_AugmentSeries(full(), 1, 1, 0); },
     "AugmentValues", "dest too small"},
    {"AugmentIDenseVector too long", [] { IDenseVector_AugmentIDenseVector(full(), full()); },
     "AugmentIDenseVector", "dest too small"},
    {"AugmentElement full", [] { IDenseVector_AugmentElement_(full(), 1); }, "AugmentValues",
     "dest too small"},
    {"IncrementElement 0", [] { IDenseVector_IncrementElement_(full(), 0); }, "AddElement",
     "invalid argument"},
    {"DecrementElement 0", [] { IDenseVector_DecrementElement_(full(), 0); }, "AddElement",
     "invalid argument"},
    {"SubElement past length", [] { IDenseVector_SubElement_(full(), 4, 1); }, "SubElement",
     "invalid argument"},
    {"SDivElement by zero", [] { IDenseVector_SDivElement_(full(), 1, 0); }, "SDivElement",
     "division by zero"},
    {"SModElement by zero", [] { IDenseVector_SModElement_(full(), 3, 0); }, "SModElement",
     "mod by zero"},
    {"SModElement index before divisor", [] { IDenseVector_SModElement_(full(), 0, 0); },
     "SModElement", "invalid argument"},
    // reductions
    {"OneNorm null", [] { IDenseVector_OneNorm(nullptr); }, "ASum", "null argument"},
    {"TwoNorm null", [] { IDenseVector_TwoNorm(nullptr); }, "Sum2", "null argument"},
    {"InfNorm null", [] { IDenseVector_InfNorm(nullptr); }, "AMax", "null argument"},
    {"AMin null", [] { int x, i; IDenseVector_AMin(&x, &i, nullptr); }, "AMin", "null argument"},
    {"FSum past length", [] { IDenseVector_FSum(full(), 4); }, "FSum", "invalid argument"},
    {"FAddMax past the second", [] { IDenseVector_FAddMax(full(), imake({1}), 2); }, "FAddMax",
     "invalid argument"},
    // arithmetic
    {"SubS small dest", [] { IDenseVector_SubS(imake({0}), full(), 2); }, "AddS",
     "dest too small"},
    {"SubC lengths", [] { IDenseVector_SubC(full(), full(), imake({1}), 2); }, "AddC",
     "invalid argument"},
    {"SMul small dest", [] { IDenseVector_SMul(imake({0}), full(), 1); }, "SMul", "dest too small"},
    {"SDiv by zero, empty x", [] { IDenseVector_SDiv(full(), imake({}), 0); }, "SDiv",
     "division by zero"},
    {"SDotDiv zero element", [] { IDenseVector_SDotDiv(full(), 3, imake({1, 0})); }, "SDotDiv",
     "division by zero"},
    {"DotDiv zero", [] { IDenseVector_DotDiv(full(), full(), imake({1, 1, 0})); }, "DotDiv",
     "division by zero"},
    {"AddDotDiv zero", [] { IDenseVector_AddDotDiv(full(), full(), full(), imake({0, 1, 1})); },
     "AddDotDiv", "division by zero"},
    {"SubDotDiv zero", [] { IDenseVector_SubDotDiv(full(), full(), full(), imake({1, 0, 1})); },
     "SubDotDiv", "division by zero"},
    {"SMod by zero", [] { IDenseVector_SMod(full(), full(), 0); }, "SMod", "mod by zero"},
    {"SMod by zero, empty x", [] { IDenseVector_SMod(full(), imake({}), 0); }, "SMod",
     "mod by zero"},
    {"SMod capacity before divisor", [] { IDenseVector_SMod(imake({0}), full(), 0); }, "SMod",
     "dest too small"},
    {"SDotMod zero element", [] { IDenseVector_SDotMod(full(), 7, imake({3, 0})); }, "SDotMod",
     "mod by zero"},
    {"DotMod zero", [] { IDenseVector_DotMod(full(), full(), imake({1, 0, 1})); }, "DotMod",
     "mod by zero"},
    {"DotMod lengths", [] { IDenseVector_DotMod(full(), full(), imake({1})); }, "DotMod",
     "invalid argument"},
    {"AddDotMod zero", [] { IDenseVector_AddDotMod(full(), full(), full(), imake({1, 1, 0})); },
     "AddDotMod", "mod by zero"},
    {"SubDotMod zero", [] { IDenseVector_SubDotMod(full(), full(), full(), imake({0, 1, 1})); },
     "SubDotMod", "mod by zero"},
    {"SubDotMod null", [] { IDenseVector_SubDotMod(full(), nullptr, full(), full()); },
     "SubDotMod", "null argument"},
    {"Combination small dest", [] { IDenseVector_Combination(imake({0}), full(), 1, full(), 1); },
     "Combination", "dest too small"},
    {"Project u length", [] { IDenseVector_Project(full(), full(), full(), imake({1})); },
     "Project", "invalid argument"},
    {"Accumulate third shorter",
     [] { IDenseVector_Accumulate(imake({}, 3), full(), full(), imake({1}), nullptr); },
     "Accumulate", "invalid argument"},
    // comparisons, inner products
    {"NotEqual lengths", [] { IDenseVector_NotEqual(full(), imake({1})); }, "Equal",
     "invalid argument"},
    {"GreaterEqual null", [] { IDenseVector_GreaterEqual(nullptr, full()); }, "GreaterEqual",
     "null argument"},
    {"Distance lengths", [] { IDenseVector_Distance(full(), imake({1})); }, "Distance",
     "invalid argument"},
    {"InnerC y length", [] { IDenseVector_InnerC(full(), imake({1}), 1, full(), 1); }, "InnerC",
     "invalid argument"},
};

TEST_F(IDenseVectorTest, ErrorsReportOperationAndMessage) {
  // The family name is given once here, which is why the rows carry only the bare operation names.
  zarn_test::expect_errors("IDenseVector", kDeaths);
}

}  // namespace
