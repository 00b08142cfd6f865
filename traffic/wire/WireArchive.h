// The archive encoding of traffic message bodies, shared with the server. Every number is
// little-endian:
//   i32, u32           4 bytes          u16   2 bytes          byte  1 byte
//   time               i64, seconds since 1970-01-01 00:00 UTC
//   byte array         u32 count, then the bytes
//   string (written)   FF, u16 FFFE (UTF-16 follows), the length in characters (one byte below
//                      255; FF and a u16 below FFFE; FF, FFFF and a u32), then UTF-16LE
//   string (read)      also without the FFFE mark: one byte per character (UTF-8, widened)
// A body holds the fields only, no class header. The reader checks every length against the
// bytes left before it allocates anything and throws CWireError on a short or malformed body;
// only the receiving side catches it (a bad body is one failed message, never a crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

constexpr uint16_t kWireUtf16Mark = 0xFFFE;
constexpr uint8_t kWireLongLength = 0xFF;    // the one-byte length form's escape
constexpr uint16_t kWireWideLength = 0xFFFF;  // the u16 length form's escape: a u32 follows

class CWireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CWireWriter {
 public:
  void WriteByte(uint8_t value) { m_bytes.push_back(value); }
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
  void WriteTime(int64_t secondsUtc);
  // Throws CWireError above 4 GiB - 1 bytes, which no count can say.
  void WriteBytes(const std::vector<uint8_t>& bytes);
  void WriteString(std::u16string_view text);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> TakeBytes() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

class CWireReader {
 public:
  // Reads from bytes[0, size), which must outlive the reader.
  CWireReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

  uint8_t ReadByte();
  uint16_t ReadU16();
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  int64_t ReadTime();
  std::vector<uint8_t> ReadBytes();
  std::u16string ReadString();

  size_t Remaining() const { return m_size - m_offset; }

 private:
  const uint8_t* Take(size_t count, const char* what);

  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_offset = 0;
};

// A message that travels as an archive body: written by the sender, read into a default object
// by the receiver. The class name and schema are the server's names for the class; they are
// not part of the body.
class CWireObject {
 public:
  virtual ~CWireObject() = default;
  virtual const char* ClassName() const = 0;
  virtual void Serialize(CWireWriter& archive) const = 0;
  virtual void Serialize(CWireReader& archive) = 0;
};

constexpr int kWireSchema = 1;
