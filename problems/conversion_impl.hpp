// The conversion of a square system F(x) = 0 with bounds l <= x <= u (the
// algorithm view of a CNS or of a QP) into an MCP, and back; CNS_MCP.cpp
// and QP_MCP.cpp instantiate it with a Side that names the problem's
// operations and its error sites.
//
// With the bounded variables (a finite lower or upper bound) i_1 < ... <
// i_m, the MCP has n + m variables: x with its bounds, then y_1..y_m free,
// starting at 0. perm is the involution perm(i_k) = n + k, perm(n + k) =
// i_k, perm(i) = i otherwise; row perm(j) of the MCP's F is F_j(x) and row
// i_k is -y_k. So a bounded x is complementary to -y_k in its box, y_k is
// free and complementary to F_{i_k}(x), and a solution has F(x) = 0 with x
// in its bounds. The Jacobian is the problem's (every diagonal stored) with
// rows renumbered by perm, then one column per y_k holding -1.0 in row i_k.
//
// The MCP calls the callbacks with its own model arrays; they evaluate the
// problem at the MCP's model point cut to n entries into the MCP's model
// evaluation and permute in place, restoring every length they cut. The
// conversion record is the MCP's interface data word; a finished
// conversion clears the MCP's callbacks, so an MCP that outlives it (a
// reference the host added) points at nothing freed.
#pragma once

#include <climits>

#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "problems/start_impl.hpp"
#include "runtime/memory.hpp"
#include "runtime/options.hpp"

