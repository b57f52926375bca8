// The sparse LU layer: factorise a sparse m x n matrix B given as triplets
// (lu1fac), solve with B or B' (lu6sol), and replace one column of B by
// updating the factors (lu8rpc).
//
// Calling convention: every argument by pointer, arrays passed as pointers to
// their first element (element (1) at [0]), index values stored 1-based.
// luparm holds 30 ints and parmlu 30 doubles, entry (k) at [k-1]. The routines
// allocate nothing: all lasting state lives in a/indc/indr (length lena), ip,
// iq, lenc, lenr, locc, locr, luparm and parmlu.
//
// Inputs read from luparm/parmlu:
//   luparm(6)  pivoting: 0 threshold partial on a fill-reducing column order
//              computed from the pattern, left-looking (lu1fac_left.cpp);
//              1 threshold rook (row and column bounds) by a Markowitz
//              search; 2, 3 rook in the sparse part and complete pivoting in
//              the dense part; anything else is taken as 0. Type 0 turns to
//              the Markowitz search when U grows too much.
//   luparm(3)  columns (and as many rows) searched per Markowitz pivot
//   parmlu(1)  largest |L| multiplier during the factorisation (>= 1)
//   parmlu(2)  largest multiplier during an update before rows are swapped
//   parmlu(3)  drop tolerance: entries, fill, multipliers and solve values of
//              magnitude <= parmlu(3) count as zero
//   parmlu(4), parmlu(5)  absolute and relative singularity tolerances: a
//              pivot u is rejected when |u| <= parmlu(4) or |u| <= parmlu(5)
//              times the largest entry of its column of U
//   parmlu(7)  density of the active block beyond which only columns are
//              searched for pivots (Markowitz search)
//   parmlu(8)  density beyond which the active block is factorised dense
//              (Markowitz search)
// Outputs: luparm(11) number of dependent columns, luparm(13) storage length
// that suffices, luparm(23)/(24) entries of L and U, luparm(26) storage
// compressions, parmlu(14) smallest |diagonal of U|, parmlu(20) residual of a
// solve with singular factors. luparm(26) is 0 on the default path, which
// compresses nothing. luparm(10) and (15)-(22), (25), (27)-(30) hold the
// layer's own state and must be left alone between calls; (28)-(30) let a
// factorisation of the same pattern reuse the last one's order, or take an
// order given by give_order (below).
//
// inform: 0 ok; 1 singular (factorisation) or an unsatisfied solve; -1 / 1
// the update made B singular / repaired a singularity; 2 update declined;
// 3 argument or index out of range; 7 lena too small (luparm(13) > lena says
// how much would do); 8 the factors are not valid (no successful lu1fac, or
// an update that ran out of storage part way).
#pragma once

namespace zarn {

// Factorises B (m x n, nelem triplets a(k), row indc(k), column indr(k);
// duplicates are summed) into row-ordered U and column etas L. ip/iq return
// the pivot rows and columns in pivot order (k = 1..rank), followed by the
// rows and columns left without a pivot; w(j) > 0 marks a pivoted column,
// w(j) <= 0 a dependent one. iploc, iqloc, ipinv, iqinv are scratch.
// Sizes: lenc, locc, iq, iploc, iqinv, w have n entries; lenr, locr, ip,
// iqloc, ipinv have m. Needs nelem <= lena.
void lu1fac(const int *m, const int *n, const int *nelem, const int *lena, int *luparm,
            double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq, int *lenc,
            int *lenr, int *locc, int *locr, int *iploc, int *iqloc, int *ipinv, int *iqinv,
            double *w, int *inform);

// mode 5: solves B w = v; v (m) is overwritten by the transformed right-hand
// side that lu8rpc consumes, w (n) receives the solution.
// mode 6: solves B' v = w; w (n) is the right-hand side and is destroyed,
// v (m) receives the solution.
// With rank-deficient or rectangular factors the solve uses the nonsingular
// part (free rows and dependent columns get 0) and returns the 1-norm of the
// unsatisfied part in parmlu(20); inform is 1 when that exceeds
// max(parmlu(4), parmlu(5)) times max(1, 1-norm of the right-hand side),
// else 0.
void lu6sol(const int *mode, const int *m, const int *n, double *v, double *w, const int *lena,
            int *luparm, double *parmlu, double *a, int *indc, int *indr, int *ip, int *iq,
            int *lenc, int *lenr, int *locc, int *locr, int *inform);

// mode1 = 1, mode2 = 2: replaces column jrep of B by the column whose
// transformed form v came from the preceding lu6sol mode 5, by updating the
// factors. v is consumed; w is not touched. Returns the new pivot in diag
// (0 when the new column is dependent) and the 1-norm of v in vnorm.
void lu8rpc(const int *mode1, const int *mode2, const int *m, const int *n, const int *jrep,
            double *v, double *w, const int *lena, int *luparm, double *parmlu, double *a,
            int *indc, int *indr, int *ip, int *iq, int *lenc, int *lenr, int *locc, int *locr,
            int *inform, double *diag, double *vnorm);

namespace lu {

// Work (ints) symmetric_order needs for an n x n pattern of nnz entries.
long long symmetric_order_work(int n, long long nnz);

// A fill-reducing order (AMD) of the pattern of C + C' for the n x n matrix
// C of compressed columns: column j's rows (1-based) at row[start(j) - 1 ..]
// for len(j) entries; gaps, duplicates, unsorted rows and the diagonal are
// allowed. order(k) receives the (0-based) index eliminated k-th. False,
// with order untouched, when work (wlen ints) is too short.
bool symmetric_order(int n, const int *start, const int *len, const int *row, int *order,
                     int *work, long long wlen);

// Makes the next lu1fac of a square n x n matrix take order (1-based column
// k-th, preferring the row of the same number) as its order, whatever the
// pattern: for a principal submatrix, whose rows and columns stand for the
// same variables. Writes ip, iq and luparm.
void give_order(int n, const int *order, int *ip, int *iq, int *luparm);

}  // namespace lu
}  // namespace zarn

// Level-1 BLAS used by the dense part (Fortran calling convention).
extern "C" {
double dasum_(const int *n, const double *x, const int *incx);
void daxpy_(const int *n, const double *alpha, const double *x, const int *incx, double *y,
            const int *incy);
void dcopy_(const int *n, const double *x, const int *incx, double *y, const int *incy);
void dscal_(const int *n, const double *alpha, double *x, const int *incx);
int idamax_(const int *n, const double *x, const int *incx);
}
