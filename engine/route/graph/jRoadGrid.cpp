/*
 * Builds, queries, saves and reloads a grid that lists a chart's road objects by the squares their
 * boxes touch. Build walks the road features once and turns each listed object's box into a range
 * of squares. It then fills the squares in a count-and-place pass, so each square's run of
 * listings stays in ascending listing order. Listings and Road answer from the in-memory arrays,
 * or, for a grid opened with FromFile, by reading roads and square listings from the file as
 * asked, marking the grid faulted when a read fails or a value is out of range. Bytes writes one
 * layout that FromBytes (through Read) and FromFile both parse with ReadHead, over BytesSource or
 * FileSource.
 */
#include "engine/route/graph/jRoadGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jFilePages.h"
#include "engine/route/graph/jRoadAttributes.h"

namespace {

// Listings a square holds on average, at most this many squares and this many a side.
constexpr double kListingsPerSquare = 16.0;
constexpr double kMostSquares = 1 << 22;
// Build's side is at least width / 4096, so columns = width / side + 1 is at most 4097, the bound
// ReadHead accepts.
constexpr double kMostSquaresASide = 4096;
// An object whose box touches more squares than this is read by every query instead.
constexpr int64_t kMostSquaresOfOne = 16;

}  // namespace

// Leaves m_left, m_top and m_side as they were; the zero counts are what Listings and ListingCount
// read as an empty grid.
void jRoadGrid::Clear() {
  m_roads = {};
  m_wide = {};
  m_firstOf = {};
  m_listings = {};
  m_file.reset();
  m_roadsAt = 0;
  m_listingsAt = 0;
  m_roadCount = 0;
  m_listingCount = 0;
  m_objectCount = 0;
  m_faulted = false;
  m_columns = 0;
  m_rows = 0;
}

