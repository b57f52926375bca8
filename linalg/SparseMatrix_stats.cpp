// SparseMatrix summaries: line sums, norms, statistics, smallest and largest
// nonzero values, the coordinate displays, and RPermElement (the one
// routine here that changes the matrix).
//
// Every routine makes one pass over the stored entries of columns 1..cols
// (two for TwoNorm and Stats), each column in storage order, so explicit
// zeros and repeated entries count as stored entries unless said otherwise.
// Row-oriented results scatter by row index; nothing scans a row at a time.
// The result vectors are started by the zero fill, which reports a vector
// too small under its own module.
#include <algorithm>
#include <cmath>

#include "linalg/sparse_impl.hpp"
#include "zarn/Output.h"

using zarn::Site;
using zarn::sparse_site;

namespace {

void check_matrix(const char *op, const SparseMatrix *A) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
}

// Calls f(i, j, v) for every stored entry, columns in order, 1-based i, j.
template <class F>
void for_each_entry(const SparseMatrix *A, F f) {
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array;
  for (int j = 0; j < A->cols; ++j)
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) f(row[k], j + 1, val[k]);
}

// y_i := sum over row i of term(a_ij).
template <class Term>
void row_sums(const char *op, DenseVector *y, SparseMatrix *A, Term term) {
  check_matrix(op, A);
  double *out = DenseVector_Zeros(y, A->rows)->array;
  for_each_entry(A, [&](int i, int, double v) { out[i - 1] += term(v); });
}

// y_j := sum over column j of term(i, a_ij), accumulated per column.
template <class Term>
void col_sums(const char *op, DenseVector *y, SparseMatrix *A, Term term) {
  check_matrix(op, A);
  double *out = DenseVector_Zeros(y, A->cols)->array;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array;
  for (int j = 0; j < A->cols; ++j) {
    double s = 0.0;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) s += term(row[k], val[k]);
    out[j] = s;
  }
}

// Largest element of v[0..n) and its 1-based index, the first on a tie;
// 0.0 and 0 for n = 0.
void largest(double *value, int *index, const double *v, int n) {
  double best = 0.0;
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (at == 0 || v[i] > best) {
      best = v[i];
      at = i + 1;
    }
  *value = best;
  *index = at;
}

// Smallest (kMax false) or largest nonzero of the values in range, signed or
// absolute; the first nonzero seen starts the search; 0.0 when none.
template <bool kMax, bool kAbs>
struct Extreme {
  bool seen = false;
  double best = 0.0;
  void see(double v) {
    const double w = kAbs ? std::fabs(v) : v;
    if (w == 0.0) return;
    if (!seen || (kMax ? w > best : w < best)) {
      best = w;
      seen = true;
    }
  }
};

template <bool kMax, bool kAbs>
double extreme_all(const char *op, SparseMatrix *A) {
  check_matrix(op, A);
  Extreme<kMax, kAbs> e;
  for_each_entry(A, [&](int, int, double v) { e.see(v); });
  return e.best;
}

template <bool kMax, bool kAbs>
double extreme_row(const char *op, SparseMatrix *A, int i) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= A->rows, "invalid argument");
  Extreme<kMax, kAbs> e;
  for_each_entry(A, [&](int r, int, double v) {
    if (r == i) e.see(v);
  });
  return e.best;
}

template <bool kMax, bool kAbs>
double extreme_col(const char *op, SparseMatrix *A, int j) {
  const Site site = sparse_site(op);
  ZARN_CHECK(A != nullptr, "null argument");
  ZARN_CHECK(j >= 1 && j <= A->cols, "invalid argument");
  Extreme<kMax, kAbs> e;
  const double *val = A->data->array;
  for (int k = A->col->array[j - 1] - 1, end = k + A->len->array[j - 1]; k < end; ++k)
    e.see(val[k]);
  return e.best;
}

// A mask over a dimension must cover it.
void check_display_mask(const Site &site, const IDenseVector *mask, int n) {
  ZARN_CHECK(mask == nullptr || mask->elements >= n, "invalid argument");
}

}  // namespace

