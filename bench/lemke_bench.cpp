// lemke_bench: sparse LCPs solved by the pivotal method (Lemke_Solve) from
// its slack start, through an LCP_Interface host.
//
//   obstacle/n   membrane over an obstacle, 5-point Laplacian on an N x N
//                grid (n = N^2), z = u - psi >= 0 (bench_problems.hpp);
//                with update_limit:k, factorization_update_limit = k; with
//                pivot:rule, lemke_pivot_type = rule (expand otherwise)
//   pband/n      random sparse P-matrix, 4 off-diagonal entries per column
//                within a band of 50
//   prand/n      the same with the entries anywhere in the column
//   basis/...    one refactorisation of a basis shaped like the method's on
//                the obstacle problem, with and without the dense covering
//                column, for the share of z columns given
//
// Counters per solve: pivots, pivots per second, microseconds per pivot,
// the shares of the wall time spent in the LU layer's factorisation
// (lu1fac), solves (lu6sol) and updates (lu8rpc), measured by link-time
// wrappers around those three routines (lu_timing.hpp; the library is not
// changed), the factorisation count, the mean nnz(L + U) seen by the
// solves, the library's allocations, the share of active constraints at the
// solution and the largest complementarity violation.
//
// Run: lemke_bench   (about three minutes; --large adds the long runs)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/alloc_count.hpp"
#include "bench/bench_problems.hpp"
#include "bench/lu_timing.hpp"
#include "bench/solve_counters.hpp"
#include "linalg/sparse_impl.hpp"
#include "zarn.h"

namespace {

using bench::LcpData;

// The LCP_Interface over an LcpData; finish keeps the solution.
struct LcpHost {
  const LcpData *d = nullptr;
  std::vector<double> solution;
  LCP_Interface record{};

  explicit LcpHost(const LcpData &data) : d(&data) {
    record.interface_data = this;
    record.problem_size = [](void *p, int *n, int *nnz) {
      const LcpData &d = *static_cast<LcpHost *>(p)->d;
      *n = d.M.n;
      *nnz = d.M.nnz();
    };
    record.bounds = [](void *p, int n, double *x, double *l, double *u) {
      const LcpData &d = *static_cast<LcpHost *>(p)->d;
      for (int i = 0; i < n; ++i) {
        x[i] = d.x0[i];
        l[i] = d.l[i];
        u[i] = d.u[i];
      }
    };
    record.get_data = [](void *p, int n, int *nnz, int *col_start, int *col_len, int *row,
                         double *value, double *q) {
      const LcpData &d = *static_cast<LcpHost *>(p)->d;
      for (int j = 0; j < n; ++j) {
        col_start[j] = d.M.start[j];
        col_len[j] = d.M.len[j];
        q[j] = d.q[j];
      }
      for (int k = 0; k < d.M.nnz(); ++k) {
        row[k] = d.M.row[k];
        value[k] = d.M.val[k];
      }
      *nnz = d.M.nnz();
    };
    record.finish = [](void *p, double *x) {
      LcpHost &h = *static_cast<LcpHost *>(p);
      h.solution.assign(x, x + h.d->M.n);
    };
  }
};

// Options with pivot limits well beyond what the sizes need.
Options *options() {
  static Options *opts = [] {
    Options *o = Options_Create();
    Zarn_AddOptions(o);
    Options_Default(o);
    Options_SetInt(o, "lemke_maximum_iteration_limit", 100000000);
    Options_SetInt(o, "lemke_size_factor", 1000);
    return o;
  }();
  return opts;
}

// update_limit > 0 replaces factorization_update_limit for this solve, and
// a rule ("textbook", ...) lemke_pivot_type.
void solve_lcp(benchmark::State &state, const LcpData &d, int update_limit = 0,
               const std::string &rule = "") {
  Options *opts = options();
  const int default_limit = Options_GetInt(opts, "factorization_update_limit");
  if (update_limit > 0) Options_SetInt(opts, "factorization_update_limit", update_limit);
  if (!rule.empty()) Options_Set(opts, ("lemke_pivot_type " + rule).c_str());
  LcpHost host(d);
  const int n = d.M.n;
  int code = 0, pivots = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    LCP_SetInterface(&host.record);
    LCP *lcp = LCP_Create(n, d.M.nnz());
    SolveInfo info{};
    lu_timing::reset();
    alloc_count::reset();
    const auto t0 = std::chrono::steady_clock::now();
    code = Lemke_Solve(lcp, &info);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    pivots = info.major_iterations;
    LCP_Destroy(lcp);
  }
  Options_SetInt(opts, "factorization_update_limit", default_limit);
  if (!rule.empty()) Options_Set(opts, "lemke_pivot_type expand");
  const lu_timing::Tally &t = lu_timing::tally();
  int active = 0;
  for (int i = 0; i < n; ++i) active += host.solution[i] <= d.l[i];
  auto &c = state.counters;
  c["n"] = n;
  c["code"] = code;
  c["pivots"] = pivots;
  c["piv/s"] = pivots / seconds;
  c["us/piv"] = 1e6 * seconds / (pivots > 0 ? pivots : 1);
  c["active%"] = 100.0 * active / n;
  c["err"] = bench::lcp_error(d, host.solution);
  bench::add_solve_counters(c, seconds);
  if (lu_timing::active()) {
    c["rest%"] = 100.0 * (seconds - t.factor_s - t.solve_s - t.update_s) / seconds;
    c["LU_nnz"] = t.solves > 0 ? t.solve_nnz_sum / t.solves : 0.0;
    c["us/sol"] = t.solves > 0 ? 1e6 * t.solve_s / t.solves : 0.0;
    c["us/upd"] = t.updates > 0 ? 1e6 * t.update_s / t.updates : 0.0;
  }
}

