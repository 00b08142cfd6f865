/*
 * Reads an OSM file through osmium in two passes into OsmData. The first pass walks ways and
 * relations: a region read keeps car roads, house numbers on ways and turn restrictions, and an
 * overview read keeps coastline, roads below the class limit and the restrictions touching those
 * roads. Their node ids are then gathered, sorted and made unique. The second pass over nodes
 * records each wanted node's position, grows the data box and picks up house numbers and named
 * places. An optional drawing reader hears of the start, each relation, the end of relations, each
 * node and the end of nodes, in that order.
 */
#include "tools/mapgen/osm/OsmReader.h"

#include <cstring>
#include <exception>
#include <unordered_set>
#include <new>
#include <osmium/handler.hpp>
#include <osmium/io/any_compression.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>

#include "engine/core/text/jNameSpelling.h"
#include "platform/Text.h"
#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"
#include "tools/mapgen/osm/roads/OsmRoadTags.h"

namespace osmimport {

namespace {

// A missing key gives an empty string, so callers cannot tell it from an empty value.
std::string Value(const osmium::TagList& tags, const char* key) {
  const char* value = tags.get_value_by_key(key);
  return value != nullptr ? std::string(value) : std::string();
}

// A name in the one form every user of the map sees: several values joined ("A / B").
std::string NameOf(const char* value) {
  return platform::Utf16ToUtf8(JoinNameValues(platform::Utf8ToUtf16(value)));
}

// The road's fields, in the order RoadFieldOf numbers them.
constexpr std::string OsmRoadTags::*kRoadFields[] = {
    &OsmRoadTags::highway,
    &OsmRoadTags::name,
    &OsmRoadTags::oneway,
    &OsmRoadTags::junction,
    &OsmRoadTags::maxspeed,
    &OsmRoadTags::maxspeedForward,
    &OsmRoadTags::maxspeedBackward,
    &OsmRoadTags::access,
    &OsmRoadTags::vehicle,
    &OsmRoadTags::motorVehicle,
    &OsmRoadTags::motorcar,
    &OsmRoadTags::area,
    &OsmRoadTags::lanes,
    &OsmRoadTags::tunnel,
    &OsmRoadTags::covered,
};
// The index of name in kRoadFields; the name is stored only after the tag walk, converted through
// NameOf.
constexpr int kRoadName = 1;

// The number of the road's field for a tag key, or -1 when the road keeps no such tag. Keyed on
// the first letter: a way's tags are walked once, not once a key.
int RoadFieldOf(const char* key) {
  const auto is = [key](const char* other) { return std::strcmp(key, other) == 0; };
  // The numbers returned must match the positions in kRoadFields, 0 for highway through 14 for
  // covered, and a key starting with any other letter is rejected without a string comparison.
  switch (key[0]) {
    case 'a': return is("access") ? 7 : is("area") ? 11 : -1;
    case 'c': return is("covered") ? 14 : -1;
    case 'h': return is("highway") ? 0 : -1;
    case 'j': return is("junction") ? 3 : -1;
    case 'l': return is("lanes") ? 12 : -1;
    case 'm':
      return is("maxspeed")            ? 4
             : is("maxspeed:forward")  ? 5
             : is("maxspeed:backward") ? 6
             : is("motor_vehicle")     ? 9
             : is("motorcar")          ? 10
                                       : -1;
    case 'n': return is("name") ? kRoadName : -1;
    case 'o': return is("oneway") ? 2 : -1;
    case 't': return is("tunnel") ? 13 : -1;
    case 'v': return is("vehicle") ? 8 : -1;
    default: return -1;
  }
}

// A key's first value counts, as a look-up by key finds it.
OsmRoadTags RoadTagsOf(const osmium::TagList& tags) {
  OsmRoadTags road;
  const char* name = "";
  // One bit per field number (0 to 14, within 32 bits) marks fields already set, so a repeated key
  // keeps its first value.
  uint32_t seen = 0;
  for (const osmium::Tag& tag : tags) {
    const int field = RoadFieldOf(tag.key());
    if (field < 0 || (seen & (1u << field)) != 0) continue;
    seen |= 1u << field;
    if (field == kRoadName) {
      // The name is held as a pointer into the tag list and converted once after the walk; without
      // a name tag it still points to the empty string.
      name = tag.value();
    } else {
      road.*kRoadFields[field] = tag.value();
    }
  }
  road.name = NameOf(name);
  return road;
}

// Places that can name a map, largest first.
int PlaceRank(const std::string& place) {
  // city gives 0, town 1, village 2 and hamlet 3; any other value gives -1.
  static constexpr const char* kRanks[] = {"city", "town", "village", "hamlet"};
  for (int i = 0; i < 4; ++i) {
    if (place == kRanks[i]) return i;
  }
  return -1;
}

int64_t Population(const std::string& text) {
  int64_t value = 0;
  // Digits build the number, spaces, commas and dots are skipped, and any other character ends it:
  // "12,500" gives 12500 and "3000 approx" gives 3000.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Stops before value × 10 + 9 could pass INT64_MAX, keeping the digits read so far.
      if (value > (INT64_MAX - 9) / 10) break;
      value = value * 10 + (c - '0');
    } else if (c != ' ' && c != ',' && c != '.') {
      break;
    }
  }
  return value;
}

