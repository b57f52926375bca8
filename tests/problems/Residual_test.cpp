// Residual functions: every branch of every kind on one component, the
// norms and the index rule, the scalar functions' accuracy, and the errors.
#include <cmath>
#include <functional>
#include <string>

#include "problems/residual_impl.hpp"
#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;

namespace {

// Checks residual kinds 0 to 7 against hand-computed values. A table row goes through
// signed_component to the function of its kind, then as vectors of length one through
// MCP_Residual_FFunction under three norms. Later tests use the same entry point for sums, ties,
// empty input, NaN and cancellation, and a second table lists calls that must end in an error.
// Norm code 0 is the sum of magnitudes, 1 the Euclidean norm and 2 the largest magnitude; indices
// count from 1. Lambda reaches the vector entry point through the shared common_options, not as an
// argument.
class ResidualTest : public zarn_test::ZarnTest {};

// Nonzero on purpose: a branch that compared with the bound or with 0 by equality would miss it,
// so the cases using it reach the tolerance branches.
constexpr double kEpsTiny = 1e-17;  // below the residual's EPS

// Rows are filled by position and the last five fields are all doubles, so a swapped l, u, x, F or
// r still compiles and merely tests another point.
struct BranchCase {
  const char *name;
  int kind;
  double l, u, x, F;
  double r;  // the component's residual (kind 4: the sum of its parts)
};

// Roots for the two kind 7 rows that lie outside one bound while the other is finite: at x = 4, l
// = 0, F = 4 it is sqrt(4^2 + 4^2) = sqrt(32), and at x = -3, u = 5, F = -4 it is sqrt(8^2 + 4^2)
// = sqrt(80). They must stay defined above kBranches, which reads them during its own
// initialisation.
const double kRoot32 = std::sqrt(32.0), kRoot80 = std::sqrt(80.0);

// With phi(a, b) = sqrt(a^2 + b^2) - a - b, a two-sided kind 1 row nests two calls: for u = 4.5, x
// = 1.5, F = -4 the inner phi(u - x, -F) = phi(3, 4) = -2, and the outer phi(x - l, -2) = phi(1.5,
// -2) = 2.5 - 1.5 + 2 = 3. Kinds 3 and 6 are tabulated as magnitudes, so F = -1 inside the bounds
// gives +1 for kind 3. A kind 4 row must have a single nonzero part, or its Euclidean norm would
// differ from the sum in r.
const BranchCase kBranches[] = {
    // normal map
    {"0: at lower with F > 0", 0, 0, 5, 0, 2, 0},
    {"0: at lower with F = 0", 0, 0, 5, 0, 0, 0},
    {"0: at lower with F < 0", 0, 0, 5, 0, -2, -2},
    {"0: at upper with F < 0", 0, 0, 5, 5, -1, 0},
    {"0: at upper with F > 0", 0, 0, 5, 5, 3, 3},
    {"0: inside", 0, 0, 5, 2, -4, -4},
    {"0: fixed", 0, 1, 1, 1, -6, 0},
    // Fischer-Burmeister: phi(3, 4) = -2, phi(3, -4) = 6
    {"1: both bounds", 1, 0, 4.5, 1.5, -4, 3},
    {"1: lower only", 1, 1, kInf, 4, 4, -2},
    {"1: upper only", 1, -kInf, 5, 2, 4, 6},
    {"1: free", 1, -kInf, kInf, 2, -7, -7},
    {"1: solution inside", 1, 0, 4, 2, 0, 0},
    {"1: solution at lower", 1, 0, 4, 0, 3, 0},
    {"1: degenerate pair is exactly 0", 1, 0, kInf, kEpsTiny, kEpsTiny, 0},
    // penalised: lambda 0.8, psi(3, 4) = -1.6 - 2.4, psi(3, -4) = 4.8
    {"2: both bounds, plain phi outside", 2, 0, 6, 3, -4, 6},
    {"2: lower only", 2, 0, kInf, 3, 4, -4},
    {"2: upper only", 2, -kInf, 5, 2, 4, 4.8},
    {"2: free", 2, -kInf, kInf, 1, 9, 9},
    // minimum map
    {"3: x - F below l", 3, 0, 10, 2, 5, 2},
    {"3: x - F above u", 3, 0, 3, 5, 1, 2},
    {"3: projection inside", 3, 0, 10, 4, -1, 1},
    // complementarity measure
    {"4: below the lower bound", 4, 2, 10, 1, 3, 1},
    {"4: lower product", 4, 0, 10, 2, 3, 6},
    {"4: upper product, lower infinite", 4, -kInf, 9, 4, -2, 1},
    {"4: above the upper bound", 4, 0, 1, 3, 0, 2},
    {"4: a bound beyond -infinity is infinite", 4, -2e20, kInf, -3e20, 0, 0},
    // bound-scaled penalty, lambda 0.8
    {"5: free", 5, -kInf, kInf, 0, 3, 3},
    {"5: lower only", 5, 0, kInf, 3, 4, 0.8 * -2.0 - 0.2 * 3.0 * 4.0},
    {"5: upper only", 5, -kInf, 5, 2, 4, 0.8 * -6.0 - 0.2 * 4.0},
    {"5: both bounds", 5, 0, 4.5, 1.5, -4, 0.8 * 3.0 + 0.2 * (3.0 / 5.5) * 4.0},
    // projected: two parts
    {"6: lower part", 6, 0, 10, 3, 4, 2},
    {"6: below the lower bound", 6, 0, kInf, -3, 4, 3},
    {"6: lower infinite", 6, -kInf, 10, 6, 3, 3},
    {"6: free, F < 0", 6, -kInf, kInf, 0, -2, 2},
    {"6: both parts", 6, 0, kInf, -3, -4, 5},
    // split treatment, F >= 0
    {"7: below the lower bound", 7, 0, 5, -2, 1, -2},
    {"7: within EPS of l, F large", 7, 0, 5, kEpsTiny, 100, 0},
    {"7: inside, F within EPS", 7, 0, 5, 2, kEpsTiny, 0},
    {"7: inside, lower infinite", 7, -kInf, 5, 2, 3, 3},
    {"7: inside, lower finite", 7, 0, 5, 3, 4, 2},
    {"7: just above u, F within EPS", 7, -1, 0, kEpsTiny, 0, 0},
    {"7: above u, lower finite", 7, 0, 1, 4, 4, 9.0 - kRoot32},
    {"7: above u, lower infinite", 7, -kInf, 1, 4, 4, 5},
    // split treatment, F < 0
    {"7: above the upper bound", 7, 0, 5, 7, -1, 2},
    {"7: at u, F very negative", 7, 0, 5, 5, -100, 0},
    {"7: inside, F within -EPS", 7, 0, 5, 2, -kEpsTiny, 0},
    {"7: inside, upper infinite", 7, 0, kInf, 2, -3, -3},
    {"7: inside, upper finite", 7, 0, 5, 2, -4, -2},
    {"7: just below l, F within -EPS", 7, 0, 5, -kEpsTiny, -kEpsTiny, 0},
    {"7: below l, upper finite", 7, 0, 5, -3, -4, kRoot80 - 13.0},
    {"7: below l, upper infinite", 7, 0, kInf, -3, -4, -5},
};

// The signed component value as the merit function sees it (for kinds 1, 2
// the residual's own sign convention).
double signed_component(int kind, const BranchCase &c) {
  // kInf is the threshold from which a bound counts as infinite, which decides the one-sided and
  // free branches of the kinds that take a component.
  const zarn::Component k = zarn::component(c.l, c.u, c.x, c.F, kInf);
  switch (kind) {
    case 0: return zarn::residual_normal_map(k);
    case 1: return zarn::residual_fischer(k);
    // This 0.8 has to agree with the chen_lambda option, because the same expected value is also
    // checked through MCP_Residual_FFunction, which gets no lambda from the caller.
    case 2: return zarn::residual_chen(k, 0.8);
    case 3: return zarn::residual_minimum_map(k);
    case 4: {
      // Kind 4 takes the raw numbers instead of the component record and returns three separate
      // parts. They are added here because the table holds one number per row.
      const zarn::Parts p = zarn::residual_complementarity(c.l, c.u, c.x, c.F, kInf);
      return p.v + p.p + p.q;
    }
    case 5: return zarn::residual_scaled_chen(k, 0.8);
    case 6: return zarn::residual_projected(k);
    default: return zarn::residual_split(k);
  }
}

TEST_F(ResidualTest, EveryBranchOfEveryKind) {
  for (const auto &c : kBranches) {
    SCOPED_TRACE(c.name);
    // The sign is checked here and nowhere else in this test, since the norms below see only the
    // magnitude.
    EXPECT_NEAR(signed_component(c.kind, c), c.r, 1e-14);
    DV l = sparse_test::vec({c.l}), u = sparse_test::vec({c.u}), x = sparse_test::vec({c.x});
    DV F = sparse_test::vec({c.F});
    // With one component the sum, the Euclidean norm and the maximum coincide, so a single
    // expected value serves all three codes.
    for (int norm : {0, 1, 2}) {
      // Neither -1 can be a correct result, so an output that was not written is noticed.
      double value = -1.0;
      int index = -1;
      MCP_Residual_FFunction(nullptr, c.kind, norm, l, u, x, F, &value, &index);
      EXPECT_NEAR(value, std::fabs(c.r), 1e-14) << "norm " << norm;
      // The index is 1 even when the residual is 0: a solved component still counts as the largest
      // one.
      EXPECT_EQ(index, 1);
    }
  }
}

// Exact comparison is needed because the values are far below the 1e-14 tolerance of the branch
// table. Without the guard, phi(1e-17, -1e-17) would be about 1.4e-17, which the table would
// accept as 0.
TEST_F(ResidualTest, ExactZeros) {
  // the scalar guard gives exactly 0, not a rounding residue
  EXPECT_EQ(zarn::Residual_Fischer(kEpsTiny, -kEpsTiny), 0.0);
  // The true norm is about 1.4e-16, so a nonzero pair is deliberately flushed to 0.
  EXPECT_EQ(zarn::Residual_Norm2(1e-16, 1e-16), 0.0);
  EXPECT_EQ(zarn::Residual_Chen(1e-16, 1e-16, 0.5), 0.0);
  // On an axis with a nonnegative partner the formula itself cancels completely: 5 - 0 - 5 = 0.
  EXPECT_EQ(zarn::Residual_Fischer(0.0, 5.0), 0.0);
  EXPECT_EQ(zarn::Residual_Fischer(7.0, 0.0), 0.0);
}

// The pair is scaled before squaring: no overflow.
TEST_F(ResidualTest, ScalarFunctionsStayFiniteAtExtremeScales) {
  // Squaring 3e200 directly would give 9e400, beyond the range of a double. The 3-4-5 triangle
  // keeps the expected result simple.
  EXPECT_DOUBLE_EQ(zarn::Residual_Norm2(3e200, 4e200), 5e200);
  // 5e200 - 3e200 + 4e200 = 6e200.
  EXPECT_DOUBLE_EQ(zarn::Residual_Fischer(3e200, -4e200), 6e200);
  EXPECT_DOUBLE_EQ(zarn::Residual_Fischer(1e200, 1e200), (std::sqrt(2.0) - 2.0) * 1e200);
}

// With a + b > 0 and a b small, sqrt(a^2 + b^2) - a - b cancels: at
// (1, 1e-8) the difference form is off by 5e-9 relative. The value must be
// accurate to rounding.
TEST_F(ResidualTest, FischerBurmeisterKeepsItsDigitsUnderCancellation) {
  struct Pair {
    double a, b;
  };
  // In all six pairs a + b is positive, which the reference formula needs to avoid cancellation in
  // its denominator. Both argument orders, a negative b and a large a are included.
  for (const Pair &p : {Pair{1.0, 1e-8}, Pair{1e-8, 1.0}, Pair{4.0, 3e-8}, Pair{1.0, -1e-9},
                        Pair{2.5, 1e-6}, Pair{1e6, 1e-3}}) {
    SCOPED_TRACE(std::to_string(p.a) + ", " + std::to_string(p.b));
    const long double a = p.a, b = p.b;
    // Multiplying sqrt(a^2 + b^2) - (a + b) by its conjugate gives -2ab, so dividing by the
    // conjugate yields phi without subtracting nearly equal numbers. For (1, 1e-8) this is about
    // -2e-8 / 2 = -1e-8.
    const long double exact = -2.0L * a * b / (std::sqrt(a * a + b * b) + a + b);
    const double got = zarn::Residual_Fischer(p.a, p.b);
    // The ratio makes this a relative check. An absolute tolerance of 1e-14 on a value near 1e-8
    // would let an error of 1e-6 relative through.
    EXPECT_NEAR(got / static_cast<double>(exact), 1.0, 1e-14);
    // the same digits through the residual of a lower-bounded component
    DV l = sparse_test::vec({0.0}), u = sparse_test::vec({kInf});
    DV x = sparse_test::vec({p.a}), F = sparse_test::vec({p.b});
    double value = 0.0;
    int index = 0;
    // With l = 0 the distance to the bound is exactly p.a, and norm 2 returns a magnitude without
    // squaring it, so the result can be compared bit for bit.
    MCP_Residual_FFunction(nullptr, 1, 2, l, u, x, F, &value, &index);
    if (p.a > 0 && p.b > 0) {
      EXPECT_EQ(value, std::fabs(got));
    }
  }
}

TEST_F(ResidualTest, ChenWithLambdaOneIsFischerOnOneSidedComponents) {
  // Lambda weights phi and 1 - lambda weights the product penalty, as in psi(3, 4) = 0.8 * (-2) -
  // 0.2 * 12 = -4. At 1 the penalty vanishes and kinds 1 and 2 must agree exactly, index included.
  common_options[zarn::kCommon_chen_lambda].value = 1.0;
  DV l = sparse_test::vec({0.0, -kInf, 1.0}), u = sparse_test::vec({kInf, 3.0, kInf});
  DV x = sparse_test::vec({2.0, 1.0, 1.5}), F = sparse_test::vec({0.7, -2.5, 4.0});
  for (int norm : {0, 1, 2}) {
    double r1 = 0.0, r2 = 0.0;
    int i1 = 0, i2 = 0;
    MCP_Residual_FFunction(nullptr, 1, norm, l, u, x, F, &r1, &i1);
    MCP_Residual_FFunction(nullptr, 2, norm, l, u, x, F, &r2, &i2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(i1, i2);
  }
}

TEST_F(ResidualTest, NormsAndIndex) {
  // kind 0 inside the bounds: r = F
  DV l = sparse_test::vec({0, 0, 0, 0}), u = sparse_test::vec({9, 9, 9, 9});
  // The magnitudes 3, 4, 4, 0 give the sum 11, the Euclidean norm sqrt(9 + 16 + 16) = sqrt(41) and
  // the maximum 4. The tie between components 2 and 3 has opposite signs, so it also shows that
  // the index goes by magnitude.
  DV x = sparse_test::vec({1, 1, 1, 1}), F = sparse_test::vec({3, -4, 4, 0});
  double value = 0.0;
  int index = 0;
  MCP_Residual_FFunction(nullptr, 0, 0, l, u, x, F, &value, &index);
  EXPECT_EQ(value, 11.0);
  EXPECT_EQ(index, 2);  // the first of the two largest
  MCP_Residual_FFunction(nullptr, 0, 1, l, u, x, F, &value, &index);
  EXPECT_DOUBLE_EQ(value, std::sqrt(41.0));
  MCP_Residual_FFunction(nullptr, 0, 2, l, u, x, F, &value, &index);
  EXPECT_EQ(value, 4.0);
  EXPECT_EQ(index, 2);
  // an unknown norm leaves the value; the index is written
  value = -3.0;
  // Reset so that the 2 left by the previous call cannot pass for a fresh result.
  index = 0;
  MCP_Residual_FFunction(nullptr, 0, 7, l, u, x, F, &value, &index);
  EXPECT_EQ(value, -3.0);
  EXPECT_EQ(index, 2);
}

TEST_F(ResidualTest, ComplementarityMeasureSumsItsSquaredParts) {
  // v = 2 and p = 6: measure 8, Euclidean share 40
  DV l = sparse_test::vec({0}), u = sparse_test::vec({1}), x = sparse_test::vec({3});
  DV F = sparse_test::vec({2});
  double value = 0.0;
  int index = 0;
  MCP_Residual_FFunction(nullptr, 4, 0, l, u, x, F, &value, &index);
  EXPECT_EQ(value, 8.0);
  MCP_Residual_FFunction(nullptr, 4, 1, l, u, x, F, &value, &index);
  // The parts are squared one by one, 2^2 + 6^2 = 40. Squaring the component's sum would give 8
  // instead.
  EXPECT_DOUBLE_EQ(value, std::sqrt(40.0));
  MCP_Residual_FFunction(nullptr, 4, 2, l, u, x, F, &value, &index);
  EXPECT_EQ(value, 8.0);
}

TEST_F(ResidualTest, EmptyVectorsGiveZero) {
  DV e = sparse_test::vec({}, 1);
  // Kinds 0 to 7 are the ones that compute a value; higher kinds end in an error and stand in the
  // table further down.
  for (int kind = 0; kind <= 7; ++kind)
    for (int norm : {0, 1, 2}) {
      double value = -1.0;
      int index = -1;
      MCP_Residual_FFunction(nullptr, kind, norm, e, e, e, e, &value, &index);
      EXPECT_EQ(value, 0.0);
      // As indices start at 1, 0 says that there is no component.
      EXPECT_EQ(index, 0);
    }
}

TEST_F(ResidualTest, EvaluationAndSystemForms) {
  EV eval(Evaluation_Create(3, 3));
  Evaluation_SetSize(eval, 3);
  // With x strictly inside the bounds, kind 0 reduces to F, so norm 0 must give 1 + 5 + 2 = 8.
  eval->f->array[0] = 1.0, eval->f->array[1] = -5.0, eval->f->array[2] = 2.0;
  DV l = sparse_test::vec({0, 0, 0}), u = sparse_test::vec({9, 9, 9});
  DV x = sparse_test::vec({1, 1, 1});
  double value = 0.0;
  int index = 0;
  MCP_Residual_Function(nullptr, 0, 0, l, u, x, eval, &value, &index);
  EXPECT_EQ(value, 8.0);
  EXPECT_EQ(index, 2);
  // the system's residual is F over the length of l; u and x are not read
  DV l2 = sparse_test::vec({0, 0});
  CNS_Residual_Function(nullptr, 2, l2, nullptr, nullptr, eval, &value, &index);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(index, 2);
  // Here l has three entries, so the whole of F counts: 1 + 25 + 4 = 30.
  CNS_Residual_Function(nullptr, 1, l, nullptr, nullptr, eval, &value, &index);
  EXPECT_DOUBLE_EQ(value, std::sqrt(30.0));
}

TEST_F(ResidualTest, NonFiniteValuesPropagate) {
  DV l = sparse_test::vec({0}), u = sparse_test::vec({1}), x = sparse_test::vec({0.5});
  DV F = sparse_test::vec({std::nan("")});
  double value = 0.0;
  int index = 0;
  MCP_Residual_FFunction(nullptr, 1, 1, l, u, x, F, &value, &index);
  EXPECT_TRUE(std::isnan(value));
  // Ordered comparisons with NaN are false, so a search for a larger value does not select this
  // component by itself; the index must still name it.
  EXPECT_EQ(index, 1);
}

// A call that must fail, with the operation name and message it has to report. The module name is
// the same for the whole table and is given in ErrorTable.
struct ResidualDeath {
  const char *name;
  std::function<void()> run;
  const char *op;
  const char *msg;
};

// One vector serves as all four inputs because the kinds passed here are meant to be rejected, so
// no residual value is expected.
void residual_of_kind(int kind) {
  DV v = sparse_test::vec({0.0});
  double value;
  int index;
  MCP_Residual_FFunction(nullptr, kind, 1, v, v, v, v, &value, &index);
}

// Differs from merit_of_kind in where the error is reported: the gradient checks the kind itself,
// while the merit value passes it on to the residual.
void dmerit_of_kind(int kind) {
  MCP *mcp = MCP_Create(1, 1);
  DV v = sparse_test::vec({0.0});
  double merit;
  MCP_DMerit_Function(mcp, kind, v, v, v, Evaluation_Create(1, 1), &merit, v);
}

void merit_of_kind(int kind) {
  MCP *mcp = MCP_Create(1, 1);
  DV v = sparse_test::vec({0.0});
  double merit;
  MCP_Merit_Function(mcp, kind, v, v, v, Evaluation_Create(1, 1), &merit);
}

// Kind 8 has a message of its own, apart from the one for invalid kinds. The gradient uses a
// single message for the nonsmooth kinds 0, 3 and 4 and for the unknown kind 9, so callers cannot
// tell these apart by text.
const ResidualDeath kResidualDeaths[] = {
    {"residual kind 8", [] { residual_of_kind(8); }, "MCP_Residual_FFunction",
     "Ulbrich not implemented yet.\n"},
    {"residual kind 9", [] { residual_of_kind(9); }, "MCP_Residual_FFunction",
     "Invalid residual function used.\n"},
    {"residual kind -1", [] { residual_of_kind(-1); }, "MCP_Residual_FFunction",
     "Invalid residual function used.\n"},
    {"residual with a null vector",
     [] {
       // The kind and norm are valid here, so the missing vector is the sole cause of the error.
       DV v = sparse_test::vec({0.0});
       double value;
       int index;
       MCP_Residual_FFunction(nullptr, 1, 1, v, nullptr, v, v, &value, &index);
     },
     "MCP_Residual_FFunction", "null argument"},
    {"merit kind 8 reports as the residual", [] { merit_of_kind(8); },
     "MCP_Residual_FFunction", "Ulbrich not implemented yet.\n"},
    {"merit kind 12 reports as the residual", [] { merit_of_kind(12); },
     "MCP_Residual_FFunction", "Invalid residual function used.\n"},
    {"gradient kind 8", [] { dmerit_of_kind(8); }, "MCP_DMerit_Function",
     "Ulbrich not implemented yet.\n"},
    {"gradient kind 0", [] { dmerit_of_kind(0); }, "MCP_DMerit_Function",
     "merit function not differentiable.\n"},
    {"gradient kind 3", [] { dmerit_of_kind(3); }, "MCP_DMerit_Function",
     "merit function not differentiable.\n"},
    {"gradient kind 4", [] { dmerit_of_kind(4); }, "MCP_DMerit_Function",
     "merit function not differentiable.\n"},
    {"gradient kind 9", [] { dmerit_of_kind(9); }, "MCP_DMerit_Function",
     "merit function not differentiable.\n"},
    {"differentiable 5", [] { MCP_Merit_Is_Differentiable(5); }, "Is_Differentiable",
     "Invalid merit function.\n"},
    {"differentiable 9", [] { MCP_Merit_Is_Differentiable(9); }, "Is_Differentiable",
     "Invalid merit function.\n"},
    {"line-searchable 3", [] { MCP_Merit_Is_Linesearchable(3); }, "Is_Linesearchable",
     "Invalid merit function.\n"},
    {"arc-searchable 4", [] { MCP_Merit_Is_Arcsearchable(4); }, "Is_Arcsearchable",
     "Invalid merit function.\n"},
    {"arc-searchable -1", [] { MCP_Merit_Is_Arcsearchable(-1); }, "Is_Arcsearchable",
     "Invalid merit function.\n"},
    {"normal-map point into a short vector",
     [] {
       MCP *mcp = MCP_Create(3, 3);
       DV x = sparse_test::vec({1.0, 2.0, 3.0});
       // Room for two entries while the problem has three, so the copy has to be refused.
       DV z(DenseVector_Create(2));
       MCP_FindNM(mcp, z, x, Evaluation_Create(3, 3));
     },
     "MCP_FindNM", "dest too small"},
};

TEST_F(ResidualTest, ErrorTable) {
  for (const auto &c : kResidualDeaths) {
    SCOPED_TRACE(c.name);
    // The callable runs inside the macro, which has to observe the error itself.
    EXPECT_ZARN_ERROR(c.run(), "Residual", c.op, c.msg);
  }
}

}  // namespace
