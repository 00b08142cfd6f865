#include "tools/osmtile/OsmTiling.h"

#include <osmium/io/any_input.hpp>
#include <osmium/io/header.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace osmtile {

namespace {

constexpr size_t kBufferBytes = 1 << 20;
constexpr double kUnitsPerDegree = 1e7;  // osmium::Location's fixed point
// The buffer is handed to the writer once it holds this much, so one copy is never held whole.
constexpr size_t kFlushBytes = 4 << 20;

bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The roads a car drives on: a joining road starts and ends on one, so routes cross the copies.
bool IsCarRoad(const osmium::TagList& tags) {
  const char* highway = tags["highway"];
  if (highway == nullptr) return false;
  static constexpr const char* kClasses[] = {
      "motorway",       "trunk",         "primary",       "secondary",  "tertiary",
      "unclassified",   "residential",   "motorway_link", "trunk_link", "primary_link",
      "secondary_link", "tertiary_link", "living_street"};
  for (const char* value : kClasses) {
    if (std::strcmp(highway, value) == 0) {
      const char* area = tags["area"];
      return area == nullptr || std::strcmp(area, "yes") != 0;
    }
  }
  return false;
}

// The road classes of each try, main roads first: an overview map keeps the first (and the
// second where it has room), so copies joined on them are joined on every map of a set.
int RoadTier(const osmium::TagList& tags) {
  const char* highway = tags["highway"];
  if (highway == nullptr) return 3;
  static constexpr const char* kMain[] = {"motorway",      "trunk",      "primary",
                                          "motorway_link", "trunk_link", "primary_link"};
  static constexpr const char* kSecondary[] = {"secondary", "secondary_link"};
  const auto is = [&](const char* value) { return std::strcmp(highway, value) == 0; };
  if (std::any_of(std::begin(kMain), std::end(kMain), is)) return 1;
  if (std::any_of(std::begin(kSecondary), std::end(kSecondary), is)) return 2;
  return 3;
}

// +1 a road driven in its nodes' order only, -1 against it only, 0 both ways.
int OneWay(const osmium::TagList& tags) {
  if (const char* oneway = tags["oneway"]) {
    if (std::strcmp(oneway, "-1") == 0) return -1;
    const bool no = std::strcmp(oneway, "no") == 0 || std::strcmp(oneway, "false") == 0 ||
                    std::strcmp(oneway, "0") == 0;
    return no ? 0 : 1;
  }
  const char* junction = tags["junction"];
  if (junction != nullptr &&
      (std::strcmp(junction, "roundabout") == 0 || std::strcmp(junction, "circular") == 0)) {
    return 1;
  }
  const char* highway = tags["highway"];
  const bool motorway = highway != nullptr && (std::strcmp(highway, "motorway") == 0 ||
                                               std::strcmp(highway, "motorway_link") == 0);
  return motorway ? 1 : 0;
}

// Road nodes and the ways a car may drive between them.
class RoadGraph {
 public:
  void Add(int64_t from, int64_t to) {
    const uint32_t a = Index(from), b = Index(to);
    m_next[a].push_back(b);
  }
  bool Empty() const { return m_ids.empty(); }
  // The nodes of the largest strongly connected part (each reaches every other one): Tarjan's
  // search without recursion.
  std::vector<int64_t> LargestStronglyConnected() const {
    const auto n = static_cast<uint32_t>(m_ids.size());
    constexpr uint32_t kUnseen = UINT32_MAX;
    std::vector<uint32_t> order(n, kUnseen), low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<uint32_t> stack;
    std::vector<std::pair<uint32_t, size_t>> calls;  // node, next edge to follow
    std::vector<uint32_t> best;
    uint32_t counter = 0;
    for (uint32_t root = 0; root < n; ++root) {
      if (order[root] != kUnseen) continue;
      calls.emplace_back(root, 0);
      while (!calls.empty()) {
        auto& [v, edge] = calls.back();
        if (edge == 0 && order[v] == kUnseen) {
          order[v] = low[v] = counter++;
          stack.push_back(v);
          onStack[v] = true;
        }
        if (edge < m_next[v].size()) {
          const uint32_t w = m_next[v][edge++];
          if (order[w] == kUnseen) {
            calls.emplace_back(w, 0);
          } else if (onStack[w]) {
            low[v] = std::min(low[v], order[w]);
          }
          continue;
        }
        const uint32_t done = v;
        calls.pop_back();
        if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
        if (low[done] != order[done]) continue;
        std::vector<uint32_t> part;
        uint32_t w = 0;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          part.push_back(w);
        } while (w != done);
        if (part.size() > best.size()) best = std::move(part);
      }
    }
    std::vector<int64_t> ids;
    for (uint32_t i : best) ids.push_back(m_ids[i]);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

