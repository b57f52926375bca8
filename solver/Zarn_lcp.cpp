// The Newton subproblem: the callbacks through which the LCP record takes
// the linearisation of the MCP at the current point x_k. With r, c the row
// and column scale factors and p the perturbation, the subproblem is
// M = R J C + P, q = R F(x_k) - M z_k with z_k = x_k / c, bounds l/c, u/c;
// its solution z maps back to x = C z, and w is the normal-map point of x
// for the linearised (and perturbed) F.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "linalg/evaluation_impl.hpp"
#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/MCP.h"

namespace zarn {

Zarn_Workspace *zarn_workspace = nullptr;
int proximal_used = 0;

}  // namespace zarn

extern "C" {
LCP_Interface zarn_lcp_interface = {
    nullptr,          zarn_lcp_problem_size,  zarn_lcp_bounds,  zarn_lcp_get_data,
    zarn_lcp_start,   zarn_lcp_finish,        zarn_lcp_variable_name,
    zarn_lcp_constraint_name, zarn_lcp_basis, zarn_lcp_eval};
}

namespace zarn {

namespace {

Zarn_LCPContext *context_of(void *data, const char *op) {
  if (data == nullptr || zarn_workspace == nullptr) Error("Zarn: %s: null workspace.\n", op);
  return static_cast<Zarn_LCPContext *>(data);
}

// The context of the installed callback record, which must be the solver's.
Zarn_LCPContext *installed_context(const char *op) {
  if (LCP_GetInterface() != &zarn_lcp_interface) Error("Zarn: %s: null workspace.\n", op);
  return context_of(zarn_lcp_interface.interface_data, op);
}

double inv(double s, double g) { return s >= g ? 1.0 / std::sqrt(s) : 1.0 / g; }

// Sets r and c by linear_scale_method from J, F and the bounds.
void scale(Zarn_LCPContext *ctx, const Evaluation *e, const DenseVector *L, const DenseVector *U) {
  const int n = zarn_workspace->n;
  const double g = std::pow(DBL_EPSILON, 2.0 / 3.0);
  const double inf = common_double(kCommon_infinity);
  SparseMatrix *J = e->j;
  const double *F = e->f->array, *l = L->array, *u = U->array;
  double *r = ctx->row_scale->array, *c = ctx->col_scale->array;
  // Pool vector 1 is the reports' and the stabilisation's: its contents are
  // free between their calls, and this callback runs inside neither.
  DenseVector *t = CommonWorkspace_DenseVector(1);
  const int method = zarn_int(kZarn_linear_scale_method);
  switch (method) {
    case kScaleMethod_mesk:
    case kScaleMethod_chen:
    case kScaleMethod_diagonal: {
      SparseMatrix_GetDiagonal(t, J);
      for (int i = 0; i < n; ++i) {
        const double d = std::fabs(t->array[i]);
        const bool free = l[i] <= -inf && u[i] >= inf;
        const bool wanted = method == kScaleMethod_diagonal ||
                            (method == kScaleMethod_mesk ? free : !free);
        if (d >= 100.0 && wanted) {
          r[i] = 10.0 / d;
          ctx->rows_scaled = 1;
        }
      }
      break;
    }
    case kScaleMethod_row:
    case kScaleMethod_both:
    case kScaleMethod_symmetric:
      SparseMatrix_RowSum2(t, J);
      for (int i = 0; i < n; ++i) r[i] = inv(t->array[i] + F[i] * F[i], g);
      ctx->rows_scaled = 1;
      if (method == kScaleMethod_both) {
        SparseMatrix_RScaled_ColSum2(t, J, ctx->row_scale);
        for (int j = 0; j < n; ++j) c[j] = inv(t->array[j], g);
        ctx->scaled = 1;
      } else if (method == kScaleMethod_symmetric) {
        SparseMatrix_ColSum2(t, J);
        for (int i = 0; i < n; ++i) c[i] = r[i] = (r[i] + inv(t->array[i], g)) * 0.5;
        ctx->scaled = 1;
      }
      break;
    case kScaleMethod_col:
      SparseMatrix_ColSum2(t, J);
      for (int j = 0; j < n; ++j) c[j] = inv(t->array[j], g);
      ctx->scaled = 1;
      break;
    case kScaleMethod_ro1:
    case kScaleMethod_ro2:
    case kScaleMethod_ro3:
      SparseMatrix_RowSum2(t, J);
      for (int i = 0; i < n; ++i) {
        const double s = t->array[i];
        if (method == kScaleMethod_ro1) r[i] = inv(s, g);
        else if (s >= 100.0) r[i] = 100.0 / std::sqrt(s);
        else if (method == kScaleMethod_ro2 && s >= 1e-4) r[i] = 1.0 / std::sqrt(s);
        else r[i] = 1.0;
      }
      ctx->rows_scaled = 1;
      break;
    case kScaleMethod_ro4:
      SparseMatrix_ARowMax(t, J);
      for (int i = 0; i < n; ++i) {
        const double m = std::fmax(t->array[i], std::fabs(F[i]));
        r[i] = m >= 1e-6 ? 1.0 / m : 1.0 / 1e-6;
      }
      ctx->rows_scaled = 1;
      break;
    default: break;  // none, and any other value: no scaling
  }
}

// w(i) := the normal-map value of x(i) given the linearised F value w(i).
void normal_map(double *w, const double *x, const double *L, const double *U, int n) {
  for (int i = 0; i < n; ++i) {
    if (x[i] <= L[i] && w[i] > 0.0) w[i] = L[i] - w[i];
    else if (x[i] >= U[i] && w[i] < 0.0) w[i] = U[i] - w[i];
    else w[i] = x[i];
  }
}

void make_vectors(Zarn_LCPContext *ctx, int n) {
  for (DenseVector **v : {&ctx->x, &ctx->w, &ctx->row_scale, &ctx->col_scale, &ctx->perturbation})
    *v = DenseVector_Create(n);
}

}  // namespace

void lcp_context_create(int n) {
  auto *ctx = allocate<Zarn_LCPContext>(1);
  *ctx = Zarn_LCPContext{};
  make_vectors(ctx, n);
  zarn_lcp_interface.interface_data = ctx;
}

void lcp_context_size(int n) {
  auto *ctx = static_cast<Zarn_LCPContext *>(zarn_lcp_interface.interface_data);
  for (DenseVector *v : {ctx->x, ctx->w, ctx->row_scale, ctx->col_scale, ctx->perturbation})
    DenseVector_Size(v, n);
}

void lcp_context_destroy() {
  auto *ctx = static_cast<Zarn_LCPContext *>(zarn_lcp_interface.interface_data);
  for (DenseVector *v : {ctx->x, ctx->w, ctx->row_scale, ctx->col_scale, ctx->perturbation})
    DenseVector_Destroy(v);
  Memory_Free(ctx);
  zarn_lcp_interface.interface_data = nullptr;
}

}  // namespace zarn

