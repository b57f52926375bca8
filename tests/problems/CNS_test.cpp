// CNS record: capacities, callback records, the start (early results,
// bounds, fixed variables kept, starting points, status repair), the
// evaluations, names, finish and clone.
#include <string>
#include <vector>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;
using sparse_test::Column;
using sparse_test::Entry;

namespace {

class CNSTest : public zarn_test::ZarnTest {};

struct CapacityCase {
  const char *name;
  int n, nnz;
  int size, nnz_cap, alg_nnz;
};

const CapacityCase kCapacities[] = {
    {"zero raised to one", 0, 0, 1, 1, 1},
    {"room for the diagonal", 3, 4, 3, 4, 7},
    {"dense square caps it", 3, 9, 3, 9, 9},
    {"large n, few entries", 50000, 10, 50000, 10, 50010},
};

TEST_F(CNSTest, CapacityTable) {
  for (const auto &c : kCapacities) {
    SCOPED_TRACE(c.name);
    CNSHandle cns(CNS_Create(c.n, c.nnz));
    EXPECT_EQ(cns->max_mod_size, c.size);
    EXPECT_EQ(cns->max_alg_size, c.size);
    EXPECT_EQ(cns->max_mod_nnz, c.nnz_cap);
    EXPECT_EQ(CNS_GetMaxAlgNNZ(cns), c.alg_nnz);
    EXPECT_EQ(Evaluation_GetMaxSize(CNS_GetModE(cns)), c.size);
    EXPECT_EQ(Evaluation_GetMaxNNZ(CNS_GetModE(cns)), c.nnz_cap);
  }
}

TEST_F(CNSTest, SizeOnlyGrowsAndGrowsThePool) {
  CNSHandle cns(CNS_Create(2, 3));
  CNS_Size(cns, 1, 1);
  EXPECT_EQ(cns->max_mod_size, 2);
  EXPECT_EQ(cns->max_mod_nnz, 3);
  EXPECT_EQ(CNS_GetMaxAlgNNZ(cns), 4);
  CNS_Size(cns, 10, 12);
  EXPECT_EQ(cns->max_mod_size, 10);
  EXPECT_EQ(CNS_GetMaxAlgSize(cns), 10);
  EXPECT_EQ(CNS_GetMaxAlgNNZ(cns), 22);
  EXPECT_GE(DenseVector_GetMaxElements_(CNS_GetAlgX(cns)), 10);
  EXPECT_GE(Evaluation_GetMaxNNZ(CNS_GetModE(cns)), 12);
  ASSERT_NE(commonWorkspace, nullptr);
  EXPECT_GE(IDenseVector_GetMaxElements_(CommonWorkspace_IDenseVector(14)), 10);
}

TEST_F(CNSTest, RecordsHoldTheScratchPool) {
  ASSERT_EQ(commonWorkspace, nullptr);
  CNS *a = CNS_Create(2, 2);
  CNS *b = CNS_Reference(a);
  EXPECT_EQ(b, a);
  EXPECT_NE(commonWorkspace, nullptr);
  CNS_Destroy(a);
  EXPECT_NE(commonWorkspace, nullptr);  // one reference of the record left
  CNS_Destroy(b);
  EXPECT_EQ(commonWorkspace, nullptr);
}

TEST_F(CNSTest, CreationDefaultsAndSettings) {
  CNSHandle cns(CNS_Create(2, 2));
  EXPECT_EQ(cns->scale, 1);
  EXPECT_EQ(cns->jacobian_structure_constant + cns->jacobian_data_contiguous +
                cns->jacobian_diagonal + cns->jacobian_diagonal_first,
            0);
  EXPECT_EQ(CNS_GetProblemClass(cns), 0);
  EXPECT_EQ(CNS_GetAlgSize(cns), 0);
  EXPECT_EQ(CNS_Scale(cns, 0), cns.get());
  EXPECT_EQ(CNS_Jacobian_Structure_Constant(cns, 1), cns.get());
  EXPECT_EQ(CNS_Jacobian_Data_Contiguous(cns, 2), cns.get());
  EXPECT_EQ(CNS_Jacobian_Diagonal(cns, 3), cns.get());
  EXPECT_EQ(CNS_Jacobian_Diagonal_First(cns, 4), cns.get());
  CNS_SetProblemClass(cns, 6);
  EXPECT_EQ(cns->scale, 0);
  EXPECT_EQ(cns->jacobian_structure_constant, 1);
  EXPECT_EQ(cns->jacobian_data_contiguous, 2);
  EXPECT_EQ(cns->jacobian_diagonal, 3);
  EXPECT_EQ(cns->jacobian_diagonal_first, 4);
  EXPECT_EQ(CNS_GetProblemClass(cns), 6);
}

TEST_F(CNSTest, InterfaceRecordsAreCopiedInAndOut) {
  Host host = shifted_identity({1.0});
  CNSHandle cns = make_cns(host);
  CNS_Interface out{};
  CNS_GetInterface(cns, &out);
  EXPECT_EQ(out.interface_data, &host);
  EXPECT_NE(out.jacobian_evaluation, nullptr);
  EXPECT_EQ(cns->interface_set, 1);

  CNS_PresolveInterface pre{};
  pre.presolve_data = &host;
  pre.jacobian_types = [](void *, int, int *) {};
  CNS_SetPresolveInterface(cns, &pre);
  EXPECT_EQ(cns->presolve_set, 1);
  CNS_PresolveInterface pre_out{};
  CNS_GetPresolveInterface(cns, &pre_out);
  EXPECT_EQ(pre_out.presolve_data, &host);
  EXPECT_EQ(pre_out.jacobian_types, pre.jacobian_types);
  // clearing the presolve record leaves the main one installed
  CNS_SetPresolveInterface(cns, nullptr);
  EXPECT_EQ(cns->presolve_set, 0);
  EXPECT_EQ(cns->interface_set, 1);
  CNS_GetPresolveInterface(cns, &pre_out);
  EXPECT_EQ(pre_out.jacobian_types, nullptr);

  CNS_SetInterface(cns, nullptr);
  EXPECT_EQ(cns->interface_set, 0);
  CNS_GetInterface(cns, &out);
  EXPECT_EQ(out.problem_size, nullptr);
}

TEST_F(CNSTest, StartCallsTheHostAndCopiesTheModelView) {
  Host host = shifted_identity({1.0, 2.0, 3.0});
  host.x0 = {0.5, 5.0, -1.0};
  host.l = {0.0, 0.0, -kInf};
  host.u = {1.0, 4.0, kInf};
  host.basis = {1, 0, 4};
  CNSHandle cns = make_cns(host);
  EXPECT_EQ(CNS_Start(cns), 12);
  EXPECT_EQ(host.calls, (Calls{"start", "problem_size", "bounds", "basis", "jacobian_evaluation"}));
  EXPECT_EQ(host.last_capacity, 9);  // the evaluation offers max_mod_nnz entries
  // projected by default; the algorithm view is the model view
  EXPECT_EQ(values(CNS_GetModX(cns)), (Vec{0.5, 4.0, -1.0}));
  EXPECT_EQ(values(CNS_GetAlgX(cns)), values(CNS_GetModX(cns)));
  EXPECT_EQ(values(CNS_GetAlgL(cns)), (Vec{0.0, 0.0, -kInf}));
  EXPECT_EQ(values(CNS_GetAlgU(cns)), (Vec{1.0, 4.0, kInf}));
  // 4 strictly inside becomes basic; 0 at the upper bound stays
  EXPECT_EQ(values(CNS_GetModBasis(cns)), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(values(CNS_GetAlgBasis(cns)), values(CNS_GetModBasis(cns)));
  EXPECT_EQ(sink.status(), "CNS modified basis.\n");
  EXPECT_EQ(CNS_GetAlgSize(cns), 3);
  EXPECT_EQ(CNS_GetAlgNNZ(cns), 6);  // min(3 * 3, 3 + 3)
  EXPECT_EQ(values(CNS_GetModF(cns)), (Vec{-0.5, 2.0, -4.0}));
  EXPECT_EQ(CNS_GetModJ(cns)->nnz, 3);
}

// Unlike the MCP's, a CNS start keeps a variable whose bounds are equal (or
// merged within 1e-10), with status 5.
TEST_F(CNSTest, FixedVariablesStayInTheAlgorithmView) {
  Host host = shifted_identity({0.0, 0.0, 0.0});
  host.x0 = {7.0, 0.5, 7.0};
  host.l = {2.0, 0.0, 1.0};
  host.u = {2.0, 1.0, 1.0 + 5e-11};
  CNSHandle cns = make_cns(host);
  EXPECT_EQ(CNS_Start(cns), 12);
  EXPECT_EQ(CNS_GetAlgSize(cns), 3);
  EXPECT_EQ(values(CNS_GetAlgU(cns)), (Vec{2.0, 1.0, 1.0}));
  EXPECT_EQ(values(CNS_GetAlgX(cns)), (Vec{2.0, 0.5, 1.0}));
  EXPECT_EQ(values(CNS_GetAlgBasis(cns)), (std::vector<int>{5, 0, 5}));
  EXPECT_EQ(sink.log(), "");  // nothing is preprocessed away
}

struct EarlyCase {
  const char *name;
  int n;
  double l, u;      // bounds of variable 1
  bool undefined;   // F undefined everywhere
  int result;
  const char *warning;
};

const EarlyCase kEarly[] = {
    {"empty problem", 0, 0.0, 1.0, false, 1, ""},
    {"crossed bounds", 2, 1.0, 1.0 - 2e-10, false, 7,
     "  ** WARNING **\nx[    1]: lb = 1.0000e+00 > 1.0000e+00 = ub\n"},
    {"F undefined at the computed start", 2, 0.0, 1.0, true, 8,
     "  ** WARNING **\nF or dF/dx undefined at model start.\n"
     "  ** WARNING **\nF or dF/dx undefined at calculated start.\n"},
};

// Every early result leaves both sizes 0 and empty algorithm vectors (also
// after a successful start of another problem), and the finish afterwards
// evaluates nothing but still calls the host's finish.
TEST_F(CNSTest, EarlyResults) {
  for (const auto &c : kEarly) {
    SCOPED_TRACE(c.name);
    common_options[zarn::kCommon_nonlinear_model_use_start].bvalue = 1;
    Host first = shifted_identity({0.5, 0.5});
    CNSHandle cns = make_cns(first);
    ASSERT_EQ(CNS_Start(cns), 12);
    Host host = shifted_identity({0.5, 0.5});
    host.n = c.n;
    host.l = {c.l, 0.0};
    host.u = {c.u, 1.0};
    if (c.undefined) host.errors = [](const Vec &) { return 1; };
    install(host, cns);
    sink.clear();
    EXPECT_EQ(CNS_Start(cns), c.result);
    EXPECT_EQ(sink.status(), c.warning);
    EXPECT_EQ(CNS_GetAlgSize(cns), 0);
    EXPECT_EQ(cns->mod_size, 0);
    EXPECT_EQ(CNS_GetAlgX(cns)->elements, 0);
    EXPECT_EQ(CNS_GetAlgBasis(cns)->elements, 0);
    host.calls.clear();
    CNS_Finish(cns, c.result, nullptr, nullptr);
    EXPECT_EQ(host.calls, (Calls{"finish"}));
  }
}

TEST_F(CNSTest, EmptyJacobianWarnsAndGoesOn) {
  Host host = Host::linear({{0.0, 0.0}, {0.0, 0.0}}, {0.0, 0.0});
  CNSHandle cns(CNS_Create(2, 0));
  install(host, cns);
  EXPECT_EQ(CNS_Start(cns), 12);
  EXPECT_EQ(sink.status(), "  ** WARNING **\nEmpty jacobian.\n");
  EXPECT_EQ(cns->mod_nnz, 1);
  EXPECT_EQ(CNS_GetAlgNNZ(cns), 3);  // min(2 * 2, 1 + 2)
}

// The host's point is not projected when project_start is off; F
// undefined there falls back to the computed start and switches
// nonlinear_model_use_start off.
TEST_F(CNSTest, StartingPoints) {
  common_options[zarn::kCommon_project_start].bvalue = 0;
  Host host = shifted_identity({0.0, 0.0, 0.0});
  host.x0 = {9.0, 9.0, 9.0};
  host.l = {-2.0, -kInf, -kInf};
  host.u = {4.0, 3.0, kInf};
  host.errors = [](const Vec &x) { return x[0] > 4.0 ? 1 : 0; };
  CNSHandle cns = make_cns(host);
  EXPECT_EQ(CNS_Start(cns), 12);
  EXPECT_EQ(values(CNS_GetAlgX(cns)), (Vec{-2.0, 3.0, 0.0}));
  EXPECT_EQ(sink.status(), "  ** WARNING **\nF or dF/dx undefined at model start.\n");
  EXPECT_EQ(common_options[zarn::kCommon_nonlinear_model_use_start].bvalue, 0);
}

struct BasisCase {
  const char *name;
  double l, u, x;
  int given, repaired;
};

// The point and the bounds decide; F plays no part (F = 1 pushes off every
// lower bound here, and a basic variable at it still stays basic).
const BasisCase kBasis[] = {
    {"equal bounds", 1.0, 1.0, 1.0, 0, 5},
    {"basic at the lower bound stays", 0.0, 2.0, 0.0, 1, 1},
    {"upper at the lower bound", 0.0, 2.0, 0.0, 4, 3},
    {"fixed at the upper bound", 0.0, 2.0, 2.0, 5, 4},
    {"lower at the upper bound", 0.0, 2.0, 2.0, 3, 4},
    {"inside", 0.0, 2.0, 1.0, 3, 1},
    {"none inside stays", 0.0, 2.0, 1.0, 0, 0},
    {"nonbasic inside stays", 0.0, 2.0, 1.0, 2, 2},
    {"fixed outside", 0.0, 2.0, 3.0, 5, 1},
};

TEST_F(CNSTest, StatusRepairTable) {
  common_options[zarn::kCommon_project_start].bvalue = 0;
  for (const auto &c : kBasis) {
    SCOPED_TRACE(c.name);
    Host host = Host::linear({{0.0}}, {1.0});
    host.store_zeros = true;
    host.x0 = {c.x};
    host.l = {c.l};
    host.u = {c.u};
    host.basis = {c.given};
    CNSHandle cns = make_cns(host);
    sink.clear();
    ASSERT_EQ(CNS_Start(cns), 12);
    EXPECT_EQ(CNS_GetModBasis(cns)->array[0], c.repaired);
    EXPECT_EQ(sink.status(), c.given != c.repaired ? "CNS modified basis.\n" : "");
  }
}

// A host Jacobian that stores column 2 without its diagonal and its rows in
// decreasing order: the evaluation keeps the host's order and appends the
// diagonal 0.0 after the column's entries (the conversion's element types
// rely on that order).
TEST_F(CNSTest, JacobianStoresEveryDiagonalAfterTheColumnsEntries) {
  Host host = Host::linear({{2.0, 1.0, 0.0}, {1.0, 0.0, 4.0}, {0.0, 3.0, 5.0}}, {1.0, 2.0, 3.0});
  host.reverse_rows = true;
  host.gap = 1;
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  EV eval = alg_evaluation(cns);
  DV x = vec({1.0, -1.0, 2.0});
  EXPECT_EQ(CNS_Jacobian(cns, x, eval), 1);
  EXPECT_EQ(values(eval->f), (Vec{2.0, 11.0, 10.0}));
  EXPECT_EQ(values(CNS_GetModX(cns)), (Vec{1.0, -1.0, 2.0}));
  EXPECT_EQ(sparse_test::columns(eval->j),
            (std::vector<Column>{{Entry{2, 1.0}, Entry{1, 2.0}},
                                 {Entry{3, 3.0}, Entry{1, 1.0}, Entry{2, 0.0}},
                                 {Entry{3, 5.0}, Entry{2, 4.0}}}));
  EXPECT_EQ(Evaluation_GetSize(eval), 3);
  EXPECT_EQ(Evaluation_GetNNZ(eval), 7);
  EXPECT_TRUE(SparseMatrix_GetFlags(eval->j) & SPARSEMATRIX_FULL_DIAGONAL);
  // the model view keeps the host's pattern
  EXPECT_EQ(sparse_test::dense(CNS_GetModJ(cns)),
            (Dense{{2.0, 1.0, 0.0}, {1.0, 0.0, 4.0}, {0.0, 3.0, 5.0}}));
}

TEST_F(CNSTest, FunctionCopiesThePointInAndFBack) {
  Host host = mcp_test::nonlinear_host();
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  EV eval = alg_evaluation(cns);
  const Vec x = {0.5, 0.1, 1.0, -0.3, 2.0};
  DV xv = vec(x);
  host.calls.clear();
  EXPECT_EQ(CNS_Function(cns, xv, eval), 1);
  EXPECT_EQ(host.calls, (Calls{"function_evaluation"}));
  EXPECT_EQ(host.last_x, x);
  EXPECT_EQ(values(eval->f), host.F(x));
  EXPECT_EQ(Evaluation_GetSize(eval), 5);
  EXPECT_EQ(values(CNS_GetModX(cns)), x);
  // the Jacobian agrees with differences of the function
  CNS_Jacobian(cns, xv, eval);
  mcp_test::expect_near(sparse_test::dense(eval->j), mcp_test::central_differences(host.F, x),
                        1e-6);
}

TEST_F(CNSTest, DomainErrorsGiveZero) {
  Host host = shifted_identity({0.0, 0.0});
  host.errors = [](const Vec &x) { return x[0] < 0.0 ? 2 : 0; };
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  EV eval = alg_evaluation(cns);
  DV bad = vec({-1.0, 0.0});
  EXPECT_EQ(CNS_Function(cns, bad, eval), 0);
  EXPECT_EQ(CNS_Jacobian(cns, bad, eval), 0);
  EXPECT_EQ(values(eval->f), (Vec{-1.0, 0.0}));  // the partial result stays
}

TEST_F(CNSTest, Names) {
  Host host = shifted_identity({0.0, 0.0, 0.0});
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  char buffer[16];
  EXPECT_EQ(CNS_VariableName(cns, 3, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "x[    3]");
  EXPECT_EQ(CNS_ConstraintName(cns, 2, buffer, 5), 4);
  EXPECT_STREQ(buffer, "f[  ");
  host.variable_name = [](int i) { return "v" + std::to_string(i); };
  host.constraint_name = [](int i) { return "row" + std::to_string(i); };
  install(host, cns);
  CNS_VariableName(cns, 1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "v1");
  CNS_ConstraintName(cns, 3, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "row3");
}

// The final point and statuses become the model view, F and J are
// evaluated there, the statuses repaired and the host's finish called last.
TEST_F(CNSTest, FinishCopiesEvaluatesAndCallsTheHost) {
  Host host = shifted_identity({1.0, 2.0});
  host.l = {0.0, 0.0};
  host.u = {1.0, 5.0};
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  host.calls.clear();
  sink.clear();
  DV x = vec({1.0, 2.0});
  IV basis = sparse_test::ivec({1, 3});
  CNS_Finish(cns, 1, x, basis);
  EXPECT_EQ(host.calls, (Calls{"jacobian_evaluation", "finish"}));
  EXPECT_EQ(host.finish_x, (Vec{1.0, 2.0}));
  EXPECT_EQ(values(CNS_GetModF(cns)), (Vec{0.0, 0.0}));
  EXPECT_EQ(values(CNS_GetModBasis(cns)), (std::vector<int>{1, 1}));
  EXPECT_EQ(sink.status(), "CNS modified basis.\n");
  // without statuses every variable starts from 0 and is repaired
  CNS_Finish(cns, 1, x, nullptr);
  EXPECT_EQ(values(CNS_GetModBasis(cns)), (std::vector<int>{0, 0}));
  DV at_bounds = vec({0.0, 5.0});
  CNS_Finish(cns, 1, at_bounds, nullptr);
  EXPECT_EQ(values(CNS_GetModBasis(cns)), (std::vector<int>{0, 0}));
  EXPECT_EQ(CNS_GetX(cns)[1], 5.0);
}

TEST_F(CNSTest, HostGettersGiveTheModelView) {
  Host host = Host::linear({{2.0, 0.0}, {1.0, 3.0}}, {1.0, 1.0});
  host.l = {-1.0, 0.0};
  host.u = {1.0, 2.0};
  CNSHandle cns = make_cns(host);
  ASSERT_EQ(CNS_Start(cns), 12);
  EXPECT_EQ(CNS_GetX(cns), CNS_GetModX(cns)->array);
  EXPECT_EQ(CNS_GetL(cns)[0], -1.0);
  EXPECT_EQ(CNS_GetU(cns)[1], 2.0);
  EXPECT_EQ(CNS_GetB(cns), CNS_GetModBasis(cns)->array);
  EXPECT_EQ(CNS_GetF(cns), CNS_GetModF(cns)->array);
  int nnz = 0, *col = nullptr, *len = nullptr, *row = nullptr;
  double *value = nullptr;
  CNS_GetJ(cns, &nnz, &col, &len, &row, &value);
  EXPECT_EQ(nnz, 3);
  EXPECT_EQ(len[0], 2);
  EXPECT_EQ(row[1], 2);
  EXPECT_EQ(value[2], 3.0);
}

// A clone copies the model Jacobian as the host stored it, so a record
// created with the source's own sizes holds it even when the host stores
// no diagonal.
TEST_F(CNSTest, CloneCopiesTheProblemExactly) {
  Host host = Host::linear({{0.0, 1.0, 0.0}, {0.0, 0.0, 2.0}, {3.0, 0.0, 0.0}}, {1.0, 1.0, 1.0});
  host.nnz = 3;
  CNSHandle src(CNS_Create(3, 3));
  install(host, src);
  ASSERT_EQ(CNS_Start(src), 12);
  CNSHandle dest(CNS_Create(3, 3));
  CNS_Clone(dest, src);
  EXPECT_EQ(CNS_GetAlgSize(dest), 3);
  EXPECT_EQ(CNS_GetAlgNNZ(dest), CNS_GetAlgNNZ(src));
  EXPECT_EQ(dest->mod_nnz, 3);
  EXPECT_EQ(values(CNS_GetAlgX(dest)), values(CNS_GetAlgX(src)));
  EXPECT_EQ(values(CNS_GetModBasis(dest)), values(CNS_GetModBasis(src)));
  EXPECT_EQ(values(CNS_GetModF(dest)), values(CNS_GetModF(src)));
  EXPECT_EQ(sparse_test::columns(CNS_GetModJ(dest)), sparse_test::columns(CNS_GetModJ(src)));
  EXPECT_EQ(Evaluation_GetNNZ(CNS_GetModE(dest)), 3);
  EXPECT_EQ(dest->interface_set, 0);  // no callbacks are copied
  CNS_Clone(src, src);
  EXPECT_EQ(CNS_GetAlgSize(src), 3);
}

}  // namespace
