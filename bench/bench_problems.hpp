// bench_problems: the sparse complementarity problems the pivotal-method and
// solver benchmarks pose.
//
//   obstacle  membrane over an obstacle on the unit square, 5-point
//             Laplacian on an N x N interior grid (h = 1 / (N + 1), zero
//             boundary): u >= psi, M u - h^2 f >= 0, complementary, with a
//             constant downward load f = -kLoad and a wavy obstacle psi.
//             M = tridiag blocks (4 on the diagonal, -1 to each neighbour),
//             symmetric positive definite.
//   P-matrix  strictly row-diagonally dominant, positive diagonal, a few
//             random off-diagonal entries per column (inside a band, or
//             anywhere): every principal minor is positive.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

// A square sparse matrix in compressed columns, 1-based as the callback
// records hand it over; rows sorted within each column, no duplicates.
struct Csc {
  int n = 0;
  std::vector<int> start, len, row;
  std::vector<double> val;

  int nnz() const { return static_cast<int>(row.size()); }

  // From 0-based triplets; duplicates are summed.
  static Csc from_triplets(int n, std::vector<int> r, std::vector<int> c, std::vector<double> v) {
    std::vector<std::size_t> order(v.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return c[a] != c[b] ? c[a] < c[b] : r[a] < r[b];
    });
    Csc m;
    m.n = n;
    m.start.assign(n, 0);
    m.len.assign(n, 0);
    int last_r = -1, last_c = -1;
    for (std::size_t q : order) {
      if (r[q] == last_r && c[q] == last_c) {
        m.val.back() += v[q];
        continue;
      }
      m.row.push_back(r[q] + 1);
      m.val.push_back(v[q]);
      ++m.len[c[q]];
      last_r = r[q];
      last_c = c[q];
    }
    int s = 1;
    for (int j = 0; j < n; ++j) {
      m.start[j] = s;
      s += m.len[j];
    }
    return m;
  }

  // y := M x
  void multiply(const std::vector<double> &x, std::vector<double> &y) const {
    y.assign(n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = start[j] - 1, e = k + len[j]; k < e; ++k) y[row[k] - 1] += val[k] * x[j];
  }
};

// An LCP in the form the pivotal method takes: l <= z <= u, F = M z + q.
struct LcpData {
  Csc M;
  std::vector<double> q, l, u, x0;
};

constexpr double kInf = 1e20;

// The obstacle problem's grid data.
struct Obstacle {
  int N = 0;
  double h = 0.0;
  Csc M;                    // 5-point Laplacian, unscaled (4, -1)
  std::vector<double> psi;  // obstacle at the nodes
  std::vector<double> q0;   // -h^2 f
};

constexpr double kLoad = 15.0;  // f = -kLoad pushes the membrane down

inline Obstacle make_obstacle(int N) {
  Obstacle o;
  o.N = N;
  o.h = 1.0 / (N + 1);
  const int n = N * N;
  std::vector<int> r, c;
  std::vector<double> v;
  r.reserve(5 * static_cast<std::size_t>(n));
  c.reserve(5 * static_cast<std::size_t>(n));
  v.reserve(5 * static_cast<std::size_t>(n));
  auto add = [&](int i, int j, double x) {
    r.push_back(i);
    c.push_back(j);
    v.push_back(x);
  };
  o.psi.resize(n);
  o.q0.assign(n, o.h * o.h * kLoad);
  const double pi = 3.14159265358979323846;
  for (int gi = 0; gi < N; ++gi)
    for (int gj = 0; gj < N; ++gj) {
      const int k = gi * N + gj;
      add(k, k, 4.0);
      if (gi > 0) add(k - N, k, -1.0);
      if (gi < N - 1) add(k + N, k, -1.0);
      if (gj > 0) add(k - 1, k, -1.0);
      if (gj < N - 1) add(k + 1, k, -1.0);
      const double x = (gj + 1) * o.h, y = (gi + 1) * o.h;
      o.psi[k] = -0.2 + 0.02 * std::sin(3 * pi * x) * std::sin(3 * pi * y);
    }
  o.M = Csc::from_triplets(n, std::move(r), std::move(c), std::move(v));
  return o;
}

// The obstacle problem as an LCP in z = u - psi >= 0: F = M z + (M psi - h^2 f).
inline LcpData obstacle_lcp(int N) {
  Obstacle o = make_obstacle(N);
  LcpData d;
  const int n = N * N;
  o.M.multiply(o.psi, d.q);
  for (int i = 0; i < n; ++i) d.q[i] += o.q0[i];
  d.M = std::move(o.M);
  d.l.assign(n, 0.0);
  d.u.assign(n, kInf);
  d.x0.assign(n, 0.0);
  return d;
}

// A random sparse P-matrix LCP on [0, inf): per column `per_col`
// off-diagonal entries in U(-1, 1), at rows within `band` of the diagonal
// (band <= 0: anywhere); diagonal = row's off-diagonal 1-norm + U(0.5, 1.5);
// q in U(-1, 1).
inline LcpData random_p_lcp(int n, int per_col, int band, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), margin(0.5, 1.5);
  std::vector<int> r, c;
  std::vector<double> v;
  std::vector<double> rowsum(n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int e = 0; e < per_col; ++e) {
      int i;
      if (band > 0) {
        std::uniform_int_distribution<int> off(-band, band);
        i = j + off(gen);
      } else {
        std::uniform_int_distribution<int> any(0, n - 1);
        i = any(gen);
      }
      if (i < 0 || i >= n || i == j) continue;
      const double x = unit(gen);
      r.push_back(i);
      c.push_back(j);
      v.push_back(x);
      rowsum[i] += std::fabs(x);
    }
  for (int i = 0; i < n; ++i) {
    r.push_back(i);
    c.push_back(i);
    v.push_back(rowsum[i] + margin(gen));
  }
  LcpData d;
  d.M = Csc::from_triplets(n, std::move(r), std::move(c), std::move(v));
  d.q.resize(n);
  for (double &x : d.q) x = unit(gen);
  d.l.assign(n, 0.0);
  d.u.assign(n, kInf);
  d.x0.assign(n, 0.0);
  return d;
}

// Largest violation of the box complementarity conditions of l <= z <= u,
// F = M z + q at z (bounds, and the distance to the nearest of the three
// pieces per row).
inline double lcp_error(const LcpData &d, const std::vector<double> &z) {
  std::vector<double> f;
  d.M.multiply(z, f);
  double worst = 0.0;
  for (int i = 0; i < d.M.n; ++i) {
    const double fi = f[i] + d.q[i];
    worst = std::fmax(worst, d.l[i] - z[i]);
    worst = std::fmax(worst, z[i] - d.u[i]);
    double piece = std::fabs(fi);
    if (d.l[i] > -kInf) piece = std::fmin(piece, std::fmax(z[i] - d.l[i], -fi));
    if (d.u[i] < kInf) piece = std::fmin(piece, std::fmax(d.u[i] - z[i], fi));
    worst = std::fmax(worst, piece);
  }
  return worst;
}

}  // namespace bench
