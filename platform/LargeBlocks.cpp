#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Freed blocks kept for the next ones of about their size: an index opened again takes the
// blocks of the last one instead of having the system clear new pages for it. Beyond this many
// bytes a freed block goes back to the system.
constexpr size_t kKeptBytes = size_t{128} << 20;

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

struct KeptBlock {
  void* at;
  size_t span;
};

struct Kept {
  std::mutex mutex;
  std::vector<KeptBlock> blocks;
  size_t bytes = 0;
};

Kept& KeptBlocks() {
  static Kept* kept = new Kept;  // never destroyed: blocks may be freed while the process ends
  return *kept;
}

}  // namespace

void* MapLargeBlock(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  const size_t span = RoundUp(bytes, kLargePage);
  // One large page more than needed, so that the block can start on a large page's boundary;
  // the rest at either end is given back.
  void* mapped =
      mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* base = static_cast<uint8_t*>(mapped);
  auto* start = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(base), kLargePage));
  if (start > base) munmap(base, static_cast<size_t>(start - base));
  const size_t tail = static_cast<size_t>(base + span + kLargePage - (start + span));
  if (tail > 0) munmap(start + span, tail);
#ifdef MADV_HUGEPAGE
  // A system that gives large pages only where asked; one that gives none ignores the advice.
  (void)madvise(start, span, MADV_HUGEPAGE);
#endif
  return start;
}

void UnmapLargeBlock(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, RoundUp(bytes, kLargePage));
}

void* AllocateLargeBlock(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  const size_t span = RoundUp(bytes, kLargePage);
  {
    // The smallest kept block that holds the span, unless it is more than twice as large.
    Kept& kept = KeptBlocks();
    std::lock_guard<std::mutex> lock(kept.mutex);
    size_t best = kept.blocks.size();
    for (size_t i = 0; i < kept.blocks.size(); ++i) {
      const size_t have = kept.blocks[i].span;
      if (have >= span && have <= 2 * span &&
          (best == kept.blocks.size() || have < kept.blocks[best].span)) {
        best = i;
      }
    }
    if (best != kept.blocks.size()) {
      const KeptBlock block = kept.blocks[best];
      kept.blocks[best] = kept.blocks.back();
      kept.blocks.pop_back();
      kept.bytes -= block.span;
      // Kept blocks are told apart by their span only: the caller's size decides the freeing.
      if (block.span == span) return block.at;
      munmap(static_cast<uint8_t*>(block.at) + span, block.span - span);
      return block.at;
    }
  }
  return MapLargeBlock(span);
}

void FreeLargeBlock(void* block, size_t bytes) {
  if (block == nullptr) return;
  const size_t span = RoundUp(bytes, kLargePage);
  {
    Kept& kept = KeptBlocks();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.bytes + span <= kKeptBytes) {
      kept.blocks.push_back({block, span});
      kept.bytes += span;
      return;
    }
  }
  munmap(block, span);
}

}  // namespace platform
