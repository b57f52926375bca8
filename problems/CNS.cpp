// CNS: the constrained nonlinear system record (find x in [l, u] with
// F(x) = 0): its capacities, the copies of the host's callback records,
// the settings and accessors, the start, the evaluations at an algorithm
// point, the names and the finish.
//
// The algorithm view is a copy of the model view, so an evaluation copies
// the point in, calls the host and copies F back, adding the missing
// diagonal entries to J. The start shares its steps with the MCP's
// (start_impl.hpp) but drops no variable, runs no presolve and repairs the
// statuses from the point and the bounds alone.
#include <algorithm>
#include <cstring>

#include "problems/cns_impl.hpp"
#include "problems/start_impl.hpp"
#include "problems/view_impl.hpp"
#include "runtime/memory.hpp"
#include "zarn/CommonWorkspace.h"

using zarn::Site;

namespace {

constexpr const char *kModule = "CNS";
constexpr int kProceed = 12;

Site cns_site(const char *op) { return Site{kModule, op}; }

int at_least_one(int n) { return n > 1 ? n : 1; }

// Statuses from the point and the bounds alone; F plays no part.
void correct_basis(CNS *cns) {
  if (zarn::correct_statuses(cns->mod_size, cns->mod_l->array, cns->mod_u->array,
                             cns->mod_x->array, nullptr, cns->mod_basis->array))
    Output_Printf(OUTPUT_STATUS, "CNS modified basis.\n");
}

void check_evaluation(const Site &site, CNS *cns, DenseVector *x, Evaluation *eval) {
  ZARN_CHECK(cns != nullptr && x != nullptr && eval != nullptr, "null argument");
  ZARN_CHECK(x->elements == cns->alg_size, "invalid argument");
  ZARN_CHECK(eval->max_size >= cns->alg_size, "dest too small");
  ZARN_CHECK(cns->interface_set, "null interface");
}

int name(const char *op, CNS *cns, int i, char *buffer, int length, bool constraint) {
  const Site site = cns_site(op);
  ZARN_CHECK(cns != nullptr && buffer != nullptr, "null argument");
  ZARN_CHECK(i >= 1 && i <= cns->alg_size && length >= 1, "invalid argument");
  return zarn::host_name(cns->interface, i, buffer, length, constraint);
}

}  // namespace

