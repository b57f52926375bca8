// lu1fac's default path: a fill-reducing column order from the pattern, then
// a left-looking numerical phase with threshold partial pivoting.
//
// Ordering (order()). Column singletons first; then a maximum transversal
// of the rest pairs rows with columns (each column offered the row of its
// largest entry first, so a basis whose columns stand in any order, as the
// pivotal method's do, still pairs each with its dominant row); on the
// pattern of C + C', C the matched part, the leaves are peeled off first
// (no fill) and AMD orders the rest; each step prefers its matched row,
// which keeps the fill that AMD predicted. Unmatched columns follow, and
// dense columns (a covering column with an entry in every row) come last,
// outside the matching and the ordering: such a column costs one
// triangular solve and adds no fill elsewhere.
//
// Numerical phase (one column per step, Gilbert-Peierls): the reach of
// the column's pattern through the columns of L so far (depth first, with
// symmetric pruning of L's columns) gives the rows of x = L^-1 b_j in
// topological order; x is computed there, its entries in pivoted rows form
// column j of U and the rest are the pivot candidates. The preferred row
// wins while its entry is within parmlu(1) of the largest candidate, else
// the largest wins, so |L| <= parmlu(1). A column whose largest candidate
// is negligible (parmlu(4), or parmlu(5) times its largest entry in U) is
// dependent: its candidates are dropped and it gets no pivot. Values at or
// below parmlu(3) are never stored.
//
// Where the reach of a step is wide (the dense end of a factorisation),
// eight steps go together (panel()): one search for their joint reach, and
// each column of L met there applied to all eight at once.
//
// A factorisation of the same pattern as the last one on this path takes
// that one's pivots as its order (reuse_order()), skipping the ordering;
// so does one given an order (give_order()), whatever its pattern.
//
// Storage inside a/indc/indr: the input triplets become compressed columns
// at [0, nz), followed by a scratch block of max(m, n) + 1 slots; U grows
// by columns after that (a = value, indr = row), and L's columns are written
// as etas straight into their final place, down from the reserve. At the
// end U is turned into rows at [0, nu) (copied where it lies clear of them
// or can be moved up beside the etas, else permuted in place) with its
// column patterns in indc. The scratch block and the reserve hold the work
// vectors; the ordering's workspace is the free space before the numerical
// phase starts. Nothing is allocated.
//
// Threshold partial pivoting bounds L, not U. When U's largest entry grows
// past kGrowth times the input's, the factorisation is repeated without the
// row preference (plain partial pivoting), and if U still grows the
// caller's Markowitz path with its rook rules takes over.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

extern "C" {
#include <amd.h>
#include <btf.h>
}

#include "linalg/lu/lu.hpp"
#include "linalg/lu/lu_storage.hpp"

namespace zarn {
namespace lu {
namespace {

constexpr double kGrowth = 1e4;

// Steps taken together once the reach of a step has this many rows, and
// how many.
constexpr int kPanelReach = 128;
constexpr int kPanel = 8;

// Matrices of at most this order are factorised in their own column order
// when the storage has no room for the ordering's workspace.
constexpr int kSmall = 64;

// x(rows(q)) -= l(q) * xr: the kernel of the numerical phase. The column
// of L and x lie apart, which the compiler may not assume by itself.
inline void column_update(double *__restrict x, const double *__restrict l,
                          const int *__restrict rows, int len, double xr) {
  for (int q = 0; q < len; ++q) x[rows[q]] -= l[q] * xr;
}

// X(rows(q), :) -= l(q) * v for the panel's kPanel values side by side;
// built for AVX2 too, taken where the processor has it.
__attribute__((target_clones("avx2", "default"))) void panel_update(
    double *__restrict X, const double *__restrict l, const int *__restrict rows, int len,
    const int *__restrict local, const double *__restrict v) {
  double w[kPanel];
  for (int g = 0; g < kPanel; ++g) w[g] = v[g];
  for (int q = 0; q < len; ++q) {
    double *__restrict xr = X + local[rows[q]] * kPanel;
    const double lq = l[q];
    for (int g = 0; g < kPanel; ++g) xr[g] -= lq * w[g];
  }
}

// The undirected graph of the edges for_each_edge(f) lists by calling
// f(u, v) (u != v, repeats allowed) as adjacency lists without repeats:
// node v's neighbours at I[Pe[v] ..] for Len[v] entries. W and Head are
// scratch of n entries. Returns the slots of I used.
template <class Edges>
int symmetric_graph(int n, const Edges &for_each_edge, int *Len, int *Pe, int *W, int *Head,
                    int *I) {
  for (int v = 0; v < n; ++v) Len[v] = 0;
  for_each_edge([&](int u, int v) {
    ++Len[u];
    ++Len[v];
  });
  long long pos = 0;
  for (int v = 0; v < n; ++v) {
    Pe[v] = W[v] = static_cast<int>(pos);  // W: fill pointers
    pos += Len[v];
  }
  for_each_edge([&](int u, int v) {
    I[W[u]++] = v;
    I[W[v]++] = u;
  });
  for (int v = 0; v < n; ++v) Head[v] = -1;
  int pfree = 0;
  for (int v = 0; v < n; ++v) {
    const int st = Pe[v], e = st + Len[v];
    Pe[v] = pfree;
    for (int t = st; t < e; ++t) {
      const int u = I[t];
      if (Head[u] == v) continue;
      Head[u] = v;
      I[pfree++] = u;
    }
    Len[v] = pfree - Pe[v];
  }
  return pfree;
}

class LeftLooking : private FactorArgs {
 public:
  LeftLooking(int m, int n, int nelem, int lena, int *luparm, double *parmlu, double *a,
              int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr,
              int *iploc, int *iqloc, int *ipinv, int *iqinv, double *w)
      : FactorArgs(m, n, nelem, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
                   iploc, iqloc, ipinv, iqinv, w) {
    reserve_ = std::max(m, n);
    work_ = lena - reserve_;
    scratch_ = 0;  // set once the input is loaded
  }

