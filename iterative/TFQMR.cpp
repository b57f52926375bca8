// TFQMR: the transpose-free QMR method for square A on L^-1 A R^-1. Each
// pass makes two half steps, each counted as an iteration and followed by
// the test block (without its divergence test) on the residual formed from
// the accumulated products, r = r0 - A dx. Breakdowns print their message on
// the log channel (sigma is called delta there, and tau tao).
#include <cmath>
#include <initializer_list>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Output.h"

namespace it = zarn::iterative;

namespace {

class Tfqmr {
 public:
  explicit Tfqmr(it::Frame &f) : f_(f) {}

  // From the preconditioned residual in r; false when a breakdown ends the
  // solve before the first iteration.
  bool begin() {
    DenseVector_Clone(r0, r, nullptr);
    DenseVector_Clone(y, r, nullptr);
    DenseVector_Clone(w, r, nullptr);
    f_.product(u, y);
    DenseVector_Clone(v, u, nullptr);
    DenseVector_Clone(rt, w, nullptr);
    for (DenseVector *z : {d, Ad, Adx}) DenseVector_Zeros(z, f_.rows());
    rho = it::inner(w, rt);
    tau = it::norm(w);
    sigma = it::inner(v, rt);
    return !fails(sigma, "delta < zero tolerance.\n");
  }

  // One pass; false when a test or a breakdown ends the solve.
  bool pass() {
    alpha = rho / sigma;
    if (f_.breakdown(alpha) || f_.breakdown(tau)) {
      Output_Printf(OUTPUT_LOG, "alpha or tao < zero tolerance.\n");
      return false;
    }
    direction();
    DenseVector_SubC(y, y, v, alpha);  // y := y - alpha v
    f_.product(u, y);
    if (advance()) return false;
    if (fails(tau, "tao < zero tolerance.\n")) return false;
    direction();
    if (advance()) return false;
    if (fails(rho, "rho < zero tolerance.\n")) return false;
    const double rho_new = it::inner(w, rt);
    const double beta = rho_new / rho;
    rho = rho_new;
    DenseVector_AddC(v, u, v, beta);  // v := A y + beta v
    DenseVector_AddC(y, w, y, beta);  // y := w + beta y
    f_.product(u, y);
    DenseVector_AddC(v, u, v, beta);  // v := A y + beta v
    sigma = it::inner(v, rt);
    return !fails(sigma, "delta < zero tolerance.\n");
  }

  DenseVector *const dx = CommonWorkspace_XK(), *const r = CommonWorkspace_RK();

 private:
  // w := w - alpha u; the new d and its product from y and u.
  void direction() {
    DenseVector_SubC(w, w, u, alpha);
    const double c1 = theta * theta * eta / alpha;
    DenseVector_AddC(d, y, d, c1);  // d := y + c1 d
    DenseVector_AddC(Ad, u, Ad, c1);
  }

  // The quasi-minimisation along d, the residual and the test block; true
  // when a test ends the solve.
  bool advance() {
    ++f_.k;
    theta = it::norm(w) / tau;
    const double c = 1.0 / std::sqrt(1.0 + theta * theta);
    tau = tau * theta * c;
    eta = c * c * alpha;
    DenseVector_AddC(dx, dx, d, eta);
    DenseVector_AddC(Adx, Adx, Ad, eta);
    DenseVector_Sub(r, r0, Adx);  // r := r0 - A dx
    return f_.test(it::norm(r), false);
  }

  // True, with its message and status 3, when value cannot divide.
  bool fails(double value, const char *message) {
    if (!f_.breakdown(value)) return false;
    Output_Printf(OUTPUT_LOG, "%s", message);
    return true;
  }

  it::Frame &f_;
  DenseVector *const r0 = CommonWorkspace_AVK(), *const w = CommonWorkspace_WK();
  DenseVector *const y = CommonWorkspace_PK(), *const u = CommonWorkspace_AWK();
  DenseVector *const v = CommonWorkspace_VK(), *const rt = CommonWorkspace_ARK();
  DenseVector *const d = CommonWorkspace_AZK(), *const Ad = CommonWorkspace_APK();
  DenseVector *const Adx = CommonWorkspace_AXK();
  double rho = 0.0, sigma = 0.0, tau = 0.0, alpha = 0.0, theta = 0.0, eta = 0.0;
};

}  // namespace

extern "C" void TFQMR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x) {
  it::Frame f("TFQMR", "TFQMR", it::Shape::kSquare, params, P, A, b, x);
  Tfqmr t(f);
  if (f.standard_start(t.r, t.dx) && t.begin())
    while (t.pass()) {
    }
  f.correct(t.dx);
  f.finish();
}
