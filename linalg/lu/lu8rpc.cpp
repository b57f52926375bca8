// lu8rpc: replaces column jrep of B and updates the factors instead of
// refactorising.
//
// With v = L^-1 times the new column, column jrep of U is replaced by v. The
// row that pivoted on jrep (at position p) then has entries beyond p only;
// it is eliminated against the later rows in position order (row etas
// appended to L), and whenever a multiplier would exceed parmlu(2) the two
// rows swap roles first (the working row becomes the pivot row of that
// position), so every new multiplier is bounded by parmlu(2). The row left
// over pivots on jrep at the last pivot position; positions p+1..rank move
// up by one. The working row lives in the dense vector of the reserve,
// indexed by position, so an update costs O(rank - p) plus the entries
// touched.
//
// Rank changes: with nonsingular factors a negligible new pivot leaves the
// last position unpivoted (inform -1). With rank-deficient factors a
// dependent column may be replaced: a significant entry of v in a free row
// becomes a new pivot (inform 1), else the column stays dependent (-1).
// Replacing a pivoted column of rank-deficient factors is declined (2).
#include <algorithm>
#include <cmath>

#include "linalg/lu/lu.hpp"
#include "linalg/lu/lu_storage.hpp"

namespace zarn {
namespace {

using lu::slot;

class Updater {
 public:
  Updater(int m, int n, int lena, int *luparm, double *parmlu, double *a, int *indc, int *indr,
          int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr, double *v)
      : m_(m), n_(n), luparm_(luparm), parmlu_(parmlu), tol_(parmlu), ip_(ip), iq_(iq), v_(v) {
    const int reserve = slot(luparm, lu::kReserve), work = lena - reserve;
    u_ = lu::UFile{m,    n,    lena, reserve, work, a, indc, indr, lenc, lenr, locc, locr,
                   slot(luparm, lu::kRowEnd), slot(luparm, lu::kPatternEnd),
                   work - slot(luparm, lu::kEtas), slot(luparm, lu::kLenU),
                   slot(luparm, lu::kCompressions)};
    rank_ = slot(luparm, lu::kRank);
    qpos_ = u_.column_position();
    dense_ = u_.position_values();
    marks_ = u_.row_marks();
    dmin_ = slot(parmlu, lu::kDiagMin);
  }

  int replace(int j, double &diag);
  // Writes the layout back; an update that ran out of room part way leaves
  // factors that are no longer usable.
  void store();

 private:
  void take_out_column(int j, int skip);
  bool replace_pivoted(int j, int p, double &diag, int &inform);
  bool replace_dependent(int j, double &diag, int &inform);
  bool insert_column(int j);
  bool eta(double mult, int target, int source) {
    if (!u_.room_for_etas(1)) return false;
    u_.push_eta(mult, target, source);
    return true;
  }
  int position_of(int j) const { return qpos_[j] - 1; }
  // Among the free rows (positions rank.. m-1 of ip), the one with the
  // largest |v| above gv: that value, the row in g and its position in qg
  // (both left as they are when no free row exceeds gv).
  double largest_free(double gv, int &g, int &qg) const {
    for (int q = rank_; q < m_; ++q) {
      const double x = std::fabs(v_[ip_[q] - 1]);
      if (x > gv) {
        gv = x;
        g = ip_[q] - 1;
        qg = q;
      }
    }
    return gv;
  }

