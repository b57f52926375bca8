// CommonWorkspace: the process-wide pool of scratch objects; at most one.
// Members are created on first use at the pool's capacities (max_size, and
// max_nnz for the matrices, the evaluation record and the basis) and only
// grow; growing discards contents, so no borrower keeps data in the pool
// across a call that can create or grow a holder. The pool lends its
// members without references: borrowers never destroy them.
//
// Who borrows what (modules active at the same time must not share a number):
//   evaluation         solve driver, restarts, the Newton subproblem callbacks
//   matrix             crash phase
//   vector 1           crash phase, statistics reports, presolve, skew diagnostic,
//                      stabilisation
//   vectors 2-4        crash phase, presolve, stabilisation
//   vectors 5-7        crash phase, presolve
//   vectors 8-13       presolve
//   vector 14          presolve (duplicate search: the candidates' keys)
//   vector 15          nobody in the library
//   ivectors 1-2       crash phase; presolve and linear-row presolve
//                      (1 candidate queue, 2 queued flags)
//   ivector 3          presolve (constraint flags, duplicate-search labels),
//                      linear-row presolve, skew diagnostic
//   ivectors 4-13      presolve
//   ivectors 14-15     the MCP's and the CNS's check of the host's Jacobian
//                      (during each model evaluation only); ivector 14 also
//                      the presolve's duplicate search (sorted candidates),
//                      which runs during no model evaluation
//   basis              crash phase, pivotal method, incomplete-LU preconditioner
//   RHS, SOLN, COLS    crash phase (all); incomplete-LU preconditioner (RHS, COLS)
//   merit group        the merit function's gradient
//   iterative group    the Krylov solvers
//   ortho group        the orthogonal-residual methods
//   GMRES group        GMRES
//   Chol_L, Chol_V     banded Cholesky preconditioner
//   RScale, CScale     scaling of linear systems
//   DPert, RPert       nobody in the library (host interface)
//   Search_H, Search_Z the searches
#include <initializer_list>

#include "linalg/vector_impl.hpp"
#include "linalg/workspace_impl.hpp"
#include "runtime/check.hpp"
#include "runtime/memory.hpp"
#include "zarn/CommonWorkspace.h"

namespace {

constexpr int kNumbered = 15;
constexpr int kOrMax = 10;
constexpr int kCholMax = 10;
constexpr int kGmresMax = 200;

}  // namespace

struct CommonWorkspace {
  int max_size;
  int max_nnz;
  Evaluation *evaluation;
  SparseMatrix *matrix;
  DenseVector *vector[kNumbered];
  IDenseVector *ivector[kNumbered];
  int basis_group;
  Basis *basis;
  DenseVector *RHS, *SOLN;
  IDenseVector *COLS;
  int merit_group;
  SparseMatrix *DPhi;
  DenseVector *Phi, *DA, *DB, *H;
  IDenseVector *BL, *BU;
  int iterative_group;
  DenseVector *WK, *VK, *XK, *RK, *PK, *ZK, *AWK, *AVK, *AXK, *ARK, *APK, *AZK;
  int ortho_group;
  DenseVector *OR_PK[kOrMax], *OR_APK[kOrMax];
  DenseVector *OR_IP_APK;
  int gmres_group;
  DenseVector *GMRES_VECT[kGmresMax];
  DenseVector *GMRES_V, *GMRES_Z;
  DenseVector *GMRES_G, *GMRES_IPW, *GMRES_S, *GMRES_C;
  int precond_group;
  DenseVector *Chol_L[kCholMax], *Chol_V[kCholMax];
  int scale_group;
  DenseVector *RScale, *CScale, *DPert, *RPert;
  int search_group;
  DenseVector *Search_H, *Search_Z;
  int ref_count;
};

extern "C" {
CommonWorkspace *commonWorkspace = nullptr;
}

