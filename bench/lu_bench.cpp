// lu_bench: factor, solve and column-replacement times of the LU layer on
// three families of sparse matrices, beside KLU and UMFPACK when they are
// available. Times are taken around the measured call only (manual time).
//
//   laplace  5-point Laplacian on a k x k grid (n = k^2)
//   banded   unsymmetric, nonzero diagonal, 4 random entries per column
//            within a band of 40
//   lcp      a pivotal method's basis: every other column a unit (slack)
//            column, the rest unsymmetric 5-point Jacobian columns
//
// Factor: a first factorisation (ordering included; KLU and UMFPACK with
// their analysis); Refactor: the same pattern again (KLU's klu_refactor
// keeps its pivots; ours reuses its order and pivots afresh).
//
// Run: lu_bench --benchmark_min_time=0.2  (sizes 1,000 / 10,000 / 100,000)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/csc_copy.hpp"
#include "linalg/lu/lu.hpp"

#ifdef ZARN_BENCH_SUITESPARSE
#include <klu.h>
#include <umfpack.h>
#endif

namespace {

// The enumerators serve as the first benchmark argument (state.range(0)), as part of the cache key
// in problem() and as the index into kKindName, so their order must match the names below.
enum Kind { kLaplace, kBanded, kLcp };
const char *const kKindName[] = {"laplace", "banded", "lcp"};

struct Problem {
  int n = 0;
  std::vector<int> row, col;  // triplets, 1-based
  std::vector<double> val;
  std::vector<int> ap, ai;  // compressed columns, 0-based
  std::vector<double> ax;
  // A second value for each stored entry, for replacement columns with the
  // same pattern.
  std::vector<double> alt;

  void add(int i, int j, double x) {
    row.push_back(i + 1);
    col.push_back(j + 1);
    val.push_back(x);
  }
  void compress() {
    bench::CscCopy c = bench::csc_copy(n, static_cast<int>(val.size()), val.data(), row.data(),
                                       col.data());
    ap = std::move(c.ap);
    ai = std::move(c.ai);
    ax = std::move(c.ax);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.5, 1.5);
    for (double x : ax) alt.push_back(x * u(gen));
  }
};

// Builds the matrix from a seed that depends on the size alone, so repeated runs measure the same
// problem.
Problem make(Kind kind, int size) {
  Problem p;
  std::mt19937 gen(1234 + size);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  if (kind == kLaplace || kind == kLcp) {
    // The grid kinds round to the nearest square, so n can differ from the requested size: 1,000
    // gives k = 32 and n = 1,024, and 100,000 gives k = 316 and n = 99,856.
    const int k = static_cast<int>(std::lround(std::sqrt(static_cast<double>(size))));
    p.n = k * k;
    for (int gi = 0; gi < k; ++gi)
      for (int gj = 0; gj < k; ++gj) {
        const int c = gi * k + gj;
        if (kind == kLcp && c % 2 == 0) {
          p.add(c, c, 1.0);
          continue;
        }
        const bool lap = kind == kLaplace;
        // For the Laplacian the random generator is never called. For kLcp the diagonal lies
        // between 3 and 5 and each neighbour between -1.5 and -0.5, drawn separately, which makes
        // the matrix unsymmetric.
        p.add(c, c, lap ? 4.0 : 4.0 + u(gen));
        // Neighbours outside the grid are left out, so for k > 1 a corner column has three entries
        // rather than five.
        if (gi > 0) p.add(c - k, c, lap ? -1.0 : -1.0 + 0.5 * u(gen));
        if (gi < k - 1) p.add(c + k, c, lap ? -1.0 : -1.0 + 0.5 * u(gen));
        if (gj > 0) p.add(c - 1, c, lap ? -1.0 : -1.0 + 0.5 * u(gen));
        if (gj < k - 1) p.add(c + 1, c, lap ? -1.0 : -1.0 + 0.5 * u(gen));
      }
  } else {
    p.n = size;
    std::uniform_int_distribution<int> off(-40, 40);
    for (int j = 0; j < size; ++j) {
      // The diagonal lies between 1 and 3 while four off-diagonal entries can sum to nearly 4 in
      // size, so diagonal dominance is not guaranteed.
      p.add(j, j, 2.0 + u(gen));
      for (int e = 0; e < 4; ++e) {
        const int i = j + off(gen);
        // Rows outside the matrix and hits on the diagonal are dropped without a redraw, so a
        // column may have fewer than four off-diagonal triplets. Two draws may also name the same
        // row.
        if (i >= 0 && i < size && i != j) p.add(i, j, u(gen));
      }
    }
  }
  p.compress();
  return p;
}

// Builds each matrix on first request and keeps it until the program ends, so the benchmarks of
// one kind and size share it. The returned reference stays valid as the map grows.
const Problem &problem(Kind kind, int size) {
  static std::map<std::pair<int, int>, std::unique_ptr<Problem>> cache;
  auto &slot = cache[{kind, size}];
  if (!slot) slot = std::make_unique<Problem>(make(kind, size));
  return *slot;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The layer's arrays at the basis's capacities and settings.
struct Factors {
  // n must stay declared before the vectors: members are initialised in declaration order, and the
  // constructor sizes the vectors from it.
  int n, lena;
  std::vector<int> luparm = std::vector<int>(30, 0);
  std::vector<double> parmlu = std::vector<double>(30, 0.0);
  std::vector<double> a, w, v, x;
  std::vector<int> indc, indr, ip, iq, lenc, lenr, locc, locr, iploc, iqloc, ipinv, iqinv;
  int inform = 0;

  // Leaves the object factorised, so solve() can follow directly. The loop ends on any result
  // other than 7, and inform keeps that result.
  explicit Factors(const Problem &p)
      : n(p.n), w(n), v(n), x(n), ip(n), iq(n), lenc(n), lenr(n), locc(n), locr(n), iploc(n),
        iqloc(n), ipinv(n), iqinv(n) {
    luparm[2] = 5;
    parmlu[0] = 10.0;
    parmlu[1] = 10.0;
    // Powers of the double-precision machine epsilon: about 8e-15 here and 3.7e-11 on the next
    // line.
    parmlu[2] = std::pow(2.220446049250313e-16, 0.9);
    parmlu[3] = parmlu[4] = std::pow(2.220446049250313e-16, 2.0 / 3.0);
    parmlu[6] = 0.3;
    parmlu[7] = 0.5;
    // The basis's storage rule, then its retries.
    lena = std::max(static_cast<int>(2.5 * p.val.size()), 5 * n);
    resize();
    while (factor(p) == 7) {
      // Grows from the larger of the current length and luparm[12] as the failed call left it, so
      // each retry gets more room even if that entry is small. With 12,480 and 16,000 the next
      // length is 28,000.
      lena = static_cast<int>(1.75 * std::max(luparm[12], lena));
      resize();
    }
  }
  // Clears the three arrays that share the length lena, so any factors in them are lost and
  // factor() must run next.
  void resize() {
    a.assign(lena, 0.0);
    indc.assign(lena, 0);
    indr.assign(lena, 0);
  }
  // The triplets are copied in afresh each time because lu1fac replaces them with the factors in
  // the same arrays. This also discards the updates made by replace().
  int factor(const Problem &p) {
    const int ne = static_cast<int>(p.val.size());
    std::copy(p.val.begin(), p.val.end(), a.begin());
    std::copy(p.row.begin(), p.row.end(), indc.begin());
    std::copy(p.col.begin(), p.col.end(), indr.begin());
    zarn::lu1fac(&n, &n, &ne, &lena, luparm.data(), parmlu.data(), a.data(), indc.data(),
                 indr.data(), ip.data(), iq.data(), lenc.data(), lenr.data(), locc.data(),
                 locr.data(), iploc.data(), iqloc.data(), ipinv.data(), iqinv.data(), w.data(),
                 &inform);
    return inform;
  }
  // Leaves the solution in x. b is copied because the routine works in v, and what it leaves in v
  // is the input of replace().
  void solve(const std::vector<double> &b) {
    const int mode = 5;
    std::copy(b.begin(), b.end(), v.begin());
    zarn::lu6sol(&mode, &n, &n, v.data(), x.data(), &lena, luparm.data(), parmlu.data(),
                 a.data(), indc.data(), indr.data(), ip.data(), iq.data(), lenc.data(),
                 lenr.data(), locc.data(), locr.data(), &inform);
  }
  // Replaces column jrep, counted from 1. Call solve() with the new column just before, with no
  // other solve between, since v is read from there. diag and vnorm are required outputs that are
  // not used.
  int replace(int jrep) {
    const int mode1 = 1, mode2 = 2;
    double diag, vnorm;
    zarn::lu8rpc(&mode1, &mode2, &n, &n, &jrep, v.data(), w.data(), &lena, luparm.data(),
                 parmlu.data(), a.data(), indc.data(), indr.data(), ip.data(), iq.data(),
                 lenc.data(), lenr.data(), locc.data(), locr.data(), &inform, &diag, &vnorm);
    return inform;
  }
  int fill() const { return luparm[22] + luparm[23]; }
};

// Returns the row sums of the matrix, so the exact solution is all ones. On the Laplacian an
// interior row gives 0 and a corner row 2.
std::vector<double> ones_rhs(const Problem &p) {
  std::vector<double> b(p.n, 0.0);
  for (size_t k = 0; k < p.val.size(); ++k) b[p.row[k] - 1] += p.val[k];
  return b;
}

// Shows the true n, which the benchmark name, built from the requested size, does not.
void label(benchmark::State &state, Kind kind, const Problem &p) {
  state.SetLabel(std::string(kKindName[kind]) + " n=" + std::to_string(p.n));
}

// A first factorisation (the order computed from the pattern) or, with
// `again`, a refactorisation of the same pattern (the last one's pivots as
// the order).
void lu_factor(benchmark::State &state, bool again) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  Factors f(p);
  for (auto _ : state) {
    if (!again) f.luparm[29] = 0;  // forget the order
    const int ne = static_cast<int>(p.val.size());
    std::copy(p.val.begin(), p.val.end(), f.a.begin());
    std::copy(p.row.begin(), p.row.end(), f.indc.begin());
    std::copy(p.col.begin(), p.col.end(), f.indr.begin());
    const auto t0 = std::chrono::steady_clock::now();
    zarn::lu1fac(&f.n, &f.n, &ne, &f.lena, f.luparm.data(), f.parmlu.data(), f.a.data(),
                 f.indc.data(), f.indr.data(), f.ip.data(), f.iq.data(), f.lenc.data(),
                 f.lenr.data(), f.locc.data(), f.locr.data(), f.iploc.data(), f.iqloc.data(),
                 f.ipinv.data(), f.iqinv.data(), f.w.data(), &f.inform);
    state.SetIterationTime(seconds_since(t0));
  }
  if (f.inform != 0) state.SkipWithError("factorisation failed");
  state.counters["fill"] = f.fill();
  state.counters["nnz"] = static_cast<double>(p.val.size());
  label(state, kind, p);
}

