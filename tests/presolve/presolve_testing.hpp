// Fixtures of the presolve tests: a linear MCP F = M x + q posed through the
// test host, started without the presolve so that its model view (bounds,
// point, F, J) is in place, with the presolve data prepared from hooks that
// declare entries linear; the undo records read back as plain values.
#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "presolve/presolve_impl.hpp"
#include "runtime/options.hpp"
#include "tests/problems/mcp_testing.hpp"

namespace presolve_test {

using mcp_test::Dense;
using mcp_test::Host;
using mcp_test::kInf;
using mcp_test::MCPHandle;
using mcp_test::Vec;

struct Record {
  int kind, var, other;
  double old_lower, old_upper;
};
inline bool operator==(const Record &a, const Record &b) {
  return a.kind == b.kind && a.var == b.var && a.other == b.other &&
         a.old_lower == b.old_lower && a.old_upper == b.old_upper;
}
inline void PrintTo(const Record &r, std::ostream *os) {
  *os << "{kind " << r.kind << ", var " << r.var << ", other " << r.other << ", old ["
      << r.old_lower << ", " << r.old_upper << "]}";
}

// Every record on the stack, oldest first, with their pass numbers; the
// stack is empty afterwards.
inline std::vector<Record> take_records(MCP *mcp, std::vector<int> *passes = nullptr) {
  std::vector<Record> out;
  Presolve_Element e;
  while (Presolve_Stack_GetElements_(mcp->stack) > 0) {
    Presolve_Stack_Pop(mcp->stack, &e);
    out.insert(out.begin(), Record{e.kind, e.var, e.other, e.old_lower, e.old_upper});
    if (passes) passes->insert(passes->begin(), e.pass);
  }
  return out;
}

inline void push_record(MCP *mcp, int kind, int var, int other, double lower, double upper,
                        int pass = 1) {
  const Presolve_Element e{lower, upper, other, var, pass, kind};
  Presolve_Stack_Push(mcp->stack, &e);
}

// The presolve record of a test: jacobian_types declares every stored entry
// linear (type 0) but the (row, column) pairs in nonlinear (1-based), when
// declare_linear is set; constraint_types copies row_types when not empty.
struct TypeHooks {
  MCP *mcp = nullptr;
  std::set<std::pair<int, int>> nonlinear;
  std::vector<int> row_types;
  bool declare_linear = true;
  std::vector<std::string> *calls = nullptr;

  MCP_PresolveInterface record() {
    MCP_PresolveInterface r{};
    r.presolve_data = this;
    if (declare_linear) r.jacobian_types = &jacobian_types_cb;
    if (!row_types.empty()) r.constraint_types = &constraint_types_cb;
    r.start_presolve = [](void *d) { log(d, "start_presolve"); };
    r.finish_presolve = [](void *d) { log(d, "finish_presolve"); };
    r.start_postsolve = [](void *d) { log(d, "start_postsolve"); };
    r.finish_postsolve = [](void *d) { log(d, "finish_postsolve"); };
    return r;
  }

 private:
  static void log(void *d, const char *s) {
    auto *h = static_cast<TypeHooks *>(d);
    if (h->calls) h->calls->push_back(s);
  }
  static void jacobian_types_cb(void *d, int nnz, int *types) {
    auto *h = static_cast<TypeHooks *>(d);
    const SparseMatrix *J = h->mcp->mod_eval->j;
    for (int k = 0; k < nnz; ++k) types[k] = 0;
    for (int j = 0; j < J->cols; ++j)
      for (int k = J->col->array[j] - 1; k < J->col->array[j] - 1 + J->len->array[j]; ++k)
        if (h->nonlinear.count({J->row->array[k], j + 1})) types[k] = 1;
  }
  static void constraint_types_cb(void *d, int n, int *types) {
    auto *h = static_cast<TypeHooks *>(d);
    for (int i = 0; i < n; ++i) types[i] = h->row_types[i];
  }
};

// A linear host F = M x + q with bounds l, u (empty: free) and point x0
// (empty: zeros); the stored entries are M's nonzeros, or pattern's.
inline Host linear_host(const Dense &M, const Vec &q, const Vec &l = {}, const Vec &u = {},
                        const Vec &x0 = {}) {
  Host h = Host::linear(M, q);
  h.l = l.empty() ? Vec(q.size(), -kInf) : l;
  h.u = u.empty() ? Vec(q.size(), kInf) : u;
  h.x0 = x0.empty() ? Vec(q.size(), 0.0) : x0;
  return h;
}

// A problem started with the presolve switched off, then given its
// presolve data: element and row types, row index and counts. Tests drive
// the presolve operations on it directly.
struct Posed {
  Host host;
  TypeHooks hooks;
  MCPHandle mcp;