namespace zarn {

template <class Problem>
struct Conversion {
  IDenseVector *perm;   // n + m entries
  IDenseVector *types;  // Jacobian element types for a presolve, or null
  Problem *problem;
  MCP *mcp;
  int n, nnz, m;
};

// Side: using Problem; static module; the names of the callback sites
// (size_op, function_op, jacobian_op, variable_op, constraint_op); static functions alg_x, alg_l,
// alg_u (Problem *) -> DenseVector *, function and jacobian (Problem *,
// DenseVector *, Evaluation *) -> 1 when defined, variable_name and
// constraint_name as the problem's, finish (Problem *, DenseVector *x,
// IDenseVector *basis or null); and function_callback, the address of its
// MCP function callback, by which a converted MCP is recognised.
template <class Side>
using ConversionOf = Conversion<typename Side::Problem>;

// The conversion a callback's data word holds; a host calling a callback
// without one gets "null argument" at site.
template <class Side>
ConversionOf<Side> *conversion_of(const Site &site, void *data) {
  ZARN_CHECK(data != nullptr, "null argument");
  return static_cast<ConversionOf<Side> *>(data);
}

// Starts the conversion of a started problem of n variables and nnz
// Jacobian entries: counts the bounded variables, builds perm and the MCP,
// and installs record (its data word set to the conversion) in it.
template <class Side>
ConversionOf<Side> *conversion_create(const Site &site, typename Side::Problem *p, int n,
                                      int nnz, MCP_Interface *record) {
  const double inf = common_double(kCommon_infinity);
  const double *l = Side::alg_l(p)->array, *u = Side::alg_u(p)->array;
  int m = 0;
  for (int i = 0; i < n; ++i) m += (l[i] > -inf || u[i] < inf) ? 1 : 0;
  ZARN_CHECK(static_cast<long long>(n) + m <= INT_MAX &&
                 static_cast<long long>(nnz) + m <= INT_MAX,
             "problem size too large");
  auto *c = allocate<ConversionOf<Side>>(1);
  c->problem = p;
  c->n = n;
  c->nnz = nnz;
  c->m = m;
  c->types = nullptr;
  c->perm = IDenseVector_Create(n + m);
  int *perm = c->perm->array;
  for (int i = 0, k = 0; i < n; ++i) {
    if (l[i] > -inf || u[i] < inf) {
      perm[i] = n + k + 1;
      perm[n + k] = i + 1;
      ++k;
    } else {
      perm[i] = i + 1;
    }
  }
  c->perm->elements = n + m;
  c->mcp = MCP_Create(n + m, nnz + m);
  record->interface_data = c;
  MCP_SetInterface(c->mcp, record);
  return c;
}

template <class Side>
void conversion_problem_size(void *data, int *n, int *nnz) {
  const Site site{Side::module, Side::size_op};
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  *n = c->n + c->m;
  *nnz = c->nnz + c->m;
}

template <class Side>
void conversion_bounds(const Site &site, void *data, int n, double *x, double *l, double *u) {
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  ZARN_CHECK(n == c->n + c->m, "consistency error");
  const double inf = common_double(kCommon_infinity);
  typename Side::Problem *p = c->problem;
  const double *px = Side::alg_x(p)->array, *pl = Side::alg_l(p)->array,
               *pu = Side::alg_u(p)->array;
  for (int i = 0; i < c->n; ++i) {
    x[i] = px[i];
    l[i] = pl[i];
    u[i] = pu[i];
  }
  for (int i = c->n; i < n; ++i) {
    x[i] = 0.0;
    l[i] = -inf;
    u[i] = inf;
  }
}

// F of the MCP from the problem's F_1..F_n in f, in place: the first loop
// writes only to position j itself or above n, the second only to the
// bounded variables' rows, so nothing is overwritten before it is read.
template <class Side>
void conversion_permute(const ConversionOf<Side> *c, const double *x, double *f) {
  const int n = c->n, *perm = c->perm->array;
  for (int j = 0; j < n; ++j) f[perm[j] - 1] = f[j];
  for (int k = n; k < n + c->m; ++k) f[perm[k] - 1] = -x[k];
}

// The problem evaluated at the MCP's model point cut to n entries into the
// MCP's model evaluation, every cut length restored afterwards; returns
// whether F was defined.
template <class Side, class Evaluate>
bool conversion_evaluate(const ConversionOf<Side> *c, Evaluate evaluate) {
  DenseVector *point = MCP_GetModX(c->mcp);
  Evaluation *e = MCP_GetModE(c->mcp);
  const int point_length = point->elements, f_length = e->f->elements, size = e->size;
  point->elements = c->n;
  const int defined = evaluate(c->problem, point, e);
  point->elements = point_length;
  e->f->elements = f_length;
  e->size = size;
  return defined != 0;
}

template <class Side>
int conversion_function(void *data, int n, double *x, double *f) {
  const Site site{Side::module, Side::function_op};
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  ZARN_CHECK(n == c->n + c->m && x == MCP_GetModX(c->mcp)->array &&
                 f == MCP_GetModF(c->mcp)->array,
             "consistency error");
  const bool defined = conversion_evaluate<Side>(c, Side::function);
  conversion_permute<Side>(c, x, f);
  return defined ? 0 : 1;
}

// The problem's Jacobian (every diagonal stored) fills the first n columns
// of the MCP's model J; rows are renumbered by perm and the m columns of
// -1.0 follow. The matrix loses its flags when m > 0: the y columns store
// no diagonal entry.
template <class Side>
int conversion_jacobian(void *data, int n, double *x, int wantf, double *f, int *nnz,
                        int *col_start, int *col_len, int *row, double *value) {
  const Site site{Side::module, Side::jacobian_op};
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  SparseMatrix *J = MCP_GetModJ(c->mcp);
  ZARN_CHECK(n == c->n + c->m && x == MCP_GetModX(c->mcp)->array &&
                 f == MCP_GetModF(c->mcp)->array && col_start == J->col->array &&
                 col_len == J->len->array && row == J->row->array && value == J->data->array,
             "consistency error");
  const int room = *nnz;
  const bool defined = conversion_evaluate<Side>(c, Side::jacobian);
  if (wantf) conversion_permute<Side>(c, x, f);
  const int count = J->nnz, first = c->n;
  ZARN_CHECK(count <= room - c->m, "dest too small");
  const int *perm = c->perm->array;
  for (int j = 0; j < first; ++j)
    for (int k = col_start[j] - 1, end = k + col_len[j]; k < end; ++k) row[k] = perm[row[k] - 1];
  for (int k = 0; k < c->m; ++k) {
    col_start[first + k] = count + k + 1;
    col_len[first + k] = 1;
    row[count + k] = perm[first + k];
    value[count + k] = -1.0;
  }
  set_shape(J, n, n, count + c->m);
  if (c->m > 0) J->flags = 0;
  Evaluation *e = MCP_GetModE(c->mcp);
  e->nnz = count + c->m;
  *nnz = count + c->m;
  return defined ? 0 : 1;
}

// Variable i > n is y(i - n); the others are the problem's.
template <class Side>
int conversion_variable_name(void *data, int i, char *buffer, int length) {
  const Site site{Side::module, Side::variable_op};
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  ZARN_CHECK(buffer != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= c->n + c->m && length >= 1, "invalid argument");
  if (i > c->n) return write_cut(buffer, length, "y(%d)", i - c->n);
  return Side::variable_name(c->problem, i, buffer, length);
}

// Row i holds F of variable perm(i), or -y when perm(i) > n: s(perm(i) - n).
template <class Side>
int conversion_constraint_name(void *data, int i, char *buffer, int length) {
  const Site site{Side::module, Side::constraint_op};
  const ConversionOf<Side> *c = conversion_of<Side>(site, data);
  ZARN_CHECK(buffer != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= c->n + c->m && length >= 1, "invalid argument");
  const int j = c->perm->array[i - 1];
  if (j > c->n) return write_cut(buffer, length, "s(%d)", j - c->n);
  return Side::constraint_name(c->problem, j, buffer, length);
}

// Hands the MCP's model point and statuses, cut to n, to the problem's
// finish, then releases the MCP and the conversion. The MCP must be one
// this Side converted from p ("invalid argument"). An MCP never started
// holds no point: the problem then finishes at its own starting point.
template <class Side>
void conversion_finish(const Site &site, typename Side::Problem *p, MCP **mcp) {
  ZARN_CHECK(p != nullptr && mcp != nullptr && *mcp != nullptr, "null argument");
  MCP_Interface record;
  MCP_GetInterface(*mcp, &record);
  ZARN_CHECK(record.function_evaluation == Side::function_callback &&
                 record.interface_data != nullptr,
             "invalid argument");
  ConversionOf<Side> *c = conversion_of<Side>(site, record.interface_data);
  ZARN_CHECK(c->problem == p && c->mcp == *mcp, "invalid argument");
  const int whole = c->n + c->m;
  DenseVector *point = MCP_GetModX(*mcp);
  IDenseVector *statuses = MCP_GetModBasis(*mcp);
  const int point_length = point->elements, statuses_length = statuses->elements;
  if (point_length == whole) {
    point->elements = c->n;
    if (statuses_length == whole) statuses->elements = c->n;
    Side::finish(p, point, statuses_length == whole ? statuses : nullptr);
    point->elements = point_length;
    statuses->elements = statuses_length;
  } else {
    Side::finish(p, Side::alg_x(p), nullptr);
  }
  MCP_SetInterface(*mcp, nullptr);
  MCP_SetPresolveInterface(*mcp, nullptr);
  MCP_Destroy(*mcp);
  *mcp = nullptr;
  IDenseVector_Destroy(c->perm);
  if (c->types) IDenseVector_Destroy(c->types);
  Memory_Free(c);
}

}  // namespace zarn
