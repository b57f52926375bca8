// lu_timing: the --wrap wrappers of lu1fac, lu6sol and lu8rpc. The linker
// sends the Basis's references to __wrap_<symbol> and our __real_<symbol>
// references to the layer's own routines; the asm labels give the C++
// functions those (mangled) names. Built only where the linker does --wrap.
#include "bench/lu_timing.hpp"

#include "bench/csc_copy.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#ifdef ZARN_BENCH_SUITESPARSE
#include <klu.h>
#include <umfpack.h>
#endif

namespace lu_timing {
namespace {

// The wrappers add to this one object without a lock, so the LU calls being timed have to come
// from one thread at a time.
Tally the_tally;
// Read by wrap_lu1fac on each factorisation; it stays false unless compare sets it in a build with
// the comparators.
bool comparing = false;

// Seconds on a monotonic clock with an arbitrary start, so a single reading means nothing and
// callers subtract two. Without the wrappers nothing here calls it, hence maybe_unused.
[[maybe_unused]] double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The first term is widened before the addition so that the sum is formed in long, not int.
[[maybe_unused]] long lu_entries(const int *luparm) { return static_cast<long>(luparm[22]) + luparm[23]; }

}  // namespace

#ifdef ZARN_BENCH_LU_WRAP

bool active() { return true; }

// The result tells whether comparison is on after the call, so compare(false) returns false even
// where the comparators are built.
bool compare(bool on) {
#ifdef ZARN_BENCH_SUITESPARSE
  comparing = on;
  return on;
#else
  (void)on;
  return false;
#endif
}

// Itanium-ABI names, which encode the parameter types: PKi is const int *, Pi is int *, Pd is
// double *, and S1_, S2_, S3_ repeat earlier types in order of first appearance. So S2_ is int *
// here but double * in the lu6sol name. A changed parameter in one of the layer's signatures
// changes its symbol, and the string must follow.
#define LU1FAC_SYM "_ZN4zarn6lu1facEPKiS1_S1_S1_PiPdS3_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S3_S2_"
#define LU6SOL_SYM "_ZN4zarn6lu6solEPKiS1_S1_PdS2_S1_PiS2_S2_S3_S3_S3_S3_S3_S3_S3_S3_S3_"
#define LU8RPC_SYM "_ZN4zarn6lu8rpcEPKiS1_S1_S1_S1_PdS2_S1_PiS2_S2_S3_S3_S3_S3_S3_S3_S3_S3_S3_S2_S2_"

// The wrappers must call through these names: a plain call to zarn::lu1fac from this file would be
// redirected by the linker back into the wrapper and recurse.
void real_lu1fac(const int *, const int *, const int *, const int *, int *, double *, double *,
                 int *, int *, int *, int *, int *, int *, int *, int *, int *, int *, int *,
                 int *, double *, int *) __asm__("__real_" LU1FAC_SYM);
void real_lu6sol(const int *, const int *, const int *, double *, double *, const int *, int *,
                 double *, double *, int *, int *, int *, int *, int *, int *, int *, int *,
                 int *) __asm__("__real_" LU6SOL_SYM);
void real_lu8rpc(const int *, const int *, const int *, const int *, const int *, double *,
                 double *, const int *, int *, double *, double *, int *, int *, int *, int *,
                 int *, int *, int *, int *, int *, double *, double *) __asm__("__real_" LU8RPC_SYM);

// Declared apart from the definitions below because GCC accepts an asm label on a declaration, not
// on a function definition.
void wrap_lu1fac(const int *m, const int *n, const int *nelem, const int *lena, int *luparm,
                 double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
                 int *lenr, int *locc, int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv,
                 double *w, int *inform) __asm__("__wrap_" LU1FAC_SYM);
void wrap_lu6sol(const int *mode, const int *m, const int *n, double *v, double *w,
                 const int *lena, int *luparm, double *parmlu, double *a, int *indc, int *indr,
                 int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr,
                 int *inform) __asm__("__wrap_" LU6SOL_SYM);
void wrap_lu8rpc(const int *mode1, const int *mode2, const int *m, const int *n, const int *jrep,
                 double *v, double *w, const int *lena, int *luparm, double *parmlu, double *a,
                 int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc,
                 int *locr, int *inform, double *diag, double *vnorm) __asm__("__wrap_" LU8RPC_SYM);

#ifdef ZARN_BENCH_SUITESPARSE
// The faster of KLU and UMFPACK on the n x n triplets: analysis,
// factorisation and one solve, in seconds (0 when either fails).
double peer_time(int n, int nelem, const double *a, const int *indc, const int *indr) {
  // Converted before either clock starts, so the cost of the copy falls in the caller's overhead
  // and not in the peer's time.
  bench::CscCopy c = bench::csc_copy(n, nelem, a, indc, indr);
  std::vector<int> &ap = c.ap, &ai = c.ai;
  std::vector<double> &ax = c.ax;
  std::vector<double> b(n, 1.0), x(n);
  double klu = 0.0, umf = 0.0;
  {
    klu_common common;
    klu_defaults(&common);
    const double t0 = now();
    klu_symbolic *sym = klu_analyze(n, ap.data(), ai.data(), &common);
    // A failed analysis leaves num null, which skips the solve and makes the time 0.
    klu_numeric *num = sym ? klu_factor(ap.data(), ai.data(), ax.data(), sym, &common) : nullptr;
    if (num) klu_solve(sym, num, n, 1, b.data(), &common);
    klu = num ? now() - t0 : 0.0;
    if (num) klu_free_numeric(&num, &common);
    if (sym) klu_free_symbolic(&sym, &common);
  }
  {
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    control[UMFPACK_IRSTEP] = 0;
    void *sym = nullptr, *num = nullptr;
    // klu_solve wrote its solution over b, so the right-hand side is set again.
    std::fill(b.begin(), b.end(), 1.0);
    const double t0 = now();
    int status = umfpack_di_symbolic(n, n, ap.data(), ai.data(), ax.data(), &sym, control, info);
    if (status == UMFPACK_OK)
      status = umfpack_di_numeric(ap.data(), ai.data(), ax.data(), sym, &num, control, info);
    // A singular matrix gives a warning status, not UMFPACK_OK, so the solve is skipped and the
    // time is 0, while num may still exist and is freed below.
    if (status == UMFPACK_OK)
      status = umfpack_di_solve(UMFPACK_A, ap.data(), ai.data(), ax.data(), x.data(), b.data(),
                                num, control, info);
    umf = status == UMFPACK_OK ? now() - t0 : 0.0;
    if (num) umfpack_di_free_numeric(&num);
    if (sym) umfpack_di_free_symbolic(&sym);
  }
  // 0 means failed, so it must not reach the minimum: with klu 0 and umf 0.004 the result is
  // 0.004. If both failed, this returns 0.
  if (klu == 0.0) return umf;
  if (umf == 0.0) return klu;
  return std::min(klu, umf);
}
#endif

void wrap_lu1fac(const int *m, const int *n, const int *nelem, const int *lena, int *luparm,
                 double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
                 int *lenr, int *locc, int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv,
                 double *w, int *inform) {
  const long entries = *nelem;
  double peer = 0.0, overhead = 0.0;
#ifdef ZARN_BENCH_SUITESPARSE
  // Runs before the real call, which reuses a, indc and indr for the factors. The triplets must
  // also fit in lena to be readable.
  if (comparing && *m == *n && *nelem <= *lena) {
    const double t0 = now();
    peer = peer_time(*n, *nelem, a, indc, indr);
    overhead = now() - t0;
  }
#endif
  const double t0 = now();
  real_lu1fac(m, n, nelem, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
              iploc, iqloc, ipinv, iqinv, w, inform);
  const double own = now() - t0;
  the_tally.factor_s += own;
  ++the_tally.factors;
  the_tally.peer_overhead_s += overhead;
  // Time, call count and overhead are already added: a basis that succeeds on its third attempt
  // counts three factorisations and three overheads, but at most one peer time.
  if (*inform == 7) return;  // storage retry: no factors to measure
  if (peer > 0.0) {
    the_tally.peer_s += peer;
    ++the_tally.peer_factors;
  }
  const long lu = lu_entries(luparm);
  the_tally.factor_nnz_sum += static_cast<double>(lu);
  if (lu > the_tally.factor_nnz_max) the_tally.factor_nnz_max = lu;
  if (entries > the_tally.basis_nnz_max) the_tally.basis_nnz_max = entries;
}

void wrap_lu6sol(const int *mode, const int *m, const int *n, double *v, double *w,
                 const int *lena, int *luparm, double *parmlu, double *a, int *indc, int *indr,
                 int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr, int *inform) {
  const double t0 = now();
  real_lu6sol(mode, m, n, v, w, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc,
              locr, inform);
  the_tally.solve_s += now() - t0;
  ++the_tally.solves;
  // Read at each solve because updates change the factor sizes in between: solves at 100 and 140
  // entries add 240, a mean of 120 over solves.
  the_tally.solve_nnz_sum += static_cast<double>(lu_entries(luparm));
}

void wrap_lu8rpc(const int *mode1, const int *mode2, const int *m, const int *n, const int *jrep,
                 double *v, double *w, const int *lena, int *luparm, double *parmlu, double *a,
                 int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc,
                 int *locr, int *inform, double *diag, double *vnorm) {
  const double t0 = now();
  real_lu8rpc(mode1, mode2, m, n, jrep, v, w, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc,
              lenr, locc, locr, inform, diag, vnorm);
  // Counted whatever inform says, so rejected updates are included.
  the_tally.update_s += now() - t0;
  ++the_tally.updates;
}

#else

bool active() { return false; }
bool compare(bool) { return false; }

#endif

// A reference to the live object: later LU calls and reset change what the caller sees, so copy it
// to keep a snapshot.
const Tally &tally() { return the_tally; }
// Clears the numbers but leaves the comparison switch as it was.
void reset() { the_tally = Tally{}; }

}  // namespace lu_timing
