/*
 * Decodes the packed integer blocks of version-4 jam files. Open reads and checks a block's header
 * once and stores where its fixed-width fields begin, so Decode can later fill chunks of values by
 * computing each field's bit position. DecodePackedBlock is that pair applied to a whole block. A
 * delta column carries a running sum in m_last between Decode calls, so its chunks must come in
 * order.
 */
#include "engine/map/update/jPackedBlock.h"

#include <cstring>

#include "engine/map/update/jBitReader.h"

namespace {


}  // namespace

bool jPackedColumn::Open(uint32_t count, const uint8_t* block, size_t blockSize) {
  *this = jPackedColumn();
  if (blockSize == 0) return false;
  m_encoding = block[0];
  m_stream = block + 1;
  m_streamSize = blockSize - 1;
  m_count = count;
  if (m_encoding == kPackedRaw) {
    const uint64_t bytes = uint64_t{count} * sizeof(int32_t);
    if (bytes > m_streamSize) return false;
    m_bytesUsed = static_cast<size_t>(1 + bytes);
    return true;
  }
  if (m_encoding != kPackedScaled && m_encoding != kPackedDelta) return false;

  jBitReader reader(m_stream, m_streamSize, uint64_t{count} * 32 + kPackedNumberSlackBits);
  int32_t base = 0;
  int32_t step = 0;
  int32_t first = 0;
  uint32_t width = 0;
  if (!reader.ReadNumber(&base, nullptr) || !reader.ReadNumber(&step, nullptr)) return false;
  if (m_encoding == kPackedDelta && !reader.ReadNumber(&first, nullptr)) return false;
  if (!reader.ReadField(kPackedWidthBits, &width)) return false;
  // A delta block's value 0 is f and has no field, so count 5 gives 4 fields; count 0 gives 0
  // rather than wrapping.
  const uint32_t fields = m_encoding == kPackedScaled ? count : (count == 0 ? 0 : count - 1);
  const uint64_t fieldBits = uint64_t{fields} * width;
  if (fieldBits > reader.BitsLeft()) return false;

  // Stored unsigned so that c + s * field and the running sum wrap modulo 2^32 instead of
  // overflowing a signed value.
  m_base = static_cast<uint32_t>(base);
  m_step = static_cast<uint32_t>(step);
  m_last = static_cast<uint32_t>(first);
  m_width = static_cast<int>(width);
  m_fieldsStartBits = reader.BitsRead();
  // Example: 70 header bits and 3 fields of 4 bits give (8 + 70 + 12 + 7) / 8 = 12 bytes.
  m_bytesUsed = static_cast<size_t>((8 + reader.BitsRead() + fieldBits + 7) / 8);
  return true;
}

void jPackedColumn::Decode(uint32_t first, uint32_t n, int32_t* out) {
  if (m_encoding == kPackedRaw) {
    if (n != 0) {
      std::memcpy(out, m_stream + size_t{first} * sizeof(int32_t), size_t{n} * sizeof(int32_t));
    }
    return;
  }
  // The fields run backwards: value i's field lies (count - 1 - i) fields into the stream.
  // Members are copied to locals: out may alias them as far as the compiler knows.
  const uint8_t* stream = m_stream;
  const size_t streamSize = m_streamSize;
  const uint32_t base = m_base;
  const uint32_t step = m_step;
  const int width = m_width;
  const uint64_t widthBits = static_cast<uint64_t>(width);
  auto fieldAt = [&](uint64_t pos) -> uint32_t {
    return width == 0 ? 0 : LoadBitsAt(stream, streamSize, pos, width);
  };
  if (m_encoding == kPackedScaled) {
    // Example: count 3, first 0, width 4: the first position is start + 8 bits (value 0's field),
    // then start + 4, then start.
    uint64_t pos = m_fieldsStartBits + uint64_t{m_count - 1 - first} * widthBits;
    for (uint32_t j = 0; j < n; ++j, pos -= widthBits) {
      out[j] = static_cast<int32_t>(base + step * fieldAt(pos));
    }
    return;
  }
  uint32_t value = m_last;
  uint32_t j = 0;
  // Value 0 is f itself, with no field.
  if (first == 0 && n != 0) out[j++] = static_cast<int32_t>(value);
  // From value 1 on, each value adds c + s * its own field, found as in a scaled block.
  uint64_t pos = m_fieldsStartBits + uint64_t{m_count - 1 - (first + j)} * widthBits;
  for (; j < n; ++j, pos -= widthBits) {
    value += base + step * fieldAt(pos);
    out[j] = static_cast<int32_t>(value);
  }
  // Kept so the next chunk continues the sum.
  m_last = value;
}

int32_t DecodePackedBlock(uint32_t count, const uint8_t* block, size_t blockSize, size_t* bytesUsed,
                          int32_t* values) {
  *bytesUsed = 0;
  jPackedColumn column;
  // bytesUsed stays 0 on failure.
  if (!column.Open(count, block, blockSize)) return 1;
  column.Decode(0, count, values);
  *bytesUsed = column.BytesUsed();
  return 0;
}
