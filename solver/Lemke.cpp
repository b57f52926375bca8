// Lemke: the pivotal method's workspace, the solve and its finish.
//
// The workspace is one per process and reference counted; it holds the
// scratch pool (whose basis it factors with) for as long as it lives. Every
// solve takes one more reference while it runs, so the solver's own
// reference keeps the capacities between its subproblems.
#include <initializer_list>

#include "runtime/memory.hpp"
#include "solver/lemke_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Timer.h"

namespace zarn {

// Solves a linear complementarity problem by pivoting among 4n+1 columns, with all scratch in one
// shared workspace. Lemke_Solve loads the problem, prepares the starting basis and covering
// vector, iterates, and lets Lemke_Finish rebuild the point and hand it back. Columns are numbered
// from 1: z takes 1 to n, three more blocks of n follow for the same components, and t is column
// 4n+1.
Lemke_Workspace *lemke_workspace = nullptr;

// Computes r = -(q + A y) over the first cols columns. Solving the basis against it gives the
// basic values that bring q + A y to zero, provided y holds 0 at the columns being solved for.
void lemke_residual(const Lemke_Workspace *ws, DenseVector *r, const DenseVector *y, int cols) {
  const SparseMatrix *A = ws->A;
  const int n = ws->n;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array, *yv = y->array, *q = ws->q->array;
  double *rv = r->array;
  for (int i = 0; i < n; ++i) rv[i] = q[i];
  for (int j = 0; j < cols; ++j) {
    const double t = yv[j];
    if (t == 0.0) continue;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) rv[row[k] - 1] += val[k] * t;
  }
  for (int i = 0; i < n; ++i) rv[i] = -rv[i];
  r->elements = n;
}

// One step of iterative refinement: after many updates the factors solve to
// a relative accuracy well short of the data's, and the solution's residual
// inherits what the recomputed basic values miss. The correction's solve
// leaves its own transformed right-hand side in the basis, which no
// replacement reads: every pivot solves with its entering column first.
void lemke_basic_solve(Lemke_Workspace *ws, DenseVector *x, DenseVector *r) {
  const int n = ws->n;
  Basis_Solve(ws->basis, x, r);
  const SparseMatrix *A = ws->A;
  const int *col = A->col->array, *len = A->len->array, *row = A->row->array;
  const double *val = A->data->array, *xv = x->array;
  const int *basics = ws->basics->array;
  double *rv = r->array;
  for (int i = 0; i < n; ++i) {  // r := r - B x
    const double t = xv[i];
    if (t == 0.0) continue;
    const int j = basics[i] - 1;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) rv[row[k] - 1] -= val[k] * t;
  }
  Basis_Solve(ws->basis, r, r);
  double *xw = x->array;
  for (int i = 0; i < n; ++i) xw[i] += rv[i];
}

// Derives the nonbasic values from the basis. out must already hold the current point, because the
// entry of t, and z where an artificial is basic, are left as they were.
void lemke_solution_values(const Lemke_Workspace *ws, DenseVector *out) {
  const int n = ws->n, t_col = 4 * n + 1;
  const double *l = ws->l->array, *u = ws->u->array;
  const int *basics = ws->basics->array;
  double *o = out->array;
  for (int i = 0; i < n; ++i) {
    const int c = basics[i];
    if (c == t_col) continue;
    // With n = 3 and c = 5, k is 2 and kind is 1: the second z sits at its lower bound, and
    // columns 5, 8 and 11 become 0.
    const int k = (c - 1) % n + 1, kind = (c - 1) / n;
    if (kind != 3) o[k - 1] = kind == 1 ? l[k - 1] : kind == 2 ? u[k - 1] : 0.0;
    o[n + k - 1] = o[2 * n + k - 1] = o[3 * n + k - 1] = 0.0;
  }
}

}  // namespace zarn

