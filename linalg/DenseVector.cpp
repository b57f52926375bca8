// DenseVector: the C family of double vectors over the shared vector
// implementation, plus the operations only doubles have (reciprocal,
// element-wise minima and maxima, projected steps) and Scalar_Add3_.
#include <cstdarg>
#include <utility>

#include "linalg/vector_ops.hpp"

using zarn::Rel;
using zarn::VecTraits;

namespace {

using V = DenseVector;

// The element-wise operations of one family only: common tests, then the
// shared loop.
template <class F> V *binary(const char *op, V *dest, V *x, V *y, F f) {
  // op travels into the site as the operation's name, so the four callers below differ in that
  // string and in the element function they pass.
  const zarn::Site site = zarn::vsite<V>(op);
  // One length serves every operand. This call has to come before the next line, which
  // dereferences x and y to reach their arrays.
  const int n = zarn::vec_operands(site, dest, x, y);
  // f receives one element of x and the matching element of y, in that order. The order matters
  // for the callers, whose results on ties and NaN depend on which argument comes first.
  return zarn::vec_map(dest, n, f, x->array, y->array);
}

// Shared body of the two projected steps. The operands go d, x, l, u here, in the call that yields
// n, and in the parameters of f. All four are doubles inside f, so a changed order would still
// compile and silently give wrong steps.
template <class F> V *stepwise(const char *op, V *dest, V *d, V *x, V *l, V *u, F f) {
  const zarn::Site site = zarn::vsite<V>(op);
  const int n = zarn::vec_operands(site, dest, d, x, l, u);
  return zarn::vec_map(dest, n, f, d->array, x->array, l->array, u->array);
}

// A step that pushes against an active bound: x at or below l moving down,
// or x at or above u moving up.
inline bool blocked(double d, double x, double l, double u) {
  // Both bounds are inclusive and so is d = 0. With l = 0 and u = 10, x = 0 and d = -2 is blocked,
  // x = 0 and d = 3 is not, and x = 12 and d = 1 is. A point outside the bounds may therefore
  // still move back towards them. When l = x = u, both moving down and moving up are blocked.
  return (x <= l && d <= 0.0) || (x >= u && d >= 0.0);
}

}  // namespace

extern "C" {

// ---- lifecycle, access, displays ----

DenseVector *DenseVector_Create(int n) { return zarn::vec_create<DenseVector>(n); }
DenseVector *DenseVector_Reference(DenseVector *v) { return zarn::vec_reference(v); }
void DenseVector_Destroy(DenseVector *v) { zarn::vec_destroy(v); }
DenseVector *DenseVector_Size(DenseVector *v, int n) { return zarn::vec_size(v, n); }
// A null mask asks for the whole of src; the matrix product relies on that form of vec_clone to
// start z as a copy of y.
DenseVector *DenseVector_Clone(DenseVector *dest, DenseVector *src, IDenseVector *mask) {
  return zarn::vec_clone(dest, src, mask);
}

int DenseVector_GetMaxElements_(DenseVector *v) { return zarn::vec_get_max_elements(v); }
int DenseVector_GetElements_(DenseVector *v) { return zarn::vec_get_elements(v); }
DenseVector *DenseVector_SetElements_(DenseVector *v, int n) { return zarn::vec_set_elements(v, n); }
double *DenseVector_Array_(DenseVector *v) { return zarn::vec_array(v); }
double DenseVector_Value_(DenseVector *v, int i) { return zarn::vec_value(v, i); }
DenseVector *DenseVector_ReplaceElement_(DenseVector *v, int i, double s) {
  return zarn::vec_replace_element(v, i, s);
}

void DenseVector_Display(DenseVector *v, const char *format, int mode) {
  zarn::vec_display(v, format, mode, "Display", false);
}
void DenseVector_DisplayDense(DenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<DenseVector>::dense_format, mode, "Display", false);
}
// Takes the same element format as DisplayDense; the operation name and the final flag are what
// set the sparse form apart.
void DenseVector_DisplaySparse(DenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<DenseVector>::dense_format, mode, "DisplaySparse", true);
}

// ---- fills and augments ----

