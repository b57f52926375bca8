// Fuzzes the options: the input is an options file read by Options_Read with
// all three option tables registered; each NUL-separated piece of it after
// the first is also handed on as one option line (Options_Set), or, when it
// starts with a byte 1..4, to the typed setter and getter of that kind
// (boolean, integer, double, enumeration) with the name and value that
// follow. The options are then displayed, their iteration limits capped,
// and two small fixed MCPs are solved with them in a child process: a solve
// that reports code 1 must end at a solution, and every point a solve hands
// back lies within the bounds.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.hpp"
#include "zarn.h"

namespace {

using zarn_fuzz::finding;

constexpr int kMaxN = 6;
constexpr double kInf = 1e20;

// A fixed MCP: F(x) = A x + b + c .* x.^3 with dense A, over given bounds.
struct Problem {
  int n;
  double A[kMaxN][kMaxN];
  double b[kMaxN], c[kMaxN], l[kMaxN], u[kMaxN], x0[kMaxN];
  bool josephy;
  double solution[kMaxN];
  int finishes;
};

void josephy_f(const double *x, double *f) {
  f[0] = 3 * x[0] * x[0] + 2 * x[0] * x[1] + 2 * x[1] * x[1] + x[2] + 3 * x[3] - 6;
  f[1] = 2 * x[0] * x[0] + x[0] + x[1] * x[1] + 3 * x[2] + 2 * x[3] - 2;
  f[2] = 3 * x[0] * x[0] + x[0] * x[1] + 2 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 1;
  f[3] = x[0] * x[0] + 3 * x[1] * x[1] + 2 * x[2] + 3 * x[3] - 3;
}

void evaluate(const Problem &p, const double *x, double *f) {
  if (p.josephy) return josephy_f(x, f);
  for (int i = 0; i < p.n; ++i) {
    f[i] = p.b[i] + p.c[i] * x[i] * x[i] * x[i];
    for (int j = 0; j < p.n; ++j) f[i] += p.A[i][j] * x[j];
  }
}

void jacobian(const Problem &p, const double *x, double J[kMaxN][kMaxN]) {
  if (p.josephy) {
    const double K[4][4] = {
        {6 * x[0] + 2 * x[1], 2 * x[0] + 4 * x[1], 1, 3},
        {4 * x[0] + 1, 2 * x[1], 3, 2},
        {6 * x[0] + x[1], x[0] + 4 * x[1], 2, 3},
        {2 * x[0], 6 * x[1], 2, 3},
    };
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) J[i][j] = K[i][j];
    return;
  }
  for (int i = 0; i < p.n; ++i)
    for (int j = 0; j < p.n; ++j) J[i][j] = p.A[i][j] + (i == j ? 3 * p.c[i] * x[i] * x[i] : 0.0);
}

Problem &self(void *data) { return *static_cast<Problem *>(data); }

void problem_size(void *data, int *n, int *nnz) {
  *n = self(data).n;
  *nnz = self(data).n * self(data).n;
}

void bounds(void *data, int n, double *x, double *l, double *u) {
  const Problem &p = self(data);
  if (n != p.n) finding("bounds called with n = %d, the host has %d", n, p.n);
  for (int i = 0; i < n; ++i) {
    x[i] = p.x0[i];
    l[i] = p.l[i];
    u[i] = p.u[i];
  }
}

int function_evaluation(void *data, int n, double *x, double *f) {
  const Problem &p = self(data);
  if (n != p.n) finding("function called with n = %d, the host has %d", n, p.n);
  evaluate(p, x, f);
  return 0;
}

// Only the nonzeros are stored: a Jacobian entry that is zero at x is left
// out, so the structure changes with the point.
int jacobian_evaluation(void *data, int n, double *x, int wantf, double *f, int *nnz,
                        int *col_start, int *col_len, int *row, double *value) {
  const Problem &p = self(data);
  if (n != p.n) finding("jacobian called with n = %d, the host has %d", n, p.n);
  if (wantf) evaluate(p, x, f);
  double J[kMaxN][kMaxN];
  jacobian(p, x, J);
  int k = 0;
  for (int j = 0; j < n; ++j) {
    col_start[j] = k + 1;
    for (int i = 0; i < n; ++i) {
      if (J[i][j] == 0.0 && i != j) continue;
      if (k >= *nnz) finding("jacobian capacity %d is below the host's count", *nnz);
      row[k] = i + 1;
      value[k] = J[i][j];
      ++k;
    }
    col_len[j] = k + 1 - col_start[j];
  }
  *nnz = k;
  return 0;
}

