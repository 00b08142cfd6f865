#include "platform/files/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/LargeBlocks.h"
#include "platform/files/Path.h"

namespace platform {

std::unique_ptr<FileForMapping> FileForMapping::Open(std::u16string_view path, bool writable,
                                                     int& error) {
  error = 0;
  if (path.empty()) {
    error = ENOENT;
    return nullptr;
  }
  const std::string native = ToNativePath(path);
  // Non-blocking only so that a FIFO in the file's place cannot hang the open; it is refused
  // below, and the flag changes nothing for a regular file.
  const int access = writable ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY;
  const int flags = access | O_CLOEXEC | O_NONBLOCK;
  const int fd = open(native.c_str(), flags, 0600);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    error = errno;
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileForMapping>(new FileForMapping(fd, writable));
}

FileForMapping::~FileForMapping() { close(m_fd); }

int64_t FileForMapping::Size() const {
  struct stat st{};
  if (fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::unique_ptr<FileMapping> FileMapping::Create(std::unique_ptr<FileForMapping> file, size_t size,
                                                 bool writable, int& error) {
  error = 0;
  if (size == 0 || (file != nullptr && writable && !file->Writable())) {
    error = EINVAL;
    return nullptr;
  }
  if (file == nullptr) {
    if (!writable) {
      // A read-only mapping of no file could only ever show zeros.
      error = EINVAL;
      return nullptr;
    }
  } else if (writable) {
    // Sizing the file alone reserves no blocks: on a full disk the first write through the view
    // would fault. Reserving them makes a full disk an error here instead.
    const int reserved = posix_fallocate(file->m_fd, 0, static_cast<off_t>(size));
    if (reserved != 0) {
      error = reserved;
      return nullptr;
    }
  } else {
    const int64_t have = file->Size();
    if (have < 0) {
      error = errno;
      return nullptr;
    }
    if (static_cast<uint64_t>(have) < size) {
      error = EINVAL;  // the view would reach past the end of the file
      return nullptr;
    }
  }
  return std::unique_ptr<FileMapping>(new FileMapping(std::move(file), size, writable));
}

FileMapping::~FileMapping() { UnmapView(); }

std::string ErrorText(int error) { return std::strerror(error); }

void* FileMapping::MapView(int& error) {
  error = 0;
  if (m_view != nullptr) return m_view;
  const int protection = m_writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
  void* view = nullptr;
  if (m_file == nullptr && m_size >= kLargeArrayBytes) {
    // Memory of megabytes filled right away (a graph's arrays, a chart's body): a block of its
    // own, its pages made in one call rather than a fault each. A kernel without the advice
    // faults them in as they are filled.
    view = MapLargeBlock(m_size);
    if (view == nullptr) {
      errno = ENOMEM;
      view = MAP_FAILED;
    }
    m_large = view != MAP_FAILED;
#ifdef MADV_POPULATE_WRITE
    if (m_large) (void)madvise(view, m_size, MADV_POPULATE_WRITE);
#endif
  } else if (m_file == nullptr) {
    view = mmap(nullptr, m_size, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  } else {
    // Shared for a writable file, so the file holds what was written; private (and read-only)
    // otherwise, so no other writer's later change is needed for correctness.
    view = mmap(nullptr, m_size, protection, m_writable ? MAP_SHARED : MAP_PRIVATE, m_file->m_fd, 0);
  }
  if (view == MAP_FAILED) {
    error = errno;
    return nullptr;
  }
  m_view = view;
  return m_view;
}

void FileMapping::UnmapView() {
  if (m_view == nullptr) return;
  if (m_large) {
    UnmapLargeBlock(m_view, m_size);
  } else {
    munmap(m_view, m_size);
  }
  m_view = nullptr;
  m_large = false;
}

namespace {

FileRangeKey RangeKeyOf(const struct stat& st, uint64_t offset, size_t length, size_t frontBytes) {
  FileRangeKey key;
  key.device = static_cast<uint64_t>(st.st_dev);
  key.inode = static_cast<uint64_t>(st.st_ino);
  key.size = static_cast<uint64_t>(st.st_size);
  key.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  key.offset = offset;
  key.length = length;
  key.frontBytes = frontBytes;
  return key;
}

}  // namespace

bool FileRangeMapping::KeyOf(std::FILE* file, uint64_t offset, size_t length, size_t frontBytes,
                             FileRangeKey& key) {
  const int fd = file != nullptr ? fileno(file) : -1;
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  key = RangeKeyOf(st, offset, length, frontBytes);
  return true;
}

std::unique_ptr<FileRangeMapping> FileRangeMapping::CreateInMemory(const FileRangeKey& key,
                                                                   size_t length,
                                                                   size_t frontBytes, int& error) {
  error = 0;
  if (length == 0 || frontBytes > SIZE_MAX / 4 || length > SIZE_MAX / 4) {
    error = length == 0 ? EINVAL : ENOMEM;
    return nullptr;
  }
  const long pageSize = sysconf(_SC_PAGESIZE);
  const size_t page = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
  const auto roundUp = [page](size_t n) { return (n + page - 1) / page * page; };
  const size_t frontSpan = roundUp(frontBytes);
  const size_t total = frontSpan + roundUp(length);
  // A range of megabytes gets a block of its own (MapLargeBlock).
  const bool large = total >= kLargeBlockBytes;
  void* base =
      large ? MapLargeBlock(total)
            : mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == nullptr || base == MAP_FAILED) {
    error = base == nullptr ? ENOMEM : errno;
    return nullptr;
  }
#ifdef MADV_POPULATE_WRITE
  // The range is filled whole right away: its pages are made in one call rather than one fault
  // each. A kernel without the advice faults them in as before.
  (void)madvise(static_cast<uint8_t*>(base) + frontSpan, total - frontSpan, MADV_POPULATE_WRITE);
#endif
  std::unique_ptr<FileRangeMapping> mapping(
      new FileRangeMapping(static_cast<uint8_t*>(base), total, frontSpan, frontBytes, length, key));
  return mapping;
}

bool FileRangeMapping::SealRange() {
  if (m_sealed) return true;
  if (mprotect(m_base + m_frontSpan, m_total - m_frontSpan, PROT_READ) != 0) return false;
  m_sealed = true;
  return true;
}

FileRangeMapping::~FileRangeMapping() {
  if (m_total >= kLargeBlockBytes) {
    UnmapLargeBlock(m_base, m_total);
  } else {
    munmap(m_base, m_total);
  }
}

}  // namespace platform
