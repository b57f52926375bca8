// Layout of the LU factors inside a/indc/indr, shared by lu1fac, lu6sol and
// lu8rpc. Slots are 0-based here; every value stored in the arrays (row and
// column numbers, locr/locc) is 1-based.
//
//   [0, lrow)          U rows: row i at locr(i), lenr(i) entries, a = value,
//                      indr = column; its pivot is the first entry. Slots
//                      that belong to no row have indr = 0.
//   [0, lcol) of indc  U column patterns: column j at locc(j), lenc(j) row
//                      numbers. A superset: an entry may be stale or
//                      repeated after updates, never missing. Free slots 0.
//   [etaEnd, work)     etas, created from work-1 downwards: a = multiplier,
//                      indc = target row t, indr = source row s, meaning
//                      v(t) -= a * v(s). L^-1 is their product.
//   [work, lena)       reserve of R = max(m, n) slots: a = dense vector by
//                      pivot position (zero between calls), indc = position
//                      of each column in iq, indr = row marks (zero between
//                      calls). lu1fac uses it as scratch while factorising.
//
// Pivot k (1..rank) is row ip(k) with column iq(k); the rows ip(rank+1..m)
// are free (lenr = 0) and the columns iq(rank+1..n) dependent.
#pragma once

namespace zarn {
namespace lu {

// luparm entries (1-based numbers).
enum LuparmSlot : int {
  kMaxcol = 3,
  kPivotType = 6,
  kInform = 10,
  kNumSingular = 11,
  kMinLength = 13,
  kUpdates = 15,
  kRank = 16,
  kRows = 17,
  kCols = 18,
  kLength = 19,
  kReserve = 20,
  kEtas = 21,
  kRowEnd = 22,
  kLenL = 23,
  kLenU = 24,
  kPatternEnd = 25,
  kCompressions = 26,
  kState = 27,
  kPatternLow = 28,   // hash of the pattern the order in ip/iq was made for
  kPatternHigh = 29,
  kOrderKept = 30,    // kOrderValid while ip/iq hold that order
};

// parmlu entries.
enum ParmluSlot : int {
  kLtol = 1,
  kUtol = 2,
  kDrop = 3,
  kAbsSing = 4,
  kRelSing = 5,
  kDens1 = 7,
  kDens2 = 8,
  kDiagMin = 14,
  kResidual = 20,
};

constexpr int kStateValid = 0x1f5a;  // luparm(kState) while the factors are usable
constexpr int kOrderValid = 0x2e71;  // luparm(kOrderKept) while the order may be reused
constexpr int kOrderGiven = 0x3c83;  // luparm(kOrderKept): ip/iq hold an order to take as it is

inline int &slot(int *luparm, LuparmSlot k) { return luparm[k - 1]; }
inline double &slot(double *parmlu, ParmluSlot k) { return parmlu[k - 1]; }

// Tolerances as the routines use them, with unusable settings replaced.
struct Tolerances {
  double ltol, utol, drop, abssing, relsing, dens1, dens2;
  explicit Tolerances(const double *parmlu);
};

// A column whose largest candidate pivot is this small is dependent.
inline bool negligible(const Tolerances &t, double amax, double umax) {
  return amax <= t.abssing || amax <= t.relsing * umax;
}

// The U rows, their column patterns and the eta file as lu8rpc and the end
// of lu1fac maintain them. Every operation that can run out of room first
// compresses (rows packed, patterns rebuilt exactly) and reports false only
// when the space is truly short.
struct UFile {
  int m, n, lena, reserve, work;
  double *a;
  int *indc, *indr, *lenc, *lenr, *locc, *locr;
  int lrow, lcol, eta_end;
  int nu;           // stored entries of U
  int compressions;

  double *position_values() const { return a + work; }
  int *column_position() const { return indc + work; }
  int *row_marks() const { return indr + work; }
  int etas() const { return work - eta_end; }
  int free_slots() const;

  void compress();
  void rebuild_patterns();
  // Slot of column j (0-based) in row i, or -1.
  int find(int i, int j) const;
  // Deletes slot s of row i (never its first slot unless it is the last).
  void remove(int i, int s);
  // Space for a new row i of len entries; the row's old slots must be freed.
  bool new_row(int i, int len);
  bool append_to_row(int i, int j, double value);
  bool append_to_pattern(int j, int i);
  bool room_for_etas(int k);
  void push_eta(double mult, int target, int source) {
    --eta_end;
    a[eta_end] = mult;
    indc[eta_end] = target + 1;
    indr[eta_end] = source + 1;
  }
  void free_row(int i);

 private:
  bool row_space(int len);
  bool pattern_space(int len);
};

// lu1fac's arguments, as both of its factorisations hold them.
struct FactorArgs {
  FactorArgs(int m, int n, int nelem, int lena, int *luparm, double *parmlu, double *a, int *indc,
             int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr, int *iploc,
             int *iqloc, int *ipinv, int *iqinv, double *w)
      : m_(m), n_(n), nelem_(nelem), lena_(lena), luparm_(luparm), parmlu_(parmlu), tol_(parmlu),
        a_(a), indc_(indc), indr_(indr), ip_(ip), iq_(iq), lenc_(lenc), lenr_(lenr), locc_(locc),
        locr_(locr), iploc_(iploc), iqloc_(iqloc), ipinv_(ipinv), iqinv_(iqinv), w_(w) {}

  const int m_, n_, nelem_, lena_;
  int *luparm_;
  double *parmlu_;
  const Tolerances tol_;
  double *a_;
  int *indc_, *indr_, *ip_, *iq_, *lenc_, *lenr_, *locc_, *locr_, *iploc_, *iqloc_, *ipinv_,
      *iqinv_;
  double *w_;
};

// What a successful factorisation leaves in luparm and parmlu for the
// solves and the update (see lu.hpp and the layout above).
struct FactorState {
  int rank, reserve, etas, row_end, pattern_end, lenu, compressions;
  long long minlen;
  double dmin;
};
void store_state(const FactorArgs &f, const FactorState &s);

// Sorts the triplets (a, key, other) in place by key (1-based, 1..groups)
// in O(nelem): each swap puts one triplet in its group for good. start(g)
// receives the 0-based first slot of group g, len(g) its count; next is
// scratch of `groups` entries.
void group_triplets(int groups, int nelem, double *a, int *key, int *other, int *start, int *len,
                    int *next);

// lu1fac's default path (lu1fac_left.cpp), for pivot types other than rook
// and complete: arguments as lu1fac's, already checked. Returns inform 0,
// 1 or 7, or kTooMuchGrowth when U grew too much under threshold pivoting;
// the input is then back in a/indc/indr as *kept triplets, duplicates
// summed and small values dropped, for the Markowitz path. With
// order_kept, ip and iq still hold the pivots of the last factorisation of
// this path, which are reused as the order when the pattern is the same;
// with order_given, ip and iq hold an order given for this matrix.
constexpr int kTooMuchGrowth = -100;
int factor_left(int m, int n, int nelem, int lena, int *luparm, double *parmlu, double *a,
                int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc,
                int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv, double *w,
                bool order_kept, bool order_given, int *kept);

}  // namespace lu
}  // namespace zarn
