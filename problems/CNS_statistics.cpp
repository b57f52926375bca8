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

using Reports = zarn::RecordReports<CNS, view>;

}  // namespace

extern "C" {

void CNS_Initial_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode, int *printed) {
  Reports::initial(cns_site("Initial_Statistics"), cns, x, eval, mode, printed);
}

void CNS_Final_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int code, int mode,
                          int *printed) {
  Reports::final_statistics(cns_site("Final_Statistics"), cns, x, eval, code, mode, printed);
}

void CNS_Point_Statistics(CNS *cns, DenseVector *x, Evaluation *eval, int mode) {
  Reports::point(cns_site("Point_Statistics"), cns, x, eval, mode);
}

void CNS_Jacobian_Norm_Statistics(CNS *cns, SparseMatrix *J, int mode) {
  Reports::jacobian_norm(cns_site("Jacobian_Norm_Statistics"), cns, J, mode);
}

void CNS_Degeneracy_Statistics(CNS *cns, DenseVector *x, DenseVector *F, int mode) {
  Reports::degeneracy(cns_site("Degeneracy_Statistics"), cns, x, F, mode);
}

}  // extern "C"
