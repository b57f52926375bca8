// Precond: the preconditioner records of the Krylov methods and the factors
// behind them.
//
// Banded: an LDL' factorisation of the band of A'A (half-bandwidth b - 1,
// b = 1 diagonal, 2 tridiagonal, up to 10 general), kept in the pool's
// Chol_L vectors: Chol_L[0]_j = 1 / D_j, Chol_L[d]_j the multiplier of entry
// (j + d, j). The general factor assembles the couplings of A'A group by
// group of b columns (pairs in different groups stay uncoupled, except into
// a short last group), scattering columns into the Chol_V vectors, which it
// leaves zero where it read them. The band is the module's, so the latest
// Precond_Banded_Cholesky sets it for every banded record; the solves use
// the band their factor used, and refuse a vector of another length.
//
// ILU: an LU factorisation of A through the pool's shared basis with its
// storage fixed, so that the layer drops what does not fit: each failure
// for storage raises the drop tolerance (to its square root) and each
// singular try raises a diagonal shift, up to ten tries. The shift is put on
// a copy of A (with the diagonal stored where A lacks it), so A is handed
// back bit for bit. The drop tolerance and the shift stay in the options
// for the next factorisation and relax at each release. The factors are
// used only while the basis still holds them: the basis counts its changes,
// and another user's factorisation turns the solves into the identity.
#include <cmath>

#include "linalg/basis_impl.hpp"
#include "linalg/sparse_impl.hpp"
#include "runtime/check.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Iterative.h"
#include "zarn/Output.h"

