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
//   duplicate/n/gG  the same optimality system with every row <= of 4
//           entries, the rows in groups of G sharing their columns, with
//           coefficients that differ from row to row; every second row is
//           its predecessor scaled, with a looser right-hand side, and
//           folds. Every duplicate search meets groups of G lines of one
//           pattern: the rows, the dual rows and the multipliers' columns.
//   linear/n/gG  a linear MCP that is no optimality system: n / 2
//           variables x >= 0 in no row own rows of 4 entries on 4 free
//           pattern variables per group of G rows (coefficients differing
//           row by row, every second row a scaled, looser copy); the
//           pattern variables' rows are declared nonlinear; of the rest,
//           half are boxed diagonal singletons and half boxed variables in
//           no row whose rows each depend on one pattern variable (zero
//           columns, and large groups of rows that decide nothing about
//           each other).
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
#include <functional>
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

// A linear MCP F = M x + q with bounds, the rows whose entries the host
// declares nonlinear (the rest are declared linear) and the point 0.
struct Model {
  bench::Csc M;
  std::vector<double> q, l, u;
  std::vector<char> nonlinear_row;
  bool implied = false;  // presolve with preprocess_implied and _recursive
};

struct Triplets {
  std::vector<int> r, c;
  std::vector<double> v;
  void add(int i, int j, double a) { r.push_back(i), c.push_back(j), v.push_back(a); }
};

struct Draw {
  std::mt19937 gen;
  std::uniform_real_distribution<double> unit{0.0, 1.0};
  explicit Draw(std::uint32_t seed) : gen(seed) {}
  double uniform(double a, double b) { return a + (b - a) * unit(gen); }
  int index(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); }
  // a coefficient of either sign, magnitude 0.5 to 2
  double coefficient() {
    const double a = uniform(0.5, 2.0);
    return unit(gen) < 0.5 ? -a : a;
  }
  // k distinct indices below n
  std::vector<int> distinct(int k, int n) {
    std::vector<int> out;
    while (static_cast<int>(out.size()) < k) {
      const int j = index(n);
      if (std::find(out.begin(), out.end(), j) == out.end()) out.push_back(j);
    }
    return out;
  }
};

// The optimality system of rows A y (sense) b over y in [0, 10]: the
// multipliers first, F = (A y - b, c - A' lambda), every entry linear.
// The right-hand sides come from the point ystar inside the bounds.
struct Kkt {
  int m, n;
  Triplets t;
  std::vector<double> q, l, u, ystar;
  Kkt(int n_total, Draw &draw) : m(n_total / 2), n(n_total - n_total / 2) {
    q.assign(m + n, 0.0);
    l.assign(m + n, 0.0);
    u.assign(m + n, 0.0);
    for (int j = 0; j < n; ++j) {
      q[m + j] = draw.uniform(-1.0, 1.0);
      u[m + j] = 10.0;
    }
    ystar.resize(n);
    for (double &y : ystar) y = draw.uniform(1.0, 9.0);
  }
  void row(int i, const std::vector<int> &cols, const std::vector<double> &a, char sense,
           double rhs) {
    for (std::size_t k = 0; k < cols.size(); ++k) {
      t.add(i, m + cols[k], a[k]);
      t.add(m + cols[k], i, -a[k]);
    }
    q[i] = -rhs;
    l[i] = sense == 'G' ? 0.0 : -bench::kInf;
    u[i] = sense == 'L' ? 0.0 : bench::kInf;
  }
  Model model() {
    Model out;
    out.M = bench::Csc::from_triplets(m + n, std::move(t.r), std::move(t.c), std::move(t.v));
    out.q = std::move(q), out.l = std::move(l), out.u = std::move(u);
    out.nonlinear_row.assign(m + n, 0);
    return out;
  }
};

