// IDenseVector: the C family of int vectors over the shared vector
// implementation, plus the remainder family only ints have. Sums, norms,
// distances and inner products come back as doubles; the remainder has the
// sign of the dividend (the companion of the truncated quotient).
#include <cstdarg>

#include "linalg/vector_ops.hpp"

using zarn::Rel;
using zarn::VecTraits;

extern "C" {

// ---- lifecycle, access, displays ----

IDenseVector *IDenseVector_Create(int n) { return zarn::vec_create<IDenseVector>(n); }
IDenseVector *IDenseVector_Reference(IDenseVector *v) { return zarn::vec_reference(v); }
void IDenseVector_Destroy(IDenseVector *v) { zarn::vec_destroy(v); }
IDenseVector *IDenseVector_Size(IDenseVector *v, int n) { return zarn::vec_size(v, n); }
// The mask is handed on unread. SparseMatrix_Clone passes null here when it copies col, len and
// row whole, so a change to what a null mask does reaches the sparse clone as well.
IDenseVector *IDenseVector_Clone(IDenseVector *dest, IDenseVector *src, IDenseVector *mask) {
  return zarn::vec_clone(dest, src, mask);
}

int IDenseVector_GetMaxElements_(IDenseVector *v) { return zarn::vec_get_max_elements(v); }
int IDenseVector_GetElements_(IDenseVector *v) { return zarn::vec_get_elements(v); }
IDenseVector *IDenseVector_SetElements_(IDenseVector *v, int n) { return zarn::vec_set_elements(v, n); }
int *IDenseVector_Array_(IDenseVector *v) { return zarn::vec_array(v); }
int IDenseVector_Value_(IDenseVector *v, int i) { return zarn::vec_value(v, i); }
IDenseVector *IDenseVector_ReplaceElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_replace_element(v, i, s);
}

void IDenseVector_Display(IDenseVector *v, const char *format, int mode) {
  zarn::vec_display(v, format, mode, "Display", false);
}
// The format comes from VecTraits, so the caller picks only the mode. The call reports under the
// name Display, the same name IDenseVector_Display uses, and a message naming Display can
// therefore come from either entry.
void IDenseVector_DisplayDense(IDenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<IDenseVector>::dense_format, mode, "Display", false);
}
// Takes the same trait format as the dense display; only the operation name and the last flag
// differ, and that flag is what selects the sparse form.
void IDenseVector_DisplaySparse(IDenseVector *v, int mode) {
  zarn::vec_display(v, VecTraits<IDenseVector>::dense_format, mode, "DisplaySparse", true);
}

// ---- fills and augments ----

IDenseVector *IDenseVector_Zeros(IDenseVector *v, int n) { return zarn::vec_values(v, n, 0); }
// The constant fills share vec_values with Values and differ only in the constant.
// IDenseVector_SMod with k = 1 and IDenseVector_SDotMod with k = 0 end in the same fill, so a
// change in vec_values reaches them too.
IDenseVector *IDenseVector_POnes(IDenseVector *v, int n) { return zarn::vec_values(v, n, 1); }
IDenseVector *IDenseVector_MOnes(IDenseVector *v, int n) { return zarn::vec_values(v, n, -1); }
IDenseVector *IDenseVector_Values(IDenseVector *v, int n, int s) { return zarn::vec_values(v, n, s); }
IDenseVector *IDenseVector_Series(IDenseVector *v, int n, int start, int step) {
  return zarn::vec_series(v, n, start, step);
}

// The constant augments follow the pattern of the fills: k is the count and the constant is the
// value, both passed to vec_augment_values.
IDenseVector *IDenseVector_AugmentZeros(IDenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, 0);
}
IDenseVector *IDenseVector_AugmentPOnes(IDenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, 1);
}
IDenseVector *IDenseVector_AugmentMOnes(IDenseVector *v, int k) {
  return zarn::vec_augment_values(v, k, -1);
}
IDenseVector *IDenseVector_AugmentValues(IDenseVector *v, int k, int s) {
  return zarn::vec_augment_values(v, k, s);
}
IDenseVector *IDenseVector_AugmentSeries(IDenseVector *v, int k, int start, int step) {
  return zarn::vec_augment_series(v, k, start, step);
}
IDenseVector *IDenseVector_AugmentIDenseVector(IDenseVector *v, IDenseVector *w) {
  return zarn::vec_augment_vector(v, w);
}
IDenseVector *IDenseVector_AugmentElement_(IDenseVector *v, int s) {
  return zarn::vec_augment_element(v, s);
}

