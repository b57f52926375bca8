// lu_timing: the --wrap wrappers of lu1fac, lu6sol and lu8rpc. The linker
// sends the Basis's references to __wrap_<symbol> and our __real_<symbol>
// references to the layer's own routines; the asm labels give the C++
// functions those (mangled) names. Built only where the linker does --wrap.
#include "bench/lu_timing.hpp"

#include <chrono>

namespace lu_timing {
namespace {

// Times three sparse LU routines and sums the results in one file-wide tally. With
// ZARN_BENCH_LU_WRAP defined, a wrapped call reads the clock, forwards its arguments unchanged,
// then adds the elapsed time and the call. The factor and solve wrappers also read the factor
// sizes, once the routine has filled luparm. Without the macro only the reporting functions remain
// and the tally stays zero. A benchmark calls reset() just before a solve and tally() after it;
// the tally has no lock, so wrapped calls must not overlap across threads.
Tally the_tally;

// Only differences between two readings mean anything. The steady clock cannot step back when the
// system time is set, so no interval comes out negative.
[[maybe_unused]] double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The cast comes before the addition so that the sum is formed in long: 1,500,000,000 +
// 1,000,000,000 would overflow a 32-bit int.
[[maybe_unused]] long lu_entries(const int *luparm) { return static_cast<long>(luparm[22]) + luparm[23]; }

}  // namespace

#ifdef ZARN_BENCH_LU_WRAP

bool active() { return true; }

// These names encode the parameter types, so a changed signature in the library needs a new string
// here and in the linker's --wrap options.
#define LU1FAC_SYM "_ZN4zarn6lu1facEPKiS1_S1_S1_PiPdS3_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S2_S3_S2_"
#define LU6SOL_SYM "_ZN4zarn6lu6solEPKiS1_S1_PdS2_S1_PiS2_S2_S3_S3_S3_S3_S3_S3_S3_S3_S3_"
#define LU8RPC_SYM "_ZN4zarn6lu8rpcEPKiS1_S1_S1_S1_PdS2_S1_PiS2_S2_S3_S3_S3_S3_S3_S3_S3_S3_S3_S2_S2_"

// The asm label replaces the name the compiler would derive, so a wrong parameter list here would
// still link. Keep it in step with the library by hand.
void real_lu1fac(const int *, const int *, const int *, const int *, int *, double *, double *,
                 int *, int *, int *, int *, int *, int *, int *, int *, int *, int *, int *,
                 int *, double *, int *) __asm__("__real_" LU1FAC_SYM);
void real_lu6sol(const int *, const int *, const int *, double *, double *, const int *, int *,
                 double *, double *, int *, int *, int *, int *, int *, int *, int *, int *,
                 int *) __asm__("__real_" LU6SOL_SYM);
void real_lu8rpc(const int *, const int *, const int *, const int *, const int *, double *,
                 double *, const int *, int *, double *, double *, int *, int *, int *, int *,
                 int *, int *, int *, int *, int *, double *, double *) __asm__("__real_" LU8RPC_SYM);

// Declared apart from the definition because GCC accepts an asm label only on a declaration.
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

void wrap_lu1fac(const int *m, const int *n, const int *nelem, const int *lena, int *luparm,
                 double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
                 int *lenr, int *locc, int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv,
                 double *w, int *inform) {
  const long entries = *nelem;
  const double t0 = now();
  real_lu1fac(m, n, nelem, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
              iploc, iqloc, ipinv, iqinv, w, inform);
  // A storage retry counts here but adds no size below: one retry and one success give factors = 2
  // with a single term in factor_nnz_sum.
  the_tally.factor_s += now() - t0;
  ++the_tally.factors;
  if (*inform == 7) return;  // storage retry: no factors to measure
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
  // Summed per solve, so larger factors weigh in as often as they are used: solves at 1000, 1000
  // and 1300 entries give 3300, a mean of 1100.
  the_tally.solve_nnz_sum += static_cast<double>(lu_entries(luparm));
}

void wrap_lu8rpc(const int *mode1, const int *mode2, const int *m, const int *n, const int *jrep,
                 double *v, double *w, const int *lena, int *luparm, double *parmlu, double *a,
                 int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc,
                 int *locr, int *inform, double *diag, double *vnorm) {
  const double t0 = now();
  real_lu8rpc(mode1, mode2, m, n, jrep, v, w, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc,
              lenr, locc, locr, inform, diag, vnorm);
  // No size is read here; growth caused by an update shows in the sum at the next solve.
  the_tally.update_s += now() - t0;
  ++the_tally.updates;
}

#else

bool active() { return false; }

#endif

// Refers to the live tally, not a snapshot: a later reset() or wrapped call changes what the
// caller sees.
const Tally &tally() { return the_tally; }
void reset() { the_tally = Tally{}; }

}  // namespace lu_timing
