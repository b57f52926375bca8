// Every error report of the MCP module, one table.
#include <climits>
#include <cmath>
#include <functional>

#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;

namespace {

// Needs no teardown of its own: the interface is set on a single MCP, so no shared record has to
// be restored.
class MCPDeathTest : public zarn_test::ZarnTest {};

// A started two-variable problem (one fixed, one in [0, 1]); the host lives
// as long as the process of the death test.
MCP *started(bool reformulate = false) {
  // Variable 1 is fixed at 1 and variable 2 has infinite bounds, so the view holds one variable,
  // or two with eta. The host is allocated and kept because the MCP calls back into it after this
  // function returns.
  Host *host = new Host(Host::linear({{1.0, 0.0}, {0.0, 1.0}}, {0.0, 0.0}));
  host->l = {1.0, -kInf};
  host->u = {1.0, kInf};
  MCP *mcp = MCP_Create(2, 2);
  // Must come before the start, which builds the view: with it the view has 2 variables and 4
  // entries.
  if (reformulate) MCP_Reformulate(mcp, 1);
  host->install(mcp);
  MCP_Start(mcp);
  return mcp;
}

// Three free variables with eta: alg_size 4, alg_nnz 13.
MCP *started_free() {
  // No bounds are set, so the ones from Host::linear stand. The 13 entries matter to the clone
  // case that offers room for 12.
  Host *host = new Host(Host::linear({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
                                     {0.0, 0.0, 0.0}));
  MCP *mcp = MCP_Create(3, 3);
  MCP_Reformulate(mcp, 1);
  host->install(mcp);
  MCP_Start(mcp);
  return mcp;
}

// Gives a complete record with one required callback removed; slot runs from 2 to 5, and another
// number would leave the record whole. The host is static so that it outlives the returned copy.
MCP_Interface without(int slot) {
  static Host host = Host::linear({{1.0}}, {0.0});
  MCP_Interface r = host.record();
  if (slot == 2) r.problem_size = nullptr;
  if (slot == 3) r.bounds = nullptr;
  if (slot == 4) r.function_evaluation = nullptr;
  if (slot == 5) r.jacobian_evaluation = nullptr;
  return r;
}

void set_without(int slot) {
  MCP *mcp = MCP_Create(1, 1);
  // A local record is enough, since the call that receives it is expected to end the process.
  MCP_Interface r = without(slot);
  MCP_SetInterface(mcp, &r);
}

// Two variables in [0, 1] whose host puts NaN into the second variable's
// lower bound (which 0), upper bound (1) or starting point (2).
void start_with_nan(int which) {
  // Bounds and point are valid before the NaN goes in, so it alone must be what the start rejects.
  Host *host = new Host(Host::linear({{1.0, 0.0}, {0.0, 1.0}}, {-0.5, -0.5}));
  host->l = {0.0, 0.0};
  host->u = {1.0, 1.0};
  host->x0 = {0.5, 0.5};
  // Lets which pick the vector: 1 selects the upper bounds, whose second entry is then
  // overwritten. Values outside 0 to 2 would index past this array.
  std::vector<double> *slot[] = {&host->l, &host->u, &host->x0};
  (*slot[which])[1] = std::nan("");
  MCP *mcp = MCP_Create(2, 2);
  host->install(mcp);
  MCP_Start(mcp);
}

// Each row gives a label, the call, the function named in the report and its message. The size
// rows use arguments that are valid ints but whose total is not: 50000 + (INT_MAX - 40000) passes
// the limit by 10000. In the row with eta room, 50000 + (INT_MAX - 100000) would still fit, so the
// extra room asked for by MCP_Reformulate has to be counted too.
const zarn_test::ErrorCase kDeaths[] = {
    {"create with negative n", [] { MCP_Create(-1, 0); }, "Create", "invalid argument"},
    {"create with negative nnz", [] { MCP_Create(1, -1); }, "Create", "invalid argument"},
    {"create beyond int", [] { MCP_Create(50000, INT_MAX - 10); }, "Create",
     "problem size too large"},
    {"destroy null", [] { MCP_Destroy(nullptr); }, "Destroy", "null argument"},
    {"reference null", [] { MCP_Reference(nullptr); }, "Reference", "null argument"},
    {"size negative", [] { MCP_Size(MCP_Create(1, 1), 2, -3); }, "Size", "invalid argument"},
    {"size beyond int", [] { MCP_Size(MCP_Create(1, 1), 50000, INT_MAX - 40000); }, "Size",
     "problem size too large"},
    {"size beyond int with eta room",
     [] { MCP_Size(MCP_Reformulate(MCP_Create(1, 1), 1), 50000, INT_MAX - 100000); }, "Size",
     "problem size too large"},
    {"size at the int limit", [] { MCP_Size(MCP_Reformulate(MCP_Create(1, 1), 1), INT_MAX, 1); },
     "Size", "problem size too large"},
    {"reformulate null", [] { MCP_Reformulate(nullptr, 1); }, "Reformulate", "null argument"},
    {"setting on null", [] { MCP_Jacobian_Diagonal(nullptr, 1); }, "Jacobian_Diagonal",
     "null argument"},
    {"set interface without problem_size", [] { set_without(2); }, "SetInterface",
     "null element"},
    {"set interface without bounds", [] { set_without(3); }, "SetInterface", "null element"},
    {"set interface without function", [] { set_without(4); }, "SetInterface", "null element"},
    {"set interface without jacobian", [] { set_without(5); }, "SetInterface", "null element"},
    {"get interface into null", [] { MCP_GetInterface(MCP_Create(1, 1), nullptr); },
     "GetInterface", "null argument"},
    {"objective record without gradient",
     [] {
       // The empty braces set every slot to null, the gradient among them.
       MCP_NLPInterface r{};
       MCP_SetNLPInterface(MCP_Create(1, 1), &r);
     },
     "SetNLPInterface", "null element"},
    {"get presolve record into null", [] { MCP_GetPresolveInterface(MCP_Create(1, 1), nullptr); },
     "GetPresolveInterface", "null argument"},
    {"accessor on null", [] { MCP_GetAlgX(nullptr); }, "GetAlgX", "null argument"},
    {"has objective on null", [] { MCP_Has_NLP(nullptr); }, "Has_NLP", "null argument"},
    {"model getter on null", [] { MCP_GetX(nullptr); }, "GetX", "null argument"},
    {"jacobian getter with a null pointer",
     [] {
       // The other output pointers are valid, so a single null one must be enough for the error.
       int nnz;
       int *c, *l;
       double *v;
       MCP_GetJ(MCP_Create(1, 1), &nnz, &c, &l, nullptr, &v);
     },
     "GetJ", "null argument"},
    {"start null", [] { MCP_Start(nullptr); }, "Start", "null argument"},
    {"start without interface", [] { MCP_Start(MCP_Create(1, 1)); }, "Start", "null interface"},
    {"start after clearing the interface",
     [] {
       MCP *mcp = started();
       // The first start succeeded; clearing the interface afterwards must still stop the next
       // one.
       MCP_SetInterface(mcp, nullptr);
       MCP_Start(mcp);
     },
     "Start", "null interface"},
    {"negative dimension from the host",
     [] {
       Host *host = new Host(Host::linear({{1.0}}, {0.0}));
       // Overwritten after Host::linear built a valid problem. The entry count stays at 1, so the
       // negative dimension is the only bad number.
       host->n = -2;
       host->nnz = 1;
       MCP *mcp = MCP_Create(1, 1);
       host->install(mcp);
       MCP_Start(mcp);
     },
     "Start", "invalid argument"},
    {"not-a-number lower bound from the host", [] { start_with_nan(0); }, "Start",
     "invalid argument"},
    {"not-a-number upper bound from the host", [] { start_with_nan(1); }, "Start",
     "invalid argument"},
    {"not-a-number starting point from the host", [] { start_with_nan(2); }, "Start",
     "invalid argument"},
    {"host reports more entries than it was offered",
     [] {
       Host *host = new Host(Host::linear({{1.0, 1.0}, {1.0, 1.0}}, {0.0, 0.0}));
       host->nnz = 1;  // the record offers one entry, the host writes four
       host->pattern = {{true, false}, {false, false}};
       MCP *mcp = MCP_Create(2, 1);
       // A changed copy of the host's record: the other callbacks still serve a normal start, so
       // the run gets as far as the jacobian.
       MCP_Interface r = host->record();
       r.jacobian_evaluation = [](void *, int, double *, int, double *, int *nnz, int *c,
                                  int *l, int *row, double *v) {
         // Describes a consistent matrix, with one entry in column 1 and an empty column 2, and
         // writes only that entry. Just the count is wrong: an offer of 1 comes back as 1 + 3 = 4.
         c[0] = 1, l[0] = 1, c[1] = 2, l[1] = 0, row[0] = 1, v[0] = 1.0;
         *nnz += 3;
         return 0;
       };
       MCP_SetInterface(mcp, &r);
       MCP_Start(mcp);
     },
     "EvaluateStart", "invalid argument"},
    {"check bounds null", [] { MCP_CheckBounds(nullptr); }, "CheckBounds", "null argument"},
    {"evaluate start null", [] { MCP_EvaluateStart(nullptr); }, "EvaluateStart",
     "null argument"},
    {"correct basis null", [] { MCP_CorrectBasis(nullptr); }, "CorrectBasis", "null argument"},
    {"function with null point",
     [] {
       MCP *mcp = started();
       // The evaluation is a real one, so the null point is what gets reported.
       MCP_Function(mcp, nullptr, Evaluation_Create(2, 4));
     },
     "Function", "null argument"},
    {"function with a model-length point",
     [] {
       MCP *mcp = started();
       // Two values fit the model, but the view has one variable because the other is fixed.
       MCP_Function(mcp, sparse_test::vec({1.0, 0.5}), Evaluation_Create(2, 4));
     },
     "Function", "invalid argument"},
    {"function into a small evaluation",
     [] {
       MCP *mcp = started(true);  // two algorithm variables with eta
       // The point has the right length of 2 with eta; the evaluation has room for only one.
       MCP_Function(mcp, sparse_test::vec({1.0, 0.5}), Evaluation_Create(1, 4));
     },
     "Function", "dest too small"},
    {"function after clearing the interface",
     [] {
       MCP *mcp = started();
       // The size and point would be accepted; evaluating F needs the host's callback, which is
       // gone by now.
       MCP_SetInterface(mcp, nullptr);
       MCP_Function(mcp, sparse_test::vec({1.0}), Evaluation_Create(2, 4));
     },
     "Function", "null interface"},
    {"jacobian into too few entries",
     [] {
       MCP *mcp = started(true);  // alg_nnz 4
       // Size 2 is enough here, and the shortage is in the entries: 2 offered against 4.
       MCP_Jacobian(mcp, sparse_test::vec({1.0, 0.5}), Evaluation_Create(2, 2));
     },
     "Jacobian", "dest too small"},
    {"variable name of index 0",
     [] {
       char b[8];
       // Indices start at 1, so 0 is already outside.
       MCP_VariableName(started(), 0, b, 8);
     },
     "VariableName", "invalid argument"},
    {"variable name past the algorithm view",
     [] {
       char b[8];
       // The model has a second variable, but the view ends at 1.
       MCP_VariableName(started(), 2, b, 8);
     },
     "VariableName", "invalid argument"},
    {"constraint name with no room",
     [] {
       char b[8];
       // The buffer itself is valid; a length of 0 leaves no room even for the terminator.
       MCP_ConstraintName(started(), 1, b, 0);
     },
     "ConstraintName", "invalid argument"},
    {"constraint name into null", [] { MCP_ConstraintName(started(), 1, nullptr, 8); },
     "ConstraintName", "null argument"},
    {"finish null", [] { MCP_Finish(nullptr, 1, nullptr, nullptr); }, "Finish", "null argument"},
    {"finish without a point", [] { MCP_Finish(started(), 1, nullptr, nullptr); }, "Finish",
     "null argument"},
    {"finish with a model-length point",
     [] { MCP_Finish(started(), 1, sparse_test::vec({1.0, 0.5}), nullptr); }, "Finish",
     "invalid argument"},
    {"finish with a longer basis",
     [] { MCP_Finish(started(), 1, sparse_test::vec({0.5}), sparse_test::ivec({1, 1})); },
     "Finish", "invalid argument"},
    {"clone null", [] { MCP_Clone(MCP_Create(1, 1), nullptr); }, "Clone", "null argument"},
    {"clone into fewer entries",
     [] {
       MCP *src = started_free();
       MCP *dest = MCP_Reformulate(MCP_Create(4, 3), 1);
       // Sets the field directly, since asking for a capacity through MCP_Create may yield more
       // than the number passed. That puts the limit exactly one below the need.
       dest->max_alg_nnz = 12;  // one short of the source's 13, all else large enough
       MCP_Clone(dest, src);
     },
     "Clone", "dest too small"},
    {"clone into a smaller model",
     [] {
       MCP *src = started();
       // Room for 4 entries is plenty, but the source model has two variables and this record is
       // made for one.
       MCP_Clone(MCP_Create(1, 4), src);
     },
     "Clone", "dest too small"},
    {"clone of reformulation data into a record without it",
     [] {
       MCP *src = started(true);
       // Larger than the source in both counts, so the sizes are no obstacle. What is lacking is
       // the room that MCP_Reformulate sets up, and that also counts as too small.
       MCP_Clone(MCP_Create(4, 8), src);
     },
     "Clone", "dest too small"},
};

TEST_F(MCPDeathTest, ErrorTable) {
  // The module name is passed once here, which is why the rows name only the function.
  zarn_test::expect_errors("MCP", kDeaths);
}

}  // namespace
