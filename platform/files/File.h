// Files opened by UTF-16 path, and the atomic writer every user file goes through: the new
// contents go to a temporary file beside the target, which replaces the target only when
// everything was written and flushed, so a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// fopen with a UTF-16 path; the mode is fopen's ("rb", "wb", "a"...).
std::FILE* OpenFile(std::u16string_view path, const char* mode);
bool FileExists(std::u16string_view path);
bool IsDirectory(std::u16string_view path);
bool RemoveFile(std::u16string_view path);
bool RenameFile(std::u16string_view from, std::u16string_view to);
// Size in bytes, or -1 when the file cannot be examined.
int64_t FileSize(std::u16string_view path);
// The last modification, in seconds since 1970-01-01 00:00 UTC; -1 when it cannot be examined.
int64_t FileModificationTime(std::u16string_view path);
bool ReadWholeFile(std::u16string_view path, std::string& contents);
// Reads count bytes of an open file from offset (bytes from its start) into buffer, leaving the
// stream's own position and buffer alone. False unless all count bytes were read.
bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t count);
// Tells the system that count bytes at offset are about to be read in order, so that it reads
// them ahead in large pieces. Only a hint: nothing is read or changed when it cannot be given.
void WillReadFileAt(std::FILE* file, uint64_t offset, uint64_t count);
bool CreateFolders(std::u16string_view path);

class AtomicFileWriter {
 public:
  // mode: the permission bits the finished file gets (0600 for anything private).
  explicit AtomicFileWriter(std::u16string_view path, unsigned mode = 0644);
  ~AtomicFileWriter();  // abandons an uncommitted file
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // The stream to write to; null when the temporary file could not be created.
  std::FILE* Stream() const { return m_file; }
  bool Write(std::string_view bytes);
  // Flushes what was written and stamps the file's access and modification times with
  // utcSeconds; later writes would move them again. False when either fails.
  bool SetTimes(int64_t utcSeconds);
  // Flushes, syncs and renames over the target. False (and the target untouched) when any write
  // failed or the rename did not happen.
  bool Commit();
  void Abandon();

 private:
  std::string m_target;
  std::string m_temp;
  std::FILE* m_file = nullptr;
  bool m_failed = false;
};

// The whole contents in one atomic replacement.
bool WriteFileAtomically(std::u16string_view path, std::string_view contents, unsigned mode = 0644);

}  // namespace platform
