// BICGSTAB: stabilised biconjugate gradients for square A on L^-1 A R^-1:
// a BiCG step along p against the fixed shadow r^, then a minimal-residual
// step along s. When the BiCG half step alone solves the system (s = 0,
// so that t = A s vanishes), it is kept and the solve ends with status 0.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

extern "C" void BICGSTAB(IterativeParameters *params, Precond *P, SparseMatrix *A,
                         DenseVector *b, DenseVector *x) {
  it::Frame f("BICGSTAB", "BICGSTAB", it::Shape::kSquare, params, P, A, b, x);
  DenseVector *dx = CommonWorkspace_XK(), *r = CommonWorkspace_RK(), *rh = CommonWorkspace_ARK();
  DenseVector *p = CommonWorkspace_PK(), *v = CommonWorkspace_APK();
  DenseVector *s = CommonWorkspace_AXK(), *t = CommonWorkspace_AZK();
  if (f.standard_start(r, dx)) {
    DenseVector_Clone(p, r, nullptr);
    DenseVector_Clone(rh, r, nullptr);
    double rho = it::inner(r, rh);
    for (;;) {
      f.product(v, p);
      const double d = it::inner(v, rh);
      if (f.breakdown(d)) break;
      const double alpha = rho / d;
      DenseVector_SubC(s, r, v, alpha);  // s := r - alpha v
      f.product(t, s);
      const double tt = it::inner(t, t);
      if (tt < it::kBreakdown && f.converged(it::norm(s))) {
        ++f.k;  // the half step solved: x + alpha p
        DenseVector_AddC(dx, dx, p, alpha);
        f.status = ITERATIVE_SOLVED;
        break;
      }
      if (f.breakdown(tt)) break;
      ++f.k;
      const double omega = it::inner(t, s) / tt;
      DenseVector_AddC(dx, dx, p, alpha);  // dx := dx + alpha p + omega s
      DenseVector_AddC(dx, dx, s, omega);
      DenseVector_SubC(r, s, t, omega);    // r := s - omega t
      if (f.test(it::norm(r)) || f.breakdown(rho) || f.breakdown(omega)) break;
      const double rho_new = it::inner(r, rh);
      const double ratio = rho_new / rho;
      DenseVector_AddC(p, r, p, ratio * (alpha / omega));  // p := r + beta p - ratio alpha v
      DenseVector_SubC(p, p, v, ratio * alpha);
      rho = rho_new;
    }
  }
  f.correct(dx);
  f.finish();
}
