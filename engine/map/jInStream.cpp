#include "engine/map/jInStream.h"

#include <libdeflate.h>
#include <unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files/File.h"

namespace {

constexpr uint32_t kSkipPieceBytes = 256;
// unzReadCurrentFile takes an unsigned count but reports it as int.
constexpr uint32_t kMaxUnzipRead = 1u << 30;
// Bytes read ahead of the reader: few enough to stay in the cache, enough that a 2 MB entry
// takes a few dozen reads.
constexpr uint32_t kReadAheadBytes = 64 * 1024;
// A deflated entry between these sizes is inflated whole at its first read and handed out from
// memory: the road chart and the road graph of a large map are read in a few large pieces, and
// inflating them through the library's small buffers cost several times what one pass of the
// faster inflater does. Smaller entries stream as before; larger ones would double the memory
// their reader needs for longer than is worth it.
constexpr uint64_t kWholeInflateMinBytes = 256 * 1024;
constexpr uint64_t kWholeInflateMaxBytes = 64 * 1024 * 1024;
constexpr uint16_t kStoredMethod = 0;
constexpr uint16_t kDeflatedMethod = 8;
// Deflate's stored blocks add 5 bytes to every 65 535: a compressed size beyond this bound is
// a damaged directory, read through the streaming path, which fails on it as it comes.
constexpr uint64_t DeflateBound(uint64_t bytes) { return bytes + bytes / 8192 + 1024; }

// CRC-32 as zlib computes it (the same start value and result), several times faster on long
// runs.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  return libdeflate_crc32(crc, bytes, count);
}

// Inflates a whole deflate stream of compressed bytes into exactly outCount bytes: any other
// length, or a broken stream, is a failure.
bool InflateExact(const uint8_t* compressed, size_t compressedCount, uint8_t* out,
                  size_t outCount) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (decompressor == nullptr) return false;
  const libdeflate_result result =
      libdeflate_deflate_decompress(decompressor, compressed, compressedCount, out, outCount,
                                    nullptr);
  libdeflate_free_decompressor(decompressor);
  return result == LIBDEFLATE_SUCCESS;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// jInStream

jInStream::~jInStream() = default;

void jInStream::Fail(int code) {
  if (code == 0) code = kStreamReadError;
  if (m_armed) throw Abort{code};
  m_lastFailure = code;
}

// ---------------------------------------------------------------------------------------------
// jFileInStream

jFileInStream::jFileInStream(std::u16string_view path) {
  if (!path.empty()) m_file = platform::OpenFile(path, "rb");
}

jFileInStream::~jFileInStream() {
  if (m_file != nullptr) std::fclose(m_file);
}

bool jFileInStream::Read(uint32_t count, void* buffer) {
  if (count == 0) return true;
  if (m_file == nullptr || std::fread(buffer, 1, count, m_file) != count) {
    Fail(kStreamReadError);
    return false;
  }
  return true;
}

bool jFileInStream::Skip(uint32_t count) {
  if (m_file == nullptr || std::fseek(m_file, static_cast<long>(count), SEEK_CUR) != 0) {
    Fail(kStreamReadError);
    return false;
  }
  return true;
}

