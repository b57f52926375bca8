// The CNS posed as an MCP: the converted problem's variables, bounds,
// rows, Jacobian, names and statuses; the lengths the callbacks cut and
// restore; the element types for the presolve; the way back; and bounded
// nonlinear systems from the literature solved end to end.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

class CNSMCPTest : public zarn_test::ZarnTest {};

// F1 = x1^2 + x2 - 1, F2 = x1 - 2 x2^2 with x1 in [0, inf) and x2 free: the
// edge case of one bounded variable and one free one.
Host one_bounded() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) { return Vec{x[0] * x[0] + x[1] - 1.0, x[0] - 2.0 * x[1] * x[1]}; };
  h.J = [](const Vec &x) { return Dense{{2.0 * x[0], 1.0}, {1.0, -4.0 * x[1]}}; };
  h.pattern = {{true, true}, {true, true}};
  h.x0 = {0.5, 0.25};
  h.l = {0.0, -kInf};
  h.u = {kInf, kInf};
  h.variable_name = [](int i) { return "v" + std::to_string(i); };
  h.constraint_name = [](int i) { return "e" + std::to_string(i); };
  return h;
}

struct Converted {
  Host host;
  CNSHandle cns;
  MCP *mcp = nullptr;
  int n = 0, nnz = 0;
  explicit Converted(Host h) : host(std::move(h)) {
    cns = make_cns(host);
    EXPECT_EQ(CNStoMCP(cns, &mcp, &n, &nnz), 12);
  }
  ~Converted() {
    if (mcp) CNSfromMCP(cns, &mcp);
  }
};

TEST_F(CNSMCPTest, OneBoundedVariableGetsAFreeMultiplierAndSwapsRows) {
  Converted c(one_bounded());
  ASSERT_NE(c.mcp, nullptr);
  EXPECT_EQ(c.n, 3);
  EXPECT_EQ(c.nnz, CNS_GetAlgNNZ(c.cns) + 1);
  ASSERT_EQ(MCP_Start(c.mcp), 12);
  EXPECT_EQ(MCP_GetAlgSize(c.mcp), 3);
  EXPECT_EQ(values(MCP_GetModL(c.mcp)), (Vec{0.0, -kInf, -kInf}));
  EXPECT_EQ(values(MCP_GetModU(c.mcp)), (Vec{kInf, kInf, kInf}));
  EXPECT_EQ(values(MCP_GetModX(c.mcp)), (Vec{0.5, 0.25, 0.0}));

  // F of the MCP = (-y1, F2, F1)
  EV eval(Evaluation_Create(MCP_GetMaxAlgSize(c.mcp), MCP_GetMaxAlgNNZ(c.mcp)));
  DV x = vec({2.0, -1.0, 3.0});
  ASSERT_EQ(MCP_Jacobian(c.mcp, x, eval), 1);
  EXPECT_EQ(values(eval->f), (Vec{-3.0, 2.0 - 2.0, 4.0 - 1.0 - 1.0}));
  // the model Jacobian: rows renumbered by perm = (3, 2, 1), then the y
  // column with -1.0 in row 1
  using sparse_test::Column;
  using sparse_test::Entry;
  EXPECT_EQ(sparse_test::columns(MCP_GetModJ(c.mcp)),
            (std::vector<Column>{{Entry{3, 4.0}, Entry{2, 1.0}},
                                 {Entry{3, 1.0}, Entry{2, 4.0}},
                                 {Entry{1, -1.0}}}));
  // the algorithm Jacobian stores every diagonal, the y column's included
  EXPECT_EQ(sparse_test::dense(eval->j), (Dense{{0.0, 0.0, -1.0}, {1.0, 4.0, 0.0},
                                                {4.0, 1.0, 0.0}}));
  EXPECT_EQ(SparseMatrix_GetNNZ(eval->j), 7);
  EXPECT_TRUE(SparseMatrix_GetFlags(eval->j) & SPARSEMATRIX_FULL_DIAGONAL);

  MCP_Interface r;
  MCP_GetInterface(c.mcp, &r);
  EXPECT_EQ(name_of(r.variable_name, r.interface_data, 1), "v1");
  EXPECT_EQ(name_of(r.variable_name, r.interface_data, 3), "y(1)");
  EXPECT_EQ(name_of(r.constraint_name, r.interface_data, 1), "s(1)");
  EXPECT_EQ(name_of(r.constraint_name, r.interface_data, 2), "e2");
  EXPECT_EQ(name_of(r.constraint_name, r.interface_data, 3), "e1");
  char small[4];
  EXPECT_EQ(r.variable_name(r.interface_data, 3, small, sizeof small), 3);
  EXPECT_STREQ(small, "y(1");
  EXPECT_EQ(r.basis, &CNS_MCP_Basis);
  EXPECT_EQ(r.start, nullptr);
  EXPECT_EQ(r.finish, nullptr);
}

