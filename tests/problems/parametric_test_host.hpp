// Test hosts for the parametric records: the callbacks the PLCP and the
// PMCP interfaces share (start, bounds with the parameter, basis with its
// status, finish with t, names), recording the order of the calls and what
// the finish received; the PLCP host adds M, q and r, the PMCP host a small
// nonlinear F with its Jacobian and dF/dt.
#pragma once

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../solver/lcp_test_host.hpp"
#include "linalg/vector_impl.hpp"
#include "tests/linalg/sparse_test_util.hpp"
#include "zarn.h"

namespace parametric_test {

constexpr double kInf = 1e20;

using sparse_test::dense;
using sparse_test::values;

inline DenseVector *vector_of(const std::vector<double> &a) {
  DenseVector *v = DenseVector_Create(static_cast<int>(a.size()));
  DenseVector_Zeros(v, static_cast<int>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) v->array[i] = a[i];
  return v;
}
inline IDenseVector *statuses_of(const std::vector<int> &a) {
  IDenseVector *v = IDenseVector_Create(static_cast<int>(a.size()));
  IDenseVector_Zeros(v, static_cast<int>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) v->array[i] = a[i];
  return v;
}

struct HostBase {
  int n = 0;
  // problem_size's nnz when not kOwnCount, else the host's entry count
  static constexpr int kOwnCount = INT_MIN;
  int size_nnz = kOwnCount;
  std::vector<double> x, l, u;
  double t = 0.0, t_l = -kInf, t_u = kInf;
  std::vector<int> statuses;
  int basisT = 0;
  bool with_bounds = true, with_basis = false, with_names = false;

  std::vector<std::string> calls;
  std::vector<double> solution;  // what finish received
  double solution_t = -1.0;

  HostBase() = default;
  HostBase(const HostBase &) = delete;
  HostBase &operator=(const HostBase &) = delete;

  // n variables on [0, inf) at 0, statuses 0, t in (-inf, inf) at 0.
  void resize(int size) {
    n = size;
    x.assign(n, 0.0);
    l.assign(n, 0.0);
    u.assign(n, kInf);
    statuses.assign(n, 0);
  }

 protected:
  template <class H>
  static H &self(void *data) {
    return *static_cast<H *>(static_cast<HostBase *>(data));
  }
  static HostBase &base(void *data) { return *static_cast<HostBase *>(data); }
  static void start(void *data) { base(data).calls.push_back("start"); }
  static void bounds(void *data, int n, double *x, double *l, double *u, double *t, double *t_l,
                     double *t_u) {
    HostBase &h = base(data);
    h.calls.push_back("bounds");
    // the defaults come in: 0, -infinity, +infinity
    if (n > 0 && (x[0] != 0.0 || l[0] != -kInf || u[0] != kInf || *t != 0.0 || *t_l != -kInf ||
                  *t_u != kInf))
      h.calls.push_back("bounds without defaults");
    for (int i = 0; i < n; ++i) {
      x[i] = h.x[i];
      l[i] = h.l[i];
      u[i] = h.u[i];
    }
    *t = h.t;
    *t_l = h.t_l;
    *t_u = h.t_u;
  }
  static void basis(void *data, int n, int *basis, int *basisT) {
    HostBase &h = base(data);
    h.calls.push_back("basis");
    for (int i = 0; i < n; ++i) basis[i] = h.statuses[i];
    *basisT = h.basisT;
  }
  static void finish(void *data, double *x, double t) {
    HostBase &h = base(data);
    h.calls.push_back("finish");
    h.solution.assign(x, x + h.n);
    h.solution_t = t;
  }
  static int variable_name(void *data, int i, char *buf, int len) {
    base(data).calls.push_back("variable_name");
    return std::snprintf(buf, static_cast<std::size_t>(len), "var%d", i);
  }
  static int constraint_name(void *data, int i, char *buf, int len) {
    base(data).calls.push_back("constraint_name");
    return std::snprintf(buf, static_cast<std::size_t>(len), "row%d", i);
  }

  // The optional slots of either record, as the flags say.
  template <class I>
  void fill_optional(I *r) {
    r->interface_data = this;
    r->start = &HostBase::start;
    r->finish = &HostBase::finish;
    r->bounds = with_bounds ? &HostBase::bounds : nullptr;
    r->basis = with_basis ? &HostBase::basis : nullptr;
    r->variable_name = with_names ? &HostBase::variable_name : nullptr;
    r->constraint_name = with_names ? &HostBase::constraint_name : nullptr;
  }
};

// F(z, t) = M z + q + t r; M and q are kept as the LCP test host keeps
// them (lcp.report_nnz spoils get_data's count), r beside them.
struct PlcpHost : HostBase {
  lcp_test::Host lcp;
  std::vector<double> r;
  PLCP_Interface record{};

  // Dense M by rows (zeros are not stored).
  void set_dense(const std::vector<std::vector<double>> &M, const std::vector<double> &qv,
                 const std::vector<double> &rv) {
    lcp.set_dense(M, qv);
    resize(lcp.n);
    r = rv;
  }
  int nnz() const { return lcp.nnz(); }

  PLCP_Interface *interface() {
    record = PLCP_Interface{};
    fill_optional(&record);
    record.problem_size = &PlcpHost::problem_size;
    record.get_data = &PlcpHost::get_data;
    return &record;
  }
  void install() { PLCP_SetInterface(interface()); }
  PLCP *create() const { return PLCP_Create(n > 0 ? n : 1, nnz() > 0 ? nnz() : 1); }