  // inform 0, 1 or 7; kGrew when U grew too much under both rules (the
  // input is then back in a/indc/indr as nz triplets, see compressed()).
  static constexpr int kGrew = -100;
  bool order_kept = false, order_given = false;
  int run();
  int compressed() const { return nz_; }

 private:
  void load();
  bool order();
  void pattern_hash();
  bool reuse_order();
  int numeric(bool prefer);
  int reach(int j, int k) { return reach_from(j, k, m_); }
  int reach_from(int j, int stamp, int top);
  bool panel(int k0, int &inform);
  int finalise(int k, int top, int stamp, bool may_prune);
  void prune(int pivot_row, int top);
  void finish(int rank);
  void to_triplets();
  void need(long long slots) { minlen_ = std::max(minlen_, slots); }

  int ltop(int k) const { return k == 0 ? work_ : lbot_[k - 1]; }

  int reserve_ = 0, work_ = 0, scratch_ = 0;
  int nz_ = 0;
  double amax0_ = 0.0;
  long long minlen_ = 0;
  long long predicted_ = 0;  // fill of L + U the ordering expects, 0 unknown
  long long want_ = 0;       // the storage that prediction asks for
  long long peak_ = 0;       // the storage the numerical phase used
  int hash_low_ = 0, hash_high_ = 0;

