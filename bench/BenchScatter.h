// Shared by the per-point benchmarks: a deterministic scatter of points and the per-point
// counters their reports show.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace bench {

struct UnitPair {
  double u;  // [0, 1)
  double v;  // [0, 1)
};

// count pairs from a fixed linear congruential sequence, so every run measures the same points.
inline std::vector<UnitPair> UnitScatter(uint32_t seed, int count) {
  std::vector<UnitPair> pairs(count);
  for (UnitPair& p : pairs) {
    seed = seed * 1664525u + 1013904223u;
    p.u = (seed >> 8) / 16777216.0;
    seed = seed * 1664525u + 1013904223u;
    p.v = (seed >> 8) / 16777216.0;
  }
  return pairs;
}

// Items per second and, inverted, the time per point, for batch points per iteration.
inline void CountPoints(benchmark::State& state, int batch) {
  state.SetItemsProcessed(state.iterations() * batch);
  state.counters["per_point"] = benchmark::Counter(
      batch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
