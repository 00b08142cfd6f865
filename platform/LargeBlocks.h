// Memory of tens of megabytes made and filled in one go (a name chart read into memory of the
// process). Mapped in 4 KiB pages it is made a page at a time, and its pages are walked through
// the processor's page tables afterwards; a block aligned to and asked for in 2 MiB pages is made
// a large page at a time and takes a fraction of the table walks. A system that gives no large
// pages gives small ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace platform {

// Blocks from this size up are worth large pages.
inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// New zeroed pages of their own for bytes (rounded up to whole large pages), starting on a 2 MiB
// boundary, in large pages where the system gives them, or null. Given back by UnmapLargeBlock
// with the same size; the owner may change their protection meanwhile.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

// Arrays from this size up are made in large pages by LargeBlockAllocator: a small page costs a
// trap of its own when first touched, and from half a large page up zeroing one large page costs
// less than the traps of the small pages it replaces (a few hundred of them).
inline constexpr size_t kLargeArrayBytes = size_t{1} << 20;

// A vector's allocator that makes arrays of kLargeArrayBytes and more in large pages
// (MapLargeBlock) and smaller ones on the heap, for arrays of megabytes filled or read at once.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / 2 / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) < kLargeArrayBytes) return std::allocator<T>().allocate(n);
    void* block = MapLargeBlock(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) noexcept {
    if (n * sizeof(T) < kLargeArrayBytes) {
      std::allocator<T>().deallocate(block, n);
    } else {
      UnmapLargeBlock(block, n * sizeof(T));
    }
  }
  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform
