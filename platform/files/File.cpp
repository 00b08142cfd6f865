/*
 * Wraps POSIX file calls behind UTF-16 paths, each converted with ToNativePath before use.
 * AtomicFileWriter creates a unique temporary beside the target with mkstemp and streams writes
 * into it; Commit flushes, fsyncs, closes and renames it over the target. Any failure, Abandon or
 * destruction without Commit unlinks the temporary. Positioned reads use pread on the stream's
 * descriptor.
 */
#include "platform/files/File.h"
#include "platform/files/StaleTempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>

#include "platform/files/Path.h"

namespace platform {

std::FILE* OpenFile(std::u16string_view path, const char* mode) {
  if (path.empty() || mode == nullptr) return nullptr;
  return std::fopen(ToNativePath(path).c_str(), mode);
}

bool FileExists(std::u16string_view path) {
  struct stat st{};
  return !path.empty() && stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(std::u16string_view path) {
  struct stat st{};
  return !path.empty() && stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::u16string_view path) {
  return !path.empty() && unlink(ToNativePath(path).c_str()) == 0;
}

bool RenameFile(std::u16string_view from, std::u16string_view to) {
  return std::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t count) {
  if (file == nullptr) return false;
  const int descriptor = fileno(file);
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    // An offset beyond off_t's range fails here instead of turning negative in the cast.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    const ssize_t got = pread(descriptor, out, count, static_cast<off_t>(offset));
    // Signals caught without SA_RESTART, like the stop handler, make pread fail with EINTR; the
    // read is then retried.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file ends first
    out += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}

void WillReadFileAt(std::FILE* file, uint64_t offset, uint64_t count) {
  if (file == nullptr || count == 0) return;
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  // Written as count > limit - offset so the check itself cannot overflow.
  if (offset > limit || count > limit - offset) return;
  const int descriptor = fileno(file);
  if (descriptor < 0) return;
  (void)posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(count),
                      POSIX_FADV_SEQUENTIAL);
  (void)posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(count),
                      POSIX_FADV_WILLNEED);
}

int64_t FileModificationTime(std::u16string_view path) {
  struct stat info {};
  if (stat(ToNativePath(path).c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtime);
}

int64_t FileSize(std::u16string_view path) {
  struct stat st{};
  if (path.empty() || stat(ToNativePath(path).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(std::u16string_view path, std::string& contents) {
  contents.clear();
  std::FILE* f = OpenFile(path, "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool CreateFolders(std::u16string_view path) {
  std::error_code ec;
  // Errors are ignored: success is judged by whether the folder exists afterwards, so a folder
  // that already existed also gives true.
  std::filesystem::create_directories(ToNativePath(path), ec);
  return IsDirectory(path);
}

AtomicFileWriter::AtomicFileWriter(std::u16string_view path, unsigned mode)
    : m_target(ToNativePath(path)) {
  if (m_target.empty()) return;
  // mkstemp replaces the template's trailing six X characters in place, so pattern becomes the
  // temporary's real name, in the target's folder.
  std::string pattern = m_target + kTempFileMarker + kTempFileTemplate;
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  // Applied to the temporary so the renamed file arrives with these bits; mkstemp creates it as
  // 0600.
  fchmod(fd, static_cast<mode_t>(mode));
  m_file = fdopen(fd, "wb");
  if (m_file == nullptr) {
    close(fd);
    unlink(pattern.c_str());
    return;
  }
  m_temp = pattern;
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (m_file == nullptr) return false;
  // One failed write marks the file failed; later writes still run, but Commit then discards the
  // file.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    m_failed = true;
  }
  return !m_failed;
}

bool AtomicFileWriter::SetTimes(int64_t utcSeconds) {
  // Flush first, because buffered bytes written out after futimens would update the times again.
  if (m_file == nullptr || m_failed || std::fflush(m_file) != 0) return false;
  struct timespec times[2] = {};
  times[0].tv_sec = static_cast<time_t>(utcSeconds);
  times[1].tv_sec = static_cast<time_t>(utcSeconds);
  return futimens(fileno(m_file), times) == 0;
}

bool AtomicFileWriter::Commit() {
  if (m_file == nullptr) return false;
  bool ok = !m_failed && std::fflush(m_file) == 0 && !std::ferror(m_file) &&
            fsync(fileno(m_file)) == 0;
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  // rename replaces the target in one step, so readers see either the old file or the new one,
  // never a mix.
  if (ok) ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) unlink(m_temp.c_str());
  m_temp.clear();
  return ok;
}

void AtomicFileWriter::Abandon() {
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  if (!m_temp.empty()) {
    unlink(m_temp.c_str());
    m_temp.clear();
  }
}

bool WriteFileAtomically(std::u16string_view path, std::string_view contents, unsigned mode) {
  AtomicFileWriter writer(path, mode);
  return writer.Write(contents) && writer.Commit();
}

}  // namespace platform
