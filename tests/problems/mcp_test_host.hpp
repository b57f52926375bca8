// A reusable MCP host for tests: an MCP_Interface (and optional objective
// and presolve records) made from lambdas or from a dense F/J, logging every
// callback by name so tests can check which ran and in what order.
//
//   mcp_test::Host host = mcp_test::Host::linear({{2, 1}, {1, 2}}, {-1, -1});
//   host.l = {0, 0};
//   MCP *mcp = MCP_Create(2, 4);
//   host.install(mcp);            // MCP_SetInterface with host.record()
//   MCP_Start(mcp);
//
// The Jacobian is written column by column as a host would: the stored
// entries are those of `pattern` when it is set, else the nonzeros of J(x)
// (every entry with store_zeros), rows in increasing order (decreasing
// with reverse_rows), `gap` unused positions after each column.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/linalg/sparse_test_util.hpp"
#include "zarn.h"

namespace mcp_test {

using Vec = std::vector<double>;
using Dense = std::vector<std::vector<double>>;  // row-major: J[row][column]
using MCPHandle = sparse_test::Handle<MCP, MCP_Destroy>;

struct Host {
  int n = 0;
  int nnz = -1;  // reported by problem_size; -1: the entries J(x0) stores
  Vec x0, l, u;  // written by bounds when not empty
  std::vector<int> basis;  // the basis slot is installed when not empty
  std::function<Vec(const Vec &)> F;
  std::function<Dense(const Vec &)> J;
  // Domain errors reported at x (0: defined), by both evaluations.
  std::function<int(const Vec &)> errors;
  std::vector<std::vector<bool>> pattern;
  bool store_zeros = false;
  bool reverse_rows = false;
  int gap = 0;
  bool with_start = true, with_finish = true;
  std::function<std::string(int)> variable_name, constraint_name;

  std::vector<std::string> calls;
  Vec finish_x;          // the point finish received
  Vec last_x;            // the point of the last evaluation
  int last_capacity = 0; // *nnz on entry of the last Jacobian call

  // F = M x + q, J = M.
  static Host linear(const Dense &M, const Vec &q) {
    Host h;
    h.n = static_cast<int>(q.size());
    h.F = [M, q](const Vec &x) {
      Vec f(q);
      for (size_t i = 0; i < q.size(); ++i)
        for (size_t j = 0; j < x.size(); ++j) f[i] += M[i][j] * x[j];
      return f;
    };
    h.J = [M](const Vec &) { return M; };
    return h;
  }

  int count(const std::string &name) const {
    int c = 0;
    for (const auto &s : calls) c += s == name;
    return c;
  }

  MCP_Interface record() {
    MCP_Interface r;
    std::memset(&r, 0, sizeof r);
    r.interface_data = this;
    r.problem_size = &problem_size_cb;
    r.bounds = &bounds_cb;
    r.function_evaluation = &function_cb;
    r.jacobian_evaluation = &jacobian_cb;
    if (with_start) r.start = &start_cb;
    if (with_finish) r.finish = &finish_cb;
    if (variable_name) r.variable_name = &variable_name_cb;
    if (constraint_name) r.constraint_name = &constraint_name_cb;
    if (!basis.empty()) r.basis = &basis_cb;
    return r;
  }

  void install(MCP *mcp) {
    MCP_Interface r = record();
    MCP_SetInterface(mcp, &r);
  }

  bool stores(const Dense &Jx, int i, int j) const {
    if (!pattern.empty()) return pattern[i][j];
    return store_zeros || Jx[i][j] != 0.0;
  }

  int stored_entries(const Vec &x) const {
    const Dense Jx = J(x);
    int k = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) k += stores(Jx, i, j);
    return k;
  }

 private:
  static Host &self(void *d) { return *static_cast<Host *>(d); }
  static Vec point(int n, const double *x) { return Vec(x, x + n); }