  explicit Posed(Host h, std::set<std::pair<int, int>> nonlinear = {}, int gap = 0)
      : host(std::move(h)) {
    host.gap = gap;
    const int n = host.n;
    mcp = MCPHandle(MCP_Create(n, n * n + gap * n + 1));
    host.install(mcp);
    hooks.mcp = mcp;
    hooks.nonlinear = std::move(nonlinear);
    MCP_PresolveInterface r = hooks.record();
    MCP_SetPresolveInterface(mcp, &r);
    MCP_Jacobian_Structure_Constant(mcp, 1);
    const int saved = common_options[zarn::kCommon_preprocess].bvalue;
    common_options[zarn::kCommon_preprocess].bvalue = 0;
    start_result = MCP_Start(mcp);
    common_options[zarn::kCommon_preprocess].bvalue = saved;
    prepare();
  }
  Posed(const Posed &) = delete;
  Posed &operator=(const Posed &) = delete;

  void prepare() {
    zarn::mcp_presolve_prepare(mcp, true);
    zarn::MCP_Presolve_RowIndex(mcp);
    zarn::MCP_Presolve_Count(mcp);
    zarn::presolve_state().passes = 0;
  }

  // One sweep of the row reductions as a pass starts it: constraint rows
  // found, the short ones queued in order, the queue drained.
  int rows(int counts[3], int pass = 1) {
    zarn::MCP_Presolve_FindConstraints(mcp);
    queue_candidates();
    return zarn::MCP_Presolve_Rows(mcp, pass, &counts[0], &counts[1], &counts[2]);
  }
  void queue_candidates() {
    zarn::MCP_Presolve_QueueReset(mcp);
    const zarn::PresolveView v(mcp);
    for (int i = 0; i < v.n; ++i)
      if (!v.fixed(i) && v.flag[i] == 1 && v.row_count[i] <= 2)
        zarn::MCP_Presolve_Enqueue(mcp, i + 1);
  }

  double l(int i) const { return mcp->mod_l->array[i - 1]; }
  double u(int i) const { return mcp->mod_u->array[i - 1]; }
  double x(int i) const { return mcp->mod_x->array[i - 1]; }
  double F(int i) const { return mcp->mod_eval->f->array[i - 1]; }
  int row_count(int i) const { return mcp->row_count->array[i - 1]; }
  int col_count(int i) const { return mcp->col_count->array[i - 1]; }
  int flag(int i) const { return CommonWorkspace_IDenseVector(zarn::kPoolConstraint)->array[i - 1]; }
  std::vector<Record> records(std::vector<int> *passes = nullptr) {
    return take_records(mcp, passes);
  }
  // Bounds and value of each listed variable: {variable, l, u, x}.
  void expect_after(const std::vector<std::array<double, 4>> &after) const {
    for (const auto &a : after) {
      const int j = static_cast<int>(a[0]);
      SCOPED_TRACE(j);
      EXPECT_NEAR(l(j), a[1], 1e-12);
      EXPECT_NEAR(u(j), a[2], 1e-12);
      EXPECT_NEAR(x(j), a[3], 1e-12);
    }
  }

  int start_result = 0;
};

using zarn::MCP_Presolve_Bound;
using zarn::MCP_Presolve_Fix;

}  // namespace presolve_test
