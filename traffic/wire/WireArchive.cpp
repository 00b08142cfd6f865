/*
 * Writes and reads the little-endian archive encoding of message bodies. CWireWriter appends to
 * its own byte vector, while CWireReader walks a borrowed buffer through Take. Take is the single
 * point that checks a read against the bytes left and advances the offset. Every typed read is
 * built on Take and LoadLittleEndian, so a short body throws CWireError before any partial value
 * or allocation is made.
 */
#include "traffic/wire/WireArchive.h"

#include <limits>

#include "platform/Text.h"

namespace {

// 255 itself is the escape, so one-byte lengths run from 0 to 254.
constexpr uint32_t kOneByteLengthLimit = kWireLongLength;  // lengths below it take one byte

uint64_t LoadLittleEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  // Walks from the last byte to the first, so bytes 34 12 give 0x1234.
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

void CWireWriter::WriteU16(uint16_t value) {
  m_bytes.push_back(static_cast<uint8_t>(value));
  m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void CWireWriter::WriteU32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void CWireWriter::WriteTime(int64_t secondsUtc) {
  // The cast keeps the two's-complement bits, so negative times round-trip through ReadTime.
  const auto value = static_cast<uint64_t>(secondsUtc);
  for (int shift = 0; shift < 64; shift += 8) m_bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void CWireWriter::WriteBytes(const std::vector<uint8_t>& bytes) {
  // Throws before anything is appended, leaving the writer's bytes unchanged.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    throw CWireError("byte array too long for its count");
  }
  WriteU32(static_cast<uint32_t>(bytes.size()));
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void CWireWriter::WriteString(std::u16string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) {
    throw CWireError("string too long for its length");
  }
  const auto length = static_cast<uint32_t>(text.size());
  // Every written string takes the UTF-16 form: FF, then the mark as FE FF. A 300-character text
  // then gets FF and the u16 2C 01 as its length.
  WriteByte(kWireLongLength);
  WriteU16(kWireUtf16Mark);
  if (length < kOneByteLengthLimit) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < kWireUtf16Mark) {
    WriteByte(kWireLongLength);
    WriteU16(static_cast<uint16_t>(length));
  } else {
    WriteByte(kWireLongLength);
    WriteU16(kWireWideLength);
    WriteU32(length);
  }
  m_bytes.reserve(m_bytes.size() + text.size() * 2);
  for (const char16_t c : text) WriteU16(static_cast<uint16_t>(c));
}

const uint8_t* CWireReader::Take(size_t count, const char* what) {
  // On failure the offset does not move, and the message names what was being read and how many
  // bytes were short.
  if (count > Remaining()) {
    throw CWireError(std::string("body ends inside ") + what + ": " + std::to_string(count) +
                     " bytes needed, " + std::to_string(Remaining()) + " left");
  }
  const uint8_t* start = m_bytes + m_offset;
  m_offset += count;
  return start;
}

uint8_t CWireReader::ReadByte() { return *Take(1, "a byte"); }

uint16_t CWireReader::ReadU16() { return static_cast<uint16_t>(LoadLittleEndian(Take(2, "a u16"), 2)); }

uint32_t CWireReader::ReadU32() { return static_cast<uint32_t>(LoadLittleEndian(Take(4, "a u32"), 4)); }

int64_t CWireReader::ReadTime() { return static_cast<int64_t>(LoadLittleEndian(Take(8, "a time"), 8)); }

std::vector<uint8_t> CWireReader::ReadBytes() {
  const uint32_t count = ReadU32();
  // Take checks the count against the bytes left before the vector is made, so a huge count in a
  // short body throws instead of allocating.
  const uint8_t* bytes = Take(count, "a byte array");
  return std::vector<uint8_t>(bytes, bytes + count);
}

std::u16string CWireReader::ReadString() {
  bool wide = false;
  uint32_t length = ReadByte();
  if (length == kWireLongLength) {
    const uint16_t word = ReadU16();
    if (word == kWireUtf16Mark) {
      wide = true;
      length = ReadByte();
      if (length == kWireLongLength) {
        const uint16_t wideWord = ReadU16();
        // A second mark after the first is refused, while FFFF after the mark still brings a u32
        // length.
        if (wideWord == kWireUtf16Mark) throw CWireError("string length form repeats the UTF-16 mark");
        length = wideWord == kWireWideLength ? ReadU32() : wideWord;
      }
    } else {
      length = word == kWireWideLength ? ReadU32() : word;
    }
  }
  // Without the mark the length counts bytes of UTF-8, which are widened to UTF-16.
  if (!wide) {
    const uint8_t* bytes = Take(length, "an 8-bit string");
    return platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  // The length is widened to size_t before doubling, so the byte count cannot wrap in 32 bits.
  const uint8_t* bytes = Take(static_cast<size_t>(length) * 2, "a UTF-16 string");
  std::u16string text(length, u'\0');
  for (uint32_t i = 0; i < length; ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return text;
}
