// A scripted stand-in for the sparse LU layer: each routine returns the
// next inform code of its script and records what it was called with, so
// the Basis's handling of every code can be driven directly.
#pragma once

#include <deque>

namespace scripted_lu {

struct Script {
  std::deque<int> factor_informs;   // lu1fac, in call order (0 once empty)
  std::deque<int> replace_informs;  // lu8rpc
  std::deque<int> solve_informs;    // lu6sol
  int singularities = 0;            // luparm(11) after a factorisation
  int minlen = 0;                   // luparm(13) after an inform 7; 0: lena + 1
  int factor_entries = 0;           // luparm(23) + luparm(24) after a factorisation
  double residual = 0.0;            // parmlu(20) after a failed solve
  int factor_calls = 0, replace_calls = 0, solve_calls = 0;
  int last_lena = 0;
};

Script &script();
void reset();

}  // namespace scripted_lu