  // Work arrays of the numerical phase (see run()).
  int *pinv_ = nullptr, *flag_ = nullptr, *stack_ = nullptr, *pstack_ = nullptr;
  int *lbot_ = nullptr, *lprune_ = nullptr, *xi_ = nullptr, *prefer_ = nullptr;
  int *prow_ = nullptr, *ustart_ = nullptr;
  double *x_ = nullptr;
  int eta_end_ = 0, uend_ = 0, nl_ = 0, nu_ = 0, rank_ = 0, panel_top_ = 0;
  double dmin_ = 0.0, umax_ = 0.0;
  bool prefer_rows_ = true;
};

int LeftLooking::run() {
  if (static_cast<long long>(work_) - reserve_ - 1 < nelem_) {
    need(static_cast<long long>(nelem_) + 2LL * reserve_ + 2);
    slot(luparm_, kMinLength) = static_cast<int>(std::min<long long>(INT_MAX, minlen_));
    return 7;
  }
  load();
  pattern_hash();
  const bool same = order_given || (order_kept && slot(luparm_, kPatternLow) == hash_low_ &&
                                    slot(luparm_, kPatternHigh) == hash_high_);
  if ((!same || !reuse_order()) && !order()) {
    slot(luparm_, kMinLength) = static_cast<int>(std::min<long long>(INT_MAX, minlen_));
    return 7;
  }
  int inform = numeric(true);
  if (inform == kGrew) inform = numeric(false);
  if (inform == kGrew) to_triplets();
  if (inform == 7)
    slot(luparm_, kMinLength) =
        static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(minlen_, lena_ + 1)));
  return inform;
}

// Compressed columns of B in place: triplets sorted by column by cycling
// each one into its column's range (O(nelem)), duplicates summed, values
// at or below the drop tolerance left out. Rows are 0-based in indc; column
// j is at locc(j) (0-based) with lenc(j) entries.
void LeftLooking::load() {
  group_triplets(n_, nelem_, a_, indr_, indc_, locc_, lenc_, iqinv_);
  int *mark = ipinv_, *at = lenr_;  // the last column of row i and its slot there
  for (int i = 0; i < m_; ++i) mark[i] = -1;
  int dest = 0;
  for (int j = 0; j < n_; ++j) {
    const int s = locc_[j], e = s + lenc_[j], start = dest;
    for (int t = s; t < e; ++t) {
      const int i = indc_[t] - 1;
      if (mark[i] == j) {
        a_[at[i]] += a_[t];
        continue;
      }
      mark[i] = j;
      at[i] = dest;
      a_[dest] = a_[t];
      indc_[dest] = i;
      ++dest;
    }
    int keep = start;
    for (int t = start; t < dest; ++t) {
      if (std::fabs(a_[t]) <= tol_.drop) continue;
      amax0_ = std::max(amax0_, std::fabs(a_[t]));
      a_[keep] = a_[t];
      indc_[keep] = indc_[t];
      ++keep;
    }
    dest = keep;
    locc_[j] = start;
    lenc_[j] = keep - start;
  }
  nz_ = dest;
  scratch_ = nz_;  // the numerical phase's scratch block follows the input
}

// The order of the steps, in four groups:
// 1. column singletons: a column with one entry in the rows not yet taken
//    pivots there without fill, and taking its row may leave other columns
//    with one entry (found by counts in O(nz));
// 2. the matched part of the rest S = B(R, C), dense columns left out: a
//    maximum transversal (each column's largest entry offered first) pairs
//    rows with columns, and AMD orders the pairs on the pattern of C + C',
//    C = S(matched rows, matched columns), each step preferring its matched
//    row;
// 3. columns of S left unmatched (structurally dependent ones);
// 4. dense columns (more than 10 sqrt(|C|) entries in R, such as a
//    covering column), which then cost one triangular solve each and add no
//    fill to the rest.
// Workspace: the free slots [nz, scratch) of indc and indr and the argument
// arrays not in use before the numerical phase; iq receives the column of
// each step and the reserve's indc its preferred row (-1 none).
// A hash of m, n and the pattern of the compressed columns.
void LeftLooking::pattern_hash() {
  unsigned long long h = 1469598103934665603ULL;
  auto mix = [&h](unsigned long long v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  mix(static_cast<unsigned>(m_));
  mix(static_cast<unsigned>(n_));
  for (int j = 0; j < n_; ++j) {
    mix(static_cast<unsigned>(lenc_[j]) + (1ULL << 32));
    for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) mix(static_cast<unsigned>(indc_[t]));
  }
  hash_low_ = static_cast<int>(h & 0x7fffffffULL);
  hash_high_ = static_cast<int>((h >> 32) & 0x7fffffffULL);
}

// The same pattern as last time: the pivots then found (iq, and ip for the
// pivoted positions) are the order and the preferred rows. Any order is a
// valid one; this one keeps the fill of the last factorisation while the
// values allow the same pivots.
// False (nothing changed) when ip and iq no longer hold permutations, as
// after the caller reallocated them.
bool LeftLooking::reuse_order() {
  const int rank = std::min(std::max(slot(luparm_, kRank), 0), std::min(m_, n_));
  int *seen_col = iqinv_, *seen_row = ipinv_;
  for (int j = 0; j < n_; ++j) seen_col[j] = 0;
  for (int i = 0; i < m_; ++i) seen_row[i] = 0;
  for (int k = 0; k < n_; ++k) {
    const int j = iq_[k] - 1;
    if (j < 0 || j >= n_ || seen_col[j]) return false;
    seen_col[j] = 1;
  }
  for (int k = 0; k < rank; ++k) {
    const int i = ip_[k] - 1;
    if (i < 0 || i >= m_ || seen_row[i]) return false;
    seen_row[i] = 1;
  }
  int *prefer = indc_ + work_;
  for (int k = 0; k < n_; ++k) {
    iq_[k] -= 1;
    prefer[k] = k < rank ? ip_[k] - 1 : -1;
  }
  return true;
}

bool LeftLooking::order() {
  const long long room = static_cast<long long>(work_) - nz_;
  const long long side_c = std::max<long long>(static_cast<long long>(nz_) + 2LL * n_ + m_ + 1,
                                               2LL * nz_ + (2LL * nz_) / 5 + n_ + 1);
  const long long side_r = static_cast<long long>(nz_) + 9LL * n_ + 3LL * m_ + 1;
  int *prefer = indc_ + work_;
  if (room < side_c || room < side_r) {
    if (reserve_ <= kSmall) {
      // Too small to matter: the columns as they come, the diagonal preferred.
      for (int k = 0; k < n_; ++k) {
        iq_[k] = k;
        prefer[k] = k < m_ ? k : -1;
      }
      return true;
    }
    need(static_cast<long long>(nz_) + std::max(side_c, side_r) + 2LL * reserve_ + 2);
    return false;
  }
  // 1. Rows of the pattern (rowptr, colidx), a queue and column counts.
  int *rowptr = indc_ + nz_, *colidx = rowptr + m_ + 1, *queue = colidx + nz_,
      *count = queue + n_;
  int *rowmap = ipinv_, *colmap = iqinv_;  // -2 taken, else the index in S
  int qn = 0;
  for (int j = 0; j < n_; ++j) {
    colmap[j] = 0;
    count[j] = lenc_[j];
    if (count[j] == 1) queue[qn++] = j;
  }
  if (qn > 0) {  // the rows are needed only to find the singletons that follow
    for (int i = 0; i <= m_; ++i) rowptr[i] = 0;
    for (int t = 0; t < nz_; ++t) ++rowptr[indc_[t] + 1];
    for (int i = 0; i < m_; ++i) rowptr[i + 1] += rowptr[i];
    for (int i = 0; i < m_; ++i) rowmap[i] = rowptr[i];  // fill pointers
    for (int j = 0; j < n_; ++j)
      for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) colidx[rowmap[indc_[t]]++] = j;
  }
  for (int i = 0; i < m_; ++i) rowmap[i] = 0;
  int steps = 0;
  for (int q = 0; q < qn; ++q) {
    const int j = queue[q];
    if (colmap[j] == -2 || count[j] != 1) continue;
    int r = -1;
    for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t)
      if (rowmap[indc_[t]] != -2) r = indc_[t];
    colmap[j] = rowmap[r] = -2;
    iq_[steps] = j;
    prefer[steps] = r;
    ++steps;
    for (int t = rowptr[r]; t < rowptr[r + 1]; ++t) {
      const int c = colidx[t];
      if (colmap[c] != -2 && --count[c] == 1) queue[qn++] = c;
    }
  }
  // Dense columns of the rest go last; count holds their entries in R.
  int rest = 0;
  for (int j = 0; j < n_; ++j) rest += colmap[j] != -2;
  const double dense = std::max(16.0, 10.0 * std::sqrt(static_cast<double>(rest)));
  int ndense = 0;
  for (int j = 0; j < n_; ++j) {
    w_[j] = 0.0;  // marks the dense columns until the numerical phase
    if (colmap[j] != -2 && count[j] > dense) {
      colmap[j] = -3;
      w_[j] = -3.0;
      ++ndense;
    }
  }

  // 2. S = B(R, C) by compressed columns on the indr side, each column's
  // largest entry first.
  int *R = indr_ + nz_;
  int *Ap = R, *Ai = Ap + n_ + 1, *col_orig = Ai + nz_, *row_orig = col_orig + n_;
  int *match = row_orig + m_, *mwork = match + m_;  // mwork: 5n, then reused
  int ms = 0, ns = 0, sub = 0;
  for (int i = 0; i < m_; ++i)
    if (rowmap[i] != -2) {
      rowmap[i] = ms;
      row_orig[ms++] = i;
    }
  for (int j = 0; j < n_; ++j) {
    if (colmap[j] < 0) continue;
    colmap[j] = ns;
    col_orig[ns] = j;
    Ap[ns++] = sub;
    const int first = sub;
    double largest = -1.0;
    for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) {
      const int i = indc_[t];
      if (rowmap[i] == -2) continue;
      Ai[sub] = rowmap[i];
      if (std::fabs(a_[t]) > largest) {
        largest = std::fabs(a_[t]);
        std::swap(Ai[first], Ai[sub]);
      }
      ++sub;
    }
  }
  Ap[ns] = sub;
  int nm = 0;
  if (ns > 0 && ms > 0) {
    double done = 0.0;
    btf_maxtrans(ms, ns, Ap, Ai, 0.0, &done, match, mwork);
    // Pairs (row, column) numbered as AMD's nodes.
    int *node_of_row = mwork, *node_of_col = mwork + m_, *col_of_node = node_of_col + n_,
        *Degree = col_of_node + n_, *W = Degree + n_;
    for (int c = 0; c < ns; ++c) node_of_col[c] = -1;
    for (int r = 0; r < ms; ++r) {
      node_of_row[r] = -1;
      if (match[r] < 0) continue;
      node_of_row[r] = nm;
      node_of_col[match[r]] = nm;
      col_of_node[nm] = match[r];
      row_orig[nm] = row_orig[r];  // nm <= r: entries still needed lie ahead
      ++nm;
    }
    if (nm > 0) {
      int *Len = lenr_, *Pe = locr_, *Nv = ip_, *Next = iploc_, *Last = iqloc_, *Head = ipinv_,
          *Elen = iqinv_;  // rowmap and colmap are done with
      int *I = indc_ + nz_;
      const long long iwlen = 2LL * sub + (2LL * sub) / 5 + nm + 1;
      // Each entry of C off the diagonal, as an edge (u, v) of its graph.
      auto for_each_edge = [&](auto &&f) {
        for (int c = 0; c < ns; ++c) {
          const int v = node_of_col[c];
          if (v < 0) continue;
          for (int t = Ap[c]; t < Ap[c + 1]; ++t) {
            const int u = node_of_row[Ai[t]];
            if (u >= 0 && u != v) f(u, v);
          }
        }
      };
      symmetric_graph(nm, for_each_edge, Len, Pe, W, Head, I);
      // Leaves first: a node with at most one neighbour left is eliminated
      // without fill, so the nodes that repeated peeling of such nodes
      // removes (all of a forest, such as the chains a pivotal basis
      // leaves) go first in peeling order, and AMD orders only the rest.
      int *order = W + n_, *peeled = Nv, *deg = Degree;
      int np = 0;
      long long peeled_lnz = 0;
      for (int v = 0; v < nm; ++v) {
        deg[v] = Len[v];
        peeled[v] = deg[v] <= 1;
        if (peeled[v]) order[np++] = v;
      }
      for (int q = 0; q < np; ++q) {
        const int v = order[q];
        peeled_lnz += deg[v] > 0;
        for (int t = Pe[v], e = t + Len[v]; t < e; ++t) {
          const int u = I[t];
          if (!peeled[u] && --deg[u] <= 1) {
            peeled[u] = 1;
            order[np++] = u;
          }
        }
      }
      for (int k = 0; k < np; ++k) {
        const int v = order[k];
        iq_[steps + k] = col_orig[col_of_node[v]];
        prefer[steps + k] = row_orig[v];
      }
      long long lnz = peeled_lnz;
      const int nc = nm - np;
      if (nc > 0) {
        // The rest renumbered 0..nc-1 in place (new numbers never exceed
        // old ones), its edges to peeled nodes left out.
        int *core = order + np;  // core(c): the node numbered c
        int *renum = Elen;
        for (int v = 0, c = 0; v < nm; ++v) {
          renum[v] = peeled[v] ? -1 : c;
          if (!peeled[v]) core[c++] = v;
        }
        int cfree = 0;
        for (int c = 0; c < nc; ++c) {
          const int v = core[c], st = Pe[v], e = st + Len[v];
          Pe[c] = cfree;
          for (int t = st; t < e; ++t)
            if (renum[I[t]] >= 0) I[cfree++] = renum[I[t]];
          Len[c] = cfree - Pe[c];
        }
        double control[AMD_CONTROL], info[AMD_INFO];
        amd_defaults(control);
        amd_2(nc, Pe, I, Len, static_cast<int>(iwlen), cfree, Nv, Next, Last, Head, Elen, Degree,
              W, control, info);
        for (int k = 0; k < nc; ++k) {
          const int v = core[Last[k]];
          iq_[steps + np + k] = col_orig[col_of_node[v]];
          prefer[steps + np + k] = row_orig[v];
        }
        lnz = info[AMD_LNZ] >= 0 ? lnz + static_cast<long long>(info[AMD_LNZ]) : -1;
      }
      // L and U of C + C' under that order, as a Cholesky factor would have
      // them, and the entries outside C.
      if (lnz >= 0) predicted_ = 2LL * lnz + nm + (nz_ - sub);
    }
    steps += nm;
    // 3. Columns of S without a match.
    for (int c = 0; c < ns; ++c)
      if (node_of_col[c] < 0) {
        iq_[steps] = col_orig[c];
        prefer[steps++] = -1;
      }
  } else {
    for (int c = 0; c < ns; ++c) {
      iq_[steps] = col_orig[c];
      prefer[steps++] = -1;
    }
  }
  // 4. Dense columns.
  for (int j = 0; j < n_ && ndense > 0; ++j)
    if (w_[j] == -3.0) {
      iq_[steps] = j;
      prefer[steps++] = -1;
    }
  return true;
}

