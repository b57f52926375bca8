// Statistics reports: the exact text of every block on a small problem, the
// gating of the blocks by their options and the caller's mode with the
// printed mask, the degeneracy rule, the exit messages and the errors.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "problems/statistics_impl.hpp"
#include "tests/problems/mcp_testing.hpp"

using namespace mcp_test;
using zarn::CommonOption;

namespace {

// Three variables at x = (0, 1, 1.5):
//   1 in [0, inf) at its bound with F = 0 (degenerate);
//   2 in [0, 5] with F = 2, named beyond 29 characters (row and column);
//   3 in (-inf, 2] with F = -2.5, its row and column empty.
// J = [[2, 1, 0], [1, 3, 0], [0, 0, 0]]; the algorithm Jacobian stores an
// explicit 0.0 on the diagonal of column 3.
Host golden_host() {
  // With this matrix and offset, F at the start point is (1 - 1, 3 - 1, -2.5) = (0, 2, -2.5). The
  // third row is constant, so its F comes from the offset alone.
  Host h = Host::linear({{2.0, 1.0, 0.0}, {1.0, 3.0, 0.0}, {0.0, 0.0, 0.0}}, {-1.0, -1.0, -2.5});
  h.x0 = {0.0, 1.0, 1.5};
  h.l = {0.0, 0.0, -kInf};
  h.u = {kInf, 5.0, 2.0};
  // Only index 2 gets a name too long for the report, so one problem shows both cut and uncut
  // names.
  h.variable_name = [](int i) {
    return i == 2 ? std::string("abcdefghijklmnopqrstuvwxyz0123456789") : "x" + std::to_string(i);
  };
  h.constraint_name = [](int i) {
    return i == 2 ? std::string("ROW_abcdefghijklmnopqrstuvwxyz0123") : "F" + std::to_string(i);
  };
  return h;
}

const std::string kVar2 = "abcdefghijklmnopqrstuvwxyz012";  // cut at 29
const std::string kRow2 = "ROW_abcdefghijklmnopqrstuvwxy";
// 32 characters of label, 11 of number and one space: the second line of a two-line entry puts
// "var:" directly under "eqn:".
const std::string kIndent(44, ' ');

// The point listing uses raw indices instead of names and prints an infinite bound as 1e20 with
// its sign.
const std::string kListing =
    "z[   1]= 0.000e+00 f[   1]= 0.000e+00 l[   1]= 0.000e+00 u[   1]= 1.000e+20\n"
    "z[   2]= 1.000e+00 f[   2]= 2.000e+00 l[   2]= 0.000e+00 u[   2]= 5.000e+00\n"
    "z[   3]= 1.500e+00 f[   3]=-2.500e+00 l[   3]=-1.000e+20 u[   3]= 2.000e+00\n";

// Worked by hand: complementarity (0, 2, 2.5/6), normal map (0, 2, -2.5),
// minimum map (0, 1, 0.5), Fischer-Burmeister (0, -0.80540, 0.45049); the
// merit gradient (0.085055, 0.76476, -0.36214).
const std::string kResidual =
    "Inf-Norm of Complementarity . .  2.0000e+00 eqn: (" + kRow2 + ")\n"
    "Inf-Norm of Normal Map. . . . .  2.5000e+00 eqn: (F3)\n"
    "Inf-Norm of Minimum Map . . . .  1.0000e+00 eqn: (" + kRow2 + ")\n"
    "Inf-Norm of Fischer Function. .  8.0540e-01 eqn: (" + kRow2 + ")\n"
    "Inf-Norm of Grad Fischer Fcn. .  7.6476e-01 eqn: (" + kRow2 + ")\n"
    "Two-Norm of Grad Fischer Fcn. .  8.5043e-01\n";

// The third column and row count as zero although the Jacobian stores an entry there, since that
// entry is 0.0. Maxima are taken over absolute values: F3 = -2.5 is listed as 2.5, and the largest
// Jacobian entry is the 3 at row 2, column 2.
const std::string kPoint =
    "Zero column of order. . . . . .  0.0000e+00 var: (x3)\n"
    "Zero row of order . . . . . . .  0.0000e+00 eqn: (F3)\n"
    "Total zero columns. . . . . . .  1\n"
    "Total zero rows . . . . . . . .  1\n"
    "Maximum of X. . . . . . . . . .  1.5000e+00 var: (x3)\n"
    "Maximum of F. . . . . . . . . .  2.5000e+00 eqn: (F3)\n"
    "Maximum of Grad F . . . . . . .  3.0000e+00 eqn: (" + kRow2 + ")\n" +
    kIndent + "var: (" + kVar2 + ")\n";

// The norms are sums of absolute values: row 2 gives 1 + 3 = 4 and row 1 gives 2 + 1 = 3. The
// matrix is symmetric, so the column norms have the same values.
const std::string kNorms =
    "Maximum Row Norm. . . . . . . .  4.0000e+00 eqn: (" + kRow2 + ")\n"
    "Minimum Row Norm. . . . . . . .  0.0000e+00 eqn: (F3)\n"
    "Maximum Column Norm . . . . . .  4.0000e+00 var: (" + kVar2 + ")\n"
    "Minimum Column Norm . . . . . .  0.0000e+00 var: (x3)\n";

// Only variable 1 sits at a bound with F = 0. Variable 2 is away from its bounds, and variable 3
// is 0.5 from its upper one.
const std::string kDegeneracy =
    "Degenerate. . . . . . . . . . .  0.0000e+00 eqn: (F1)\n" + kIndent + "var: (x1)\n"
    "Total Degenerates . . . . . . .  1\n";

const std::string kExitSolved = "\n ** EXIT - solution found.\n";

void set_option(CommonOption o, bool on) { common_options[o].bvalue = on ? 1 : 0; }

// The order matters here and in the next array: the gate tables give their option flags by
// position.
constexpr CommonOption kInitialOptions[] = {
    zarn::kCommon_output_initial_point, zarn::kCommon_output_initial_statistics,
    zarn::kCommon_output_initial_point_statistics,
    zarn::kCommon_output_initial_scaling_statistics};
constexpr CommonOption kFinalOptions[] = {
    zarn::kCommon_output_final_statistics, zarn::kCommon_output_final_point_statistics,
    zarn::kCommon_output_final_scaling_statistics,
    zarn::kCommon_output_final_degeneracy_statistics, zarn::kCommon_output_final_point};

// Starts the three-variable problem and evaluates it once, so that each test gets a matching point
// x and evaluation e. The helpers run a full report and hand back the mask of channels it printed
// on.
class StatisticsTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    // Room for four Jacobian entries, the number of nonzeros in the matrix.
    mcp = MCPHandle(MCP_Create(3, 4));
    host.install(mcp);
    ASSERT_EQ(MCP_Start(mcp), 12);
    // the pool holds the algorithm view, as the solver's workspace grows it
    CommonWorkspace_Size(MCP_GetMaxAlgSize(mcp), MCP_GetMaxAlgNNZ(mcp));
    e = alg_evaluation(mcp);
    x = MCP_GetAlgX(mcp);
    // Fills F and J at the start point; the report calls are given this evaluation along with x.
    ASSERT_EQ(MCP_Jacobian(mcp, x, e), 1);
    // Text printed by the start would otherwise be mixed into the exact comparisons of the tests.
    sink.clear();
  }
  int initial(int mode) {
    // No valid mask is -1, so a report that failed to write its mask would show up in the
    // comparison.
    int printed = -1;
    MCP_Initial_Statistics(mcp, x, e, mode, &printed);
    return printed;
  }
  int final_report(int code, int mode) {
    int printed = -1;
    MCP_Final_Statistics(mcp, x, e, code, mode, &printed);
    return printed;
  }
  // Declared before the handle and therefore destroyed after it, so the handle never outlives the
  // host whose callbacks it holds.
  Host host = golden_host();
  MCPHandle mcp;
  EV e;
  // Borrowed from the handle, not owned: it points at the handle's own algorithm point.
  DenseVector *x = nullptr;
};