namespace {

CommonWorkspace *pool(const zarn::Site &site) {
  if (commonWorkspace == nullptr) zarn::fail(site, __LINE__, "null workspace");
  return commonWorkspace;
}

// Calls f on every slot that holds a vector of capacity max_size (the
// vectors that grow with the dimension), existing or not.
template <class F> void each_sized_vector(CommonWorkspace *w, F f) {
  for (auto *&v : w->vector) f(v);
  for (auto *&v : w->ivector) f(v);
  f(w->RHS), f(w->SOLN), f(w->COLS);
  f(w->Phi), f(w->DA), f(w->DB), f(w->H), f(w->BL), f(w->BU);
  for (DenseVector **v : {&w->WK, &w->VK, &w->XK, &w->RK, &w->PK, &w->ZK, &w->AWK, &w->AVK,
                          &w->AXK, &w->ARK, &w->APK, &w->AZK})
    f(*v);
  for (auto *&v : w->Chol_L) f(v);
  for (auto *&v : w->Chol_V) f(v);
  for (auto *&v : w->OR_PK) f(v);
  for (auto *&v : w->OR_APK) f(v);
  for (auto *&v : w->GMRES_VECT) f(v);
  f(w->GMRES_V), f(w->GMRES_Z);
  // Created at 200; grown only once the dimension passes that.
  f(w->GMRES_G), f(w->GMRES_IPW), f(w->GMRES_S), f(w->GMRES_C);
  f(w->RScale), f(w->CScale), f(w->DPert), f(w->RPert);
  f(w->Search_H), f(w->Search_Z);
}

struct Grow {
  int n;
  void operator()(DenseVector *v) const { if (v) DenseVector_Size(v, n); }
  void operator()(IDenseVector *v) const { if (v) IDenseVector_Size(v, n); }
};

struct Release {
  void operator()(DenseVector *&v) const { if (v) DenseVector_Destroy(v); v = nullptr; }
  void operator()(IDenseVector *&v) const { if (v) IDenseVector_Destroy(v); v = nullptr; }
};

DenseVector *dv(const CommonWorkspace *w) { return DenseVector_Create(w->max_size); }
IDenseVector *iv(const CommonWorkspace *w) { return IDenseVector_Create(w->max_size); }

void ensure_basis_group(CommonWorkspace *w) {
  if (w->basis_group) return;
  w->RHS = dv(w);
  w->SOLN = dv(w);
  w->COLS = iv(w);
  w->basis_group = 1;
}

void ensure_merit_group(CommonWorkspace *w) {
  if (w->merit_group) return;
  w->DPhi = SparseMatrix_Create(w->max_size, w->max_size, w->max_nnz);
  w->Phi = dv(w);
  w->DA = dv(w);
  w->DB = dv(w);
  w->H = dv(w);
  w->BL = iv(w);
  w->BU = iv(w);
  w->merit_group = 1;
}

void ensure_iterative_group(CommonWorkspace *w) {
  if (w->iterative_group) return;
  for (DenseVector **v : {&w->WK, &w->VK, &w->XK, &w->RK, &w->PK, &w->ZK, &w->AWK, &w->AVK,
                          &w->AXK, &w->ARK, &w->APK, &w->AZK})
    *v = dv(w);
  w->iterative_group = 1;
}

void ensure_ortho_group(CommonWorkspace *w) {
  if (w->ortho_group) return;
  for (int i = 0; i < kOrMax; ++i) {
    w->OR_PK[i] = dv(w);
    w->OR_APK[i] = dv(w);
  }
  w->OR_IP_APK = DenseVector_Create(kOrMax);
  w->ortho_group = 1;
}

// The basis vectors GMRES_VECT are not part of the group's creation: 200 of
// them at the pool's size are far more than a restart length in use needs
// (1.6 GB at a million rows), so each is made when first asked for.
void ensure_gmres_group(CommonWorkspace *w) {
  if (w->gmres_group) return;
  w->GMRES_V = dv(w);
  w->GMRES_Z = dv(w);
  for (DenseVector **v : {&w->GMRES_G, &w->GMRES_IPW, &w->GMRES_S, &w->GMRES_C})
    *v = DenseVector_Create(kGmresMax);
  w->gmres_group = 1;
}

void ensure_precond_group(CommonWorkspace *w) {
  if (w->precond_group) return;
  for (int i = 0; i < kCholMax; ++i) {
    w->Chol_L[i] = dv(w);
    w->Chol_V[i] = dv(w);
  }
  w->precond_group = 1;
}

void ensure_scale_group(CommonWorkspace *w) {
  if (w->scale_group) return;
  w->RScale = dv(w);
  w->CScale = dv(w);
  w->DPert = dv(w);
  w->RPert = dv(w);
  w->scale_group = 1;
}

void ensure_search_group(CommonWorkspace *w) {
  if (w->search_group) return;
  w->Search_H = dv(w);
  w->Search_Z = dv(w);
  w->search_group = 1;
}

template <class T> T group_member(const char *op, void (*ensure)(CommonWorkspace *),
                                  T CommonWorkspace::*member) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", op});
  ensure(w);
  return w->*member;
}