// The rows reached from column j's pattern, added below xi[top, m) in
// topological order; returns the new top. Pivoted rows lead into their
// step's column of L. flag(i) = stamp marks the rows met.
int LeftLooking::reach_from(int j, int stamp, int top) {
  // The members in locals: the stores below cannot change them, which the
  // compiler does not see by itself.
  int *__restrict flag = flag_, *__restrict stack = stack_, *__restrict pstack = pstack_,
                  *__restrict xi = xi_;
  const int *__restrict pinv = pinv_, *__restrict lbot = lbot_, *__restrict lprune = lprune_,
                        *__restrict indc = indc_;
  const int work = work_;
  for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) {
    const int start = indc[t];
    if (flag[start] == stamp) continue;
    flag[start] = stamp;
    const int s0 = pinv[start];
    // A free row, or a step whose column of L is empty, ends its own search.
    if (s0 < 0 || (s0 == 0 ? work : lbot[s0 - 1]) == lbot[s0]) {
      xi[--top] = start;
      continue;
    }
    int head = 0;
    stack[0] = start;
    pstack[0] = (s0 == 0 ? work : lbot[s0 - 1]) - 1;
    while (head >= 0) {
      const int i = stack[head];
      const int s = pinv[i];
      bool done = true;
      if (s >= 0) {
        const int lo = lprune[s] >= 0 ? lprune[s] : lbot[s];
        for (int p = pstack[head]; p >= lo; --p) {
          const int r = indc[p];
          if (flag[r] == stamp) continue;
          pstack[head] = p - 1;
          flag[r] = stamp;
          const int sr = pinv[r];
          if (sr < 0 || (sr == 0 ? work : lbot[sr - 1]) == lbot[sr]) {
            xi[--top] = r;  // nothing to search below it
            continue;
          }
          stack[++head] = r;
          pstack[head] = (sr == 0 ? work : lbot[sr - 1]) - 1;
          done = false;
          break;
        }
      }
      if (done) {
        --head;
        xi[--top] = i;
      }
    }
  }
  return top;
}

