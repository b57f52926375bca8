// lu1fac and lu6sol: solves against a dense reference, rank revealing,
// determinant, storage, duplicates and dropping.
#include <gtest/gtest.h>

#include <cfloat>
#include <utility>

#include "lu_support.hpp"

namespace {

using lu_test::Dense;
using lu_test::Lu;
using lu_test::Triplets;

constexpr double kTight = 1e-13;

struct SolveCase {
  const char *name;
  int n, per;
  int pivot_type;
  double dens2;  // 0: the default
  uint32_t seed;
};

const SolveCase kSolve[] = {
    {"order 1", 1, 0, 0, 0, 1},
    {"order 2", 2, 1, 0, 0, 2},
    {"sparse 50", 50, 3, 0, 0, 3},
    {"sparse 300", 300, 2, 0, 0, 4},
    {"denser 200 tpp", 200, 6, 0, 0, 5},
    {"denser 200 rook", 200, 6, 1, 0, 5},
    {"denser 200 type 2", 200, 6, 2, 0, 5},
    {"denser 200 type 3", 200, 6, 3, 0, 5},
    {"unknown type as 0", 120, 4, 9, 0, 6},
    {"dense block 60", 60, 40, 0, 0, 7},
    {"dense block 60 complete", 60, 40, 2, 0, 7},
    {"all dense from the start", 80, 5, 0, 1e-9, 8},
    {"never dense", 80, 20, 0, 10.0, 9},
};

TEST(LuFactor, SolvesMatchDenseReference) {
  for (const auto &c : kSolve) {
    SCOPED_TRACE(c.name);
    const Triplets t = lu_test::random_sparse(c.n, c.per, c.seed);
    const Dense B(t);
    Lu lu(c.n, c.n, lu_test::storage_for(t));
    lu.lp(6) = c.pivot_type;
    if (c.dens2 > 0) lu.pp(8) = c.dens2;
    ASSERT_EQ(lu.factor_fitting(t), 0);
    EXPECT_EQ(lu.lp(11), 0);
    EXPECT_TRUE(lu_test::is_permutation(lu.ip));
    EXPECT_TRUE(lu_test::is_permutation(lu.iq));
    for (int j = 0; j < c.n; ++j) EXPECT_GT(lu.w[j], 0.0);
    const std::vector<double> mult = lu.multipliers();
    EXPECT_EQ(static_cast<int>(mult.size()), lu.lp(23));
    for (double l : mult) ASSERT_LE(std::fabs(l), lu.pp(1) * (1 + 1e-12));
    EXPECT_GE(lu.lp(24), c.n);
    EXPECT_GT(lu.pp(14), 0.0);
    EXPECT_LE(lu.lp(13), lu.lena);

    const std::vector<double> b = lu_test::random_vector(c.n, c.seed + 100);
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual(B, x, b), kTight);
    const std::vector<double> y = lu.solve_transpose(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual_transpose(B, y, b), kTight);
  }
}

// An arrow matrix (dense first row and column, diagonal) factors without
// fill when its dense row and column are pivoted last: the default path's
// ordering puts them there, and so does the Markowitz search. The dense
// path's partial pivoting takes the large entries of the first row and
// fills U in completely.
TEST(LuFactor, ArrowMatrixKeepsItsDenseLinesLast) {
  const int n = 40;
  Triplets t;
  t.m = t.n = n;
  for (int i = 1; i <= n; ++i) t.add(i, i, 1.5 - i / 100.0);
  for (int i = 2; i <= n; ++i) {
    t.add(1, i, 10.0);
    t.add(i, 1, 1.0);
  }
  const Dense B(t);
  const std::vector<double> b = lu_test::random_vector(n, 11);
  const struct {
    int type;
    double dens2;
    bool full;
  } settings[] = {{0, 0.5, false}, {1, 10.0, false}, {1, 1e-9, true}};
  for (const auto &c : settings) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", dens2 " << c.dens2);
    Lu lu(n, n, 4 * n * n);
    lu.lp(6) = c.type;
    lu.pp(8) = c.dens2;
    ASSERT_EQ(lu.factor(t), 0);
    const int fill = lu.lp(23) + lu.lp(24);
    if (!c.full) EXPECT_EQ(fill, t.nnz());
    else EXPECT_GT(fill, n * (n + 1) / 2);  // U is full
    const double bound = c.full ? 1.0 : lu.pp(1);  // partial pivoting when dense
    for (double l : lu.multipliers()) EXPECT_LE(std::fabs(l), bound);
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
  }
}

