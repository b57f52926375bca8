// What the fuzz harnesses share: a reader that turns the fuzzer's bytes into
// sizes, indices and doubles (interesting values first), an isolated run of
// one input in a forked child whose coverage is handed back to the fuzzer,
// an allocator that refuses unbounded blocks, a silent output sink and the
// residual check that tells a solution from a wrong success.
//
// The library ends the process on misuse (Error); in a harness that is an
// expected outcome. Each input therefore runs in a child process: the child
// ends through the error hook with an orderly code, and everything else (a
// sanitizer report, a signal, an exit past the hook, a CPU-time overrun, an
// allocation beyond the input's allowance, a wrong success) makes the parent
// abort, so that the fuzzer keeps the input.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn_fuzz {

// The fuzzer's bytes, read front to back; past the end every read is 0, so
// a short input stands for the plain case.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // 0..n-1 (n >= 1).
  int pick(int n) { return static_cast<int>(byte() % static_cast<unsigned>(n)); }
  bool flag() { return (byte() & 1) != 0; }
  // One of the interesting doubles (NaN, +-inf, 0, -0, edges of the range,
  // tolerances, small integers), or the next eight bytes as a double.
  double number();
  // An int from a table of edges (0, +-1, INT_MIN, INT_MAX, near them), a
  // small value, or four raw bytes.
  int integer();
  size_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// The body of one input, run in the child.
using Body = void (*)(void *arg);

// The fuzzer's bytes, handed to the body of a harness that decodes them.
struct Bytes {
  const uint8_t *data;
  size_t size;
};

// Runs body(arg) in a forked child with at most cpu_seconds of CPU time and
// copies the child's coverage back. Returns when the child finished or ended
// through Error; aborts on anything else.
void run_isolated(Body body, void *arg, int cpu_seconds);

// Bytes one allocation may take before it counts as unbounded. An
// allocation above it ends the child as a finding; one above the hard
// ceiling that the allowance permits is refused (the library then ends
// through its "allocation failed" Error).
void set_allowance(double bytes);

// Installs the harness's services: the silent output sink (printing to
// stderr when ZARN_FUZZ_VERBOSE is set), the allocator and the error hook.
// Safe to call more than once.
void install_services();

// While target is set, an Error in the parent (outside run_isolated) jumps
// there instead of being a finding: the options harness reads its lines in
// the parent, where the fuzzer sees the comparisons of the name lookup.
void set_parent_jump(std::jmp_buf *target);

// True while ZARN_FUZZ_VERBOSE is set: the harness then prints what it does.
bool verbose();

// A finding: prints "zarn-fuzz: <what>" and aborts the child.
[[noreturn]] void finding(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The natural residual ||x - mid(l, u, x - F)||_2 of an MCP with bounds whose
// magnitude reaches infinity taken as infinite (a variable with equal
// bounds is fixed, even there); NaN when any term is not a number.
double natural_residual(int n, const double *x, const double *l, const double *u,
                        const double *F, double infinity);

// One entry of a host's column: 1-based row, value, and a tag the host
// keeps per storage position (the presolve's entry types).
struct Entry {
  int row;
  double value;
  int tag;
};

// A change the host makes to the layout it writes, from its from-th call on.
struct Mutation {
  int kind;   // 0 col_start, 1 col_len, 2 row, 3 returned count, 4 value
  int where;  // index, taken modulo the array's length
  int value;
  int from;
  bool relative;  // value is added to the slot, else stored
};

// How a host stores a matrix in compressed columns: rows descending within
// a column, columns stored last to first, explicit zeros kept, gap unused
// positions (rows gap_row, values NaN) before each column, entries whose
// row + column is a multiple of duplicate_every split into two halves of
// the same row, and up to three mutations.
struct Layout {
  bool descending = false, reversed_columns = false, explicit_zero = false;
  int gap = 0, gap_row = 0, duplicate_every = 0;
  Mutation mutations[3] = {};
  int mutation_count = 0;
  bool mutated() const { return mutation_count > 0; }
};

void read_layout(Input &in, Layout &layout);

// Writes the n columns (0-based column j holds columns[j], rows 1-based)
// in layout into arrays with room for capacity entries (nothing is written
// past it), for the host's call-th call; tags[k] gets the tag of storage
// position k (1 in gaps). Returns the count the host reports, which may
// exceed the capacity or lie otherwise.
int write_columns(const Layout &layout, int call, const std::vector<std::vector<Entry>> &columns,
                  int capacity, int *col_start, int *col_len, int *row, double *value,
                  std::vector<int> *tags);

}  // namespace zarn_fuzz

// The fuzzer's entry points for a harness whose body (a Body taking a
// Bytes) decodes the input; longer inputs than max_size are skipped.
#define ZARN_FUZZ_BYTES_HARNESS(body, max_size)                            \
  extern "C" int LLVMFuzzerInitialize(int *, char ***) {                   \
    zarn_fuzz::install_services();                                         \
    return 0;                                                              \
  }                                                                        \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { \
    if (size > (max_size)) return -1;                                      \
    zarn_fuzz::Bytes bytes{data, size};                                    \
    zarn_fuzz::run_isolated(body, &bytes, 10);                             \
    return 0;                                                              \
  }