// Symmetric pruning: a column s of L that holds the pivot row of step k,
// where U(s, k) != 0, is reached through step k for every row still free;
// only its pivoted rows need to be searched from now on. lprune(s) is -1
// while column s is searched whole.
void LeftLooking::prune(int pivot_row, int top) {
  for (int p = top; p < m_; ++p) {
    const int i = xi_[p];
    const int s = pinv_[i];
    if (s < 0 || i == pivot_row || lprune_[s] >= 0) continue;
    const int lo = lbot_[s], hi = ltop(s);
    bool holds = false;
    for (int q = lo; q < hi; ++q)
      if (indc_[q] == pivot_row) {
        holds = true;
        break;
      }
    if (!holds) continue;
    // Free rows to [lo, cut), pivoted rows to [cut, hi).
    int head = lo, tail = hi;
    while (head < tail) {
      if (pinv_[indc_[head]] < 0) {
        ++head;
      } else {
        --tail;
        std::swap(indc_[head], indc_[tail]);
        std::swap(a_[head], a_[tail]);
      }
    }
    lprune_[s] = head;
  }
}

int LeftLooking::numeric(bool prefer_rows) {
  // Work arrays: the scalar ones in the argument arrays, the rest in the
  // reserve and the scratch block below it.
  pinv_ = ipinv_;
  flag_ = locr_;
  stack_ = iqloc_;
  pstack_ = lenr_;
  lbot_ = iqinv_;
  lprune_ = iploc_;
  x_ = a_ + work_;
  xi_ = indr_ + work_;
  prefer_ = indc_ + work_;
  prow_ = indc_ + scratch_;
  ustart_ = indr_ + scratch_;
  for (int i = 0; i < m_; ++i) {
    pinv_[i] = -1;
    flag_[i] = -1;
    x_[i] = 0.0;
  }
  eta_end_ = work_;
  uend_ = scratch_ + reserve_ + 1;
  nl_ = nu_ = 0;
  dmin_ = 0.0;
  umax_ = 0.0;
  rank_ = 0;
  prefer_rows_ = prefer_rows;
  if (predicted_ > 0) {
    // What the ordering expects, with some room for off-diagonal pivots.
    const long long expect = predicted_ + predicted_ / 8;
    want_ = nz_ + expect + 2LL * reserve_ + 2;
    if (want_ > lena_) {
      need(want_ + want_ / 4);
      return 7;
    }
  }
  int last_reach = 0;
  for (int k = 0; k < n_;) {
    if (last_reach >= kPanelReach && k + kPanel <= n_) {
      int inform = 0;
      if (panel(k, inform)) {
        if (inform != 0) return inform;
        last_reach = m_ - panel_top_;
        k += kPanel;
        continue;
      }
    }
    const int j = iq_[k];
    if (nl_ == 0) {
      // While L is empty (column singletons come first) x is the column.
      int top = m_;
      for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) {
        const int i = indc_[t];
        x_[i] = a_[t];
        flag_[i] = k;
        xi_[--top] = i;
      }
      const int inform = finalise(k, top, k, false);
      if (inform != 0) return inform;
      last_reach = m_ - top;
      ++k;
      continue;
    }
    const int top = reach(j, k);
    {
      double *__restrict x = x_;
      const double *__restrict a = a_;
      const int *__restrict indc = indc_, *__restrict xi = xi_, *__restrict pinv = pinv_,
                            *__restrict lbot = lbot_;
      for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) x[indc[t]] = a[t];
      for (int p = top, end = m_; p < end; ++p) {
        const int i = xi[p];
        const int s = pinv[i];
        if (s < 0) continue;
        const double xr = x[i];
        if (xr == 0.0) continue;
        const int lo = lbot[s], hi = s == 0 ? work_ : lbot[s - 1];
        column_update(x, a + lo, indc + lo, hi - lo, xr);
      }
    }
    const int inform = finalise(k, top, k, true);
    if (inform != 0) return inform;
    last_reach = m_ - top;
    ++k;
  }
  ustart_[n_] = uend_;
  finish(rank_);
  return rank_ < n_ ? 1 : 0;
}

