// CNS statistics reports: the MCP's reports (statistics_impl.hpp) on a CNS
// at an algorithm point, with its algorithm bounds and names. A CNS has no
// residual block, so its initial and final statistics print their header
// alone; every part printed ORs the caller's whole mode into *printed; the
// zero-row lines name the row after "var:".
#include "problems/cns_impl.hpp"
#include "problems/statistics_impl.hpp"

using zarn::ReportProblem;
using zarn::Site;

namespace {

Site cns_site(const char *op) { return Site{"CNS", op}; }

int variable_name(void *record, int i, char *buffer, int length) {
  return CNS_VariableName(static_cast<CNS *>(record), i, buffer, length);
}
int constraint_name(void *record, int i, char *buffer, int length) {
  return CNS_ConstraintName(static_cast<CNS *>(record), i, buffer, length);
}

ReportProblem view(CNS *cns) {
  return ReportProblem{cns,           cns->alg_size,   cns->alg_l, cns->alg_u,
                       variable_name, constraint_name, "var",      true,
                       nullptr};
}

int size_of(const Site &site, CNS *cns) {
  ZARN_CHECK(cns != nullptr, "null argument");
  return cns->alg_size;
}

}  // namespace

extern "C" {

void CNS_Initial_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode, int *printed) {
  const Site site = cns_site("Initial_Statistics");
  ZARN_CHECK(printed != nullptr, "null argument");
  zarn::check_report_point(site, size_of(site, cns), x, eval);
  zarn::report_initial(view(cns), x, eval, mode, printed);
}

void CNS_Final_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int code, int mode,
                          int *printed) {
  const Site site = cns_site("Final_Statistics");
  ZARN_CHECK(printed != nullptr, "null argument");
  zarn::check_report_point(site, size_of(site, cns), x, eval);
  zarn::report_final(view(cns), x, eval, code, mode, printed);
}

void CNS_Point_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode) {
  const Site site = cns_site("Point_Statistics");
  zarn::check_report_point(site, size_of(site, cns), x, eval);
  zarn::report_point(view(cns), x, eval, mode);
}

void CNS_Jacobian_Norm_Statistics(CNS *cns, SparseMatrix *J, int mode) {
  const Site site = cns_site("Jacobian_Norm_Statistics");
  zarn::check_report_matrix(site, size_of(site, cns), J);
  zarn::report_jacobian_norm(view(cns), J, mode);
}

void CNS_Degeneracy_Statistics(CNS *cns, DenseVector *x, DenseVector *F, int mode) {
  const Site site = cns_site("Degeneracy_Statistics");
  const int n = size_of(site, cns);
  zarn::check_report_vector(site, n, x);
  zarn::check_report_vector(site, n, F);
  zarn::report_degeneracy(view(cns), x, F, mode);
}

}  // extern "C"
