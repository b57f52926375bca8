// Statistics reports: the blocks and the initial and final sequences that
// every problem record prints alike, over a small view of the record (its
// algorithm size and bounds, its names). Each record's exported reports
// check their arguments and call these; the MCP's are in MCP_statistics.cpp.
//
// The reports borrow vector 1 of the scratch pool for line sums and merit
// gradients; nothing is kept in it between calls.
#pragma once

#include "runtime/check.hpp"
#include "zarn/DenseVector.h"
#include "zarn/Evaluation.h"
#include "zarn/SparseMatrix.h"

namespace zarn {

struct ReportProblem {
  void *record;
  int size;            // algorithm size: names exist for 1..size
  DenseVector *l, *u;  // algorithm bounds, size entries each
  int (*variable_name)(void *record, int i, char *buffer, int length);
  int (*constraint_name)(void *record, int i, char *buffer, int length);
  const char *zero_row_label;  // "eqn" or "var", before the row's name
  bool printed_whole_mode;     // OR the caller's mode, not the part's, into *printed
  // The residual block after the statistics header; null: the header alone.
  void (*residual_block)(void *record, DenseVector *x, Evaluation *eval, int mode);
};

// The initial and final sequences; mode and *printed as the public header
// says. x, eval (and eval's F and J) have p.size entries and rows.
void report_initial(const ReportProblem &p, DenseVector *x, Evaluation *eval, int mode,
                    int *printed);
void report_final(const ReportProblem &p, DenseVector *x, Evaluation *eval, int code, int mode,
                  int *printed);

// The blocks without their headers, each on the mode it is given.
void report_point(const ReportProblem &p, DenseVector *x, Evaluation *eval, int mode);
void report_jacobian_norm(const ReportProblem &p, SparseMatrix *J, int mode);
void report_degeneracy(const ReportProblem &p, DenseVector *x, DenseVector *F, int mode);

// The exit message of a termination code, on mode.
void report_exit(int code, int mode);

// Writes into buffer (256 characters) the name of variable i (row i when
// row), empty for an index outside 1..p.size; returns buffer.
char *report_name(const ReportProblem &p, int i, bool row, char *buffer);

constexpr int kReportNameLength = 256;

// A report's objects belong to the algorithm view of a problem of size
// variables: x and F have size entries, J is size by size ("null argument",
// "invalid argument" at site).
void check_report_vector(const Site &site, int size, DenseVector *v);
void check_report_matrix(const Site &site, int size, SparseMatrix *J);
void check_report_point(const Site &site, int size, DenseVector *x, Evaluation *eval);

// The exported reports of a record type R, printed over View(r): each
// checks at its site that the record exists ("null argument") and that its
// objects belong to the record's algorithm view (alg_size entries), the
// initial and final ones first that printed does.
template <class R, ReportProblem (*View)(R *)>
struct RecordReports {
  static int size(const Site &site, R *r) {
    ZARN_CHECK(r != nullptr, "null argument");
    return r->alg_size;
  }
  static void initial(const Site &site, R *r, DenseVector *x, Evaluation *eval, int mode,
                      int *printed) {
    ZARN_CHECK(printed != nullptr, "null argument");
    check_report_point(site, size(site, r), x, eval);
    report_initial(View(r), x, eval, mode, printed);
  }
  static void final_statistics(const Site &site, R *r, DenseVector *x, Evaluation *eval, int code,
                               int mode, int *printed) {
    ZARN_CHECK(printed != nullptr, "null argument");
    check_report_point(site, size(site, r), x, eval);
    report_final(View(r), x, eval, code, mode, printed);
  }
  static void point(const Site &site, R *r, DenseVector *x, Evaluation *eval, int mode) {
    check_report_point(site, size(site, r), x, eval);
    report_point(View(r), x, eval, mode);
  }
  static void jacobian_norm(const Site &site, R *r, SparseMatrix *J, int mode) {
    check_report_matrix(site, size(site, r), J);
    report_jacobian_norm(View(r), J, mode);
  }
  static void degeneracy(const Site &site, R *r, DenseVector *x, DenseVector *F, int mode) {
    const int n = size(site, r);
    check_report_vector(site, n, x);
    check_report_vector(site, n, F);
    report_degeneracy(View(r), x, F, mode);
  }
};

}  // namespace zarn
