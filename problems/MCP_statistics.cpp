// MCP statistics reports: the initial and final reports on a problem at a
// point, their blocks (residual norms; zero columns and rows and extreme
// values; Jacobian row and column norms; degenerate indices), the point
// listings and the exit messages of the termination codes.
//
// Gating: a block switched by option o prints on (o on ? 7 : 2) & mode, so
// the status channel sees it whenever the caller allows it; the listings
// and the exit message print on mode & 3. *printed collects what was
// written, which the solve driver hands back to the host.
//
// The blocks other than the residual one are shared with the other problem
// records through ReportProblem (statistics_impl.hpp); names are read into a
// 256-character buffer and printed through "%.29s". Vector 1 of the scratch
// pool holds the line sums and the merit gradient; the merit gradient also
// borrows the merit group. Each block is one pass over x or over J's
// entries per sum.
#include <cmath>

#include "linalg/evaluation_impl.hpp"
#include "problems/mcp_impl.hpp"
#include "problems/statistics_impl.hpp"
#include "runtime/options.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/MCP_Statistics.h"
#include "zarn/Output.h"
#include "zarn/Residual.h"

using zarn::ReportProblem;
using zarn::Site;
using zarn::mcp_site;

namespace {

constexpr double kSmall = 1e-6;  // zero lines and degeneracy
constexpr int kLogAndStatus = OUTPUT_LOG | OUTPUT_STATUS;  // point listings and exit message

// The mode of a block switched by option o.
int block_mode(zarn::CommonOption o, int mode) {
  return (zarn::common_bool(o) ? 7 : OUTPUT_STATUS) & mode;
}

void note(const ReportProblem &p, int *printed, int part, int mode) {
  *printed |= p.printed_whole_mode ? mode : part;
}

// One listing line per component: z, f, l, u.
void listing(DenseVector *x, Evaluation *eval, DenseVector *l, DenseVector *u, int m) {
  const double *xv = x->array, *fv = eval->f->array, *lv = l->array, *uv = u->array;
  for (int i = 1; i <= x->elements; ++i)
    Output_Printf(m, "z[%4d]=% .3e f[%4d]=% .3e l[%4d]=% .3e u[%4d]=% .3e\n", i, xv[i - 1], i,
                  fv[i - 1], i, lv[i - 1], i, uv[i - 1]);
}

DenseVector *scratch() { return CommonWorkspace_DenseVector(1); }

}  // namespace