extern "C" {

void SparseMatrix_RowSum(DenseVector *y, SparseMatrix *A) {
  row_sums("RowSum", y, A, [](double v) { return v; });
}
void SparseMatrix_ColSum(DenseVector *y, SparseMatrix *A) {
  col_sums("ColSum", y, A, [](int, double v) { return v; });
}
void SparseMatrix_RowSum2(DenseVector *y, SparseMatrix *A) {
  row_sums("RowSum2", y, A, [](double v) { return v * v; });
}
void SparseMatrix_ColSum2(DenseVector *y, SparseMatrix *A) {
  col_sums("ColSum2", y, A, [](int, double v) { return v * v; });
}

// y_j := sum over column j of (r_i a_ij)^2.
void SparseMatrix_RScaled_ColSum2(DenseVector *y, SparseMatrix *A, DenseVector *r) {
  const Site site = sparse_site("RScaled_ColSum2");
  ZARN_CHECK(A != nullptr && r != nullptr, "null argument");
  ZARN_CHECK(r->elements == A->rows, "invalid argument");
  const double *rv = r->array;
  col_sums("RScaled_ColSum2", y, A, [rv](int i, double v) {
    const double t = rv[i - 1] * v;
    return t * t;
  });
}

void SparseMatrix_ARowSum(DenseVector *y, SparseMatrix *A) {
  row_sums("ARowSum", y, A, [](double v) { return std::fabs(v); });
}
void SparseMatrix_AColSum(DenseVector *y, SparseMatrix *A) {
  col_sums("AColSum", y, A, [](int, double v) { return std::fabs(v); });
}

void SparseMatrix_ARowMax(DenseVector *y, SparseMatrix *A) {
  check_matrix("ARowMax", A);
  double *out = DenseVector_Zeros(y, A->rows)->array;
  for_each_entry(A, [out](int i, int, double v) {
    out[i - 1] = std::max(out[i - 1], std::fabs(v));
  });
}

void SparseMatrix_AColMax(DenseVector *y, SparseMatrix *A) {
  check_matrix("AColMax", A);
  double *out = DenseVector_Zeros(y, A->cols)->array;
  for_each_entry(A, [out](int, int j, double v) {
    out[j - 1] = std::max(out[j - 1], std::fabs(v));
  });
}

double SparseMatrix_FNorm(SparseMatrix *A) {
  check_matrix("FNorm", A);
  double s = 0.0;
  for_each_entry(A, [&s](int, int, double v) { s += v * v; });
  return std::sqrt(s);
}

// The largest absolute column sum and its column; work holds the sums.
void SparseMatrix_OneNorm(double *value, int *index, DenseVector *work, SparseMatrix *A) {
  const Site site = sparse_site("OneNorm");
  ZARN_CHECK(value != nullptr && index != nullptr && A != nullptr, "null argument");
  SparseMatrix_AColSum(work, A);
  largest(value, index, work->array, A->cols);
}

// The largest absolute row sum and its row; work holds the sums.
void SparseMatrix_InfNorm(double *value, int *index, DenseVector *work, SparseMatrix *A) {
  const Site site = sparse_site("InfNorm");
  ZARN_CHECK(value != nullptr && index != nullptr && A != nullptr, "null argument");
  SparseMatrix_ARowSum(work, A);
  largest(value, index, work->array, A->rows);
}

// sqrt(c r), the bound of the 2-norm by the 1- and infinity-norms.
double SparseMatrix_TwoNorm(SparseMatrix *A, DenseVector *work) {
  check_matrix("TwoNorm", A);
  const int *col = A->col->array, *len = A->len->array;
  const double *val = A->data->array;
  double c = 0.0;
  for (int j = 0; j < A->cols; ++j) {
    double s = 0.0;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) s += std::fabs(val[k]);
    if (j == 0 || s > c) c = s;
  }
  double r;
  int at;
  SparseMatrix_ARowSum(work, A);
  largest(&r, &at, work->array, A->rows);
  return std::sqrt(c * r);
}

// Over the entries whose absolute value is not 0.0: the first largest and
// its position, the mean, and the sample deviation sqrt(sum (|a| - mean)^2
// / max(n - 1, 1)).
void SparseMatrix_Stats(SparseMatrix *A, double *max_abs, int *max_row, int *max_col,
                        double *mean, double *deviation) {
  const Site site = sparse_site("Stats");
  ZARN_CHECK(A != nullptr && max_abs != nullptr && max_row != nullptr && max_col != nullptr &&
                 mean != nullptr && deviation != nullptr,
             "null argument");
  double big = 0.0, sum = 0.0;
  int bi = 1, bj = 1, n = 0;
  for_each_entry(A, [&](int i, int j, double v) {
    const double a = std::fabs(v);
    if (a == 0.0) return;
    ++n;
    sum += a;
    if (a > big) {
      big = a;
      bi = i;
      bj = j;
    }
  });
  const double m = sum / std::max(n, 1);
  double squares = 0.0;
  for_each_entry(A, [&](int, int, double v) {
    const double a = std::fabs(v);
    if (a == 0.0) return;
    squares += (a - m) * (a - m);
  });
  *max_abs = big;
  *max_row = bi;
  *max_col = bj;
  *mean = m;
  *deviation = std::sqrt(squares / std::max(n - 1, 1));
}

