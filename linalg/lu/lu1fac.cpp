// lu1fac: sparse LU factorisation by threshold pivoting with a Markowitz
// search, finished by dense LU once the active block fills in.
//
// Right-looking elimination. The active matrix is held twice: rows with
// their values (a, indr), and columns as row patterns only (indc); both
// files grow up from slot 0 of their arrays and share the free space with
// the eta file, which grows down from the reserve. A pivot row stays where
// it is as the row of U (pivot moved to its first slot), so U needs no copy.
// Slots inside a file that hold no entry are 0, so a row or column can grow
// in place over them; when a file reaches the etas it is compressed.
//
// Markowitz search: rows and columns sit in count buckets (ip/ipinv/iploc
// and iq/iqinv/iqloc, the prefix of ip and iq collecting pivots, free rows
// and dependent columns in order). Columns and rows of increasing count are
// examined until luparm(3) of them have been seen and a candidate is known,
// or no unexamined entry can beat the best cost (r-1)(c-1). A candidate
// satisfies |a_ij| >= max|column j| / parmlu(1) (and the row bound for rook
// pivoting), so |L| <= parmlu(1). Each column's largest entry is kept as an
// upper bound (a step raises it by the step's largest multiplier times the
// pivot row's entry); a bound is only made exact when it rejects a
// candidate that would beat the best so far, which keeps the search from
// reading whole columns (and a row search leaves long columns alone). When
// U grows far beyond the input the search turns to rook rules for the
// remaining steps.
//
// Column patterns keep rows that have since become pivot rows; they are
// skipped (a row is active while it is outside the prefix of ip) and
// squeezed out whenever a pattern is read, so the true counts live apart.
// Scratch while factorising: the reserve (column bounds, hit stamps, slot
// lists) and a second block of max(m, n) slots below it (the pivot row
// spread by column, the true column counts), given back at the end.
//
// Rank: a column whose largest active entry is <= parmlu(4), or <= parmlu(5)
// times the largest entry of its column of U so far (kept in w), or which
// has no active entry left, is dependent: its remaining entries are dropped
// and it gets no pivot. Rows left empty are free.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "linalg/lu/lu.hpp"
#include "linalg/lu/lu_storage.hpp"

namespace zarn {
namespace {

using lu::slot;
using lu::Tolerances;

// A row search makes a column's bound exact only for columns of at most
// this many times the row's count of active entries.
constexpr int kRowSideExact = 4;

// Threshold pivoting bounds L but not U: a chain of steps can multiply a
// column's entries many times over. Once U's largest entry passes this
// multiple of the input's largest, the rest of the factorisation pivots by
// rook rules, which bound the pivot row too.
constexpr double kGrowthLimit = 1e4;

struct Best {
  long long cost = LLONG_MAX;
  double ratio = 0.0;
  int r = -1, c = -1;
};

class Factorizer : private lu::FactorArgs {
 public:
  Factorizer(int m, int n, int nelem, int lena, int *luparm, double *parmlu, double *a, int *indc,
             int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr, int *iploc,
             int *iqloc, int *ipinv, int *iqinv, double *w)
      : FactorArgs(m, n, nelem, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
                   iploc, iqloc, ipinv, iqinv, w) {
    const int maxcol = luparm[lu::kMaxcol - 1];
    maxcol_ = maxcol > 0 ? maxcol : 5;
    const int type = luparm[lu::kPivotType - 1];
    rook_ = type >= 1 && type <= 3;
    complete_ = type >= 2 && type <= 3;
    reserve_ = std::max(m, n);
  }

  int run();

 private:
  enum class Search { kPivot, kRestart, kNone };

  int load();
  void build_lists();
  Search search(bool rows, int &r, int &c);
  bool examine_column(int j, int cnt, Best &b);
  bool examine_row(int i, int cnt, Best &b);
  double exact_max(int j, bool keep_slots);
  void squeeze_pattern(int j);
  void flag_column(int j);
  bool active(int i) const { return ipinv_[i] >= iploc_[0]; }
  int next_stamp() {
    if (stamp_id_ == INT_MAX) {
      for (int j = 0; j < n_; ++j) stamp_[j] = 0;
      stamp_id_ = 0;
    }
    return ++stamp_id_;
  }
  bool eliminate(int r, int c);
  bool update_row(int i, int r, int c, double d, int nr, int ncc);
  bool dense();
  void finish();
  void store_failure(int inform);

