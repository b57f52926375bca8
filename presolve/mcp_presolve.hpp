// The presolve stage of an MCP's start and finish: the calls the start and
// the finish make into the presolve. The start calls mcp_presolve_forget at
// its top, so undo records of an earlier start never reach a later finish,
// and mcp_presolve_start after the host's start_presolve, going on only
// when it returns 12 (else 8 or 9, the code of a failed presolve); the
// finish calls mcp_presolve_finish between the host's start_postsolve and
// finish_postsolve.
#pragma once

#include "zarn/MCP.h"

namespace zarn {

void mcp_presolve_forget(MCP *mcp);
int mcp_presolve_start(MCP *mcp);
void mcp_presolve_finish(MCP *mcp);

}  // namespace zarn