// Steps k0 .. k0 + kPanel - 1 together: one search for the reach of all
// their columns, and each column of L met there applied to all of them at
// once (x kept by row, the panel's values side by side), so the column is
// read once per panel instead of once per step. Then each step in turn takes
// the updates of the panel's earlier steps and is finalised. Worth it where
// consecutive columns share their reach, as in the dense end of a
// factorisation. False (nothing done) when the storage has no room for the
// panel's values; else inform as finalise() gives it.
bool LeftLooking::panel(int k0, int &inform) {
  constexpr int G = kPanel;
  // The union reach, as one search from all the columns' patterns.
  int top = m_;
  for (int g = 0; g < G; ++g) top = reach_from(iq_[k0 + g], k0, top);
  const int R = m_ - top;
  const long long block = static_cast<long long>(G) * R;
  if (uend_ + 3 * block + 1 > eta_end_) {
    for (int p = top; p < m_; ++p) flag_[xi_[p]] = -1;  // the single steps search again
    return false;
  }
  panel_top_ = top;
  // X(local row, g) at X[local * G + g], below the room the panel's L needs.
  double *X = a_ + (eta_end_ - 2 * block);
  int *local = ip_;  // ip is free until finish()
  for (int p = top; p < m_; ++p) local[xi_[p]] = p - top;
  std::fill(X, X + block, 0.0);
  for (int g = 0; g < G; ++g) {
    const int j = iq_[k0 + g];
    for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) X[local[indc_[t]] * G + g] = a_[t];
  }
  for (int p = top; p < m_; ++p) {
    const int i = xi_[p];
    const int s = pinv_[i];
    if (s < 0) continue;
    const double *xs = X + (p - top) * G;
    bool any = false;
    for (int g = 0; g < G; ++g) any |= xs[g] != 0.0;
    if (!any) continue;
    double v[G];
    for (int g = 0; g < G; ++g) v[g] = xs[g];
    const int lo = lbot_[s];
    panel_update(X, a_ + lo, indc_ + lo, ltop(s) - lo, local, v);
  }
  for (int g = 0; g < G; ++g) {
    const int k = k0 + g;
    for (int h = 0; h < g; ++h) {
      const int s = k0 + h, pr = prow_[s];
      if (pr < 0) continue;
      const double xr = X[local[pr] * G + g];
      if (xr == 0.0) continue;
      for (int q = lbot_[s], hi = ltop(s); q < hi; ++q)
        X[local[indc_[q]] * G + g] -= a_[q] * xr;
    }
    for (int p = top; p < m_; ++p) x_[xi_[p]] = X[(p - top) * G + g];
    // A union reach is wider than the step's own pattern: no pruning here.
    inform = finalise(k, top, k0, false);
    if (inform != 0) return true;
  }
  return true;
}

