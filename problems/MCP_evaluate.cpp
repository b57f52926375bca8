// MCP evaluation and finish: F and J at an algorithm point through the
// host's model-view callbacks, names of algorithm variables and rows, and
// the finish that hands the final point back to the host.
//
// An evaluation scatters the algorithm point into mod_x (a shifted free
// variable is y - eta), calls the host into mod_eval and gathers F and J
// back, with the row and the column of eta when the reformulation is on.
// Each costs O(n + nnz) besides the host's call; the eta column is summed
// into reform_work during the one pass over the model columns.
#include <algorithm>

#include "presolve/mcp_presolve.hpp"
#include "problems/mcp_impl.hpp"
#include "zarn/Residual.h"

using zarn::Site;
using zarn::mcp_site;

namespace {

constexpr double kPostsolveTolerance = 1e-3;

void check_evaluation(const Site &site, MCP *mcp, DenseVector *x, Evaluation *eval) {
  ZARN_CHECK(mcp != nullptr && x != nullptr && eval != nullptr, "null argument");
  ZARN_CHECK(x->elements == mcp->alg_size, "invalid argument");
  ZARN_CHECK(eval->max_size >= mcp->alg_size, "dest too small");
  ZARN_CHECK(mcp->interface_set, "null interface");
}

// mod_x := the model point of algorithm point x; fixed variables keep the
// value the start gave them.
void scatter(MCP *mcp, DenseVector *x) {
  const int m = mcp->alg_size;
  const double *xv = x->array;
  double *mx = mcp->mod_x->array;
  const int *a2m = mcp->alg_to_mod->array;
  if (mcp->n_free_shifted > 0) {
    const double eta = xv[m - 1];
    const int *is_free = mcp->is_free->array;
    for (int k = 0; k < m - 1; ++k) mx[a2m[k] - 1] = is_free[k] ? xv[k] - eta : xv[k];
  } else if (mcp->n_fixed > 0) {
    for (int k = 0; k < m; ++k) mx[a2m[k] - 1] = xv[k];
  } else {
    DenseVector_Clone(mcp->mod_x, x, nullptr);
  }
}

// F of the algorithm view into eval from the model F; with eta its row is
// minus the sum of F over the shifted rows. eval's Jacobian is not touched.
void gather_f(MCP *mcp, Evaluation *eval) {
  const int n = mcp->mod_size, m = mcp->alg_size;
  const double *F = mcp->mod_eval->f->array;
  double *Fa = eval->f->array;
  const int *m2a = mcp->mod_to_alg->array;
  if (mcp->n_free_shifted > 0) {
    const int *is_free = mcp->is_free->array;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
      const int k = m2a[i];
      if (k <= 0) continue;
      Fa[k - 1] = F[i];
      if (is_free[k - 1]) s += F[i];
    }
    Fa[m - 1] = -s;
  } else if (mcp->n_fixed > 0) {
    for (int i = 0; i < n; ++i)
      if (m2a[i] > 0) Fa[m2a[i] - 1] = F[i];
  } else {
    for (int i = 0; i < n; ++i) Fa[i] = F[i];
  }
  eval->f->elements = m;
  eval->size = m;
}

// The objective and its gradient at mod_x; the algorithm gradient has
// alg_size entries, eta's being d f / d eta = -(sum over the shifted free
// variables). Returns the host's error count.
int objective(MCP *mcp) {
  const MCP_NLPInterface &o = mcp->nlp_interface;
  const int n = mcp->mod_size, m = mcp->alg_size;
  DenseVector_SetElements_(mcp->nlp_mod_g, n);
  const int errors =
      o.objective_gradient(o.nlp_data, n, mcp->mod_x->array, 1, &mcp->nlp_objective,
                           mcp->nlp_mod_g->array);
  const double *gm = mcp->nlp_mod_g->array;
  double *ga = mcp->nlp_alg_g->array;
  const int *a2m = mcp->alg_to_mod->array;
  if (mcp->n_free_shifted > 0) {
    const int *is_free = mcp->is_free->array;
    double s = 0.0;
    for (int k = 0; k < m - 1; ++k) {
      ga[k] = gm[a2m[k] - 1];
      if (is_free[k]) s += ga[k];
    }
    ga[m - 1] = -s;
  } else if (mcp->n_fixed > 0) {
    for (int k = 0; k < m; ++k) ga[k] = gm[a2m[k] - 1];
  } else {
    for (int k = 0; k < m; ++k) ga[k] = gm[k];
  }
  mcp->nlp_alg_g->elements = m;
  return errors;
}

