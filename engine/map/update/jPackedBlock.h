// Packed blocks: how a version-4 jam file stores one column of k signed 32-bit integers. The
// first byte is the encoding:
//   0 raw     k little-endian signed 32-bit values follow.
//   1 scaled  a bit stream (jBitReader.h) of: number c, number s, a 5-bit width w, then k fields
//             of w bits; value i = c + s * field i. With w = 0 every value is c.
//   2 delta   a bit stream of: number c, number s, number f, a 5-bit width w, then k - 1 fields;
//             value 0 = f, value i = value i-1 + c + s * field i.
// In both bit-packed encodings the fields run backwards: the first field in the stream belongs
// to the last value, the last field to value 0 (scaled) or 1 (delta). Arithmetic wraps modulo
// 2^32, as the writers rely on for steps that do not fit a signed value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/map/update/jJamFormat.h"

// Extra bits a bit-packed stream may spend on its leading numbers, beyond 32 per value.
constexpr uint64_t kPackedNumberSlackBits = 100;

// A packed block opened for decoding in chunks: Open checks the encoding, reads the leading
// numbers and makes sure the block holds every field of count values, so that Decode, which
// reads fixed-width fields at computed positions, can no longer fail. The block's bytes stay
// with the caller and must outlive the column.
class jPackedColumn {
 public:
  // False when the block is invalid (see DecodePackedBlock).
  bool Open(uint32_t count, const uint8_t* block, size_t blockSize);
  // Values [first, first + n) of the opened block, first + n <= count. A delta block is
  // decoded as a running sum: its chunks must come in order, from value 0 on, without gaps.
  void Decode(uint32_t first, uint32_t n, int32_t* out);
  // (bits read, the encoding byte's 8 included, + 7) / 8.
  size_t BytesUsed() const { return m_bytesUsed; }

 private:
  const uint8_t* m_stream = nullptr;  // the bytes after the encoding byte
  size_t m_streamSize = 0;
  uint8_t m_encoding = kPackedRaw;
  uint32_t m_count = 0;
  uint32_t m_base = 0;
  uint32_t m_step = 0;
  uint32_t m_last = 0;  // delta: the value before the next chunk
  int m_width = 0;
  uint64_t m_fieldsStartBits = 0;
  size_t m_bytesUsed = 0;
};

// Decodes count values from the blockSize bytes at block into values (room for count). 0 ok,
// 1 invalid: an unknown encoding, a number past the bound of count * 32 + 100 bits, or any
// read past the block's end. *bytesUsed is (bits read, the encoding byte's 8 included, + 7) / 8;
// bytes after them are not looked at.
int32_t DecodePackedBlock(uint32_t count, const uint8_t* block, size_t blockSize, size_t* bytesUsed,
                          int32_t* values);