// kkt: 20 % equality singletons, 20 % greater-or-equal singletons, 30 %
// doubletons, 30 % less-or-equal rows of 4 to 6 entries; band > 0 draws
// row i's columns within band of i.
Model kkt_model(int n_total, int band, std::uint32_t seed) {
  Draw draw(seed);
  Kkt k(n_total, draw);
  const int m = k.m, n = k.n;
  const std::vector<double> &ystar = k.ystar;
  for (int i = 0; i < m; ++i) {
    const double pick = draw.unit(draw.gen);
    int entries;
    char sense;
    if (pick < 0.2) entries = 1, sense = '=';
    else if (pick < 0.4) entries = 1, sense = 'G';
    else if (pick < 0.7) entries = 2, sense = "=LG"[static_cast<int>(3 * draw.unit(draw.gen)) % 3];
    else entries = 4 + draw.index(3), sense = 'L';
    std::vector<int> cols;
    const long centre = static_cast<long>(i) * n / m;
    while (static_cast<int>(cols.size()) < entries) {
      int j = draw.index(n);
      if (band > 0) j = static_cast<int>(((centre + j % (2 * band + 1) - band) % n + n) % n);
      if (std::find(cols.begin(), cols.end(), j) == cols.end()) cols.push_back(j);
    }
    std::vector<double> a;
    double activity = 0.0;
    for (int j : cols) {
      a.push_back(entries == 1 ? 1.0 : draw.coefficient());
      activity += a.back() * ystar[j];
    }
    const double slack = sense == 'L' ? 0.5 : sense == 'G' ? -0.5 : 0.0;
    k.row(i, cols, a, sense, activity + slack);
  }
  return k.model();
}

// kkt_activity: rows decided by their activity bounds over y in [0, 10],
// with 30 % of y* at a bound: 25 % forced, 25 % redundant, the rest <=
// with slack 0.5 or =.
Model activity_model(int n_total, std::uint32_t seed) {
  Draw draw(seed);
  Kkt k(n_total, draw);
  const int m = k.m, n = k.n;
  std::vector<double> &ystar = k.ystar;
  std::vector<int> at_bound;
  for (int j = 0; j < n; ++j)
    if (draw.unit(draw.gen) < 0.3) {
      ystar[j] = draw.unit(draw.gen) < 0.5 ? 0.0 : 10.0;
      at_bound.push_back(j);
    }
  const int bound_count = static_cast<int>(at_bound.size());
  for (int i = 0; i < m; ++i) {
    const double pick = draw.unit(draw.gen);
    const int entries = 3 + static_cast<int>(4 * draw.unit(draw.gen)) % 4;
    char sense = 'L', kind = ' ';  // 'F' forced, 'R' redundant
    if (pick < 0.25 && bound_count >= entries) kind = 'F';
    else if (pick < 0.5) kind = 'R';
    else if (pick < 0.75) sense = '=';
    std::vector<int> cols;
    while (static_cast<int>(cols.size()) < entries) {
      const int j = kind == 'F' ? at_bound[draw.index(bound_count)] : draw.index(n);
      if (std::find(cols.begin(), cols.end(), j) == cols.end()) cols.push_back(j);
    }
    std::vector<double> a;
    double activity = 0.0, upper = 0.0;
    for (int j : cols) {
      double c = draw.coefficient();
      // a forced row: y* at the bound that gives the lower activity
      if (kind == 'F') c = ystar[j] == 0.0 ? std::fabs(c) : -std::fabs(c);
      a.push_back(c);
      activity += c * ystar[j];
      upper += c > 0.0 ? 10.0 * c : 0.0;
    }
    double slack = sense == 'L' ? 0.5 : 0.0;
    if (kind == 'F') slack = 0.0;
    if (kind == 'R') slack = upper + 1.0 - activity;
    k.row(i, cols, a, sense, activity + slack);
  }
  Model out = k.model();
  out.implied = true;
  return out;
}

// duplicate: the rows (all <=, 4 entries) come in groups of `group` that
// share their 4 columns; within a group the coefficients differ from row
// to row, but every second row is its predecessor scaled by 0.5 to 2 with
// a looser right-hand side, so half the rows fold. The dual rows of a
// group's columns share their pattern too, as do the multipliers' columns:
// all three duplicate searches meet groups of that size.
Model duplicate_model(int n_total, int group, std::uint32_t seed) {
  Draw draw(seed);
  Kkt k(n_total, draw);
  const int m = k.m, n = k.n;
  const std::vector<double> &ystar = k.ystar;
  std::vector<int> cols;
  std::vector<double> a(4);
  double activity = 0.0;
  for (int i = 0; i < m; ++i) {
    if (i % group == 0) cols = draw.distinct(4, n);
    if ((i % group) % 2 == 1) {
      const double rho = draw.uniform(0.5, 2.0);
      std::vector<double> scaled(a);
      for (double &x : scaled) x *= rho;
      k.row(i, cols, scaled, 'L', rho * (activity + 1.0));
      continue;
    }
    activity = 0.0;
    for (int t = 0; t < 4; ++t) {
      a[t] = draw.coefficient();
      activity += a[t] * ystar[cols[t]];
    }
    k.row(i, cols, a, 'L', activity + 0.5);
  }
  return k.model();
}

