// lu6sol: solves with the factors of lu1fac/lu8rpc. B = L U with L^-1 the
// product of the etas (v(t) -= a v(s), applied in creation order) and U the
// rows ip(1..rank), pivot first. Both solves cost O(etas + entries of U).
#include <algorithm>
#include <cmath>

#include "linalg/lu/lu.hpp"
#include "linalg/lu/lu_storage.hpp"

namespace zarn {

using lu::slot;

void lu6sol(const int *mode, const int *m, const int *n, double *v, double *w, const int *lena,
            int *luparm, double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq,
            int *lenc, int *lenr, int *locc, int *locr, int *inform) {
  (void)lenc;
  (void)locc;
  if (*mode != 5 && *mode != 6) {
    *inform = 3;
    return;
  }
  if (slot(luparm, lu::kState) != lu::kStateValid || slot(luparm, lu::kRows) != *m ||
      slot(luparm, lu::kCols) != *n || slot(luparm, lu::kLength) != *lena) {
    *inform = 8;
    return;
  }
  const int rows = *m, cols = *n;
  const int rank = slot(luparm, lu::kRank);
  const int work = *lena - slot(luparm, lu::kReserve);
  const int eta_end = work - slot(luparm, lu::kEtas);
  const lu::Tolerances tol(parmlu);
  const double drop = tol.drop;
  double residual = 0.0, size = 0.0;

  if (*mode == 5) {
    for (int i = 0; i < rows; ++i) size += std::fabs(v[i]);
    for (int e = work - 1; e >= eta_end; --e) {
      const double x = v[indr[e] - 1];
      if (std::fabs(x) > drop) v[indc[e] - 1] -= a[e] * x;
    }
    for (int k = rank; k < rows; ++k) residual += std::fabs(v[ip[k] - 1]);
    for (int k = rank; k < cols; ++k) w[iq[k] - 1] = 0.0;
    for (int k = rank - 1; k >= 0; --k) {
      const int i = ip[k] - 1;
      const int s = locr[i] - 1, end = s + lenr[i];
      double sum = v[i];
      for (int t = s + 1; t < end; ++t) sum -= a[t] * w[indr[t] - 1];
      double x = sum / a[s];
      if (std::fabs(x) <= drop) x = 0.0;
      w[indr[s] - 1] = x;
    }
  } else {
    for (int j = 0; j < cols; ++j) size += std::fabs(w[j]);
    for (int k = 0; k < rank; ++k) {
      const int i = ip[k] - 1;
      const int s = locr[i] - 1, end = s + lenr[i];
      const double x = w[indr[s] - 1];
      if (std::fabs(x) <= drop) {
        v[i] = 0.0;
        continue;
      }
      const double z = x / a[s];
      v[i] = z;
      for (int t = s + 1; t < end; ++t) w[indr[t] - 1] -= a[t] * z;
    }
    for (int k = rank; k < rows; ++k) v[ip[k] - 1] = 0.0;
    for (int k = rank; k < cols; ++k) residual += std::fabs(w[iq[k] - 1]);
    for (int e = eta_end; e < work; ++e) {
      const double x = v[indc[e] - 1];
      if (std::fabs(x) > drop) v[indr[e] - 1] -= a[e] * x;
    }
  }
  // Rank-deficient (or rectangular) factors solve whatever part of the
  // system they can; the solve fails only when what is left unsatisfied is
  // more than the singularity tolerance relative to the right-hand side.
  const bool singular = rank < rows || rank < cols;
  slot(parmlu, lu::kResidual) = singular ? residual : 0.0;
  const double allowed = std::max(tol.abssing, tol.relsing) * std::max(1.0, size);
  *inform = singular && residual > allowed ? 1 : 0;
  slot(luparm, lu::kInform) = *inform;
}

}  // namespace zarn
