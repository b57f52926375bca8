// lu8rpc: column replacement by updating the factors, checked against the
// replaced matrix after every step.
#include <gtest/gtest.h>

#include <numeric>

#include "lu_support.hpp"

namespace {

using lu_test::Dense;
using lu_test::Lu;
using lu_test::Triplets;

// A random sparse column: a few entries, one of them large.
std::vector<double> random_column(int m, std::mt19937 &gen, int entries) {
  std::uniform_int_distribution<int> pick(0, m - 1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> c(m, 0.0);
  for (int k = 0; k < entries; ++k) c[pick(gen)] = u(gen);
  c[pick(gen)] = 2.0 + u(gen);
  return c;
}

// A new column that keeps B nonsingular: small random entries and a large
// one in the column's home row (random_sparse puts each column's large
// entry first).
std::vector<int> home_rows(const Triplets &t) {
  std::vector<int> home(t.n, -1);
  for (int k = 0; k < t.nnz(); ++k)
    if (home[t.col[k] - 1] < 0) home[t.col[k] - 1] = t.row[k] - 1;
  return home;
}

std::vector<double> safe_column(int m, int home, std::mt19937 &gen, int entries) {
  std::vector<double> c = random_column(m, gen, entries);
  for (double &x : c) x *= 0.4;
  c[home] = 3.0;
  return c;
}

void set_column(Dense &B, int j, const std::vector<double> &c) {
  for (int i = 0; i < B.m; ++i) B.at(i, j) = c[i];
}

// Row counts add up to what luparm says U holds.
int stored_u(const Lu &lu) { return std::accumulate(lu.lenr.begin(), lu.lenr.end(), 0); }

void expect_solves(Lu &lu, const Dense &B, uint32_t seed, double tol) {
  const std::vector<double> b = lu_test::random_vector(B.m, seed);
  const std::vector<double> x = lu.solve(b);
  ASSERT_EQ(lu.inform, 0);
  EXPECT_LT(lu_test::relative_residual(B, x, b), tol);
  const std::vector<double> y = lu.solve_transpose(b);
  ASSERT_EQ(lu.inform, 0);
  EXPECT_LT(lu_test::relative_residual_transpose(B, y, b), tol);
}

struct ChainCase {
  const char *name;
  int n, per, steps;
  double utol;  // parmlu(2)
  int entries;  // of each new column
  uint32_t seed;
};

const ChainCase kChains[] = {
    {"n 50", 50, 3, 200, 10.0, 4, 1},
    {"n 120 dense columns", 120, 4, 200, 10.0, 40, 2},
    {"n 300", 300, 3, 200, 10.0, 6, 3},
    {"n 150 swaps favoured", 150, 4, 200, 1.0, 8, 4},
    {"n 150 swaps rare", 150, 4, 200, 1e8, 8, 5},
};

TEST(LuReplace, LongChainsMatchTheReplacedMatrix) {
  for (const auto &c : kChains) {
    SCOPED_TRACE(c.name);
    const Triplets t = lu_test::random_sparse(c.n, c.per, c.seed);
    Dense B(t);
    Lu lu(c.n, c.n, 20 * lu_test::storage_for(t));
    lu.pp(2) = c.utol;
    ASSERT_EQ(lu.factor(t), 0);
    const std::vector<int> home = home_rows(t);
    std::mt19937 gen(c.seed);
    std::uniform_int_distribution<int> pick(1, c.n);
    for (int step = 0; step < c.steps; ++step) {
      SCOPED_TRACE(step);
      const int jrep = pick(gen);
      const std::vector<double> col = safe_column(c.n, home[jrep - 1], gen, c.entries);
      set_column(B, jrep - 1, col);
      ASSERT_EQ(lu.replace(jrep, col), 0);
      EXPECT_EQ(lu.lp(11), 0);
      EXPECT_EQ(stored_u(lu), lu.lp(24));
      EXPECT_TRUE(lu_test::is_permutation(lu.ip));
      EXPECT_TRUE(lu_test::is_permutation(lu.iq));
      expect_solves(lu, B, 1000 + step, 1e-10);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(lu.lp(15), c.steps);
    for (double l : lu.multipliers()) ASSERT_LE(std::fabs(l), std::max(lu.pp(1), lu.pp(2)) * 1.000001);
  }
}

// The basis shape of a pivotal method: slack (unit) columns swapped for
// structural ones and back.
TEST(LuReplace, UnitColumnsInAndOut) {
  const int n = 200;
  Triplets t;
  t.m = t.n = n;
  for (int i = 1; i <= n; ++i) t.add(i, i, 1.0);
  Dense B(t);
  Lu lu(n, n, 40 * n);
  ASSERT_EQ(lu.factor(t), 0);
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(1, n);
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    const int jrep = pick(gen);
    std::vector<double> col(n, 0.0);
    if (step % 3 == 2) {
      col[jrep - 1] = 1.0;  // back to the slack
    } else {
      col = random_column(n, gen, 10);
      col[jrep - 1] = 3.0;
    }
    set_column(B, jrep - 1, col);
    ASSERT_EQ(lu.replace(jrep, col), 0);
    expect_solves(lu, B, step, 1e-10);
    if (HasFatalFailure()) return;
  }
}

// diag is the new pivot and vnorm the 1-norm of the transformed column.
TEST(LuReplace, ReportsPivotAndNorm) {
  Triplets t;
  t.m = t.n = 3;
  for (int i = 1; i <= 3; ++i) t.add(i, i, 1.0);
  Lu lu(3, 3, 60);
  ASSERT_EQ(lu.factor(t), 0);
  double diag = 0;
  ASSERT_EQ(lu.replace(2, {1.0, 5.0, 0.0}, &diag), 0);
  EXPECT_DOUBLE_EQ(diag, 5.0);
  const std::vector<double> x = lu.solve({1.0, 5.0, 0.0});
  EXPECT_NEAR(x[0], 0.0, 1e-15);
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[2], 0.0, 1e-15);
}

Triplets to_triplets(const Dense &B) {
  Triplets t;
  t.m = B.m;
  t.n = B.n;
  for (int j = 0; j < B.n; ++j)
    for (int i = 0; i < B.m; ++i)
      if (B.at(i, j) != 0) t.add(i + 1, j + 1, B.at(i, j));
  return t;
}

// A column that makes B singular leaves its position unpivoted (-1); a
// good column in its place repairs the rank (1); a pivoted column of
// rank-deficient factors is not replaced (2).
TEST(LuReplace, RankChanges) {
  const int n = 30;
  const Triplets t = lu_test::random_sparse(n, 3, 81);
  Dense B(t);
  Lu lu(n, n, 40 * lu_test::storage_for(t));
  ASSERT_EQ(lu.factor(t), 0);

  std::vector<double> copy(n);
  for (int i = 0; i < n; ++i) copy[i] = 2.0 * B.at(i, 4);
  set_column(B, 9, copy);
  double diag = 1;
  EXPECT_EQ(lu.replace(10, copy, &diag), -1);
  EXPECT_EQ(lu.lp(11), 1);
  EXPECT_NEAR(diag, 0.0, 1e-12);
  EXPECT_TRUE(lu_test::is_permutation(lu.ip));
  EXPECT_TRUE(lu_test::is_permutation(lu.iq));
  EXPECT_EQ(lu.iq[n - 1], 10);  // the dependent column comes last
  {
    // Still usable: a consistent system is solved.
    const std::vector<double> b = B.times(lu_test::random_vector(n, 82));
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu.pp(20), 1e-10);
    EXPECT_LT(lu_test::relative_residual(B, x, b), 1e-12);
  }
  // Replacing a pivoted column now is declined and changes nothing.
  std::vector<double> other = lu_test::random_vector(n, 83);
  EXPECT_EQ(lu.replace(3, other), 2);
  EXPECT_EQ(lu.lp(11), 1);

