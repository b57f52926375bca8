// zarn_bench: a scalable sparse MCP family solved end to end by Zarn_Solve
// through an MCP_Interface host, with the solver's default options (output
// channels unset, iteration limits raised so the large sizes can finish).
//
//   obstacle/n   u >= psi, F(u) = M u - h^2 f, the membrane over an obstacle
//                on an N x N grid (bench_problems.hpp), linear
//   obstacle_exp/n  the same with the monotone term h^2 lambda exp(u_i)
//                added to F_i (lambda = kLambda): a nonlinear MCP, Jacobian
//                M + diag(h^2 lambda exp(u))
//
// Start u = psi (on the obstacle), or u = 0 (above it everywhere) for the
// runs named start:above. Counters: termination code,
// major iterations, pivots (minor iterations), function and Jacobian
// evaluations, the final residual, the share of the constraints active at
// the solution, and the share of the wall time in the LU layer's
// factorisation, solves and updates (link-time wrappers, lu_timing.hpp).
//
// Run: zarn_bench   (one solve per size)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/alloc_count.hpp"
#include "bench/bench_problems.hpp"
#include "bench/lu_timing.hpp"
#include "bench/solve_counters.hpp"
#include "zarn.h"

#ifdef ZARN_BENCH_PETSC
#include "bench/petsc_vi.hpp"
#endif

namespace {

constexpr double kLambda = 5.0;

struct McpHost {
  bench::Obstacle o;
  double lambda = 0.0;
  bool start_above = false;  // u = 0 instead of u = psi
  std::vector<double> solution;
  std::vector<double> Mu;
  int f_calls = 0, j_calls = 0;
  MCP_Interface record{};

  McpHost(int N, double lam, bool above)
      : o(bench::make_obstacle(N)), lambda(lam), start_above(above) {
    record.interface_data = this;
    record.problem_size = [](void *p, int *n, int *nnz) {
      const McpHost &h = *static_cast<McpHost *>(p);
      *n = h.o.M.n;
      *nnz = h.o.M.nnz();
    };
    record.bounds = [](void *p, int n, double *x, double *l, double *u) {
      const McpHost &h = *static_cast<McpHost *>(p);
      for (int i = 0; i < n; ++i) {
        x[i] = h.start_above ? 0.0 : h.o.psi[i];
        l[i] = h.o.psi[i];
        u[i] = bench::kInf;
      }
    };
    record.function_evaluation = [](void *p, int n, double *x, double *f) {
      McpHost &h = *static_cast<McpHost *>(p);
      ++h.f_calls;
      h.F(n, x, f);
      return 0;
    };
    record.jacobian_evaluation = [](void *p, int n, double *x, int wantf, double *f, int *nnz,
                                    int *col_start, int *col_len, int *row, double *value) {
      McpHost &h = *static_cast<McpHost *>(p);
      ++h.j_calls;
      if (wantf) h.F(n, x, f);
      const bench::Csc &M = h.o.M;
      const double scale = h.o.h * h.o.h * h.lambda;
      for (int j = 0; j < n; ++j) {
        col_start[j] = M.start[j];
        col_len[j] = M.len[j];
        for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) {
          row[k] = M.row[k];
          value[k] = M.val[k] + (M.row[k] == j + 1 ? scale * std::exp(x[j]) : 0.0);
        }
      }
      *nnz = M.nnz();
      return 0;
    };
    record.finish = [](void *p, double *x) {
      McpHost &h = *static_cast<McpHost *>(p);
      h.solution.assign(x, x + h.o.M.n);
    };
  }

  void F(int n, const double *x, double *f) {
    const bench::Csc &M = o.M;
    const double scale = o.h * o.h * lambda;
    for (int i = 0; i < n; ++i) f[i] = o.q0[i] + (lambda != 0.0 ? scale * std::exp(x[i]) : 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) f[M.row[k] - 1] += M.val[k] * x[j];
  }
};

