// A file mapping made in the three steps of the handheld OS, each of which can fail on its own
// and report the system's error number: open the file for mapping, make a mapping object of a
// given size over it (or over no file: zero-filled memory), and map a view of the whole mapping.
// The engine's mapped-file object logs each failed step separately, so the steps stay separate
// here. A read-only mapping never reaches past the end of its file (checked before mmap), so a
// short or shrunk file gives an error instead of a fault on first touch (a file that shrinks
// later still faults: map only files the program itself holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Step 1: a file opened for mapping.
class FileForMapping {
 public:
  // Writable: created anew (an existing file is truncated), read-write, mode 0600. Read-only:
  // an existing regular file, opened for reading. Null with error set (an errno value) on failure.
  static std::unique_ptr<FileForMapping> Open(std::u16string_view path, bool writable, int& error);

  ~FileForMapping();
  FileForMapping(const FileForMapping&) = delete;
  FileForMapping& operator=(const FileForMapping&) = delete;

  // Bytes in the file now, or -1 when it cannot be examined.
  int64_t Size() const;
  bool Writable() const { return m_writable; }

 private:
  friend class FileMapping;
  FileForMapping(int fd, bool writable) : m_fd(fd), m_writable(writable) {}
  int m_fd;
  bool m_writable;
};

// Steps 2 and 3: a mapping object of a fixed size, and its one view.
class FileMapping {
 public:
  // Takes the file over (it is closed with the mapping, or at once on failure). A writable
  // mapping sizes its file to size bytes, its blocks reserved (a full disk fails here, never
  // on a later write through the view); a read-only one needs a file (there is nothing to read
  // without one) that holds at least size bytes. With no file, a writable mapping is zero-filled
  // memory. Null with error set on failure; size 0 is refused.
  static std::unique_ptr<FileMapping> Create(std::unique_ptr<FileForMapping> file, size_t size,
                                             bool writable, int& error);

  ~FileMapping();  // unmaps the view, if any, and closes the file
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the whole mapping with write or read access; the same view when already mapped. Null
  // with error set on failure.
  void* MapView(int& error);
  void UnmapView();

  size_t Size() const { return m_size; }
  void* View() const { return m_view; }

 private:
  FileMapping(std::unique_ptr<FileForMapping> file, size_t size, bool writable)
      : m_file(std::move(file)), m_size(size), m_writable(writable) {}
  std::unique_ptr<FileForMapping> m_file;
  size_t m_size;
  bool m_writable;
  void* m_view = nullptr;
  bool m_large = false;  // a view of no file made by MapLargeBlock
};

// What names a range of a file, for handing a mapping of it on to a later reader of the same
// bytes: the file (device, inode, size and modification time, so that a file rewritten or
// replaced meanwhile names another) and the range with its front.
struct FileRangeKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  uint64_t offset = 0;
  size_t length = 0;
  size_t frontBytes = 0;
  bool operator==(const FileRangeKey&) const = default;
};

// Bytes of an open file's range held in memory of the process's own behind room of the
// caller's: frontBytes (or more) of zero-filled writable memory, then directly length bytes the
// caller fills (InMemoryRange: read from the file, or inflated) and then seals read-only
// (SealRange). A reader lays out its tables in the front and refers to the range's bytes in
// place; both halves are one address range, so distances between them hold. The file's bytes
// are copied rather than mapped: a file cut short or rewritten under a mapping faults the
// reader or changes bytes it checked. A page of the front the reader never touches costs no
// memory.
class FileRangeMapping {
 public:
  // length zero-filled bytes behind the front; key names what they are made from (KeyOf). Null
  // with error set (an errno value) on failure; length 0 is refused.
  static std::unique_ptr<FileRangeMapping> CreateInMemory(const FileRangeKey& key, size_t length,
                                                          size_t frontBytes, int& error);
  // The key of that range of file as the file stands now; false when the file cannot be
  // looked at.
  static bool KeyOf(std::FILE* file, uint64_t offset, size_t length, size_t frontBytes,
                    FileRangeKey& key);
  ~FileRangeMapping();
  FileRangeMapping(const FileRangeMapping&) = delete;
  FileRangeMapping& operator=(const FileRangeMapping&) = delete;

  // The start of the front; the range begins Range() - Front() bytes after it.
  uint8_t* Front() const { return m_base + m_frontSpan - m_frontBytes; }
  const uint8_t* Range() const { return m_base + m_frontSpan; }
  size_t Length() const { return m_length; }
  const FileRangeKey& Key() const { return m_key; }
  // The range to fill, until it is sealed; then null.
  uint8_t* InMemoryRange() const { return !m_sealed ? m_base + m_frontSpan : nullptr; }
  // Makes the filled range read-only; false when the system refused.
  bool SealRange();

 private:
  FileRangeMapping(uint8_t* base, size_t total, size_t frontSpan, size_t frontBytes, size_t length,
                   const FileRangeKey& key)
      : m_base(base),
        m_total(total),
        m_frontSpan(frontSpan),
        m_frontBytes(frontBytes),
        m_length(length),
        m_key(key) {}
  uint8_t* m_base;
  size_t m_total;       // bytes mapped, whole pages
  size_t m_frontSpan;   // whole pages of the front
  size_t m_frontBytes;  // what the caller asked for, ending where the range's pages start
  size_t m_length;
  FileRangeKey m_key;
  bool m_sealed = false;
};

// The system's text for an error number from these steps.
std::string ErrorText(int error);

}  // namespace platform