// det(B) from the first entry of each row of U and the permutation parities.
TEST(LuFactor, DeterminantFromRowsOfU) {
  struct Case {
    const char *name;
    int n;
    std::vector<std::pair<int, int>> ones;  // a permutation matrix
    double det;
  };
  const Case perms[] = {
      {"2x2 swap", 2, {{1, 2}, {2, 1}}, -1.0},
      {"identity 3", 3, {{1, 1}, {2, 2}, {3, 3}}, 1.0},
      {"3-cycle", 3, {{1, 2}, {2, 3}, {3, 1}}, 1.0},
      {"4 two swaps", 4, {{1, 2}, {2, 1}, {3, 4}, {4, 3}}, 1.0},
      {"5 one swap", 5, {{1, 1}, {2, 5}, {3, 3}, {4, 4}, {5, 2}}, -1.0},
  };
  for (const auto &c : perms) {
    SCOPED_TRACE(c.name);
    Triplets t;
    t.m = t.n = c.n;
    for (auto [i, j] : c.ones) t.add(i, j, 1.0);
    Lu lu(c.n, c.n, 100);
    ASSERT_EQ(lu.factor(t), 0);
    EXPECT_EQ(lu.determinant(), c.det);
  }
  {
    SCOPED_TRACE("known 3x3");
    // det [[2,1,0],[1,3,1],[0,1,4]] = 2(12-1) - 1(4-0) = 18
    Triplets t;
    t.m = t.n = 3;
    const double m[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (m[i][j] != 0) t.add(i + 1, j + 1, m[i][j]);
    Lu lu(3, 3, 100);
    ASSERT_EQ(lu.factor(t), 0);
    EXPECT_NEAR(lu.determinant(), 18.0, 1e-13);
  }
  for (int pt = 0; pt <= 3; ++pt) {
    SCOPED_TRACE(pt);
    const Triplets t = lu_test::random_sparse(30, 8, 20 + pt);
    Lu lu(30, 30, lu_test::storage_for(t));
    lu.lp(6) = pt;
    ASSERT_EQ(lu.factor_fitting(t), 0);
    const double ref = Dense(t).determinant();
    EXPECT_NEAR(lu.determinant() / ref, 1.0, 1e-10);
  }
}

// Part of the caller's work: pair each dependent column with a free row,
// exactly as the basis does after a singular factorisation.
std::vector<std::pair<int, int>> singular_pairs(const Lu &lu) {
  const int n = lu.n;
  std::vector<int> mark(n + 1, 0);
  for (int k = 1; k <= n; ++k)
    if (lu.w[lu.iq[k - 1] - 1] > 0.0) mark[lu.ip[k - 1]] = 1;
  std::vector<std::pair<int, int>> pairs;
  for (int j = 1; j <= n; ++j) {
    if (lu.w[j - 1] > 0.0) continue;
    if (mark[j] == 0) {
      pairs.emplace_back(j, j);
      mark[j] = 1;
    } else {
      mark[j] = -1;
    }
  }
  int r = 0;
  for (int j = 1; j <= n; ++j) {
    if (lu.w[j - 1] > 0.0 || mark[j] != -1) continue;
    do ++r;
    while (r <= n && mark[r] != 0);
    pairs.emplace_back(r, j);
  }
  return pairs;
}

Triplets from_rows(int m, int n, const std::vector<std::vector<double>> &rows) {
  Triplets t;
  t.m = m;
  t.n = n;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      if (rows[i][j] != 0.0) t.add(i + 1, j + 1, rows[i][j]);
  return t;
}

struct SingularCase {
  const char *name;
  Triplets t;
  int inform, nsing;
};

std::vector<SingularCase> singular_cases() {
  std::vector<SingularCase> cases;
  cases.push_back({"duplicate column",
                   from_rows(4, 4, {{1, 2, 1, 0}, {0, 1, 0, 3}, {2, 0, 2, 1}, {0, 5, 0, 1}}), 1,
                   1});
  cases.push_back({"zero column",
                   from_rows(4, 4, {{1, 0, 2, 0}, {0, 0, 1, 3}, {2, 0, 0, 1}, {0, 0, 1, 1}}), 1,
                   1});
  cases.push_back({"dependent triple",  // c3 = c1 + 2 c2
                   from_rows(4, 4, {{1, 1, 3, 0}, {2, 0, 2, 1}, {0, 1, 2, 4}, {1, 3, 7, 1}}), 1,
                   1});
  cases.push_back({"rank two of five",
                   from_rows(5, 5, {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {1, 0, 1, 0, 1},
                                    {0, 2, 2, 4, 4}, {3, 2, 5, 4, 7}}),
                   1, 3});
  cases.push_back({"zero matrix", [] {
                     Triplets t;
                     t.m = t.n = 3;
                     return t;
                   }(),
                   1, 3});
  cases.push_back({"nearly dependent", [] {
                     Triplets t = from_rows(3, 3, {{1, 1, 0}, {1, 1, 1}, {0, 0, 1}});
                     t.add(1, 2, 1e-15);
                     return t;
                   }(),
                   1, 1});
  cases.push_back({"wide 3x5",
                   from_rows(3, 5, {{1, 0, 2, 0, 1}, {0, 1, 0, 3, 0}, {1, 1, 0, 0, 4}}), 1, 2});
  cases.push_back({"tall 5x3 full column rank",
                   from_rows(5, 3, {{1, 0, 0}, {0, 2, 0}, {1, 1, 1}, {0, 0, 3}, {4, 0, 1}}), 0,
                   0});
  cases.push_back({"tall 5x3 dependent column",
                   from_rows(5, 3, {{1, 0, 1}, {0, 2, 2}, {1, 1, 2}, {0, 0, 0}, {4, 0, 4}}), 1,
                   1});
  return cases;
}

// Each case under every pivot type, by the sparse steps alone and with the
// dense path taking the whole matrix.
struct Setting {
  int pivot_type;
  double dens2;
};

std::vector<Setting> all_settings() {
  std::vector<Setting> out;
  for (int pt = 0; pt <= 3; ++pt)
    for (double dens2 : {10.0, 1e-9}) out.push_back({pt, dens2});
  return out;
}

TEST(LuFactor, SingularMatricesRevealTheirRank) {
  for (const auto &c : singular_cases()) for (const auto [pt, dens2] : all_settings()) {
    SCOPED_TRACE(testing::Message() << c.name << ", type " << pt << ", dens2 " << dens2);
    const int m = c.t.m, n = c.t.n;
    Lu lu(m, n, 200);
    lu.lp(6) = pt;
    lu.pp(8) = dens2;
    EXPECT_EQ(lu.factor(c.t), c.inform);
    EXPECT_EQ(lu.lp(11), c.nsing);
    EXPECT_TRUE(lu_test::is_permutation(lu.ip));
    EXPECT_TRUE(lu_test::is_permutation(lu.iq));
    const int rank = n - c.nsing;
    EXPECT_EQ(rank, Dense(c.t).rank(1e-9));
    int flagged = 0;
    for (int j = 0; j < n; ++j) flagged += lu.w[j] <= 0.0;
    EXPECT_EQ(flagged, c.nsing);
    // The columns after the pivots are exactly the flagged ones.
    for (int k = 0; k < n; ++k) EXPECT_EQ(lu.w[lu.iq[k] - 1] > 0.0, k < rank) << k;

    // A solve uses the nonsingular part and reports the unmet residual; it
    // fails only when b is not in the range of B.
    const std::vector<double> b = lu_test::random_vector(m, 3);
    const std::vector<double> x = lu.solve(b);
    Triplets with_b = c.t;
    with_b.n = n + 1;
    for (int i = 0; i < m; ++i) with_b.add(i + 1, n + 1, b[i]);
    const bool consistent = Dense(with_b).rank(1e-9) == rank;
    EXPECT_EQ(lu.inform, consistent ? 0 : 1);
    if (rank < m || rank < n) {
      EXPECT_GE(lu.pp(20), 0.0);
      for (int k = rank; k < n; ++k) EXPECT_EQ(x[lu.iq[k] - 1], 0.0);
    }
    if (consistent) {
      EXPECT_LT(lu_test::relative_residual(Dense(c.t), x, b), 1e-12);
    }
    if (m != n) continue;
    // The pairing swaps unit columns in for the dependent ones.
    const auto pairs = singular_pairs(lu);
    ASSERT_EQ(static_cast<int>(pairs.size()), c.nsing);
    Triplets fixed;
    fixed.m = m;
    fixed.n = n;
    std::vector<bool> replaced(n + 1, false);
    for (auto [r, j] : pairs) {
      EXPECT_LE(lu.w[j - 1], 0.0);
      EXPECT_FALSE(replaced[j]);
      replaced[j] = true;
      fixed.add(r, j, 1.0);
    }
    for (int k = 0; k < c.t.nnz(); ++k)
      if (!replaced[c.t.col[k]]) fixed.add(c.t.row[k], c.t.col[k], c.t.val[k]);
    Lu again(m, n, 200);
    EXPECT_EQ(again.factor(fixed), 0);
    EXPECT_EQ(again.lp(11), 0);
  }
}

// A consistent right-hand side of a rank-deficient square system is solved
// exactly by the nonsingular part, and the solve says so; one off the range
// fails with its residual.
TEST(LuFactor, SingularSolveOfConsistentSystem) {
  const Triplets t = singular_cases()[2].t;  // dependent triple
  const Dense B(t);
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Lu lu(4, 4, 200);
    lu.lp(6) = type;
    ASSERT_EQ(lu.factor(t), 1);
    const std::vector<double> b = B.times({1.0, -2.0, 0.5, 3.0});
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu.pp(20), 1e-12);
    EXPECT_LT(lu_test::relative_residual(B, x, b), kTight);
    const std::vector<double> c = B.times_transpose({1.0, 2.0, -1.0, 0.5});
    const std::vector<double> y = lu.solve_transpose(c);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu.pp(20), 1e-12);
    EXPECT_LT(lu_test::relative_residual_transpose(B, y, c), kTight);
    std::vector<double> off = b;
    off[0] += 1.0;
    lu.solve(off);
    EXPECT_EQ(lu.inform, 1);
    EXPECT_GT(lu.pp(20), 1e-3);
  }
}

