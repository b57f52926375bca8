// Fixtures of the CNS, QP and conversion tests: the test host of the MCP
// tests installed as a CNS or QP callback record (the slots are the same),
// owning handles, readers of a converted MCP's names and data word, and a
// fixture with the solver's options for solving the converted problems end
// to end.
#pragma once

#include <string>
#include <vector>

#include "problems/cns_impl.hpp"
#include "problems/qp_impl.hpp"
#include "solver/options.hpp"
#include "tests/problems/mcp_testing.hpp"

namespace cns_test {

using mcp_test::Dense;
using mcp_test::DV;
using mcp_test::EV;
using mcp_test::Host;
using mcp_test::IV;
using mcp_test::kInf;
using mcp_test::MCPHandle;
using mcp_test::shifted_identity;
using mcp_test::Vec;
using mcp_test::values;
using sparse_test::vec;
using CNSHandle = sparse_test::Handle<CNS, CNS_Destroy>;
using QPHandle = sparse_test::Handle<QP, QP_Destroy>;
using Calls = std::vector<std::string>;

// The ten slots of the host's MCP record as another problem's record.
template <class Record>
Record record_of(Host &h) {
  const MCP_Interface r = h.record();
  Record c;
  c.interface_data = r.interface_data;
  c.problem_size = r.problem_size;
  c.bounds = r.bounds;
  c.function_evaluation = r.function_evaluation;
  c.jacobian_evaluation = r.jacobian_evaluation;
  c.start = r.start;
  c.finish = r.finish;
  c.variable_name = r.variable_name;
  c.constraint_name = r.constraint_name;
  c.basis = r.basis;
  return c;
}

inline void install(Host &h, CNS *cns) {
  CNS_Interface r = record_of<CNS_Interface>(h);
  CNS_SetInterface(cns, &r);
}

// A CNS of the host's dimension with room for a dense Jacobian.
inline CNSHandle make_cns(Host &h) {
  CNSHandle cns(CNS_Create(h.n, h.n * h.n));
  install(h, cns);
  return cns;
}

// An evaluation record sized to the algorithm view.
inline EV alg_evaluation(CNS *cns) {
  return EV(Evaluation_Create(CNS_GetMaxAlgSize(cns), CNS_GetMaxAlgNNZ(cns)));
}

// What a name slot of a record writes for index i.
inline std::string name_of(int (*slot)(void *, int, char *, int), void *data, int i) {
  char buffer[64];
  slot(data, i, buffer, sizeof buffer);
  return buffer;
}

// The data word of the callback record installed in a converted MCP.
inline void *data_of(MCP *mcp) {
  MCP_Interface r;
  MCP_GetInterface(mcp, &r);
  return r.interface_data;
}

// The QP's callback record is process-wide and held by pointer: a test
// installs the host's through the record kept here, and the fixture
// uninstalls it.
class QPFixture : public zarn_test::ZarnTest {
 protected:
  void TearDown() override {
    QP_SetInterface(nullptr);
    ZarnTest::TearDown();
  }
  void install(Host &h) {
    record = record_of<QP_Interface>(h);
    QP_SetInterface(&record);
  }
  QP_Interface record{};
};

// The solver's options at their defaults, for solves end to end.
class SolveFixture : public QPFixture {
 protected:
  void SetUp() override {
    QPFixture::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
    sink.clear();
  }
  void TearDown() override {
    Interrupt_Default();
    QPFixture::TearDown();
  }
  int solve(MCP *mcp) {
    info = SolveInfo{};
    info.generate_output = 7;
    return Zarn_Solve(mcp, &info);
  }
  SolveInfo info{};
};

}  // namespace cns_test
