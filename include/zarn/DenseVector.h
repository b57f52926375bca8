/* Zarn dense vectors of doubles: reference counted, 1-based at the interface.

   Operations put the result first and the operands after it in the order of
   the formula (DenseVector_AddC(dest, x, y, c) is dest = x + c y). The result
   may be any of the operands. Operands must have equal lengths and dest must
   hold them; misuse ends the process through Error. Sums run in index order;
   of equal candidates for a minimum or maximum the first index wins. */
#ifndef ZARN_DENSEVECTOR_H
#define ZARN_DENSEVECTOR_H

#include "zarn/export.h"
#include "zarn/IDenseVector.h"

ZARN_BEGIN_DECLS

typedef struct DenseVector DenseVector;

/* Lifecycle: capacity max(n, 1), length 0, one reference. Growing the
   capacity discards the contents; it never shrinks. */
ZARN_API DenseVector *DenseVector_Create(int n);
ZARN_API DenseVector *DenseVector_Reference(DenseVector *v);
ZARN_API void DenseVector_Destroy(DenseVector *v);
ZARN_API DenseVector *DenseVector_Size(DenseVector *v, int n);
/* dest := src, or through the mask when one is given: entry i > 0 is the new
   position of element i, entries of 0 or less drop it; unnamed positions get
   0.0. */
ZARN_API DenseVector *DenseVector_Clone(DenseVector *dest, DenseVector *src, IDenseVector *mask);

/* Element access, each argument tested; indices run 1 .. length. */
ZARN_API int DenseVector_GetMaxElements_(DenseVector *v);
ZARN_API int DenseVector_GetElements_(DenseVector *v);
ZARN_API DenseVector *DenseVector_SetElements_(DenseVector *v, int n);
ZARN_API double *DenseVector_Array_(DenseVector *v);
ZARN_API double DenseVector_Value_(DenseVector *v, int i);
ZARN_API DenseVector *DenseVector_ReplaceElement_(DenseVector *v, int i, double s);

/* One line per element: format receives the int index and the double value. */
ZARN_API void DenseVector_Display(DenseVector *v, const char *format, int mode);
ZARN_API void DenseVector_DisplayDense(DenseVector *v, int mode);
ZARN_API void DenseVector_DisplaySparse(DenseVector *v, int mode);

/* Fills: length n, every element set. */
ZARN_API DenseVector *DenseVector_Zeros(DenseVector *v, int n);
ZARN_API DenseVector *DenseVector_POnes(DenseVector *v, int n);
ZARN_API DenseVector *DenseVector_MOnes(DenseVector *v, int n);
ZARN_API DenseVector *DenseVector_Values(DenseVector *v, int n, double s);
/* start, start + step, ... by repeated addition. */
ZARN_API DenseVector *DenseVector_Series(DenseVector *v, int n, double start, double step);

/* Augments: append after the current length. */
ZARN_API DenseVector *DenseVector_AugmentZeros(DenseVector *v, int k);
ZARN_API DenseVector *DenseVector_AugmentPOnes(DenseVector *v, int k);
ZARN_API DenseVector *DenseVector_AugmentMOnes(DenseVector *v, int k);
ZARN_API DenseVector *DenseVector_AugmentValues(DenseVector *v, int k, double s);
ZARN_API DenseVector *DenseVector_AugmentSeries(DenseVector *v, int k, double start, double step);
ZARN_API DenseVector *DenseVector_AugmentDenseVector(DenseVector *v, DenseVector *w);
ZARN_API DenseVector *DenseVector_AugmentElement_(DenseVector *v, double s);

/* Elements equal to old_value become new_value; returns how many. */
ZARN_API int DenseVector_ReplaceValues(DenseVector *v, double old_value, double new_value);

/* Updates of element i (1 .. length). */
ZARN_API DenseVector *DenseVector_IncrementElement_(DenseVector *v, int i);
ZARN_API DenseVector *DenseVector_DecrementElement_(DenseVector *v, int i);
ZARN_API DenseVector *DenseVector_AddElement_(DenseVector *v, int i, double s);
ZARN_API DenseVector *DenseVector_SubElement_(DenseVector *v, int i, double s);
ZARN_API DenseVector *DenseVector_SMulElement_(DenseVector *v, int i, double s);
ZARN_API DenseVector *DenseVector_SDivElement_(DenseVector *v, int i, double s);

/* Number of elements x with x == s, != s, < s, <= s, > s, >= s. */
ZARN_API int DenseVector_CountEqual(DenseVector *v, double s);
ZARN_API int DenseVector_CountNotEqual(DenseVector *v, double s);
ZARN_API int DenseVector_CountLess(DenseVector *v, double s);
ZARN_API int DenseVector_CountLessEqual(DenseVector *v, double s);
ZARN_API int DenseVector_CountGreater(DenseVector *v, double s);
ZARN_API int DenseVector_CountGreaterEqual(DenseVector *v, double s);

/* Reductions; an empty vector gives 0.0. */
ZARN_API double DenseVector_Sum(DenseVector *v);
ZARN_API double DenseVector_ASum(DenseVector *v);
ZARN_API double DenseVector_Sum2(DenseVector *v);
ZARN_API double DenseVector_OneNorm(DenseVector *v);
ZARN_API double DenseVector_TwoNorm(DenseVector *v);
ZARN_API double DenseVector_InfNorm(DenseVector *v);

