// Test helpers for the LU layer: the arrays sized exactly as the Basis holds
// them (so the sanitizer sees any overrun), matrix generators and a dense
// reference.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "linalg/lu/lu.hpp"
#include "linalg/lu/lu_storage.hpp"

namespace lu_test {

struct Triplets {
  int m = 0, n = 0;
  std::vector<double> val;
  std::vector<int> row, col;  // 1-based
  void add(int i, int j, double x) {
    row.push_back(i);
    col.push_back(j);
    val.push_back(x);
  }
  int nnz() const { return static_cast<int>(val.size()); }
};

// Column-major dense copy, duplicates summed.
struct Dense {
  int m, n;
  std::vector<double> x;
  explicit Dense(const Triplets &t) : m(t.m), n(t.n), x(static_cast<size_t>(t.m) * t.n, 0.0) {
    for (int k = 0; k < t.nnz(); ++k) at(t.row[k] - 1, t.col[k] - 1) += t.val[k];
  }
  double &at(int i, int j) { return x[static_cast<size_t>(j) * m + i]; }
  double at(int i, int j) const { return x[static_cast<size_t>(j) * m + i]; }
  std::vector<double> times(const std::vector<double> &v) const {
    std::vector<double> y(m, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) y[i] += at(i, j) * v[j];
    return y;
  }
  std::vector<double> times_transpose(const std::vector<double> &v) const {
    std::vector<double> y(n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) y[j] += at(i, j) * v[i];
    return y;
  }
  double norm_inf() const {
    double best = 0;
    for (int i = 0; i < m; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s += std::fabs(at(i, j));
      best = std::max(best, s);
    }
    return best;
  }
  // Determinant and numerical rank by Gaussian elimination with complete
  // pivoting (square only for the determinant).
  double determinant() const {
    std::vector<double> b = x;
    const int k = n;
    double det = 1.0;
    for (int p = 0; p < k; ++p) {
      int r = p;
      for (int i = p + 1; i < k; ++i)
        if (std::fabs(b[p * k + i]) > std::fabs(b[p * k + r])) r = i;
      if (b[p * k + r] == 0.0) return 0.0;
      if (r != p) {
        det = -det;
        for (int j = 0; j < k; ++j) std::swap(b[j * k + p], b[j * k + r]);
      }
      det *= b[p * k + p];
      for (int i = p + 1; i < k; ++i) {
        const double l = b[p * k + i] / b[p * k + p];
        for (int j = p + 1; j < k; ++j) b[j * k + i] -= l * b[j * k + p];
      }
    }
    return det;
  }
  int rank(double tol) const {
    std::vector<double> b = x;
    std::vector<int> rows(m), cols(n);
    std::iota(rows.begin(), rows.end(), 0);
    std::iota(cols.begin(), cols.end(), 0);
    int r = 0;
    for (; r < std::min(m, n); ++r) {
      double best = 0;
      int bi = -1, bj = -1;
      for (int j = r; j < n; ++j)
        for (int i = r; i < m; ++i)
          if (std::fabs(b[static_cast<size_t>(j) * m + i]) > best) {
            best = std::fabs(b[static_cast<size_t>(j) * m + i]);
            bi = i;
            bj = j;
          }
      if (best <= tol) break;
      for (int j = 0; j < n; ++j) std::swap(b[static_cast<size_t>(j) * m + r], b[static_cast<size_t>(j) * m + bi]);
      for (int i = 0; i < m; ++i) std::swap(b[static_cast<size_t>(r) * m + i], b[static_cast<size_t>(bj) * m + i]);
      for (int i = r + 1; i < m; ++i) {
        const double l = b[static_cast<size_t>(r) * m + i] / b[static_cast<size_t>(r) * m + r];
        for (int j = r + 1; j < n; ++j)
          b[static_cast<size_t>(j) * m + i] -= l * b[static_cast<size_t>(j) * m + r];
      }
    }
    return r;
  }
};

// The routines' arrays at the capacities the Basis gives them, with the
// Basis's default settings.
struct Lu {
  int m, n, lena;
  std::vector<int> luparm = std::vector<int>(30, 0);
  std::vector<double> parmlu = std::vector<double>(30, 0.0);
  std::vector<double> a, w, v;
  std::vector<int> indc, indr, ip, iq, lenc, lenr, locc, locr, iploc, iqloc, ipinv, iqinv;
  int inform = -99;

