// Basis: the LU factors of B = A(:, cols) over the sparse LU layer. It
// factorises (growing the factor storage when the layer asks for more),
// pairs each dependent column with a free row so the caller can swap in a
// slack, replaces single columns by an update of the factors, solves with B
// and B', and gives the determinant. The layer's calling convention is
// by reference with 1-based values; its state lives in the arrays below.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "linalg/basis_impl.hpp"
#include "linalg/lu/lu.hpp"
#include "linalg/sparse_impl.hpp"
#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "runtime/options.hpp"
#include "zarn/Basis.h"
#include "zarn/Output.h"

// Keeps one basis matrix factorised for callers that exchange its columns one at a time. A
// factorisation copies the chosen columns of A as triplets into one storage block, which the LU
// layer overwrites with the factors, and is repeated with more room when the layer runs out.
// Solves and updates then work on that same state, so order matters: Basis_Solve leaves in v the
// vector that Basis_Replace consumes, and the column flags in w last only until a transposed solve
// reuses w. factor_count moves whenever the factors are rebuilt, updated or lost to a
// reallocation.
struct Basis {
  int *lenc, *lenr, *locc, *locr;
  int *ip, *ip_work, *iq, *iq_work;
  int *iploc, *iqloc, *ipinv, *iqinv;
  // The pairs built by build_pairing, 1-based and zero past the last pair; they match the current
  // factors only while sing_valid is set.
  int *sing_row, *sing_col, *sing_mark;
  double *w;  // column flags after a factorisation: w(j) <= 0 marks a dependent column
  double *v;  // after Basis_Solve: what the next replacement consumes
  void *factor_block;
  // indc, indr and a are views into factor_block, never freed on their own; allocate_block must
  // reset all three whenever the block changes.
  int *indc, *indr;
  double *a;
  double parmlu[30];
  int luparm[30];
  int sing_valid;
  // Counts the lu1fac attempts of the current factor call, not of the object's lifetime; resize
  // reads it to tell a retry from a first load.
  int nfactor;
  // Capacities, as against m and n below, which are the sizes of the last basis factorised.
  int max_rows, max_cols, lena;
  int m, n, nelem;
  int ref_count;
  int fixed_nnz;
  int nupdates;
  unsigned factor_count;  // see basis_factor_count
};

