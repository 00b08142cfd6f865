#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"

// GCC's overread check misjudges the area assembler's copy of an object's user name once it is
// inlined here; the headers are otherwise warning-free. clang has no such check.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/object_pointer_collection.hpp>
#include <osmium/osm/object_comparisons.hpp>
#include <osmium/relations/manager_util.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/text/jCodePageSpelling.h"
#include "engine/core/text/jNameSpelling.h"
#include "platform/Text.h"
#include "tools/mapgen/osm/OsmGeometry.h"
#include "tools/mapgen/osm/drawing/OsmNodePositions.h"

namespace osmimport {

namespace {

constexpr double kMetresPerLevel = 3.0;
constexpr double kMetresPerFoot = 0.3048;
// Heights beyond this are taken for mistakes (the tallest building is under 830 m).
constexpr double kMaxHeightM = 1000.0;
constexpr size_t kMinRingPoints = 4;  // a closed triangle

bool ClassifyPlace(const char* value, OsmPlaceKind* kind);
int64_t ParsePopulation(const char* value);

// The sort key of a point of interest: nodes and areas in one order. Ids come from the file and
// may lie anywhere in their range, so the key wraps rather than overflows; any fixed order will
// do.
int64_t PoiOrder(int64_t id, bool area) {
  return static_cast<int64_t>(static_cast<uint64_t>(id) * 2u + (area ? 1u : 0u));
}

// The keys whose closed ways and multipolygons can make a drawn area, a building or a point of
// interest shown at an area's middle.
osmium::TagsFilter AreaFilter() {
  osmium::TagsFilter filter{false};
  for (const char* key : {"building", "landuse", "natural", "leisure", "amenity", "man_made",
                          "waterway", "place", "water", "tourism", "shop", "highway", "railway",
                          "aeroway", "public_transport"}) {
    filter.add_rule(true, osmium::TagMatcher{key});
  }
  return filter;
}

class DrawingHandler : public osmium::handler::Handler {
 public:
  DrawingHandler(const OsmFrame& frame, const OsmDrawingReadOptions& options,
                 OsmDrawingData& data)
      : m_frame(frame), m_options(options), m_data(data) {}

  void node(const osmium::Node& node) {
    ReadPlace(node);
    OsmPoiKind kind;
    if (node.tags().empty() || !ClassifyPoi(node.tags(), &kind)) return;
    if (!node.location().valid()) return;
    if (!Spend(1, "points of interest")) return;
    DrawnPoi poi;
    poi.id = PoiOrder(node.id(), false);
    poi.kind = kind;
    poi.name = Name(node.tags());
    poi.at = Project(node.location());
    m_data.pois.push_back(std::move(poi));
  }

  void way(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    if (tags.empty()) return;
    if (const char* natural = tags["natural"]; natural != nullptr &&
                                                std::strcmp(natural, "coastline") == 0) {
      CoastWay coast;
      coast.id = way.id();
      if (!WayPoints(way, &coast.points, &coast.firstNode, &coast.lastNode)) return;
      if (!Spend(coast.points.size(), "coastline ways")) return;
      m_data.coast.push_back(std::move(coast));
      return;
    }
    OsmLineKind kind;
    int layer = 0;
    if (!ClassifyLine(tags, &kind, &layer)) return;
    // A closed pier is drawn as an area.
    if (kind == OsmLineKind::Pier && way.is_closed()) return;
    DrawnLine line;
    line.id = way.id();
    line.kind = kind;
    line.layer = static_cast<int8_t>(layer);
    line.oneWay = static_cast<int8_t>(IsRoad(kind) ? OneWayOf(tags) : 0);
    const char* highway = tags["highway"];
    line.link = highway != nullptr && std::strstr(highway, "_link") != nullptr;
    line.name = Name(tags);
    if (!WayPoints(way, &line.points, &line.firstNode, &line.lastNode)) return;
    if (!Spend(line.points.size(), "lines")) return;
    m_data.lines.push_back(std::move(line));
  }