int IDenseVector_ReplaceValues(IDenseVector *v, int old_value, int new_value) {
  return zarn::vec_replace_values(v, old_value, new_value);
}

// ---- element updates ----

IDenseVector *IDenseVector_IncrementElement_(IDenseVector *v, int i) {
  // The step of 1 goes through the same helper as AddElement and carries its name, so an error
  // raised by an increment names AddElement as the operation.
  return zarn::vec_add_element(v, i, 1, "AddElement");
}
// Reports as AddElement, as the increment does.
IDenseVector *IDenseVector_DecrementElement_(IDenseVector *v, int i) {
  return zarn::vec_sub_element(v, i, 1, "AddElement");
}
IDenseVector *IDenseVector_AddElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_add_element(v, i, s, "AddElement");
}
IDenseVector *IDenseVector_SubElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_sub_element(v, i, s, "SubElement");
}
IDenseVector *IDenseVector_SMulElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_smul_element(v, i, s);
}
IDenseVector *IDenseVector_SDivElement_(IDenseVector *v, int i, int s) {
  return zarn::vec_sdiv_element(v, i, s);
}
// The callback turns the old element into the new one, and vec_update applies it at position i.
// With k = 3 an element 7 becomes 1 and an element -7 becomes -1, since the remainder follows the
// sign of the dividend.
IDenseVector *IDenseVector_SModElement_(IDenseVector *v, int i, int k) {
  const zarn::Site site{"IDenseVector", "SModElement"};
  return zarn::vec_update(site, v, i, [&](int x) {
    // k is tested inside the callback, so the test runs only when vec_update has an element to
    // hand over. IDenseVector_SMod tests k before its loop instead.
    ZARN_CHECK(k != 0, "mod by zero");
    return zarn::el_rem(x, k);
  });
}

// ---- counts ----

int IDenseVector_CountEqual(IDenseVector *v, int s) { return zarn::vec_count<Rel::eq>(v, s); }
// The relation is a template argument, so each count gets its own instance of vec_count with the
// comparison fixed at compile time instead of chosen per element.
int IDenseVector_CountNotEqual(IDenseVector *v, int s) { return zarn::vec_count<Rel::ne>(v, s); }
int IDenseVector_CountLess(IDenseVector *v, int s) { return zarn::vec_count<Rel::lt>(v, s); }
int IDenseVector_CountLessEqual(IDenseVector *v, int s) { return zarn::vec_count<Rel::le>(v, s); }
int IDenseVector_CountGreater(IDenseVector *v, int s) { return zarn::vec_count<Rel::gt>(v, s); }
int IDenseVector_CountGreaterEqual(IDenseVector *v, int s) {
  return zarn::vec_count<Rel::ge>(v, s);
}

// ---- reductions ----

double IDenseVector_Sum(IDenseVector *v) { return zarn::vec_sum(v); }
// The double return leaves room beyond the int range: two elements of 2000000000 add up to
// 4000000000, which an int of 32 bits cannot hold and a double holds exactly.
double IDenseVector_ASum(IDenseVector *v) { return zarn::vec_asum(v); }
double IDenseVector_Sum2(IDenseVector *v) { return zarn::vec_sum2(v); }
// The one-norm is the sum of absolute values, so it shares vec_asum with ASum and the two return
// the same number for the same vector.
double IDenseVector_OneNorm(IDenseVector *v) { return zarn::vec_asum(v); }
// A two-norm of ints is seldom an int: for (1, 1) it is about 1.414, which is why the result is
// not narrowed to the element type.
double IDenseVector_TwoNorm(IDenseVector *v) { return zarn::vec_two_norm(v); }
double IDenseVector_InfNorm(IDenseVector *v) { return zarn::vec_inf_norm(v); }

// Two results are needed, so both leave through pointers and the vector comes last in the argument
// list. The values stay int here, unlike the sums and norms, because an extreme is itself an
// element.
void IDenseVector_Min(int *value, int *index, IDenseVector *v) { zarn::vec_min(value, index, v); }
void IDenseVector_Max(int *value, int *index, IDenseVector *v) { zarn::vec_max(value, index, v); }
void IDenseVector_AMin(int *value, int *index, IDenseVector *v) { zarn::vec_amin(value, index, v); }
void IDenseVector_AMax(int *value, int *index, IDenseVector *v) { zarn::vec_amax(value, index, v); }

