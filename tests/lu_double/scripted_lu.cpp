/*
 * Replaces the LU routines with versions that do no elimination or solving: each counts its call,
 * takes its next inform from a queue in one shared Script and fills in fixed or scripted outputs.
 * Script state outlives a single call, so reset must come before a new script is filled in.
 */
#include "scripted_lu.hpp"

#include "linalg/lu/lu.hpp"

namespace scripted_lu {

Script &script() {
  static Script s;
  return s;
}

void reset() { script() = Script{}; }

namespace {

// An exhausted queue yields 0, so calls beyond the scripted ones succeed.
int next(std::deque<int> &q) {
  if (q.empty()) return 0;
  const int v = q.front();
  q.pop_front();
  return v;
}

}  // namespace

}  // namespace scripted_lu

namespace zarn {

void lu1fac(const int *m, const int *n, const int *, const int *lena, int *luparm,
            double *parmlu, double *a, int *, int *, int *ip, int *iq, int *, int *, int *,
            int *locr, int *, int *, int *, int *, double *w, int *inform) {
  auto &s = scripted_lu::script();
  ++s.factor_calls;
  s.last_lena = *lena;
  *inform = scripted_lu::next(s.factor_informs);
  // Identity permutations, with each row starting at a[0] = 1, make a product of first row entries
  // 1.
  for (int i = 0; i < *m; ++i) ip[i] = i + 1, locr[i] = 1;
  for (int j = 0; j < *n; ++j) iq[j] = j + 1, w[j] = 1.0;
  a[0] = 1.0;
  luparm[10] = *inform == 0 || *inform == 7 ? 0 : s.singularities;
  // Marks columns from the end: n = 5 with 2 singularities sets w[4] and w[3] to -1.
  for (int j = 0; j < luparm[10] && j < *n; ++j) w[*n - 1 - j] = -1.0;
  // With no positive minlen scripted, the reported length is still larger than the one that
  // failed.
  luparm[12] = *inform == 7 ? (s.minlen > 0 ? s.minlen : *lena + 1) : 1;
  const int half = s.factor_entries / 2;
  // An odd total keeps its sum: 7 splits into 3 and 4.
  luparm[22] = half;
  luparm[23] = s.factor_entries - half;
  parmlu[13] = 1.0;
}

void lu6sol(const int *, const int *, const int *n, double *, double *w, const int *, int *,
            double *parmlu, double *, int *, int *, int *, int *, int *, int *, int *, int *,
            int *inform) {
  auto &s = scripted_lu::script();
  ++s.solve_calls;
  for (int j = 0; j < *n; ++j) w[j] = 0.0;
  *inform = scripted_lu::next(s.solve_informs);
  if (*inform == 1) parmlu[19] = s.residual;
}

void lu8rpc(const int *, const int *, const int *, const int *, const int *, double *, double *,
            const int *, int *, double *, double *, int *, int *, int *, int *, int *, int *,
            int *, int *, int *inform, double *diag, double *vnorm) {
  auto &s = scripted_lu::script();
  ++s.replace_calls;
  *inform = scripted_lu::next(s.replace_informs);
  *diag = 0.5;
  *vnorm = 1.0;
}

// The ordering helpers the Basis may call: a script gives no order.
namespace lu {
long long symmetric_order_work(int, long long) { return 1; }
bool symmetric_order(int, const int *, const int *, const int *, int *, int *, long long) {
  return false;
}
void give_order(int, const int *, int *, int *, int *) {}
}  // namespace lu

}  // namespace zarn
