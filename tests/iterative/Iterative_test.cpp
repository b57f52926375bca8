// The frame every method shares: the start conventions, the summary and the
// progress lines, the preconditioner's activation with factor and release,
// the guards against 0/0, NaN and scale, and the argument checks.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "iterative_testing.hpp"

namespace {

using namespace iterative_test;

using FrameTest = IterativeTest;

using zarn_test::count;

// b = 0 ends every method with x = 0 and status 0, without dividing by ||b||.
// LSQR has no test on ||b||: from x = 0 it ends by its alpha beta test.
TEST_F(FrameTest, ZeroRightHandSideGivesZero) {
  SparseMatrix *A = matrix(16, stencil(4));
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    sink.clear();
    IterativeParameters p = parameters();
    p.use_start = m.method != LSQR;
    DenseVector *x = vec(smooth(16));
    m.method(&p, nullptr, A, vec(Vec(16, 0.0)), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    EXPECT_EQ(p.iterations, 0);
    EXPECT_EQ(p.residual, 0.0);
    EXPECT_EQ(p.relative_residual, 0.0);
    EXPECT_EQ(max_abs_diff(x, Vec(16, 0.0)), 0.0);
    EXPECT_NE(sink.log().find("Termination         : Solved to tolerances.\n"), std::string::npos);
  }
}

TEST_F(FrameTest, SummaryOnTheLogChannelOnly) {
  SparseMatrix *A = matrix(2, {{{1, 4.0}, {2, 1.0}}, {{1, 1.0}, {2, 3.0}}});
  IterativeParameters p = parameters(10, 1e-12);
  CG(&p, nullptr, A, vec({1.0, 2.0}), vec({}, 2));
  ASSERT_EQ(p.iterations, 2);
  char tail[256];
  std::snprintf(tail, sizeof tail,
                "Iterative Method Summary.\n"
                "Iterations          : 2\n"
                "Absolute Residual   : %5.4e\n"
                "Relative Residual   : %5.4e\n"
                "Termination         : Solved to tolerances.\n",
                p.residual, p.relative_residual);
  const std::string &log = sink.log();
  ASSERT_GE(log.size(), std::strlen(tail));
  EXPECT_EQ(log.substr(log.size() - std::strlen(tail)), tail);
  EXPECT_EQ(log.substr(0, log.size() - std::strlen(tail)), "CG 1: 2.5000e-01\n");
  EXPECT_EQ(sink.status(), "");
  EXPECT_EQ(sink.listing(), "");
  EXPECT_NEAR(p.relative_residual, p.residual / std::sqrt(5.0), 1e-30);
}

struct EndCase {
  const char *name;
  int limit;
  double tolerance;
  int status, iterations;
  const char *termination;
};

// With an iteration limit of 0, CG stops before its first iteration while
// the standard-start methods make one; a tolerance above the starting ratio
// ends CG at once.
TEST_F(FrameTest, LimitsAndTheStartingRatio) {
  SparseMatrix *A = matrix(64, stencil(8));
  const EndCase cg[] = {
      {"limit 0", 0, 1e-10, ITERATIVE_LIMIT, 0, "Iteration limit.\n"},
      {"limit 3", 3, 1e-10, ITERATIVE_LIMIT, 3, "Iteration limit.\n"},
      {"tolerance 2", 100, 2.0, ITERATIVE_SOLVED, 0, "Solved to tolerances.\n"},
  };
  for (const auto &c : cg) {
    SCOPED_TRACE(c.name);
    sink.clear();
    IterativeParameters p = parameters(c.limit, c.tolerance);
    CG(&p, nullptr, A, vec(smooth(64)), vec({}, 64));
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.iterations, c.iterations);
    EXPECT_NE(sink.log().find(std::string("Termination         : ") + c.termination),
              std::string::npos);
  }
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    sink.clear();
    IterativeParameters p = parameters(0);
    m.method(&p, nullptr, A, vec(smooth(64)), vec({}, 64));
    EXPECT_EQ(p.status, ITERATIVE_LIMIT);
    EXPECT_EQ(p.iterations, m.limit0_iterations);
    if (m.method == LSQR) {
      EXPECT_NE(sink.log().find("lsqr iterlim.\n"), std::string::npos);
    }
  }
}