  void area(const osmium::Area& area) {
    const osmium::TagList& tags = area.tags();
    if (area.num_rings().first == 0) {
      Skip(area.from_way() ? "closed ways whose ring is broken"
                           : "multipolygons that could not be assembled (broken rings)");
      return;
    }
    const bool building = IsBuilding(tags);
    OsmAreaKind kind;
    const bool drawn = !building && ClassifyArea(tags, &kind);
    OsmPoiKind poiKind;
    const bool poi = ClassifyPoi(tags, &poiKind);
    if (!building && !drawn && !poi) return;

    std::vector<std::vector<ChartPoints>> parts;
    for (const osmium::OuterRing& outer : area.outer_rings()) {
      std::vector<ChartPoints> rings;
      ChartPoints ring = RingPoints(outer);
      if (ring.size() < kMinRingPoints) continue;
      rings.push_back(std::move(ring));
      for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
        ChartPoints hole = RingPoints(inner);
        if (hole.size() >= kMinRingPoints) rings.push_back(std::move(hole));
      }
      parts.push_back(std::move(rings));
    }
    if (parts.empty()) {
      Skip("areas too small to draw");
      return;
    }
    if (poi) {
      DrawnPoi point;
      point.id = PoiOrder(area.id(), true);
      point.kind = poiKind;
      point.name = Name(tags);
      point.at = RingMiddle(parts.front().front());
      if (Spend(1, "points of interest")) m_data.pois.push_back(std::move(point));
    }
    if (!building && !drawn) return;
    uint64_t points = 0;
    for (const auto& rings : parts) {
      for (const ChartPoints& ring : rings) points += ring.size();
    }
    if (!Spend(points, building ? "buildings" : "areas")) return;
    if (building) {
      const double height = BuildingHeight(tags);
      int part = 0;
      for (auto& rings : parts) {
        DrawnBuilding b;
        b.id = area.id();
        b.part = part++;
        b.heightM = height;
        b.rings = std::move(rings);
        m_data.buildings.push_back(std::move(b));
      }
      return;
    }
    const std::u16string name = Name(tags);
    int part = 0;
    for (auto& rings : parts) {
      DrawnArea a;
      a.id = area.id();
      a.part = part++;
      a.kind = kind;
      a.name = name;
      a.rings = std::move(rings);
      m_data.areas.push_back(std::move(a));
    }
  }

  void Skip(const std::string& reason, int64_t count = 1) { m_data.skipped[reason] += count; }

 private:
  // A named place node: a settlement or a part of one.
  void ReadPlace(const osmium::Node& node) {
    OsmPlaceKind kind;
    if (!ClassifyPlace(node.tags()["place"], &kind) || !node.location().valid()) return;
    std::u16string name = Name(node.tags());
    if (name.empty()) return;
    DrawnPlace place;
    place.id = node.id();
    place.kind = kind;
    place.population = ParsePopulation(node.tags()["population"]);
    place.name = std::move(name);
    place.at = Project(node.location());
    m_data.places.push_back(std::move(place));
  }

  // A node is met again by the ways and rings around it (a ring's last node is its first, a
  // wall is shared by the buildings either side), and projecting it is the costliest step of
  // drawing it: the places projected last are kept, by place, so that one met again soon is
  // projected once. The same place always gives the same chart point.
  mapwriter::ChartPoint Project(const osmium::Location& location) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(location.x())) << 32) |
                         static_cast<uint32_t>(location.y());
    ProjectedPlace& slot = m_projected[(key * 0x9E3779B97F4A7C15ull) >> (64 - kProjectedBits)];
    if (!slot.used || slot.x != location.x() || slot.y != location.y()) {
      slot.used = true;
      slot.x = location.x();
      slot.y = location.y();
      slot.at = m_frame.ToChart(location.lat_without_check(), location.lon_without_check());
    }
    return slot.at;
  }

  // The way's points with a position, repeated chart points dropped. False (and counted) when
  // fewer than two remain.
  bool WayPoints(const osmium::Way& way, ChartPoints* points, int64_t* first, int64_t* last) {
    const osmium::WayNodeList& nodes = way.nodes();
    bool missing = false;
    for (const osmium::NodeRef& node : nodes) {
      if (!node.location().valid()) {
        missing = true;
        continue;
      }
      const mapwriter::ChartPoint p = Project(node.location());
      if (points->empty() || p.x != points->back().x || p.y != points->back().y) {
        points->push_back(p);
      }
    }
    if (missing) Skip("ways missing some of their nodes (drawn without them)");
    if (points->size() < 2) {
      Skip("ways without two nodes in the data");
      return false;
    }
    *first = nodes.front().ref();
    *last = nodes.back().ref();
    return true;
  }

  template <typename TRing>
  ChartPoints RingPoints(const TRing& ring) {
    ChartPoints points;
    points.reserve(ring.size());
    for (const osmium::NodeRef& node : ring) {
      const mapwriter::ChartPoint p = Project(node.location());
      if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
    }
    if (!points.empty() && (points.front().x != points.back().x ||
                            points.front().y != points.back().y)) {
      points.push_back(points.front());
    }
    return points;
  }

  std::u16string Name(const osmium::TagList& tags) const {
    const char* name = tags["name"];
    if (name == nullptr) return {};
    // Through the map's code page and back: a label reads exactly as the search lists the
    // name, in the page's letters (a '?' only for a character with no near letter in it).
    const std::string encoded = platform::EncodeCodePage(
        m_options.codePage,
        ::SpellForCodePage(JoinNameValues(platform::Utf8ToUtf16(name)), m_options.codePage));
    return platform::DecodeCodePage(m_options.codePage, encoded);
  }

  static double BuildingHeight(const osmium::TagList& tags) {
    const double height = ParseHeightM(tags["height"]);
    if (height > 0.0) return height;
    if (const char* levels = tags["building:levels"]) {
      char* end = nullptr;
      const double count = std::strtod(levels, &end);
      if (end != levels && std::isfinite(count) && count > 0.0 &&
          count * kMetresPerLevel <= kMaxHeightM) {
        return count * kMetresPerLevel;
      }
    }
    return 0.0;
  }

  bool Spend(uint64_t points, const char* what) {
    if (m_data.storedPoints + points > m_options.maxStoredPoints) {
      Skip(std::string(what) + " beyond the import's point budget");
      return false;
    }
    m_data.storedPoints += points;
    return true;
  }

  struct ProjectedPlace {
    bool used = false;
    int32_t x = 0;
    int32_t y = 0;
    mapwriter::ChartPoint at;
  };
  static constexpr int kProjectedBits = 14;

  const OsmFrame& m_frame;
  const OsmDrawingReadOptions& m_options;
  OsmDrawingData& m_data;
  std::vector<ProjectedPlace> m_projected =
      std::vector<ProjectedPlace>(size_t{1} << kProjectedBits);
};