namespace {

constexpr const char *kModule = "Precond";
constexpr int kIluTries = 10;

// The module's state: the band and group size of the banded factors, the
// two doubles kept by Precond_Banded_Cholesky, and whether the ILU factors
// are in the basis. The rest records what the last factors were made for.
int g_band = 1;
int g_group = 1;
double g_kept[2] = {0.0, 0.0};
int g_ilu_ready = 0;
int g_factored_band = 1;          // band of the last banded factor
const Basis *g_ilu_basis = nullptr;  // the basis and its count after the ILU
unsigned g_ilu_count = 0;

// The square matrix every factor needs, within the capacity of the pool
// members it will use.
int square_size(const zarn::Site &site, SparseMatrix *A, int capacity) {
  ZARN_CHECK(A->rows == A->cols, "sizes do not match");
  ZARN_CHECK(A->rows <= capacity, "problem size too large");
  return A->rows;
}

// The pool's accessors end the process with "null workspace" without a pool.
int banded_size(const char *op, SparseMatrix *A) {
  const zarn::Site site{kModule, op};
  ZARN_CHECK(A != nullptr, "null argument");
  return square_size(site, A, CommonWorkspace_Chol_L()[0]->max_elements);
}

// Column j (0-based) of A: its entries' rows (1-based) and values.
struct Columns {
  const int *start, *len, *row;
  const double *val;
  explicit Columns(const SparseMatrix *A)
      : start(A->col->array), len(A->len->array), row(A->row->array), val(A->data->array) {}
  int begin(int j) const { return start[j] - 1; }
  int end(int j) const { return start[j] - 1 + len[j]; }
  double norm2(int j) const {
    double s = 0.0;
    for (int k = begin(j); k < end(j); ++k) s += val[k] * val[k];
    return s;
  }
  void scatter(int j, double *dense) const {
    for (int k = begin(j); k < end(j); ++k) dense[row[k] - 1] += val[k];
  }
  // sum of a_ij * dense_i over the entries of column j
  double gather(int j, const double *dense) const {
    double s = 0.0;
    for (int k = begin(j); k < end(j); ++k) s += val[k] * dense[row[k] - 1];
    return s;
  }
  void clear(int j, double *dense) const {
    for (int k = begin(j); k < end(j); ++k) dense[row[k] - 1] = 0.0;
  }
};

// Chol_L[0..b-1] and, when asked, Chol_V[0..b-1] set to m zeros; returns
// the arrays of Chol_L.
void zero_factors(int b, int m, double **L, double **V) {
  DenseVector **cl = CommonWorkspace_Chol_L(), **cv = CommonWorkspace_Chol_V();
  for (int d = 0; d < b; ++d) {
    L[d] = DenseVector_Zeros(cl[d], m)->array;
    if (V) V[d] = DenseVector_Zeros(cv[d], m)->array;
  }
}

// The factors of band b for a vector of v's length.
double **factors_for(const char *op, DenseVector *v, int b, double **L) {
  const zarn::Site site{kModule, op};
  ZARN_CHECK(v != nullptr, "null argument");
  DenseVector **cl = CommonWorkspace_Chol_L();
  for (int d = 0; d < b; ++d) {
    ZARN_CHECK(cl[d]->elements == v->elements, "invalid argument");
    L[d] = cl[d]->array;
  }
  return L;
}

// ---- diagonal (b = 1): the inverse diagonal of A'A --------------------------

void Precond_Diagonal_Factor(SparseMatrix *A) {
  const int m = banded_size("Diagonal_Factor", A);
  double *L[1];
  zero_factors(1, m, L, nullptr);
  const Columns a(A);
  for (int j = 0; j < m; ++j) L[0][j] = 1.0 / a.norm2(j);
  g_factored_band = 1;
}

void Precond_Diagonal_Release(void) {}

void Precond_Diagonal_Solve(DenseVector *v) {
  double *L[1];
  factors_for("Diagonal_Solve", v, 1, L);
  double *x = v->array;
  for (int j = 0; j < v->elements; ++j) x[j] *= L[0][j];
}

// ---- tridiagonal (b = 2), streaming over the columns -----------------------

void Precond_Tridiagonal_Factor(SparseMatrix *A) {
  const int m = banded_size("Tridiagonal_Factor", A);
  double *L[2], *V[2];
  zero_factors(2, m, L, V);
  g_factored_band = 2;
  if (m == 0) return;
  const Columns a(A);
  double *prev = V[0], *cur = V[1];
  a.scatter(0, prev);
  L[0][0] = 1.0 / a.norm2(0);
  for (int j = 1; j < m; ++j) {
    a.scatter(j, cur);
    const double s = a.norm2(j);
    const double t = a.gather(j - 1, cur);  // a_{j-1}' a_j
    a.clear(j - 1, prev);
    const double l = t * L[0][j - 1];
    L[0][j] = 1.0 / (s - t * l);
    L[1][j - 1] = l;
    double *swap = prev;
    prev = cur;
    cur = swap;
  }
}

void Precond_Tridiagonal_Release(void) {}

void Precond_Tridiagonal_Solve(DenseVector *v) {
  double *L[2];
  factors_for("Tridiagonal_Solve", v, 2, L);
  const int n = v->elements;
  if (n == 0) return;
  double *x = v->array;
  for (int j = 1; j < n; ++j) x[j] -= L[1][j - 1] * x[j - 1];
  x[n - 1] *= L[0][n - 1];
  for (int j = n - 2; j >= 0; --j) x[j] = x[j] * L[0][j] - L[1][j] * x[j + 1];
}

// ---- general band ----------------------------------------------------------

void Precond_Banded_Factor(SparseMatrix *A) {
  const int m = banded_size("Banded_Factor", A);
  const int b = g_band, g = g_group;
  double *L[10], *V[10];
  zero_factors(b, m, L, V);
  g_factored_band = b;
  const Columns a(A);
  // Column c (0-based) is scattered into V[c mod b].
  auto slot = [b, &V](int c) { return V[c % b]; };
  // L[d]_i += a_i' (scattered column i + d), d = 1..dmax; then column i's
  // rows are cleared from its scatter vector.
  auto couple = [&](int i, int dmax) {
    for (int k = a.begin(i); k < a.end(i); ++k) {
      const int r = a.row[k] - 1;
      for (int d = 1; d <= dmax; ++d) L[d][i] += a.val[k] * slot(i + d)[r];
    }
    a.clear(i, slot(i));
  };
  for (int s = 0; s < m; s += g) {
    const int e = s + g - 1 < m - 1 ? s + g - 1 : m - 1;
    for (int j = s; j <= e; ++j) {
      a.scatter(j, slot(j));
      L[0][j] = a.norm2(j);
      const int i = j - b + 1;
      if (i >= s) couple(i, j - i);
    }
    for (int i = e - b + 2 > 0 ? e - b + 2 : 0; i <= e; ++i) couple(i, e - i);
  }
  // Right-looking LDL' within the band.
  for (int j = 0; j < m; ++j) {
    const double D = L[0][j];
    L[0][j] = 1.0 / D;
    const int w = m - j < b ? m - j : b;
    for (int d = 1; d < w; ++d) {
      const double mu = L[d][j] / D;
      for (int e = 0; e < w - d; ++e) L[e][j + d] -= mu * L[d + e][j];
      L[d][j] = mu;
    }
  }
}

void Precond_Banded_Release(void) {}

void Precond_Banded_Solve(DenseVector *v) {
  const int b = g_factored_band;
  double *L[10];
  factors_for("Banded_Solve", v, b, L);
  const int n = v->elements;
  double *x = v->array;
  for (int j = 0; j + 1 < n; ++j) {
    const int w = n - j < b ? n - j : b;
    for (int d = 1; d < w; ++d) x[j + d] -= L[d][j] * x[j];
  }
  for (int j = 0; j < n; ++j) x[j] *= L[0][j];
  for (int j = n - 1; j >= 0; --j) {
    const int w = j + 1 < b ? j + 1 : b;
    for (int d = 1; d < w; ++d) x[j - d] -= L[d][j - d] * x[j];
  }
}

// ---- incomplete LU through the shared basis --------------------------------

double &option(zarn::CommonOption i) { return common_options[i].value; }

// Whether the basis still holds the factors of the last successful ILU.
bool ilu_current() {
  if (!g_ilu_ready || commonWorkspace == nullptr) return false;
  const Basis *B = CommonWorkspace_Basis();
  return B == g_ilu_basis && zarn::basis_factor_count(B) == g_ilu_count;
}

void Precond_ILU_Factor(SparseMatrix *A) {
  const zarn::Site site{kModule, "ILU_Factor"};
  ZARN_CHECK(A != nullptr, "null argument");
  IDenseVector *cols = CommonWorkspace_COLS();
  const int m = square_size(site, A, cols->max_elements);
  double &small = option(zarn::kCommon_factorization_small_tolerance);
  double &drop_option = option(zarn::kCommon_ilu_drop_tolerance);
  double &shift = option(zarn::kCommon_ilu_perturbation);
  const double small_before = small;
  g_ilu_ready = 0;
  if (m == 0) return;  // nothing to factor: the solves stay the identity
  Basis *B = CommonWorkspace_Basis();
  Basis_SetFixedNNZ(B, 1);
  Basis_Size(B, m, m, A->nnz);
  IDenseVector_Series(cols, m, 1, 1);
  double drop = drop_option;
  SparseMatrix *shifted = nullptr;  // A plus the shift, made when a shift is first needed
  for (int tries = 0; tries < kIluTries && !g_ilu_ready; ++tries) {
    small = drop;
    drop_option = drop;
    Output_Printf(OUTPUT_LOG, "Drop tolerance: %5.4e\n", drop);
    Output_Printf(OUTPUT_LOG, "Perturbation  : %5.4e\n", shift);
    SparseMatrix *M = A;
    if (shift != 0.0) {
      if (shifted == nullptr) {
        const int extent = A->row->elements > A->nnz ? A->row->elements : A->nnz;
        shifted = SparseMatrix_Create(m, m, extent + m);
      }
      SparseMatrix_Clone(shifted, A, nullptr, nullptr, 1);
      SparseMatrix_PerturbDiagonalVal(shifted, shift);
      M = shifted;
    }
    const int result = Basis_Factor(B, M, cols);
    Output_Printf(OUTPUT_LOG, "ILU Factor: %d\n", result);
    switch (result) {
      case 0:
        g_ilu_ready = 1;
        g_ilu_basis = B;
        g_ilu_count = zarn::basis_factor_count(B);
        break;
      case 4:  // out of storage: drop more, and keep any shift above the new sqrt(drop)
        drop = std::sqrt(drop);
        if (shift != 0.0) shift = std::fmax(shift, std::sqrt(drop));
        break;
      case 3:  // singular: shift the diagonal, or shift it further
        shift = shift == 0.0
                    ? option(zarn::kCommon_ilu_perturbation_initial_value)
                    : shift * option(zarn::kCommon_ilu_perturbation_increase_factor);
        break;
      default:
        Error("Basis returns unknown condition.\n");
    }
  }
  small = small_before;
  drop_option = drop;
  // The basis is shared: leave it growing its storage for the next user.
  Basis_SetFixedNNZ(B, 0);
  if (shifted) SparseMatrix_Destroy(shifted);
}

void Precond_ILU_Release(void) {
  Basis_SetFixedNNZ(CommonWorkspace_Basis(), 0);
  double &drop = option(zarn::kCommon_ilu_drop_tolerance);
  const double small = option(zarn::kCommon_factorization_small_tolerance);
  drop = std::fmax(drop * drop, small);
  double &shift = option(zarn::kCommon_ilu_perturbation);
  const double p = shift * option(zarn::kCommon_ilu_perturbation_decrease_factor);
  shift = p >= option(zarn::kCommon_ilu_perturbation_small_value) ? p : 0.0;
}

// v := B^-1 v (or B^-T v) with the ILU factors; the identity without them.
void ilu_solve(DenseVector *v, int (*solve)(Basis *, DenseVector *, DenseVector *)) {
  if (!ilu_current()) return;
  DenseVector *rhs = CommonWorkspace_RHS();
  DenseVector_Clone(rhs, v, nullptr);
  solve(CommonWorkspace_Basis(), v, rhs);
}

void Precond_ILU_Solve(DenseVector *v) { ilu_solve(v, Basis_Solve); }
void Precond_ILU_SolveT(DenseVector *v) { ilu_solve(v, Basis_SolveT); }

Precond *clear(const char *op, Precond *P) {
  const zarn::Site site{kModule, op};
  ZARN_CHECK(P != nullptr, "null argument");
  *P = Precond{};
  return P;
}

Precond *ilu(const char *op, Precond *P, int side) {
  clear(op, P)->side = side;
  P->factor = Precond_ILU_Factor;
  P->release = Precond_ILU_Release;
  if (side != PRECOND_RIGHT) {
    P->left_solve = Precond_ILU_Solve;
    P->left_solve_transposed = Precond_ILU_SolveT;
  }
  if (side != PRECOND_LEFT) {
    P->right_solve = Precond_ILU_Solve;
    P->right_solve_transposed = Precond_ILU_SolveT;
  }
  return P;
}

}  // namespace