DenseVector *DenseVector_Zeros(DenseVector *v, int n) { return zarn::vec_values(v, n, 0.0); }
DenseVector *DenseVector_POnes(DenseVector *v, int n) { return zarn::vec_values(v, n, 1.0); }
DenseVector *DenseVector_MOnes(DenseVector *v, int n) { return zarn::vec_values(v, n, -1.0); }
// The general fill behind Zeros, POnes and MOnes, which fix s. The matrix product makes the same
// vec_values call with 0.0 to prepare z before it accumulates the row sums.
DenseVector *DenseVector_Values(DenseVector *v, int n, double s) { return zarn::vec_values(v, n, s); }
DenseVector *DenseVector_Series(DenseVector *v, int n, double start, double step) {
  return zarn::vec_series(v, n, start, step);
}

DenseVector *DenseVector_AugmentZeros(DenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, 0.0);
}
DenseVector *DenseVector_AugmentPOnes(DenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, 1.0);
}
DenseVector *DenseVector_AugmentMOnes(DenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, -1.0);
}
DenseVector *DenseVector_AugmentValues(DenseVector *v, int k, double s) {
  return zarn::vec_augment_values(v, k, s);
}
DenseVector *DenseVector_AugmentSeries(DenseVector *v, int k, double start, double step) {
  return zarn::vec_augment_series(v, k, start, step);
}
DenseVector *DenseVector_AugmentDenseVector(DenseVector *v, DenseVector *w) {
  return zarn::vec_augment_vector(v, w);
}
DenseVector *DenseVector_AugmentElement_(DenseVector *v, double s) {
  return zarn::vec_augment_element(v, s);
}

int DenseVector_ReplaceValues(DenseVector *v, double old_value, double new_value) {
  return zarn::vec_replace_values(v, old_value, new_value);
}

// ---- element updates ----

DenseVector *DenseVector_IncrementElement_(DenseVector *v, int i) {
  // Passes the name "AddElement" rather than one of its own, so at the shared layer an increment
  // cannot be told from DenseVector_AddElement_ with s = 1.0. The decrement below does the same
  // with "SubElement".
  return zarn::vec_add_element(v, i, 1.0, "AddElement");
}
DenseVector *DenseVector_DecrementElement_(DenseVector *v, int i) {
  return zarn::vec_sub_element(v, i, 1.0, "SubElement");
}
DenseVector *DenseVector_AddElement_(DenseVector *v, int i, double s) {
  return zarn::vec_add_element(v, i, s, "AddElement");
}
DenseVector *DenseVector_SubElement_(DenseVector *v, int i, double s) {
  return zarn::vec_sub_element(v, i, s, "SubElement");
}
DenseVector *DenseVector_SMulElement_(DenseVector *v, int i, double s) {
  return zarn::vec_smul_element(v, i, s);
}
DenseVector *DenseVector_SDivElement_(DenseVector *v, int i, double s) {
  return zarn::vec_sdiv_element(v, i, s);
}

// ---- counts ----

int DenseVector_CountEqual(DenseVector *v, double s) { return zarn::vec_count<Rel::eq>(v, s); }
// The relation is a template argument, so each count gets its own instance of vec_count and no
// relation is chosen at run time.
int DenseVector_CountNotEqual(DenseVector *v, double s) { return zarn::vec_count<Rel::ne>(v, s); }
int DenseVector_CountLess(DenseVector *v, double s) { return zarn::vec_count<Rel::lt>(v, s); }
int DenseVector_CountLessEqual(DenseVector *v, double s) { return zarn::vec_count<Rel::le>(v, s); }
int DenseVector_CountGreater(DenseVector *v, double s) { return zarn::vec_count<Rel::gt>(v, s); }
int DenseVector_CountGreaterEqual(DenseVector *v, double s) {
  return zarn::vec_count<Rel::ge>(v, s);
}

// ---- reductions ----

double DenseVector_Sum(DenseVector *v) { return zarn::vec_sum(v); }
double DenseVector_ASum(DenseVector *v) { return zarn::vec_asum(v); }
double DenseVector_Sum2(DenseVector *v) { return zarn::vec_sum2(v); }
// The one norm is the sum of absolute values, hence the same call as ASum.
double DenseVector_OneNorm(DenseVector *v) { return zarn::vec_asum(v); }
double DenseVector_TwoNorm(DenseVector *v) { return zarn::vec_two_norm(v); }
double DenseVector_InfNorm(DenseVector *v) { return zarn::vec_inf_norm(v); }