bool ClassifyPlace(const char* value, OsmPlaceKind* kind) {
  if (value == nullptr) return false;
  static constexpr struct {
    const char* value;
    OsmPlaceKind kind;
  } kPlaces[] = {
      {"city", OsmPlaceKind::City},         {"town", OsmPlaceKind::Town},
      {"village", OsmPlaceKind::Village},   {"suburb", OsmPlaceKind::Suburb},
      {"borough", OsmPlaceKind::Suburb},    {"hamlet", OsmPlaceKind::Hamlet},
      {"quarter", OsmPlaceKind::Hamlet},    {"neighbourhood", OsmPlaceKind::Hamlet},
      {"isolated_dwelling", OsmPlaceKind::Hamlet},
  };
  for (const auto& place : kPlaces) {
    if (std::strcmp(value, place.value) == 0) {
      *kind = place.kind;
      return true;
    }
  }
  return false;
}

// The leading digits of a population tag ("12 345" and "12,345" read whole); 0 when none.
int64_t ParsePopulation(const char* value) {
  if (value == nullptr) return 0;
  int64_t population = 0;
  for (const char* c = value; *c != 0; ++c) {
    if (*c == ' ' || *c == ',') continue;
    if (*c < '0' || *c > '9') break;
    if (population > (INT64_MAX - 9) / 10) break;
    population = population * 10 + (*c - '0');
  }
  return population;
}

template <typename T>
void SortById(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const T& a, const T& b) { return a.id < b.id; });
}

}  // namespace

bool PlaceKindOf(const char* value, OsmPlaceKind* kind) { return ClassifyPlace(value, kind); }

double ParseHeightM(const char* value) {
  if (value == nullptr) return 0.0;
  char* end = nullptr;
  double height = std::strtod(value, &end);
  if (end == value || !std::isfinite(height) || height <= 0.0) return 0.0;
  while (*end == ' ') ++end;
  if (*end == '\'' || std::strncmp(end, "ft", 2) == 0) height *= kMetresPerFoot;
  return height <= kMaxHeightM ? height : 0.0;
}