  const int m_, n_;
  int *luparm_;
  double *parmlu_;
  const lu::Tolerances tol_;
  int *ip_, *iq_;
  double *v_;
  lu::UFile u_;
  int rank_ = 0;
  int *qpos_ = nullptr, *marks_ = nullptr;
  double *dense_ = nullptr;
  double vmax_ = 0.0;
  double dmin_ = 0.0;
  bool broken_ = false;
};

int Updater::replace(int j, double &diag) {
  int nnzv = 0;
  for (int i = 0; i < m_; ++i) {
    const double x = std::fabs(v_[i]);
    if (x <= tol_.drop) {
      v_[i] = 0.0;
      continue;
    }
    ++nnzv;
    vmax_ = std::max(vmax_, x);
  }
  const int p = position_of(j);
  if (p < rank_ && rank_ < n_) return 2;
  // Room for the etas and the new column; a shortage after compression is
  // reported before anything changes.
  const long long etas = static_cast<long long>(rank_ - std::min(p, rank_)) + (m_ - rank_) + 1;
  const long long entries = 2LL * nnzv + u_.lenc[j] + 8;
  if (u_.free_slots() < etas + entries) u_.compress();
  if (u_.free_slots() < etas + nnzv + 2) {
    const long long need = static_cast<long long>(u_.lena) + (etas + entries - u_.free_slots());
    slot(luparm_, lu::kMinLength) = static_cast<int>(std::min<long long>(
        2147483647LL, std::max(need, static_cast<long long>(u_.lena) + u_.lena / 2 + 1)));
    return 7;
  }
  int inform = 0;
  const bool ok = p < rank_ ? replace_pivoted(j, p, diag, inform)
                            : replace_dependent(j, diag, inform);
  if (!ok) {
    broken_ = true;
    slot(luparm_, lu::kMinLength) = u_.lena + u_.lena / 2 + 1;
    return 7;
  }
  return inform;
}

// Removes column j from the rows of U, writing v(i) into the slot instead
// where the new column has an entry there; those entries of v are used up.
// Row `skip` is left alone. Repeated pattern entries are met once (marks).
void Updater::take_out_column(int j, int skip) {
  const int s0 = u_.locc[j] - 1, len = u_.lenc[j];
  for (int k = 0; k < len; ++k) {
    const int i = u_.indc[s0 + k] - 1;
    if (marks_[i] != 0) continue;
    marks_[i] = 1;
    if (i == skip) continue;
    const int t = u_.find(i, j);
    if (t < 0) continue;
    if (v_[i] != 0.0) {
      u_.a[t] = v_[i];
      marks_[i] = 2;
    } else {
      u_.remove(i, t);
    }
    v_[i] = 0.0;
  }
  int keep = 0;
  for (int k = 0; k < len; ++k) {
    const int i = u_.indc[s0 + k] - 1;
    if (marks_[i] == 2) u_.indc[s0 + keep++] = i + 1;
    marks_[i] = 0;
  }
  for (int k = keep; k < len; ++k) u_.indc[s0 + k] = 0;
  u_.lenc[j] = keep;
}

bool Updater::replace_pivoted(int j, int p, double &diag, int &inform) {
  const int rp = ip_[p] - 1;
  take_out_column(j, rp);
  // The working row: row rp without its pivot, spread by position; `left`
  // counts its nonzeros, so the sweep stops where the row runs out.
  int left = 0;
  for (int t = u_.locr[rp], end = u_.locr[rp] - 1 + u_.lenr[rp]; t < end; ++t) {
    dense_[position_of(u_.indr[t] - 1)] = u_.a[t];
    ++left;
  }
  u_.free_row(rp);
  int w = rp;
  // Adds x to position q of the working row, keeping the count.
  auto add = [&](int q, double x) {
    const double old = dense_[q], now = old + x;
    left += (old == 0.0) - (now == 0.0);
    dense_[q] = now;
  };
  for (int q = p + 1; q < rank_ && left > 0; ++q) {
    const double x = dense_[q];
    if (x == 0.0) continue;
    dense_[q] = 0.0;
    --left;
    if (std::fabs(x) <= tol_.drop) continue;
    const int pr = ip_[q] - 1;
    const double d = u_.a[u_.locr[pr] - 1];
    if (std::fabs(x) <= tol_.utol * std::fabs(d)) {
      const double mu = x / d;
      for (int t = u_.locr[pr], end = u_.locr[pr] - 1 + u_.lenr[pr]; t < end; ++t)
        add(position_of(u_.indr[t] - 1), -mu * u_.a[t]);
      if (!eta(mu, w, pr)) return false;
      v_[w] -= mu * v_[pr];
      continue;
    }
    // Swap roles: the working row pivots at q, row pr becomes the working
    // row after losing its entry at q.
    int cnt = 1;
    for (int q2 = q + 1; q2 < rank_; ++q2)
      if (dense_[q2] != 0.0) ++cnt;
    if (!u_.new_row(w, cnt)) return false;
    const int s = u_.locr[w] - 1;
    const double mu = d / x;
    int len = 1;
    u_.a[s] = x;
    u_.indr[s] = iq_[q];
    left = 0;
    for (int q2 = q + 1; q2 < rank_; ++q2) {
      const double y = dense_[q2];
      if (y == 0.0) continue;
      if (std::fabs(y) > tol_.drop) {
        u_.a[s + len] = y;
        u_.indr[s + len] = iq_[q2];
        ++len;
      }
      dense_[q2] = -mu * y;
      left += dense_[q2] != 0.0;
    }
    u_.lenr[w] = len;
    u_.nu += len;
    for (int t = u_.locr[pr], end = u_.locr[pr] - 1 + u_.lenr[pr]; t < end; ++t)
      add(position_of(u_.indr[t] - 1), u_.a[t]);
    u_.free_row(pr);
    ip_[q] = w + 1;
    for (int k = 0; k < len; ++k)
      if (!u_.append_to_pattern(u_.indr[u_.locr[w] - 1 + k] - 1, w)) return false;
    if (!eta(mu, pr, w)) return false;
    v_[pr] -= mu * v_[w];
    dmin_ = std::min(dmin_, std::fabs(x));
    w = pr;
  }
  // The new pivot of column j: the working row or a free row, the largest.
  int g = w, qg = -1;
  const double gv = largest_free(std::fabs(v_[w]), g, qg);
  for (int q = p; q < rank_ - 1; ++q) {
    ip_[q] = ip_[q + 1];
    iq_[q] = iq_[q + 1];
    qpos_[iq_[q] - 1] = q + 1;
  }
  iq_[rank_ - 1] = j + 1;
  qpos_[j] = rank_;
  diag = v_[g];
  if (lu::negligible(tol_, gv, std::max(vmax_, gv))) {
    ip_[rank_ - 1] = w + 1;
    v_[w] = 0.0;
    for (int q = rank_; q < m_; ++q) v_[ip_[q] - 1] = 0.0;
    --rank_;
    inform = -1;
    dmin_ = 0.0;
    return insert_column(j);
  }
  ip_[rank_ - 1] = g + 1;
  if (g != w) {
    ip_[qg] = w + 1;
    if (v_[w] != 0.0 && !eta(v_[w] / v_[g], w, g)) return false;
    v_[w] = 0.0;
  }
  for (int q = rank_; q < m_; ++q) {
    const int f = ip_[q] - 1;
    if (v_[f] == 0.0) continue;
    if (!eta(v_[f] / v_[g], f, g)) return false;
    v_[f] = 0.0;
  }
  if (!u_.new_row(g, 1)) return false;
  u_.a[u_.locr[g] - 1] = v_[g];
  u_.indr[u_.locr[g] - 1] = j + 1;
  u_.lenr[g] = 1;
  ++u_.nu;
  v_[g] = 0.0;
  if (!u_.append_to_pattern(j, g)) return false;
  dmin_ = std::min(dmin_, gv);
  inform = 0;
  return insert_column(j);
}

bool Updater::replace_dependent(int j, double &diag, int &inform) {
  take_out_column(j, -1);
  int g = -1, qg = -1;
  const double gv = largest_free(0.0, g, qg);
  if (g < 0 || lu::negligible(tol_, gv, std::max(vmax_, gv))) {
    diag = g < 0 ? 0.0 : v_[g];
    for (int q = rank_; q < m_; ++q) v_[ip_[q] - 1] = 0.0;
    inform = -1;
    return insert_column(j);
  }
  for (int q = rank_; q < m_; ++q) {
    const int f = ip_[q] - 1;
    if (f == g || v_[f] == 0.0) continue;
    if (!eta(v_[f] / v_[g], f, g)) return false;
    v_[f] = 0.0;
  }
  std::swap(ip_[rank_], ip_[qg]);
  const int p = position_of(j);
  std::swap(iq_[rank_], iq_[p]);
  qpos_[iq_[p] - 1] = p + 1;
  qpos_[j] = rank_ + 1;
  if (!u_.new_row(g, 1)) return false;
  u_.a[u_.locr[g] - 1] = v_[g];
  u_.indr[u_.locr[g] - 1] = j + 1;
  u_.lenr[g] = 1;
  ++u_.nu;
  diag = v_[g];
  v_[g] = 0.0;
  if (!u_.append_to_pattern(j, g)) return false;
  ++rank_;
  inform = 1;
  return insert_column(j);
}

// The entries of v still standing go into their rows as column j.
bool Updater::insert_column(int j) {
  for (int i = 0; i < m_; ++i) {
    if (v_[i] == 0.0) continue;
    if (!u_.append_to_row(i, j, v_[i])) return false;
    if (!u_.append_to_pattern(j, i)) return false;
    v_[i] = 0.0;
  }
  return true;
}

void Updater::store() {
  slot(luparm_, lu::kRank) = rank_;
  slot(luparm_, lu::kNumSingular) = n_ - rank_;
  slot(luparm_, lu::kEtas) = u_.etas();
  slot(luparm_, lu::kLenL) = u_.etas();
  slot(luparm_, lu::kRowEnd) = u_.lrow;
  slot(luparm_, lu::kPatternEnd) = u_.lcol;
  slot(luparm_, lu::kLenU) = u_.nu;
  slot(luparm_, lu::kCompressions) = u_.compressions;
  slot(parmlu_, lu::kDiagMin) = dmin_;
  if (broken_) slot(luparm_, lu::kState) = 0;
}

}  // namespace

void lu8rpc(const int *mode1, const int *mode2, const int *m, const int *n, const int *jrep,
            double *v, double *w, const int *lena, int *luparm, double *parmlu, double *a,
            int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr,
            int *inform, double *diag, double *vnorm) {
  (void)w;
  *diag = 0.0;
  *vnorm = 0.0;
  if (*mode1 != 1 || *mode2 != 2 || *jrep < 1 || *jrep > *n) {
    *inform = 3;
    return;
  }
  if (slot(luparm, lu::kState) != lu::kStateValid || slot(luparm, lu::kRows) != *m ||
      slot(luparm, lu::kCols) != *n || slot(luparm, lu::kLength) != *lena) {
    *inform = 8;
    return;
  }
  const int one = 1;
  *vnorm = dasum_(m, v, &one);
  Updater up(*m, *n, *lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr, v);
  *inform = up.replace(*jrep - 1, *diag);
  up.store();
  if (*inform != 2 && *inform != 7) ++slot(luparm, lu::kUpdates);
  slot(luparm, lu::kInform) = *inform;
}

}  // namespace zarn
