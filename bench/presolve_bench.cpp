// presolve_bench: the presolve of a large sparse MCP against one evaluation
// of its Jacobian.
//
//   kkt/n   the optimality system of a random sparse linear program with
//           m = n / 2 rows over n / 2 variables in [0, 10]: 20 % equality
//           singletons (y_j = y*_j), 20 % greater-or-equal singletons,
//           30 % doubletons (=, <= or >=, coefficients of either sign,
//           magnitude 0.5 to 2), 30 % less-or-equal rows of 4 to 6 entries;
//           columns drawn at random, so many variables occur in one row
//           only (column singletons). The right-hand sides come from a
//           point y* inside the bounds (slack 0.5 on the inequalities), so
//           the problem is feasible. Multipliers first, then the variables:
//           F = (A y - b, c - A' lambda), every entry declared linear.
//   kkt_banded/n  the same with row i's columns drawn within 50 of
//           i (n / 2 variables over m rows): the same reductions with the
//           locality of a structured model.
//   kkt_activity/n  rows of 3 to 6 entries, which the row reductions leave
//           alone, decided by their activity bounds: y* has 30 % of its
//           variables at a bound; 25 % of the rows are forced (columns
//           among those variables, signs such that y* gives the row's
//           lower activity, <=), 25 % redundant (<= the upper activity
//           plus 1), the rest <= with slack 0.5 or =. Solved with
//           preprocess_implied and preprocess_recursive on, so that the
//           implied levels run over the rows the forcing leaves.
//
// Timed per run (manual time = the presolve stage; the counters give the
// fastest of the runs): the start stage of the
// presolve on a started model view (preparation, row index, counts and the
// passes with their F evaluations), one Jacobian evaluation as the start
// makes it (the host's callback and the check of its layout), and the
// postsolve of all the records. Counters: n, nnz of the MCP's Jacobian,
// the three times, presolve time over Jacobian time, nanoseconds per
// Jacobian entry, the passes (F evaluations), the records pushed, the share
// of variables fixed and the library's allocations during the presolve.
// For scale, sweep_ms is one gather of J' x row by row through the
// presolve's row index: the random access every row-wise step pays, which
// grows faster than nnz once the vectors leave the caches.
//
// Run: presolve_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/alloc_count.hpp"
#include "bench/bench_problems.hpp"
#include "presolve/mcp_presolve.hpp"
#include "problems/mcp_impl.hpp"
#include "runtime/options.hpp"
#include "zarn.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct KktHost {
  bench::Csc M;
  std::vector<double> q, l, u;
  int f_calls = 0;
  MCP_Interface record{};
  MCP_PresolveInterface presolve{};

  // band > 0 draws row i's columns within band of i (scaled to the
  // variables); 0 draws them anywhere; band < 0 gives the activity mix
  KktHost(int n_total, int band, std::uint32_t seed) {
    const int m = n_total / 2, n = n_total - m;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), inside(1.0, 9.0), cost(-1.0, 1.0);
    std::uniform_int_distribution<int> column(0, n - 1), width(4, 6);
    std::vector<double> ystar(n);
    for (double &y : ystar) y = inside(gen);
    std::vector<int> at_bound;  // the activity mix: variables at 0 or 10 in y*
    if (band < 0)
      for (int j = 0; j < n; ++j)
        if (unit(gen) < 0.3) ystar[j] = unit(gen) < 0.5 ? 0.0 : 10.0, at_bound.push_back(j);
    std::uniform_int_distribution<int> bound_column(0, std::max(0, static_cast<int>(at_bound.size()) - 1));
    std::vector<int> r, c;
    std::vector<double> v;
    q.assign(m + n, 0.0);
    l.assign(m + n, 0.0);
    u.assign(m + n, 0.0);
    auto coefficient = [&]() {
      const double a = 0.5 + 1.5 * unit(gen);
      return unit(gen) < 0.5 ? -a : a;
    };
    for (int i = 0; i < m; ++i) {
      const double pick = unit(gen);
      int entries;
      char sense;
      // the activity mix: 'F' forced, 'R' redundant, both <= rows
      char kind = ' ';
      if (band < 0) {
        entries = 3 + static_cast<int>(4 * unit(gen)) % 4;
        sense = 'L';
        if (pick < 0.25 && static_cast<int>(at_bound.size()) >= entries) kind = 'F';
        else if (pick < 0.5) kind = 'R';
        else if (pick < 0.75) sense = '=';
      } else if (pick < 0.2) {
        entries = 1, sense = '=';
      } else if (pick < 0.4) {
        entries = 1, sense = 'G';
      } else if (pick < 0.7) {
        entries = 2, sense = "=LG"[static_cast<int>(3 * unit(gen)) % 3];
      } else {
        entries = width(gen), sense = 'L';
      }
      std::vector<int> cols;
      const long centre = static_cast<long>(i) * n / m;
      while (static_cast<int>(cols.size()) < entries) {
        int j = kind == 'F' ? at_bound[bound_column(gen)] : column(gen);
        if (band > 0) j = static_cast<int>(((centre + j % (2 * band + 1) - band) % n + n) % n);
        bool seen = false;
        for (int k : cols) seen |= k == j;
        if (!seen) cols.push_back(j);
      }
      double activity = 0.0, upper = 0.0;
      for (int j : cols) {
        double a = entries == 1 ? 1.0 : coefficient();
        // a forced row: y* at the bound that gives the lower activity
        if (kind == 'F') a = ystar[j] == 0.0 ? std::fabs(a) : -std::fabs(a);
        activity += a * ystar[j];
        upper += a > 0.0 ? 10.0 * a : 0.0;
        // row i of A in the multiplier rows, minus its transpose in the variables' rows
        r.push_back(i), c.push_back(m + j), v.push_back(a);
        r.push_back(m + j), c.push_back(i), v.push_back(-a);
      }
      double slack = sense == 'L' ? 0.5 : sense == 'G' ? -0.5 : 0.0;
      if (kind == 'F') slack = 0.0;
      if (kind == 'R') slack = upper + 1.0 - activity;
      q[i] = -(activity + slack);  // F_i = A_i y - b_i
      l[i] = sense == 'G' ? 0.0 : -bench::kInf;
      u[i] = sense == 'L' ? 0.0 : bench::kInf;
    }
    for (int j = 0; j < n; ++j) {
      q[m + j] = cost(gen);
      l[m + j] = 0.0;
      u[m + j] = 10.0;
    }
    M = bench::Csc::from_triplets(m + n, std::move(r), std::move(c), std::move(v));

    record.interface_data = this;
    record.problem_size = [](void *p, int *n, int *nnz) {
      const KktHost &h = *static_cast<KktHost *>(p);
      *n = h.M.n;
      *nnz = h.M.nnz();
    };
    record.bounds = [](void *p, int n, double *x, double *lo, double *up) {
      const KktHost &h = *static_cast<KktHost *>(p);
      for (int i = 0; i < n; ++i) {
        x[i] = 0.0;
        lo[i] = h.l[i];
        up[i] = h.u[i];
      }
    };
    record.function_evaluation = [](void *p, int n, double *x, double *f) {
      KktHost &h = *static_cast<KktHost *>(p);
      ++h.f_calls;
      h.F(n, x, f);
      return 0;
    };
    record.jacobian_evaluation = [](void *p, int n, double *x, int wantf, double *f, int *nnz,
                                    int *col_start, int *col_len, int *row, double *value) {
      KktHost &h = *static_cast<KktHost *>(p);
      if (wantf) h.F(n, x, f);
      for (int j = 0; j < n; ++j) {
        col_start[j] = h.M.start[j];
        col_len[j] = h.M.len[j];
      }
      for (int k = 0; k < h.M.nnz(); ++k) {
        row[k] = h.M.row[k];
        value[k] = h.M.val[k];
      }
      *nnz = h.M.nnz();
      return 0;
    };
    presolve.presolve_data = this;
    presolve.jacobian_types = [](void *, int nnz, int *types) {
      for (int k = 0; k < nnz; ++k) types[k] = 0;
    };
  }

  void F(int n, const double *x, double *f) const {
    for (int i = 0; i < n; ++i) f[i] = q[i];
    for (int j = 0; j < n; ++j)
      for (int k = M.start[j] - 1, e = k + M.len[j]; k < e; ++k) f[M.row[k] - 1] += M.val[k] * x[j];
  }
};