template <class T, std::size_t N>
T *group_array(const char *op, void (*ensure)(CommonWorkspace *),
               T (CommonWorkspace::*member)[N]) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", op});
  ensure(w);
  return w->*member;
}

}  // namespace

extern "C" {

void CommonWorkspace_Create(int n, int nnz) {
  const zarn::Site site{"CommonWorkspace", "Create"};
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  const int n1 = n > 1 ? n : 1, z1 = nnz > 1 ? nnz : 1;
  if (commonWorkspace != nullptr) {
    CommonWorkspace_Size(n1, z1);
    ++commonWorkspace->ref_count;
    return;
  }
  CommonWorkspace *w = zarn::allocate<CommonWorkspace>(1);
  *w = CommonWorkspace{};
  w->max_size = n1;
  w->max_nnz = z1;
  w->ref_count = 1;
  commonWorkspace = w;
}

void CommonWorkspace_Destroy(void) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", "Destroy"});
  if (--w->ref_count > 0) return;
  each_sized_vector(w, Release{});
  if (w->OR_IP_APK) DenseVector_Destroy(w->OR_IP_APK);
  if (w->evaluation) Evaluation_Destroy(w->evaluation);
  if (w->matrix) SparseMatrix_Destroy(w->matrix);
  if (w->DPhi) SparseMatrix_Destroy(w->DPhi);
  if (w->basis) Basis_Destroy(w->basis);
  Memory_Free(w);
  commonWorkspace = nullptr;
}

void CommonWorkspace_Reference(void) {
  ++pool(zarn::Site{"CommonWorkspace", "Reference"})->ref_count;
}

// Grows every existing member when the dimension or the entry count grows.
// The matrices, the evaluation record and the basis are sized by both, so
// they are grown whenever either one does.
void CommonWorkspace_Size(int n, int nnz) {
  const zarn::Site site{"CommonWorkspace", "Size"};
  CommonWorkspace *w = pool(site);
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  const int n1 = n > 1 ? n : 1, z1 = nnz > 1 ? nnz : 1;
  const bool grow_n = n1 > w->max_size, grow_nnz = z1 > w->max_nnz;
  if (grow_n) {
    each_sized_vector(w, Grow{n1});
    w->max_size = n1;
  }
  if (!grow_n && !grow_nnz) return;
  if (grow_nnz) w->max_nnz = z1;
  if (w->evaluation) Evaluation_Size(w->evaluation, w->max_size, w->max_nnz);
  if (w->matrix) SparseMatrix_Size(w->matrix, w->max_size, w->max_size, w->max_nnz);
  if (w->basis) Basis_Size(w->basis, w->max_size, w->max_size, w->max_nnz);
  if (w->DPhi) SparseMatrix_Size(w->DPhi, w->max_size, w->max_size, w->max_nnz);
}

Evaluation *CommonWorkspace_Evaluation(void) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", "Evaluation"});
  if (!w->evaluation) w->evaluation = Evaluation_Create(w->max_size, w->max_nnz);
  return w->evaluation;
}

SparseMatrix *CommonWorkspace_SparseMatrix(void) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", "SparseMatrix"});
  if (!w->matrix) w->matrix = SparseMatrix_Create(w->max_size, w->max_size, w->max_nnz);
  return w->matrix;
}

Basis *CommonWorkspace_Basis(void) {
  CommonWorkspace *w = pool(zarn::Site{"CommonWorkspace", "Basis"});
  if (!w->basis) w->basis = Basis_Create(w->max_size, w->max_size, w->max_nnz);
  return w->basis;
}

DenseVector *CommonWorkspace_DenseVector(int i) {
  const zarn::Site site{"CommonWorkspace", "DenseVector"};
  CommonWorkspace *w = pool(site);
  ZARN_CHECK(i >= 1 && i <= kNumbered, "invalid argument");
  if (!w->vector[i - 1]) w->vector[i - 1] = dv(w);
  return w->vector[i - 1];
}

IDenseVector *CommonWorkspace_IDenseVector(int i) {
  const zarn::Site site{"CommonWorkspace", "IDenseVector"};
  CommonWorkspace *w = pool(site);
  ZARN_CHECK(i >= 1 && i <= kNumbered, "invalid argument");
  if (!w->ivector[i - 1]) w->ivector[i - 1] = iv(w);
  return w->ivector[i - 1];
}