// The entries column i of the model Jacobian stores in the algorithm
// Jacobian with eta (its kept entries, the eta row entry, an added
// diagonal); asked for only when the column may not fit.
int eta_column_need(const MCP *mcp, const SparseMatrix *A, int i, int k) {
  const int *m2a = mcp->mod_to_alg->array, *is_free = mcp->is_free->array;
  const int *arow = A->row->array;
  const double *aval = A->data->array;
  int need = 0;
  bool need_diagonal = true;
  double c = 0.0;
  for (int q = A->col->array[i] - 1, end = q + A->len->array[i]; q < end; ++q) {
    const int kr = m2a[arow[q] - 1];
    if (kr <= 0 || (aval[q] == 0.0 && kr != k)) continue;
    ++need;
    if (kr == k) need_diagonal = false;
    if (is_free[kr - 1]) c += aval[q];
  }
  return need + (c != 0.0 ? 1 : 0) + (need_diagonal ? 1 : 0);
}

// The algorithm Jacobian with eta, column by column in one pass over the
// model Jacobian: with x = y - eta on the shifted variables, the eta row
// holds minus the column sums over shifted rows, the eta column minus the
// row sums over shifted columns (accumulated in reform_work) and the eta
// diagonal the sum over shifted rows and columns. Zero entries off the
// diagonal are dropped; every column stores its diagonal.
void jacobian_with_eta(const Site &site, MCP *mcp, Evaluation *eval) {
  const SparseMatrix *A = mcp->mod_eval->j;
  SparseMatrix *B = eval->j;
  const int n = mcp->mod_size, m = mcp->alg_size, room = B->max_nnz;
  const int *m2a = mcp->mod_to_alg->array, *is_free = mcp->is_free->array;
  const int *acol = A->col->array, *alen = A->len->array, *arow = A->row->array;
  const double *aval = A->data->array;
  int *bcol = B->col->array, *blen = B->len->array, *brow = B->row->array;
  double *bval = B->data->array;
  double *w = DenseVector_Zeros(mcp->reform_work, m - 1)->array;
  double d = 0.0;
  int p = 0;
  for (int i = 0; i < n; ++i) {
    const int k = m2a[i];
    if (k <= 0) continue;
    // every store stays below room: a column that may not fit is counted
    // exactly first, so the copy loop carries no bound test
    if (p + alen[i] + 2 > room) ZARN_CHECK(p + eta_column_need(mcp, A, i, k) <= room,
                                           "dest too small");
    const int start = p;
    const bool free_col = is_free[k - 1] != 0;
    bool need_diagonal = true;
    double c = 0.0;
    bcol[k - 1] = p + 1;
    for (int q = acol[i] - 1, end = q + alen[i]; q < end; ++q) {
      const int kr = m2a[arow[q] - 1];
      if (kr <= 0) continue;
      const double v = aval[q];
      if (v == 0.0 && kr != k) continue;
      brow[p] = kr;
      bval[p] = v;
      ++p;
      if (kr == k) need_diagonal = false;
      const bool free_row = is_free[kr - 1] != 0;
      if (free_col) w[kr - 1] += v;
      if (free_row) c += v;
      if (free_col && free_row) d += v;
    }
    if (c != 0.0) {
      brow[p] = m;
      bval[p] = -c;
      ++p;
    }
    if (need_diagonal) {
      brow[p] = k;
      bval[p] = 0.0;
      ++p;
    }
    blen[k - 1] = p - start;
  }
  if (p + m > room) {
    int need = 1;
    for (int r = 0; r < m - 1; ++r) need += w[r] != 0.0 ? 1 : 0;
    ZARN_CHECK(p + need <= room, "dest too small");
  }
  const int start = p;
  bcol[m - 1] = p + 1;
  for (int r = 0; r < m - 1; ++r) {
    if (w[r] == 0.0) continue;
    brow[p] = r + 1;
    bval[p] = -w[r];
    ++p;
  }
  brow[p] = m;
  bval[p] = d;  // stored also when it is 0.0
  ++p;
  blen[m - 1] = p - start;
  zarn::set_shape(B, m, m, p);
  B->flags = SPARSEMATRIX_FULL_DIAGONAL | SPARSEMATRIX_COMPACT;
  eval->size = m;
  eval->nnz = p;
}

int variable_or_row_name(const char *op, MCP *mcp, int i, char *buffer, int length,
                         bool constraint) {
  const Site site = mcp_site(op);
  ZARN_CHECK(mcp != nullptr && buffer != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= mcp->alg_size && length >= 1, "invalid argument");
  if (mcp->n_free_shifted > 0 && i == mcp->alg_size) {
    const char *eta = "eta";
    int c = 0;
    for (; c < length - 1 && eta[c] != '\0'; ++c) buffer[c] = eta[c];
    buffer[c] = '\0';
    return c;
  }
  const int j = mcp->n_fixed > 0 ? mcp->alg_to_mod->array[i - 1] : i;
  return zarn::mcp_model_name(mcp, j, buffer, length, constraint);
}

}  // namespace

