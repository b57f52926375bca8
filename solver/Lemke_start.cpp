// Lemke: loading the LCP into the extended system, the starting-basis
// cascade with its repair of rank deficiency, and the covering vector.
//
// The cascade goes from the supplied statuses (as given, or as an advanced
// start) through a basis built from the point to the slack basis and last
// the all-slack basis, which always factors unless storage runs out. Only a
// singular factorisation (result 3) is repaired: after result 4 (fixed
// storage exhausted) the singular pairing is stale, so the construction
// counts as failed and the cascade moves on.
#include <algorithm>
#include <cmath>

#include "solver/lemke_impl.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"

namespace zarn {
namespace {

constexpr int kFactored = 0;
constexpr int kSingular = 3;

double infinity() { return common_double(kCommon_infinity); }

// Columns 3n+1..4n become fresh +e_i again and no artificial is in use.
void artificials_off(Lemke_Workspace *ws) {
  const int n = ws->n;
  SparseMatrix_RemoveCols(ws->A, 3 * n + 1, 4 * n);
  SparseMatrix_AugmentPIdentityCols(ws->A, n);
  IDenseVector_Zeros(ws->art_origin, n);
}

int factor(Lemke_Workspace *ws) { return Basis_Factor(ws->basis, ws->A, ws->basics); }

// A failed factorisation is repaired only when it was singular.
bool repaired(LCP *lcp, int result) { return result == kSingular && Lemke_RepairBasis(lcp) == 1; }

// Each variable at a finite bound with its slack basic, else z basic at 0
// (with all_slack, its artificial instead).
void slack_basis(Lemke_Workspace *ws, bool all_slack) {
  const int n = ws->n;
  const double inf = infinity();
  const double *l = ws->l->array, *u = ws->u->array;
  double *y = ws->y->array;
  int *basics = ws->basics->array, *origin = ws->art_origin->array;
  artificials_off(ws);
  for (int i = 0; i < n; ++i) {
    y[n + i] = y[2 * n + i] = 0.0;
    if (l[i] > -inf) {
      basics[i] = n + i + 1;
      y[i] = l[i];
    } else if (u[i] < inf) {
      basics[i] = 2 * n + i + 1;
      y[i] = u[i];
    } else if (all_slack) {
      basics[i] = 3 * n + i + 1;
      origin[i] = i + 1;
      y[i] = 0.0;
    } else {
      basics[i] = i + 1;
      y[i] = 0.0;
    }
  }
}

// The supplied statuses as an advanced start; returns whether a z basic
// between two finite bounds was changed to its w.
bool advanced_basis(Lemke_Workspace *ws) {
  const int n = ws->n;
  const double inf = infinity();
  const double *l = ws->l->array, *u = ws->u->array;
  double *y = ws->y->array;
  int *basics = ws->basics->array, *origin = ws->art_origin->array;
  artificials_off(ws);
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    const int c = basics[i], k = (c - 1) % n, kind = (c - 1) / n;
    const bool lower = l[k] > -inf, upper = u[k] < inf;
    if (kind == 0) {
      if (lower && upper) {
        basics[i] = n + k + 1;
        y[k] = l[k];
        changed = true;
      } else {
        y[k] = lower ? l[k] + 1.0 : upper ? u[k] - 1.0 : 0.0;
      }
    } else if (kind == 1) {
      y[k] = l[k];
    } else if (kind == 2) {
      y[k] = u[k];
    } else {
      // the artificial stays basic and stands for z, as the load made it;
      // z waits at 0 or the bound nearest it, never outside its bounds
      y[k] = std::min(std::max(0.0, l[k]), u[k]);
      origin[k] = k + 1;
    }
    y[n + k] = y[2 * n + k] = 0.0;
  }
  return changed;
}

// A basis from the point: z basic inside its bounds, at a bound the slack
// when F pushes against it, else z. r holds F at the projected start.
void point_basis(Lemke_Workspace *ws) {
  const int n = ws->n;
  const double *l = ws->l->array, *u = ws->u->array, *F = ws->r->array;
  double *y = ws->y->array;
  int *basics = ws->basics->array;
  artificials_off(ws);
  for (int i = 0; i < n; ++i) {
    const double z = y[i];
    y[n + i] = y[2 * n + i] = 0.0;
    basics[i] = i + 1;
    if (z > l[i] && z < u[i]) continue;
    if (z == l[i]) {
      if (F[i] > 0.0) {
        basics[i] = n + i + 1;
        y[n + i] = F[i];
      }
    } else if (z == u[i]) {
      if (F[i] < 0.0) {
        basics[i] = 2 * n + i + 1;
        y[2 * n + i] = -F[i];
      }
    } else {
      Error("Lemke: Basis: inconsistent element.\n");
    }
  }
}

}  // namespace

