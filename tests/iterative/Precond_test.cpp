// The preconditioner records and their factors: the fillers' slots, the
// banded factors against a dense LDL' of the couplings they keep, and the
// incomplete LU with its adapted options, its care for A and for the basis
// it shares with the pivotal method.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "iterative_testing.hpp"
#include "linalg/sparse_impl.hpp"
#include "runtime/options.hpp"
#include "tests/problems/mcp_test_host.hpp"

namespace {

using namespace iterative_test;

double &option(zarn::CommonOption i) { return common_options[i].value; }

using PrecondTest = IterativeTest;

TEST_F(PrecondTest, FillersSetTheirSlots) {
  Precond P;
  Precond_Left_ILU(&P);
  const auto solve = P.left_solve, solve_t = P.left_solve_transposed;
  EXPECT_EQ(P.side, PRECOND_LEFT);
  EXPECT_NE(P.factor, nullptr);
  EXPECT_NE(P.release, nullptr);
  EXPECT_NE(solve, nullptr);
  EXPECT_NE(solve_t, nullptr);
  EXPECT_NE(solve, solve_t);
  EXPECT_EQ(P.right_solve, nullptr);
  EXPECT_EQ(P.right_solve_transposed, nullptr);
  Precond_Right_ILU(&P);
  EXPECT_EQ(P.side, PRECOND_RIGHT);
  EXPECT_EQ(P.left_solve, nullptr);
  EXPECT_EQ(P.right_solve, solve);
  EXPECT_EQ(P.right_solve_transposed, solve_t);
  Precond_Split_ILU(&P);  // the whole ILU on each side
  EXPECT_EQ(P.side, PRECOND_SPLIT);
  EXPECT_EQ(P.left_solve, solve);
  EXPECT_EQ(P.right_solve, solve);
  EXPECT_EQ(P.left_solve_transposed, solve_t);
  EXPECT_EQ(P.right_solve_transposed, solve_t);
  Precond_None(&P);
  EXPECT_EQ(P.side, 0);
  EXPECT_EQ(P.factor, nullptr);
  EXPECT_EQ(P.release, nullptr);
  EXPECT_EQ(P.left_solve, nullptr);
  EXPECT_EQ(P.right_solve_transposed, nullptr);

  // The variant follows the band: 1 diagonal, 2 tridiagonal, else general;
  // below 1 counts as 1, above 10 as 10.
  Precond d, t, g, big, zero, negative;
  Precond_Banded_Cholesky(&d, 1, 0.0, 0.0);
  Precond_Banded_Cholesky(&t, 2, 0.0, 0.0);
  Precond_Banded_Cholesky(&g, 3, 0.0, 0.0);
  Precond_Banded_Cholesky(&big, 12, 0.0, 0.0);
  Precond_Banded_Cholesky(&zero, 0, 0.0, 0.0);
  Precond_Banded_Cholesky(&negative, -3, 1.0, 2.0);
  for (const Precond *p : {&d, &t, &g, &big, &zero, &negative}) {
    EXPECT_EQ(p->side, PRECOND_LEFT);
    EXPECT_EQ(p->left_solve_transposed, p->left_solve);  // L D L' is symmetric
    EXPECT_EQ(p->right_solve, nullptr);
    EXPECT_EQ(p->right_solve_transposed, nullptr);
  }
  EXPECT_NE(d.factor, t.factor);
  EXPECT_NE(t.factor, g.factor);
  EXPECT_NE(d.left_solve, g.left_solve);
  EXPECT_EQ(big.factor, g.factor);
  EXPECT_EQ(big.left_solve, g.left_solve);
  EXPECT_EQ(zero.factor, d.factor);
  EXPECT_EQ(negative.left_solve, d.left_solve);
}

// The couplings of A'A the banded factor keeps with band b on m columns:
// the diagonal; pairs i < k <= i + b - 1 in the same group of b columns
// (for b = 2 every pair of neighbours); and, when the last group is short,
// pairs with k in it and i >= m - b + 2.
Dense kept_couplings(const Dense &a, int b) {
  const int m = static_cast<int>(a.size());
  Dense n(m, Vec(m, 0.0));
  const int last = (m - 1) / b * b;  // first column (0-based) of the last group
  for (int i = 0; i < m; ++i)
    for (int k = i; k < m && k < i + b; ++k) {
      // The tridiagonal factor streams: it couples every pair of neighbours.
      const bool same = b == 2 || i / b == k / b;
      const bool short_tail = m - last < b && k >= last && i + 1 >= m - b + 2;
      if (!(k == i || same || short_tail)) continue;
      double s = 0.0;
      for (int r = 0; r < m; ++r) s += a[r][i] * a[r][k];
      n[i][k] = n[k][i] = s;
    }
  return n;
}

// An unsymmetric, diagonally dominant m x m matrix without gaps in its pattern.
std::vector<Column> banded_test_matrix(int m, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Column> cols(m);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      if (i == j || (i + 2 * j) % 4 == 1)
        cols[j].emplace_back(i + 1, i == j ? 6.0 + u(rng) : u(rng));
  return cols;
}

struct BandCase {
  const char *name;
  int m, band;
};
const BandCase kBands[] = {{"diagonal", 5, 1},     {"tridiagonal", 5, 2}, {"m 6, b 3", 6, 3},
                           {"m 7, b 3", 7, 3},     {"m 10, b 4", 10, 4},  {"m 12, b 12", 12, 10},
                           {"m 3, b 5 (one short group)", 3, 5}};

// The solve applies the inverse of exactly the kept couplings.
TEST_F(PrecondTest, BandedFactorsInvertTheKeptCouplings) {
  for (const auto &c : kBands) {
    SCOPED_TRACE(c.name);
    const std::vector<Column> cols = banded_test_matrix(c.m, 7u + c.m);
    const Dense a = dense_of(c.m, cols);
    SparseMatrix *A = matrix(c.m, cols);
    Precond P;
    Precond_Banded_Cholesky(&P, c.band, 0.0, 0.0);
    P.factor(A);
    const Vec v = smooth(c.m);
    DenseVector *y = vec(v);
    P.left_solve(y);
    const Vec back = multiply(kept_couplings(a, c.band), sparse_test::values(y));
    for (int i = 0; i < c.m; ++i) EXPECT_NEAR(back[i], v[i], 1e-12 * std::fabs(v[i]) + 1e-13);
    P.release();
  }
}

// With m = 6 and b = 3 columns 3 and 4 lie in different groups: their
// multiplier stays 0; with m = 7 the short last group couples 6 and 7.
TEST_F(PrecondTest, GroupsDecideTheCouplings) {
  for (int m : {6, 7}) {
    SparseMatrix *A = matrix(m, banded_test_matrix(m, 3u));
    Precond P;
    Precond_Banded_Cholesky(&P, 3, 0.0, 0.0);
    P.factor(A);
    const double *l1 = CommonWorkspace_Chol_L()[1]->array;
    if (m == 6) {
      EXPECT_EQ(l1[2], 0.0);
      EXPECT_NE(l1[1], 0.0);
    } else {
      EXPECT_NE(l1[5], 0.0);
      EXPECT_EQ(l1[2], 0.0);
    }
  }
}

// The band is the module's: a record filled with band 5 factors and solves
// with the band of the latest filler, 3.
TEST_F(PrecondTest, LatestBandServesEveryBandedRecord) {
  const std::vector<Column> cols = banded_test_matrix(9, 5u);
  SparseMatrix *A = matrix(9, cols);
  Precond five, three;
  Precond_Banded_Cholesky(&five, 5, 0.0, 0.0);
  Precond_Banded_Cholesky(&three, 3, 0.0, 0.0);
  five.factor(A);
  DenseVector *y = vec(smooth(9));
  five.left_solve(y);
  const Vec back = multiply(kept_couplings(dense_of(9, cols), 3), sparse_test::values(y));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], smooth(9)[i], 1e-12);
}

