// MCP record: capacities, callback records, settings, accessors, clone and
// the life cycle with the scratch pool.
#include <climits>

#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;

namespace {

// Exercises an MCP record from creation to destruction without solving anything. The tests create
// a record, optionally switch the reformulation on, enlarge it or install callback records, then
// read its fields directly to see which capacities, pointers and flags moved. Two views run
// through them: the model view, sized by what the caller asked for, and the algorithm view, which
// can need an extra column and extra entries. The clone tests start from a record that has been
// through MCP_Start, while the pool test counts references by hand because the scratch pool is
// shared by all live records.
class MCPRecordTest : public zarn_test::ZarnTest {};

// One row of the capacity table, applied in the order create, reformulate, size. The four max_
// fields are the capacities expected after the last of those steps. Only size_n decides whether
// MCP_Size is called, so size_nnz has no effect while size_n is -1.
struct CapacityCase {
  const char *name;
  int n, nnz;          // MCP_Create
  int reformulate;     // MCP_Reformulate after the creation (-1: not called)
  int size_n, size_nnz;  // MCP_Size afterwards (-1: not called)
  int max_mod_size, max_mod_nnz, max_alg_size, max_alg_nnz;
};

// The model capacities are the largest values requested so far, with a minimum of 1. The algorithm
// entries are the smaller of n * n and nnz + n: 10 columns with 5 entries give min(100, 15) = 15.
// Once reformulated, the algorithm view has n + 1 columns and 2n + 1 further entries, so n = 4 and
// nnz = 6 give min(16, 10) + 9 = 19. Growing that record to 6 and 10 recomputes the sum from the
// new model capacities: min(36, 16) + 13 = 29.
const CapacityCase kCapacities[] = {
    {"zero raised to one", 0, 0, -1, -1, -1, 1, 1, 1, 1},
    {"dense: n squared wins", 3, 9, -1, -1, -1, 3, 9, 3, 9},
    {"sparse: one diagonal entry per column", 10, 5, -1, -1, -1, 10, 5, 10, 15},
    // n * n does not fit an int, nnz + n does
    {"n squared beyond int", 50000, 10, -1, -1, -1, 50000, 10, 50000, 50010},
    {"size below the capacities", 4, 8, -1, 2, 3, 4, 8, 4, 12},
    {"size grows both", 3, 9, -1, 5, 7, 5, 9, 5, 14},
    {"size grows entries only", 3, 4, -1, 1, 20, 3, 20, 3, 9},
    {"reformulate adds eta room", 4, 6, 1, -1, -1, 4, 6, 5, 19},
    {"reformulate on a dense record", 2, 4, 1, -1, -1, 2, 4, 3, 9},
    {"reformulate then grow", 4, 6, 1, 6, 10, 6, 10, 7, 29},
    {"reformulate 0 on a fresh record changes nothing", 4, 6, 0, -1, -1, 4, 6, 4, 10},
};

TEST_F(MCPRecordTest, CapacityTable) {
  for (const auto &c : kCapacities) {
    SCOPED_TRACE(c.name);
    MCPHandle mcp(MCP_Create(c.n, c.nnz));
    // Reformulating comes before sizing, so the "reformulate then grow" row shows that MCP_Size
    // keeps the additional column and entries when it recomputes the algorithm capacities.
    if (c.reformulate >= 0) MCP_Reformulate(mcp, c.reformulate);
    if (c.size_n >= 0) MCP_Size(mcp, c.size_n, c.size_nnz);
    EXPECT_EQ(mcp->max_mod_size, c.max_mod_size);
    EXPECT_EQ(mcp->max_mod_nnz, c.max_mod_nnz);
    EXPECT_EQ(MCP_GetMaxAlgSize(mcp), c.max_alg_size);
    EXPECT_EQ(MCP_GetMaxAlgNNZ(mcp), c.max_alg_nnz);
    // every owned vector follows its view's capacity
    EXPECT_EQ(mcp->alg_x->max_elements, c.max_alg_size);
    EXPECT_EQ(mcp->alg_basis->max_elements, c.max_alg_size);
    EXPECT_EQ(mcp->mod_l->max_elements, c.max_mod_size);
    // Although its name starts with alg, this map is held to the model capacity. In the
    // reformulated rows the two differ, for example 4 here against 5 for alg_x.
    EXPECT_EQ(mcp->alg_to_mod->max_elements, c.max_mod_size);
    EXPECT_EQ(mcp->mod_eval->max_size, c.max_mod_size);
    EXPECT_EQ(mcp->mod_eval->max_nnz, c.max_mod_nnz);
    // Capacity and current size are separate: creating, reformulating and growing reserve room,
    // but the algorithm view stays empty.
    EXPECT_EQ(MCP_GetAlgSize(mcp), 0);
    EXPECT_EQ(MCP_GetAlgNNZ(mcp), 0);
  }
}

// Switching the reformulation on is idempotent, and switching it off gives nothing back. Code that
// reads the maximum sizes must therefore not take them as a sign that the reformulation is
// currently on.
TEST_F(MCPRecordTest, ReformulateTwiceAndOffKeepsTheRaisedCapacities) {
  MCPHandle mcp(MCP_Create(4, 6));
  EXPECT_EQ(MCP_Reformulate(mcp, 1), mcp.get());
  ASSERT_EQ(mcp->reform_allocated, 1);
  IDenseVector *is_free = mcp->is_free;
  MCP_Reformulate(mcp, 1);
  // An unchanged pointer shows that the second switch-on reused the vector. The 19 below shows
  // that the 2n + 1 = 9 additional entries were not added again, which would have given 28.
  EXPECT_EQ(mcp->is_free, is_free);
  EXPECT_EQ(MCP_GetMaxAlgNNZ(mcp), 19);
  MCP_Reformulate(mcp, 0);
  EXPECT_EQ(MCP_GetMaxAlgSize(mcp), 5);
  EXPECT_EQ(MCP_GetMaxAlgNNZ(mcp), 19);
  EXPECT_EQ(mcp->reform_allocated, 1);  // kept for the next switch-on
}

// Pins the state of a record on which nothing but MCP_Create has run. The null gradients, the null
// stack and the zero presolve flag show that these optional parts are left out until something
// asks for them.
TEST_F(MCPRecordTest, CreationDefaults) {
  MCPHandle mcp(MCP_Create(3, 5));
  EXPECT_EQ(MCP_GetNLP_Lambda(mcp), 0.7);
  EXPECT_EQ(mcp->reformulate, 0);
  EXPECT_EQ(mcp->scale, 1);
  EXPECT_EQ(mcp->jacobian_structure_constant, 0);
  EXPECT_EQ(MCP_GetProblemClass(mcp), 0);
  EXPECT_EQ(MCP_Has_NLP(mcp), 0);
  EXPECT_EQ(mcp->interface_set, 0);
  // The creator holds the first reference, so one MCP_Destroy without any MCP_Reference ends the
  // record.
  EXPECT_EQ(mcp->ref_count, 1);
  EXPECT_EQ(MCP_GetNLP_AlgG(mcp), nullptr);
  EXPECT_EQ(MCP_GetNLP_ModG(mcp), nullptr);
  EXPECT_EQ(mcp->presolve_allocated, 0);
  EXPECT_EQ(mcp->stack, nullptr);
}

// Each value differs from the one CreationDefaults expects wherever that test checks the field, so
// a setter that stored nothing would be noticed there. The negative class shows that the number is
// stored as given, with no range check or clamping.
TEST_F(MCPRecordTest, SettersStoreAndReturnTheRecord) {
  MCPHandle mcp(MCP_Create(2, 2));
  EXPECT_EQ(MCP_Scale(mcp, 0), mcp.get());
  EXPECT_EQ(MCP_Jacobian_Structure_Constant(mcp, 1), mcp.get());
  EXPECT_EQ(MCP_Jacobian_Data_Contiguous(mcp, 1), mcp.get());
  EXPECT_EQ(MCP_Jacobian_Diagonal(mcp, 1), mcp.get());
  EXPECT_EQ(MCP_Jacobian_Diagonal_First(mcp, 1), mcp.get());
  MCP_SetProblemClass(mcp, -7);
  MCP_SetNLP_Lambda(mcp, 0.25);
  EXPECT_EQ(mcp->scale, 0);
  EXPECT_EQ(mcp->jacobian_structure_constant, 1);
  EXPECT_EQ(mcp->jacobian_data_contiguous, 1);
  EXPECT_EQ(mcp->jacobian_diagonal, 1);
  EXPECT_EQ(mcp->jacobian_diagonal_first, 1);
  EXPECT_EQ(MCP_GetProblemClass(mcp), -7);
  EXPECT_EQ(MCP_GetNLP_Lambda(mcp), 0.25);
}

// Compares addresses, not contents: the getters hand out the record's own vectors, so writing
// through a returned pointer changes the record and the caller must not destroy it. The short
// getters such as MCP_GetX go one step further and return the bare array of the model vector.
TEST_F(MCPRecordTest, AccessorsReturnTheRecordsOwnObjects) {
  MCPHandle mcp(MCP_Create(2, 2));
  EXPECT_EQ(MCP_GetAlgX(mcp), mcp->alg_x);
  EXPECT_EQ(MCP_GetAlgL(mcp), mcp->alg_l);
  EXPECT_EQ(MCP_GetAlgU(mcp), mcp->alg_u);
  EXPECT_EQ(MCP_GetAlgBasis(mcp), mcp->alg_basis);
  EXPECT_EQ(MCP_GetModX(mcp), mcp->mod_x);
  EXPECT_EQ(MCP_GetModL(mcp), mcp->mod_l);
  EXPECT_EQ(MCP_GetModU(mcp), mcp->mod_u);
  EXPECT_EQ(MCP_GetModBasis(mcp), mcp->mod_basis);
  EXPECT_EQ(MCP_GetModE(mcp), mcp->mod_eval);
  EXPECT_EQ(MCP_GetModF(mcp), mcp->mod_eval->f);
  EXPECT_EQ(MCP_GetModJ(mcp), mcp->mod_eval->j);
  EXPECT_EQ(MCP_GetX(mcp), mcp->mod_x->array);
  EXPECT_EQ(MCP_GetL(mcp), mcp->mod_l->array);
  EXPECT_EQ(MCP_GetU(mcp), mcp->mod_u->array);
  EXPECT_EQ(MCP_GetB(mcp), mcp->mod_basis->array);
  EXPECT_EQ(MCP_GetF(mcp), mcp->mod_eval->f->array);
}

// Covers installing, reading back and removing the main and the presolve callback records. The two
// have separate flags, so removing one must leave the other in place.
TEST_F(MCPRecordTest, InterfaceRecordsAreCopiedInAndOut) {
  Host host = Host::linear({{1.0}}, {0.0});
  MCPHandle mcp(MCP_Create(1, 1));
  MCP_Interface in = host.record();
  MCP_SetInterface(mcp, &in);
  in.problem_size = nullptr;  // the record holds its own copy
  MCP_Interface out;
  MCP_GetInterface(mcp, &out);
  // The callback struct is copied, but the data pointer inside it still refers to the caller's
  // host, which therefore has to outlive any use of the callbacks.
  EXPECT_EQ(out.interface_data, &host);
  EXPECT_NE(out.problem_size, nullptr);
  EXPECT_EQ(out.function_evaluation, host.record().function_evaluation);
  EXPECT_EQ(out.variable_name, nullptr);
  EXPECT_EQ(mcp->interface_set, 1);

  PresolveHooks hooks;
  hooks.install(mcp);
  EXPECT_EQ(mcp->presolve_set, 1);
  MCP_PresolveInterface p;
  MCP_GetPresolveInterface(mcp, &p);
  EXPECT_EQ(p.presolve_data, &hooks);
  EXPECT_NE(p.finish_presolve, nullptr);
  // A null record means removal. Reading back afterwards must overwrite p with nulls; p still
  // holds the hooks from the previous read, so a getter that returned early would leave them
  // visible.
  MCP_SetPresolveInterface(mcp, nullptr);
  MCP_GetPresolveInterface(mcp, &p);
  EXPECT_EQ(p.presolve_data, nullptr);
  EXPECT_EQ(p.start_presolve, nullptr);
  EXPECT_EQ(mcp->presolve_set, 0);
  EXPECT_EQ(mcp->interface_set, 1);  // the main record stays installed

  MCP_SetInterface(mcp, nullptr);
  MCP_GetInterface(mcp, &out);
  EXPECT_EQ(mcp->interface_set, 0);
  EXPECT_EQ(out.interface_data, nullptr);
  EXPECT_EQ(out.jacobian_evaluation, nullptr);
}

// The algorithm gradient is sized to the algorithm view, which the
// reformulation makes one longer than the model view.
TEST_F(MCPRecordTest, ObjectiveRecordCreatesGradientsOnce) {
  MCPHandle mcp(MCP_Create(3, 3));
  MCP_Reformulate(mcp, 1);
  Objective obj;
  obj.f = [](const Vec &) { return 0.0; };
  obj.g = [](const Vec &x) { return Vec(x.size(), 0.0); };
  obj.install(mcp);
  EXPECT_EQ(MCP_Has_NLP(mcp), 1);
  // Kept as a raw pointer so that later steps can check that the same vector survives removal,
  // reinstallation and growth.
  DenseVector *g = MCP_GetNLP_AlgG(mcp);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->max_elements, 4);
  EXPECT_EQ(MCP_GetNLP_ModG(mcp)->max_elements, 3);
  MCP_NLPInterface out;
  MCP_GetNLPInterface(mcp, &out);
  EXPECT_EQ(out.nlp_data, &obj);
  EXPECT_EQ(out.reserved1, nullptr);

