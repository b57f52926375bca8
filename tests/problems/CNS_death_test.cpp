// Every error report of the CNS module, one table.
#include <climits>
#include <functional>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

class CNSDeathTest : public zarn_test::ZarnTest {};

// A started two-variable CNS (F = x, x1 in [0, 1], x2 free); the host lives
// as long as the process of the death test.
CNS *started() {
  Host *host = new Host(Host::linear({{1.0, 0.0}, {0.0, 1.0}}, {0.0, 0.0}));
  host->l = {0.0, -kInf};
  host->u = {1.0, kInf};
  CNS *cns = CNS_Create(2, 2);
  install(*host, cns);
  CNS_Start(cns);
  return cns;
}

void set_without(int slot) {
  static Host host = Host::linear({{1.0}}, {0.0});
  CNS_Interface r = record_of<CNS_Interface>(host);
  if (slot == 2) r.problem_size = nullptr;
  if (slot == 3) r.bounds = nullptr;
  if (slot == 4) r.function_evaluation = nullptr;
  if (slot == 5) r.jacobian_evaluation = nullptr;
  CNS_SetInterface(CNS_Create(1, 1), &r);
}

// A host whose problem_size gives n and nnz and whose Jacobian claims
// claimed entries more than it was offered.
void start_with(int n, int nnz, int claimed = 0) {
  Host *host = new Host(Host::linear({{1.0}}, {0.0}));
  host->n = n;
  host->nnz = nnz;
  CNS *cns = CNS_Create(1, 1);
  CNS_Interface r = record_of<CNS_Interface>(*host);
  if (claimed > 0) {
    r.jacobian_evaluation = [](void *, int, double *, int, double *, int *nnz, int *c, int *l,
                               int *row, double *v) {
      c[0] = 1, l[0] = 1, row[0] = 1, v[0] = 1.0;
      *nnz += 1;
      return 0;
    };
  }
  CNS_SetInterface(cns, &r);
  CNS_Start(cns);
}

