// The part of a problem record that the MCP and the CNS share: the two
// views (alg_l, alg_u, alg_x, alg_basis of capacity max_alg_size; mod_l,
// mod_u, mod_x, mod_basis and mod_eval of capacity max_mod_size and
// max_mod_nnz), their four current sizes and the copy of the host's
// callback record; the capacity rule, the early end of a start and the
// host's evaluation into mod_eval. Each record's module calls these with
// its own site, so errors name the record's module and operation.
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "problems/start_impl.hpp"
#include "problems/view_vectors.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

// Pool integer vectors that take in the host's Jacobian.
constexpr int kPoolJacobianMarker = 14;
constexpr int kPoolJacobianOrder = 15;

// A capacity formed in double, refused above the int range ("problem size
// too large" at site) so that none wraps.
inline int view_capacity(const Site &site, double value) {
  ZARN_CHECK(value <= 2147483647.0, "problem size too large");
  return static_cast<int>(value);
}

// min(side^2, nnz + n): room for one added diagonal entry per column.
inline int view_alg_capacity(const Site &site, int side, int n, int nnz) {
  const double s = side;
  return view_capacity(site, std::min(s * s, static_cast<double>(nnz) + n));
}

// alg_size 0 with the algorithm vectors emptied too: they would otherwise
// keep the lengths of an earlier start, and readers that take n from a
// vector (the residuals take it from the bounds) would run past a point of
// alg_size entries.
template <class R>
void view_clear_algorithm(R *r) {
  r->alg_size = 0;
  DenseVector_SetElements_(r->alg_l, 0);
  DenseVector_SetElements_(r->alg_u, 0);
  DenseVector_SetElements_(r->alg_x, 0);
  IDenseVector_SetElements_(r->alg_basis, 0);
}

// A start that ends before the model view is complete: both views empty.
// Returns code.
template <class R>
int view_end_early(R *r, int code) {
  view_clear_algorithm(r);
  r->mod_size = 0;
  return code;
}

// The host's F and J at mod_x into mod_eval, with mod_eval's entry capacity
// as the room; a layout the check refuses ends with "invalid argument" at
// site. Returns the host's error count.
template <class R>
int view_evaluate_model(const Site &site, R *r) {
  ZARN_CHECK(r->interface_set, "null interface");
  Evaluation *e = r->mod_eval;
  const int n = r->mod_size, room = e->max_nnz;
  e->size = n;
  int *marker = CommonWorkspace_IDenseVector(kPoolJacobianMarker)->array;
  int *order = CommonWorkspace_IDenseVector(kPoolJacobianOrder)->array;
  int nnz = 0, errors = 0;
  ZARN_CHECK(host_jacobian(r->interface, n, r->mod_x->array, e->f, e->j, room, marker, order,
                           &nnz, &errors),
             "invalid argument");
  e->nnz = nnz;
  return errors;
}

// The eight view vectors and mod_eval at the record's capacities.
template <class R>
void view_create(R *r) {
  view_vectors_create(r, r->max_alg_size, r->max_mod_size);
  r->mod_eval = Evaluation_Create(r->max_mod_size, r->max_mod_nnz);
}

template <class R>
void view_destroy(R *r) {
  view_vectors_destroy(r);
  Evaluation_Destroy(r->mod_eval);
}

// Grows the view vectors and mod_eval to the record's capacities.
template <class R>
void view_size(R *r) {
  view_vectors_size(r, r->max_alg_size, r->max_mod_size);
  Evaluation_Size(r->mod_eval, r->max_mod_size, r->max_mod_nnz);
}

// Whether dest's capacities hold src's current sizes.
template <class R>
bool view_fits(const R *dest, const R *src) {
  return dest->max_mod_size >= src->mod_size && dest->max_mod_nnz >= src->mod_nnz &&
         dest->max_alg_size >= src->alg_size && dest->max_alg_nnz >= src->alg_nnz;
}

// The four sizes, the eight vectors and an exact copy of the model
// evaluation: the model Jacobian keeps the host's pattern (no added
// diagonal), so it fits dest's entry capacity. dest and src differ.
template <class R>
void view_copy(R *dest, const R *src) {
  dest->alg_size = src->alg_size;
  dest->alg_nnz = src->alg_nnz;
  dest->mod_size = src->mod_size;
  dest->mod_nnz = src->mod_nnz;
  view_vectors_clone(dest, src);
  Evaluation *de = dest->mod_eval, *se = src->mod_eval;
  DenseVector_Clone(de->f, se->f, nullptr);
  SparseMatrix_Clone(de->j, se->j, nullptr, nullptr, 0);
  de->size = se->size;
  de->nnz = se->nnz;
}

// Installs a copy of the host's record (the four evaluation slots
// required: "null element"), or clears it for a null record.
template <class R, class Interface>
void view_set_interface(const Site &site, R *r, const Interface *record) {
  ZARN_CHECK(r != nullptr, "null argument");
  if (record == nullptr) {
    r->interface = Interface{};
    r->interface_set = 0;
    return;
  }
  ZARN_CHECK(has_required_slots(*record), "null element");
  r->interface = *record;
  r->interface_set = 1;
}

// field := a copy of *record and flag := 1, or both cleared for a null
// record.
template <class Record>
void copy_or_clear(Record &field, int &flag, const Record *record) {
  field = record ? *record : Record{};
  flag = record ? 1 : 0;
}

// The model Jacobian's count and arrays through five required pointers.
template <class R>
void view_get_j(const Site &site, R *r, int *nnz, int **col_start, int **col_len, int **row,
                double **value) {
  ZARN_CHECK(r != nullptr && nnz != nullptr && col_start != nullptr && col_len != nullptr &&
                 row != nullptr && value != nullptr,
             "null argument");
  const SparseMatrix *J = r->mod_eval->j;
  *nnz = J->nnz;
  *col_start = J->col->array;
  *col_len = J->len->array;
  *row = J->row->array;
  *value = J->data->array;
}

}  // namespace zarn

// The accessors of the views, as G(type, name, expression of r).
#define ZARN_VIEW_GETTERS(G)                          \
  G(int, GetAlgSize, r->alg_size)                     \
  G(int, GetAlgNNZ, r->alg_nnz)                       \
  G(int, GetMaxAlgSize, r->max_alg_size)              \
  G(int, GetMaxAlgNNZ, r->max_alg_nnz)                \
  G(DenseVector *, GetAlgX, r->alg_x)                 \
  G(DenseVector *, GetAlgL, r->alg_l)                 \
  G(DenseVector *, GetAlgU, r->alg_u)                 \
  G(IDenseVector *, GetAlgBasis, r->alg_basis)        \
  G(DenseVector *, GetModX, r->mod_x)                 \
  G(DenseVector *, GetModL, r->mod_l)                 \
  G(DenseVector *, GetModU, r->mod_u)                 \
  G(IDenseVector *, GetModBasis, r->mod_basis)        \
  G(Evaluation *, GetModE, r->mod_eval)               \
  G(DenseVector *, GetModF, r->mod_eval->f)           \
  G(SparseMatrix *, GetModJ, r->mod_eval->j)          \
  G(double *, GetX, r->mod_x->array)                  \
  G(double *, GetL, r->mod_l->array)                  \
  G(double *, GetU, r->mod_u->array)                  \
  G(int *, GetB, r->mod_basis->array)                 \
  G(double *, GetF, r->mod_eval->f->array)
