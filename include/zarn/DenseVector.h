/* Zarn dense vectors of doubles: reference counted, 1-based at the interface. */
#ifndef ZARN_DENSEVECTOR_H
#define ZARN_DENSEVECTOR_H

#include "zarn/export.h"
#include "zarn/IDenseVector.h"

ZARN_BEGIN_DECLS

typedef struct DenseVector DenseVector;

ZARN_API DenseVector *DenseVector_Create(int n);
ZARN_API DenseVector *DenseVector_Reference(DenseVector *v);
ZARN_API void DenseVector_Destroy(DenseVector *v);
ZARN_API DenseVector *DenseVector_Size(DenseVector *v, int n);
/* dest := src, through the mask when one is given. */
ZARN_API DenseVector *DenseVector_Clone(DenseVector *dest, DenseVector *src, IDenseVector *mask);

ZARN_API int DenseVector_GetMaxElements_(DenseVector *v);
ZARN_API int DenseVector_GetElements_(DenseVector *v);
ZARN_API DenseVector *DenseVector_SetElements_(DenseVector *v, int n);
ZARN_API double *DenseVector_Array_(DenseVector *v);
ZARN_API double DenseVector_Value_(DenseVector *v, int i);
ZARN_API DenseVector *DenseVector_ReplaceElement_(DenseVector *v, int i, double s);

/* One line per element: format receives the int index and the double value. */
ZARN_API void DenseVector_Display(DenseVector *v, const char *format, int mode);
ZARN_API void DenseVector_DisplayDense(DenseVector *v, int mode);
ZARN_API void DenseVector_DisplaySparse(DenseVector *v, int mode);

ZARN_END_DECLS

#endif
