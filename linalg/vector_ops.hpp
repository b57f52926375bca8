// The operations shared by DenseVector and IDenseVector, written once over
// the element type: fills, augments, element updates, counts, reductions,
// arithmetic, projections, comparisons and inner products.
//
// Every operation tests its arguments once, in one order: null vectors,
// operand lengths (each against the first operand), dest's capacity, then
// the values it needs (zero divisors). Then one pass over raw storage. An
// element-wise result reads element i of every operand before it stores
// element i, so dest may be any operand. Sums run from 0.0 in index order;
// of equal candidates for a minimum or maximum the first index wins.
//
// Integer elements follow two's complement: sums, differences, products and
// negations wrap instead of overflowing (callers keep results representable;
// a wrapped value is the defined answer for those that do not), and the two
// cases where the machine division traps are given their representable
// results: INT_MIN / -1 = INT_MIN (the wrapped quotient, as -INT_MIN is) and
// INT_MIN rem -1 = 0.
#pragma once

#include <cmath>
#include <cstdarg>
#include <type_traits>

#include "linalg/vector_impl.hpp"

namespace zarn {

// ---- element arithmetic ----------------------------------------------------

template <class T> constexpr bool kIntElem = std::is_same_v<T, int>;

template <class T> inline T el_add(T a, T b) {
  if constexpr (kIntElem<T>)
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
  else
    return a + b;
}

template <class T> inline T el_sub(T a, T b) {
  if constexpr (kIntElem<T>)
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
  else
    return a - b;
}

template <class T> inline T el_mul(T a, T b) {
  if constexpr (kIntElem<T>)
    return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
  else
    return a * b;
}

template <class T> inline T el_neg(T a) {
  if constexpr (kIntElem<T>)
    return static_cast<int>(0u - static_cast<unsigned>(a));
  else
    return -a;
}

template <class T> inline T el_abs(T a) {
  if constexpr (kIntElem<T>)
    return a < 0 ? el_neg(a) : a;
  else
    return std::fabs(a);
}

// Quotient truncated toward zero for ints; q != 0 is the caller's test.
template <class T> inline T el_div(T p, T q) {
  if constexpr (kIntElem<T>)
    return q == -1 ? el_neg(p) : p / q;  // p / -1 would trap for INT_MIN
  else
    return p / q;
}

// Remainder with the sign of p, the companion of the truncated quotient.
inline int el_rem(int p, int q) { return q == -1 ? 0 : p % q; }  // INT_MIN % -1 traps

enum class Rel { eq, ne, lt, le, gt, ge };

template <Rel R, class T> constexpr bool holds(T a, T b) {
  if constexpr (R == Rel::eq) return a == b;
  if constexpr (R == Rel::ne) return a != b;
  if constexpr (R == Rel::lt) return a < b;
  if constexpr (R == Rel::le) return a <= b;
  if constexpr (R == Rel::gt) return a > b;
  if constexpr (R == Rel::ge) return a >= b;
}

// ---- common tests and the one element-wise loop ----------------------------

// Null vectors, then each further operand against the first's length, then
// dest's capacity. Returns the length n.
template <class V, class... W>
int vec_operands(const Site &site, V *dest, V *first, W *... rest) {
  ZARN_CHECK(dest != nullptr && first != nullptr && ((rest != nullptr) && ...),
             "null argument");
  const int n = first->elements;
  ZARN_CHECK(((rest->elements == n) && ...), "invalid argument");
  ZARN_CHECK(dest->max_elements >= n, "dest too small");
  return n;
}

// The same tests for operations without a result vector.
template <class V, class... W> int vec_lengths(const Site &site, V *first, W *... rest) {
  ZARN_CHECK(first != nullptr && ((rest != nullptr) && ...), "null argument");
  const int n = first->elements;
  ZARN_CHECK(((rest->elements == n) && ...), "invalid argument");
  return n;
}

// dest_i := f(in_1[i], in_2[i], ...) for i < n; length n. Element i of every
// input is read before element i of dest is stored, so dest may be an input.
template <class V, class F, class... P> V *vec_map(V *dest, int n, F f, const P *... in) {
  Elem<V> *d = dest->array;
  for (int i = 0; i < n; ++i) d[i] = f(in[i]...);
  dest->elements = n;
  return dest;
}

// ---- fills and augments ----------------------------------------------------

template <class T> inline void fill_values(T *a, int n, T s) {
  for (int i = 0; i < n; ++i) a[i] = s;
}

// By repeated addition, so rounding accumulates along the series.
template <class T> inline void fill_series(T *a, int n, T start, T step) {
  T t = start;
  for (int i = 0; i < n; ++i) {
    a[i] = t;
    t = el_add(t, step);
  }
}

template <class V> V *vec_values(V *v, int n, Elem<V> s) {
  const Site site = vsite<V>("Values");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(n >= 0, "invalid argument");
  ZARN_CHECK(n <= v->max_elements, "dest too small");
  fill_values(v->array, n, s);
  v->elements = n;
  return v;
}

// A zero step is a fill and reports as one.
template <class V> V *vec_series(V *v, int n, Elem<V> start, Elem<V> step) {
  if (step == Elem<V>(0)) return vec_values(v, n, start);
  const Site site = vsite<V>("Series");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(n >= 0, "invalid argument");
  ZARN_CHECK(n <= v->max_elements, "dest too small");
  fill_series(v->array, n, start, step);
  v->elements = n;
  return v;
}

// Room for k more elements, tested without forming length + k.
template <class V> void check_room(const Site &site, V *v, int k) {
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(k >= 0, "invalid argument");
  ZARN_CHECK(k <= v->max_elements - v->elements, "dest too small");
}

template <class V> V *vec_augment_values(V *v, int k, Elem<V> s) {
  const Site site = vsite<V>("AugmentValues");
  check_room(site, v, k);
  fill_values(v->array + v->elements, k, s);
  v->elements += k;
  return v;
}

template <class V> V *vec_augment_series(V *v, int k, Elem<V> start, Elem<V> step) {
  if (step == Elem<V>(0)) return vec_augment_values(v, k, start);
  const Site site = vsite<V>("AugmentSeries");
  check_room(site, v, k);
  fill_series(v->array + v->elements, k, start, step);
  v->elements += k;
  return v;
}

template <class V> V *vec_augment_element(V *v, Elem<V> s) {
  const Site site = vsite<V>("AugmentValues");
  check_room(site, v, 1);
  v->array[v->elements++] = s;
  return v;
}

// Appends w; v may be w (it then repeats itself: the source positions end
// where the appended ones begin).
template <class V> V *vec_augment_vector(V *v, V *w) {
  const Site site = vsite<V>(VecTraits<V>::augment_op);
  ZARN_CHECK(v != nullptr && w != nullptr, "null argument");
  const int m = w->elements;
  ZARN_CHECK(m <= v->max_elements - v->elements, "dest too small");
  Elem<V> *d = v->array + v->elements;
  const Elem<V> *s = w->array;
  for (int i = 0; i < m; ++i) d[i] = s[i];
  v->elements += m;
  return v;
}

// Elements equal to old (by ==) become neu; returns how many.
template <class V> int vec_replace_values(V *v, Elem<V> old, Elem<V> neu) {
  const Site site = vsite<V>("ReplaceValues");
  ZARN_CHECK(v != nullptr, "null argument");
  Elem<V> *a = v->array;
  int count = 0;
  for (int i = 0, n = v->elements; i < n; ++i)
    if (a[i] == old) {
      a[i] = neu;
      ++count;
    }
  return count;
}

// ---- element updates -------------------------------------------------------

// Element i := f(element i) after the null and index tests; f makes the
// value tests of its own.
template <class V, class F> V *vec_update(const Site &site, V *v, int i, F f) {
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= v->elements, "invalid argument");
  Elem<V> &x = v->array[i - 1];
  x = f(x);
  return v;
}