extern "C" {

int MCP_Function(MCP *mcp, DenseVector *x, Evaluation *eval) {
  const Site site = mcp_site("Function");
  check_evaluation(site, mcp, x, eval);
  scatter(mcp, x);
  const MCP_Interface &h = mcp->interface;
  DenseVector *F = mcp->mod_eval->f;
  F->elements = mcp->mod_size;
  int errors = h.function_evaluation(h.interface_data, mcp->mod_size, mcp->mod_x->array, F->array);
  gather_f(mcp, eval);
  if (mcp->nlp_interface.objective_gradient) errors += objective(mcp);
  return errors == 0 ? 1 : 0;
}

int MCP_Jacobian(MCP *mcp, DenseVector *x, Evaluation *eval) {
  const Site site = mcp_site("Jacobian");
  check_evaluation(site, mcp, x, eval);
  ZARN_CHECK(eval->max_nnz >= mcp->alg_nnz, "dest too small");
  scatter(mcp, x);
  int errors = zarn::mcp_evaluate_model(site, mcp);
  gather_f(mcp, eval);
  if (mcp->n_free_shifted > 0) {
    jacobian_with_eta(site, mcp, eval);
  } else {
    IDenseVector *mask = mcp->n_fixed > 0 ? mcp->mod_to_alg : nullptr;
    SparseMatrix_Clone(eval->j, mcp->mod_eval->j, mask, mask, 1);
    eval->size = mcp->alg_size;
    eval->nnz = eval->j->nnz;
  }
  if (mcp->nlp_interface.objective_gradient) errors += objective(mcp);
  return errors == 0 ? 1 : 0;
}

int MCP_VariableName(MCP *mcp, int i, char *buffer, int length) {
  return variable_or_row_name("VariableName", mcp, i, buffer, length, false);
}

int MCP_ConstraintName(MCP *mcp, int i, char *buffer, int length) {
  return variable_or_row_name("ConstraintName", mcp, i, buffer, length, true);
}

// code is accepted and not used. With alg_size 0 (every start result but
// 12) x and basis are not read; otherwise the model point is projected
// onto the model bounds before the postsolve.
void MCP_Finish(MCP *mcp, int code, DenseVector *x, IDenseVector *basis) {
  (void)code;
  const Site site = mcp_site("Finish");
  ZARN_CHECK(mcp != nullptr, "null argument");
  const int m = mcp->alg_size;
  if (m > 0) {
    ZARN_CHECK(x != nullptr, "null argument");
    ZARN_CHECK(x->elements == m && (basis == nullptr || basis->elements == m),
               "invalid argument");
    if (basis == nullptr) basis = IDenseVector_Zeros(mcp->alg_basis, m);
    const double *xv = x->array;
    const int *bv = basis->array, *a2m = mcp->alg_to_mod->array;
    double *mx = mcp->mod_x->array;
    int *mb = mcp->mod_basis->array;
    if (mcp->n_free_shifted > 0) {
      const double eta = xv[m - 1];
      const int *is_free = mcp->is_free->array;
      for (int k = 0; k < m - 1; ++k) {  // the status of eta is dropped
        const int j = a2m[k] - 1;
        mx[j] = is_free[k] ? xv[k] - eta : xv[k];
        mb[j] = bv[k];
      }
    } else if (mcp->n_fixed > 0) {
      for (int k = 0; k < m; ++k) {
        mx[a2m[k] - 1] = xv[k];
        mb[a2m[k] - 1] = bv[k];
      }
    } else {
      DenseVector_Clone(mcp->mod_x, x, nullptr);
      IDenseVector_Clone(mcp->mod_basis, basis, nullptr);
    }
    // The host gets a point within its bounds, whatever the solver left.
    DenseVector_Project(mcp->mod_x, mcp->mod_x, mcp->mod_l, mcp->mod_u);
  }

  if (mcp->mod_size > 0) {
    const MCP_PresolveInterface &p = mcp->presolve_interface;
    if (p.start_postsolve) p.start_postsolve(p.presolve_data);
    zarn::mcp_presolve_finish(mcp);
    if (p.finish_postsolve) p.finish_postsolve(p.presolve_data);
    zarn::mcp_evaluate_model(site, mcp);  // a domain error is not looked at here
    const MCP_NLPInterface &o = mcp->nlp_interface;
    if (o.objective_gradient) {
      DenseVector_SetElements_(mcp->nlp_mod_g, mcp->mod_size);
      o.objective_gradient(o.nlp_data, mcp->mod_size, mcp->mod_x->array, 1, &mcp->nlp_objective,
                           mcp->nlp_mod_g->array);
    }
    if (mcp->n_fixed > 0) {
      double residual = 0.0;
      int index = 0;
      MCP_Residual_Function(mcp, 1, 1, mcp->mod_l, mcp->mod_u, mcp->mod_x, mcp->mod_eval,
                            &residual, &index);
      Output_Printf(OUTPUT_LOG, "Postsolved residual: %5.4e\n", residual);
      if (residual > kPostsolveTolerance) Warning("Postsolved residual large.\n");
    }
    MCP_CorrectBasis(mcp);
  }

  const MCP_NLPInterface &o = mcp->nlp_interface;
  if (o.finish) o.finish(o.nlp_data, mcp->mod_x->array);
  const MCP_Interface &h = mcp->interface;
  if (h.finish) h.finish(h.interface_data, mcp->mod_x->array);
}

}  // extern "C"