TEST(LuFactor, IndexOutOfRange) {
  const std::pair<int, int> bad[] = {{0, 1}, {4, 1}, {1, 0}, {1, 4}, {-3, 2}};
  for (auto [i, j] : bad) {
    SCOPED_TRACE(testing::Message() << i << "," << j);
    Triplets t = from_rows(3, 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    t.add(i, j, 1.0);
    Lu lu(3, 3, 100);
    EXPECT_EQ(lu.factor(t), 3);
    EXPECT_EQ(lu.solve({1, 1, 1}).size(), 3u);
    EXPECT_EQ(lu.inform, 8);  // no factors to solve with
  }
}

// Duplicates are summed, never reported; ones that cancel leave nothing.
TEST(LuFactor, DuplicatesAreSummed) {
  const Triplets t = lu_test::random_sparse(100, 4, 31, true, false);
  Triplets split;
  split.m = split.n = 100;
  for (int k = 0; k < t.nnz(); ++k) {
    split.add(t.row[k], t.col[k], 0.5 * t.val[k]);
    split.add(t.row[k], t.col[k], 0.25 * t.val[k]);
    split.add(t.row[k], t.col[k], 0.25 * t.val[k]);
  }
  // and an entry that cancels exactly
  split.add(1, 1, 5.0);
  split.add(1, 1, -5.0);
  const std::vector<double> b = lu_test::random_vector(100, 32);
  Lu a(100, 100, lu_test::storage_for(t)), c(100, 100, lu_test::storage_for(split));
  ASSERT_EQ(a.factor_fitting(t), 0);
  ASSERT_EQ(c.factor_fitting(split), 0);
  const std::vector<double> xa = a.solve(b), xc = c.solve(b);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(xa[i], xc[i], 1e-12 * (1 + std::fabs(xa[i])));

  Triplets cancel = from_rows(2, 2, {{1, 0}, {0, 0}});
  cancel.add(2, 2, 1.0);
  cancel.add(2, 2, -1.0);
  Lu s(2, 2, 50);
  EXPECT_EQ(s.factor(cancel), 1);
  EXPECT_EQ(s.lp(11), 1);
  EXPECT_LE(s.w[1], 0.0);

  // An explicit zero dropped from one column, its row met again in the next.
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Triplets z = from_rows(2, 2, {{2, 1}, {0, 1}});
    z.add(2, 1, 0.0);
    Lu lu(2, 2, 22);
    lu.lp(6) = type;
    EXPECT_EQ(lu.factor(z), 0);
    EXPECT_EQ(lu.lp(11), 0);
    EXPECT_LT(lu_test::relative_residual(Dense(z), lu.solve({3.0, 1.0}), {3.0, 1.0}), kTight);
  }
}

