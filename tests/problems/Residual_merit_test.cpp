// Merit functions: values, objective blend, gradients against finite
// differences, the generalised-Jacobian element at degenerate components,
// the predicates, the normal-map point.
#include <cmath>

#include "tests/linalg/vector_testing.hpp"
#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;

namespace {

// Tests the merit functions at two levels. Problem drives a complete started model through
// evaluation and merit, which lets analytic gradients be compared with central differences for
// several kinds, with and without the reformulation and an objective. Direct bypasses the model
// and passes hand-written bounds, F and Jacobian, so that single components can be placed exactly
// on a bound or next to it. Intermediate results are read from the shared scratch pool, so they
// describe the most recent merit call only. The remaining tests cover the predicates, the
// normal-map point and the merit of a plain system.
class MeritTest : public zarn_test::ZarnTest {};

// A started nonlinear problem with its algorithm evaluation and the pool
// grown to the algorithm view, as the solver's workspace grows it.
struct Problem {
  // Host and objective come before the record, and the evaluation after it, so destruction runs in
  // the opposite order and the record is released while its callback data still exists.
  Host host = nonlinear_host();
  Objective obj;
  MCPHandle mcp;
  EV e;
  Problem(bool reformulate, bool objective) : mcp(MCP_Create(5, 21)) {
    // The reformulation and both callback records have to be in place before MCP_Start, which
    // builds the algorithm view from them.
    if (reformulate) MCP_Reformulate(mcp, 1);
    host.install(mcp);
    if (objective) {
      // Written in the five model variables, not in the shorter algorithm point that merit()
      // receives. The first gradient entry is 0 because x[0] does not occur.
      obj.f = [](const Vec &x) { return x[1] * x[1] * x[2] + std::cos(x[3]) + 0.5 * x[4]; };
      obj.g = [](const Vec &x) {
        return Vec{0.0, 2.0 * x[1] * x[2], x[1] * x[1], -std::sin(x[3]), 0.5};
      };
      obj.install(mcp);
    }
    EXPECT_EQ(MCP_Start(mcp), 12);
    e = alg_evaluation(mcp);
    CommonWorkspace_Size(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp));
  }
  // Evaluates F at x into e and only then takes the merit, since the merit call reads F from e and
  // does not evaluate it. x must have the length of the algorithm view: 4 here, or 5 with the
  // reformulation.
  double merit(int kind, const Vec &x) {
    DV xv = sparse_test::vec(x);
    MCP_Function(mcp, xv, e);
    double m = 0.0;
    MCP_Merit_Function(mcp, kind, MCP_GetAlgL(mcp), MCP_GetAlgU(mcp), xv, e, &m);
    return m;
  }
  // Relies on MCP_Jacobian to refresh F as well as the Jacobian, because no separate function call
  // is made. The finite-difference test would notice a stale F when it compares the returned value
  // with merit(). The result is a copy, so later calls cannot change it.
  Vec gradient(int kind, const Vec &x, double *m = nullptr) {
    DV xv = sparse_test::vec(x);
    MCP_Jacobian(mcp, xv, e);
    DV g(DenseVector_Create(static_cast<int>(x.size())));
    double value = 0.0;
    MCP_DMerit_Function(mcp, kind, MCP_GetAlgL(mcp), MCP_GetAlgU(mcp), xv, e, &value, g);
    if (m) *m = value;
    return values(g);
  }
};

// Each point must suit the view chosen by reformulate: the eta points are one entry longer than
// the plain ones.
struct GradientCase {
  const char *name;
  int kind;
  bool reformulate, objective;
  std::vector<Vec> points;  // away from the kinks of the kind
};

// Defined ahead of kGradients, which copies these vectors; objects in one file are initialised in
// order of definition, so moving them below would copy empty lists.
const std::vector<Vec> kPlainPoints = {{-0.7, 1.2, 0.4, 1.5}, {0.3, 2.6, -1.1, 0.8},
                                       {1.9, -0.5, 0.2, 2.4}};
const std::vector<Vec> kEtaPoints = {{0.4, 1.2, 1.1, 1.5, 0.7}, {2.3, 2.7, 0.5, 0.6, 1.9},
                                     {-0.3, 0.9, 2.2, 1.3, 0.2}};

