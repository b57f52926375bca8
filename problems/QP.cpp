// QP: a quadratic program through its optimality system, F the gradient
// and its Jacobian the Hessian: the record, its capacities, the start, the
// evaluations at an algorithm point, the names and the finish. The start
// shares its steps with the MCP's (start_impl.hpp) with two differences:
// crossed bounds are found by an exact comparison (nearly equal bounds are
// not merged) and the host's point is always projected onto the bounds.
//
// Module state: the installed callback record (initially a built-in one
// with every slot empty, or null once a host uninstalls it), the count of
// live records and the six flags their setters store while none is alive.
// Every slot the library is about to call is checked first. Errors end the
// process through Error with whole sentences.
#include <algorithm>

#include "problems/lcp_shapes.hpp"
#include "problems/qp_impl.hpp"
#include "problems/start_impl.hpp"
#include "runtime/memory.hpp"

namespace {

QP_Interface builtin_interface{};
QP_Interface *current_interface = &builtin_interface;
int live_records = 0;
int flags[6] = {0, 0, 0, 0, 0, 0};

constexpr int kProceed = 10;

[[noreturn]] void fail(const char *op, const char *message) {
  Error("QP: %s: %s.\n", op, message);
}

void null_check(const QP *qp, const char *op) {
  if (qp == nullptr) fail(op, "null argument");
}

// The installed record, refused unless every slot the library calls
// unconditionally is set.
const QP_Interface &required_interface(const char *op) {
  const QP_Interface *r = current_interface;
  if (r == nullptr || !zarn::has_required_slots(*r)) fail(op, "null interface");
  return *r;
}

// The installed record for the optional slots; an empty one when none is.
const QP_Interface &optional_interface() {
  static const QP_Interface none{};
  return current_interface ? *current_interface : none;
}

int failed(QP *qp, int code) {
  qp->alg_size = 0;
  DenseVector_SetElements_(qp->alg_l, 0);
  DenseVector_SetElements_(qp->alg_u, 0);
  DenseVector_SetElements_(qp->alg_x, 0);
  return code;
}

// The host's F and J at mod_x (n entries) into mod_F and J; the host's
// layout is checked ("invalid argument" under op). Returns its error count.
int evaluate(QP *qp, const QP_Interface &h, int n, const char *op) {
  int nnz = 0, errors = 0;
  if (!zarn::host_jacobian(h, n, qp->mod_x->array, qp->mod_F, qp->J, qp->J->max_nnz,
                           qp->marker->array, qp->order->array, &nnz, &errors))
    fail(op, "invalid argument");
  return errors;
}

void check_evaluation(QP *qp, DenseVector *x, Evaluation *eval, const char *op,
                      const char *sized_message) {
  if (qp == nullptr || x == nullptr || eval == nullptr) fail(op, "null argument");
  if (x->elements != qp->alg_size) fail(op, sized_message);
  if (eval->max_size < qp->alg_size) fail(op, "dest too small");
}

int name(QP *qp, int i, char *buffer, int length, const char *op, bool constraint) {
  if (qp == nullptr || buffer == nullptr) fail(op, "null argument");
  if (i < 1 || i > qp->alg_size || length <= 0) fail(op, "invalid argument");
  return zarn::host_name(optional_interface(), i, buffer, length, constraint);
}

void set_flag(int which, int flag) {
  if (live_records == 0) flags[which] = flag;
}

}  // namespace

