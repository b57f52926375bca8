// MCP_Presolve duplicate rows: constraint rows proportional to another.
//
// Not built yet: the step reduces nothing, so the pass driver prints no
// "Duplicated" line.
#include "presolve/presolve_impl.hpp"

namespace zarn {

int MCP_Duplicate(MCP *, int, int *duplicated) {
  *duplicated = 0;
  return kPresolveProceed;
}

}  // namespace zarn
