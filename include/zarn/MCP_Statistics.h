/* Zarn reports on an MCP at a point: residual norms, zero rows and
   columns, extreme values, Jacobian row and column norms, degenerate
   indices, point listings and the exit message of a termination code.

   Everything works in the algorithm view: x has MCP_GetAlgSize entries,
   eval holds F and the Jacobian at x (as MCP_Jacobian leaves them), the
   bounds are the record's algorithm bounds and names are cut to 29
   characters.

   mode is the set of channels the caller allows (OUTPUT_LOG 1, OUTPUT_STATUS
   2, OUTPUT_LISTING 4). A block switched by an output_* option prints on
   (option on ? 7 : 2) & mode, so with the option off it still reaches the
   status channel when the caller allows it; a block whose mode is 0 is
   skipped. The point listings and the exit message print on mode & 3 (never
   the listing). *printed is set to 0 and receives the OR of the channels
   actually written. */
#ifndef ZARN_MCP_STATISTICS_H
#define ZARN_MCP_STATISTICS_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/MCP.h"
#include "zarn/SparseMatrix.h"

ZARN_BEGIN_DECLS

/* The initial point listing (output_initial_point) and the residual
   (output_initial_statistics), point (output_initial_point_statistics) and
   Jacobian norm (output_initial_scaling_statistics) blocks. */
ZARN_API void MCP_Initial_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode,
                                     int *printed);
/* The residual, point, Jacobian norm and degeneracy blocks
   (output_final_statistics, output_final_point_statistics,
   output_final_scaling_statistics, output_final_degeneracy_statistics), the
   exit message of code and the final point listing (output_final_point). */
ZARN_API void MCP_Final_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int code,
                                   int mode, int *printed);
/* The exit message of a termination code, on mode as given. */
ZARN_API void MCP_FinalStatus(int code, int mode);

/* The blocks alone, each on the mode it is given, without a header. The
   residual block borrows vector 1 of the scratch pool (and, through the
   merit gradient, the merit group); the point and Jacobian norm blocks
   borrow vector 1. */
ZARN_API void MCP_Residual_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode);
ZARN_API void MCP_Point_Statistics(MCP *mcp, DenseVector *x, Evaluation *eval, int mode);
ZARN_API void MCP_Jacobian_Norm_Statistics(MCP *mcp, SparseMatrix *J, int mode);
ZARN_API void MCP_Degeneracy_Statistics(MCP *mcp, DenseVector *x, DenseVector *F, int mode);

ZARN_END_DECLS

#endif