using zarn::zarn_workspace;

extern "C" {

void zarn_lcp_problem_size(void *data, int *n, int *nnz) {
  zarn::context_of(data, "LCP_ProblemSize");
  *n = zarn_workspace->n;
  *nnz = zarn_workspace->max_nnz;
}

void zarn_lcp_bounds(void *data, int n, double *x, double *l, double *u) {
  Zarn_LCPContext *ctx = zarn::context_of(data, "LCP_Bounds");
  MCP *mcp = zarn_workspace->mcp;
  const double *L = MCP_GetAlgL(mcp)->array, *U = MCP_GetAlgU(mcp)->array;
  if (!ctx->scaled) {
    const double *xk = zarn_workspace->x->array;
    for (int i = 0; i < n; ++i) l[i] = L[i], u[i] = U[i], x[i] = xk[i];
    return;
  }
  const double inf = zarn::common_double(zarn::kCommon_infinity);
  const double *c = ctx->col_scale->array, *z = ctx->x->array;
  for (int i = 0; i < n; ++i) {
    l[i] = L[i] > -inf ? L[i] / c[i] : L[i];
    u[i] = U[i] < inf ? U[i] / c[i] : U[i];
    x[i] = z[i];
  }
}

// M = R J C + P with off-diagonal zeros dropped and every diagonal entry kept,
// q = R F - M z_k; at most *nnz entries are written.
void zarn_lcp_get_data(void *data, int n, int *nnz, int *col_start, int *col_len, int *row,
                       double *value, double *q) {
  Zarn_LCPContext *ctx = zarn::context_of(data, "LCP_GetData");
  const Evaluation *e = CommonWorkspace_Evaluation();
  const SparseMatrix *J = e->j;
  const double *F = e->f->array, *r = ctx->row_scale->array, *c = ctx->col_scale->array;
  const double *p = ctx->perturbation->array;
  const double *zk = (ctx->scaled ? ctx->x : zarn_workspace->x)->array;
  const int *start = J->col->array, *len = J->len->array, *jrow = J->row->array;
  const double *jval = J->data->array;
  for (int i = 0; i < n; ++i) q[i] = ctx->rows_scaled ? r[i] * F[i] : F[i];
  const int capacity = *nnz;
  int kept = 0;
  for (int j = 0; j < n; ++j) {
    col_start[j] = kept + 1;
    col_len[j] = 0;
    for (int k = start[j] - 1, end = k + len[j]; k < end; ++k) {
      const int i = jrow[k] - 1;
      double v = jval[k];
      if (ctx->rows_scaled) v *= r[i];
      if (ctx->scaled) v *= c[j];
      if (i == j) v += p[j];
      q[i] -= v * zk[j];
      if (i != j && v == 0.0) continue;
      if (kept >= capacity) Error("Too small.\n");
      row[kept] = i + 1;
      value[kept] = v;
      ++kept;
      ++col_len[j];
    }
  }
  *nnz = kept;
}

void zarn_lcp_start(void *data) {
  using namespace zarn;
  Zarn_LCPContext *ctx = context_of(data, "LCP_Start");
  const int n = zarn_workspace->n;
  ctx->rows_scaled = ctx->scaled = ctx->perturbed = 0;
  DenseVector_POnes(ctx->row_scale, n);
  DenseVector_POnes(ctx->col_scale, n);
  DenseVector_Zeros(ctx->perturbation, n);
  const Evaluation *e = CommonWorkspace_Evaluation();
  MCP *mcp = zarn_workspace->mcp;
  if (zarn_bool(kZarn_linear_model_scale)) scale(ctx, e, MCP_GetAlgL(mcp), MCP_GetAlgU(mcp));
  const double prox = zarn_double(kZarn_proximal_perturbation);
  if (zarn_bool(kZarn_linear_model_perturb) && prox > 0.0) {
    DenseVector_Values(ctx->perturbation, e->f->elements, prox);
    if (ctx->scaled) DenseVector_DotMul(ctx->perturbation, ctx->perturbation, ctx->col_scale);
    ctx->perturbed = 1;
  }
  if (ctx->scaled) DenseVector_DotDiv(ctx->x, zarn_workspace->x, ctx->col_scale);
  ctx->started = 1;
}

void zarn_lcp_finish(void *data, double *z) {
  using namespace zarn;
  Zarn_LCPContext *ctx = context_of(data, "LCP_Finish");
  Zarn_Workspace *ws = zarn_workspace;
  const int n = ws->n;
  MCP *mcp = ws->mcp;
  const double *L = MCP_GetAlgL(mcp)->array, *U = MCP_GetAlgU(mcp)->array;
  DenseVector_SetElements_(ctx->x, n);
  double *x = ctx->x->array;
  if (!ctx->scaled) {
    for (int i = 0; i < n; ++i) x[i] = z[i];
  } else {
    // A solution at a scaled bound maps back exactly onto the bound.
    const double *l = LCP_GetModL(ws->lcp)->array, *u = LCP_GetModU(ws->lcp)->array;
    const double *c = ctx->col_scale->array;
    for (int i = 0; i < n; ++i)
      x[i] = z[i] == l[i] ? L[i] : z[i] == u[i] ? U[i] : z[i] * c[i];
  }
  const Evaluation *e = CommonWorkspace_Evaluation();
  DenseVector *d = ws->x_previous;  // scratch here: the step x - x_k
  DenseVector_Sub(d, ctx->x, ws->x);
  SparseMatrix_Axpy(ctx->w, e->j, d, e->f);
  const double prox = zarn_double(kZarn_proximal_perturbation);
  double *w = ctx->w->array;
  if (prox > 0.0) {
    const double *r = ctx->row_scale->array, *dv = d->array;
    for (int i = 0; i < n; ++i) w[i] += (prox / r[i]) * dv[i];
  }
  normal_map(w, x, L, U, n);
}

int zarn_lcp_variable_name(void *data, int i, char *buffer, int length) {
  zarn::context_of(data, "LCP_VariableName");
  return MCP_VariableName(zarn_workspace->mcp, i, buffer, length);
}

int zarn_lcp_constraint_name(void *data, int i, char *buffer, int length) {
  zarn::context_of(data, "LCP_ConstraintName");
  return MCP_ConstraintName(zarn_workspace->mcp, i, buffer, length);
}

void zarn_lcp_basis(void *data, int n, int *basis) {
  zarn::context_of(data, "LCP_Basis");
  const int *b = zarn_workspace->basis->array;
  for (int i = 0; i < n; ++i) basis[i] = b[i];
}

void zarn_lcp_eval(void *data, int n, double *F) {
  Zarn_LCPContext *ctx = zarn::context_of(data, "LCP_Eval");
  const double *f = CommonWorkspace_Evaluation()->f->array, *r = ctx->row_scale->array;
  for (int i = 0; i < n; ++i) F[i] = ctx->rows_scaled ? f[i] * r[i] : f[i];
}

void Zarn_LCP_GetZ(LCP *, DenseVector *dest) {
  Zarn_LCPContext *ctx = zarn::installed_context("LCP_GetZ");
  DenseVector_Clone(dest, ctx->x, nullptr);
}

// Before any subproblem was started the rule is applied to the LCP record's
// own data and point: M x + q, unscaled by r, then the normal map.
void Zarn_LCP_GetX(LCP *lcp, DenseVector *dest) {
  Zarn_LCPContext *ctx = zarn::installed_context("LCP_GetX");
  if (ctx->started) {
    DenseVector_Clone(dest, ctx->w, nullptr);
    return;
  }
  DenseVector *x = LCP_GetModX(lcp);
  SparseMatrix_Axpy(dest, LCP_GetModM(lcp), x, LCP_GetModQ(lcp));
  if (ctx->rows_scaled) DenseVector_DotDiv(dest, dest, ctx->row_scale);
  MCP *mcp = zarn_workspace->mcp;
  DenseVector *L = mcp ? MCP_GetAlgL(mcp) : LCP_GetModL(lcp);
  DenseVector *U = mcp ? MCP_GetAlgU(mcp) : LCP_GetModU(lcp);
  zarn::normal_map(dest->array, x->array, L->array, U->array, dest->elements);
}

}  // extern "C"
