// CG_NR: conjugate gradients on the normal equations A'A x = A'b (least
// squares, any A) on the two-sided operator L^-1 A R^-1. The iterated
// residual r has A's rows, the correction dx, the direction p and s = A'r
// its columns. On an inconsistent system r does not vanish: the method then
// ends by the stall test, the breakdown of (s, s) or the iteration limit.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

extern "C" void CG_NR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x) {
  it::Frame f("CG_NR", "CG_NR", it::Shape::kAny, params, P, A, b, x);
  DenseVector *dx = CommonWorkspace_XK(), *r = CommonWorkspace_RK(), *p = CommonWorkspace_PK();
  DenseVector *s = CommonWorkspace_ARK(), *q = CommonWorkspace_APK();
  if (f.standard_start(r, dx)) {
    f.product_transposed(s, r);
    double ss = it::inner(s, s);
    DenseVector_Clone(p, s, nullptr);
    for (;;) {
      f.product(q, p);
      const double qq = it::inner(q, q);
      if (f.breakdown(qq)) break;
      const double alpha = ss / qq;
      ++f.k;
      DenseVector_AddC(dx, dx, p, alpha);  // dx := dx + alpha p
      DenseVector_SubC(r, r, q, alpha);    // r := r - alpha q
      if (f.test(it::norm(r)) || f.breakdown(ss)) break;
      f.product_transposed(s, r);
      const double ss_new = it::inner(s, s);
      DenseVector_AddC(p, s, p, ss_new / ss);  // p := s + beta p
      ss = ss_new;
    }
  }
  f.correct(dx);
  f.finish();
}
