// iterative_bench: the Krylov methods against Eigen's iterative solvers, in
// one process on the same matrices and right-hand sides, to a relative
// residual of 1e-8.
//
//   laplace  5-point Laplacian on a k x k grid (4 on the diagonal, -1 to
//            each neighbour), symmetric positive definite
//   convdiff the same stencil with central-difference convection: the
//            neighbour couplings -1 -+ g (g = 0.3), nonsymmetric
//   lsq      least squares: forward differences along x and along y on the
//            k x k grid stacked over 0.01 I (about 3 k^2 rows, k^2 columns;
//            full column rank), b_i = 1 + sin(0.7 i): inconsistent
//
// Pairs (ours / Eigen's):
//   cg       CG without preconditioner / ConjugateGradient<Lower|Upper,
//            IdentityPreconditioner> (laplace; the same method)
//   cgnr     CG_NR without preconditioner / LeastSquaresConjugateGradient
//            with IdentityPreconditioner (convdiff, k < 1000; the same method)
//   cgnr+ilu CG_NR with the left incomplete LU / BiCGSTAB with
//            IncompleteLUT, Eigen's solver for such systems (both families;
//            at k = 1000 both stop at 2000 iterations)
//   cg+ilu   CG with the left incomplete LU / ConjugateGradient with
//            IncompleteLUT (laplace, k < 1000): neither incomplete LU is
//            symmetric, and neither CG converges with it
//   bicgstab BICGSTAB / BiCGSTAB, both without preconditioner (convdiff,
//            and laplace, where neither's residual jumps)
//   bicgstab+ilu BICGSTAB with the right incomplete LU / BiCGSTAB with
//            IncompleteLUT (Eigen applies it on the right too)
//   gmres    GMRES / Eigen's unsupported GMRES, both restarted every 30
//            steps, without preconditioner (convdiff)
//   gmres+ilu the same with the left incomplete LU / IncompleteLUT (Eigen
//            applies it on the left too)
//   lsqr     LSQR / LeastSquaresConjugateGradient (lsq), both without
//            preconditioner: LSQR stops by its own tests, and Eigen's
//            tolerance is tightened until its ||A'r|| / ||A'b|| is as small
//            as ours
//
// Eigen's iteration counts are its own: they leave out the iteration that
// met the tolerance, so equal work shows as ours = Eigen's + 1. Its
// tolerance is tightened until its true residual reaches 1e-8 as well (see
// eigen()). Times are wall-clock seconds around the whole solve, the
// preconditioner's setup included (shown apart as "setup"), medians of
// --repeat runs (3) alternating ours and Eigen's; "relres" is
// ||b - A x|| / ||b|| recomputed here for both (for lsq ||A'r|| / ||A'b||).
// One thread: run with OPENBLAS_NUM_THREADS=1; Eigen is not built with
// OpenMP.
//
//   iterative_bench [--large] [--only PAIR] [--repeat R] [--elbowroom E] [--log]
//     --large runs k = 1000 alone (long: run it apart); --elbowroom sets factorization_elbowroom (the
//     storage, and so the fill, the incomplete LU may take); --log shows
//     the library's log on stderr
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <unsupported/Eigen/IterativeSolvers>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zarn.h"

namespace {

using Clock = std::chrono::steady_clock;
using EMat = Eigen::SparseMatrix<double>;  // column-major, as ours
using EVec = Eigen::VectorXd;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Problem {
  std::string name;
  int n = 0;     // columns
  int rows = 0;  // n for the square families
  bool least_squares = false;
  std::vector<int> start, len, row;  // 1-based compressed columns
  std::vector<double> val;
  EMat eigen;
  std::vector<double> b;
};

std::vector<double> smooth(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = 1.0 + std::sin(0.7 * (i + 1));
  return b;
}

// Fills p's compressed columns, its Eigen copy and b from one call per grid
// point (x, y) that puts the entries (row, value) of column y k + x, rows
// ascending. p.rows and p.n are set.
template <class Column>
void build(Problem &p, int k, Column column) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(5 * p.n);
  for (int y = 0; y < k; ++y)
    for (int x = 0; x < k; ++x) {
      const int j = y * k + x;
      p.start.push_back(static_cast<int>(p.row.size()) + 1);
      auto put = [&](int i, double v) {
        p.row.push_back(i + 1);
        p.val.push_back(v);
        t.emplace_back(i, j, v);
      };
      column(x, y, put);
      p.len.push_back(static_cast<int>(p.row.size()) + 1 - p.start.back());
    }
  p.eigen.resize(p.rows, p.n);
  p.eigen.setFromTriplets(t.begin(), t.end());
  p.eigen.makeCompressed();
  p.b = smooth(p.rows);
}

