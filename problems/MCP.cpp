// MCP: the problem record, its capacities and optional groups, the copies
// of the host's callback records, the settings and the accessors.
//
// Capacities only grow. Products and sums behind them are formed in double
// precision and refused above the int range ("problem size too large"), so
// no capacity wraps. Every capacity is computed before anything is resized.
#include <algorithm>
#include <cstring>

#include "problems/mcp_impl.hpp"
#include "problems/view_impl.hpp"
#include "zarn/CommonWorkspace.h"

using zarn::Site;
using zarn::mcp_site;

namespace {

// MCP_Create(0, 0) therefore still gets capacities of 1 and 1, and an empty problem takes the same
// path as any other.
int at_least_one(int n) { return n > 1 ? n : 1; }

// Zeroing turns the callback pointers null, which is what the evaluation code tests before it
// calls the objective.
void clear(MCP_NLPInterface &r) { std::memset(&r, 0, sizeof r); }

// Takes the member by reference so that it is null afterwards. A null member is accepted, which
// lets MCP_Destroy pass vectors of groups that were never created.
void destroy(DenseVector *&v) {
  if (v) DenseVector_Destroy(v);
  v = nullptr;
}
void destroy(IDenseVector *&v) {
  if (v) IDenseVector_Destroy(v);
  v = nullptr;
}

// Runs once per record. The vectors take the model capacity of the moment, and MCP_Size grows them
// from then on because reform_allocated is set. They are indexed by algorithm position without
// eta, so the model capacity is enough.
void reform_alloc(MCP *mcp) {
  const Site site = mcp_site("Reform_Alloc");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (mcp->reform_allocated) return;
  mcp->is_free = IDenseVector_Create(mcp->max_mod_size);
  mcp->free_list = IDenseVector_Create(mcp->max_mod_size);
  mcp->reform_work = DenseVector_Create(mcp->max_mod_size);
  mcp->reform_allocated = 1;
}

// The algorithm gradient carries eta, so it is sized to the algorithm view.
void nlp_alloc(MCP *mcp) {
  const Site site = mcp_site("NLP_Alloc");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (mcp->nlp_allocated) return;
  mcp->nlp_alg_g = DenseVector_Create(mcp->max_alg_size);
  mcp->nlp_mod_g = DenseVector_Create(mcp->max_mod_size);
  mcp->nlp_allocated = 1;
}

}  // namespace

namespace zarn {

// Row and column data get the model size, data per Jacobian entry gets the nonzero capacity;
// MCP_Size has to keep the same split when it grows them. A repeated call returns early and keeps
// the existing vectors and stack.
void mcp_presolve_alloc(MCP *mcp) {
  const Site site = mcp_site("Presolve_Alloc");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (mcp->presolve_allocated) return;
  const int n = mcp->max_mod_size, nnz = mcp->max_mod_nnz;
  mcp->row_count = IDenseVector_Create(n);
  mcp->col_count = IDenseVector_Create(n);
  mcp->row_start = IDenseVector_Create(n);
  mcp->row_len = IDenseVector_Create(n);
  mcp->row_to_colpos = IDenseVector_Create(nnz);
  mcp->elem_col = IDenseVector_Create(nnz);
  mcp->elem_type = IDenseVector_Create(nnz);
  mcp->row_type = IDenseVector_Create(n);
  mcp->stack = Presolve_Stack_Create();
  mcp->presolve_allocated = 1;
}

}  // namespace zarn