namespace {

using zarn::Lemke_Workspace;
using zarn::lemke_workspace;

constexpr long long kIntMax = 2147483647;

// Columns and entries of A for the capacities; refused when they leave int.
void extended_capacity(int n, int nnz, const char *op, int *cols, int *entries) {
  // Computed in long long because n = 536870912 already gives 4n+1 = 2147483649, beyond kIntMax.
  const long long c = 4LL * n + 1, e = static_cast<long long>(nnz) + 4LL * n;
  if (c > kIntMax || e > kIntMax) Error("Lemke: %s: invalid argument.\n", op);
  *cols = static_cast<int>(c);
  *entries = static_cast<int>(e);
}

// Vectors indexed by column get 4n+1 entries, the others n. A member added here also needs its
// place in destroy_members and Lemke_Size.
void create_members(Lemke_Workspace *ws) {
  const int n = ws->max_n;
  int cols = 0, entries = 0;
  extended_capacity(n, ws->max_nnz, "Create", &cols, &entries);
  ws->A = SparseMatrix_Create(n, cols, entries);
  ws->q = DenseVector_Create(n);
  ws->l = DenseVector_Create(cols);
  ws->u = DenseVector_Create(cols);
  ws->y = DenseVector_Create(cols);
  ws->y_basic = DenseVector_Create(n);
  ws->basics = IDenseVector_Create(n);
  ws->best_y = DenseVector_Create(cols);
  ws->best_y_basic = DenseVector_Create(n);
  ws->best_basics = IDenseVector_Create(n);
  ws->art_origin = IDenseVector_Create(n);
  ws->cycle_count = IDenseVector_Create(cols);
  ws->d = DenseVector_Create(n);
  ws->r = DenseVector_Create(n);
  ws->candidates_up = IDenseVector_Create(n);
  ws->candidates_down = IDenseVector_Create(n);
}

void destroy_members(Lemke_Workspace *ws) {
  SparseMatrix_Destroy(ws->A);
  for (DenseVector *v : {ws->q, ws->l, ws->u, ws->y, ws->y_basic, ws->best_y, ws->best_y_basic,
                         ws->d, ws->r})
    DenseVector_Destroy(v);
  for (IDenseVector *v : {ws->basics, ws->best_basics, ws->art_origin, ws->cycle_count,
                          ws->candidates_up, ws->candidates_down})
    IDenseVector_Destroy(v);
}

}  // namespace

namespace zarn {

// The finish: the best point when asked for, the final point from the basis
// (clamped into the bounds for z), the statuses by basic column, and the
// hand-back through LCP_Finish. out lives in best_y, whose copy is spent by
// then; the z part and the statuses go out in r and best_basics.
void Lemke_Finish(LCP *lcp, SolveInfo *info, int code) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n, t_col = 4 * n + 1;
  info->lemke_statuses_used = ws->statuses_used;
  info->lemke_given_factored = ws->given_factored;
  info->generated_output = ws->generated_output;
  info->major_iterations = ws->iterations;

  bool keep_basic_values = code == kLemkeUpdateFailed;
  if (lemke_bool(kLemke_lemke_return_best_point) && ws->t_best < ws->record.t_after) {
    DenseVector_Clone(ws->y_basic, ws->best_y_basic, nullptr);
    DenseVector_Clone(ws->y, ws->best_y, nullptr);
    IDenseVector_Clone(ws->basics, ws->best_basics, nullptr);
    ws->record = ws->best_record;
    if (Basis_Factor(ws->basis, ws->A, ws->basics) != 0) {
      Output_Printf(OUTPUT_LOG, "Basis not invertible at best point.\n");
      keep_basic_values = true;
    }
  }

  DenseVector *out = DenseVector_Clone(ws->best_y, ws->y, nullptr);
  lemke_solution_values(ws, out);
  double *o = out->array;
  const double *l = ws->l->array, *u = ws->u->array;
  const int *basics = ws->basics->array;
  const double *values = ws->y_basic->array;
  if (!keep_basic_values) {
    lemke_residual(ws, ws->r, out, t_col);
    lemke_basic_solve(ws, ws->d, ws->r);
    values = ws->d->array;
  }
  for (int i = 0; i < n; ++i) {
    const int c = basics[i];
    double v = values[i];
    if (c <= n) v = v < l[c - 1] ? l[c - 1] : v > u[c - 1] ? u[c - 1] : v;
    o[c - 1] = v;
  }