const zarn_test::ErrorCase kDeaths[] = {
    {"create with negative n", [] { CNS_Create(-1, 0); }, "Create", "invalid argument"},
    {"create with negative nnz", [] { CNS_Create(1, -1); }, "Create", "invalid argument"},
    {"create beyond int", [] { CNS_Create(50000, INT_MAX - 10); }, "Create",
     "problem size too large"},
    {"destroy null", [] { CNS_Destroy(nullptr); }, "Destroy", "null argument"},
    {"reference null", [] { CNS_Reference(nullptr); }, "Reference", "null argument"},
    {"size null", [] { CNS_Size(nullptr, 1, 1); }, "Size", "null argument"},
    {"size negative", [] { CNS_Size(CNS_Create(1, 1), -2, 3); }, "Size", "invalid argument"},
    {"size beyond int", [] { CNS_Size(CNS_Create(1, 1), 50000, INT_MAX - 40000); }, "Size",
     "problem size too large"},
    {"setting on null", [] { CNS_Jacobian_Diagonal_First(nullptr, 1); },
     "Jacobian_Diagonal_First", "null argument"},
    {"problem class on null", [] { CNS_SetProblemClass(nullptr, 1); }, "SetProblemClass",
     "null argument"},
    {"set interface without problem_size", [] { set_without(2); }, "SetInterface",
     "null element"},
    {"set interface without bounds", [] { set_without(3); }, "SetInterface", "null element"},
    {"set interface without function", [] { set_without(4); }, "SetInterface", "null element"},
    {"set interface without jacobian", [] { set_without(5); }, "SetInterface", "null element"},
    {"get interface into null", [] { CNS_GetInterface(CNS_Create(1, 1), nullptr); },
     "GetInterface", "null argument"},
    {"set presolve record on null", [] { CNS_SetPresolveInterface(nullptr, nullptr); },
     "SetPresolveInterface", "null argument"},
    {"get presolve record into null", [] { CNS_GetPresolveInterface(CNS_Create(1, 1), nullptr); },
     "GetPresolveInterface", "null argument"},
    {"accessor on null", [] { CNS_GetModE(nullptr); }, "GetModE", "null argument"},
    {"jacobian getter with a null pointer",
     [] {
       int nnz, *c, *l;
       double *v;
       CNS_GetJ(CNS_Create(1, 1), &nnz, &c, &l, nullptr, &v);
     },
     "GetJ", "null argument"},
    {"start null", [] { CNS_Start(nullptr); }, "Start", "null argument"},
    {"start without interface", [] { CNS_Start(CNS_Create(1, 1)); }, "Start", "null interface"},
    {"negative dimension from the host", [] { start_with(-2, 1); }, "Start",
     "invalid argument"},
    {"host reports more entries than it was offered", [] { start_with(1, 1, 1); },
     "EvaluateStart", "invalid argument"},
    {"function with null point", [] { CNS_Function(started(), nullptr, Evaluation_Create(2, 4)); },
     "Function", "null argument"},
    {"function with a short point",
     [] { CNS_Function(started(), sparse_test::vec({1.0}), Evaluation_Create(2, 4)); },
     "Function", "invalid argument"},
    {"function into a small evaluation",
     [] { CNS_Function(started(), sparse_test::vec({1.0, 0.5}), Evaluation_Create(1, 4)); },
     "Function", "dest too small"},
    {"function after clearing the interface",
     [] {
       CNS *cns = started();
       CNS_SetInterface(cns, nullptr);
       CNS_Function(cns, sparse_test::vec({1.0, 0.5}), Evaluation_Create(2, 4));
     },
     "Function", "null interface"},
    {"jacobian into too few entries",
     [] { CNS_Jacobian(started(), sparse_test::vec({1.0, 0.5}), Evaluation_Create(2, 3)); },
     "Jacobian", "dest too small"},
    {"variable name of index 0",
     [] {
       char b[8];
       CNS_VariableName(started(), 0, b, 8);
     },
     "VariableName", "invalid argument"},
    {"variable name before a start",
     [] {
       char b[8];
       CNS_VariableName(CNS_Create(2, 2), 1, b, 8);
     },
     "VariableName", "invalid argument"},
    {"constraint name with no room",
     [] {
       char b[8];
       CNS_ConstraintName(started(), 1, b, 0);
     },
     "ConstraintName", "invalid argument"},
    {"constraint name into null", [] { CNS_ConstraintName(started(), 1, nullptr, 8); },
     "ConstraintName", "null argument"},
    {"finish null", [] { CNS_Finish(nullptr, 1, nullptr, nullptr); }, "Finish", "null argument"},
    {"finish without a point", [] { CNS_Finish(started(), 1, nullptr, nullptr); }, "Finish",
     "null argument"},
    {"finish with a short point",
     [] { CNS_Finish(started(), 1, sparse_test::vec({0.5}), nullptr); }, "Finish",
     "invalid argument"},
    {"finish with a longer basis",
     [] {
       CNS_Finish(started(), 1, sparse_test::vec({0.5, 0.5}), sparse_test::ivec({1, 1, 1}));
     },
     "Finish", "invalid argument"},
    {"clone null", [] { CNS_Clone(CNS_Create(1, 1), nullptr); }, "Clone", "null argument"},
    {"clone into a smaller model", [] { CNS_Clone(CNS_Create(1, 4), started()); }, "Clone",
     "dest too small"},
    {"clone into fewer algorithm entries",
     [] {
       CNS *dest = CNS_Create(2, 2);
       dest->max_alg_nnz = 3;  // one short of the source's 4
       CNS_Clone(dest, started());
     },
     "Clone", "dest too small"},
    {"initial statistics without printed",
     [] {
       CNS *cns = started();
       CNS_Initial_Statistics(cns, CNS_GetAlgX(cns), CNS_GetModE(cns), 7, nullptr);
     },
     "Initial_Statistics", "null argument"},
    {"final statistics of a short point",
     [] {
       int printed;
       CNS_Final_Statistics(started(), sparse_test::vec({1.0}), Evaluation_Create(2, 4), 1, 7,
                            &printed);
     },
     "Final_Statistics", "invalid argument"},
    {"point statistics on null",
     [] { CNS_Point_Statistics(nullptr, sparse_test::vec({1.0}), Evaluation_Create(1, 1), 7); },
     "Point_Statistics", "null argument"},
    {"norm statistics of a wrong matrix",
     [] { CNS_Jacobian_Norm_Statistics(started(), SparseMatrix_Create(3, 3, 3), 7); },
     "Jacobian_Norm_Statistics", "invalid argument"},
    {"degeneracy statistics without F",
     [] {
       CNS *cns = started();
       CNS_Degeneracy_Statistics(cns, CNS_GetAlgX(cns), nullptr, 7);
     },
     "Degeneracy_Statistics", "null argument"},
};

TEST_F(CNSDeathTest, ErrorTable) {
  zarn_test::expect_errors("CNS", kDeaths);
}

}  // namespace
