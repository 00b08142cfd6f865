#include "platform/files/MappedFile.h"

#include <fcntl.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/Path.h"

namespace platform {

namespace {

bool Allocate(int fd, size_t size) {
  const int result = posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (result == 0) return true;
  // A file that cannot be allocated ahead (EINVAL on some file systems) is sized as before.
  if (result == EINVAL || result == EOPNOTSUPP) return ftruncate(fd, static_cast<off_t>(size)) == 0;
  errno = result;
  return false;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::CreateReadWrite(std::u16string_view path, size_t size) {
  if (path.empty() || size == 0) return nullptr;
  const std::string native = ToNativePath(path);
  const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // Not shared: a file another process holds mapped is left alone rather than truncated under it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  // The blocks are allocated before the mapping: a write through it that found the disk full
  // would end the process with SIGBUS.
  if (ftruncate(fd, 0) != 0 || !Allocate(fd, size)) {
    close(fd);
    unlink(native.c_str());
    return nullptr;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    unlink(native.c_str());
    return nullptr;
  }
  return std::unique_ptr<MappedFile>(new MappedFile(data, size, fd));
}

std::unique_ptr<MappedFile> MappedFile::OpenReadOnly(std::u16string_view path) {
  if (path.empty()) return nullptr;
  const int fd = open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return nullptr;
  }
  const auto size = static_cast<size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<MappedFile>(new MappedFile(data, size, fd));
}

std::unique_ptr<MappedFile> MappedFile::Anonymous(size_t size) {
  if (size == 0) return nullptr;
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(new MappedFile(data, size, -1));
}

MappedFile::~MappedFile() {
  munmap(m_data, m_size);
  if (m_fd >= 0) close(m_fd);
}

bool MappedFile::Flush() { return m_fd < 0 || msync(m_data, m_size, MS_SYNC) == 0; }

}  // namespace platform