void BM_LuFactor(benchmark::State &state) { lu_factor(state, false); }
void BM_LuRefactor(benchmark::State &state) { lu_factor(state, true); }

void BM_LuSolve(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  // Factorised once, before the loop; the solves leave the factors as they are.
  Factors f(p);
  const std::vector<double> b = ones_rhs(p);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.solve(b);
    state.SetIterationTime(seconds_since(t0));
  }
  label(state, kind, p);
}

// One update: the new column's mode-5 solve is the caller's (it is needed
// for the pivot step anyway) and is not counted. Columns alternate between
// their own values and another set on the same pattern; every 50 updates
// the factors are rebuilt, as the basis does.
void BM_LuReplace(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  Factors f(p);
  std::mt19937 gen(99);
  std::uniform_int_distribution<int> pick(0, p.n - 1);
  // swapped[j] is true while the factors hold the alt values in column j.
  std::vector<bool> swapped(p.n, false);
  std::vector<double> column(p.n, 0.0);
  int since = 0, failures = 0;
  for (auto _ : state) {
    const int j = pick(gen);
    std::fill(column.begin(), column.end(), 0.0);
    // Takes the set that is not in the factors now: the first pick of a column brings in alt, the
    // next one brings back ax.
    const std::vector<double> &src = swapped[j] ? p.ax : p.alt;
    for (int k = p.ap[j]; k < p.ap[j + 1]; ++k) column[p.ai[k]] = src[k];
    f.solve(column);
    const auto t0 = std::chrono::steady_clock::now();
    const int inform = f.replace(j + 1);
    state.SetIterationTime(seconds_since(t0));
    swapped[j] = !swapped[j];
    if (inform != 0) ++failures;
    // A rejected update forces a rebuild at once, because the factors can no longer be relied on
    // to match swapped. The rebuild and the solve above stay outside the measured time.
    if (++since == 50 || inform != 0) {
      // Back to the original matrix, freshly factorised.
      f.factor(p);
      std::fill(swapped.begin(), swapped.end(), false);
      since = 0;
    }
  }
  state.counters["rejected"] = failures;
  label(state, kind, p);
}

