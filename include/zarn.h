/* Zarn: numerical solvers for complementarity problems. */
#ifndef ZARN_H
#define ZARN_H

#include "zarn/export.h"

/* Runtime services and options */
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Memory.h"
#include "zarn/Timer.h"
#include "zarn/Interrupt.h"
#include "zarn/Options.h"

/* Linear algebra */
#include "zarn/IDenseVector.h"
#include "zarn/DenseVector.h"
#include "zarn/DenseMatrix.h"
#include "zarn/SparseMatrix.h"
#include "zarn/Evaluation.h"
#include "zarn/Basis.h"
#include "zarn/CommonWorkspace.h"

/* Problem classes */
#include "zarn/MCP.h"
#include "zarn/MCP_Statistics.h"
#include "zarn/CNS.h"
#include "zarn/Point.h"
#include "zarn/Residual.h"
#include "zarn/Scale.h"
#include "zarn/LCP.h"
#include "zarn/PLCP.h"
#include "zarn/PMCP.h"
#include "zarn/QP.h"

/* Presolve */
#include "zarn/Presolve_Stack.h"

/* Solver */
#include "zarn/SolveInfo.h"
#include "zarn/Statistics.h"
#include "zarn/Lemke.h"
#include "zarn/Search.h"
#include "zarn/Crash.h"
#include "zarn/NMS.h"
#include "zarn/Zarn.h"

/* Iterative linear solvers */
#include "zarn/Iterative.h"

#endif
