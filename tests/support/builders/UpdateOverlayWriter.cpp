/*
 * Encodes update-file words and writes the writer's gathered lists in the format's fixed order. A
 * declared count, a missing stamp or truncation yields files whose header disagrees with their
 * contents.
 */
#include "tests/support/builders/UpdateOverlayWriter.h"

#include "engine/core/jLittleEndian.h"
#include "platform/files/File.h"

namespace testsupport {
// With a side flag the road keeps 20 bits, so road 5 at 60 km/h forward gives 0x8000053C.
uint32_t UpdateSpeedWord(uint32_t road, uint8_t speedKmh, SpeedSide side) {
  switch (side) {
    case SpeedSide::kForward: return 0x80000000u | (road & 0xFFFFFu) << 8 | speedKmh;
    case SpeedSide::kReverse: return 0x40000000u | (road & 0xFFFFFu) << 8 | speedKmh;
    case SpeedSide::kBoth: break;
  }
  // Both sides keep the road unmasked, and the shift drops its top 8 bits.
  return road << 8 | speedKmh;
}

uint32_t UpdateTurnWord(uint32_t road, bool preferReverse) {
  return (road & 0xFFFFFFu) | (preferReverse ? 0x01000000u : 0u);
}

uint32_t UpdateDirectionWord(uint32_t road, uint8_t state) { return road << 8 | state; }

UpdateOverlayWriter& UpdateOverlayWriter::DeclaredCount(int list, uint32_t count) {
  m_declared[list] = count;
  return *this;
}

std::string UpdateOverlayWriter::Bytes() const {
  auto count = [&](int list, size_t given) {
    // A declared count replaces the real size of that list while all given words are still
    // written.
    return m_declared[list].value_or(static_cast<uint32_t>(given));
  };
  std::string out;
  ::PutU32(out, m_version);
  if (m_version > 2) ::PutU16(out, static_cast<uint16_t>(m_mapVersion));
  ::PutU32(out, count(0, m_speeds.size()));
  for (uint32_t word : m_speeds) ::PutU32(out, word);
  const uint32_t turnCount = count(1, m_turns.size());
  ::PutU32(out, turnCount);
  // The allow count depends on the turn count actually written, declared or real.
  if (m_version > 1 && turnCount != 0) ::PutU32(out, m_allowCount);
  for (uint32_t word : m_turns) ::PutU32(out, word);
  ::PutU32(out, count(2, m_directions.size()));
  for (uint32_t word : m_directions) ::PutU32(out, word);
  if (m_stamp) ::PutU32(out, static_cast<uint32_t>(*m_stamp));
  return out;
}

bool UpdateOverlayWriter::WriteTo(std::u16string_view path) const {
  return platform::WriteFileAtomically(path, Bytes());
}

bool UpdateOverlayWriter::WriteTruncatedTo(std::u16string_view path, size_t size) const {
  const std::string bytes = Bytes();
  // substr clamps a size past the end, which writes the whole file.
  return platform::WriteFileAtomically(path, bytes.substr(0, size));
}

}  // namespace testsupport
