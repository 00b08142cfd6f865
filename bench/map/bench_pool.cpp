// The engine's memory pool against the process heap. Each step frees one live block and takes a
// new one of another size (log-uniform sizes, a fixed working set). Two loads:
// - Small: blocks of 1 KiB to 64 KiB, 256 live, in the pool's finest configuration (32 MiB of
//   anonymous memory, smallest pooled request 1 KiB, a table of 32768 entries);
// - Large: chart-image sized blocks of 512 KiB to 2 MiB, 8 live, in the shell's default
//   configuration (32 MiB, smallest pooled request 512 KiB, a table of 64 entries), where the
//   heap maps and unmaps every block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jMemPool.h"

namespace {

constexpr size_t kSteps = 8192;  // the recorded sequence, replayed
constexpr uint32_t kPoolMb = 32;

struct Load {
  double minLog2Size, maxLog2Size;
  uint32_t liveBlocks;
  uint32_t smallestPooledKb;
};
constexpr Load kSmall{10.0, 16.0, 256, 1};
constexpr Load kLarge{19.0, 21.0, 8, 512};

struct Step {
  uint32_t slot;
  uint32_t size;
};

std::vector<Step> MakeSequence(const Load& load) {
  std::mt19937 random(20260314);
  std::uniform_real_distribution<double> log2Size(load.minLog2Size, load.maxLog2Size);
  std::uniform_int_distribution<uint32_t> slot(0, load.liveBlocks - 1);
  std::vector<Step> out(kSteps);
  for (Step& s : out) {
    s.slot = slot(random);
    s.size = static_cast<uint32_t>(std::exp2(log2Size(random)));
  }
  return out;
}

// Replays the load's sequence with the given allocator; an iteration is one free and one request.
template <typename AllocFn, typename FreeFn>
void Replay(benchmark::State& state, const Load& load, AllocFn alloc, FreeFn release) {
  const std::vector<Step> steps = MakeSequence(load);
  std::vector<void*> live(load.liveBlocks, nullptr);
  for (size_t i = 0; i < live.size(); ++i) live[i] = alloc(steps[i].size);
  size_t next = 0;
  for (auto _ : state) {
    const Step& s = steps[next];
    next = next + 1 == kSteps ? 0 : next + 1;
    release(live[s.slot]);
    auto* block = static_cast<char*>(alloc(s.size));
    block[0] = 1;  // touch it, as a caller would
    live[s.slot] = block;
    benchmark::DoNotOptimize(block);
  }
  for (void* block : live) release(block);
  state.SetItemsProcessed(state.iterations());
}

void* Malloc(uint32_t size) { return std::malloc(size); }
void Free(void* p) { std::free(p); }
void* PoolAlloc(uint32_t size) { return jMemPool::Alloc(size); }
void PoolFree(void* p) { jMemPool::Free(p); }
void* EngineAlloc(uint32_t size) { return jAlloc(size, __FILE__, __LINE__); }
void EngineFree(void* p) { jFree(p, __FILE__, __LINE__); }

template <const Load& load>
void BM_Malloc(benchmark::State& state) {
  Replay(state, load, Malloc, Free);
}

template <const Load& load>
void BM_PoolThroughAllocator(benchmark::State& state) {
  jMemPool::InitFromSettings(u"", kPoolMb, load.smallestPooledKb);
  Replay(state, load, EngineAlloc, EngineFree);
  jMemPool::Destroy();
}

template <const Load& load>
void BM_PoolDirect(benchmark::State& state) {
  jMemPool::InitFromSettings(u"", kPoolMb, load.smallestPooledKb);
  Replay(state, load, PoolAlloc, PoolFree);
  jMemPool::Destroy();
}

// The allocator with no pool configured: its cost over plain malloc (the hook checks).
template <const Load& load>
void BM_HeapThroughAllocator(benchmark::State& state) {
  Replay(state, load, EngineAlloc, EngineFree);
}

BENCHMARK(BM_Malloc<kSmall>)->Name("Small/Malloc");
BENCHMARK(BM_PoolThroughAllocator<kSmall>)->Name("Small/PoolThroughAllocator");
BENCHMARK(BM_PoolDirect<kSmall>)->Name("Small/PoolDirect");
BENCHMARK(BM_HeapThroughAllocator<kSmall>)->Name("Small/HeapThroughAllocator");
BENCHMARK(BM_Malloc<kLarge>)->Name("Large/Malloc");
BENCHMARK(BM_PoolThroughAllocator<kLarge>)->Name("Large/PoolThroughAllocator");
BENCHMARK(BM_HeapThroughAllocator<kLarge>)->Name("Large/HeapThroughAllocator");

}  // namespace
