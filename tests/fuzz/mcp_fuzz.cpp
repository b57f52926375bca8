// Fuzzes what an MCP host hands the library: sizes and capacities, bounds
// (NaN, infinite, crossed), starting points, statuses, names, F values and
// the Jacobian's layout (counts, starts, lengths, rows, duplicates, gaps,
// columns out of order), through MCP_Start and Zarn_Solve with the default
// options and short iteration limits.
//
// The host's problem is F(x) = A x + b + c .* x.^3 over N variables, A
// block diagonal with the input's m x m pattern repeated, so that the host
// can answer whatever size the library asks for. F may be made undefined
// (NaN, inf, or a domain-error count) where a component of x passes a
// threshold. A solve that returns code 1 must end at a point where F is
// defined and the natural residual is small; every point a solve hands back
// lies within the bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz_support.hpp"
#include "zarn.h"

namespace {

using zarn_fuzz::finding;
using zarn_fuzz::Entry;
using zarn_fuzz::Input;

constexpr double kInf = 1e20;
constexpr int kMaxM = 6;
constexpr int kHostLimit = 1 << 14;  // the host answers no larger call

struct Host {
  // The pattern and data of one block.
  int m = 1;
  bool pattern[kMaxM][kMaxM] = {};
  double A[kMaxM][kMaxM] = {};
  double b[kMaxM] = {}, c[kMaxM] = {}, l[kMaxM] = {}, u[kMaxM] = {}, x0[kMaxM] = {};
  int status[kMaxM] = {};

  // The sizes the host declares; N is the problem's size.
  int declared_n = 1, declared_nnz = 1;
  long long N = 1;

  zarn_fuzz::Layout layout;
  int jacobian_calls = 0;

  // Where F is undefined: component fault_index passes fault_threshold.
  int fault_kind = 0;  // 0 none, 1 NaN in F, 2 inf in F, 3 error count, 4 NaN in J, 5 inf in J
  int fault_index = 0, fault_errors = 1;
  double fault_threshold = 0.0;
  bool fault_above = true;

  int name_mode = 0;
  bool with_basis = false;
  // linear entries declared through the presolve record
  bool declare_types = false;
  std::vector<int> position_linear;  // per storage position of the last Jacobian

  std::vector<double> solution;
  int finishes = 0;

  long long nnz_true() const {
    int per = 0;
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) per += pattern[i][j];
    const long long blocks = N / m, rest = N % m;
    long long partial = 0;
    for (int i = 0; i < rest; ++i)
      for (int j = 0; j < rest; ++j) partial += pattern[i][j];
    return blocks * per + partial;
  }
  bool has(long long i, long long j) const { return i / m == j / m && pattern[i % m][j % m]; }
  double entry(long long i, long long j) const { return A[i % m][j % m]; }

  bool faulty(const double *x, int n) const {
    if (fault_kind == 0 || n < 1) return false;
    const double v = x[fault_index % n];
    return fault_above ? v > fault_threshold : v < fault_threshold;
  }

  void f(int n, const double *x, double *out) const {
    for (int i = 0; i < n; ++i) {
      const int r = i % m;
      double s = b[r] + c[r] * x[i] * x[i] * x[i];
      const long long base = i - r;
      for (int q = 0; q < m && base + q < n; ++q)
        if (pattern[r][q]) s += A[r][q] * x[base + q];
      out[i] = s;
    }
  }
};

Host &self(void *data) { return *static_cast<Host *>(data); }

void problem_size(void *data, int *n, int *nnz) {
  Host &h = self(data);
  *n = h.declared_n;
  *nnz = h.declared_nnz;
}

void bounds(void *data, int n, double *x, double *l, double *u) {
  Host &h = self(data);
  if (n > kHostLimit) return;
  h.N = n;
  for (int i = 0; i < n; ++i) {
    x[i] = h.x0[i % h.m];
    l[i] = h.l[i % h.m];
    u[i] = h.u[i % h.m];
  }
}