 private:
  uint32_t Index(int64_t id) {
    const auto [it, added] = m_index.try_emplace(id, static_cast<uint32_t>(m_ids.size()));
    if (added) {
      m_ids.push_back(id);
      m_next.emplace_back();
    }
    return it->second;
  }
  std::unordered_map<int64_t, uint32_t> m_index;
  std::vector<int64_t> m_ids;
  std::vector<std::vector<uint32_t>> m_next;
};

struct EdgeNode {
  int64_t id = 0;
  osmium::Location at;
};

// The source, read once and held in the reader's buffers, with what the tiling needs of it.
struct Source {
  std::vector<osmium::memory::Buffer> buffers;
  std::vector<const osmium::OSMObject*> objects;  // nodes, ways, relations, each in id order
  osmium::Box box;
  int64_t maxId = 0;
  // The car road nodes furthest east, west, north and south: the joining roads' ends.
  EdgeNode east, west, north, south;
};

int TypeRank(osmium::item_type type) {
  switch (type) {
    case osmium::item_type::node: return 0;
    case osmium::item_type::way: return 1;
    case osmium::item_type::relation: return 2;
    default: return 3;
  }
}

bool ReadSource(const std::string& path, Source* source, std::string* error) {
  osmium::io::Reader reader{osmium::io::File{path}, osmium::osm_entity_bits::nwr,
                            osmium::io::read_meta::no};
  const osmium::Box headerBox = reader.header().box();
  osmium::Box nodeBox;
  // Node positions, to find the road nodes' positions.
  std::vector<std::pair<int64_t, osmium::Location>> nodes;
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      const int rank = TypeRank(object.type());
      if (rank > 2) continue;
      if (object.id() <= 0) {
        return Fail(error, path + ": object id " + std::to_string(object.id()) +
                               " is not positive (an editor's file?)");
      }
      source->objects.push_back(&object);
      source->maxId = std::max(source->maxId, object.id());
      if (object.type() == osmium::item_type::node) {
        const auto& node = static_cast<const osmium::Node&>(object);
        if (!node.location().valid()) continue;
        nodeBox.extend(node.location());
        nodes.emplace_back(node.id(), node.location());
      }
    }
    source->buffers.push_back(std::move(buffer));
  }
  reader.close();
  // Small extracts are not always sorted: the copies are written in type then id order all the
  // same.
  std::stable_sort(source->objects.begin(), source->objects.end(),
                   [](const osmium::OSMObject* a, const osmium::OSMObject* b) {
                     return std::make_pair(TypeRank(a->type()), a->id()) <
                            std::make_pair(TypeRank(b->type()), b->id());
                   });
  for (size_t i = 1; i < source->objects.size(); ++i) {
    const osmium::OSMObject& a = *source->objects[i - 1];
    const osmium::OSMObject& b = *source->objects[i];
    if (a.type() == b.type() && a.id() == b.id()) {
      return Fail(error, path + ": " + osmium::item_type_to_name(a.type()) + " " +
                             std::to_string(a.id()) + " comes twice");
    }
  }
  std::sort(nodes.begin(), nodes.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  auto located = [&](int64_t id) -> const std::pair<int64_t, osmium::Location>* {
    const auto it = std::lower_bound(
        nodes.begin(), nodes.end(), id,
        [](const std::pair<int64_t, osmium::Location>& n, int64_t key) { return n.first < key; });
    return it == nodes.end() || it->first != id ? nullptr : &*it;
  };
  // The joining roads end where a car can come from and go to anywhere in the copy, on its
  // main roads when they have such a network reaching out both ways: an extreme node of a road
  // cut short at the extract's edge (one node left, or a one-way piece) would leave the copies
  // joined on paper only, and an overview map keeps the main roads alone.
  bool edges = false;
  for (int tier = 1; tier <= 3 && !edges; ++tier) {
    RoadGraph graph;
    for (const osmium::OSMObject* object : source->objects) {
      if (object->type() != osmium::item_type::way || !IsCarRoad(object->tags())) continue;
      if (RoadTier(object->tags()) > tier) continue;
      const int oneway = OneWay(object->tags());
      int64_t previous = 0;
      for (const osmium::NodeRef& ref : static_cast<const osmium::Way*>(object)->nodes()) {
        if (located(ref.ref()) == nullptr) continue;
        if (previous != 0 && previous != ref.ref()) {
          if (oneway >= 0) graph.Add(previous, ref.ref());
          if (oneway <= 0) graph.Add(ref.ref(), previous);
        }
        previous = ref.ref();
      }
    }
    const std::vector<int64_t> network = graph.LargestStronglyConnected();
    if (network.size() < 2) continue;
    EdgeNode east, west, north, south;
    for (const int64_t id : network) {
      const EdgeNode node{id, located(id)->second};
      if (id == network.front()) {
        east = west = north = south = node;
        continue;
      }
      // Ties keep the smaller id (the ids come in order).
      if (node.at.x() > east.at.x()) east = node;
      if (node.at.x() < west.at.x()) west = node;
      if (node.at.y() > north.at.y()) north = node;
      if (node.at.y() < south.at.y()) south = node;
    }
    // A network along one line joins the copies one way only; the next try's may reach out.
    if (tier < 3 && (east.at.x() == west.at.x() || north.at.y() == south.at.y())) continue;
    source->east = east;
    source->west = west;
    source->north = north;
    source->south = south;
    edges = true;
  }
  source->box = headerBox.valid() ? headerBox : nodeBox;
  if (!source->box.valid()) return Fail(error, path + ": no node with a position");
  if (!edges) return Fail(error, path + ": no car road to join the copies by");
  return true;
}

