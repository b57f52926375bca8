// MCP_Presolve duplicate rows: constraint rows proportional to another, and
// the duplicate search that the linear rows and columns share.
//
// Two constraint rows with the same pattern of non-fixed columns and
// coefficients proportional over their active entries constrain the same
// y = (activity) / (first coefficient): y = β (equality row), y <= β or
// y >= β (one-sided rows; s > 0 means y <= β). Their senses decide whether
// one implies the other (its multiplier is fixed at its finite bound, kind
// 1), whether together they pin y to a point (the kept row's multiplier is
// freed first, kind 2, so that row becomes an equality), or whether they
// contradict each other (9). Box rows are no candidates.
//
// The search keys each candidate by its pattern (every stored entry in a
// non-fixed line counts, whatever its value) and by its active
// coefficients divided by the first, rounded to 26 bits of mantissa (a
// relative step of 1.5e-8, far above the comparison's 1e-10, so equal and
// nearly equal coefficients share their key except at a rounding
// boundary). The key is a sum over the entries, independent of the order
// in which a column stores its rows. Candidates sorted by key leave groups
// of equal key; a group of one is never compared, and pairs are compared
// only within a group. The keys cost O(nnz) and the sort O(m log m) for m
// candidates. A group stops as soon as no two of its members have sides a
// fold can act on (two boxed rows decide nothing, columns fold only a boxed
// one into a free one), so a group of many undecidable members costs its
// size; only members keyed equal whose folds keep deciding nothing, or
// that prove not to be duplicates, are compared pair by pair.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "presolve/reductions_impl.hpp"
#include "zarn/CommonWorkspace.h"

namespace zarn {

namespace {

constexpr double tol = kPresolveTolerance;

// The finaliser of splitmix64: a well-spread 64-bit image of z.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// c rounded to 26 bits of mantissa (to nearest; a carry moves into the
// exponent, which keeps the rounding monotone).
std::uint64_t rounded_bits(double c) {
  constexpr int kDropped = 26;
  std::uint64_t bits;
  std::memcpy(&bits, &c, sizeof bits);
  bits += std::uint64_t{1} << (kDropped - 1);
  return bits & ~((std::uint64_t{1} << kDropped) - 1);
}

// f(cross, k) for every stored entry of line i (0-based), k its storage
// position and cross the 0-based index of its column (rows) or row
// (columns); f returns false to stop.
template <class F>
void for_each_entry(const PresolveView &v, PresolveLines lines, int i, F &&f) {
  if (lines == PresolveLines::kRows) {
    for (int p = v.row_start[i] - 1, end = p + v.row_len[i]; p < end; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      if (!f(v.elem_col[k] - 1, k)) return;
    }
  } else {
    for (int k = v.col[i] - 1, end = k + v.len[i]; k < end; ++k)
      if (!f(v.row[k] - 1, k)) return;
  }
}

bool has_free_entry(const PresolveView &v, PresolveLines lines, int i) {
  bool found = false;
  for_each_entry(v, lines, i, [&](int c, int) {
    found = !v.fixed(c);
    return !found;
  });
  return found;
}

// The key of line i; false when it has no active entry (it can fold with
// nothing). Coefficients are taken relative to the active entry with the
// smallest cross index, the first one of a row in row order.
bool line_key(const PresolveView &v, PresolveLines lines, int i, std::uint64_t *key) {
  int first = -1;
  double reference = 0.0;
  // a row lists its columns in order: its first active entry is the one
  for_each_entry(v, lines, i, [&](int c, int k) {
    if (!v.fixed(c) && std::fabs(v.val[k]) > tol && (first < 0 || c < first)) {
      first = c;
      reference = v.val[k];
      return lines == PresolveLines::kColumns;
    }
    return true;
  });
  if (first < 0) return false;
  std::uint64_t sum = 0;
  std::uint64_t entries = 0;
  for_each_entry(v, lines, i, [&](int c, int k) {
    if (v.fixed(c)) return true;
    const double a = v.val[k];
    const std::uint64_t symbol = std::fabs(a) > tol ? rounded_bits(a / reference) : 0;
    sum += mix((static_cast<std::uint64_t>(c) + 1) * 0x9e3779b97f4a7c15ULL ^ symbol);
    ++entries;
    return true;
  });
  *key = sum + mix(entries);
  return true;
}

// Some two of the live members have sides a fold can act on: without
// such a pair the group's further rounds would compare and decide nothing.
bool can_fold(const PresolveView &v, const int *member, int live, unsigned sides) {
  if (sides == kPresolveAnySides) return true;
  int count[4] = {0, 0, 0, 0};
  for (int t = 0; t < live; ++t) ++count[presolve_side(v, member[t])];
  for (int a = 0; a < 4; ++a)
    for (int b = a; b < 4; ++b)
      if ((sides >> (4 * a + b) & 1u) && (a == b ? count[a] >= 2 : count[a] > 0 && count[b] > 0))
        return true;
  return false;
}

}  // namespace

int presolve_duplicate_search(MCP *mcp, PresolveLines lines, int pass, PresolveFold fold,
                              unsigned sides, int *count) {
  const PresolveView v(mcp);
  const int n = v.n;
  int *flag = v.flag;
  // the keys' bits live in a double vector: one 8-byte word per line
  double *keys = DenseVector_SetElements_(CommonWorkspace_DenseVector(kPoolDuplicateKeys), n)->array;
  int *order = IDenseVector_SetElements_(CommonWorkspace_IDenseVector(kPoolDuplicateOrder), n)->array;
  auto key_of = [keys](int i) {
    std::uint64_t k;
    std::memcpy(&k, &keys[i], sizeof k);
    return k;
  };

  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (flag[i] != 1) continue;
    flag[i] = 0;
    std::uint64_t key;
    if (!line_key(v, lines, i, &key)) continue;
    std::memcpy(&keys[i], &key, sizeof key);
    order[m++] = i;
  }
  if (m < 2) return kPresolveProceed;
  std::sort(order, order + m, [&](int a, int b) {
    const std::uint64_t ka = key_of(a), kb = key_of(b);
    return ka != kb ? ka < kb : a < b;
  });
  // a group of two or more gets the label 2 + the sorted position of its
  // first member; labels are unique and the members of a group are
  // contiguous in order, by increasing index
  for (int s = 0; s < m;) {
    int e = s + 1;
    while (e < m && key_of(order[e]) == key_of(order[s])) ++e;
    if (e - s >= 2)
      for (int t = s; t < e; ++t) flag[order[t]] = 2 + s;
    s = e;
  }

