/*
 * Produces jam files in bytes: JamBitWriter packs LSB-first bit streams, the block functions turn
 * one column of int32 values into a raw, scaled or delta packed block, and JamFileWriter joins a
 * header to a version-3 or version-4 body and an optional trailer. Scaled and delta blocks share
 * ToFields, which divides the offsets from a base by their common divisor and sizes every field to
 * the largest quotient. The setters only store values; Bytes rebuilds header and body on each
 * call, and the override fields let tests write counts, lengths and blocks that disagree with the
 * records.
 */
#include "tools/mapwriter/JamFileWriter.h"
#include "engine/core/jLittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace mapwriter {
namespace {

constexpr int kMaxFieldWidth = 31;

// Common divisor of the offsets and the fields they become; fields empty when a field would
// need more than kMaxFieldWidth bits.
struct Fields {
  uint64_t step = 1;
  int width = 0;
  std::vector<uint32_t> values;
  bool fits = true;
};

// Example: offsets {0, 6, 9} give divisor 3, fields {0, 2, 3} and width 2 (the bit width of 3).
Fields ToFields(const std::vector<uint64_t>& offsets) {
  Fields f;
  uint64_t divisor = 0;
  for (uint64_t offset : offsets) divisor = std::gcd(divisor, offset);
  // gcd(0, x) is x, so the divisor stays 0 only when every offset is 0 or there are none; step 1
  // then avoids dividing by zero.
  f.step = divisor == 0 ? 1 : divisor;
  uint64_t largest = 0;
  for (uint64_t offset : offsets) {
    const uint64_t field = offset / f.step;
    largest = std::max(largest, field);
    f.values.push_back(static_cast<uint32_t>(field));
  }
  // bit_width(0) is 0, so a column of equal values gets width 0 and no field bits.
  f.width = static_cast<int>(std::bit_width(largest));
  // The step itself is written as a number, whose magnitude has at most 32 bits.
  f.fits = f.width <= kMaxFieldWidth && f.step <= UINT32_MAX;
  return f;
}

}  // namespace

// A byte is appended each time the bit count reaches a multiple of 8, and bit i of value is ORed
// in at position m_bits % 8. Example: Bits(5, 3) on an empty stream gives byte 0x05, and the next
// call continues at bit 3 of that byte.
JamBitWriter& JamBitWriter::Bits(uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    if (m_bits % 8 == 0) m_bytes.push_back('\0');
    if ((uint64_t{value} >> i) & 1) {
      m_bytes.back() =
          static_cast<char>(static_cast<uint8_t>(m_bytes.back()) | (1u << (m_bits % 8)));
    }
    ++m_bits;
  }
  return *this;
}

JamBitWriter& JamBitWriter::Number(bool positive, int selector, uint32_t magnitude) {
  Bits(positive ? 1 : 0, 1);
  Bits(static_cast<uint32_t>(selector), 2);
  return Bits(magnitude, kPackedNumberWidths[selector & 3]);
}

JamBitWriter& JamBitWriter::Number(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  int selector = 0;
  while (selector < 3 && magnitude >= (uint64_t{1} << kPackedNumberWidths[selector])) ++selector;
  return Number(value >= 0, selector, static_cast<uint32_t>(magnitude));
}

std::string JamRawBlock(const std::vector<int32_t>& values) {
  std::string out(1, static_cast<char>(JamEncoding::kRaw));
  for (int32_t value : values) PutI32(out, value);
  return out;
}

std::string JamScaledBlock(int64_t base, int64_t step, int width,
                           const std::vector<uint32_t>& fields) {
  JamBitWriter bits;
  bits.Number(base).Number(step).Bits(static_cast<uint32_t>(width), kPackedWidthBits);
  // Counts down so that the last value's field is written first; with no fields the loop does not
  // run.
  for (size_t i = fields.size(); i-- > 0;) bits.Bits(fields[i], width);
  std::string block(1, static_cast<char>(JamEncoding::kScaled));
  block.append(bits.Bytes());
  return block;
}