// Entries at or below parmlu(3) are dropped on input and as fill.
TEST(LuFactor, DropTolerance) {
  {
    SCOPED_TRACE("input");
    Triplets t = from_rows(3, 3, {{2, 0, 1}, {0, 1e-9, 0}, {1, 0, 3}});
    Lu lu(3, 3, 100);
    lu.pp(3) = 1e-8;
    EXPECT_EQ(lu.factor(t), 1);
    EXPECT_LE(lu.w[1], 0.0);
    lu.pp(3) = 1e-10;
    EXPECT_EQ(lu.factor(t), 0);
  }
  {
    SCOPED_TRACE("fill");
    // A 2-d Laplacian fills in; a large drop tolerance keeps less of it and
    // the factors stay a usable approximation.
    const int k = 20, n = k * k;
    Triplets t;
    t.m = t.n = n;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const int p = i * k + j + 1;
        t.add(p, p, 4.0);
        if (i > 0) t.add(p, p - k, -1.0);
        if (i < k - 1) t.add(p, p + k, -1.0);
        if (j > 0) t.add(p, p - 1, -1.0);
        if (j < k - 1) t.add(p, p + 1, -1.0);
      }
    const Dense B(t);
    const std::vector<double> b = lu_test::random_vector(n, 41);
    Lu exact(n, n, 40 * n), ilu(n, n, 40 * n);
    ASSERT_EQ(exact.factor(t), 0);
    ilu.pp(3) = 0.05;
    ASSERT_EQ(ilu.factor(t), 0);
    EXPECT_LT(ilu.lp(23) + ilu.lp(24), exact.lp(23) + exact.lp(24));
    for (double l : ilu.multipliers()) EXPECT_GT(std::fabs(l), 0.05);
    EXPECT_LT(lu_test::relative_residual(B, exact.solve(b), b), kTight);
    const double approx = lu_test::relative_residual(B, ilu.solve(b), b);
    EXPECT_GT(approx, 1e-10);
    EXPECT_LT(approx, 0.1);
  }
}