// The incomplete LU factors a shifted copy: A keeps every bit, even where
// it stores no diagonal entry to shift.
TEST_F(PrecondTest, ILUHandsABackBitForBit) {
  std::vector<Column> cols = {{{1, 0.1}, {2, 0.7}}, {{1, 0.3}, {3, 0.2}}, {{2, 0.9}, {3, 0.1}}};
  SparseMatrix *A = matrix(3, cols);  // column 2 stores no (2, 2)
  const std::vector<Column> before = sparse_test::columns(A);
  const int flags = A->flags, nnz = A->nnz;
  option(zarn::kCommon_ilu_perturbation) = 0.3;
  Precond P;
  Precond_Left_ILU(&P);
  P.factor(A);
  EXPECT_NE(sink.log().find("ILU Factor: 0\n"), std::string::npos);
  const std::vector<Column> after = sparse_test::columns(A);
  ASSERT_EQ(after.size(), before.size());
  for (size_t j = 0; j < before.size(); ++j) {
    ASSERT_EQ(after[j].size(), before[j].size());
    for (size_t e = 0; e < before[j].size(); ++e) {
      EXPECT_EQ(after[j][e].first, before[j][e].first);
      EXPECT_EQ(std::memcmp(&after[j][e].second, &before[j][e].second, sizeof(double)), 0);
    }
  }
  EXPECT_EQ(A->flags, flags);
  EXPECT_EQ(A->nnz, nnz);
  // The factors are those of A + 0.3 I.
  Dense shifted = dense_of(3, cols);
  for (int i = 0; i < 3; ++i) shifted[i][i] += 0.3;
  DenseVector *y = vec({1.0, 2.0, 3.0});
  P.left_solve(y);
  const Vec back = multiply(shifted, sparse_test::values(y));
  EXPECT_NEAR(back[0], 1.0, 1e-12);
  EXPECT_NEAR(back[1], 2.0, 1e-12);
  EXPECT_NEAR(back[2], 3.0, 1e-12);
}

