// PLCP: the parametric box-constrained LCP record, F(z, t) = M z + q + t r.
// The start pulls the problem in through the installed PLCP_Interface into
// the model view, clamps the bounds of the variables and of t to
// `infinity`, corrects the statuses and copies the model into the
// algorithm view, whose M gets every missing diagonal entry. Equal bounds
// fix nothing here: both views always have the same variables.
//
// Module state: the installed callback record (initially a built-in one
// with every slot empty), the count of live records and three class flags
// that nothing reads. Every problem ends the process through Error with a
// whole sentence.
#include "linalg/evaluation_impl.hpp"
#include "problems/lcp_shapes.hpp"
#include "problems/parametric_impl.hpp"
#include "runtime/memory.hpp"
#include "zarn/Error.h"
#include "zarn/PLCP.h"

// Both views are allocated at creation: the algorithm vectors and alg_M
// with the algorithm capacities, the model ones with the model capacities.
// alg_size = size and alg_nnz = alg_M's entry count after a start.
struct PLCP {
  int alg_size, alg_nnz;
  int max_alg_size, max_alg_nnz;
  int size, nnz;  // nnz as problem_size reported it; mod_M holds get_data's count
  int max_size, max_nnz;
  DenseVector *alg_l, *alg_u, *alg_x;
  IDenseVector *alg_basis;
  double alg_t_l, alg_t_u, alg_t;
  int alg_basisT;
  DenseVector *alg_q, *alg_r;
  SparseMatrix *alg_M;
  DenseVector *mod_l, *mod_u, *mod_x;
  IDenseVector *mod_basis;
  double mod_t_l, mod_t_u, mod_t;
  int mod_basisT;
  DenseVector *mod_q, *mod_r;
  SparseMatrix *mod_M;
  int problem_class;
  int ref_count;
};

namespace {

PLCP_Interface builtin_interface = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr};
PLCP_Interface *current_interface = &builtin_interface;
int live_records = 0;
int preprocess_flag = 0, diagonal_flag = 0, diagonal_first_flag = 0;

constexpr int kStarted = 10;

void null_check(const PLCP *p, const char *op) {
  if (p == nullptr) Error("PLCP: %s: null argument.\n", op);
}

bool has_required_slots(const PLCP_Interface *r) {
  return r->problem_size != nullptr && r->get_data != nullptr;
}


void write_name(PLCP *p, int i, char *buf, int len, const char *op, bool variable) {
  zarn::lcp_check_name("PLCP", op, p != nullptr, buf, i, p ? p->alg_size : 0, len);
  zarn::lcp_record_name(current_interface, i, buf, len, variable);
}

// F of e := alg_M x + alg_q + t alg_r; the caller has checked the sizes.
void evaluate(PLCP *p, DenseVector *x, double t, Evaluation *e) {
  SparseMatrix_Axpy(e->f, p->alg_M, x, p->alg_q);
  DenseVector_AddC(e->f, e->f, p->alg_r, t);
}

}  // namespace

namespace zarn {

// The status correction on the model view; prints nothing.
void PLCP_CorrectBasis(PLCP *p) { parametric_correct_basis(p); }

}  // namespace zarn

