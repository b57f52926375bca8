// BCG: biconjugate gradients for square A on L^-1 A R^-1, with the shadow
// residual r~ and direction p~ driven by the transposed operator. On a
// symmetric A without preconditioner r~ = r throughout, and the iterates are
// CG's.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

extern "C" void BCG(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x) {
  it::Frame f("BCG", "BCG", it::Shape::kSquare, params, P, A, b, x);
  DenseVector *dx = CommonWorkspace_XK(), *r = CommonWorkspace_RK(), *rs = CommonWorkspace_ARK();
  DenseVector *p = CommonWorkspace_PK(), *ps = CommonWorkspace_APK();
  DenseVector *q = CommonWorkspace_AXK(), *qs = CommonWorkspace_AZK();
  if (f.standard_start(r, dx)) {
    DenseVector_Clone(rs, r, nullptr);
    DenseVector_Clone(p, r, nullptr);
    DenseVector_Clone(ps, rs, nullptr);
    double rho = it::inner(r, rs);
    for (;;) {
      f.product(q, p);
      const double d = it::inner(q, ps);
      if (f.breakdown(d)) break;
      const double alpha = rho / d;
      ++f.k;
      DenseVector_AddC(dx, dx, p, alpha);  // dx := dx + alpha p
      DenseVector_SubC(r, r, q, alpha);    // r := r - alpha A p
      if (f.test(it::norm(r)) || f.breakdown(rho)) break;
      f.product_transposed(qs, ps);
      DenseVector_SubC(rs, rs, qs, alpha);  // r~ := r~ - alpha A' p~
      const double rho_new = it::inner(r, rs);
      const double beta = rho_new / rho;
      rho = rho_new;
      DenseVector_AddC(p, r, p, beta);     // p := r + beta p
      DenseVector_AddC(ps, rs, ps, beta);  // p~ := r~ + beta p~
    }
  }
  f.correct(dx);
  f.finish();
}