// Rows and columns scaled over many orders of magnitude.
TEST(LuFactor, BadlyScaled) {
  Triplets t = lu_test::random_sparse(150, 5, 51);
  for (int k = 0; k < t.nnz(); ++k)
    t.val[k] *= std::pow(10.0, (t.row[k] % 9) - 4) * std::pow(10.0, (t.col[k] % 7) - 3);
  const Dense B(t);
  Lu lu(150, 150, lu_test::storage_for(t));
  ASSERT_EQ(lu.factor_fitting(t), 0);
  const std::vector<double> x0 = lu_test::random_vector(150, 52);
  const std::vector<double> x = lu.solve(B.times(x0));
  for (int i = 0; i < 150; ++i) EXPECT_NEAR(x[i], x0[i], 1e-6 * (1 + std::fabs(x0[i])));
}

// Storage: too little gives 7 with a larger length to try; the caller's
// retry loop ends, and the length reported after success suffices.
TEST(LuFactor, StorageTooSmallThenRetry) {
  const Triplets t = lu_test::random_sparse(400, 5, 61);
  {
    SCOPED_TRACE("no slot beyond the triplets");
    Lu lu(400, 400, t.nnz());
    ASSERT_EQ(lu.factor(t), 7);
    EXPECT_GT(lu.lp(13), lu.lena);
  }
  int lena = t.nnz() + 10;
  int rounds = 0, inform = 7, compressions = 0;
  while (inform == 7) {
    ASSERT_LT(++rounds, 20);
    Lu lu(400, 400, lena);
    inform = lu.factor(t);
    if (inform == 7) {
      EXPECT_GT(lu.lp(13), lena);
      EXPECT_LT(lu.lp(23) + lu.lp(24), lena);
      lena = lu.lp(13);
    } else {
      compressions = lu.lp(26);
      EXPECT_LE(lu.lp(13), lena);
    }
  }
  EXPECT_EQ(inform, 0);
  EXPECT_GT(rounds, 1);
  (void)compressions;

  // The length reported after a roomy run suffices; the Markowitz path
  // gets by in it through compressions.
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Lu roomy(400, 400, 60 * t.nnz());
    roomy.lp(6) = type;
    ASSERT_EQ(roomy.factor(t), 0);
    const int minimum = roomy.lp(13);
    EXPECT_LT(minimum, roomy.lena);
    Lu tight(400, 400, minimum);
    tight.lp(6) = type;
    ASSERT_EQ(tight.factor(t), 0);
    if (type == 1) {
      EXPECT_GT(tight.lp(26), roomy.lp(26));
    }
    EXPECT_EQ(tight.lp(23) + tight.lp(24), roomy.lp(23) + roomy.lp(24));
    const Dense B(t);
    const std::vector<double> b = lu_test::random_vector(400, 62);
    EXPECT_LT(lu_test::relative_residual(B, tight.solve(b), b), kTight);
  }
}

// In each 2x2 block [[eps, 1], [1, 1]] the eps is the one pivot of least
// Markowitz cost (its row and column are the short ones); taking it would
// grow the factors by 1e10 and lose ten digits. The threshold refuses it.
TEST(LuFactor, ThresholdRefusesTinyPivots) {
  for (int pt = 0; pt <= 3; ++pt) {
    SCOPED_TRACE(pt);
    const int n = 60;
    Triplets t;
    t.m = t.n = n;
    for (int i = 1; i < n; i += 2) {
      const int far = 1 + (i + 2) % n, farther = 1 + (i + 4) % n;
      t.add(i, i, 1e-10);
      t.add(i + 1, i, 1.0);
      t.add(i, i + 1, 1.0);
      t.add(i + 1, i + 1, 1.0);
      t.add(far, i + 1, 0.1);  // the second column and row are longer
      t.add(farther, i + 1, 0.1);
      t.add(i + 1, far, 0.1);
      t.add(i + 1, farther, 0.1);
    }
    const Dense B(t);
    ASSERT_EQ(B.rank(1e-12), n);
    Lu lu(n, n, 4000);
    lu.lp(6) = pt;
    ASSERT_EQ(lu.factor(t), 0);
    for (double l : lu.multipliers()) EXPECT_LE(std::fabs(l), lu.pp(1));
    const std::vector<double> x0 = lu_test::random_vector(n, 71);
    const std::vector<double> x = lu.solve(B.times(x0));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], x0[i], 1e-12);
  }
}

// Each column j holds 0.2 on the diagonal and 1 below it, and every row
// ends in the dense last column. The diagonal entries are the cheapest
// pivots and pass the threshold, but each step multiplies the next row's
// last entry by -5: threshold pivoting alone would grow U by 5^(n-2). Once
// the growth shows, rook pivoting keeps U bounded and the solve accurate.
TEST(LuFactor, GrowthInADenseColumnIsContained) {
  for (const double dens2 : {0.5, 10.0}) {
    SCOPED_TRACE(dens2);
    const int n = 60;
    Triplets t;
    t.m = t.n = n;
    for (int j = 1; j < n; ++j) {
      t.add(j, j, 0.2);
      t.add(j + 1, j, 1.0);
    }
    for (int i = 1; i <= n; ++i) t.add(i, n, 1.0);
    const Dense B(t);
    Lu lu(n, n, lu_test::storage_for(t));
    lu.pp(8) = dens2;
    ASSERT_EQ(lu.factor_fitting(t), 0);
    double umax = 0.0;
    for (int i = 0; i < n; ++i)
      for (int k = lu.locr[i] - 1; k < lu.locr[i] - 1 + lu.lenr[i]; ++k)
        umax = std::max(umax, std::fabs(lu.a[k]));
    EXPECT_LT(umax, 1e6);
    const std::vector<double> x0 = lu_test::random_vector(n, 73);
    const std::vector<double> b = B.times(x0);
    const std::vector<double> x = lu.solve(b);
    // What growth up to the switch costs: a few digits, not all of them.
    EXPECT_LT(lu_test::relative_residual(B, x, b), 1e-10);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], x0[i], 1e-8);
  }
}