  // Storage of the active files.
  int limit() const { return eta_end_ - pending_; }
  bool row_room(int i, int extra);
  bool col_append(int j, int i, int reserve);
  void col_remove(int j, int i);
  void row_remove(int i, int t);
  bool eta_room(int k);
  void compress_rows();
  void compress_cols();
  void fail(long long request);
  void push_eta(double mult, int target, int source) {
    --eta_end_;
    --pending_;
    a_[eta_end_] = mult;
    indc_[eta_end_] = target + 1;
    indr_[eta_end_] = source + 1;
    ++nl_;
  }
  // Rows are long in the later steps: eight slots at a time by vector
  // compares, the slot read off the compare mask.
  int find_in_row(int i, int j) const {
    const int s = locr_[i] - 1;
    const int *p = indr_ + s;
    const int key = j + 1, len = lenr_[i];
    int t = 0;
#ifdef __SSE2__
    const __m128i k4 = _mm_set1_epi32(key);
    for (; t + 8 <= len; t += 8) {
      const __m128i lo = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + t)), k4);
      const __m128i hi =
          _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + t + 4)), k4);
      const int mask = _mm_movemask_ps(_mm_castsi128_ps(lo)) |
                       (_mm_movemask_ps(_mm_castsi128_ps(hi)) << 4);
      if (mask != 0) return s + t + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p[t] != key) ++t;
    return s + t;
  }
  double row_max(int i) const {
    double rmax = 0.0;
    for (int t = locr_[i] - 1, end = t + lenr_[i]; t < end; ++t)
      rmax = std::max(rmax, std::fabs(a_[t]));
    return rmax;
  }

  // Count buckets: bucket c of rows is ip[iploc(c) .. end), c = 1..n.
  int row_end(int c) const { return c < n_ ? iploc_[c] : m_; }
  int col_end(int c) const { return c < m_ ? iqloc_[c] : n_; }
  void row_swap(int p, int q) {
    const int x = ip_[p], y = ip_[q];
    ip_[p] = y;
    ip_[q] = x;
    ipinv_[y - 1] = p;
    ipinv_[x - 1] = q;
  }
  void col_swap(int p, int q) {
    const int x = iq_[p], y = iq_[q];
    iq_[p] = y;
    iq_[q] = x;
    iqinv_[y - 1] = p;
    iqinv_[x - 1] = q;
  }
  // Moves a row from bucket `from` to bucket `to`, one boundary at a time;
  // bucket 0 is the end of the prefix.
  void row_move(int i, int from, int to) {
    int pos = ipinv_[i];
    for (; from < to; ++from) {
      const int last = --iploc_[from];
      row_swap(pos, last);
      pos = last;
    }
    for (; from > to; --from) {
      const int first = iploc_[from - 1]++;
      row_swap(pos, first);
      pos = first;
    }
  }
  void col_move(int j, int from, int to) {
    int pos = iqinv_[j];
    for (; from < to; ++from) {
      const int last = --iqloc_[from];
      col_swap(pos, last);
      pos = last;
    }
    for (; from > to; --from) {
      const int first = iqloc_[from - 1]++;
      col_swap(pos, first);
      pos = first;
    }
  }
  // During a step a column stays in bucket 1 while its count is 0; the end
  // of the step decides whether it is dependent.
  void col_recount(int j, int before, int after) {
    col_move(j, std::max(before, 1), std::max(after, 1));
  }

  int maxcol_ = 5;
  bool rook_ = false, complete_ = false;
  int reserve_ = 0, work_ = 0, scratch_ = 0;
  int lrow_ = 0, lcol_ = 0, eta_end_ = 0, pending_ = 0;
  double *colmax_ = nullptr;  // per column: > 0 exact largest |entry|, < 0 minus a bound
  double *colval_ = nullptr;  // per column: the pivot row's entry, 0 if none
  int *stamp_ = nullptr;      // per column: last row update that met it
  int *count_ = nullptr;      // per column: active entries
  int *spare_ = nullptr;      // slot or row list for one column
  int stamp_id_ = 0;
  double lmax_ = 0.0;  // largest multiplier of the current step
  double amax0_ = 0.0, umax_ = 0.0;  // largest |entry| of the input and of U
  long long nact_ = 0;        // entries of the active matrix
  int nu_ = 0, nl_ = 0, npiv_ = 0, ndep_ = 0, compressions_ = 0;
  long long peak_ = 0, max_move_ = 0, request_ = 0;
  bool failed_ = false;
  double dmin_ = 0.0;
};

int Factorizer::run() {
  if (m_ < 1 || n_ < 1 || nelem_ < 0 || lena_ < 1) return 3;
  for (int e = 0; e < nelem_; ++e)
    if (indc_[e] < 1 || indc_[e] > m_ || indr_[e] < 1 || indr_[e] > n_) return 3;
  if (nelem_ > lena_) {
    slot(luparm_, lu::kMinLength) = nelem_ + reserve_ + 1;
    return 7;
  }
  const int nnz = load();
  work_ = lena_ - reserve_;
  scratch_ = work_ - reserve_;
  if (scratch_ < nnz) {
    slot(luparm_, lu::kMinLength) = std::max(lena_ + 1, 2 * nnz + 2 * reserve_);
    return 7;
  }
  lrow_ = lcol_ = nnz;
  eta_end_ = scratch_;
  nact_ = nnz;
  colmax_ = a_ + work_;
  stamp_ = indr_ + work_;
  spare_ = indc_ + work_;
  colval_ = a_ + scratch_;
  count_ = indc_ + scratch_;
  for (int j = 0; j < n_; ++j) {
    colmax_[j] = 0.0;
    colval_[j] = 0.0;
    stamp_[j] = 0;
    count_[j] = lenc_[j];
    w_[j] = 0.0;
  }
  for (int t = 0; t < nnz; ++t) {
    const int j = indr_[t] - 1;
    colmax_[j] = std::max(colmax_[j], std::fabs(a_[t]));
    amax0_ = std::max(amax0_, std::fabs(a_[t]));
  }
  build_lists();
  peak_ = nnz;

  while (!failed_) {
    const long long mr = m_ - iploc_[0], nc = n_ - iqloc_[0];
    if (mr == 0 || nc == 0) break;
    const double density = static_cast<double>(nact_) / (static_cast<double>(mr) * nc);
    if (density >= tol_.dens2 && dense()) break;
    int r, c;
    const Search s = search(density < tol_.dens1, r, c);
    if (s == Search::kRestart) continue;
    if (s == Search::kNone) {
      // No acceptable pivot is left: what remains is dependent.
      while (iqloc_[0] < n_) flag_column(iq_[iqloc_[0]] - 1);
      break;
    }
    if (!eliminate(r, c)) break;
    peak_ = std::max(peak_, nact_ + nu_ + nl_);
  }
  if (failed_) {
    const long long need = 2LL * reserve_ + nl_ + nu_ + 3 * nact_ + request_;
    const long long grown = static_cast<long long>(lena_) + lena_ / 2 + 1;
    slot(luparm_, lu::kMinLength) = static_cast<int>(std::min<long long>(
        INT_MAX, std::max(need, grown)));
    // What was reached, for a caller that sizes the next try from it.
    slot(luparm_, lu::kLenL) = nl_;
    slot(luparm_, lu::kLenU) = nu_;
    return 7;
  }
  finish();
  return npiv_ < n_ ? 1 : 0;
}