int IDenseVector_FMin(IDenseVector *v, int k) { return zarn::vec_fmin(v, k); }
int IDenseVector_FMax(IDenseVector *v, int k) { return zarn::vec_fmax(v, k); }
int IDenseVector_FAddMin(IDenseVector *x, IDenseVector *y, int k) {
  return zarn::vec_faddmin(x, y, k);
}
int IDenseVector_FAddMax(IDenseVector *x, IDenseVector *y, int k) {
  return zarn::vec_faddmax(x, y, k);
}
double IDenseVector_FSum(IDenseVector *v, int k) { return zarn::vec_fsum(v, k); }

// ---- arithmetic ----

IDenseVector *IDenseVector_Negate(IDenseVector *v) { return zarn::vec_negate(v); }

IDenseVector *IDenseVector_AddS(IDenseVector *dest, IDenseVector *x, int s) {
  return zarn::vec_adds(dest, x, s);
}
IDenseVector *IDenseVector_SubS(IDenseVector *dest, IDenseVector *x, int s) {
  return zarn::vec_subs(dest, x, s);
}
IDenseVector *IDenseVector_SMul(IDenseVector *dest, IDenseVector *x, int s) {
  return zarn::vec_smul(dest, x, s);
}
IDenseVector *IDenseVector_SDiv(IDenseVector *dest, IDenseVector *x, int s) {
  return zarn::vec_sdiv(dest, x, s);
}
// The scalar stands before the vector, matching the order in IDenseVector_SDotMod, where the
// scalar is the dividend. Swapping the two forms changes the result, not just the spelling.
IDenseVector *IDenseVector_SDotDiv(IDenseVector *dest, int s, IDenseVector *x) {
  return zarn::vec_sdotdiv(dest, s, x);
}

// dest_i = x_i rem k. A zero k is an error even for an empty x; k = 1 is a
// fill with zeros.
IDenseVector *IDenseVector_SMod(IDenseVector *dest, IDenseVector *x, int k) {
  const zarn::Site site{"IDenseVector", "SMod"};
  // The operand check comes first because it yields the length n that both branches below use, and
  // because x->array is read after it.
  const int n = zarn::vec_operands(site, dest, x);
  ZARN_CHECK(k != 0, "mod by zero");
  // Every int leaves remainder 0 on division by 1, so the result is known from n alone and x's
  // values need not be read.
  if (k == 1) return zarn::vec_values(dest, n, 0);
  // k is already known to be nonzero, so the loop body holds no test. For k = 4, x = (7, -7, 6)
  // gives (3, -3, 2).
  return zarn::vec_map(dest, n, [k](int a) { return zarn::el_rem(a, k); }, x->array);
}

// dest_i = k rem x_i; k = 0 gives zeros without reading x's values.
IDenseVector *IDenseVector_SDotMod(IDenseVector *dest, int k, IDenseVector *x) {
  const zarn::Site site{"IDenseVector", "SDotMod"};
  const int n = zarn::vec_operands(site, dest, x);
  // This shortcut runs before any divisor is looked at, so with k = 0 a zero in x raises no error,
  // while with any other k it does.
  if (k == 0) return zarn::vec_values(dest, n, 0);
  // Here x holds the divisors and k is the fixed dividend. For k = 7, x = (2, -4, 10) gives (1, 3,
  // 7): the results keep the sign of k, and a divisor larger than k leaves k itself.
  return zarn::vec_map(dest, n, [&](int a) {
    ZARN_CHECK(a != 0, "mod by zero");
    return zarn::el_rem(k, a);
  }, x->array);
}

IDenseVector *IDenseVector_Add(IDenseVector *dest, IDenseVector *x, IDenseVector *y) {
  return zarn::vec_add(dest, x, y);
}
IDenseVector *IDenseVector_Sub(IDenseVector *dest, IDenseVector *x, IDenseVector *y) {
  return zarn::vec_sub(dest, x, y);
}
IDenseVector *IDenseVector_DotMul(IDenseVector *dest, IDenseVector *x, IDenseVector *y) {
  return zarn::vec_dotmul(dest, x, y);
}
IDenseVector *IDenseVector_DotDiv(IDenseVector *dest, IDenseVector *x, IDenseVector *y) {
  return zarn::vec_dotdiv(dest, x, y);
}
IDenseVector *IDenseVector_DotMod(IDenseVector *dest, IDenseVector *x, IDenseVector *y) {
  const zarn::Site site{"IDenseVector", "DotMod"};
  const int n = zarn::vec_operands(site, dest, x, y);
  // Each divisor comes from y and can differ, so the zero test has to sit in the element callback
  // rather than ahead of the loop. The pair a = -9, b = 4 gives -1.
  return zarn::vec_map(dest, n, [&](int a, int b) {
    ZARN_CHECK(b != 0, "mod by zero");
    return zarn::el_rem(a, b);
  }, x->array, y->array);
}

