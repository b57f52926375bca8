// PMCP: the parametric MCP record. The start pulls the host's size, point,
// bounds, parameter and statuses into the model view, checks and clamps
// the bounds, leaves the variables with equal bounds out of the algorithm
// view (the MCP's map of fixed variables) and corrects the statuses by the
// PLCP's rule. The evaluations scatter an algorithm point into the model,
// call the host, and gather F, dF/dt and the Jacobian back through
// mod_to_alg, the Jacobian with every diagonal entry; the finish writes the
// result into the model view, evaluates there once more and hands it over.
//
// Module state: the installed callback record (initially a built-in one
// with every slot empty), the count of live records and six class flags
// that nothing reads. Every problem ends the process through Error with a
// whole sentence; the host's domain errors are results, not errors.
#include "linalg/evaluation_impl.hpp"
#include "problems/fixed_map.hpp"
#include "problems/lcp_shapes.hpp"
#include "problems/parametric_impl.hpp"
#include "runtime/memory.hpp"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/PMCP.h"

// Both views are allocated at creation. After a start alg_size =
// size - n_fixed and the maps hold the renumbering (mod_to_alg over size
// entries, 0 for a fixed variable; alg_to_mod over alg_size). There is no
// algorithm matrix: alg_nnz bounds what the Jacobian asks of its
// destination. mod_F, mod_dfdt and mod_J hold the host's last evaluation.
struct PMCP {
  int alg_size, alg_nnz;
  int max_alg_size, max_alg_nnz;
  int size, nnz;
  int max_size, max_nnz;
  DenseVector *alg_l, *alg_u, *alg_x;
  IDenseVector *alg_basis;
  double alg_t, alg_t_l, alg_t_u;
  int alg_basisT;
  DenseVector *mod_l, *mod_u, *mod_x;
  IDenseVector *mod_basis;
  double mod_t, mod_t_l, mod_t_u;
  int mod_basisT;
  DenseVector *mod_F, *mod_dfdt;
  SparseMatrix *mod_J;
  int n_fixed;
  IDenseVector *mod_to_alg, *alg_to_mod;
  int problem_class;
  int ref_count;
};

namespace {

PMCP_Interface builtin_interface = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr};
PMCP_Interface *current_interface = &builtin_interface;
int live_records = 0;
int preprocess_flag = 1, scale_flag = 1, structure_constant_flag = 0, data_contiguous_flag = 0,
    diagonal_flag = 0, diagonal_first_flag = 0;

constexpr int kStarted = 10;

void null_check(const PMCP *p, const char *op) {
  if (p == nullptr) Error("PMCP: %s: null argument.\n", op);
}

bool has_required_slots(const PMCP_Interface *r) {
  return r->problem_size != nullptr && r->function_evaluation != nullptr &&
         r->jacobian_evaluation != nullptr;
}

// The installed record, which the operation op is about to call.
const PMCP_Interface *calling_interface(const char *op) {
  const PMCP_Interface *iface = current_interface;
  if (iface == nullptr || !has_required_slots(iface)) Error("PMCP: %s: null interface.\n", op);
  return iface;
}

// The model point for an algorithm point x and the n the host gets with it:
// x scattered into mod_x (fixed variables keep their bound) when variables
// are fixed, else x's own array with n = alg_size.
double *model_point(PMCP *p, const DenseVector *x, int *n) {
  if (p->n_fixed == 0) {
    *n = p->alg_size;
    return x->array;
  }
  const int *to_mod = p->alg_to_mod->array;
  double *mx = p->mod_x->array;
  for (int k = 0; k < p->alg_size; ++k) mx[to_mod[k] - 1] = x->array[k];
  *n = p->size;
  return mx;
}

// The host's F, Jacobian and dF/dt at point (n values) into the model
// evaluation space; the Jacobian's layout is checked for op. Returns the
// host's error count.
int evaluate_model(PMCP *p, const PMCP_Interface *iface, const char *op, int n, double *point,
                   double t) {
  SparseMatrix *J = p->mod_J;
  zarn::set_shape(J, p->size, p->size, J->max_nnz);
  p->mod_F->elements = p->mod_dfdt->elements = p->size;
  int nnz = J->max_nnz;
  const int errors = iface->jacobian_evaluation(
      iface->interface_data, n, point, t, 1, &nnz, J->col->array, J->len->array, J->row->array,
      J->data->array, p->mod_F->array, p->mod_dfdt->array);
  zarn::lcp_accept_matrix("PMCP", op, J, p->size, nnz, false);
  return errors;
}