// One refactorisation of a basis shaped like the pivotal method's on the
// obstacle problem: the Laplacian's columns for the grid rows below
// share * N (the z columns), unit slack columns for the rest, and with
// `covering` the dense covering column (all n rows) in place of the last
// slack, as while t is basic. Reports the factor time and nnz(L + U).
void factor_basis(benchmark::State &state, int N, double share, bool covering) {
  options();
  const bench::Obstacle o = bench::make_obstacle(N);
  const int n = N * N, entries = o.M.nnz() + 2 * n;
  SparseMatrix *A = SparseMatrix_Create(n, 2 * n + 1, entries);
  int *start = A->col->array, *len = A->len->array, *row = A->row->array;
  double *val = A->data->array;
  int e = 0;
  for (int j = 0; j < n; ++j) {  // M
    start[j] = e + 1;
    len[j] = o.M.len[j];
    for (int k = o.M.start[j] - 1; k < o.M.start[j] - 1 + o.M.len[j]; ++k, ++e) {
      row[e] = o.M.row[k];
      val[e] = o.M.val[k];
    }
  }
  for (int j = 0; j < n; ++j, ++e) {  // -I
    start[n + j] = e + 1;
    len[n + j] = 1;
    row[e] = j + 1;
    val[e] = -1.0;
  }
  // The covering column: entries in [0.5, 1), like the scaled residual
  // the solver's subproblems start from (an all-ones column, as the slack
  // start builds, happens to factor cheaply).
  start[2 * n] = e + 1;
  len[2 * n] = n;
  for (int i = 0; i < n; ++i, ++e) {
    row[e] = i + 1;
    val[e] = 0.5 + 0.5 * ((i * 7919) % 1000) / 1000.0;
  }
  A->col->elements = A->len->elements = 2 * n + 1;
  A->row->elements = A->data->elements = e;
  A->rows = n;
  A->cols = 2 * n + 1;
  A->nnz = e;
  IDenseVector *cols = IDenseVector_Create(n);
  for (int i = 0; i < n; ++i) cols->array[i] = i / N < share * N ? i + 1 : n + i + 1;
  cols->elements = n;
  const int last = cols->array[n - 1];
  Basis *b = Basis_Create(n, n, e);
  // A refactorisation, as the method makes them: the basis has been
  // factorised before, with the other last column (so the storage has
  // grown and no order of the same pattern is at hand).
  cols->array[n - 1] = covering ? last : 2 * n + 1;
  if (Basis_Factor(b, A, cols) != 0) state.SkipWithError("basis not factored");
  cols->array[n - 1] = covering ? 2 * n + 1 : last;
  for (auto _ : state) {
    lu_timing::reset();
    const auto t0 = std::chrono::steady_clock::now();
    const int status = Basis_Factor(b, A, cols);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (status != 0) state.SkipWithError("basis not factored");
  }
  state.counters["n"] = n;
  state.counters["LU_nnz"] = static_cast<double>(lu_timing::tally().factor_nnz_max);
  Basis_Destroy(b);
  IDenseVector_Destroy(cols);
  SparseMatrix_Destroy(A);
}

void add(const std::string &name, std::function<LcpData()> make, int update_limit = 0,
         const std::string &rule = "") {
  benchmark::RegisterBenchmark(name.c_str(), [make, update_limit, rule](benchmark::State &s) {
    const LcpData d = make();
    solve_lcp(s, d, update_limit, rule);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// The default run takes about three minutes; --large adds obstacle n = 50,176
// and pband n = 100,000, several minutes each.
void register_all(bool large) {
  // Grid sides: n = 1,024 / 4,900 / 10,000 / 22,500 (/ 50,176).
  std::vector<int> sides = {32, 70, 100, 150};
  if (large) sides.push_back(224);
  for (int N : sides)
    add("lemke/obstacle/" + std::to_string(N * N), [N] { return bench::obstacle_lcp(N); });
  // The refactorisation frequency at n = 22,500 (the default limit is 50).
  for (int limit : {100, 200, 400})
    add("lemke/obstacle/22500/update_limit:" + std::to_string(limit),
        [] { return bench::obstacle_lcp(150); }, limit);
  // The other pivot rules where the obstacle problem tests their accuracy.
  for (int N : {100, 150})
    for (const char *rule : {"textbook", "devex", "adaptive"})
      add("lemke/obstacle/" + std::to_string(N * N) + "/pivot:" + rule,
          [N] { return bench::obstacle_lcp(N); }, 0, rule);
  std::vector<int> banded = {1000, 10000, 30000};
  if (large) banded.push_back(100000);
  for (int n : banded)
    add("lemke/pband/" + std::to_string(n),
        [n] { return bench::random_p_lcp(n, 4, 50, 17u + n); });
  for (int n : {1000, 3000, 10000})
    add("lemke/prand/" + std::to_string(n), [n] { return bench::random_p_lcp(n, 4, 0, 29u + n); });
  // What the covering column costs one refactorisation.
  std::vector<int> basis_sides = {70, 100, 150, 300};
  if (large) basis_sides.push_back(224);
  for (double share : {0.5, 1.0})
    for (int N : basis_sides)
      for (bool covering : {false, true}) {
        const std::string name = "basis/z_share:" + std::to_string(static_cast<int>(100 * share)) +
                                 "/" + std::to_string(N * N) +
                                 (covering ? "/covering" : "/no_covering");
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
          factor_basis(s, N, share, covering);
        })->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
      }
}

}  // namespace

// --large adds the long runs.
int main(int argc, char **argv) {
  bool large = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--large") {
      large = true;
      for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
      --argc;
      break;
    }
  register_all(large);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