// Sorts the triplets by row in place, sums duplicates, drops small entries
// and builds the column patterns. Returns the number of entries kept.
int Factorizer::load() {
  lu::group_triplets(m_, nelem_, a_, indc_, indr_, locr_, lenr_, ipinv_);
  for (int i = 0; i < m_; ++i) ++locr_[i];
  // Duplicates: iqinv(j) remembers the slot of column j in the current row;
  // slots only grow, so an older row's mark is below the row's start.
  for (int j = 0; j < n_; ++j) iqinv_[j] = -1;
  int dest = 0;
  for (int i = 0; i < m_; ++i) {
    const int s = locr_[i] - 1, e = s + lenr_[i];
    for (int t = s; t < e; ++t) {
      const int j = indr_[t] - 1;
      if (iqinv_[j] >= s) {
        a_[iqinv_[j]] += a_[t];
        indr_[t] = 0;
      } else {
        iqinv_[j] = t;
      }
    }
    const int start = dest;
    for (int t = s; t < e; ++t) {
      if (indr_[t] == 0 || std::fabs(a_[t]) <= tol_.drop) continue;
      a_[dest] = a_[t];
      indr_[dest] = indr_[t];
      ++dest;
    }
    locr_[i] = start + 1;
    lenr_[i] = dest - start;
  }
  for (int j = 0; j < n_; ++j) lenc_[j] = 0;
  for (int t = 0; t < dest; ++t) ++lenc_[indr_[t] - 1];
  for (int j = 0, pos = 0; j < n_; ++j) {
    locc_[j] = pos + 1;
    iqinv_[j] = pos;
    pos += lenc_[j];
  }
  for (int i = 0; i < m_; ++i)
    for (int t = locr_[i] - 1, end = t + lenr_[i]; t < end; ++t)
      indc_[iqinv_[indr_[t] - 1]++] = i + 1;
  return dest;
}

// Counting sort of rows and columns into their buckets; empty rows and
// columns go straight to the prefix as free and dependent.
void Factorizer::build_lists() {
  int *next = spare_;
  int zero = 0;
  for (int c = 0; c < n_; ++c) iploc_[c] = 0;
  for (int i = 0; i < m_; ++i) {
    if (lenr_[i] == 0) ++zero;
    else ++iploc_[lenr_[i] - 1];
  }
  for (int c = 0, start = zero; c < n_; ++c) {
    const int cnt = iploc_[c];
    iploc_[c] = next[c] = start;
    start += cnt;
  }
  for (int i = 0, z = 0; i < m_; ++i) {
    const int pos = lenr_[i] == 0 ? z++ : next[lenr_[i] - 1]++;
    ip_[pos] = i + 1;
    ipinv_[i] = pos;
  }
  zero = 0;
  for (int c = 0; c < m_; ++c) iqloc_[c] = 0;
  for (int j = 0; j < n_; ++j) {
    if (lenc_[j] == 0) ++zero;
    else ++iqloc_[lenc_[j] - 1];
  }
  for (int c = 0, start = zero; c < m_; ++c) {
    const int cnt = iqloc_[c];
    iqloc_[c] = next[c] = start;
    start += cnt;
  }
  for (int j = 0, z = 0; j < n_; ++j) {
    int pos;
    if (lenc_[j] == 0) {
      pos = z++;
      w_[j] = -1.0;
      ++ndep_;
    } else {
      pos = next[lenc_[j] - 1]++;
    }
    iq_[pos] = j + 1;
    iqinv_[j] = pos;
  }
}

