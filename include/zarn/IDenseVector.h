/* Zarn dense vectors of ints: masks, index sets, statuses, sparse storage.

   The integer twin of DenseVector (same argument order, tests and results),
   with a remainder family (the remainder has the sign of the dividend) and
   quotients truncated toward zero. Sums, norms, distances and inner products
   are returned as doubles. Results wrap in two's complement where they leave
   the int range: INT_MIN / -1 is INT_MIN and INT_MIN rem -1 is 0. */
#ifndef ZARN_IDENSEVECTOR_H
#define ZARN_IDENSEVECTOR_H

#include "zarn/export.h"

/* Operates on growable vectors of ints behind an incomplete struct type, so callers hold a pointer
   and reach sizes and elements through functions. Builders and elementwise arithmetic return a
   vector pointer, which lets calls be nested; functions computing from other vectors take the
   destination first and the operands after it. Counts, extremes, norms and comparisons hand back
   plain numbers instead, directly or through pointers. The LCP and MCP records use this type for
   their basis statuses. */
ZARN_BEGIN_DECLS

typedef struct IDenseVector IDenseVector;

ZARN_API IDenseVector *IDenseVector_Create(int n);
ZARN_API IDenseVector *IDenseVector_Reference(IDenseVector *v);
ZARN_API void IDenseVector_Destroy(IDenseVector *v);
ZARN_API IDenseVector *IDenseVector_Size(IDenseVector *v, int n);
/* dest := src, or through the mask when one is given; the mask may not be
   dest. */
ZARN_API IDenseVector *IDenseVector_Clone(IDenseVector *dest, IDenseVector *src, IDenseVector *mask);

ZARN_API int IDenseVector_GetMaxElements_(IDenseVector *v);
ZARN_API int IDenseVector_GetElements_(IDenseVector *v);
ZARN_API IDenseVector *IDenseVector_SetElements_(IDenseVector *v, int n);
/* Gives the elements as a plain int pointer, the form in which the LCP and MCP callbacks take
   statuses, column starts, column lengths and row indices. */
ZARN_API int *IDenseVector_Array_(IDenseVector *v);
ZARN_API int IDenseVector_Value_(IDenseVector *v, int i);
ZARN_API IDenseVector *IDenseVector_ReplaceElement_(IDenseVector *v, int i, int s);

/* One line per element: format receives the int index and the int value. */
ZARN_API void IDenseVector_Display(IDenseVector *v, const char *format, int mode);
ZARN_API void IDenseVector_DisplayDense(IDenseVector *v, int mode);
ZARN_API void IDenseVector_DisplaySparse(IDenseVector *v, int mode);

ZARN_API IDenseVector *IDenseVector_Zeros(IDenseVector *v, int n);
ZARN_API IDenseVector *IDenseVector_POnes(IDenseVector *v, int n);
ZARN_API IDenseVector *IDenseVector_MOnes(IDenseVector *v, int n);
ZARN_API IDenseVector *IDenseVector_Values(IDenseVector *v, int n, int s);
/* An arithmetic progression: n = 4, start = 2 and step = 3 give 2, 5, 8, 11. A step of 0 gives the
   same vector as Values with s = start. */
ZARN_API IDenseVector *IDenseVector_Series(IDenseVector *v, int n, int start, int step);

ZARN_API IDenseVector *IDenseVector_AugmentZeros(IDenseVector *v, int k);
ZARN_API IDenseVector *IDenseVector_AugmentPOnes(IDenseVector *v, int k);
ZARN_API IDenseVector *IDenseVector_AugmentMOnes(IDenseVector *v, int k);
ZARN_API IDenseVector *IDenseVector_AugmentValues(IDenseVector *v, int k, int s);
ZARN_API IDenseVector *IDenseVector_AugmentSeries(IDenseVector *v, int k, int start, int step);
ZARN_API IDenseVector *IDenseVector_AugmentIDenseVector(IDenseVector *v, IDenseVector *w);
ZARN_API IDenseVector *IDenseVector_AugmentElement_(IDenseVector *v, int s);

/* Returns an int rather than the vector, so unlike the element updates below it cannot be nested
   as a vector argument in another call. */
