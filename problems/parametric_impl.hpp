// The pieces the two parametric records (PLCP, PMCP) share: the opening of
// their starts, their status correction, the argument checks of their
// evaluations and finish, and their clone. Both work on a record with the
// model fields size, nnz, mod_l, mod_u, mod_x, mod_basis, mod_t, mod_t_l,
// mod_t_u and mod_basisT, and an interface record with the slots start,
// problem_size, bounds and basis of the same shapes.
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "linalg/vector_impl.hpp"
#include "problems/lcp_shapes.hpp"
#include "problems/view_vectors.hpp"
#include "runtime/options.hpp"

namespace zarn {

// The status s of a value x with bounds l and u: outside the bounds or
// strictly between them, 0, 3, 4 and 5 become 1; at l, 0 and 4 become 3; at
// u (not l), 0 and 3 become 4; all others stay. With fix_equal, equal
// bounds first make s 5, so 5 holds only while x equals the bound.
inline int parametric_status(double l, double u, double x, int s, bool fix_equal) {
  if (fix_equal && l == u) s = 5;
  if (x < l || x > u || (x > l && x < u)) return s == 0 || (s >= 3 && s <= 5) ? 1 : s;
  if (x == l) return s == 0 || s == 4 ? 3 : s;
  if (x == u) return s == 0 || s == 3 ? 4 : s;
  return s;
}

// The status correction over the model view and the parameter; prints
// nothing.
template <class R>
void parametric_correct_basis(R *p) {
  const double *l = p->mod_l->array, *u = p->mod_u->array, *x = p->mod_x->array;
  int *s = p->mod_basis->array;
  for (int i = 0; i < p->size; ++i) s[i] = parametric_status(l[i], u[i], x[i], s[i], true);
  p->mod_basisT = parametric_status(p->mod_t_l, p->mod_t_u, p->mod_t, p->mod_basisT, false);
}

// A start's opening: the host's start and size (0 variables end with
// "<module>: Start: Empty model.\n"), size(p, n, nnz) with a count of 0
// raised to 1 (so a negative size or count ends with the size operation's
// invalid argument), the model's `size` and `nnz` as reported, the point, bounds and parameter at their
// defaults and then from the bounds slot, the statuses at 0 and then from
// the basis slot; then the variables' and the parameter's bounds checked
// and clamped (lcp_check_bounds). The required slots have been checked.
template <class R, class I>
void parametric_open(const char *module, R *p, const I *iface, void (*size)(R *, int, int)) {
  void *data = iface->interface_data;
  if (iface->start != nullptr) iface->start(data);
  int n = 0, nnz = 0;
  iface->problem_size(data, &n, &nnz);
  if (n == 0) Error("%s: Start: Empty model.\n", module);
  size(p, n, nnz == 0 ? 1 : nnz);  // an M without entries is a valid problem
  p->size = n;
  p->nnz = nnz;

  const double inf = common_double(kCommon_infinity);
  DenseVector_Values(p->mod_l, n, -inf);
  DenseVector_Values(p->mod_u, n, inf);
  DenseVector_Zeros(p->mod_x, n);
  p->mod_t_l = -inf;
  p->mod_t = 0.0;
  p->mod_t_u = inf;
  if (iface->bounds != nullptr)
    iface->bounds(data, n, p->mod_x->array, p->mod_l->array, p->mod_u->array, &p->mod_t,
                  &p->mod_t_l, &p->mod_t_u);
  IDenseVector_Zeros(p->mod_basis, n);
  p->mod_basisT = 0;
  if (iface->basis != nullptr) iface->basis(data, n, p->mod_basis->array, &p->mod_basisT);

  lcp_check_bounds(module, n, p->mod_l->array, p->mod_u->array, p->mod_x->array);
  lcp_check_bounds(module, 1, &p->mod_t_l, &p->mod_t_u, &p->mod_t);
}

// The checks of an evaluation at an algorithm point x, in the module's
// sentences: a null argument, a record never started or a point of another
// length, an evaluation (or dF/dt) without room for the algorithm view.
template <class R>
void parametric_check_function(const char *module, const R *p, const DenseVector *x,
                               const Evaluation *e) {
  if (p == nullptr || x == nullptr || e == nullptr) Error("%s: Function: null argument.\n", module);
  if (p->alg_size == 0 || x->elements != p->alg_size)
    Error("%s: Function: incorrect argument.\n", module);
  if (e->max_size < p->alg_size) Error("%s: Function: dest too small.\n", module);
}

template <class R>
void parametric_check_jacobian(const char *module, const R *p, const DenseVector *x,
                               const Evaluation *e, const DenseVector *dfdt) {
  if (p == nullptr || x == nullptr || e == nullptr || dfdt == nullptr)
    Error("%s: Jacobian: null argument.\n", module);
  if (p->alg_size == 0 || x->elements != p->alg_size)
    Error("%s: Jacobian: incorrectly sized argument.\n", module);
  if (e->max_size < p->alg_size || e->max_nnz < p->alg_nnz || dfdt->max_elements < p->alg_size)
    Error("%s: Jacobian: dest too small.\n", module);
}

// The finish's checks: a point (and statuses, when given) of the
// algorithm view's length.
template <class R>
void parametric_check_finish(const char *module, const R *p, const DenseVector *x,
                             const IDenseVector *basis) {
  if (p == nullptr || x == nullptr) Error("%s: Finish: null argument.\n", module);
  if (x->elements != p->alg_size || (basis != nullptr && basis->elements != p->alg_size))
    Error("%s: Finish: incorrect argument.\n", module);
}

// The algorithm view's parameter, its bounds and its status := the model's.
template <class R>
void parametric_copy_parameter(R *p) {
  p->alg_t = p->mod_t;
  p->alg_t_l = p->mod_t_l;
  p->alg_t_u = p->mod_t_u;
  p->alg_basisT = p->mod_basisT;
}

// Whether dest's capacities hold src's sizes for a clone, model_entries
// being the entries src's model matrix holds now (which may exceed nnz).
template <class R>
bool parametric_clone_fits(const R *dest, const R *src, int model_entries) {
  return dest->max_size >= src->size && dest->max_nnz >= src->nnz &&
         dest->max_nnz >= model_entries && dest->max_alg_size >= src->alg_size &&
         dest->max_alg_nnz >= src->alg_nnz;
}

// The scalars a clone copies: the four sizes, the parameter of both views
// with its bounds and status, and the problem class.
template <class R>
void parametric_clone_scalars(R *dest, const R *src) {
  dest->alg_size = src->alg_size;
  dest->alg_nnz = src->alg_nnz;
  dest->size = src->size;
  dest->nnz = src->nnz;
  dest->alg_t = src->alg_t;
  dest->alg_t_l = src->alg_t_l;
  dest->alg_t_u = src->alg_t_u;
  dest->alg_basisT = src->alg_basisT;
  dest->mod_t = src->mod_t;
  dest->mod_t_l = src->mod_t_l;
  dest->mod_t_u = src->mod_t_u;
  dest->mod_basisT = src->mod_basisT;
  dest->problem_class = src->problem_class;
}

}  // namespace zarn

