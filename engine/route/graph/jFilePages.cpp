/*
 * Serves byte ranges of a file from 4096-byte pages copied in on first use. Page copies are packed
 * into blocks of up to 512 pages, taken from platform large-block mapping when big enough and from
 * the heap otherwise. Read splits a range into pages. Page fills the page table m_pages lazily.
 * NextPageRoom hands out the next free page slot of the last block. ReadPast goes straight to the
 * file and caches nothing.
 */
#include "engine/route/graph/jFilePages.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/LargeBlocks.h"
#include "platform/files/File.h"

std::unique_ptr<jFilePages> jFilePages::Open(std::u16string_view path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return nullptr;
  // The size comes from seeking to the end. It is -1 when the seek or the tell fails.
  const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1L;
  if (size < 0) {
    std::fclose(file);
    return nullptr;
  }
  std::unique_ptr<jFilePages> pages(new (std::nothrow)
                                        jFilePages(file, static_cast<uint64_t>(size)));
  // If the object cannot be allocated, nothing owns the file, so it is closed here.
  if (pages == nullptr) std::fclose(file);
  return pages;
}

jFilePages::jFilePages(std::FILE* file, uint64_t size) : m_file(file), m_size(size) {}

jFilePages::~jFilePages() {
  std::fclose(m_file);
  for (const Block& block : m_blocks) {
    if (block.large) {
      platform::UnmapLargeBlock(block.bytes, block.pages * kPageBytes);
    } else {
      delete[] block.bytes;
    }
  }
}

uint8_t* jFilePages::NextPageRoom() {
  if (m_blocks.empty() || m_usedInLast == m_blocks.back().pages) {
    // A file of fewer pages than a block gets a block of its size, on the heap.
    const uint64_t filePages = (m_size + kPageBytes - 1) / kPageBytes;
    Block block;
    // A block is capped at the pages not yet read. For example, a 10,000-byte file has 3 pages, so
    // its first block holds 3 pages. The cap is 0 once every page has been read.
    block.pages = static_cast<size_t>(std::min<uint64_t>(kBlockPages, filePages - m_pageCount));
    if (block.pages == 0) return nullptr;
    const size_t bytes = block.pages * kPageBytes;
    // Blocks big enough are mapped first. If the mapping fails, the heap is used instead.
    if (bytes >= platform::kLargeBlockBytes) {
      block.bytes = static_cast<uint8_t*>(platform::MapLargeBlock(bytes));
      block.large = block.bytes != nullptr;
    }
    if (block.bytes == nullptr) block.bytes = new (std::nothrow) uint8_t[bytes];
    if (block.bytes == nullptr) return nullptr;
    // If the vector cannot grow, the block is released so it does not leak.
    try {
      m_blocks.push_back(block);
    } catch (const std::bad_alloc&) {
      if (block.large) {
        platform::UnmapLargeBlock(block.bytes, bytes);
      } else {
        delete[] block.bytes;
      }
      return nullptr;
    }
    m_usedInLast = 0;
  }
  return m_blocks.back().bytes + m_usedInLast * kPageBytes;
}

const uint8_t* jFilePages::Page(uint64_t page) {
  try {
    if (m_pages.empty()) m_pages.resize((m_size + kPageBytes - 1) / kPageBytes);
    uint8_t*& slot = m_pages[page];
    if (slot == nullptr) {
      const uint64_t at = page * kPageBytes;
      // The last page may be short. For example, with a size of 10,000, page 2 starts at 8192 and
      // takes 1808 bytes.
      const auto bytes = static_cast<size_t>(std::min<uint64_t>(kPageBytes, m_size - at));
      uint8_t* room = NextPageRoom();
      // A page that cannot be read takes no room: the next one read goes there.
      if (room == nullptr || !platform::ReadFileAt(m_file, at, room, bytes)) return nullptr;
      slot = room;
      // The counters advance only after a successful read, so the slot is reused.
      ++m_usedInLast;
      ++m_pageCount;
    }
    return slot;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool jFilePages::Read(uint64_t offset, void* out, size_t size) {
  // The check compares size with m_size - offset rather than computing offset + size, so the sum
  // cannot overflow.
  if (offset > m_size || size > m_size - offset) return false;
  auto* to = static_cast<uint8_t*>(out);
  while (size > 0) {
    const uint64_t page = offset / kPageBytes;
    const auto within = static_cast<size_t>(offset % kPageBytes);
    // A range may span pages. For example, offset 4000 and size 200 take 96 bytes from page 0 and
    // 104 from page 1.
    const size_t take = std::min<size_t>(size, kPageBytes - within);
    const uint8_t* bytes = Page(page);
    if (bytes == nullptr) return false;
    std::memcpy(to, bytes + within, take);
    to += take;
    offset += take;
    size -= take;
  }
  return true;
}

bool jFilePages::ReadPast(uint64_t offset, void* out, size_t size) const {
  if (offset > m_size || size > m_size - offset) return false;
  // A zero size succeeds without touching the file.
  return size == 0 || platform::ReadFileAt(m_file, offset, out, size);
}