// Values at or below parmlu(3) in a solve count as zero.
TEST(LuFactor, SolveDropsTinyValues) {
  const Triplets t = from_rows(2, 2, {{1, 0}, {1, 1}});
  Lu lu(2, 2, 50);
  ASSERT_EQ(lu.factor(t), 0);
  lu.pp(3) = 1e-6;
  const std::vector<double> x = lu.solve({1e-7, 1.0});
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 1.0);
}

// The default path on grids large enough for its ordering and its panels:
// the factors solve both ways to full accuracy, with the fill of a
// fill-reducing order (below the band's k^3).
TEST(LuFactorGrid, SolvesAndFillsLikeAnOrdering) {
  // The shifted grid's diagonal fails the threshold: its pivots leave the
  // diagonal and the fill grows past the ordering's.
  const struct {
    const char *name;
    int k;
    double shift, skew, fill;  // fill bound in units of k^3
  } cases[] = {{"laplacian 40", 40, 0.0, 0.0, 1.0}, {"unsymmetric 50", 50, 0.5, 0.6, 1.0},
               {"shifted 30", 30, -3.9, 0.3, 4.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Triplets t = lu_test::grid(c.k, c.shift, c.skew);
    const Dense B(t);
    Lu lu(t.m, t.n, lu_test::storage_for(t));
    ASSERT_EQ(lu.factor_fitting(t), 0);
    EXPECT_LT(lu.lp(23) + lu.lp(24), c.fill * c.k * c.k * c.k);
    for (double l : lu.multipliers()) ASSERT_LE(std::fabs(l), lu.pp(1) * (1 + 1e-12));
    const std::vector<double> b = lu_test::random_vector(t.m, 5);
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual_transpose(B, lu.solve_transpose(b), b), kTight);
  }
}

// Dependent columns of a large grid basis, wherever they fall in the
// order, and columns that are dependent up to a perturbation below the
// singularity tolerance, are found; a perturbation well above it is not.
TEST(LuFactorGrid, RevealsDependentColumns) {
  const int k = 30, n = k * k;
  const Triplets base = lu_test::grid(k, 0.1, 0.2);
  const struct {
    const char *name;
    std::vector<int> copies;  // column copies[2i] := a mix of copies[2i+1] and the next
    double perturbation;
    int dependent;
  } cases[] = {{"one in the middle", {450, 17}, 0.0, 1},
               {"first and last", {1, 400, n, 700}, 0.0, 2},
               {"three", {5, 6, 300, 301, 899, 2}, 0.0, 3},
               {"below the tolerance", {123, 600}, 1e-14, 1},
               {"above the tolerance", {123, 600}, 1e-6, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Triplets t = base;
    for (size_t p = 0; p < c.copies.size(); p += 2) {
      std::vector<double> mix = lu_test::column_of(t, c.copies[p + 1]);
      const std::vector<double> other = lu_test::column_of(t, c.copies[p + 1] % n + 1);
      for (int i = 0; i < n; ++i) mix[i] = 0.5 * mix[i] - 2.0 * other[i];
      mix[(c.copies[p] * 37) % n] += c.perturbation;
      t = lu_test::with_column(t, c.copies[p], mix);
    }
    Lu lu(n, n, 40 * lu_test::storage_for(t));
    ASSERT_EQ(lu.factor_fitting(t), c.dependent > 0 ? 1 : 0);
    EXPECT_EQ(lu.lp(11), c.dependent);
    EXPECT_TRUE(lu_test::is_permutation(lu.ip));
    EXPECT_TRUE(lu_test::is_permutation(lu.iq));
    int flagged = 0;
    for (int j = 0; j < n; ++j) flagged += lu.w[j] <= 0.0;
    EXPECT_EQ(flagged, c.dependent);
    for (int q = 0; q < n; ++q) EXPECT_EQ(lu.w[lu.iq[q] - 1] > 0.0, q < n - c.dependent);
    for (size_t p = 0; p < c.copies.size() && c.dependent > 0; p += 2)
      EXPECT_TRUE(lu.w[c.copies[p] - 1] <= 0.0 || lu.w[c.copies[p + 1] - 1] <= 0.0 ||
                  lu.w[c.copies[p + 1] % n] <= 0.0);
    // A consistent system is solved by the nonsingular part.
    const Dense B(t);
    const std::vector<double> b = B.times(lu_test::random_vector(n, 9));
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual(B, x, b), 1e-12);
  }
}

