// Scale: balances a square sparse system r A c with right-hand side r q and
// variables x / c, keeping r and c in the pool's scale group so a host can
// scale, solve and unscale with the same pool.
#include <cfloat>
#include <cmath>

#include "linalg/vector_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Scale.h"

namespace {

// Entries below T count as zero; the floor is T itself (or 1/T for norms).
double threshold() { return std::pow(DBL_EPSILON, 2.0 / 3.0); }

// Row factor of methods 0 to 2 for a diagonal magnitude a.
double diagonal_factor(int method, double a, double T) {
  if (a >= 100.0) return method == 1 ? 1.0 : 10.0 / a;
  if (a > 0.01) return 1.0;
  if (a >= T) return method == 0 ? 1.0 : 0.1 / a;
  return method == 0 ? 1.0 : T;
}

// v_i := 1/sqrt(v_i), or 1/T when v_i is below T.
void inverse_roots(DenseVector *v, double T) {
  double *a = v->array;
  for (int i = 0; i < v->elements; ++i) a[i] = a[i] >= T ? 1.0 / std::sqrt(a[i]) : 1.0 / T;
}

void scale_norms(SparseMatrix *A, DenseVector *q, DenseVector *x, DenseVector *r,
                 DenseVector *c, double T) {
  SparseMatrix_RowSum2(r, A);
  const double *qv = q->array;
  for (int i = 0; i < r->elements; ++i) r->array[i] += qv[i] * qv[i];
  inverse_roots(r, T);
  SparseMatrix_RowScale(A, r);
  DenseVector_DotMul(q, q, r);
  SparseMatrix_ColSum2(c, A);
  inverse_roots(c, T);
  SparseMatrix_ColScale(A, c);
  DenseVector_DotDiv(x, x, c);
}

}  // namespace

extern "C" {

void Scale(int method, SparseMatrix *A, DenseVector *q, DenseVector *x) {
  DenseVector *r = CommonWorkspace_RScale(), *c = CommonWorkspace_CScale();
  const int n = DenseVector_GetElements_(q);
  const double T = threshold();
  if (method == 3) {
    scale_norms(A, q, x, r, c, T);
    return;
  }
  DenseVector_POnes(c, n);
  if (method < 0 || method > 3) {
    // No stale factors from an earlier call may reach a later Unscale.
    DenseVector_POnes(r, n);
    return;
  }
  SparseMatrix_GetDiagonal(r, A);
  double *rv = r->array;
  for (int i = 0; i < n; ++i) rv[i] = diagonal_factor(method, std::fabs(rv[i]), T);
  SparseMatrix_RowScale(A, r);
  DenseVector_DotMul(q, q, r);
}

void Unscale(SparseMatrix *A, DenseVector *q, DenseVector *x) {
  DenseVector *r = CommonWorkspace_RScale(), *c = CommonWorkspace_CScale();
  SparseMatrix_UncolScale(A, c);
  DenseVector_DotMul(x, x, c);
  SparseMatrix_UnrowScale(A, r);
  DenseVector_DotDiv(q, q, r);
}

void Scale_Diagonal(DenseVector *v) {
  DenseVector_DotMul(v, v, CommonWorkspace_RScale());
  DenseVector_DotMul(v, v, CommonWorkspace_CScale());
}

void Unscale_Diagonal(DenseVector *v) {
  DenseVector_DotDiv(v, v, CommonWorkspace_RScale());
  DenseVector_DotDiv(v, v, CommonWorkspace_CScale());
}

void Scale_CVector(DenseVector *v) { DenseVector_DotMul(v, v, CommonWorkspace_RScale()); }

void Unscale_CVector(DenseVector *v) { DenseVector_DotDiv(v, v, CommonWorkspace_RScale()); }

}  // extern "C"