  MCP_SetNLPInterface(mcp, nullptr);
  EXPECT_EQ(MCP_Has_NLP(mcp), 0);
  MCP_GetNLPInterface(mcp, &out);
  EXPECT_EQ(out.objective_gradient, nullptr);
  // Removing the objective clears the callbacks but leaves the gradient vectors allocated, and
  // this second installation finds and reuses them.
  obj.install(mcp);
  EXPECT_EQ(MCP_GetNLP_AlgG(mcp), g);  // not created again

  // Growth happens inside the existing vector, so g stays valid. With the reformulation on, 6
  // model columns give an algorithm gradient of 6 + 1 = 7.
  MCP_Size(mcp, 6, 6);
  EXPECT_EQ(g->max_elements, 7);
  EXPECT_EQ(MCP_GetNLP_ModG(mcp)->max_elements, 6);
}

// The reformulation and presolve vectors exist only after they are requested, but from then on
// MCP_Size has to enlarge them along with the rest. If one were left behind, later writes for the
// larger problem would run past its end.
TEST_F(MCPRecordTest, OptionalGroupsGrowWithTheRecord) {
  MCPHandle mcp(MCP_Create(2, 3));
  MCP_Reformulate(mcp, 1);
  zarn::mcp_presolve_alloc(mcp);
  ASSERT_EQ(mcp->presolve_allocated, 1);
  ASSERT_NE(mcp->stack, nullptr);
  IDenseVector *row_count = mcp->row_count;
  // A second allocation request must be a no-op; replacing the vectors would leak the first set.
  zarn::mcp_presolve_alloc(mcp);
  EXPECT_EQ(mcp->row_count, row_count);
  MCP_Size(mcp, 5, 11);
  // These follow the model size of 5, not the algorithm size of 6, even though the reformulation
  // is on. The elem_ vectors and row_to_colpos below follow the entry count of 11 instead.
  EXPECT_EQ(mcp->is_free->max_elements, 5);
  EXPECT_EQ(mcp->reform_work->max_elements, 5);
  EXPECT_EQ(mcp->row_count->max_elements, 5);
  EXPECT_EQ(mcp->row_type->max_elements, 5);
  EXPECT_EQ(mcp->elem_col->max_elements, 11);
  EXPECT_EQ(mcp->row_to_colpos->max_elements, 11);
  EXPECT_EQ(mcp->elem_type->max_elements, 11);
  EXPECT_EQ(Presolve_Stack_GetElements_(mcp->stack), 0);
}