int evaluate_f(Host &h, int n, const double *x, double *out) {
  h.f(n, x, out);
  if (!h.faulty(x, n)) return 0;
  switch (h.fault_kind) {
    case 1: out[h.fault_index % n] = std::numeric_limits<double>::quiet_NaN(); return 0;
    case 2: out[h.fault_index % n] = HUGE_VAL; return 0;
    case 3: return h.fault_errors;
    default: return 0;
  }
}

int function_evaluation(void *data, int n, double *x, double *out) {
  Host &h = self(data);
  if (n > kHostLimit) return 1;  // too large for this host: undefined
  return evaluate_f(h, n, x, out);
}

int jacobian_evaluation(void *data, int n, double *x, int wantf, double *out, int *nnz,
                        int *col_start, int *col_len, int *row, double *value) {
  Host &h = self(data);
  if (n > kHostLimit) {
    *nnz = 0;
    return 1;
  }
  ++h.jacobian_calls;
  int errors = wantf ? evaluate_f(h, n, x, out) : 0;
  // Tag 0 marks an entry linear in x, for the presolve's entry types.
  std::vector<std::vector<Entry>> columns(n);
  for (int j = 0; j < n; ++j)
    for (int i = j - j % h.m; i < n && i < j - j % h.m + h.m; ++i) {  // j's block
      if (!h.has(i, j)) continue;
      const double c = h.c[i % h.m];
      const double v = h.entry(i, j) + (i == j ? 3 * c * x[i] * x[i] : 0.0);
      columns[j].push_back({i + 1, v, i != j || c == 0.0 ? 0 : 1});
    }
  *nnz = zarn_fuzz::write_columns(h.layout, h.jacobian_calls, columns, *nnz, col_start, col_len,
                                  row, value, &h.position_linear);
  if (h.faulty(x, n) && (h.fault_kind == 4 || h.fault_kind == 5)) {
    const int k = std::min(*nnz, static_cast<int>(h.position_linear.size()));
    if (k > 0) value[h.fault_index % k] = h.fault_kind == 4 ? std::nan("") : HUGE_VAL;
  }
  if (h.faulty(x, n) && h.fault_kind == 3) errors = h.fault_errors;
  return errors;
}

void finish(void *data, double *x) {
  Host &h = self(data);
  ++h.finishes;
  if (h.N <= kHostLimit) h.solution.assign(x, x + h.N);
}

int name(void *data, int i, char *buffer, int length) {
  const Host &h = self(data);
  switch (h.name_mode) {
    case 1: return std::snprintf(buffer, static_cast<size_t>(length), "v%%s%d", i);
    case 2: {  // as long as the buffer takes
      int k = 0;
      for (; k < length - 1; ++k) buffer[k] = static_cast<char>('a' + (i + k) % 26);
      if (length > 0) buffer[k] = '\0';
      return k;
    }
    case 3: return -1;  // writes nothing
    case 4:  // fills the buffer without its terminator
      for (int k = 0; k < length; ++k) buffer[k] = 'z';
      return length;
    default:
      std::snprintf(buffer, static_cast<size_t>(length), "n%d", i);
      return 2147483647;
  }
}

void basis(void *data, int n, int *statuses) {
  const Host &h = self(data);
  if (n > kHostLimit) return;
  for (int i = 0; i < n; ++i) statuses[i] = h.status[i % h.m];
}

void jacobian_types(void *data, int count, int *types) {
  const Host &h = self(data);
  const int known = static_cast<int>(h.position_linear.size());
  for (int k = 0; k < count && k < known; ++k) types[k] = h.position_linear[k];
}

const int kStatuses[] = {0, 1, 2, 3, 4, 5, 6, -1, 2147483647, -2147483647 - 1};

double bound(Input &in) { return in.pick(4) == 0 ? in.number() : 0.0; }