Factorizer::Search Factorizer::search(bool rows, int &r, int &c) {
  Best b;
  int examined = 0;
  const int top = std::max(m_, n_);
  for (int cnt = 1; cnt <= top; ++cnt) {
    if (b.r >= 0 && b.cost <= static_cast<long long>(cnt - 1) * (cnt - 1)) break;
    if (cnt <= m_) {
      for (int pos = iqloc_[cnt - 1]; pos < col_end(cnt); ++pos) {
        if (!examine_column(iq_[pos] - 1, cnt, b)) return Search::kRestart;
        ++examined;
        if (b.r >= 0 && (b.cost == 0 || examined >= maxcol_)) goto done;
      }
    }
    // An unseen entry of a row of this count lies in a longer column.
    if (!rows || cnt > n_) continue;
    if (b.r >= 0 && b.cost <= static_cast<long long>(cnt - 1) * cnt) continue;
    for (int pos = iploc_[cnt - 1]; pos < row_end(cnt); ++pos) {
      if (!examine_row(ip_[pos] - 1, cnt, b)) return Search::kRestart;
      ++examined;
      if (b.r >= 0 && (b.cost == 0 || examined >= maxcol_)) goto done;
    }
  }
done:
  if (b.r < 0) return Search::kNone;
  r = b.r;
  c = b.c;
  return Search::kPivot;
}

// Squeezes rows that are no longer active out of column j's pattern.
void Factorizer::squeeze_pattern(int j) {
  const int s0 = locc_[j] - 1, len = lenc_[j];
  int keep = 0;
  for (int k = 0; k < len; ++k) {
    const int i = indc_[s0 + k] - 1;
    if (active(i)) indc_[s0 + keep++] = i + 1;
  }
  for (int k = keep; k < len; ++k) indc_[s0 + k] = 0;
  lenc_[j] = keep;
}

// The exact largest |entry| of column j (pattern squeezed first); with
// keep_slots the slot of each entry in its row goes to spare.
double Factorizer::exact_max(int j, bool keep_slots) {
  squeeze_pattern(j);
  const int s0 = locc_[j] - 1, len = lenc_[j];
  double amax = 0.0;
  for (int k = 0; k < len; ++k) {
    const int t = find_in_row(indc_[s0 + k] - 1, j);
    if (keep_slots) spare_[k] = t;
    amax = std::max(amax, std::fabs(a_[t]));
  }
  colmax_[j] = amax;
  return amax;
}

// False when the column turned out dependent (and was removed). A bound
// that rejects an entry is replaced by the exact maximum and the column
// looked at again.
bool Factorizer::examine_column(int j, int cnt, Best &b) {
  squeeze_pattern(j);
  bool exact = colmax_[j] > 0.0, slots = false;
  for (;;) {
    const double amax = std::fabs(colmax_[j]);
    if (lu::negligible(tol_, amax, w_[j])) {
      flag_column(j);
      return false;
    }
    const int s0 = locc_[j] - 1;
    const double thresh = amax / tol_.ltol;
    const double umax = std::max(w_[j], amax);
    bool rejected = false;
    for (int k = 0; k < cnt; ++k) {
      const int i = indc_[s0 + k] - 1;
      const long long cost = static_cast<long long>(lenr_[i] - 1) * (cnt - 1);
      if (cost > b.cost) continue;
      const int t = slots ? spare_[k] : find_in_row(i, j);
      const double mag = std::fabs(a_[t]);
      if (mag < thresh) {
        rejected |= cost < b.cost;  // worth an exact maximum only if it would win
        continue;
      }
      if (lu::negligible(tol_, mag, umax)) continue;
      const double ratio = mag / amax;
      if (cost == b.cost && ratio <= b.ratio) continue;
      // The row's bound is read only for a candidate that would win.
      if (rook_ && mag < row_max(i) / tol_.ltol) continue;
      b = Best{cost, ratio, i, j};
    }
    if (!rejected || exact) return true;
    exact_max(j, true);
    exact = slots = true;
  }
}

bool Factorizer::examine_row(int i, int cnt, Best &b) {
  const int s0 = locr_[i] - 1;
  const double rmax = rook_ ? row_max(i) : 0.0;
  for (int t = s0; t < s0 + cnt; ++t) {
    const int j = indr_[t] - 1;
    const long long cost = static_cast<long long>(cnt - 1) * (count_[j] - 1);
    if (cost > b.cost) continue;
    const double mag = std::fabs(a_[t]);
    double amax = std::fabs(colmax_[j]);
    if (mag < amax / tol_.ltol && colmax_[j] < 0.0) {
      // Making a long column's bound exact costs more than the search: its
      // entries are left to the column side, which reaches them in turn.
      if (cost >= b.cost || count_[j] > kRowSideExact * cnt) continue;
      amax = exact_max(j, false);
    }
    if (lu::negligible(tol_, amax, w_[j])) {
      flag_column(j);
      return false;
    }
    if (mag < amax / tol_.ltol || lu::negligible(tol_, mag, std::max(w_[j], amax))) continue;
    if (rook_ && mag < rmax / tol_.ltol) continue;
    const double ratio = mag / amax;
    if (cost < b.cost || ratio > b.ratio) b = Best{cost, ratio, i, j};
  }
  return true;
}

// Drops what is left of column j and marks it dependent.
void Factorizer::flag_column(int j) {
  squeeze_pattern(j);
  const int s0 = locc_[j] - 1, len = lenc_[j];
  for (int k = 0; k < len; ++k) {
    const int i = indc_[s0 + k] - 1;
    row_remove(i, find_in_row(i, j));
    --nact_;
    row_move(i, lenr_[i] + 1, lenr_[i]);
    indc_[s0 + k] = 0;
  }
  col_move(j, count_[j], 0);
  lenc_[j] = 0;
  count_[j] = 0;
  w_[j] = -1.0;
  ++ndep_;
}