TEST_F(StatisticsTest, BlocksPrintTheirLinesOnTheModeGivenWithoutHeader) {
  struct Block {
    const char *name;
    std::function<void(int)> print;
    // A reference is enough, because the expected texts are constants that live as long as the
    // program.
    const std::string &text;
  };
  const Block blocks[] = {
      {"residual", [&](int m) { MCP_Residual_Statistics(mcp, x, e, m); }, kResidual},
      {"point", [&](int m) { MCP_Point_Statistics(mcp, x, e, m); }, kPoint},
      {"norms", [&](int m) { MCP_Jacobian_Norm_Statistics(mcp, Evaluation_J(e), m); }, kNorms},
      {"degeneracy", [&](int m) { MCP_Degeneracy_Statistics(mcp, x, Evaluation_F(e), m); },
       kDegeneracy},
  };
  for (const auto &b : blocks) {
    SCOPED_TRACE(b.name);
    sink.clear();
    // Called directly, a block ignores the options and writes no header; both belong to the full
    // reports.
    b.print(OUTPUT_LISTING);
    EXPECT_EQ(sink.listing(), b.text);
    EXPECT_EQ(sink.log(), "");
    EXPECT_EQ(sink.status(), "");
  }
}

TEST_F(StatisticsTest, InitialReportInFull) {
  for (CommonOption o : kInitialOptions) set_option(o, true);
  // The channels are bits: log 1, status 2, listing 4. So 7 allows all three, and the returned
  // mask says that all three were used.
  EXPECT_EQ(initial(7), 7);
  const std::string blocks = "\nINITIAL STATISTICS\n" + kResidual + "\nINITIAL POINT STATISTICS\n" +
                             kPoint + "\nINITIAL JACOBIAN NORM STATISTICS\n" + kNorms;
  EXPECT_EQ(sink.log(), "\nINITIAL POINT:\n" + kListing + blocks);
  EXPECT_EQ(sink.status(), sink.log());
  EXPECT_EQ(sink.listing(), blocks);  // the point listing never reaches it
}

