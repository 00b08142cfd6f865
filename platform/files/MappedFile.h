// Memory-mapped files: a file created anew and mapped read-write (the memory pool's backing,
// chart memory images), an existing file mapped read-only, or anonymous memory with no file.
// The size of an existing file is checked before mapping, so a shrunk file cannot fault a reader.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
 public:
  // Creates (or truncates) the file, sizes it to size bytes and maps it writable. The file is
  // locked against other processes while mapped: null when another holds it, or on any other
  // failure.
  static std::unique_ptr<MappedFile> CreateReadWrite(std::u16string_view path, size_t size);
  // Maps an existing, non-empty file read-only; null when it cannot be opened or is empty.
  static std::unique_ptr<MappedFile> OpenReadOnly(std::u16string_view path);
  // Zero-filled anonymous memory.
  static std::unique_ptr<MappedFile> Anonymous(size_t size);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  void* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  // Writes dirty pages of a file-backed mapping to the file.
  bool Flush();

 private:
  MappedFile(void* data, size_t size, int fd) : m_data(data), m_size(size), m_fd(fd) {}
  void* m_data;
  size_t m_size;
  int m_fd;
};

}  // namespace platform