namespace {

using zarn::common_bool;
using zarn::common_double;
using zarn::common_int;

// LUSOL-style 1-based parameter access.
int &luparm(Basis *b, int k) { return b->luparm[k - 1]; }
double &parmlu(Basis *b, int k) { return b->parmlu[k - 1]; }

int factor_mode() {
  return common_bool(zarn::kCommon_output_factorization_updates) ? OUTPUT_LOG | OUTPUT_STATUS
                                                                 : OUTPUT_STATUS;
}

// A room option as a factor of storage: NaN or below 0 gives no room.
double room(zarn::CommonOption option) {
  // The comparison is false for NaN, so NaN takes the zero branch along with negative values.
  const double v = common_double(option);
  return v > 0.0 ? v : 0.0;
}

// A storage length computed in double; beyond int it is refused.
int length(const zarn::Site &site, double v) {
  // The test must come before the cast, since converting a double beyond int's range is undefined;
  // NaN fails the comparison and is refused as well.
  ZARN_CHECK(v <= 2147483647.0, "problem size too large");
  return static_cast<int>(v);
}

// Storage length for r rows, c columns and nnz entries.
int storage_length(const zarn::Site &site, int r, int c, int nnz) {
  // The larger of two demands wins. With vectorroom 10, elbowroom 0.5, r = 100, c = 50 and nnz =
  // 1000, the vectors ask for 1000 and the entries for 1500, so the result is 1500.
  const double vector_room = room(zarn::kCommon_factorization_vectorroom) * (r > c ? r : c);
  const double need = (1.0 + room(zarn::kCommon_factorization_elbowroom)) * nnz;
  return length(site, need > vector_room ? need : vector_room);
}

// Each element takes 16 bytes: 4 for indc, 4 for indr and 8 for a. The two int arrays come first
// and fill 8 * lena bytes together, so the doubles start at a multiple of 8 within the block. An
// old block must be freed by the caller beforehand, as the pointer is simply overwritten.
void allocate_block(Basis *b, int lena) {
  b->lena = lena;
  b->factor_block = Memory_AllocateFactors(16 * static_cast<std::size_t>(lena));
  auto *bytes = static_cast<unsigned char *>(b->factor_block);
  b->indc = reinterpret_cast<int *>(bytes);
  b->indr = reinterpret_cast<int *>(bytes + 4 * static_cast<std::size_t>(lena));
  b->a = reinterpret_cast<double *>(bytes + 8 * static_cast<std::size_t>(lena));
}

void allocate_rows(Basis *b, int rows) {
  b->max_rows = rows;
  for (int **p : {&b->lenr, &b->locr, &b->ip, &b->ip_work, &b->iqloc, &b->ipinv})
    *p = zarn::allocate<int>(rows);
  b->v = zarn::allocate<double>(rows);
}

void free_rows(Basis *b) {
  for (int **p : {&b->lenr, &b->locr, &b->ip, &b->ip_work, &b->iqloc, &b->ipinv})
    zarn::release(*p);
  zarn::release(b->v);
}

// The pairing scratch is indexed by row as well as by column, so it holds
// the larger of the two capacities.
void allocate_cols(Basis *b, int cols) {
  b->max_cols = cols;
  for (int **p : {&b->lenc, &b->locc, &b->iq, &b->iq_work, &b->iploc, &b->iqinv, &b->sing_row,
                  &b->sing_col})
    *p = zarn::allocate<int>(cols);
  b->w = zarn::allocate<double>(cols);
}

void free_cols(Basis *b) {
  for (int **p : {&b->lenc, &b->locc, &b->iq, &b->iq_work, &b->iploc, &b->iqinv, &b->sing_row,
                  &b->sing_col})
    zarn::release(*p);
  zarn::release(b->w);
}

// Sized from both capacities, so it has to be released and allocated again after either of them
// grows, and only once max_rows and max_cols are up to date.
void allocate_mark(Basis *b) {
  b->sing_mark = zarn::allocate<int>(b->max_rows > b->max_cols ? b->max_rows : b->max_cols);
}

// Makes the factor block large enough for nnz entries before an lu1fac call.
// The room options are taken as room() takes them, and every length is
// computed in double and refused beyond int.
bool resize(Basis *b, int nnz) {
  const zarn::Site site{"Basis", "Resize"};
  const double elbow = room(zarn::kCommon_factorization_elbowroom);
  const double vroom = room(zarn::kCommon_factorization_vectorroom);
  const int dim = b->m > b->n ? b->m : b->n;
  // The wish starts from the entries plus elbow room and is raised to the present length and to
  // the vector room, so the block never shrinks here.
  int need = length(site, nnz * (1.0 + elbow));
  if (need < b->lena) need = b->lena;
  if (need <= vroom * dim) need = length(site, vroom * dim);
  // luparm 13 is the minimum length reported by the last lu1fac, and 23 and 24 are the lengths of
  // L and U. They survive between factorisations, so an earlier basis helps to size the next one.
  const int minlen = luparm(b, 13);
  double &luroom = common_options[zarn::kCommon_factorization_luroom].value;
  int base;
  if (need < minlen) {
    // Example: nnz 1000, elbow room 0.5, lena 2000 and luroom 0.5 with a reported minimum of 3000.
    // need is 2000, below the minimum, so base becomes 4500; if L and U held 2500 elements they
    // ask for 3750, and 4500 is allocated.
    base = length(site, minlen * (1.0 + room(zarn::kCommon_factorization_luroom)));
  } else {
    base = need;
    // Reached on a retry when the reported minimum does not exceed need. Raising luroom by 0.1
    // lets the size based on L and U grow from one attempt to the next. The option is shared, so
    // the increase stays in force for every other basis and for later factorisations.
    if (b->nfactor >= 1 && luroom < 5.0) {
      const double old = luroom;
      luroom += 0.1;
      Output_Printf(factor_mode(), "Basis: Resize: factorization_luroom increase (%.2f -> %.2f)\n",
                    old, luroom);
    }
  }
  const double factors = static_cast<double>(luparm(b, 23)) + luparm(b, 24);
  int size = length(site, (1.0 + room(zarn::kCommon_factorization_luroom)) * factors);
  if (size < base) size = base;
  if (size <= b->lena) return true;
  if (b->fixed_nnz) {
    Output_Printf(OUTPUT_LOG, "Tried to increase factorization size.\n");
    return false;
  }
  Output_Printf(factor_mode(),
                "Basis: Resize: refactorization: %d, storage allocated for basis: %d elements (%d min)\n",
                b->nfactor, size, minlen);
  // Nothing is copied across: load writes the triplets again after every resize, so the old
  // contents may go before the new block is obtained.
  Memory_FreeFactors(b->factor_block);
  allocate_block(b, size);
  return true;
}

// Writes the triplets of B = A(:, cols) into the factor block.
bool load(Basis *b, const SparseMatrix *A, const IDenseVector *cols) {
  const int *start = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array;
  const int *c = cols->array;
  long nnz = 0;
  for (int k = 0; k < b->n; ++k) nnz += len[c[k] - 1];
  if (!resize(b, static_cast<int>(nnz))) return false;
  if (nnz > b->lena) Error("nnz > maxNNZ");
  int e = 0;
  for (int k = 0; k < b->n; ++k) {
    const int j = c[k] - 1;
    // start holds 1-based positions, so a column with start 5 and length 3 is read from array
    // positions 4, 5 and 6.
    for (int p = start[j] - 1, end = p + len[j]; p < end; ++p, ++e) {
      b->indc[e] = row[p];
      // The column index stored is the position within the basis, not the column number in A; w,
      // iq and the singular pairs therefore all speak of basis positions.
      b->indr[e] = k + 1;
      b->a[e] = val[p];
    }
  }
  b->nelem = e;
  return true;
}

[[noreturn]] void bad_status(int inform) {
  if (inform == 3 || inform == 4 || inform >= 8)
    Error("Factorization: FactorStatus: error status: %d.\n", inform);
  Error("Factorization: FactorStatus: unknown status: %d.\n", inform);
}

// Must run before factor, because load indexes A's arrays with these column numbers unchecked. A
// column listed twice passes, and makes B rank deficient.
void check_problem(Basis *b, const SparseMatrix *A, const IDenseVector *cols, const char *op) {
  const zarn::Site site{"Basis", op};
  ZARN_CHECK(A != nullptr && cols != nullptr, "null argument");
  ZARN_CHECK(A->rows <= b->max_rows && cols->elements <= b->max_cols, "problem size too large");
  for (int k = 0; k < cols->elements; ++k)
    ZARN_CHECK(cols->array[k] >= 1 && cols->array[k] <= A->cols, "invalid argument");
}

// Returns 0 for a full-rank factorisation, 3 for a singular one and 4 when fixed storage is too
// small; other outcomes end in Error. The options are read afresh on each call, so a changed
// tolerance takes effect at the next factorisation.
int factor(Basis *b, SparseMatrix *A, IDenseVector *cols) {
  b->sing_valid = 0;
  b->nfactor = 0;
  b->nelem = 0;
  luparm(b, 6) = common_int(zarn::kCommon_factorization_pivot_type);
  // With fixed storage the lengths left by an earlier basis are cleared, so that they cannot ask
  // for growth and make resize refuse a problem that might fit.
  if (b->fixed_nnz) luparm(b, 13) = luparm(b, 23) = luparm(b, 24) = 0;
  // The options are stored as reciprocals of the layer's bounds on the multipliers in L: a
  // tolerance of 0.1 becomes a bound of 10.
  parmlu(b, 1) = 1.0 / common_double(zarn::kCommon_factorization_tolerance);
  parmlu(b, 2) = 1.0 / common_double(zarn::kCommon_factorization_update_tolerance);
  parmlu(b, 3) = common_double(zarn::kCommon_factorization_small_tolerance);
  parmlu(b, 4) = parmlu(b, 5) = common_double(zarn::kCommon_factorization_pivot_tolerance);
  b->m = A->rows;
  b->n = cols->elements;
  for (;;) {
    // Loading belongs inside the loop because lu1fac works in place and destroys the triplets,
    // even when it then reports too little room.
    if (!load(b, A, cols)) return 4;
    int inform = 0;
    zarn::lu1fac(&b->m, &b->n, &b->nelem, &b->lena, b->luparm, b->parmlu, b->a, b->indc,
                 b->indr, b->ip, b->iq, b->lenc, b->lenr, b->locc, b->locr, b->iploc, b->iqloc,
                 b->ipinv, b->iqinv, b->w, &inform);
    b->nupdates = 0;
    ++b->nfactor;
    ++b->factor_count;
    switch (inform) {
      case 0: return 0;
      case 1:
      case -1:
      case 2: {
        const int mode = common_bool(zarn::kCommon_output_factorization_singularities)
                             ? OUTPUT_LOG | OUTPUT_STATUS
                             : OUTPUT_STATUS;
        Output_Printf(mode, "Factorization: number of singularities %d(%d)\n", luparm(b, 11), b->m);
        return 3;
      }
      case 7: continue;  // the resize now grows the storage
      default: bad_status(inform);
    }
  }
}

// Builds the (free row, dependent column) pairs of the current factors.
void build_pairing(Basis *b) {
  const int n = b->n, m = b->m;
  int *mark = b->sing_mark;
  for (int r = 0; r < m; ++r) mark[r] = 0;
  // The k-th pivot joins row ip(k) with column iq(k). Rows whose pivot column is independent are
  // taken; all others stay 0, meaning free.
  for (int k = 0; k < n && k < m; ++k)
    if (b->w[b->iq[k] - 1] > 0.0) mark[b->ip[k] - 1] = 1;
  // Example with m = n = 4, dependent columns 2 and 3, and rows 1 and 2 taken. Column 2 finds its
  // own row taken and waits, column 3 takes row 3, and the second pass gives row 4 to column 2.
  // The pairs are (3,3) and (4,2).
  int count = 0;
  // A dependent column takes its own row when that row is free; others are
  // marked -1 and take the free rows in increasing order.
  for (int j = 1; j <= n; ++j) {
    if (b->w[j - 1] > 0.0) continue;
    if (j <= m && mark[j - 1] == 0) {
      b->sing_row[count] = j;
      b->sing_col[count] = j;
      ++count;
      mark[j - 1] = 1;
    } else if (j <= m) {
      mark[j - 1] = -1;
    }
  }
  int r = 0;
  for (int j = 1; j <= n; ++j) {
    if (b->w[j - 1] > 0.0) continue;
    const bool waiting = j > m || mark[j - 1] == -1;
    if (!waiting) continue;
    // The row handed out last is not marked, so the scan has to step past it first. Rows marked -1
    // are skipped too, as a pivot already holds them.
    ++r;
    while (r <= m && mark[r - 1] != 0) ++r;
    if (r > m) break;  // more dependent columns than free rows: the rest stay unpaired
    b->sing_row[count] = r;
    b->sing_col[count] = j;
    ++count;
  }
  for (int i = count; i < n; ++i) b->sing_row[i] = b->sing_col[i] = 0;
  b->sing_valid = 1;
}

// Sorts p (length k) into the identity by swaps; returns the swap count.
int count_swaps(int *p, int k) {
  // Each swap puts the value t into its final place, so at most k - 1 are needed, provided p is a
  // permutation of 1..k. For 2 3 1 the steps are 3 2 1 and 1 2 3: two swaps, an even permutation.
  int swaps = 0;
  for (int i = 0; i < k; ++i)
    while (p[i] != i + 1) {
      const int t = p[i];
      p[i] = p[t - 1];
      p[t - 1] = t;
      ++swaps;
    }
  return swaps;
}

// x := B^-1 rhs (mode 5; v keeps what the next replacement consumes) or
// x := B^-T rhs (mode 6, square B; w is the right-hand-side buffer, which
// destroys the singularity marks).
int solve(Basis *b, DenseVector *x, DenseVector *rhs, int mode) {
  const zarn::Site site{"Basis", mode == 5 ? "Solve" : "SolveT"};
  ZARN_CHECK(b != nullptr && x != nullptr && rhs != nullptr, "null argument");
  parmlu(b, 3) = common_double(zarn::kCommon_factorization_small_tolerance);
  if (mode == 6) ZARN_CHECK(b->m == b->n, "sizes do not match");
  if (rhs->elements != b->m) Error("Factorization: Solve: incorrect rhs size.\n");
  ZARN_CHECK(x->max_elements >= b->n, "dest too small");
  double *buffer = mode == 5 ? b->v : b->w;
  // The right-hand side is copied because the layer overwrites its input. The copy is complete
  // before x is touched, so x and rhs may be the same vector.
  for (int i = 0; i < b->m; ++i) buffer[i] = rhs->array[i];
  x->elements = b->n;
  int inform = 0;
  // Mode 5 reads v and writes w, mode 6 the reverse; x stands in for whichever one is the output.
  // The square check above also ensures that w, sized by columns, can hold the m values of rhs.
  double *v = mode == 5 ? b->v : x->array, *w = mode == 5 ? x->array : b->w;
  zarn::lu6sol(&mode, &b->m, &b->n, v, w, &b->lena, b->luparm, b->parmlu, b->a, b->indc,
               b->indr, b->ip, b->iq, b->lenc, b->lenr, b->locc, b->locr, &inform);
  if (inform == 1)
    Output_Printf(OUTPUT_LOG | OUTPUT_STATUS, "Solve failed: residual: %e\n", parmlu(b, 20));
  if (inform != 0) Error("Factorization: SolveStatus: unknown status: %d\n", inform);
  return 0;
}

}  // namespace

