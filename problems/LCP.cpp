// LCP: the box-constrained LCP record. The start pulls the problem in
// through the installed LCP_Interface, clamps the bounds to `infinity`,
// fixes variables with equal bounds at them and, when any is fixed or M's
// diagonal is wanted but not stored, builds the algorithm view as a reduced
// copy; the finish scatters the algorithm solution back to full size.
//
// Module state: the installed callback record (initially a built-in one with
// every slot empty), the count of live records and the preprocess flag.
// Every problem the start finds ends the process through Error with a whole
// sentence, as do the accessors on a null record. A host's data must be
// numbers: NaN anywhere, or an infinite point, q or M entry, is refused
// (the solver's own subproblems excepted).
//
// The shapes the parametric records share with this one (lcp_shapes.hpp)
// are defined here.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "problems/fixed_map.hpp"
#include "problems/lcp_impl.hpp"
#include "problems/lcp_shapes.hpp"
#include "runtime/memory.hpp"
#include "runtime/options.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Zarn.h"

namespace {

// With its required slots empty, LCP_Start stops at its slot check until a host installs a record
// of its own.
LCP_Interface builtin_interface = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr};
// Borrowed, not copied: the host keeps the record alive while it is installed. It is shared by
// every LCP, and LCP_Start, LCP_Finish and the name functions look it up at the time of each call.
LCP_Interface *current_interface = &builtin_interface;
// Raised by LCP_Create and lowered when a record's last reference goes; LCP_Preprocess takes a
// flag only while it is zero.
int live_records = 0;
int preprocess_flag = 0;

// The only value LCP_Start returns, since its failures go through Error.
constexpr int kStarted = 10;

void null_check(const LCP *lcp, const char *op) {
  if (lcp == nullptr) Error("LCP: %s: null argument.\n", op);
}

// Runs at most once per record, on the first start that needs a reduced copy. The vectors take the
// full algorithm capacity, and copy_allocated tells LCP_Size to grow them and LCP_Destroy to free
// them.
void create_copies(LCP *lcp) {
  const int n = lcp->max_alg_size;
  lcp->alg_l = DenseVector_Create(n);
  lcp->alg_u = DenseVector_Create(n);
  lcp->alg_x = DenseVector_Create(n);
  lcp->alg_F = DenseVector_Create(n);
  lcp->alg_q = DenseVector_Create(n);
  lcp->alg_basis = IDenseVector_Create(n);
  lcp->alg_M = SparseMatrix_Create(n, n, lcp->max_alg_nnz);
  lcp->copy_allocated = 1;
}

// F += M(:, j) * s for one column j (0-based).
void add_column(DenseVector *F, const SparseMatrix *M, int j, double s) {
  const int *row = M->row->array;
  const double *val = M->data->array;
  double *f = F->array;
  // Column starts and row indices are 1-based, hence the two subtractions of one.
  for (int k = M->col->array[j] - 1, end = k + M->len->array[j]; k < end; ++k)
    f[row[k] - 1] += val[k] * s;
}

// alg_q := (q + M x_fixed) on the free rows, in one pass over q and the
// fixed columns, without scratch: x_fixed holds l at the fixed positions.
void reduce_q(LCP *lcp) {
  const int n = lcp->size;
  const int *to_alg = lcp->mod_to_alg->array, *to_mod = lcp->alg_to_mod->array;
  const double *q = lcp->q->array, *l = lcp->l->array;
  double *aq = lcp->alg_q->array;
  const int m = n - lcp->n_fixed;
  // Seeds each free row with its own q; the loop below then adds the fixed columns. With q = (1,
  // 2), first row of M (3, 4) and variable 2 fixed at 2, the one remaining entry becomes 1 + 4 * 2
  // = 9.
  for (int k = 0; k < m; ++k) aq[k] = q[to_mod[k] - 1];
  const SparseMatrix *M = lcp->M;
  const int *row = M->row->array, *col = M->col->array, *len = M->len->array;
  const double *val = M->data->array;
  for (int j = 0; j < n; ++j) {
    // Free columns stay in the reduced matrix, and a variable fixed at 0 contributes nothing.
    if (to_alg[j] > 0 || l[j] == 0.0) continue;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) {
      // A row that belongs to a fixed variable maps to 0 and is dropped along with its column.
      const int r = to_alg[row[k] - 1];
      if (r > 0) aq[r - 1] += val[k] * l[j];
    }
  }
  lcp->alg_q->elements = m;
}