void finish(void *data, double *x) {
  Problem &p = self(data);
  for (int i = 0; i < p.n; ++i) p.solution[i] = x[i];
  ++p.finishes;
}

int variable_name(void *, int i, char *buffer, int length) {
  return std::snprintf(buffer, static_cast<size_t>(length), "var%%s%d", i);
}

Problem josephy() {
  Problem p{};
  p.n = 4;
  p.josephy = true;
  for (int i = 0; i < 4; ++i) {
    p.l[i] = 0.0;
    p.u[i] = kInf;
    p.x0[i] = 1.0;
  }
  return p;
}

// Strongly monotone, with a free, a boxed, a fixed, an upper-bounded, a
// boxed and a lower-bounded variable; the solution lies on several bounds.
Problem mixed_bounds() {
  Problem p{};
  p.n = 6;
  for (int i = 0; i < 6; ++i) {
    p.A[i][i] = 4.0;
    if (i > 0) p.A[i][i - 1] = -1.0;
    if (i < 5) p.A[i][i + 1] = -1.0;
    p.c[i] = 0.1;
  }
  const double b[6] = {1, -8, 0, 5, -50, 3};
  const double l[6] = {-kInf, -1, 2, -kInf, 0, 1};
  const double u[6] = {kInf, 1, 2, 0, 10, kInf};
  const double x0[6] = {0, 0, 2, 0, 0, 1};
  for (int i = 0; i < 6; ++i) {
    p.b[i] = b[i];
    p.l[i] = l[i];
    p.u[i] = u[i];
    p.x0[i] = x0[i];
  }
  return p;
}

// Iteration counts the input may set, capped so that one input stays short;
// a value below the cap, negative ones included, stays as the input set it.
struct Cap {
  const char *name;
  int most;
};
const Cap kCaps[] = {
    {"major_iteration_limit", 40},          {"minor_iteration_limit", 400},
    {"crash_iteration_limit", 20},          {"crash_minor_iteration_limit", 20},
    {"cumulative_iteration_limit", 2000},   {"restart_limit", 4},
    {"lemke_maximum_iteration_limit", 400}, {"expand_maximum_iterations", 1000},
    {"adaptive_iterations_high", 1000},     {"adaptive_iterations_low", 1000},
    {"lemke_size_factor", 20},              {"nms_memory_size", 50},
    {"residual_size", 50},                  {"gradient_step_limit", 20},
    {"restart_stationary_limit", 20},       {"nms_maximum_watchdogs", 20},
    {"crash_nbchange_limit", 20},           {"lemke_rank_deficiency_iterations", 20},
    {"lemke_cycle_limit", 20},
};

void cap_limits(Options *opts) {
  for (const Cap &c : kCaps)
    if (Options_GetInt(opts, c.name) > c.most) Options_SetInt(opts, c.name, c.most);
  const double t = Options_GetDouble(opts, "time_limit");
  if (!(t <= 5.0)) Options_SetDouble(opts, "time_limit", 5.0);
}

// Every point handed back lies within the bounds (as the library clips them
// to +-infinity); code 1 comes with a point whose natural residual is within
// what the convergence tolerance allows.
void check(const Problem &p, int code, double tolerance, double infinity) {
  if (p.finishes != 1) finding("the host's finish ran %d times", p.finishes);
  if (!(infinity > 10.0 && infinity <= kInf)) return;  // bounds are not what the host gave
  if (code > 6) return;  // a failed start hands back the host's point untouched
  for (int i = 0; i < p.n; ++i) {
    const double x = p.solution[i];
    if (!(x >= p.l[i] && x <= p.u[i]))
      finding("code %d: x[%d] = %.17g outside [%.17g, %.17g]", code, i + 1, x, p.l[i], p.u[i]);
  }
  if (code != 1 || !(tolerance > 0.0)) return;
  double f[kMaxN];
  evaluate(p, p.solution, f);
  const double r = zarn_fuzz::natural_residual(p.n, p.solution, p.l, p.u, f, infinity);
  // The merit functions bound the natural residual within a small factor.
  if (!(r <= 10.0 * tolerance + 1e-12))
    finding("code 1 at a point with natural residual %.6g (tolerance %.6g)", r, tolerance);
}