Options *options() {
  static Options *opts = nullptr;
  if (opts == nullptr) {
    opts = Options_Create();
    Zarn_AddOptions(opts);
  }
  Options_Default(opts);
  return opts;
}

void presolve_kkt(benchmark::State &state, int n, int band) {
  KktHost host(n, band, 12345u);
  // the fastest of the runs, for each of the three
  double presolve_s = 1e300, jacobian_s = 1e300, postsolve_s = 1e300, sweep_s = 1e300;
  double sink = 0.0;
  int passes = 0, records = 0, fixed = 0;
  long allocs = 0;
  for (auto _ : state) {
    Options *opts = options();
    MCP *mcp = MCP_Create(n, host.M.nnz());
    MCP_SetInterface(mcp, &host.record);
    MCP_SetPresolveInterface(mcp, &host.presolve);
    MCP_Jacobian_Structure_Constant(mcp, 1);
    Options_SetBoolean(opts, "preprocess", 0);
    MCP_Start(mcp);  // the model view at the start point, no presolve

    auto t0 = Clock::now();
    zarn::mcp_evaluate_model(zarn::mcp_site("Start"), mcp);
    jacobian_s = std::min(jacobian_s, since(t0));

    Options_SetBoolean(opts, "preprocess", 1);
    Options_SetBoolean(opts, "preprocess_implied", band < 0);
    Options_SetBoolean(opts, "preprocess_recursive", band < 0);
    host.f_calls = 0;
    alloc_count::reset();
    t0 = Clock::now();
    const int code = zarn::mcp_presolve_start(mcp);
    const double presolve = since(t0);
    presolve_s = std::min(presolve_s, presolve);
    allocs = alloc_count::counts().blocks;
    state.SetIterationTime(presolve);
    if (code != 12) state.SkipWithError("the presolve did not end normally");
    passes = host.f_calls;
    records = Presolve_Stack_GetElements_(mcp->stack);
    fixed = 0;
    for (int i = 0; i < n; ++i) fixed += mcp->mod_l->array[i] == mcp->mod_u->array[i];

    // one sweep of the Jacobian's rows through the presolve's row index, the
    // access pattern of every row-wise step: J' x gathered row by row
    {
      const int *start = mcp->row_start->array, *len = mcp->row_len->array;
      const int *colpos = mcp->row_to_colpos->array, *col = mcp->elem_col->array;
      const double *val = mcp->mod_eval->j->data->array, *x = mcp->mod_x->array;
      t0 = Clock::now();
      for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int p = start[i] - 1, e = p + len[i]; p < e; ++p) {
          const int k = colpos[p] - 1;
          s += val[k] * x[col[k] - 1];
        }
        sink += s;
      }
      sweep_s = std::min(sweep_s, since(t0));
    }

    t0 = Clock::now();
    zarn::mcp_presolve_finish(mcp);
    postsolve_s = std::min(postsolve_s, since(t0));
    MCP_Destroy(mcp);
  }
  auto &c = state.counters;
  c["n"] = n;
  c["nnz"] = host.M.nnz();
  c["jac_ms"] = 1e3 * jacobian_s;
  c["presolve_ms"] = 1e3 * presolve_s;
  c["postsolve_ms"] = 1e3 * postsolve_s;
  c["sweep_ms"] = 1e3 * sweep_s;
  c["presolve/jac"] = presolve_s / jacobian_s;
  c["presolve/sweep"] = presolve_s / sweep_s;
  benchmark::DoNotOptimize(sink);
  c["ns/nnz"] = 1e9 * presolve_s / host.M.nnz();
  c["F_evals"] = passes;
  c["records"] = records;
  c["fixed%"] = 100.0 * fixed / n;
  c["allocs"] = static_cast<double>(allocs);
}

}  // namespace

int main(int argc, char **argv) {
  for (int band : {0, 50, -1})
    for (int n : {20000, 200000, 2000000}) {
      const char *family = band > 0 ? "kkt_banded/" : band < 0 ? "kkt_activity/" : "kkt/";
      const std::string name = std::string("presolve/") + family + std::to_string(n);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [n, band](benchmark::State &s) { presolve_kkt(s, n, band); })
          ->Iterations(n >= 2000000 ? 3 : 5)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
