// Fixtures of the tests of the pivotal method: a fixture with its options
// at their defaults that checks every solve gives back its references, and
// a solve of a test host's LCP from a chosen start that returns the code,
// the SolveInfo, the solution handed to the host and the statuses.
#pragma once

#include <string>
#include <vector>

#include "solver/lemke_impl.hpp"
#include "tests/solver/lcp_test_host.hpp"
#include "zarn_test.hpp"

namespace lemke_test {

using lcp_test::Host;
using lcp_test::kInf;

const char *const kRuleNames[] = {"textbook", "devex", "expand", "adaptive"};

class LemkeTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Lemke_DefaultOptions();
  }
  void TearDown() override {
    // every solve gives back the references it took
    EXPECT_EQ(zarn::lemke_workspace, nullptr);
    EXPECT_EQ(commonWorkspace, nullptr);
    ZarnTest::TearDown();
  }
};

inline void set_rule(int rule) { lemke_options[zarn::kLemke_lemke_pivot_type].ivalue = rule; }

struct Outcome {
  int code = 0;
  SolveInfo info{};
  std::vector<double> z;
  std::vector<int> status;
};

// The start flags of the call.
struct Start {
  int use_start = 0, given_basis = 0;
};

inline Outcome solve(Host &h, Start start = {}, int generate_output = 0) {
  h.install();
  LCP *lcp = h.create();
  Outcome out;
  out.info.generate_output = generate_output;
  out.info.lemke_use_start = start.use_start;
  out.info.lemke_given_basis = start.given_basis;
  out.code = Lemke_Solve(lcp, &out.info);
  out.z = h.solution;
  IDenseVector *s = LCP_GetModBasis(lcp);
  out.status.assign(s->array, s->array + s->elements);
  LCP_Destroy(lcp);
  return out;
}

using zarn_test::contains;

}  // namespace lemke_test