// The callbacks evaluate the CNS at the MCP's model point cut to the CNS's
// size; every length they cut is whole again afterwards, so the start can
// build the algorithm view from the model point.
TEST_F(CNSMCPTest, CallbacksRestoreTheLengthsTheyCut) {
  Converted c(one_bounded());
  ASSERT_EQ(MCP_Start(c.mcp), 12);
  EXPECT_EQ(MCP_GetModX(c.mcp)->elements, 3);
  EXPECT_EQ(MCP_GetModF(c.mcp)->elements, 3);
  EXPECT_EQ(Evaluation_GetSize(MCP_GetModE(c.mcp)), 3);
  MCP_Interface r;
  MCP_GetInterface(c.mcp, &r);
  DenseVector *x = MCP_GetModX(c.mcp);
  DenseVector *f = MCP_GetModF(c.mcp);
  EXPECT_EQ(r.function_evaluation(r.interface_data, 3, x->array, f->array), 0);
  EXPECT_EQ(x->elements, 3);
  EXPECT_EQ(f->elements, 3);
  EXPECT_EQ(Evaluation_GetSize(MCP_GetModE(c.mcp)), 3);
  EXPECT_EQ(values(f), (Vec{-0.0, 0.5 - 2.0 * 0.0625, 0.25 + 0.25 - 1.0}));
  // the CNS saw the first two entries of the point
  EXPECT_EQ(values(CNS_GetModX(c.cns)), (Vec{0.5, 0.25}));
}

TEST_F(CNSMCPTest, WithoutBoundedVariablesNothingIsPermuted) {
  Host h = one_bounded();
  h.l = {-kInf, -kInf};
  CNSHandle cns = make_cns(h);
  CNS_Jacobian_Structure_Constant(cns, 1);
  CNS_Jacobian_Data_Contiguous(cns, 1);
  CNS_Jacobian_Diagonal(cns, 1);
  CNS_Jacobian_Diagonal_First(cns, 1);
  MCP *mcp = nullptr;
  ASSERT_EQ(CNStoMCP(cns, &mcp, nullptr, nullptr), 12);
  EXPECT_EQ(mcp->mod_size, 0);
  EXPECT_EQ(mcp->jacobian_structure_constant, 1);
  EXPECT_EQ(mcp->jacobian_data_contiguous, 1);
  EXPECT_EQ(mcp->jacobian_diagonal, 1);
  EXPECT_EQ(mcp->jacobian_diagonal_first, 1);
  ASSERT_EQ(MCP_Start(mcp), 12);
  EXPECT_EQ(MCP_GetAlgSize(mcp), 2);
  EXPECT_EQ(values(MCP_GetModF(mcp)), h.F({0.5, 0.25}));
  CNSfromMCP(cns, &mcp);
  EXPECT_EQ(mcp, nullptr);

  // with a bounded variable only the promises that survive the y columns
  Host b = one_bounded();
  CNSHandle bounded = make_cns(b);
  CNS_Jacobian_Diagonal(bounded, 1);
  CNS_Jacobian_Diagonal_First(bounded, 1);
  CNS_Jacobian_Structure_Constant(bounded, 1);
  ASSERT_EQ(CNStoMCP(bounded, &mcp, nullptr, nullptr), 12);
  EXPECT_EQ(mcp->jacobian_diagonal, 0);
  EXPECT_EQ(mcp->jacobian_diagonal_first, 0);
  EXPECT_EQ(mcp->jacobian_structure_constant, 1);
  CNSfromMCP(bounded, &mcp);
}

TEST_F(CNSMCPTest, MultipliersStartBasic) {
  Host h = one_bounded();
  h.basis = {3, 0};
  h.x0 = {0.0, 0.25};
  Converted c(std::move(h));
  ASSERT_EQ(MCP_Start(c.mcp), 12);
  EXPECT_EQ(values(MCP_GetModBasis(c.mcp)), (std::vector<int>{3, 0, 1}));
}