void Factorizer::row_remove(int i, int t) {
  const int last = locr_[i] - 1 + lenr_[i] - 1;
  a_[t] = a_[last];
  indr_[t] = indr_[last];
  indr_[last] = 0;
  --lenr_[i];
}

void Factorizer::col_remove(int j, int i) {
  const int s = locc_[j] - 1, last = s + lenc_[j] - 1;
  int k = s;
  while (indc_[k] != i + 1) ++k;
  indc_[k] = indc_[last];
  indc_[last] = 0;
  --lenc_[j];
  --count_[j];
}

bool Factorizer::eliminate(int r, int c) {
  const int nr = lenr_[r], ncc = count_[c];
  if (!eta_room(ncc - 1)) return false;
  pending_ = ncc - 1;
  row_move(r, nr, 0);
  col_move(c, ncc, 0);
  {
    const int s0 = locr_[r] - 1, sd = find_in_row(r, c);
    std::swap(a_[s0], a_[sd]);
    std::swap(indr_[s0], indr_[sd]);
  }
  const double d = a_[locr_[r] - 1];
  for (int t = locr_[r], end = locr_[r] - 1 + nr; t < end; ++t) colval_[indr_[t] - 1] = a_[t];
  // The rows to update, listed apart: patterns may be squeezed meanwhile.
  int nrows = 0;
  lmax_ = 0.0;
  for (int k = locc_[c] - 1, end = k + lenc_[c]; k < end; ++k) {
    const int i = indc_[k] - 1;
    if (active(i)) spare_[nrows++] = i;
    indc_[k] = 0;
  }
  lenc_[c] = 0;
  count_[c] = 0;
  for (int k = 0; k < nrows; ++k) {
    if (k + 1 < nrows) {
      const int next = locr_[spare_[k + 1]] - 1;
      __builtin_prefetch(indr_ + next);
      __builtin_prefetch(a_ + next);
    }
    if (!update_row(spare_[k], r, c, d, nr, ncc)) return false;
  }
  pending_ = 0;
  // Row r leaves the active matrix; the patterns forget it lazily.
  // |a_ij - l_i u_rj| <= |a_ij| + lmax |u_rj| bounds every new value of
  // column j, fill included.
  double rowmax = std::fabs(d);
  for (int t = locr_[r], end = locr_[r] - 1 + nr; t < end; ++t) {
    const int j = indr_[t] - 1;
    rowmax = std::max(rowmax, std::fabs(a_[t]));
    colval_[j] = 0.0;
    colmax_[j] = -(std::fabs(colmax_[j]) + lmax_ * std::fabs(a_[t]));
    const int after = --count_[j];
    if (after == 0) {
      col_move(j, 1, 0);
      for (int k = locc_[j] - 1, e = k + lenc_[j]; k < e; ++k) indc_[k] = 0;
      lenc_[j] = 0;
      w_[j] = -1.0;
      ++ndep_;
      continue;
    }
    col_recount(j, after + 1, after);
    w_[j] = std::max(w_[j], std::fabs(a_[t]));
  }
  w_[c] = 1.0;
  umax_ = std::max(umax_, rowmax);
  if (umax_ > kGrowthLimit * amax0_) rook_ = true;
  nact_ -= nr;
  nu_ += nr;
  dmin_ = npiv_ == 0 ? std::fabs(d) : std::min(dmin_, std::fabs(d));
  ++npiv_;
  return true;
}

// Row i -= (a_ic / d) * row r. colval spreads the pivot row by column, so
// the pass over row i needs no branch per entry; the stamp tells the fill
// pass which of the pivot row's columns row i already had.
bool Factorizer::update_row(int i, int r, int c, double d, int nr, int ncc) {
  const int oldlen = lenr_[i];
  int s = locr_[i] - 1, len = oldlen;
  const int sc = find_in_row(i, c);
  const double l = a_[sc] / d;
  --len;
  a_[sc] = a_[s + len];
  indr_[sc] = indr_[s + len];
  indr_[s + len] = 0;
  --nact_;
  if (std::fabs(l) <= tol_.drop) {
    lenr_[i] = len;
    --pending_;
    row_move(i, oldlen, len);
    return true;
  }
  const int id = next_stamp();
  const double drop = tol_.drop;
  int hits = 0;
  bool small = false;
  lmax_ = std::max(lmax_, std::fabs(l));
  // Entries outside the pivot row meet u = 0 and keep their value exactly.
#pragma GCC unroll 4
  for (int t = s; t < s + len; ++t) {
    const int j = indr_[t] - 1;
    const double u = colval_[j];
    stamp_[j] = id;
    const double val = a_[t] - l * u;
    a_[t] = val;
    hits += u != 0.0;
    small |= std::fabs(val) <= drop;
  }
  if (small) {
    // Cancellation: drop what fell to the tolerance.
    for (int t = s; t < s + len;) {
      if (std::fabs(a_[t]) > tol_.drop) {
        ++t;
        continue;
      }
      const int j = indr_[t] - 1;
      --len;
      a_[t] = a_[s + len];
      indr_[t] = indr_[s + len];
      indr_[s + len] = 0;
      --nact_;
      col_remove(j, i);
      col_recount(j, count_[j] + 1, count_[j]);
    }
  }
  lenr_[i] = len;
  const int nfill = (nr - 1) - hits;
  if (nfill > 0) {
    if (!row_room(i, nfill)) return false;
    s = locr_[i] - 1;
    const int sr = locr_[r] - 1;  // rows may have been compressed
    for (int off = 1; off < nr; ++off) {
      const int j = indr_[sr + off] - 1;
      if (stamp_[j] == id) continue;
      const double val = -l * a_[sr + off];
      const double mag = std::fabs(val);
      if (mag <= tol_.drop) continue;
      a_[s + len] = val;
      indr_[s + len] = j + 1;
      ++len;
      ++nact_;
      lenr_[i] = len;
      if (!col_append(j, i, ncc)) return false;
      ++count_[j];
      col_recount(j, count_[j] - 1, count_[j]);
    }
  }
  lenr_[i] = len;
  push_eta(l, i, r);
  row_move(i, oldlen, len);
  return true;
}

