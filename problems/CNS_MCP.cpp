// CNS_MCP: a CNS posed as an MCP (conversion_impl.hpp) and its answer
// handed back. Besides the shared callbacks the CNS conversion passes the
// CNS statuses as the MCP's (the multipliers basic), the Jacobian flags,
// and a presolve record whose jacobian_types slot maps the CNS host's
// element types onto the MCP's storage order.
//
// Module state: the MCP_Interface and MCP_PresolveInterface records that
// every conversion installs (each MCP copies them, with the conversion in
// their data words).
#include "problems/cns_impl.hpp"
#include "problems/conversion_impl.hpp"

using zarn::Site;

namespace {

constexpr const char *kModule = "CNS_MCP";
constexpr int kProceed = 12;

struct CnsSide {
  using Problem = CNS;
  static constexpr const char *module = kModule;
  static constexpr const char *size_op = "CNS_MCP_Problem_Size";
  static constexpr const char *function_op = "CNS_MCP_Function_Evaluation";
  static constexpr const char *jacobian_op = "CNS_MCP_Jacobian_Evaluation";
  static constexpr const char *variable_op = "CNS_MCP_Variable_Name";
  static constexpr const char *constraint_op = "CNS_MCP_Constraint_Name";
  static constexpr auto function_callback = &CNS_MCP_Function_Evaluation;
  static DenseVector *alg_x(CNS *p) { return p->alg_x; }
  static DenseVector *alg_l(CNS *p) { return p->alg_l; }
  static DenseVector *alg_u(CNS *p) { return p->alg_u; }
  static int function(CNS *p, DenseVector *x, Evaluation *e) { return CNS_Function(p, x, e); }
  static int jacobian(CNS *p, DenseVector *x, Evaluation *e) { return CNS_Jacobian(p, x, e); }
  static int variable_name(CNS *p, int i, char *b, int n) { return CNS_VariableName(p, i, b, n); }
  static int constraint_name(CNS *p, int i, char *b, int n) {
    return CNS_ConstraintName(p, i, b, n);
  }
  static void finish(CNS *p, DenseVector *x, IDenseVector *basis) {
    CNS_Finish(p, kProceed, x, basis);
  }
};

using CnsConversion = zarn::ConversionOf<CnsSide>;

MCP_Interface conversion_record = {nullptr,
                                   &CNS_MCP_Problem_Size,
                                   &CNS_MCP_Bounds,
                                   &CNS_MCP_Function_Evaluation,
                                   &CNS_MCP_Jacobian_Evaluation,
                                   nullptr,
                                   nullptr,
                                   &CNS_MCP_Variable_Name,
                                   &CNS_MCP_Constraint_Name,
                                   &CNS_MCP_Basis};

MCP_PresolveInterface conversion_presolve_record = {nullptr, nullptr,          nullptr, nullptr,
                                                    nullptr, &CNS_MCP_Jac_Typ, nullptr};

}  // namespace