// linear: a linear MCP the host declares linear but for one row per
// pattern variable. Half the variables (x >= 0, in no row) own rows of 4
// entries on the free pattern variables of their group of `group` rows,
// coefficients differing from row to row, every second row its
// predecessor scaled with a looser right-hand side (it folds); the pattern
// variables' own rows are nonlinear; of the rest, half are boxed diagonal
// singletons (fixed by their rows), half boxed variables in no row whose
// rows depend on one pattern variable (fixed as zero columns, and many
// rows of one column that can decide nothing about each other).
Model linear_model(int n_total, int group, std::uint32_t seed) {
  Draw draw(seed);
  const int rows = n_total / 2, groups = (rows + group - 1) / group, patterns = 4 * groups;
  const int rest = n_total - rows - patterns, singles = rest / 2;
  const int first_pattern = rows, first_single = rows + patterns,
            first_zero = first_single + singles;
  Triplets t;
  Model out;
  out.q.assign(n_total, 0.0);
  out.l.assign(n_total, 0.0);
  out.u.assign(n_total, bench::kInf);
  out.nonlinear_row.assign(n_total, 0);
  std::vector<double> xstar(patterns);
  for (int p = 0; p < patterns; ++p) {
    xstar[p] = draw.uniform(1.0, 9.0);
    const int c = first_pattern + p;
    t.add(c, c, 1.0);
    out.q[c] = -xstar[p];
    out.l[c] = -bench::kInf;
    out.nonlinear_row[c] = 1;
  }
  std::vector<double> a(4);
  double rhs = 0.0;
  for (int i = 0; i < rows; ++i) {
    const int g = i / group;
    if ((i % group) % 2 == 1) {  // F = rho (a x - rhs) + rho / 2 >= 0: looser
      const double rho = draw.uniform(0.5, 2.0);
      for (int k = 0; k < 4; ++k) t.add(i, first_pattern + 4 * g + k, rho * a[k]);
      out.q[i] = -rho * rhs + 0.5 * rho;
      continue;
    }
    rhs = -1.0;  // F = a x - rhs is 1 at the pattern's point
    for (int k = 0; k < 4; ++k) {
      a[k] = draw.coefficient();
      rhs += a[k] * xstar[4 * g + k];
      t.add(i, first_pattern + 4 * g + k, a[k]);
    }
    out.q[i] = -rhs;
  }
  for (int j = first_single; j < first_zero; ++j) {
    const double d = draw.uniform(0.5, 2.0);
    t.add(j, j, d);
    out.q[j] = -d * draw.uniform(1.0, 9.0);
    out.u[j] = 10.0;
  }
  for (int z = first_zero; z < n_total; ++z) {
    const int p = draw.index(patterns);
    t.add(z, first_pattern + p, 1.0);
    out.q[z] = 1.0 - xstar[p];
    out.u[z] = 5.0;
  }
  out.M = bench::Csc::from_triplets(n_total, std::move(t.r), std::move(t.c), std::move(t.v));
  return out;
}

struct Host {
  Model m;
  std::vector<int> types;
  int f_calls = 0;
  MCP_Interface record{};
  MCP_PresolveInterface presolve{};

  explicit Host(Model model) : m(std::move(model)) {
    types.resize(m.M.nnz());
    for (int k = 0; k < m.M.nnz(); ++k) types[k] = m.nonlinear_row[m.M.row[k] - 1] ? 1 : 0;
    record.interface_data = this;
    record.problem_size = [](void *p, int *n, int *nnz) {
      const Host &h = *static_cast<Host *>(p);
      *n = h.m.M.n;
      *nnz = h.m.M.nnz();
    };
    record.bounds = [](void *p, int n, double *x, double *lo, double *up) {
      const Host &h = *static_cast<Host *>(p);
      for (int i = 0; i < n; ++i) {
        x[i] = 0.0;
        lo[i] = h.m.l[i];
        up[i] = h.m.u[i];
      }
    };
    record.function_evaluation = [](void *p, int n, double *x, double *f) {
      Host &h = *static_cast<Host *>(p);
      ++h.f_calls;
      h.F(n, x, f);
      return 0;
    };
    record.jacobian_evaluation = [](void *p, int n, double *x, int wantf, double *f, int *nnz,
                                    int *col_start, int *col_len, int *row, double *value) {
      Host &h = *static_cast<Host *>(p);
      const bench::Csc &M = h.m.M;
      if (wantf) h.F(n, x, f);
      for (int j = 0; j < n; ++j) {
        col_start[j] = M.start[j];
        col_len[j] = M.len[j];
      }
      for (int k = 0; k < M.nnz(); ++k) {
        row[k] = M.row[k];
        value[k] = M.val[k];
      }
      *nnz = M.nnz();
      return 0;
    };
    presolve.presolve_data = this;
    presolve.jacobian_types = [](void *p, int nnz, int *types) {
      const Host &h = *static_cast<Host *>(p);
      for (int k = 0; k < nnz; ++k) types[k] = h.types[k];
    };
  }

