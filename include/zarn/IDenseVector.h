/* Zarn dense vectors of ints: masks, index sets, statuses, sparse storage. */
#ifndef ZARN_IDENSEVECTOR_H
#define ZARN_IDENSEVECTOR_H

#include "zarn/export.h"

ZARN_BEGIN_DECLS

typedef struct IDenseVector IDenseVector;

ZARN_API IDenseVector *IDenseVector_Create(int n);
ZARN_API IDenseVector *IDenseVector_Reference(IDenseVector *v);
ZARN_API void IDenseVector_Destroy(IDenseVector *v);
ZARN_API IDenseVector *IDenseVector_Size(IDenseVector *v, int n);
ZARN_API IDenseVector *IDenseVector_Clone(IDenseVector *dest, IDenseVector *src, IDenseVector *mask);

ZARN_API int IDenseVector_GetMaxElements_(IDenseVector *v);
ZARN_API int IDenseVector_GetElements_(IDenseVector *v);
ZARN_API IDenseVector *IDenseVector_SetElements_(IDenseVector *v, int n);
ZARN_API int *IDenseVector_Array_(IDenseVector *v);
ZARN_API int IDenseVector_Value_(IDenseVector *v, int i);
ZARN_API IDenseVector *IDenseVector_ReplaceElement_(IDenseVector *v, int i, int s);

/* One line per element: format receives the int index and the int value. */
ZARN_API void IDenseVector_Display(IDenseVector *v, const char *format, int mode);
ZARN_API void IDenseVector_DisplayDense(IDenseVector *v, int mode);
ZARN_API void IDenseVector_DisplaySparse(IDenseVector *v, int mode);

ZARN_END_DECLS

#endif
