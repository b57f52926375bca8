// The sparse LU layer's three routines, in the calling convention the Basis
// uses: every argument by reference, arrays passed by their first element,
// index values 1-based, luparm/parmlu numbered from 1.
#pragma once

namespace zarn {

void lu1fac(int *m, int *n, int *nelem, int *lena, int *luparm, double *parmlu, double *a,
            int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr,
            int *iploc, int *iqloc, int *ipinv, int *iqinv, double *w, int *inform);

void lu6sol(int *mode, int *m, int *n, double *v, double *w, int *lena, int *luparm,
            double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
            int *lenr, int *locc, int *locr, int *inform);

void lu8rpc(int *mode1, int *mode2, int *m, int *n, int *jrep, double *v, double *w, int *lena,
            int *luparm, double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq,
            int *lenc, int *lenr, int *locc, int *locr, int *inform, double *diag,
            double *vnorm);

}  // namespace zarn
