// The frame every Krylov method runs in: the checks of its arguments, the
// preconditioner's activation, factor and release, the two-sided
// preconditioned products, the standard start (and its restart, with the
// true-residual end of a cycle, for the restarted methods), the standard
// test block, the end residual and the summary. A method is a short
// function over these steps (iterative/<method>.cpp).
//
// Shapes: b and every residual have A's rows, x and every correction A's
// columns; the square methods refuse a rectangular A. Work vectors come from
// the pool's iterative group, whose capacity the frame checks against
// max(rows, cols) once; the frame itself writes only ZK (product scratch)
// and, at the end, the residual into ZK.
//
// Numerical trouble never reaches Error: a divisor below eps^2 or not
// finite, a residual norm that is not finite or that grew 1e5 times past
// the base end the method with status 3, and x stays as the last update
// left it.
#pragma once

#include "linalg/sparse_impl.hpp"
#include "runtime/check.hpp"
#include "zarn/Iterative.h"

namespace zarn {
namespace iterative {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kBreakdown = kEps * kEps;  // smallest usable divisor
constexpr double kZero = 1e-10;             // a norm below it counts as zero
constexpr double kSolved = 1e-8;            // relative reduction that counts as solved
constexpr double kDivergence = 1e5;         // growth over the base that counts as divergence
constexpr int kStallLimit = 10;             // stalled iterations tolerated in a row
constexpr int kLogEvery = 100;              // progress line when k mod 100 = 1

enum class Shape { kSquare, kAny };

class Frame {
 public:
  // Checks the arguments (site "Iterative", op = method), activates the
  // preconditioner and calls its factor, and sets x := 0 unless use_start is
  // set (or the method does not honour use_start). label starts the
  // progress lines of the standard test block.
  Frame(const char *method, const char *label, Shape shape, IterativeParameters *params,
        Precond *P, SparseMatrix *A, DenseVector *b, DenseVector *x, bool honours_start = true);
  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;

  // In-place solves of the active sides; an empty slot leaves v as it is.
  void left(DenseVector *v) const;
  void left_transposed(DenseVector *v) const;
  void right(DenseVector *v) const;
  void right_transposed(DenseVector *v) const;
  // Whether any solve would change a vector (lets a method skip copies).
  bool any_solve() const;

  // out := L(A R(v)) and out := R'(A' L'(v)); out must not be v or ZK.
  void product(DenseVector *out, DenseVector *v) const;
  void product_transposed(DenseVector *out, DenseVector *v) const;
  // r := b - A x.
  void residual(DenseVector *r) const;

  // The standard start: x := 0 when ||b|| < 1e-10; r := b - A x and the end
  // when it is already small; r := L(r), nr0 := ||r||, the end when nr0 is
  // below 1e-10; a non-finite norm on the way ends with status 3. dx := 0
  // in every case (dx may be null). Returns whether the method goes on to
  // iterate; base and the stall reference are nr0 then.
  bool standard_start(DenseVector *r, DenseVector *dx);
  // The last steps of that start, for a cycle of a restarted method: r holds
  // b - A x; r := L(r), and its norm becomes the base and the stall
  // reference (the count of stalled iterations runs on). False, with status
  // 0, when that norm is below 1e-10 (3 when it is not finite).
  bool restart(DenseVector *r);
  // After a cycle's correction: r := b - A x. True when the solve ends: r
  // solved (status 0) or not finite (3), the iteration limit reached (1), or
  // `stopped` (a test or breakdown ended the cycle: its status stays).
  // Otherwise r is the residual the next cycle restarts from.
  bool cycle_over(DenseVector *r, bool stopped);
  // The standard test block after an update of the residual norm nr.
  // Returns true when a test ends the iteration (status is then set); else
  // prints the progress line when k mod 100 = 1.
  bool test(double nr, bool divergence_test = true);
  // A new reference for the relative tests and the stall test (a restart);
  // the count of stalled iterations runs on.
  void rebase(double base);
  // The start of CG and CR: r := b - A x, z := R(L(r)) (z may be r when no
  // solve is active), p := z. With b = 0 it sets x := 0 and status 0
  // instead (their ratio ||r|| / ||b|| would be 0/0) and returns false.
  bool own_start(DenseVector *r, DenseVector *z, DenseVector *p);
  // The tests CG and CR make on ratio = ||r|| / ||b|| at the start and after
  // each iteration, in order: not finite (status 3), below the tolerance
  // (0), the iteration limit (1). Returns true when one holds.
  bool ratio_stops(double ratio, double tolerance);
  // The frame's true-residual test: nr below 1e-10 or below 1e-8 ||b||.
  bool solved(double nr) const { return nr < kZero || nr / nb_ < kSolved; }
  // The test block's: nr below 1e-10 or below 1e-8 of the base.
  bool converged(double nr) const { return nr < kZero || nr / base_ < kSolved; }
  // True, with status 3, when a norm is not finite (NaN passes no other test).
  bool not_finite(double nr);
  // True, with status 3, when d cannot divide: |d| below eps^2, or not finite.
  bool breakdown(double d);
  // R(dx); x := x + dx.
  void correct(DenseVector *dx) const;
  // The end: the true residual, the record's outputs, the summary, release.
  void finish();

  // Iterations made, and the outcome the method sets.
  int k = 0;
  int status = 0;
  int limit() const { return params_->iteration_limit; }
  double norm_b() const { return nb_; }
  double base() const { return base_; }
  double tolerance() const { return params_->tolerance; }
  SparseMatrix *A() const { return A_; }
  DenseVector *b() const { return b_; }
  DenseVector *x() const { return x_; }
  int rows() const { return A_->rows; }
  int cols() const { return A_->cols; }

 private:
  const char *label_;
  IterativeParameters *params_;
  Precond *P_;
  SparseMatrix *A_;
  DenseVector *b_, *x_;
  DenseVector *scratch_;  // ZK
  bool active_ = false, left_ = false, right_ = false;
  double nb_ = 0.0;
  double base_ = 1.0, prev_ = 0.0;
  int stalled_ = 0;

  // v itself, or (when solve is set) its copy in ZK with solve applied.
  DenseVector *solved_copy(DenseVector *v, void (*solve)(DenseVector *)) const;
};

// "z := r; L(z); R(z)": the preconditioned copy of r used by CG and CR.
void precondition(const Frame &f, DenseVector *z, DenseVector *r);

}  // namespace iterative
}  // namespace zarn
