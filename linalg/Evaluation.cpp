// Evaluation: F and its square Jacobian J at one point, with capacities,
// current sizes, a copy that checks capacities, and reference counting
// around the two owned members.
#include <algorithm>

#include "linalg/evaluation_impl.hpp"

using zarn::Site;

namespace {

Site evaluation_site(const char *op) { return Site{"Evaluation", op}; }

}  // namespace

extern "C" {

Evaluation *Evaluation_Create(int max_size, int max_nnz) {
  const Site site = evaluation_site("Create");
  ZARN_CHECK(max_size >= 1 && max_nnz >= 1, "invalid argument");
  Evaluation *e = zarn::allocate<Evaluation>(1);
  e->max_size = max_size;
  e->max_nnz = max_nnz;
  e->size = 0;
  e->nnz = 0;
  e->f = DenseVector_Create(max_size);
  e->j = SparseMatrix_Create(max_size, max_size, max_nnz);
  e->ref_count = 1;
  return e;
}

void Evaluation_Destroy(Evaluation *e) {
  const Site site = evaluation_site("Destroy");
  ZARN_CHECK(e != nullptr, "null argument");
  if (--e->ref_count > 0) return;
  DenseVector_Destroy(e->f);
  SparseMatrix_Destroy(e->j);
  Memory_Free(e);
}

Evaluation *Evaluation_Reference(Evaluation *e) {
  const Site site = evaluation_site("Reference");
  ZARN_CHECK(e != nullptr, "null argument");
  ++e->ref_count;
  return e;
}

// Grown members lose their contents, as their own Size operations say.
Evaluation *Evaluation_Size(Evaluation *e, int n, int nnz) {
  const Site site = evaluation_site("Size");
  ZARN_CHECK(e != nullptr, "null argument");
  ZARN_CHECK(n >= 1 && nnz >= 1, "invalid argument");
  e->max_size = std::max(e->max_size, n);
  e->max_nnz = std::max(e->max_nnz, nnz);
  DenseVector_Size(e->f, e->max_size);
  SparseMatrix_Size(e->j, e->max_size, e->max_size, e->max_nnz);
  return e;
}

// The copy of J carries every missing diagonal entry as 0.0, so dest's
// entry count may exceed src's.
void Evaluation_Clone(Evaluation *dest, Evaluation *src) {
  const Site site = evaluation_site("Clone");
  ZARN_CHECK(dest != nullptr && src != nullptr, "null argument");
  ZARN_CHECK(dest->max_size >= src->size && dest->max_nnz >= src->nnz, "dest too small");
  if (dest == src) return;
  dest->size = src->size;
  DenseVector_Clone(dest->f, src->f, nullptr);
  SparseMatrix_Clone(dest->j, src->j, nullptr, nullptr, 1);
  dest->nnz = dest->j->nnz;
}

int Evaluation_GetMaxSize(Evaluation *e) {
  const Site site = evaluation_site("GetMaxSize");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->max_size;
}

int Evaluation_GetMaxNNZ(Evaluation *e) {
  const Site site = evaluation_site("GetMaxNNZ");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->max_nnz;
}

int Evaluation_GetSize(Evaluation *e) {
  const Site site = evaluation_site("GetSize");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->size;
}

int Evaluation_GetNNZ(Evaluation *e) {
  const Site site = evaluation_site("GetNNZ");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->nnz;
}

// n values of F and an n by n J; the matrix setters refuse n = 0 themselves.
Evaluation *Evaluation_SetSize(Evaluation *e, int n) {
  const Site site = evaluation_site("SetSize");
  ZARN_CHECK(e != nullptr, "null argument");
  ZARN_CHECK(n >= 0, "invalid argument");
  ZARN_CHECK(n <= e->max_size, "dest too small");
  DenseVector_SetElements_(e->f, n);
  SparseMatrix_SetRows(e->j, n);
  SparseMatrix_SetCols(e->j, n);
  e->size = n;
  return e;
}

Evaluation *Evaluation_SetNNZ(Evaluation *e, int nnz) {
  const Site site = evaluation_site("SetNNZ");
  ZARN_CHECK(e != nullptr, "null argument");
  ZARN_CHECK(nnz >= 0, "invalid argument");
  ZARN_CHECK(nnz <= e->max_nnz, "dest too small");
  SparseMatrix_SetNNZ(e->j, nnz);
  e->nnz = nnz;
  return e;
}

DenseVector *Evaluation_F(Evaluation *e) {
  const Site site = evaluation_site("F");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->f;
}

SparseMatrix *Evaluation_J(Evaluation *e) {
  const Site site = evaluation_site("J");
  ZARN_CHECK(e != nullptr, "null argument");
  return e->j;
}

}  // extern "C"
