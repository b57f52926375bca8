// MCP_Presolve: the presolve stage of the MCP start and the postsolve stage
// of its finish.
//
// The reductions, the skew-symmetry diagnostic and the postsolve are not
// part of the library yet: both stages leave the problem as it is, whatever
// the options preprocess and check_skew_symmetry say, and print nothing, so
// the start and the finish behave as with both options off.
#include "presolve/mcp_presolve.hpp"

namespace zarn {

int mcp_presolve_start(MCP *) { return 12; }

void mcp_presolve_finish(MCP *) {}

}  // namespace zarn
