// The harnesses' shared services: see fuzz_support.hpp.
#include "fuzz_support.hpp"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "zarn.h"

// The fuzzer's inline coverage counters, one section for the whole program.
extern "C" {
// The linker supplies these section bounds. Being weak, they are null in a build without inline
// counters, and prepare_counters then leaves the coverage copy off instead of failing to link.
extern uint8_t __start___sancov_cntrs[] __attribute__((weak, visibility("hidden")));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak, visibility("hidden")));
}

namespace zarn_fuzz {

namespace {

// Exit codes of a child: finished, or ended through the library's Error.
constexpr int kFinished = 0;
constexpr int kOrderlyError = 70;
// Ended through exit() past the error hook (Fatal, or a stray exit).
constexpr int kExited = 71;

// Set just after the fork, in the child alone. The error and exit hooks are shared code, and this
// flag tells them which process they run in.
bool in_child = false;
std::jmp_buf *parent_jump = nullptr;
uint8_t *shared_counters = nullptr;
size_t counter_bytes = 0;

double allowance = 64.0 * 1024 * 1024;
constexpr double kCeiling = 2.0 * 1024 * 1024 * 1024;

// After the fork the child counts in its own private copy of the counters, so its coverage reaches
// the parent only through the shared mapping.
void copy_counters_out() {
  if (shared_counters != nullptr) std::memcpy(shared_counters, __start___sancov_cntrs, counter_bytes);
}

// _exit skips the atexit handlers, so on_exit_in_child is not entered again and handlers inherited
// from the fuzzer do not run in the child. It does not flush stdio either, hence the fflush.
[[noreturn]] void child_exit(int code) {
  copy_counters_out();
  std::fflush(stderr);
  _exit(code);
}

// Registered after the fork, so it runs before handlers inherited from the parent. An exit() with
// any status, even 0, thus becomes kExited.
void on_exit_in_child() {
  if (in_child) child_exit(kExited);
}

// Control never goes back to the library from here: the child exits, the parent jumps, or finding
// aborts.
void on_error(void *, const char *message) {
  if (in_child) {
    if (verbose()) std::fprintf(stderr, "zarn-fuzz: orderly error: %s", message);
    child_exit(kOrderlyError);
  }
  if (parent_jump != nullptr) std::longjmp(*parent_jump, 1);
  finding("Error outside an isolated run: %s", message);
}

void print(void *, int, const char *text) {
  if (verbose()) std::fputs(text, stderr);
}

void *allocate(void *, size_t size) {
  if (static_cast<double>(size) > allowance)
    finding("allocation of %zu bytes, beyond the %.0f this input justifies", size, allowance);
  // Reached when the allowance itself exceeds the ceiling. A declared n of 2147483647 gives
  // lcp_fuzz an allowance of about 1.1e12 bytes, so a 3 GiB request passes the first test and gets
  // null here.
  if (static_cast<double>(size) > kCeiling) return nullptr;
  return std::malloc(size);
}

void release(void *, void *p) { std::free(p); }

Memory_Interface memory_record = {nullptr, allocate, allocate, release, release};
Error_Interface error_record = {nullptr, on_error, nullptr};
Output_Interface output_record = {nullptr, print, nullptr};

// Zero stands first because an exhausted input reads as byte 0, which picks index 0. The same
// holds for kIntegers.
const double kNumbers[] = {
    0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 10.0, -10.0, 100.0, 1e-10, -1e-10, 1e-6, 1e10,
    -1e10, 1e20, -1e20, 1e30, -1e30, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), 2147483647.0, 2147483648.0, -2147483649.0, 3.0,
    0.1, 5.0, -5.0, 1e-300, 1e19, 1e21, 0.75, 1.5,
};
constexpr int kNumberCount = sizeof kNumbers / sizeof kNumbers[0];

const int kIntegers[] = {0, 1, -1, 2, 3, 5, 10, 100, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1,
                         INT_MAX / 2, INT_MAX / 4 + 1, 65536, 46341, -2, 1000000};
constexpr int kIntegerCount = sizeof kIntegers / sizeof kIntegers[0];

// Must run in the parent before the fork, so that both processes see the same mapping. It is made
// once and reused for later inputs.
void prepare_counters() {
  if (shared_counters != nullptr || __start___sancov_cntrs == nullptr) return;
  counter_bytes = static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
  if (counter_bytes == 0) return;
  void *p = mmap(nullptr, counter_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    std::perror("zarn-fuzz: mmap");
    std::abort();
  }
  shared_counters = static_cast<uint8_t *>(p);
}

}  // namespace

