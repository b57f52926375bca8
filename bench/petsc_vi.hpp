// petsc_vi: PETSc's semismooth VI solver on the obstacle problem, the peer
// of Zarn_Solve in zarn_bench (compiled only when PETSc is found).
#pragma once

#include <vector>

#include "bench/bench_problems.hpp"

namespace petsc_vi {

struct Result {
  bool ok = false;
  double seconds = 0.0;  // SNESSolve alone (set-up of the solver inside it)
  int iterations = 0;    // Newton iterations
  int reason = 0;        // SNESConvergedReason: > 0 converged
  std::vector<double> x;
};

// u >= psi, F(u) = M u + q0 + h^2 lambda exp(u) complementary, from
// u = psi, stopping at an absolute residual of atol.
Result solve(const bench::Obstacle &o, double lambda, double atol);

}  // namespace petsc_vi