std::vector<std::string> lines_starting(const std::string &log, const std::string &head) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = log.find(head, at)) != std::string::npos) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at + head.size(), end - at - head.size()));
    at = end;
  }
  return out;
}

// Singular tries raise the shift from 0 to its initial value, then by the
// increase factor; the release decays it.
TEST_F(PrecondTest, SingularILUShiftsTheDiagonal) {
  SparseMatrix *A = matrix(3, {{{1, 0.0}}, {{2, -1.0}}, {{3, -10.0}}});
  Precond P;
  Precond_Left_ILU(&P);
  P.factor(A);
  EXPECT_EQ(lines_starting(sink.log(), "Perturbation  : "),
            (std::vector<std::string>{"0.0000e+00", "1.0000e+00", "1.0000e+01", "1.0000e+02"}));
  EXPECT_EQ(lines_starting(sink.log(), "ILU Factor: "),
            (std::vector<std::string>{"3", "3", "3", "0"}));
  EXPECT_EQ(option(zarn::kCommon_ilu_perturbation), 100.0);
  DenseVector *y = vec({100.0, 99.0, 90.0});
  P.left_solve(y);  // (A + 100 I)^-1
  EXPECT_NEAR(y->array[0], 1.0, 1e-14);
  EXPECT_NEAR(y->array[1], 1.0, 1e-14);
  EXPECT_NEAR(y->array[2], 1.0, 1e-14);
  P.release();
  EXPECT_EQ(option(zarn::kCommon_ilu_perturbation), 10.0);
}