/* Value and first 1-based index; an empty vector gives 0.0 and index 0.
   AMin is the smallest nonzero absolute value (0.0 and index 1 when every
   element is zero). */
ZARN_API void DenseVector_Min(double *value, int *index, DenseVector *v);
ZARN_API void DenseVector_Max(double *value, int *index, DenseVector *v);
ZARN_API void DenseVector_AMax(double *value, int *index, DenseVector *v);
ZARN_API void DenseVector_AMin(double *value, int *index, DenseVector *v);

/* Over elements 1 .. k; k = 0 gives 0.0. */
ZARN_API double DenseVector_FMin(DenseVector *v, int k);
ZARN_API double DenseVector_FMax(DenseVector *v, int k);
ZARN_API double DenseVector_FSum(DenseVector *v, int k);
ZARN_API double DenseVector_FAddMin(DenseVector *x, DenseVector *y, int k);
ZARN_API double DenseVector_FAddMax(DenseVector *x, DenseVector *y, int k);

/* a + b + c, added in an order chosen against cancellation. */
ZARN_API double Scalar_Add3_(double a, double b, double c);

/* In place. */
ZARN_API DenseVector *DenseVector_Negate(DenseVector *v);
ZARN_API DenseVector *DenseVector_Invert(DenseVector *v);

/* A vector and a scalar. */
ZARN_API DenseVector *DenseVector_AddS(DenseVector *dest, DenseVector *x, double s);
ZARN_API DenseVector *DenseVector_SubS(DenseVector *dest, DenseVector *x, double s);
ZARN_API DenseVector *DenseVector_SMul(DenseVector *dest, DenseVector *x, double s);
ZARN_API DenseVector *DenseVector_SDiv(DenseVector *dest, DenseVector *x, double s);
/* dest_i = s / x_i */
ZARN_API DenseVector *DenseVector_SDotDiv(DenseVector *dest, double s, DenseVector *x);

/* Element by element. */
ZARN_API DenseVector *DenseVector_Add(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_Sub(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotMul(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotDiv(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotMin(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotMax(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotAMin(DenseVector *dest, DenseVector *x, DenseVector *y);
ZARN_API DenseVector *DenseVector_DotAMax(DenseVector *dest, DenseVector *x, DenseVector *y);
/* dest_i = x_i +- y_i z_i, x_i +- y_i / z_i */
ZARN_API DenseVector *DenseVector_AddDotMul(DenseVector *dest, DenseVector *x, DenseVector *y,
                                            DenseVector *z);
ZARN_API DenseVector *DenseVector_SubDotMul(DenseVector *dest, DenseVector *x, DenseVector *y,
                                            DenseVector *z);
ZARN_API DenseVector *DenseVector_AddDotDiv(DenseVector *dest, DenseVector *x, DenseVector *y,
                                            DenseVector *z);
ZARN_API DenseVector *DenseVector_SubDotDiv(DenseVector *dest, DenseVector *x, DenseVector *y,
                                            DenseVector *z);

/* x + c y, x - c y, a x + b y */
ZARN_API DenseVector *DenseVector_AddC(DenseVector *dest, DenseVector *x, DenseVector *y, double c);
ZARN_API DenseVector *DenseVector_SubC(DenseVector *dest, DenseVector *x, DenseVector *y, double c);
ZARN_API DenseVector *DenseVector_Combination(DenseVector *dest, DenseVector *x, double a,
                                              DenseVector *y, double b);

/* Projections onto [l, u]; where l_i > u_i the upper bound wins. */
ZARN_API DenseVector *DenseVector_Project(DenseVector *dest, DenseVector *x, DenseVector *l,
                                          DenseVector *u);
/* P(x + d) - x, zero where d pushes against an active bound. */
ZARN_API DenseVector *DenseVector_ProjectDirection(DenseVector *dest, DenseVector *d,
                                                   DenseVector *x, DenseVector *l,
                                                   DenseVector *u);
/* d, zero where it pushes against an active bound. */
ZARN_API DenseVector *DenseVector_ProjectDirection2(DenseVector *dest, DenseVector *d,
                                                    DenseVector *x, DenseVector *l,
                                                    DenseVector *u);

/* dest := w1 + w2 + ...; the list ends with a null pointer. dest may be w1,
   not a later vector. */
ZARN_API DenseVector *DenseVector_Accumulate(DenseVector *dest, ...);

/* Comparisons of every element pair: 1 or 0. */
ZARN_API int DenseVector_Equal(DenseVector *a, DenseVector *b);
ZARN_API int DenseVector_NotEqual(DenseVector *a, DenseVector *b);
ZARN_API int DenseVector_Less(DenseVector *a, DenseVector *b);
ZARN_API int DenseVector_LessEqual(DenseVector *a, DenseVector *b);
ZARN_API int DenseVector_Greater(DenseVector *a, DenseVector *b);
ZARN_API int DenseVector_GreaterEqual(DenseVector *a, DenseVector *b);

ZARN_API double DenseVector_Distance(DenseVector *a, DenseVector *b);
ZARN_API double DenseVector_Inner(DenseVector *a, DenseVector *b);
/* x . (a y + b z) */
ZARN_API double DenseVector_InnerC(DenseVector *x, DenseVector *y, double a, DenseVector *z,
                                   double b);

ZARN_END_DECLS

#endif