template <class V> V *vec_add_element(V *v, int i, Elem<V> s, const char *op) {
  return vec_update(vsite<V>(op), v, i, [s](Elem<V> x) { return el_add(x, s); });
}

template <class V> V *vec_sub_element(V *v, int i, Elem<V> s, const char *op) {
  return vec_update(vsite<V>(op), v, i, [s](Elem<V> x) { return el_sub(x, s); });
}

template <class V> V *vec_smul_element(V *v, int i, Elem<V> s) {
  return vec_update(vsite<V>("SMulElement"), v, i, [s](Elem<V> x) { return el_mul(x, s); });
}

template <class V> V *vec_sdiv_element(V *v, int i, Elem<V> s) {
  const Site site = vsite<V>("SDivElement");
  return vec_update(site, v, i, [&](Elem<V> x) {
    ZARN_CHECK(s != Elem<V>(0), "division by zero");
    return el_div(x, s);
  });
}

// ---- counts against a scalar -----------------------------------------------

template <Rel R> constexpr const char *count_op() {
  switch (R) {
    case Rel::eq: return "CountEqual";
    case Rel::ne: return "CountNotEqual";
    case Rel::lt: return "CountLess";
    case Rel::le: return "CountLessEqual";
    case Rel::gt: return "CountGreater";
    case Rel::ge: return "CountGreaterEqual";
  }
  return "";
}