std::string JamDeltaBlock(int64_t base, int64_t step, int64_t first, int width,
                          const std::vector<uint32_t>& fields) {
  JamBitWriter bits;
  bits.Number(base).Number(step).Number(first).Bits(static_cast<uint32_t>(width), kPackedWidthBits);
  for (size_t i = fields.size(); i-- > 0;) bits.Bits(fields[i], width);
  std::string block(1, static_cast<char>(JamEncoding::kDelta));
  block.append(bits.Bytes());
  return block;
}

std::optional<std::string> JamScaledBlock(const std::vector<int32_t>& values) {
  // No values gives a block holding only base 0, step 1 and width 0.
  if (values.empty()) return JamScaledBlock(0, 1, 0, {});
  const int64_t base = *std::min_element(values.begin(), values.end());
  std::vector<uint64_t> offsets;
  // Offsets from the smallest value are never negative. Example: {10, 16, 19} has base 10 and
  // offsets {0, 6, 9}, hence step 3, width 2 and fields {0, 2, 3}.
  for (int32_t value : values) offsets.push_back(static_cast<uint64_t>(value - base));
  const Fields f = ToFields(offsets);
  if (!f.fits) return std::nullopt;
  return JamScaledBlock(base, static_cast<int64_t>(f.step), f.width, f.values);
}

std::optional<std::string> JamDeltaBlock(const std::vector<int32_t>& values) {
  if (values.empty()) return JamDeltaBlock(0, 1, 0, 0, {});
  std::vector<int64_t> steps;
  for (size_t i = 1; i < values.size(); ++i) {
    // Differences are taken in 64 bits, so two int32 values far apart cannot overflow here.
    steps.push_back(int64_t{values[i]} - int64_t{values[i - 1]});
  }
  const int64_t base = steps.empty() ? 0 : *std::min_element(steps.begin(), steps.end());
  std::vector<uint64_t> offsets;
  for (int64_t step : steps) offsets.push_back(static_cast<uint64_t>(step - base));
  const Fields f = ToFields(offsets);
  if (!f.fits) return std::nullopt;
  // Example: {5, 8, 14, 17} gives steps {3, 6, 3}, base 3, offsets {0, 3, 0}, step 3, width 1 and
  // fields {0, 1, 0}; a single value leaves no steps, so base is 0 and only first carries it.
  return JamDeltaBlock(base, static_cast<int64_t>(f.step), values[0], f.width, f.values);
}

std::string JamBlock(const std::vector<int32_t>& values, JamEncoding encoding) {
  // The raw block is built first as the fallback for an encoding that cannot hold the values.
  std::string raw = JamRawBlock(values);
  switch (encoding) {
    case JamEncoding::kRaw: return raw;
    case JamEncoding::kScaled: return JamScaledBlock(values).value_or(raw);
    case JamEncoding::kDelta: return JamDeltaBlock(values).value_or(raw);
    case JamEncoding::kSmallest: break;
  }
  std::string best = raw;
  // The comparison is strict, so on equal sizes raw wins over scaled, and scaled over delta.
  for (const auto& candidate : {JamScaledBlock(values), JamDeltaBlock(values)}) {
    if (candidate && candidate->size() < best.size()) best = *candidate;
  }
  return best;
}

JamFileWriter& JamFileWriter::Kind(char kind) {
  m_kind = kind;
  return *this;
}

JamFileWriter& JamFileWriter::Version(int version) {
  // Only the last two decimal digits are written: 4 gives "04" and 123 gives "23".
  m_version = {static_cast<char>('0' + version / 10 % 10), static_cast<char>('0' + version % 10)};
  return *this;
}

JamFileWriter& JamFileWriter::VersionText(const std::string& twoCharacters) {
  m_version = twoCharacters;
  return *this;
}

JamFileWriter& JamFileWriter::Name(const std::string& name) {
  // Cut to 255 characters because Header writes the length as one byte.
  m_name = name.substr(0, 255);
  return *this;
}

JamFileWriter& JamFileWriter::MapVersion(uint32_t value) {
  m_mapVersion = value;
  return *this;
}

JamFileWriter& JamFileWriter::SecondValue(uint32_t value) {
  m_secondValue = value;
  return *this;
}

