// CG_NE: conjugate gradients on the normal equations of the second kind
// (Craig's method): A A' y = b with x = A' y, for consistent systems with
// any A, on the two-sided operator L^-1 A R^-1. The iterated residual r
// has A's rows, the correction dx and the direction p its columns.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

extern "C" void CG_NE(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x) {
  it::Frame f("CG_NE", "CG_NE", it::Shape::kAny, params, P, A, b, x);
  DenseVector *dx = CommonWorkspace_XK(), *r = CommonWorkspace_RK(), *p = CommonWorkspace_PK();
  DenseVector *q = CommonWorkspace_APK(), *s = CommonWorkspace_ARK();
  if (f.standard_start(r, dx)) {
    double rr = it::inner(r, r);
    f.product_transposed(p, r);
    double pp = it::inner(p, p);
    while (!f.breakdown(pp)) {
      const double alpha = rr / pp;
      f.product(q, p);
      DenseVector_AddC(dx, dx, p, alpha);  // dx := dx + alpha p
      ++f.k;
      DenseVector_SubC(r, r, q, alpha);    // r := r - alpha q
      const double rr_new = it::inner(r, r);
      if (f.test(std::sqrt(rr_new)) || f.breakdown(rr)) break;
      const double beta = rr_new / rr;
      rr = rr_new;
      f.product_transposed(s, r);
      DenseVector_AddC(p, s, p, beta);     // p := A'r + beta p
      pp = it::inner(p, p);
    }
  }
  f.correct(dx);
  f.finish();
}
