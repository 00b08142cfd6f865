// Writes road-graph files ("Router.ndx" in a map archive, the router cache beside a map) from
// the format's description, independently of the engine's reader, so tests can feed it good
// files and every kind of broken one. Little-endian, packed:
//   u16 file version (4); three texts, each a u16 length (terminating NUL included) and its
//   bytes: title, local title, copyright; u16 version, u16 subversion, u32 scale, u16 code page;
//   u32 road count N, u32 link count M; then the words of roadFeature (N), edges (2N edge words,
//   then N road words), link heads (2N) and links (M + 5).
// Word layouts: edge = speed km/h | cost << 8 | 0x40000000 when closed; road = state | length
// << 8; head = count | first << 8; link = class | target << 8 | 0x80000000 when banned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class jRouter;

namespace testsupport {

struct NdxHeader {
  uint16_t fileVersion = 4;
  std::string title;
  std::string localTitle;
  std::string copyright;
  uint16_t version = 0;
  uint16_t subversion = 0;
  uint32_t scale = 0;
  uint16_t codePage = 0;
};

struct NdxArrays {
  std::vector<uint32_t> roadFeature;  // N
  std::vector<uint32_t> edges;        // 2N edge words, then N road words
  std::vector<uint32_t> linkHeads;    // 2N
  std::vector<uint32_t> links;        // M + 5

  static uint32_t Edge(uint8_t speedKmh, uint32_t cost, bool closed) {
    return speedKmh | (cost << 8) | (closed ? 0x40000000u : 0u);
  }
  static uint32_t Road(uint8_t state, uint32_t length) { return state | (length << 8); }
  static uint32_t Head(uint8_t count, uint32_t first) { return count | (first << 8); }
  static uint32_t Link(uint32_t target, uint8_t turnClass, bool banned = false) {
    return turnClass | (target << 8) | (banned ? 0x80000000u : 0u);
  }
  bool operator==(const NdxArrays&) const = default;

  // A copy of a graph the engine holds (for files that differ from it in one place).
  static NdxArrays Of(const jRouter& router);
};

class NdxWriter {
 public:
  NdxHeader header;
  NdxArrays arrays;
  // Counts written instead of the arrays' own (the arrays are written as they are).
  std::optional<uint32_t> roadCount;
  std::optional<uint32_t> linkCount;

  std::string Build() const;
};

}  // namespace testsupport
