/*
 * Reads one street's address record from a map set and walks the houses in it. Read asks the map
 * set for the record, first into a fixed local buffer and then, if that is too small, into a heap
 * block of the reported size. In both cases it writes a zero after the last byte. Houses() hands
 * the bytes to a jHouseWalker, which yields one whole house on each Next call until the record
 * ends.
 */
#include "engine/map/jAddressEntry.h"

#include <cstring>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChartSet.h"

namespace {

constexpr size_t kHousePositionBytes = 8;  // two f32

// Copying with memcpy reads the float even at an unaligned offset.
double WidenFloat(const uint8_t* p) {
  float value = 0.0f;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

bool jHouseWalker::Next(jHouseRecord& house) {
  // Even an empty number needs its zero byte, so exactly 8 bytes left cannot hold a house.
  if (m_data == nullptr || m_offset >= m_size || m_size - m_offset <= kHousePositionBytes) {
    return false;
  }
  const uint8_t* at = m_data + m_offset;
  const uint8_t* text = at + kHousePositionBytes;
  const size_t room = m_size - m_offset - kHousePositionBytes;
  const void* zero = std::memchr(text, 0, room);
  if (zero == nullptr) {
    // Moving to the end makes every later call return false as well.
    m_offset = m_size;
    return false;
  }
  const auto length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - text);
  house.latitude = WidenFloat(at);
  house.longitude = WidenFloat(at + 4);
  house.number = std::string_view(reinterpret_cast<const char*>(text), length);
  // For example, the number "12" advances the walk by 8 + 2 + 1 = 11 bytes.
  m_offset += kHousePositionBytes + length + 1;
  return true;
}

jAddressRecord::~jAddressRecord() { Release(); }

void jAddressRecord::Release() {
  if (m_heap != nullptr) jFree(m_heap, __FILE__, __LINE__);
  m_heap = nullptr;
  m_size = 0;
}

bool jAddressRecord::Read(jChartSet& mapSet, int32_t streetFeature) {
  Release();
  int32_t size = mapSet.ReadEntry(kAddressEntryName, streetFeature, m_local, kLocalCapacity);
  if (size > 0) {
    m_size = static_cast<uint32_t>(size);
    // m_local is one byte longer than the capacity passed to ReadEntry, so the zero fits even
    // after a full 1023-byte record.
    m_local[m_size] = 0;
    return true;
  }
  if (size == 0) return false;
  // A negative result is taken as the size the record needs. Widening to int64 before negating
  // keeps INT32_MIN from overflowing.
  const auto needed = static_cast<uint32_t>(-static_cast<int64_t>(size));
  if (needed > kMaxRecordBytes) {
    jErrorLogDated("address record of street %d in %s: %u bytes is beyond any street (at most %u)",
                   static_cast<int>(streetFeature),
                   jArchivePathForLog(mapSet.Archive()).c_str(), static_cast<unsigned>(needed),
                   static_cast<unsigned>(kMaxRecordBytes));
    return false;
  }
  m_heap = static_cast<uint8_t*>(jAlloc(needed + 1, __FILE__, __LINE__));
  if (m_heap == nullptr) return false;
  size = mapSet.ReadEntry(kAddressEntryName, streetFeature, m_heap, static_cast<int32_t>(needed));
  // The second read can still fail. Releasing the block leaves the record empty, as the header
  // promises.
  if (size <= 0) {
    Release();
    return false;
  }
  m_size = static_cast<uint32_t>(size);
  m_heap[m_size] = 0;
  return true;
}