namespace {

// Thrown by the streamed pass over the ways when one comes before a lower id.
struct WaysNotSorted {};

// The scratch file of the node index: made in the folder (the system's temporary folder when
// none is given) and unlinked at once, so it goes with the process however that ends.
//
// The index grows its file with ftruncate and fills the new room through a shared mapping: on a
// full disk that fill ends the process with SIGBUS, the scratch folder left behind. The blocks
// are claimed ahead of the index with fallocate, beyond the file's end so that the index still
// sees the size it set, and a disk without room fails here with an error instead.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& folder)
      : m_folder(folder.empty() ? std::string("the temporary folder") : folder) {
    if (folder.empty()) {
      std::FILE* file = std::tmpfile();
      if (file == nullptr) throw std::runtime_error("cannot make a temporary file");
      m_fd = ::dup(::fileno(file));
      std::fclose(file);
    } else {
      std::string name = folder + "/.mapgen-nodes-XXXXXX";
      m_fd = ::mkstemp(name.data());
      if (m_fd >= 0) ::unlink(name.c_str());
    }
    if (m_fd < 0) {
      throw std::runtime_error("cannot make the node index's temporary file in " + m_folder);
    }
    try {
      Claim(0);  // the index fills its first stretch as it is made
    } catch (...) {
      ::close(m_fd);
      throw;
    }
  }
  ~ScratchFile() { ::close(m_fd); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int Fd() const { return m_fd; }

  // Room for the index once it holds entries: it grows by a stretch past the size it needs.
  void Claim(size_t entries) {
    if (m_unclaimable || entries + kIndexStretch + 1 <= m_claimed) return;
    const size_t claim = entries + 2 * kIndexStretch;
    const int result =
        ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(claim * sizeof(IndexEntry)));
    if (result == 0) {
      m_claimed = claim;
      return;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
      m_unclaimable = true;  // a file system that cannot claim: the index grows as it did
      return;
    }
    throw std::system_error(errno, std::generic_category(),
                            "no room for the node index in " + m_folder);
  }

 private:
  using IndexEntry = std::pair<osmium::unsigned_object_id_type, osmium::Location>;
  static constexpr size_t kIndexStretch = osmium::detail::mmap_vector_size_increment;

  std::string m_folder;
  int m_fd = -1;
  size_t m_claimed = 0;
  bool m_unclaimable = false;
};

// Claims the index's room before each node reaches it.
class ClaimIndexRoom : public osmium::handler::Handler {
 public:
  ClaimIndexRoom(ScratchFile& scratch, const OsmLocationIndex& index)
      : m_scratch(scratch), m_index(index) {}
  void node(const osmium::Node&) { m_scratch.Claim(m_index.size() + 1); }

 private:
  ScratchFile& m_scratch;
  const OsmLocationIndex& m_index;
};

using AreaManager = osmium::area::MultipolygonManager<osmium::area::Assembler>;

AreaManager MakeAreaManager() {
  osmium::area::Assembler::config_type config;
  config.create_empty_areas = true;  // a broken ring still reaches the handler, to be counted
  return AreaManager{config, AreaFilter()};
}

// The nodes the drawing may show (a place or a point of interest with a position); the others
// only give their positions to the index.
bool Drawable(const osmium::Node& node) {
  if (node.tags().empty() || !node.location().valid()) return false;
  OsmPlaceKind place;
  OsmPoiKind poi;
  return ClassifyPlace(node.tags()["place"], &place) || ClassifyPoi(node.tags(), &poi);
}

// The ways, after the relations and the nodes: the multipolygon assembly and the point budget
// take them in id order. A sorted file (as extracts and the planet come) is streamed; with
// sortWays the ways are sorted in memory first, for a file that is not sorted. Streaming throws
// WaysNotSorted at the first way out of order.
void ReadWays(const osmium::io::File& file, OsmNodePositions& locations, AreaManager& manager,
              DrawingHandler& handler, bool sortWays) {
  auto areas = manager.handler(
      [&handler](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, handler); });
  if (sortWays) {
    std::vector<osmium::memory::Buffer> wayBuffers;
    osmium::ObjectPointerCollection ways;
    osmium::io::Reader reader{file, osmium::osm_entity_bits::way, osmium::io::read_meta::no};
    while (osmium::memory::Buffer buffer = reader.read()) {
      osmium::apply(buffer, ways);
      wayBuffers.push_back(std::move(buffer));
    }
    reader.close();
    ways.sort(osmium::object_order_type_id_version());
    osmium::apply(ways.begin(), ways.end(), locations, handler, areas);
  } else {
    osmium::io::Reader reader{file, osmium::osm_entity_bits::way, osmium::io::read_meta::no};
    bool first = true;
    osmium::object_id_type last = 0;
    while (osmium::memory::Buffer buffer = reader.read()) {
      for (const osmium::Way& way : buffer.select<osmium::Way>()) {
        if (!first && way.id() <= last) throw WaysNotSorted{};
        first = false;
        last = way.id();
      }
      osmium::apply(buffer, locations, handler, areas);
    }
    reader.close();
  }
  int64_t incomplete = 0;
  manager.for_each_incomplete_relation(
      [&](const osmium::relations::RelationHandle&) { ++incomplete; });
  if (incomplete > 0) handler.Skip("multipolygons with member ways outside the data", incomplete);
}

