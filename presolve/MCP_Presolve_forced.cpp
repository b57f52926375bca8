// MCP_Presolve forced and redundant rows: rows decided by the range of
// their activity over the variables' bounds.
//
// Not built yet: the step reduces nothing, so the pass driver prints no
// "Forced" line.
#include "presolve/presolve_impl.hpp"

namespace zarn {

int MCP_Forced_Redundant(MCP *, int, int *forced, int *redundant) {
  *forced = 0;
  *redundant = 0;
  return kPresolveProceed;
}

}  // namespace zarn
