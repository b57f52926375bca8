// DenseVector and IDenseVector: one record shape and one implementation over
// the element type. The C families are thin wrappers that name the module.
// Elements are 1-based at the interface, stored 0-based; capacity >= 1 and
// 0 <= length <= capacity always hold.
#pragma once

#include <type_traits>

#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "zarn/DenseVector.h"
#include "zarn/IDenseVector.h"
#include "zarn/Output.h"

struct DenseVector {
  double *array;
  int max_elements;
  int elements;
  int ref_count;
};

struct IDenseVector {
  int *array;
  int max_elements;
  int elements;
  int ref_count;
};

namespace zarn {

template <class V> struct VecTraits;
template <> struct VecTraits<DenseVector> {
  using T = double;
  static constexpr const char *module = "DenseVector";
  static constexpr const char *dense_format = "%5d   %20.19e\n";
  static constexpr const char *augment_op = "AugmentDenseVector";
};
template <> struct VecTraits<IDenseVector> {
  using T = int;
  static constexpr const char *module = "IDenseVector";
  static constexpr const char *dense_format = "%5d   %5d\n";
  static constexpr const char *augment_op = "AugmentIDenseVector";
};

template <class V> using Elem = typename VecTraits<V>::T;

template <class V> Site vsite(const char *op) { return Site{VecTraits<V>::module, op}; }

template <class V> V *vec_create(int n) {
  const Site site = vsite<V>("Create");
  ZARN_CHECK(n >= 0, "invalid argument");
  const int m = n > 1 ? n : 1;
  V *v = allocate<V>(1);
  v->array = allocate<Elem<V>>(static_cast<std::size_t>(m));
  v->max_elements = m;
  v->elements = 0;
  v->ref_count = 1;
  return v;
}

template <class V> V *vec_reference(V *v) {
  const Site site = vsite<V>("Reference");
  ZARN_CHECK(v != nullptr, "null argument");
  ++v->ref_count;
  return v;
}

template <class V> void vec_destroy(V *v) {
  const Site site = vsite<V>("Destroy");
  ZARN_CHECK(v != nullptr, "null argument");
  if (--v->ref_count <= 0) {
    Memory_Free(v->array);
    Memory_Free(v);
  }
}

// Grows the capacity; the contents are not carried over.
template <class V> V *vec_size(V *v, int n) {
  const Site site = vsite<V>("Size");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(n >= 0, "invalid argument");
  const int m = n > 1 ? n : 1;
  if (v->max_elements < m) {
    Memory_Free(v->array);
    v->array = allocate<Elem<V>>(static_cast<std::size_t>(m));
    v->max_elements = m;
  }
  return v;
}

// dest := src, or gathered through mask (entry i > 0: new position of i).
template <class V> V *vec_clone(V *dest, V *src, IDenseVector *mask) {
  Site site = vsite<V>("Clone");
  ZARN_CHECK(dest != nullptr && src != nullptr, "null argument");
  const int n = src->elements;
  ZARN_CHECK(n >= 0, "invalid argument");
  if (mask == nullptr) {
    ZARN_CHECK(dest->max_elements >= n, "dest too small");
    if (n > 0 && dest != src)
      for (int i = 0; i < n; ++i) dest->array[i] = src->array[i];
    dest->elements = n;
    return dest;
  }
  ZARN_CHECK(mask->elements == n, "invalid argument");
  if (n == 0) {
    dest->elements = 0;
    return dest;
  }
  bool in_place = static_cast<void *>(dest) == static_cast<void *>(src);
  // A mask that is also the destination would be zeroed before it is read.
  if constexpr (std::is_same_v<V, IDenseVector>) in_place = in_place || dest == mask;
  ZARN_CHECK(!in_place, "cannot partial clone in place");
  // One pass gives the kept count k and the largest entry; both are tested
  // before dest is touched.
  const int *mk = mask->array;
  int k = 0, top = 0;
  for (int i = 0; i < n; ++i) {
    if (mk[i] > 0) ++k;
    if (mk[i] > top) top = mk[i];
  }
  site.op = "ClonePartial";
  ZARN_CHECK(dest->max_elements >= k, "dest too small");
  ZARN_CHECK(top <= k, "invalid mask element");
  dest->elements = k;
  if (k == 0) return dest;
  Elem<V> *d = dest->array;
  const Elem<V> *s = src->array;
  for (int i = 0; i < k; ++i) d[i] = Elem<V>(0);
  for (int i = 0; i < n; ++i)
    if (mk[i] > 0) d[mk[i] - 1] = s[i];
  return dest;
}

template <class V> int vec_get_max_elements(V *v) {
  const Site site = vsite<V>("GetMaxElements");
  ZARN_CHECK(v != nullptr, "null argument");
  return v->max_elements;
}

template <class V> int vec_get_elements(V *v) {
  const Site site = vsite<V>("GetElements");
  ZARN_CHECK(v != nullptr, "null argument");
  return v->elements;
}

template <class V> V *vec_set_elements(V *v, int n) {
  const Site site = vsite<V>("SetElements");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(n >= 0, "invalid argument");
  ZARN_CHECK(n <= v->max_elements, "dest too small");
  v->elements = n;
  return v;
}

template <class V> Elem<V> *vec_array(V *v) {
  const Site site = vsite<V>("Array");
  ZARN_CHECK(v != nullptr, "null argument");
  return v->array;
}

template <class V> Elem<V> vec_value(V *v, int i) {
  const Site site = vsite<V>("Value");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= v->elements, "invalid argument");
  return v->array[i - 1];
}

template <class V> V *vec_replace_element(V *v, int i, Elem<V> s) {
  const Site site = vsite<V>("ReplaceElement");
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= v->elements, "invalid argument");
  v->array[i - 1] = s;
  return v;
}

// One Output_Printf(mode, format, index, value) per element; with
// only_nonzero, elements that compare equal to zero are skipped.
template <class V> void vec_display(V *v, const char *format, int mode, const char *op,
                                    bool only_nonzero) {
  const Site site = vsite<V>(op);
  ZARN_CHECK(v != nullptr, "null argument");
  for (int i = 0; i < v->elements; ++i) {
    const Elem<V> x = v->array[i];
    if (only_nonzero && x == Elem<V>(0)) continue;
    Output_Printf(mode, format, i + 1, x);
  }
}

}  // namespace zarn
