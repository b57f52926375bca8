// The point, bounds and statuses of the two views every problem record with
// an algorithm and a model view holds (alg_l, alg_u, alg_x, alg_basis;
// mod_l, mod_u, mod_x, mod_basis): created, destroyed, grown and cloned
// together, the algorithm ones at capacity a, the model ones at n.
#pragma once

#include <initializer_list>

#include "linalg/vector_impl.hpp"

namespace zarn {

template <class R>
void view_vectors_create(R *r, int a, int n) {
  for (DenseVector **v : {&r->alg_l, &r->alg_u, &r->alg_x}) *v = DenseVector_Create(a);
  r->alg_basis = IDenseVector_Create(a);
  for (DenseVector **v : {&r->mod_l, &r->mod_u, &r->mod_x}) *v = DenseVector_Create(n);
  r->mod_basis = IDenseVector_Create(n);
}

template <class R>
void view_vectors_destroy(R *r) {
  for (DenseVector *v : {r->alg_l, r->alg_u, r->alg_x, r->mod_l, r->mod_u, r->mod_x})
    DenseVector_Destroy(v);
  IDenseVector_Destroy(r->alg_basis);
  IDenseVector_Destroy(r->mod_basis);
}

template <class R>
void view_vectors_size(R *r, int a, int n) {
  for (DenseVector *v : {r->alg_l, r->alg_u, r->alg_x}) DenseVector_Size(v, a);
  IDenseVector_Size(r->alg_basis, a);
  for (DenseVector *v : {r->mod_l, r->mod_u, r->mod_x}) DenseVector_Size(v, n);
  IDenseVector_Size(r->mod_basis, n);
}

// dest's capacities hold src's lengths.
template <class R>
void view_vectors_clone(R *dest, const R *src) {
  DenseVector_Clone(dest->alg_l, src->alg_l, nullptr);
  DenseVector_Clone(dest->alg_u, src->alg_u, nullptr);
  DenseVector_Clone(dest->alg_x, src->alg_x, nullptr);
  IDenseVector_Clone(dest->alg_basis, src->alg_basis, nullptr);
  DenseVector_Clone(dest->mod_l, src->mod_l, nullptr);
  DenseVector_Clone(dest->mod_u, src->mod_u, nullptr);
  DenseVector_Clone(dest->mod_x, src->mod_x, nullptr);
  IDenseVector_Clone(dest->mod_basis, src->mod_basis, nullptr);
}

}  // namespace zarn