void read_host(Input &in, Host &h, bool *presolve_may_mislead) {
  h.m = 1 + in.pick(kMaxM);
  for (int i = 0; i < h.m; ++i) {
    const uint8_t mask = in.byte();
    for (int j = 0; j < h.m; ++j) h.pattern[i][j] = ((mask >> j) & 1) != 0 || (i == j && (mask & 0x80) == 0);
  }
  const double kValues[] = {1, -1, 2, 4, 0.5, -3, 0, 10};
  for (int i = 0; i < h.m; ++i)
    for (int j = 0; j < h.m; ++j)
      if (h.pattern[i][j]) h.A[i][j] = (in.byte() & 0x80) ? in.number() : kValues[in.pick(8)] + (i == j ? 4 : 0);
  for (int i = 0; i < h.m; ++i) {
    switch (in.pick(8)) {
      case 0: h.l[i] = -kInf, h.u[i] = kInf; break;
      case 1: h.l[i] = -1, h.u[i] = 1; break;
      case 2: h.l[i] = h.u[i] = in.number(); break;
      case 3: h.l[i] = -kInf, h.u[i] = 0; break;
      case 4: h.l[i] = in.number(), h.u[i] = in.number(); break;
      case 5: h.l[i] = bound(in), h.u[i] = h.l[i] + 1e-11; break;
      default: h.l[i] = 0, h.u[i] = kInf; break;
    }
    h.x0[i] = in.pick(3) == 0 ? in.number() : 0.0;
    h.b[i] = (in.byte() & 0x80) ? in.number() : static_cast<double>(in.pick(21) - 10);
    h.c[i] = in.pick(4) == 0 ? 0.1 * in.pick(11) : 0.0;
    h.status[i] = kStatuses[in.pick(10)];
  }
  const int n_mode = in.pick(16);
  const int nn = h.m * (1 + in.pick(3));
  const int kN[] = {0, -1, nn - 1, nn + 1, 2147483647, -2147483647 - 1, 46341, 3000};
  h.declared_n = n_mode >= 8 ? kN[n_mode - 8] : nn;
  if (n_mode == 7) h.declared_n = in.integer();
  h.N = h.declared_n > 0 ? h.declared_n : 1;
  const long long nz = h.N <= kHostLimit ? h.nnz_true() : 1;
  const int nz_mode = in.pick(16);
  const long long kNnz[] = {0, -1, nz - 1, nz + 3, 2147483647, 1073741824, 1, nz * 2};
  h.declared_nnz = static_cast<int>(nz_mode >= 8 ? kNnz[nz_mode - 8] : std::min<long long>(nz, 2147483647));
  if (nz_mode == 7) h.declared_nnz = in.integer();

  zarn_fuzz::read_layout(in, h.layout);
  h.fault_kind = in.pick(12);
  if (h.fault_kind > 5) h.fault_kind = 0;
  h.fault_index = in.byte();
  h.fault_threshold = in.number();
  h.fault_above = in.flag();
  const int kErrors[] = {1, -1, 2147483647, -2147483647 - 1};
  h.fault_errors = kErrors[in.pick(4)];
  // F undefined in a region makes it jump, which no Jacobian describes
  *presolve_may_mislead = h.layout.mutated() || h.fault_kind != 0;
}

struct Settings {
  bool reformulate, structure_constant, contiguous, diagonal, diagonal_first;
  bool start_callbacks, solve_twice, preprocess, project_start, use_start, print_points;
  int create_mode, crash;
};

void read_settings(Input &in, Host &h, Settings &s) {
  const uint8_t a = in.byte(), b = in.byte();
  s.reformulate = a & 1;
  s.structure_constant = a & 2;
  s.contiguous = a & 4;
  s.diagonal = a & 8;
  s.diagonal_first = a & 16;
  h.with_basis = a & 32;
  h.declare_types = a & 64;
  s.start_callbacks = a & 128;
  s.solve_twice = b & 1;
  s.preprocess = !(b & 2);
  s.project_start = !(b & 4);
  s.use_start = !(b & 8);
  s.print_points = b & 16;
  s.crash = (b >> 5) & 3;
  h.name_mode = in.pick(6);
  s.create_mode = in.pick(6);
}