// Further places the overview names: parts of towns. (Hamlets and smaller places show only at
// street scales, where the region maps are drawn.)
bool OverviewPlace(const char* place) {
  // Suburbs and boroughs are added to the ranked places only in an overview read.
  return std::strcmp(place, "suburb") == 0 || std::strcmp(place, "borough") == 0;
}

// Pass 1: ways and relations.
class WayHandler : public osmium::handler::Handler {
 public:
  WayHandler(const OsmReadOptions& options, OsmData& data) : m_options(options), m_data(data) {}

  void way(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    // An overview read handles every way in OverviewWay and never collects houses.
    if (m_options.overview) {
      OverviewWay(way);
      return;
    }
    // The keys this side looks at, in one walk over the tags (a key's first value counts).
    const char* highway = nullptr;
    const char* number = nullptr;
    const char* street = nullptr;
    for (const osmium::Tag& tag : tags) {
      const char* key = tag.key();
      if (key[0] == 'h') {
        if (highway == nullptr && std::strcmp(key, "highway") == 0) highway = tag.value();
      } else if (key[0] == 'a' && std::strncmp(key, "addr:", 5) == 0) {
        if (number == nullptr && std::strcmp(key + 5, "housenumber") == 0) number = tag.value();
        if (street == nullptr && std::strcmp(key + 5, "street") == 0) street = tag.value();
      }
    }
    // A way can be both a road and a house, and then both blocks below run.
    if (highway != nullptr) {
      OsmRoadClass roadClass;
      bool link = false;
      // Only highway values ParseHighway accepts become roads; every other highway way is counted
      // under skipped.
      if (ParseHighway(highway, m_options.includeTracks, &roadClass, &link)) {
        OsmRoadWay road;
        road.id = way.id();
        road.tags = RoadTagsOf(tags);
        road.nodes.reserve(way.nodes().size());
        for (const osmium::NodeRef& ref : way.nodes()) road.nodes.push_back(ref.ref());
        m_data.roads.push_back(std::move(road));
      } else {
        ++m_data.skipped["highway ways not for cars (paths, footways, tracks...)"];
      }
    }
    if (number != nullptr) {
      if (street == nullptr) {
        ++m_data.skipped["house numbers without addr:street"];
        return;
      }
      OsmHouse house;
      house.id = way.id();
      house.onWay = true;
      house.street = NameOf(street);
      house.number = number;
      for (const osmium::NodeRef& ref : way.nodes()) house.nodes.push_back(ref.ref());
      m_data.houses.push_back(std::move(house));
    }
  }