// The pool appears with the first record and goes with the last one. Raw pointers are used instead
// of handles because the test depends on the exact moment of each MCP_Destroy.
TEST_F(MCPRecordTest, RecordsHoldTheScratchPool) {
  // Holds only if no record from an earlier test is still alive in this process, so a leaked
  // record elsewhere makes this fail first.
  ASSERT_EQ(commonWorkspace, nullptr);
  MCP *a = MCP_Create(3, 4);
  ASSERT_NE(commonWorkspace, nullptr);
  MCP *b = MCP_Create(7, 20);  // grows the pool to the larger record
  // Raises the count of a to 2, so the first MCP_Destroy(a) below only lowers it to 1 and a may
  // still be read.
  EXPECT_EQ(MCP_Reference(a), a);
  MCP_Destroy(a);
  MCP_Destroy(b);
  EXPECT_NE(commonWorkspace, nullptr);  // a still holds it
  EXPECT_EQ(a->ref_count, 1);
  MCP_Destroy(a);
  EXPECT_EQ(commonWorkspace, nullptr);
}

// A started record with fixed and free variables, as the source of clones.
struct Started {
  // Declared before the handle because members are destroyed in reverse order: the record goes
  // first, while the host its callbacks refer to still exists.
  Host host = nonlinear_host();
  MCPHandle mcp{MCP_Create(5, 25)};
  Started() {
    MCP_Reformulate(mcp, 1);
    host.install(mcp);
    // EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(MCP_Start(mcp), 12);
  }
};

