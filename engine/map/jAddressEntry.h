// The houses of the streets, as the map archive's "address" entry keeps them. The entry is a
// keyed entry (jChartSet::ReadEntry) whose key is the index of a street feature in the map
// set's base chart; a street's record is a run of houses without padding, each
//   f32 latitude, f32 longitude (radians), the house number in the map's code page, a zero byte.
// Records come from the map file, so the walk never leaves the record: a house that does not
// fit whole (fewer than 8 bytes left, or a number without its zero before the record's end)
// ends the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class jChartSet;

inline constexpr char kAddressEntryName[] = "address";

struct jHouseRecord {
  double latitude = 0.0;    // radians, widened from the file's float
  double longitude = 0.0;   // radians
  std::string_view number;  // 8-bit text in the map's code page, without its zero
};

// Walks the houses of one record in file order. The walker does not own the bytes.
class jHouseWalker {
 public:
  jHouseWalker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // The next whole house; false at the record's end or at a truncated house.
  bool Next(jHouseRecord& house);

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

// One street's record read from a map set: into a buffer of its own when it fits, else into an
// engine block of its size + 1 (the caller's buffer is always one byte larger than the record,
// so the text after the last house is zero-ended). The block is freed with the object.
class jAddressRecord {
 public:
  static constexpr int32_t kLocalCapacity = 1023;
  // A larger record is refused rather than allocated: no street holds a million houses, and
  // the size comes from the file.
  static constexpr uint32_t kMaxRecordBytes = 16u << 20;

  jAddressRecord() = default;
  ~jAddressRecord();
  jAddressRecord(const jAddressRecord&) = delete;
  jAddressRecord& operator=(const jAddressRecord&) = delete;

  // Reads the record of the street feature from the map set's "address" entry; false, with
  // the record empty, when there is none or it cannot be read.
  bool Read(jChartSet& mapSet, int32_t streetFeature);

  const uint8_t* Data() const { return m_heap != nullptr ? m_heap : m_local; }
  uint32_t Size() const { return m_size; }
  // True when the record needed an engine block.
  bool OnHeap() const { return m_heap != nullptr; }
  jHouseWalker Houses() const { return {Data(), m_size}; }

 private:
  void Release();

  uint8_t m_local[kLocalCapacity + 1] = {};
  uint8_t* m_heap = nullptr;  // jAlloc block
  uint32_t m_size = 0;
};
