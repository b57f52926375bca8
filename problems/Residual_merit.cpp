// Residual, merit family: the merit function 0.5 ||Phi||^2 of a residual
// kind, optionally blended with the MCP's objective, its gradient
// DPhi^T Phi with DPhi = diag(DA) + diag(DB) J an element of the
// generalised Jacobian, the predicates of what a kind permits, and the
// normal-map point.
//
// The gradient borrows the scratch pool's merit group (DPhi, Phi, DA, DB,
// H, BL, BU), which the caller must have sized to the problem (the solver's
// workspace grows the pool to the algorithm view); the caller's gradient
// vector doubles as the direction z of the degenerate components. Nothing
// is allocated. DA_i and DB_i are the partial derivatives of Phi_i in x_i
// (F_i held) and in F_i, through the nested scalar functions; a degenerate
// pair (both arguments within EPS of 0, marked in BL or BU) is instead
// differentiated along z, with H = J z the move of F along it.
#include <algorithm>
#include <cmath>

#include "problems/mcp_impl.hpp"
#include "problems/residual_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Residual.h"

using zarn::Component;
using zarn::kResidualEps;
using zarn::Residual_Chen;
using zarn::Residual_Fischer;
using zarn::Residual_Norm2;
using zarn::Site;

namespace {

constexpr const char *kModule = "Residual";
constexpr double kLengthFloor = 1e-12;

// Partial derivatives of a two-argument function in its arguments.
struct Pair {
  double a, b;
};

// Of phi at (a, b); of a degenerate phi along a move (a, b) of its arguments.
Pair d_fischer(double a, double b) {
  const double rho = std::max(Residual_Norm2(a, b), kLengthFloor);
  return Pair{a / rho - 1.0, b / rho - 1.0};
}

// Of psi at (a, b), given the derivatives of its phi part.
Pair d_chen(Pair phi, double a, double b, double lambda) {
  Pair r{lambda * phi.a, lambda * phi.b};
  if (a > 0.0 && b > 0.0) {
    r.a += (lambda - 1.0) * b;
    r.b += (lambda - 1.0) * a;
  }
  return r;
}

// Of N at (a, b).
Pair d_norm(double a, double b) {
  const double rho = std::max(Residual_Norm2(a, b), kLengthFloor);
  return Pair{a / rho, b / rho};
}

// Phi_i with DA_i, DB_i.
struct Row {
  double phi, da, db;
};

// Marks of a degenerate component and the move of F along z there.
struct Marks {
  bool lower, upper;
  double h;
};

// Kinds 1 and 2 and kind 5's part B for a component with a finite bound:
// phi(x - l, g(u - x, -F)), g(x - l, F) or -g(u - x, -F), g being phi
// (kChen false) or psi. Phi is the caller's.
template <bool kChen>
Pair d_nested(const Component &c, const Marks &m, double lambda) {
  const double a = c.x - c.l, b = c.u - c.x;
  auto inner_pair = [&](double pa, double pb, double za, double zb, bool marked) {
    Pair p = marked ? d_fischer(za, zb) : d_fischer(pa, pb);
    if constexpr (kChen) p = d_chen(p, pa, pb, lambda);
    return p;
  };
  if (c.lfin && c.ufin) {
    const double inner = kChen ? Residual_Chen(b, -c.F, lambda) : Residual_Fischer(b, -c.F);
    const Pair ip = inner_pair(b, -c.F, -1.0, -m.h, m.upper);
    const double in_x = -ip.a, in_F = -ip.b;  // of the inner value in x and in F
    const Pair op = m.lower ? d_fischer(1.0, in_x + in_F * m.h) : d_fischer(a, inner);
    return Pair{op.a + op.b * in_x, op.b * in_F};
  }
  if (c.lfin) return inner_pair(a, c.F, 1.0, m.h, m.lower);
  // -g(u - x, -F): both inner signs cancel against the outer one
  return inner_pair(b, -c.F, -1.0, -m.h, m.upper);
}

Row row_fischer(const Component &c, const Marks &m) {
  if (!c.lfin && !c.ufin) return Row{-c.F, 0.0, -1.0};
  const double r = zarn::residual_fischer(c);
  const Pair d = d_nested<false>(c, m, 0.0);
  return Row{c.lfin ? r : -r, d.a, d.b};
}

Row row_chen(const Component &c, const Marks &m, double lambda) {
  if (!c.lfin && !c.ufin) return Row{-c.F, 0.0, -1.0};
  const double r = zarn::residual_chen(c, lambda);
  const Pair d = d_nested<true>(c, m, lambda);
  return Row{c.lfin ? r : -r, d.a, d.b};
}

// lambda B + (lambda - 1) P, differentiated exactly away from the kinks of
// the weights and of max(+-F, 0) (at a kink the one-sided value 0 is used).
Row row_scaled_chen(const Component &c, const Marks &m, double lambda) {
  if (!c.lfin && !c.ufin) return Row{-c.F, 0.0, -1.0};
  const Pair B = d_nested<false>(c, m, 0.0);
  const double al = zarn::lower_weight(c), au = zarn::upper_weight(c);
  const double al_x = c.lfin && c.x > c.l ? 1.0 / (1.0 + std::fabs(c.l)) : 0.0;
  const double au_x = c.ufin && c.u > c.x ? -1.0 / (1.0 + std::fabs(c.u)) : 0.0;
  const double P_x = al_x * std::max(c.F, 0.0) - au_x * std::max(-c.F, 0.0);
  const double P_F = (c.F > 0.0 ? al : 0.0) + (c.F < 0.0 ? au : 0.0);
  return Row{zarn::residual_scaled_chen(c, lambda), lambda * B.a + (lambda - 1.0) * P_x,
             lambda * B.b + (lambda - 1.0) * P_F};
}

// min(max(t, 0), d) with t = sign phi(d, s F) pieces: value and its
// derivatives in x and F given those of t and of d.
struct Piece {
  double value, dx, dF;
};

Piece clipped(double t, double t_x, double t_F, double d, double d_x) {
  const double m = std::max(t, 0.0);
  if (m <= d) return t > 0.0 ? Piece{m, t_x, t_F} : Piece{m, 0.0, 0.0};
  return Piece{d, d_x, 0.0};
}

Row row_projected(const Component &c) {
  Piece pl, pu;
  if (c.lfin) {
    const double a = c.x - c.l;
    const Pair d = d_fischer(a, c.F);
    pl = clipped(-Residual_Fischer(a, c.F), -d.a, -d.b, a, 1.0);
  } else {
    pl = Piece{std::max(c.F, 0.0), 0.0, c.F > 0.0 ? 1.0 : 0.0};
  }
  if (c.ufin) {
    const double b = c.u - c.x;
    const Pair d = d_fischer(b, -c.F);
    pu = clipped(-Residual_Fischer(b, -c.F), d.a, d.b, b, -1.0);
  } else {
    pu = Piece{std::max(-c.F, 0.0), 0.0, c.F < 0.0 ? -1.0 : 0.0};
  }
  const double rho = std::max(std::sqrt(pl.value * pl.value + pu.value * pu.value), kLengthFloor);
  return Row{zarn::residual_projected(c), (pl.value * pl.dx + pu.value * pu.dx) / rho,
             (pl.value * pl.dF + pu.value * pu.dF) / rho};
}

Row row_split(const Component &c) {
  const double r = zarn::residual_split(c);
  const double a = c.x - c.l, b = c.u - c.x;
  switch (zarn::branch7(c)) {
    case zarn::Branch7::kZero: return Row{r, 0.0, 0.0};
    case zarn::Branch7::kBelow:
    case zarn::Branch7::kAbove: return Row{r, 1.0, 0.0};
    case zarn::Branch7::kInsideLower: {
      if (!c.lfin) return Row{r, 0.0, 1.0};
      const Pair d = d_fischer(a, c.F);
      return Row{r, -d.a, -d.b};
    }
    case zarn::Branch7::kInsideUpper: {
      if (!c.ufin) return Row{r, 0.0, 1.0};
      const Pair d = d_fischer(b, -c.F);
      return Row{r, -d.a, -d.b};
    }
    case zarn::Branch7::kPastUpper: {
      const Pair n = d_norm(c.x - c.u, c.F);
      if (!c.lfin) return Row{r, n.a, n.b};
      const Pair d = d_fischer(a, c.F);
      return Row{r, n.a - d.a, n.b - d.b - 1.0};
    }
    case zarn::Branch7::kPastLower: {
      const Pair n = d_norm(a, c.F);
      if (!c.ufin) return Row{r, -n.a, -n.b};
      const Pair d = d_fischer(b, -c.F);
      return Row{r, -d.a - n.a, -d.b - 1.0 - n.b};
    }
  }
  return Row{r, 0.0, 0.0};
}

// Phi, DA and DB over the n components by row(i, component, marks).
template <class R>
void rows(int n, const double *l, const double *u, const double *x, const double *F,
          const int *bl, const int *bu, const double *h, double inf, double *phi, double *da,
          double *db, R row) {
  for (int i = 0; i < n; ++i) {
    const Component c = zarn::component(l[i], u[i], x[i], F[i], inf);
    const Marks m{bl && bl[i] != 0, bu && bu[i] != 0, bl && (bl[i] || bu[i]) ? h[i] : 0.0};
    const Row r = row(c, m);
    phi[i] = r.phi;
    da[i] = r.da;
    db[i] = r.db;
  }
}

// z_i = 1, with BL_i or BU_i, where a finite bound and F are both within EPS
// of 0; returns whether any component is marked.
bool mark_degenerate(int n, const double *l, const double *u, const double *x, const double *F,
                     double inf, double *z, int *bl, int *bu) {
  bool any = false;
  for (int i = 0; i < n; ++i) {
    z[i] = 0.0;
    bl[i] = bu[i] = 0;
    if (std::fabs(F[i]) > kResidualEps) continue;
    if (l[i] > -inf && std::fabs(x[i] - l[i]) <= kResidualEps) z[i] = 1.0, bl[i] = 1, any = true;
    if (u[i] < inf && std::fabs(u[i] - x[i]) <= kResidualEps) z[i] = 1.0, bu[i] = 1, any = true;
  }
  return any;
}

int predicate(const char *op, int kind, int for_normal_map) {
  const Site site{kModule, op};
  if (kind == 0) return for_normal_map;
  if (kind == 1 || kind == 2 || kind == 6 || kind == 7 || kind == 8) return 1;
  ZARN_FAIL("Invalid merit function.\n");
}

}  // namespace