void set_options(Options *opts, const Settings &s) {
  Options_SetInt(opts, "major_iteration_limit", 30);
  Options_SetInt(opts, "minor_iteration_limit", 300);
  Options_SetInt(opts, "cumulative_iteration_limit", 1500);
  Options_SetInt(opts, "crash_iteration_limit", 10);
  Options_SetInt(opts, "restart_limit", 3);
  Options_SetInt(opts, "lemke_maximum_iteration_limit", 300);
  Options_SetBoolean(opts, "preprocess", s.preprocess);
  Options_SetBoolean(opts, "project_start", s.project_start);
  Options_SetBoolean(opts, "nonlinear_model_use_start", s.use_start);
  Options_SetBoolean(opts, "output_initial_point", s.print_points);
  Options_SetBoolean(opts, "output_final_point", s.print_points);
  Options_SetBoolean(opts, "output_final_degeneracy_statistics", s.print_points);
  Options_SetOther(opts, "crash_method", s.crash == 1 ? 0 : 2);  // none or pnewton
}

void dump(const Host &h, const Settings &s) {
  const zarn_fuzz::Layout &y = h.layout;
  std::fprintf(stderr, "zarn-fuzz: m %d declared n %d nnz %d; layout desc %d rev %d zero %d gap %d/%d dup %d mutations %d",
               h.m, h.declared_n, h.declared_nnz, y.descending, y.reversed_columns, y.explicit_zero,
               y.gap, y.gap_row, y.duplicate_every, y.mutation_count);
  for (int t = 0; t < y.mutation_count; ++t)
    std::fprintf(stderr, " [kind %d at %d %s %d from %d]", y.mutations[t].kind, y.mutations[t].where,
                 y.mutations[t].relative ? "+=" : "=", y.mutations[t].value, y.mutations[t].from);
  std::fprintf(stderr, "\n  fault %d at x[%d] %s %.17g errors %d; names %d basis %d types %d\n", h.fault_kind,
               h.fault_index, h.fault_above ? ">" : "<", h.fault_threshold, h.fault_errors, h.name_mode,
               h.with_basis, h.declare_types);
  std::fprintf(stderr, "  reformulate %d constant %d contiguous %d diagonal %d first %d start %d twice %d preprocess %d project %d use_start %d print %d crash %d create %d\n",
               s.reformulate, s.structure_constant, s.contiguous, s.diagonal, s.diagonal_first,
               s.start_callbacks, s.solve_twice, s.preprocess, s.project_start, s.use_start,
               s.print_points, s.crash, s.create_mode);
  for (int i = 0; i < h.m; ++i) {
    std::fprintf(stderr, "  row %d: l %.17g u %.17g b %.17g c %g x0 %.17g status %d A:", i + 1, h.l[i], h.u[i],
                 h.b[i], h.c[i], h.x0[i], h.status[i]);
    for (int j = 0; j < h.m; ++j)
      if (h.pattern[i][j]) std::fprintf(stderr, " (%d) %.17g", j + 1, h.A[i][j]);
    std::fprintf(stderr, "\n");
  }
}

void start_callback(void *) {}

// Code 1 at a point where F is defined and the natural residual small;
// every returned point within the host's bounds (NaN bounds bound nothing).
void check(Host &h, int code, bool residual) {
  if (code < 1 || code > 9) finding("Zarn_Solve returned code %d", code);
  if (h.finishes != 1) finding("the host's finish ran %d times", h.finishes);
  // n = 0 is solved by nothing; a negative n is refused by Error
  if (code > 6 || h.declared_n < 1 || h.N > kHostLimit) return;
  const int n = static_cast<int>(h.N);
  if (static_cast<int>(h.solution.size()) != n) return;
  std::vector<double> l(n), u(n), F(n);
  for (int i = 0; i < n; ++i) {
    l[i] = std::fmax(h.l[i % h.m], -kInf);
    u[i] = std::fmin(h.u[i % h.m], kInf);
    if (l[i] >= u[i] - 1e-10) u[i] = l[i];  // the start merges bounds this close
    const double x = h.solution[i];
    if (x < l[i] || x > u[i] || (std::isnan(x) && !std::isnan(l[i]) && !std::isnan(u[i])))
      finding("code %d: x[%d] = %.17g outside [%.17g, %.17g]", code, i + 1, x, l[i], u[i]);
  }
  if (code != 1 || !residual) return;
  const int errors = evaluate_f(h, n, h.solution.data(), F.data());
  if (errors != 0) finding("code 1 at a point where F has %d domain errors", errors);
  const double r = zarn_fuzz::natural_residual(n, h.solution.data(), l.data(), u.data(), F.data(), kInf);
  if (!(r <= 1e-5)) finding("code 1 at a point with natural residual %.6g", r);
}