// The first byte read is the highest: if only 0x12 0x34 remain, the result is 0x12340000.
uint32_t Input::u32() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | byte();
  return v;
}

// With the table's 40 entries, bytes 0 to 79 pick from it, 80 to 239 give quarters from -12.5 to
// 27.25, and 240 up take eight raw bytes, which can form any bit pattern.
double Input::number() {
  const uint8_t b = byte();
  if (b < 2 * kNumberCount) return kNumbers[b % kNumberCount];
  if (b < 240) return static_cast<double>(static_cast<int>(b) - 2 * kNumberCount - 50) / 4.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// With 18 table entries, bytes 0 to 35 pick an edge value, 36 to 249 give -20 to 193, and 250 up
// read four raw bytes.
int Input::integer() {
  const uint8_t b = byte();
  if (b < 2 * kIntegerCount) return kIntegers[b % kIntegerCount];
  if (b < 250) return static_cast<int>(b) - 2 * kIntegerCount - 20;
  return i32();
}

bool verbose() {
  static const bool on = std::getenv("ZARN_FUZZ_VERBOSE") != nullptr;
  return on;
}

// In the child the abort is a plain SIGABRT, which run_isolated sees as a death by signal. The
// parent then calls finding itself, and that second abort is the one the fuzzer notices.
void finding(const char *format, ...) {
  std::fputs("zarn-fuzz: ", stderr);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

void set_parent_jump(std::jmp_buf *target) { parent_jump = target; }

void set_allowance(double bytes) { allowance = bytes > 64.0 * 1024 * 1024 ? bytes : 64.0 * 1024 * 1024; }

void install_services() {
  Output_SetInterface(&output_record);
  Memory_SetInterface(&memory_record);
  Error_SetInterface(&error_record);
}

void run_isolated(Body body, void *arg, int cpu_seconds) {
  if (const char *limit = std::getenv("ZARN_FUZZ_CPU")) cpu_seconds = std::atoi(limit);
  prepare_counters();
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("zarn-fuzz: fork");
    std::abort();
  }
  if (pid == 0) {
    in_child = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    // The soft limit raises SIGXCPU, which the parent reports as a hang. The hard limit, a second
    // later, kills a child that survives it.
    const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    std::signal(SIGXCPU, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);  // a finding ends the child plainly
    std::atexit(on_exit_in_child);
    install_services();
    body(arg);
    child_exit(kFinished);
  }
  int status = 0;
  // A signal handled in the parent can interrupt the wait, so it is repeated until the child is
  // reaped.
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == kFinished || WEXITSTATUS(status) == kOrderlyError)) {
    // Overwriting loses no count made before the fork, since the child started from a copy of
    // those counters.
    if (shared_counters != nullptr)
      std::memcpy(__start___sancov_cntrs, shared_counters, counter_bytes);
    return;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
    finding("hang: the input ran past %d s of CPU time", cpu_seconds);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kExited)
    finding("the process ended through exit() without the error hook (Fatal?)");
  if (WIFEXITED(status)) finding("the child exited with code %d", WEXITSTATUS(status));
  finding("the child ended by signal %d", WTERMSIG(status));
}

double natural_residual(int n, const double *x, const double *l, const double *u,
                        const double *F, double infinity) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    if (l[i] == u[i]) continue;  // fixed, at infinity too: its F is free
    const double lo = l[i] <= -infinity ? -HUGE_VAL : l[i];
    const double hi = u[i] >= infinity ? HUGE_VAL : u[i];
    double p = x[i] - F[i];
    if (std::isnan(p)) return p;
    p = p < lo ? lo : p > hi ? hi : p;
    const double r = x[i] - p;
    sum += r * r;
  }
  return std::sqrt(sum);
}