void write_name(LCP *lcp, int i, char *buf, int len, const char *op, bool variable) {
  // A null record passes size 0 instead of being dereferenced; the check reports the null before
  // it looks at the range.
  zarn::lcp_check_name("LCP", op, lcp != nullptr, buf, i, lcp ? lcp->alg_size : 0, len);
  // Callers number variables as the algorithm sees them, while the host knows only its own
  // numbering. With alg_to_mod = (1, 3), algorithm index 2 asks for the name of model index 3.
  const int full = lcp->n_fixed > 0 ? lcp->alg_to_mod->array[i - 1] : i;
  zarn::lcp_record_name(current_interface, full, buf, len, variable);
}

}  // namespace

namespace zarn {

// Bounds the entries of an algorithm matrix: the model's nnz plus at most n added diagonals, but
// no more than a dense square. Side and n 3 with nnz 8 give min(9, 11) = 9; side and n 100 with
// nnz 300 give 400. The arithmetic is in double so that a product beyond int is caught rather than
// wrapped.
int lcp_alg_capacity(int side, int n, int nnz) {
  const double square = static_cast<double>(side) * side;
  const double sum = static_cast<double>(nnz) + n;
  const double cap = square < sum ? square : sum;
  if (cap > 2147483647.0) Error("Problem size too large.\n");
  return static_cast<int>(cap);
}

void lcp_check_bounds(const char *module, int n, double *l, double *u, const double *x,
                      bool numbers) {
  const double inf = common_double(kCommon_infinity);
  for (int i = 0; i < n; ++i) {
    // Tested before the comparisons below, because a NaN makes each of them false and would slip
    // through. Infinite bounds are allowed here and clamped next; an infinite x is not.
    if (numbers && (std::isnan(l[i]) || std::isnan(u[i]) || !std::isfinite(x[i])))
      Error("%s: Start: invalid argument.\n", module);
    if (l[i] < -inf) l[i] = -inf;
    if (u[i] > inf) u[i] = inf;
    // Compared after clamping, so a lower bound above `infinity` also ends here: its upper bound
    // has just been cut to `infinity`.
    if (l[i] > u[i]) Error("%s: Initialize: L > U.\n", module);
  }
}

void lcp_check_finite(const char *module, const DenseVector *v) {
  const double *a = v->array;
  for (int i = 0, n = v->elements; i < n; ++i)
    if (!std::isfinite(a[i])) Error("%s: Start: invalid argument.\n", module);
}

// Checks a matrix the host has just written, then sets its shape and flags from what the scan
// found. LCP_Start relies on the full-diagonal flag to decide whether a copy is needed, so the
// flag must reflect the stored entries.
void lcp_accept_matrix(const char *module, const char *op, SparseMatrix *M, int n, int nnz,
                       bool values) {
  if (nnz < 0 || nnz > M->max_nnz) Error("%s: %s: invalid argument.\n", module, op);
  const int *col = M->col->array, *len = M->len->array, *row = M->row->array;
  const double *val = M->data->array;
  bool compact = true, diagonal = true;
  long long stored = 0;
  int next = 1;
  for (int j = 0; j < n; ++j) {
    const int start = col[j], count = len[j];
    // The range test subtracts so that start + count cannot overflow. With nnz 5 and count 2,
    // start 4 passes (3 > 3 is false) and start 5 is refused (4 > 3). The start of an empty column
    // is not looked at.
    if (count < 0 || (count > 0 && (start < 1 || start - 1 > nnz - count)))
      Error("%s: %s: invalid argument.\n", module, op);
    stored += count;
    // Compact means that the columns follow one another from position 1 without gaps; an empty
    // column cannot break this.
    if (count > 0 && start != next) compact = false;
    next += count;
    bool has_diagonal = false;
    for (int k = start - 1, end = k + count; k < end; ++k) {
      if (row[k] < 1 || row[k] > n || (values && !std::isfinite(val[k])))
        Error("%s: %s: invalid argument.\n", module, op);
      has_diagonal |= row[k] == j + 1;
    }
    // One column without its diagonal entry is enough to clear the flag for the whole matrix.
    diagonal = diagonal && has_diagonal;
    // overlapping columns would make a packed copy longer than nnz
    if (stored > nnz) Error("%s: %s: invalid argument.\n", module, op);
  }
  // Unused positions at the end also count as a gap: two columns of 2 entries with nnz 5 leave
  // next at 5, and 4 is not 5.
  if (next - 1 != nnz) compact = false;
  set_shape(M, n, n, nnz);
  M->flags = (compact ? SPARSEMATRIX_COMPACT : 0) | (diagonal ? SPARSEMATRIX_FULL_DIAGONAL : 0);
}

// The index is 1-based in the algorithm's numbering, and the buffer must have room for at least
// the terminator.
void lcp_check_name(const char *module, const char *op, bool have_record, const char *buf, int i,
                    int alg_size, int len) {
  if (!have_record || buf == nullptr) Error("%s: %s: null argument.\n", module, op);
  if (i < 1 || i > alg_size || len < 1) Error("%s: %s: invalid argument.\n", module, op);
}

void lcp_write_name(NameSlot slot, void *data, int i, char *buf, int len, bool variable) {
  if (slot != nullptr) {
    slot(data, i, buf, len);
    buf[len - 1] = '\0';  // a host that fills the whole buffer still gives a string
    return;
  }
  // Without a host name the index is padded to five places, so 7 gives "x[    7]"; snprintf cuts
  // the text to fit len and still terminates it.
  std::snprintf(buf, static_cast<std::size_t>(len), variable ? "x[%5d]" : "f[%5d]", i);
}

// Makes the statuses agree with the point: 3 goes with x at the lower bound, 4 with the upper, 5
// with equal bounds. With l = 0 and u = 10, status 4 at x = 0 becomes 3, and status 3 at x = 4
// becomes 1. Codes other than these three are kept unless the bounds are equal.
bool LCP_CorrectBasis(LCP *lcp) {
  const int n = lcp->size;
  const double *l = lcp->l->array, *u = lcp->u->array, *x = lcp->x->array;
  int *s = lcp->basis->array;
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    int t = s[i];
    // Must come first: a fixed variable sitting on its bound would otherwise match the lower-bound
    // case and lose its 5.
    if (l[i] == u[i]) {
      t = 5;
    } else if (x[i] == l[i]) {
      if (t == 4 || t == 5) t = 3;
    } else if (x[i] == u[i]) {
      if (t == 3 || t == 5) t = 4;
    } else if (x[i] > l[i] && x[i] < u[i]) {
      if (t == 3 || t == 4 || t == 5) t = 1;
    } else if (t == 5) {
      // Reached when x lies outside its bounds: 3 and 4 are left alone, but 5 cannot stand where
      // the bounds differ.
      t = 1;
    }
    if (t != s[i]) {
      s[i] = t;
      changed = true;
    }
  }
  if (changed) Output_Printf(OUTPUT_LOG, "LCP modified basis.\n");
  return changed;
}

}  // namespace zarn