  void relation(const osmium::Relation& relation) {
    // Every relation, restriction or not, goes to the drawing reader first.
    if (m_options.drawing != nullptr) m_options.drawing->Relation(relation);
    const osmium::TagList& tags = relation.tags();
    const char* type = tags.get_value_by_key("type");
    // Only type=restriction relations become restrictions; the rest feed only the house-number
    // count, and only in a region read.
    if (type == nullptr || std::strcmp(type, "restriction") != 0) {
      if (!m_options.overview && tags.has_key("addr:housenumber")) {
        ++m_data.skipped["house numbers on relations"];
      }
      return;
    }
    OsmRestriction restriction;
    restriction.id = relation.id();
    // The value falls back from restriction to restriction:motorcar to restriction:motor_vehicle,
    // stopping at the first non-empty one.
    restriction.restriction = Value(tags, "restriction");
    if (restriction.restriction.empty()) {
      restriction.restriction = Value(tags, "restriction:motorcar");
    }
    if (restriction.restriction.empty()) {
      restriction.restriction = Value(tags, "restriction:motor_vehicle");
    }
    restriction.except = Value(tags, "except");
    bool onKeptRoad = false;
    for (const osmium::RelationMember& member : relation.members()) {
      // A restriction touches a kept road when any way member, whatever its role, is one of the
      // overview's roads.
      if (member.type() == osmium::item_type::way && m_keptRoads.count(member.ref()) > 0) {
        onKeptRoad = true;
      }
      const char* role = member.role();
      const bool isWay = member.type() == osmium::item_type::way;
      const bool isNode = member.type() == osmium::item_type::node;
      if (std::strcmp(role, "from") == 0) {
        if (isWay) {
          restriction.fromWays.push_back(member.ref());
        } else {
          // A from or to member that is not a way is counted in otherMembers instead of being
          // listed.
          ++restriction.otherMembers;
        }
      } else if (std::strcmp(role, "to") == 0) {
        if (isWay) {
          restriction.toWays.push_back(member.ref());
        } else {
          ++restriction.otherMembers;
        }
      } else if (std::strcmp(role, "via") == 0) {
        // Every via member is counted, but via and viaType keep only the last one seen.
        ++restriction.viaCount;
        restriction.via = member.ref();
        restriction.viaType = isNode  ? OsmMemberType::Node
                              : isWay ? OsmMemberType::Way
                                      : OsmMemberType::Other;
      }
    }
    // The overview keeps the restrictions of its roads only. Ways come before relations in
    // any file the tools write; one that gives a relation first has it kept, to be sorted out
    // with the roads.
    if (m_options.overview && !m_keptRoads.empty() && !onKeptRoad) return;
    // In a region read every restriction is kept.
    m_data.restrictions.push_back(std::move(restriction));
  }

 private:
  void OverviewWay(const osmium::Way& way) {
    const osmium::TagList& tags = way.tags();
    // Both keys in one walk over the tags (a key's first value counts): the overview reads every
    // way of the extract.
    const char* natural = nullptr;
    const char* highway = nullptr;
    for (const osmium::Tag& tag : tags) {
      const char* key = tag.key();
      if (key[0] == 'n') {
        if (natural == nullptr && std::strcmp(key, "natural") == 0) natural = tag.value();
      } else if (key[0] == 'h') {
        if (highway == nullptr && std::strcmp(key, "highway") == 0) highway = tag.value();
      }
    }
    // Checked before the highway, so a coastline way is never also taken as a road.
    if (natural != nullptr && std::strcmp(natural, "coastline") == 0) {
      OsmLineWay coast;
      coast.id = way.id();
      coast.nodes.reserve(way.nodes().size());
      for (const osmium::NodeRef& ref : way.nodes()) coast.nodes.push_back(ref.ref());
      m_data.coastline.push_back(std::move(coast));
      return;
    }
    OsmRoadClass roadClass;
    bool link = false;
    if (highway == nullptr || !ParseHighway(highway, m_options.includeTracks, &roadClass, &link) ||
        static_cast<int>(roadClass) >= m_options.roadClassLimit) {
      return;
    }
    OsmRoadWay road;
    road.id = way.id();
    road.tags = RoadTagsOf(tags);
    road.nodes.reserve(way.nodes().size());
    for (const osmium::NodeRef& ref : way.nodes()) road.nodes.push_back(ref.ref());
    m_data.roads.push_back(std::move(road));
    m_keptRoads.insert(way.id());
  }