TEST_F(MCPRecordTest, CloneCopiesTheProblemState) {
  Started s;
  // Larger than the source in both directions, so the clone has to take over the current sizes
  // instead of the capacities. Switching the reformulation on first gives it the vectors, such as
  // is_free, that are compared below.
  MCPHandle dest(MCP_Create(6, 30));
  MCP_Reformulate(dest, 1);
  // A class set beforehand shows that cloning leaves the destination's own setting alone: it is
  // still 3 at the end.
  MCP_SetProblemClass(dest, 3);
  MCP_Clone(dest, s.mcp);
  EXPECT_EQ(MCP_GetAlgSize(dest), MCP_GetAlgSize(s.mcp));
  EXPECT_EQ(MCP_GetAlgNNZ(dest), MCP_GetAlgNNZ(s.mcp));
  EXPECT_EQ(dest->mod_size, 5);
  EXPECT_EQ(dest->mod_nnz, s.mcp->mod_nnz);
  EXPECT_EQ(dest->n_fixed, 1);
  EXPECT_EQ(dest->n_free_shifted, 2);
  EXPECT_EQ(values(dest->alg_x), values(s.mcp->alg_x));
  EXPECT_EQ(values(dest->alg_l), values(s.mcp->alg_l));
  EXPECT_EQ(values(dest->alg_u), values(s.mcp->alg_u));
  EXPECT_EQ(values(dest->alg_basis), values(s.mcp->alg_basis));
  EXPECT_EQ(values(dest->mod_x), values(s.mcp->mod_x));
  EXPECT_EQ(values(dest->mod_basis), values(s.mcp->mod_basis));
  EXPECT_EQ(values(dest->mod_to_alg), values(s.mcp->mod_to_alg));
  EXPECT_EQ(values(dest->alg_to_mod), values(s.mcp->alg_to_mod));
  EXPECT_EQ(values(dest->is_free), values(s.mcp->is_free));
  EXPECT_EQ(values(dest->free_list), values(s.mcp->free_list));
  EXPECT_EQ(values(dest->mod_eval->f), values(s.mcp->mod_eval->f));
  // the model Jacobian is copied as the host stored it
  EXPECT_EQ(sparse_test::columns(dest->mod_eval->j), sparse_test::columns(s.mcp->mod_eval->j));
  EXPECT_EQ(dest->mod_eval->nnz, s.mcp->mod_eval->nnz);
  // no callbacks, settings or class
  EXPECT_EQ(dest->interface_set, 0);
  EXPECT_EQ(MCP_GetProblemClass(dest), 3);
}

TEST_F(MCPRecordTest, CloneIntoItselfChangesNothing) {
  Started s;
  // values() yields a separate Vec, so the comparison after the call is against the old contents
  // and not against the vector itself.
  const Vec x = values(s.mcp->alg_x);
  const int size = MCP_GetAlgSize(s.mcp);
  MCP_Clone(s.mcp, s.mcp);
  EXPECT_EQ(values(s.mcp->alg_x), x);
  EXPECT_EQ(MCP_GetAlgSize(s.mcp), size);
}

}  // namespace
