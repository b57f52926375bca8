// The shapes the LCP family shares (LCP, PLCP, PMCP): the capacity rule of
// the records (the QP's too), the checks of the host's data at a start and the names of
// algorithm variables. Defined in LCP.cpp. Every check ends the process
// through Error with a whole sentence naming the record's module.
//
// The capacity templates work on any record with the fields max_size,
// max_nnz, max_alg_size and max_alg_nnz.
#pragma once

#include "linalg/sparse_impl.hpp"
#include "zarn/Error.h"

namespace zarn {

// min(side * side, nnz + n), computed in double so nothing can wrap; above
// 2147483647 ends with "Problem size too large.\n".
int lcp_alg_capacity(int side, int n, int nnz);

// Capacities at creation with n and nnz (both at least 1).
template <class R>
void lcp_init_capacities(R *r, int n, int nnz) {
  r->max_alg_nnz = lcp_alg_capacity(n, n, nnz);
  r->max_size = r->max_alg_size = n;
  r->max_nnz = nnz;
}

// Grows the capacities to hold n and nnz (never shrinks them); the
// algorithm view keeps room for one added diagonal entry per column.
template <class R>
void lcp_grow_capacities(R *r, int n, int nnz) {
  const int max_size = r->max_size > n ? r->max_size : n;
  const int max_nnz = r->max_nnz > nnz ? r->max_nnz : nnz;
  const int max_alg_size = r->max_alg_size > max_size ? r->max_alg_size : max_size;
  const int wanted = lcp_alg_capacity(max_alg_size, max_size, max_nnz);
  r->max_size = max_size;
  r->max_nnz = max_nnz;
  r->max_alg_size = max_alg_size;
  if (wanted > r->max_alg_nnz) r->max_alg_nnz = wanted;
}

// The host's bounds l, u and point x over n variables: with numbers set,
// NaN in a bound or a point that is not finite ends with
// "<module>: Start: invalid argument.\n"; bounds beyond +-infinity are
// clamped to it; l > u ends with "<module>: Initialize: L > U.\n". Equal
// bounds stay equal.
void lcp_check_bounds(const char *module, int n, double *l, double *u, const double *x,
                      bool numbers = true);

// Every entry of v finite, else "<module>: Start: invalid argument.\n".
void lcp_check_finite(const char *module, const DenseVector *v);

// Takes M as the host wrote it into M's arrays: n columns, nnz entries.
// Refuses ("<module>: <op>: invalid argument.\n") a count outside M's
// capacity, a column outside the first nnz positions, columns whose lengths
// add up past nnz (a packed copy would not fit), a row outside 1..n and,
// with values set, a value that is not finite. Sets M's shape and the flags
// that the data make true. O(n + nnz).
void lcp_accept_matrix(const char *module, const char *op, SparseMatrix *M, int n, int nnz,
                       bool values);

using NameSlot = int (*)(void *data, int i, char *buf, int len);

// A name request on a record of alg_size variables (have_record false for
// a null record): a null record or buffer ends with
// "<module>: <op>: null argument.\n", i outside 1..alg_size or len < 1 with
// "<module>: <op>: invalid argument.\n".
void lcp_check_name(const char *module, const char *op, bool have_record, const char *buf, int i,
                    int alg_size, int len);

// The name of full index i into buf: the host's slot when there is one
// (terminated whatever it wrote), else "x[%5d]" or "f[%5d]", cut to len.
void lcp_write_name(NameSlot slot, void *data, int i, char *buf, int len, bool variable);

// The same through the installed record iface (null: none installed).
template <class Interface>
void lcp_record_name(const Interface *iface, int i, char *buf, int len, bool variable) {
  NameSlot slot = iface == nullptr ? nullptr
                  : variable       ? iface->variable_name
                                   : iface->constraint_name;
  lcp_write_name(slot, iface ? iface->interface_data : nullptr, i, buf, len, variable);
}

}  // namespace zarn

// One accessor of the record type Rec, reading expr of its argument p; a
// null record ends with "<Rec>: <op>: null argument.\n".
#define ZARN_RECORD_GETTER(Rec, type, name, op, expr)               \
  type Rec##_##name(Rec *p) {                                       \
    if (p == nullptr) Error(#Rec ": %s: null argument.\n", op);     \
    return (expr);                                                  \
  }