  const OsmReadOptions& m_options;
  OsmData& m_data;
  std::unordered_set<int64_t> m_keptRoads;  // the overview's roads, to keep their restrictions
};

// Pass 2: nodes.
class NodeHandler : public osmium::handler::Handler {
 public:
  // m_at and m_found run parallel to m_wanted, one slot per wanted id.
  NodeHandler(const OsmReadOptions& options, OsmData& data, std::vector<int64_t> wanted)
      : m_options(options),
        m_data(data),
        m_wanted(std::move(wanted)),
        m_at(m_wanted.size()),
        m_found(m_wanted.size()) {}

  void node(const osmium::Node& node) {
    // Every node goes to the drawing reader, even one without a valid location.
    if (m_options.drawing != nullptr) m_options.drawing->Node(node);
    const osmium::Location location = node.location();
    if (!location.valid()) return;
    const OsmLatLon at{location.lat_without_check(), location.lon_without_check()};
    // The data box grows with every located node in the file, wanted or not.
    m_data.dataBox.Extend(at);
    const size_t index = WantedIndex(node.id());
    // WantedIndex returns the size when id is past every wanted id, and the index of the next
    // larger id when id is not wanted, so both checks are needed.
    if (index < m_wanted.size() && m_wanted[index] == node.id()) {
      m_at[index] = at;
      m_found[index] = true;
    }
    const osmium::TagList& tags = node.tags();
    if (tags.empty()) return;
    const char* number = m_options.overview ? nullptr : tags.get_value_by_key("addr:housenumber");
    if (number != nullptr) {
      const char* street = tags.get_value_by_key("addr:street");
      if (street == nullptr) {
        ++m_data.skipped["house numbers without addr:street"];
      } else {
        OsmHouse house;
        house.id = node.id();
        house.at = at;
        house.street = NameOf(street);
        house.number = number;
        m_data.houses.push_back(std::move(house));
      }
    }
    const char* place = tags.get_value_by_key("place");
    const char* name = tags.get_value_by_key("name");
    if (place != nullptr && name != nullptr &&
        (PlaceRank(place) >= 0 || (m_options.overview && OverviewPlace(place)))) {
      OsmPlace p;
      p.id = node.id();
      p.at = at;
      p.place = place;
      p.name = NameOf(name);
      p.nameEn = NameOf(Value(tags, "name:en").c_str());
      p.population = Population(Value(tags, "population"));
      m_data.places.push_back(std::move(p));
    }
  }

  // Where id is or would be among the wanted ids. The nodes of a sorted file come in id order, so
  // the search steps on from the last node's place; one out of order is searched for whole.
  size_t WantedIndex(int64_t id) {
    // Starting over from the beginning when the previous wanted id is not below id handles a
    // repeated or out-of-order node.
    if (m_next > 0 && m_wanted[m_next - 1] >= id) m_next = 0;
    const auto from = m_wanted.begin() + static_cast<std::ptrdiff_t>(m_next);
    // A few steps cover the ids a dense file's nodes give between two wanted ones.
    auto it = from;
    // Example: with wanted ids {10, 20, 30}, node 15 steps from 10 to 20 and returns 1, which does
    // not match; node 20 then starts at 1 and matches; node 21 steps to 30 and returns 2. Past
    // eight steps, lower_bound finishes the search from where the steps stopped.
    for (int step = 0; step < 8 && it != m_wanted.end() && *it < id; ++step) ++it;
    if (it != m_wanted.end() && *it < id) it = std::lower_bound(it, m_wanted.end(), id);
    m_next = static_cast<size_t>(it - m_wanted.begin());
    return m_next;
  }