extern "C" {

void MCP_Merit_Function(MCP *mcp, int kind, DenseVector *l, DenseVector *u, DenseVector *x,
                        Evaluation *eval, double *merit) {
  const Site site{kModule, "MCP_Merit_Function"};
  ZARN_CHECK(mcp != nullptr && merit != nullptr, "null argument");
  double r = 0.0;
  int index = 0;
  MCP_Residual_Function(mcp, kind, 1, l, u, x, eval, &r, &index);
  double m = 0.5 * r * r;
  if (mcp->nlp_set) m = mcp->nlp_lambda * m + (1.0 - mcp->nlp_lambda) * mcp->nlp_objective;
  *merit = m;
}

void MCP_DMerit_Function(MCP *mcp, int kind, DenseVector *l, DenseVector *u, DenseVector *x,
                         Evaluation *eval, double *merit, DenseVector *grad) {
  const Site site{kModule, "MCP_DMerit_Function"};
  if (kind == 8) ZARN_FAIL("Ulbrich not implemented yet.\n");
  ZARN_CHECK(kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 7,
             "merit function not differentiable.\n");
  ZARN_CHECK(mcp && l && u && x && eval && merit && grad, "null argument");
  const int n = x->elements;
  DenseVector *Phi = CommonWorkspace_Phi(), *DA = CommonWorkspace_DA(), *DB = CommonWorkspace_DB();
  DenseVector *H = CommonWorkspace_H();
  IDenseVector *BL = CommonWorkspace_BL(), *BU = CommonWorkspace_BU();
  SparseMatrix *DPhi = CommonWorkspace_DPhi();
  ZARN_CHECK(grad->max_elements >= n && Phi->max_elements >= n, "dest too small");
  const double inf = zarn::common_double(zarn::kCommon_infinity);
  const double lambda = zarn::common_double(zarn::kCommon_chen_lambda);
  const double *lv = l->array, *uv = u->array, *xv = x->array, *fv = eval->f->array;
  SparseMatrix *J = eval->j;
  for (DenseVector *v : {Phi, DA, DB}) v->elements = n;
  double *phi = Phi->array, *da = DA->array, *db = DB->array;

  const bool marks = kind == 1 || kind == 2 || kind == 5;
  const int *bl = nullptr, *bu = nullptr;
  const double *h = nullptr;
  if (marks) {
    grad->elements = n;
    BL->elements = BU->elements = n;
    if (mark_degenerate(n, lv, uv, xv, fv, inf, grad->array, BL->array, BU->array))
      SparseMatrix_Axpy(H, J, grad, nullptr);  // H := J z
    bl = BL->array;
    bu = BU->array;
    h = H->array;
  }
  switch (kind) {
    case 1:
      rows(n, lv, uv, xv, fv, bl, bu, h, inf, phi, da, db,
           [](const Component &c, const Marks &m) { return row_fischer(c, m); });
      break;
    case 2:
      rows(n, lv, uv, xv, fv, bl, bu, h, inf, phi, da, db,
           [lambda](const Component &c, const Marks &m) { return row_chen(c, m, lambda); });
      break;
    case 5:
      rows(n, lv, uv, xv, fv, bl, bu, h, inf, phi, da, db, [lambda](const Component &c,
                                                                    const Marks &m) {
        return row_scaled_chen(c, m, lambda);
      });
      break;
    case 6:
      rows(n, lv, uv, xv, fv, bl, bu, h, inf, phi, da, db,
           [](const Component &c, const Marks &) { return row_projected(c); });
      break;
    default:
      rows(n, lv, uv, xv, fv, bl, bu, h, inf, phi, da, db,
           [](const Component &c, const Marks &) { return row_split(c); });
      break;
  }

  // DPhi = diag(DA) + diag(DB) J, on one copy of J's pattern and diagonal
  SparseMatrix_Clone(DPhi, J, nullptr, nullptr, 1);
  SparseMatrix_RowScale(DPhi, DB);
  SparseMatrix_PerturbDiagonal(DPhi, DA);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += phi[i] * phi[i];
  double m = 0.5 * sum;
  SparseMatrix_ATxpy(grad, DPhi, Phi, nullptr);
  if (mcp->nlp_set) {
    const double w = mcp->nlp_lambda;
    m = w * m + (1.0 - w) * mcp->nlp_objective;
    DenseVector_Combination(grad, grad, w, mcp->nlp_alg_g, 1.0 - w);
  }
  *merit = m;
}

void CNS_Merit_Function(CNS *problem, DenseVector *l, DenseVector *u, DenseVector *x,
                        Evaluation *eval, double *merit) {
  (void)problem, (void)u, (void)x;
  const Site site{kModule, "CNS_Merit_Function"};
  ZARN_CHECK(l != nullptr && eval != nullptr && merit != nullptr, "null argument");
  const double *fv = eval->f->array;
  double sum = 0.0;
  for (int i = 0; i < l->elements; ++i) sum += fv[i] * fv[i];
  *merit = 0.5 * sum;
}

void CNS_DMerit_Function(CNS *, DenseVector *, DenseVector *, DenseVector *, Evaluation *,
                         double *, DenseVector *) {}

int MCP_Merit_Is_Differentiable(int kind) { return predicate("Is_Differentiable", kind, 0); }
int MCP_Merit_Is_Linesearchable(int kind) { return predicate("Is_Linesearchable", kind, 1); }
int MCP_Merit_Is_Arcsearchable(int kind) { return predicate("Is_Arcsearchable", kind, 1); }

// Element-wise, so z may be x.
void MCP_FindNM(MCP *mcp, DenseVector *z, DenseVector *x, Evaluation *eval) {
  const Site site{kModule, "MCP_FindNM"};
  ZARN_CHECK(mcp && z && x && eval, "null argument");
  const int n = x->elements;
  ZARN_CHECK(z->max_elements >= n, "dest too small");
  const double *l = mcp->alg_l->array, *u = mcp->alg_u->array, *F = eval->f->array;
  const double *xv = x->array;
  double *zv = z->array;
  for (int i = 0; i < n; ++i) {
    if (xv[i] <= l[i] && F[i] > 0.0)
      zv[i] = l[i] - F[i];
    else if (xv[i] >= u[i] && F[i] < 0.0)
      zv[i] = u[i] - F[i];
    else
      zv[i] = xv[i];
  }
  z->elements = n;
}

}  // extern "C"
