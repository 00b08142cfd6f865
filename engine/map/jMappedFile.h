// A mapped file: the home of a chart body that does not live in the engine heap. Three kinds:
//  - a chart memory image, mapped read-only over its existing file (a "counted view": the
//    process keeps the number of these open);
//  - a writable mapping over no file (zero-filled memory the stream reader fills);
//  - a writable mapping over a named scratch file, created anew and deleted again on close;
//  - an archive entry's bytes in memory of the process's own, read-only once filled, behind
//    writable room for the tables a reader builds (OpenRange): a chart reads the entry in place.
// Each failed step of opening (the file, the mapping, the view) writes its own dated line to the
// error log with the system's error number, the mode ("rw" or "ro") and the path; the caller only
// sees a null view. One object is owned by one chart, which closes and deletes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {
class FileMapping;
class FileRangeMapping;
}

class jMappedFile {
 public:
  jMappedFile();
  ~jMappedFile();  // closes an open mapping
  jMappedFile(const jMappedFile&) = delete;
  jMappedFile& operator=(const jMappedFile&) = delete;

  // Maps size bytes. path null or empty: no file behind the mapping. writable: read-write (a
  // named file is created anew and becomes a scratch file deleted on close; when its space
  // cannot be reserved, the file goes and the mapping is made over no file); else read-only over
  // an existing file that must hold at least size bytes. An earlier mapping is closed first.
  // The view, or null on failure (each failed step logged).
  void* Open(size_t size, const char16_t* path, bool writable);
  // Makes room for the length bytes of an open file's entry at offset (the archive's file and
  // the entry's place in it, which name the bytes), behind at least frontBytes of zero-filled
  // writable memory (platform::FileRangeMapping); an earlier mapping is closed first. The start
  // of that room, or null on failure (logged). The range is zero-filled memory that the caller
  // fills with the entry's bytes (RangeToFill: read or inflated) and seals (SealRange); it is
  // never a mapping of the file, which may be cut or rewritten while the chart is in use.
  // checksum is what the range's bytes must sum to (the archive entry's CRC-32): a range kept
  // from an earlier reader of the same bytes of the same file (device, inode, size and
  // modification time; KeepRangeForReuse), checked against the same checksum, is taken instead,
  // its front zero-filled again; RangeChecked then tells that it needs neither filling nor a
  // second check. RangeView gives the range.
  uint8_t* OpenRange(std::FILE* file, uint64_t offset, size_t length, size_t frontBytes,
                     uint32_t checksum);
  const uint8_t* RangeView() const;
  bool RangeChecked() const { return m_rangeChecked; }
  uint8_t* RangeToFill() const;
  bool SealRange();
  // After the range's bytes matched its checksum and a reader laid out what it needs in the
  // first frontUsed bytes of the front: at Close the mapping goes to the process's few kept
  // ranges instead of being unmapped, so that reopening the same chart (another context, a
  // chart unloaded and loaded again) neither faults its pages in nor checks them again.
  void KeepRangeForReuse(size_t frontUsed);
  // Unmaps every kept range (memory is short).
  static void ReleaseKeptRanges();
  // 1 when a mapping was open and is now closed, else 0 (nothing changes).
  int Close();
  // A file-backed, read-only mapping with no stored name: a mapped chart image.
  bool IsCountedView() const;

  void* View() const { return m_view; }
  size_t Size() const;
  bool IsOpen() const { return m_mapping != nullptr || m_range != nullptr; }
  bool IsFileBacked() const { return m_fileBacked != 0; }
  bool IsReadOnly() const { return m_readOnly != 0; }
  // The scratch file deleted on close; empty unless a writable file-backed mapping is open.
  const std::u16string& Name() const { return m_name; }

  // The number of counted views open in the process.
  static int32_t CountedViews();

 private:
  void* m_view = nullptr;
  std::unique_ptr<platform::FileMapping> m_mapping;
  std::unique_ptr<platform::FileRangeMapping> m_range;
  uint32_t m_rangeChecksum = 0;
  bool m_rangeChecked = false;
  bool m_rangeReusable = false;
  size_t m_rangeFrontUsed = 0;
  std::u16string m_name;
  uint8_t m_fileBacked = 0;
  uint8_t m_readOnly = 0;
};
