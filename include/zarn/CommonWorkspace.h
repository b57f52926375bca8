/* Zarn scratch pool: the one process-wide set of scratch vectors, matrices,
   evaluation record and basis. Members are lent: never destroy them. */
#ifndef ZARN_COMMONWORKSPACE_H
#define ZARN_COMMONWORKSPACE_H

#include "zarn/export.h"
#include "zarn/Basis.h"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/IDenseVector.h"
#include "zarn/SparseMatrix.h"

/* Lends scratch storage from a single pool shared by the whole process, which is why no function
   here takes a pool argument. The struct is left incomplete, so code that has only this header
   reaches the members through the accessors. Since callers share the members, a routine that keeps
   a value in one across a call must know that the callee does not borrow the same one. */
ZARN_BEGIN_DECLS

typedef struct CommonWorkspace CommonWorkspace;

/* The pool, or null when none exists. */
ZARN_API extern CommonWorkspace *commonWorkspace;

/* Returns nothing: the pool is found through commonWorkspace, which is null while none exists. */
ZARN_API void CommonWorkspace_Create(int n, int nnz);
ZARN_API void CommonWorkspace_Destroy(void);
/* Takes and returns no handle, unlike DenseVector_Reference, since there is one pool to act on. */
ZARN_API void CommonWorkspace_Reference(void);
/* DenseVector_Size discards the contents when it grows a vector, so do not count on scratch values
   surviving this call. */
ZARN_API void CommonWorkspace_Size(int n, int nnz);

ZARN_API Evaluation *CommonWorkspace_Evaluation(void);
ZARN_API SparseMatrix *CommonWorkspace_SparseMatrix(void);
ZARN_API Basis *CommonWorkspace_Basis(void);
/* Numbered scratch vectors 1..15. */
ZARN_API DenseVector *CommonWorkspace_DenseVector(int i);
/* The same number given here and to CommonWorkspace_DenseVector names two different objects, one
   of integers and one of doubles. */
ZARN_API IDenseVector *CommonWorkspace_IDenseVector(int i);

ZARN_API DenseVector *CommonWorkspace_RHS(void);
ZARN_API DenseVector *CommonWorkspace_SOLN(void);
ZARN_API IDenseVector *CommonWorkspace_COLS(void);

ZARN_API SparseMatrix *CommonWorkspace_DPhi(void);
ZARN_API DenseVector *CommonWorkspace_Phi(void);
ZARN_API DenseVector *CommonWorkspace_DA(void);
ZARN_API DenseVector *CommonWorkspace_DB(void);
ZARN_API DenseVector *CommonWorkspace_H(void);
ZARN_API IDenseVector *CommonWorkspace_BL(void);
ZARN_API IDenseVector *CommonWorkspace_BU(void);

ZARN_API DenseVector *CommonWorkspace_WK(void);
ZARN_API DenseVector *CommonWorkspace_VK(void);
ZARN_API DenseVector *CommonWorkspace_XK(void);
ZARN_API DenseVector *CommonWorkspace_RK(void);
ZARN_API DenseVector *CommonWorkspace_PK(void);
ZARN_API DenseVector *CommonWorkspace_ZK(void);
ZARN_API DenseVector *CommonWorkspace_AWK(void);
ZARN_API DenseVector *CommonWorkspace_AVK(void);
ZARN_API DenseVector *CommonWorkspace_AXK(void);
ZARN_API DenseVector *CommonWorkspace_ARK(void);
ZARN_API DenseVector *CommonWorkspace_APK(void);
ZARN_API DenseVector *CommonWorkspace_AZK(void);

/* Yields a pointer to vector handles, not a vector: pick one handle from it before calling a
   DenseVector function. The handles are lent like the other members. */
ZARN_API DenseVector **CommonWorkspace_OR_PK(void);
ZARN_API DenseVector **CommonWorkspace_OR_APK(void);
ZARN_API DenseVector *CommonWorkspace_OR_IP_APK(void);
ZARN_API int CommonWorkspace_OR_MAX(void);

/* Also a pointer to handles, while the other vector accessors in this group return one vector
   each. */
ZARN_API DenseVector **CommonWorkspace_GMRES_VECT(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_V(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_Z(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_G(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_IPW(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_S(void);
ZARN_API DenseVector *CommonWorkspace_GMRES_C(void);
ZARN_API int CommonWorkspace_GMRES_MAX(void);

/* Both vector accessors of this group return pointers to handles. */
ZARN_API DenseVector **CommonWorkspace_Chol_L(void);
ZARN_API DenseVector **CommonWorkspace_Chol_V(void);
ZARN_API int CommonWorkspace_Chol_MAX(void);

ZARN_API DenseVector *CommonWorkspace_RScale(void);
ZARN_API DenseVector *CommonWorkspace_CScale(void);
ZARN_API DenseVector *CommonWorkspace_DPert(void);
ZARN_API DenseVector *CommonWorkspace_RPert(void);

ZARN_API DenseVector *CommonWorkspace_Search_H(void);
ZARN_API DenseVector *CommonWorkspace_Search_Z(void);

ZARN_END_DECLS

#endif
