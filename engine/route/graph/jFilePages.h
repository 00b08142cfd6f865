// A file read a page at a time, as its reader asks for bytes, into memory of its own: a large
// derived file of which a search touches a few thousand scattered records costs those records'
// pages, not a read of the whole. The pages are copies, so a file changed or cut short under the
// program gives a failed or a wrong read, never a fault: its readers check what they read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class jFilePages {
 public:
  static constexpr uint32_t kPageBytes = 4096;

  // The file at path, open for reading; null when it cannot be opened or sized.
  static std::unique_ptr<jFilePages> Open(std::u16string_view path);
  ~jFilePages();
  jFilePages(const jFilePages&) = delete;
  jFilePages& operator=(const jFilePages&) = delete;

  // The size the file had when it was opened.
  uint64_t Size() const { return m_size; }
  // Copies size bytes from offset: false past the size it was opened with, when a page cannot
  // be read in whole (the file cut short since), or when memory runs out.
  bool Read(uint64_t offset, void* out, size_t size);
  // Copies size bytes from offset straight from the file, keeping no page: for a part read once.
  // False past the size it was opened with, and when the file does not hold them all.
  bool ReadPast(uint64_t offset, void* out, size_t size) const;
  // Pages read in so far.
  size_t PagesRead() const { return m_pageCount; }

 private:
  // Pages are copied into blocks taken as needed, each of up to kBlockPages pages (2 MiB, a block
  // of its own): a search reads some thousand pages, packed together rather than one heap
  // allocation each.
  static constexpr size_t kBlockPages = 512;
  struct Block {
    uint8_t* bytes = nullptr;
    size_t pages = 0;
    bool large = false;  // made by platform::MapLargeBlock
  };

  jFilePages(std::FILE* file, uint64_t size);
  const uint8_t* Page(uint64_t page);
  // Room for the next page, in the last block or a new one; null when memory runs out.
  uint8_t* NextPageRoom();

  std::FILE* m_file;
  uint64_t m_size;
  std::vector<uint8_t*> m_pages;  // by page number, null until read
  std::vector<Block> m_blocks;
  size_t m_usedInLast = 0;  // pages of the last block taken
  size_t m_pageCount = 0;
};