const GradientCase kGradients[] = {
    {"Fischer-Burmeister", 1, false, false, kPlainPoints},
    {"Fischer-Burmeister, objective", 1, false, true, kPlainPoints},
    {"Fischer-Burmeister, eta", 1, true, false, kEtaPoints},
    {"Fischer-Burmeister, eta and objective", 1, true, true, kEtaPoints},
    {"penalised", 2, false, false, kPlainPoints},
    {"penalised, eta and objective", 2, true, true, kEtaPoints},
    {"bound-scaled penalty", 5, false, false, kPlainPoints},
    {"bound-scaled penalty, eta", 5, true, false, kEtaPoints},
    {"projected", 6, false, false, kPlainPoints},
    {"projected, eta and objective", 6, true, true, kEtaPoints},
    {"split", 7, false, false, kPlainPoints},
    {"split, objective", 7, false, true, kPlainPoints},
    {"split, eta", 7, true, false, kEtaPoints},
};

// Checks each analytic gradient against the merit it claims to differentiate. This catches an
// error in any part of the chain, from the multipliers of a kind to the objective's share.
TEST_F(MeritTest, GradientMatchesFiniteDifferencesOfTheMerit) {
  for (const auto &c : kGradients) {
    SCOPED_TRACE(c.name);
    // One problem serves all the points of a row; each evaluation overwrites e, so nothing may be
    // carried from one point to the next.
    Problem p(c.reformulate, c.objective);
    for (const Vec &x : c.points) {
      double m = 0.0;
      const Vec g = p.gradient(c.kind, x, &m);
      EXPECT_NEAR(m, p.merit(c.kind, x), 1e-12 * (1.0 + std::fabs(m)));
      // The merit is wrapped as a function with one output, so the difference matrix has a single
      // row, D[0], and that row is the gradient. The looser tolerance below allows for the
      // truncation and rounding of the differences.
      const Dense D = central_differences(
          [&](const Vec &y) { return Vec{p.merit(c.kind, y)}; }, x);
      expect_near(g, D[0], 2e-6);
    }
  }
}

// Away from the solution the two blend parts differ, so a wrong weight shows.
TEST_F(MeritTest, ObjectiveBlend) {
  // Identical models except for the objective, so the second one supplies the pure residual merit
  // r at the same x.
  Problem with(false, true), without(false, false);
  MCP_SetNLP_Lambda(with.mcp, 0.7);
  const Vec x = kPlainPoints[0];
  const double r = without.merit(1, x);
  const double m = with.merit(1, x);
  // The blend is lambda * r + (1 - lambda) * f. The objective value is read after with.merit() has
  // evaluated at x; read earlier, it would belong to another point.
  EXPECT_DOUBLE_EQ(m, 0.7 * r + 0.3 * MCP_GetNLP_AlgF(with.mcp));
  // With lambda = 1 the objective's weight is 0 and the residual merit must come back unchanged.
  MCP_SetNLP_Lambda(with.mcp, 1.0);
  EXPECT_DOUBLE_EQ(with.merit(1, x), r);
}

// One lower-bounded component at x = 0 with F = 0 on the start's record
// shape; the second is free.
struct Direct {
  MCPHandle mcp{MCP_Create(2, 4)};
  EV e{Evaluation_Create(2, 4)};
  DV l, u, x, g{DenseVector_Create(2)};
  Direct(Vec lv, Vec uv, Vec xv, Vec F, const Dense &J) {
    l = sparse_test::vec(lv);
    u = sparse_test::vec(uv);
    x = sparse_test::vec(xv);
    Evaluation_SetSize(e, 2);
    for (int i = 0; i < 2; ++i) e->f->array[i] = F[i];
    int p = 0;
    for (int j = 0; j < 2; ++j) {
      // Builds a full 2 by 2 matrix column by column with indices counted from 1: column 0 starts
      // at position 1 and column 1 at position 3, each with 2 entries. J is given by rows, hence
      // J[i][j] with the row in the inner loop.
      e->j->col->array[j] = p + 1;
      for (int i = 0; i < 2; ++i) {
        e->j->row->array[p] = i + 1;
        e->j->data->array[p++] = J[i][j];
      }
      e->j->len->array[j] = 2;
    }
    Evaluation_SetNNZ(e, 4);
  }
  double run(int kind) {
    // Starts at a value the tests never expect, so a merit of 0 shows that the call really wrote
    // its result.
    double m = -1.0;
    MCP_DMerit_Function(mcp, kind, l, u, x, e, &m, g);
    return m;
  }
  // This and the two accessors below read the shared pool, so call run() first and read before
  // another merit call overwrites it. The index counts from 0.
  double phi(int i) { return CommonWorkspace_Phi()->array[i]; }
  double da(int i) { return CommonWorkspace_DA()->array[i]; }
  double db(int i) { return CommonWorkspace_DB()->array[i]; }
};