 private:
  static void problem_size(void *data, int *n, int *nnz) {
    PlcpHost &h = self<PlcpHost>(data);
    h.calls.push_back("problem_size");
    *n = h.n;
    *nnz = h.size_nnz != kOwnCount ? h.size_nnz : h.nnz();
  }
  static void get_data(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                       double *value, double *q, double *r) {
    PlcpHost &h = self<PlcpHost>(data);
    h.calls.push_back("get_data");
    const lcp_test::Host &m = h.lcp;
    if (*nnz < m.nnz()) h.calls.push_back("get_data without room");
    for (int j = 0; j < n; ++j) {
      col_start[j] = m.col_start[j];
      col_len[j] = m.col_len[j];
    }
    for (int k = 0; k < m.nnz() && k < *nnz; ++k) {
      row[k] = m.row[k];
      value[k] = m.value[k];
    }
    for (int i = 0; i < n; ++i) {
      q[i] = m.q[i];
      r[i] = h.r[i];
    }
    *nnz = m.report_nnz >= 0 ? m.report_nnz : m.nnz();
  }
};

// Three variables:
//   F1 = x1^2 + x2 + t
//   F2 = x1 x3 - x3 + 2 t        (no entry in column 2: J(2, 2) is absent)
//   F3 = x3^3 + t x2 + t^2
// Columns of J: 1: (1, 2 x1), (2, x3); 2: (1, 1), (3, t); 3: (2, x1 - 1),
// (3, 3 x3^2). dF/dt = (1, 2, x2 + 2 t).
struct PmcpHost : HostBase {
  int errors = 0;       // domain errors every evaluation reports
  int report_nnz = -1;  // jacobian_evaluation's returned count when >= 0
  int first_row = 1;    // the first entry's row index (1 in the pattern)
  bool empty_jacobian = false;  // writes no entries at all
  // what the last evaluation received
  int seen_n = 0;
  const double *seen_array = nullptr;
  std::vector<double> seen_x;
  double seen_t = 0.0;
  PMCP_Interface record{};

  PmcpHost() { resize(3); }

  static std::vector<double> F(const std::vector<double> &x, double t) {
    return {x[0] * x[0] + x[1] + t, x[0] * x[2] - x[2] + 2 * t,
            x[2] * x[2] * x[2] + t * x[1] + t * t};
  }
  static std::vector<double> dfdt(const std::vector<double> &x, double t) {
    return {1, 2, x[1] + 2 * t};
  }
  // J(i, j) of the host's pattern, 0 where it stores nothing.
  static double J(const std::vector<double> &x, double t, int i, int j) {
    const double d[3][3] = {{2 * x[0], 1, 0}, {x[2], 0, x[0] - 1}, {0, t, 3 * x[2] * x[2]}};
    return d[i - 1][j - 1];
  }

  PMCP_Interface *interface() {
    record = PMCP_Interface{};
    fill_optional(&record);
    record.problem_size = &PmcpHost::problem_size;
    record.function_evaluation = &PmcpHost::function;
    record.jacobian_evaluation = &PmcpHost::jacobian;
    return &record;
  }
  void install() { PMCP_SetInterface(interface()); }
  PMCP *create() const { return PMCP_Create(n > 0 ? n : 1, 6); }

 private:
  static void problem_size(void *data, int *n, int *nnz) {
    PmcpHost &h = self<PmcpHost>(data);
    h.calls.push_back("problem_size");
    *n = h.n;
    *nnz = h.size_nnz != kOwnCount ? h.size_nnz : 6;
  }
  void see(int n, const double *x, double t) {
    seen_n = n;
    seen_array = x;
    seen_x.assign(x, x + n);
    seen_t = t;
  }
  static int function(void *data, int n, double *x, double t, double *f) {
    PmcpHost &h = self<PmcpHost>(data);
    h.calls.push_back("function_evaluation");
    h.see(n, x, t);
    const std::vector<double> v = F(h.seen_x, t);
    for (int i = 0; i < 3; ++i) f[i] = v[i];
    return h.errors;
  }
  static int jacobian(void *data, int n, double *x, double t, int wantf, int *nnz,
                      int *col_start, int *col_len, int *row, double *value, double *f,
                      double *df) {
    PmcpHost &h = self<PmcpHost>(data);
    h.calls.push_back(wantf == 1 ? "jacobian_evaluation" : "jacobian_evaluation without f");
    h.see(n, x, t);
    if (!h.empty_jacobian && *nnz < 6) {
      h.calls.push_back("jacobian_evaluation without room");
      *nnz = 0;
      return 1;
    }
    const std::vector<double> &z = h.seen_x;
    const int rows[6] = {1, 2, 1, 3, 2, 3}, cols[6] = {1, 1, 2, 2, 3, 3};
    for (int k = 0; k < (h.empty_jacobian ? 0 : 6); ++k) {
      row[k] = k == 0 ? h.first_row : rows[k];
      value[k] = J(z, t, rows[k], cols[k]);
    }
    for (int j = 0; j < 3; ++j) {
      col_start[j] = h.empty_jacobian ? 1 : 2 * j + 1;
      col_len[j] = h.empty_jacobian ? 0 : 2;
    }
    const std::vector<double> v = F(z, t), d = dfdt(z, t);
    for (int i = 0; i < 3; ++i) {
      f[i] = v[i];
      df[i] = d[i];
    }
    *nnz = h.report_nnz >= 0 ? h.report_nnz : h.empty_jacobian ? 0 : 6;
    return h.errors;
  }
};

}  // namespace parametric_test
