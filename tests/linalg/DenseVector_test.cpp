// DenseVector: lifecycle, access, masked clone, displays, fills, updates,
// reductions, arithmetic, projections, comparisons, inner products, and one
// table of every error report.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/linalg/vector_testing.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vector_testing::make;
using vector_testing::imake;
using vector_testing::values;

// NaN compares unequal to everything, itself included. A result that should be NaN therefore has
// to be checked with std::isnan, not with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity times zero is NaN in IEEE arithmetic, which makes this value a good probe for whether a
// zero scalar is really multiplied or handled apart.
const double kInf = std::numeric_limits<double>::infinity();

// The base fixture supplies vec and ivec, which build vectors from a value list and an optional
// capacity, and sink, which captures printed text by destination. Test bodies use the results of
// vec and ivec without destroying them, while vectors they get from make or DenseVector_Create are
// destroyed by hand.
class DenseVectorTest : public vector_testing::VectorTest {};

// ---- lifecycle and access ----

TEST_F(DenseVectorTest, CreateGivesCapacityAtLeastOneAndLengthZero) {
  // A request for 0 is raised to 1, so even an empty vector owns storage.
  struct Case { int asked, capacity; };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 7}}) {
    SCOPED_TRACE(c.asked);
    DenseVector *v = DenseVector_Create(c.asked);
    EXPECT_EQ(DenseVector_GetMaxElements_(v), c.capacity);
    EXPECT_EQ(DenseVector_GetElements_(v), 0);
    DenseVector_Destroy(v);
  }
}