// Makes room for `extra` more entries at the end of row i, in place over
// free slots or by moving the row to the end of the file.
bool Factorizer::row_room(int i, int extra) {
  int s = locr_[i] - 1;
  const int len = lenr_[i];
  const int end = s + len;
  if (end + extra <= limit()) {
    bool free = true;
    for (int t = end, stop = std::min(end + extra, lrow_); t < stop; ++t)
      if (indr_[t] != 0) {
        free = false;
        break;
      }
    if (free) {
      for (int t = std::max(end, lrow_); t < end + extra; ++t) indr_[t] = 0;
      lrow_ = std::max(lrow_, end + extra);
      return true;
    }
  }
  const int need = len + extra;
  if (lrow_ + need > limit()) {
    compress_rows();
    if (lrow_ + need > limit()) {
      fail(need);
      return false;
    }
    s = locr_[i] - 1;
  }
  const int dest = lrow_;
  std::memcpy(a_ + dest, a_ + s, sizeof(double) * len);
  std::memcpy(indr_ + dest, indr_ + s, sizeof(int) * len);
  for (int t = s; t < s + len; ++t) indr_[t] = 0;
  for (int t = dest + len; t < dest + need; ++t) indr_[t] = 0;
  locr_[i] = dest + 1;
  lrow_ += need;
  max_move_ = std::max<long long>(max_move_, need);
  return true;
}

// Appends row i to column j's pattern; a column that has to move takes
// `reserve` spare slots along, enough for the rest of the step's fill.
bool Factorizer::col_append(int j, int i, int reserve) {
  int s = locc_[j] - 1, len = lenc_[j];
  int end = s + len;
  if (end < lcol_ && indc_[end] == 0) {
  } else if (end == lcol_ && lcol_ < limit()) {
    ++lcol_;
  } else {
    if (lcol_ + len + 1 + reserve > limit()) {
      compress_cols();  // may squeeze this pattern too
      s = locc_[j] - 1;
      len = lenc_[j];
    }
    int need = len + 1 + reserve;
    if (lcol_ + need > limit()) need = len + 1;
    if (lcol_ + need > limit()) {
      fail(need);
      return false;
    }
    const int dest = lcol_;
    std::memcpy(indc_ + dest, indc_ + s, sizeof(int) * len);
    for (int t = s; t < s + len; ++t) indc_[t] = 0;
    for (int t = dest + len; t < dest + need; ++t) indc_[t] = 0;
    locc_[j] = dest + 1;
    lcol_ += need;
    end = dest + len;
    max_move_ = std::max<long long>(max_move_, need);
  }
  indc_[end] = i + 1;
  ++lenc_[j];
  return true;
}

bool Factorizer::eta_room(int k) {
  if (eta_end_ - k >= std::max(lrow_, lcol_)) return true;
  if (lrow_ > eta_end_ - k) compress_rows();
  if (lcol_ > eta_end_ - k) compress_cols();
  if (eta_end_ - k >= std::max(lrow_, lcol_)) return true;
  fail(k);
  return false;
}

void Factorizer::fail(long long request) {
  failed_ = true;
  request_ = std::max(request_, request);
}

// Packs the rows (active ones and rows of U) in slot order: each row's first
// slot is tagged with -(i+1), its value parked in locr(i) meanwhile.
void Factorizer::compress_rows() {
  for (int i = 0; i < m_; ++i) {
    if (lenr_[i] == 0) continue;
    const int s = locr_[i] - 1;
    locr_[i] = indr_[s];
    indr_[s] = -(i + 1);
  }
  int dest = 0;
  for (int t = 0; t < lrow_;) {
    if (indr_[t] >= 0) {
      ++t;
      continue;
    }
    const int i = -indr_[t] - 1, len = lenr_[i];
    const int first = locr_[i];
    std::memmove(a_ + dest, a_ + t, sizeof(double) * len);
    std::memmove(indr_ + dest, indr_ + t, sizeof(int) * len);
    indr_[dest] = first;
    locr_[i] = dest + 1;
    dest += len;
    t += len;
  }
  lrow_ = dest;
  ++compressions_;
}

// As compress_rows, for the column patterns; rows no longer active are
// left behind.
void Factorizer::compress_cols() {
  for (int j = 0; j < n_; ++j) {
    if (lenc_[j] == 0) continue;
    const int s = locc_[j] - 1;
    locc_[j] = indc_[s];
    indc_[s] = -(j + 1);
  }
  int dest = 0;
  for (int t = 0; t < lcol_;) {
    if (indc_[t] >= 0) {
      ++t;
      continue;
    }
    const int j = -indc_[t] - 1, len = lenc_[j];
    indc_[t] = locc_[j];
    locc_[j] = dest + 1;
    int keep = 0;
    for (int k = 0; k < len; ++k) {
      const int i = indc_[t + k] - 1;
      if (active(i)) indc_[dest + keep++] = i + 1;
    }
    lenc_[j] = keep;
    dest += keep;
    t += len;
  }
  lcol_ = dest;
  ++compressions_;
}

// Dense LU of the active block with level-1 BLAS: partial pivoting by
// columns (complete pivoting for types 2 and 3), columns whose largest entry
// is negligible moved to the end as dependent. The block sits below the
// room its L etas need; its U rows are appended to the row file. False when
// the storage cannot hold the block.
bool Factorizer::dense() {
  const int k0r = iploc_[0], k0c = iqloc_[0];
  const long long mr = m_ - k0r, nc = n_ - k0c, t = std::min(mr, nc);
  const long long size = mr * nc;
  const long long lmax = t * (mr - 1) - t * (t - 1) / 2;
  const long long umax = t * nc - t * (t - 1) / 2;
  const long long dstart = static_cast<long long>(eta_end_) - lmax - size;
  if (dstart < nu_ + std::max(nact_, umax)) return false;
  peak_ = std::max(peak_, nl_ + lmax + size + nu_ + std::max(nact_, umax));
  if (lrow_ > dstart) compress_rows();
  double *D = a_ + dstart;
  std::fill(D, D + size, 0.0);
  for (long long ii = 0; ii < mr; ++ii) {
    const int i = ip_[k0r + ii] - 1;
    for (int s = locr_[i] - 1, end = s + lenr_[i]; s < end; ++s) {
      const long long jj = iqinv_[indr_[s] - 1] - k0c;
      D[jj * mr + ii] = a_[s];
      indr_[s] = 0;
    }
    lenr_[i] = 0;
  }
  if (lrow_ + umax > dstart) compress_rows();
  lcol_ = 0;  // the column file is not needed any more
  nact_ = 0;

  const int one = 1;
  auto col = [&](long long jj) { return D + jj * mr; };
  auto swap_cols = [&](long long j1, long long j2) {
    if (j1 == j2) return;
    std::swap_ranges(col(j1), col(j1) + mr, col(j2));
    std::swap(iq_[k0c + j1], iq_[k0c + j2]);
  };
  long long ncx = nc;  // columns not found dependent
  long long p = 0;
  while (p < mr && p < ncx) {
    const int len = static_cast<int>(mr - p);
    long long prow = -1;
    if (complete_) {
      double best = -1.0;
      long long pcol = -1;
      for (long long jj = p; jj < ncx;) {
        const long long ii = p + idamax_(&len, col(jj) + p, &one) - 1;
        const double v = std::fabs(col(jj)[ii]);
        if (lu::negligible(tol_, v, w_[iq_[k0c + jj] - 1])) {
          swap_cols(jj, --ncx);
          continue;
        }
        if (v > best) {
          best = v;
          pcol = jj;
          prow = ii;
        }
        ++jj;
      }
      if (pcol < 0) break;
      swap_cols(p, pcol);
    } else {
      const long long ii = p + idamax_(&len, col(p) + p, &one) - 1;
      if (lu::negligible(tol_, std::fabs(col(p)[ii]), w_[iq_[k0c + p] - 1])) {
        swap_cols(p, --ncx);
        continue;
      }
      prow = ii;
    }
    if (prow != p) {
      for (long long jj = p; jj < ncx; ++jj) std::swap(col(jj)[p], col(jj)[prow]);
      std::swap(ip_[k0r + p], ip_[k0r + prow]);
    }
    const int rp = ip_[k0r + p] - 1;
    const double d = col(p)[p];
    const int below = len - 1;
    if (below > 0) {
      const double rd = 1.0 / d;
      double *lcol = col(p) + p + 1;
      dscal_(&below, &rd, lcol, &one);
      for (int k = 0; k < below; ++k) {
        if (std::fabs(lcol[k]) <= tol_.drop) {
          lcol[k] = 0.0;
          continue;
        }
        ++pending_;
        push_eta(lcol[k], ip_[k0r + p + 1 + k] - 1, rp);
      }
      for (long long jj = p + 1; jj < ncx; ++jj) {
        const double u = -col(jj)[p];
        if (u != 0.0) daxpy_(&below, &u, lcol, &one, col(jj) + p + 1, &one);
      }
    }
    int s = lrow_, ulen = 1;
    a_[s] = d;
    indr_[s] = iq_[k0c + p];
    for (long long jj = p + 1; jj < ncx; ++jj) {
      const double u = col(jj)[p];
      if (std::fabs(u) <= tol_.drop) continue;
      const int j = iq_[k0c + jj] - 1;
      a_[s + ulen] = u;
      indr_[s + ulen] = j + 1;
      ++ulen;
      w_[j] = std::max(w_[j], std::fabs(u));
    }
    locr_[rp] = s + 1;
    lenr_[rp] = ulen;
    lrow_ += ulen;
    nu_ += ulen;
    w_[iq_[k0c + p] - 1] = 1.0;
    dmin_ = npiv_ == 0 ? std::fabs(d) : std::min(dmin_, std::fabs(d));
    ++npiv_;
    ++p;
  }
  for (long long jj = p; jj < nc; ++jj) {
    w_[iq_[k0c + jj] - 1] = -1.0;
    ++ndep_;
  }
  return true;
}