TEST_F(StatisticsTest, FinalReportInFull) {
  for (CommonOption o : kFinalOptions) set_option(o, true);
  EXPECT_EQ(final_report(1, 7), 7);
  const std::string blocks = "\nFINAL STATISTICS\n" + kResidual + "\nFINAL POINT STATISTICS\n" +
                             kPoint + "\nFINAL JACOBIAN NORM STATISTICS\n" + kNorms +
                             "\nFINAL DEGENERACY STATISTICS\n" + kDegeneracy;
  // The exit message stands between the statistics and the point listing. Neither of these two
  // reaches the listing channel, which gets the blocks alone.
  EXPECT_EQ(sink.log(), blocks + kExitSolved + "\nFINAL POINT:\n" + kListing);
  EXPECT_EQ(sink.status(), sink.log());
  EXPECT_EQ(sink.listing(), blocks);
}

// The header lines of a channel, in order, as short tags.
std::string headers(const std::string &text) {
  // Lines have to match a tag exactly, so "INITIAL POINT:" is not confused with "INITIAL POINT
  // STATISTICS", and number lines are passed over.
  static const std::pair<const char *, const char *> kTags[] = {
      {"INITIAL POINT:", "P"},
      {"INITIAL STATISTICS", "S"},
      {"INITIAL POINT STATISTICS", "PS"},
      {"INITIAL JACOBIAN NORM STATISTICS", "J"},
      {"FINAL STATISTICS", "S"},
      {"FINAL POINT STATISTICS", "PS"},
      {"FINAL JACOBIAN NORM STATISTICS", "J"},
      {"FINAL DEGENERACY STATISTICS", "D"},
      {" ** EXIT - solution found.", "EXIT"},
      {"FINAL POINT:", "P"},
  };
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    for (const auto &t : kTags)
      if (line == t.first) out += (out.empty() ? "" : " ") + std::string(t.second);
  return out;
}

