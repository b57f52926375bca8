// Interim dense LU behind the sparse LU layer's interface: factors the
// loaded matrix as a dense block in `a` (asking for room with inform 7),
// with complete pivoting so the rank is revealed. Column replacement
// answers "unstable", so the caller refactorises.
#include <cmath>
#include <utility>

#include "linalg/lu/lu.hpp"

namespace zarn {

namespace {

// a holds U (upper) and the multipliers (below) of P B Q, column-major m x n,
// after the triplets; the rank sits in luparm(16).
constexpr int kRank = 16;

}  // namespace

void lu1fac(int *pm, int *pn, int *pnelem, int *plena, int *luparm, double *parmlu, double *a,
            int *indc, int *indr, int *ip, int *iq, int *, int *, int *, int *locr, int *, int *,
            int *, int *, double *w, int *inform) {
  const int m = *pm, n = *pn, nelem = *pnelem;
  const long need = static_cast<long>(m) * n + nelem + 1;
  luparm[12] = static_cast<int>(need);
  if (need > *plena) {
    luparm[12] = static_cast<int>(need + 1);
    *inform = 7;
    return;
  }
  double *d = a + nelem;  // dense block after the triplets
  for (long k = 0; k < static_cast<long>(m) * n; ++k) d[k] = 0.0;
  for (int e = 0; e < nelem; ++e) {
    const int i = indc[e], j = indr[e];
    if (i < 1 || i > m || j < 1 || j > n) { *inform = 3; return; }
    if (std::fabs(a[e]) > parmlu[2]) d[(j - 1) * static_cast<long>(m) + (i - 1)] += a[e];
  }
  // Move the block to the front so solves need not know nelem.
  for (long k = 0; k < static_cast<long>(m) * n; ++k) a[k] = d[k];
  d = a;
  for (int i = 0; i < m; ++i) ip[i] = i + 1;
  for (int j = 0; j < n; ++j) iq[j] = j + 1;
  const double tol = parmlu[3];
  int rank = 0;
  const int kmax = m < n ? m : n;
  double dmin = 0.0;
  for (int k = 0; k < kmax; ++k) {
    int bi = -1, bj = -1;
    double best = 0.0;
    for (int j = k; j < n; ++j)
      for (int i = k; i < m; ++i) {
        const double v = std::fabs(d[(iq[j] - 1) * static_cast<long>(m) + (ip[i] - 1)]);
        if (v > best) { best = v; bi = i; bj = j; }
      }
    if (best <= tol) break;
    std::swap(ip[k], ip[bi]);
    std::swap(iq[k], iq[bj]);
    const int pr = ip[k] - 1, pc = iq[k] - 1;
    const double piv = d[pc * static_cast<long>(m) + pr];
    for (int i = k + 1; i < m; ++i) {
      const int r = ip[i] - 1;
      double &l = d[pc * static_cast<long>(m) + r];
      l /= piv;
      if (l != 0.0)
        for (int j = k + 1; j < n; ++j) {
          const int c = iq[j] - 1;
          d[c * static_cast<long>(m) + r] -= l * d[c * static_cast<long>(m) + pr];
        }
    }
    dmin = rank == 0 ? std::fabs(piv) : std::fmin(dmin, std::fabs(piv));
    ++rank;
  }
  for (int j = 0; j < n; ++j) w[j] = 1.0;
  for (int k = rank; k < n; ++k) w[iq[k] - 1] = -1.0;
  // The determinant reads a(locr(i)) per row: point pivot rows at their pivots
  // and the other rows at a slot holding 1.
  for (int k = 0; k < m; ++k)
    locr[ip[k] - 1] = k < rank ? static_cast<int>((iq[k] - 1) * static_cast<long>(m) + ip[k]) : 1;
  luparm[10] = n - rank;
  luparm[kRank - 1] = rank;
  luparm[22] = rank;
  luparm[23] = rank * n;
  luparm[25] = 0;
  parmlu[13] = dmin;
  *inform = rank < n ? 1 : 0;
}

void lu6sol(int *mode, int *pm, int *pn, double *v, double *w, int *, int *luparm,
            double *parmlu, double *a, int *, int *, int *ip, int *iq, int *, int *, int *,
            int *, int *inform) {
  const int m = *pm, n = *pn, rank = luparm[kRank - 1];
  const double *d = a;
  auto at = [&](int r, int c) { return d[c * static_cast<long>(m) + r]; };
  *inform = 0;
  if (*mode == 5) {  // B w = v: forward with L, back with U; v keeps L^-1 v
    for (int k = 0; k < rank; ++k) {
      const double vk = v[ip[k] - 1];
      for (int i = k + 1; i < m; ++i) v[ip[i] - 1] -= at(ip[i] - 1, iq[k] - 1) * vk;
    }
    double res = 0.0;
    for (int i = rank; i < m; ++i) res += std::fabs(v[ip[i] - 1]);
    for (int j = 0; j < n; ++j) w[j] = 0.0;
    for (int k = rank - 1; k >= 0; --k) {
      double s = v[ip[k] - 1];
      for (int j = k + 1; j < rank; ++j) s -= at(ip[k] - 1, iq[j] - 1) * w[iq[j] - 1];
      w[iq[k] - 1] = s / at(ip[k] - 1, iq[k] - 1);
    }
    if (rank < m && res > parmlu[2]) { parmlu[19] = res; *inform = 1; }
  } else {  // B' v = w
    double *y = v;
    for (int i = 0; i < m; ++i) y[i] = 0.0;
    for (int k = 0; k < rank; ++k) {
      double s = w[iq[k] - 1];
      for (int j = 0; j < k; ++j) s -= at(ip[j] - 1, iq[k] - 1) * y[ip[j] - 1];
      y[ip[k] - 1] = s / at(ip[k] - 1, iq[k] - 1);
    }
    for (int k = rank - 1; k >= 0; --k) {
      double s = y[ip[k] - 1];
      for (int i = k + 1; i < m; ++i) s -= at(ip[i] - 1, iq[k] - 1) * y[ip[i] - 1];
      y[ip[k] - 1] = s;
    }
    if (rank < n) { parmlu[19] = 0.0; *inform = 1; }
  }
}

void lu8rpc(int *, int *, int *, int *, int *, double *, double *, int *, int *, double *,
            double *, int *, int *, int *, int *, int *, int *, int *, int *, int *inform,
            double *diag, double *vnorm) {
  *diag = 0.0;
  *vnorm = 0.0;
  *inform = 2;
}

}  // namespace zarn