ZARN_API int IDenseVector_ReplaceValues(IDenseVector *v, int old_value, int new_value);

ZARN_API IDenseVector *IDenseVector_IncrementElement_(IDenseVector *v, int i);
ZARN_API IDenseVector *IDenseVector_DecrementElement_(IDenseVector *v, int i);
ZARN_API IDenseVector *IDenseVector_AddElement_(IDenseVector *v, int i, int s);
ZARN_API IDenseVector *IDenseVector_SubElement_(IDenseVector *v, int i, int s);
ZARN_API IDenseVector *IDenseVector_SMulElement_(IDenseVector *v, int i, int s);
/* The quotient drops its fraction toward zero, so -7 divided by 2 leaves -3, not -4. */
ZARN_API IDenseVector *IDenseVector_SDivElement_(IDenseVector *v, int i, int s);
/* k is the divisor and the element the dividend, so the element's sign decides the result's: -7
   with k = 3 gives -1, while 7 with k = -3 gives 1. Code that needs a value in 0..k-1 must adjust
   negative remainders itself. */
ZARN_API IDenseVector *IDenseVector_SModElement_(IDenseVector *v, int i, int k);

ZARN_API int IDenseVector_CountEqual(IDenseVector *v, int s);
ZARN_API int IDenseVector_CountNotEqual(IDenseVector *v, int s);
ZARN_API int IDenseVector_CountLess(IDenseVector *v, int s);
ZARN_API int IDenseVector_CountLessEqual(IDenseVector *v, int s);
ZARN_API int IDenseVector_CountGreater(IDenseVector *v, int s);
ZARN_API int IDenseVector_CountGreaterEqual(IDenseVector *v, int s);

/* A double because a total can leave the int range with as few as two elements: INT_MAX + INT_MAX
   is 4294967294. */
ZARN_API double IDenseVector_Sum(IDenseVector *v);
ZARN_API double IDenseVector_ASum(IDenseVector *v);
ZARN_API double IDenseVector_Sum2(IDenseVector *v);
ZARN_API double IDenseVector_OneNorm(IDenseVector *v);
ZARN_API double IDenseVector_TwoNorm(IDenseVector *v);
/* For the elements 3 and -4 the one, two and infinity norms are 7, 5 and 4. The double result also
   has room for the magnitude of INT_MIN, 2147483648, which is one more than INT_MAX. */
ZARN_API double IDenseVector_InfNorm(IDenseVector *v);

ZARN_API void IDenseVector_Min(int *value, int *index, IDenseVector *v);
ZARN_API void IDenseVector_Max(int *value, int *index, IDenseVector *v);
/* The value comes back through an int, which cannot represent 2147483648, the magnitude of
   INT_MIN; InfNorm returns a double and can. */
ZARN_API void IDenseVector_AMin(int *value, int *index, IDenseVector *v);
ZARN_API void IDenseVector_AMax(int *value, int *index, IDenseVector *v);

ZARN_API int IDenseVector_FMin(IDenseVector *v, int k);
ZARN_API int IDenseVector_FMax(IDenseVector *v, int k);
ZARN_API int IDenseVector_FAddMin(IDenseVector *x, IDenseVector *y, int k);
ZARN_API int IDenseVector_FAddMax(IDenseVector *x, IDenseVector *y, int k);
ZARN_API double IDenseVector_FSum(IDenseVector *v, int k);

/* Negating INT_MIN yields INT_MIN again under the wrap rule, so a negated vector may still hold a
   negative entry where the original was negative. */
ZARN_API IDenseVector *IDenseVector_Negate(IDenseVector *v);
/* Sums wrap rather than saturate: INT_MAX with s = 1 becomes INT_MIN. */
ZARN_API IDenseVector *IDenseVector_AddS(IDenseVector *dest, IDenseVector *x, int s);
ZARN_API IDenseVector *IDenseVector_SubS(IDenseVector *dest, IDenseVector *x, int s);
ZARN_API IDenseVector *IDenseVector_SMul(IDenseVector *dest, IDenseVector *x, int s);
ZARN_API IDenseVector *IDenseVector_SDiv(IDenseVector *dest, IDenseVector *x, int s);
ZARN_API IDenseVector *IDenseVector_SMod(IDenseVector *dest, IDenseVector *x, int k);
/* dest_i = s / x_i and k rem x_i */
ZARN_API IDenseVector *IDenseVector_SDotDiv(IDenseVector *dest, int s, IDenseVector *x);
/* Here the scalar is the dividend, the reverse of SMod, so nonzero results all take the sign of k:
   k = -7 with x_i = 3 gives -1. */
