/* Zarn: numerical solvers for complementarity problems. */
#ifndef ZARN_H
#define ZARN_H

#include "zarn/export.h"
#include "zarn/Error.h"
#include "zarn/Output.h"
#include "zarn/Memory.h"
#include "zarn/Timer.h"
#include "zarn/Interrupt.h"
#include "zarn/Options.h"
#include "zarn/IDenseVector.h"
#include "zarn/DenseVector.h"
#include "zarn/SparseMatrix.h"
#include "zarn/Evaluation.h"

#endif