extern "C" {

Basis *Basis_Create(int rows, int cols, int nnz) {
  if (rows < 1) Error("Basis: Create: tried to create basis with %d rows.\n", rows);
  if (cols < 1) Error("Basis: Create: tried to create basis with %d cols.\n", cols);
  Basis *b = zarn::allocate<Basis>(1);
  *b = Basis{};
  allocate_rows(b, rows);
  allocate_cols(b, cols);
  allocate_mark(b);
  allocate_block(b, storage_length({"Basis", "Create"}, rows, cols, nnz > 0 ? nnz : 0));
  // luparm 2, 3 and 8 and parmlu 6 to 8 are set only here; the option-driven entries are read
  // again by each factorisation.
  luparm(b, 2) = -1;
  luparm(b, 3) = 5;
  luparm(b, 6) = common_int(zarn::kCommon_factorization_pivot_type);
  luparm(b, 8) = 1;
  parmlu(b, 1) = 1.0 / common_double(zarn::kCommon_factorization_tolerance);
  parmlu(b, 2) = 1.0 / common_double(zarn::kCommon_factorization_update_tolerance);
  parmlu(b, 3) = common_double(zarn::kCommon_factorization_small_tolerance);
  parmlu(b, 4) = parmlu(b, 5) = common_double(zarn::kCommon_factorization_pivot_tolerance);
  parmlu(b, 6) = 3.0;
  parmlu(b, 7) = 0.3;
  parmlu(b, 8) = 0.5;
  b->ref_count = 1;
  return b;
}

void Basis_Destroy(Basis *b) {
  if (b == nullptr) Error("Basis: Destroy: Tried to destroy a NULL basis.\n");
  // Only the last holder frees anything; each Basis_Reference needs a Basis_Destroy of its own.
  if (--b->ref_count > 0) return;
  free_rows(b);
  free_cols(b);
  zarn::release(b->sing_mark);
  Memory_FreeFactors(b->factor_block);
  Memory_Free(b);
}

Basis *Basis_Reference(Basis *b) {
  if (b == nullptr) Error("Basis: Reference: tried to reference a NULL basis.\n");
  ++b->ref_count;
  return b;
}

// Grows capacities and never reduces them. Reallocated arrays do not keep their contents, so after
// any growth the basis must be factorised again before it is solved with; the raised factor_count
// signals this.
void Basis_Size(Basis *b, int rows, int cols, int nnz) {
  if (b == nullptr) Error("Basis: Size: tried to size a NULL matrix.\n");
  bool mark = false;
  if (rows > b->max_rows) {
    free_rows(b);
    allocate_rows(b, rows);
    mark = true;
  }
  if (cols > b->max_cols) {
    free_cols(b);
    allocate_cols(b, cols);
    mark = true;
  }
  if (mark) {
    zarn::release(b->sing_mark);
    allocate_mark(b);
  }
  const int length = storage_length({"Basis", "Size"}, rows, cols, nnz > 0 ? nnz : 0);
  if (length > b->lena) {
    Memory_FreeFactors(b->factor_block);
    allocate_block(b, length);
    ++b->factor_count;
  } else if (mark) {
    ++b->factor_count;
  }
}

void Basis_Clone(Basis *dest, const Basis *src) {
  if (src == nullptr) Error("Basis: Clone: tried to clone from a NULL basis.\n");
  if (dest == nullptr) Error("Basis: Clone: tried to clone to a NULL basis.\n");
  Error("Basis: Clone: clone not implemented yet.\n");
}

// A nonzero flag makes a factorisation that needs more room return 4 instead of growing the block.
// Basis_Size still enlarges it on request.
void Basis_SetFixedNNZ(Basis *b, int flag) {
  const zarn::Site site{"Basis", "SetFixedNNZ"};
  ZARN_CHECK(b != nullptr, "null argument");
  b->fixed_nnz = flag;
}

int Basis_Factor(Basis *b, SparseMatrix *A, IDenseVector *cols) {
  if (b == nullptr) Error("Factorization: Fill: tried to fill a NULL basis.\n");
  check_problem(b, A, cols, "Factor");
  return factor(b, A, cols);
}

int Basis_Reset(Basis *b, SparseMatrix *A, IDenseVector *cols) {
  if (b == nullptr) Error("Factorization: Fill: tried to fill a NULL basis.\n");
  check_problem(b, A, cols, "Reset");
  return factor(b, A, cols);
}

int Basis_SingularVariable(Basis *b, int j) {
  if (b == nullptr) Error("Basis: SingularVariable: null basis.\n");
  if (j < 1 || j > b->n) Error("Basis: SingularVariable: incorrect variable: %d\n", j);
  return b->w[j - 1] <= 0.0 ? 1 : 0;
}

// Rebuilds the pairs from w on every call, so it belongs after a factorisation and before any
// Basis_SolveT, which overwrites w.
int Basis_NumSingular(Basis *b) {
  const zarn::Site site{"Basis", "NumSingular"};
  ZARN_CHECK(b != nullptr, "null argument");
  build_pairing(b);
  return luparm(b, 11);
}

void Basis_GetSingular(Basis *b, int i, int *row, int *col) {
  const zarn::Site site{"Basis", "GetSingular"};
  ZARN_CHECK(b != nullptr && row != nullptr && col != nullptr, "null argument");
  if (!b->sing_valid) build_pairing(b);
  // The test on sing_col rejects a dependent column left without a free row, whose slot holds 0.
  ZARN_CHECK(i >= 1 && i <= luparm(b, 11) && i <= b->n && b->sing_col[i - 1] > 0,
             "invalid argument");
  *row = b->sing_row[i - 1];
  *col = b->sing_col[i - 1];
  if (b->w[*col - 1] > 0.0) Error("Nonsingular variable obtained.\n");
}

double Basis_Determinant(Basis *b) {
  const zarn::Site site{"Basis", "Determinant"};
  ZARN_CHECK(b != nullptr, "null argument");
  if (luparm(b, 11) > 0) return 0.0;  // singular factors
  const int k = b->m < b->n ? b->m : b->n;
  double det = 1.0;
  // The layer keeps the diagonal of U first in each row, and L contributes a factor of 1, so the
  // product of these entries is the determinant up to sign.
  for (int i = 0; i < k; ++i) det *= b->a[b->locr[i] - 1];
  // The sign is the parity of the row and column permutations together. Counting swaps sorts its
  // argument, so it runs on copies; ip and iq are still needed by the solves.
  for (int i = 0; i < b->m; ++i) b->ip_work[i] = b->ip[i];
  for (int j = 0; j < b->n; ++j) b->iq_work[j] = b->iq[j];
  const int swaps = count_swaps(b->ip_work, b->m) + count_swaps(b->iq_work, b->n);
  return (swaps % 2) ? -det : det;
}

// cols must already name the new column at position k, since a refactorisation loads from it. For
// an update, the latest Basis_Solve must have had the entering column as its right-hand side.
// Returns 2 after an update, 1 after a successful refactorisation, and otherwise factor's 3 or 4;
// k of 0 or less forces the refactorisation.
int Basis_Replace(Basis *b, SparseMatrix *A, IDenseVector *cols, int k) {
  if (b == nullptr) Error("Factorization: Fill: tried to fill a NULL basis.\n");
  parmlu(b, 3) = common_double(zarn::kCommon_factorization_small_tolerance);
  if (k > b->n) Error("Factorization: Replace: called replace with index %d >= n\n", k);
  check_problem(b, A, cols, "Replace");
  bool refactor = k <= 0;
  if (!refactor) {
    const int f = common_int(zarn::kCommon_output_factorization_updates_frequency);
    // With a frequency of 10 the line appears when 1, 11, 21 and so on updates have been made.
    if (f > 0 && (b->nupdates - 1) % f == 0)
      Output_Printf(factor_mode(), "Basis: update %2d: LU: %d z: %d dmin: %g\n", b->nupdates,
                    luparm(b, 23) + luparm(b, 24), luparm(b, 26), parmlu(b, 14));
    refactor = b->nupdates >= common_int(zarn::kCommon_factorization_update_limit);
  }
  if (!refactor) {
    int mode1 = 1, mode2 = 2, inform = 0;
    double diag = 0.0, vnorm = 0.0;
    zarn::lu8rpc(&mode1, &mode2, &b->m, &b->n, &k, b->v, b->w, &b->lena, b->luparm, b->parmlu,
                 b->a, b->indc, b->indr, b->ip, b->iq, b->lenc, b->lenr, b->locc, b->locr,
                 &inform, &diag, &vnorm);
    // Keeps the smallest diagonal met in parmlu 14, the dmin of the progress line.
    if (std::fabs(diag) < parmlu(b, 14)) parmlu(b, 14) = std::fabs(diag);
    switch (inform) {
      case 0:
        ++b->nupdates;
        ++b->factor_count;
        return 2;
      case 1:
      case -1:
      case 2:
      case 7: break;  // rank changed, unstable or out of room: refactorise
      default: bad_status(inform);
    }
  }
  // Starting over from A discards whatever the rejected update did to the factors, and sets the
  // update count back to 0.
  const int r = factor(b, A, cols);
  return r == 0 ? 1 : r;
}

int Basis_Solve(Basis *b, DenseVector *x, DenseVector *rhs) { return solve(b, x, rhs, 5); }

int Basis_SolveT(Basis *b, DenseVector *x, DenseVector *rhs) { return solve(b, x, rhs, 6); }

}  // extern "C"

// The count is unsigned and may wrap, so compare it for equality with a remembered value, not for
// order.
unsigned zarn::basis_factor_count(const Basis *b) { return b->factor_count; }