// The accessors both parametric records have (ZARN_RECORD_GETTER), for the
// record type Rec. The capacities name GetMaxSize and GetMaxNNZ.
#define ZARN_PARAMETRIC_GETTERS(Rec)                                                   \
  ZARN_RECORD_GETTER(Rec, int, GetAlgSize, "GetAlgSize", p->alg_size)                  \
  ZARN_RECORD_GETTER(Rec, int, GetAlgNNZ, "GetAlgNNZ", p->alg_nnz)                     \
  ZARN_RECORD_GETTER(Rec, int, GetMaxAlgSize, "GetMaxSize", p->max_alg_size)           \
  ZARN_RECORD_GETTER(Rec, int, GetMaxAlgNNZ, "GetMaxNNZ", p->max_alg_nnz)              \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetAlgX, "GetAlgX", p->alg_x)                 \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetAlgL, "GetAlgL", p->alg_l)                 \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetAlgU, "GetAlgU", p->alg_u)                 \
  ZARN_RECORD_GETTER(Rec, IDenseVector *, GetAlgBasis, "GetAlgBasis", p->alg_basis)    \
  ZARN_RECORD_GETTER(Rec, double, GetAlgT, "GetAlgT", p->alg_t)                        \
  ZARN_RECORD_GETTER(Rec, double, GetAlgT_L, "GetAlgT_L", p->alg_t_l)                  \
  ZARN_RECORD_GETTER(Rec, double, GetAlgT_U, "GetAlgT_U", p->alg_t_u)                  \
  ZARN_RECORD_GETTER(Rec, int, GetAlgBasisT, "GetAlgBasisT", p->alg_basisT)            \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetModX, "GetModX", p->mod_x)                 \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetModL, "GetModL", p->mod_l)                 \
  ZARN_RECORD_GETTER(Rec, DenseVector *, GetModU, "GetModU", p->mod_u)                 \
  ZARN_RECORD_GETTER(Rec, IDenseVector *, GetModBasis, "GetModBasis", p->mod_basis)    \
  ZARN_RECORD_GETTER(Rec, double, GetModT, "GetModT", p->mod_t)                        \
  ZARN_RECORD_GETTER(Rec, double, GetModT_L, "GetModT_L", p->mod_t_l)                  \
  ZARN_RECORD_GETTER(Rec, double, GetModT_U, "GetModT_U", p->mod_t_u)                  \
  ZARN_RECORD_GETTER(Rec, int, GetModBasisT, "GetModBasisT", p->mod_basisT)            \
  ZARN_RECORD_GETTER(Rec, int, GetProblemClass, "GetProblemClass", p->problem_class)   \
  void Rec##_SetProblemClass(Rec *p, int problem_class) {                              \
    if (p == nullptr) Error(#Rec ": SetProblemClass: null argument.\n");               \
    p->problem_class = problem_class;                                                  \
  }

// A class flag Rec_name(int) storing its value in flag while no record of
// the module is alive (the module's count live_records).
#define ZARN_PARAMETRIC_FLAG(Rec, name, flag) \
  void Rec##_##name(int value) {              \
    if (live_records == 0) flag = value;      \
  }