// Elements x with x R s; a NaN element holds only for !=.
template <Rel R, class V> int vec_count(V *v, Elem<V> s) {
  const Site site = vsite<V>(count_op<R>());
  ZARN_CHECK(v != nullptr, "null argument");
  const Elem<V> *a = v->array;
  int count = 0;
  for (int i = 0, n = v->elements; i < n; ++i)
    if (holds<R>(a[i], s)) ++count;
  return count;
}

// ---- reductions ------------------------------------------------------------

// Sums of one term per element, each term converted to double before it is
// added (ints: the term itself is formed in int arithmetic).
template <class V, class Term> double sum_terms(const Site &site, V *v, Term term) {
  ZARN_CHECK(v != nullptr, "null argument");
  const Elem<V> *a = v->array;
  double s = 0.0;
  for (int i = 0, n = v->elements; i < n; ++i) s += static_cast<double>(term(a[i]));
  return s;
}

template <class V> double vec_sum(V *v) {
  return sum_terms(vsite<V>("Sum"), v, [](Elem<V> x) { return x; });
}

// Absolute values taken after the conversion: exact for every int.
template <class V> double vec_asum(V *v) {
  return sum_terms(vsite<V>("ASum"), v,
                   [](Elem<V> x) { return std::fabs(static_cast<double>(x)); });
}

template <class V> double vec_sum2(V *v) {
  return sum_terms(vsite<V>("Sum2"), v, [](Elem<V> x) { return el_mul(x, x); });
}

template <class V> double vec_two_norm(V *v) { return std::sqrt(vec_sum2(v)); }

// *value, *index := the best key(x_i) and its first position; an element
// replaces the choice only when strictly better. Empty: 0 and index 0.
template <class V, class Key, class Better>
void best_with_index(const Site &site, Elem<V> *value, int *index, V *v, Key key,
                     Better better) {
  ZARN_CHECK(value != nullptr && index != nullptr && v != nullptr, "null argument");
  const int n = v->elements;
  if (n == 0) {
    *value = Elem<V>(0);
    *index = 0;
    return;
  }
  const Elem<V> *a = v->array;
  Elem<V> best = key(a[0]);
  int at = 1;
  for (int i = 1; i < n; ++i) {
    const Elem<V> t = key(a[i]);
    if (better(t, best)) {
      best = t;
      at = i + 1;
    }
  }
  *value = best;
  *index = at;
}

template <class V> void vec_min(Elem<V> *value, int *index, V *v) {
  best_with_index(vsite<V>("Min"), value, index, v, [](Elem<V> x) { return x; },
                  [](Elem<V> a, Elem<V> b) { return a < b; });
}

template <class V> void vec_max(Elem<V> *value, int *index, V *v) {
  best_with_index(vsite<V>("Max"), value, index, v, [](Elem<V> x) { return x; },
                  [](Elem<V> a, Elem<V> b) { return a > b; });
}