void Lemke_Load(LCP *lcp, SolveInfo *info) {
  LCP_Start(lcp, 0);
  const int n = LCP_GetAlgSize(lcp), nnz = LCP_GetAlgNNZ(lcp);
  Lemke_Create(n, nnz > 1 ? nnz : 1);  // an M without entries still loads
  Lemke_Workspace *ws = lemke_workspace;
  ws->n = n;
  ws->nnz = nnz;
  ws->given_basis = ws->statuses_used = info->lemke_given_basis;
  ws->use_start = ws->given_factored = info->lemke_use_start;
  ws->generate_output = info->generate_output;
  ws->generated_output = 0;

  SparseMatrix_Clone(ws->A, LCP_GetAlgM(lcp), nullptr, nullptr, 0);
  DenseVector_Clone(ws->q, LCP_GetAlgQ(lcp), nullptr);
  IDenseVector_Clone(ws->basics, LCP_GetAlgBasis(lcp), nullptr);
  const int cols = 4 * n + 1;
  const double inf = infinity();
  const double art_min = lemke_double(kLemke_lemke_artificial_minimum);
  const double art_max = lemke_double(kLemke_lemke_artificial_maximum);
  const double *al = LCP_GetAlgL(lcp)->array, *au = LCP_GetAlgU(lcp)->array;
  const double *ax = LCP_GetAlgX(lcp)->array;
  double *l = ws->l->array, *u = ws->u->array, *y = ws->y->array;
  for (int i = 0; i < n; ++i) {
    l[i] = al[i];
    u[i] = au[i];
    y[i] = ax[i] < l[i] ? l[i] : ax[i] > u[i] ? u[i] : ax[i];
  }
  for (int j = n; j < cols; ++j) y[j] = 0.0;
  y[cols - 1] = 1.0;
  for (int j = n; j < 3 * n; ++j) {
    l[j] = 0.0;
    u[j] = inf;
  }
  for (int j = 3 * n; j < 4 * n; ++j) {
    l[j] = art_min;
    u[j] = art_max;
  }
  l[cols - 1] = 0.0;
  u[cols - 1] = inf;
  ws->l->elements = ws->u->elements = ws->y->elements = cols;
  IDenseVector_Zeros(ws->art_origin, n);

  // F at the projected point, from the z columns (A is still M).
  lemke_residual(ws, ws->r, ws->y, n);
  double *F = ws->r->array;
  for (int i = 0; i < n; ++i) F[i] = -F[i];

  int *basics = ws->basics->array, *origin = ws->art_origin->array;
  int artificials = 0;
  for (int i = 0; i < n; ++i) {
    if (l[i] > u[i]) Error("Lemke: incorrect bound value.\n");
    int s = basics[i];
    if (s < 0 || s > 4) s = 0;  // no other status is meaningful here
    const int z_col = i + 1, w_col = n + i + 1, v_col = 2 * n + i + 1, a_col = 3 * n + i + 1;
    int c = z_col;
    if (y[i] == l[i]) {
      if (s == 4) {
        Warning("Inconsistent Basis.\n");
        s = 3;
      }
      if (s == 0) {
        if (F[i] > 0.0) {
          c = w_col;
          y[w_col - 1] = F[i];
        }
      } else if (s == 2 || s == 3) {
        c = w_col;
        if (F[i] > 0.0) y[w_col - 1] = F[i];
      }
    } else if (y[i] == u[i]) {
      if (s == 3) {
        Warning("Inconsistent Basis.\n");
        s = 4;
      }
      if (s == 0) {
        if (F[i] < 0.0) {
          c = v_col;
          y[v_col - 1] = -F[i];
        }
      } else if (s == 2 || s == 4) {
        c = v_col;
        if (F[i] < 0.0) y[v_col - 1] = -F[i];
      }
    } else {
      if (s == 3 || s == 4) {
        Warning("Inconsistent Basis.\n");
        s = 2;
      }
      if (s == 2) {
        c = a_col;
        origin[i] = i + 1;
        ++artificials;
      }
    }
    basics[i] = c;
  }
  if (artificials > 0) Warning("Artificials: %d\n", artificials);

  Lemke_PrintProblem();
  SparseMatrix_AugmentMIdentityCols(ws->A, n);
  SparseMatrix_AugmentPIdentityCols(ws->A, n);
  SparseMatrix_AugmentPIdentityCols(ws->A, n);
}

