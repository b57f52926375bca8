// csc_copy: compressed columns of 1-based triplets for the comparators (KLU
// and UMFPACK want 0-based columns without duplicates).
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct CscCopy {
  std::vector<int> ap, ai;  // column starts (n + 1), rows
  std::vector<double> ax;
};

// Duplicates are summed; rows sorted within each column.
inline CscCopy csc_copy(int n, int nelem, const double *val, const int *row, const int *col) {
  std::vector<int> order(nelem);
  for (int k = 0; k < nelem; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    return col[x] != col[y] ? col[x] < col[y] : row[x] < row[y];
  });
  CscCopy c;
  c.ap.assign(n + 1, 0);
  for (int q = 0; q < nelem; ++q) {
    const int k = order[q];
    if (q > 0 && row[order[q - 1]] == row[k] && col[order[q - 1]] == col[k]) {
      c.ax.back() += val[k];
      continue;
    }
    ++c.ap[col[k]];
    c.ai.push_back(row[k] - 1);
    c.ax.push_back(val[k]);
  }
  for (int j = 0; j < n; ++j) c.ap[j + 1] += c.ap[j];
  return c;
}

}  // namespace bench