// One setting of options and mode with the headers expected on each channel. Statistics blocks go
// to the status channel whenever the mode allows it, whatever their options; log and listing also
// need the option. The point listing needs its option on every channel and never goes to the
// listing.
struct GateCase {
  const char *name;
  std::vector<bool> options;  // in the order of kInitialOptions or kFinalOptions
  int mode;
  // The channels really written, not the ones allowed: a point listing with mode 5 (log and
  // listing) reaches only the log, so this is 1.
  int printed;
  const char *log, *status, *listing;
};

// Initial options: point, statistics, point statistics, scaling statistics.
const GateCase kInitialGates[] = {
    {"defaults", {false, false, true, true}, 7, 7, "PS J", "S PS J", "PS J"},
    {"listing only, all off", {false, false, false, false}, 4, 0, "", "", ""},
    {"all off reach status", {false, false, false, false}, 7, 2, "", "S PS J", ""},
    {"all off, log only", {false, false, false, false}, 1, 0, "", "", ""},
    {"point listing needs log or status", {true, false, false, false}, 4, 0, "", "", ""},
    {"point listing on log", {true, false, false, false}, 5, 1, "P", "", ""},
    {"statistics on, log and listing", {false, true, false, false}, 5, 5, "S", "", "S"},
    {"all on, status and listing", {true, true, true, true}, 6, 6, "", "P S PS J", "S PS J"},
    {"all on, no channel", {true, true, true, true}, 0, 0, "", "", ""},
};

// Final options: statistics, point statistics, scaling, degeneracy, point.
const GateCase kFinalGates[] = {
    {"defaults", {true, true, false, false, false}, 7, 7, "S PS EXIT", "S PS J D EXIT", "S PS"},
    {"listing only, all off", {false, false, false, false, false}, 4, 0, "", "", ""},
    {"exit message on log", {false, false, false, false, false}, 1, 1, "EXIT", "", ""},
    {"all on, listing only", {true, true, true, true, true}, 4, 4, "", "", "S PS J D"},
    {"point listing on status", {false, false, false, false, true}, 2, 2, "", "S PS J D EXIT P",
     ""},
    {"all on, log and status", {true, true, true, true, true}, 3, 3, "S PS J D EXIT P",
     "S PS J D EXIT P", ""},
};

TEST_F(StatisticsTest, InitialBlocksAreGatedByOptionAndMode) {
  for (const auto &c : kInitialGates) {
    SCOPED_TRACE(c.name);
    // Each row sets every option of its report, so nothing carries over from the row before.
    for (size_t k = 0; k < c.options.size(); ++k) set_option(kInitialOptions[k], c.options[k]);
    sink.clear();
    EXPECT_EQ(initial(c.mode), c.printed);
    EXPECT_EQ(headers(sink.log()), c.log);
    EXPECT_EQ(headers(sink.status()), c.status);
    EXPECT_EQ(headers(sink.listing()), c.listing);
  }
}

// Beyond the rules of the initial report, the exit message needs no option: it goes to log and
// status as far as the mode allows. In the defaults row the scaling and degeneracy blocks are off,
// so J and D appear on status only.
TEST_F(StatisticsTest, FinalBlocksAreGatedByOptionAndMode) {
  for (const auto &c : kFinalGates) {
    SCOPED_TRACE(c.name);
    for (size_t k = 0; k < c.options.size(); ++k) set_option(kFinalOptions[k], c.options[k]);
    sink.clear();
    EXPECT_EQ(final_report(1, c.mode), c.printed);
    EXPECT_EQ(headers(sink.log()), c.log);
    EXPECT_EQ(headers(sink.status()), c.status);
    EXPECT_EQ(headers(sink.listing()), c.listing);
  }
}

TEST_F(StatisticsTest, NothingPrintedClearsTheMask) {
  // A value no report could produce, so the zero below proves that the mask was written and not
  // just left alone.
  int printed = 12345;
  MCP_Final_Statistics(mcp, x, e, 1, 0, &printed);
  EXPECT_EQ(printed, 0);
  // Mode 0 silences the exit message too, although no option controls it.
  EXPECT_TRUE(sink.calls().empty());
}

