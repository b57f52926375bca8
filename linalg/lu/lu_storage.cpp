// Storage management of the U file: compression, pattern rebuild and growth
// of rows and patterns, for lu8rpc and the end of lu1fac.
#include <algorithm>
#include <cstring>
#include <utility>

#include "linalg/lu/lu_storage.hpp"

namespace zarn {
namespace lu {

namespace {

// Extra slots given to a row or pattern that has to move, so that the next
// few appends find room in place.
inline int elbow(int len) { return 2 + len / 4; }

}  // namespace

// Pivot limits in (0, 1) become 1, and zero, negative or NaN ones become 10, so 0.5 gives 1 and 0
// gives 10. The other settings keep only positive values.
Tolerances::Tolerances(const double *parmlu) {
  const double l = parmlu[kLtol - 1], u = parmlu[kUtol - 1];
  ltol = l >= 1.0 ? l : (l > 0.0 ? 1.0 : 10.0);
  utol = u >= 1.0 ? u : (u > 0.0 ? 1.0 : 10.0);
  drop = parmlu[kDrop - 1] > 0.0 ? parmlu[kDrop - 1] : 0.0;
  abssing = parmlu[kAbsSing - 1] > 0.0 ? parmlu[kAbsSing - 1] : 0.0;
  relsing = parmlu[kRelSing - 1] > 0.0 ? parmlu[kRelSing - 1] : 0.0;
  dens1 = parmlu[kDens1 - 1] > 0.0 ? parmlu[kDens1 - 1] : 0.3;
  dens2 = parmlu[kDens2 - 1] > 0.0 ? parmlu[kDens2 - 1] : 0.5;
}

void store_state(const FactorArgs &f, const FactorState &s) {
  int *luparm = f.luparm_;
  // Capped by lena first, then raised to nelem. Both bounds are ints, so the narrowing cannot
  // overflow: nelem 50, lena 1000 and a minlen of 3e9 store 1000.
  slot(luparm, kMinLength) = static_cast<int>(std::max<long long>(
      f.nelem_, std::min<long long>(f.lena_, s.minlen)));
  slot(luparm, kNumSingular) = f.n_ - s.rank;
  slot(luparm, kRank) = s.rank;
  slot(luparm, kUpdates) = 0;
  slot(luparm, kRows) = f.m_;
  slot(luparm, kCols) = f.n_;
  slot(luparm, kLength) = f.lena_;
  slot(luparm, kReserve) = s.reserve;
  slot(luparm, kEtas) = s.etas;
  slot(luparm, kRowEnd) = s.row_end;
  slot(luparm, kPatternEnd) = s.pattern_end;
  slot(luparm, kLenL) = s.etas;
  slot(luparm, kLenU) = s.lenu;
  slot(luparm, kCompressions) = s.compressions;
  slot(luparm, kState) = kStateValid;
  slot(f.parmlu_, kDiagMin) = s.rank > 0 ? s.dmin : 0.0;
  slot(f.parmlu_, kResidual) = 0.0;
}

void group_triplets(int groups, int nelem, double *a, int *key, int *other, int *start, int *len,
                    int *next) {
  for (int g = 0; g < groups; ++g) len[g] = 0;
  for (int e = 0; e < nelem; ++e) ++len[key[e] - 1];
  for (int g = 0, pos = 0; g < groups; ++g) {
    start[g] = next[g] = pos;
    pos += len[g];
  }
  // next[g] is the first unsettled slot of group g. A triplet swapped in from elsewhere is
  // examined again at the same t. Keys 2,1,2,1 give starts 0 and 2; slot 0 swaps with slot 2, then
  // with slot 3, leaving 1,1,2,2. Order within a group is not kept.
  for (int g = 0; g < groups; ++g) {
    const int end = start[g] + len[g];
    while (next[g] < end) {
      const int t = next[g];
      const int h = key[t] - 1;
      if (h == g) {
        ++next[g];
        continue;
      }
      const int u = next[h]++;
      std::swap(a[t], a[u]);
      std::swap(key[t], key[u]);
      std::swap(other[t], other[u]);
    }
  }
}

// Etas use the same slots of a, indc and indr, so the longer front sets the limit: lrow 40, lcol
// 55 and eta_end 100 leave 45.
int UFile::free_slots() const { return eta_end - (lrow > lcol ? lrow : lcol); }

// Rows are found in slot order by tagging each row's first slot with -(i+1);
// the tagged value waits in locr(i) meanwhile.
void UFile::compress() {
  // Stored columns are at least 1 and free slots 0, so a negative value can only be a tag. Empty
  // rows are skipped because their locr may point at slots now used by another row.
  for (int i = 0; i < m; ++i) {
    if (lenr[i] == 0) continue;
    const int s = locr[i] - 1;
    locr[i] = indr[s];
    indr[s] = -(i + 1);
  }
  int dest = 0;
  for (int t = 0; t < lrow;) {
    const int tag = indr[t];
    if (tag >= 0) {
      ++t;
      continue;
    }
    const int i = -tag - 1, len = lenr[i];
    const int first = locr[i];
    // dest never passes t, so packing leaves the tags still ahead intact; the ranges may overlap,
    // hence memmove.
    std::memmove(a + dest, a + t, sizeof(double) * len);
    std::memmove(indr + dest, indr + t, sizeof(int) * len);
    // The move copied the tag, so the real column number goes back in here.
    indr[dest] = first;
    locr[i] = dest + 1;
    dest += len;
    t += len;
  }
  lrow = dest;
  nu = dest;
  rebuild_patterns();
  ++compressions;
}

// Exact patterns by counting: O(nu + n).
void UFile::rebuild_patterns() {
  // lenc serves first as the count, then, reset to zero, as the fill cursor of each column.
  for (int j = 0; j < n; ++j) lenc[j] = 0;
  for (int i = 0; i < m; ++i)
    for (int t = locr[i] - 1, end = t + lenr[i]; t < end; ++t) ++lenc[indr[t] - 1];
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    locc[j] = pos + 1;
    pos += lenc[j];
    lenc[j] = 0;
  }
  for (int i = 0; i < m; ++i)
    for (int t = locr[i] - 1, end = t + lenr[i]; t < end; ++t) {
      const int j = indr[t] - 1;
      indc[locc[j] - 1 + lenc[j]++] = i + 1;
    }
  lcol = pos;
}

int UFile::find(int i, int j) const {
  for (int t = locr[i] - 1, end = t + lenr[i]; t < end; ++t)
    if (indr[t] == j + 1) return t;
  return -1;
}

// The last entry fills the hole, so slot order changes. The column pattern keeps its now stale row
// number.
void UFile::remove(int i, int s) {
  const int last = locr[i] - 1 + lenr[i] - 1;
  a[s] = a[last];
  indr[s] = indr[last];
  indr[last] = 0;
  --lenr[i];
  --nu;
}

void UFile::free_row(int i) {
  // Zeroed slots let the preceding row grow into them.
  for (int t = locr[i] - 1, end = t + lenr[i]; t < end; ++t) indr[t] = 0;
  nu -= lenr[i];
  lenr[i] = 0;
}

// May compress, which moves rows: slots obtained earlier, from find for instance, are then
// invalid.
bool UFile::row_space(int len) {
  if (lrow + len <= eta_end) return true;
  compress();
  return lrow + len <= eta_end;
}

bool UFile::pattern_space(int len) {
  if (lcol + len <= eta_end) return true;
  compress();
  return lcol + len <= eta_end;
}

bool UFile::new_row(int i, int len) {
  if (!row_space(len)) return false;
  const int cap = len + elbow(len);
  const int got = lrow + cap <= eta_end ? cap : len;
  // Slots past lrow can hold leftovers from before a compression, and a nonzero value would read
  // as occupied.
  for (int t = lrow; t < lrow + got; ++t) indr[t] = 0;
  locr[i] = lrow + 1;
  lenr[i] = 0;
  lrow += got;
  return true;
}

bool UFile::append_to_row(int i, int j, double value) {
  int len = lenr[i];
  int end = locr[i] - 1 + len;
  // An empty row has no dependable locr, so it always takes fresh space.
  if (len > 0 && end < lrow && indr[end] == 0) {
    // the next slot is free
  } else if (len > 0 && end == lrow && lrow < eta_end) {
    ++lrow;
  } else {
    if (!row_space(len + 1)) return false;
    const int cap = len + 1 + elbow(len);
    const int got = lrow + cap <= eta_end ? cap : len + 1;
    const int s = locr[i] - 1, dest = lrow;  // after any compression
    std::memcpy(a + dest, a + s, sizeof(double) * len);
    std::memcpy(indr + dest, indr + s, sizeof(int) * len);
    for (int t = s; t < s + len; ++t) indr[t] = 0;
    for (int t = dest + len; t < dest + got; ++t) indr[t] = 0;
    locr[i] = dest + 1;
    lrow += got;
    end = dest + len;
  }
  a[end] = value;
  indr[end] = j + 1;
  ++lenr[i];
  ++nu;
  return true;
}

// Does not look for i first. If the entry is already in row i when a compression runs here, the
// rebuilt pattern has it and this append repeats it.
bool UFile::append_to_pattern(int j, int i) {
  const int len = lenc[j];
  int end = locc[j] - 1 + len;
  if (len > 0 && end < lcol && indc[end] == 0) {
  } else if (len > 0 && end == lcol && lcol < eta_end) {
    ++lcol;
  } else {
    if (!pattern_space(len + 1)) return false;
    // A compression rebuilt every pattern exactly, so the length may be less.
    const int now = lenc[j];
    const int s = locc[j] - 1, dest = lcol;
    const int cap = now + 1 + elbow(now);
    const int got = lcol + cap <= eta_end ? cap : now + 1;
    std::memcpy(indc + dest, indc + s, sizeof(int) * now);
    for (int t = s; t < s + now; ++t) indc[t] = 0;
    for (int t = dest + now; t < dest + got; ++t) indc[t] = 0;
    locc[j] = dest + 1;
    lcol += got;
    end = dest + now;
  }
  indc[end] = i + 1;
  ++lenc[j];
  return true;
}

// push_eta does no bounds check, so this has to succeed for k etas before they are pushed.
bool UFile::room_for_etas(int k) {
  if (free_slots() >= k) return true;
  compress();
  return free_slots() >= k;
}

}  // namespace lu
}  // namespace zarn
