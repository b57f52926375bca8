// CR: preconditioned conjugate residuals for symmetric A. Besides r, z and
// p it carries A z, A p and the two one-sided images L(A p), R(A p) by the
// recurrence of A p, so each iteration costs one product with A. It stops
// when ||r|| / ||b|| is below 1e-8 (params->tolerance is not read) or at the
// iteration limit; a divisor below eps^2 or a non-finite residual ends it
// with status 3.

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Output.h"

namespace it = zarn::iterative;

extern "C" void CR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                   DenseVector *x) {
  it::Frame f("CR", "CR", it::Shape::kSquare, params, P, A, b, x);
  DenseVector *r = CommonWorkspace_XK(), *z = CommonWorkspace_RK(), *p = CommonWorkspace_PK();
  DenseVector *Az = CommonWorkspace_ARK(), *Ap = CommonWorkspace_APK();
  DenseVector *AX = CommonWorkspace_AXK(), *AZ = CommonWorkspace_AZK();
  DenseVector *w = CommonWorkspace_ZK();
  if (!f.own_start(r, z, p)) {
    f.finish();
    return;
  }
  const double nb = f.norm_b();
  SparseMatrix_Axpy(Az, A, z, nullptr);
  DenseVector_Clone(Ap, Az, nullptr);
  DenseVector_Clone(AX, Ap, nullptr);
  f.left(AX);
  DenseVector_Clone(AZ, Ap, nullptr);
  f.right(AZ);
  double zAz = it::inner(z, Az);
  double ratio = it::norm(r) / nb;
  while (!f.ratio_stops(ratio, it::kSolved)) {
    if (f.k % it::kLogEvery == 1) Output_Printf(OUTPUT_LOG, "CR %d: %5.4e\n", f.k, ratio);
    const double d = it::inner(AX, AZ);
    if (f.breakdown(d) || f.breakdown(zAz)) break;
    const double alpha = zAz / d;
    DenseVector_AddC(x, x, p, alpha);   // x := x + alpha p
    DenseVector_SubC(r, r, Ap, alpha);  // r := r - alpha A p
    DenseVector_Clone(w, AX, nullptr);  // w := R(L(A p))
    f.right(w);
    DenseVector_SubC(z, z, w, alpha);   // z := z - alpha w
    SparseMatrix_Axpy(Az, A, z, nullptr);
    const double zAz_new = it::inner(z, Az);
    const double beta = zAz_new / zAz;
    zAz = zAz_new;
    DenseVector_AddC(p, z, p, beta);    // p := z + beta p
    DenseVector_AddC(Ap, Az, Ap, beta); // A p := A z + beta A p
    DenseVector_Clone(w, Az, nullptr);  // L(A p) := L(A z) + beta L(A p)
    f.left(w);
    DenseVector_AddC(AX, w, AX, beta);
    DenseVector_Clone(w, Az, nullptr);  // R(A p) := R(A z) + beta R(A p)
    f.right(w);
    DenseVector_AddC(AZ, w, AZ, beta);
    ++f.k;
    ratio = it::norm(r) / nb;
  }
  f.finish();
}