  Lu(int rows, int cols, int length)
      : m(rows), n(cols), lena(length), a(length), w(cols), v(rows), indc(length),
        indr(length), ip(rows), iq(cols), lenc(cols), lenr(rows), locc(cols), locr(rows),
        iploc(cols), iqloc(rows), ipinv(rows), iqinv(cols) {
    luparm[1] = -1;
    luparm[2] = 5;
    luparm[7] = 1;
    parmlu[0] = 1.0 / 0.1;
    parmlu[1] = 1.0 / 0.1;
    parmlu[2] = std::pow(2.220446049250313e-16, 0.9);
    parmlu[3] = parmlu[4] = std::pow(2.220446049250313e-16, 2.0 / 3.0);
    parmlu[5] = 3.0;
    parmlu[6] = 0.3;
    parmlu[7] = 0.5;
  }
  int &lp(int k) { return luparm[k - 1]; }
  double &pp(int k) { return parmlu[k - 1]; }

  // Loads the triplets (they may be overwritten) and factorises.
  int factor(const Triplets &t) {
    const int ne = t.nnz();
    std::copy(t.val.begin(), t.val.end(), a.begin());
    std::copy(t.row.begin(), t.row.end(), indc.begin());
    std::copy(t.col.begin(), t.col.end(), indr.begin());
    zarn::lu1fac(&m, &n, &ne, &lena, luparm.data(), parmlu.data(), a.data(), indc.data(),
                 indr.data(), ip.data(), iq.data(), lenc.data(), lenr.data(), locc.data(),
                 locr.data(), iploc.data(), iqloc.data(), ipinv.data(), iqinv.data(), w.data(),
                 &inform);
    return inform;
  }
  // Retries after too little storage the way the basis does: the reported
  // length, grown by three quarters.
  int factor_fitting(const Triplets &t) {
    while (factor(t) == 7) {
      lena = static_cast<int>(1.75 * std::max(lp(13), lena));
      a.assign(lena, 0.0);
      indc.assign(lena, 0);
      indr.assign(lena, 0);
    }
    return inform;
  }
  // x := B^-1 b; leaves the transformed b in v for a following replace.
  std::vector<double> solve(const std::vector<double> &b) {
    const int mode = 5;
    std::copy(b.begin(), b.end(), v.begin());
    std::vector<double> x(n, -7.0);
    zarn::lu6sol(&mode, &m, &n, v.data(), x.data(), &lena, luparm.data(), parmlu.data(),
                 a.data(), indc.data(), indr.data(), ip.data(), iq.data(), lenc.data(),
                 lenr.data(), locc.data(), locr.data(), &inform);
    return x;
  }
  // y := B^-T b, through the w array as the Basis does.
  std::vector<double> solve_transpose(const std::vector<double> &b) {
    const int mode = 6;
    std::copy(b.begin(), b.end(), w.begin());
    std::vector<double> y(m, -7.0);
    zarn::lu6sol(&mode, &m, &n, y.data(), w.data(), &lena, luparm.data(), parmlu.data(),
                 a.data(), indc.data(), indr.data(), ip.data(), iq.data(), lenc.data(),
                 lenr.data(), locc.data(), locr.data(), &inform);
    return y;
  }
  // Replaces column jrep (1-based) by `column` (dense, m entries): a mode 5
  // solve with it, then the update.
  int replace(int jrep, const std::vector<double> &column, double *diag = nullptr) {
    solve(column);
    const int mode1 = 1, mode2 = 2;
    double d = 0, vnorm = 0;
    zarn::lu8rpc(&mode1, &mode2, &m, &n, &jrep, v.data(), w.data(), &lena, luparm.data(),
                 parmlu.data(), a.data(), indc.data(), indr.data(), ip.data(), iq.data(),
                 lenc.data(), lenr.data(), locc.data(), locr.data(), &inform, &d, &vnorm);
    if (diag) *diag = d;
    return inform;
  }
  // The Basis's determinant: product of the first entry of each row of U,
  // negated for an odd number of swaps sorting ip and iq into identity.
  double determinant() const {
    double det = 1.0;
    for (int i = 0; i < std::min(m, n); ++i) det *= a[locr[i] - 1];
    int swaps = 0;
    for (const std::vector<int> *perm : {&ip, &iq}) {
      std::vector<int> p = *perm;
      for (int k = 0; k < static_cast<int>(p.size()); ++k)
        while (p[k] != k + 1) {
          std::swap(p[k], p[p[k] - 1]);
          ++swaps;
        }
    }
    return swaps % 2 ? -det : det;
  }
  // The multipliers of L, read from the documented eta layout.
  std::vector<double> multipliers() const {
    const int work = lena - luparm[zarn::lu::kReserve - 1];
    const int etas = luparm[zarn::lu::kEtas - 1];
    return std::vector<double>(a.begin() + (work - etas), a.begin() + work);
  }
};

inline bool is_permutation(const std::vector<int> &p) {
  std::vector<int> s = p;
  std::sort(s.begin(), s.end());
  for (size_t k = 0; k < s.size(); ++k)
    if (s[k] != static_cast<int>(k) + 1) return false;
  return true;
}

// Random sparse matrix with a dominant-enough random diagonal, about `per`
// off-diagonal entries per column, columns permuted and some entries split
// into duplicates that sum to the value.
inline Triplets random_sparse(int n, int per, uint32_t seed, bool permute = true,
                              bool duplicates = true) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(1, n);
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 1);
  if (permute) std::shuffle(perm.begin(), perm.end(), gen);
  Triplets t;
  t.m = t.n = n;
  for (int j = 1; j <= n; ++j) {
    const int c = perm[j - 1];
    t.add(j, c, (u(gen) > 0 ? 1.0 : -1.0) * (1.0 + std::fabs(u(gen))));
    for (int k = 0; k < per; ++k) {
      const int i = pick(gen);
      if (i == j) continue;
      const double x = u(gen);
      if (duplicates && k % 3 == 0) {
        t.add(i, c, 0.25 * x);
        t.add(i, c, 0.75 * x);
      } else {
        t.add(i, c, x);
      }
    }
  }
  return t;
}