// Adds one copy of every source object of one type to the writer, moved and renumbered.
class CopyWriter {
 public:
  CopyWriter(const Source& source, osmium::io::Writer& writer)
      : m_source(source), m_writer(writer) {}

  int64_t Write(osmium::item_type type, int64_t idOffset, int32_t dx, int32_t dy) {
    int64_t count = 0;
    for (const osmium::OSMObject* original : m_source.objects) {
      if (original->type() != type) continue;
      const osmium::OSMObject& object = *original;
      osmium::OSMObject& copy = m_out.add_item(object);
      m_out.commit();
      ++count;
      copy.set_id(object.id() + idOffset);
      if (type == osmium::item_type::node) {
        auto& node = static_cast<osmium::Node&>(copy);
        const osmium::Location at = node.location();
        if (at.valid()) node.set_location(osmium::Location{at.x() + dx, at.y() + dy});
      } else if (type == osmium::item_type::way) {
        for (osmium::NodeRef& ref : static_cast<osmium::Way&>(copy).nodes()) {
          ref.set_ref(ref.ref() + idOffset);
        }
      } else {
        for (osmium::RelationMember& member : static_cast<osmium::Relation&>(copy).members()) {
          member.set_ref(member.ref() + idOffset);
        }
      }
      if (m_out.committed() >= kFlushBytes) Flush();
    }
    return count;
  }

  // A primary road from one node to another.
  void Join(int64_t id, int64_t from, int64_t to) {
    {
      osmium::builder::WayBuilder way{m_out};
      way.set_id(id);
      way.add_node_refs({osmium::NodeRef{from}, osmium::NodeRef{to}});
      way.add_tags({{"highway", "primary"}});
    }
    m_out.commit();
    if (m_out.committed() >= kFlushBytes) Flush();
  }

  void Flush() {
    if (m_out.committed() == 0) return;
    m_writer(std::move(m_out));
    m_out = osmium::memory::Buffer{kBufferBytes, osmium::memory::Buffer::auto_grow::yes};
  }

 private:
  const Source& m_source;
  osmium::io::Writer& m_writer;
  osmium::memory::Buffer m_out{kBufferBytes, osmium::memory::Buffer::auto_grow::yes};
};

