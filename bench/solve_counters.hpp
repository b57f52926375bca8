// solve_counters: the counters every solve benchmark reports beside its
// own: the library's allocations (alloc_count) and, when the LU wrappers
// are linked in, the shares of the solve's wall time in the LU layer.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/alloc_count.hpp"
#include "bench/lu_timing.hpp"

namespace bench {

inline void add_solve_counters(benchmark::UserCounters &c, double seconds) {
  c["allocs"] = alloc_count::counts().blocks;
  c["fac_allocs"] = alloc_count::counts().factor_blocks;
  c["fac_MB"] = alloc_count::counts().factor_bytes / 1e6;
  if (!lu_timing::active()) return;
  const lu_timing::Tally &t = lu_timing::tally();
  c["fac%"] = 100.0 * t.factor_s / seconds;
  c["sol%"] = 100.0 * t.solve_s / seconds;
  c["upd%"] = 100.0 * t.update_s / seconds;
  c["nfac"] = t.factors;
  c["ms/fac"] = t.factors > 0 ? 1e3 * t.factor_s / t.factors : 0.0;
}

}  // namespace bench