// A covering column (an entry in every row, a third of them exact zeros)
// beside a grid, as a pivotal method's basis holds it: it is pivoted last,
// adds its own column to U and at most the row it pivots on to L, and the
// exact zeros are not stored.
TEST(LuFactorGrid, CoveringColumnIsPivotedLast) {
  const int k = 40, n = k * k;
  const Triplets t = lu_test::grid(k, 0.5, 0.3);
  Lu plain(n, n, 40 * lu_test::storage_for(t));
  ASSERT_EQ(plain.factor_fitting(t), 0);
  const int fill = plain.lp(23) + plain.lp(24);
  std::vector<double> cover(n);
  for (int i = 0; i < n; ++i) cover[i] = i % 3 == 0 ? 0.0 : 0.5 + 0.5 * ((i * 7) % 11) / 11.0;
  for (const int j : {1, n / 2, n}) {
    SCOPED_TRACE(j);
    Triplets tc = lu_test::with_column(t, j, cover);
    for (int i = 0; i < n; i += 3) tc.add(i + 1, j, 0.0);  // stored zeros
    Lu lu(n, n, 40 * lu_test::storage_for(tc));
    ASSERT_EQ(lu.factor_fitting(tc), 0);
    EXPECT_EQ(lu.iq[n - 1], j);
    EXPECT_LE(lu.lp(23) + lu.lp(24), fill + 2 * n);
    for (int q = 0; q < lu.lp(24); ++q) EXPECT_NE(lu.a[q], 0.0);
    const Dense B(tc);
    const std::vector<double> b = lu_test::random_vector(n, 21);
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
  }
}

// A second factorisation of the same pattern takes the first one's pivots
// as its order: the same fill, and correct factors whatever the new values
// (or the arrays) hold; a new pattern is ordered afresh.
TEST(LuFactorGrid, SamePatternReusesTheOrder) {
  const int k = 30, n = k * k;
  const Triplets t = lu_test::grid(k, 0.2, 0.4, 3);
  Lu lu(n, n, 40 * lu_test::storage_for(t));
  ASSERT_EQ(lu.factor(t), 0);
  const int fill = lu.lp(23) + lu.lp(24);
  auto check = [&](const Triplets &u) {
    const Dense B(u);
    const std::vector<double> b = lu_test::random_vector(n, 31);
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
  };
  {
    SCOPED_TRACE("new values");
    Triplets u = t;
    for (auto &v : u.val) v *= 1.5;
    ASSERT_EQ(lu.factor(u), 0);
    EXPECT_EQ(lu.lp(23) + lu.lp(24), fill);
    check(u);
  }
  {
    SCOPED_TRACE("values the old pivots cannot take");
    Triplets u = t;
    for (int e = 0; e < u.nnz(); ++e)
      if (u.row[e] == u.col[e] && u.row[e] % 3 == 0) u.val[e] = 1e-9;
    ASSERT_EQ(lu.factor(u), 0);
    check(u);
  }
  {
    SCOPED_TRACE("arrays overwritten");
    std::fill(lu.iq.begin(), lu.iq.end(), 1);
    ASSERT_EQ(lu.factor(t), 0);
    check(t);
  }
  {
    SCOPED_TRACE("a new pattern");
    const Triplets u = lu_test::grid(k, 0.2, 0.4, 3);
    Triplets v = lu_test::with_column(u, 7, lu_test::column_of(u, 8));
    v.add(1, 7, 0.5);
    ASSERT_EQ(lu.factor(v), 0);
    check(v);
  }
}

// A pivotal method keeps its basis columns in the order they entered, not
// by variable: the same basis with its columns shuffled factors with the
// same fill (each column is paired with its dominant row, not its position).
TEST(LuFactorGrid, ShuffledColumnsKeepTheFill) {
  const int k = 40, n = k * k;
  const Triplets grid = lu_test::grid(k, 0.2, 0.3, 8);
  Triplets t;  // z columns for the first half of the grid, slacks after
  t.m = t.n = n;
  for (int e = 0; e < grid.nnz(); ++e)
    if (grid.col[e] <= n / 2) t.add(grid.row[e], grid.col[e], grid.val[e]);
  for (int j = n / 2 + 1; j <= n; ++j) t.add(j, j, -1.0);
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 1);
  std::shuffle(perm.begin(), perm.end(), std::mt19937(9));
  Triplets shuffled = t;
  for (int &c : shuffled.col) c = perm[c - 1];
  Lu a(n, n, 40 * lu_test::storage_for(t)), b(n, n, 40 * lu_test::storage_for(t));
  ASSERT_EQ(a.factor(t), 0);
  ASSERT_EQ(b.factor(shuffled), 0);
  const int fill = a.lp(23) + a.lp(24), again = b.lp(23) + b.lp(24);
  EXPECT_LT(again, 1.1 * fill);
  const Dense B(shuffled);
  const std::vector<double> rhs = lu_test::random_vector(n, 4);
  EXPECT_LT(lu_test::relative_residual(B, b.solve(rhs), rhs), kTight);
}

}  // namespace

