// NMS: the stabilisation's records and steps.
//
// cur is the checkpoint: the last point that passed a test (changed only
// by NMS_Accept), with the Newton point computed there; a watchdog return
// goes back to it. best is the recorded point of lowest merit, where a
// gradient step starts. memory holds the last `count` recorded merits and
// reference is their largest, the value the tests compare against.
//
// Pool vectors while a call runs: 1 the Newton point z, 2 its normal-map
// point, 3 the merit gradient at the current point, 4 the searches' trial
// point.
#pragma once

#include "zarn/NMS.h"

struct NMSData {
  DenseVector *x, *xnm;             // the recorded point and its normal-map point
  DenseVector *znewton, *xnmnewton; // the Newton point computed there, and its normal-map point
  DenseVector *memory;              // recorded merit values, entries 1..count
  double reference;                 // the largest of them
  double delta;                     // the D-step radius when recorded
  double merit;
  double prox;                      // proximal_perturbation when recorded
  int iteration;                    // the major iteration of the record
  int count;
  int count2;                       // 1 at initialisation, 0 after an unrequested gradient step
  int n_cap, m_cap, n, m;
};

struct NMS {
  NMSData *cur;   // the checkpoint
  NMSData *best;  // the recorded point of lowest merit
  double delta;   // the current D-step radius
  int n_cap, m_cap;
  int n, m;
  int ref_count;
};

namespace zarn {

// The instance, or null when none exists.
extern NMS *nms_workspace;

// Statuses of NMS_PerformNMS.
enum NMSStatus : int {
  kNMSDStepUntested = 0,
  kNMSDStep = 1,
  kNMSMStep = 2,
  kNMSSearch = 3,
  kNMSWatchdogSearch = 4,
  kNMSGradient = 5,
  kNMSFailed = 7
};

// The steps NMS_PerformNMS dispatches to, with its arguments. The M- and
// D-step take whether F is defined at the Newton point z (pool vector 1)
// and, when it is, z's merit.
void NMS_Initialize(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                    Evaluation *eval, int *k);
void NMS_Accept(MCP *mcp, LCP *lcp, DenseVector *x, DenseVector *xnm, Evaluation *eval, int *k,
                double merit);
int NMS_GradientStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                     Evaluation *eval, int *k);
int NMS_Search(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
               Evaluation *eval, int *k);
int NMS_Watchdog(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
                 Evaluation *eval, int *k);
int NMS_MStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
              Evaluation *eval, int *k, int defined, double merit_newton);
int NMS_DStep(MCP *mcp, LCP *lcp, SolveInfo *info, DenseVector *x, DenseVector *xnm,
              Evaluation *eval, int *k, int defined, double merit_newton);

// Watchdog returns since the last initialisation.
int nms_watchdog_returns();

// The memory length nms_memory_size asks for, cut to the merits a solve
// can record (major_iteration_limit + 1); a value below 1 is passed on.
int nms_memory_length();

}  // namespace zarn
