// A file mapping made in the three steps of the handheld OS, each of which can fail on its own
// and report the system's error number: open the file for mapping, make a mapping object of a
// given size over it (or over no file: zero-filled memory), and map a view of the whole mapping.
// The engine's mapped-file object logs each failed step separately, so the steps stay separate
// here. A read-only mapping never reaches past the end of its file (checked before mmap), so a
// short or shrunk file gives an error instead of a fault on first touch.
#pragma once

#include <cstddef>
#include <cstdint>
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
};

// The system's text for an error number from these steps.
std::string ErrorText(int error);

}  // namespace platform