#ifdef ZARN_BENCH_SUITESPARSE
void BM_KluFactor(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  klu_common common;
  klu_defaults(&common);
  double fill = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Analysis and numeric factorisation are timed together, since lu1fac is likewise handed the
    // bare matrix with no ordering prepared. The casts are there because KLU takes non-const
    // pointers.
    klu_symbolic *sym = klu_analyze(p.n, const_cast<int *>(p.ap.data()),
                                    const_cast<int *>(p.ai.data()), &common);
    klu_numeric *num = klu_factor(const_cast<int *>(p.ap.data()), const_cast<int *>(p.ai.data()),
                                  const_cast<double *>(p.ax.data()), sym, &common);
    state.SetIterationTime(seconds_since(t0));
    if (num == nullptr) {
      state.SkipWithError("klu_factor failed");
      break;
    }
    // L without its unit diagonal, U with its diagonal, and the entries off
    // the diagonal blocks.
    fill = static_cast<double>(num->lnz) + num->unz + num->nzoff - p.n;
    klu_free_numeric(&num, &common);
    klu_free_symbolic(&sym, &common);
  }
  state.counters["fill"] = fill;
  label(state, kind, p);
}

// KLU's analysis and factors of a problem, freed with it.
struct KluFactors {
  klu_common common;
  klu_symbolic *sym = nullptr;
  klu_numeric *num = nullptr;
  explicit KluFactors(const Problem &p) {
    klu_defaults(&common);
    sym = klu_analyze(p.n, const_cast<int *>(p.ap.data()), const_cast<int *>(p.ai.data()),
                      &common);
    num = klu_factor(const_cast<int *>(p.ap.data()), const_cast<int *>(p.ai.data()),
                     const_cast<double *>(p.ax.data()), sym, &common);
  }
  ~KluFactors() {
    klu_free_numeric(&num, &common);
    klu_free_symbolic(&sym, &common);
  }
};

// klu_refactor: the same pattern with the symbolic analysis and the pivot
// order of a first factorisation, new values, no pivoting.
void BM_KluRefactor(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  KluFactors k(p);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    klu_refactor(const_cast<int *>(p.ap.data()), const_cast<int *>(p.ai.data()),
                 const_cast<double *>(p.ax.data()), k.sym, k.num, &k.common);
    state.SetIterationTime(seconds_since(t0));
  }
  label(state, kind, p);
}