namespace zarn {

char *report_name(const ReportProblem &p, int i, bool row, char *buffer) {
  buffer[0] = '\0';
  if (i >= 1 && i <= p.size) {
    (row ? p.constraint_name : p.variable_name)(p.record, i, buffer, kReportNameLength);
    buffer[kReportNameLength - 1] = '\0';  // whatever a host's slot wrote
  }
  return buffer;
}

void report_exit(int code, int mode) {
  switch (code) {
    case 1:
      Output_Printf(mode, "\n ** EXIT - solution found.\n");
      break;
    case 3:
    case 4:
      Output_Printf(mode, "\n ** EXIT - iteration limit.\n");
      break;
    case 5:
      Output_Printf(mode, "\n ** EXIT - time limit.\n");
      break;
    case 6:
      Output_Printf(mode, "\n ** EXIT - user interrupt.\n");
      break;
    case 7:
    case 9:
      Output_Printf(mode, "\n *** EXIT - infeasible.\n");
      break;
    case 8:
      Output_Printf(mode, "\n *** EXIT - domain violation error.\n");
      break;
    default:
      Output_Printf(mode, "\n ** EXIT - other error.\n");
      break;
  }
}

void report_point(const ReportProblem &p, DenseVector *x, Evaluation *eval, int m) {
  const int n = x->elements;
  SparseMatrix *J = eval->j;
  DenseVector *g = scratch();
  char row[kReportNameLength], col[kReportNameLength];

  SparseMatrix_AColSum(g, J);
  int zero_cols = 0;
  for (int i = 1; i <= n; ++i) {
    const double gi = g->array[i - 1];
    if (gi > kSmall) continue;
    Output_Printf(m, "Zero column of order. . . . . . % 5.4e var: (%.29s)\n", gi,
                  report_name(p, i, false, col));
    ++zero_cols;
  }
  SparseMatrix_ARowSum(g, J);
  int zero_rows = 0;
  for (int i = 1; i <= n; ++i) {
    const double gi = g->array[i - 1];
    if (gi > kSmall) continue;
    Output_Printf(m, "Zero row of order . . . . . . . % 5.4e %s: (%.29s)\n", gi,
                  p.zero_row_label, report_name(p, i, true, row));
    ++zero_rows;
  }
  if (zero_cols > 0) Output_Printf(m, "Total zero columns. . . . . . . % d\n", zero_cols);
  if (zero_rows > 0) Output_Printf(m, "Total zero rows . . . . . . . . % d\n", zero_rows);

  double value;
  int at;
  DenseVector_AMax(&value, &at, x);
  Output_Printf(m, "Maximum of X. . . . . . . . . . % 5.4e var: (%.29s)\n", value,
                report_name(p, at, false, col));
  DenseVector_AMax(&value, &at, eval->f);
  Output_Printf(m, "Maximum of F. . . . . . . . . . % 5.4e eqn: (%.29s)\n", value,
                report_name(p, at, true, row));
  double mean, deviation;
  int max_row, max_col;
  SparseMatrix_Stats(J, &value, &max_row, &max_col, &mean, &deviation);
  Output_Printf(m,
                "Maximum of Grad F . . . . . . . % 5.4e eqn: (%.29s)\n"
                "                                            var: (%.29s)\n",
                value, report_name(p, max_row, true, row), report_name(p, max_col, false, col));
}

void report_jacobian_norm(const ReportProblem &p, SparseMatrix *J, int m) {
  DenseVector *g = scratch();
  char name[kReportNameLength];
  double value;
  int at;
  SparseMatrix_ARowSum(g, J);
  DenseVector_Max(&value, &at, g);
  Output_Printf(m, "Maximum Row Norm. . . . . . . . % 5.4e eqn: (%.29s)\n", value,
                report_name(p, at, true, name));
  DenseVector_Min(&value, &at, g);
  Output_Printf(m, "Minimum Row Norm. . . . . . . . % 5.4e eqn: (%.29s)\n", value,
                report_name(p, at, true, name));
  SparseMatrix_AColSum(g, J);
  DenseVector_Max(&value, &at, g);
  Output_Printf(m, "Maximum Column Norm . . . . . . % 5.4e var: (%.29s)\n", value,
                report_name(p, at, false, name));
  DenseVector_Min(&value, &at, g);
  Output_Printf(m, "Minimum Column Norm . . . . . . % 5.4e var: (%.29s)\n", value,
                report_name(p, at, false, name));
}

// An index is degenerate when F is nearly 0 at a nearly active bound; its
// value is the larger of |F| and the distance to that bound (lower first).
void report_degeneracy(const ReportProblem &p, DenseVector *x, DenseVector *F, int m) {
  const int n = x->elements;
  const double *xv = x->array, *fv = F->array, *lv = p.l->array, *uv = p.u->array;
  char row[kReportNameLength], col[kReportNameLength];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const double f = std::fabs(fv[i]);
    if (!(f < kSmall)) continue;
    double value;
    if (xv[i] < lv[i] + kSmall)
      value = std::fmax(f, xv[i] - lv[i]);
    else if (xv[i] > uv[i] - kSmall)
      value = std::fmax(f, uv[i] - xv[i]);
    else
      continue;
    Output_Printf(m,
                  "Degenerate. . . . . . . . . . . % 5.4e eqn: (%.29s)\n"
                  "                                            var: (%.29s)\n",
                  value, report_name(p, i + 1, true, row), report_name(p, i + 1, false, col));
    ++count;
  }
  Output_Printf(m, "Total Degenerates . . . . . . . % d\n", count);
}

