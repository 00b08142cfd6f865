// What a chart's names need of it, read from its stream without the rest: each feature's
// attribute-list reference, the lists' attributes and the texts. The points, objects and blocks
// are passed over in the stream's read-ahead buffer, so a name chart of 16 MB takes the memory
// of its names and their lists (a few MB) instead of all of it; the whole chart is loaded only
// when one of its objects is shown. The stream is untrusted as the chart reader's is: every run
// is measured against the declared body, a stream that is cut or does not match its checksum is
// refused, and a feature's reference past the list table names no list.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/map/chart/jChartRecords.h"

class jArchiveInStream;
class jInStream;

class jChartNames {
 public:
  // Reads the entry's stream to its end (so that its checksum is compared); kChartOk, else the
  // chart loading's result code, the tables then empty. Why it failed is logged.
  int Read(jArchiveInStream& stream);
  // The same from any stream of streamBytes bytes, read to that end.
  int Read(jInStream& stream, uint64_t streamBytes);

  // Entry 0 included, as a chart counts its features.
  uint32_t FeatureCount() const { return m_features; }
  // The feature's 1-based attribute-list reference, 0 for none (and for a feature past the table).
  uint32_t ListRef(uint32_t feature) const {
    return feature < m_features ? m_listRefs[feature] : 0;
  }
  uint32_t AttrListCount() const { return m_lists; }
  // The attributes of list index (0-based), count of them; null when it has none.
  const jAttribute* Attributes(uint32_t list, uint32_t& count) const {
    count = 0;
    if (list >= m_lists) return nullptr;
    count = m_listStarts[list + 1] - m_listStarts[list];
    return count != 0 ? m_attributes.get() + m_listStarts[list] : nullptr;
  }
  // Where ListRef's list lies in memory, for a reader that fetches it ahead.
  const void* ListAddress(uint32_t list) const {
    return list < m_lists ? m_listStarts.get() + list : nullptr;
  }
  // The text section, ending with a zero unit, and its units.
  const char16_t* TextSection() const { return m_texts.get(); }
  uint32_t TextCount() const { return m_textCount; }
  // The zero-ended text an attribute's value indexes, or null outside the section.
  const char16_t* TextValue(const jAttribute& attribute) const {
    const uint32_t index = attribute.RawValue();
    return index < m_textCount ? m_texts.get() + index : nullptr;
  }
  // Bytes held.
  size_t MemoryBytes() const;

 private:
  void Clear();

  std::unique_ptr<uint32_t[]> m_listRefs;
  std::unique_ptr<uint32_t[]> m_listStarts;  // m_lists + 1 positions in m_attributes
  std::unique_ptr<jAttribute[]> m_attributes;
  std::unique_ptr<char16_t[]> m_texts;
  uint32_t m_features = 0;
  uint32_t m_lists = 0;
  uint32_t m_attributeCount = 0;
  uint32_t m_textCount = 0;
};
