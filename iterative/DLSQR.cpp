// DLSQR: the damped least-squares problem min ||A dx - r0||^2 +
// damp^2 ||dx||^2 for the correction dx of the x passed in (use_start is
// not read), by the bidiagonalisation of L^-1 A R^-1 (bidiagonal.hpp) with
// an extra rotation per step for the damping. It stops by the standard test
// block on its estimate of ||[A; damp I] dx - [r0; 0]||, based on beta1.
//
// A step that exhausts the Krylov space (beta or alpha below eps^2, for
// instance A = cI, or any 1 x 1 system) holds the solution of the damped
// problem: it is finished and ends the solve with status 0.
#include <cmath>

#include "iterative/bidiagonal.hpp"
#include "zarn/CommonWorkspace.h"

namespace it = zarn::iterative;

namespace {

// The rotation that folds damp into rhobar; psi is the part of phibar it
// moves out of reach. False, with status 3, when the radius cannot divide.
bool damp_rotation(it::Frame &f, it::Bidiagonal &bd, double damp, double &psi) {
  if (damp == 0.0) return true;
  const double rhobar1 = it::scaled_hypot(bd.rhobar, damp);
  if (f.breakdown(rhobar1)) return false;
  psi = damp / rhobar1 * bd.phibar;
  bd.phibar = bd.rhobar / rhobar1 * bd.phibar;
  bd.rhobar = rhobar1;
  return true;
}

void iterate(it::Frame &f, it::Bidiagonal &bd, double damp) {
  double psi = 0.0, res = 0.0;
  for (;;) {
    bd.extend();
    if (f.not_finite(bd.beta) || f.not_finite(bd.alpha)) return;
    const bool exhausted = bd.exhausted();
    if (!damp_rotation(f, bd, damp, psi) || !bd.rotate()) return;
    ++f.k;
    bd.advance();
    res = it::scaled_hypot(psi, res);
    if (exhausted) {
      f.status = ITERATIVE_SOLVED;
      return;
    }
    if (f.test(it::scaled_hypot(bd.phibar, res))) return;  // base beta1 = nr0
  }
}

}  // namespace

extern "C" void DLSQR(IterativeParameters *params, Precond *P, double damp, SparseMatrix *A,
                      DenseVector *b, DenseVector *x) {
  it::Frame f("DLSQR", "DLSQR", it::Shape::kAny, params, P, A, b, x, false);
  it::Bidiagonal bd(f);
  if (f.standard_start(bd.u, bd.dx)) {
    bd.begin();  // beta1 = nr0, at least 1e-10: u is normalised
    if (!f.breakdown(bd.alpha)) iterate(f, bd, damp);
  }
  f.correct(bd.dx);
  f.finish();
}