extern "C" {

MCP *MCP_Create(int n, int nnz) {
  const Site site = mcp_site("Create");
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  n = at_least_one(n);
  nnz = at_least_one(nnz);
  // Computed before the record is allocated, so a size that is refused leaves nothing behind to
  // free.
  const int alg_nnz = zarn::view_alg_capacity(site, n, n, nnz);

  MCP *mcp = zarn::allocate<MCP>(1);
  // no callbacks, flags, sizes, groups or pointers of the optional groups
  std::memset(mcp, 0, sizeof *mcp);
  // The four capacities are stored before view_create, which is handed nothing but the record.
  mcp->max_alg_size = n;
  mcp->max_alg_nnz = alg_nnz;
  mcp->max_mod_size = n;
  mcp->max_mod_nnz = nnz;
  zarn::view_create(mcp);
  mcp->mod_to_alg = IDenseVector_Create(n);
  mcp->alg_to_mod = IDenseVector_Create(n);
  mcp->nlp_objective = 0.0;
  mcp->nlp_lambda = 0.7;
  mcp->reformulate = 0;
  mcp->scale = 1;
  // The creator holds the first reference, to be given back through MCP_Destroy.
  mcp->ref_count = 1;
  CommonWorkspace_Create(n, nnz);
  return mcp;
}

// Gives back one reference and frees the record with the last one: after one MCP_Reference the
// count is 2, the first call lowers it to 1 and returns, the second frees.
void MCP_Destroy(MCP *mcp) {
  const Site site = mcp_site("Destroy");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (--mcp->ref_count > 0) return;
  zarn::view_destroy(mcp);
  for (DenseVector **v : {&mcp->reform_work, &mcp->nlp_alg_g, &mcp->nlp_mod_g}) destroy(*v);
  for (IDenseVector **v :
       {&mcp->mod_to_alg, &mcp->alg_to_mod, &mcp->is_free, &mcp->free_list, &mcp->row_count,
        &mcp->col_count, &mcp->row_start, &mcp->row_len, &mcp->row_to_colpos, &mcp->elem_col,
        &mcp->elem_type, &mcp->row_type})
    destroy(*v);
  // The stack stays null from the memset in MCP_Create unless mcp_presolve_alloc ran, hence the
  // test.
  if (mcp->stack) Presolve_Stack_Destroy(mcp->stack);
  // The record goes after its members, since their pointers are read from it.
  Memory_Free(mcp);
  CommonWorkspace_Destroy();
}

// Returns the same record, not a copy, so a change made through one holder is seen by the others.
// Each call needs its own MCP_Destroy.
MCP *MCP_Reference(MCP *mcp) {
  const Site site = mcp_site("Reference");
  ZARN_CHECK(mcp != nullptr, "null argument");
  ++mcp->ref_count;
  return mcp;
}

// With reformulation the algorithm view has one more variable and room for
// a diagonal, an eta row and an eta column entry per column plus the eta
// diagonal; without it, room for one added diagonal entry per column.
void MCP_Size(MCP *mcp, int n, int nnz) {
  const Site site = mcp_site("Size");
  ZARN_CHECK(mcp != nullptr, "null argument");
  ZARN_CHECK(n >= 0 && nnz >= 0, "invalid argument");
  // A request below the present capacity keeps the present one, so callers may pass the size they
  // need without looking first.
  const int mod_size = std::max(mcp->max_mod_size, at_least_one(n));
  const int mod_nnz = std::max(mcp->max_mod_nnz, at_least_one(nnz));
  const double dn = mod_size, dnnz = mod_nnz;
  double a, candidate;
  if (mcp->reformulate) {
    a = std::max<double>(mcp->max_alg_size, dn + 1.0);
    // A dense matrix bounds the count. With n = 2 and nnz = 4, a is 3 and the sum is 4 + 6 + 1 =
    // 11, so 9 is taken; with n = 10 and nnz = 30, a is 11 and the sum 61 wins over 121.
    candidate = std::min(a * a, dnnz + 3.0 * dn + 1.0);
  } else {
    a = std::max<double>(mcp->max_alg_size, dn);
    candidate = std::min(a * a, dnnz + dn);
  }
  // Both conversions to int come before the first store below, so a refused size leaves the
  // record's capacities and vectors unchanged.
  const int alg_size = zarn::view_capacity(site, a);
  const int alg_nnz = std::max(mcp->max_alg_nnz, zarn::view_capacity(site, candidate));

  mcp->max_mod_size = mod_size;
  mcp->max_mod_nnz = mod_nnz;
  mcp->max_alg_size = alg_size;
  mcp->max_alg_nnz = alg_nnz;
  zarn::view_size(mcp);
  for (IDenseVector *v : {mcp->mod_to_alg, mcp->alg_to_mod}) IDenseVector_Size(v, mod_size);
  // Optional groups are resized if they exist. One created later reads the capacities stored above
  // and needs no catching up.
  if (mcp->reform_allocated) {
    IDenseVector_Size(mcp->is_free, mod_size);
    IDenseVector_Size(mcp->free_list, mod_size);
    DenseVector_Size(mcp->reform_work, mod_size);
  }
  if (mcp->nlp_allocated) {
    // This vector follows the algorithm capacity because it has an entry for eta; its model
    // counterpart does not.
    DenseVector_Size(mcp->nlp_alg_g, alg_size);
    DenseVector_Size(mcp->nlp_mod_g, mod_size);
  }
  if (mcp->presolve_allocated) {
    for (IDenseVector *v :
         {mcp->row_count, mcp->col_count, mcp->row_start, mcp->row_len, mcp->row_type})
      IDenseVector_Size(v, mod_size);
    for (IDenseVector *v : {mcp->row_to_colpos, mcp->elem_col, mcp->elem_type})
      IDenseVector_Size(v, mod_nnz);
  }
  CommonWorkspace_Size(mod_size, mod_nnz);
}

// Every check comes before the first copy, the reformulation vectors'
// presence included, so a refused clone leaves dest as it was.
void MCP_Clone(MCP *dest, MCP *src) {
  const Site site = mcp_site("Clone");
  ZARN_CHECK(dest != nullptr && src != nullptr, "null argument");
  ZARN_CHECK(zarn::view_fits(dest, src), "dest too small");
  // Without this test the clones below would write into vectors that dest never created.
  ZARN_CHECK(!src->reform_allocated || dest->reform_allocated, "dest too small");
  if (dest == src) return;
  // the model evaluation exactly: its Jacobian keeps the host's pattern
  zarn::view_copy(dest, src);
  // The counts travel with the index maps: evaluation picks its scatter and gather branch from
  // n_fixed and n_free_shifted and then reads the maps accordingly.
  dest->n_fixed = src->n_fixed;
  IDenseVector_Clone(dest->mod_to_alg, src->mod_to_alg, nullptr);
  IDenseVector_Clone(dest->alg_to_mod, src->alg_to_mod, nullptr);
  dest->n_free_shifted = src->n_free_shifted;
  // If src never created these vectors, dest keeps its own vectors and its own reformulate
  // setting.
  if (src->reform_allocated) {
    IDenseVector_Clone(dest->is_free, src->is_free, nullptr);
    IDenseVector_Clone(dest->free_list, src->free_list, nullptr);
    DenseVector_Clone(dest->reform_work, src->reform_work, nullptr);
    dest->reformulate = src->reformulate;
    dest->reform_allocated = src->reform_allocated;
  }
}

// Switching on creates the reformulation vectors once; either way the
// capacities are recomputed, so switching off keeps the raised ones.
MCP *MCP_Reformulate(MCP *mcp, int flag) {
  const Site site = mcp_site("Reformulate");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (flag == mcp->reformulate) return mcp;
  // Stored before MCP_Size runs, because that function picks its capacity formula by this field.
  mcp->reformulate = flag;
  if (flag && !mcp->reform_allocated) reform_alloc(mcp);
  // Passing the current maxima leaves the model capacities alone and recomputes the algorithm
  // ones. Switching on with both sizes at 10 raises max_alg_size to 11, and nlp_alg_g grows with
  // it if it exists.
  MCP_Size(mcp, mcp->max_mod_size, mcp->max_mod_nnz);
  return mcp;
}

// These setters store the flag as given and return the record, so calls can be chained.
// MCP_Reformulate is written out by hand because its flag also affects allocation and capacities.
#define ZARN_MCP_SETTING(name, field)          \
  MCP *MCP_##name(MCP *mcp, int flag) {        \
    const Site site = mcp_site(#name);         \
    ZARN_CHECK(mcp != nullptr, "null argument"); \
    mcp->field = flag;                         \
    return mcp;                                \
  }
ZARN_MCP_SETTING(Scale, scale)
ZARN_MCP_SETTING(Jacobian_Structure_Constant, jacobian_structure_constant)
ZARN_MCP_SETTING(Jacobian_Data_Contiguous, jacobian_data_contiguous)
ZARN_MCP_SETTING(Jacobian_Diagonal, jacobian_diagonal)
ZARN_MCP_SETTING(Jacobian_Diagonal_First, jacobian_diagonal_first)
#undef ZARN_MCP_SETTING

void MCP_SetProblemClass(MCP *mcp, int problem_class) {
  const Site site = mcp_site("SetProblemClass");
  ZARN_CHECK(mcp != nullptr, "null argument");
  mcp->problem_class = problem_class;
}

int MCP_GetProblemClass(MCP *mcp) {
  const Site site = mcp_site("GetProblemClass");
  ZARN_CHECK(mcp != nullptr, "null argument");
  return mcp->problem_class;
}

void MCP_SetNLP_Lambda(MCP *mcp, double lambda) {
  const Site site = mcp_site("SetNLP_Lambda");
  ZARN_CHECK(mcp != nullptr, "null argument");
  mcp->nlp_lambda = lambda;
}

double MCP_GetNLP_Lambda(MCP *mcp) {
  const Site site = mcp_site("GetNLP_Lambda");
  ZARN_CHECK(mcp != nullptr, "null argument");
  return mcp->nlp_lambda;
}

void MCP_SetInterface(MCP *mcp, MCP_Interface *record) {
  // The null test on mcp is left to view_set_interface, which gets the site so that a failure is
  // reported under this entry point.
  zarn::view_set_interface(mcp_site("SetInterface"), mcp, record);
}

void MCP_GetInterface(MCP *mcp, MCP_Interface *record) {
  const Site site = mcp_site("GetInterface");
  ZARN_CHECK(mcp != nullptr && record != nullptr, "null argument");
  *record = mcp->interface;
}

// A null record withdraws the objective. The gradient vectors stay allocated, and a later record
// finds them ready.
void MCP_SetNLPInterface(MCP *mcp, MCP_NLPInterface *record) {
  const Site site = mcp_site("SetNLPInterface");
  ZARN_CHECK(mcp != nullptr, "null argument");
  if (record == nullptr) {
    clear(mcp->nlp_interface);
    mcp->nlp_set = 0;
    return;
  }
  // Tested before anything changes, so a refused record leaves the previous one in force.
  ZARN_CHECK(record->objective_gradient != nullptr, "null element");
  // The vectors must exist before the record is stored: once objective_gradient is set,
  // MCP_Function, MCP_Jacobian and MCP_Finish write the gradient into them.
  nlp_alloc(mcp);
  mcp->nlp_interface = *record;
  mcp->nlp_set = 1;
}

void MCP_GetNLPInterface(MCP *mcp, MCP_NLPInterface *record) {
  const Site site = mcp_site("GetNLPInterface");
  ZARN_CHECK(mcp != nullptr && record != nullptr, "null argument");
  *record = mcp->nlp_interface;
}

// No callback is required here, unlike the NLP record; MCP_Finish tests the postsolve callbacks
// one by one before calling them.
void MCP_SetPresolveInterface(MCP *mcp, MCP_PresolveInterface *record) {
  const Site site = mcp_site("SetPresolveInterface");
  ZARN_CHECK(mcp != nullptr, "null argument");
  zarn::copy_or_clear(mcp->presolve_interface, mcp->presolve_set, record);
}

void MCP_GetPresolveInterface(MCP *mcp, MCP_PresolveInterface *record) {
  const Site site = mcp_site("GetPresolveInterface");
  ZARN_CHECK(mcp != nullptr && record != nullptr, "null argument");
  *record = mcp->presolve_interface;
}

// The parameter is called r because the expressions passed in are written in terms of r. Pointer
// results are the record's own objects, not copies, and must not be used after the last
// MCP_Destroy.
#define ZARN_MCP_GETTER(type, name, expr)    \
  type MCP_##name(MCP *r) {                  \
    const Site site = mcp_site(#name);       \
    ZARN_CHECK(r != nullptr, "null argument"); \
    return expr;                             \
  }
// The two objective getters return one value, since shifting by eta changes the variables and not
// the objective. The gradient getters return null until an NLP record has been set.
ZARN_VIEW_GETTERS(ZARN_MCP_GETTER)
ZARN_MCP_GETTER(int, Has_NLP, r->nlp_set)
ZARN_MCP_GETTER(double, GetNLP_AlgF, r->nlp_objective)
ZARN_MCP_GETTER(double, GetNLP_ModF, r->nlp_objective)
ZARN_MCP_GETTER(DenseVector *, GetNLP_AlgG, r->nlp_alg_g)
ZARN_MCP_GETTER(DenseVector *, GetNLP_ModG, r->nlp_mod_g)
#undef ZARN_MCP_GETTER

void MCP_GetJ(MCP *mcp, int *nnz, int **col_start, int **col_len, int **row, double **value) {
  // The output pointers are passed on untested; view_get_j receives them together with the site
  // for its reports.
  zarn::view_get_j(mcp_site("GetJ"), mcp, nnz, col_start, col_len, row, value);
}

}  // extern "C"