void Lemke_PrintProblem() {
  Lemke_Workspace *ws = lemke_workspace;
  const int mode = ws->generate_output & (OUTPUT_LOG | OUTPUT_STATUS);
  if (!lemke_bool(kLemke_output_linear_model) || mode == 0) return;
  const int n = ws->n;
  const double *y = ws->y->array, *l = ws->l->array, *u = ws->u->array;
  Output_Printf(mode, "Pivotal method called: LCP follows.\n");
  Output_Printf(mode, "Dimension: %d\n", n);
  Output_Printf(mode, "t: % 5.4e\n", y[4 * n]);
  Output_Printf(mode, "q:\n");
  DenseVector_DisplayDense(ws->q, mode);
  Output_Printf(mode, "\n");
  Output_Printf(mode, "M (row, col, val):\n");
  SparseMatrix_DisplaySparse(ws->A, mode);
  Output_Printf(mode, "\n");
  for (int i = 0; i < n; ++i)
    Output_Printf(mode, "z[%5d] = % .5e   w[%5d] = % .5e   v[%5d] = % .5e\n", i + 1, y[i], i + 1,
                  y[n + i], i + 1, y[2 * n + i]);
  Output_Printf(mode, "\n");
  for (int i = 0; i < n; ++i)
    Output_Printf(mode, "l[%5d] = % .10e   u[%5d] = % .10e\n", i + 1, l[i], i + 1, u[i]);
  Output_Printf(mode, "\nBasics:\n");
  IDenseVector_DisplayDense(ws->basics, mode);
  ws->generated_output |= mode;
}

void Lemke_StartingBasis(LCP *lcp) {
  Lemke_Workspace *ws = lemke_workspace;
  int step = ws->use_start ? (ws->given_basis ? 1 : 2) : (ws->given_basis ? 3 : 4);
  bool done = false;
  if (step == 1) {
    const int result = factor(ws);
    if (result == kFactored) {
      ws->statuses_used = ws->given_factored = 1;
      done = true;
    } else {
      Warning("Lemke: GivenBasis not factored.\n");
      if (repaired(lcp, result)) {
        ws->statuses_used = 1;
        ws->given_factored = 0;
        done = true;
      } else {
        Warning("Lemke: Basis: given basis not invertible.  Generating basis.\n");
        step = 3;
      }
    }
  } else if (step == 2) {
    Warning("Advanced Lemke Start.\n");
    const bool changed = advanced_basis(ws);
    if (factor(ws) == kFactored) {
      ws->statuses_used = 0;
      ws->given_factored = changed ? 0 : 1;
      done = true;
    } else {
      Warning("Lemke: Basis: given basis not invertible.  Generating basis.\n");
      step = 4;
    }
  }
  if (!done && step == 3) {
    ws->statuses_used = 1;
    ws->given_factored = 0;
    point_basis(ws);
    const int result = factor(ws);
    if (result == kFactored) {
      done = true;
    } else {
      Warning("Constructed basis not invertible.\n");
      if (repaired(lcp, result)) {
        done = true;
      } else {
        Warning("Lemke: Basis: basis not invertible.  Generating slack basis.\n");
        step = 4;
      }
    }
  }
  if (!done) {
    ws->statuses_used = ws->given_factored = 0;
    slack_basis(ws, false);
    const int result = factor(ws);
    if (result != kFactored && !repaired(lcp, result)) {
      Warning("Lemke: Basis: fixed basis not invertible.  Generating all slack basis.\n");
      slack_basis(ws, true);
      if (factor(ws) != kFactored) Error("Lemke: Solve: could not generate starting basis.\n");
    }
  }
  const int n = ws->n;
  bool artificial = false;
  for (int i = 0; i < n; ++i) artificial |= ws->basics->array[i] > 3 * n;
  ws->simple_start = ws->statuses_used == 0 && !artificial ? 1 : 0;
}

