// GMRES: restarted generalised minimal residuals for square A on
// L^-1 A R^-1, with the Krylov basis held as Householder reflections
// P_j = I - 2 v_j v_j' / (v_j' v_j) and the Hessenberg columns reduced by
// Givens rotations as they come. A cycle of m steps builds a space of
// dimension m - 1 (the last step makes no product) and counts m
// iterations; m = min(gmres_update_frequency, 200, n + 1), a frequency
// below 1 counting as 1.
//
// Storage, all in the pool's GMRES group: basis vector j - 1 holds v_j in
// rows j..n and column j - 1 of the triangular factor R in rows 1..j - 1;
// G the rotated right-hand side (then the solution of R y = G), IPW the
// 1 / (v_j' v_j), S and C the rotations. Rows are 1-based in the comments,
// 0-based in the code.
//
// A new Hessenberg column with nothing below its diagonal (the space is
// invariant, the happy breakdown: A = I, or an exact preconditioner) needs
// no reflection: P_j is the identity, its rotation makes |G_j| (nearly) 0
// and the test block ends the solve with status 0. Only a rotation radius
// below eps^2 (a singular Hessenberg matrix) is a breakdown: the update
// then uses the columns completed before it.
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "linalg/workspace_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

namespace {

class Householder {
 public:
  Householder(it::Frame &f, int m)
      : f_(f),
        n_(f.rows()),
        m_(m),
        basis_(zarn::gmres_vectors(m)),
        z_(CommonWorkspace_GMRES_Z()),
        V_(CommonWorkspace_GMRES_V()) {
    for (int j = 0; j < m; ++j) DenseVector_SetElements_(basis_[j], n_);
    DenseVector *short_ones[] = {CommonWorkspace_GMRES_G(), CommonWorkspace_GMRES_IPW(),
                                 CommonWorkspace_GMRES_S(), CommonWorkspace_GMRES_C()};
    for (DenseVector *v : short_ones) DenseVector_SetElements_(v, m);
    g_ = short_ones[0]->array;
    ipw_ = short_ones[1]->array;
    s_ = short_ones[2]->array;
    c_ = short_ones[3]->array;
  }

  DenseVector *z() const { return z_; }

  // One cycle from the preconditioned residual in z (its norm the frame's
  // base); adds the correction to x. Returns whether a test or a breakdown
  // ended the cycle before its m steps.
  bool cycle() {
    int p = m_ - 1;  // columns of R the update uses
    bool stopped = false;
    for (int j = 1; j <= m_; ++j) {
      if (!reduce(j)) {
        p = j - 2;
        stopped = true;
        break;
      }
      if (j < m_) next_column(j);
      ++f_.k;
      if (f_.test(std::fabs(g_[j - 1]))) {
        p = j - 1;
        stopped = true;
        break;
      }
    }
    update(p);
    return stopped;
  }

 private:
  double *column(int j) const { return basis_[j - 1]->array; }

  // y := P_l y (rows l..n).
  void reflect(int l, double *y) const {
    if (ipw_[l - 1] == 0.0) return;  // the identity of an invariant space
    const double *v = column(l) + (l - 1);
    const int len = n_ - l + 1;
    const double s = it::dot(v, y + (l - 1), len);
    it::axpy(y + (l - 1), -2.0 * s * ipw_[l - 1], v, len);
  }

  // Step j's reduction of z: the reflection P_j that zeroes rows j+1..n,
  // then the earlier rotations and a new one that zeroes row j; column
  // j - 1 of R goes into rows 1..j - 1 of basis vector j - 1. False, with
  // status 3, when a reflection or rotation cannot divide.
  bool reduce(int j) {
    double *z = z_->array;
    if (j <= n_ && !householder(j)) return false;
    if (j == 1) {
      g_[0] = z[0];
      return true;
    }
    double *col = column(j);
    for (int l = 1; l <= j - 2; ++l) {
      const double a = z[l - 1], b = z[l];
      z[l - 1] = c_[l - 1] * a + s_[l - 1] * b;
      z[l] = -s_[l - 1] * a + c_[l - 1] * b;
      col[l - 1] = z[l - 1];
    }
    // j = n + 1: the whole space is built and there is no row j to zero;
    // the diagonal entry a is still tested, since the update divides by it.
    const double a = z[j - 2], b = j <= n_ ? z[j - 1] : 0.0;
    const double r = j <= n_ ? it::scaled_hypot(a, b) : a;
    if (f_.breakdown(r)) return false;
    if (j <= n_) {
      s_[j - 2] = b / r;
      c_[j - 2] = a / r;
      col[j - 2] = c_[j - 2] * a + s_[j - 2] * b;
      g_[j - 1] = -s_[j - 2] * g_[j - 2];
      g_[j - 2] = c_[j - 2] * g_[j - 2];
    } else {
      col[j - 2] = a;
      g_[j - 1] = 0.0;
    }
    return true;
  }