// Only std::bad_alloc is caught: on it the grid is cleared and false returned, so a partly built
// grid is not kept.
bool jRoadGrid::Build(const jChart& chart) {
  Clear();
  try {
    // The listings as the nearest-road walk meets them, those it would pass over left out.
    std::vector<jChartBounds, platform::LargeBlockAllocator<jChartBounds>> boxes;
    // Feature 0 is passed over; a feature's geometry is one object or a block of object words, and
    // an object listed by two features becomes two listings.
    for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
      const jFeature* feature = chart.Feature(f);
      if (feature == nullptr || !IsRoadKind(GetRoadKind(chart, *feature))) continue;
      auto list = [&](uint32_t road) {
        // Word 0 and objects without points are not listed, so every listing has a box.
        const jObjectRecord* object = road != 0 ? chart.Object(road) : nullptr;
        if (object == nullptr || object->PointCount() == 0) return;
        m_roads.push_back(road);
        boxes.push_back(object->Bounds(chart));
      };
      const jRefWord geometry = feature->Geometry();
      if (geometry.Target() == jGeometryTarget::Object) {
        list(geometry.Index());
      } else if (geometry.Target() == jGeometryTarget::Block) {
        const jAttrBlock* block = chart.AttrBlock(geometry.Index());
        if (block == nullptr) continue;
        for (uint32_t i = 0; i < block->Count(); ++i) list(block->Word(i, chart).Index());
      }
    }
    // No roads: the grid stays empty and Build still succeeds; Listings then answers with nothing
    // and true.
    if (m_roads.empty()) return true;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const jChartBounds& box : boxes) {
      left = std::min(left, static_cast<double>(box.min.x));
      top = std::min(top, static_cast<double>(box.min.y));
      right = std::max(right, static_cast<double>(box.max.x));
      bottom = std::max(bottom, static_cast<double>(box.max.y));
    }
    // At least one unit each, so a single point or a line along one axis still gives a nonzero
    // area to divide.
    const double width = std::max(1.0, right - left);
    const double height = std::max(1.0, bottom - top);
    const double squares = std::clamp(m_roads.size() / kListingsPerSquare, 1.0, kMostSquares);
    // Square enough for the grid to keep within (squares + two sides) squares.
    m_side = std::max({1.0, std::sqrt(width * height / squares), width / kMostSquaresASide,
                       height / kMostSquaresASide});
    m_left = left;
    m_top = top;
    // Example: 1600 listings over a 10000 by 10000 box give squares = 100, side = sqrt(1e8 / 100)
    // = 1000 (width / 4096 is about 2.4), so columns = rows = 10 + 1 = 11.
    m_columns = static_cast<int32_t>(width / m_side) + 1;
    m_rows = static_cast<int32_t>(height / m_side) + 1;
    // Each listing's squares, worked out once, over its box.
    const double perUnit = 1.0 / m_side;
    for (jChartBounds& box : boxes) {
      // Corners are clamped into the grid, so a coordinate at the far edge lands in the last
      // column or row.
      const auto column = [&](int32_t x) {
        return std::clamp(static_cast<int32_t>((x - m_left) * perUnit), 0, m_columns - 1);
      };
      const auto row = [&](int32_t y) {
        return std::clamp(static_cast<int32_t>((y - m_top) * perUnit), 0, m_rows - 1);
      };
      // boxes is reused in place: from here on min and max hold column and row numbers, not chart
      // units.
      box = {{column(box.min.x), row(box.min.y)}, {column(box.max.x), row(box.max.y)}};
    }
    // More than 16 squares: a 5 by 4 box (20) is wide, a 4 by 4 box (16) is still entered.
    const auto wide = [](const jChartBounds& cells) {
      return int64_t{cells.max.x - cells.min.x + 1} * (cells.max.y - cells.min.y + 1) >
             kMostSquaresOfOne;
    };
    // Count, then place: each square's listings in the chart's order.
    const size_t squareCount = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
    // Each square's count goes one slot to the right (index square + 1), so the running sum below
    // turns counts straight into start offsets.
    m_firstOf.assign(squareCount + 1, 0);
    for (const jChartBounds& cells : boxes) {
      if (wide(cells)) continue;
      for (int32_t r = cells.min.y; r <= cells.max.y; ++r) {
        const size_t at = static_cast<size_t>(r) * static_cast<size_t>(m_columns) + 1;
        for (int32_t c = cells.min.x; c <= cells.max.x; ++c) ++m_firstOf[at + c];
      }
    }
    // Example with three squares holding 2, 0 and 3: [0,2,0,3] becomes [0,2,2,5], so square 0
    // takes slots 0-1, square 1 none, square 2 slots 2-4, and the last entry is the total.
    for (size_t s = 0; s < squareCount; ++s) m_firstOf[s + 1] += m_firstOf[s];
    m_listings.resize(m_firstOf[squareCount]);
    // next is each square's write position, starting at its begin offset; both passes skip wide
    // boxes, so the places counted are the places filled.
    Words next(m_firstOf.begin(), m_firstOf.end() - 1);
    // Listings are placed in increasing number, so each square's run is in chart order.
    for (uint32_t listing = 0; listing < boxes.size(); ++listing) {
      const jChartBounds& cells = boxes[listing];
      if (wide(cells)) {
        m_wide.push_back(listing);
        continue;
      }
      for (int32_t r = cells.min.y; r <= cells.max.y; ++r) {
        const size_t at = static_cast<size_t>(r) * static_cast<size_t>(m_columns);
        for (int32_t c = cells.min.x; c <= cells.max.x; ++c) m_listings[next[at + c]++] = listing;
      }
    }
    m_roadCount = static_cast<uint32_t>(m_roads.size());
    m_listingCount = static_cast<uint32_t>(m_listings.size());
    return true;
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}