// One reading of the file: the multipolygon relations, then the nodes into the index, then the
// ways.
void ReadOnce(const osmium::io::File& file, const OsmFrame& frame,
              const OsmDrawingReadOptions& options, bool sortWays, OsmDrawingData* data) {
  AreaManager manager = MakeAreaManager();
  osmium::relations::read_relations(file, manager);

  ScratchFile scratch(options.scratchFolder);
  OsmLocationIndex index{scratch.Fd()};
  // A node an extract cut away (ways run on past its edge) is left without a position.
  OsmNodePositions locations{index};
  DrawingHandler handler(frame, options, *data);
  ClaimIndexRoom claim(scratch, index);
  {
    osmium::io::Reader reader{file, osmium::osm_entity_bits::node, osmium::io::read_meta::no};
    osmium::apply(reader, claim, locations, handler);
    reader.close();
  }
  ReadWays(file, locations, manager, handler, sortWays);
}

}  // namespace

struct OsmDrawingPasses::State {
  explicit State(const std::string& folder)
      : scratch(folder), index(scratch.Fd()), locations(index), manager(MakeAreaManager()) {}

  ScratchFile scratch;
  OsmLocationIndex index;
  OsmNodePositions locations;
  AreaManager manager;
  osmium::memory::Buffer nodes{1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
};

OsmDrawingPasses::OsmDrawingPasses(std::string scratchFolder)
    : m_scratchFolder(std::move(scratchFolder)) {}

OsmDrawingPasses::~OsmDrawingPasses() = default;

void OsmDrawingPasses::Start() {
  m_state.reset();
  m_relationsDone = false;
  m_nodesDone = false;
  m_state = std::make_unique<State>(m_scratchFolder);
}

void OsmDrawingPasses::Relation(const osmium::Relation& relation) {
  if (m_state != nullptr) m_state->manager.relation(relation);
}

void OsmDrawingPasses::RelationsDone() {
  if (m_state == nullptr) return;
  m_state->manager.prepare_for_lookup();
  m_relationsDone = true;
}

void OsmDrawingPasses::Node(const osmium::Node& node) {
  if (m_state == nullptr) return;
  m_state->scratch.Claim(m_state->index.size() + 1);
  m_state->locations.node(node);
  if (Drawable(node)) {
    m_state->nodes.add_item(node);
    m_state->nodes.commit();
  }
}

void OsmDrawingPasses::NodesDone() { m_nodesDone = m_relationsDone && m_state != nullptr; }

std::unique_ptr<OsmDrawingPasses::State> OsmDrawingPasses::Take() {
  if (!m_nodesDone) return nullptr;
  m_nodesDone = false;
  m_relationsDone = false;
  return std::move(m_state);
}

bool ReadDrawingData(const std::string& path, const OsmFrame& frame,
                     const OsmDrawingReadOptions& options, OsmDrawingData* data, std::string* error,
                     OsmDrawingPasses* passes) {
  try {
    const osmium::io::File file{path};
    try {
      std::unique_ptr<OsmDrawingPasses::State> state = passes != nullptr ? passes->Take() : nullptr;
      if (state != nullptr) {
        DrawingHandler handler(frame, options, *data);
        osmium::apply(state->nodes, handler);  // in the file's order, as a pass of its own would
        ReadWays(file, state->locations, state->manager, handler, false);
      } else {
        ReadOnce(file, frame, options, false, data);
      }
    } catch (const WaysNotSorted&) {
      *data = OsmDrawingData{};
      data->notes.push_back(
          "the ways are not in id order: all were read into memory to sort them (a file sorted "
          "by type then id, as \"osmium sort\" writes it, is read in bounded memory)");
      ReadOnce(file, frame, options, true, data);
    }
  } catch (const std::bad_alloc&) {
    throw;  // reported by the import with what to try
  } catch (const std::exception& e) {
    if (error != nullptr) *error = path + ": " + e.what();
    return false;
  }
  SortById(data->areas);
  SortById(data->lines);
  SortById(data->buildings);
  SortById(data->pois);
  SortById(data->places);
  SortById(data->coast);
  return true;
}

}  // namespace osmimport
