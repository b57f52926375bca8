// petsc_vi: the obstacle problem of bench_problems.hpp solved by PETSc's
// semismooth VI solver (SNES vinewtonrsls, each Newton system by a direct
// LU, -ksp_type preonly -pc_type lu), the peer zarn_bench puts beside
// Zarn_Solve. Built only when PETSc is found; PETSc is a comparator and
// never linked into the library.
#include "bench/petsc_vi.hpp"

#include <petscsnes.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace petsc_vi {
namespace {

struct Problem {
  const bench::Obstacle *o;
  double lambda;
};

// F(u) = M u + q0 + h^2 lambda exp(u), as the Zarn host computes it.
PetscErrorCode form_function(SNES, Vec X, Vec R, void *ctx) {
  const Problem &p = *static_cast<const Problem *>(ctx);
  const bench::Csc &M = p.o->M;
  const double scale = p.o->h * p.o->h * p.lambda;
  const PetscScalar *x;
  PetscScalar *r;
  PetscCall(VecGetArrayRead(X, &x));
  PetscCall(VecGetArray(R, &r));
  for (int i = 0; i < M.n; ++i)
    r[i] = p.o->q0[i] + (p.lambda != 0.0 ? scale * std::exp(x[i]) : 0.0);
  for (int j = 0; j < M.n; ++j)
    for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) r[M.row[k] - 1] += M.val[k] * x[j];
  PetscCall(VecRestoreArray(R, &r));
  PetscCall(VecRestoreArrayRead(X, &x));
  return 0;
}

// The Jacobian M + diag(h^2 lambda exp(u)), set afresh at every call.
PetscErrorCode form_jacobian(SNES, Vec X, Mat J, Mat, void *ctx) {
  const Problem &p = *static_cast<const Problem *>(ctx);
  const bench::Csc &M = p.o->M;
  const double scale = p.o->h * p.o->h * p.lambda;
  const PetscScalar *x;
  PetscCall(VecGetArrayRead(X, &x));
  for (int j = 0; j < M.n; ++j)
    for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) {
      const int i = M.row[k] - 1;
      const double v = M.val[k] + (i == j ? scale * std::exp(x[j]) : 0.0);
      PetscCall(MatSetValue(J, i, j, v, INSERT_VALUES));
    }
  PetscCall(VecRestoreArrayRead(X, &x));
  PetscCall(MatAssemblyBegin(J, MAT_FINAL_ASSEMBLY));
  PetscCall(MatAssemblyEnd(J, MAT_FINAL_ASSEMBLY));
  return 0;
}

bool initialised = false;

}  // namespace

Result solve(const bench::Obstacle &o, double lambda, double atol) {
  Result res;
  if (!initialised) {
    if (PetscInitializeNoArguments() != 0) return res;
    initialised = true;
  }
  const int n = o.M.n;
  Problem p{&o, lambda};
  Mat J;
  Vec x, r, xl, xu;
  SNES snes;
  MatCreateSeqAIJ(PETSC_COMM_SELF, n, n, 5, nullptr, &J);
  VecCreateSeq(PETSC_COMM_SELF, n, &x);
  VecDuplicate(x, &r);
  VecDuplicate(x, &xl);
  VecDuplicate(x, &xu);
  {
    PetscScalar *px, *pl;
    VecGetArray(x, &px);
    VecGetArray(xl, &pl);
    for (int i = 0; i < n; ++i) px[i] = pl[i] = o.psi[i];
    VecRestoreArray(xl, &pl);
    VecRestoreArray(x, &px);
    VecSet(xu, PETSC_INFINITY);
  }
  SNESCreate(PETSC_COMM_SELF, &snes);
  PetscOptionsInsertString(nullptr, "-snes_type vinewtonrsls -ksp_type preonly -pc_type lu");
  SNESSetFunction(snes, r, form_function, &p);
  SNESSetJacobian(snes, J, J, form_jacobian, &p);
  SNESVISetVariableBounds(snes, xl, xu);
  // Zarn's convergence_tolerance as the absolute tolerance; no limit on
  // iterations or evaluations that a run could reach.
  SNESSetTolerances(snes, atol, 1e-8, 1e-8, 100000, 10000000);
  SNESSetFromOptions(snes);

  const auto t0 = std::chrono::steady_clock::now();
  SNESSolve(snes, nullptr, x);
  res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  PetscInt its = 0;
  SNESConvergedReason reason;
  SNESGetIterationNumber(snes, &its);
  SNESGetConvergedReason(snes, &reason);
  res.iterations = static_cast<int>(its);
  res.reason = static_cast<int>(reason);
  const PetscScalar *px;
  VecGetArrayRead(x, &px);
  res.x.assign(px, px + n);
  VecRestoreArrayRead(x, &px);

  SNESDestroy(&snes);
  VecDestroy(&xu);
  VecDestroy(&xl);
  VecDestroy(&r);
  VecDestroy(&x);
  MatDestroy(&J);
  res.ok = true;
  return res;
}

}  // namespace petsc_vi
