// MCP_Presolve implied bounds: the classification of the constraint rows
// as primal or dual and the bounds their rows imply (with the option
// preprocess_implied; recursively with preprocess_recursive).
//
// Not built yet: the classification types no row, so the pass driver
// never reaches the implied bounds.
#include "presolve/presolve_impl.hpp"

namespace zarn {

void MCP_Presolve_Classify(MCP *, int *primal, int *primal_wrong, int *dual, int *dual_wrong,
                           int *untyped) {
  *primal = *primal_wrong = *dual = *dual_wrong = *untyped = 0;
}

void MCP_Presolve_ClassifyUnknown(MCP *, int *, int *, int *) {}

int MCP_Implied(MCP *, int, int *fixed, int *forced, int *redundant, int *freed) {
  *fixed = *forced = *redundant = *freed = 0;
  return kPresolveProceed;
}

}  // namespace zarn
