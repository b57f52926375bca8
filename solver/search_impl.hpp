// Search: the step rules the drivers choose from, and the translation of
// the callers' option quadruples and search-type words into parameters and
// step types.
//
// P is the projection onto the algorithm-view bounds of the MCP; x the
// start, d a direction, p a target point, t the step:
//   Feasible_Direction_Step_0  (1 - t) P(x) + t P(x - d)
//   Feasible_Direction_Step_1  P((1 - t) P(x) + t (x - d))
//   Feasible_Direction_Step_2  P((1 - t) x + t P(x - d))
//   Feasible_Direction_Step_3  P(x - t d)
//   Feasible_Point_Step_0      (1 - t) P(x) + t P(p)
//   Feasible_Point_Step_1      P((1 - t) P(x) + t p)
//   Feasible_Point_Step_2      P((1 - t) x + t P(p))
//   Feasible_Point_Step_3      P((1 - t) x + t p)
//   Direction_Step             x - t d
//   Point_Step                 (1 - t) x + t p
// Each writes the algorithm size n of the MCP components of trial, which
// must not be x or d_or_p; x and d_or_p hold n elements. O(n) each.
#pragma once

#include "solver/options.hpp"
#include "zarn/Search.h"

namespace zarn {

void Feasible_Direction_Step_0(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t);
void Feasible_Direction_Step_1(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t);
void Feasible_Direction_Step_2(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t);
void Feasible_Direction_Step_3(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial,
                               double *t);
void Feasible_Point_Step_0(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t);
void Feasible_Point_Step_1(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t);
void Feasible_Point_Step_2(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t);
void Feasible_Point_Step_3(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial,
                           double *t);
void Direction_Step(MCP *mcp, DenseVector *x, DenseVector *d, DenseVector *trial, double *t);
void Point_Step(MCP *mcp, DenseVector *x, DenseVector *p, DenseVector *trial, double *t);

// Whose options fill a parameter record: sigma, stepsize_minimum,
// shrink_factor and refine_frequency of the stabilisation (nms_*), the
// gradient step (gradient_*) or the crash phase (crash_*).
enum class SearchOwner { kStabilisation, kGradient, kCrash };
Search_Parameters search_parameters(SearchOwner owner);

// Step types of a search-type word (arc, line, parc, pline): for the point
// rules 3, 0, 2, 1; for the direction rules 3, 0, 3, 0. Any other word ends
// the process with "Invalid search type.\n".
int point_step_type(int word);
int direction_step_type(int word);

// The residual kind of a merit-function word: automatic 1
// (Fischer-Burmeister), normal 0 (normal map), fischer 1. Any other word
// ends the process with "Invalid merit function.\n".
int merit_kind(int word);

}  // namespace zarn
