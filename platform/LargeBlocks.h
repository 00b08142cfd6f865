// Memory of megabytes made and filled in one go (a chart read into memory of the process, a
// graph's arrays, a search's scratch): blocks of their own, given back to the system whole when
// freed, aligned to 2 MiB so that a system making large pages unasked can make them so.
//
// They are not asked for large pages. On a virtual machine whose host takes back the memory its
// guest leaves free in large runs, a fresh large page is a run the host must provide again, page
// by page: 4-7 ms each, where the small pages of a block come from memory the system already
// holds at about 1.5 us each (64 MB: 130-230 ms in large pages, 17-27 ms in small ones). A route
// through a country's overview reads some 50 MB into fresh memory, and the large pages made its
// CPU time swing between 50 and 520 ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace platform {

// Blocks from this size up get a mapping of their own.
inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// New zeroed pages of their own for bytes (rounded up to whole 2 MiB), starting on a 2 MiB
// boundary, or null; a page is made when first touched. Given back by UnmapLargeBlock with the
// same size; the owner may change their protection meanwhile.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

// Arrays from this size up are made in blocks of their own by LargeBlockAllocator: freed, their
// memory goes back to the system at once rather than staying in the heap's free lists.
inline constexpr size_t kLargeArrayBytes = size_t{1} << 20;

// A vector's allocator that makes arrays of kLargeArrayBytes and more in blocks of their own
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