// Puts the pivots first in ip/iq, packs U in pivot order, builds its column
// patterns and turns the reserve into the update workspace.
void Factorizer::finish() {
  int rank = 0, nfree = 0;
  for (int pos = 0; pos < m_; ++pos) {
    const int i = ip_[pos] - 1;
    if (lenr_[i] > 0) ip_[rank++] = i + 1;
    else ipinv_[nfree++] = i + 1;
  }
  std::memcpy(ip_ + rank, ipinv_, sizeof(int) * nfree);
  int npc = 0, ndep = 0;
  for (int pos = 0; pos < n_; ++pos) {
    const int j = iq_[pos] - 1;
    if (w_[j] > 0.0) iq_[npc++] = j + 1;
    else iqinv_[ndep++] = j + 1;
  }
  std::memcpy(iq_ + npc, iqinv_, sizeof(int) * ndep);

  // The scratch block goes back to the etas.
  std::memmove(a_ + eta_end_ + reserve_, a_ + eta_end_, sizeof(double) * nl_);
  std::memmove(indc_ + eta_end_ + reserve_, indc_ + eta_end_, sizeof(int) * nl_);
  std::memmove(indr_ + eta_end_ + reserve_, indr_ + eta_end_, sizeof(int) * nl_);
  eta_end_ += reserve_;

  if (eta_end_ - lrow_ >= nu_) {
    int dest = lrow_;
    for (int k = 0; k < rank; ++k) {
      const int i = ip_[k] - 1, len = lenr_[i], s = locr_[i] - 1;
      std::memcpy(a_ + dest, a_ + s, sizeof(double) * len);
      std::memcpy(indr_ + dest, indr_ + s, sizeof(int) * len);
      locr_[i] = dest - lrow_ + 1;
      dest += len;
    }
    std::memmove(a_, a_ + lrow_, sizeof(double) * nu_);
    std::memmove(indr_, indr_ + lrow_, sizeof(int) * nu_);
  } else {
    compress_rows();
  }
  lrow_ = nu_;
  for (int k = rank; k < m_; ++k) {
    locr_[ip_[k] - 1] = 1;
    lenr_[ip_[k] - 1] = 0;
  }

  lu::UFile u{m_, n_, lena_, reserve_, work_, a_, indc_, indr_, lenc_, lenr_, locc_, locr_,
              lrow_, 0, eta_end_, nu_, compressions_};
  u.rebuild_patterns();
  lcol_ = u.lcol;
  for (int k = 0; k < reserve_; ++k) {
    a_[work_ + k] = 0.0;
    indc_[work_ + k] = 0;
    indr_[work_ + k] = 0;
  }
  for (int k = 0; k < n_; ++k) indc_[work_ + iq_[k] - 1] = k + 1;

  // What the run needed at its fullest: live entries, the reserve and the
  // largest move; never more than it was given.
  lu::store_state(*this, {rank, reserve_, nl_, lrow_, lcol_, nu_, compressions_,
                          peak_ + 2LL * reserve_ + max_move_ + 1, dmin_});
}

}  // namespace

void lu1fac(const int *m, const int *n, const int *nelem, const int *lena, int *luparm,
            double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
            int *lenr, int *locc, int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv,
            double *w, int *inform) {
  slot(luparm, lu::kState) = 0;
  int ne = *nelem;
  const int type = luparm[lu::kPivotType - 1];
  bool markowitz = type >= 1 && type <= 3;
  *inform = 0;
  if (*m < 1 || *n < 1 || ne < 0 || *lena < 1) *inform = 3;
  for (int e = 0; e < ne && *inform == 0; ++e)
    if (indc[e] < 1 || indc[e] > *m || indr[e] < 1 || indr[e] > *n) *inform = 3;
  // Only a successful factorisation on the default path leaves an order to
  // reuse; anything else forgets it.
  const bool order_kept = slot(luparm, lu::kOrderKept) == lu::kOrderValid;
  const bool order_given = slot(luparm, lu::kOrderKept) == lu::kOrderGiven;
  slot(luparm, lu::kOrderKept) = 0;
  if (*inform == 0 && !markowitz) {
    *inform = lu::factor_left(*m, *n, ne, *lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr,
                              locc, locr, iploc, iqloc, ipinv, iqinv, w, order_kept, order_given,
                              &ne);
    markowitz = *inform == lu::kTooMuchGrowth;
  }
  if (markowitz) {
    Factorizer f(*m, *n, ne, *lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
                 iploc, iqloc, ipinv, iqinv, w);
    *inform = f.run();
  }
  slot(luparm, lu::kInform) = *inform;
}

}  // namespace zarn