extern "C" {

QP *QP_Create(int n, int nnz) {
  if (n < 1 || nnz < 1) fail("Create", "invalid argument");
  QP *qp = zarn::allocate<QP>(1);
  *qp = QP{};
  zarn::lcp_init_capacities(qp, n, nnz);
  qp->alg_l = DenseVector_Create(n);
  qp->alg_u = DenseVector_Create(n);
  qp->alg_x = DenseVector_Create(n);
  qp->mod_l = DenseVector_Create(n);
  qp->mod_u = DenseVector_Create(n);
  qp->mod_x = DenseVector_Create(n);
  qp->mod_F = DenseVector_Create(n);
  qp->J = SparseMatrix_Create(n, n, nnz);
  qp->marker = IDenseVector_Create(n);
  qp->order = IDenseVector_Create(n);
  qp->ref_count = 1;
  ++live_records;
  return qp;
}

void QP_Destroy(QP *qp) {
  null_check(qp, "Destroy");
  if (--qp->ref_count > 0) return;
  for (DenseVector *v : {qp->alg_l, qp->alg_u, qp->alg_x, qp->mod_l, qp->mod_u, qp->mod_x,
                         qp->mod_F})
    DenseVector_Destroy(v);
  SparseMatrix_Destroy(qp->J);
  IDenseVector_Destroy(qp->marker);
  IDenseVector_Destroy(qp->order);
  Memory_Free(qp);
  --live_records;
}

QP *QP_Reference(QP *qp) {
  null_check(qp, "Reference");
  ++qp->ref_count;
  return qp;
}

void QP_Size(QP *qp, int n, int nnz) {
  null_check(qp, "Size");
  if (n < 1 || nnz < 1) fail("Size", "invalid argument");
  zarn::lcp_grow_capacities(qp, n, nnz);
  const int max_size = qp->max_size, max_nnz = qp->max_nnz, max_alg_size = qp->max_alg_size;
  for (DenseVector *v : {qp->alg_l, qp->alg_u, qp->alg_x}) DenseVector_Size(v, max_alg_size);
  for (DenseVector *v : {qp->mod_l, qp->mod_u, qp->mod_x, qp->mod_F}) DenseVector_Size(v, max_size);
  SparseMatrix_Size(qp->J, max_size, max_size, max_nnz);
  IDenseVector_Size(qp->marker, max_size);
  IDenseVector_Size(qp->order, max_size);
}

// J is copied exactly: it keeps the host's pattern, so it fits a
// destination that holds the source's sizes.
void QP_Clone(QP *dest, QP *src) {
  if (dest == nullptr || src == nullptr) fail("Clone", "null argument");
  if (dest->max_alg_size < src->alg_size || dest->max_alg_nnz < src->alg_nnz ||
      dest->max_size < src->size || dest->max_nnz < src->nnz)
    fail("Clone", "dest too small");
  if (dest == src) return;
  dest->alg_size = src->alg_size;
  dest->alg_nnz = src->alg_nnz;
  dest->size = src->size;
  dest->nnz = src->nnz;
  DenseVector_Clone(dest->alg_l, src->alg_l, nullptr);
  DenseVector_Clone(dest->alg_u, src->alg_u, nullptr);
  DenseVector_Clone(dest->alg_x, src->alg_x, nullptr);
  DenseVector_Clone(dest->mod_l, src->mod_l, nullptr);
  DenseVector_Clone(dest->mod_u, src->mod_u, nullptr);
  DenseVector_Clone(dest->mod_x, src->mod_x, nullptr);
  DenseVector_Clone(dest->mod_F, src->mod_F, nullptr);
  SparseMatrix_Clone(dest->J, src->J, nullptr, nullptr, 0);
}

#define ZARN_QP_GETTER(type, name, op, expr) \
  type QP_##name(QP *qp) {                   \
    null_check(qp, op);                      \
    return expr;                             \
  }
ZARN_QP_GETTER(int, GetAlgSize, "GetAlgSize", qp->alg_size)
ZARN_QP_GETTER(int, GetAlgNNZ, "GetAlgNNZ", qp->alg_nnz)
ZARN_QP_GETTER(int, GetMaxAlgSize, "GetMaxSize", qp->max_alg_size)
ZARN_QP_GETTER(int, GetMaxAlgNNZ, "GetMaxNNZ", qp->max_alg_nnz)
ZARN_QP_GETTER(DenseVector *, GetAlgX, "GetAlgX", qp->alg_x)
ZARN_QP_GETTER(DenseVector *, GetAlgL, "GetAlgL", qp->alg_l)
ZARN_QP_GETTER(DenseVector *, GetAlgU, "GetAlgU", qp->alg_u)
ZARN_QP_GETTER(DenseVector *, GetModX, "GetModX", qp->mod_x)
ZARN_QP_GETTER(DenseVector *, GetModL, "GetModL", qp->mod_l)
ZARN_QP_GETTER(DenseVector *, GetModU, "GetModU", qp->mod_u)
ZARN_QP_GETTER(int, GetProblemClass, "GetProblemClass", qp->problem_class)
#undef ZARN_QP_GETTER

void QP_SetProblemClass(QP *qp, int problem_class) {
  null_check(qp, "SetProblemClass");
  qp->problem_class = problem_class;
}

QP_Interface *QP_GetInterface(void) { return current_interface; }

// The built-in record may be put back (a host restoring what it found);
// any other must have its required slots.
void QP_SetInterface(QP_Interface *record) {
  if (record != nullptr && record != &builtin_interface && !zarn::has_required_slots(*record))
    fail("SetInterface", "null interface");
  current_interface = record;
}