#define ZARN_GROUP_MEMBER(Type, name, op, ensure) \
  Type CommonWorkspace_##name(void) { return group_member(op, ensure, &CommonWorkspace::name); }
#define ZARN_GROUP_ARRAY(name, op, ensure) \
  DenseVector **CommonWorkspace_##name(void) { return group_array(op, ensure, &CommonWorkspace::name); }

ZARN_GROUP_MEMBER(DenseVector *, RHS, "BasisAllocate", ensure_basis_group)
ZARN_GROUP_MEMBER(DenseVector *, SOLN, "BasisAllocate", ensure_basis_group)
ZARN_GROUP_MEMBER(IDenseVector *, COLS, "BasisAllocate", ensure_basis_group)

ZARN_GROUP_MEMBER(SparseMatrix *, DPhi, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(DenseVector *, Phi, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(DenseVector *, DA, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(DenseVector *, DB, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(DenseVector *, H, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(IDenseVector *, BL, "MeritAllocate", ensure_merit_group)
ZARN_GROUP_MEMBER(IDenseVector *, BU, "MeritAllocate", ensure_merit_group)

ZARN_GROUP_MEMBER(DenseVector *, WK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, VK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, XK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, RK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, PK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, ZK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, AWK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, AVK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, AXK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, ARK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, APK, "IterativeAllocate", ensure_iterative_group)
ZARN_GROUP_MEMBER(DenseVector *, AZK, "IterativeAllocate", ensure_iterative_group)

ZARN_GROUP_ARRAY(OR_PK, "OrthoAllocate", ensure_ortho_group)
ZARN_GROUP_ARRAY(OR_APK, "OrthoAllocate", ensure_ortho_group)
ZARN_GROUP_MEMBER(DenseVector *, OR_IP_APK, "OrthoAllocate", ensure_ortho_group)

// A host may read any of the 200 slots, so all of them are made here.
DenseVector **CommonWorkspace_GMRES_VECT(void) { return zarn::gmres_vectors(kGmresMax); }
ZARN_GROUP_MEMBER(DenseVector *, GMRES_V, "GMRESAllocate", ensure_gmres_group)
ZARN_GROUP_MEMBER(DenseVector *, GMRES_Z, "GMRESAllocate", ensure_gmres_group)
ZARN_GROUP_MEMBER(DenseVector *, GMRES_G, "GMRESAllocate", ensure_gmres_group)
ZARN_GROUP_MEMBER(DenseVector *, GMRES_IPW, "GMRESAllocate", ensure_gmres_group)
ZARN_GROUP_MEMBER(DenseVector *, GMRES_S, "GMRESAllocate", ensure_gmres_group)
ZARN_GROUP_MEMBER(DenseVector *, GMRES_C, "GMRESAllocate", ensure_gmres_group)

ZARN_GROUP_ARRAY(Chol_L, "PrecondAllocate", ensure_precond_group)
ZARN_GROUP_ARRAY(Chol_V, "PrecondAllocate", ensure_precond_group)

ZARN_GROUP_MEMBER(DenseVector *, RScale, "ScaleAllocate", ensure_scale_group)
ZARN_GROUP_MEMBER(DenseVector *, CScale, "ScaleAllocate", ensure_scale_group)
ZARN_GROUP_MEMBER(DenseVector *, DPert, "ScaleAllocate", ensure_scale_group)
ZARN_GROUP_MEMBER(DenseVector *, RPert, "ScaleAllocate", ensure_scale_group)

ZARN_GROUP_MEMBER(DenseVector *, Search_H, "SearchAllocate", ensure_search_group)
ZARN_GROUP_MEMBER(DenseVector *, Search_Z, "SearchAllocate", ensure_search_group)

#undef ZARN_GROUP_MEMBER
#undef ZARN_GROUP_ARRAY

int CommonWorkspace_OR_MAX(void) { return kOrMax; }
int CommonWorkspace_Chol_MAX(void) { return kCholMax; }
int CommonWorkspace_GMRES_MAX(void) { return kGmresMax; }

}  // extern "C"

DenseVector **zarn::gmres_vectors(int m) {
  const zarn::Site site{"CommonWorkspace", "GMRESAllocate"};
  CommonWorkspace *w = pool(site);
  ZARN_CHECK(m >= 0 && m <= kGmresMax, "invalid argument");
  ensure_gmres_group(w);
  for (int i = 0; i < m; ++i)
    if (!w->GMRES_VECT[i]) w->GMRES_VECT[i] = dv(w);
  return w->GMRES_VECT;
}
