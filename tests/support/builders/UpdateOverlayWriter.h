// Writes update files (versions 1 to 3, with or without the stamp trailer) from the format's
// description, independently of the reader, so tests can build good files and bad ones:
//
//   u32 version v; [v > 2: i16 map version]; u32 S, S speed words; u32 T;
//   [v > 1 and T != 0: u32 A]; T turn words; u32 D, D direction words; [i32 stamp]
//
// all little-endian. Speed word: low byte km/h, bit 31 forward only, bit 30 reverse only, road
// in bits 8-27 with either bit and in bits 8-31 without. Turn word: road in bits 0-23, bit 24
// prefers the road's reverse direction. Direction word: low byte state, road in bits 8-31.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class SpeedSide { kBoth, kForward, kReverse };

uint32_t UpdateSpeedWord(uint32_t road, uint8_t speedKmh, SpeedSide side = SpeedSide::kBoth);
uint32_t UpdateTurnWord(uint32_t road, bool preferReverse = false);
uint32_t UpdateDirectionWord(uint32_t road, uint8_t state);

class UpdateOverlayWriter {
 public:
  UpdateOverlayWriter& Version(uint32_t version) { m_version = version; return *this; }
  // Written only for versions above 2.
  UpdateOverlayWriter& MapVersion(int16_t value) { m_mapVersion = value; return *this; }
  UpdateOverlayWriter& Speed(uint32_t word) { m_speeds.push_back(word); return *this; }
  UpdateOverlayWriter& Turn(uint32_t from, uint32_t to) {
    m_turns.push_back(from);
    m_turns.push_back(to);
    return *this;
  }
  // One turn word alone (an unpaired last word).
  UpdateOverlayWriter& TurnWord(uint32_t word) { m_turns.push_back(word); return *this; }
  // Written only for versions above 1 and a turn count other than 0.
  UpdateOverlayWriter& AllowCount(uint32_t count) { m_allowCount = count; return *this; }
  UpdateOverlayWriter& Direction(uint32_t word) { m_directions.push_back(word); return *this; }
  UpdateOverlayWriter& Stamp(std::optional<int32_t> stamp) { m_stamp = stamp; return *this; }
  // Declares a count other than the words given (0 speeds, 1 turns, 2 directions).
  UpdateOverlayWriter& DeclaredCount(int list, uint32_t count);

  std::string Bytes() const;
  // Bytes() into a file (replacing it); false when it cannot be written.
  bool WriteTo(std::u16string_view path) const;
  // The first size bytes of Bytes() into a file.
  bool WriteTruncatedTo(std::u16string_view path, size_t size) const;

 private:
  uint32_t m_version = 3;
  int16_t m_mapVersion = -1;
  std::vector<uint32_t> m_speeds;
  std::vector<uint32_t> m_turns;
  uint32_t m_allowCount = 0;
  std::vector<uint32_t> m_directions;
  std::optional<int32_t> m_stamp = 1;
  std::optional<uint32_t> m_declared[3];
};

}  // namespace testsupport