  for (int first = 0; first < n; ++first) {
    if (flag[first] < 2) continue;
    // first is the group's smallest member: none of the group has been
    // compared yet, so every member still carries the label
    const int label = flag[first];
    int *member = order + (label - 2);
    int live = 1;
    while (live < m - (label - 2) && flag[member[live]] == label) ++live;
    while (live >= 2 && can_fold(v, member, live, sides)) {
      int rep = member[0];
      if (!has_free_entry(v, lines, rep)) {
        flag[rep] = 0;
      } else {
        for (int t = 1; t < live; ++t) {
          const int other = member[t];
          if (flag[other] != label || other == rep) continue;
          if (!has_free_entry(v, lines, other)) {
            flag[other] = 0;
            continue;
          }
          const int result = fold(mcp, pass, rep + 1, other + 1, count);
          if (result != kPresolveProceed) return result;
          if (v.fixed(rep)) {
            flag[rep] = 0;
            rep = other;
          } else if (v.fixed(other)) {
            flag[other] = 0;
          }
        }
        flag[rep] = 0;
      }
      // the members still in the group, in order, for the next round
      int kept = 0;
      for (int t = 0; t < live; ++t)
        if (flag[member[t]] == label) member[kept++] = member[t];
      live = kept;
    }
    for (int t = 0; t < live; ++t) flag[member[t]] = 0;
  }
  return kPresolveProceed;
}

bool presolve_proportional_rows(const PresolveView &v, int i, int k, double *alpha, double *beta,
                                double *s_i, double *s_k) {
  // the next active entry of a row from position p on
  auto next = [&v](int &p, int end, int *c, double *a) {
    while (p < end) {
      const int s = v.row_to_colpos[p++] - 1;
      const int col = v.elem_col[s] - 1;
      if (v.fixed(col) || std::fabs(v.val[s]) <= tol) continue;
      *c = col;
      *a = v.val[s];
      return true;
    }
    return false;
  };
  int p = v.row_start[i] - 1, q = v.row_start[k] - 1;
  const int p_end = p + v.row_len[i], q_end = q + v.row_len[k];
  double first_i = 0.0, first_k = 0.0, si = 0.0, sk = 0.0;
  bool first = true;
  for (;;) {
    int ci, ck;
    double ai, ak;
    const bool more_i = next(p, p_end, &ci, &ai), more_k = next(q, q_end, &ck, &ak);
    if (!more_i || !more_k) {
      if (more_i != more_k || first) return false;
      break;
    }
    if (ci != ck) return false;
    if (first) {
      first_i = ai;
      first_k = ak;
      first = false;
    } else {
      const double ratio = (ai / first_i) * (first_k / ak);
      if (!(ratio >= 1.0 - tol && ratio <= 1.0 + tol)) return false;
    }
    si += ai * v.x[ci];
    sk += ak * v.x[ck];
  }
  *alpha = first_i;
  *beta = first_k;
  *s_i = (si - v.F[i]) / first_i;
  *s_k = (sk - v.F[k]) / first_k;
  return std::isfinite(*s_i) && std::isfinite(*s_k);
}