// The Euclidean norm of the Fischer-Burmeister function of u - psi and
// F(u) (u >= psi, no upper bound), the same measure for every solver's point.
double fischer_residual(const bench::Obstacle &o, double lambda, const std::vector<double> &u) {
  const bench::Csc &M = o.M;
  const double scale = o.h * o.h * lambda;
  std::vector<double> f(M.n);
  for (int i = 0; i < M.n; ++i) f[i] = o.q0[i] + (lambda != 0.0 ? scale * std::exp(u[i]) : 0.0);
  for (int j = 0; j < M.n; ++j)
    for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) f[M.row[k] - 1] += M.val[k] * u[j];
  double sum = 0.0;
  for (int i = 0; i < M.n; ++i) {
    const double a = u[i] - o.psi[i], b = f[i];
    const double phi = std::sqrt(a * a + b * b) - a - b;
    sum += phi * phi;
  }
  return std::sqrt(sum);
}

// How a run's options differ from the defaults: crash_limit > 0 replaces
// crash_iteration_limit; minor_limit > 0 sets minor_iteration_limit and
// leaves the cumulative limit alone, 0 raises both far out of reach, -1
// keeps the defaults.
struct Setting {
  int crash_limit = 0;
  int minor_limit = 0;
};

Options *fresh_options(const Setting &s) {
  static Options *opts = nullptr;
  if (opts == nullptr) {
    opts = Options_Create();
    Zarn_AddOptions(opts);
  }
  // A solve changes some option values: every solve starts from the defaults.
  Options_Default(opts);
  if (s.minor_limit < 0) {
    // the defaults as they stand
  } else if (s.minor_limit > 0) {
    Options_SetInt(opts, "minor_iteration_limit", s.minor_limit);
  } else {
    Options_SetInt(opts, "minor_iteration_limit", 100000000);
    Options_SetInt(opts, "cumulative_iteration_limit", 100000000);
  }
  if (s.crash_limit > 0) Options_SetInt(opts, "crash_iteration_limit", s.crash_limit);
  return opts;
}

bool with_peers = false;  // --peers: each block also through KLU and UMFPACK

void solve_mcp(benchmark::State &state, int N, double lambda, const Setting &setting,
               bool above) {
  McpHost host(N, lambda, above);
  const int n = N * N;
  SolveInfo info{};
  int code = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    fresh_options(setting);
    lu_timing::compare(with_peers);
    host.f_calls = host.j_calls = 0;
    MCP *mcp = MCP_Create(n, host.o.M.nnz());
    MCP_SetInterface(mcp, &host.record);
    info = SolveInfo{};
    lu_timing::reset();
    alloc_count::reset();
    const auto t0 = std::chrono::steady_clock::now();
    code = Zarn_Solve(mcp, &info);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() -
              lu_timing::tally().peer_overhead_s;
    state.SetIterationTime(seconds);
    MCP_Destroy(mcp);
  }
  int active = 0;
  for (int i = 0; i < n; ++i) active += host.solution[i] <= host.o.psi[i];
  const lu_timing::Tally &t = lu_timing::tally();
  auto &c = state.counters;
  c["n"] = n;
  c["code"] = code;
  c["major"] = info.major_iterations;
  c["pivots"] = info.minor_iterations;
  c["crash"] = info.crash_iterations;
  c["F_evals"] = info.function_evaluations;
  c["J_evals"] = info.jacobian_evaluations;
  c["restarts"] = info.restarts;
  c["residual"] = info.residual;
  c["fb_residual"] = fischer_residual(host.o, lambda, host.solution);
  c["active%"] = 100.0 * active / n;
  bench::add_solve_counters(c, seconds);
  if (lu_timing::active()) {
    c["LU%"] = 100.0 * (t.factor_s + t.solve_s + t.update_s) / seconds;
    c["LU_nnz"] = static_cast<double>(t.factor_nnz_max);
  }
  if (t.peer_factors > 0 && info.crash_iterations > 0) {
    // Time per crash iteration against one factorisation and solve of the
    // same blocks by the faster of KLU and UMFPACK (their mean per block).
    const double per_it = 1e3 * seconds / info.crash_iterations;
    const double peer = 1e3 * t.peer_s / t.peer_factors;
    c["ms/crash_it"] = per_it;
    c["peer_ms/block"] = peer;
    c["it/peer"] = per_it / peer;
  }
}

