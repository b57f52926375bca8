// OR_MIN, OR_DIR, OR_RMIN, OR_RDIR: the orthogonal-residual methods for
// square A on L^-1 A R^-1. Each step minimises ||r|| along p, then makes a
// new direction whose product is orthogonal to the products of the last 10
// directions (classical Gram-Schmidt against the product as it came):
// ORTHOMIN starts it from the new residual, ORTHODIR from the product of the
// old direction. The restarted forms begin again from the true residual
// every 100 iterations, with an empty window.
//
// The window is the pool's orthogonalisation group: OR_PK and OR_APK hold
// the directions and their products in slots 0..9, used circularly (the
// oldest is overwritten first), and entry slot + 1 of OR_IP_APK the product's
// (Ap, Ap).
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

namespace {

enum class Direction { kResidual, kProduct };  // ORTHOMIN, ORTHODIR

class Orthogonal {
 public:
  Orthogonal(it::Frame &f, Direction from)
      : f_(f),
        from_(from),
        dirs_(CommonWorkspace_OR_PK()),
        prods_(CommonWorkspace_OR_APK()),
        ip_(CommonWorkspace_OR_IP_APK()),
        max_(CommonWorkspace_OR_MAX()) {}

  DenseVector *const dx = CommonWorkspace_XK(), *const r = CommonWorkspace_RK();

  // The window from the first direction p = r; false (status 3) when its
  // product vanishes.
  bool begin() {
    DenseVector_Clone(p_, r, nullptr);
    f_.product(Ap_, p_);
    DenseVector_Zeros(ip_, max_);
    count_ = slot_ = 0;
    return keep();
  }

  // One iteration; false when a test or a breakdown ends the iterations.
  bool step() {
    ++f_.k;
    const double alpha = it::inner(r, Ap_) / ApAp_;
    DenseVector_AddC(dx, dx, p_, alpha);  // dx := dx + alpha p
    DenseVector_SubC(r, r, Ap_, alpha);   // r := r - alpha A p
    if (f_.test(it::norm(r))) return false;
    // The new direction w and its product Aw, into p and Ap: ORTHODIR's
    // w is the old product, copied before Ap is overwritten.
    if (from_ == Direction::kResidual) {
      DenseVector_Clone(p_, r, nullptr);
    } else {
      DenseVector_Clone(p_, Ap_, nullptr);
    }
    f_.product(Aw_, p_);
    DenseVector_Clone(Ap_, Aw_, nullptr);
    for (int i = 0; i < count_; ++i) {
      const double beta = it::inner(Aw_, prods_[i]) / ip_->array[i];
      DenseVector_SubC(p_, p_, dirs_[i], beta);
      DenseVector_SubC(Ap_, Ap_, prods_[i], beta);
    }
    return keep();
  }

 private:
  // Stores p, Ap and (Ap, Ap) in the next slot; false (status 3) when
  // (Ap, Ap) cannot divide.
  bool keep() {
    ApAp_ = it::inner(Ap_, Ap_);
    DenseVector_Clone(dirs_[slot_], p_, nullptr);
    DenseVector_Clone(prods_[slot_], Ap_, nullptr);
    ip_->array[slot_] = ApAp_;
    slot_ = (slot_ + 1) % max_;
    if (count_ < max_) ++count_;
    return !f_.breakdown(ApAp_);
  }

  it::Frame &f_;
  const Direction from_;
  DenseVector **dirs_, **prods_;
  DenseVector *ip_;
  const int max_;
  DenseVector *const p_ = CommonWorkspace_PK(), *const Ap_ = CommonWorkspace_APK();
  DenseVector *const Aw_ = CommonWorkspace_ARK();
  int count_ = 0, slot_ = 0;
  double ApAp_ = 0.0;
};

constexpr int kCycle = 100;  // iterations between restarts of OR_RMIN and OR_RDIR

void unrestarted(const char *method, const char *label, Direction from,
                 IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                 DenseVector *x) {
  it::Frame f(method, label, it::Shape::kSquare, params, P, A, b, x);
  Orthogonal o(f, from);
  if (f.standard_start(o.r, o.dx) && o.begin())
    while (o.step()) {
    }
  f.correct(o.dx);
  f.finish();
}

void restarted(const char *method, const char *label, Direction from,
               IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
               DenseVector *x) {
  it::Frame f(method, label, it::Shape::kSquare, params, P, A, b, x);
  Orthogonal o(f, from);
  bool go = f.standard_start(o.r, o.dx);
  while (go) {
    bool stopped = !o.begin();
    for (int i = 0; i < kCycle && !stopped; ++i) stopped = !o.step();
    f.correct(o.dx);
    go = !f.cycle_over(o.r, stopped) && f.restart(o.r);
    DenseVector_Zeros(o.dx, f.cols());
  }
  f.finish();
}

}  // namespace

extern "C" {

void OR_MIN(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
            DenseVector *x) {
  unrestarted("OR_MIN", "ORMIN", Direction::kResidual, params, P, A, b, x);
}

void OR_DIR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
            DenseVector *x) {
  unrestarted("OR_DIR", "ORDIR", Direction::kProduct, params, P, A, b, x);
}

void OR_RMIN(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
             DenseVector *x) {
  restarted("OR_RMIN", "R_ORMIN", Direction::kResidual, params, P, A, b, x);
}

void OR_RDIR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
             DenseVector *x) {
  restarted("OR_RDIR", "R_ORDIR", Direction::kProduct, params, P, A, b, x);
}

}  // extern "C"