namespace {

// A pivotal method's basis on a k x k grid (k even): every other column a
// slack unit column, the rest 5-point columns. Once the slacks pivot, the
// rest falls apart into chains (the grid's columns of odd index), which
// factor without fill. Chains listed in `singular` get the values of a
// path's Neumann Laplacian (row sums zero), so each is one dependent
// column short of full rank, up to `offset` on its last diagonal.
Triplets pivotal_chains(int k, const std::vector<int> &singular, double offset) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Triplets t;
  t.m = t.n = k * k;
  for (int gi = 0; gi < k; ++gi)
    for (int gj = 0; gj < k; ++gj) {
      const int c = gi * k + gj;
      if (c % 2 == 0) {
        t.add(c + 1, c + 1, 1.0);
        continue;
      }
      const bool neumann = std::find(singular.begin(), singular.end(), gj) != singular.end();
      const int ends = (gi == 0) + (gi == k - 1);
      t.add(c + 1, c + 1, neumann ? 2.0 - ends + (gi == k - 1 ? offset : 0.0) : 4.0 + u(gen));
      const double off = neumann ? -1.0 : 0.0;
      if (gi > 0) t.add(c - k + 1, c + 1, neumann ? off : -1.0 + 0.5 * u(gen));
      if (gi < k - 1) t.add(c + k + 1, c + 1, neumann ? off : -1.0 + 0.5 * u(gen));
      if (gj > 0) t.add(c, c + 1, -1.0 + 0.5 * u(gen));
      if (gj < k - 1) t.add(c + 2, c + 1, -1.0 + 0.5 * u(gen));
    }
  return t;
}

}  // namespace

// The chains of a pivotal basis are ordered without fill (the factors hold
// exactly the basis's entries), and a dependent column inside a chain, or
// one whose pivot falls below the singularity tolerance, is found there.
TEST(LuFactorGrid, PivotalChainsFactorWithoutFillAndRevealTheirRank) {
  const int k = 40, n = k * k;
  const struct {
    const char *name;
    std::vector<int> singular;
    double offset;
    int dependent;
  } cases[] = {{"regular", {}, 0.0, 0},
               {"one chain", {17}, 0.0, 1},
               {"first and last chains", {1, k - 1}, 0.0, 2},
               {"below the tolerance", {9}, 1e-15, 1},
               {"above the tolerance", {9}, 1e-6, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Triplets t = pivotal_chains(k, c.singular, c.offset);
    Lu lu(n, n, 4 * lu_test::storage_for(t));
    ASSERT_EQ(lu.factor_fitting(t), c.dependent > 0 ? 1 : 0);
    EXPECT_EQ(lu.lp(11), c.dependent);
    if (c.dependent == 0) {
      EXPECT_EQ(lu.lp(23) + lu.lp(24), t.nnz());
    }
    int flagged = 0;
    for (int j = 0; j < n; ++j) flagged += lu.w[j] <= 0.0;
    EXPECT_EQ(flagged, c.dependent);
    for (int j = 0; j < n; ++j) {
      if (lu.w[j] > 0.0) continue;
      EXPECT_NE(std::find(c.singular.begin(), c.singular.end(), j % k), c.singular.end());
    }
    const Dense B(t);
    const std::vector<double> b = B.times(lu_test::random_vector(n, 3));
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual(B, x, b), 1e-12);
  }
}

// An order given for the next factorisation is taken as it is, whatever
// the pattern (the pivots follow it where the values allow), and one that
// is not a permutation is ignored.
TEST(LuFactorGrid, GivenOrderIsTakenAsItIs) {
  const int k = 20, n = k * k;
  const Triplets t = lu_test::grid(k, 0.0, 0.2, 4);
  std::vector<int> order(n);
  for (int q = 0; q < n; ++q) order[q] = (q * 7) % n + 1;  // 7 is prime to 400
  const Dense B(t);
  const std::vector<double> b = lu_test::random_vector(n, 8);
  {
    SCOPED_TRACE("a permutation");
    Lu lu(n, n, 40 * lu_test::storage_for(t));
    zarn::lu::give_order(n, order.data(), lu.ip.data(), lu.iq.data(), lu.luparm.data());
    ASSERT_EQ(lu.factor(t), 0);
    EXPECT_EQ(lu.iq, order);
    EXPECT_EQ(lu.ip, order);
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
  }
  {
    SCOPED_TRACE("not a permutation");
    std::vector<int> bad = order;
    bad[5] = bad[6];
    Lu lu(n, n, 40 * lu_test::storage_for(t));
    zarn::lu::give_order(n, bad.data(), lu.ip.data(), lu.iq.data(), lu.luparm.data());
    ASSERT_EQ(lu.factor(t), 0);
    EXPECT_TRUE(lu_test::is_permutation(lu.iq));
    EXPECT_LT(lu_test::relative_residual(B, lu.solve(b), b), kTight);
  }
}