// Returns true only for an empty grid or a query covering the whole grid; otherwise the answer
// holds the wide listings plus the listings of every square the query touches.
bool jRoadGrid::Listings(double x, double y, double reach, std::vector<uint32_t>& out) const {
  out.clear();
  if (m_roadCount == 0) return true;
  const double left = (x - reach - m_left) / m_side;
  const double right = (x + reach - m_left) / m_side;
  const double top = (y - reach - m_top) / m_side;
  const double bottom = (y + reach - m_top) / m_side;
  // The square of the query covers the grid: every listing.
  if (!(left > 0.0) && !(top > 0.0) && !(right < m_columns) && !(bottom < m_rows)) {
    out.resize(m_roadCount);
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = i;
    return true;
  }
  // Wholly off the grid: only the wide listings, which every partial answer carries.
  if (right < 0.0 || bottom < 0.0 || left >= m_columns || top >= m_rows) {
    out.assign(m_wide.begin(), m_wide.end());
    return false;
  }
  // Casting truncates, so left = 2.7 starts at column 2; the far ends are clamped to the last
  // column and row.
  const auto c0 = static_cast<int32_t>(std::max(0.0, left));
  const auto c1 = static_cast<int32_t>(std::min<double>(m_columns - 1, right));
  const auto r0 = static_cast<int32_t>(std::max(0.0, top));
  const auto r1 = static_cast<int32_t>(std::min<double>(m_rows - 1, bottom));
  out.assign(m_wide.begin(), m_wide.end());
  for (int32_t r = r0; r <= r1; ++r) {
    // Squares c0..c1 of row r are consecutive in m_firstOf, so their listings form one run, from
    // the start of c0 to the start of c1 + 1.
    const size_t from = m_firstOf[static_cast<size_t>(r) * m_columns + c0];
    const size_t to = m_firstOf[static_cast<size_t>(r) * m_columns + c1 + 1];
    if (m_file == nullptr) {
      out.insert(out.end(), m_listings.begin() + static_cast<ptrdiff_t>(from),
                 m_listings.begin() + static_cast<ptrdiff_t>(to));
      continue;
    }
    // The offsets were checked to rise to the listings' end when the grid was read; the
    // listings are checked here, as they are read.
    const size_t at = out.size();
    out.resize(at + (to - from));
    if (!m_file->Read(m_listingsAt + from * sizeof(uint32_t), out.data() + at,
                      (to - from) * sizeof(uint32_t))) {
      Fault();
      out.resize(at);
      continue;
    }
    // Only the largest value needs testing: the run is valid when it lies below m_roadCount.
    uint32_t last = 0;
    for (size_t i = at; i < out.size(); ++i) last = std::max(last, out[i]);
    if (to > from && last >= m_roadCount) {
      Fault();
      out.resize(at);
    }
  }
  // Sorting restores chart order across rows and merges the wide listings in; unique drops a
  // listing met in several squares.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return false;
}

// In memory the listing indexes m_roads directly; from the file it is range-checked, read, and the
// road must lie in 1..object count - 1, else the grid faults and 0 comes back.
uint32_t jRoadGrid::Road(uint32_t listing) const {
  if (m_file == nullptr) return m_roads[listing];
  uint32_t road = 0;
  if (listing >= m_roadCount ||
      !m_file->Read(m_roadsAt + uint64_t{listing} * sizeof(uint32_t), &road, sizeof road) ||
      road == 0 || road >= m_objectCount) {
    Fault();
    return 0;
  }
  return road;
}

