// Point: a point of an MCP in split form, the variables z and the
// multipliers w and v of their lower and upper bounds (F(z) = w - v at a
// solution, w active only at the lower bound, v only at the upper). The
// three vectors share the capacity max_size and the length size. Errors
// are whole sentences. The operations that read an MCP use its algorithm
// bounds and, as the host asks of them, check nothing.
#include <algorithm>
#include <cmath>

#include "problems/mcp_impl.hpp"
#include "zarn/Point.h"

struct Point {
  int max_size;
  int size;
  DenseVector *z;
  DenseVector *w;
  DenseVector *v;
  int ref_count;
};

namespace {

// sum over i of (a_i - b_i)^2 for the given per-point values.
template <class Value>
double distance(const Point *p, const Point *q, Value value) {
  double sum = 0.0;
  for (int i = 0; i < p->size; ++i) {
    const double d = value(p, i) - value(q, i);
    sum += d * d;
  }
  return std::sqrt(sum);
}

}  // namespace

extern "C" {

Point *Point_Create(int n) {
  if (n < 1) Error("Point: Create: invalid argument.\n");
  Point *p = zarn::allocate<Point>(1);
  p->max_size = n;
  p->size = 0;
  p->z = DenseVector_Create(n);
  p->w = DenseVector_Create(n);
  p->v = DenseVector_Create(n);
  p->ref_count = 1;
  return p;
}

void Point_Destroy(Point *point) {
  if (point == nullptr) Error("Point: Destroy: null argument.\n");
  if (--point->ref_count > 0) return;
  DenseVector_Destroy(point->z);
  DenseVector_Destroy(point->w);
  DenseVector_Destroy(point->v);
  Memory_Free(point);
}

Point *Point_Reference(Point *point) {
  if (point == nullptr) Error("Point: Reference: null argument.\n");
  ++point->ref_count;
  return point;
}

// Growing discards the vectors' contents, as DenseVector_Size does.
void Point_Size(Point *point, int n) {
  if (point == nullptr) Error("Point: Size: null argument.\n");
  if (n < 1) Error("Point: Size: invalid argument.\n");
  point->max_size = std::max(point->max_size, n);
  for (DenseVector *v : {point->z, point->w, point->v}) DenseVector_Size(v, point->max_size);
}

void Point_Clone(Point *dest, Point *src) {
  if (dest == nullptr || src == nullptr) Error("Point: Clone: null argument.\n");
  if (dest->max_size < src->size) Error("Point: Clone: dest too small.\n");
  if (dest == src) return;
  dest->size = src->size;
  DenseVector_Clone(dest->z, src->z, nullptr);
  DenseVector_Clone(dest->w, src->w, nullptr);
  DenseVector_Clone(dest->v, src->v, nullptr);
}

void Point_SetSize(Point *point, int n) {
  if (point == nullptr) Error("Point: SetSize: null argument.\n");
  if (n < 1 || n > point->max_size) Error("Point: SetSize: invalid argument.\n");
  point->size = n;
  for (DenseVector *v : {point->z, point->w, point->v}) v->elements = n;
}

DenseVector *Point_GetZ(Point *point) {
  if (point == nullptr) Error("Point: GetZ: null argument.\n");
  return point->z;
}

DenseVector *Point_GetW(Point *point) {
  if (point == nullptr) Error("Point: GetW: null argument.\n");
  return point->w;
}

DenseVector *Point_GetV(Point *point) {
  if (point == nullptr) Error("Point: GetV: null argument.\n");
  return point->v;
}

// The multiplier tests read z as it came in, before the clip.
void Point_Project(Point *point, MCP *mcp) {
  const double *l = mcp->alg_l->array, *u = mcp->alg_u->array;
  double *z = point->z->array, *w = point->w->array, *v = point->v->array;
  for (int i = 0; i < point->size; ++i) {
    const double zi = z[i];
    if (zi < l[i])
      z[i] = l[i];
    else if (zi > u[i])
      z[i] = u[i];
    if (w[i] < 0.0 || zi > l[i]) w[i] = 0.0;
    if (v[i] < 0.0 || zi < u[i]) v[i] = 0.0;
  }
}

void Point_Best(Point *point, MCP *mcp, Evaluation *eval) {
  const double *l = mcp->alg_l->array, *u = mcp->alg_u->array, *F = eval->f->array;
  const double *z = point->z->array;
  double *w = point->w->array, *v = point->v->array;
  for (int i = 0; i < point->size; ++i) {
    w[i] = z[i] == l[i] && F[i] > 0.0 ? F[i] : 0.0;
    v[i] = z[i] == u[i] && F[i] < 0.0 ? -F[i] : 0.0;
  }
}

void Point_BBest(Point *point, MCP *ignored, Evaluation *eval, IDenseVector *basis) {
  (void)ignored;
  const double *F = eval->f->array;
  const int *s = basis->array;
  double *w = point->w->array, *v = point->v->array;
  for (int i = 0; i < point->size; ++i) {
    w[i] = s[i] == 3 && F[i] > 0.0 ? F[i] : 0.0;
    v[i] = s[i] == 4 && F[i] < 0.0 ? -F[i] : 0.0;
  }
}

double Point_Distance(Point *p, Point *q) {
  if (p == nullptr || q == nullptr) Error("Point: Distance: null argument.\n");
  if (p->size != q->size) Error("Point: invalid argument.\n");
  return distance(p, q, [](const Point *a, int i) {
    return a->z->array[i] - a->w->array[i] + a->v->array[i];
  });
}

double Point_ZDistance(Point *p, Point *q) {
  if (p == nullptr || q == nullptr) Error("Point: ZDistance: null argument.\n");
  if (p->size != q->size) Error("Point: invalid argument.\n");
  return distance(p, q, [](const Point *a, int i) { return a->z->array[i]; });
}

}  // extern "C"