void write_name(PMCP *p, int i, char *buf, int len, const char *op, bool variable) {
  zarn::lcp_check_name("PMCP", op, p != nullptr, buf, i, p ? p->alg_size : 0, len);
  const int model = p->n_fixed > 0 ? p->alg_to_mod->array[i - 1] : i;
  zarn::lcp_record_name(current_interface, model, buf, len, variable);
}

}  // namespace

namespace zarn {

// The status correction on the model view, by the PLCP's rule; prints
// nothing.
void PMCP_CorrectBasis(PMCP *p) { parametric_correct_basis(p); }

}  // namespace zarn

extern "C" {

PMCP *PMCP_Create(int n, int nnz) {
  if (n < 1 || nnz < 1) Error("PMCP: Create: invalid argument.\n");
  PMCP *p = zarn::allocate<PMCP>(1);
  *p = PMCP{};
  zarn::lcp_init_capacities(p, n, nnz);
  zarn::view_vectors_create(p, p->max_alg_size, p->max_size);
  p->mod_F = DenseVector_Create(n);
  p->mod_dfdt = DenseVector_Create(n);
  p->mod_J = SparseMatrix_Create(n, n, nnz);
  p->mod_to_alg = IDenseVector_Create(n);
  p->alg_to_mod = IDenseVector_Create(n);
  p->ref_count = 1;
  ++live_records;
  return p;
}

void PMCP_Destroy(PMCP *p) {
  null_check(p, "Destroy");
  if (--p->ref_count > 0) return;
  zarn::view_vectors_destroy(p);
  DenseVector_Destroy(p->mod_F);
  DenseVector_Destroy(p->mod_dfdt);
  SparseMatrix_Destroy(p->mod_J);
  IDenseVector_Destroy(p->mod_to_alg);
  IDenseVector_Destroy(p->alg_to_mod);
  Memory_Free(p);
  --live_records;
}

PMCP *PMCP_Reference(PMCP *p) {
  null_check(p, "Reference");
  ++p->ref_count;
  return p;
}

void PMCP_Size(PMCP *p, int n, int nnz) {
  null_check(p, "Size");
  if (n < 1 || nnz < 1) Error("PMCP: Size: invalid argument.\n");
  zarn::lcp_grow_capacities(p, n, nnz);
  const int size = p->max_size;
  zarn::view_vectors_size(p, p->max_alg_size, p->max_size);
  DenseVector_Size(p->mod_F, size);
  DenseVector_Size(p->mod_dfdt, size);
  SparseMatrix_Size(p->mod_J, size, size, p->max_nnz);
  IDenseVector_Size(p->mod_to_alg, size);
  IDenseVector_Size(p->alg_to_mod, size);
}

// The model Jacobian is copied exactly: adding its diagonal could need more
// room than the model capacity.
void PMCP_Clone(PMCP *dest, PMCP *src) {
  if (dest == nullptr || src == nullptr) Error("PMCP: Clone: null argument.\n");
  if (dest == src) return;
  if (!zarn::parametric_clone_fits(dest, src, src->mod_J->nnz))
    Error("PMCP: Clone: dest too small.\n");
  zarn::parametric_clone_scalars(dest, src);
  zarn::view_vectors_clone(dest, src);
  DenseVector_Clone(dest->mod_F, src->mod_F, nullptr);
  DenseVector_Clone(dest->mod_dfdt, src->mod_dfdt, nullptr);
  SparseMatrix_Clone(dest->mod_J, src->mod_J, nullptr, nullptr, 0);
  IDenseVector_Clone(dest->mod_to_alg, src->mod_to_alg, nullptr);
  IDenseVector_Clone(dest->alg_to_mod, src->alg_to_mod, nullptr);
  dest->n_fixed = src->n_fixed;
}

ZARN_PARAMETRIC_GETTERS(PMCP)

PMCP_Interface *PMCP_GetInterface(void) { return current_interface; }

// The built-in record may be put back (a host restoring what it found);
// any other must have its required slots.
void PMCP_SetInterface(PMCP_Interface *record) {
  if (record != nullptr && record != &builtin_interface && !has_required_slots(record))
    Error("PMCP: SetInterface: null element.\n");
  current_interface = record;
}

ZARN_PARAMETRIC_FLAG(PMCP, Preprocess, preprocess_flag)
ZARN_PARAMETRIC_FLAG(PMCP, Scale, scale_flag)
ZARN_PARAMETRIC_FLAG(PMCP, Jacobian_Structure_Constant, structure_constant_flag)
ZARN_PARAMETRIC_FLAG(PMCP, Jacobian_Data_Contiguous, data_contiguous_flag)
ZARN_PARAMETRIC_FLAG(PMCP, Jacobian_Diagonal, diagonal_flag)
ZARN_PARAMETRIC_FLAG(PMCP, Jacobian_Diagonal_First, diagonal_first_flag)

int PMCP_Start(PMCP *p) {
  null_check(p, "Start");
  const PMCP_Interface *iface = calling_interface("Start");
  zarn::parametric_open("PMCP", p, iface, PMCP_Size);
  const int n = p->size;
  p->n_fixed = zarn::map_fixed_variables(n, p->mod_l->array, p->mod_u->array, p->mod_x->array,
                                         p->mod_to_alg, p->alg_to_mod);
  const int m = n - p->n_fixed;
  if (m == 0) Error("PMCP: Start: all variables fixed.\n");
  p->alg_to_mod->elements = m;
  if (p->n_fixed > 0) Warning("PMCP: Start: %d fixed variables encountered.\n", p->n_fixed);
  zarn::PMCP_CorrectBasis(p);

  DenseVector_Clone(p->alg_l, p->mod_l, p->mod_to_alg);
  DenseVector_Clone(p->alg_u, p->mod_u, p->mod_to_alg);
  DenseVector_Clone(p->alg_x, p->mod_x, p->mod_to_alg);
  IDenseVector_Clone(p->alg_basis, p->mod_basis, p->mod_to_alg);
  p->alg_size = m;
  zarn::parametric_copy_parameter(p);
  p->alg_nnz = zarn::lcp_alg_capacity(m, m, p->nnz);
  return kStarted;
}

void PMCP_Finish(PMCP *p, DenseVector *x, double t, IDenseVector *basis, int basisT) {
  zarn::parametric_check_finish("PMCP", p, x, basis);
  if (p->n_fixed > 0) {
    const int *to_mod = p->alg_to_mod->array;
    double *mx = p->mod_x->array;
    int *ms = p->mod_basis->array;
    for (int k = 0; k < p->alg_size; ++k) {
      mx[to_mod[k] - 1] = x->array[k];
      if (basis != nullptr) ms[to_mod[k] - 1] = basis->array[k];
    }
  } else {
    DenseVector_Clone(p->mod_x, x, nullptr);
    if (basis != nullptr) IDenseVector_Clone(p->mod_basis, basis, nullptr);
  }
  p->mod_basisT = basisT;
  p->mod_t = t;
  zarn::PMCP_CorrectBasis(p);
  // before any start there is no model point to evaluate
  const PMCP_Interface *iface = current_interface;
  if (p->size > 0) {
    iface = calling_interface("Finish");
    evaluate_model(p, iface, "Finish", p->size, p->mod_x->array, p->mod_t);
  }
  if (iface != nullptr && iface->finish != nullptr)
    iface->finish(iface->interface_data, p->mod_x->array, p->mod_t);
}

int PMCP_Function(PMCP *p, DenseVector *x, double t, Evaluation *e) {
  zarn::parametric_check_function("PMCP", p, x, e);
  const PMCP_Interface *iface = calling_interface("Function");
  int n = 0;
  double *point = model_point(p, x, &n);
  p->mod_F->elements = p->size;
  const int errors = iface->function_evaluation(iface->interface_data, n, point, t,
                                                p->mod_F->array);
  DenseVector_Clone(e->f, p->mod_F, p->n_fixed > 0 ? p->mod_to_alg : nullptr);
  e->size = p->alg_size;
  return errors == 0 ? 1 : 0;
}

int PMCP_Jacobian(PMCP *p, DenseVector *x, double t, Evaluation *e, DenseVector *dfdt) {
  zarn::parametric_check_jacobian("PMCP", p, x, e, dfdt);
  const PMCP_Interface *iface = calling_interface("Jacobian");
  int n = 0;
  double *point = model_point(p, x, &n);
  const int errors = evaluate_model(p, iface, "Jacobian", n, point, t);
  IDenseVector *mask = p->n_fixed > 0 ? p->mod_to_alg : nullptr;
  DenseVector_Clone(e->f, p->mod_F, mask);
  DenseVector_Clone(dfdt, p->mod_dfdt, mask);
  SparseMatrix_Clone(e->j, p->mod_J, mask, mask, 1);
  e->size = p->alg_size;
  e->nnz = e->j->nnz;
  return errors == 0 ? 1 : 0;
}

void PMCP_VariableName(PMCP *p, int i, char *buf, int len) {
  write_name(p, i, buf, len, "VariableName", true);
}

void PMCP_ConstraintName(PMCP *p, int i, char *buf, int len) {
  write_name(p, i, buf, len, "ConstraintName", false);
}

}  // extern "C"