struct Run {
  double tolerance;
  double infinity;
};

void solve_one(Problem p, const Run &run, bool names) {
  MCP_Interface record{};
  record.interface_data = &p;
  record.problem_size = problem_size;
  record.bounds = bounds;
  record.function_evaluation = function_evaluation;
  record.jacobian_evaluation = jacobian_evaluation;
  record.finish = finish;
  if (names) record.variable_name = variable_name;
  MCP *mcp = MCP_Create(p.n, p.n * p.n);
  MCP_SetInterface(mcp, &record);
  SolveInfo info{};
  info.generate_output = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;
  const int code = Zarn_Solve(mcp, &info);
  if (zarn_fuzz::verbose()) std::fprintf(stderr, "zarn-fuzz: code %d residual %g\n", code, info.residual);
  check(p, code, run.tolerance, run.infinity);
  MCP_Destroy(mcp);
}

void solve_body(void *arg) {
  const Run &run = *static_cast<const Run *>(arg);
  solve_one(josephy(), run, false);
  solve_one(mixed_bounds(), run, true);
}

// The typed setters: a kind byte, then "name value".
void typed(Options *opts, const char *piece) {
  const int kind = piece[0];
  std::string text(piece + 1);
  const size_t space = text.find(' ');
  const std::string name = text.substr(0, space);
  const char *value = space == std::string::npos ? "" : text.c_str() + space + 1;
  switch (kind) {
    case 1:
      Options_SetBoolean(opts, name.c_str(), static_cast<int>(std::strtol(value, nullptr, 10)));
      Options_GetBoolean(opts, name.c_str());
      break;
    case 2:
      Options_SetInt(opts, name.c_str(), static_cast<int>(std::strtol(value, nullptr, 10)));
      Options_GetInt(opts, name.c_str());
      break;
    case 3:
      Options_SetDouble(opts, name.c_str(), std::strtod(value, nullptr));
      Options_GetDouble(opts, name.c_str());
      break;
    default:
      Options_SetOther(opts, name.c_str(), static_cast<int>(std::strtol(value, nullptr, 10)));
      Options_GetOther(opts, name.c_str());
      break;
  }
}

int file_descriptor = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  zarn_fuzz::install_services();
  file_descriptor = memfd_create("zarn-options", 0);
  if (file_descriptor < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return -1;
  zarn_fuzz::install_services();
  if (ftruncate(file_descriptor, 0) != 0 || pwrite(file_descriptor, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file_descriptor);
  const std::string text(reinterpret_cast<const char *>(data), size);

  Options *opts = Options_Create();
  std::jmp_buf jump;
  if (setjmp(jump) != 0) {
    // An orderly Error while reading: the tables are reset by the next input.
    zarn_fuzz::set_parent_jump(nullptr);
    Options_Destroy(opts);
    return 0;
  }
  zarn_fuzz::set_parent_jump(&jump);
  Zarn_AddOptions(opts);
  Options_Default(opts);
  Options_Read(opts, path);
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 1)) {
    const char *piece = text.c_str() + at + 1;
    if (piece[0] >= 1 && piece[0] <= 4) typed(opts, piece);
    else Options_Set(opts, piece);
  }
  Options_Display(opts);
  cap_limits(opts);
  Run run{Options_GetDouble(opts, "convergence_tolerance"), Options_GetDouble(opts, "infinity")};
  zarn_fuzz::set_parent_jump(nullptr);

  zarn_fuzz::run_isolated(solve_body, &run, 10);
  Options_Destroy(opts);
  return 0;
}