void QP_Preprocess(int flag) { set_flag(0, flag); }
void QP_Scale(int flag) { set_flag(1, flag); }
void QP_Jacobian_Structure_Constant(int flag) { set_flag(2, flag); }
void QP_Jacobian_Data_Contiguous(int flag) { set_flag(3, flag); }
void QP_Jacobian_Diagonal(int flag) { set_flag(4, flag); }
void QP_Jacobian_Diagonal_First(int flag) { set_flag(5, flag); }

int QP_Start(QP *qp) {
  null_check(qp, "Start");
  // the slots are read once: a callback may not swap the record under us
  const QP_Interface &h = required_interface("Start");
  if (h.start) h.start(h.interface_data);
  int n = 0, nnz = 0;
  h.problem_size(h.interface_data, &n, &nnz);
  if (n < 0) fail("Start", "invalid argument");
  qp->size = std::max(n, 1);
  qp->nnz = std::max(nnz, 1);
  if (n == 0) return failed(qp, 1);
  if (nnz == 0) Warning("Empty jacobian.\n");
  QP_Size(qp, qp->size, qp->nnz);

  zarn::host_bounds(h, n, qp->mod_x, qp->mod_l, qp->mod_u);
  if (zarn::check_bounds(h, n, qp->mod_l, qp->mod_u, 0.0) > 0) return failed(qp, 7);
  const int result = zarn::evaluate_start(qp->mod_l, qp->mod_u, qp->mod_x, n, true, kProceed,
                                          [&] { return evaluate(qp, h, n, "Start"); });
  if (result != kProceed) return failed(qp, result);

  DenseVector_Clone(qp->alg_l, qp->mod_l, nullptr);
  DenseVector_Clone(qp->alg_u, qp->mod_u, nullptr);
  DenseVector_Clone(qp->alg_x, qp->mod_x, nullptr);
  qp->alg_size = n;
  qp->alg_nnz = zarn::lcp_alg_capacity(n, n, qp->nnz);
  return kProceed;
}

// Only a successful start leaves a point to copy and evaluate; the
// host's finish is called in every case.
void QP_Finish(QP *qp, int code, DenseVector *x) {
  (void)code;
  null_check(qp, "Finish");
  if (qp->alg_size > 0) {
    if (x == nullptr) fail("Finish", "null argument");
    if (x->elements != qp->alg_size) fail("Finish", "incorrect argument");
    DenseVector_Clone(qp->mod_x, x, nullptr);
    evaluate(qp, required_interface("Finish"), qp->alg_size, "Finish");  // errors not looked at
  }
  const QP_Interface &h = optional_interface();
  if (h.finish) h.finish(h.interface_data, qp->mod_x->array);
}

int QP_Function(QP *qp, DenseVector *x, Evaluation *eval) {
  check_evaluation(qp, x, eval, "Function", "incorrect argument");
  const QP_Interface &h = required_interface("Function");
  DenseVector_Clone(qp->mod_x, x, nullptr);
  qp->mod_F->elements = qp->alg_size;
  const int errors =
      h.function_evaluation(h.interface_data, qp->alg_size, qp->mod_x->array, qp->mod_F->array);
  DenseVector_Clone(eval->f, qp->mod_F, nullptr);
  eval->size = qp->alg_size;
  return errors == 0 ? 1 : 0;
}

int QP_Jacobian(QP *qp, DenseVector *x, Evaluation *eval) {
  check_evaluation(qp, x, eval, "Jacobian", "incorrectly sized argument");
  if (eval->max_nnz < qp->alg_nnz) fail("Jacobian", "dest too small");
  const QP_Interface &h = required_interface("Jacobian");
  DenseVector_Clone(qp->mod_x, x, nullptr);
  const int errors = evaluate(qp, h, qp->alg_size, "Jacobian");
  DenseVector_Clone(eval->f, qp->mod_F, nullptr);
  SparseMatrix_Clone(eval->j, qp->J, nullptr, nullptr, 1);
  eval->size = qp->alg_size;
  eval->nnz = eval->j->nnz;
  return errors == 0 ? 1 : 0;
}

int QP_VariableName(QP *qp, int i, char *buffer, int length) {
  return name(qp, i, buffer, length, "VariableName", false);
}

int QP_ConstraintName(QP *qp, int i, char *buffer, int length) {
  return name(qp, i, buffer, length, "ConstraintName", true);
}

}  // extern "C"