void report_initial(const ReportProblem &p, DenseVector *x, Evaluation *eval, int mode,
                    int *printed) {
  *printed = 0;
  const int lm = mode & kLogAndStatus;
  if (common_bool(kCommon_output_initial_point) && lm) {
    Output_Printf(lm, "\nINITIAL POINT:\n");
    listing(x, eval, p.l, p.u, lm);
    note(p, printed, lm, mode);
  }
  int m = block_mode(kCommon_output_initial_statistics, mode);
  if (m) {
    Output_Printf(m, "\nINITIAL STATISTICS\n");
    if (p.residual_block) p.residual_block(p.record, x, eval, m);
    note(p, printed, m, mode);
  }
  m = block_mode(kCommon_output_initial_point_statistics, mode);
  if (m) {
    Output_Printf(m, "\nINITIAL POINT STATISTICS\n");
    report_point(p, x, eval, m);
    note(p, printed, m, mode);
  }
  m = block_mode(kCommon_output_initial_scaling_statistics, mode);
  if (m) {
    Output_Printf(m, "\nINITIAL JACOBIAN NORM STATISTICS\n");
    report_jacobian_norm(p, eval->j, m);
    note(p, printed, m, mode);
  }
}

void report_final(const ReportProblem &p, DenseVector *x, Evaluation *eval, int code, int mode,
                  int *printed) {
  *printed = 0;
  int m = block_mode(kCommon_output_final_statistics, mode);
  if (m) {
    Output_Printf(m, "\nFINAL STATISTICS\n");
    if (p.residual_block) p.residual_block(p.record, x, eval, m);
    note(p, printed, m, mode);
  }
  m = block_mode(kCommon_output_final_point_statistics, mode);
  if (m) {
    Output_Printf(m, "\nFINAL POINT STATISTICS\n");
    report_point(p, x, eval, m);
    note(p, printed, m, mode);
  }
  m = block_mode(kCommon_output_final_scaling_statistics, mode);
  if (m) {
    Output_Printf(m, "\nFINAL JACOBIAN NORM STATISTICS\n");
    report_jacobian_norm(p, eval->j, m);
    note(p, printed, m, mode);
  }
  m = block_mode(kCommon_output_final_degeneracy_statistics, mode);
  if (m) {
    Output_Printf(m, "\nFINAL DEGENERACY STATISTICS\n");
    report_degeneracy(p, x, eval->f, m);
    note(p, printed, m, mode);
  }
  const int lm = mode & kLogAndStatus;
  if (lm) {
    report_exit(code, lm);
    note(p, printed, lm, mode);
  }
  if (common_bool(kCommon_output_final_point) && lm) {
    Output_Printf(lm, "\nFINAL POINT:\n");
    listing(x, eval, p.l, p.u, lm);
    note(p, printed, lm, mode);
  }
}

void check_report_vector(const Site &site, int size, DenseVector *v) {
  ZARN_CHECK(v != nullptr, "null argument");
  ZARN_CHECK(v->elements == size, "invalid argument");
}

void check_report_matrix(const Site &site, int size, SparseMatrix *J) {
  ZARN_CHECK(J != nullptr, "null argument");
  ZARN_CHECK(J->rows == size && J->cols == size, "invalid argument");
}

void check_report_point(const Site &site, int size, DenseVector *x, Evaluation *eval) {
  ZARN_CHECK(eval != nullptr, "null argument");
  check_report_vector(site, size, x);
  check_report_vector(site, size, eval->f);
  check_report_matrix(site, size, eval->j);
}

}  // namespace zarn

