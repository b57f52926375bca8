// Iterative: the frame shared by the Krylov methods (see frame.hpp).
#include <cmath>

#include "iterative/frame.hpp"
#include "iterative/kernels.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Output.h"

namespace zarn {
namespace iterative {

// Checks the arguments, sizes the scratch vector, fixes which sides of the preconditioner act and
// factors it. `factor` runs here and `release` in `finish`, so a method that builds a frame has to
// reach `finish` on each path, even when its start returns false.
Frame::Frame(const char *method, const char *label, Shape shape, IterativeParameters *params,
             Precond *P, SparseMatrix *A, DenseVector *b, DenseVector *x, bool honours_start)
    : label_(label), params_(params), P_(P), A_(A), b_(b), x_(x) {
  const Site site{"Iterative", method};
  ZARN_CHECK(params != nullptr && A != nullptr && b != nullptr && x != nullptr,
             "null argument");
  if (shape == Shape::kSquare) ZARN_CHECK(A->rows == A->cols, "sizes do not match");
  ZARN_CHECK(b->elements == A->rows, "invalid argument");
  ZARN_CHECK(x->max_elements >= A->cols, "dest too small");
  const bool from_x = !honours_start || params->use_start != 0;
  if (from_x) ZARN_CHECK(x->elements == A->cols, "invalid argument");
  scratch_ = CommonWorkspace_ZK();  // creates the group; no pool: "null workspace"
  // `scratch_` serves vectors of both lengths. For a 5 x 3 A, `product` may copy 3 entries into
  // it, while `product_transposed` and `finish` need 5, so `need` is 5.
  const int need = A->rows > A->cols ? A->rows : A->cols;
  ZARN_CHECK(scratch_->max_elements >= need, "problem size too large");

  nb_ = norm(b);
  active_ = params->use_precond != 0 && P != nullptr && P->side >= PRECOND_LEFT &&
            P->side <= PRECOND_SPLIT;
  // A split preconditioner sets both flags; a one-sided one sets just its own.
  left_ = active_ && P->side != PRECOND_RIGHT;
  right_ = active_ && P->side != PRECOND_LEFT;
  if (active_ && P->factor) P->factor(A);
  // Without a starting point, x had to pass only the capacity check; this gives it its length and
  // a zero start.
  if (!from_x) DenseVector_Zeros(x, A->cols);
}

void Frame::left(DenseVector *v) const {
  if (left_ && P_->left_solve) P_->left_solve(v);
}
void Frame::left_transposed(DenseVector *v) const {
  if (left_ && P_->left_solve_transposed) P_->left_solve_transposed(v);
}
void Frame::right(DenseVector *v) const {
  if (right_ && P_->right_solve) P_->right_solve(v);
}
void Frame::right_transposed(DenseVector *v) const {
  if (right_ && P_->right_solve_transposed) P_->right_solve_transposed(v);
}

// An active preconditioner may still lack both callbacks. It then acts as the identity, and CG can
// let z share r's storage.
bool Frame::any_solve() const {
  return (left_ && P_->left_solve) || (right_ && P_->right_solve);
}

// The copy of v is needed only when a solve would overwrite it.
DenseVector *Frame::solved_copy(DenseVector *v, void (*solve)(DenseVector *)) const {
  if (solve == nullptr) return v;
  DenseVector *z = DenseVector_Clone(scratch_, v, nullptr);
  solve(z);
  return z;
}

// out := L^-1 A R^-1 v, with v left intact. A right solve overwrites `scratch_`, so a method using
// this must not keep live data there.
void Frame::product(DenseVector *out, DenseVector *v) const {
  SparseMatrix_Axpy(out, A_, solved_copy(v, right_ ? P_->right_solve : nullptr), nullptr);
  left(out);
}

// The transpose reverses the order: the left transposed solve comes first, then A', then the right
// one.
void Frame::product_transposed(DenseVector *out, DenseVector *v) const {
  SparseMatrix_ATxpy(out, A_, solved_copy(v, left_ ? P_->left_solve_transposed : nullptr),
                     nullptr);
  right_transposed(out);
}

void Frame::residual(DenseVector *r) const { SparseMatrix_aAxpy(r, -1.0, A_, x_, b_); }

bool Frame::standard_start(DenseVector *r, DenseVector *dx) {
  // Zeroed before any early return, because callers run `correct(dx)` even after a false start; x
  // then stays as it is.
  if (dx != nullptr) DenseVector_Zeros(dx, A_->cols);
  status = 0;
  stalled_ = 0;
  if (nb_ < kZero) {
    DenseVector_Zeros(x_, A_->cols);
    return false;
  }
  residual(r);
  const double nr = norm(r);
  // NaN passes no comparison: it is caught here or it would run to the limit.
  if (not_finite(nr) || not_finite(nb_)) return false;
  if (solved(nr)) return false;
  return restart(r);
}

// Expects the unpreconditioned residual in r. The norm after the left solve becomes the base for
// `test`; one below kZero returns false with the status untouched.
bool Frame::restart(DenseVector *r) {
  left(r);
  const double nr0 = norm(r);
  if (not_finite(nr0) || nr0 < kZero) return false;
  rebase(nr0);
  return true;
}

// Judges the cycle by b - A x, recomputed from the updated x, so a solved system overrides the
// status of a breakdown. On false, r holds that residual, ready for `restart`.
bool Frame::cycle_over(DenseVector *r, bool stopped) {
  residual(r);
  const double nr = norm(r);
  if (not_finite(nr)) return true;
  if (solved(nr)) {
    status = ITERATIVE_SOLVED;
    return true;
  }
  if (k >= params_->iteration_limit) {
    status = ITERATIVE_LIMIT;
    return true;
  }
  return stopped;
}

bool Frame::not_finite(double nr) {
  if (std::isfinite(nr)) return false;
  status = ITERATIVE_ERROR;
  return true;
}

void Frame::rebase(double base) { base_ = prev_ = base; }

bool Frame::own_start(DenseVector *r, DenseVector *z, DenseVector *p) {
  // Only an exactly zero b is caught, since the callers divide by its norm.
  if (nb_ == 0.0) {
    DenseVector_Zeros(x_, A_->cols);
    status = ITERATIVE_SOLVED;
    return false;
  }
  residual(r);
  precondition(*this, z, r);
  DenseVector_Clone(p, z, nullptr);
  return true;
}

// NaN fails each comparison, hence the finite test first. Tolerance precedes the limit: a ratio
// that converges on the last allowed iteration counts as solved.
bool Frame::ratio_stops(double ratio, double tolerance) {
  if (!std::isfinite(ratio))
    status = ITERATIVE_ERROR;
  else if (ratio < tolerance)
    status = ITERATIVE_SOLVED;
  else if (k >= params_->iteration_limit)
    status = ITERATIVE_LIMIT;
  else
    return false;
  return true;
}

bool Frame::test(double nr, bool divergence_test) {
  // Counts consecutive changes below kZero; one larger change resets it. The solve gives up at
  // kStallLimit + 1 of them.
  stalled_ = std::fabs(nr - prev_) < kZero ? stalled_ + 1 : 0;
  // Divergence is growth over the base, so that the test does not depend on
  // the scale of b.
  if (!std::isfinite(nr) || (divergence_test && nr > kDivergence * base_)) {
    status = ITERATIVE_ERROR;
  } else if (converged(nr)) {
    status = ITERATIVE_SOLVED;
  } else if (k >= params_->iteration_limit) {
    status = ITERATIVE_LIMIT;
  } else if (stalled_ > kStallLimit) {
    status = ITERATIVE_NO_PROGRESS;
  } else {
    prev_ = nr;
    if (k % kLogEvery == 1)
      Output_Printf(OUTPUT_LOG, "%s %d: %5.4e(%5.4e)\n", label_, k, nr / base_, nr);
    return false;
  }
  return true;
}

// An infinite divisor comes from non-finite data or an overflow: it would
// make a zero step, and the method would stand still to its limit.
bool Frame::breakdown(double d) {
  // Only the magnitude counts, so a negative divisor passes.
  if (std::isfinite(d) && std::fabs(d) >= kBreakdown) return false;
  status = ITERATIVE_ERROR;
  return true;
}

// dx lives in the right-preconditioned variable: x gains R^-1 dx, and dx is overwritten.
void Frame::correct(DenseVector *dx) const {
  right(dx);
  DenseVector_Add(x_, x_, dx);
}

// Reports the residual recomputed from x, not the method's recurrence or estimate; the status
// stays as the method left it.
void Frame::finish() {
  residual(scratch_);
  const double nr = norm(scratch_);
  params_->residual = nr;
  params_->relative_residual = nb_ > 0.0 ? nr / nb_ : nr;  // b = 0: no 0/0
  params_->iterations = k;
  params_->status = status;
  Output_Printf(OUTPUT_LOG, "Iterative Method Summary.\n");
  Output_Printf(OUTPUT_LOG, "Iterations          : %d\n", k);
  Output_Printf(OUTPUT_LOG, "Absolute Residual   : %5.4e\n", nr);
  Output_Printf(OUTPUT_LOG, "Relative Residual   : %5.4e\n", params_->relative_residual);
  switch (status) {
    case ITERATIVE_SOLVED:
      Output_Printf(OUTPUT_LOG, "Termination         : Solved to tolerances.\n");
      break;
    case ITERATIVE_LIMIT:
      Output_Printf(OUTPUT_LOG, "Termination         : Iteration limit.\n");
      break;
    case ITERATIVE_NO_PROGRESS:
      Output_Printf(OUTPUT_LOG, "Termination         : No progress.\n");
      break;
    default:
      Output_Printf(OUTPUT_LOG, "Termination         : Error reported.\n");
      break;
  }
  if (active_ && P_->release) P_->release();
}

// z may be r itself, but any solve then overwrites the residual.
void precondition(const Frame &f, DenseVector *z, DenseVector *r) {
  if (z != r) DenseVector_Clone(z, r, nullptr);
  f.left(z);
  f.right(z);
}

}  // namespace iterative
}  // namespace zarn
