// Memory for the large arrays an index of a million names is made of (tens of megabytes each,
// made and filled in one go). From the heap such an array is faulted in a 4 KiB page at a time,
// and its pages are walked at random through the processor's page tables afterwards; a block of
// its own, aligned to and asked for in 2 MiB pages, takes a fault per 2 MiB and a fraction of
// the table walks. A system that gives no large pages gives small ones, as the heap would.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace platform {

// Blocks from this size up are mappings of their own; smaller ones come from the heap.
inline constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// bytes (at least kLargeBlockBytes) of memory, or null: new pages (zeroed), or a block freed
// before and kept (as it was left).
void* AllocateLargeBlock(size_t bytes);
// A block of AllocateLargeBlock, with the size it was asked for: kept for the next of about its
// size while the blocks kept stay within 128 MiB, else given back.
void FreeLargeBlock(void* block, size_t bytes);

// New zeroed pages of their own for bytes (at least kLargeBlockBytes), in large pages where the
// system gives them, or null; given back whole by UnmapLargeBlock, never kept. For memory whose
// protection its owner changes.
void* MapLargeBlock(size_t bytes);
void UnmapLargeBlock(void* block, size_t bytes);

// The allocator of containers that may grow to large blocks.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}  // NOLINT: rebinding is implicit

  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = count * sizeof(T);
    if (bytes < kLargeBlockBytes) return std::allocator<T>().allocate(count);
    void* block = AllocateLargeBlock(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* at, size_t count) {
    if (count * sizeof(T) < kLargeBlockBytes) {
      std::allocator<T>().deallocate(at, count);
    } else {
      FreeLargeBlock(at, count * sizeof(T));
    }
  }
  template <class U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};

// count values of a trivial type, not initialised, in a large block from kLargeBlockBytes up.
template <class T>
class LargeArray {
 public:
  explicit LargeArray(size_t count) : m_count(count) {
    if (count != 0) m_values = LargeBlockAllocator<T>().allocate(count);
  }
  ~LargeArray() {
    if (m_values != nullptr) LargeBlockAllocator<T>().deallocate(m_values, m_count);
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  T& operator[](size_t at) { return m_values[at]; }
  const T& operator[](size_t at) const { return m_values[at]; }

 private:
  size_t m_count;
  T* m_values = nullptr;
};

}  // namespace platform