// A shift of 1 decays to 0.1 at the release and to 0 once below the small
// value; the drop tolerance d becomes max(d^2, factorization_small_tolerance).
TEST_F(PrecondTest, ReleaseRelaxesTheAdaptedOptions) {
  SparseMatrix *A = matrix(16, stencil(4));
  const double small = option(zarn::kCommon_factorization_small_tolerance);
  struct ReleaseCase {
    double shift, drop, want_shift, want_drop;
  };
  const ReleaseCase cases[] = {{1.0, small, 0.1, small},
                               {1e-8, 1e-3, 0.0, 1e-6},
                               {0.0, 1e-9, 0.0, small}};
  for (const auto &c : cases) {
    option(zarn::kCommon_ilu_perturbation) = c.shift;
    option(zarn::kCommon_ilu_drop_tolerance) = c.drop;
    Precond P;
    Precond_Split_ILU(&P);
    P.factor(A);
    EXPECT_EQ(option(zarn::kCommon_factorization_small_tolerance), small);
    P.release();
    EXPECT_DOUBLE_EQ(option(zarn::kCommon_ilu_perturbation), c.want_shift);
    EXPECT_DOUBLE_EQ(option(zarn::kCommon_ilu_drop_tolerance), c.want_drop);
  }
}

// A matrix whose factors do not fit a storage that holds its entries alone,
// whatever the drop tolerance: entries far above 1, dense enough to fill in.
std::vector<Column> filling_matrix(int m) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(1000.0, 2000.0), p(0.0, 1.0);
  std::vector<Column> cols(m);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      if (i == j || p(rng) < 0.3) cols[j].emplace_back(i + 1, (p(rng) < 0.5 ? -1 : 1) * u(rng));
  return cols;
}

// Out of storage, each try drops more (the square root of the last drop
// tolerance); after ten tries the last value stays and the solves are the
// identity.
TEST_F(PrecondTest, StorageExhaustionRaisesTheDropTolerance) {
  while (commonWorkspace) CommonWorkspace_Destroy();
  CommonWorkspace_Create(100, 100);
  option(zarn::kCommon_factorization_elbowroom) = 0.0;
  const std::vector<Column> cols = filling_matrix(100);
  SparseMatrix *A = matrix(100, cols);
  const double small = option(zarn::kCommon_factorization_small_tolerance);
  Precond P;
  Precond_Right_ILU(&P);
  P.factor(A);
  const std::vector<std::string> drops = lines_starting(sink.log(), "Drop tolerance: ");
  ASSERT_EQ(drops.size(), 10u);
  EXPECT_EQ(drops[0], "8.1620e-15");
  EXPECT_EQ(drops[1], "9.0344e-08");
  EXPECT_EQ(drops[2], "3.0057e-04");
  EXPECT_EQ(drops[3], "1.7337e-02");
  EXPECT_EQ(drops[4], "1.3167e-01");
  EXPECT_EQ(lines_starting(sink.log(), "ILU Factor: "), std::vector<std::string>(10, "4"));
  EXPECT_NEAR(option(zarn::kCommon_ilu_drop_tolerance), std::pow(small, 1.0 / 1024), 1e-15);
  EXPECT_EQ(option(zarn::kCommon_factorization_small_tolerance), small);
  DenseVector *y = vec(smooth(100));
  P.right_solve(y);
  EXPECT_EQ(max_abs_diff(y, smooth(100)), 0.0);
}

// The basis is the pivotal method's too: after the ILU it grows its storage
// again for the next user, and once that user has factorised it the ILU
// solves no longer use what they find there.
TEST_F(PrecondTest, ILUSharesTheBasisSafely) {
  SparseMatrix *A = matrix(16, stencil(4));
  Precond P;
  Precond_Left_ILU(&P);
  P.factor(A);  // no release: the storage must not stay fixed
  const Dense d = dense_of(16, stencil(4));
  // Dense 100 x 100: more than the basis's present storage holds.
  std::vector<Column> dense_cols(100);
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i)
      dense_cols[j].emplace_back(i + 1, i == j ? 100.0 : 1.0 / (1 + i + j));
  SparseMatrix *other = matrix(100, dense_cols);
  Basis *B = CommonWorkspace_Basis();
  DenseVector *y = vec(smooth(16));
  P.left_solve(y);
  EXPECT_LT(max_abs_diff(vec(multiply(d, sparse_test::values(y))), smooth(16)), 1e-12);
  sink.clear();
  EXPECT_EQ(Basis_Factor(B, other, IDenseVector_Series(CommonWorkspace_COLS(), 100, 1, 1)), 0);
  EXPECT_EQ(sink.log().find("Tried to increase factorization size."), std::string::npos);
  DenseVector *z = vec(smooth(16));
  P.left_solve(z);
  P.left_solve_transposed(z);
  EXPECT_EQ(max_abs_diff(z, smooth(16)), 0.0);
}

