// Input streams for chart reading. A chart stream is consumed strictly forwards in one pass, so
// the same reader serves a plain file and a (possibly deflated) zip entry. Every read either
// delivers all the bytes asked for or fails.
//
// Failure has two forms. Outside a guarded read, Fail records its code and the operation returns
// false, so any caller can use a stream with ordinary checks. Inside `RunGuarded` (the chart
// reader arms the stream this way before its first read), Fail abandons the whole read at once
// and RunGuarded returns the code: the reader needs no check after each of its many small
// reads. The unwinding is internal to RunGuarded and never leaves it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/map/jArchive.h"

// Result codes of stream reads (the chart loading results of the same numbers).
inline constexpr int kStreamBadFormat = 2;
inline constexpr int kStreamReadError = 3;
inline constexpr int kStreamNoMemory = 4;

class jInStream {
 public:
  jInStream() = default;
  virtual ~jInStream();
  jInStream(const jInStream&) = delete;
  jInStream& operator=(const jInStream&) = delete;

  // Reads exactly count bytes into buffer; anything less is Fail(kStreamReadError).
  virtual bool Read(uint32_t count, void* buffer) = 0;
  // Read, served inline from the bytes the stream has read ahead when they hold all count: the
  // chart reader asks for a few bytes at a time, tens of thousands of times per chart, and the
  // call through Read would cost more than the copy.
  bool ReadBuffered(uint32_t count, void* buffer) {
    if (m_aheadNext != nullptr && count <= static_cast<size_t>(m_aheadEnd - m_aheadNext)) {
      std::memcpy(buffer, m_aheadNext, count);
      m_aheadNext += count;
      return true;
    }
    return Read(count, buffer);
  }
  // Moves forward by count bytes, or Fail(kStreamReadError).
  virtual bool Skip(uint32_t count) = 0;
  // Abandons the current guarded read with code; unguarded, records code (a code of 0 is taken
  // as a read error, so a failure is never mistaken for success).
  virtual void Fail(int code);
  // Moves to an absolute position (bytes from the stream's start), or fails.
  virtual bool Seek(uint64_t position) = 0;

  // False for a stream whose file or entry could not be opened.
  virtual bool IsOpen() const = 0;

  // True inside RunGuarded.
  bool IsGuarded() const { return m_armed; }
  // The code of the last unguarded failure, 0 when none.
  int LastFailure() const { return m_lastFailure; }

  // The two reserved 16-bit values of a chart stream's head, kept here by the reader.
  uint16_t HeaderValue1() const { return m_headerValue1; }
  uint16_t HeaderValue2() const { return m_headerValue2; }
  void SetHeaderValues(uint16_t first, uint16_t second) {
    m_headerValue1 = first;
    m_headerValue2 = second;
  }

  // Runs body with the stream armed: returns 0 when body completes, else the code of the first
  // Fail inside it (kStreamNoMemory when an allocation inside body throws).
  template <typename Body>
  int RunGuarded(Body&& body);

 protected:
  // Bytes read ahead and not yet handed out; both null for a stream that reads no bytes ahead.
  const unsigned char* m_aheadNext = nullptr;
  const unsigned char* m_aheadEnd = nullptr;

 private:
  // Unwinds a guarded read; caught only by RunGuarded.
  struct Abort {
    int code;
  };

  bool m_armed = false;
  int m_lastFailure = 0;
  uint16_t m_headerValue1 = 0;
  uint16_t m_headerValue2 = 0;
};

template <typename Body>
int jInStream::RunGuarded(Body&& body) {
  const bool wasArmed = m_armed;
  m_armed = true;
  int result = 0;
  try {
    body();
  } catch (const Abort& abort) {
    result = abort.code;
  } catch (const std::bad_alloc&) {
    result = kStreamNoMemory;
  }
  m_armed = wasArmed;
  return result;
}

// A plain file opened for binary reading.
class jFileInStream : public jInStream {
 public:
  explicit jFileInStream(std::u16string_view path);
  ~jFileInStream() override;

  bool Read(uint32_t count, void* buffer) override;
  bool Skip(uint32_t count) override;
  bool Seek(uint64_t position) override;
  bool IsOpen() const override { return m_file != nullptr; }

 private:
  std::FILE* m_file = nullptr;
};

// Bytes already in memory (a stored entry mapped in place): every read is served from them, and
// the reader may refer to them where they lie (Here) instead of copying.
class jMemoryInStream : public jInStream {
 public:
  jMemoryInStream(const uint8_t* bytes, size_t count);