Problem stencil(const char *family, int k, double g) {
  Problem p;
  p.name = std::string(family) + " " + std::to_string(k) + "^2";
  p.n = p.rows = k * k;
  build(p, k, [&](int x, int y, auto put) {
    const int j = y * k + x;
    if (y > 0) put(j - k, -1.0 + g);
    if (x > 0) put(j - 1, -1.0 + g);
    put(j, 4.0);
    if (x + 1 < k) put(j + 1, -1.0 - g);
    if (y + 1 < k) put(j + k, -1.0 - g);
  });
  return p;
}

// [Dx; Dy; mu I] on a k x k grid: rows of Dx for the k (k - 1) horizontal
// neighbour pairs, then Dy's for the vertical ones, then the k^2 of mu I.
Problem least_squares(int k, double mu) {
  Problem p;
  p.name = "lsq " + std::to_string(k) + "^2";
  p.n = k * k;
  p.least_squares = true;
  const int dx_rows = k * (k - 1);
  p.rows = 2 * dx_rows + p.n;
  build(p, k, [&](int x, int y, auto put) {
    // pair (x - 1, x) of grid row y is Dx row y (k - 1) + x - 1
    if (x > 0) put(y * (k - 1) + x - 1, 1.0);
    if (x + 1 < k) put(y * (k - 1) + x, -1.0);
    // pair (y - 1, y) of grid column x is Dy row (y - 1) k + x
    if (y > 0) put(dx_rows + (y - 1) * k + x, 1.0);
    if (y + 1 < k) put(dx_rows + y * k + x, -1.0);
    put(2 * dx_rows + y * k + x, mu);
  });
  return p;
}

SparseMatrix *zarn_matrix(const Problem &p) {
  const int nnz = static_cast<int>(p.row.size());
  SparseMatrix *A = SparseMatrix_Create(p.rows, p.n, nnz);
  std::memcpy(IDenseVector_Array_(SparseMatrix_ColArray(A)), p.start.data(), p.n * sizeof(int));
  std::memcpy(IDenseVector_Array_(SparseMatrix_LenArray(A)), p.len.data(), p.n * sizeof(int));
  std::memcpy(IDenseVector_Array_(SparseMatrix_RowArray(A)), p.row.data(), nnz * sizeof(int));
  std::memcpy(DenseVector_Array_(SparseMatrix_DataArray(A)), p.val.data(), nnz * sizeof(double));
  SparseMatrix_SetSize(A, p.rows, p.n, nnz);
  return A;
}

struct Result {
  int iterations = 0;
  double seconds = 0, setup = 0, relres = 0;
  const char *outcome = "";
};

// ||b - A x|| / ||b||, or for least squares ||A'(b - A x)|| / ||A'b||.
double relres(const Problem &p, const double *x) {
  EVec xv = Eigen::Map<const EVec>(x, p.n), b = Eigen::Map<const EVec>(p.b.data(), p.rows);
  const EVec r = b - p.eigen * xv;
  if (p.least_squares) return (p.eigen.transpose() * r).norm() / (p.eigen.transpose() * b).norm();
  return r.norm() / b.norm();
}

// The preconditioner's factor, timed inside our method's call.
void (*g_factor)(SparseMatrix *) = nullptr;
double g_setup = 0;
void timed_factor(SparseMatrix *A) {
  const auto t0 = Clock::now();
  g_factor(A);
  g_setup += seconds_since(t0);
}

using Method = void (*)(IterativeParameters *, Precond *, SparseMatrix *, DenseVector *,
                        DenseVector *);

double g_elbowroom = -1;  // --elbowroom: factorization_elbowroom for our runs
constexpr int kRestart = 30;  // GMRES's restart length, ours and Eigen's