IDenseVector *IDenseVector_AddC(IDenseVector *dest, IDenseVector *x, IDenseVector *y, int c) {
  return zarn::vec_addc(dest, x, y, c);
}
IDenseVector *IDenseVector_SubC(IDenseVector *dest, IDenseVector *x, IDenseVector *y, int c) {
  return zarn::vec_subc(dest, x, y, c);
}
IDenseVector *IDenseVector_Combination(IDenseVector *dest, IDenseVector *x, int a,
                                       IDenseVector *y, int b) {
  return zarn::vec_combination(dest, x, a, y, b);
}

IDenseVector *IDenseVector_AddDotMul(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  return zarn::vec_add_dot_mul(dest, x, y, z);
}
IDenseVector *IDenseVector_AddDotDiv(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  return zarn::vec_add_dot_div(dest, x, y, z);
}
IDenseVector *IDenseVector_AddDotMod(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  const zarn::Site site{"IDenseVector", "AddDotMod"};
  const int n = zarn::vec_operands(site, dest, x, y, z);
  // The callback receives the elements of x, y and z in that order and forms x + (y rem z). With
  // 10, -7 and 3 the remainder is -1 and the result 9. Only z is tested for zero, since it alone
  // divides.
  return zarn::vec_map(dest, n, [&](int a, int b, int c) {
    ZARN_CHECK(c != 0, "mod by zero");
    return zarn::el_add(a, zarn::el_rem(b, c));
  }, x->array, y->array, z->array);
}
IDenseVector *IDenseVector_SubDotMul(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  return zarn::vec_sub_dot_mul(dest, x, y, z);
}
IDenseVector *IDenseVector_SubDotDiv(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  return zarn::vec_sub_dot_div(dest, x, y, z);
}
IDenseVector *IDenseVector_SubDotMod(IDenseVector *dest, IDenseVector *x, IDenseVector *y,
                                     IDenseVector *z) {
  const zarn::Site site{"IDenseVector", "SubDotMod"};
  const int n = zarn::vec_operands(site, dest, x, y, z);
  // Same operand order as AddDotMod, but the remainder is taken away: 10, -7 and 3 give 10 - (-1)
  // = 11.
  return zarn::vec_map(dest, n, [&](int a, int b, int c) {
    ZARN_CHECK(c != 0, "mod by zero");
    return zarn::el_sub(a, zarn::el_rem(b, c));
  }, x->array, y->array, z->array);
}

IDenseVector *IDenseVector_Project(IDenseVector *dest, IDenseVector *x, IDenseVector *l,
                                   IDenseVector *u) {
  return zarn::vec_project(dest, x, l, u);
}

// A C argument list carries neither a count nor types, so callers must pass exactly what
// vec_accumulate reads from it. This wrapper only opens the list after dest and closes it again.
IDenseVector *IDenseVector_Accumulate(IDenseVector *dest, ...) {
  va_list ap;
  va_start(ap, dest);
  // The result is kept in a local because va_end must run before the function returns. Once
  // vec_accumulate has read from ap, its value here is indeterminate and only va_end may follow.
  IDenseVector *result = zarn::vec_accumulate(dest, ap);
  va_end(ap);
  return result;
}

// ---- comparisons, distance, inner products ----

int IDenseVector_Equal(IDenseVector *a, IDenseVector *b) { return zarn::vec_equal(a, b); }
int IDenseVector_NotEqual(IDenseVector *a, IDenseVector *b) { return zarn::vec_not_equal(a, b); }
int IDenseVector_Less(IDenseVector *a, IDenseVector *b) { return zarn::vec_less(a, b); }
int IDenseVector_LessEqual(IDenseVector *a, IDenseVector *b) { return zarn::vec_less_equal(a, b); }
int IDenseVector_Greater(IDenseVector *a, IDenseVector *b) { return zarn::vec_greater(a, b); }
int IDenseVector_GreaterEqual(IDenseVector *a, IDenseVector *b) {
  return zarn::vec_greater_equal(a, b);
}

double IDenseVector_Distance(IDenseVector *a, IDenseVector *b) { return zarn::vec_distance(a, b); }
// The inner product is returned as a double because products leave the int range quickly: 100000
// times 100000 is already 10000000000.
double IDenseVector_Inner(IDenseVector *a, IDenseVector *b) { return zarn::vec_inner(a, b); }
double IDenseVector_InnerC(IDenseVector *x, IDenseVector *y, int a, IDenseVector *z, int b) {
  return zarn::vec_innerc(x, y, a, z, b);
}

}  // extern "C"
