// lu_timing: time spent inside the sparse LU layer during a benchmark run,
// without touching the library. The benchmark binaries are linked with
// --wrap for the layer's three entry points (see bench/CMakeLists.txt), so
// every call the Basis makes goes through a wrapper here that times it and
// reads the factor sizes from luparm, then calls the real routine.
#pragma once

namespace lu_timing {

struct Tally {
  double factor_s = 0, solve_s = 0, update_s = 0;  // seconds in lu1fac, lu6sol, lu8rpc
  long factors = 0, solves = 0, updates = 0;       // calls
  double factor_nnz_sum = 0;  // nnz(L) + nnz(U) after each factorisation
  double solve_nnz_sum = 0;   // nnz(L) + nnz(U), etas included, at each solve
  long factor_nnz_max = 0;
  long basis_nnz_max = 0;     // entries of the factorised basis matrix B
  // With compare(true) and the comparators built in: each factorised square
  // basis also goes through KLU and UMFPACK (analysis, factorisation, one
  // solve); peer_s adds up the faster of the two per basis, peer_overhead_s
  // the time all that took, which the caller takes off its wall time.
  double peer_s = 0, peer_overhead_s = 0, own_s = 0;
  long peer_factors = 0;
};

// Turns the comparison on or off; false where the comparators are not built.
bool compare(bool on);

// True when the wrappers were linked in (false: the tally stays zero).
bool active();
// The tally since the last reset.
const Tally &tally();
void reset();

}  // namespace lu_timing
