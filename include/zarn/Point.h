/* Zarn points in split form: variables z and the multipliers w and v of
   their lower and upper bounds, so that F(z) = w - v at a solution. */
#ifndef ZARN_POINT_H
#define ZARN_POINT_H

#include "zarn/export.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/MCP.h"

ZARN_BEGIN_DECLS

typedef struct Point Point;

ZARN_API Point *Point_Create(int n);
ZARN_API void Point_Destroy(Point *point);
ZARN_API Point *Point_Reference(Point *point);
ZARN_API void Point_Size(Point *point, int n);
ZARN_API void Point_Clone(Point *dest, Point *src);
ZARN_API void Point_SetSize(Point *point, int n);
ZARN_API DenseVector *Point_GetZ(Point *point);
ZARN_API DenseVector *Point_GetW(Point *point);
ZARN_API DenseVector *Point_GetV(Point *point);

/* These read the algorithm bounds of the MCP and do not check arguments. */
/* z clipped to the bounds; multipliers that cannot be active are zeroed. */
ZARN_API void Point_Project(Point *point, MCP *mcp);
/* The multipliers that fit z and F. */
ZARN_API void Point_Best(Point *point, MCP *mcp, Evaluation *eval);
/* The same from statuses (3 at lower, 4 at upper); ignored is not read. */
ZARN_API void Point_BBest(Point *point, MCP *ignored, Evaluation *eval, IDenseVector *basis);

/* Two-norm of the difference of z - w + v, and of z alone. */
ZARN_API double Point_Distance(Point *p, Point *q);
ZARN_API double Point_ZDistance(Point *p, Point *q);

ZARN_END_DECLS

#endif