// Every print of a report goes to exactly one block's mode: nothing is
// printed on a channel the caller did not allow.
TEST_F(StatisticsTest, PrintsStayWithinTheCallersMode) {
  // With everything switched on, each allowed channel has something to print, so the returned mask
  // has to equal the mode for all eight values.
  for (CommonOption o : kFinalOptions) set_option(o, true);
  for (int mode = 0; mode < 8; ++mode) {
    sink.clear();
    const int printed = final_report(8, mode);
    // Looks at the mode of each single print call. Any bit outside the caller's mode would survive
    // the & ~mode; with mode 4, for example, a print on 5 leaves 1.
    for (const auto &call : sink.calls()) EXPECT_EQ(call.first & ~mode, 0) << "mode " << mode;
    EXPECT_EQ(printed, mode);
  }
}

struct ExitCase {
  int code;
  const char *message;
};

// Codes 3 and 4 share a message, as do 7 and 9, and the infeasible and domain messages carry three
// stars. Every other code listed, including 0, -1 and the 12 of a start that can go on, falls
// through to "other error".
const ExitCase kExits[] = {
    {1, "\n ** EXIT - solution found.\n"},    {2, "\n ** EXIT - other error.\n"},
    {3, "\n ** EXIT - iteration limit.\n"},   {4, "\n ** EXIT - iteration limit.\n"},
    {5, "\n ** EXIT - time limit.\n"},        {6, "\n ** EXIT - user interrupt.\n"},
    {7, "\n *** EXIT - infeasible.\n"},       {8, "\n *** EXIT - domain violation error.\n"},
    {9, "\n *** EXIT - infeasible.\n"},       {10, "\n ** EXIT - other error.\n"},
    {11, "\n ** EXIT - other error.\n"},      {12, "\n ** EXIT - other error.\n"},
    {0, "\n ** EXIT - other error.\n"},       {-1, "\n ** EXIT - other error.\n"},
};

TEST_F(StatisticsTest, FinalStatusPrintsTheExitMessageUnmasked) {
  for (const auto &c : kExits) {
    SCOPED_TRACE(c.code);
    sink.clear();
    MCP_FinalStatus(c.code, OUTPUT_LISTING);  // also the listing channel
    // The whole message is one print call; the mode and text below are read from that call.
    ASSERT_EQ(sink.calls().size(), 1u);
    EXPECT_EQ(sink.calls()[0].first, OUTPUT_LISTING);
    EXPECT_EQ(sink.calls()[0].second, c.message);
  }
}

// Inside the final report the exit message is kept off the listing channel, unlike in the direct
// call above. With all options off it is the only output, so the mask is reduced to the log.
TEST_F(StatisticsTest, FinalReportEndsWithTheExitMessageOfItsCode) {
  for (CommonOption o : kFinalOptions) set_option(o, false);
  for (const auto &c : kExits) {
    SCOPED_TRACE(c.code);
    sink.clear();
    EXPECT_EQ(final_report(c.code, OUTPUT_LOG | OUTPUT_LISTING), OUTPUT_LOG);
    EXPECT_EQ(sink.log(), c.message);
    EXPECT_EQ(sink.listing(), "");
  }
}

struct DegenerateCase {
  const char *name;
  double l, u, x, F;
  const char *value;  // the printed value; null: not degenerate
};

// An index is degenerate when its distance to a bound and the size of F are both below 1e-6, and
// the larger of the two is printed: distance 5e-7 with F = -2e-7 gives 5e-7. The limit is strict,
// so F = 1e-6 does not count. In the fourth row both bounds are near; the lower one decides and
// gives 0, where the upper would give 5e-7.
const DegenerateCase kDegenerate[] = {
    {"at the lower bound, distance wins", 0.0, kInf, 5e-7, -2e-7, " 5.0000e-07"},
    {"at the lower bound, F wins", 0.0, kInf, 0.0, 9e-7, " 9.0000e-07"},
    {"at the upper bound", -kInf, 3.0, 3.0 - 4e-7, 1e-7, " 4.0000e-07"},
    {"lower bound tested first", 0.0, 5e-7, 0.0, 0.0, " 0.0000e+00"},
    {"strictly inside", 0.0, 1.0, 0.5, 0.0, nullptr},
    {"F not below 1e-6", 0.0, kInf, 0.0, 1e-6, nullptr},
    {"bound beyond 1e-6", 0.0, kInf, 2e-6, 0.0, nullptr},
};

