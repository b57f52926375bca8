// Residual: the scalar functions and the per-component residuals that the
// residual norms and the merit gradient share, so that both see the same
// value of every component.
//
// The scalar functions scale their pair by s = |a| + |b| before squaring,
// so no square overflows or underflows, and give 0 when s <= EPS. The
// Fischer-Burmeister function sqrt(a^2 + b^2) - a - b loses every digit to
// cancellation when a + b > 0 and a*b is small; there it is evaluated as
// -2ab / (sqrt(a^2 + b^2) + a + b), the same value without the difference.
//
// A bound is infinite when it equals -infinity (lower) or +infinity (upper)
// exactly, infinity being the common option; the starts clip every bound to
// it.
#pragma once

#include <algorithm>
#include <cmath>

namespace zarn {

constexpr double kResidualEps = 2.220446049250313e-16;

inline double Residual_Norm2(double a, double b) {
  const double s = std::fabs(a) + std::fabs(b);
  if (s <= kResidualEps) return 0.0;
  const double as = a / s, bs = b / s;
  return s * std::sqrt(as * as + bs * bs);
}

// phi(a, b): zero exactly when a >= 0, b >= 0 and a b = 0.
inline double Residual_Fischer(double a, double b) {
  const double s = std::fabs(a) + std::fabs(b);
  if (s <= kResidualEps) return 0.0;
  const double as = a / s, bs = b / s;
  const double rho = std::sqrt(as * as + bs * bs), t = as + bs;
  if (t <= 0.0) return s * (rho - t);
  return -s * (2.0 * as * bs) / (rho + t);
}

// psi(a, b) = lambda phi(a, b) + (lambda - 1) max(a, 0) max(b, 0).
inline double Residual_Chen(double a, double b, double lambda) {
  const double s = std::fabs(a) + std::fabs(b);
  if (s <= kResidualEps) return 0.0;
  return lambda * Residual_Fischer(a, b) + (lambda - 1.0) * std::max(a, 0.0) * std::max(b, 0.0);
}

// One component's data: bounds, point, function value, and which bounds
// are finite.
struct Component {
  double l, u, x, F;
  bool lfin, ufin;
};

inline Component component(double l, double u, double x, double F, double inf) {
  return Component{l, u, x, F, l != -inf, u != inf};
}

// Kind 0, the normal map.
inline double residual_normal_map(const Component &c) {
  if ((c.x == c.l && c.F > 0.0) || (c.x == c.u && c.F < 0.0)) return 0.0;
  return c.F;
}

// Kind 1; a component with only an upper bound gives phi(u - x, -F), a free
// one F.
inline double residual_fischer(const Component &c) {
  if (c.lfin && c.ufin) return Residual_Fischer(c.x - c.l, Residual_Fischer(c.u - c.x, -c.F));
  if (c.lfin) return Residual_Fischer(c.x - c.l, c.F);
  if (c.ufin) return Residual_Fischer(c.u - c.x, -c.F);
  return c.F;
}

// Kind 2, with the plain phi outside when both bounds are finite.
inline double residual_chen(const Component &c, double lambda) {
  if (c.lfin && c.ufin)
    return Residual_Fischer(c.x - c.l, Residual_Chen(c.u - c.x, -c.F, lambda));
  if (c.lfin) return Residual_Chen(c.x - c.l, c.F, lambda);
  if (c.ufin) return Residual_Chen(c.u - c.x, -c.F, lambda);
  return c.F;
}

// Kind 3: distance of x from the projection of x - F, lower test first.
inline double residual_minimum_map(const Component &c) {
  if (c.x - c.F < c.l) return std::fabs(c.x - c.l);
  if (c.x - c.F > c.u) return std::fabs(c.x - c.u);
  return std::fabs(c.F);
}

// Kind 4's three non-negative parts: bound violation v and the
// complementarity products p (lower) and q (upper). Bounds at or beyond
// +-infinity count as infinite here.
struct Parts {
  double v, p, q;
};

inline Parts residual_complementarity(double l, double u, double x, double F, double inf) {
  const bool lfin = l > -inf, ufin = u < inf;
  Parts r{0.0, 0.0, 0.0};
  if (lfin) r.v += std::max(l - x, 0.0);
  if (ufin) r.v += std::max(x - u, 0.0);
  r.p = lfin ? std::max((x - l) / (std::fabs(l) + 1.0), 0.0) * std::max(F, 0.0)
             : std::max(F, 0.0);
  r.q = ufin ? std::max((u - x) / (std::fabs(u) + 1.0), 0.0) * std::max(-F, 0.0)
             : std::max(-F, 0.0);
  return r;
}

// Kind 5's Fischer-Burmeister part B (only an upper bound: -phi(u - x, -F)).
inline double fischer_signed(const Component &c) {
  if (c.lfin && c.ufin) return Residual_Fischer(c.x - c.l, Residual_Fischer(c.u - c.x, -c.F));
  if (c.lfin) return Residual_Fischer(c.x - c.l, c.F);
  return -Residual_Fischer(c.u - c.x, -c.F);
}

// Kind 5's bound-scaled weights a_l, a_u (1 for an infinite bound).
inline double lower_weight(const Component &c) {
  return c.lfin ? std::max(c.x - c.l, 0.0) / (1.0 + std::fabs(c.l)) : 1.0;
}
inline double upper_weight(const Component &c) {
  return c.ufin ? std::max(c.u - c.x, 0.0) / (1.0 + std::fabs(c.u)) : 1.0;
}

// Kind 5: lambda B + (lambda - 1) P; F itself without finite bounds.
inline double residual_scaled_chen(const Component &c, double lambda) {
  if (!c.lfin && !c.ufin) return c.F;
  const double P = lower_weight(c) * std::max(c.F, 0.0) - upper_weight(c) * std::max(-c.F, 0.0);
  return lambda * fischer_signed(c) + (lambda - 1.0) * P;
}

// Kind 6's two parts.
inline double projected_lower(const Component &c) {
  if (!c.lfin) return std::max(c.F, 0.0);
  return std::min(std::max(-Residual_Fischer(c.x - c.l, c.F), 0.0), c.x - c.l);
}
inline double projected_upper(const Component &c) {
  if (!c.ufin) return std::max(-c.F, 0.0);
  return std::min(std::max(-Residual_Fischer(c.u - c.x, -c.F), 0.0), c.u - c.x);
}

// Kind 6: sqrt(p_l^2 + p_u^2).
inline double residual_projected(const Component &c) {
  const double pl = projected_lower(c), pu = projected_upper(c);
  return std::sqrt(pl * pl + pu * pu);
}

// Kind 7: branch of the point outside or inside the bounds, with EPS as a
// dead zone around each bound and around F = 0.
enum class Branch7 { kZero, kBelow, kAbove, kInsideLower, kInsideUpper, kPastUpper, kPastLower };

inline Branch7 branch7(const Component &c) {
  const double e = kResidualEps;
  if (c.F >= 0.0) {
    if (c.x < c.l - e) return Branch7::kBelow;
    if (c.x <= c.l + e) return Branch7::kZero;
    if (c.x <= c.u) return c.F <= e ? Branch7::kZero : Branch7::kInsideLower;
    return c.x <= c.u + e && c.F <= e ? Branch7::kZero : Branch7::kPastUpper;
  }
  if (c.x > c.u + e) return Branch7::kAbove;
  if (c.x >= c.u - e) return Branch7::kZero;
  if (c.x >= c.l) return c.F >= -e ? Branch7::kZero : Branch7::kInsideUpper;
  return c.x >= c.l - e && c.F >= -e ? Branch7::kZero : Branch7::kPastLower;
}

inline double residual_split(const Component &c) {
  switch (branch7(c)) {
    case Branch7::kZero: return 0.0;
    case Branch7::kBelow: return c.x - c.l;
    case Branch7::kAbove: return c.x - c.u;
    case Branch7::kInsideLower: return c.lfin ? -Residual_Fischer(c.x - c.l, c.F) : c.F;
    case Branch7::kInsideUpper: return c.ufin ? Residual_Fischer(c.u - c.x, -c.F) : c.F;
    case Branch7::kPastUpper:
      return c.lfin ? Residual_Norm2(c.x - c.u, c.F) - (Residual_Fischer(c.x - c.l, c.F) + c.F)
                    : Residual_Norm2(c.x - c.u, c.F);
    case Branch7::kPastLower:
      return c.ufin ? (Residual_Fischer(c.u - c.x, -c.F) - c.F) - Residual_Norm2(c.x - c.l, c.F)
                    : -Residual_Norm2(c.x - c.l, c.F);
  }
  return 0.0;
}

}  // namespace zarn