// Size takes a wanted capacity and leaves the length alone, whether or not the storage is
// replaced.
TEST_F(DenseVectorTest, SizeOnlyGrowsAndKeepsTheLength) {
  struct Case { int capacity, length, asked, after; };
  // Asking for 2 with room for 10 keeps 10, and asking for 5 with room for 3 gives exactly 5, with
  // no spare room added. The last row asks for what is already there.
  const Case cases[] = {{1, 0, 0, 1}, {10, 4, 2, 10}, {3, 2, 5, 5}, {3, 3, 3, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    DenseVector *v = DenseVector_Create(c.capacity);
    DenseVector_SetElements_(v, c.length);
    // The same record comes back even after growth, so pointers to the vector held elsewhere stay
    // valid. A pointer to its array may not, because growth replaces the storage block.
    EXPECT_EQ(DenseVector_Size(v, c.asked), v);
    EXPECT_EQ(DenseVector_GetMaxElements_(v), c.after);
    EXPECT_EQ(DenseVector_GetElements_(v), c.length);
    DenseVector_Destroy(v);
  }
}

// A vector is two allocations under one reference count. Both must survive until the last holder
// lets go, and growing must not leave the old storage block behind.
TEST_F(DenseVectorTest, RecordAndStorageFreedOnLastDestroy) {
  vector_testing::CountingMemory memory;
  // The counting allocator goes in before Create, so that the record and its storage are both
  // counted and later released through the same interface.
  Memory_SetInterface(&memory.record);
  DenseVector *v = DenseVector_Create(4);
  EXPECT_EQ(memory.live, 2);  // record and storage
  // Reference hands back the same record with one more holder, so two Destroy calls are needed
  // from here on.
  EXPECT_EQ(DenseVector_Reference(v), v);
  DenseVector_Destroy(v);
  // The first Destroy only lowers the count.
  EXPECT_EQ(memory.frees, 0);
  DenseVector_Values(v, 4, 2.0);  // still usable
  EXPECT_EQ(DenseVector_Sum(v), 8.0);
  DenseVector_Size(v, 9);  // growth replaces the storage block
  // Still two live blocks: the record and the new storage, with the old storage already released.
  EXPECT_EQ(memory.live, 2);
  DenseVector_Destroy(v);
  EXPECT_EQ(memory.live, 0);
  // The counting allocator is a local of this test, so the default interface must be back before
  // it goes out of scope, and after the last block has been freed through it.
  Memory_Default();
}

// Elements are numbered from 1, and an index is valid up to the length. With length 2 and capacity
// 6, element 3 has storage but may not be read until the length is raised.
TEST_F(DenseVectorTest, AccessIsBoundedByTheLengthNotTheCapacity) {
  DenseVector *v = vec({1.5, 2.5}, 6);
  EXPECT_EQ(DenseVector_Value_(v, 1), 1.5);
  EXPECT_EQ(DenseVector_Value_(v, 2), 2.5);
  DenseVector_ReplaceElement_(v, 2, -4.0);
  EXPECT_EQ(DenseVector_Value_(v, 2), -4.0);
  // Raises the length to the full capacity without writing anything. This test has put no values
  // in elements 3 to 6, so below it looks only at the first.
  EXPECT_EQ(DenseVector_SetElements_(v, 6), v);
  EXPECT_EQ(DenseVector_GetElements_(v), 6);
  EXPECT_EQ(DenseVector_Array_(v)[0], 1.5);  // no value touched
}

// ---- clone ----

TEST_F(DenseVectorTest, CloneWithoutMask) {
  DenseVector *src = vec({1, 2, 3});
  // Length 1 but room for 3: the clone needs capacity, not length, and sets the length to that of
  // the source.
  DenseVector *dest = vec({9}, 3);
  DenseVector_Clone(dest, src, nullptr);
  EXPECT_THAT(values(dest), ElementsAre(1, 2, 3));
  // Copying a vector onto itself without a mask is allowed; with a mask it is refused unless the
  // vector is empty.
  DenseVector_Clone(src, src, nullptr);
  EXPECT_THAT(values(src), ElementsAre(1, 2, 3));
  // An empty source empties the destination, leaving nothing of the three old values.
  DenseVector_Clone(dest, vec({}), nullptr);
  EXPECT_THAT(values(dest), IsEmpty());
}

// The mask has one entry per source element, giving the position from 1 that the element takes in
// dest; an entry of zero or less drops the element. The new length is the number of positive
// entries, and no entry may exceed it.
TEST_F(DenseVectorTest, CloneThroughMask) {
  struct Case {
    const char *name;
    std::vector<double> src;
    std::vector<int> mask;
    std::vector<double> expected;
  };
  // With mask 2, 0, 1 the value 10 goes to position 2, 20 is dropped and 30 goes to position 1,
  // giving 30, 10. With mask 1, 1 both values are kept, so the length is 2; 20 overwrites 10 at
  // position 1, and position 2, which no entry names, becomes zero.
  const Case cases[] = {
      {"gather and reorder", {10, 20, 30}, {2, 0, 1}, {30, 10}},
      {"later source wins, unnamed position is zero", {10, 20}, {1, 1}, {20, 0}},
      {"two entries name position 2", {10, 20, 30}, {2, 2, 0}, {0, 20}},
      {"negative entries drop", {10, 20, 30}, {-1, 1, -7}, {20}},
      {"all dropped", {10, 20}, {0, 0}, {}},
      {"empty", {}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseVector *src = DenseVector_Create(static_cast<int>(c.src.size()));
    DenseVector_SetElements_(src, static_cast<int>(c.src.size()));
    std::copy(c.src.begin(), c.src.end(), DenseVector_Array_(src));
    IDenseVector *mask = IDenseVector_Create(static_cast<int>(c.mask.size()));
    IDenseVector_SetElements_(mask, static_cast<int>(c.mask.size()));
    std::copy(c.mask.begin(), c.mask.end(), IDenseVector_Array_(mask));
    // The destination starts full of -1, a value that no row expects, so a position the clone
    // forgets to write or zero shows up. Its four elements also exceed every expected length, so
    // the length must be seen to shrink.
    DenseVector *dest = make({-1, -1, -1, -1});
    EXPECT_EQ(DenseVector_Clone(dest, src, mask), dest);
    // Comparing whole vectors checks the length together with the values.
    EXPECT_EQ(values(dest), c.expected);
    DenseVector_Destroy(src);
    DenseVector_Destroy(dest);
    IDenseVector_Destroy(mask);
  }
}

// A masked clone into itself is an error for a vector with elements, as the error table shows.
// With length 0 there is nothing to overwrite, and the call passes.
TEST_F(DenseVectorTest, MaskedCloneOfAnEmptyVectorIntoItself) {
  DenseVector *v = vec({}, 3);
  DenseVector_Clone(v, v, ivec({}));
  EXPECT_EQ(DenseVector_GetElements_(v), 0);
}

// ---- displays ----

TEST_F(DenseVectorTest, DisplaysPrintExactLines) {
  // The sparse display leaves out elements equal to zero. Negative zero compares equal to zero, so
  // it goes too, and the one line left keeps its own index, 2.
  DenseVector_DisplaySparse(vec({0.0, 2.5, -0.0}), OUTPUT_LOG);
  EXPECT_EQ(sink.log(), "    2   2.5000000000000000000e+00\n");
  sink.clear();
  // One third has no exact binary form, so nineteen decimals show the stored double, which departs
  // from a run of threes near the end.
  DenseVector_DisplayDense(vec({-1.0 / 3.0}), OUTPUT_LISTING);
  EXPECT_EQ(sink.listing(), "    1   -3.3333333333333331483e-01\n");
  // Text reaches only the destination that was asked for.
  EXPECT_EQ(sink.log(), "");
  sink.clear();
  // NaN is not equal to zero, so the sparse display keeps it. The value field is at least 20
  // characters wide, hence 17 blanks before the three letters; ordinary numbers in this format
  // already exceed that width.
  DenseVector_DisplaySparse(vec({kNaN, 0.0}), OUTPUT_STATUS);
  EXPECT_EQ(sink.status(), "    1   " + std::string(17, ' ') + "nan\n");
  sink.clear();
  // The caller's format receives the index and then the value. Destinations are bits that can be
  // joined, and both receive the same text.
  DenseVector_Display(vec({0.0, 1.25}), "%d=%g;", OUTPUT_LOG | OUTPUT_STATUS);
  EXPECT_EQ(sink.log(), "1=0;2=1.25;");
  EXPECT_EQ(sink.status(), "1=0;2=1.25;");
  // Two elements make two calls, not four, although each text goes to two destinations.
  ASSERT_EQ(sink.calls().size(), 2u);  // one print per element
  sink.clear();
  // A vector with room for 4 but length 0 prints nothing at all, not even an empty line.
  DenseVector_DisplayDense(vec({}, 4), OUTPUT_LOG);
  EXPECT_TRUE(sink.calls().empty());
}

// ---- fills and augments ----

TEST_F(DenseVectorTest, Fills) {
  // A fill sets the length to the count it is given, whatever the length was before, as long as
  // the capacity of 5 allows. The calls below take the length from 3 to 0, 2, 3, 5, 4 and back to
  // 3.
  DenseVector *v = vec({7, 7, 7}, 5);
  DenseVector_Zeros(v, 0);
  EXPECT_THAT(values(v), IsEmpty());
  DenseVector_POnes(v, 2);
  EXPECT_THAT(values(v), ElementsAre(1, 1));
  DenseVector_MOnes(v, 3);
  EXPECT_THAT(values(v), ElementsAre(-1, -1, -1));
  DenseVector_Values(v, 5, 2.5);
  EXPECT_THAT(values(v), ElementsAre(2.5, 2.5, 2.5, 2.5, 2.5));
  DenseVector_Series(v, 4, 1.0, 0.5);
  EXPECT_THAT(values(v), ElementsAre(1.0, 1.5, 2.0, 2.5));
  // A zero step is handled as a constant fill, which is why the error table expects Values, not
  // Series, as the operation reported for it.
  DenseVector_Series(v, 3, 2.0, 0.0);
  EXPECT_THAT(values(v), ElementsAre(2.0, 2.0, 2.0));
}

// Each element is the one before it plus the step, so rounding errors build up along the series.
// Computing each element directly from its index would change the low bits of the results.
TEST_F(DenseVectorTest, SeriesAccumulatesByRepeatedAddition) {
  DenseVector *v = vec({}, 11);
  DenseVector_Series(v, 11, 0.0, 0.1);
  double t = 0.0;
  // Eleven elements are ten steps apart.
  for (int i = 0; i < 10; ++i) t += 0.1;
  EXPECT_EQ(DenseVector_Value_(v, 11), t);
  // Ten additions of 0.1 end just below 1, while 10 * 0.1 rounds to exactly 1.
  EXPECT_NE(DenseVector_Value_(v, 11), 10 * 0.1);  // not start + (i - 1) step
}

// An augment appends after the current length and leaves earlier elements alone. The capacity does
// not grow by itself; appending beyond it is an error.
TEST_F(DenseVectorTest, Augments) {
  DenseVector *v = vec({1, 2, 3}, 5);
  DenseVector_AugmentValues(v, 2, 7.0);
  EXPECT_THAT(values(v), ElementsAre(1, 2, 3, 7, 7));
  DenseVector_AugmentZeros(v, 0);  // k = 0 changes nothing, even when full
  EXPECT_EQ(DenseVector_GetElements_(v), 5);

  // The calls append 1, 1, 1, 3, 2 and 1 elements, nine in all, so the last one takes the final
  // free slot.
  DenseVector *w = vec({}, 9);
  DenseVector_AugmentPOnes(w, 1);
  DenseVector_AugmentMOnes(w, 1);
  DenseVector_AugmentZeros(w, 1);
  DenseVector_AugmentSeries(w, 3, 1.0, 2.0);
  // A zero step appends the constant start value, here 4 twice.
  DenseVector_AugmentSeries(w, 2, 4.0, 0.0);
  DenseVector_AugmentElement_(w, -9.5);
  EXPECT_THAT(values(w), ElementsAre(1, -1, 0, 1, 3, 5, 4, 4, -9.5));
}

// With source and destination the same, the number of elements to copy has to be the length before
// the append. Following the length as it grows would copy without end. Here 2 + 2 just fits the
// capacity of 4.
TEST_F(DenseVectorTest, AugmentWithItselfRepeatsIt) {
  DenseVector *v = vec({1, 2}, 4);
  DenseVector_AugmentDenseVector(v, v);
  EXPECT_THAT(values(v), ElementsAre(1, 2, 1, 2));
  DenseVector_AugmentDenseVector(v, vec({}));
  EXPECT_EQ(DenseVector_GetElements_(v), 4);
}

TEST_F(DenseVectorTest, ReplaceValuesUsesFloatingPointEquality) {
  DenseVector *v = vec({0.0, -0.0, 3.0});
  EXPECT_EQ(DenseVector_ReplaceValues(v, 0.0, 1.0), 2);
  EXPECT_THAT(values(v), ElementsAre(1, 1, 3));
  DenseVector *w = vec({kNaN, 1.0});
  // No element equals NaN, not even a NaN, so NaN values cannot be replaced through this call.
  EXPECT_EQ(DenseVector_ReplaceValues(w, kNaN, 5.0), 0);
  EXPECT_EQ(DenseVector_ReplaceValues(vec({}), 0.0, 1.0), 0);
}

// ---- element updates and counts ----

TEST_F(DenseVectorTest, ElementUpdates) {
  // Each call below changes a different element, so a wrong index would disturb a neighbour's
  // expected value.
  DenseVector *v = vec({1, 1, 1, 1, 1, 1});
  DenseVector_IncrementElement_(v, 1);
  DenseVector_DecrementElement_(v, 2);
  DenseVector_AddElement_(v, 3, 2.5);
  DenseVector_SubElement_(v, 4, 2.5);
  DenseVector_SMulElement_(v, 5, -3.0);
  DenseVector_SDivElement_(v, 6, 4.0);
  // From 1 in each place: 1 + 1, 1 - 1, 1 + 2.5, 1 - 2.5, 1 * -3 and 1 / 4.
  EXPECT_THAT(values(v), ElementsAre(2, 0, 3.5, -1.5, -3, 0.25));
}

// Every ordered comparison with NaN is false, and only the not-equal one is true. The counts on
// the two sides of a bound therefore need not add up to the length.
TEST_F(DenseVectorTest, CountsCountNaNOnlyAsNotEqual) {
  DenseVector *v = vec({1, kNaN, 3, 1});
  EXPECT_EQ(DenseVector_CountEqual(v, 1.0), 2);
  // The NaN and the 3.
  EXPECT_EQ(DenseVector_CountNotEqual(v, 1.0), 2);
  // The two ones. With a bound of 3 only one element is greater or equal, so the two sides cover
  // three of the four elements.
  EXPECT_EQ(DenseVector_CountLess(v, 3.0), 2);
  EXPECT_EQ(DenseVector_CountLessEqual(v, 3.0), 3);
  EXPECT_EQ(DenseVector_CountGreater(v, 1.0), 1);
  EXPECT_EQ(DenseVector_CountGreaterEqual(v, 1.0), 3);
  EXPECT_EQ(DenseVector_CountNotEqual(vec({}), 1.0), 0);
}

// ---- reductions ----

TEST_F(DenseVectorTest, SumsRunInIndexOrder) {
  // (1e16 + 1) rounds back to 1e16, so index order gives 0 where any
  // reordering that meets -1e16 first gives 1.
  DenseVector *v = vec({1e16, 1.0, -1e16});
  // Exact arithmetic would give 1. The expected 0 pins the order of additions, so a change that
  // reorders or splits the loop would be noticed here.
  EXPECT_EQ(DenseVector_Sum(v), 0.0);
  EXPECT_EQ(DenseVector_FSum(v, 3), 0.0);
  // The first two elements alone: the 1 is already lost to rounding.
  EXPECT_EQ(DenseVector_FSum(v, 2), 1e16);
  EXPECT_EQ(DenseVector_ASum(vec({-1, 2, -3})), 6.0);
  EXPECT_EQ(DenseVector_OneNorm(vec({-1, 2, -3})), 6.0);
  // The sum of squares, 1 + 4 + 9.
  EXPECT_EQ(DenseVector_Sum2(vec({-1, 2, -3})), 14.0);
  // The square root of 9 + 16. The error table shows that this norm reports its null argument from
  // Sum2, just as OneNorm reports from ASum and InfNorm from AMax.
  EXPECT_EQ(DenseVector_TwoNorm(vec({3, 4})), 5.0);
  EXPECT_EQ(DenseVector_InfNorm(vec({-7, 2})), 7.0);
}

// The vector has storage for 3 but length 0, so nothing may be read. Minimum and maximum give 0
// here, not an infinity, so a caller that must tell an empty vector from a real 0 has to look at
// the length.
TEST_F(DenseVectorTest, ReductionsOfAnEmptyVectorAreZero) {
  DenseVector *e = vec({}, 3);
  EXPECT_EQ(DenseVector_Sum(e), 0.0);
  EXPECT_EQ(DenseVector_ASum(e), 0.0);
  EXPECT_EQ(DenseVector_Sum2(e), 0.0);
  EXPECT_EQ(DenseVector_OneNorm(e), 0.0);
  EXPECT_EQ(DenseVector_TwoNorm(e), 0.0);
  EXPECT_EQ(DenseVector_InfNorm(e), 0.0);
  // A count of 0 is valid, even for an empty vector.
  EXPECT_EQ(DenseVector_FMin(e, 0), 0.0);
  EXPECT_EQ(DenseVector_FMax(e, 0), 0.0);
  EXPECT_EQ(DenseVector_FSum(e, 0), 0.0);
  EXPECT_EQ(DenseVector_FAddMin(e, e, 0), 0.0);
  EXPECT_EQ(DenseVector_FAddMax(e, e, 0), 0.0);
}

// Min, Max and AMax share one signature and rule with AMin: value and index come back through
// pointers, the index counts from 1, and among equal candidates the lowest index wins.
TEST_F(DenseVectorTest, ExtremaWithIndexKeepTheFirstOfEquals) {
  using Fn = void (*)(double *, int *, DenseVector *);
  struct Case {
    const char *name;
    Fn fn;
    std::vector<double> x;
    double value;
    int index;
  };
  // For 0, -2, 1, 1 AMin passes over the zero and finds magnitude 1 first at index 3. When every
  // element is zero it gives value 0 at index 1, and for an empty vector both value and index are
  // 0. AMax treats -4 and 4 as a tie and keeps index 1.
  const Case cases[] = {
      {"Min ties", DenseVector_Min, {3, 1, 1}, 1, 2},
      {"Max ties", DenseVector_Max, {2, 5, 5, -9}, 5, 2},
      {"AMax ties across sign", DenseVector_AMax, {-4, 4}, 4, 1},
      {"AMin skips zeros", DenseVector_AMin, {0, -2, 1, 1}, 1, 3},
      {"AMin first nonzero is the smallest", DenseVector_AMin, {0, -0.5, 1, -0.5}, 0.5, 2},
      {"AMin all zero", DenseVector_AMin, {0, 0}, 0, 1},
      {"Min empty", DenseVector_Min, {}, 0, 0},
      {"Max empty", DenseVector_Max, {}, 0, 0},
      {"AMax empty", DenseVector_AMax, {}, 0, 0},
      {"AMin empty", DenseVector_AMin, {}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseVector *v = DenseVector_Create(static_cast<int>(c.x.size()));
    DenseVector_SetElements_(v, static_cast<int>(c.x.size()));
    std::copy(c.x.begin(), c.x.end(), DenseVector_Array_(v));
    // Neither preset is an expected result, so a function that returned early on an empty vector
    // without writing its outputs would be caught.
    double value = -99;
    int index = -99;
    c.fn(&value, &index, v);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(index, c.index);
    DenseVector_Destroy(v);
  }
}

// The last argument limits the reduction to the first k elements, and k may not exceed the length
// of any vector read.
TEST_F(DenseVectorTest, LeadingPartReductionsReadOnlyKElements) {
  DenseVector *x = vec({4, 2, 9, -5});
  DenseVector *y = vec({1, 3, -20, 0});
  // Looks at 4, 2 and 9; the -5 in fourth place counts only when k is 4, two lines below.
  EXPECT_EQ(DenseVector_FMin(x, 3), 2.0);
  EXPECT_EQ(DenseVector_FMax(x, 2), 4.0);
  EXPECT_EQ(DenseVector_FMin(x, 4), -5.0);
  EXPECT_EQ(DenseVector_FSum(x, 3), 15.0);
  // The element sums are 5, 5, -11 and -5. The first two give a minimum of 5, the first three give
  // -11, and the maximum over all four is 5.
  EXPECT_EQ(DenseVector_FAddMin(x, y, 2), 5.0);
  EXPECT_EQ(DenseVector_FAddMin(x, y, 3), -11.0);
  EXPECT_EQ(DenseVector_FAddMax(x, y, 4), 5.0);
}

// ---- Scalar_Add3_ ----

TEST(ScalarAdd3, CancelsLargeTermsFirst) {
  struct Case { double a, b, c, sum; };
  // Terms of opposite sign are paired so that the large ones cancel before the small one is added:
  // 1e16 and -1e16 go first and the 1 survives. Terms of one sign are added from the smallest
  // magnitude up, so 0.1, 0.2, 0.3 and the same numbers reversed give the identical double.
  const Case cases[] = {
      {1e16, 1.0, -1e16, 1.0},    // naive order gives 0
      {1e16, -1.0, -1e16, -1.0},  // two negative terms
      {-1e16, 1e16, -1.0, -1.0},
      {1.0, 2.0, 3.0, 6.0},
      {-1.0, -2.0, -3.0, -6.0},
      {5.0, 0.0, -3.0, 2.0},
      {0.1, 0.2, 0.3, (0.1 + 0.2) + 0.3},  // ascending for one sign
      {0.3, 0.2, 0.1, (0.1 + 0.2) + 0.3},
      {kInf, 1.0, 2.0, kInf},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
    EXPECT_EQ(Scalar_Add3_(c.a, c.b, c.c), c.sum);
  }
}

TEST(ScalarAdd3, NaNAnywhereGivesNaN) {
  // (1, NaN, -1) orders the NaN as the middle term between opposite signs:
  // no ordered case holds for it.
  const double cases[][3] = {{1, kNaN, -1}, {kNaN, 1, -1}, {1, -1, kNaN}, {kNaN, -1, 1},
                             {-1, kNaN, 1}, {kNaN, kNaN, 1}, {2, 3, kNaN}, {kNaN, -2, -3}};
  // The rows put NaN in each argument position and among different signs, because the choice of
  // order rests on comparisons that are all false for NaN.
  for (const auto &c : cases) EXPECT_TRUE(std::isnan(Scalar_Add3_(c[0], c[1], c[2])));
}

// ---- arithmetic ----

TEST_F(DenseVectorTest, ScalarOperations) {
  // The source x stays unchanged up to the Negate call, so every expected value until then is
  // computed from 1, -2, 4.
  DenseVector *x = vec({1, -2, 4});
  DenseVector *d = vec({}, 3);
  // The destination is returned, and its length is set from the source: d starts with length 0.
  EXPECT_EQ(DenseVector_AddS(d, x, 0.5), d);
  EXPECT_THAT(values(d), ElementsAre(1.5, -1.5, 4.5));
  DenseVector_AddS(d, x, 0.0);
  EXPECT_THAT(values(d), ElementsAre(1, -2, 4));
  DenseVector_SubS(d, x, 0.5);
  EXPECT_THAT(values(d), ElementsAre(0.5, -2.5, 3.5));
  DenseVector_SMul(d, x, 3.0);
  EXPECT_THAT(values(d), ElementsAre(3, -6, 12));
  DenseVector_SMul(d, x, -1.0);
  EXPECT_THAT(values(d), ElementsAre(-1, 2, -4));
  DenseVector_SMul(d, x, 1.0);
  EXPECT_THAT(values(d), ElementsAre(1, -2, 4));
  DenseVector_SDiv(d, x, 4.0);
  EXPECT_THAT(values(d), ElementsAre(0.25, -0.5, 1));
  DenseVector_SDiv(d, x, -1.0);
  EXPECT_THAT(values(d), ElementsAre(-1, 2, -4));
  // Divides the scalar by each element, 2/1 and 2/4. The shorter source also cuts the length of d
  // from 3 to 2.
  DenseVector_SDotDiv(d, 2.0, vec({1, 4}));
  EXPECT_THAT(values(d), ElementsAre(2, 0.5));
  // With a zero numerator the result is all zeros and the elements are not tested as divisors, so
  // the 0 in the vector is accepted. With a numerator of 2 the error table expects a division by
  // zero.
  DenseVector_SDotDiv(d, 0.0, vec({1, 0}));
  EXPECT_THAT(values(d), ElementsAre(0, 0));
  // Negate and Invert work in place, so Invert starts from -1, 2, -4.
  DenseVector_Negate(x);
  EXPECT_THAT(values(x), ElementsAre(-1, 2, -4));
  DenseVector_Invert(x);
  EXPECT_THAT(values(x), ElementsAre(-1, 0.5, -0.25));
}

// A zero scalar means that the source values are not used. Plain multiplication would give NaN for
// each of these three elements, and callers would then see values from a vector they had scaled
// away.
TEST_F(DenseVectorTest, SMulByZeroGivesZerosEvenForInfinities) {
  DenseVector *d = vec({}, 3);
  DenseVector_SMul(d, vec({kInf, -kInf, kNaN}), 0.0);
  EXPECT_THAT(values(d), ElementsAre(0, 0, 0));
  // Both scalars are zero, so neither source contributes, yet the length still comes out as 3.
  DenseVector_Combination(d, vec({kInf, 1, 2}), 0.0, vec({1, 2, 3}), 0.0);
  EXPECT_THAT(values(d), ElementsAre(0, 0, 0));
}

// The same x and y serve most of the checks, with z as the third operand of the combined forms.
// Every result replaces the contents of d.
TEST_F(DenseVectorTest, ElementWiseOperations) {
  DenseVector *x = vec({1, 5, -4});
  DenseVector *y = vec({2, 3, 2});
  DenseVector *z = vec({4, -1, 0.5});
  DenseVector *d = vec({}, 3);
  DenseVector_Add(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(3, 8, -2));
  DenseVector_Sub(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(-1, 2, -6));
  DenseVector_DotMul(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(2, 15, -8));
  DenseVector_DotDiv(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(0.5, 5.0 / 3.0, -2));
  DenseVector_DotMin(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(1, 3, -4));
  DenseVector_DotMax(d, x, y);
  EXPECT_THAT(values(d), ElementsAre(2, 5, 2));
  // Compares magnitudes and stores the magnitude, not the signed element: -4 against 3 gives 3,
  // and 1 against -2 gives 1.
  DenseVector_DotAMin(d, vec({-4, 1, -3}), vec({3, -2, 3}));
  EXPECT_THAT(values(d), ElementsAre(3, 1, 3));
  DenseVector_DotAMax(d, vec({-4, 1, -3}), vec({3, -2, 3}));
  EXPECT_THAT(values(d), ElementsAre(4, 2, 3));
  // x + y * z for each element: 1 + 8, 5 - 3 and -4 + 1.
  DenseVector_AddDotMul(d, x, y, z);
  EXPECT_THAT(values(d), ElementsAre(9, 2, -3));
  // x - y * z: 1 - 8, 5 + 3 and -4 - 1.
  DenseVector_SubDotMul(d, x, y, z);
  EXPECT_THAT(values(d), ElementsAre(-7, 8, -5));
  // x + y / z: 1 + 0.5, 5 - 3 and -4 + 4. The divisor is z, so a zero there is an error.
  DenseVector_AddDotDiv(d, x, y, z);
  EXPECT_THAT(values(d), ElementsAre(1.5, 2, 0));
  // x - y / z: 1 - 0.5, 5 + 3 and -4 - 4.
  DenseVector_SubDotDiv(d, x, y, z);
  EXPECT_THAT(values(d), ElementsAre(0.5, 8, -8));
}

// Scalars of 0, 1 and -1 are tried alongside ordinary ones, because special handling of them must
// agree with the general formula on ordinary numbers.
TEST_F(DenseVectorTest, LinearCombinationsAndTheirSpecialScalars) {
  DenseVector *x = vec({1, 2});
  DenseVector *y = vec({10, 20});
  DenseVector *d = vec({}, 2);
  struct Case {
    const char *name;
    std::function<void()> run;
    std::vector<double> expected;
  };
  // AddC is x + c * y, SubC is x - c * y and Combination is a * x + b * y. With c = 2, SubC gives
  // 1 - 20 = -19 and 2 - 40 = -38; Combination with 2 and 0.5 gives 2 + 5 = 7 and 4 + 10 = 14.
  const Case cases[] = {
      {"AddC 0", [&] { DenseVector_AddC(d, x, y, 0.0); }, {1, 2}},
      {"AddC 1", [&] { DenseVector_AddC(d, x, y, 1.0); }, {11, 22}},
      {"AddC -1", [&] { DenseVector_AddC(d, x, y, -1.0); }, {-9, -18}},
      {"AddC 0.5", [&] { DenseVector_AddC(d, x, y, 0.5); }, {6, 12}},
      {"SubC 2", [&] { DenseVector_SubC(d, x, y, 2.0); }, {-19, -38}},
      {"SubC -1", [&] { DenseVector_SubC(d, x, y, -1.0); }, {11, 22}},
      {"Combination a 0", [&] { DenseVector_Combination(d, x, 0.0, y, 2.0); }, {20, 40}},
      {"Combination b 0", [&] { DenseVector_Combination(d, x, 3.0, y, 0.0); }, {3, 6}},
      {"Combination a 1", [&] { DenseVector_Combination(d, x, 1.0, y, -2.0); }, {-19, -38}},
      {"Combination b 1", [&] { DenseVector_Combination(d, x, -3.0, y, 1.0); }, {7, 14}},
      {"Combination", [&] { DenseVector_Combination(d, x, 2.0, y, 0.5); }, {7, 14}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Empties d before each run. Some rows expect the same numbers, such as the last two, and
    // without this an operation that did nothing could pass on the result of the row before.
    DenseVector_Zeros(d, 0);
    c.run();
    EXPECT_EQ(values(d), c.expected);
  }
}

// Each operation gives the same result when dest is one of its operands.
TEST_F(DenseVectorTest, ResultMayBeAnyOperand) {
  using Op = std::function<void(DenseVector *, DenseVector *, DenseVector *, DenseVector *)>;
  // The field operands tells how many of x, y and z the operation reads, and so how many of them
  // can also be its destination.
  struct Case { const char *name; Op op; int operands; };
  // All operations are wrapped to one signature of destination and three sources; the lambdas with
  // fewer operands ignore the rest.
  const Case cases[] = {
      {"Add", [](auto d, auto x, auto y, auto) { DenseVector_Add(d, x, y); }, 2},
      {"Sub", [](auto d, auto x, auto y, auto) { DenseVector_Sub(d, x, y); }, 2},
      {"DotMul", [](auto d, auto x, auto y, auto) { DenseVector_DotMul(d, x, y); }, 2},
      {"DotDiv", [](auto d, auto x, auto y, auto) { DenseVector_DotDiv(d, x, y); }, 2},
      {"DotMin", [](auto d, auto x, auto y, auto) { DenseVector_DotMin(d, x, y); }, 2},
      {"DotAMax", [](auto d, auto x, auto y, auto) { DenseVector_DotAMax(d, x, y); }, 2},
      {"AddC", [](auto d, auto x, auto y, auto) { DenseVector_AddC(d, x, y, 3.0); }, 2},
      {"SubC", [](auto d, auto x, auto y, auto) { DenseVector_SubC(d, x, y, 3.0); }, 2},
      {"Combination",
       [](auto d, auto x, auto y, auto) { DenseVector_Combination(d, x, 2.0, y, -3.0); }, 2},
      {"AddS", [](auto d, auto x, auto, auto) { DenseVector_AddS(d, x, 1.5); }, 1},
      {"SMul", [](auto d, auto x, auto, auto) { DenseVector_SMul(d, x, 1.5); }, 1},
      {"SDotDiv", [](auto d, auto x, auto, auto) { DenseVector_SDotDiv(d, 3.0, x); }, 1},
      {"AddDotMul", [](auto d, auto x, auto y, auto z) { DenseVector_AddDotMul(d, x, y, z); }, 3},
      {"SubDotDiv", [](auto d, auto x, auto y, auto z) { DenseVector_SubDotDiv(d, x, y, z); }, 3},
      {"Project", [](auto d, auto x, auto y, auto z) { DenseVector_Project(d, x, y, z); }, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::initializer_list<double> xs = {1, -2, 3}, ys = {4, 5, -6}, zs = {7, 8, 9};
    // The reference result is computed into a vector that is no operand. The aliased runs are
    // compared with it, so this test checks only that aliasing makes no difference, not that the
    // formula is right.
    DenseVector *fresh = vec({}, 3);
    c.op(fresh, vec(xs), vec(ys), vec(zs));
    // Each operand takes a turn as destination: alias 0 writes into x, 1 into y and 2 into z.
    for (int alias = 0; alias < c.operands; ++alias) {
      SCOPED_TRACE(alias);
      // New operands for each turn, because the run before has overwritten one of them.
      DenseVector *ops[3] = {vec(xs), vec(ys), vec(zs)};
      c.op(ops[alias], ops[0], ops[1], ops[2]);
      EXPECT_EQ(values(ops[alias]), values(fresh));
    }
  }
  DenseVector *x = vec({1, 2, 3});
  // All three arguments are one vector, so every sum must be formed from both old values before it
  // is stored: 1 + 1, 2 + 2 and 3 + 3.
  DenseVector_Add(x, x, x);
  EXPECT_THAT(values(x), ElementsAre(2, 4, 6));
  DenseVector *y = vec({10, 20, 30});
  // The destination is the scaled operand, so x must not be copied into it before y has been read.
  // The results are 1 + 5, 1 + 10 and 1 + 15.
  DenseVector_AddC(y, vec({1, 1, 1}), y, 0.5);  // dest = y
  EXPECT_THAT(values(y), ElementsAre(6, 11, 16));
}

// ---- projections ----

TEST_F(DenseVectorTest, ProjectClampsAndTheUpperBoundWinsWhenBoundsCross) {
  // The point x, its lower and upper bounds l and u, and the expected projection p.
  struct Case { double x, l, u, p; };
  // The lower bound is applied first and the upper bound last. With l = 2 and u = 1, x = 0 is
  // below l and still ends at 1, as does every x in the crossed rows. A NaN point also lands on
  // the upper bound, and infinite bounds leave 4 as it is.
  const Case cases[] = {
      {-1, 0, 1, 0}, {0.5, 0, 1, 0.5}, {3, 0, 1, 1}, {1, 0, 1, 1},
      {0, 2, 1, 1}, {1.5, 2, 1, 1}, {5, 2, 1, 1}, {-kInf, 2, 1, 1},
      {kNaN, 0, 1, 1}, {4, -kInf, kInf, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    DenseVector *d = vec({}, 1);
    DenseVector_Project(d, vec({c.x}), vec({c.l}), vec({c.u}));
    EXPECT_THAT(values(d), ElementsAre(c.p));
  }
}

// ProjectDirection gives the step that is really possible: x + d is projected onto the bounds and
// x is subtracted again. ProjectDirection2 keeps the whole of d unless x is at or beyond the bound
// that d points to, in which case both give 0.
TEST_F(DenseVectorTest, ProjectedSteps) {
  // step is the result expected from ProjectDirection and step2 the one from ProjectDirection2.
  struct Case { double d, x, l, u, step, step2; };
  // From x = 0.5 with d = 1 the trial point 1.5 is cut to 1, so the step is 0.5 while step2 stays
  // 1. In the row with d = 1, x = 1.5, l = 2, u = 1 projecting alone would give 1 - 1.5 = -0.5, so
  // the test for being at a bound has to come before the projection. In the last row 2.5 - 3 =
  // -0.5 goes to u = 1, a step of -1.5.
  const Case cases[] = {
      {-1, 0, 0, 1, 0, 0},        // at the lower bound, moving down
      {1, 0.5, 0, 1, 0.5, 1},     // clipped at u
      {1, 1, 0, 1, 0, 0},         // at the upper bound, moving up
      {0.25, 0.5, 0, 1, 0.25, 0.25},
      {-2, 0.5, 0, 1, -0.5, -2},  // clipped at l
      {0, 0.5, 0, 1, 0, 0},
      {1, 0.5, 2, 1, 0.5, 1},     // crossed bounds: x + d below l goes to u
      {1, 1.5, 2, 1, 0, 0},       // crossed bounds: x >= u and d >= 0
      {-1, 1.5, 2, 1, 0, 0},      // crossed bounds: x <= l and d <= 0
      {-3, 2.5, 2, 1, -1.5, -3},  // crossed bounds: clipped to u below l
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " at " + std::to_string(c.x));
    DenseVector *dest = vec({}, 1);
    DenseVector *d = vec({c.d}), *x = vec({c.x}), *l = vec({c.l}), *u = vec({c.u});
    DenseVector_ProjectDirection(dest, d, x, l, u);
    EXPECT_THAT(values(dest), ElementsAre(c.step));
    DenseVector_ProjectDirection2(dest, d, x, l, u);
    EXPECT_THAT(values(dest), ElementsAre(c.step2));
  }
  // One vector now holds a blocked, a clipped and another blocked element, so each must be decided
  // on its own. Only the middle one differs between the two functions.
  DenseVector *dest = vec({}, 3);
  DenseVector *l = vec({0, 0, 0}), *u = vec({1, 1, 1});
  DenseVector_ProjectDirection(dest, vec({-1, 1, 1}), vec({0, 0.5, 1}), l, u);
  EXPECT_THAT(values(dest), ElementsAre(0, 0.5, 0));
  DenseVector_ProjectDirection2(dest, vec({-1, 1, 1}), vec({0, 0.5, 1}), l, u);
  EXPECT_THAT(values(dest), ElementsAre(0, 1, 0));
}

// Even when no bound is reached, the step is formed as (x + d) - x and carries the rounding of
// that sum. Returning d directly as a shortcut would change results.
TEST_F(DenseVectorTest, ProjectedStepKeepsTheRoundingOfTheTrialPoint) {
  DenseVector *dest = vec({}, 1);
  // The bounds of -10 and 10 are far from the point, so the difference comes from rounding and not
  // from clipping.
  DenseVector_ProjectDirection(dest, vec({0.1}), vec({1.0 / 3.0}), vec({-10}), vec({10}));
  EXPECT_EQ(DenseVector_Value_(dest, 1), (1.0 / 3.0 + 0.1) - 1.0 / 3.0);
  EXPECT_NE(DenseVector_Value_(dest, 1), 0.1);
}

// ---- accumulation ----

TEST_F(DenseVectorTest, AccumulateListsOfEveryGroupShape) {
  // Vector number i holds i and 10 * i, so a sum over the first k is the triangular number of k
  // and ten times that. A vector left out or added twice changes the total.
  std::vector<DenseVector *> w;
  for (int i = 1; i <= 9; ++i) w.push_back(vec({double(i), 10.0 * i}));
  DenseVector *d = vec({}, 2);
  // The list of vectors ends at the first null pointer, so each call must close with one.
  DenseVector_Accumulate(d, w[0], nullptr);
  EXPECT_THAT(values(d), ElementsAre(1, 10));
  // Lists of 1, 4, 5, 6 and 9 vectors are tried, with 1 + 2 + 3 + 4 = 10 here and 45 for all nine.
  // The error table also gives a short vector in third and in sixth place, so lengths are checked
  // early and late in a list.
  DenseVector_Accumulate(d, w[0], w[1], w[2], w[3], nullptr);
  EXPECT_THAT(values(d), ElementsAre(10, 100));
  DenseVector_Accumulate(d, w[0], w[1], w[2], w[3], w[4], nullptr);
  EXPECT_THAT(values(d), ElementsAre(15, 150));
  DenseVector_Accumulate(d, w[0], w[1], w[2], w[3], w[4], w[5], nullptr);
  EXPECT_THAT(values(d), ElementsAre(21, 210));
  DenseVector_Accumulate(d, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], nullptr);
  EXPECT_THAT(values(d), ElementsAre(45, 450));
  // With no vectors at all there is no length to take over, and dest becomes empty instead of
  // keeping its two elements.
  DenseVector_Accumulate(d, nullptr);
  EXPECT_THAT(values(d), IsEmpty());
  DenseVector_Accumulate(d, vec({}), nullptr);
  EXPECT_THAT(values(d), IsEmpty());
}

// The sum runs strictly in list order for each element, so the order of the arguments is part of
// the result when magnitudes differ widely.
TEST_F(DenseVectorTest, AccumulateAddsLeftToRightAndDestMayBeTheFirst) {
  DenseVector *a = vec({1e16, 1});
  DenseVector *one = vec({1, 1});
  DenseVector *minus = vec({-1e16, 1});
  DenseVector *d = vec({}, 2);
  // ((1e16 + 1) + 1) - 1e16: each 1 is lost to rounding in turn.
  DenseVector_Accumulate(d, a, one, one, minus, nullptr);
  // The second element has no rounding and shows that all four vectors were added.
  EXPECT_THAT(values(d), ElementsAre(0, 4));
  // The destination is also the first vector of the list. Its old values must enter the sum, so it
  // may not be cleared at the start.
  DenseVector_Accumulate(a, a, one, nullptr);
  EXPECT_THAT(values(a), ElementsAre(1e16, 2));
}

// ---- comparisons, distance, inner products ----

TEST_F(DenseVectorTest, Comparisons) {
  using Fn = int (*)(DenseVector *, DenseVector *);
  // The order here must match the columns of results below, because both are indexed by the same
  // number.
  const Fn fns[] = {DenseVector_Equal, DenseVector_NotEqual, DenseVector_Less,
                    DenseVector_LessEqual, DenseVector_Greater, DenseVector_GreaterEqual};
  struct Case {
    const char *name;
    std::vector<double> a, b;
    // One expected result per function, with 1 for true.
    int results[6];  // Equal NotEqual Less LessEqual Greater GreaterEqual
  };
  // An ordering holds for a vector only if it holds throughout: 1, 4 against 2, 3 is neither below
  // nor above. A NaN pair counts against equality but not against any ordering, so Less and
  // Greater are both true there. Two empty vectors are equal, and the strict orderings are then
  // false.
  const Case cases[] = {
      {"equal content", {1, 2}, {1, 2}, {1, 0, 0, 1, 0, 1}},
      {"below", {1, 2}, {2, 3}, {0, 1, 1, 1, 0, 0}},
      {"above", {3, 4}, {2, 3}, {0, 1, 0, 0, 1, 1}},
      {"mixed", {1, 4}, {2, 3}, {0, 1, 0, 0, 0, 0}},
      {"one tie", {1, 2}, {1, 3}, {0, 1, 0, 1, 0, 0}},
      {"NaN fails only Equal", {kNaN}, {1}, {0, 1, 1, 1, 1, 1}},
      {"NaN both", {kNaN}, {kNaN}, {0, 1, 1, 1, 1, 1}},
      {"empty", {}, {}, {1, 0, 0, 1, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both get room for 4 elements, more than any row needs, so the length alone must decide how
    // much is compared.
    DenseVector *a = DenseVector_Create(4), *b = DenseVector_Create(4);
    DenseVector_SetElements_(a, static_cast<int>(c.a.size()));
    DenseVector_SetElements_(b, static_cast<int>(c.b.size()));
    std::copy(c.a.begin(), c.a.end(), DenseVector_Array_(a));
    std::copy(c.b.begin(), c.b.end(), DenseVector_Array_(b));
    for (int f = 0; f < 6; ++f) EXPECT_EQ(fns[f](a, b), c.results[f]) << "function " << f;
    DenseVector_Destroy(a);
    DenseVector_Destroy(b);
  }
  // The same record is decided without reading it: a NaN equals itself.
  DenseVector *v = vec({kNaN, 1});
  // The same answers as for equal content. Two separate vectors that both hold NaN are not equal,
  // as the row with NaN on both sides shows, so the result depends on whether the arguments are
  // one record.
  const int same[6] = {1, 0, 0, 1, 0, 1};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(fns[f](v, v), same[f]) << "function " << f;
}

TEST_F(DenseVectorTest, DistanceAndInnerProducts) {
  // The two norm of the difference: the square root of 9 + 16. The arguments are only compared,
  // and no destination is needed.
  EXPECT_EQ(DenseVector_Distance(vec({0, 0}), vec({3, 4})), 5.0);
  EXPECT_EQ(DenseVector_Distance(vec({}), vec({})), 0.0);
  // 1 * 3 + 2 * 4.
  EXPECT_EQ(DenseVector_Inner(vec({1, 2}), vec({3, 4})), 11.0);
  EXPECT_EQ(DenseVector_Inner(vec({}), vec({})), 0.0);
  // Index order: (1e16 * 1 + 1 * 1) rounds back before -1e16 joins.
  EXPECT_EQ(DenseVector_Inner(vec({1e16, 1, -1e16}), vec({1, 1, 1})), 0.0);
  // The inner product of x with y is 11 and with z is 5 - 12 = -7; the checks below are built from
  // these two numbers.
  DenseVector *x = vec({1, 2}), *y = vec({3, 4}), *z = vec({5, -6});
  // InnerC is the inner product of x with a combination of y and z, each vector followed by its
  // scalar. With the scalar of z at 0 only 2 * 11 = 22 is left.
  EXPECT_EQ(DenseVector_InnerC(x, y, 2.0, z, 0.0), 2 * DenseVector_Inner(x, y));
  EXPECT_EQ(DenseVector_InnerC(x, y, 0.0, z, 3.0), 3 * DenseVector_Inner(x, z));
  // The combination is formed for each element before the multiplication by x: 1 * (6 - 5) + 2 *
  // (8 + 6) = 29, equal to 2 * 11 + 7.
  EXPECT_EQ(DenseVector_InnerC(x, y, 2.0, z, -1.0), 1 * (6 - 5) + 2 * (8 + 6));
  // A zero scalar drops its vector, infinities and all.
  DenseVector *inf = vec({kInf, kNaN});
  // Multiplying the infinity by 0 would turn the whole result into NaN; dropping the vector leaves
  // just the -7 from z.
  EXPECT_EQ(DenseVector_InnerC(x, inf, 0.0, z, 1.0), -7.0);
  EXPECT_EQ(DenseVector_InnerC(x, inf, 0.0, inf, 0.0), 0.0);
  EXPECT_EQ(DenseVector_InnerC(vec({}), vec({}), 1.0, vec({}), 1.0), 0.0);
}

// ---- every error report ----

DenseVector *full() { return make({1, 2, 3}); }  // capacity 3, length 3

// Each row gives a name, a call, and the operation and message it must report. The operation is
// the one that makes the check, often an inner one: POnes reports Values, SubS reports AddS and
// NotEqual reports Equal. Some rows break two rules to pin the order of checks: null before
// lengths, lengths before capacity, and capacity or index before a zero divisor. Special scalars
// do not bypass checks: SMul by 0 still needs room in dest, and SDiv by 0 is refused even for an
// empty vector.
const zarn_test::ErrorCase kDeaths[] = {
    // lifecycle and access
    {"Create negative", [] { DenseVector_Create(-1); }, "Create", "invalid argument"},
    {"Reference null", [] { DenseVector_Reference(nullptr); }, "Reference", "null argument"},
    {"Destroy null", [] { DenseVector_Destroy(nullptr); }, "Destroy", "null argument"},
    {"Size null", [] { DenseVector_Size(nullptr, 1); }, "Size", "null argument"},
    {"Size negative", [] { DenseVector_Size(full(), -1); }, "Size", "invalid argument"},
    {"GetMaxElements null", [] { DenseVector_GetMaxElements_(nullptr); }, "GetMaxElements",
     "null argument"},
    {"GetElements null", [] { DenseVector_GetElements_(nullptr); }, "GetElements",
     "null argument"},
    {"SetElements above capacity", [] { DenseVector_SetElements_(full(), 4); }, "SetElements",
     "dest too small"},
    {"SetElements negative", [] { DenseVector_SetElements_(full(), -1); }, "SetElements",
     "invalid argument"},
    {"Array null", [] { DenseVector_Array_(nullptr); }, "Array", "null argument"},
    {"Value 0", [] { DenseVector_Value_(make({1, 2}, 8), 0); }, "Value", "invalid argument"},
    {"Value past length", [] { DenseVector_Value_(make({1, 2}, 8), 3); }, "Value",
     "invalid argument"},
    {"ReplaceElement past length", [] { DenseVector_ReplaceElement_(make({1}, 8), 2, 0.0); },
     "ReplaceElement", "invalid argument"},
    // clone
    {"Clone null dest", [] { DenseVector_Clone(nullptr, full(), nullptr); }, "Clone",
     "null argument"},
    {"Clone small dest", [] { DenseVector_Clone(make({0}), full(), nullptr); }, "Clone",
     "dest too small"},
    {"Clone mask length", [] { DenseVector_Clone(full(), make({1, 2}), imake({1})); }, "Clone",
     "invalid argument"},
    {"Clone masked in place", [] {
       // A named vector is needed, since two calls to full would give two records and the call
       // would not be in place. The mask 1, 2, 3 would move nothing, yet the call is refused.
       DenseVector *v = full();
       DenseVector_Clone(v, v, imake({1, 2, 3}));
     }, "Clone", "cannot partial clone in place"},
    {"Clone mask entry above kept count", [] { DenseVector_Clone(full(), make({1, 2}), imake({1, 3})); },
     "ClonePartial", "invalid mask element"},
    {"Clone mask of zeros and one large entry",
     [] { DenseVector_Clone(full(), make({1, 2}), imake({0, 2})); }, "ClonePartial",
     "invalid mask element"},
    {"Clone masked small dest", [] { DenseVector_Clone(make({0}), make({1, 2}), imake({1, 3})); },
     "ClonePartial", "dest too small"},
    // displays
    {"Display null", [] { DenseVector_Display(nullptr, "%d %g\n", 1); }, "Display",
     "null argument"},
    {"DisplayDense null", [] { DenseVector_DisplayDense(nullptr, 1); }, "Display",
     "null argument"},
    {"DisplaySparse null", [] { DenseVector_DisplaySparse(nullptr, 1); }, "DisplaySparse",
     "null argument"},
    // fills and augments
    {"Zeros above capacity", [] { DenseVector_Zeros(full(), 4); }, "Values", "dest too small"},
    {"POnes negative", [] { DenseVector_POnes(full(), -1); }, "Values", "invalid argument"},
    {"MOnes null", [] { DenseVector_MOnes(nullptr, 1); }, "Values", "null argument"},
    {"Values above capacity", [] { DenseVector_Values(full(), 4, 1.0); }, "Values",
     "dest too small"},
    {"Series above capacity", [] { DenseVector_Series(full(), 4, 1.0, 0.5); }, "Series",
     "dest too small"},
    {"Series zero step", [] { DenseVector_Series(full(), 4, 1.0, 0.0); }, "Values",
     "dest too small"},
    {"AugmentValues past capacity", [] { DenseVector_AugmentValues(make({1, 2, 3}, 4), 2, 7.0); },
     "AugmentValues", "dest too small"},
    {"AugmentZeros negative", [] { DenseVector_AugmentZeros(full(), -1); }, "AugmentValues",
     "invalid argument"},
    {"AugmentPOnes past capacity", [] { DenseVector_AugmentPOnes(full(), 1); }, "AugmentValues",
     "dest too small"},
    {"AugmentMOnes null", [] { DenseVector_AugmentMOnes(nullptr, 1); }, "AugmentValues",
     "null argument"},
    {"AugmentSeries past capacity", [] { DenseVector_AugmentSeries(full(), 1, 1.0, 1.0); },
     "AugmentSeries", "dest too small"},
    {"AugmentSeries zero step", [] { DenseVector_AugmentSeries(full(), 1, 1.0, 0.0); },
     "AugmentValues", "dest too small"},
    {"AugmentDenseVector too long", [] { DenseVector_AugmentDenseVector(make({1}, 2), full()); },
     "AugmentDenseVector", "dest too small"},
    {"AugmentDenseVector null", [] { DenseVector_AugmentDenseVector(full(), nullptr); },
     "AugmentDenseVector", "null argument"},
    {"AugmentElement full", [] { DenseVector_AugmentElement_(full(), 1.0); }, "AugmentValues",
     "dest too small"},
    {"ReplaceValues null", [] { DenseVector_ReplaceValues(nullptr, 0.0, 1.0); }, "ReplaceValues",
     "null argument"},
    // element updates
    {"IncrementElement 0", [] { DenseVector_IncrementElement_(full(), 0); }, "AddElement",
     "invalid argument"},
    {"DecrementElement past length", [] { DenseVector_DecrementElement_(full(), 4); },
     "SubElement", "invalid argument"},
    {"AddElement null", [] { DenseVector_AddElement_(nullptr, 1, 1.0); }, "AddElement",
     "null argument"},
    {"SubElement 0", [] { DenseVector_SubElement_(full(), 0, 1.0); }, "SubElement",
     "invalid argument"},
    {"SMulElement 0", [] { DenseVector_SMulElement_(full(), 0, 1.0); }, "SMulElement",
     "invalid argument"},
    {"SDivElement by zero", [] { DenseVector_SDivElement_(full(), 1, 0.0); }, "SDivElement",
     "division by zero"},
    {"SDivElement index before divisor", [] { DenseVector_SDivElement_(full(), 0, 0.0); },
     "SDivElement", "invalid argument"},
    // counts and reductions
    {"CountEqual null", [] { DenseVector_CountEqual(nullptr, 0.0); }, "CountEqual",
     "null argument"},
    {"CountGreaterEqual null", [] { DenseVector_CountGreaterEqual(nullptr, 0.0); },
     "CountGreaterEqual", "null argument"},
    {"Sum null", [] { DenseVector_Sum(nullptr); }, "Sum", "null argument"},
    {"ASum null", [] { DenseVector_ASum(nullptr); }, "ASum", "null argument"},
    {"OneNorm null", [] { DenseVector_OneNorm(nullptr); }, "ASum", "null argument"},
    {"Sum2 null", [] { DenseVector_Sum2(nullptr); }, "Sum2", "null argument"},
    {"TwoNorm null", [] { DenseVector_TwoNorm(nullptr); }, "Sum2", "null argument"},
    {"InfNorm null", [] { DenseVector_InfNorm(nullptr); }, "AMax", "null argument"},
    {"Min null", [] { double x; int i; DenseVector_Min(&x, &i, nullptr); }, "Min",
     "null argument"},
    {"Max null value", [] { int i; DenseVector_Max(nullptr, &i, full()); }, "Max",
     "null argument"},
    {"AMax null index", [] { double x; DenseVector_AMax(&x, nullptr, full()); }, "AMax",
     "null argument"},
    {"AMin null", [] { double x; int i; DenseVector_AMin(&x, &i, nullptr); }, "AMin",
     "null argument"},
    {"FMin negative", [] { DenseVector_FMin(full(), -1); }, "FMin", "invalid argument"},
    {"FMax past length", [] { DenseVector_FMax(full(), 4); }, "FMax", "invalid argument"},
    {"FSum past length", [] { DenseVector_FSum(make({1}, 5), 2); }, "FSum", "invalid argument"},
    {"FAddMin past the second", [] { DenseVector_FAddMin(full(), make({1, 2}), 3); }, "FAddMin",
     "invalid argument"},
    {"FAddMax null", [] { DenseVector_FAddMax(full(), nullptr, 0); }, "FAddMax",
     "null argument"},
    // arithmetic
    {"Negate null", [] { DenseVector_Negate(nullptr); }, "Negate", "null argument"},
    {"Invert zero", [] { DenseVector_Invert(make({2, 0})); }, "Invert", "division by zero"},
    {"Invert negative zero", [] { DenseVector_Invert(make({-0.0})); }, "Invert",
     "division by zero"},
    {"AddS null", [] { DenseVector_AddS(full(), nullptr, 1.0); }, "AddS", "null argument"},
    {"SubS small dest", [] { DenseVector_SubS(make({0}), full(), 1.0); }, "AddS",
     "dest too small"},
    {"SubS zero small dest", [] { DenseVector_SubS(make({0}), full(), 0.0); }, "AddS",
     "dest too small"},
    {"SMul small dest", [] { DenseVector_SMul(make({0}), full(), 0.0); }, "SMul",
     "dest too small"},
    {"SDiv by zero, empty x", [] { DenseVector_SDiv(full(), make({}), 0.0); }, "SDiv",
     "division by zero"},
    {"SDiv capacity before divisor", [] { DenseVector_SDiv(make({0}), full(), 0.0); }, "SDiv",
     "dest too small"},
    {"SDotDiv zero element", [] { DenseVector_SDotDiv(full(), 2.0, make({1, 0})); }, "SDotDiv",
     "division by zero"},
    {"Add lengths", [] { DenseVector_Add(make({}, 4), full(), make({1, 2, 3, 4})); }, "Add",
     "invalid argument"},
    {"Add small dest", [] { DenseVector_Add(make({0, 0}), full(), full()); }, "Add",
     "dest too small"},
    {"Add lengths before capacity", [] { DenseVector_Add(make({0}), full(), make({1, 2})); },
     "Add", "invalid argument"},
    {"Add null before lengths", [] { DenseVector_Add(full(), make({1}), nullptr); }, "Add",
     "null argument"},
    {"Sub lengths", [] { DenseVector_Sub(full(), full(), make({1})); }, "Sub",
     "invalid argument"},
    {"DotMul small dest", [] { DenseVector_DotMul(make({0}), full(), full()); }, "DotMul",
     "dest too small"},
    {"DotDiv zero", [] { DenseVector_DotDiv(full(), full(), make({1, 0, 1})); }, "DotDiv",
     "division by zero"},
    {"DotMin lengths", [] { DenseVector_DotMin(full(), full(), make({1})); }, "DotMin",
     "invalid argument"},
    {"DotMax null", [] { DenseVector_DotMax(nullptr, full(), full()); }, "DotMax",
     "null argument"},
    {"DotAMin small dest", [] { DenseVector_DotAMin(make({0}), full(), full()); }, "DotAMin",
     "dest too small"},
    {"DotAMax lengths", [] { DenseVector_DotAMax(full(), make({1}), full()); }, "DotAMax",
     "invalid argument"},
    {"AddDotMul z length", [] { DenseVector_AddDotMul(full(), full(), full(), make({1})); },
     "AddDotMul", "invalid argument"},
    {"SubDotMul null", [] { DenseVector_SubDotMul(full(), full(), full(), nullptr); },
     "SubDotMul", "null argument"},
    {"AddDotDiv zero", [] { DenseVector_AddDotDiv(full(), full(), full(), make({1, 1, 0})); },
     "AddDotDiv", "division by zero"},
    {"SubDotDiv zero", [] { DenseVector_SubDotDiv(full(), full(), full(), make({0, 1, 1})); },
     "SubDotDiv", "division by zero"},
    {"AddC lengths", [] { DenseVector_AddC(full(), full(), make({1}), 2.0); }, "AddC",
     "invalid argument"},
    {"SubC lengths", [] { DenseVector_SubC(full(), full(), make({1}), 2.0); }, "AddC",
     "invalid argument"},
    {"SubC special scalar", [] { DenseVector_SubC(make({0}), full(), full(), 1.0); }, "AddC",
     "dest too small"},
    {"Combination lengths", [] { DenseVector_Combination(full(), full(), 0.0, make({1}), 1.0); },
     "Combination", "invalid argument"},
    {"Combination small dest", [] { DenseVector_Combination(make({0}), full(), 0.0, full(), 0.0); },
     "Combination", "dest too small"},
    // projections, accumulation
    {"Project l length", [] { DenseVector_Project(full(), full(), make({0}), full()); }, "Project",
     "invalid argument"},
    {"ProjectDirection u length",
     [] { DenseVector_ProjectDirection(full(), full(), full(), full(), make({1})); },
     "ProjectDirection", "invalid argument"},
    {"ProjectDirection2 null",
     [] { DenseVector_ProjectDirection2(full(), full(), nullptr, full(), full()); },
     "ProjectDirection2", "null argument"},
    {"Accumulate null dest", [] { DenseVector_Accumulate(nullptr, full(), nullptr); },
     "Accumulate", "null argument"},
    {"Accumulate small dest", [] { DenseVector_Accumulate(make({0}), full(), nullptr); },
     "Accumulate", "dest too small"},
    {"Accumulate third shorter",
     [] { DenseVector_Accumulate(make({}, 3), full(), full(), make({1, 2}), nullptr); },
     "Accumulate", "invalid argument"},
    {"Accumulate sixth shorter", [] {
       // One valid vector fills the first five places, so the length of the sixth is the only
       // thing wrong.
       DenseVector *a = full();
       DenseVector_Accumulate(make({}, 3), a, a, a, a, a, make({1}), nullptr);
     }, "Accumulate", "invalid argument"},
    // comparisons, distance, inner products
    {"Equal null", [] { DenseVector_Equal(full(), nullptr); }, "Equal", "null argument"},
    {"NotEqual lengths", [] { DenseVector_NotEqual(full(), make({1})); }, "Equal",
     "invalid argument"},
    {"Less lengths", [] { DenseVector_Less(full(), make({1})); }, "Less", "invalid argument"},
    {"LessEqual lengths", [] { DenseVector_LessEqual(full(), make({1})); }, "LessEqual",
     "invalid argument"},
    {"Greater lengths", [] { DenseVector_Greater(full(), make({1})); }, "Greater",
     "invalid argument"},
    {"GreaterEqual lengths", [] { DenseVector_GreaterEqual(full(), make({1})); },
     "GreaterEqual", "invalid argument"},
    {"Distance lengths", [] { DenseVector_Distance(full(), make({1})); }, "Distance",
     "invalid argument"},
    {"Inner null", [] { DenseVector_Inner(nullptr, full()); }, "Inner", "null argument"},
    {"InnerC z length", [] { DenseVector_InnerC(full(), full(), 1.0, make({1}), 1.0); },
     "InnerC", "invalid argument"},
    {"InnerC null y", [] { DenseVector_InnerC(full(), nullptr, 0.0, full(), 0.0); }, "InnerC",
     "null argument"},
};

// Runs the whole table. The first argument is the class name that every report must carry, so the
// rows need only the operation and the message.
TEST_F(DenseVectorTest, ErrorsReportOperationAndMessage) {
  zarn_test::expect_errors("DenseVector", kDeaths);
}

}  // namespace
