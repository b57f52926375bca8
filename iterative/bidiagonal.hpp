// The Golub-Kahan bidiagonalisation of the two-sided operator L^-1 A R^-1
// that LSQR and DLSQR share, with the plane rotation that reduces its
// lower bidiagonal matrix and the update of the correction along w.
//
//   beta_1 u_1 = r0                   alpha_1 v_1 = A' u_1
//   beta_k+1 u_k+1 = A v_k - alpha_k u_k
//   alpha_k+1 v_k+1 = A' u_k+1 - beta_k+1 v_k
//
// u has A's rows, v, w and dx its columns. A norm below eps^2 is never
// divided by: it means the Krylov space is exhausted, and the step that
// found it still rotates and updates dx (the solution lies in the space
// built so far).
#pragma once

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {
namespace iterative {

// v := v / ||v|| when the norm can divide; returns the norm.
inline double normalise(DenseVector *v) {
  const double nv = norm(v);
  if (nv >= kBreakdown && std::isfinite(nv)) DenseVector_SDiv(v, v, nv);
  return nv;
}

class Bidiagonal {
  Frame &f_;

 public:
  // Pool vectors: XK dx, PK u, RK v, AZK w, ARK and APK the products' targets.
  explicit Bidiagonal(Frame &f)
      : f_(f),
        dx(CommonWorkspace_XK()),
        u(CommonWorkspace_PK()),
        v(CommonWorkspace_RK()),
        w(CommonWorkspace_AZK()),
        Av_(CommonWorkspace_ARK()),
        Atu_(CommonWorkspace_APK()) {}

  // From u = L(b - A x): beta u := u, then alpha v := A'u (alpha := 0 and
  // v := 0 when beta cannot divide); w := v; dx := 0; the rotation starts
  // from rhobar = alpha, phibar = beta.
  void begin() {
    DenseVector_Zeros(dx, f_.cols());
    DenseVector_Zeros(v, f_.cols());
    beta = normalise(u);
    alpha = 0.0;
    if (beta >= kBreakdown) {
      f_.product_transposed(v, u);
      alpha = normalise(v);
    }
    DenseVector_Clone(w, v, nullptr);
    rhobar = alpha;
    phibar = beta;
  }

  // The next pair: beta u := A v - alpha u and, when beta can divide,
  // alpha v := A'u - beta v; otherwise alpha := 0 and v stays.
  void extend() {
    f_.product(Av_, v);
    DenseVector_SubC(u, Av_, u, alpha);  // u := A v - alpha u
    beta = normalise(u);
    if (beta >= kBreakdown) {
      f_.product_transposed(Atu_, u);
      DenseVector_SubC(v, Atu_, v, beta);  // v := A'u - beta v
      alpha = normalise(v);
    } else {
      alpha = 0.0;
    }
  }
  // The space is exhausted: a norm too small to divide by. (A norm that is
  // not finite is the caller's to test.)
  bool exhausted() const { return beta < kBreakdown || alpha < kBreakdown; }

  // The rotation that eliminates beta below rhobar. False, with status 3,
  // when rho cannot divide.
  bool rotate() {
    rho = scaled_hypot(rhobar, beta);
    if (f_.breakdown(rho)) return false;
    cs = rhobar / rho;
    sn = beta / rho;
    theta = sn * alpha;
    rhobar = -cs * alpha;
    phi = cs * phibar;
    phibar = sn * phibar;
    return true;
  }

  // dx := dx + (phi / rho) w; w := v - (theta / rho) w.
  void advance() {
    DenseVector_AddC(dx, dx, w, phi / rho);
    DenseVector_AddC(w, v, w, -theta / rho);
  }

  DenseVector *const dx, *const u, *const v, *const w;
  double alpha = 0.0, beta = 0.0;     // the bidiagonal's newest entries
  double rhobar = 0.0, phibar = 0.0;  // what the next rotation starts from
  double rho = 0.0, cs = 0.0, sn = 0.0, theta = 0.0, phi = 0.0;

 private:
  DenseVector *const Av_, *const Atu_;
};

}  // namespace iterative
}  // namespace zarn