void body(void *arg) {
  const zarn_fuzz::Bytes &c = *static_cast<const zarn_fuzz::Bytes *>(arg);
  Input in(c.data, c.size);
  Host h;
  bool mislead = false;
  read_host(in, h, &mislead);
  Settings s{};
  read_settings(in, h, s);
  // The library may size storage by what the host declares.
  const double declared = std::fabs(static_cast<double>(h.declared_n)) + std::fabs(static_cast<double>(h.declared_nnz));
  zarn_fuzz::set_allowance(64.0 * declared * 8 + 64.0 * 1024 * 1024);

  Options *opts = Options_Create();
  Zarn_AddOptions(opts);
  Options_Default(opts);
  set_options(opts, s);

  int cn = h.declared_n, cz = h.declared_nnz;
  switch (s.create_mode) {
    case 0: cn = 1, cz = 1; break;
    case 1: cn = 0, cz = 0; break;
    case 2: cn = in.integer(), cz = in.integer(); break;
    default: break;
  }
  if (cn > kHostLimit || cz > kHostLimit * 8) cn = 1, cz = 1;
  MCP *mcp = MCP_Create(cn, cz);
  MCP_Interface record{};
  record.interface_data = &h;
  record.problem_size = problem_size;
  record.bounds = bounds;
  record.function_evaluation = function_evaluation;
  record.jacobian_evaluation = jacobian_evaluation;
  record.finish = finish;
  if (s.start_callbacks) record.start = start_callback;
  if (h.name_mode > 0) record.variable_name = record.constraint_name = name;
  if (h.with_basis) record.basis = basis;
  MCP_SetInterface(mcp, &record);
  MCP_PresolveInterface presolve{};
  presolve.presolve_data = &h;
  presolve.jacobian_types = jacobian_types;
  if (h.declare_types) MCP_SetPresolveInterface(mcp, &presolve);
  MCP_Reformulate(mcp, s.reformulate);
  MCP_Jacobian_Structure_Constant(mcp, s.structure_constant);
  MCP_Jacobian_Data_Contiguous(mcp, s.contiguous);
  MCP_Jacobian_Diagonal(mcp, s.diagonal);
  MCP_Jacobian_Diagonal_First(mcp, s.diagonal_first);

  for (int round = 0; round < (s.solve_twice ? 2 : 1); ++round) {
    h.finishes = 0;
    h.solution.clear();
    SolveInfo info{};
    info.generate_output = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;
    const int code = Zarn_Solve(mcp, &info);
    if (zarn_fuzz::verbose()) {
      dump(h, s);
      std::fprintf(stderr, "zarn-fuzz: code %d residual %g; x:", code, info.residual);
      for (size_t i = 0; i < h.solution.size() && i < 20; ++i) std::fprintf(stderr, " %.17g", h.solution[i]);
      std::fprintf(stderr, "\n");
    }
    // A presolve that trusted a Jacobian the host got wrong may fix a
    // variable wrongly; such a host is at fault, not the library.
    check(h, code, !(mislead && s.structure_constant && s.preprocess));
  }
  MCP_Destroy(mcp);
  Options_Destroy(opts);
}

}  // namespace

ZARN_FUZZ_BYTES_HARNESS(body, 4096)