extern "C" {

CNS *CNS_Create(int n, int nnz) {
  const Site site = cns_site("Create");
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  n = at_least_one(n);
  nnz = at_least_one(nnz);
  const int alg_nnz = zarn::view_alg_capacity(site, n, n, nnz);
  CNS *cns = zarn::allocate<CNS>(1);
  // no callbacks, flags or sizes
  std::memset(cns, 0, sizeof *cns);
  cns->max_alg_size = cns->max_mod_size = n;
  cns->max_alg_nnz = alg_nnz;
  cns->max_mod_nnz = nnz;
  zarn::view_create(cns);
  cns->scale = 1;
  cns->ref_count = 1;
  CommonWorkspace_Create(n, nnz);
  return cns;
}

void CNS_Destroy(CNS *cns) {
  const Site site = cns_site("Destroy");
  ZARN_CHECK(cns != nullptr, "null argument");
  if (--cns->ref_count > 0) return;
  zarn::view_destroy(cns);
  Memory_Free(cns);
  CommonWorkspace_Destroy();
}

CNS *CNS_Reference(CNS *cns) {
  const Site site = cns_site("Reference");
  ZARN_CHECK(cns != nullptr, "null argument");
  ++cns->ref_count;
  return cns;
}

// Every capacity is computed before anything grows.
void CNS_Size(CNS *cns, int n, int nnz) {
  const Site site = cns_site("Size");
  ZARN_CHECK(cns != nullptr, "null argument");
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  const int mod_size = std::max(cns->max_mod_size, at_least_one(n));
  const int mod_nnz = std::max(cns->max_mod_nnz, at_least_one(nnz));
  const int alg_size = std::max(cns->max_alg_size, mod_size);
  const int alg_nnz = std::max(cns->max_alg_nnz, zarn::view_alg_capacity(site, alg_size, mod_size, mod_nnz));
  cns->max_mod_size = mod_size;
  cns->max_mod_nnz = mod_nnz;
  cns->max_alg_size = alg_size;
  cns->max_alg_nnz = alg_nnz;
  zarn::view_size(cns);
  CommonWorkspace_Size(mod_size, mod_nnz);
}

// The model evaluation is copied exactly: its J keeps the host's pattern,
// so it fits a destination that holds the source's sizes.
void CNS_Clone(CNS *dest, CNS *src) {
  const Site site = cns_site("Clone");
  ZARN_CHECK(dest != nullptr && src != nullptr, "null argument");
  ZARN_CHECK(zarn::view_fits(dest, src), "dest too small");
  if (dest != src) zarn::view_copy(dest, src);
}

#define ZARN_CNS_SETTING(name, field)            \
  CNS *CNS_##name(CNS *cns, int flag) {          \
    const Site site = cns_site(#name);           \
    ZARN_CHECK(cns != nullptr, "null argument"); \
    cns->field = flag;                           \
    return cns;                                  \
  }
ZARN_CNS_SETTING(Scale, scale)
ZARN_CNS_SETTING(Jacobian_Structure_Constant, jacobian_structure_constant)
ZARN_CNS_SETTING(Jacobian_Data_Contiguous, jacobian_data_contiguous)
ZARN_CNS_SETTING(Jacobian_Diagonal, jacobian_diagonal)
ZARN_CNS_SETTING(Jacobian_Diagonal_First, jacobian_diagonal_first)
#undef ZARN_CNS_SETTING

void CNS_SetProblemClass(CNS *cns, int problem_class) {
  const Site site = cns_site("SetProblemClass");
  ZARN_CHECK(cns != nullptr, "null argument");
  cns->problem_class = problem_class;
}

void CNS_SetInterface(CNS *cns, CNS_Interface *record) {
  zarn::view_set_interface(cns_site("SetInterface"), cns, record);
}

void CNS_GetInterface(CNS *cns, CNS_Interface *record) {
  const Site site = cns_site("GetInterface");
  ZARN_CHECK(cns != nullptr && record != nullptr, "null argument");
  *record = cns->interface;
}

void CNS_SetPresolveInterface(CNS *cns, CNS_PresolveInterface *record) {
  const Site site = cns_site("SetPresolveInterface");
  ZARN_CHECK(cns != nullptr, "null argument");
  zarn::copy_or_clear(cns->presolve_interface, cns->presolve_set, record);
}

void CNS_GetPresolveInterface(CNS *cns, CNS_PresolveInterface *record) {
  const Site site = cns_site("GetPresolveInterface");
  ZARN_CHECK(cns != nullptr && record != nullptr, "null argument");
  *record = cns->presolve_interface;
}

#define ZARN_CNS_GETTER(type, name, expr)      \
  type CNS_##name(CNS *r) {                    \
    const Site site = cns_site(#name);         \
    ZARN_CHECK(r != nullptr, "null argument"); \
    return expr;                               \
  }
ZARN_VIEW_GETTERS(ZARN_CNS_GETTER)
ZARN_CNS_GETTER(int, GetProblemClass, r->problem_class)
#undef ZARN_CNS_GETTER

void CNS_GetJ(CNS *cns, int *nnz, int **col_start, int **col_len, int **row, double **value) {
  zarn::view_get_j(cns_site("GetJ"), cns, nnz, col_start, col_len, row, value);
}

int CNS_Start(CNS *cns) {
  const Site site = cns_site("Start");
  ZARN_CHECK(cns != nullptr, "null argument");
  ZARN_CHECK(cns->interface_set, "null interface");
  const CNS_Interface &h = cns->interface;
  if (h.start) h.start(h.interface_data);
  int n = 0, nnz = 0;
  h.problem_size(h.interface_data, &n, &nnz);
  ZARN_CHECK(n >= 0, "invalid argument");
  cns->mod_size = std::max(n, 1);
  cns->mod_nnz = std::max(nnz, 1);
  if (n == 0) return zarn::view_end_early(cns, 1);
  if (nnz == 0) Warning("Empty jacobian.\n");
  CNS_Size(cns, cns->mod_size, cns->mod_nnz);

  zarn::host_bounds(h, n, cns->mod_x, cns->mod_l, cns->mod_u);
  if (zarn::check_bounds(h, n, cns->mod_l, cns->mod_u, zarn::kStartBoundTolerance) > 0)
    return zarn::view_end_early(cns, 7);

  zarn::host_basis(h, n, cns->mod_basis);
  const Site evaluation = cns_site("EvaluateStart");
  const int result =
      zarn::evaluate_start(cns->mod_l, cns->mod_u, cns->mod_x, n,
                           zarn::common_bool(zarn::kCommon_project_start), kProceed,
                           [&] { return zarn::view_evaluate_model(evaluation, cns); });
  if (result != kProceed) return zarn::view_end_early(cns, result);
  correct_basis(cns);

  DenseVector_Clone(cns->alg_l, cns->mod_l, nullptr);
  DenseVector_Clone(cns->alg_u, cns->mod_u, nullptr);
  DenseVector_Clone(cns->alg_x, cns->mod_x, nullptr);
  IDenseVector_Clone(cns->alg_basis, cns->mod_basis, nullptr);
  cns->alg_size = n;
  cns->alg_nnz = zarn::view_alg_capacity(site, n, n, cns->mod_nnz);
  return kProceed;
}

// With alg_size 0 (every start result but 12) x and basis are not read;
// with mod_size 0 nothing is evaluated. The host's finish is always called.
void CNS_Finish(CNS *cns, int code, DenseVector *x, IDenseVector *basis) {
  (void)code;
  const Site site = cns_site("Finish");
  ZARN_CHECK(cns != nullptr, "null argument");
  const int m = cns->alg_size;
  if (m > 0) {
    ZARN_CHECK(x != nullptr, "null argument");
    ZARN_CHECK(x->elements == m && (basis == nullptr || basis->elements == m),
               "invalid argument");
    if (basis == nullptr) basis = IDenseVector_Zeros(cns->alg_basis, m);
    DenseVector_Clone(cns->mod_x, x, nullptr);
    IDenseVector_Clone(cns->mod_basis, basis, nullptr);
  }
  if (cns->mod_size > 0) {
    zarn::view_evaluate_model(site, cns);  // a domain error is not looked at here
    correct_basis(cns);
  }
  const CNS_Interface &h = cns->interface;
  if (h.finish) h.finish(h.interface_data, cns->mod_x->array);
}

int CNS_Function(CNS *cns, DenseVector *x, Evaluation *eval) {
  const Site site = cns_site("Function");
  check_evaluation(site, cns, x, eval);
  DenseVector_Clone(cns->mod_x, x, nullptr);
  DenseVector *F = cns->mod_eval->f;
  F->elements = cns->alg_size;
  const CNS_Interface &h = cns->interface;
  const int errors =
      h.function_evaluation(h.interface_data, cns->mod_size, cns->mod_x->array, F->array);
  DenseVector_Clone(eval->f, F, nullptr);
  eval->size = cns->mod_size;
  return errors == 0 ? 1 : 0;
}

int CNS_Jacobian(CNS *cns, DenseVector *x, Evaluation *eval) {
  const Site site = cns_site("Jacobian");
  check_evaluation(site, cns, x, eval);
  ZARN_CHECK(eval->max_nnz >= cns->alg_nnz, "dest too small");
  DenseVector_Clone(cns->mod_x, x, nullptr);
  const int errors = zarn::view_evaluate_model(site, cns);
  DenseVector_Clone(eval->f, cns->mod_eval->f, nullptr);
  // every diagonal entry stored, an explicit 0.0 where the host gave none,
  // appended after the column's own entries
  SparseMatrix_Clone(eval->j, cns->mod_eval->j, nullptr, nullptr, 1);
  eval->size = cns->alg_size;
  eval->nnz = eval->j->nnz;
  return errors == 0 ? 1 : 0;
}

int CNS_VariableName(CNS *cns, int i, char *buffer, int length) {
  return name("VariableName", cns, i, buffer, length, false);
}

int CNS_ConstraintName(CNS *cns, int i, char *buffer, int length) {
  return name("ConstraintName", cns, i, buffer, length, true);
}

}  // extern "C"
