// The road objects of a chart by place, so that a route end finds its nearest roads by looking
// at the few squares around it instead of every road of the chart.
//
// A grid of squares over the box of all road objects; each object the chart's road features
// (kinds 1-3) list is entered, once per listing, in every square its box touches, an object
// whose box spans very many squares in a short list every query reads. Listings keep their
// number in the order the chart's features list them, so that a nearest-road search over the
// listings a query gives, taken in that order, sees them as the walk over the whole chart does.
// The grid holds no geometry: the chart is read for the boxes and points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "platform/LargeBlocks.h"

class jChart;
class jFilePages;

class jRoadGrid final : public jGraphAid {
 public:
  // The grid of the chart's roads; false when memory ran out (the grid is then empty).
  bool Build(const jChart& chart);

  // The listings whose object's box may lie within reach of (x, y) (every listing whose box
  // touches the square of side 2 reach around it, and maybe more), in the chart's order. True
  // when they are all the listings there are.
  bool Listings(double x, double y, double reach, std::vector<uint32_t>& out) const;
  // The road object of a listing; 0 for a grid kept in its file when it cannot be read.
  uint32_t Road(uint32_t listing) const;
  uint32_t ListingCount() const { return m_roadCount; }
  // True once a grid kept in its file read what the grid cannot hold, or could not read (the
  // file cut short or written over since it was opened): its answers since are not to be used.
  bool Faulted() const { return m_faulted; }
  // The side of a square, chart units.
  double Side() const { return m_side; }

  // The grid as bytes, kept with what else is derived from the chart (little-endian: f64 left,
  // top, side; i32 columns, rows; u32 counts of roads, wide listings and listings; the four
  // arrays, the square offsets columns x rows + 1). Empty when memory runs out.
  std::string Bytes() const;
  // The grid from Bytes for the chart: false (the grid empty) when the bytes are malformed or
  // name an object the chart does not hold. bytes advances past what was read.
  bool FromBytes(std::string_view& bytes, const jChart& chart);
  // The same from size bytes of a file at at, kept in the file: the head, the wide listings and
  // the squares' offsets are read and checked now, the roads and the squares' listings (most of
  // the bytes, of which a query needs a few) as queries reach them, each checked as it is read
  // (a fault is Faulted()). False also when the file does not hold them all or holds more. The
  // file's pages are read as the grid is asked: such a grid is asked from one thread at a time,
  // as the hierarchy read beside it is.
  bool FromFile(std::shared_ptr<jFilePages> file, uint64_t at, uint64_t size, const jChart& chart);

 private:
  void Clear();
  template <typename Source>
  bool ReadHead(Source& in, uint32_t (&counts)[3], uint64_t& squares);
  template <typename Source>
  bool Read(Source& in, const jChart& chart);
  void Fault() const { m_faulted = true; }

  // Arrays of megabytes for a large map, made at its first route: blocks of their own, given back
  // whole when the grid goes.
  using Words = std::vector<uint32_t, platform::LargeBlockAllocator<uint32_t>>;
  Words m_roads;     // by listing: the road object
  Words m_wide;      // listings whose box spans too many squares to enter
  Words m_firstOf;   // by square (columns in a row, rows), then one more: where its listings
                     // begin in m_listings
  Words m_listings;  // the listings of each square, in the chart's order
  // A grid kept in its file has m_roads and m_listings there, at these places.
  std::shared_ptr<jFilePages> m_file;
  uint64_t m_roadsAt = 0;
  uint64_t m_listingsAt = 0;
  uint32_t m_roadCount = 0;     // listings (m_roads' size)
  uint32_t m_listingCount = 0;  // the squares' listings (m_listings' size)
  uint32_t m_objectCount = 0;   // of the chart: a road read from the file lies below
  mutable bool m_faulted = false;
  double m_left = 0.0;
  double m_top = 0.0;
  double m_side = 1.0;  // of a square, chart units
  int32_t m_columns = 0;
  int32_t m_rows = 0;
};
