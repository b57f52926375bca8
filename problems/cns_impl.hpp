// CNS: the record layout, for the conversion and the statistics reports.
//
// Model view (mod_*): the host's variables 1..mod_size, its bounds (clipped
// to +-infinity, nearly equal ones merged), point, statuses, and F and J in
// mod_eval, J as the host stored it (checked, repeated rows summed).
// Algorithm view (alg_*): a plain copy of the model view made by the start;
// nothing is dropped, so algorithm index i is model index i, and an
// evaluation returns J with every diagonal entry stored (alg_nnz leaves
// room for one added entry per column).
//
// Sizes: max_* are capacities and only grow (CNS_Size); growing discards
// contents. Every start result but 12 leaves alg_size and mod_size 0 with
// the algorithm vectors empty. The record holds one reference on the
// scratch pool, whose integer vectors 14 and 15 take in the host's
// Jacobian.
#pragma once

#include "linalg/evaluation_impl.hpp"
#include "zarn/CNS.h"

struct CNS {
  CNS_Interface interface;                   // 1: copy of the host's record
  CNS_PresolveInterface presolve_interface;  // 2
  int interface_set;                         // 3
  int presolve_set;                          // 4
  int alg_size, alg_nnz;                     // 5-6
  int max_alg_size, max_alg_nnz;             // 7-8
  int mod_size, mod_nnz;                     // 9-10
  int max_mod_size, max_mod_nnz;             // 11-12
  DenseVector *alg_l, *alg_u, *alg_x;        // 13-15: capacity max_alg_size
  IDenseVector *alg_basis;                   // 16
  DenseVector *mod_l, *mod_u, *mod_x;        // 17-19: capacity max_mod_size
  IDenseVector *mod_basis;                   // 20
  Evaluation *mod_eval;                      // 21: (max_mod_size, max_mod_nnz)
  int problem_class;                         // 22
  int scale;                                 // 23
  int jacobian_structure_constant;           // 24
  int jacobian_data_contiguous;              // 25
  int jacobian_diagonal;                     // 26
  int jacobian_diagonal_first;               // 27
  int ref_count;                             // 28
};