bool WriteCopies(const Source& source, const TilingOptions& options, const std::string& path,
                 TilingSummary* summary) {
  const int n = options.tiles;
  const int32_t width = source.box.top_right().x() - source.box.bottom_left().x();
  const int32_t height = source.box.top_right().y() - source.box.bottom_left().y();
  const int64_t stride = summary->idStride;
  osmium::io::Header header;
  header.set("generator", "osmtile");
  header.set("sorting", "Type_then_ID");  // each copy sorted, and above the one before
  header.add_box(osmium::Box{source.box.bottom_left(),
                             osmium::Location{source.box.bottom_left().x() + n * width,
                                              source.box.bottom_left().y() + n * height}});
  osmium::io::Writer writer{osmium::io::File{path, "pbf,add_metadata=false"}, header,
                            osmium::io::overwrite::allow};
  CopyWriter copies(source, writer);
  for (const osmium::item_type type :
       {osmium::item_type::node, osmium::item_type::way, osmium::item_type::relation}) {
    int64_t written = 0;
    for (int row = 0; row < n; ++row) {
      for (int column = 0; column < n; ++column) {
        const int64_t offset = (int64_t{row} * n + column) * stride;
        written += copies.Write(type, offset, column * width, row * height);
      }
    }
    if (type == osmium::item_type::way) {
      // The joining roads get the ids after the last copy's.
      int64_t id = int64_t{n} * n * stride;
      for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
          const int64_t offset = (int64_t{row} * n + column) * stride;
          if (column + 1 < n) {
            copies.Join(++id, source.east.id + offset, source.west.id + offset + stride);
          }
          if (row + 1 < n) {
            copies.Join(++id, source.north.id + offset, source.south.id + offset + n * stride);
          }
        }
      }
      summary->joins = id - int64_t{n} * n * stride;
      written += summary->joins;
    }
    copies.Flush();
    (type == osmium::item_type::node  ? summary->nodes
     : type == osmium::item_type::way ? summary->ways
                                      : summary->relations) = written;
  }
  writer.close();
  summary->widthDeg = static_cast<double>(width) / kUnitsPerDegree;
  summary->heightDeg = static_cast<double>(height) / kUnitsPerDegree;
  return true;
}

}  // namespace

bool WriteTiling(const TilingOptions& options, TilingSummary* summary, std::string* error) {
  if (options.tiles < 1 || options.tiles > kMaxTiles) {
    return Fail(error, "the tiling is 1 to " + std::to_string(kMaxTiles) + " copies a side");
  }
  *summary = TilingSummary{};
  const std::string part = options.output + ".part";
  try {
    Source source;
    if (!ReadSource(options.input, &source, error)) return false;
    const int64_t n = options.tiles;
    const int64_t right = source.box.bottom_left().x() +
                          n * (int64_t{source.box.top_right().x()} - source.box.bottom_left().x());
    const int64_t top = source.box.bottom_left().y() +
                        n * (int64_t{source.box.top_right().y()} - source.box.bottom_left().y());
    if (!osmium::Location{static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)),
                          static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX))}
             .valid()) {
      return Fail(error, "the tiling would reach past 180 degrees east or 90 north");
    }
    int64_t stride = options.idStride;
    if (stride == 0) {
      stride = 1;
      while (stride <= source.maxId && stride <= std::numeric_limits<int64_t>::max() / 10) {
        stride *= 10;
      }
    }
    if (stride <= source.maxId) {
      return Fail(error, "the id stride must be above the source's largest id " +
                             std::to_string(source.maxId));
    }
    // The last copy's ids and the joining roads' must stay in range.
    if (stride > (std::numeric_limits<int64_t>::max() - 2 * n * n) / (n * n + 1)) {
      return Fail(error, "the ids of " + std::to_string(n * n) + " copies do not fit 64 bits");
    }
    summary->idStride = stride;
    WriteCopies(source, options, part, summary);
    if (std::rename(part.c_str(), options.output.c_str()) != 0) {
      std::remove(part.c_str());
      return Fail(error, "cannot write " + options.output);
    }
  } catch (const std::exception& e) {
    std::remove(part.c_str());
    return Fail(error, e.what());
  }
  return true;
}

}  // namespace osmtile