int MCP_Duplicate(MCP *mcp, int pass, int *duplicated) {
  const Site site{"MCP_Presolve", "Duplicate"};
  ZARN_CHECK(mcp != nullptr && duplicated != nullptr, "null argument");
  ZARN_CHECK(mcp->presolve_allocated, "null workspace");
  *duplicated = 0;
  const PresolveView v(mcp);
  if (v.n < 1) return kPresolveProceed;
  // candidates: constraint rows whose multiplier is neither fixed nor boxed
  for (int i = 0; i < v.n; ++i)
    if (v.flag[i] == 1 && (v.fixed(i) || (!v.lower_infinite(i) && !v.upper_infinite(i))))
      v.flag[i] = 0;
  return presolve_duplicate_search(mcp, PresolveLines::kRows, pass, &MCP_Duplicate_Fold,
                                   kPresolveAnySides, duplicated);
}

int MCP_Duplicate_Fold(MCP *mcp, int pass, int r1, int r2, int *duplicated) {
  const PresolveView v(mcp);
  const int i = r1 - 1, k = r2 - 1;
  // y = activity / first coefficient; an equality row says y = beta, a
  // one-sided row s (y - beta) <= 0
  double a1, a2, beta1, beta2;
  if (!presolve_proportional_rows(v, i, k, &a1, &a2, &beta1, &beta2)) return kPresolveProceed;
  const bool eq1 = v.lower_infinite(i) && v.upper_infinite(i);
  const bool eq2 = v.lower_infinite(k) && v.upper_infinite(k);
  // s > 0: y <= beta; s < 0: y >= beta (F >= 0 for a row with a lower bound)
  const double s1 = v.upper_infinite(i) ? -a1 : a1;
  const double s2 = v.upper_infinite(k) ? -a2 : a2;
  auto finite_bound = [&v](int r) { return !v.lower_infinite(r) ? v.l[r] : v.u[r]; };
  // row `goes` is implied by row `stays`: its multiplier sits at its bound
  auto drop = [&](int stays, int goes) {
    ++*duplicated;
    MCP_Presolve_Fix(mcp, pass, stays + 1, 1, goes + 1, finite_bound(goes));
  };

  if (eq1) {
    if (eq2) {
      if (std::fabs(beta1 - beta2) > tol) return kPresolveInfeasible;
      ++*duplicated;
      MCP_Presolve_Fix(mcp, pass, r1, 1, r2, v.x[k]);
      return kPresolveProceed;
    }
    if (s2 > 0.0 ? beta1 > beta2 + tol : beta1 < beta2 - tol) return kPresolveInfeasible;
    drop(i, k);
    return kPresolveProceed;
  }
  if (eq2) {
    if (s1 > 0.0 ? beta2 > beta1 + tol : beta2 < beta1 - tol) {
      Output_Printf(OUTPUT_LOG, "Duplicate: infeasible.\n");
      return kPresolveInfeasible;
    }
    drop(k, i);
    return kPresolveProceed;
  }
  if (s1 * s2 > 0.0) {  // the looser row goes
    const bool first_looser = s1 > 0.0 ? beta1 > beta2 + tol : beta2 > beta1 + tol;
    if (first_looser) drop(k, i);
    else drop(i, k);
    return kPresolveProceed;
  }
  // opposite directions: a range of y, a point, or nothing
  const double upper = s1 > 0.0 ? beta1 : beta2, lower = s1 > 0.0 ? beta2 : beta1;
  if (lower > upper + tol) {
    Output_Printf(OUTPUT_LOG,
                  s1 > 0.0 ? "Duplicate: infeasible: test 1: %5.4e %5.4e %5.4e\n"
                           : "Duplicate: infeasible: test 2: %5.4e %5.4e %5.4e\n",
                  beta1, beta2, beta1 - beta2);
    return kPresolveInfeasible;
  }
  if (upper - tol > lower) return kPresolveProceed;  // a true range
  // the point: the row that stays becomes an equality row
  const int stays = s1 > 0.0 ? i : k, goes = s1 > 0.0 ? k : i;
  ++*duplicated;
  MCP_Presolve_Bound(mcp, pass, goes + 1, 2, stays + 1, -v.inf, v.inf);
  MCP_Presolve_Fix(mcp, pass, stays + 1, 1, goes + 1, finite_bound(goes));
  return kPresolveProceed;
}

}  // namespace zarn