// The step's column is in x on the rows xi[top, m) (flag = stamp): the
// pivot is chosen, U's column and L's are stored and x is cleared. Returns
// 0, 7 (no room), or kGrew.
int LeftLooking::finalise(int k, int top, int stamp, bool may_prune) {
  const int j = iq_[k];
  const double ltol = tol_.ltol, drop = tol_.drop;
  const int reach_len = m_ - top;
  // Room for this step: U's column and L's beside the input, at most the
  // reach each; counted exactly only when that bound does not fit.
  {
    const long long bound = static_cast<long long>(nz_) + nu_ + nl_ + 2LL * reach_len + 1 +
                            2LL * reserve_ + 2;
    if (bound > lena_) {
      int npiv = 0;
      for (int p = top; p < m_; ++p) npiv += pinv_[xi_[p]] >= 0;
      const long long u_after = static_cast<long long>(nu_) + npiv + 1;
      const long long l_after = static_cast<long long>(nl_) + (reach_len - npiv);
      const long long peak = nz_ + u_after + l_after + 2LL * reserve_ + 2;
      peak_ = std::max(peak_, peak);
      if (peak > lena_) {
        // Fill tends to grow towards the end: ask for the pace so far over
        // the remaining steps, at least half as much again.
        const double pace = static_cast<double>(n_) / (k + 1);
        const double guess = static_cast<double>(nz_) + 2.0 * (u_after + l_after) * pace;
        need(static_cast<long long>(std::min(2e9, std::max(guess, 1.5 * lena_))) +
             2LL * reserve_ + 2);
        for (int p = top; p < m_; ++p) x_[xi_[p]] = 0.0;
        return 7;
      }
    }
  }
  // One pass: the pivoted rows go to U's column (cleared from x), the
  // others are listed as candidates with the largest found.
  int *cand = pstack_;  // free once the reach is known
  int ncand = 0, imax = -1;
  double amax = 0.0, ucol = 0.0;
  ustart_[k] = uend_;
  for (int p = top; p < m_; ++p) {
    const int i = xi_[p];
    const double v = x_[i];
    const double mag = std::fabs(v);
    if (pinv_[i] < 0) {
      cand[ncand++] = i;
      if (mag > amax) {
        amax = mag;
        imax = i;
      }
      continue;
    }
    x_[i] = 0.0;
    ucol = std::max(ucol, mag);
    if (mag <= drop) continue;
    a_[uend_] = v;
    indr_[uend_] = i;
    ++uend_;
  }
  const double umax = std::max(ucol, amax);
  int piv = -1;
  if (imax >= 0 && amax > drop && !negligible(tol_, amax, umax)) {
    piv = imax;
    const int pr = prefer_rows_ ? prefer_[k] : -1;
    if (pr >= 0 && pr != imax && pinv_[pr] < 0 && flag_[pr] == stamp) {
      const double v = std::fabs(x_[pr]);
      if (v * ltol >= amax && !negligible(tol_, v, umax)) piv = pr;
    }
  }
  umax_ = std::max(umax_, ucol);
  if (piv < 0) {
    // Dependent: what is left below the pivoted rows is dropped.
    for (int c = 0; c < ncand; ++c) x_[cand[c]] = 0.0;
    w_[j] = -1.0;
    prow_[k] = -1;
    lbot_[k] = eta_end_;
    lprune_[k] = -1;
    nu_ = uend_ - (scratch_ + reserve_ + 1);
    peak_ = std::max<long long>(peak_, nz_ + nu_ + nl_ + 2LL * reserve_ + 2);
    return 0;
  }
  const double d = x_[piv];
  a_[uend_] = d;
  indr_[uend_] = piv;
  ++uend_;
  nu_ = uend_ - (scratch_ + reserve_ + 1);
  umax_ = std::max(umax_, std::fabs(d));
  x_[piv] = 0.0;
  const double rd = 1.0 / d;
  bool dropped = false;
  for (int c = 0; c < ncand; ++c) {
    const int i = cand[c];
    if (i == piv) continue;
    const double l = x_[i] * rd;
    x_[i] = 0.0;
    if (std::fabs(l) <= drop) {
      dropped = true;
      continue;
    }
    --eta_end_;
    a_[eta_end_] = l;
    indc_[eta_end_] = i;  // 0-based until finish()
    indr_[eta_end_] = piv + 1;
  }
  nl_ = work_ - eta_end_;
  peak_ = std::max<long long>(peak_, nz_ + nu_ + nl_ + 2LL * reserve_ + 2);
  lbot_[k] = eta_end_;
  lprune_[k] = -1;
  pinv_[piv] = k;
  prow_[k] = piv;
  w_[j] = 1.0;
  dmin_ = rank_ == 0 ? std::fabs(d) : std::min(dmin_, std::fabs(d));
  ++rank_;
  // A column of L with a row dropped no longer holds the pattern that
  // pruning relies on.
  if (may_prune && !dropped) prune(piv, top);
  return umax_ > kGrowth * amax0_ ? kGrew : 0;
}