JamFileWriter& JamFileWriter::Count(uint32_t count) {
  m_count = count;
  return *this;
}

JamFileWriter& JamFileWriter::Record(const JamRecordV3& record) {
  m_records.push_back(record);
  return *this;
}

JamFileWriter& JamFileWriter::Group(int index, const JamGroup& group) {
  // at() throws std::out_of_range for an index outside 0..kJamGroupCount-1.
  m_groups.at(static_cast<size_t>(index)) = group;
  return *this;
}

JamFileWriter& JamFileWriter::Body(const std::string& bytes) {
  m_body = bytes;
  return *this;
}

JamFileWriter& JamFileWriter::Trailer(const std::string& bytes) {
  m_trailer = bytes;
  return *this;
}

uint32_t JamFileWriter::RecordCount() const {
  // Only the exact text "03" counts version-3 records; any other version text counts the group
  // records, ignoring declaredCount.
  if (m_version == "03") return static_cast<uint32_t>(m_records.size());
  size_t total = 0;
  for (const JamGroup& group : m_groups) total += group.records.size();
  return static_cast<uint32_t>(total);
}

std::string JamFileWriter::Header() const {
  std::string out = "JA";
  out.push_back(m_kind);
  out += m_version;
  PutU8(out, static_cast<uint8_t>(m_name.size()));
  out += m_name;
  PutU32(out, m_mapVersion);
  PutU32(out, m_secondValue);
  // Without Count, the count is the records actually added.
  PutU32(out, m_count.value_or(RecordCount()));
  return out;
}

// Rebuilt from the current settings, so the offset follows later changes to version text or name.
size_t JamFileWriter::BodyOffset() const { return Header().size(); }

std::string JamFileWriter::BodyV3() const {
  std::string out;
  for (const JamRecordV3& r : m_records) {
    PutI32(out, r.first);
    PutI32(out, r.second);
    PutI32(out, r.third);
    // Each record is 28 bytes: three i32, this filler, one f64 and one i32.
    PutU32(out, 0xA5A5A5A5u);  // unused; not zero, so a reader that took it would show
    PutF64(out, r.timeDays);
    PutI32(out, r.fourth);
  }
  return out;
}

std::string JamFileWriter::BodyV4() const {
  std::string out;
  for (int g = 0; g < kJamGroupCount; ++g) {
    const JamGroup& group = m_groups[static_cast<size_t>(g)];
    const uint32_t count =
        group.declaredCount.value_or(static_cast<uint32_t>(group.records.size()));
    PutU32(out, count);
    // A group declared empty writes no blocks even when it holds records, and a declared nonzero
    // count still packs only the records present.
    if (count == 0) continue;
    std::array<std::vector<int32_t>, kJamColumnCount> columns;
    for (const JamRecordV4& r : group.records) {
      columns[0].push_back(r.first);
      columns[1].push_back(r.second);
      columns[2].push_back(r.third);
      columns[3].push_back(r.timeOffsetS);
      columns[4].push_back(r.fourth);
    }
    auto putColumn = [&](JamColumn which) {
      const auto c = static_cast<size_t>(which);
      const std::string block =
          group.blockOverride[c].value_or(JamBlock(columns[c], group.encoding[c]));
      PutU32(out, group.lengthOverride[c].value_or(static_cast<uint32_t>(block.size())));
      out += block;
    };
    putColumn(JamColumn::kFirst);
    if (kJamGroupCarriesSecond[g]) putColumn(JamColumn::kSecond);
    if (kJamGroupCarriesThird[g]) putColumn(JamColumn::kThird);
    // The base time sits between the value blocks and the time-offset block, as the format orders
    // them.
    PutF64(out, group.baseTimeDays);
    putColumn(JamColumn::kTime);
    putColumn(JamColumn::kFourth);
  }
  return out;
}

std::string JamFileWriter::Bytes() const {
  // A replaced body is used for any version; otherwise "03" selects the version-3 layout and every
  // other text version 4.
  std::string body = m_body ? *m_body : (m_version == "03" ? BodyV3() : BodyV4());
  return Header() + body + m_trailer;
}

}  // namespace mapwriter