// use_start 0 overwrites x before reading it (a NaN start is harmless);
// use_start 1 starts from it (the exact solution ends at once). DLSQR
// starts from the x given whatever use_start says.
TEST_F(FrameTest, UseStart) {
  const std::vector<Column> cols = stencil(4);
  SparseMatrix *A = matrix(16, cols);
  const Vec want = smooth(16);
  const Vec b = multiply(dense_of(16, cols), want);
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    IterativeParameters p = parameters(200, 1e-9);
    if (m.method != dlsqr_undamped) {
      m.method(&p, nullptr, A, vec(b), vec(Vec(16, std::nan(""))));
      EXPECT_EQ(p.status, ITERATIVE_SOLVED);
      EXPECT_LT(p.relative_residual, 1e-7);
    }
    p = parameters(200, 1e-9);
    p.use_start = 1;
    DenseVector *x = vec(want);
    m.method(&p, nullptr, A, vec(b), x);
    EXPECT_EQ(p.status, ITERATIVE_SOLVED);
    if (m.method == LSQR) {  // no start test: it works on the rounding of b - A x
      EXPECT_LT(max_abs_diff(x, want), 1e-14);
      continue;
    }
    EXPECT_EQ(p.iterations, 0);
    EXPECT_EQ(max_abs_diff(x, want), 0.0);
  }
  // DLSQR with use_start 0 still starts from the exact solution passed in.
  IterativeParameters p = parameters();
  DenseVector *x = vec(want);
  DLSQR(&p, nullptr, 0.0, A, vec(b), x);
  EXPECT_EQ(p.iterations, 0);
  EXPECT_EQ(max_abs_diff(x, want), 0.0);
}

// Progress after iterations 1, 101, 201, ... and never at 0, in each
// method's own format (TFQMR's 101 is the first half of a pass, GMRES's and
// R_ORMIN's the first step of the second cycle).
TEST_F(FrameTest, ProgressLines) {
  CommonWorkspace_Size(6400, 40000);
  SparseMatrix *A = matrix(6400, stencil(80));
  const Vec b = smooth(6400);
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    sink.clear();
    IterativeParameters p = parameters(102, 1e-14);
    m.method(&p, nullptr, A, vec(b), vec({}, 6400));
    ASSERT_EQ(p.iterations, 102);
    const std::string label(m.label);
    EXPECT_EQ(count(sink.log(), label + " 1: "), 1);
    EXPECT_EQ(count(sink.log(), label + " 101: "), 1);
    EXPECT_EQ(count(sink.log(), label + " 0: "), 0);
    const int end_lines = m.method == LSQR ? 1 : 0;  // "lsqr iterlim."
    EXPECT_EQ(count(sink.log(), "\n"), 2 + end_lines + 5);
  }
  // Ratio and norm: nr / nr0 and nr for CG_NE; GMRES's first step of a
  // cycle has |G_1| = beta.
  sink.clear();
  IterativeParameters p = parameters(2);
  CG_NE(&p, nullptr, A, vec(b), vec({}, 6400));
  double ratio = 0, nr = 0;
  ASSERT_EQ(std::sscanf(sink.log().c_str(), "CG_NE 1: %lf(%lf)\n", &ratio, &nr), 2);
  EXPECT_GT(nr, 0.0);
  EXPECT_NEAR(ratio, nr / DenseVector_TwoNorm(vec(b)), 1e-4 * ratio);
  sink.clear();
  GMRES(&p, nullptr, A, vec(b), vec({}, 6400));
  ASSERT_EQ(std::sscanf(sink.log().c_str(), "GMRES 1: %lf(%lf)\n", &ratio, &nr), 2);
  EXPECT_EQ(ratio, 1.0);
  EXPECT_NEAR(nr, DenseVector_TwoNorm(vec(b)), 1e-4 * nr);
}