  int *status = ws->best_basics->array;
  for (int i = 0; i < n; ++i) status[i] = 0;
  const int *origin = ws->art_origin->array;
  for (int i = 0; i < n; ++i) {
    int c = basics[i];
    if (c == t_col) c = ws->record.leaving;
    if (c > 3 * n && c < t_col) c = origin[c - 3 * n - 1];
    if (c < 1 || c > 3 * n) Error("Bad basic variable.\n");
    status[(c - 1) % n] = c <= n ? 1 : c <= 2 * n ? 3 : 4;
  }
  ws->best_basics->elements = n;

  double *z = ws->r->array;
  for (int i = 0; i < n; ++i) z[i] = o[i];
  ws->r->elements = n;
  LCP_Finish(lcp, ws->r, ws->best_basics);
  Lemke_Destroy();
}

}  // namespace zarn

extern "C" {

void Lemke_Create(int n, int nnz) {
  if (n < 1 || nnz < 1) Error("Lemke: Create: invalid argument.\n");
  if (lemke_workspace != nullptr) {
    Lemke_Size(n, nnz);
    ++lemke_workspace->ref_count;
    return;
  }
  // The pool comes first because ws->basis is borrowed from it; for the same reason
  // destroy_members leaves the basis alone.
  CommonWorkspace_Create(n, nnz);
  Lemke_Workspace *ws = zarn::allocate<Lemke_Workspace>(1);
  *ws = Lemke_Workspace{};
  ws->max_n = n;
  ws->max_nnz = nnz;
  create_members(ws);
  ws->basis = CommonWorkspace_Basis();
  ws->ref_count = 1;
  lemke_workspace = ws;
}

void Lemke_Destroy(void) {
  Lemke_Workspace *ws = lemke_workspace;
  if (ws == nullptr) Error("Lemke: Destroy: null workspace.\n");
  // Only the last reference tears the workspace down, and the pool is released after it.
  if (--ws->ref_count > 0) return;
  destroy_members(ws);
  Memory_Free(ws);
  lemke_workspace = nullptr;
  CommonWorkspace_Destroy();
}

void Lemke_Reference(void) {
  if (lemke_workspace == nullptr) Error("Lemke: Reference: null workspace.\n");
  ++lemke_workspace->ref_count;
}

void Lemke_Size(int n, int nnz) {
  Lemke_Workspace *ws = lemke_workspace;
  if (ws == nullptr) Error("Lemke: Size: null workspace.\n");
  if (n < 1 || nnz < 1) Error("Lemke: Size: invalid argument.\n");
  const int max_n = ws->max_n > n ? ws->max_n : n;
  const int max_nnz = ws->max_nnz > nnz ? ws->max_nnz : nnz;
  int cols = 0, entries = 0;
  // Checked before ws changes, so a refused size leaves the recorded capacities matching the
  // arrays. Capacities never shrink.
  extended_capacity(max_n, max_nnz, "Size", &cols, &entries);
  ws->max_n = max_n;
  ws->max_nnz = max_nnz;
  SparseMatrix_Size(ws->A, max_n, cols, entries);
  for (DenseVector *v : {ws->q, ws->y_basic, ws->best_y_basic, ws->d, ws->r})
    DenseVector_Size(v, max_n);
  for (IDenseVector *v : {ws->basics, ws->best_basics, ws->art_origin, ws->candidates_up,
                          ws->candidates_down})
    IDenseVector_Size(v, max_n);
  for (DenseVector *v : {ws->l, ws->u, ws->y, ws->best_y}) DenseVector_Size(v, cols);
  IDenseVector_Size(ws->cycle_count, cols);
  CommonWorkspace_Size(max_n, max_nnz);
}

int Lemke_Solve(LCP *lcp, SolveInfo *info) {
  if (lcp == nullptr || info == nullptr) Error("Lemke: Solve: tried to solve a NULL problem.\n");
  void *timer = Timer_Create();
  Timer_Start(timer);
  // These steps pass their state through the shared workspace, so their order is fixed.
  zarn::Lemke_Load(lcp, info);
  zarn::Lemke_StartingBasis(lcp);
  zarn::Lemke_CoveringVector();
  const int code = zarn::Lemke_Iterate();
  zarn::Lemke_Finish(lcp, info, code);
  // Read after Lemke_Finish, so the time includes the final solve and the hand-back.
  info->time = Timer_Query(timer);
  Timer_Destroy(timer);
  return code;
}

}  // extern "C"