// Byte 0 gives the plain layout and reads nothing more. Byte 0x2A sets reversed_columns, a gap of
// 1 and a gap_row taken from the next integer.
void read_layout(Input &in, Layout &layout) {
  const uint8_t bits = in.byte();
  layout.descending = bits & 1;
  layout.reversed_columns = bits & 2;
  layout.explicit_zero = bits & 4;
  layout.gap = (bits >> 3) & 3;
  layout.gap_row = (bits & 0x20) ? in.integer() : 0;
  layout.duplicate_every = (bits & 0x40) ? 1 + in.pick(4) : 0;
  layout.mutation_count = (bits & 0x80) ? 1 + in.pick(3) : 0;
  for (int t = 0; t < layout.mutation_count; ++t) {
    Mutation &mu = layout.mutations[t];
    mu.kind = in.pick(5);
    mu.where = in.byte();
    mu.relative = in.flag();
    mu.value = mu.relative ? in.pick(7) - 3 : in.integer();
    mu.from = 1 + in.pick(4);
  }
}

// col_start and col_len need room for n elements whatever the capacity is, which bounds only row
// and value.
int write_columns(const Layout &layout, int call, const std::vector<std::vector<Entry>> &columns,
                  int capacity, int *col_start, int *col_len, int *row, double *value,
                  std::vector<int> *tags) {
  const int n = static_cast<int>(columns.size());
  const long long room = capacity > 0 ? capacity : 0;
  tags->assign(static_cast<size_t>(std::min<long long>(room, 1 << 20)), 1);
  // Positions past the room are dropped, but k still advances, so starts, lengths and the count
  // describe the full matrix.
  auto put = [&](long long k, int r, double v, int tag) {
    if (k >= room) return;
    row[k] = r;
    value[k] = v;
    if (k < static_cast<long long>(tags->size())) (*tags)[k] = tag;
  };
  long long k = 0;
  for (int q = 0; q < n; ++q) {
    const int j = layout.reversed_columns ? n - 1 - q : q;
    for (int g = 0; g < layout.gap; ++g, ++k) put(k, layout.gap_row, std::nan(""), 1);
    const long long start = k;
    auto place = [&](const Entry &e) {
      // A zero on the diagonal is kept even without explicit_zero; rows are 1-based, hence j + 1.
      if (e.value == 0.0 && !layout.explicit_zero && e.row != j + 1) return;
      if (layout.duplicate_every > 0 && (e.row - 1 + j) % layout.duplicate_every == 0) {
        put(k++, e.row, e.value / 2, e.tag);
        put(k++, e.row, e.value - e.value / 2, e.tag);
      } else {
        put(k++, e.row, e.value, e.tag);
      }
    };
    if (layout.descending)
      for (auto e = columns[j].rbegin(); e != columns[j].rend(); ++e) place(*e);
    else
      for (const Entry &e : columns[j]) place(e);
    // Starts are 1-based. With a gap of 2 and a first column of 3 stored entries, the first start
    // is 3 and the next column's is 8.
    col_start[j] = static_cast<int>(std::min<long long>(start + 1, INT_MAX));
    col_len[j] = static_cast<int>(std::min<long long>(k - start, INT_MAX));
  }
  long long count = k;
  const long long written = std::min(k, room);
  // Mutations come after the faithful matrix is complete and apply in order, so a relative one
  // builds on an earlier change to the same slot.
  for (int t = 0; t < layout.mutation_count; ++t) {
    const Mutation &mu = layout.mutations[t];
    if (call < mu.from) continue;
    auto apply = [&](int &slot) {
      // Unsigned addition wraps where a signed sum near INT_MAX would be undefined.
      slot = mu.relative ? static_cast<int>(static_cast<unsigned>(slot) + static_cast<unsigned>(mu.value))
                         : mu.value;
    };
    switch (mu.kind) {
      case 0: if (n > 0) apply(col_start[mu.where % n]); break;
      case 1: if (n > 0) apply(col_len[mu.where % n]); break;
      case 2: if (written > 0) apply(row[mu.where % written]); break;
      case 3: {
        int c = static_cast<int>(std::min<long long>(count, INT_MAX));
        apply(c);
        count = c;
        break;
      }
      // A value mutation stores mu.value whether or not it is relative.
      default: if (written > 0) value[mu.where % written] = mu.value; break;
    }
  }
  return static_cast<int>(std::min<long long>(count, INT_MAX));
}

}  // namespace zarn_fuzz
