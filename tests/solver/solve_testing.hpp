// Fixtures of the tests that run Zarn_Solve end to end: a fixture with the
// solver's options at their defaults that solves a host's problem, and
// readers of the log channel that split it into its sections (restart log,
// major log, crash log, ...) and take the major-log lines apart.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "solver/zarn_impl.hpp"
#include "tests/problems/mcp_test_host.hpp"
#include "zarn_test.hpp"

namespace solve_test {

using mcp_test::Dense;
using mcp_test::Host;
using mcp_test::Vec;

constexpr double kInf = 1e20;

// The solver's option groups registered and every option at its default.
class SolverOptionsTest : public zarn_test::ZarnTest {
 protected:
  void SetUp() override {
    ZarnTest::SetUp();
    Zarn_AddOptions(options());
    Options_Default(options());
    sink.clear();
  }
};

class SolveTest : public SolverOptionsTest {
 protected:
  void TearDown() override {
    for (MCP *m : problems) MCP_Destroy(m);
    Interrupt_Default();
    SolverOptionsTest::TearDown();
  }
  // Solves the host's problem; info.generate_output = 7 unless set. The
  // sink holds the text of this solve alone.
  int solve(Host &h, int generate_output = 7) {
    sink.clear();
    MCP *mcp = MCP_Create(h.n, h.n * h.n + 1);
    problems.push_back(mcp);
    h.install(mcp);
    info = SolveInfo{};
    info.generate_output = generate_output;
    return Zarn_Solve(mcp, &info);
  }
  void set(const char *line) { Options_Set(options(), line); }
  // No crash and no perturbation before the first major iteration.
  void no_crash() {
    set("crash_method none");
    set("crash_perturb no");
  }
  std::vector<MCP *> problems;
  SolveInfo info{};
};

// A problem started by the solver's own start, with its workspace, and the
// steps of a solve around the major iterations at hand.
class StartedTest : public SolveTest {
 protected:
  void TearDown() override {
    if (zarn::zarn_workspace) Zarn_Destroy();
    SolveTest::TearDown();
  }
  // Zarn_Start on the host's problem; the sink is cleared after it.
  void start(Host &h) {
    MCP *mcp = MCP_Create(h.n, h.n * h.n + 1);
    problems.push_back(mcp);
    h.install(mcp);
    ASSERT_EQ(zarn::Zarn_Start(mcp), 12);
    ws = zarn::zarn_workspace;
    zarn::proximal_used = 0;  // as a solve sets it
    h.calls.clear();
    sink.clear();
  }
  MCP *mcp() { return problems.back(); }
  Zarn_Workspace *ws = nullptr;
};

// One variable with F and its derivative given as functions of x, a start
// and bounds (free unless given).
inline Host one_variable(double (*f)(double), double (*df)(double), double x0,
                         double l = -kInf, double u = kInf) {
  Host h;
  h.n = 1;
  h.F = [f](const Vec &x) { return Vec{f(x[0])}; };
  h.J = [df](const Vec &x) { return Dense{{df(x[0])}}; };
  h.pattern = {{true}};
  h.x0 = {x0};
  h.l = {l};
  h.u = {u};
  return h;
}

// A block of the log: the text between two blank lines, split in lines.
struct Section {
  std::string title;               // its first line
  std::vector<std::string> lines;  // the lines after the title
};

inline std::vector<Section> sections(const std::string &log) {
  std::vector<Section> out;
  size_t p = 0;
  while (p < log.size()) {
    if (log[p] == '\n') {  // blank lines between sections
      ++p;
      continue;
    }
    size_t end = log.find("\n\n", p);
    if (end == std::string::npos) end = log.size();
    std::vector<std::string> lines;
    for (size_t q = p; q < end;) {
      size_t nl = log.find('\n', q);
      if (nl == std::string::npos || nl > end) nl = end;
      lines.push_back(log.substr(q, nl - q));
      q = nl + 1;
    }
    if (!lines.empty()) {
      Section s{lines.front(), {}};
      s.lines.assign(lines.begin() + 1, lines.end());
      out.push_back(s);
    }
    p = end + 2;
  }
  return out;
}

// The sections of the log with the given title, in order.
inline std::vector<Section> sections_titled(const std::string &log, const std::string &title) {
  std::vector<Section> out;
  for (const Section &s : sections(log))
    if (s.title == title) out.push_back(s);
  return out;
}

// One line of the major iteration log; type1 is ' ' on the lines of
// letter I and R.
struct MajorLine {
  int major, minor, func, grad;
  char type1, type2;
  std::string text;
};

// Every major-log line of the log, in order (the column header skipped).
inline std::vector<MajorLine> major_lines(const std::string &log) {
  std::vector<MajorLine> out;
  for (const Section &s : sections_titled(log, "Major Iteration Log"))
    for (size_t i = 1; i < s.lines.size(); ++i) {
      const std::string &t = s.lines[i];
      if (t.size() < 46) continue;
      MajorLine m{std::atoi(t.substr(0, 5).c_str()), std::atoi(t.substr(6, 5).c_str()),
                  std::atoi(t.substr(12, 5).c_str()), std::atoi(t.substr(18, 5).c_str()),
                  t[44], t[45], t};
      out.push_back(m);
    }
  return out;
}

// The letters of the major-log lines, two per line ("I", "SM", "R", ...).
inline std::string letters(const std::vector<MajorLine> &lines) {
  std::string out;
  for (const MajorLine &m : lines) {
    if (!out.empty()) out += ' ';
    if (m.type1 != ' ') out += m.type1;
    out += m.type2;
  }
  return out;
}

// The messages of the warnings on a channel, in order (each one line).
inline std::vector<std::string> warnings(const std::string &text) {
  const std::string head = "  ** WARNING **\n";
  std::vector<std::string> out;
  for (size_t p = text.find(head); p != std::string::npos; p = text.find(head, p + 1)) {
    const size_t start = p + head.size(), end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
  }
  return out;
}

// The warnings of the solve that name a restart, in order.
inline std::vector<std::string> restart_warnings(const std::string &text) {
  std::vector<std::string> out;
  for (const std::string &w : warnings(text))
    if (w.find("Restart") != std::string::npos || w.find("restart") != std::string::npos)
      out.push_back(w);
  return out;
}

using zarn_test::count;

}  // namespace solve_test
