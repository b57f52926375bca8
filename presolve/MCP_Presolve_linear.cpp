// MCP_Presolve linear rows and columns: reductions of the rows and columns
// the host declares linear through jacobian_types.
//
// Not built yet: the step reduces nothing and reports no change, so the
// start stage runs the pass driver once.
#include "presolve/presolve_impl.hpp"

namespace zarn {

int MCP_Presolve_Linear(MCP *, int *changed) {
  *changed = 0;
  return kPresolveProceed;
}

}  // namespace zarn
