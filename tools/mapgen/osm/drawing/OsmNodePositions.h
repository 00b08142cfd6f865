// The node positions the ways of a file are drawn with, kept in a file so that memory does not
// grow with the input (16 bytes a node; ids may be as sparse as they come). A look-up goes
// straight to a bucket of ids through a table held in memory (a bucket for every 16 nodes on
// average, 4 bytes each), then reads the entry as far into the bucket as the id is from the
// bucket's lowest (a renumbered region's ids run on mostly without a gap), searching the
// bucket's few entries of the file only when that is not the id's first, instead of the whole
// file: a region's ways look up tens of millions of nodes, and the whole file's binary
// search missed the cache at nearly every step. The answers are those of osmium's
// NodeLocationsForWays over the same index (the first entry of an id; none for a negative id).
#pragma once

#include <osmium/handler.hpp>
#include <osmium/index/map/sparse_file_array.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/types.hpp>
#include <osmium/osm/way.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace osmimport {

using OsmLocationIndex =
    osmium::index::map::SparseFileArray<osmium::unsigned_object_id_type, osmium::Location>;

class OsmNodePositions : public osmium::handler::Handler {
 public:
  explicit OsmNodePositions(OsmLocationIndex& index) : m_index(index) {}
  OsmNodePositions(const OsmNodePositions&) = delete;
  OsmNodePositions& operator=(const OsmNodePositions&) = delete;

  // Nodes with a negative id are not kept, as osmium's handler keeps them only in an index of
  // their own.
  void node(const osmium::Node& node);
  // Sets each node's position, an invalid one where the file held none (an extract's edge).
  void way(osmium::Way& way);

  // The position of a node, invalid when it is not in the index.
  osmium::Location Find(osmium::object_id_type id);

 private:
  static constexpr size_t kNodesPerBucket = 16;

  // Sorts the index when the nodes came out of order and makes the table; once, after the last
  // node.
  void Prepare();
  // The index of the first entry whose id is not below id (the entries' count when none is).
  size_t LowerBound(osmium::unsigned_object_id_type id) const;

  OsmLocationIndex& m_index;
  // Bucket b holds the ids from m_lowest + (b << m_shift); m_starts[b] is its first entry, and
  // one more start closes the last bucket. Empty when the entries are too many for 32 bits.
  std::vector<uint32_t> m_starts;
  osmium::unsigned_object_id_type m_lowest = 0;
  int m_shift = 0;
  osmium::unsigned_object_id_type m_lastId = 0;
  bool m_mustSort = false;
  bool m_prepared = false;
  size_t m_last = 0;  // the entry last found: a way's next node is often the next entry
};

}  // namespace osmimport