extern "C" {

void Precond_None(Precond *P) { clear("None", P); }

// A band below 1 would make the general factor's groups empty, so that it
// never finished: it counts as 1.
void Precond_Banded_Cholesky(Precond *P, int band, double a, double b) {
  clear("Banded_Cholesky", P);
  const int max = CommonWorkspace_Chol_MAX();
  g_band = band < 1 ? 1 : band > max ? max : band;
  g_group = g_band;
  g_kept[0] = a;
  g_kept[1] = b;
  P->side = PRECOND_LEFT;
  if (g_band == 1) {
    P->factor = Precond_Diagonal_Factor;
    P->release = Precond_Diagonal_Release;
    P->left_solve = Precond_Diagonal_Solve;
  } else if (g_band == 2) {
    P->factor = Precond_Tridiagonal_Factor;
    P->release = Precond_Tridiagonal_Release;
    P->left_solve = Precond_Tridiagonal_Solve;
  } else {
    P->factor = Precond_Banded_Factor;
    P->release = Precond_Banded_Release;
    P->left_solve = Precond_Banded_Solve;
  }
  // L D L' is symmetric: its transposed solve is the solve itself. Without
  // it the methods that multiply by A' would pair L^-1 A with a plain A'.
  P->left_solve_transposed = P->left_solve;
}

void Precond_Left_ILU(Precond *P) { ilu("Left_ILU", P, PRECOND_LEFT); }
void Precond_Right_ILU(Precond *P) { ilu("Right_ILU", P, PRECOND_RIGHT); }
void Precond_Split_ILU(Precond *P) { ilu("Split_ILU", P, PRECOND_SPLIT); }

}  // extern "C"