  // Keeps the positions of the wanted nodes the file held.
  void Finish() {
    // Because m_wanted is sorted and unique, nodeIds come out ascending with nodeAt parallel to
    // it, and wanted ids the file lacked are left out.
    for (size_t i = 0; i < m_wanted.size(); ++i) {
      if (!m_found[i]) continue;
      m_data.nodeIds.push_back(m_wanted[i]);
      m_data.nodeAt.push_back(m_at[i]);
    }
  }

 private:
  const OsmReadOptions& m_options;
  OsmData& m_data;
  std::vector<int64_t> m_wanted;
  size_t m_next = 0;  // where the last node's id was or would be among the wanted
  std::vector<OsmLatLon> m_at;
  std::vector<bool> m_found;
};

}  // namespace

int PlaceRankOf(const std::string& place) { return PlaceRank(place); }

bool ReadOsmHeaderBox(const std::string& path, OsmBox* box, std::string* error) {
  *box = OsmBox{};
  try {
    // Asking for no entity kinds opens the file for its header alone.
    osmium::io::Reader reader(osmium::io::File(path), osmium::osm_entity_bits::nothing);
    const osmium::Box header = reader.header().box();
    reader.close();
    // A file without a header box leaves *box as reset and still returns true.
    if (header.valid()) {
      box->Extend({header.bottom_left().lat(), header.bottom_left().lon()});
      box->Extend({header.top_right().lat(), header.top_right().lon()});
    }
  } catch (const std::exception& e) {
    if (error != nullptr) *error = "cannot read " + path + ": " + e.what();
    return false;
  }
  return true;
}

bool ReadOsmFile(const std::string& path, const OsmReadOptions& options, OsmData* data,
                 std::string* error) {
  *data = OsmData{};
  try {
    const osmium::io::File file(path);
    // Start comes before the first pass, RelationsDone between the passes and NodesDone after the
    // node pass.
    if (options.drawing != nullptr) options.drawing->Start();
    {
      // Scoped so the first reader is closed before the node pass opens the file again; metadata
      // is not read.
      osmium::io::Reader reader(file, osmium::osm_entity_bits::way | osmium::osm_entity_bits::relation,
                                osmium::io::read_meta::no);
      const osmium::Box box = reader.header().box();
      if (box.valid()) {
        data->headerBox.Extend({box.bottom_left().lat(), box.bottom_left().lon()});
        data->headerBox.Extend({box.top_right().lat(), box.top_right().lon()});
      }
      WayHandler handler(options, *data);
      osmium::apply(reader, handler);
      reader.close();
    }
    if (options.drawing != nullptr) options.drawing->RelationsDone();
    // Only the node ids of roads, houses on ways and coastline have their positions kept.
    std::vector<int64_t> wanted;
    for (const OsmRoadWay& road : data->roads) {
      wanted.insert(wanted.end(), road.nodes.begin(), road.nodes.end());
    }
    for (const OsmHouse& house : data->houses) {
      wanted.insert(wanted.end(), house.nodes.begin(), house.nodes.end());
    }
    for (const OsmLineWay& coast : data->coastline) {
      wanted.insert(wanted.end(), coast.nodes.begin(), coast.nodes.end());
    }
    // Sorted and unique, as WantedIndex and Finish require.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    osmium::io::Reader reader(file, osmium::osm_entity_bits::node, osmium::io::read_meta::no);
    NodeHandler handler(options, *data, std::move(wanted));
    osmium::apply(reader, handler);
    reader.close();
    // Finish must follow apply, once every node has been seen.
    handler.Finish();
    if (options.drawing != nullptr) options.drawing->NodesDone();
  } catch (const std::bad_alloc&) {
    throw;  // reported by the import with what to try
  } catch (const std::exception& e) {
    // Any other failure, in either pass, is reported through error and returns false, and data may
    // then hold what was read so far.
    if (error != nullptr) *error = "cannot read " + path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace osmimport