  // The reflection of step j from z, stored in rows j..n of basis vector
  // j - 1, applied to row j of z (the rows below become zero and are not
  // read again). When rows j..n are too small to reflect (v_j' v_j below
  // eps^2) the space is invariant: P_j is the identity and z stays. False,
  // with status 3, when the norm is not finite.
  bool householder(int j) {
    double *z = z_->array, *v = column(j);
    double sigma = 0.0;
    for (int i = j; i < n_; ++i) {
      v[i] = z[i];
      sigma += z[i] * z[i];
    }
    const double a = z[j - 1];
    const double norm = std::sqrt(sigma + a * a);
    v[j - 1] = a < 0.0 ? a - norm : a + norm;
    const double vv = sigma + v[j - 1] * v[j - 1];
    if (f_.not_finite(vv)) return false;
    if (vv < it::kBreakdown) {
      ipw_[j - 1] = 0.0;
      return true;
    }
    ipw_[j - 1] = 1.0 / vv;
    const double s = v[j - 1] * a + sigma;
    z[j - 1] += -2.0 * s * ipw_[j - 1] * v[j - 1];
    return true;
  }

  // z := P_1 ... P_j (L^-1 A R^-1) P_j ... P_1 e_j: the next Hessenberg
  // column in the reflected coordinates.
  void next_column(int j) {
    double *z = z_->array;
    DenseVector_Zeros(z_, n_);
    z[j - 1] = 1.0;
    for (int l = j; l >= 1; --l) reflect(l, z);
    f_.product(V_, z_);
    DenseVector_Clone(z_, V_, nullptr);
    for (int l = 1; l <= j; ++l) reflect(l, z);
  }

  // y := R^-1 G over the first p columns, x := x + R(sum of y_l v_l).
  void update(int p) {
    for (int l = p; l >= 1; --l) {
      const double *col = column(l + 1);  // column l of R
      g_[l - 1] *= 1.0 / col[l - 1];
      for (int i = 1; i < l; ++i) g_[i - 1] -= g_[l - 1] * col[i - 1];
    }
    DenseVector_Zeros(z_, n_);
    for (int l = p; l >= 1; --l) {
      z_->array[l - 1] += g_[l - 1];
      reflect(l, z_->array);
    }
    f_.correct(z_);
  }

  it::Frame &f_;
  const int n_, m_;
  DenseVector **basis_;
  DenseVector *z_, *V_;
  double *g_ = nullptr, *ipw_ = nullptr, *s_ = nullptr, *c_ = nullptr;
};

// The restart length for n unknowns.
int restart_length(int n) {
  const int frequency = zarn::common_int(zarn::kCommon_gmres_update_frequency);
  int m = frequency < 1 ? 1 : frequency;
  if (m > CommonWorkspace_GMRES_MAX()) m = CommonWorkspace_GMRES_MAX();
  return n < m - 1 ? n + 1 : m;  // min(m, n + 1) without forming n + 1
}

}  // namespace

extern "C" void GMRES(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x) {
  it::Frame f("GMRES", "GMRES", it::Shape::kSquare, params, P, A, b, x);
  Householder h(f, restart_length(f.rows()));
  bool go = f.standard_start(h.z(), nullptr);
  while (go) {
    const bool stopped = h.cycle();
    go = !f.cycle_over(h.z(), stopped) && f.restart(h.z());
  }
  f.finish();
}