// Kept apart from StatisticsTest because each row starts its own one-variable problem and the
// three-variable set-up would go unused.
class StatisticsDegeneracy : public zarn_test::ZarnTest {};

TEST_F(StatisticsDegeneracy, IndexNearItsBoundWithNearlyZeroF) {
  const std::string total = "Total Degenerates . . . . . . . ";
  for (const auto &c : kDegenerate) {
    SCOPED_TRACE(c.name);
    Host h = Host::linear({{1.0}}, {0.0});
    h.l = {c.l};
    h.u = {c.u};
    h.x0 = {c.x};
    MCPHandle mcp(MCP_Create(1, 1));
    h.install(mcp);
    ASSERT_EQ(MCP_Start(mcp), 12);
    // Point and F are handed in directly, so each row controls them independently of the host's
    // function, where F would equal x.
    DV x = sparse_test::vec({c.x}), F = sparse_test::vec({c.F});
    sink.clear();
    MCP_Degeneracy_Statistics(mcp, x, F, OUTPUT_LOG);
    if (c.value)
      EXPECT_EQ(sink.log(), "Degenerate. . . . . . . . . . . " + std::string(c.value) +
                                " eqn: (f[    1])\n" + kIndent + "var: (x[    1])\n" + total +
                                " 1\n");
    else
      EXPECT_EQ(sink.log(), total + " 0\n");
  }
}

// The shared sequences for a record without a residual block that ORs the
// caller's whole mode into the mask and labels zero rows "var".
TEST_F(StatisticsTest, SharedSequencesServeTheOtherRecordForm) {
  const zarn::ReportProblem p{
      mcp.get(),
      MCP_GetAlgSize(mcp),
      MCP_GetAlgL(mcp),
      MCP_GetAlgU(mcp),
      [](void *r, int i, char *b, int n) {
        // The record travels as void*, so the cast has to name the type of the pointer passed as
        // the first member.
        return MCP_VariableName(static_cast<MCP *>(r), i, b, n);
      },
      [](void *r, int i, char *b, int n) {
        return MCP_ConstraintName(static_cast<MCP *>(r), i, b, n);
      },
      "var",
      true,
      nullptr};
  for (CommonOption o : kInitialOptions) set_option(o, false);
  // Only the statistics block is enabled, so the listing channel gets that header alone, while
  // status gets all three blocks.
  set_option(zarn::kCommon_output_initial_statistics, true);
  int printed = -1;
  zarn::report_initial(p, x, e, OUTPUT_STATUS | OUTPUT_LISTING, &printed);
  EXPECT_EQ(printed, OUTPUT_STATUS | OUTPUT_LISTING);  // the whole mode
  std::string point = kPoint;
  // Replaces the five characters " eqn:" in the first match, which is the zero row line. The later
  // "Maximum of F" line also names F3 and keeps its label.
  point.replace(point.find(" eqn: (F3)"), 5, " var:");
  // The statistics header is printed even though there is no residual block, so nothing stands
  // between it and the next header.
  EXPECT_EQ(sink.status(), "\nINITIAL STATISTICS\n\nINITIAL POINT STATISTICS\n" + point +
                               "\nINITIAL JACOBIAN NORM STATISTICS\n" + kNorms);
  EXPECT_EQ(sink.listing(), "\nINITIAL STATISTICS\n");
}