// A record the test can watch: which slots ran, and the log's length when
// release ran (it must be the method's last action, after the summary).
struct Watch {
  static int factors, releases, left, left_t, right, right_t;
  static size_t log_at_release;
  static zarn_test::RecordingSink *sink;
  static void reset() { factors = releases = left = left_t = right = right_t = 0; }
  static Precond all(int side) {
    Precond P;
    P.side = side;
    P.factor = [](SparseMatrix *) { ++factors; };
    P.release = [] {
      ++releases;
      log_at_release = sink->log().size();
    };
    P.left_solve = [](DenseVector *) { ++left; };
    P.left_solve_transposed = [](DenseVector *) { ++left_t; };
    P.right_solve = [](DenseVector *) { ++right; };
    P.right_solve_transposed = [](DenseVector *) { ++right_t; };
    return P;
  }
};
int Watch::factors, Watch::releases, Watch::left, Watch::left_t, Watch::right, Watch::right_t;
size_t Watch::log_at_release;
zarn_test::RecordingSink *Watch::sink;

TEST_F(FrameTest, PreconditionerActivation) {
  Watch::sink = &sink;
  SparseMatrix *A = matrix(16, stencil(4));
  struct Activation {
    const char *name;
    int side, use_precond;
    bool left, right;
  };
  const Activation cases[] = {{"left", PRECOND_LEFT, 1, true, false},
                              {"right", PRECOND_RIGHT, 1, false, true},
                              {"split", PRECOND_SPLIT, 1, true, true},
                              {"side 3", 3, 1, false, false},
                              {"side -1", -1, 1, false, false},
                              {"use_precond 0", PRECOND_SPLIT, 0, false, false}};
  for (const auto &c : cases) {
    for (const auto &m : kAllMethods) {
      SCOPED_TRACE(std::string(c.name) + ", " + m.name);
      Watch::reset();
      sink.clear();
      Precond P = Watch::all(c.side);
      IterativeParameters p = parameters(5, 1e-14);
      p.use_precond = c.use_precond;
      m.method(&p, &P, A, vec(smooth(16)), vec({}, 16));
      const bool active = c.left || c.right;
      EXPECT_EQ(Watch::factors, active ? 1 : 0);
      EXPECT_EQ(Watch::releases, active ? 1 : 0);
      EXPECT_EQ(Watch::left > 0, c.left);
      EXPECT_EQ(Watch::right > 0, c.right);
      EXPECT_EQ(Watch::left_t > 0, c.left && m.transposed);
      EXPECT_EQ(Watch::right_t > 0, c.right && m.transposed);
      if (active) {
        EXPECT_EQ(Watch::log_at_release, sink.log().size());
      }
    }
  }
  // An empty slot is skipped while the side's other slots still run.
  Watch::reset();
  Precond P = Watch::all(PRECOND_SPLIT);
  P.left_solve = nullptr;
  P.release = nullptr;
  IterativeParameters p = parameters(5, 1e-14);
  CG_NR(&p, &P, A, vec(smooth(16)), vec({}, 16));
  EXPECT_EQ(Watch::factors, 1);
  EXPECT_GT(Watch::left_t, 0);
  EXPECT_GT(Watch::right, 0);
  EXPECT_EQ(p.iterations, 5);
}

// Divergence is growth over the starting residual: b scaled by 2^20 (about
// 1e6; a power of two scales every iterate exactly) solves as b itself.
TEST_F(FrameTest, ScaledRightHandSideSolvesAlike) {
  const std::vector<Column> cols = stencil(8, 0.2);
  SparseMatrix *A = matrix(64, cols);
  Vec big = smooth(64);
  for (double &t : big) t *= 1048576.0;
  for (const auto &m : kAllMethods) {
    if (m.symmetric || m.may_stagnate) continue;
    SCOPED_TRACE(m.name);
    IterativeParameters small = parameters(), large = parameters();
    m.method(&small, nullptr, A, vec(smooth(64)), vec({}, 64));
    m.method(&large, nullptr, A, vec(big), vec({}, 64));
    EXPECT_EQ(large.status, ITERATIVE_SOLVED);
    EXPECT_EQ(large.iterations, small.iterations);
    EXPECT_EQ(large.relative_residual, small.relative_residual);
  }
}