// Pivots first in ip and iq, the etas moved up to the reserve, U moved up
// beside them and turned into rows at [0, nu) with its column patterns.
// The scratch block goes back to the etas, so what it holds is read first.
void LeftLooking::finish(int rank) {
  int *col_of_step = iqinv_;  // lbot is no longer needed
  for (int k = 0; k < n_; ++k) {
    col_of_step[k] = iq_[k];
    lenc_[iq_[k]] = ustart_[k + 1] - ustart_[k];
  }
  int q = 0;
  for (int k = 0; k < n_; ++k)
    if (prow_[k] >= 0) {
      ip_[q] = prow_[k] + 1;
      iq_[q++] = col_of_step[k] + 1;
    }
  for (int k = 0; k < n_; ++k)
    if (prow_[k] < 0) iq_[q++] = col_of_step[k] + 1;
  for (int i = 0, f = rank; i < m_; ++i)
    if (pinv_[i] < 0) ip_[f++] = i + 1;

  for (int e = eta_end_; e < work_; ++e) ++indc_[e];
  const int eta_end = eta_end_;
  const int ubase = scratch_ + reserve_ + 1;  // U by columns starts here
  for (int i = 0; i < m_; ++i) lenr_[i] = 0;
  for (int t = ubase; t < ubase + nu_; ++t) ++lenr_[indr_[t]];
  int *fill = ipinv_;
  for (int p = 0, start = 0; p < rank; ++p) {
    const int i = ip_[p] - 1;
    locr_[i] = start + 1;
    fill[i] = start + 1;
    start += lenr_[i];
  }
  for (int p = rank; p < m_; ++p) {
    locr_[ip_[p] - 1] = 1;
    lenr_[ip_[p] - 1] = 0;
  }
  // U by columns in step order (a = value, indr = row) into rows at
  // [0, nu). Where U lies clear of [0, nu), or can be moved up beside the
  // etas, it is copied into place (independent writes, which the memory
  // overlaps); else it moves down to [0, nu) and each entry is swapped into
  // its place.
  const int src = ubase >= nu_ ? ubase : eta_end - nu_;
  const bool copy = src >= nu_;
  if (copy) {
    // The column patterns are the rows of U by columns, in step order.
    if (src != ubase) {
      std::memmove(a_ + src, a_ + ubase, sizeof(double) * nu_);
      std::memmove(indr_ + src, indr_ + ubase, sizeof(int) * nu_);
    }
    for (int k = 0, t = src; k < n_; ++k) {
      const int j = col_of_step[k];
      const int e = t + lenc_[j], pivot = w_[j] > 0.0 ? e - 1 : -1;
      locc_[j] = t - src + 1;
      for (; t < e; ++t) {
        const int i = indr_[t];
        indc_[t - src] = i + 1;
        const int at = t == pivot ? locr_[i] - 1 : fill[i]++;
        a_[at] = a_[t];
        indr_[at] = j + 1;
      }
    }
  } else {
    std::memmove(a_, a_ + ubase, sizeof(double) * nu_);
    std::memmove(indr_, indr_ + ubase, sizeof(int) * nu_);
    int *dest = indc_;
    for (int k = 0, t = 0; k < n_; ++k) {
      const int j = col_of_step[k];
      const int e = t + lenc_[j], pivot = w_[j] > 0.0 ? e - 1 : -1;
      for (; t < e; ++t) {
        const int i = indr_[t];
        dest[t] = t == pivot ? locr_[i] - 1 : fill[i]++;
        indr_[t] = j + 1;
      }
    }
    for (int t = 0; t < nu_; ++t)
      while (dest[t] != t) {
        const int d = dest[t];
        std::swap(a_[t], a_[d]);
        std::swap(indr_[t], indr_[d]);
        std::swap(dest[t], dest[d]);
      }
  }
  if (!copy) {
    UFile u{m_, n_, lena_, reserve_, work_, a_, indc_, indr_, lenc_, lenr_, locc_, locr_,
            nu_, 0, eta_end, nu_, 0};
    u.rebuild_patterns();
  }
  for (int k = 0; k < reserve_; ++k) {
    a_[work_ + k] = 0.0;
    indc_[work_ + k] = 0;
    indr_[work_ + k] = 0;
  }
  for (int p = 0; p < n_; ++p) indc_[work_ + iq_[p] - 1] = p + 1;

  store_state(*this, {rank, reserve_, nl_, nu_, nu_, nu_, 0, std::max(want_, peak_), dmin_});
  slot(luparm_, kPatternLow) = hash_low_;
  slot(luparm_, kPatternHigh) = hash_high_;
  slot(luparm_, kOrderKept) = kOrderValid;
  slot(parmlu_, kDiagMin) = rank > 0 ? dmin_ : 0.0;
  slot(parmlu_, kResidual) = 0.0;
}

// The compressed input back as 1-based triplets at [0, nz).
void LeftLooking::to_triplets() {
  for (int j = 0; j < n_; ++j)
    for (int t = locc_[j], e = t + lenc_[j]; t < e; ++t) {
      indc_[t] = indc_[t] + 1;
      indr_[t] = j + 1;
    }
}

}  // namespace

int factor_left(int m, int n, int nelem, int lena, int *luparm, double *parmlu, double *a,
                int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc,
                int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv, double *w,
                bool order_kept, bool order_given, int *kept) {
  LeftLooking f(m, n, nelem, lena, luparm, parmlu, a, indc, indr, ip, iq, lenc, lenr, locc, locr,
                iploc, iqloc, ipinv, iqinv, w);
  f.order_kept = order_kept;
  f.order_given = order_given;
  const int inform = f.run();
  *kept = f.compressed();
  return inform == LeftLooking::kGrew ? kTooMuchGrowth : inform;
}

long long symmetric_order_work(int n, long long nnz) {
  return 9LL * n + 2 * nnz + (2 * nnz) / 5 + n + 1;
}

bool symmetric_order(int n, const int *start, const int *len, const int *row, int *order,
                     int *work, long long wlen) {
  long long nnz = 0;
  for (int j = 0; j < n; ++j) nnz += len[j];
  const long long iwlen = 2 * nnz + (2 * nnz) / 5 + n + 1;
  if (n < 1 || wlen < symmetric_order_work(n, nnz) || iwlen > INT_MAX) return false;
  int *Len = work, *Pe = Len + n, *Nv = Pe + n, *Next = Nv + n, *Last = Next + n,
      *Head = Last + n, *Elen = Head + n, *Degree = Elen + n, *W = Degree + n, *I = W + n;
  auto for_each_edge = [&](auto &&f) {
    for (int j = 0; j < n; ++j)
      for (int t = start[j] - 1, e = t + len[j]; t < e; ++t) {
        const int i = row[t] - 1;
        if (i != j) f(i, j);
      }
  };
  const int pfree = symmetric_graph(n, for_each_edge, Len, Pe, W, Head, I);
  double control[AMD_CONTROL], info[AMD_INFO];
  amd_defaults(control);
  amd_2(n, Pe, I, Len, static_cast<int>(iwlen), pfree, Nv, Next, Last, Head, Elen, Degree, W,
        control, info);
  for (int k = 0; k < n; ++k) order[k] = Last[k];
  return true;
}

void give_order(int n, const int *order, int *ip, int *iq, int *luparm) {
  for (int k = 0; k < n; ++k) ip[k] = iq[k] = order[k];
  slot(luparm, kRank) = n;
  slot(luparm, kOrderKept) = kOrderGiven;
}

}  // namespace lu
}  // namespace zarn