// 5-point operator on a k x k grid, 4 + shift on the diagonal, off-diagonal
// entries -1 perturbed by up to `skew` (unsymmetric values on a symmetric
// pattern).
inline Triplets grid(int k, double shift = 0.0, double skew = 0.0, uint32_t seed = 1) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Triplets t;
  t.m = t.n = k * k;
  for (int gi = 0; gi < k; ++gi)
    for (int gj = 0; gj < k; ++gj) {
      const int c = gi * k + gj + 1;
      t.add(c, c, 4.0 + shift);
      const int nb[4] = {gi > 0 ? c - k : 0, gi < k - 1 ? c + k : 0, gj > 0 ? c - 1 : 0,
                         gj < k - 1 ? c + 1 : 0};
      for (int r : nb)
        if (r > 0) t.add(r, c, -1.0 + skew * u(gen));
    }
  return t;
}

// Triplets without column j (1-based); the column is then given by `col`.
inline Triplets with_column(const Triplets &t, int j, const std::vector<double> &col) {
  Triplets out;
  out.m = t.m;
  out.n = t.n;
  for (int k = 0; k < t.nnz(); ++k)
    if (t.col[k] != j) out.add(t.row[k], t.col[k], t.val[k]);
  for (int i = 0; i < t.m; ++i)
    if (col[i] != 0.0) out.add(i + 1, j, col[i]);
  return out;
}

inline std::vector<double> column_of(const Triplets &t, int j) {
  std::vector<double> c(t.m, 0.0);
  for (int k = 0; k < t.nnz(); ++k)
    if (t.col[k] == j) c[t.row[k] - 1] += t.val[k];
  return c;
}

inline std::vector<double> random_vector(int n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(n);
  for (auto &e : x) e = u(gen);
  return x;
}

inline double norm_inf(const std::vector<double> &x) {
  double s = 0;
  for (double e : x) s = std::max(s, std::fabs(e));
  return s;
}

// ||B x - b|| / (||B|| ||x|| + ||b||)
inline double relative_residual(const Dense &B, const std::vector<double> &x,
                                const std::vector<double> &b) {
  std::vector<double> r = B.times(x);
  for (size_t i = 0; i < r.size(); ++i) r[i] -= b[i];
  return norm_inf(r) / (B.norm_inf() * norm_inf(x) + norm_inf(b));
}

inline double relative_residual_transpose(const Dense &B, const std::vector<double> &y,
                                          const std::vector<double> &c) {
  std::vector<double> r = B.times_transpose(y);
  for (size_t i = 0; i < r.size(); ++i) r[i] -= c[i];
  return norm_inf(r) / (B.norm_inf() * norm_inf(y) + norm_inf(c));
}

inline int storage_for(const Triplets &t) {
  return std::max(5 * std::max(t.m, t.n), static_cast<int>(2.5 * t.nnz())) + 64;
}

}  // namespace lu_test
