// The road-graph file: the map archive's entry "Router.ndx" and the router cache file beside the
// map share one layout, little-endian, packed:
//
//   u16 version (4; 3 was written before going on round a roundabout and entering a road open
//   only to reach places on it had classes of their own, and is read as another format)
//   u16 length + bytes: the Catalog's "#title:", terminating NUL included in the length
//   u16 length + bytes: "#loctitle:"
//   u16 length + bytes: "#copyright:"
//   u16 "#version:", u16 "#subversion:", u32 "#scale:", u16 "#codepage:"
//   u32 road count N (the base chart's object count), u32 link count M
//   N x u32 roadFeature; 3N x u32 edges (2N jRouterEdge, then N roadInfo);
//   2N x u32 link heads; (M + 5) x u32 links
//
// A file belongs to one edition of a map: every header value must equal the map set's current
// Catalog value (texts compared as 8-bit strings) and N the base chart's object count. The file
// is outside input: every count, index and target is checked against the file's size and the
// graph before the graph is used, and the reserved entries (links 0-4, road 0's directions,
// the heads of directions 0 and N) are set afresh after reading, whatever the file held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text/jRefusal.h"

class jChart;

// What reading a road graph refused (see jRefusal.h); the values are the numbers its log line
// names, in its order.
enum class jGraphRefusal : uint8_t {
  kNone,
  kShortHeader,        // bytes read, file bytes; part names what ran past the end
  kRoadCount,          // roads, the chart's roads, most roads
  kLinkCount,          // links, most links
  kShorterThanCounts,  // file bytes, roads, links, bytes needed
  kShortRead,          // roads, links, file bytes
  kRoadFeature,        // road, feature, features
  kLinkList,           // direction, first link, end link, link entries
  kReservedLinks,      // direction, first link
  kLinkTarget,         // link, target, directions
  kNoIndex,            // (none): the routing index of a chart could not be loaded
};
class jChartSet;
class jInStream;
class jRouter;

inline constexpr char kRouterEntryName[] = "Router.ndx";
inline constexpr uint16_t kGraphFileVersion = 4;

// The Catalog values a graph file is tied to.
struct jGraphFileHeader {
  std::string title;
  std::string localTitle;
  std::string copyright;
  uint16_t version = 0;
  uint16_t subversion = 0;
  uint32_t scale = 0;
  uint16_t codePage = 0;

  bool operator==(const jGraphFileHeader&) const = default;
};

// The map set's current Catalog values.
jGraphFileHeader GraphHeaderOf(const jChartSet& mapSet);

enum class jGraphReadResult {
  Loaded,    // the graph stands in the router (roadInfo set; chart and penaltyScale not)
  Rejected,  // wrong version, header or counts, short or malformed: the router holds no graph
  NoMemory,  // the arrays could not be placed or allocated: the router holds no graph
};

// Reads a graph file of sourceSize bytes into the router (which must hold no graph), for the
// chart it must describe and the header it must carry. The arrays go where
// jRouter::MapGraphMemory places them, else into four engine heap blocks. Malformed files are
// logged with sourceName; a mismatching header is not (an older edition's file is expected).
jGraphReadResult ReadGraphFile(jRouter& router, jInStream& stream, uint64_t sourceSize,
                               const jGraphFileHeader& expected, const jChart& chart,
                               std::string_view sourceName);

// The whole file for the router's graph; empty when the router holds no graph or memory runs out.
std::string GraphFileBytes(const jGraphFileHeader& header, const jRouter& router);
