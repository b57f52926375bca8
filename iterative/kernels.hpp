// The reductions of the Krylov methods. A dot product summed from 0.0 in
// index order is one chain of dependent additions, which takes several
// cycles per element; here four chains run side by side over interleaved
// elements and are added at the end in a fixed order, so each result is
// still the same from run to run (and no less accurate).
#pragma once

#include <cmath>

#include "linalg/vector_impl.hpp"

namespace zarn {
namespace iterative {

inline double dot(const double *a, const double *b, int n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// (a, b); the lengths must agree (a host's solve could have changed one).
inline double inner(const DenseVector *a, const DenseVector *b) {
  const Site site{"Iterative", "Inner"};
  ZARN_CHECK(a->elements == b->elements, "invalid argument");
  return dot(a->array, b->array, a->elements);
}

inline double norm(const DenseVector *v) { return std::sqrt(dot(v->array, v->array, v->elements)); }

// y := y + a x over n elements.
inline void axpy(double *y, double a, const double *x, int n) {
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

// sqrt(a^2 + b^2) without overflow or underflow on the way; 0 when
// |a| + |b| is below eps (the two-term norm of the bidiagonalisation and of
// the Givens rotations).
inline double scaled_hypot(double a, double b) {
  constexpr double eps = 2.220446049250313e-16;
  const double s = std::fabs(a) + std::fabs(b);
  if (s < eps) return 0.0;
  const double p = a / s, q = b / s;
  return s * std::sqrt(p * p + q * q);
}

}  // namespace iterative
}  // namespace zarn