// A failed file read or bad_alloc gives an empty string rather than a partial one.
std::string jRoadGrid::Bytes() const {
  try {
    std::string out;
    auto put = [&](const void* data, size_t size) {
      out.append(static_cast<const char*>(data), size);
    };
    auto putArray = [&](const Words& words) { put(words.data(), words.size() * sizeof(uint32_t)); };
    // A grid kept in its file gives the file's words.
    auto putFromFile = [&](uint64_t at, uint32_t count) {
      // The string is grown first and the file read into its new tail.
      const size_t start = out.size();
      out.resize(start + size_t{count} * sizeof(uint32_t));
      return m_file->Read(at, out.data() + start, size_t{count} * sizeof(uint32_t));
    };
    // Counts follow the five head fields, in the order ReadHead reads them back.
    const uint32_t counts[3] = {m_roadCount, static_cast<uint32_t>(m_wide.size()), m_listingCount};
    put(&m_left, sizeof m_left);
    put(&m_top, sizeof m_top);
    put(&m_side, sizeof m_side);
    put(&m_columns, sizeof m_columns);
    put(&m_rows, sizeof m_rows);
    put(counts, sizeof counts);
    if (m_file == nullptr) {
      putArray(m_roads);
      putArray(m_wide);
      putArray(m_listings);
    } else {
      if (!putFromFile(m_roadsAt, m_roadCount)) return {};
      putArray(m_wide);
      if (!putFromFile(m_listingsAt, m_listingCount)) return {};
    }
    putArray(m_firstOf);
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

namespace {

// Get copies and consumes exactly size bytes, or consumes nothing and fails when fewer remain;
// Rest is what FromBytes hands back.
class BytesSource {
 public:
  explicit BytesSource(std::string_view bytes) : m_in(bytes) {}
  bool Get(void* data, size_t size) {
    if (m_in.size() < size) return false;
    if (size > 0) std::memcpy(data, m_in.data(), size);
    m_in.remove_prefix(size);
    return true;
  }
  uint64_t Left() const { return m_in.size(); }
  std::string_view Rest() const { return m_in; }

 private:
  std::string_view m_in;
};

// Skip moves past bytes without reading them, and At gives the places FromFile records for the
// arrays it leaves in the file.
class FileSource {
 public:
  FileSource(const jFilePages& file, uint64_t at, uint64_t size)
      : m_file(file), m_at(at), m_left(size) {}
  bool Get(void* data, size_t size) {
    // A failed read leaves m_at and m_left as they were.
    if (m_left < size || !m_file.ReadPast(m_at, data, size)) return false;
    m_at += size;
    m_left -= size;
    return true;
  }
  uint64_t Left() const { return m_left; }
  uint64_t At() const { return m_at; }
  bool Skip(uint64_t size) {
    if (m_left < size) return false;
    m_at += size;
    m_left -= size;
    return true;
  }

 private:
  const jFilePages& m_file;
  uint64_t m_at;
  uint64_t m_left;
};

// count words from in into words: false when in holds fewer.
template <typename Source, typename Words>
bool GetWords(Source& in, Words& words, uint64_t count) {
  // Checked before resize, by division so count * 4 cannot overflow: a malformed count fails
  // instead of allocating more than the source holds.
  if (in.Left() / sizeof(uint32_t) < count) return false;
  words.resize(count);
  return in.Get(words.data(), count * sizeof(uint32_t));
}

}  // namespace

// On failure bytes is left where it was and the grid is empty; on success it points past the grid.
bool jRoadGrid::FromBytes(std::string_view& bytes, const jChart& chart) {
  BytesSource in(bytes);
  if (!Read(in, chart)) return false;
  bytes = in.Rest();
  return true;
}

// Checks the head against what Build can produce: finite origin, finite side of at least one, 1 to
// 4097 columns and rows, so squares is at most 4097 * 4097 and squares + 1 fits; squares is 0 when
// unsound.
template <typename Source>
bool jRoadGrid::ReadHead(Source& in, uint32_t (&counts)[3], uint64_t& squares) {
  auto get = [&](void* data, size_t size) { return in.Get(data, size); };
  if (!get(&m_left, sizeof m_left) || !get(&m_top, sizeof m_top) || !get(&m_side, sizeof m_side) ||
      !get(&m_columns, sizeof m_columns) || !get(&m_rows, sizeof m_rows) ||
      !get(counts, sizeof counts)) {
    return false;
  }
  const bool sound = std::isfinite(m_left) && std::isfinite(m_top) && m_side >= 1.0 &&
                     std::isfinite(m_side) && m_columns > 0 && m_rows > 0 &&
                     m_columns <= kMostSquaresASide + 1 && m_rows <= kMostSquaresASide + 1;
  squares = sound ? uint64_t(m_columns) * uint64_t(m_rows) : 0;
  return sound;
}

// The byte range must end exactly after the offsets: a short file or any byte left over fails the
// read.
bool jRoadGrid::FromFile(std::shared_ptr<jFilePages> file, uint64_t at, uint64_t size,
                         const jChart& chart) {
  Clear();
  if (file == nullptr) return false;
  FileSource in(*file, at, size);
  auto getArray = [&](Words& words, uint64_t count) { return GetWords(in, words, count); };
  try {
    uint32_t counts[3] = {};
    uint64_t squares = 0;
    // The roads and the squares' listings are passed over, their places kept.
    bool read = ReadHead(in, counts, squares);
    // Recorded even when the head failed; read being false then stops every later step.
    const uint64_t roadsAt = in.At();
    read = read && in.Skip(uint64_t{counts[0]} * sizeof(uint32_t)) && getArray(m_wide, counts[1]);
    const uint64_t listingsAt = in.At();
    read = read && in.Skip(uint64_t{counts[2]} * sizeof(uint32_t)) &&
           getArray(m_firstOf, squares + 1) && in.Left() == 0;
    if (!read) {
      Clear();
      return false;
    }
    // Every offset rising to the listings' end, every wide listing one of the grid's.
    uint32_t falls = 0;
    // OR-ing each comparison avoids a branch per offset; any fall leaves falls nonzero.
    for (size_t s = 1; s < m_firstOf.size(); ++s) falls |= m_firstOf[s - 1] > m_firstOf[s];
    uint32_t lastWide = 0;
    for (uint32_t listing : m_wide) lastWide = std::max(lastWide, listing);
    // The roads and square listings are not checked here, only as Road and Listings read them; a
    // grid with no roads is refused.
    if (falls != 0 || m_firstOf.front() != 0 || m_firstOf.back() != counts[2] || counts[0] == 0 ||
        (!m_wide.empty() && lastWide >= counts[0])) {
      Clear();
      return false;
    }
    // The file is kept only once every check passes, so a refused grid holds no file.
    m_file = std::move(file);
    m_roadsAt = roadsAt;
    m_listingsAt = listingsAt;
    m_roadCount = counts[0];
    m_listingCount = counts[2];
    // Road tests each road read from the file against this count, taken at load.
    m_objectCount = chart.ObjectCount();
    return true;
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}

// Reads every array into memory and checks it all at once, so queries on the result take the
// in-memory paths and do not fault.
template <typename Source>
bool jRoadGrid::Read(Source& in, const jChart& chart) {
  Clear();
  auto getArray = [&](Words& words, uint64_t count) { return GetWords(in, words, count); };
  try {
    uint32_t counts[3] = {};
    uint64_t squares = 0;
    if (!ReadHead(in, counts, squares) || !getArray(m_roads, counts[0]) ||
        !getArray(m_wide, counts[1]) || !getArray(m_listings, counts[2]) ||
        !getArray(m_firstOf, squares + 1)) {
      Clear();
      return false;
    }
    // Every offset rising to the end, every road an object of the chart, every listing one of
    // the grid's: counted over whole arrays without branches, as a grid is sound but for faults.
    uint32_t falls = 0;
    for (size_t s = 1; s < m_firstOf.size(); ++s) falls |= m_firstOf[s - 1] > m_firstOf[s];
    uint32_t firstRoad = ~0u, lastRoad = 0, lastListing = 0;
    for (uint32_t road : m_roads) {
      firstRoad = std::min(firstRoad, road);
      lastRoad = std::max(lastRoad, road);
    }
    for (uint32_t listing : m_wide) lastListing = std::max(lastListing, listing);
    for (uint32_t listing : m_listings) lastListing = std::max(lastListing, listing);
    // The last offset must equal the listings read, each road lie in 1..object count - 1 and each
    // listing below the road count, as Build makes them; an empty road list is refused.
    const bool ok = falls == 0 && m_firstOf.front() == 0 && m_firstOf.back() == m_listings.size() &&
                    !m_roads.empty() && firstRoad != 0 && lastRoad < chart.ObjectCount() &&
                    lastListing < m_roads.size();
    if (!ok) {
      Clear();
      return false;
    }
    m_roadCount = counts[0];
    m_listingCount = counts[2];
    return true;
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}