template <class V> void vec_amax(Elem<V> *value, int *index, V *v) {
  best_with_index(vsite<V>("AMax"), value, index, v, [](Elem<V> x) { return el_abs(x); },
                  [](Elem<V> a, Elem<V> b) { return a > b; });
}

// Smallest nonzero absolute value. The value scans |x_i| from element 1 until
// one is nonzero (index 1 until then), later elements replace it only when
// nonzero and strictly smaller; an all-zero vector gives 0 and index 1.
template <class V> void vec_amin(Elem<V> *value, int *index, V *v) {
  using T = Elem<V>;
  const Site site = vsite<V>("AMin");
  ZARN_CHECK(value != nullptr && index != nullptr && v != nullptr, "null argument");
  const int n = v->elements;
  const T *a = v->array;
  T best = T(0);
  int at = n == 0 ? 0 : 1;
  int i = 0;
  while (i < n) {
    best = el_abs(a[i++]);
    if (best > T(0)) {
      at = i;
      break;
    }
  }
  for (; i < n; ++i) {
    const T t = el_abs(a[i]);
    if (t > T(0) && t < best) {
      best = t;
      at = i + 1;
    }
  }
  *value = best;
  *index = at;
}

// The largest absolute value, as AMax finds it (and reports).
template <class V> double vec_inf_norm(V *v) {
  Elem<V> value;
  int index;
  vec_amax(&value, &index, v);
  return static_cast<double>(value);
}

// ---- reductions over a leading part ----------------------------------------

template <class V, class... W> void check_leading(const Site &site, int k, V *v, W *... w) {
  ZARN_CHECK(v != nullptr && ((w != nullptr) && ...), "null argument");
  ZARN_CHECK(k >= 0 && k <= v->elements && ((k <= w->elements) && ...), "invalid argument");
}

// The best of term(i) for i < k, the first of equals kept; k = 0 gives 0.
template <class T, class Term, class Better> T best_leading(int k, Term term, Better better) {
  if (k == 0) return T(0);
  T best = term(0);
  for (int i = 1; i < k; ++i) {
    const T t = term(i);
    if (better(t, best)) best = t;
  }
  return best;
}

template <class V> Elem<V> vec_fmin(V *v, int k) {
  check_leading(vsite<V>("FMin"), k, v);
  const Elem<V> *a = v->array;
  return best_leading<Elem<V>>(k, [a](int i) { return a[i]; },
                               [](Elem<V> p, Elem<V> q) { return p < q; });
}

template <class V> Elem<V> vec_fmax(V *v, int k) {
  check_leading(vsite<V>("FMax"), k, v);
  const Elem<V> *a = v->array;
  return best_leading<Elem<V>>(k, [a](int i) { return a[i]; },
                               [](Elem<V> p, Elem<V> q) { return p > q; });
}

template <class V> Elem<V> vec_faddmin(V *x, V *y, int k) {
  check_leading(vsite<V>("FAddMin"), k, x, y);
  const Elem<V> *a = x->array, *b = y->array;
  return best_leading<Elem<V>>(k, [a, b](int i) { return el_add(a[i], b[i]); },
                               [](Elem<V> p, Elem<V> q) { return p < q; });
}

template <class V> Elem<V> vec_faddmax(V *x, V *y, int k) {
  check_leading(vsite<V>("FAddMax"), k, x, y);
  const Elem<V> *a = x->array, *b = y->array;
  return best_leading<Elem<V>>(k, [a, b](int i) { return el_add(a[i], b[i]); },
                               [](Elem<V> p, Elem<V> q) { return p > q; });
}

template <class V> double vec_fsum(V *v, int k) {
  check_leading(vsite<V>("FSum"), k, v);
  const Elem<V> *a = v->array;
  double s = 0.0;
  for (int i = 0; i < k; ++i) s += static_cast<double>(a[i]);
  return s;
}

// ---- one vector in place, a vector and a scalar ----------------------------

template <class V> V *vec_negate(V *v) {
  const Site site = vsite<V>("Negate");
  ZARN_CHECK(v != nullptr, "null argument");
  return vec_map(v, v->elements, [](Elem<V> x) { return el_neg(x); }, v->array);
}

