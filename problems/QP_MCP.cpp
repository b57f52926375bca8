// QP_MCP: a QP posed as an MCP by the conversion of conversion_impl.hpp
// (the CNS's), applied to the QP's algorithm view: F(x) = 0 inside the
// bounds, so it finds a minimiser inside the box and has no solution when
// the minimiser lies on a bound. No statuses, no presolve record and no
// Jacobian flags are passed on.
//
// Module state: the MCP_Interface record every conversion installs (each
// MCP copies it, with the conversion in its data word).
#include "problems/conversion_impl.hpp"
#include "problems/qp_impl.hpp"

using zarn::Site;

namespace {

constexpr const char *kModule = "QP_MCP";
constexpr int kStarted = 10;

struct QpSide {
  using Problem = QP;
  static constexpr const char *module = kModule;
  static constexpr const char *size_op = "QP_MCP_ProblemSize";
  static constexpr const char *function_op = "QP_MCP_Function";
  static constexpr const char *jacobian_op = "QP_MCP_Jacobian";
  static constexpr const char *variable_op = "QP_MCP_VariableName";
  static constexpr const char *constraint_op = "QP_MCP_ConstraintName";
  static constexpr auto function_callback = &QP_MCP_Function;
  static DenseVector *alg_x(QP *p) { return p->alg_x; }
  static DenseVector *alg_l(QP *p) { return p->alg_l; }
  static DenseVector *alg_u(QP *p) { return p->alg_u; }
  static int function(QP *p, DenseVector *x, Evaluation *e) { return QP_Function(p, x, e); }
  static int jacobian(QP *p, DenseVector *x, Evaluation *e) { return QP_Jacobian(p, x, e); }
  static int variable_name(QP *p, int i, char *b, int n) { return QP_VariableName(p, i, b, n); }
  static int constraint_name(QP *p, int i, char *b, int n) {
    return QP_ConstraintName(p, i, b, n);
  }
  static void finish(QP *p, DenseVector *x, IDenseVector *) { QP_Finish(p, kStarted, x); }
};

MCP_Interface conversion_record = {nullptr,
                                   &QP_MCP_ProblemSize,
                                   &QP_MCP_Bounds,
                                   &QP_MCP_Function,
                                   &QP_MCP_Jacobian,
                                   nullptr,
                                   nullptr,
                                   &QP_MCP_VariableName,
                                   &QP_MCP_ConstraintName,
                                   nullptr};

}  // namespace

extern "C" {

// A start that fails leaves nothing to solve: nothing is built and the
// result is null.
MCP *QPtoMCP(QP *qp) {
  const Site site{kModule, "QPtoMCP"};
  ZARN_CHECK(qp != nullptr, "null argument");
  if (QP_Start(qp) != kStarted) return nullptr;
  return zarn::conversion_create<QpSide>(site, qp, qp->alg_size, qp->alg_nnz,
                                         &conversion_record)
      ->mcp;
}

void QPfromMCP(QP *qp, MCP **mcp) {
  const Site site{kModule, "QPfromMCP"};
  zarn::conversion_finish<QpSide>(site, qp, mcp);
}

void QP_MCP_ProblemSize(void *data, int *n, int *nnz) {
  zarn::conversion_problem_size<QpSide>(data, n, nnz);
}

void QP_MCP_Bounds(void *data, int n, double *x, double *l, double *u) {
  const Site site{kModule, "QP_MCP_Bounds"};
  zarn::conversion_bounds<QpSide>(site, data, n, x, l, u);
}

int QP_MCP_Function(void *data, int n, double *x, double *f) {
  return zarn::conversion_function<QpSide>(data, n, x, f);
}

int QP_MCP_Jacobian(void *data, int n, double *x, int wantf, double *f, int *nnz, int *col_start,
                    int *col_len, int *row, double *value) {
  return zarn::conversion_jacobian<QpSide>(data, n, x, wantf, f, nnz, col_start, col_len, row,
                                           value);
}

int QP_MCP_VariableName(void *data, int i, char *buffer, int length) {
  return zarn::conversion_variable_name<QpSide>(data, i, buffer, length);
}

int QP_MCP_ConstraintName(void *data, int i, char *buffer, int length) {
  return zarn::conversion_constraint_name<QpSide>(data, i, buffer, length);
}

}  // extern "C"
