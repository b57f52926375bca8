// The steps that the starts of the problem records share, over the model
// view of any record whose host callback record has the ten slots of
// MCP_Interface (MCP_Interface, CNS_Interface, QP_Interface): the host's
// bounds and statuses over their defaults, its Jacobian taken in and checked, the default names, the bound check, the
// evaluation at a starting point and the repair of basis statuses.
//
// Each step works on the vectors it is handed; the records keep their own
// fields and call these with them. O(n + nnz) besides the host's calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "linalg/sparse_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"

namespace zarn {

constexpr double kStartBoundTolerance = 1e-10;
constexpr double kStartBasisTolerance = 1e-10;

inline double start_infinity() { return common_double(kCommon_infinity); }

// Whether the host's record has the four slots a start always calls.
template <class Interface>
bool has_required_slots(const Interface &h) {
  return h.problem_size && h.bounds && h.function_evaluation && h.jacobian_evaluation;
}

// The point at 0 and the bounds at +-infinity, then the host's bounds slot
// over them (n entries each).
template <class Interface>
void host_bounds(const Interface &h, int n, DenseVector *x, DenseVector *l, DenseVector *u) {
  const double inf = start_infinity();
  DenseVector_Values(l, n, -inf);
  DenseVector_Values(u, n, inf);
  DenseVector_Zeros(x, n);
  h.bounds(h.interface_data, n, x->array, l->array, u->array);
}

// The statuses at 0, then the host's basis slot over them when it has one.
template <class Interface>
void host_basis(const Interface &h, int n, IDenseVector *basis) {
  IDenseVector_Zeros(basis, n);
  if (h.basis) h.basis(h.interface_data, n, basis->array);
}

// Whether any of the n values is not a number.
inline bool any_nan(int n, const double *v) {
  for (int i = 0; i < n; ++i)
    if (std::isnan(v[i])) return true;
  return false;
}

// F and J of the host at x (n entries) into F and J, with room entries of
// storage offered. The host's layout is checked before anything reads a
// column: false when it is refused, else rows it stores twice in a column
// are summed. marker and order are n ints of scratch. *nnz receives the
// count, *errors the host's error count.
template <class Interface>
bool host_jacobian(const Interface &h, int n, double *x, DenseVector *F, SparseMatrix *J,
                   int room, int *marker, int *order, int *nnz, int *errors) {
  F->elements = n;
  set_shape(J, n, n, room);
  int count = room;
  *errors = h.jacobian_evaluation(h.interface_data, n, x, 1, F->array, &count, J->col->array,
                                  J->len->array, J->row->array, J->data->array);
  *nnz = count;
  return count <= room && accept_host_columns(J, n, count, marker, order);
}

// format with one int value into buffer, cut to length - 1 characters
// (length at least 1) and terminated; returns the characters written.
inline int write_cut(char *buffer, int length, const char *format, int value) {
  const int full = std::snprintf(buffer, static_cast<std::size_t>(length), format, value);
  return std::min(full, length - 1);
}

// The name of model variable i (row i when constraint) into buffer (length
// at least 1), from the host's slot or the default "x[%5d]" / "f[%5d]";
// returns the slot's result or the characters written. A slot that writes
// nothing gives "", one that fills the whole buffer still a string.
template <class Interface>
int host_name(const Interface &h, int i, char *buffer, int length, bool constraint) {
  int (*slot)(void *, int, char *, int) = constraint ? h.constraint_name : h.variable_name;
  if (slot) {
    buffer[0] = '\0';
    const int result = slot(h.interface_data, i, buffer, length);
    buffer[length - 1] = '\0';
    return result;
  }
  return write_cut(buffer, length, constraint ? "f[%5d]" : "x[%5d]", i);
}

// Bounds beyond +-infinity are clipped to it; bounds within tolerance of
// each other are made equal; bounds crossed by more than tolerance are
// reported, one warning per variable, all before the result. Returns the
// number of crossings. With tolerance 0 the test is exact and nothing is
// merged.
template <class Interface>
int check_bounds(const Interface &h, int n, DenseVector *lv, DenseVector *uv, double tolerance) {
  const double inf = start_infinity();
  double *l = lv->array, *u = uv->array;
  int errors = 0;
  for (int i = 0; i < n; ++i) {
    if (l[i] < -inf) l[i] = -inf;
    if (u[i] > inf) u[i] = inf;
    if (l[i] > u[i] + tolerance) {
      char name[256];
      name[0] = '\0';
      host_name(h, i + 1, name, sizeof name, false);
      name[sizeof name - 1] = '\0';  // whatever the host's slot wrote
      Warning("%s: lb = %5.4e > %5.4e = ub\n", name, l[i], u[i]);
      ++errors;
    } else if (l[i] >= u[i] - tolerance) {
      u[i] = l[i];
    }
  }
  return errors;
}

// The starting point and its evaluation: the host's point (projected onto
// the bounds when project is set) when nonlinear_model_use_start is on and
// evaluate() reports no error there; else, switching that option off for
// the process, per component the finite lower bound, the finite upper bound
// or 0. Returns proceed, or 8 when F is undefined at the computed start.
template <class Evaluate>
int evaluate_start(DenseVector *l, DenseVector *u, DenseVector *x, int n, bool project,
                   int proceed, Evaluate evaluate) {
  if (project) DenseVector_Project(x, x, l, u);
  if (common_bool(kCommon_nonlinear_model_use_start)) {
    if (evaluate() == 0) return proceed;
    Warning("F or dF/dx undefined at model start.\n");
    common_options[kCommon_nonlinear_model_use_start].bvalue = 0;
  }
  const double inf = start_infinity();
  const double *lb = l->array, *ub = u->array;
  double *xv = x->array;
  for (int i = 0; i < n; ++i) xv[i] = lb[i] > -inf ? lb[i] : ub[i] < inf ? ub[i] : 0.0;
  if (evaluate() != 0) {
    Warning("F or dF/dx undefined at calculated start.\n");
    return 8;
  }
  return proceed;
}

// Makes each status agree with the point and the bounds (comparisons exact):
// equal bounds give 5; at a bound a status naming the other bound or 5
// names this one; strictly inside, 3, 4 and 5 become 1; outside, 5 becomes
// 1. With F, a basic variable at a bound moves there when F points off the
// bound by more than 1e-10. Returns whether any status changed.
inline bool correct_statuses(int n, const double *l, const double *u, const double *x,
                             const double *F, int *status) {
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    const int s = status[i];
    int t = s;
    if (l[i] == u[i]) {
      t = 5;
    } else if (x[i] == l[i]) {
      if (s == 4 || s == 5 || (F && s == 1 && F[i] > kStartBasisTolerance)) t = 3;
    } else if (x[i] == u[i]) {
      if (s == 3 || s == 5 || (F && s == 1 && F[i] < -kStartBasisTolerance)) t = 4;
    } else if (x[i] < l[i] || x[i] > u[i]) {
      if (s == 5) t = 1;
    } else if (s == 3 || s == 4 || s == 5) {
      t = 1;
    }
    if (t != s) {
      status[i] = t;
      changed = true;
    }
  }
  return changed;
}

}  // namespace zarn