// The ILU after a Zarn_Solve in the same process factors and solves as
// before, and a solve after the ILU is not hampered by it.
TEST_F(PrecondTest, ILUAndTheSolverTakeTurnsWithTheBasis) {
  Zarn_AddOptions(options());
  Options_Default(options());
  auto solve_lcp = [] {
    mcp_test::Host h = mcp_test::Host::linear({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}, {-1, -1, 1});
    h.l = {0, 0, 0};
    h.u = {1e20, 1e20, 1e20};
    MCP *mcp = MCP_Create(3, 9);
    h.install(mcp);
    SolveInfo info{};
    const int code = Zarn_Solve(mcp, &info);
    MCP_Destroy(mcp);
    return code;
  };
  ASSERT_EQ(solve_lcp(), 1);
  const std::vector<Column> cols = stencil(8);
  SparseMatrix *A = matrix(64, cols);
  const Vec want = dense_solve(dense_of(64, cols), smooth(64));
  Precond P;
  Precond_Left_ILU(&P);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    IterativeParameters p = parameters();
    DenseVector *x = vec({}, 64);
    CG(&p, &P, A, vec(smooth(64)), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_LE(p.iterations, 2);
    EXPECT_LT(max_abs_diff(x, want), 1e-9);
    EXPECT_EQ(solve_lcp(), 1);
  }
}

TEST_F(PrecondTest, Errors) {
  SparseMatrix *R = matrix(3, {{{1, 1.0}}, {{2, 1.0}}});
  SparseMatrix *A = matrix(5, banded_test_matrix(5, 1u));
  Precond P;
  EXPECT_ZARN_ERROR(Precond_None(nullptr), "Precond", "None", "null argument");
  EXPECT_ZARN_ERROR(Precond_Banded_Cholesky(nullptr, 3, 0, 0), "Precond", "Banded_Cholesky",
                    "null argument");
  EXPECT_ZARN_ERROR(Precond_Split_ILU(nullptr), "Precond", "Split_ILU", "null argument");
  struct FactorCase {
    int band;
    const char *op;
  };
  for (const FactorCase &c : {FactorCase{1, "Diagonal_Factor"}, FactorCase{2, "Tridiagonal_Factor"},
                              FactorCase{4, "Banded_Factor"}}) {
    Precond_Banded_Cholesky(&P, c.band, 0, 0);
    EXPECT_ZARN_ERROR(P.factor(R), "Precond", c.op, "sizes do not match");
    EXPECT_ZARN_ERROR(P.factor(nullptr), "Precond", c.op, "null argument");
  }
  Precond_Banded_Cholesky(&P, 4, 0, 0);
  P.factor(A);
  EXPECT_ZARN_ERROR(P.left_solve(vec({1, 2, 3})), "Precond", "Banded_Solve", "invalid argument");
  Precond_Left_ILU(&P);
  EXPECT_ZARN_ERROR(P.factor(R), "Precond", "ILU_Factor", "sizes do not match");
  EXPECT_ZARN_ERROR(
      {
        while (commonWorkspace) CommonWorkspace_Destroy();
        CommonWorkspace_Create(4, 4);
        P.factor(A);
      },
      "Precond", "ILU_Factor", "problem size too large");
  IterativeParameters p = parameters();
  EXPECT_ZARN_ERROR(CG(&p, &P, R, vec({1, 1, 1}), vec({}, 3)), "Iterative", "CG",
                    "sizes do not match");
}

}  // namespace