// A start that fails builds nothing; the CNS is finished, its host's
// finish called, and the code returned.
TEST_F(CNSMCPTest, AFailedStartBuildsNoMCP) {
  Host h = one_bounded();
  h.l = {0.0, 1.0};
  h.u = {kInf, 0.0};
  CNSHandle cns = make_cns(h);
  MCP *mcp = reinterpret_cast<MCP *>(&h);  // overwritten with null
  int n = -1, nnz = -1;
  EXPECT_EQ(CNStoMCP(cns, &mcp, &n, &nnz), 7);
  EXPECT_EQ(mcp, nullptr);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(nnz, -1);
  EXPECT_EQ(h.count("finish"), 1);
  EXPECT_EQ(h.count("jacobian_evaluation"), 0);
}

// The MCP outlives the conversion when the host holds a reference: its
// callbacks are gone, so it no longer reaches the freed conversion.
TEST_F(CNSMCPTest, BackHandsThePointAndStatusesToTheCNSFinish) {
  Converted c(one_bounded());
  ASSERT_EQ(MCP_Start(c.mcp), 12);
  DV x = vec({0.5, 0.75, -1.0});
  IV basis = sparse_test::ivec({1, 1, 1});
  MCP_Finish(c.mcp, 1, x, basis);
  MCP *held = MCP_Reference(c.mcp);
  c.host.calls.clear();
  EXPECT_EQ(CNSfromMCP(c.cns, &c.mcp), c.cns.get());
  EXPECT_EQ(c.mcp, nullptr);
  EXPECT_EQ(c.host.calls, (Calls{"jacobian_evaluation", "finish"}));
  EXPECT_EQ(c.host.finish_x, (Vec{0.5, 0.75}));
  EXPECT_EQ(values(CNS_GetModBasis(c.cns)), (std::vector<int>{1, 1}));
  EXPECT_EQ(held->interface_set, 0);
  EXPECT_EQ(MCP_GetModX(held)->elements, 3);
  MCP_Destroy(held);
}

// An MCP that was never started holds no point: the CNS finishes at its
// own starting point.
TEST_F(CNSMCPTest, BackWithoutASolveFinishesAtTheStart) {
  Converted c(one_bounded());
  c.host.calls.clear();
  CNSfromMCP(c.cns, &c.mcp);
  EXPECT_EQ(c.host.finish_x, (Vec{0.5, 0.25}));
}

// Element types for the presolve: the CNS host's own types by storage
// position, a linear 0 for the diagonal the CNS evaluation appends to a
// column without one, and 0 for every -1.0 entry. The check walks the
// MCP's model Jacobian as stored, so it holds whatever order the entries
// take there.
TEST_F(CNSMCPTest, JacobianTypesFollowTheMCPsStorage) {
  Host h = Host::linear({{0.0, 1.0, 2.0}, {3.0, 0.0, 0.0}, {4.0, 5.0, 6.0}}, {1.0, 1.0, 1.0});
  h.reverse_rows = true;
  h.gap = 1;
  h.l = {0.0, -kInf, -1.0};
  h.u = {kInf, kInf, 1.0};
  CNSHandle cns = make_cns(h);
  // the host's types by storage position: 10 + the row in columns 1 and 2,
  // 20 + the row in column 3
  struct Typer {
    static void types(void *, int t, int *types) {
      // entries (row) in storage order: col 1: 3, 2 | gap | col 2: 3, 1 | gap | col 3: 3, 1
      const int given[] = {13, 12, 0, 13, 11, 0, 23, 21};
      ASSERT_EQ(t, 8);
      for (int k = 0; k < t; ++k) {
        EXPECT_EQ(types[k], 1);  // pre-filled nonlinear
        types[k] = given[k];
      }
    }
  };
  CNS_PresolveInterface pre{};
  pre.jacobian_types = &Typer::types;
  CNS_SetPresolveInterface(cns, &pre);
  MCP *mcp = nullptr;
  ASSERT_EQ(CNStoMCP(cns, &mcp, nullptr, nullptr), 12);
  ASSERT_EQ(MCP_Start(mcp), 12);
  MCP_PresolveInterface p;
  MCP_GetPresolveInterface(mcp, &p);
  ASSERT_EQ(p.jacobian_types, &CNS_MCP_Jac_Typ);
  const SparseMatrix *J = MCP_GetModJ(mcp);
  std::vector<int> types(J->nnz, -1);
  p.jacobian_types(p.presolve_data, J->nnz, types.data());

  // the expectation, entry by entry in the MCP's storage
  const std::map<std::pair<int, int>, int> host_type = {
      {{3, 1}, 13}, {{2, 1}, 12}, {{3, 2}, 13}, {{1, 2}, 11}, {{3, 3}, 23}, {{1, 3}, 21}};
  const int n = 3, perm[] = {4, 2, 5, 1, 3};  // x1 and x3 are bounded
  int checked = 0;
  for (int j = 0; j < J->cols; ++j)
    for (int k = J->col->array[j] - 1, end = k + J->len->array[j]; k < end; ++k, ++checked) {
      SCOPED_TRACE(k);
      const int cns_row = perm[J->row->array[k] - 1];
      if (j >= n) {
        EXPECT_EQ(J->data->array[k], -1.0);
        EXPECT_EQ(types[k], 0);
      } else if (host_type.count({cns_row, j + 1})) {
        EXPECT_EQ(types[k], host_type.at({cns_row, j + 1}));
      } else {
        EXPECT_EQ(cns_row, j + 1);  // the appended diagonal
        EXPECT_EQ(J->data->array[k], 0.0);
        EXPECT_EQ(types[k], 0);
      }
    }
  EXPECT_EQ(checked, 10);
  CNSfromMCP(cns, &mcp);
}

