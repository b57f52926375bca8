// Residual: how far a point is from solving a complementarity problem, per
// component by one of the residual kinds and as one norm (L1, Euclidean or
// maximum), with the component of largest measure.
//
// The functions are pure: they read bounds, point and F, write only their
// two results, allocate nothing and make one pass. Each kind has its own
// loop, so the kind is tested once per call. Vector lengths are not
// compared: n is the length of l.
#include <cmath>

#include "linalg/evaluation_impl.hpp"
#include "problems/residual_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/Residual.h"

using zarn::Component;
using zarn::Site;

namespace {

constexpr const char *kModule = "Residual";

// One pass: term(i, measure, square) gives component i's measure (|r_i|, or
// the sum of kind 4's parts) and its share of the Euclidean sum. The first
// of equal largest measures is the index.
template <class Term>
void reduce(int n, Term term, int norm, double *value, int *index) {
  double l1 = 0.0, sum2 = 0.0, largest = 0.0;
  int at = 0;
  for (int i = 0; i < n; ++i) {
    double measure, square;
    term(i, measure, square);
    l1 += measure;
    sum2 += square;
    if (at == 0 || measure > largest) {
      at = i + 1;
      largest = measure;
    }
  }
  if (norm == 0)
    *value = l1;
  else if (norm == 1)
    *value = std::sqrt(sum2);
  else if (norm == 2)
    *value = largest;
  *index = at;
}

// The residual of every kind but 4 from its per-component function r.
template <class R>
void reduce_components(int n, const double *l, const double *u, const double *x,
                       const double *F, double inf, R r, int norm, double *value, int *index) {
  reduce(
      n,
      [&](int i, double &measure, double &square) {
        const double ri = r(zarn::component(l[i], u[i], x[i], F[i], inf));
        measure = std::fabs(ri);
        square = ri * ri;
      },
      norm, value, index);
}

}  // namespace

extern "C" {

void MCP_Residual_FFunction(MCP *mcp, int kind, int norm, DenseVector *l, DenseVector *u,
                            DenseVector *x, DenseVector *F, double *value, int *index) {
  (void)mcp;
  const Site site{kModule, "MCP_Residual_FFunction"};
  if (kind == 8) ZARN_FAIL("Ulbrich not implemented yet.\n");
  ZARN_CHECK(kind >= 0 && kind <= 7, "Invalid residual function used.\n");
  ZARN_CHECK(l && u && x && F && value && index, "null argument");
  const int n = l->elements;
  const double *lv = l->array, *uv = u->array, *xv = x->array, *fv = F->array;
  const double inf = zarn::common_double(zarn::kCommon_infinity);
  const double lambda = zarn::common_double(zarn::kCommon_chen_lambda);
  switch (kind) {
    case 0:
      reduce_components(n, lv, uv, xv, fv, inf, zarn::residual_normal_map, norm, value, index);
      break;
    case 1:
      reduce_components(n, lv, uv, xv, fv, inf, zarn::residual_fischer, norm, value, index);
      break;
    case 2:
      reduce_components(
          n, lv, uv, xv, fv, inf,
          [lambda](const Component &c) { return zarn::residual_chen(c, lambda); }, norm, value,
          index);
      break;
    case 3:
      reduce_components(n, lv, uv, xv, fv, inf, zarn::residual_minimum_map, norm, value, index);
      break;
    case 4:
      reduce(
          n,
          [&](int i, double &measure, double &square) {
            const zarn::Parts p = zarn::residual_complementarity(lv[i], uv[i], xv[i], fv[i], inf);
            measure = p.v + p.p + p.q;
            square = p.v * p.v + p.p * p.p + p.q * p.q;
          },
          norm, value, index);
      break;
    case 5:
      reduce_components(
          n, lv, uv, xv, fv, inf,
          [lambda](const Component &c) { return zarn::residual_scaled_chen(c, lambda); }, norm,
          value, index);
      break;
    case 6:
      reduce_components(n, lv, uv, xv, fv, inf, zarn::residual_projected, norm, value, index);
      break;
    default:
      reduce_components(n, lv, uv, xv, fv, inf, zarn::residual_split, norm, value, index);
      break;
  }
}

void MCP_Residual_Function(MCP *mcp, int kind, int norm, DenseVector *l, DenseVector *u,
                           DenseVector *x, Evaluation *eval, double *value, int *index) {
  MCP_Residual_FFunction(mcp, kind, norm, l, u, x, Evaluation_F(eval), value, index);
}

void CNS_Residual_Function(CNS *problem, int norm, DenseVector *l, DenseVector *u,
                           DenseVector *x, Evaluation *eval, double *value, int *index) {
  (void)problem, (void)u, (void)x;
  const Site site{kModule, "CNS_Residual_Function"};
  ZARN_CHECK(l && eval && value && index, "null argument");
  const double *fv = eval->f->array;
  reduce(
      l->elements,
      [fv](int i, double &measure, double &square) {
        measure = std::fabs(fv[i]);
        square = fv[i] * fv[i];
      },
      norm, value, index);
}

}  // extern "C"