extern "C" {

PLCP *PLCP_Create(int n, int nnz) {
  if (n < 1 || nnz < 1) Error("PLCP: Create: invalid argument.\n");
  PLCP *p = zarn::allocate<PLCP>(1);
  *p = PLCP{};
  zarn::lcp_init_capacities(p, n, nnz);
  const int m = p->max_alg_size;
  zarn::view_vectors_create(p, p->max_alg_size, p->max_size);
  for (DenseVector **v : {&p->alg_q, &p->alg_r}) *v = DenseVector_Create(m);
  for (DenseVector **v : {&p->mod_q, &p->mod_r}) *v = DenseVector_Create(n);
  p->alg_M = SparseMatrix_Create(m, m, p->max_alg_nnz);
  p->mod_M = SparseMatrix_Create(n, n, nnz);
  p->ref_count = 1;
  ++live_records;
  return p;
}

void PLCP_Destroy(PLCP *p) {
  null_check(p, "Destroy");
  if (--p->ref_count > 0) return;
  zarn::view_vectors_destroy(p);
  for (DenseVector *v : {p->alg_q, p->alg_r, p->mod_q, p->mod_r}) DenseVector_Destroy(v);
  SparseMatrix_Destroy(p->alg_M);
  SparseMatrix_Destroy(p->mod_M);
  Memory_Free(p);
  --live_records;
}

PLCP *PLCP_Reference(PLCP *p) {
  null_check(p, "Reference");
  ++p->ref_count;
  return p;
}

void PLCP_Size(PLCP *p, int n, int nnz) {
  null_check(p, "Size");
  if (n < 1 || nnz < 1) Error("PLCP: Size: invalid argument.\n");
  zarn::lcp_grow_capacities(p, n, nnz);
  const int m = p->max_alg_size, size = p->max_size;
  zarn::view_vectors_size(p, p->max_alg_size, p->max_size);
  for (DenseVector *v : {p->alg_q, p->alg_r}) DenseVector_Size(v, m);
  for (DenseVector *v : {p->mod_q, p->mod_r}) DenseVector_Size(v, size);
  SparseMatrix_Size(p->alg_M, m, m, p->max_alg_nnz);
  SparseMatrix_Size(p->mod_M, size, size, p->max_nnz);
}

// Matrices are copied exactly: alg_M holds its diagonal already, and
// adding one to mod_M could need more room than the model capacity.
void PLCP_Clone(PLCP *dest, PLCP *src) {
  if (dest == nullptr || src == nullptr) Error("PLCP: Clone: null argument.\n");
  if (dest == src) return;
  if (!zarn::parametric_clone_fits(dest, src, src->mod_M->nnz))
    Error("PLCP: Clone: dest too small.\n");
  zarn::parametric_clone_scalars(dest, src);
  zarn::view_vectors_clone(dest, src);
  DenseVector_Clone(dest->alg_q, src->alg_q, nullptr);
  DenseVector_Clone(dest->alg_r, src->alg_r, nullptr);
  DenseVector_Clone(dest->mod_q, src->mod_q, nullptr);
  DenseVector_Clone(dest->mod_r, src->mod_r, nullptr);
  SparseMatrix_Clone(dest->alg_M, src->alg_M, nullptr, nullptr, 0);
  SparseMatrix_Clone(dest->mod_M, src->mod_M, nullptr, nullptr, 0);
}

ZARN_PARAMETRIC_GETTERS(PLCP)
ZARN_RECORD_GETTER(PLCP, DenseVector *, GetAlgQ, "GetAlgQ", p->alg_q)
ZARN_RECORD_GETTER(PLCP, DenseVector *, GetAlgR, "GetAlgR", p->alg_r)
ZARN_RECORD_GETTER(PLCP, SparseMatrix *, GetAlgM, "GetAlgM", p->alg_M)
ZARN_RECORD_GETTER(PLCP, DenseVector *, GetModQ, "GetModQ", p->mod_q)
ZARN_RECORD_GETTER(PLCP, DenseVector *, GetModR, "GetModR", p->mod_r)
ZARN_RECORD_GETTER(PLCP, SparseMatrix *, GetModM, "GetModM", p->mod_M)

PLCP_Interface *PLCP_GetInterface(void) { return current_interface; }

// The built-in record may be put back (a host restoring what it found);
// any other must have its required slots.
void PLCP_SetInterface(PLCP_Interface *record) {
  if (record != nullptr && record != &builtin_interface && !has_required_slots(record))
    Error("PLCP: SetInterface: null element.\n");
  current_interface = record;
}

ZARN_PARAMETRIC_FLAG(PLCP, Preprocess, preprocess_flag)
ZARN_PARAMETRIC_FLAG(PLCP, Jacobian_Diagonal, diagonal_flag)
ZARN_PARAMETRIC_FLAG(PLCP, Jacobian_Diagonal_First, diagonal_first_flag)

int PLCP_Start(PLCP *p) {
  null_check(p, "Start");
  // The slots are read once: a callback may not swap the record under us.
  const PLCP_Interface *iface = current_interface;
  if (iface == nullptr || !has_required_slots(iface)) Error("PLCP: Start: null interface.\n");
  zarn::parametric_open("PLCP", p, iface, PLCP_Size);
  const int n = p->size;
  zarn::PLCP_CorrectBasis(p);

  SparseMatrix *M = p->mod_M;
  zarn::set_shape(M, n, n, M->max_nnz);
  p->mod_q->elements = p->mod_r->elements = n;
  int count = M->max_nnz;
  iface->get_data(iface->interface_data, n, &count, M->col->array, M->len->array, M->row->array,
                  M->data->array, p->mod_q->array, p->mod_r->array);
  zarn::lcp_accept_matrix("PLCP", "Start", M, n, count, true);
  zarn::lcp_check_finite("PLCP", p->mod_q);
  zarn::lcp_check_finite("PLCP", p->mod_r);

  p->alg_size = n;
  DenseVector_Clone(p->alg_l, p->mod_l, nullptr);
  DenseVector_Clone(p->alg_u, p->mod_u, nullptr);
  DenseVector_Clone(p->alg_x, p->mod_x, nullptr);
  DenseVector_Clone(p->alg_q, p->mod_q, nullptr);
  DenseVector_Clone(p->alg_r, p->mod_r, nullptr);
  IDenseVector_Clone(p->alg_basis, p->mod_basis, nullptr);
  zarn::parametric_copy_parameter(p);
  SparseMatrix_Clone(p->alg_M, M, nullptr, nullptr, 1);
  p->alg_nnz = p->alg_M->nnz;
  return kStarted;
}

void PLCP_Finish(PLCP *p, DenseVector *x, double t, IDenseVector *basis, int basisT) {
  zarn::parametric_check_finish("PLCP", p, x, basis);
  DenseVector_Clone(p->mod_x, x, nullptr);
  if (basis != nullptr) IDenseVector_Clone(p->mod_basis, basis, nullptr);
  p->mod_basisT = basisT;
  p->mod_t = t;
  zarn::PLCP_CorrectBasis(p);
  const PLCP_Interface *iface = current_interface;
  if (iface != nullptr && iface->finish != nullptr)
    iface->finish(iface->interface_data, p->mod_x->array, p->mod_t);
}

int PLCP_Function(PLCP *p, DenseVector *x, double t, Evaluation *e) {
  zarn::parametric_check_function("PLCP", p, x, e);
  Evaluation_SetSize(e, p->alg_size);
  evaluate(p, x, t, e);
  return 1;
}

int PLCP_Jacobian(PLCP *p, DenseVector *x, double t, Evaluation *e, DenseVector *dfdt) {
  zarn::parametric_check_jacobian("PLCP", p, x, e, dfdt);
  SparseMatrix_Clone(e->j, p->alg_M, nullptr, nullptr, 1);
  DenseVector_Clone(dfdt, p->alg_r, nullptr);
  evaluate(p, x, t, e);
  e->size = p->alg_size;
  e->nnz = e->j->nnz;
  return 1;
}

void PLCP_VariableName(PLCP *p, int i, char *buf, int len) {
  write_name(p, i, buf, len, "VariableName", true);
}

void PLCP_ConstraintName(PLCP *p, int i, char *buf, int len) {
  write_name(p, i, buf, len, "ConstraintName", false);
}

}  // extern "C"