template <class V> V *vec_adds(V *dest, V *x, Elem<V> s) {
  const Site site = vsite<V>("AddS");
  const int n = vec_operands(site, dest, x);
  if (s == Elem<V>(0)) return vec_clone(dest, x, nullptr);
  return vec_map(dest, n, [s](Elem<V> a) { return el_add(a, s); }, x->array);
}

// x_i + (-s): AddS with the negated scalar, reporting as AddS.
template <class V> V *vec_subs(V *dest, V *x, Elem<V> s) { return vec_adds(dest, x, el_neg(s)); }

// 0, 1 and -1 are a fill, a copy and a negation: no multiplication spent.
template <class V> V *vec_smul(V *dest, V *x, Elem<V> s) {
  using T = Elem<V>;
  const Site site = vsite<V>("SMul");
  const int n = vec_operands(site, dest, x);
  if (s == T(0)) return vec_values(dest, n, T(0));
  if (s == T(1)) return vec_clone(dest, x, nullptr);
  if (s == T(-1)) return vec_map(dest, n, [](T a) { return el_neg(a); }, x->array);
  return vec_map(dest, n, [s](T a) { return el_mul(s, a); }, x->array);
}

// A zero divisor is an error even for an empty x.
template <class V> V *vec_sdiv(V *dest, V *x, Elem<V> s) {
  using T = Elem<V>;
  const Site site = vsite<V>("SDiv");
  const int n = vec_operands(site, dest, x);
  ZARN_CHECK(s != T(0), "division by zero");
  if (s == T(1)) return vec_clone(dest, x, nullptr);
  if (s == T(-1)) return vec_map(dest, n, [](T a) { return el_neg(a); }, x->array);
  return vec_map(dest, n, [s](T a) { return el_div(a, s); }, x->array);
}

// dest_i = s / x_i; s = 0 gives zeros without reading x's values.
template <class V> V *vec_sdotdiv(V *dest, Elem<V> s, V *x) {
  using T = Elem<V>;
  const Site site = vsite<V>("SDotDiv");
  const int n = vec_operands(site, dest, x);
  if (s == T(0)) return vec_values(dest, n, T(0));
  return vec_map(dest, n, [&](T a) {
    ZARN_CHECK(a != T(0), "division by zero");
    return el_div(s, a);
  }, x->array);
}

// ---- two and three vectors element by element ------------------------------

template <class V> V *vec_add(V *dest, V *x, V *y) {
  const Site site = vsite<V>("Add");
  const int n = vec_operands(site, dest, x, y);
  return vec_map(dest, n, [](Elem<V> a, Elem<V> b) { return el_add(a, b); }, x->array, y->array);
}

template <class V> V *vec_sub(V *dest, V *x, V *y) {
  const Site site = vsite<V>("Sub");
  const int n = vec_operands(site, dest, x, y);
  return vec_map(dest, n, [](Elem<V> a, Elem<V> b) { return el_sub(a, b); }, x->array, y->array);
}

template <class V> V *vec_dotmul(V *dest, V *x, V *y) {
  const Site site = vsite<V>("DotMul");
  const int n = vec_operands(site, dest, x, y);
  return vec_map(dest, n, [](Elem<V> a, Elem<V> b) { return el_mul(a, b); }, x->array, y->array);
}

template <class V> V *vec_dotdiv(V *dest, V *x, V *y) {
  using T = Elem<V>;
  const Site site = vsite<V>("DotDiv");
  const int n = vec_operands(site, dest, x, y);
  return vec_map(dest, n, [&](T a, T b) {
    ZARN_CHECK(b != T(0), "division by zero");
    return el_div(a, b);
  }, x->array, y->array);
}

template <class V> V *vec_add_dot_mul(V *dest, V *x, V *y, V *z) {
  using T = Elem<V>;
  const Site site = vsite<V>("AddDotMul");
  const int n = vec_operands(site, dest, x, y, z);
  return vec_map(dest, n, [](T a, T b, T c) { return el_add(a, el_mul(b, c)); }, x->array,
                 y->array, z->array);
}

