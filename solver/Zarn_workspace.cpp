// Zarn: the solver workspace's lifecycle and the problem-class setter. A
// workspace holds one reference each to the scratch pool and the pivotal
// method's workspace, all at its capacities; it grows and never shrinks.
#include <initializer_list>

#include "solver/nms_impl.hpp"
#include "solver/options.hpp"
#include "solver/zarn_impl.hpp"
#include "zarn/CommonWorkspace.h"
#include "zarn/Lemke.h"
#include "zarn/MCP.h"
#include "zarn/NMS.h"

namespace {

// Applies f to each of the ten point vectors (DenseVector or IDenseVector).
template <class F> void each_point_vector(Zarn_Workspace *w, F f) {
  f(w->x0), f(w->xnm0), f(w->basis0), f(w->x), f(w->xnm), f(w->basis), f(w->x_best),
      f(w->xnm_best), f(w->basis_best), f(w->x_previous);
}

// Two overloads let one pass of each_point_vector handle both vector types.
struct Grow {
  int n;
  void operator()(DenseVector *v) const { DenseVector_Size(v, n); }
  void operator()(IDenseVector *v) const { IDenseVector_Size(v, n); }
};

struct Release {
  void operator()(DenseVector *v) const { DenseVector_Destroy(v); }
  void operator()(IDenseVector *v) const { IDenseVector_Destroy(v); }
};

}  // namespace

namespace zarn {

// The progress test reads the entry of the iteration number, which never
// exceeds the major iterations taken.
int residual_history_length() { return iteration_storage_length(zarn_int(kZarn_residual_size)); }

}  // namespace zarn

extern "C" {

void Zarn_Create(int n, int nnz) {
  using namespace zarn;
  if (n < 1 || nnz < 1) Error("Zarn: Create: invalid argument.\n");
  if (zarn_workspace != nullptr) {
    CommonWorkspace_Size(n, nnz);
    Zarn_Size(n, nnz);
    ++zarn_workspace->ref_count;
    return;
  }
  Zarn_Workspace *w = allocate<Zarn_Workspace>(1);
  *w = Zarn_Workspace{};
  w->max_n = n;
  w->max_nnz = nnz;
  w->ref_count = 1;
  for (DenseVector **v : {&w->x0, &w->xnm0, &w->x, &w->xnm, &w->x_best, &w->xnm_best,
                          &w->x_previous})
    *v = DenseVector_Create(n);
  for (IDenseVector **v : {&w->basis0, &w->basis, &w->basis_best}) *v = IDenseVector_Create(n);
  w->residual_history = DenseVector_Create(residual_history_length());
  w->lcp = LCP_Create(n, nnz);
  zarn_workspace = w;
  lcp_context_create(n);
  CommonWorkspace_Create(n, nnz);
  Lemke_Create(n, nnz);
  NMS_Create(n, nms_memory_length());  // a size below 1 is its to reject
}

void Zarn_Size(int n, int nnz) {
  using namespace zarn;
  Zarn_Workspace *w = zarn_workspace;
  if (w == nullptr) Error("Zarn: WSize: null workspace.\n");
  if (n < 1 || nnz < 1) Error("Zarn: Size: invalid argument.\n");
  if (n > w->max_n) w->max_n = n;
  if (nnz > w->max_nnz) w->max_nnz = nnz;
  each_point_vector(w, Grow{w->max_n});
  lcp_context_size(w->max_n);
  DenseVector_Size(w->residual_history, residual_history_length());
  CommonWorkspace_Size(w->max_n, w->max_nnz);
  Lemke_Size(w->max_n, w->max_nnz);
  NMS_Size(w->max_n, nms_memory_length());
}

// Adds a holder without resizing; it needs a matching Zarn_Destroy just as Zarn_Create does.
void Zarn_Reference(void) {
  if (zarn::zarn_workspace == nullptr) Error("Zarn: Reference: null workspace.\n");
  ++zarn::zarn_workspace->ref_count;
}

void Zarn_Destroy(void) {
  using namespace zarn;
  Zarn_Workspace *w = zarn_workspace;
  if (w == nullptr) Error("Zarn: Destroy: null workspace.\n");
  // Only the last holder gets past this line. After two Zarn_Create calls, the first Zarn_Destroy
  // just lowers the count to 1.
  if (--w->ref_count > 0) return;
  each_point_vector(w, Release{});
  DenseVector_Destroy(w->residual_history);
  LCP_Destroy(w->lcp);
  lcp_context_destroy();
  Memory_Free(w);
  // Nulling the pointer makes the next Zarn_Create build a new workspace instead of resizing a
  // freed one.
  zarn_workspace = nullptr;
  // Gives back what the first Zarn_Create took. Repeated creates only resize these three, so one
  // release each is enough.
  Lemke_Destroy();
  NMS_Destroy();
  CommonWorkspace_Destroy();
}

void Zarn_SetProblemClass(MCP *mcp, int problem_class) {
  using namespace zarn;
  if (mcp == nullptr) Error("Zarn: SetProblemClass: null argument.\n");
  MCP_SetProblemClass(mcp, problem_class);
  if (problem_class < 0 || problem_class > 6) Error("Zarn: SetProblemClass: Invalid problem class.\n");
  // Class 6 replaces the crash method with the perturbation, so Zarn_Crash calls Perturb. The
  // change is made in the global options, and choosing another class does not undo it.
  if (problem_class == 6) {
    zarn_options[kZarn_crash_method].ivalue = kCrashMethod_none;
    zarn_options[kZarn_crash_perturb].bvalue = 1;
  }
}

}  // extern "C"
