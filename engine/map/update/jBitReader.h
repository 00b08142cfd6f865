// Bit reader over one packed block of a jam file. Bits are taken from each byte starting at its
// least significant bit, bytes in order, and a field of n bits is assembled least significant
// bit first (the first bit read becomes bit 0 of the field).
//
// Two limits hold. The block's end is never passed by any read: a read that would pass it
// fails, reads nothing and leaves the reader failed. The number bound (in bits from the start)
// additionally caps where a number, and a ReadBitsChecked field, may end; the block decoder sets
// it from the value count so that a corrupt stream cannot make it read numbers without end.
// The reader never owns its bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/map/update/jJamFormat.h"

static_assert(std::endian::native == std::endian::little, "bit windows are loaded in place");

// The n (1..32) bits at bit position posBits of data[0, sizeBytes), assembled least significant
// bit first. The caller makes sure they lie inside; no byte past them is loaded.
inline uint32_t LoadBitsAt(const uint8_t* data, size_t sizeBytes, uint64_t posBits, int n) {
  const size_t byte = static_cast<size_t>(posBits >> 3);
  const int shift = static_cast<int>(posBits & 7);
  uint64_t window = 0;
  if (byte + sizeof(window) <= sizeBytes) {
    std::memcpy(&window, data + byte, sizeof(window));
  } else {
    for (size_t i = byte; i < sizeBytes; ++i) window |= uint64_t{data[i]} << (8 * (i - byte));
  }
  return static_cast<uint32_t>((window >> shift) & ((uint64_t{1} << n) - 1));
}

class jBitReader {
 public:
  static constexpr int kMaxFieldBits = 32;

  jBitReader(const uint8_t* data, size_t sizeBytes, uint64_t numberBoundBits)
      : m_data(data),
        m_sizeBytes(sizeBytes),
        m_endBits(static_cast<uint64_t>(sizeBytes) * 8),
        m_boundBits(numberBoundBits) {}

  uint64_t BitsRead() const { return m_posBits; }
  uint64_t BitsLeft() const { return m_endBits - m_posBits; }
  bool Failed() const { return m_failed; }

  // n <= 8 bits; 0 when the block ends first.
  uint8_t ReadBits(int n) {
    uint32_t value = 0;
    if (n > 8 || !ReadField(n, &value)) {
      Fail();
      return 0;
    }
    return static_cast<uint8_t>(value);
  }

  // n bits into (n + 7) / 8 bytes, 8 bits per output byte, the last byte filled from its low
  // bit. False, with out untouched, when the block ends first.
  bool ReadBitString(uint32_t n, uint8_t* out) {
    if (n > BitsLeft()) return Fail();
    for (uint32_t done = 0; done < n; done += 8) {
      uint32_t byte = 0;
      ReadField(static_cast<int>(n - done < 8 ? n - done : 8), &byte);
      out[done / 8] = static_cast<uint8_t>(byte);
    }
    return true;
  }

  // A field of n <= 32 bits that must also end within the number bound.
  bool ReadBitsChecked(int n, uint32_t* value) {
    if (n < 0 || m_posBits + static_cast<uint64_t>(n) > m_boundBits) return Fail();
    return ReadField(n, value);
  }

  // A field of n <= 32 bits held only to the block's end.
  bool ReadField(int n, uint32_t* value) {
    if (n < 0 || n > kMaxFieldBits || static_cast<uint64_t>(n) > BitsLeft()) return Fail();
    if (n == 0) {
      *value = 0;
      return true;
    }
    *value = LoadBitsAt(m_data, m_sizeBytes, m_posBits, n);
    m_posBits += static_cast<uint64_t>(n);
    return true;
  }

  // A number: a sign bit (1 positive, 0 negative), a 2-bit selector of the magnitude's width,
  // then the magnitude. A 32-bit magnitude wraps as unsigned, so "positive 0xFFFFFFFF" is -1.
  // The whole number must end within the number bound. *bitsUsed is width + 3.
  bool ReadNumber(int32_t* value, int* bitsUsed) {
    uint32_t sign = 0;
    uint32_t selector = 0;
    uint32_t magnitude = 0;
    if (!ReadBitsChecked(1, &sign) || !ReadBitsChecked(2, &selector)) return false;
    const int width = kPackedNumberWidths[selector];
    if (!ReadBitsChecked(width, &magnitude)) return false;
    *value = static_cast<int32_t>(sign != 0 ? magnitude : 0u - magnitude);
    if (bitsUsed != nullptr) *bitsUsed = width + 3;
    return true;
  }

 private:
  bool Fail() {
    m_failed = true;
    return false;
  }

  const uint8_t* m_data;
  size_t m_sizeBytes;
  uint64_t m_endBits;
  uint64_t m_boundBits;
  uint64_t m_posBits = 0;
  bool m_failed = false;
};
