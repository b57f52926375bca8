// MCP_Skew: the skew-symmetry diagnostic of the start's presolve stage.
//
// The row of a free variable that multiplies an equality constraint is,
// off the diagonal, the negative of its column. For every free variable
// whose row and column count the same entries, the diagonal and the
// off-diagonal entries of its column are scattered by row into a work
// vector, its row is compared entry by entry (the first entry decides
// whether the row is the negative of the column or equal to it), and the
// advice is printed on the log: leave a skew-symmetric row with a negative
// diagonal, negate a symmetric one or one whose only entry is a negative
// diagonal. The values are those of the start evaluation; a nonlinear
// entry anywhere in the row or column selects the "Nonlinear" form.
//
// Each variable costs the entries of its row and column: only the work
// vector's entries that its column set are cleared again.
#include "presolve/reductions_impl.hpp"

namespace zarn {

namespace {

// The advice by sign (1 skew-symmetric, -1 symmetric, 0 no off-diagonal
// entry) and diagonal; null for none. The linear form carries three more
// characters in front.
const char *advice(int sign, double d, bool nonlinear) {
  if (sign > 0 && d < 0.0)
    return nonlinear ? "Nonlinear:  Leave: skew symmetric + negative diagonal: %s\n"
                     : "   Linear:  Leave: skew symmetric + negative diagonal: %s\n";
  if (sign == 0 && d < 0.0)
    return nonlinear ? "Nonlinear: Negate: positive diagonal: %s\n"
                     : "   Linear: Negate: positive diagonal: %s\n";
  if (sign < 0 && d == 0.0)
    return nonlinear ? "Nonlinear: Negate: skew symmetry: %s\n"
                     : "   Linear: Negate: skew symmetry: %s\n";
  if (sign < 0 && d < 0.0)
    return nonlinear ? "Nonlinear: Negate: skew symmetry + positive diagonal: %s\n"
                     : "   Linear: Negate: skew symmetry + positive diagonal: %s\n";
  if (sign < 0 && d > 0.0)
    return nonlinear ? "Nonlinear: Negate: skew symmetry + negative diagonal: %s\n"
                     : "   Linear: Negate: skew symmetry + negative diagonal: %s\n";
  return nullptr;
}

}  // namespace

void MCP_Check_Skew_Symmetry(MCP *mcp) {
  double *w = presolve_row_column_scan({"MCP_Presolve", "Check_Skew_Symmetry"}, mcp);
  const PresolveView v(mcp);
  const int n = v.n;
  const double tol = kPresolveTolerance;
  for (int i = 0; i < n; ++i) {
    if (!v.lower_infinite(i) || !v.upper_infinite(i) || v.row_count[i] != v.col_count[i]) continue;
    bool nonlinear = false, bad = false;
    int sign = 0;
    const int start = v.col[i] - 1, end = start + v.len[i];
    for (int k = start; k < end; ++k) {
      const int r = v.row[k] - 1;
      if (v.fixed(r)) continue;
      if (v.elem_type[k] == 1) nonlinear = true;
      if (std::fabs(v.val[k]) > tol) w[r] = v.val[k];
    }
    for (int p = v.row_start[i] - 1, stop = p + v.row_len[i]; p < stop; ++p) {
      const int k = v.row_to_colpos[p] - 1;
      const int c = v.elem_col[k] - 1;
      if (c == i || v.fixed(c)) continue;
      if (v.elem_type[k] == 1) nonlinear = true;
      double a = v.val[k];
      if (std::fabs(a) <= tol) continue;
      if (sign != 0) {
        a *= sign;
      } else {  // the first entry decides: the negative of the column, or equal
        sign = 1;
        if (std::fabs(a + w[c]) > tol) a = -a, sign = -1;
      }
      if (std::fabs(a + w[c]) > tol) {
        bad = true;
        break;
      }
      w[c] = 0.0;
    }
    // entries of the column the row did not match; the column set every
    // entry of w there is to clear
    for (int k = start; k < end; ++k) {
      const int r = v.row[k] - 1;
      if (r == i) continue;
      if (std::fabs(w[r]) > tol) bad = true;
      w[r] = 0.0;
    }
    const double d = w[i];
    w[i] = 0.0;
    if (bad) continue;
    const char *format = advice(sign, d, nonlinear);
    if (format == nullptr) continue;
    char name[256];
    presolve_row_name(mcp, i + 1, name);
    Output_Printf(OUTPUT_LOG, format, name);
  }
}

}  // namespace zarn