  std::mt19937 gen(84);
  const std::vector<double> good = random_column(n, gen, 8);
  set_column(B, 9, good);
  EXPECT_EQ(lu.replace(10, good, &diag), 1);
  EXPECT_NE(diag, 0.0);
  EXPECT_EQ(lu.lp(11), 0);
  expect_solves(lu, B, 85, 1e-10);
  // and the chain goes on
  std::vector<int> home = home_rows(t);
  home[9] = home[4];  // column 10 is a multiple of column 5 before the repair
  for (int step = 0; step < 20; ++step) {
    const int jrep = 1 + (7 * step) % n;
    if (jrep == 10) continue;
    const std::vector<double> col = safe_column(n, home[jrep - 1], gen, 5);
    set_column(B, jrep - 1, col);
    ASSERT_EQ(lu.replace(jrep, col), 0);
  }
  expect_solves(lu, B, 86, 1e-10);
}

// Singular from the factorisation: the dependent column replaced by one that
// pivots in a free row.
TEST(LuReplace, RepairsSingularFactorisation) {
  Triplets t;
  t.m = t.n = 4;
  const double rows[4][4] = {{1, 2, 1, 0}, {0, 1, 0, 3}, {2, 0, 2, 1}, {0, 5, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (rows[i][j] != 0) t.add(i + 1, j + 1, rows[i][j]);
  Dense B(t);
  Lu lu(4, 4, 200);
  ASSERT_EQ(lu.factor(t), 1);
  int dep = 0;
  for (int j = 0; j < 4; ++j)
    if (lu.w[j] <= 0) dep = j + 1;
  ASSERT_NE(dep, 0);
  const std::vector<double> col = {0.0, 1.0, 1.0, 7.0};
  set_column(B, dep - 1, col);
  EXPECT_EQ(lu.replace(dep, col), 1);
  EXPECT_EQ(lu.lp(11), 0);
  expect_solves(lu, B, 91, 1e-12);

  // A replacement that is still dependent keeps the rank (-1).
  Lu again(4, 4, 200);
  ASSERT_EQ(again.factor(t), 1);
  std::vector<double> same(4);
  for (int i = 0; i < 4; ++i) same[i] = Dense(t).at(i, 0) + Dense(t).at(i, 1);
  EXPECT_EQ(again.replace(dep, same), -1);
  EXPECT_EQ(again.lp(11), 1);
}

// A tall matrix of full column rank: the replaced column may pivot on a
// row that had none.
TEST(LuReplace, TallMatrix) {
  const int m = 40, n = 25;
  Triplets t;
  t.m = m;
  t.n = n;
  std::mt19937 gen(101);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int j = 1; j <= n; ++j) {
    t.add(j, j, 2.0 + u(gen));
    t.add(1 + (j * 7) % m, j, u(gen));
  }
  Dense B(t);
  Lu lu(m, n, 4000);
  ASSERT_EQ(lu.factor(t), 0);
  for (int step = 0; step < 30; ++step) {
    SCOPED_TRACE(step);
    const int jrep = 1 + (step * 11) % n;
    std::vector<double> col = random_column(m, gen, 4);
    col[n + step % (m - n)] = 5.0;  // large in a row without a pivot
    set_column(B, jrep - 1, col);
    ASSERT_EQ(lu.replace(jrep, col), 0);
    const std::vector<double> x0 = lu_test::random_vector(n, step);
    const std::vector<double> b = B.times(x0);
    const std::vector<double> x = lu.solve(b);
    EXPECT_EQ(lu.inform, 0);  // free rows remain, but b is in the range
    EXPECT_LT(lu.pp(20), 1e-10);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], x0[j], 1e-10);
  }
}