// Every error report of the conversion, one table.
class CNSMCPDeathTest : public zarn_test::ZarnTest {};

// A converted problem whose host and CNS live as long as the death test.
MCP *converted(CNS **cns_out = nullptr) {
  Host *host = new Host(one_bounded());
  CNS *cns = CNS_Create(2, 4);
  install(*host, cns);
  MCP *mcp = nullptr;
  CNStoMCP(cns, &mcp, nullptr, nullptr);
  if (cns_out) *cns_out = cns;
  return mcp;
}

const zarn_test::ErrorCase kDeaths[] = {
    {"to without a CNS", [] { MCP *m; CNStoMCP(nullptr, &m, nullptr, nullptr); }, "CNStoMCP",
     "null argument"},
    {"to without a place for the MCP",
     [] { CNStoMCP(CNS_Create(1, 1), nullptr, nullptr, nullptr); }, "CNStoMCP",
     "null argument"},
    {"from without a CNS",
     [] {
       MCP *m = converted();
       CNSfromMCP(nullptr, &m);
     },
     "CNSfromMCP", "null argument"},
    {"from a null MCP",
     [] {
       MCP *m = nullptr;
       CNSfromMCP(CNS_Create(1, 1), &m);
     },
     "CNSfromMCP", "null argument"},
    {"from an MCP of the host's own",
     [] {
       static Host host = Host::linear({{1.0}}, {0.0});
       MCP *m = MCP_Create(1, 1);
       host.install(m);
       CNSfromMCP(CNS_Create(1, 1), &m);
     },
     "CNSfromMCP", "invalid argument"},
    {"from an MCP converted from another CNS",
     [] {
       MCP *m = converted();
       CNSfromMCP(CNS_Create(2, 4), &m);
     },
     "CNSfromMCP", "invalid argument"},
    {"from an MCP already handed back",
     [] {
       CNS *cns = nullptr;
       MCP *m = converted(&cns);
       MCP *held = MCP_Reference(m);
       CNSfromMCP(cns, &m);
       CNSfromMCP(cns, &held);
     },
     "CNSfromMCP", "invalid argument"},
    {"function on foreign arrays",
     [] {
       MCP *m = converted();
       double x[3] = {0.0, 0.0, 0.0}, f[3];
       CNS_MCP_Function_Evaluation(data_of(m), 3, x, f);
     },
     "CNS_MCP_Function_Evaluation", "consistency error"},
    {"function of the wrong size",
     [] {
       MCP *m = converted();
       MCP_Start(m);
       CNS_MCP_Function_Evaluation(data_of(m), 2, MCP_GetX(m), MCP_GetF(m));
     },
     "CNS_MCP_Function_Evaluation", "consistency error"},
    {"jacobian into a foreign matrix",
     [] {
       MCP *m = converted();
       MCP_Start(m);
       int nnz = 8, c[3], l[3], r[8];
       double v[8];
       CNS_MCP_Jacobian_Evaluation(data_of(m), 3, MCP_GetX(m), 1, MCP_GetF(m), &nnz, c, l, r, v);
     },
     "CNS_MCP_Jacobian_Evaluation", "consistency error"},
    {"jacobian offered no room for the y columns",
     [] {
       MCP *m = converted();
       MCP_Start(m);
       SparseMatrix *J = MCP_GetModJ(m);
       int nnz = 4;  // the CNS's four entries fit, the -1.0 does not
       CNS_MCP_Jacobian_Evaluation(data_of(m), 3, MCP_GetX(m), 1, MCP_GetF(m), &nnz,
                                   J->col->array, J->len->array, J->row->array,
                                   J->data->array);
     },
     "CNS_MCP_Jacobian_Evaluation", "dest too small"},
    // a host calling a callback itself without the conversion's data word
    {"size without a conversion",
     [] {
       int n, nnz;
       CNS_MCP_Problem_Size(nullptr, &n, &nnz);
     },
     "CNS_MCP_Problem_Size", "null argument"},
    {"function without a conversion",
     [] {
       double x[1], f[1];
       CNS_MCP_Function_Evaluation(nullptr, 1, x, f);
     },
     "CNS_MCP_Function_Evaluation", "null argument"},
    {"basis without a conversion",
     [] {
       int b[1];
       CNS_MCP_Basis(nullptr, 1, b);
     },
     "CNS_MCP_Basis", "null argument"},
    {"bounds of the wrong size",
     [] {
       MCP *m = converted();
       double x[2], l[2], u[2];
       CNS_MCP_Bounds(data_of(m), 2, x, l, u);
     },
     "CNS_MCP_Bounds", "consistency error"},
    {"basis of the wrong size",
     [] {
       MCP *m = converted();
       int b[4];
       CNS_MCP_Basis(data_of(m), 4, b);
     },
     "CNS_MCP_Basis", "consistency error"},
    {"variable name past the MCP",
     [] {
       char b[8];
       CNS_MCP_Variable_Name(data_of(converted()), 4, b, 8);
     },
     "CNS_MCP_Variable_Name", "invalid argument"},
    {"constraint name with no room",
     [] {
       char b[8];
       CNS_MCP_Constraint_Name(data_of(converted()), 1, b, 0);
     },
     "CNS_MCP_Constraint_Name", "invalid argument"},
    {"types of another count",
     [] {
       MCP *m = converted();
       MCP_Start(m);
       int t[16];
       CNS_MCP_Jac_Typ(data_of(m), MCP_GetModJ(m)->nnz + 1, t);
     },
     "CNS_MCP_Jac_Typ", "sizes do not match"},
};