// Each run starts from the default options (the ILU adapts some of them).
Result ours(Options *options, const Problem &p, Method method, void (*fill)(Precond *),
            int limit) {
  Options_Default(options);
  if (g_elbowroom >= 0) Options_SetDouble(options, "factorization_elbowroom", g_elbowroom);
  Options_SetInt(options, "gmres_update_frequency", kRestart);
  SparseMatrix *A = zarn_matrix(p);
  DenseVector *b = DenseVector_Create(p.rows), *x = DenseVector_Create(p.n);
  std::memcpy(DenseVector_Array_(b), p.b.data(), p.rows * sizeof(double));
  DenseVector_SetElements_(b, p.rows);
  CommonWorkspace_Create(std::max(p.rows, p.n), static_cast<int>(p.row.size()));
  Precond P;
  fill(&P);
  g_factor = P.factor;
  g_setup = 0;
  if (P.factor) P.factor = timed_factor;
  IterativeParameters params{};
  params.tolerance = 1e-8;
  params.iteration_limit = limit;
  params.use_precond = 1;
  const auto t0 = Clock::now();
  method(&params, &P, A, b, x);
  Result r;
  r.seconds = seconds_since(t0);
  r.setup = g_setup;
  r.iterations = params.iterations;
  r.relres = relres(p, DenseVector_Array_(x));
  static const char *words[] = {"solved", "limit", "stalled", "error"};
  r.outcome = params.status >= 0 && params.status <= 3 ? words[params.status] : "?";
  CommonWorkspace_Destroy();
  DenseVector_Destroy(b);
  DenseVector_Destroy(x);
  SparseMatrix_Destroy(A);
  return r;
}

// Eigen's stopping tests differ from ours (LeastSquaresConjugateGradient
// tests ||A'r|| / ||A'b||): its tolerance is halved from 1e-8 until the
// true relative residual is at most 1e-8 (or target) too, and the run that
// gets there is the one reported. The tolerance found is kept for the
// repeats.
template <class Solver>
Result eigen(const Problem &p, Solver &solver, int limit, double &tolerance,
             double target = 1e-8) {
  const EVec b = Eigen::Map<const EVec>(p.b.data(), p.rows);
  double previous = HUGE_VAL;
  for (;;) {
    solver.setTolerance(tolerance);
    solver.setMaxIterations(limit);
    const auto t0 = Clock::now();
    solver.compute(p.eigen);
    Result r;
    r.setup = seconds_since(t0);
    EVec x = solver.solve(b);
    r.seconds = seconds_since(t0);
    r.iterations = static_cast<int>(solver.iterations());
    r.relres = relres(p, x.data());
    r.outcome = solver.info() == Eigen::Success ? "solved" : "not solved";
    // Stop tightening where it no longer helps: its own test is met but its
    // true residual stays (BiCGSTAB's recurrence residual can drift from it).
    if (r.relres <= target || tolerance < 1e-14 || solver.info() != Eigen::Success ||
        r.relres > 0.9 * previous)
      return r;
    previous = r.relres;
    tolerance /= 2;
  }
}

int g_repeats = 3;

// Ours and Eigen's alternately, g_repeats times each; the median times.
template <class Ours, class Theirs>
void compare(const char *pair, const Problem &p, Ours ours_run, Theirs eigen_run) {
  std::vector<Result> z, e;
  for (int i = 0; i < g_repeats; ++i) {
    z.push_back(ours_run());
    e.push_back(eigen_run());
  }
  auto median = [](std::vector<Result> v) {
    std::sort(v.begin(), v.end(), [](const Result &a, const Result &b) { return a.seconds < b.seconds; });
    return v[v.size() / 2];
  };
  const Result zm = median(z), em = median(e);
  std::printf("| %-14s | %-8s | %9d | %5d / %-5d | %8.3f / %-8.3f | %5.2f | %6.3f / %-6.3f "
              "| %.1e / %.1e | %s / %s |\n",
              p.name.c_str(), pair, p.n, zm.iterations, em.iterations, zm.seconds, em.seconds,
              zm.seconds / em.seconds, zm.setup, em.setup, zm.relres, em.relres, zm.outcome,
              em.outcome);
  std::fflush(stdout);
}

void none(Precond *P) { Precond_None(P); }

}  // namespace