// Storage: updates compress the file when it fills; when it truly cannot
// hold more, 7 with a larger length, and a refactorisation in that much
// room goes on.
TEST(LuReplace, StorageRunsOut) {
  const int n = 150;
  const Triplets t = lu_test::random_sparse(n, 3, 111);
  const std::vector<int> home = home_rows(t);
  Dense B(t);
  Lu probe(n, n, 40 * lu_test::storage_for(t));
  ASSERT_EQ(probe.factor(t), 0);
  Lu lu(n, n, probe.lp(13) + 2 * n);
  ASSERT_EQ(lu.factor(t), 0);
  std::mt19937 gen(112);
  std::uniform_int_distribution<int> pick(1, n);
  const int compressions = lu.lp(26);
  int inform = 0, steps = 0;
  Dense before = B;
  while (inform == 0 && steps < 2000) {
    const int jrep = pick(gen);
    const std::vector<double> col = safe_column(n, home[jrep - 1], gen, 30);
    before = B;
    set_column(B, jrep - 1, col);
    inform = lu.replace(jrep, col);
    ++steps;
    if (inform == 0 && steps % 10 == 0) {
      expect_solves(lu, B, steps, 1e-9);
      if (HasFatalFailure()) return;
    }
  }
  ASSERT_EQ(inform, 7);
  EXPECT_GT(lu.lp(26), compressions);
  EXPECT_GT(lu.lp(13), lu.lena);
  // Never silently wrong: the factors still solve the matrix before the
  // failed replacement, or they say they cannot be used.
  const std::vector<double> b = lu_test::random_vector(n, 114);
  const std::vector<double> x = lu.solve(b);
  if (lu.inform != 8) {
    EXPECT_EQ(lu.inform, 0);
    EXPECT_LT(lu_test::relative_residual(before, x, b), 1e-9);
  }
  Lu bigger(n, n, lu.lp(13));
  ASSERT_EQ(bigger.factor_fitting(to_triplets(B)), 0);
  expect_solves(bigger, B, 113, 1e-10);
}

TEST(LuReplace, BadArguments) {
  Triplets t;
  t.m = t.n = 3;
  for (int i = 1; i <= 3; ++i) t.add(i, i, 1.0);
  Lu lu(3, 3, 60);
  EXPECT_EQ(lu.replace(1, {1, 0, 0}), 8);  // nothing factorised yet
  ASSERT_EQ(lu.factor(t), 0);
  EXPECT_EQ(lu.replace(0, {1, 0, 0}), 3);
  EXPECT_EQ(lu.replace(4, {1, 0, 0}), 3);
  lu.solve({1, 0, 0});
  const int mode1 = 2, mode2 = 2, jrep = 1;
  double d, vn;
  zarn::lu8rpc(&mode1, &mode2, &lu.m, &lu.n, &jrep, lu.v.data(), lu.w.data(), &lu.lena,
               lu.luparm.data(), lu.parmlu.data(), lu.a.data(), lu.indc.data(), lu.indr.data(),
               lu.ip.data(), lu.iq.data(), lu.lenc.data(), lu.lenr.data(), lu.locc.data(),
               lu.locr.data(), &lu.inform, &d, &vn);
  EXPECT_EQ(lu.inform, 3);
}

// The basis keeps its singularity marks in w across updates.
TEST(LuReplace, LeavesWAlone) {
  const Triplets t = lu_test::random_sparse(20, 3, 121);
  Lu lu(20, 20, 2000);
  ASSERT_EQ(lu.factor(t), 0);
  std::vector<double> marks(20);
  for (int j = 0; j < 20; ++j) marks[j] = lu.w[j] = 0.5 + j;
  std::mt19937 gen(122);
  ASSERT_EQ(lu.replace(5, random_column(20, gen, 5)), 0);
  EXPECT_EQ(lu.w, marks);
}

}  // namespace