TEST_F(CNSMCPDeathTest, ErrorTable) {
  zarn_test::expect_errors("CNS_MCP", kDeaths);
}

// ---------------------------------------------------------------------------
// Bounded nonlinear systems from the literature, solved end to end.

struct System {
  const char *name;
  Host host;
  Vec root;
  std::vector<int> fixed;  // variables expected with status 5
};

// Freudenstein and Roth (More, Garbow and Hillstrom 1981, problem 2) in the
// box [0, 10]^2: the root (5, 4) lies inside, the spurious minimiser of
// the sum of squares near (11.41, -0.897) outside.
System freudenstein_roth() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) {
    return Vec{-13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1],
               -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1]};
  };
  h.J = [](const Vec &x) {
    return Dense{{1.0, 10.0 * x[1] - 3.0 * x[1] * x[1] - 2.0},
                 {1.0, 3.0 * x[1] * x[1] + 2.0 * x[1] - 14.0}};
  };
  h.pattern = {{true, true}, {true, true}};
  h.x0 = {6.0, 3.0};
  h.l = {0.0, 0.0};
  h.u = {10.0, 10.0};
  return {"Freudenstein-Roth, root inside", h, {5.0, 4.0}, {}};
}

// Rosenbrock's system (More, Garbow and Hillstrom 1981, problem 1) with x1
// in [1, 3]: the root (1, 1) lies on x1's lower bound.
System rosenbrock() {
  Host h;
  h.n = 2;
  h.F = [](const Vec &x) { return Vec{10.0 * (x[1] - x[0] * x[0]), 1.0 - x[0]}; };
  h.J = [](const Vec &x) { return Dense{{-20.0 * x[0], 10.0}, {-1.0, 0.0}}; };
  h.pattern = {{true, true}, {true, false}};
  h.x0 = {2.0, 2.0};
  h.l = {1.0, -5.0};
  h.u = {3.0, 5.0};
  return {"Rosenbrock, root on a bound", h, {1.0, 1.0}, {}};
}

