// CG: preconditioned conjugate gradients for symmetric positive definite A,
// with z = R^-1 L^-1 r. It stops on the recurrence residual, ||r|| / ||b||
// below params->tolerance, or at the iteration limit; a divisor below
// eps^2 (A or the preconditioner not positive definite) or a non-finite
// residual ends it with status 3 before x takes a non-finite step.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Output.h"

using zarn::iterative::Frame;

extern "C" void CG(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                   DenseVector *x) {
  Frame f("CG", "CG", zarn::iterative::Shape::kSquare, params, P, A, b, x);
  DenseVector *r = CommonWorkspace_RK(), *p = CommonWorkspace_PK();
  DenseVector *q = CommonWorkspace_APK();
  // Without a solve z is r itself: no copy, and (r, z) is ||r||^2.
  DenseVector *z = f.any_solve() ? CommonWorkspace_ZK() : r;
  const double nb = f.norm_b();
  if (nb == 0.0) {  // the ratio below would be 0/0: the answer is x = 0
    DenseVector_Zeros(x, A->cols);
    f.finish();
    return;
  }
  f.residual(r);
  zarn::iterative::precondition(f, z, r);
  DenseVector_Clone(p, z, nullptr);
  double rz = zarn::iterative::inner(r, z), rz_new = rz;
  double ratio = (z == r ? std::sqrt(rz) : zarn::iterative::norm(r)) / nb;
  for (;;) {
    if (!std::isfinite(ratio)) {
      f.status = ITERATIVE_ERROR;
      break;
    }
    if (ratio < f.tolerance()) {
      f.status = ITERATIVE_SOLVED;
      break;
    }
    if (f.k >= f.limit()) {
      f.status = ITERATIVE_LIMIT;
      break;
    }
    // The direction for this iteration. rz belongs to a residual that was
    // short of the tolerance, so a vanishing rz is a breakdown.
    if (f.k > 0) {
      if (f.breakdown(rz)) break;
      DenseVector_Combination(p, z, 1.0, p, rz_new / rz);  // p := z + beta p
      rz = rz_new;
    }
    if (f.k % zarn::iterative::kLogEvery == 1)
      Output_Printf(OUTPUT_LOG, "CG %d: %5.4e\n", f.k, ratio);
    SparseMatrix_Axpy(q, A, p, nullptr);
    const double qp = zarn::iterative::inner(q, p);
    if (f.breakdown(qp)) break;
    const double alpha = rz / qp;
    DenseVector_AddC(x, x, p, alpha);  // x := x + alpha p
    DenseVector_SubC(r, r, q, alpha);  // r := r - alpha q
    zarn::iterative::precondition(f, z, r);
    ++f.k;
    rz_new = zarn::iterative::inner(r, z);
    ratio = (z == r ? std::sqrt(rz_new) : zarn::iterative::norm(r)) / nb;
  }
  f.finish();
}
