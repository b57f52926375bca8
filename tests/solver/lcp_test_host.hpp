// A small LCP host for tests: an LCP_Interface over a dense or sparse M, q,
// bounds and a starting point, recording the order of its callbacks and the
// solution handed to its finish; and a brute-force reference that solves a
// small box LCP by enumerating every complementary piece.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "zarn.h"

namespace lcp_test {

constexpr double kInf = 1e20;

struct Host {
  int n = 0;
  // M in compressed columns, 1-based as the callback hands it over.
  std::vector<int> col_start, col_len, row;
  std::vector<double> value;
  std::vector<double> q, l, u, x;
  std::vector<int> statuses;  // handed out by the basis callback when set
  bool with_basis = false;
  bool with_eval = false;     // eval returns M x + q at the host's x plus eval_shift
  double eval_shift = 0.0;
  bool with_names = false;    // names "var<i>" / "row<i>"
  int size_nnz = -1;          // problem_size's nnz when >= 0, else the entry count
  int report_nnz = -1;        // get_data's returned count when >= 0, else the entry count

  std::vector<std::string> calls;
  std::vector<double> solution;  // what finish received
  int finishes = 0;

  LCP_Interface record{};

  Host() = default;
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // Dense M by rows (zeros are not stored); q; bounds default to [0, inf)
  // and the point to 0.
  void set_dense(const std::vector<std::vector<double>> &M, const std::vector<double> &qv) {
    n = static_cast<int>(qv.size());
    col_start.assign(n, 0);
    col_len.assign(n, 0);
    row.clear();
    value.clear();
    for (int j = 0; j < n; ++j) {
      col_start[j] = static_cast<int>(row.size()) + 1;
      for (int i = 0; i < n; ++i)
        if (M[i][j] != 0.0) {
          row.push_back(i + 1);
          value.push_back(M[i][j]);
        }
      col_len[j] = static_cast<int>(row.size()) + 1 - col_start[j];
    }
    q = qv;
    l.assign(n, 0.0);
    u.assign(n, kInf);
    x.assign(n, 0.0);
  }

  // Triplets (row, column, value), 1-based, stored column by column in the
  // order given.
  void set_sparse(int size, const std::vector<std::vector<double>> &triplets,
                  const std::vector<double> &qv) {
    n = size;
    col_start.assign(n, 0);
    col_len.assign(n, 0);
    row.clear();
    value.clear();
    for (int j = 1; j <= n; ++j) {
      col_start[j - 1] = static_cast<int>(row.size()) + 1;
      for (const auto &t : triplets)
        if (static_cast<int>(t[1]) == j) {
          row.push_back(static_cast<int>(t[0]));
          value.push_back(t[2]);
        }
      col_len[j - 1] = static_cast<int>(row.size()) + 1 - col_start[j - 1];
    }
    q = qv;
    l.assign(n, 0.0);
    u.assign(n, kInf);
    x.assign(n, 0.0);
  }

  int nnz() const { return static_cast<int>(row.size()); }

  double entry(int i, int j) const {  // 1-based
    for (int k = col_start[j - 1] - 1; k < col_start[j - 1] - 1 + col_len[j - 1]; ++k)
      if (row[k] == i) return value[k];
    return 0.0;
  }

  // F = M z + q.
  std::vector<double> F(const std::vector<double> &z) const {
    std::vector<double> f = q;
    for (int j = 0; j < n; ++j)
      for (int k = col_start[j] - 1; k < col_start[j] - 1 + col_len[j]; ++k)
        f[row[k] - 1] += value[k] * z[j];
    return f;
  }

  LCP_Interface *interface() {
    record = LCP_Interface{this,           &Host::problem_size, &Host::bounds, &Host::get_data,
                           &Host::start,   &Host::finish,       nullptr,       nullptr,
                           nullptr,        nullptr};
    if (with_names) {
      record.variable_name = &Host::variable_name;
      record.constraint_name = &Host::constraint_name;
    }
    if (with_basis) record.basis = &Host::basis;
    if (with_eval) record.eval = &Host::eval;
    return &record;
  }
  void install() { LCP_SetInterface(interface()); }