int Lemke_RepairBasis(LCP *lcp) {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n, passes = lemke_int(kLemke_lemke_rank_deficiency_iterations);
  const double *l = ws->l->array, *u = ws->u->array, *y = ws->y->array;
  int *basics = ws->basics->array, *origin = ws->art_origin->array;
  for (int pass = 0; pass < passes; ++pass) {
    const int count = Basis_NumSingular(ws->basis);
    const int mode = (common_bool(kCommon_output_factorization_singularities)
                          ? OUTPUT_LOG | OUTPUT_STATUS
                          : OUTPUT_STATUS) &
                     ws->generate_output;
    if (mode != 0) {
      Output_Printf(mode, "Lemke: Factor: %d singularities.\n", count);
      char name[256];
      for (int k = 1; k <= count; ++k) {
        int row = 0, position = 0;
        Basis_GetSingular(ws->basis, k, &row, &position);
        LCP_ConstraintName(lcp, (basics[row - 1] - 1) % n + 1, name, sizeof name);
        Output_Printf(mode, "Crash: Factor: singular constraint: %s\n", name);
      }
      ws->generated_output |= mode;
    }
    int slack_changes = 0, identity_cols = 0, artificial_cols = 0;
    for (int k = 1; k <= count; ++k) {
      int row = 0, position = 0;
      Basis_GetSingular(ws->basis, k, &row, &position);
      const int c = basics[position - 1];
      if (c == row) {
        if (y[c - 1] == l[c - 1]) {
          basics[position - 1] = n + c;
          ++slack_changes;
        } else if (y[c - 1] == u[c - 1]) {
          basics[position - 1] = 2 * n + c;
          ++slack_changes;
        } else {
          basics[position - 1] = 3 * n + c;
          origin[c - 1] = c;
          ++identity_cols;
        }
      } else {
        if (c > 3 * n) {
          Warning("Artificial causes problem.\n");
          return 0;
        }
        const int v = (c - 1) % n + 1;
        basics[position - 1] = 3 * n + v;
        origin[v - 1] = c;
        SparseMatrix_RPermElement(ws->A, v, 3 * n + v, row);
        ++artificial_cols;
      }
    }
    Warning("Slack change            : %d\n", slack_changes);
    Warning("Artificial identity cols: %d\n", identity_cols);
    Warning("Artificial          cols: %d\n", artificial_cols);
    Warning("Total Artificials       : %d\n", identity_cols + artificial_cols);
    const int result = factor(ws);
    if (result == kFactored) return 1;
    if (result != kSingular) return 0;  // no fresh pairing to work from
  }
  return 0;
}

void Lemke_CoveringVector() {
  Lemke_Workspace *ws = lemke_workspace;
  const int n = ws->n;
  const double inf = infinity();
  double *y = ws->y->array, *r = ws->r->array, *yb = ws->y_basic->array;
  const int *basics = ws->basics->array;
  // unscaled unless this call scales: the log divides t by a scale it finds
  ws->scaled = 0;
  ws->scale = 0.0;
  if (!ws->simple_start) {
    lemke_residual(ws, ws->r, ws->y, 4 * n);
    if (lemke_bool(kLemke_lemke_scale_residual)) {
      double largest = 0.0;
      for (int i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(r[i]));
      ws->scale = largest;
      if (largest > 0.0 && largest < inf) {
        Warning("Residual scaled (%e).\n", largest);
        ws->scaled = 1;
        y[4 * n] = largest;
        for (int i = 0; i < n; ++i) r[i] /= largest;
      }
    }
    SparseMatrix_AugmentCol(ws->A, ws->r);
    for (int i = 0; i < n; ++i) {
      yb[i] = y[basics[i] - 1];
      y[basics[i] - 1] = 0.0;
    }
    ws->y_basic->elements = n;
    return;
  }
  for (int i = 0; i < n; ++i) y[basics[i] - 1] = 0.0;
  lemke_residual(ws, ws->r, ws->y, 4 * n);
  lemke_basic_solve(ws, ws->y_basic, ws->r);
  // The direction of each basic variable as t rises: slacks and z with
  // only a lower bound go up, z with only an upper bound goes down.
  const double *l = ws->l->array, *u = ws->u->array;
  double *e = ws->d->array;
  for (int i = 0; i < n; ++i) {
    const int c = basics[i];
    if (c <= n) {
      if (l[c - 1] <= -inf)
        e[i] = u[c - 1] >= inf ? 0.0 : 1.0;
      else if (u[c - 1] >= inf)
        e[i] = -1.0;
      else
        Error("Problem with Lemke Start.\n");
    } else if (c <= 3 * n) {
      e[i] = -1.0;
    } else {
      Error("Artificials not allowed in lemke start.\n");
    }
  }
  ws->d->elements = n;
  SparseMatrix_AQxpy(ws->r, ws->A, ws->basics, ws->d, nullptr);
  SparseMatrix_AugmentCol(ws->A, ws->r);
  y[4 * n] = 0.0;
}

}  // namespace zarn
