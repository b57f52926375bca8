// CNS statistics reports: the MCP's blocks on a CNS with its own bounds and
// names, the headers without a residual block, the zero-row label and the
// caller's whole mode in *printed.
#include <string>

#include "tests/problems/cns_testing.hpp"

using namespace cns_test;

namespace {

// x = (0, 1, 1.5) with F = (0, 2, -2.5); variable 1 at its lower bound
// with F = 0 (degenerate), row and column 3 empty.
Host golden_host() {
  Host h = Host::linear({{2.0, 1.0, 0.0}, {1.0, 3.0, 0.0}, {0.0, 0.0, 0.0}}, {-1.0, -1.0, -2.5});
  h.x0 = {0.0, 1.0, 1.5};
  h.l = {0.0, 0.0, -kInf};
  h.u = {kInf, 5.0, 2.0};
  h.variable_name = [](int i) { return "x" + std::to_string(i); };
  h.constraint_name = [](int i) { return "F" + std::to_string(i); };
  return h;
}

const std::string kIndent(44, ' ');

const std::string kPoint =
    "Zero column of order. . . . . .  0.0000e+00 var: (x3)\n"
    "Zero row of order . . . . . . .  0.0000e+00 var: (F3)\n"
    "Total zero columns. . . . . . .  1\n"
    "Total zero rows . . . . . . . .  1\n"
    "Maximum of X. . . . . . . . . .  1.5000e+00 var: (x3)\n"
    "Maximum of F. . . . . . . . . .  2.5000e+00 eqn: (F3)\n"
    "Maximum of Grad F . . . . . . .  3.0000e+00 eqn: (F2)\n" +
    kIndent + "var: (x2)\n";

const std::string kNorms =
    "Maximum Row Norm. . . . . . . .  4.0000e+00 eqn: (F2)\n"
    "Minimum Row Norm. . . . . . . .  0.0000e+00 eqn: (F3)\n"
    "Maximum Column Norm . . . . . .  4.0000e+00 var: (x2)\n"
    "Minimum Column Norm . . . . . .  0.0000e+00 var: (x3)\n";

const std::string kDegeneracy =
    "Degenerate. . . . . . . . . . .  0.0000e+00 eqn: (F1)\n" + kIndent + "var: (x1)\n"
    "Total Degenerates . . . . . . .  1\n";

class CNSStatisticsTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    cns = make_cns(host);
    ASSERT_EQ(CNS_Start(cns), 12);
    e = alg_evaluation(cns);
    x = CNS_GetAlgX(cns);
    ASSERT_EQ(CNS_Jacobian(cns, x, e), 1);
    sink.clear();
  }
  void all(bool on) {
    for (auto o : {zarn::kCommon_output_initial_point, zarn::kCommon_output_initial_statistics,
                   zarn::kCommon_output_initial_point_statistics,
                   zarn::kCommon_output_initial_scaling_statistics,
                   zarn::kCommon_output_final_statistics,
                   zarn::kCommon_output_final_point_statistics,
                   zarn::kCommon_output_final_scaling_statistics,
                   zarn::kCommon_output_final_degeneracy_statistics,
                   zarn::kCommon_output_final_point})
      common_options[o].bvalue = on ? 1 : 0;
  }
  Host host = golden_host();
  CNSHandle cns;
  EV e;
  DenseVector *x = nullptr;
};

TEST_F(CNSStatisticsTest, BlocksUseTheCNSNamesAndLabelTheZeroRowAsVar) {
  CNS_Point_Statistics(cns, x, e, OUTPUT_LISTING);
  EXPECT_EQ(sink.listing(), kPoint);
  sink.clear();
  CNS_Jacobian_Norm_Statistics(cns, Evaluation_J(e), OUTPUT_LISTING);
  EXPECT_EQ(sink.listing(), kNorms);
  sink.clear();
  CNS_Degeneracy_Statistics(cns, x, Evaluation_F(e), OUTPUT_LOG);
  EXPECT_EQ(sink.log(), kDegeneracy);
  EXPECT_EQ(sink.listing(), "");
}

// Without a residual block the statistics headers stand alone.
TEST_F(CNSStatisticsTest, InitialAndFinalReportsWithEveryOptionOn) {
  all(true);
  int printed = -1;
  CNS_Initial_Statistics(cns, x, e, OUTPUT_LISTING, &printed);
  EXPECT_EQ(sink.listing(), "\nINITIAL STATISTICS\n\nINITIAL POINT STATISTICS\n" + kPoint +
                                "\nINITIAL JACOBIAN NORM STATISTICS\n" + kNorms);
  EXPECT_EQ(printed, OUTPUT_LISTING);
  sink.clear();
  CNS_Final_Statistics(cns, x, e, 1, OUTPUT_LISTING, &printed);
  EXPECT_EQ(sink.listing(), "\nFINAL STATISTICS\n\nFINAL POINT STATISTICS\n" + kPoint +
                                "\nFINAL JACOBIAN NORM STATISTICS\n" + kNorms +
                                "\nFINAL DEGENERACY STATISTICS\n" + kDegeneracy);
  EXPECT_EQ(printed, OUTPUT_LISTING);
  sink.clear();
  CNS_Final_Statistics(cns, x, e, 7, OUTPUT_LOG, &printed);
  EXPECT_THAT(sink.log(), ::testing::EndsWith("\n *** EXIT - infeasible.\n\nFINAL POINT:\n"
                                              "z[   1]= 0.000e+00 f[   1]= 0.000e+00 "
                                              "l[   1]= 0.000e+00 u[   1]= 1.000e+20\n"
                                              "z[   2]= 1.000e+00 f[   2]= 2.000e+00 "
                                              "l[   2]= 0.000e+00 u[   2]= 5.000e+00\n"
                                              "z[   3]= 1.500e+00 f[   3]=-2.500e+00 "
                                              "l[   3]=-1.000e+20 u[   3]= 2.000e+00\n"));
}

struct MaskCase {
  const char *name;
  int mode;
  int printed;
  const char *status;  // the start of the status channel
};

// With every option off the blocks still reach the status channel when
// the caller allows it; *printed then holds the caller's whole mode.
const MaskCase kMasks[] = {
    {"status allowed", 7, 7, "\nINITIAL STATISTICS\n\nINITIAL POINT STATISTICS\n"},
    {"status only", OUTPUT_STATUS, OUTPUT_STATUS, "\nINITIAL STATISTICS\n"},
    {"log and listing only", OUTPUT_LOG | OUTPUT_LISTING, 0, ""},
};

TEST_F(CNSStatisticsTest, PrintedHoldsTheCallersWholeMode) {
  all(false);
  for (const auto &c : kMasks) {
    SCOPED_TRACE(c.name);
    sink.clear();
    int printed = -1;
    CNS_Initial_Statistics(cns, x, e, c.mode, &printed);
    EXPECT_EQ(printed, c.printed);
    EXPECT_THAT(sink.status(), ::testing::StartsWith(c.status));
    EXPECT_EQ(sink.log(), "");
    EXPECT_EQ(sink.listing(), "");
  }
}

}  // namespace
