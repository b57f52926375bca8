// Fuzzes what an LCP host hands the library: sizes and capacities, M in a
// fuzzed compressed-column layout, q, bounds, the starting point, statuses,
// names and the optional F at the start, through LCP_Start and Lemke_Solve
// under each pivot rule. Code 1 must come with a point within the bounds
// whose residual M z + q is complementary to it (checked when the host
// stored M faithfully).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fuzz_support.hpp"
#include "zarn.h"

namespace {

using zarn_fuzz::Entry;
using zarn_fuzz::finding;
using zarn_fuzz::Input;

constexpr double kInf = 1e20;
constexpr int kMaxN = 8;

// n is the true size, for which the arrays hold data; declared_n and declared_nnz are what the
// library is told. When the two sizes differ, the callbacks leave the library's arrays alone, and
// check stops before judging the point.
struct Host {
  int n = 1, declared_n = 1, declared_nnz = 1;
  double M[kMaxN][kMaxN] = {};
  bool pattern[kMaxN][kMaxN] = {};
  double q[kMaxN] = {}, l[kMaxN] = {}, u[kMaxN] = {}, x0[kMaxN] = {}, F0[kMaxN] = {};
  int status[kMaxN] = {};
  zarn_fuzz::Layout layout;
  int calls = 0, name_mode = 0;
  std::vector<int> tags;
  std::vector<double> solution;
  int finishes = 0;
};

Host &self(void *data) { return *static_cast<Host *>(data); }

void problem_size(void *data, int *n, int *nnz) {
  *n = self(data).declared_n;
  *nnz = self(data).declared_nnz;
}

void bounds(void *data, int n, double *x, double *l, double *u) {
  const Host &h = self(data);
  if (n != h.declared_n) finding("bounds called with n = %d, the host declared %d", n, h.declared_n);
  // declared_n can be 2147483647 while the host's arrays hold kMaxN elements, so a false size must
  // not be used as an index range.
  if (n != h.n) return;
  for (int i = 0; i < n; ++i) x[i] = h.x0[i], l[i] = h.l[i], u[i] = h.u[i];
}

// On entry *nnz is the capacity of row and value; on return it is the count the host claims.
void get_data(void *data, int n, int *nnz, int *col_start, int *col_len, int *row, double *value,
              double *q) {
  Host &h = self(data);
  if (n != h.declared_n) finding("get_data called with n = %d, the host declared %d", n, h.declared_n);
  if (n != h.n) return;
  // Counted before the write, so the first call is number 1, matching the lowest value of a
  // mutation's from.
  ++h.calls;
  std::vector<std::vector<Entry>> columns(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (h.pattern[i][j]) columns[j].push_back({i + 1, h.M[i][j], 0});
  *nnz = zarn_fuzz::write_columns(h.layout, h.calls, columns, *nnz, col_start, col_len, row, value,
                                  &h.tags);
  for (int i = 0; i < n; ++i) q[i] = h.q[i];
}

void finish(void *data, double *x) {
  Host &h = self(data);
  ++h.finishes;
  if (h.declared_n == h.n) h.solution.assign(x, x + h.n);
}

// Mode 1 gives names such as z%n3, which would show up if a name were used as a printf format.
// Mode 2 writes nothing, and mode 0 fills the whole buffer without a terminator.
int name(void *data, int i, char *buf, int len) {
  switch (self(data).name_mode) {
    case 1: return std::snprintf(buf, static_cast<size_t>(len), "z%%n%d", i);
    case 2: return -1;
    default:
      for (int k = 0; k < len; ++k) buf[k] = 'q';
      return len;
  }
}

void basis(void *data, int n, int *statuses) {
  if (n != self(data).n) return;
  for (int i = 0; i < n; ++i) statuses[i] = self(data).status[i];
}

void eval(void *data, int n, double *F) {
  if (n != self(data).n) return;
  for (int i = 0; i < n; ++i) F[i] = self(data).F0[i];
}

// body picks from this with in.pick(10), so the two must change together.
const int kStatuses[] = {0, 1, 2, 3, 4, 5, 6, -1, 2147483647, -2147483647 - 1};

void dump(const Host &h) {
  std::fprintf(stderr, "zarn-fuzz: n %d declared %d nnz %d; layout desc %d rev %d zero %d gap %d/%d dup %d mutations %d\n",
               h.n, h.declared_n, h.declared_nnz, h.layout.descending, h.layout.reversed_columns,
               h.layout.explicit_zero, h.layout.gap, h.layout.gap_row, h.layout.duplicate_every,
               h.layout.mutation_count);
  for (int i = 0; i < h.n; ++i) {
    std::fprintf(stderr, "  row %d: l %.17g u %.17g q %.17g x0 %.17g F0 %g status %d M:", i + 1, h.l[i], h.u[i],
                 h.q[i], h.x0[i], h.F0[i], h.status[i]);
    for (int j = 0; j < h.n; ++j)
      if (h.pattern[i][j]) std::fprintf(stderr, " (%d) %.17g", j + 1, h.M[i][j]);
    std::fprintf(stderr, "\n");
  }
}

// z within [l, u] as the library clips them, and every component of
// w = M z + q of the sign its bound asks, relative to the data's size.
void check(const Host &h, int code) {
  if (code < 1 || code > 7) finding("Lemke_Solve returned code %d", code);
  if (h.finishes != 1) finding("the host's finish ran %d times", h.finishes);
  // The code range and the finish count hold for any host. The point itself is judged only when
  // the library saw the matrix and size the host really has.
  if (code != 1 || h.layout.mutated() || static_cast<int>(h.solution.size()) != h.n) return;
  // The tolerance grows with the data: an entry 4 with z = 2.5 contributes 4 * 3.5 = 14, allowing
  // a residual of 1.4e-5.
  double scale = 1.0;
  for (int i = 0; i < h.n; ++i) {
    scale = std::fmax(scale, std::fabs(h.q[i]));
    for (int j = 0; j < h.n; ++j)
      if (h.pattern[i][j]) scale = std::fmax(scale, std::fabs(h.M[i][j]) * (1.0 + std::fabs(h.solution[j])));
  }
  if (!std::isfinite(scale)) return;
  std::vector<double> w(h.n), l(h.n), u(h.n);
  for (int i = 0; i < h.n; ++i) {
    // fmax and fmin ignore a NaN operand, so a NaN bound becomes an infinite one here.
    l[i] = std::fmax(h.l[i], -kInf);
    u[i] = std::fmin(h.u[i], kInf);
    const double z = h.solution[i];
    // Written as a negation so that a NaN component fails too; the residual test below does the
    // same.
    if (!(z >= l[i] && z <= u[i]))
      finding("code 1: z[%d] = %.17g outside [%.17g, %.17g]", i + 1, z, l[i], u[i]);
    w[i] = h.q[i];
    for (int j = 0; j < h.n; ++j)
      if (h.pattern[i][j]) w[i] += h.M[i][j] * h.solution[j];
  }
  const double r = zarn_fuzz::natural_residual(h.n, h.solution.data(), l.data(), u.data(), w.data(), kInf);
  if (!(r <= 1e-6 * scale)) finding("code 1 at a point with natural residual %.6g (data scale %.3g)", r, scale);
}

// The order of the reads is the input format: adding or moving one changes what every saved input
// after that point means.
void body(void *arg) {
  const zarn_fuzz::Bytes &c = *static_cast<const zarn_fuzz::Bytes *>(arg);
  Input in(c.data, c.size);
  Host h;
  h.n = 1 + in.pick(kMaxN);
  const double kValues[] = {1, -1, 2, 4, 0.5, -3, 0, 1e-9};
  int nnz = 0;
  for (int i = 0; i < h.n; ++i) {
    // Bit j of the mask stands for column j, so a mask of 5 gives the row entries in its first and
    // third columns.
    const uint8_t mask = in.byte();
    for (int j = 0; j < h.n; ++j) {
      h.pattern[i][j] = ((mask >> j) & 1) != 0;
      if (h.pattern[i][j]) {
        // One byte's top bit chooses between a value from number() and a small one, so ordinary
        // matrices stay common.
        h.M[i][j] = (in.byte() & 0x80) ? in.number() : kValues[in.pick(8)];
        ++nnz;
      }
    }
  }
  for (int i = 0; i < h.n; ++i) {
    switch (in.pick(6)) {
      case 0: h.l[i] = -kInf, h.u[i] = kInf; break;
      case 1: h.l[i] = in.number(), h.u[i] = in.number(); break;
      case 2: h.l[i] = h.u[i] = in.number(); break;
      case 3: h.l[i] = -1, h.u[i] = 1; break;
      default: h.l[i] = 0, h.u[i] = kInf; break;
    }
    h.q[i] = (in.byte() & 0x80) ? in.number() : static_cast<double>(in.pick(21) - 10);
    h.x0[i] = in.pick(3) == 0 ? in.number() : 0.0;
    h.F0[i] = in.number();
    h.status[i] = kStatuses[in.pick(10)];
  }
  // Modes 0 to 7 declare the true size, and 8 to 11 take a wrong one from kN.
  const int n_mode = in.pick(12);
  const int kN[] = {0, -1, 2147483647, -2147483647 - 1};
  h.declared_n = n_mode >= 8 ? kN[n_mode - 8] : h.n;
  const int z_mode = in.pick(12);
  const int kNnz[] = {0, -1, nnz - 1, nnz + 3, 2147483647, 1073741824};
  // Mode 5 first gets the true count here and is then overwritten by the next line.
  h.declared_nnz = z_mode >= 6 ? kNnz[z_mode - 6] : nnz;
  if (z_mode == 5) h.declared_nnz = in.integer();
  zarn_fuzz::read_layout(in, h.layout);
  const uint8_t flags = in.byte();
  h.name_mode = in.pick(3);
  const int rule = in.pick(4);
  const int create = in.pick(4);
  // Summed as doubles, because the absolute value of the smallest int does not fit an int. Each
  // declared unit allows 512 bytes on top of the 64 MiB.
  const double declared = std::fabs(static_cast<double>(h.declared_n)) + std::fabs(static_cast<double>(h.declared_nnz));
  zarn_fuzz::set_allowance(64.0 * declared * 8 + 64.0 * 1024 * 1024);

  Options *opts = Options_Create();
  Zarn_AddOptions(opts);
  Options_Default(opts);
  Options_SetInt(opts, "lemke_maximum_iteration_limit", 400);
  Options_SetOther(opts, "lemke_pivot_type", rule);
  Options_SetBoolean(opts, "output_linear_model", flags & 64);

  LCP_Interface record{&h, problem_size, bounds, get_data, nullptr, finish,
                       nullptr, nullptr, nullptr, nullptr};
  if (flags & 1) record.variable_name = record.constraint_name = name;
  if (flags & 2) record.basis = basis;
  if (flags & 4) record.eval = eval;
  LCP_SetInterface(&record);
  // The creation sizes may be smaller than what problem_size declares later, so storage made too
  // small at first is exercised as well.
  const int kCreate[][2] = {{h.n, nnz}, {1, 1}, {h.n, 1}, {kMaxN, kMaxN * kMaxN}};
  LCP *lcp = LCP_Create(kCreate[create][0], kCreate[create][1] > 0 ? kCreate[create][1] : 1);
  SolveInfo info{};
  info.generate_output = OUTPUT_LOG | OUTPUT_STATUS | OUTPUT_LISTING;
  info.lemke_use_start = (flags & 8) != 0;
  info.lemke_given_basis = (flags & 16) != 0;
  // On an Error this call does not return: on_error ends the child, and neither the check nor the
  // cleanup below runs.
  const int code = Lemke_Solve(lcp, &info);
  // Printed before check, since a finding there aborts.
  if (zarn_fuzz::verbose()) {
    dump(h);
    std::fprintf(stderr, "zarn-fuzz: code %d, rule %d, flags %d; z:", code, rule, flags);
    for (double z : h.solution) std::fprintf(stderr, " %.17g", z);
    std::fprintf(stderr, "\n");
  }
  check(h, code);
  LCP_Destroy(lcp);
  // record and h are locals of this function, so the interface is cleared before they go out of
  // scope.
  LCP_SetInterface(nullptr);
  Options_Destroy(opts);
}

}  // namespace

ZARN_FUZZ_BYTES_HARNESS(body, 4096)