namespace {

int variable_name(void *record, int i, char *buffer, int length) {
  return MCP_VariableName(static_cast<MCP *>(record), i, buffer, length);
}
int constraint_name(void *record, int i, char *buffer, int length) {
  return MCP_ConstraintName(static_cast<MCP *>(record), i, buffer, length);
}

void residual_block(void *record, DenseVector *x, Evaluation *eval, int m);

ReportProblem view(MCP *mcp) {
  return ReportProblem{mcp,           mcp->alg_size,   MCP_GetAlgL(mcp), MCP_GetAlgU(mcp),
                       variable_name, constraint_name, "eqn",            false,
                       residual_block};
}

// Residual maxima of four kinds, each with the row where it occurs, then
// the largest entry and the two-norm of the Fischer-Burmeister merit
// gradient, formed in vector 1.
void residual_block(void *record, DenseVector *x, Evaluation *eval, int m) {
  MCP *mcp = static_cast<MCP *>(record);
  const ReportProblem p = view(mcp);
  char name[zarn::kReportNameLength];
  double value;
  int at;
  MCP_Residual_Function(mcp, 4, 2, p.l, p.u, x, eval, &value, &at);
  Output_Printf(m, "Inf-Norm of Complementarity . . % 5.4e eqn: (%.29s)\n", value,
                zarn::report_name(p, at, true, name));
  MCP_Residual_Function(mcp, 0, 2, p.l, p.u, x, eval, &value, &at);
  Output_Printf(m, "Inf-Norm of Normal Map. . . . . % 5.4e eqn: (%.29s)\n", value,
                zarn::report_name(p, at, true, name));
  MCP_Residual_Function(mcp, 3, 2, p.l, p.u, x, eval, &value, &at);
  Output_Printf(m, "Inf-Norm of Minimum Map . . . . % 5.4e eqn: (%.29s)\n", value,
                zarn::report_name(p, at, true, name));
  MCP_Residual_Function(mcp, 1, 2, p.l, p.u, x, eval, &value, &at);
  Output_Printf(m, "Inf-Norm of Fischer Function. . % 5.4e eqn: (%.29s)\n", value,
                zarn::report_name(p, at, true, name));
  DenseVector *g = scratch();
  double merit;
  MCP_DMerit_Function(mcp, 1, p.l, p.u, x, eval, &merit, g);
  DenseVector_AMax(&value, &at, g);
  Output_Printf(m, "Inf-Norm of Grad Fischer Fcn. . % 5.4e eqn: (%.29s)\n", value,
                zarn::report_name(p, at, true, name));
  Output_Printf(m, "Two-Norm of Grad Fischer Fcn. . % 5.4e\n", DenseVector_TwoNorm(g));
}

using Reports = zarn::RecordReports<MCP, view>;

}  // namespace

extern "C" {

void MCP_Initial_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode, int *printed) {
  Reports::initial(mcp_site("Initial_Statistics"), mcp, x, eval, mode, printed);
}

void MCP_Final_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int code, int mode,
                          int *printed) {
  Reports::final_statistics(mcp_site("Final_Statistics"), mcp, x, eval, code, mode, printed);
}

void MCP_FinalStatus(int code, int mode) { zarn::report_exit(code, mode); }

void MCP_Residual_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode) {
  const Site site = mcp_site("Residual_Statistics");
  zarn::check_report_point(site, Reports::size(site, mcp), x, eval);
  residual_block(mcp, x, eval, mode);
}

void MCP_Point_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode) {
  Reports::point(mcp_site("Point_Statistics"), mcp, x, eval, mode);
}

void MCP_Jacobian_Norm_Statistics(MCP *mcp, SparseMatrix *J, int mode) {
  Reports::jacobian_norm(mcp_site("Jacobian_Norm_Statistics"), mcp, J, mode);
}

void MCP_Degeneracy_Statistics(MCP *mcp, DenseVector *x, DenseVector *F, int mode) {
  Reports::degeneracy(mcp_site("Degeneracy_Statistics"), mcp, x, F, mode);
}

}  // extern "C"