// A NaN or an infinity in the data ends every method with status 3 at once
// instead of running to the limit with a NaN x.
TEST_F(FrameTest, NonFiniteDataEndsWithStatusThree) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Poison {
    const char *name;
    double entry, rhs;
  };
  const Poison cases[] = {{"NaN in A", nan, 1.0}, {"inf in A", inf, 1.0}, {"NaN in b", 1.0, nan},
                          {"inf in b", 1.0, inf}};
  for (const auto &c : cases) {
    std::vector<Column> cols = stencil(4);
    cols[5][1].second = c.entry == 1.0 ? cols[5][1].second : c.entry;
    SparseMatrix *A = matrix(16, cols);
    Vec b = smooth(16);
    b[3] = c.rhs == 1.0 ? b[3] : c.rhs;
    for (const auto &m : kAllMethods) {
      SCOPED_TRACE(std::string(c.name) + ", " + m.name);
      sink.clear();
      IterativeParameters p = parameters(1000);
      m.method(&p, nullptr, A, vec(b), vec({}, 16));
      EXPECT_EQ(p.status, ITERATIVE_ERROR);
      EXPECT_LE(p.iterations, 2);
      EXPECT_NE(sink.log().find("Termination         : Error reported.\n"), std::string::npos);
    }
  }
}

TEST_F(FrameTest, Errors) {
  SparseMatrix *A = matrix(16, stencil(4));
  SparseMatrix *R = matrix(3, {{{1, 1.0}}, {{2, 1.0}}});
  IterativeParameters p = parameters();
  DenseVector *b = vec(smooth(16)), *x = vec({}, 16);
  EXPECT_ZARN_ERROR(CG(nullptr, nullptr, A, b, x), "Iterative", "CG", "null argument");
  EXPECT_ZARN_ERROR(CR(&p, nullptr, nullptr, b, x), "Iterative", "CR", "null argument");
  EXPECT_ZARN_ERROR(CG_NE(&p, nullptr, A, nullptr, x), "Iterative", "CG_NE", "null argument");
  EXPECT_ZARN_ERROR(CG_NR(&p, nullptr, A, b, nullptr), "Iterative", "CG_NR", "null argument");
  EXPECT_ZARN_ERROR(CG(&p, nullptr, R, vec({1, 1, 1}), vec({}, 3)), "Iterative", "CG",
                    "sizes do not match");
  EXPECT_ZARN_ERROR(CR(&p, nullptr, R, vec({1, 1, 1}), vec({}, 3)), "Iterative", "CR",
                    "sizes do not match");
  EXPECT_ZARN_ERROR(CG_NR(&p, nullptr, R, vec({1, 1}), vec({}, 3)), "Iterative", "CG_NR",
                    "invalid argument");
  EXPECT_ZARN_ERROR(CG_NR(&p, nullptr, R, vec({1, 1, 1}), vec({}, 1)), "Iterative", "CG_NR",
                    "dest too small");
  // Every method reports under its own name; the square ones refuse a
  // rectangular A.
  for (const auto &m : kAllMethods) {
    SCOPED_TRACE(m.name);
    EXPECT_ZARN_ERROR(m.method(&p, nullptr, nullptr, b, x), "Iterative", m.name,
                      "null argument");
    if (!m.rectangular) {
      EXPECT_ZARN_ERROR(m.method(&p, nullptr, R, vec({1, 1, 1}), vec({}, 3)), "Iterative",
                        m.name, "sizes do not match");
    }
  }
  // DLSQR reads x whatever use_start says: it must have A's columns.
  EXPECT_ZARN_ERROR(DLSQR(&p, nullptr, 0.0, A, b, x), "Iterative", "DLSQR", "invalid argument");
  IterativeParameters start = parameters();
  start.use_start = 1;
  EXPECT_ZARN_ERROR(CG_NE(&start, nullptr, R, vec({1, 1, 1}), vec({1, 1, 1})), "Iterative",
                    "CG_NE", "invalid argument");
  EXPECT_ZARN_ERROR(
      {
        while (commonWorkspace) CommonWorkspace_Destroy();
        CommonWorkspace_Create(15, 100);
        CG(&p, nullptr, A, b, x);
      },
      "Iterative", "CG", "problem size too large");
  EXPECT_ZARN_ERROR(
      {
        while (commonWorkspace) CommonWorkspace_Destroy();
        CG(&p, nullptr, A, b, x);
      },
      "CommonWorkspace", "IterativeAllocate", "null workspace");
}

}  // namespace