  void F(int n, const double *x, double *f) const {
    const bench::Csc &M = m.M;
    for (int i = 0; i < n; ++i) f[i] = m.q[i];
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

void presolve_run(benchmark::State &state, Host &host) {
  const int n = host.m.M.n;
  const int nnz = host.m.M.nnz();
  // the fastest of the runs, for each of the three
  double presolve_s = 1e300, jacobian_s = 1e300, postsolve_s = 1e300, sweep_s = 1e300;
  double sink = 0.0;
  int passes = 0, records = 0, fixed = 0;
  long allocs = 0;
  for (auto _ : state) {
    Options *opts = options();
    MCP *mcp = MCP_Create(n, nnz);
    MCP_SetInterface(mcp, &host.record);
    MCP_SetPresolveInterface(mcp, &host.presolve);
    MCP_Jacobian_Structure_Constant(mcp, 1);
    Options_SetBoolean(opts, "preprocess", 0);
    MCP_Start(mcp);  // the model view at the start point, no presolve

    auto t0 = Clock::now();
    zarn::mcp_evaluate_model(zarn::mcp_site("Start"), mcp);
    jacobian_s = std::min(jacobian_s, since(t0));

    Options_SetBoolean(opts, "preprocess", 1);
    Options_SetBoolean(opts, "preprocess_implied", host.m.implied);
    Options_SetBoolean(opts, "preprocess_recursive", host.m.implied);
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
  c["nnz"] = nnz;
  c["jac_ms"] = 1e3 * jacobian_s;
  c["presolve_ms"] = 1e3 * presolve_s;
  c["postsolve_ms"] = 1e3 * postsolve_s;
  c["sweep_ms"] = 1e3 * sweep_s;
  c["presolve/jac"] = presolve_s / jacobian_s;
  c["presolve/sweep"] = presolve_s / sweep_s;
  benchmark::DoNotOptimize(sink);
  c["ns/nnz"] = 1e9 * presolve_s / nnz;
  c["F_evals"] = passes;
  c["records"] = records;
  c["fixed%"] = 100.0 * fixed / n;
  c["allocs"] = static_cast<double>(allocs);
}

}  // namespace

int main(int argc, char **argv) {
  auto add = [](const std::string &name, int n, std::function<Model()> build) {
    benchmark::RegisterBenchmark(("presolve/" + name).c_str(),
                                 [build](benchmark::State &s) {
                                   Host host(build());
                                   presolve_run(s, host);
                                 })
        ->Iterations(n >= 2000000 ? 3 : 5)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  };
  for (int band : {0, 50})
    for (int n : {20000, 200000, 2000000})
      add(std::string(band ? "kkt_banded/" : "kkt/") + std::to_string(n), n,
          [n, band] { return kkt_model(n, band, 12345u); });
  for (int n : {20000, 200000, 2000000})
    add("kkt_activity/" + std::to_string(n), n, [n] { return activity_model(n, 12345u); });
  // nnz growing at one group size, then one size with growing groups
  const std::pair<int, int> grid[] = {{20000, 1000},  {200000, 1000}, {2000000, 1000},
                                      {200000, 10},   {200000, 100},  {200000, 10000},
                                      {200000, 100000}};
  for (const char *family : {"duplicate", "linear"})
    for (const auto &[n, group] : grid) {
      const bool dup = family[0] == 'd';
      add(std::string(family) + "/" + std::to_string(n) + "/g" + std::to_string(group), n,
          [n, group = group, dup] {
            return dup ? duplicate_model(n, group, 12345u) : linear_model(n, group, 12345u);
          });
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