// A null pointer is reported as "null argument" and a size that does not fit the problem as
// "invalid argument". The operation name is that of the function called, without its MCP_ prefix,
// also for the two full reports.
TEST_F(StatisticsTest, MisuseEndsTheProcess) {
  int printed = 0;
  DV short_x = sparse_test::vec({0.0, 1.0});
  EV empty(Evaluation_Create(3, 4));  // F and J of size 0
  sparse_test::SM square2(SparseMatrix_Create(2, 2, 1));
  // Gives the matrix real dimensions, so it is refused for being 2 by 2 where the problem has
  // three variables.
  SparseMatrix_SetSize(square2, 2, 2, 0);
  struct Misuse {
    const char *name;
    std::function<void()> call;
    const char *op, *msg;
  };
  const Misuse cases[] = {
      {"null record", [&] { MCP_Initial_Statistics(nullptr, x, e, 7, &printed); },
       "Initial_Statistics", "null argument"},
      {"null mask", [&] { MCP_Initial_Statistics(mcp, x, e, 7, nullptr); },
       "Initial_Statistics", "null argument"},
      {"short point", [&] { MCP_Final_Statistics(mcp, short_x, e, 1, 7, &printed); },
       "Final_Statistics", "invalid argument"},
      {"null evaluation", [&] { MCP_Point_Statistics(mcp, x, nullptr, 7); }, "Point_Statistics",
       "null argument"},
      {"evaluation of another size", [&] { MCP_Residual_Statistics(mcp, x, empty, 7); },
       "Residual_Statistics", "invalid argument"},
      {"null Jacobian", [&] { MCP_Jacobian_Norm_Statistics(mcp, nullptr, 7); },
       "Jacobian_Norm_Statistics", "null argument"},
      {"Jacobian of another size", [&] { MCP_Jacobian_Norm_Statistics(mcp, square2, 7); },
       "Jacobian_Norm_Statistics", "invalid argument"},
      {"null F", [&] { MCP_Degeneracy_Statistics(mcp, x, nullptr, 7); }, "Degeneracy_Statistics",
       "null argument"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ZARN_ERROR(c.call(), "MCP", c.op, c.msg);
  }
}

class StatisticsEmpty : public zarn_test::ZarnTest {};

// A problem that started empty has no index to name: the lines print an
// empty name instead of asking the record for variable 0.
TEST_F(StatisticsEmpty, EmptyProblemPrintsEmptyNames) {
  Host h = Host::linear({}, {});
  MCPHandle mcp(MCP_Create(0, 0));
  h.install(mcp);
  // Result 1 means nothing to solve, and the algorithm view has size 0, which the empty x and the
  // fresh evaluation match.
  ASSERT_EQ(MCP_Start(mcp), 1);
  DV x = sparse_test::vec({});
  EV e(Evaluation_Create(1, 1));
  sink.clear();
  MCP_Point_Statistics(mcp, x, e, OUTPUT_LOG);
  // The zero row and column lines are missing, totals included; the maxima stay at their initial 0
  // with no index to name.
  EXPECT_EQ(sink.log(),
            "Maximum of X. . . . . . . . . .  0.0000e+00 var: ()\n"
            "Maximum of F. . . . . . . . . .  0.0000e+00 eqn: ()\n"
            "Maximum of Grad F . . . . . . .  0.0000e+00 eqn: ()\n" +
                kIndent + "var: ()\n");
  sink.clear();
  MCP_Residual_Statistics(mcp, x, e, OUTPUT_LOG);
  // Maxima over no entries print as zero, and so does the two-norm, an empty sum.
  EXPECT_EQ(sink.log(),
            "Inf-Norm of Complementarity . .  0.0000e+00 eqn: ()\n"
            "Inf-Norm of Normal Map. . . . .  0.0000e+00 eqn: ()\n"
            "Inf-Norm of Minimum Map . . . .  0.0000e+00 eqn: ()\n"
            "Inf-Norm of Fischer Function. .  0.0000e+00 eqn: ()\n"
            "Inf-Norm of Grad Fischer Fcn. .  0.0000e+00 eqn: ()\n"
            "Two-Norm of Grad Fischer Fcn. .  0.0000e+00\n");
}

}  // namespace