template <class V> V *vec_sub_dot_mul(V *dest, V *x, V *y, V *z) {
  using T = Elem<V>;
  const Site site = vsite<V>("SubDotMul");
  const int n = vec_operands(site, dest, x, y, z);
  return vec_map(dest, n, [](T a, T b, T c) { return el_sub(a, el_mul(b, c)); }, x->array,
                 y->array, z->array);
}

template <class V> V *vec_add_dot_div(V *dest, V *x, V *y, V *z) {
  using T = Elem<V>;
  const Site site = vsite<V>("AddDotDiv");
  const int n = vec_operands(site, dest, x, y, z);
  return vec_map(dest, n, [&](T a, T b, T c) {
    ZARN_CHECK(c != T(0), "division by zero");
    return el_add(a, el_div(b, c));
  }, x->array, y->array, z->array);
}

template <class V> V *vec_sub_dot_div(V *dest, V *x, V *y, V *z) {
  using T = Elem<V>;
  const Site site = vsite<V>("SubDotDiv");
  const int n = vec_operands(site, dest, x, y, z);
  return vec_map(dest, n, [&](T a, T b, T c) {
    ZARN_CHECK(c != T(0), "division by zero");
    return el_sub(a, el_div(b, c));
  }, x->array, y->array, z->array);
}

// ---- linear combinations ---------------------------------------------------

// dest = x + c y; c = 0, 1, -1 are a copy, Add and Sub.
template <class V> V *vec_addc(V *dest, V *x, V *y, Elem<V> c) {
  using T = Elem<V>;
  const Site site = vsite<V>("AddC");
  const int n = vec_operands(site, dest, x, y);
  if (c == T(0)) return vec_clone(dest, x, nullptr);
  if (c == T(1)) return vec_add(dest, x, y);
  if (c == T(-1)) return vec_sub(dest, x, y);
  return vec_map(dest, n, [c](T a, T b) { return el_add(a, el_mul(c, b)); }, x->array, y->array);
}

// x - c y is AddC with -c, and reports as AddC.
template <class V> V *vec_subc(V *dest, V *x, V *y, Elem<V> c) {
  return vec_addc(dest, x, y, el_neg(c));
}

// dest = a x + b y, the special scalars handed to SMul and AddC.
template <class V> V *vec_combination(V *dest, V *x, Elem<V> a, V *y, Elem<V> b) {
  using T = Elem<V>;
  const Site site = vsite<V>("Combination");
  const int n = vec_operands(site, dest, x, y);
  if (a == T(0)) return vec_smul(dest, y, b);
  if (b == T(0)) return vec_smul(dest, x, a);
  if (a == T(1)) return vec_addc(dest, x, y, b);
  if (b == T(1)) return vec_addc(dest, y, x, a);
  return vec_map(dest, n, [a, b](T p, T q) { return el_add(el_mul(a, p), el_mul(b, q)); },
                 x->array, y->array);
}

// ---- projection, accumulation ----------------------------------------------

// min(max(x_i, l_i), u_i): the upper bound wins when l_i > u_i. Bounds are
// only compared, never subtracted, so no int overflows.
template <class V> V *vec_project(V *dest, V *x, V *l, V *u) {
  using T = Elem<V>;
  const Site site = vsite<V>("Project");
  const int n = vec_operands(site, dest, x, l, u);
  return vec_map(dest, n, [](T p, T lo, T hi) {
    const T t = p < lo ? lo : p;
    return t < hi ? t : hi;
  }, x->array, l->array, u->array);
}