  static void problem_size_cb(void *d, int *n, int *nnz) {
    Host &h = self(d);
    h.calls.push_back("problem_size");
    *n = h.n;
    *nnz = h.nnz >= 0 ? h.nnz : (h.n > 0 ? h.stored_entries(h.x0.empty() ? Vec(h.n) : h.x0) : 0);
  }
  static void bounds_cb(void *d, int n, double *x, double *l, double *u) {
    Host &h = self(d);
    h.calls.push_back("bounds");
    for (int i = 0; i < n; ++i) {
      if (!h.x0.empty()) x[i] = h.x0[i];
      if (!h.l.empty()) l[i] = h.l[i];
      if (!h.u.empty()) u[i] = h.u[i];
    }
  }
  static int function_cb(void *d, int n, double *x, double *f) {
    Host &h = self(d);
    h.calls.push_back("function_evaluation");
    h.last_x = point(n, x);
    const Vec fx = h.F(h.last_x);
    for (int i = 0; i < n; ++i) f[i] = fx[i];
    return h.errors ? h.errors(h.last_x) : 0;
  }
  static int jacobian_cb(void *d, int n, double *x, int wantf, double *f, int *nnz,
                         int *col_start, int *col_len, int *row, double *value) {
    Host &h = self(d);
    h.calls.push_back("jacobian_evaluation");
    h.last_x = point(n, x);
    h.last_capacity = *nnz;
    if (wantf) {
      const Vec fx = h.F(h.last_x);
      for (int i = 0; i < n; ++i) f[i] = fx[i];
    }
    const Dense Jx = h.J(h.last_x);
    int p = 0, stored = 0;
    for (int j = 0; j < n; ++j) {
      col_start[j] = p + 1;
      int len = 0;
      for (int t = 0; t < n; ++t) {
        const int i = h.reverse_rows ? n - 1 - t : t;
        if (!h.stores(Jx, i, j)) continue;
        if (p >= *nnz) {
          std::fprintf(stderr, "mcp_test::Host: Jacobian capacity %d exceeded\n", *nnz);
          std::abort();
        }
        row[p] = i + 1;
        value[p] = Jx[i][j];
        ++p, ++len, ++stored;
      }
      col_len[j] = len;
      p += h.gap;  // positions left unused between columns
    }
    // the count covers the extent: the last column's end
    *nnz = stored > 0 ? p - h.gap : 0;
    return h.errors ? h.errors(h.last_x) : 0;
  }
  static void start_cb(void *d) { self(d).calls.push_back("start"); }
  static void finish_cb(void *d, double *x) {
    Host &h = self(d);
    h.calls.push_back("finish");
    h.finish_x = point(h.n, x);
  }
  static int name_to(const std::string &s, char *buffer, int length) {
    std::snprintf(buffer, static_cast<size_t>(length), "%s", s.c_str());
    return static_cast<int>(s.size());
  }
  static int variable_name_cb(void *d, int i, char *buffer, int length) {
    Host &h = self(d);
    h.calls.push_back("variable_name");
    return name_to(h.variable_name(i), buffer, length);
  }
  static int constraint_name_cb(void *d, int i, char *buffer, int length) {
    Host &h = self(d);
    h.calls.push_back("constraint_name");
    return name_to(h.constraint_name(i), buffer, length);
  }
  static void basis_cb(void *d, int n, int *b) {
    Host &h = self(d);
    h.calls.push_back("basis");
    for (int i = 0; i < n; ++i) b[i] = h.basis[i];
  }
};

// An objective record: value f(x) and gradient g(x) at the model point,
// logged into the host's call list.
struct Objective {
  std::function<double(const Vec &)> f;
  std::function<Vec(const Vec &)> g;
  std::function<int(const Vec &)> errors;
  std::vector<std::string> *calls = nullptr;
  bool with_start = true, with_finish = true;

  MCP_NLPInterface record() {
    MCP_NLPInterface r;
    std::memset(&r, 0, sizeof r);
    r.nlp_data = this;
    r.objective_gradient = &objective_cb;
    if (with_start) r.start = &start_cb;
    if (with_finish) r.finish = &finish_cb;
    return r;
  }
  void install(MCP *mcp) {
    MCP_NLPInterface r = record();
    MCP_SetNLPInterface(mcp, &r);
  }

 private:
  static Objective &self(void *d) { return *static_cast<Objective *>(d); }
  void log(const char *s) {
    if (calls) calls->push_back(s);
  }
  static int objective_cb(void *d, int n, double *x, int want, double *value, double *gradient) {
    Objective &o = self(d);
    o.log(want == 1 ? "objective_gradient" : "objective_gradient(want != 1)");
    const Vec p(x, x + n);
    *value = o.f(p);
    const Vec gx = o.g(p);
    for (int i = 0; i < n; ++i) gradient[i] = gx[i];
    return o.errors ? o.errors(p) : 0;
  }
  static void start_cb(void *d) { self(d).log("nlp_start"); }
  static void finish_cb(void *d, double *) { self(d).log("nlp_finish"); }
};

// A presolve record whose four hooks log into the host's call list.
struct PresolveHooks {
  std::vector<std::string> *calls = nullptr;

  MCP_PresolveInterface record() {
    MCP_PresolveInterface r;
    std::memset(&r, 0, sizeof r);
    r.presolve_data = this;
    r.start_presolve = [](void *d) { log(d, "start_presolve"); };
    r.start_postsolve = [](void *d) { log(d, "start_postsolve"); };
    r.finish_presolve = [](void *d) { log(d, "finish_presolve"); };
    r.finish_postsolve = [](void *d) { log(d, "finish_postsolve"); };
    return r;
  }
  void install(MCP *mcp) {
    MCP_PresolveInterface r = record();
    MCP_SetPresolveInterface(mcp, &r);
  }

 private:
  static void log(void *d, const char *s) {
    auto *p = static_cast<PresolveHooks *>(d);
    if (p->calls) p->calls->push_back(s);
  }
};

using sparse_test::values;

}  // namespace mcp_test