// The first component gives sqrt(0 + 4) - 0 - 2 = 0 and the free one gives -F = 0, so both the
// merit and the gradient vanish exactly, with no tolerance needed.
TEST_F(MeritTest, SolutionGivesZeroMeritAndGradient) {
  // x1 at its lower bound with F1 > 0, x2 free with F2 = 0
  Direct d({0.0, -kInf}, {kInf, kInf}, {0.0, 3.0}, {2.0, 0.0}, {{1.0, 2.0}, {3.0, 4.0}});
  EXPECT_EQ(d.run(1), 0.0);
  EXPECT_EQ(values(d.g), (Vec{0.0, 0.0}));
}

// With no bounds the component depends on F alone: F = -5 gives phi = 5, the derivative with
// respect to x is 0 and the one with respect to F is -1.
TEST_F(MeritTest, FreeComponentRow) {
  Direct d({0.0, -kInf}, {kInf, kInf}, {1.0, 3.0}, {2.0, -5.0}, {{1.0, 2.0}, {3.0, 4.0}});
  d.run(1);
  EXPECT_EQ(d.phi(1), 5.0);  // -F
  EXPECT_EQ(d.da(1), 0.0);
  EXPECT_EQ(d.db(1), -1.0);
}

// The first component's bounds, position and Jacobian entry, with the DA and DB expected for it.
struct MarkCase {
  const char *name;
  double l, u, x;
  double J11;  // H_1 = J11 along z = e_1
  double da, db;
};

const double kRoot5 = std::sqrt(5.0);
// With z = 1 and H = 2 the direction (1, 2) has length sqrt(5), which gives 1/sqrt(5) - 1 and
// 2/sqrt(5) - 1. With H = 0 the direction is (1, 0), hence 0 and -1. At an upper bound both
// quotients change sign but the -1 stays. A second bound that is not touched makes no difference.
const MarkCase kMarks[] = {
    {"lower only, H = 0", 0.0, kInf, 0.0, 0.0, 0.0, -1.0},
    {"lower only, H = 2", 0.0, kInf, 0.0, 2.0, 1.0 / kRoot5 - 1.0, 2.0 / kRoot5 - 1.0},
    {"both, at the lower bound", 0.0, 5.0, 0.0, 2.0, 1.0 / kRoot5 - 1.0, 2.0 / kRoot5 - 1.0},
    {"upper only, H = 2", -kInf, 1.0, 1.0, 2.0, -1.0 / kRoot5 - 1.0, -2.0 / kRoot5 - 1.0},
    {"both, at the upper bound", -4.0, 1.0, 1.0, 2.0, -1.0 / kRoot5 - 1.0,
     -2.0 / kRoot5 - 1.0},
};

// A component with a bound and F both at 0 is differentiated along z.
TEST_F(MeritTest, DegenerateComponentsTakeTheDirectionalElement) {
  for (const auto &c : kMarks) {
    SCOPED_TRACE(c.name);
    // The second component is free and has F = 1, so it is not degenerate and has no share in z.
    // Its coefficient 7 must therefore stay out of H, which is expected to be J11 alone.
    Direct d({c.l, -kInf}, {c.u, kInf}, {c.x, 1.0}, {0.0, 1.0}, {{c.J11, 7.0}, {3.0, 4.0}});
    d.run(1);
    EXPECT_EQ(d.phi(0), 0.0);
    EXPECT_NEAR(d.da(0), c.da, 1e-15);
    EXPECT_NEAR(d.db(0), c.db, 1e-15);
    EXPECT_EQ(CommonWorkspace_H()->array[0], c.J11);
    // The flags record which bound the component sits on. Exact comparison works because x and the
    // bound are the same literal.
    EXPECT_EQ(CommonWorkspace_BL()->array[0], c.x == c.l ? 1 : 0);
    EXPECT_EQ(CommonWorkspace_BU()->array[0], c.x == c.u ? 1 : 0);
  }
}

// An ordinary division by the length, about 1.41e-13, would give roughly 0.71 - 1 = -0.29. The
// expected -0.9 therefore shows that the floor is really applied.
TEST_F(MeritTest, ShortPairsAreDividedByTheFloor) {
  // N(1e-13, 1e-13) < 1e-12: DA = DB = 1e-13 / 1e-12 - 1
  Direct d({0.0, -kInf}, {kInf, kInf}, {1e-13, 1.0}, {1e-13, 1.0}, {{1.0, 0.0}, {0.0, 1.0}});
  d.run(1);
  EXPECT_NEAR(d.da(0), -0.9, 1e-12);
  EXPECT_NEAR(d.db(0), -0.9, 1e-12);
  EXPECT_TRUE(std::isfinite(d.g->array[0]));
}