extern "C" {

// The caller holds the first reference. No algorithm copies are made here; LCP_Start adds them
// when a problem needs them.
LCP *LCP_Create(int n, int nnz) {
  if (n < 1 || nnz < 1) Error("LCP: Create: invalid argument.\n");
  LCP *lcp = zarn::allocate<LCP>(1);
  *lcp = LCP{};
  zarn::lcp_init_capacities(lcp, n, nnz);
  lcp->l = DenseVector_Create(n);
  lcp->u = DenseVector_Create(n);
  lcp->x = DenseVector_Create(n);
  lcp->F = DenseVector_Create(n);
  lcp->q = DenseVector_Create(n);
  lcp->basis = IDenseVector_Create(n);
  lcp->M = SparseMatrix_Create(n, n, nnz);
  lcp->mod_to_alg = IDenseVector_Create(n);
  lcp->alg_to_mod = IDenseVector_Create(n);
  lcp->ref_count = 1;
  ++live_records;
  return lcp;
}

void LCP_Destroy(LCP *lcp) {
  null_check(lcp, "Destroy");
  // Only the last reference frees the record; earlier calls just give one up.
  if (--lcp->ref_count > 0) return;
  for (DenseVector *v : {lcp->l, lcp->u, lcp->x, lcp->F, lcp->q}) DenseVector_Destroy(v);
  IDenseVector_Destroy(lcp->basis);
  SparseMatrix_Destroy(lcp->M);
  IDenseVector_Destroy(lcp->mod_to_alg);
  IDenseVector_Destroy(lcp->alg_to_mod);
  if (lcp->copy_allocated) {
    for (DenseVector *v : {lcp->alg_l, lcp->alg_u, lcp->alg_x, lcp->alg_F, lcp->alg_q})
      DenseVector_Destroy(v);
    IDenseVector_Destroy(lcp->alg_basis);
    SparseMatrix_Destroy(lcp->alg_M);
  }
  Memory_Free(lcp);
  --live_records;
}

LCP *LCP_Reference(LCP *lcp) {
  null_check(lcp, "Reference");
  ++lcp->ref_count;
  return lcp;
}

// LCP_Start calls this before it takes pointers into the arrays, since resizing may move them.
void LCP_Size(LCP *lcp, int n, int nnz) {
  null_check(lcp, "Size");
  if (n < 1 || nnz < 1) Error("LCP: Size: invalid argument.\n");
  zarn::lcp_grow_capacities(lcp, n, nnz);
  const int max_size = lcp->max_size, max_nnz = lcp->max_nnz, max_alg_size = lcp->max_alg_size;
  for (DenseVector *v : {lcp->l, lcp->u, lcp->x, lcp->F, lcp->q}) DenseVector_Size(v, max_size);
  IDenseVector_Size(lcp->basis, max_size);
  SparseMatrix_Size(lcp->M, max_size, max_size, max_nnz);
  IDenseVector_Size(lcp->mod_to_alg, max_size);
  IDenseVector_Size(lcp->alg_to_mod, max_size);
  // create_copies does not run a second time, so copies that already exist have to follow the new
  // capacities here.
  if (lcp->copy_allocated) {
    for (DenseVector *v : {lcp->alg_l, lcp->alg_u, lcp->alg_x, lcp->alg_F, lcp->alg_q})
      DenseVector_Size(v, max_alg_size);
    IDenseVector_Size(lcp->alg_basis, max_alg_size);
    SparseMatrix_Size(lcp->alg_M, max_alg_size, max_alg_size, lcp->max_alg_nnz);
  }
}

#define ZARN_LCP_GETTER(type, name, op, expr) ZARN_RECORD_GETTER(LCP, type, name, op, expr)
// The Alg getters return the reduced copy when LCP_Start chose one and the model's own object
// otherwise, so callers need not know which. The record keeps ownership of what they return.
ZARN_LCP_GETTER(int, GetAlgSize, "GetAlgSize", p->alg_size)
ZARN_LCP_GETTER(int, GetAlgNNZ, "GetAlgNNZ", p->alg_nnz)
ZARN_LCP_GETTER(int, GetMaxAlgSize, "GetMaxSize", p->max_alg_size)
ZARN_LCP_GETTER(int, GetMaxAlgNNZ, "GetMaxNNZ", p->max_alg_nnz)
ZARN_LCP_GETTER(DenseVector *, GetAlgL, "GetAlgL", zarn::lcp_uses_copy(p) ? p->alg_l : p->l)
ZARN_LCP_GETTER(DenseVector *, GetAlgU, "GetAlgU", zarn::lcp_uses_copy(p) ? p->alg_u : p->u)
ZARN_LCP_GETTER(DenseVector *, GetAlgX, "GetAlgX", zarn::lcp_uses_copy(p) ? p->alg_x : p->x)
ZARN_LCP_GETTER(DenseVector *, GetAlgF, "GetAlgF", zarn::lcp_uses_copy(p) ? p->alg_F : p->F)
ZARN_LCP_GETTER(IDenseVector *, GetAlgBasis, "GetAlgBasis",
                zarn::lcp_uses_copy(p) ? p->alg_basis : p->basis)
ZARN_LCP_GETTER(DenseVector *, GetAlgQ, "GetAlgQ", zarn::lcp_uses_copy(p) ? p->alg_q : p->q)
ZARN_LCP_GETTER(SparseMatrix *, GetAlgM, "GetAlgM", zarn::lcp_uses_copy(p) ? p->alg_M : p->M)
ZARN_LCP_GETTER(DenseVector *, GetModL, "GetModL", p->l)
ZARN_LCP_GETTER(DenseVector *, GetModU, "GetModU", p->u)
ZARN_LCP_GETTER(DenseVector *, GetModX, "GetModX", p->x)
ZARN_LCP_GETTER(DenseVector *, GetModF, "GetModF", p->F)
ZARN_LCP_GETTER(IDenseVector *, GetModBasis, "GetModBasis", p->basis)
ZARN_LCP_GETTER(DenseVector *, GetModQ, "GetModQ", p->q)
ZARN_LCP_GETTER(SparseMatrix *, GetModM, "GetModM", p->M)
ZARN_LCP_GETTER(int, GetProblemClass, "GetProblemClass", p->problem_class)
#undef ZARN_LCP_GETTER

void LCP_SetProblemClass(LCP *lcp, int problem_class) {
  null_check(lcp, "SetProblemClass");
  lcp->problem_class = problem_class;
}

LCP_Interface *LCP_GetInterface(void) { return current_interface; }

// Null is accepted and uninstalls the record; LCP_Start then refuses to run and LCP_Finish skips
// its callback.
void LCP_SetInterface(LCP_Interface *record) { current_interface = record; }

void LCP_Preprocess(int flag) {
  if (live_records == 0) preprocess_flag = flag;
}

// Each stage needs the one before it: sizes, bounds and point, statuses, M and q, F, fixing, and
// last the reduced copy.
int LCP_Start(LCP *lcp, int want_diagonal) {
  null_check(lcp, "Start");
  // The slots are read once: a callback may not swap the record under us.
  LCP_Interface *iface = current_interface;
  // These three slots are required; start, basis, eval and finish may be empty.
  if (iface == nullptr || iface->problem_size == nullptr || iface->bounds == nullptr ||
      iface->get_data == nullptr)
    Error("LCP: Start: null interface.\n");
  void *data = iface->interface_data;
  if (iface->start != nullptr) iface->start(data);

  int n = 0, nnz = 0;
  iface->problem_size(data, &n, &nnz);
  if (n == 0) Error("LCP: Start: Empty model.\n");
  if (nnz == 0) nnz = 1;  // an M without entries is a valid problem
  LCP_Size(lcp, n, nnz);
  lcp->size = n;
  lcp->l->elements = lcp->u->elements = lcp->x->elements = n;
  iface->bounds(data, n, lcp->x->array, lcp->l->array, lcp->u->array);

  // Zero is the default status and stays as it is when the host has no basis callback, except for
  // fixed variables, which are set to 5 below.
  IDenseVector_Zeros(lcp->basis, n);
  if (iface->basis != nullptr) {
    iface->basis(data, n, lcp->basis->array);
    zarn::LCP_CorrectBasis(lcp);
  }

  SparseMatrix *M = lcp->M;
  zarn::set_shape(M, n, n, M->max_nnz);
  lcp->q->elements = n;
  // Goes in as the room available and comes back as the number of entries written;
  // lcp_accept_matrix checks it against the capacity.
  int count = M->max_nnz;
  iface->get_data(data, n, &count, M->col->array, M->len->array, M->row->array,
                  M->data->array, lcp->q->array);
  // The solver's own subproblems are built from the values of the MCP
  // host's F and Jacobian, which its driver meets through its restarts;
  // only a host's own LCP must be made of numbers.
  const bool host_data = iface != &zarn_lcp_interface;
  zarn::lcp_accept_matrix("LCP", "Start", M, n, count, host_data);
  if (host_data) zarn::lcp_check_finite("LCP", lcp->q);
  lcp->nnz = count;

  // A host may supply F itself; otherwise it is computed as M x + q at the host's point.
  if (iface->eval != nullptr) {
    lcp->F->elements = n;
    iface->eval(data, n, lcp->F->array);
  } else {
    SparseMatrix_Axpy(lcp->F, M, lcp->x, lcp->q);
  }

  // Bounds beyond infinity are clamped; a variable with equal bounds is
  // fixed at them and F follows the move of its x, so the algorithm view's
  // F is F at the point the algorithm sees.
  double *l = lcp->l->array, *u = lcp->u->array, *x = lcp->x->array;
  zarn::lcp_check_bounds("LCP", n, l, u, x, host_data);
  // Needs x as the host gave it, so it runs before the fixing step. A variable with l = u = 2 and
  // x = 0.5 adds 1.5 times its column to F.
  for (int i = 0; i < n; ++i)
    if (l[i] == u[i] && x[i] != l[i]) add_column(lcp->F, M, i, l[i] - x[i]);
  // Afterwards mod_to_alg holds 0 for a fixed variable and the 1-based algorithm position for a
  // free one; alg_to_mod is the inverse over the free ones.
  lcp->n_fixed = zarn::map_fixed_variables(n, l, u, x, lcp->mod_to_alg, lcp->alg_to_mod);
  const int free_count = n - lcp->n_fixed;
  const int *to_alg = lcp->mod_to_alg->array;
  int *status = lcp->basis->array;
  for (int i = 0; i < n; ++i)
    if (to_alg[i] == 0) status[i] = 5;
  if (free_count == 0) Error("LCP: Start: all variables fixed.\n");
  lcp->alg_to_mod->elements = free_count;
  if (lcp->n_fixed > 0) Warning("LCP: Start: %d fixed variables encountered.\n", lcp->n_fixed);

  lcp->want_diagonal = want_diagonal;
  // A full copy is made for the diagonal alone only when it is wanted and at least one column
  // lacks its entry.
  lcp->diagonal_copy = want_diagonal && !(M->flags & SPARSEMATRIX_FULL_DIAGONAL) ? 1 : 0;
  // Without a copy the algorithm works directly on the model's vectors and matrix, so both views
  // have the same sizes.
  if (!zarn::lcp_uses_copy(lcp)) {
    lcp->alg_size = n;
    lcp->alg_nnz = lcp->nnz;
    return kStarted;
  }

  if (!lcp->copy_allocated) create_copies(lcp);
  reduce_q(lcp);
  DenseVector_Clone(lcp->alg_l, lcp->l, lcp->mod_to_alg);
  DenseVector_Clone(lcp->alg_u, lcp->u, lcp->mod_to_alg);
  DenseVector_Clone(lcp->alg_x, lcp->x, lcp->mod_to_alg);
  DenseVector_Clone(lcp->alg_F, lcp->F, lcp->mod_to_alg);
  IDenseVector_Clone(lcp->alg_basis, lcp->basis, lcp->mod_to_alg);
  lcp->alg_size = free_count;
  SparseMatrix_Clone(lcp->alg_M, M, lcp->mod_to_alg, lcp->mod_to_alg, want_diagonal ? 1 : 0);
  // Taken from the clone, because dropped rows and columns and added diagonals both change the
  // count.
  lcp->alg_nnz = lcp->alg_M->nnz;
  return kStarted;
}

void LCP_Finish(LCP *lcp, DenseVector *x, IDenseVector *basis) {
  if (lcp == nullptr || x == nullptr || basis == nullptr) Error("LCP: Finish: null argument.\n");
  if (x->elements != lcp->alg_size || basis->elements != lcp->alg_size)
    Error("LCP: Finish: incorrect argument.\n");
  // Only free positions are written; fixed ones keep the value and status LCP_Start gave them.
  // With alg_to_mod = (1, 3), a solution (7, 9) lands in positions 1 and 3.
  if (lcp->n_fixed > 0) {
    const int *to_mod = lcp->alg_to_mod->array;
    double *fx = lcp->x->array;
    int *fs = lcp->basis->array;
    for (int k = 0; k < lcp->alg_size; ++k) {
      fx[to_mod[k] - 1] = x->array[k];
      fs[to_mod[k] - 1] = basis->array[k];
    }
  } else {
    DenseVector_Clone(lcp->x, x, nullptr);
    IDenseVector_Clone(lcp->basis, basis, nullptr);
  }
  // The algorithm's statuses need not match its final point, so they are corrected once x is back
  // at full size.
  zarn::LCP_CorrectBasis(lcp);
  const LCP_Interface *iface = current_interface;
  if (iface != nullptr && iface->finish != nullptr)
    iface->finish(iface->interface_data, lcp->x->array);
}

int LCP_Function(LCP *lcp, DenseVector *x, Evaluation *e) {
  if (lcp == nullptr || x == nullptr || e == nullptr) Error("LCP: Function: null argument.\n");
  if (x->elements != lcp->alg_size) Error("LCP: Function: incorrect argument.\n");
  if (e->max_size < lcp->alg_size) Error("LCP: Function: dest too small.\n");
  Evaluation_SetSize(e, lcp->alg_size);
  // F is M x + q in the algorithm view; the fixed variables' share is already in the reduced q. A
  // linear function has no domain errors, hence the constant 1.
  SparseMatrix_Axpy(e->f, LCP_GetAlgM(lcp), x, LCP_GetAlgQ(lcp));
  return 1;
}

int LCP_Jacobian(LCP *lcp, DenseVector *x, Evaluation *e) {
  if (lcp == nullptr || x == nullptr || e == nullptr) Error("LCP: Jacobian: null argument.\n");
  if (x->elements != lcp->alg_size) Error("LCP: Jacobian: incorrectly sized argument.\n");
  if (e->max_size < lcp->alg_size || e->max_nnz < lcp->alg_nnz)
    Error("LCP: Jacobian: dest too small.\n");
  SparseMatrix *M = LCP_GetAlgM(lcp);
  // Without a copy, a wanted diagonal is already complete in M, so there is nothing to add.
  const int add_diagonal = lcp->want_diagonal && zarn::lcp_uses_copy(lcp) ? 1 : 0;
  SparseMatrix_Clone(e->j, M, nullptr, nullptr, add_diagonal);
  SparseMatrix_Axpy(e->f, M, x, LCP_GetAlgQ(lcp));
  e->size = lcp->alg_size;
  e->nnz = e->j->nnz;
  return 1;
}

void LCP_VariableName(LCP *lcp, int i, char *buf, int len) {
  write_name(lcp, i, buf, len, "VariableName", true);
}

// Rows go through the same index map as variables, because fixing a variable removes its row too.
void LCP_ConstraintName(LCP *lcp, int i, char *buf, int len) {
  write_name(lcp, i, buf, len, "ConstraintName", false);
}

}  // extern "C"