int main(int argc, char **argv) {
  bool large = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--large")) large = true;
    if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    if (!std::strcmp(argv[i], "--log")) Output_SetLog(stderr);
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) g_repeats = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--elbowroom") && i + 1 < argc) g_elbowroom = std::atof(argv[++i]);
  }
  Options *options = Options_Create();
  Options_Default(options);
  const std::vector<int> sizes = large ? std::vector<int>{1000} : std::vector<int>{100, 316};
  auto wanted = [&](const char *name) { return only.empty() || only == name; };

  std::printf("| problem        | pair     |         n | its ours / Eigen | seconds ours / Eigen "
              "| ratio | setup ours / Eigen | relres ours / Eigen | outcome |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (int k : sizes) {
    const Problem lap = stencil("laplace", k, 0.0);
    const Problem cd = stencil("convdiff", k, 0.3);
    const int limit = 20 * k;
    if (wanted("cg")) {
      Eigen::ConjugateGradient<EMat, Eigen::Lower | Eigen::Upper, Eigen::IdentityPreconditioner> s;
      double tol = 1e-8;
      compare("cg", lap, [&] { return ours(options, lap, CG, none, limit); },
              [&] { return eigen(lap, s, limit, tol); });
    }
    if (wanted("cgnr") && k < 1000) {  // at k = 1000 tens of thousands of iterations
      Eigen::LeastSquaresConjugateGradient<EMat, Eigen::IdentityPreconditioner> s;
      double tol = 1e-8;
      compare("cgnr", cd, [&] { return ours(options, cd, CG_NR, none, 40 * limit); },
              [&] { return eigen(cd, s, 40 * limit, tol); });
    }
    for (const Problem *p : {&lap, &cd}) {
      if (!wanted("cgnr+ilu")) break;
      Eigen::BiCGSTAB<EMat, Eigen::IncompleteLUT<double>> s;
      double tol = 1e-8;
      // At k = 1000 our run would take hours to converge: it stops at 2000.
      const int cap = k >= 1000 ? 2 * k : limit;
      compare("cgnr+ilu", *p, [&] { return ours(options, *p, CG_NR, Precond_Left_ILU, cap); },
              [&] { return eigen(*p, s, cap, tol); });
    }
    // The nonsymmetric methods: at k = 1000 every run stops at 4000 iterations.
    const int cap = k >= 1000 ? 4000 : 40 * limit;
    for (const Problem *p : {&cd, &lap}) {
      if (!wanted("bicgstab")) break;
      Eigen::BiCGSTAB<EMat, Eigen::IdentityPreconditioner> s;
      double tol = 1e-8;
      compare("bicgstab", *p, [&] { return ours(options, *p, BICGSTAB, none, cap); },
              [&] { return eigen(*p, s, cap, tol); });
    }
    if (wanted("bicgstab+ilu")) {
      Eigen::BiCGSTAB<EMat, Eigen::IncompleteLUT<double>> s;
      double tol = 1e-8;
      compare("bicgstab+ilu", cd,
              [&] { return ours(options, cd, BICGSTAB, Precond_Right_ILU, cap); },
              [&] { return eigen(cd, s, cap, tol); });
    }
    if (wanted("gmres")) {
      Eigen::GMRES<EMat, Eigen::IdentityPreconditioner> s;
      s.set_restart(kRestart);
      double tol = 1e-8;
      compare("gmres", cd, [&] { return ours(options, cd, GMRES, none, cap); },
              [&] { return eigen(cd, s, cap, tol); });
    }
    if (wanted("gmres+ilu")) {
      Eigen::GMRES<EMat, Eigen::IncompleteLUT<double>> s;
      s.set_restart(kRestart);
      double tol = 1e-8;
      compare("gmres+ilu", cd, [&] { return ours(options, cd, GMRES, Precond_Left_ILU, cap); },
              [&] { return eigen(cd, s, cap, tol); });
    }
    if (wanted("lsqr")) {
      const Problem lsq = least_squares(k, 0.01);
      Eigen::LeastSquaresConjugateGradient<EMat, Eigen::IdentityPreconditioner> s;
      double tol = 1e-8;
      // Ours first, once, to learn the ||A'r|| / ||A'b|| that LSQR's tests reach.
      const double target = ours(options, lsq, LSQR, none, cap).relres;
      compare("lsqr", lsq, [&] { return ours(options, lsq, LSQR, none, cap); },
              [&] { return eigen(lsq, s, cap, tol, target); });
    }
    if (wanted("cg+ilu") && k < 1000) {  // neither converges: shown where it is cheap
      Eigen::ConjugateGradient<EMat, Eigen::Lower | Eigen::Upper, Eigen::IncompleteLUT<double>> s;
      double tol = 1e-8;
      compare("cg+ilu", lap, [&] { return ours(options, lap, CG, Precond_Left_ILU, limit); },
              [&] { return eigen(lap, s, limit, tol); });
    }
  }
  Options_Destroy(options);
  return 0;
}
