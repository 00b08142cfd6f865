// Memory of tens of megabytes made and filled in one go (a name chart read into memory of the
// process). Mapped in 4 KiB pages it is made a page at a time, and its pages are walked through
// the processor's page tables afterwards; a block aligned to and asked for in 2 MiB pages is made
// a large page at a time and takes a fraction of the table walks. A system that gives no large
// pages gives small ones.
#pragma once

#include <cstddef>

namespace platform {

// Blocks from this size up are worth large pages.
inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// New zeroed pages of their own for bytes (at least kLargeBlockBytes), starting on a 2 MiB
// boundary, in large pages where the system gives them, or null. Given back by UnmapLargeBlock
// with the same size; the owner may change their protection meanwhile.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

}  // namespace platform