void DenseVector_Min(double *value, int *index, DenseVector *v) { zarn::vec_min(value, index, v); }
void DenseVector_Max(double *value, int *index, DenseVector *v) { zarn::vec_max(value, index, v); }
void DenseVector_AMax(double *value, int *index, DenseVector *v) { zarn::vec_amax(value, index, v); }
void DenseVector_AMin(double *value, int *index, DenseVector *v) { zarn::vec_amin(value, index, v); }

double DenseVector_FMin(DenseVector *v, int k) { return zarn::vec_fmin(v, k); }
double DenseVector_FMax(DenseVector *v, int k) { return zarn::vec_fmax(v, k); }
double DenseVector_FSum(DenseVector *v, int k) { return zarn::vec_fsum(v, k); }
double DenseVector_FAddMin(DenseVector *x, DenseVector *y, int k) {
  return zarn::vec_faddmin(x, y, k);
}
double DenseVector_FAddMax(DenseVector *x, DenseVector *y, int k) {
  return zarn::vec_faddmax(x, y, k);
}

// a + b + c with the three ordered H >= M >= L: terms of one sign are added
// from the smallest up, and across signs the pair that cancels most is formed
// first. A NaN fails every comparison; the last branch then takes it, so
// every input gives a value (NaN when a term is NaN).
double Scalar_Add3_(double a, double b, double c) {
  // The ordering works by insertion: a and b are sorted into h and m first, then c is placed. For
  // a = 1, b = 5, c = 3 the swap gives h = 5, m = 1; c is not above h, so l = 3, and the later
  // swap of l and m leaves 5, 3, 1.
  double h = a, m = b, l;
  if (m > h) std::swap(h, m);
  if (c > h) {
    // The old h is parked in l although it is at least m; the swap of l and m below restores the
    // order. For a = 2, b = 1, c = 7 this gives h = 7, l = 2, m = 1, then m = 2, l = 1.
    l = h;
    h = c;
  } else {
    l = c;
  }
  if (l > m) std::swap(l, m);
  // No term is negative. Adding the small ones first keeps what they contribute together: with 1,
  // 1e-16 and 1e-16, adding either small term to 1 is lost to rounding, while their sum, 2e-16, is
  // large enough to change the result.
  if (l >= 0.0) return (l + m) + h;
  // No term is positive, so h is now the one nearest zero and the summation starts from that end.
  if (h <= 0.0) return (h + m) + l;
  // From here l < 0 < h for ordinary numbers. With m positive, either h or m can cancel against l,
  // and the smaller remainder wins: 5, 3, -4.9 gives remainders 0.1 and -1.9, so h + l is formed
  // first. A tie takes m + l first.
  if (m > 0.0) return std::fabs(h + l) < std::fabs(m + l) ? (h + l) + m : (m + l) + h;
  // The one return that leaves a term out, and that term is zero. All the others add all three,
  // which is why a NaN in any position reaches the result.
  if (m == 0.0) return h + l;
  // Here m is negative or NaN, and h is the positive term to cancel. For 5, -4, -9 the remainders
  // are 1 and -4, so the sum is (5 - 4) - 9 = -8.
  return std::fabs(h + m) < std::fabs(h + l) ? (h + m) + l : (h + l) + m;
}

// ---- arithmetic ----

DenseVector *DenseVector_Negate(DenseVector *v) { return zarn::vec_negate(v); }

DenseVector *DenseVector_Invert(DenseVector *v) {
  const zarn::Site site{"DenseVector", "Invert"};
  ZARN_CHECK(v != nullptr, "null argument");
  // Works in place: v supplies both the destination and the source, so the old values are gone
  // afterwards.
  return zarn::vec_map(v, v->elements, [&](double x) {
    // Tested inside the element function, not in a pass beforehand. Negative zero compares equal
    // to 0.0 and is refused too; a NaN passes and stays NaN, and an infinity becomes a zero.
    ZARN_CHECK(x != 0.0, "division by zero");
    return 1.0 / x;
  }, v->array);
}