void BM_KluSolve(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  KluFactors k(p);
  const std::vector<double> b = ones_rhs(p);
  std::vector<double> x;
  for (auto _ : state) {
    x = b;
    const auto t0 = std::chrono::steady_clock::now();
    klu_solve(k.sym, k.num, p.n, 1, x.data(), &k.common);
    state.SetIterationTime(seconds_since(t0));
  }
  label(state, kind, p);
}

void BM_UmfpackFactor(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  umfpack_di_defaults(control);
  double fill = 0;
  for (auto _ : state) {
    void *sym = nullptr, *num = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    // As for KLU, the symbolic step counts towards the time; freeing both objects does not.
    umfpack_di_symbolic(p.n, p.n, p.ap.data(), p.ai.data(), p.ax.data(), &sym, control, info);
    umfpack_di_numeric(p.ap.data(), p.ai.data(), p.ax.data(), sym, &num, control, info);
    state.SetIterationTime(seconds_since(t0));
    int lnz, unz, nr, nc, nzud;
    umfpack_di_get_lunz(&lnz, &unz, &nr, &nc, &nzud, num);
    fill = static_cast<double>(lnz) + unz - p.n;  // L's unit diagonal left out
    umfpack_di_free_numeric(&num);
    umfpack_di_free_symbolic(&sym);
  }
  state.counters["fill"] = fill;
  label(state, kind, p);
}

void BM_UmfpackSolve(benchmark::State &state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Problem &p = problem(kind, static_cast<int>(state.range(1)));
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  umfpack_di_defaults(control);
  control[UMFPACK_IRSTEP] = 0;  // one plain solve, as the others do
  void *sym = nullptr, *num = nullptr;
  umfpack_di_symbolic(p.n, p.n, p.ap.data(), p.ai.data(), p.ax.data(), &sym, control, info);
  umfpack_di_numeric(p.ap.data(), p.ai.data(), p.ax.data(), sym, &num, control, info);
  const std::vector<double> b = ones_rhs(p);
  std::vector<double> x(p.n);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The right-hand side and the solution are separate arrays here, so b needs no restoring
    // between passes.
    umfpack_di_solve(UMFPACK_A, p.ap.data(), p.ai.data(), p.ax.data(), x.data(), b.data(), num,
                     control, info);
    state.SetIterationTime(seconds_since(t0));
  }
  umfpack_di_free_numeric(&num);
  umfpack_di_free_symbolic(&sym);
  label(state, kind, p);
}
#endif

// Registers nine runs, with the kind as range(0) and the requested size as range(1). Manual time
// is what makes the benchmarks' SetIterationTime values count.
void sizes(benchmark::internal::Benchmark *b) {
  for (int kind : {kLaplace, kBanded, kLcp})
    for (int n : {1000, 10000, 100000}) b->Args({kind, n});
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void update_sizes(benchmark::internal::Benchmark *b) {
  // sizes() must come first, because the unit set below overrides its milliseconds.
  sizes(b);
  // A fixed count bounds the untimed solves and rebuilds, which a run length based on measured
  // time would not see. Without rejections, 200 updates make four cycles of 50.
  b->Unit(benchmark::kMicrosecond)->Iterations(200);
}

}  // namespace

BENCHMARK(BM_LuFactor)->Apply(sizes);
#ifdef ZARN_BENCH_SUITESPARSE
BENCHMARK(BM_KluFactor)->Apply(sizes);
BENCHMARK(BM_UmfpackFactor)->Apply(sizes);
#endif
BENCHMARK(BM_LuRefactor)->Apply(sizes);
#ifdef ZARN_BENCH_SUITESPARSE
BENCHMARK(BM_KluRefactor)->Apply(sizes);
#endif
BENCHMARK(BM_LuSolve)->Apply(sizes);
#ifdef ZARN_BENCH_SUITESPARSE
BENCHMARK(BM_KluSolve)->Apply(sizes);
BENCHMARK(BM_UmfpackSolve)->Apply(sizes);
#endif
BENCHMARK(BM_LuReplace)->Apply(update_sizes);

BENCHMARK_MAIN();