bool jFileInStream::Seek(uint64_t position) {
  if (m_file == nullptr || position > static_cast<uint64_t>(LONG_MAX) ||
      std::fseek(m_file, static_cast<long>(position), SEEK_SET) != 0) {
    Fail(kStreamReadError);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// jMemoryInStream

jMemoryInStream::jMemoryInStream(const uint8_t* bytes, size_t count) : m_begin(bytes) {
  m_aheadNext = bytes;
  m_aheadEnd = bytes + count;
}

bool jMemoryInStream::Read(uint32_t count, void* buffer) {
  // ReadBuffered serves whatever is there: a read that comes here passes the end.
  if (count > static_cast<size_t>(m_aheadEnd - m_aheadNext)) {
    Fail(kStreamReadError);
    return false;
  }
  if (count != 0) std::memcpy(buffer, m_aheadNext, count);
  m_aheadNext += count;
  return true;
}

bool jMemoryInStream::Skip(uint32_t count) {
  if (count > static_cast<size_t>(m_aheadEnd - m_aheadNext)) {
    Fail(kStreamReadError);
    return false;
  }
  m_aheadNext += count;
  return true;
}

bool jMemoryInStream::Seek(uint64_t position) {
  if (position > static_cast<uint64_t>(m_aheadEnd - m_begin)) {
    Fail(kStreamReadError);
    return false;
  }
  m_aheadNext = m_begin + position;
  return true;
}

// ---------------------------------------------------------------------------------------------
// jArchiveInStream

jArchiveInStream::jArchiveInStream(jArchiveHandle archive, std::string_view entry,
                                   std::u16string_view mapPath)
    : m_entryName(entry), m_mapPath(mapPath) {
  if (archive == nullptr) return;
  if (!jLocateArchiveEntry(archive, m_entryName)) return;
  if (!jGetCurrentEntryInfo(archive, m_info)) return;
  if (unzOpenCurrentFile(archive) != UNZ_OK) return;
  m_archive = archive;
  m_libraryOpen = true;
  m_dataOffset = unzGetCurrentFileZStreamPos64(archive);
  // Opening the entry found where its bytes start; the library is not needed past that.
  if (m_info.method == kStoredMethod && m_info.compressedSize == m_info.uncompressedSize) {
    m_direct = true;
    unzCloseCurrentFile(archive);
    m_libraryOpen = false;
  }
}

jArchiveInStream::~jArchiveInStream() {
  if (m_libraryOpen) unzCloseCurrentFile(m_archive);
}

uint32_t jArchiveInStream::Checksum(const uint8_t* bytes, size_t count) {
  return Crc32(0, bytes, count);
}

uint32_t jArchiveInStream::ChecksumOn(uint32_t crc, const uint8_t* bytes, size_t count) {
  return Crc32(crc, bytes, count);
}

bool jArchiveInStream::InflateWhole(uint8_t* out) {
  if (m_direct || !m_libraryOpen || m_pulled != 0 || m_aheadNext != m_aheadEnd) return false;
  if (m_info.method == kDeflatedMethod && m_info.compressedSize > 0 &&
      m_info.compressedSize <= DeflateBound(m_info.uncompressedSize)) {
    // The whole stream at once, straight into out, with its length and checksum checked: the
    // library's own reading inflates through small buffers and copies every byte once more.
    const auto compressedCount = static_cast<size_t>(m_info.compressedSize);
    std::unique_ptr<uint8_t[]> compressed(new (std::nothrow) uint8_t[compressedCount]);
    if (compressed != nullptr) {
      m_libraryOpen = false;
      unzCloseCurrentFile(m_archive);
      const auto count = static_cast<size_t>(m_info.uncompressedSize);
      if (!jReadArchiveFile(m_archive, m_dataOffset, compressed.get(), compressedCount) ||
          !InflateExact(compressed.get(), compressedCount, out, count) ||
          Crc32(0, out, count) != m_info.crc) {
        return false;
      }
      m_pulled = m_info.uncompressedSize;
      return true;
    }
  }
  while (m_pulled < m_info.uncompressedSize) {
    const uint32_t piece =
        static_cast<uint32_t>(std::min<uint64_t>(m_info.uncompressedSize - m_pulled, kMaxUnzipRead));
    uint32_t got = 0;
    if (!Pull(out + m_pulled, piece, got) || got == 0) return false;
  }
  return true;
}

bool jArchiveInStream::Pull(unsigned char* out, uint32_t count, uint32_t& got) {
  got = 0;
  if (m_pulled >= m_info.uncompressedSize) return false;
  if (m_direct) {
    got = static_cast<uint32_t>(std::min<uint64_t>(count, m_info.uncompressedSize - m_pulled));
    if (!jReadArchiveFile(m_archive, m_dataOffset + m_pulled, out, got)) return false;
    m_crc = Crc32(m_crc, out, got);
    m_pulled += got;
    return m_pulled < m_info.uncompressedSize || m_crc == m_info.crc;
  }
  if (!m_libraryOpen) return false;
  const int read = unzReadCurrentFile(m_archive, out, count);
  if (read <= 0) return false;
  got = static_cast<uint32_t>(read);
  m_pulled += got;
  if (m_pulled < m_info.uncompressedSize) return true;
  // The whole entry is read: closing it compares the library's checksum.
  m_libraryOpen = false;
  return unzCloseCurrentFile(m_archive) == UNZ_OK;
}

bool jArchiveInStream::Refill() {
  if (!m_buffer) m_buffer.reset(new (std::nothrow) unsigned char[kReadAheadBytes]);
  if (!m_buffer) return false;
  uint32_t got = 0;
  if (!Pull(m_buffer.get(), kReadAheadBytes, got)) return false;
  m_aheadNext = m_buffer.get();
  m_aheadEnd = m_buffer.get() + got;
  return true;
}

bool jArchiveInStream::InflateAhead() {
  const uint64_t size = m_info.uncompressedSize;
  std::unique_ptr<unsigned char[]> whole(new (std::nothrow) unsigned char[size]);
  // Without the room the entry streams through the read-ahead buffer.
  if (!whole) return true;
  if (!InflateWhole(whole.get())) return false;
  m_buffer = std::move(whole);
  m_aheadNext = m_buffer.get();
  m_aheadEnd = m_buffer.get() + size;
  return true;
}

bool jArchiveInStream::Read(uint32_t count, void* buffer) {
  if (count == 0) return true;
  if (m_archive == nullptr) {
    Fail(kStreamReadError);
    return false;
  }
  if (m_pulled == 0 && !m_direct && m_libraryOpen && m_info.method == kDeflatedMethod &&
      m_info.uncompressedSize >= kWholeInflateMinBytes &&
      m_info.uncompressedSize <= kWholeInflateMaxBytes && !InflateAhead()) {
    Fail(kStreamReadError);
    return false;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    if (m_aheadNext < m_aheadEnd) {
      const uint32_t piece =
          std::min(count - done, static_cast<uint32_t>(m_aheadEnd - m_aheadNext));
      std::memcpy(out + done, m_aheadNext, piece);
      m_aheadNext += piece;
      done += piece;
      continue;
    }
    // Large reads go straight to the caller's buffer.
    if (count - done >= kReadAheadBytes) {
      uint32_t got = 0;
      if (!Pull(out + done, std::min(count - done, kMaxUnzipRead), got)) {
        Fail(kStreamReadError);
        return false;
      }
      done += got;
      continue;
    }
    if (!Refill()) {
      Fail(kStreamReadError);
      return false;
    }
  }
  return true;
}

bool jArchiveInStream::Skip(uint32_t count) {
  unsigned char piece[kSkipPieceBytes];
  while (count >= kSkipPieceBytes) {
    if (!Read(kSkipPieceBytes, piece)) return false;
    count -= kSkipPieceBytes;
  }
  return Read(count, piece);
}

bool jArchiveInStream::Seek(uint64_t position) {
  if (m_archive == nullptr) {
    Fail(kStreamReadError);
    return false;
  }
  const uint64_t current = Position();
  // A deflated entry cannot go back without starting over; the format never needs to.
  if (position < current) {
    Fail(kStreamBadFormat);
    return false;
  }
  uint64_t ahead = position - current;
  while (ahead > 0) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(ahead, kMaxUnzipRead));
    if (!Skip(piece)) return false;
    ahead -= piece;
  }
  return true;
}

uint64_t jArchiveInStream::Position() const {
  return m_pulled - static_cast<uint64_t>(m_aheadEnd - m_aheadNext);
}