void add(int N, bool nonlinear, Setting setting, bool above = false) {
  std::string name = std::string("zarn/") + (nonlinear ? "obstacle_exp/" : "obstacle/") +
                     std::to_string(N * N);
  if (setting.crash_limit > 0) name += "/crash_limit:" + std::to_string(setting.crash_limit);
  if (setting.minor_limit > 0) name += "/minor_limit:" + std::to_string(setting.minor_limit);
  if (setting.minor_limit < 0) name += "/defaults";
  if (above) name += "/start:above";
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
    solve_mcp(s, N, nonlinear ? kLambda : 0.0, setting, above);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

#ifdef ZARN_BENCH_PETSC
// PETSc's semismooth VI solver on the same problem, from the same start, to
// Zarn's default convergence_tolerance (1e-6) as its absolute tolerance.
void solve_petsc(benchmark::State &state, int N, double lambda) {
  const bench::Obstacle o = bench::make_obstacle(N);
  petsc_vi::Result r;
  for (auto _ : state) {
    r = petsc_vi::solve(o, lambda, 1e-6);
    if (!r.ok) {
      state.SkipWithError("PETSc failed to start");
      return;
    }
    state.SetIterationTime(r.seconds);
  }
  int active = 0;
  for (int i = 0; i < o.M.n; ++i) active += r.x[i] <= o.psi[i];
  auto &c = state.counters;
  c["n"] = o.M.n;
  c["reason"] = r.reason;
  c["newton"] = r.iterations;
  c["fb_residual"] = fischer_residual(o, lambda, r.x);
  c["active%"] = 100.0 * active / o.M.n;
}

void add_petsc(int N, bool nonlinear) {
  const std::string name = std::string("petsc/") + (nonlinear ? "obstacle_exp/" : "obstacle/") +
                           std::to_string(N * N);
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
    solve_petsc(s, N, nonlinear ? kLambda : 0.0);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}
#endif

// Grid sides: n = 1,024 / 10,000 / 40,000 / 50,176 / 90,000 / 99,856 /
// 250,000. With the default crash_iteration_limit (50) the crash stops short
// of the solution from about n = 90,000 on and the pivotal method takes over
// a large basis; n = 250,000 runs only with --large.
void register_all(bool large) {
  for (int N : {32, 100, 200, 224})
    for (bool nonlinear : {false, true}) add(N, nonlinear, {});
  for (bool nonlinear : {false, true}) add(300, nonlinear, {400, 0});
  for (bool nonlinear : {false, true}) add(316, nonlinear, {200, 0});
  // N = 300 as a user would run it: the default limits, and a minor limit.
  add(300, false, {0, -1});
  add(300, false, {0, 5000});
  // From u = 0 the crash stops after one step (it changed no more than ten
  // statuses) and the pivotal method makes about n / 2 pivots.
  for (int N : {32, 70, 100})
    for (bool nonlinear : {false, true}) add(N, nonlinear, {}, true);
#ifdef ZARN_BENCH_PETSC
  // The peer, beside the Zarn_Solve runs above (N = 300: theirs beside the
  // crash limit 400 and the default runs).
  for (int N : {100, 200, 300})
    for (bool nonlinear : {false, true}) add_petsc(N, nonlinear);
#endif
  if (!large) return;
  for (bool nonlinear : {false, true}) add(316, nonlinear, {});
  for (bool nonlinear : {false, true}) add(500, nonlinear, {400, 0});
}

}  // namespace

// --log sends the solver's log channel to standard error (for reading what
// a solve did; the figures are taken without it); --large adds the long runs;
// --peers times every factorised block with KLU and UMFPACK too.
int main(int argc, char **argv) {
  bool large = false;
  for (int i = 1; i < argc;) {
    const std::string arg = argv[i];
    if (arg != "--log" && arg != "--large" && arg != "--peers") {
      ++i;
      continue;
    }
    if (arg == "--log") Output_SetLog(stderr);
    if (arg == "--large") large = true;
    if (arg == "--peers") with_peers = true;
    for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
    --argc;
  }
  register_all(large);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