ZARN_API IDenseVector *IDenseVector_SDotMod(IDenseVector *dest, int k, IDenseVector *x);

ZARN_API IDenseVector *IDenseVector_Add(IDenseVector *dest, IDenseVector *x, IDenseVector *y);
ZARN_API IDenseVector *IDenseVector_Sub(IDenseVector *dest, IDenseVector *x, IDenseVector *y);
ZARN_API IDenseVector *IDenseVector_DotMul(IDenseVector *dest, IDenseVector *x, IDenseVector *y);
ZARN_API IDenseVector *IDenseVector_DotDiv(IDenseVector *dest, IDenseVector *x, IDenseVector *y);
ZARN_API IDenseVector *IDenseVector_DotMod(IDenseVector *dest, IDenseVector *x, IDenseVector *y);

ZARN_API IDenseVector *IDenseVector_AddC(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                         int c);
ZARN_API IDenseVector *IDenseVector_SubC(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                         int c);
/* Each scalar follows the vector it multiplies: x = 2, a = 3, y = 5, b = -1 gives 6 - 5 = 1. */
ZARN_API IDenseVector *IDenseVector_Combination(IDenseVector *dest, IDenseVector *x, int a,
                                                IDenseVector *y, int b);

ZARN_API IDenseVector *IDenseVector_AddDotMul(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);
/* The quotient is truncated before x is added, so the order matters: x = 1, y = -1, z = 2 gives 1
   + 0 = 1, whereas truncating the combined value 0.5 would give 0. */
ZARN_API IDenseVector *IDenseVector_AddDotDiv(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);
ZARN_API IDenseVector *IDenseVector_AddDotMod(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);
ZARN_API IDenseVector *IDenseVector_SubDotMul(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);
ZARN_API IDenseVector *IDenseVector_SubDotDiv(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);
ZARN_API IDenseVector *IDenseVector_SubDotMod(IDenseVector *dest, IDenseVector *x,
                                              IDenseVector *y, IDenseVector *z);

/* Clips x elementwise to the interval from l to u: with bounds 0 and 5, 7 becomes 5, -2 becomes 0
   and 3 stays. The bounds must not cross for the result to satisfy both. */
ZARN_API IDenseVector *IDenseVector_Project(IDenseVector *dest, IDenseVector *x, IDenseVector *l,
                                            IDenseVector *u);
/* dest := w1 + w2 + ...; the list ends with a null pointer. */
ZARN_API IDenseVector *IDenseVector_Accumulate(IDenseVector *dest, ...);

ZARN_API int IDenseVector_Equal(IDenseVector *a, IDenseVector *b);
ZARN_API int IDenseVector_NotEqual(IDenseVector *a, IDenseVector *b);
ZARN_API int IDenseVector_Less(IDenseVector *a, IDenseVector *b);
ZARN_API int IDenseVector_LessEqual(IDenseVector *a, IDenseVector *b);
ZARN_API int IDenseVector_Greater(IDenseVector *a, IDenseVector *b);
ZARN_API int IDenseVector_GreaterEqual(IDenseVector *a, IDenseVector *b);

ZARN_API double IDenseVector_Distance(IDenseVector *a, IDenseVector *b);
/* A double represents every integer only up to 2^53, and a single product can approach 2^62, so
   large results may be rounded; do not rely on exact equality there. */
ZARN_API double IDenseVector_Inner(IDenseVector *a, IDenseVector *b);
ZARN_API double IDenseVector_InnerC(IDenseVector *x, IDenseVector *y, int a, IDenseVector *z,
                                    int b);

ZARN_END_DECLS

#endif