DenseVector *DenseVector_AddS(DenseVector *dest, DenseVector *x, double s) {
  return zarn::vec_adds(dest, x, s);
}
DenseVector *DenseVector_SubS(DenseVector *dest, DenseVector *x, double s) {
  return zarn::vec_subs(dest, x, s);
}
DenseVector *DenseVector_SMul(DenseVector *dest, DenseVector *x, double s) {
  return zarn::vec_smul(dest, x, s);
}
DenseVector *DenseVector_SDiv(DenseVector *dest, DenseVector *x, double s) {
  return zarn::vec_sdiv(dest, x, s);
}
// The scalar is the dividend here and stands before x, unlike in SDiv, where it follows the
// vector.
DenseVector *DenseVector_SDotDiv(DenseVector *dest, double s, DenseVector *x) {
  return zarn::vec_sdotdiv(dest, s, x);
}

DenseVector *DenseVector_Add(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return zarn::vec_add(dest, x, y);
}
DenseVector *DenseVector_Sub(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return zarn::vec_sub(dest, x, y);
}
DenseVector *DenseVector_DotMul(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return zarn::vec_dotmul(dest, x, y);
}
DenseVector *DenseVector_DotDiv(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return zarn::vec_dotdiv(dest, x, y);
}

DenseVector *DenseVector_DotMin(DenseVector *dest, DenseVector *x, DenseVector *y) {
  // A tie or a failed comparison keeps the element of x. So a NaN in x stays, while a NaN in y is
  // passed over: x = NaN, y = 1 gives NaN, but x = 1, y = NaN gives 1. Swapping the operands can
  // thus change the result. DotMax follows the same rule.
  return binary("DotMin", dest, x, y, [](double a, double b) { return b < a ? b : a; });
}
DenseVector *DenseVector_DotMax(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return binary("DotMax", dest, x, y, [](double a, double b) { return b > a ? b : a; });
}
DenseVector *DenseVector_DotAMin(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return binary("DotAMin", dest, x, y, [](double a, double b) {
    const double p = std::fabs(a), q = std::fabs(b);
    // The result is a magnitude, not the original element: -3 and 2 give 2, and -3 and 5 give 3,
    // with the sign dropped. DotAMax likewise returns 3 for -3 and 2.
    return q < p ? q : p;
  });
}
DenseVector *DenseVector_DotAMax(DenseVector *dest, DenseVector *x, DenseVector *y) {
  return binary("DotAMax", dest, x, y, [](double a, double b) {
    const double p = std::fabs(a), q = std::fabs(b);
    return q > p ? q : p;
  });
}

DenseVector *DenseVector_AddDotMul(DenseVector *dest, DenseVector *x, DenseVector *y,
                                   DenseVector *z) {
  return zarn::vec_add_dot_mul(dest, x, y, z);
}
DenseVector *DenseVector_SubDotMul(DenseVector *dest, DenseVector *x, DenseVector *y,
                                   DenseVector *z) {
  return zarn::vec_sub_dot_mul(dest, x, y, z);
}
DenseVector *DenseVector_AddDotDiv(DenseVector *dest, DenseVector *x, DenseVector *y,
                                   DenseVector *z) {
  return zarn::vec_add_dot_div(dest, x, y, z);
}
DenseVector *DenseVector_SubDotDiv(DenseVector *dest, DenseVector *x, DenseVector *y,
                                   DenseVector *z) {
  return zarn::vec_sub_dot_div(dest, x, y, z);
}

DenseVector *DenseVector_AddC(DenseVector *dest, DenseVector *x, DenseVector *y, double c) {
  return zarn::vec_addc(dest, x, y, c);
}
DenseVector *DenseVector_SubC(DenseVector *dest, DenseVector *x, DenseVector *y, double c) {
  return zarn::vec_subc(dest, x, y, c);
}
// Each scalar follows the vector it belongs to: a goes with x and b with y. InnerC at the end of
// the file uses the same layout for its last four arguments.
DenseVector *DenseVector_Combination(DenseVector *dest, DenseVector *x, double a, DenseVector *y,
                                     double b) {
  return zarn::vec_combination(dest, x, a, y, b);
}

