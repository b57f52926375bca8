// LSQR: min ||A x - b|| for any A by the bidiagonalisation of L^-1 A R^-1
// (bidiagonal.hpp), with its own stopping rules on running estimates of
// ||A||, cond(A), ||r||, ||A'r|| and ||x||: each ends with status 0 and its
// message on the log channel. It has no stall or divergence test; a rho,
// gammabar or gamma that cannot divide ends it with status 3. The count k
// grows only after the tests, so an iteration that stops by one of them is
// not counted.
#include <cmath>

#include "iterative/bidiagonal.hpp"
#include "zarn/Output.h"

namespace it = zarn::iterative;

namespace {

// The estimates LSQR stops on, carried from iteration to iteration.
struct Estimates {
  double anorm = 0.0, ddnorm = 0.0, xxnorm = 0.0, xnorm = 0.0, arnorm = 0.0;
  double z = 0.0, cs2 = -1.0, sn2 = 0.0;
};

// The second rotation, which keeps the estimate of ||x||. False, with
// status 3, when gammabar or gamma cannot divide.
bool estimate_xnorm(it::Frame &f, const it::Bidiagonal &bd, Estimates &e) {
  const double delta = e.sn2 * bd.rho;
  const double gammabar = -e.cs2 * bd.rho;
  if (f.breakdown(gammabar)) return false;
  const double gamma = it::scaled_hypot(gammabar, bd.theta);
  if (f.breakdown(gamma)) return false;
  const double rhs = bd.phi - delta * e.z;
  e.xnorm = it::scaled_hypot(e.xxnorm, rhs / gammabar);
  e.cs2 = gammabar / gamma;
  e.sn2 = bd.theta / gamma;
  e.z = rhs / gamma;
  e.xxnorm = it::scaled_hypot(e.xxnorm, e.z);
  return true;
}

// The three stopping rules of an iteration, in order; the message of the
// one that holds, or null.
const char *stopping_rule(const it::Bidiagonal &bd, const Estimates &e, double beta1) {
  const double atol = std::pow(it::kEps, 2.0 / 3.0), btol = atol;
  const double ctol = 10.0 * std::sqrt(it::kEps);  // the reciprocal of the condition limit
  if (1.0 <= ctol * e.anorm * e.ddnorm) return "Condition test failed.\n";
  if (e.arnorm <= atol * e.anorm * bd.phibar) return "Incompatible test failed.\n";
  if (bd.phibar <= btol * beta1 + atol * e.anorm * e.xnorm) return "Compatible test failed.\n";
  return nullptr;
}

// The newest pair's product alpha beta below eps^2: the space is exhausted
// (at the start: r = 0, or A'r = 0).
bool pair_vanishes(const it::Bidiagonal &bd) {
  if (bd.alpha * bd.beta >= it::kBreakdown) return false;
  Output_Printf(OUTPUT_LOG, "alpha * beta test failed.\n");
  return true;
}

void iterate(it::Frame &f, it::Bidiagonal &bd) {
  const double beta1 = bd.beta;
  Estimates e;
  for (;;) {
    if (f.k >= f.limit()) {
      Output_Printf(OUTPUT_LOG, "lsqr iterlim.\n");
      f.status = ITERATIVE_LIMIT;
      return;
    }
    if (f.k % it::kLogEvery == 1)
      Output_Printf(OUTPUT_LOG, "LSQR %d: %5.4e\n", f.k, bd.phibar / beta1);
    const double alpha = bd.alpha;
    bd.extend();
    if (f.not_finite(bd.beta) || f.not_finite(bd.alpha)) return;
    e.anorm = it::scaled_hypot(e.anorm, it::scaled_hypot(alpha, bd.beta));
    if (!bd.rotate()) return;
    const double dk = it::norm(bd.w) / bd.rho;
    bd.advance();
    e.ddnorm = it::scaled_hypot(e.ddnorm, dk);
    e.arnorm = bd.phibar * bd.alpha * std::fabs(bd.cs);
    if (!estimate_xnorm(f, bd, e)) return;
    if (const char *rule = stopping_rule(bd, e, beta1)) {
      Output_Printf(OUTPUT_LOG, "%s", rule);
      return;
    }
    ++f.k;
    if (pair_vanishes(bd)) return;
  }
}

}  // namespace

extern "C" void LSQR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                     DenseVector *x) {
  it::Frame f("LSQR", "LSQR", it::Shape::kAny, params, P, A, b, x);
  it::Bidiagonal bd(f);
  f.residual(bd.u);  // no test on ||b||: b = 0 from x = 0 ends by alpha beta
  f.left(bd.u);
  bd.begin();
  if (!f.not_finite(bd.beta) && !f.not_finite(bd.alpha) && !pair_vanishes(bd)) iterate(f, bd);
  f.correct(bd.dx);
  f.finish();
}