double SparseMatrix_Min(SparseMatrix *A) { return extreme_all<false, false>("Min", A); }
double SparseMatrix_Max(SparseMatrix *A) { return extreme_all<true, false>("Max", A); }
double SparseMatrix_AMin(SparseMatrix *A) { return extreme_all<false, true>("AMin", A); }
double SparseMatrix_AMax(SparseMatrix *A) { return extreme_all<true, true>("AMax", A); }
double SparseMatrix_MinRow(SparseMatrix *A, int i) {
  return extreme_row<false, false>("MinRow", A, i);
}
double SparseMatrix_MaxRow(SparseMatrix *A, int i) {
  return extreme_row<true, false>("MaxRow", A, i);
}
double SparseMatrix_AMinRow(SparseMatrix *A, int i) {
  return extreme_row<false, true>("AMinRow", A, i);
}
double SparseMatrix_AMaxRow(SparseMatrix *A, int i) {
  return extreme_row<true, true>("AMaxRow", A, i);
}
double SparseMatrix_MinCol(SparseMatrix *A, int j) {
  return extreme_col<false, false>("MinCol", A, j);
}
double SparseMatrix_MaxCol(SparseMatrix *A, int j) {
  return extreme_col<true, false>("MaxCol", A, j);
}
double SparseMatrix_AMinCol(SparseMatrix *A, int j) {
  return extreme_col<false, true>("AMinCol", A, j);
}
double SparseMatrix_AMaxCol(SparseMatrix *A, int j) {
  return extreme_col<true, true>("AMaxCol", A, j);
}

// "cols\n", then format(r, c, v) for every stored entry (explicit zeros
// too) whose printed row and column numbers are positive.
void SparseMatrix_Display(SparseMatrix *A, IDenseVector *row_mask, IDenseVector *col_mask,
                          const char *format, int mode) {
  const Site site = sparse_site("Display");
  ZARN_CHECK(A != nullptr && format != nullptr, "null argument");
  check_display_mask(site, row_mask, A->rows);
  check_display_mask(site, col_mask, A->cols);
  const int *rm = row_mask ? row_mask->array : nullptr;
  const int *cm = col_mask ? col_mask->array : nullptr;
  Output_Printf(mode, "%d\n", A->cols);
  for_each_entry(A, [&](int i, int j, double v) {
    const int c = cm ? cm[j - 1] : j;
    const int r = rm ? rm[i - 1] : i;
    if (c > 0 && r > 0) Output_Printf(mode, format, r, c, v);
  });
}

void SparseMatrix_DisplaySparse(SparseMatrix *A, int mode) {
  SparseMatrix_Display(A, nullptr, nullptr, "(%5d,%5d)   % .10e\n", mode);
}

// Columns cols[1..n] (all columns without a list), printed as columns 1..n;
// zeros and rows masked out are skipped; no header line.
void SparseMatrix_Display_ICol(SparseMatrix *A, IDenseVector *row_mask, IDenseVector *cols,
                               const char *format, int mode) {
  const Site site = sparse_site("Display_ICol");
  ZARN_CHECK(A != nullptr && format != nullptr, "null argument");
  check_display_mask(site, row_mask, A->rows);
  const int n = cols ? cols->elements : A->cols;
  const int *list = cols ? cols->array : nullptr;
  if (list)
    for (int k = 0; k < n; ++k) ZARN_CHECK(list[k] >= 1 && list[k] <= A->cols, "invalid argument");
  const int *rm = row_mask ? row_mask->array : nullptr;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array;
  for (int k = 0; k < n; ++k) {
    const int j = list ? list[k] - 1 : k;
    for (int p = col[j] - 1, end = p + len[j]; p < end; ++p) {
      const int r = rm ? rm[row[p] - 1] : row[p];
      if (val[p] == 0.0 || r < 1) continue;
      Output_Printf(mode, format, r, k + 1, val[p]);
    }
  }
}

// Exactly one entry of column j must end with row new_row: the one that had
// old_row, or one that had new_row already while old_row is absent.
void SparseMatrix_RPermElement(SparseMatrix *A, int old_row, int j, int new_row) {
  const Site site = sparse_site("RPermElement");
  ZARN_CHECK(A != nullptr, "null argument");
  if (old_row == new_row) return;
  ZARN_CHECK(j >= 1 && j <= A->cols && new_row >= 1 && new_row <= A->rows, "invalid argument");
  int *row = A->row->array;
  int count = 0;
  for (int k = A->col->array[j - 1] - 1, end = k + A->len->array[j - 1]; k < end; ++k) {
    if (row[k] == new_row) {
      ++count;
    } else if (row[k] == old_row) {
      row[k] = new_row;
      ++count;
    }
  }
  ZARN_CHECK(count != 0, "permutation not done");
  ZARN_CHECK(count == 1, "column contains two entries");
}

}  // extern "C"