// ---- projections, accumulation ----

DenseVector *DenseVector_Project(DenseVector *dest, DenseVector *x, DenseVector *l,
                                 DenseVector *u) {
  return zarn::vec_project(dest, x, l, u);
}

// P(x + d) - x for the projection P onto [l, u], zero where the step pushes
// against an active bound. Where l > u the clipped step goes to u.
DenseVector *DenseVector_ProjectDirection(DenseVector *dest, DenseVector *d, DenseVector *x,
                                          DenseVector *l, DenseVector *u) {
  return stepwise("ProjectDirection", dest, d, x, l, u,
                  [](double di, double xi, double li, double ui) {
                    // Must precede the clipping, because x may lie outside the bounds. With x =
                    // -1, l = 0 and d = -2, clipping alone would give 0 - (-1) = 1, a step against
                    // d; this test returns 0.
                    if (blocked(di, xi, li, ui)) return 0.0;
                    const double t = xi + di;
                    // Clips at the lower bound. With x = 4, l = 0, u = 10 and d = -6, t is -2 and
                    // the step is -4. With crossed bounds, say x = 1, d = 3, l = 5, u = 2, t is 4
                    // and the step is 2 - 1 = 1, ending on u.
                    if (t < li) return (ui < li ? ui : li) - xi;
                    // For x = 1e16 and d = 1, t rounds back to 1e16 and the step is 0, which is
                    // the move that adding d to x really makes.
                    if (t < ui) return t - xi;  // not d_i: the rounding of t is kept
                    // Reached when t equals u as well as when it passes it. With x = 4, u = 10 and
                    // d = 9, t is 13 and the step is cut to 6.
                    return ui - xi;
                  });
}

// d with the components that push against an active bound set to zero.
DenseVector *DenseVector_ProjectDirection2(DenseVector *dest, DenseVector *d, DenseVector *x,
                                           DenseVector *l, DenseVector *u) {
  return stepwise("ProjectDirection2", dest, d, x, l, u,
                  [](double di, double xi, double li, double ui) {
                    // Nothing is clipped, so x plus the result can still leave the bounds: x = 4,
                    // u = 10, d = 9 keeps 9, where ProjectDirection gives 6.
                    return blocked(di, xi, li, ui) ? 0.0 : di;
                  });
}

DenseVector *DenseVector_Accumulate(DenseVector *dest, ...) {
  va_list ap;
  va_start(ap, dest);
  // The arguments after dest carry no type information, so a caller must pass exactly the types
  // vec_accumulate reads. The result is held in a variable because va_end has to run in this
  // function before it returns, and ap may not be read again after the call.
  DenseVector *result = zarn::vec_accumulate(dest, ap);
  va_end(ap);
  return result;
}

// ---- comparisons, distance, inner products ----

int DenseVector_Equal(DenseVector *a, DenseVector *b) { return zarn::vec_equal(a, b); }
// Calls a function of its own rather than negating Equal; the ordered comparisons below are
// likewise separate calls, none derived from another here.
int DenseVector_NotEqual(DenseVector *a, DenseVector *b) { return zarn::vec_not_equal(a, b); }
int DenseVector_Less(DenseVector *a, DenseVector *b) { return zarn::vec_less(a, b); }
int DenseVector_LessEqual(DenseVector *a, DenseVector *b) { return zarn::vec_less_equal(a, b); }
int DenseVector_Greater(DenseVector *a, DenseVector *b) { return zarn::vec_greater(a, b); }
int DenseVector_GreaterEqual(DenseVector *a, DenseVector *b) {
  return zarn::vec_greater_equal(a, b);
}

double DenseVector_Distance(DenseVector *a, DenseVector *b) { return zarn::vec_distance(a, b); }
double DenseVector_Inner(DenseVector *a, DenseVector *b) { return zarn::vec_inner(a, b); }
double DenseVector_InnerC(DenseVector *x, DenseVector *y, double a, DenseVector *z, double b) {
  return zarn::vec_innerc(x, y, a, z, b);
}

}  // extern "C"
