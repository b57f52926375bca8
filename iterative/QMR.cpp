// QMR: the quasi-minimal residual method without look-ahead, in its coupled
// two-term form, for square A on L^-1 A R^-1. v and w are the normalised
// Lanczos vectors of the operator and of its transpose; the residual r is
// updated by recurrence.
//
// When the Lanczos process terminates (rho or xi below eps^2: the new v or w
// vanished), the step that found it is finished first: with rho = 0 its
// update is the solution. Only a step that then does not pass the test
// block ends with status 3.
#include <cmath>
#include <initializer_list>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

extern "C" void QMR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x) {
  it::Frame f("QMR", "QMR", it::Shape::kSquare, params, P, A, b, x);
  DenseVector *dx = CommonWorkspace_XK(), *r = CommonWorkspace_RK();
  DenseVector *v = CommonWorkspace_VK(), *w = CommonWorkspace_WK();
  DenseVector *p = CommonWorkspace_PK(), *q = CommonWorkspace_ARK();
  DenseVector *pt = CommonWorkspace_APK(), *t = CommonWorkspace_AXK();
  DenseVector *d = CommonWorkspace_AWK(), *s = CommonWorkspace_AZK();
  if (f.standard_start(r, dx)) {
    const int n = f.rows();
    double rho = f.base(), xi = rho;
    DenseVector_SDiv(v, r, rho);
    DenseVector_SDiv(w, r, rho);
    for (DenseVector *z : {p, q, d, s}) DenseVector_Zeros(z, n);
    double epsilon = 1.0, gamma = 1.0, eta = -1.0, theta = 0.0;
    for (;;) {
      const double delta = it::inner(w, v);
      if (f.breakdown(epsilon) || f.breakdown(delta)) break;
      DenseVector_SubC(p, v, p, xi * delta / epsilon);   // p := v - (xi delta / epsilon) p
      DenseVector_SubC(q, w, q, rho * delta / epsilon);  // q := w - (rho delta / epsilon) q
      f.product(pt, p);
      f.product_transposed(t, q);
      epsilon = it::inner(q, pt);
      const double beta = epsilon / delta;
      DenseVector_SubC(v, pt, v, beta);  // v := A p - beta v
      DenseVector_SubC(w, t, w, beta);   // w := A'q - beta w
      const double rho_old = rho;
      rho = it::norm(v);
      xi = it::norm(w);
      if (f.not_finite(rho) || f.not_finite(xi)) break;
      const bool terminated = rho < it::kBreakdown || xi < it::kBreakdown;
      if (f.breakdown(beta) || f.breakdown(gamma)) break;
      ++f.k;
      if (!terminated) {
        DenseVector_SDiv(v, v, rho);
        DenseVector_SDiv(w, w, xi);
      }
      const double theta_old = theta, gamma_old = gamma;
      theta = rho / (gamma * std::fabs(beta));
      gamma = 1.0 / std::sqrt(1.0 + theta * theta);
      eta = -eta * rho_old * gamma * gamma / (beta * gamma_old * gamma_old);
      const double c = (theta_old * gamma) * (theta_old * gamma);
      DenseVector_Combination(d, p, eta, d, c);   // d := eta p + c d
      DenseVector_Combination(s, pt, eta, s, c);  // s := eta A p + c s
      DenseVector_Add(dx, dx, d);
      DenseVector_Sub(r, r, s);
      if (f.test(it::norm(r))) break;
      if (terminated) {
        f.status = ITERATIVE_ERROR;
        break;
      }
    }
  }
  f.correct(dx);
  f.finish();
}