extern "C" {

int CNStoMCP(CNS *cns, MCP **mcp, int *n_out, int *nnz_out) {
  const Site site{kModule, "CNStoMCP"};
  ZARN_CHECK(cns != nullptr && mcp != nullptr, "null argument");
  *mcp = nullptr;
  const int code = CNS_Start(cns);
  if (code != kProceed) {
    CNS_Finish(cns, code, CNS_GetModX(cns), nullptr);
    return code;
  }
  CnsConversion *c = zarn::conversion_create<CnsSide>(site, cns, cns->alg_size, cns->alg_nnz,
                                                      &conversion_record);
  MCP *converted = c->mcp;
  MCP_Jacobian_Structure_Constant(converted, cns->jacobian_structure_constant);
  MCP_Jacobian_Data_Contiguous(converted, cns->jacobian_data_contiguous);
  // the y columns store no diagonal: the CNS's promises hold only without them
  MCP_Jacobian_Diagonal(converted, c->m == 0 ? cns->jacobian_diagonal : 0);
  MCP_Jacobian_Diagonal_First(converted, c->m == 0 ? cns->jacobian_diagonal_first : 0);
  conversion_presolve_record.presolve_data = c;
  MCP_SetPresolveInterface(converted, &conversion_presolve_record);
  *mcp = converted;
  if (n_out) *n_out = c->n + c->m;
  if (nnz_out) *nnz_out = c->nnz + c->m;
  return kProceed;
}

CNS *CNSfromMCP(CNS *cns, MCP **mcp) {
  const Site site{kModule, "CNSfromMCP"};
  zarn::conversion_finish<CnsSide>(site, cns, mcp);
  return cns;
}

void CNS_MCP_Problem_Size(void *data, int *n, int *nnz) {
  zarn::conversion_problem_size<CnsSide>(data, n, nnz);
}

void CNS_MCP_Bounds(void *data, int n, double *x, double *l, double *u) {
  const Site site{kModule, "CNS_MCP_Bounds"};
  zarn::conversion_bounds<CnsSide>(site, data, n, x, l, u);
}

int CNS_MCP_Function_Evaluation(void *data, int n, double *x, double *f) {
  return zarn::conversion_function<CnsSide>(data, n, x, f);
}

int CNS_MCP_Jacobian_Evaluation(void *data, int n, double *x, int wantf, double *f, int *nnz,
                                int *col_start, int *col_len, int *row, double *value) {
  return zarn::conversion_jacobian<CnsSide>(data, n, x, wantf, f, nnz, col_start, col_len, row,
                                            value);
}

int CNS_MCP_Variable_Name(void *data, int i, char *buffer, int length) {
  return zarn::conversion_variable_name<CnsSide>(data, i, buffer, length);
}

int CNS_MCP_Constraint_Name(void *data, int i, char *buffer, int length) {
  return zarn::conversion_constraint_name<CnsSide>(data, i, buffer, length);
}

// The CNS statuses, the multipliers basic.
void CNS_MCP_Basis(void *data, int n, int *basis) {
  const Site site{kModule, "CNS_MCP_Basis"};
  const CnsConversion *c = zarn::conversion_of<CnsSide>(site, data);
  ZARN_CHECK(n == c->n + c->m, "consistency error");
  const int *status = c->problem->alg_basis->array;
  for (int i = 0; i < c->n; ++i) basis[i] = status[i];
  for (int i = c->n; i < n; ++i) basis[i] = 1;
}

// The CNS host types the entries of its own Jacobian (t of them, by storage
// position); the MCP's storage holds, column by column, the CNS column's
// entries in order, the diagonal the CNS evaluation appended where the
// column had none (linear: a constant 0.0), then the m entries -1.0
// (linear). The count is checked before anything is written.
void CNS_MCP_Jac_Typ(void *data, int nnz, int *types) {
  const Site site{kModule, "CNS_MCP_Jac_Typ"};
  CnsConversion *c = zarn::conversion_of<CnsSide>(site, data);
  ZARN_CHECK(types != nullptr, "null argument");
  CNS *cns = c->problem;
  const SparseMatrix *J = cns->mod_eval->j;
  const int t = J->nnz;
  if (c->types == nullptr)
    c->types = IDenseVector_Create(t);
  else
    IDenseVector_Size(c->types, t);
  IDenseVector_POnes(c->types, t);
  const CNS_PresolveInterface &pre = cns->presolve_interface;
  if (pre.jacobian_types) pre.jacobian_types(pre.presolve_data, t, c->types->array);

  const int n = c->n, *col = J->col->array, *len = J->len->array, *row = J->row->array;
  long long written = c->m;
  for (int j = 0; j < n; ++j) {
    written += len[j];
    if (zarn::find_entry(J, j + 1, j + 1) < 0) ++written;
  }
  ZARN_CHECK(written == nnz, "sizes do not match");
  const int *given = c->types->array;
  int w = 0;
  for (int j = 0; j < n; ++j) {
    bool diagonal = false;
    for (int k = col[j] - 1, end = k + len[j]; k < end; ++k) {
      types[w++] = given[k];
      diagonal |= row[k] == j + 1;
    }
    if (!diagonal) types[w++] = 0;
  }
  for (int k = 0; k < c->m; ++k) types[w++] = 0;
}

}  // extern "C"
