// MCP: the record layout, for the modules that work on a problem in place
// (the solver, the statistics reports, the presolve and postsolve).
//
// Two views of one problem:
// - Model view (mod_*): the host's variables 1..mod_size in its numbering,
//   with its bounds (clipped to +-infinity), point, statuses, and F and J in
//   mod_eval. The host's callbacks and the presolve work here.
// - Algorithm view (alg_*): what every solver module sees. Algorithm
//   variables 1..mod_size - n_fixed are the model variables whose bounds
//   differ, in model order; when n_free_shifted > 0 one more variable, eta,
//   sits at index alg_size = mod_size - n_fixed + 1, and each free variable
//   x (bounds exactly -infinity and +infinity) is replaced by y - eta with
//   y, eta in [0, infinity].
//
// Maps (1-based, rebuilt by every start, also when nothing is fixed):
//   mod_to_alg[i] = k > 0 the algorithm index of model variable i, 0 for a
//                   fixed one (a mask: DenseVector_Clone(alg, mod, mod_to_alg)
//                   gathers, SparseMatrix_Clone with it as both masks gives
//                   the algorithm Jacobian without eta);
//   alg_to_mod[k] = the model index of algorithm variable k, for
//                   k = 1..mod_size - n_fixed (never eta).
//   is_free[k]    = 1 for a shifted free variable (k < alg_size when eta
//                   exists), free_list[1..n_free_shifted] their indices in
//                   increasing order.
// A fixed variable stays in the model view at its bound value; scattering an
// algorithm point into mod_x leaves it there.
//
// Evaluating in the algorithm view: the solver never calls the host itself.
// It calls MCP_Function(mcp, x, eval) (F only) or MCP_Jacobian(mcp, x, eval)
// (F and J) with x of length alg_size and an Evaluation of capacity
// max_alg_size and max_alg_nnz entries (the scratch pool's evaluation, grown
// to the algorithm view by the solver's workspace). They scatter x into
// mod_x (x[k] - eta on shifted variables), call the host into mod_eval, and
// gather back: without eta by the masked clone through mod_to_alg, every
// algorithm column holding its diagonal (an explicit 0.0 where the model has
// none); with eta, the row of eta is minus the sum of F over shifted rows,
// its column minus the row sums over shifted columns, its diagonal the sum
// over shifted rows and columns, all built in one pass over the model
// Jacobian with reform_work accumulating the eta column. Each call
// overwrites mod_x, the model F (MCP_Jacobian also the model J),
// nlp_objective and both gradients: the model view holds the last point
// evaluated. nlp_alg_g has alg_size entries, eta's being the derivative of
// the objective along eta. The merit gradient then takes (alg_l, alg_u, x,
// eval) and the merit group of the pool, which must hold max_alg_size and
// max_alg_nnz (the record itself grows the pool to the model view only).
// MCP_Finish takes the final algorithm point and statuses (alg_size each).

// Sizes: max_* are capacities and only grow (MCP_Size); growing a vector
// discards its contents, so MCP_Size between a start and its finish loses
// the problem. mod_size and alg_size are 0 after a start that ended early,
// the algorithm vectors empty (mod_size keeps its value after a failed
// presolve or when all are fixed).
//
// Ownership: the record owns every vector, mod_eval, the maps, the optional
// groups (reformulation, presolve, objective gradients: each exists once its
// *_allocated flag is 1) and holds one reference on the scratch pool. Of the
// pool only the merit group is borrowed by this family (the merit gradient).
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "zarn/MCP.h"
#include "zarn/Presolve_Stack.h"

struct MCP {
  MCP_Interface interface;                   // 1: copy of the host's record
  MCP_NLPInterface nlp_interface;            // 2
  MCP_PresolveInterface presolve_interface;  // 3
  int interface_set;                         // 4: 1 once MCP_SetInterface installed one
  int nlp_set;                               // 5
  int presolve_set;                          // 6: stored; the slots are tested one by one
  int alg_size;                              // 7: algorithm variables after the last start
  int alg_nnz;                               // 8: Jacobian entries the algorithm view may hold
  int max_alg_size;                          // 9
  int max_alg_nnz;                           // 10
  int mod_size;                              // 11: the host's dimension
  int mod_nnz;                               // 12: the host's entry count, at least 1
  int max_mod_size;                          // 13
  int max_mod_nnz;                           // 14
  DenseVector *alg_l, *alg_u, *alg_x;        // 15-17: capacity max_alg_size
  IDenseVector *alg_basis;                   // 18
  DenseVector *mod_l, *mod_u, *mod_x;        // 19-21: capacity max_mod_size
  IDenseVector *mod_basis;                   // 22
  Evaluation *mod_eval;                      // 23: (max_mod_size, max_mod_nnz)
  int n_fixed;                               // 24
  IDenseVector *mod_to_alg;                  // 25: mod_size entries, 0 = fixed
  IDenseVector *alg_to_mod;                  // 26: mod_size - n_fixed entries
  int problem_class;                         // 27
  int n_free_shifted;                        // 28: eta exists when above 0
  IDenseVector *is_free;                     // 29: per algorithm variable but eta
  IDenseVector *free_list;                   // 30
  DenseVector *reform_work;                  // 31: accumulator of the eta column
  int reform_allocated;                      // 32: 1 once 29-31 exist
  IDenseVector *row_count, *col_count;       // 33-34: presolve working vectors
  IDenseVector *row_start, *row_len;         // 35-36
  IDenseVector *row_to_colpos;               // 37: capacity max_mod_nnz
  IDenseVector *elem_col, *elem_type;        // 38-39: capacity max_mod_nnz
  IDenseVector *row_type;                    // 40
  Presolve_Stack *stack;                     // 41: presolve undo records
  int presolve_allocated;                    // 42: 1 once 33-41 exist
  DenseVector *nlp_alg_g;                    // 43: capacity max_alg_size
  DenseVector *nlp_mod_g;                    // 44: capacity max_mod_size
  double nlp_objective;                      // 45: at the last evaluated point
  double nlp_lambda;                         // 46: merit weight against the objective
  int nlp_allocated;                         // 47: 1 once 43-44 exist
  int reformulate;                           // 48: nonzero: shift free variables, add eta
  int scale;                                 // 49
  int jacobian_structure_constant;           // 50
  int jacobian_data_contiguous;              // 51
  int jacobian_diagonal;                     // 52
  int jacobian_diagonal_first;               // 53
  int ref_count;                             // 54
  // The start Jacobian's storage extent and entry count when the presolve
  // prepared its data: the finish-time Jacobian must match them.
  int presolve_extent;
  int presolve_entries;
};

namespace zarn {

constexpr const char *kMcpModule = "MCP";
inline Site mcp_site(const char *op) { return Site{kMcpModule, op}; }

// Creates the eight presolve vectors and the undo stack once (reported as
// "Presolve_Alloc"); later calls do nothing.
void mcp_presolve_alloc(MCP *mcp);

// The host's F and Jacobian at mod_x into mod_eval, with max_mod_nnz as the
// entry capacity; returns the host's error count. site names the caller.
int mcp_evaluate_model(const Site &site, MCP *mcp);

// The name of model variable i (row i when constraint) into buffer, from
// the host's slot or the default format; returns the slot's result or the
// characters written.
int mcp_model_name(MCP *mcp, int i, char *buffer, int length, bool constraint);

}  // namespace zarn
