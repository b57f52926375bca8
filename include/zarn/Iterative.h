/* Zarn iterative linear solvers: Krylov methods for A x = b (or min ||A x - b||
   for the normal-equation methods) with optional preconditioners.

   The host owns both records below and fills them; a method reads the inputs
   of IterativeParameters and writes its outputs. Work vectors come from the
   scratch pool (CommonWorkspace), which must exist and hold max(rows, cols)
   of A. The methods print on the log channel only and report numerical
   outcomes in `status`, never through the error service. */
#ifndef ZARN_ITERATIVE_H
#define ZARN_ITERATIVE_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

/* Values of IterativeParameters.status. */
#define ITERATIVE_SOLVED 0      /* solved to the method's tolerances */
#define ITERATIVE_LIMIT 1       /* iteration limit reached */
#define ITERATIVE_NO_PROGRESS 2 /* the residual stalled */
#define ITERATIVE_ERROR 3       /* breakdown, divergence or a non-finite residual */

typedef struct IterativeParameters {
  double tolerance;         /* in: ||r|| / ||b|| that CG counts as solved */
  double residual;          /* out: ||b - A x|| for the returned x */
  double relative_residual; /* out: ||b - A x|| / ||b|| (||b - A x|| when b = 0) */
  int iteration_limit;      /* in */
  int iterations;           /* out */
  int status;               /* out: one of ITERATIVE_* */
  int use_start;            /* in: 0 starts from x = 0, else from the x passed */
  int use_precond;          /* in: 0 ignores the preconditioner record */
} IterativeParameters;

/* Preconditioner sides. */
#define PRECOND_LEFT 0
#define PRECOND_RIGHT 1
#define PRECOND_SPLIT 2

/* Filled by one of the Precond_* functions (or by the host). Any slot may be
   empty. The factors live in the scratch pool and in the library, not in the
   record. */
typedef struct Precond {
  int side; /* PRECOND_LEFT, _RIGHT or _SPLIT; any other value: no preconditioner */
  void (*factor)(SparseMatrix *A);               /* once, before the iterations */
  void (*release)(void);                         /* the method's last action */
  void (*left_solve)(DenseVector *v);            /* v := L^-1 v */
  void (*left_solve_transposed)(DenseVector *v); /* v := L^-T v */
  void (*right_solve)(DenseVector *v);           /* v := R^-1 v */
  void (*right_solve_transposed)(DenseVector *v);/* v := R^-T v */
} Precond;

/* Every field 0 or empty. */
ZARN_API void Precond_None(Precond *P);
/* Left preconditioner (square A): banded LDL' of A'A with band
   min(band, 10), a band below 1 counting as 1; the band is the library's,
   so every banded record uses the band of the latest call. Its transposed
   solve is the solve itself (L D L' is symmetric). The two doubles are kept
   and unused. */
ZARN_API void Precond_Banded_Cholesky(Precond *P, int band, double a, double b);
/* Incomplete LU of a square A through the scratch pool's LU basis, applied
   on the left, on the right, or in full on both sides. It adapts and keeps
   the options ilu_drop_tolerance and ilu_perturbation; once another user
   refactorises the basis its solves leave their vector unchanged. */
ZARN_API void Precond_Left_ILU(Precond *P);
ZARN_API void Precond_Right_ILU(Precond *P);
ZARN_API void Precond_Split_ILU(Precond *P);

/* Every method takes (params, P or null, A, b, x); x is the start when
   use_start is set and receives the result. CG and CR are for symmetric A
   (CG: positive definite); CG_NE (x = A'y with A A'y = b, consistent
   systems) and CG_NR (A'A x = A'b, least squares) take any A, with x sized
   by A's columns and b by its rows. */
ZARN_API void CG(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                 DenseVector *x);
ZARN_API void CR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                 DenseVector *x);
ZARN_API void CG_NE(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x);
ZARN_API void CG_NR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x);

/* Least squares, any A: LSQR stops by its own tests on estimates of ||A||,
   cond(A), ||r|| and ||A'r|| (each prints its message on the log channel);
   DLSQR solves min ||A dx - r0||^2 + damp^2 ||dx||^2 for the correction of
   the x passed in (it always starts from x, whatever use_start says) and
   stops by the standard tests. */
ZARN_API void LSQR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                   DenseVector *x);
ZARN_API void DLSQR(IterativeParameters *params, Precond *P, double damp, SparseMatrix *A,
                    DenseVector *b, DenseVector *x);

/* Square nonsymmetric A. GMRES restarts every min(gmres_update_frequency,
   200, n + 1) steps (a frequency below 1 counts as 1); BCG and QMR also use
   A' and the transposed solves; TFQMR counts two iterations per pass. The
   orthogonal-residual methods keep the last 10 directions; OR_RMIN and
   OR_RDIR restart from the true residual every 100 iterations. */
ZARN_API void GMRES(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x);
ZARN_API void BCG(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                  DenseVector *x);
ZARN_API void BICGSTAB(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                       DenseVector *x);
ZARN_API void QMR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                  DenseVector *x);
ZARN_API void TFQMR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                    DenseVector *x);
ZARN_API void OR_MIN(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                     DenseVector *x);
ZARN_API void OR_DIR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                     DenseVector *x);
ZARN_API void OR_RMIN(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x);
ZARN_API void OR_RDIR(IterativeParameters *params, Precond *P, SparseMatrix *A, DenseVector *b,
                      DenseVector *x);

ZARN_END_DECLS

#endif
