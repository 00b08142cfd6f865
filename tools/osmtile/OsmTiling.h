// Makes a large OpenStreetMap test extract from a small one: N x N copies of the source laid
// side by side, each copy's ids moved into a range of its own (as sparse as a real country's),
// and neighbouring copies joined by primary roads, so that an import of the result has roads
// that run across the whole tiling. The source is read once and held (a city's extract is a few
// megabytes); the copies are written one after the other, never all held at once, as a sorted
// .osm.pbf (nodes, then ways, then relations, each in id order).
#pragma once

#include <cstdint>
#include <string>

namespace osmtile {

struct TilingOptions {
  std::string input;   // .osm.pbf or .osm
  std::string output;  // .osm.pbf, written whole or not at all
  int tiles = 2;       // N: the tiling is N x N copies
  // The distance between the ids of one copy and the next; 0: the smallest power of ten above
  // the source's largest id.
  int64_t idStride = 0;
};

struct TilingSummary {
  int64_t idStride = 0;
  int64_t nodes = 0;       // written, joining roads' nodes included
  int64_t ways = 0;        // written, joining roads included
  int64_t relations = 0;   // written
  int64_t joins = 0;       // the joining roads
  double widthDeg = 0.0;   // one copy's step east
  double heightDeg = 0.0;  // one copy's step north
};

inline constexpr int kMaxTiles = 64;

// False with a reason when the source cannot be read, holds an id twice or no road to join the
// copies by or the tiling would not fit the world or the id range.
bool WriteTiling(const TilingOptions& options, TilingSummary* summary, std::string* error);

}  // namespace osmtile