// The helical valley (More, Garbow and Hillstrom 1981, problem 7) with x1
// in [0, 2] and x2, x3 free: root (1, 0, 0).
System helical_valley() {
  constexpr double kTwoPi = 6.283185307179586;
  Host h;
  h.n = 3;
  h.F = [](const Vec &x) {
    const double theta = std::atan2(x[1], x[0]) / kTwoPi;
    const double r = std::hypot(x[0], x[1]);
    return Vec{10.0 * (x[2] - 10.0 * theta), 10.0 * (r - 1.0), x[2]};
  };
  h.J = [](const Vec &x) {
    const double r2 = x[0] * x[0] + x[1] * x[1], r = std::sqrt(r2);
    return Dense{{100.0 * x[1] / (kTwoPi * r2), -100.0 * x[0] / (kTwoPi * r2), 10.0},
                 {10.0 * x[0] / r, 10.0 * x[1] / r, 0.0},
                 {0.0, 0.0, 1.0}};
  };
  h.errors = [](const Vec &x) { return x[0] == 0.0 && x[1] == 0.0 ? 1 : 0; };
  h.pattern = {{true, true, true}, {true, true, false}, {false, false, true}};
  h.x0 = {0.8, 0.3, 0.2};
  h.l = {0.0, -kInf, -kInf};
  h.u = {2.0, kInf, kInf};
  return {"helical valley, free variables", h, {1.0, 0.0, 0.0}, {}};
}

// Brown's almost linear system (More, Garbow and Hillstrom 1981, problem
// 27) with n = 3 and x3 fixed at 1: the root (1, 1, 1) keeps x3's status 5.
System brown_almost_linear() {
  Host h;
  h.n = 3;
  h.F = [](const Vec &x) {
    const double s = x[0] + x[1] + x[2];
    return Vec{x[0] + s - 4.0, x[1] + s - 4.0, x[0] * x[1] * x[2] - 1.0};
  };
  h.J = [](const Vec &x) {
    return Dense{{2.0, 1.0, 1.0}, {1.0, 2.0, 1.0}, {x[1] * x[2], x[0] * x[2], x[0] * x[1]}};
  };
  h.pattern = std::vector<std::vector<bool>>(3, std::vector<bool>(3, true));
  h.x0 = {0.5, 0.5, 1.0};
  h.l = {-kInf, -kInf, 1.0};
  h.u = {kInf, kInf, 1.0};
  return {"Brown almost linear, a fixed variable", h, {1.0, 1.0, 1.0}, {3}};
}

class CNSSolveTest : public SolveFixture {};

TEST_F(CNSSolveTest, LiteratureSystemsReachTheirRoots) {
  for (System s : {freudenstein_roth(), rosenbrock(), helical_valley(), brown_almost_linear()}) {
    SCOPED_TRACE(s.name);
    Options_Default(options());
    CNSHandle cns = make_cns(s.host);
    MCP *mcp = nullptr;
    ASSERT_EQ(CNStoMCP(cns, &mcp, nullptr, nullptr), 12);
    EXPECT_EQ(solve(mcp), 1);
    CNSfromMCP(cns, &mcp);
    ASSERT_EQ(s.host.finish_x.size(), s.root.size());
    for (size_t i = 0; i < s.root.size(); ++i)
      EXPECT_NEAR(s.host.finish_x[i], s.root[i], 1e-6) << "x" << i + 1;
    for (size_t i = 0; i < s.root.size(); ++i) {
      EXPECT_GE(CNS_GetX(cns)[i], CNS_GetL(cns)[i]);
      EXPECT_LE(CNS_GetX(cns)[i], CNS_GetU(cns)[i]);
      EXPECT_NEAR(CNS_GetF(cns)[i], 0.0, 1e-6) << "F" << i + 1;
    }
    for (int i : s.fixed) EXPECT_EQ(CNS_GetB(cns)[i - 1], 5);
  }
}

}  // namespace