TEST_F(MeritTest, GradientBorrowsThePoolWithoutAllocating) {
  Problem p(true, true);
  const Vec x = kEtaPoints[0];
  const Vec g = p.gradient(1, x);  // the first call creates the merit group
  DV xv = sparse_test::vec(x);
  DV grad(DenseVector_Create(5));
  // The vectors and the Jacobian are prepared before the counter is installed, so only the
  // gradient call itself is counted.
  MCP_Jacobian(p.mcp, xv, p.e);
  vector_testing::CountingMemory counter;
  Memory_SetInterface(&counter.record);
  double m = 0.0;
  MCP_DMerit_Function(p.mcp, 1, MCP_GetAlgL(p.mcp), MCP_GetAlgU(p.mcp), xv, p.e, &m, grad);
  // The normal memory functions must be back before the test ends: the handles then free storage
  // obtained from them, and the counter is destroyed before those handles.
  Memory_Default();
  EXPECT_EQ(counter.live, 0);
  // No live block alone could also mean allocated and freed again; zero frees rules that out.
  EXPECT_EQ(counter.frees, 0);
  EXPECT_EQ(values(grad), g);
}

struct PredicateCase {
  int kind, differentiable, linesearchable, arcsearchable;
};

// Kind 0 is the only one listed that is not differentiable, yet it may still be used in both kinds
// of search.
const PredicateCase kPredicates[] = {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1},
                                     {6, 1, 1, 1}, {7, 1, 1, 1}, {8, 1, 1, 1}};

TEST_F(MeritTest, Predicates) {
  for (const auto &c : kPredicates) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(MCP_Merit_Is_Differentiable(c.kind), c.differentiable);
    EXPECT_EQ(MCP_Merit_Is_Linesearchable(c.kind), c.linesearchable);
    EXPECT_EQ(MCP_Merit_Is_Arcsearchable(c.kind), c.arcsearchable);
  }
}

// Covers both bounds, a zero F at a bound and two inside points. The second entry sits at u = 4
// with F = -3 and moves to 4 + 3 = 7; the inside points keep x whatever the sign of F.
TEST_F(MeritTest, NormalMapPoint) {
  MCPHandle mcp(MCP_Create(5, 5));
  DenseVector_Clone(mcp->alg_l, sparse_test::vec({0, 0, 0, 0, 0}), nullptr);
  DenseVector_Clone(mcp->alg_u, sparse_test::vec({4, 4, 4, 4, 4}), nullptr);
  EV e(Evaluation_Create(5, 5));
  Evaluation_SetSize(e, 5);
  const Vec F = {2.0, -3.0, 0.0, -1.0, 5.0};
  for (int i = 0; i < 5; ++i) e->f->array[i] = F[i];
  DV x = sparse_test::vec({0.0, 4.0, 0.0, 1.0, 2.0});
  DV z(DenseVector_Create(5));
  MCP_FindNM(mcp, z, x, e);
  // at l with F > 0: l - F; at u with F < 0: u - F; else x (also at l, F = 0)
  EXPECT_EQ(values(z), (Vec{-2.0, 7.0, 0.0, 1.0, 2.0}));
  // Input and output are the same vector here, and the result must match the one written to
  // separate storage.
  MCP_FindNM(mcp, x, x, e);  // in place
  EXPECT_EQ(values(x), values(z));
}

// The merit is half the squared length of F over as many entries as l has: (9 + 16) / 2 = 12.5.
// The 100 lies beyond that length and must not count.
TEST_F(MeritTest, SystemMerit) {
  EV e(Evaluation_Create(3, 3));
  Evaluation_SetSize(e, 3);
  e->f->array[0] = 3.0, e->f->array[1] = 4.0, e->f->array[2] = 100.0;
  DV l = sparse_test::vec({0, 0});
  double m = 0.0;
  CNS_Merit_Function(nullptr, l, nullptr, nullptr, e, &m);
  EXPECT_EQ(m, 12.5);  // over the length of l
  // Deliberately shorter than l: the call reports the merit but leaves the gradient vector as it
  // was, so callers must not read a gradient from it.
  DV g = sparse_test::vec({7.0});
  CNS_DMerit_Function(nullptr, l, nullptr, nullptr, e, &m, g);
  EXPECT_EQ(m, 12.5);
  EXPECT_EQ(values(g), (Vec{7.0}));
}

}  // namespace