  bool Read(uint32_t count, void* buffer) override;
  bool Skip(uint32_t count) override;
  bool Seek(uint64_t position) override;
  bool IsOpen() const override { return true; }

  // The next byte to be read.
  const uint8_t* Here() const { return m_aheadNext; }
  // Bytes left to read.
  size_t Left() const { return static_cast<size_t>(m_aheadEnd - m_aheadNext); }
  // The next count bytes where they lie, passed over (the chart reader's runs in place, tens of
  // thousands a chart, without a call through Skip); null after Fail when fewer are left.
  const uint8_t* Take(uint32_t count) {
    if (count > static_cast<size_t>(m_aheadEnd - m_aheadNext)) {
      Fail(kStreamReadError);
      return nullptr;
    }
    const uint8_t* here = m_aheadNext;
    m_aheadNext += count;
    return here;
  }

 private:
  const uint8_t* m_begin;
};

// One entry of an open map archive. The archive belongs to the caller and stays open when the
// stream ends; the stream opens the entry and closes it again. Reading is forwards only: a
// seek to a position before the current one is refused with kStreamBadFormat. A deflated entry
// is inflated by the unzip library, or (from a quarter of a megabyte to 64 MiB) whole at its
// first read; a stored one is read from the archive's file directly, large reads straight into
// the caller's buffer (the library would copy it byte by byte). Either way the entry's checksum
// is compared when its last byte is read (a whole inflation at once), and a mismatch fails that
// read.
class jArchiveInStream : public jInStream {
 public:
  // Locates entry (without regard to case) and opens it; on failure the stream is not open.
  jArchiveInStream(jArchiveHandle archive, std::string_view entry, std::u16string_view mapPath);
  ~jArchiveInStream() override;

  bool Read(uint32_t count, void* buffer) override;
  // Reads and discards, through a small buffer.
  bool Skip(uint32_t count) override;
  bool Seek(uint64_t position) override;
  bool IsOpen() const override { return m_archive != nullptr; }

  // Bytes of the uncompressed entry read so far.
  uint64_t Position() const;
  // A stored entry whose bytes lie unchanged in the archive's file from DataOffset on.
  bool IsStored() const { return m_direct; }
  uint64_t DataOffset() const { return m_dataOffset; }
  // Where the entry's stored or deflated bytes start in the archive's file.
  uint64_t EntryOffset() const { return m_dataOffset; }
  // Inflates a deflated entry whole into out (its uncompressed size), before any other read;
  // false when it cannot be read whole or its checksum does not match. Nothing is logged.
  bool InflateWhole(uint8_t* out);
  // The checksum (CRC-32) of bytes, to compare with the entry's own (EntryInfo().crc) when the
  // whole entry was seen elsewhere.
  static uint32_t Checksum(const uint8_t* bytes, size_t count);
  // The checksum of bytes that follow those whose checksum is crc.
  static uint32_t ChecksumOn(uint32_t crc, const uint8_t* bytes, size_t count);
  // The entry's header as the archive's directory gives it.
  const jArchiveEntryInfo& EntryInfo() const { return m_info; }
  const std::string& EntryName() const { return m_entryName; }
  const std::u16string& MapPath() const { return m_mapPath; }

 private:
  jArchiveHandle m_archive = nullptr;  // null when the entry could not be opened
  std::string m_entryName;
  std::u16string m_mapPath;
  jArchiveEntryInfo m_info;
  // Bytes read ahead and not yet handed out: the reader asks for a few bytes at a time, and the
  // inflater (or a file read) and the checksum cost far more per call than per byte when asked
  // for less than a few hundred bytes.
  // The bytes not yet handed out lie between m_aheadNext and m_aheadEnd.
  std::unique_ptr<unsigned char[]> m_buffer;
  bool m_libraryOpen = false;  // the unzip library holds the entry open for this stream
  bool m_direct = false;       // a stored entry read from the archive's file
  uint64_t m_dataOffset = 0;   // where the entry's bytes start in the archive's file
  uint64_t m_pulled = 0;       // bytes of the entry taken from the library or the file so far
  uint32_t m_crc = 0;          // checksum of the bytes pulled from a direct entry

  // Takes up to count next bytes of the entry into out; false at the entry's end or on an error
  // (a checksum that does not match included).
  bool Pull(unsigned char* out, uint32_t count, uint32_t& got);
  // Refills the buffer (empty on entry); false at the entry's end or on an error.
  bool Refill();
  // Before the first read of a deflated entry: inflates it whole into the buffer, which then
  // holds the entry ahead of the reader. False when it cannot be inflated whole or its checksum
  // does not match; true, nothing done, when there is no memory for it.
  bool InflateAhead();
};
