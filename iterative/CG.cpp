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

namespace it = zarn::iterative;

extern "C" void CG(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                   DenseVector *x) {
  it::Frame f("CG", "CG", it::Shape::kSquare, params, P, A, b, x);
  DenseVector *r = CommonWorkspace_RK(), *p = CommonWorkspace_PK();
  DenseVector *q = CommonWorkspace_APK();
  // Without a solve z is r itself: no copy, and (r, z) is ||r||^2.
  DenseVector *z = f.any_solve() ? CommonWorkspace_ZK() : r;
  if (!f.own_start(r, z, p)) {
    f.finish();
    return;
  }
  const double nb = f.norm_b();
  double rz = it::inner(r, z), rz_new = rz;
  double ratio = (z == r ? std::sqrt(rz) : it::norm(r)) / nb;
  while (!f.ratio_stops(ratio, f.tolerance())) {
    // The direction for this iteration. rz belongs to a residual that was
    // short of the tolerance, so a vanishing rz is a breakdown.
    if (f.k > 0) {
      if (f.breakdown(rz)) break;
      DenseVector_Combination(p, z, 1.0, p, rz_new / rz);  // p := z + beta p
      rz = rz_new;
    }
    if (f.k % it::kLogEvery == 1)
      Output_Printf(OUTPUT_LOG, "CG %d: %5.4e\n", f.k, ratio);
    SparseMatrix_Axpy(q, A, p, nullptr);
    const double qp = it::inner(q, p);
    if (f.breakdown(qp)) break;
    const double alpha = rz / qp;
    DenseVector_AddC(x, x, p, alpha);  // x := x + alpha p
    DenseVector_SubC(r, r, q, alpha);  // r := r - alpha q
    it::precondition(f, z, r);
    ++f.k;
    rz_new = it::inner(r, z);
    ratio = (z == r ? std::sqrt(rz_new) : it::norm(r)) / nb;
  }
  f.finish();
}