// dest := w1 + w2 + ... up to the null that ends the list. dest receives w1
// first, so dest may be w1 but not a later vector. The rest is added in
// groups of up to four, each group's lengths tested before it is added, one
// pass per group, the terms of element i added left to right.
template <class V> V *vec_accumulate(V *dest, va_list ap) {
  using T = Elem<V>;
  const Site site = vsite<V>("Accumulate");
  ZARN_CHECK(dest != nullptr, "null argument");
  V *first = va_arg(ap, V *);
  if (first == nullptr) {
    dest->elements = 0;
    return dest;
  }
  const int n = first->elements;
  ZARN_CHECK(dest->max_elements >= n, "dest too small");
  if (n == 0) {
    dest->elements = 0;
    return dest;
  }
  vec_clone(dest, first, nullptr);
  const auto add_all = [](T acc, auto... t) {
    ((acc = el_add(acc, t)), ...);
    return acc;
  };
  T *d = dest->array;
  for (int m = 4; m == 4;) {
    const T *w[4];
    for (m = 0; m < 4; ++m) {
      V *next = va_arg(ap, V *);
      if (next == nullptr) break;
      ZARN_CHECK(next->elements == n, "invalid argument");
      w[m] = next->array;
    }
    switch (m) {
      case 1: vec_map(dest, n, add_all, d, w[0]); break;
      case 2: vec_map(dest, n, add_all, d, w[0], w[1]); break;
      case 3: vec_map(dest, n, add_all, d, w[0], w[1], w[2]); break;
      case 4: vec_map(dest, n, add_all, d, w[0], w[1], w[2], w[3]); break;
      default: break;
    }
  }
  return dest;
}

// ---- comparisons, distance, inner products ---------------------------------

// 1 unless some element pair fails (a_i Fail b_i); empty vectors and one
// record passed twice give `trivial` without reading values.
template <Rel Fail, class V> int vec_compare(const char *op, V *a, V *b, int trivial) {
  const Site site = vsite<V>(op);
  const int n = vec_lengths(site, a, b);
  if (n == 0 || a == b) return trivial;
  const Elem<V> *p = a->array, *q = b->array;
  for (int i = 0; i < n; ++i)
    if (holds<Fail>(p[i], q[i])) return 0;
  return 1;
}

template <class V> int vec_equal(V *a, V *b) { return vec_compare<Rel::ne>("Equal", a, b, 1); }
template <class V> int vec_not_equal(V *a, V *b) { return vec_equal(a, b) ? 0 : 1; }
template <class V> int vec_less(V *a, V *b) { return vec_compare<Rel::ge>("Less", a, b, 0); }
template <class V> int vec_less_equal(V *a, V *b) {
  return vec_compare<Rel::gt>("LessEqual", a, b, 1);
}
template <class V> int vec_greater(V *a, V *b) { return vec_compare<Rel::le>("Greater", a, b, 0); }
template <class V> int vec_greater_equal(V *a, V *b) {
  return vec_compare<Rel::lt>("GreaterEqual", a, b, 1);
}

// Each difference formed in the element type, squared and summed in double.
template <class V> double vec_distance(V *a, V *b) {
  const Site site = vsite<V>("Distance");
  const int n = vec_lengths(site, a, b);
  const Elem<V> *p = a->array, *q = b->array;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(el_sub(p[i], q[i]));
    s += t * t;
  }
  return std::sqrt(s);
}

// Each product formed in the element type, summed in double.
template <class T> double dot(const T *p, const T *q, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += static_cast<double>(el_mul(p[i], q[i]));
  return s;
}

template <class V> double vec_inner(V *a, V *b) {
  const Site site = vsite<V>("Inner");
  const int n = vec_lengths(site, a, b);
  return dot(a->array, b->array, n);
}

// x . (a y + b z); a zero scalar drops its vector and the other scales the
// sum once, otherwise each a y_i + b z_i is formed before its product.
template <class V> double vec_innerc(V *x, V *y, Elem<V> a, V *z, Elem<V> b) {
  using T = Elem<V>;
  const Site site = vsite<V>("InnerC");
  const int n = vec_lengths(site, x, y, z);
  if (n == 0 || (a == T(0) && b == T(0))) return 0.0;
  if (a == T(0)) return static_cast<double>(b) * dot(x->array, z->array, n);
  if (b == T(0)) return static_cast<double>(a) * dot(x->array, y->array, n);
  const T *p = x->array, *q = y->array, *r = z->array;
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    s += static_cast<double>(el_mul(p[i], el_add(el_mul(a, q[i]), el_mul(b, r[i]))));
  return s;
}

}  // namespace zarn