  // An LCP record sized for this host.
  LCP *create() const { return LCP_Create(n > 0 ? n : 1, nnz() > 0 ? nnz() : 1); }

 private:
  static Host &self(void *data) { return *static_cast<Host *>(data); }
  static void problem_size(void *data, int *n, int *nnz) {
    Host &h = self(data);
    h.calls.push_back("problem_size");
    *n = h.n;
    *nnz = h.size_nnz >= 0 ? h.size_nnz : h.nnz();
  }
  static void bounds(void *data, int n, double *x, double *l, double *u) {
    Host &h = self(data);
    h.calls.push_back("bounds");
    for (int i = 0; i < n; ++i) {
      x[i] = h.x[i];
      l[i] = h.l[i];
      u[i] = h.u[i];
    }
  }
  static void get_data(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                       double *value, double *q) {
    Host &h = self(data);
    h.calls.push_back("get_data");
    if (*nnz < h.nnz()) {
      std::fprintf(stderr, "lcp_test::Host: capacity %d below %d\n", *nnz, h.nnz());
      std::abort();
    }
    for (int j = 0; j < n; ++j) {
      col_start[j] = h.col_start[j];
      col_len[j] = h.col_len[j];
    }
    for (int k = 0; k < h.nnz(); ++k) {
      row[k] = h.row[k];
      value[k] = h.value[k];
    }
    for (int i = 0; i < n; ++i) q[i] = h.q[i];
    *nnz = h.report_nnz >= 0 ? h.report_nnz : h.nnz();
  }
  static void start(void *data) { self(data).calls.push_back("start"); }
  static void finish(void *data, double *x) {
    Host &h = self(data);
    h.calls.push_back("finish");
    h.solution.assign(x, x + h.n);
    ++h.finishes;
  }
  static int variable_name(void *data, int i, char *buf, int len) {
    self(data).calls.push_back("variable_name");
    return std::snprintf(buf, static_cast<std::size_t>(len), "var%d", i);
  }
  static int constraint_name(void *data, int i, char *buf, int len) {
    self(data).calls.push_back("constraint_name");
    return std::snprintf(buf, static_cast<std::size_t>(len), "row%d", i);
  }
  static void basis(void *data, int n, int *basis) {
    Host &h = self(data);
    h.calls.push_back("basis");
    for (int i = 0; i < n; ++i) basis[i] = h.statuses[i];
  }
  static void eval(void *data, int n, double *F) {
    Host &h = self(data);
    h.calls.push_back("eval");
    const std::vector<double> f = h.F(h.x);
    for (int i = 0; i < n; ++i) F[i] = f[i] + h.eval_shift;
  }
};

// An LCP, bounds [0, inf), whose solution as the finish reports it (the
// nonbasic slacks at zero) has a basic slack 6e-7 below zero, beyond the
// expand rule's relaxation: from the slack start the pivotal method ends
// it after 8 pivots as a failed reset (code 6).
struct DenseLCP {
  std::vector<std::vector<double>> M;
  std::vector<double> q;
};
inline DenseLCP beyond_relaxation() {
  const double e = 1e-7;
  return {{{4, 1, 0, 0, 0, 0, 0, 0},
           {-0.5, 5, 0, -1.5, 0, 0, -1.5, -0.5},
           {0, 0, 1, 0, 0, 0, 0, 0},
           {0, 0, 0, 2, 0, 0, -1, 0},
           {0, 0, 0, 1, 2.5, 0, 0, -0.5},
           {0, 0, 0, -0.5, 1.5, 3, 0, 0},
           {0, 0, 1.5, -1, 0, 0, 5.5, 0},
           {0.5, -1.5, 0, 0, 0, 0, -1.5, 5.5}},
          {-1.0 + 3 * e, (-1.0 + 3 * e) - 0.75, -1.0 + e, -1.0 - 3 * e, -1.0 + 2 * e, -1.0,
           -1.0 - 3 * e, -1.0}};
}

// Largest violation of the box complementarity conditions at z:
// bounds, and F >= 0 at a lower bound, F <= 0 at an upper bound, F = 0
// strictly between (a variable at both-infinite bounds needs F = 0).
inline double complementarity_error(const Host &h, const std::vector<double> &z) {
  const std::vector<double> f = h.F(z);
  double worst = 0.0;
  for (int i = 0; i < h.n; ++i) {
    worst = std::fmax(worst, h.l[i] - z[i]);
    worst = std::fmax(worst, z[i] - h.u[i]);
    // the smaller of the distances to each of the three pieces
    double piece = std::fabs(f[i]);
    if (h.l[i] > -kInf) piece = std::fmin(piece, std::fmax(z[i] - h.l[i], -f[i]));
    if (h.u[i] < kInf) piece = std::fmin(piece, std::fmax(h.u[i] - z[i], f[i]));
    worst = std::fmax(worst, piece);
  }
  return worst;
}

// Solves A x = b by Gaussian elimination with partial pivoting; false when
// A is singular.
inline bool dense_solve(std::vector<std::vector<double>> A, std::vector<double> b,
                        std::vector<double> *x) {
  const int m = static_cast<int>(b.size());
  for (int k = 0; k < m; ++k) {
    int p = k;
    for (int i = k + 1; i < m; ++i)
      if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
    if (std::fabs(A[p][k]) < 1e-12) return false;
    std::swap(A[p], A[k]);
    std::swap(b[p], b[k]);
    for (int i = k + 1; i < m; ++i) {
      const double f = A[i][k] / A[k][k];
      for (int j = k; j < m; ++j) A[i][j] -= f * A[k][j];
      b[i] -= f * b[k];
    }
  }
  x->assign(m, 0.0);
  for (int k = m - 1; k >= 0; --k) {
    double s = b[k];
    for (int j = k + 1; j < m; ++j) s -= A[k][j] * (*x)[j];
    (*x)[k] = s / A[k][k];
  }
  return true;
}

// Every solution of the box LCP among the 3^n complementary pieces (each
// variable at its lower bound, at its upper bound, or between with F = 0).
inline std::vector<std::vector<double>> brute_force(const Host &h, double tol = 1e-9) {
  const int n = h.n;
  std::vector<std::vector<double>> found;
  std::vector<int> piece(n, 0);  // 0 lower, 1 upper, 2 between
  for (;;) {
    bool possible = true;
    std::vector<double> z(n, 0.0);
    std::vector<int> free_vars;
    for (int i = 0; i < n; ++i) {
      if (piece[i] == 0) possible = possible && h.l[i] > -kInf, z[i] = h.l[i];
      else if (piece[i] == 1) possible = possible && h.u[i] < kInf, z[i] = h.u[i];
      else free_vars.push_back(i);
    }
    if (possible && !free_vars.empty()) {
      const int m = static_cast<int>(free_vars.size());
      std::vector<std::vector<double>> A(m, std::vector<double>(m));
      std::vector<double> b(m);
      std::vector<double> fixed = z;
      for (int i : free_vars) fixed[i] = 0.0;
      const std::vector<double> f0 = h.F(fixed);
      for (int a = 0; a < m; ++a) {
        for (int c = 0; c < m; ++c) A[a][c] = h.entry(free_vars[a] + 1, free_vars[c] + 1);
        b[a] = -f0[free_vars[a]];
      }
      std::vector<double> zb;
      possible = dense_solve(A, b, &zb);
      if (possible)
        for (int a = 0; a < m; ++a) z[free_vars[a]] = zb[a];
    }
    if (possible && complementarity_error(h, z) <= tol) {
      bool duplicate = false;
      for (const auto &s : found) {
        double d = 0.0;
        for (int i = 0; i < n; ++i) d = std::fmax(d, std::fabs(s[i] - z[i]));
        duplicate = duplicate || d <= 1e-7;
      }
      if (!duplicate) found.push_back(z);
    }
    int k = 0;
    while (k < n && ++piece[k] == 3) piece[k++] = 0;
    if (k == n) break;
  }
  return found;
}

}  // namespace lcp_test
