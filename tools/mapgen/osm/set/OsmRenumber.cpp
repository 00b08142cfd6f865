#include "tools/mapgen/osm/set/OsmRenumber.h"

#include <osmium/handler/check_order.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/osm.hpp>
#include <osmium/osm/object_comparisons.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace osmimport {

namespace {

bool RenumberFail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The ids of one type as the file defines them: 8 bytes a node, some 1.5 GB for a large country.
// A vector that doubles copies every id into fresh pages at each step and holds the old and the
// new array at once while it does; grown through realloc, a block of this size is moved to its
// larger place by the system's page tables (mremap), so each id is written once and the peak is
// the list itself.
class IdList {
 public:
  IdList() = default;
  IdList(const IdList&) = delete;
  IdList& operator=(const IdList&) = delete;
  ~IdList() { std::free(m_ids); }

  void push_back(osmium::object_id_type id) {
    if (m_size == m_capacity) Grow();
    m_ids[m_size++] = id;
  }
  size_t size() const { return m_size; }
  const osmium::object_id_type* begin() const { return m_ids; }
  const osmium::object_id_type* end() const { return m_ids + m_size; }
  osmium::object_id_type operator[](size_t at) const { return m_ids[at]; }

 private:
  void Grow() {
    constexpr size_t kFirstCapacity = 4096;
    const size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
    if (capacity > SIZE_MAX / sizeof(osmium::object_id_type)) throw std::bad_alloc();
    void* grown = std::realloc(m_ids, capacity * sizeof(osmium::object_id_type));
    if (grown == nullptr) throw std::bad_alloc();
    m_ids = static_cast<osmium::object_id_type*>(grown);
    m_capacity = capacity;
  }

  osmium::object_id_type* m_ids = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

// The new ids of one type. The file's own objects are defined first, in the file's order, which
// the order check makes osmium's id order: an object's number is its place among them. Every
// reference comes after the definitions of its type (ways after nodes, relations after ways, and
// relations are all defined before any is renumbered), so the numbers of objects the file does
// not hold follow on from the defined ones, one for each new id as it is met.
class IdNumbers {
 public:
  osmium::object_id_type Define(osmium::object_id_type id) {
    m_defined.push_back(id);
    m_bucketed = false;
    return static_cast<osmium::object_id_type>(m_defined.size());
  }

  osmium::object_id_type Of(osmium::object_id_type id) {
    const size_t count = m_defined.size();
    // A way's next node is often the file's next node.
    for (const size_t near : {m_last + 1, m_last}) {
      if (near < count && m_defined[near] == id) {
        m_last = near;
        return static_cast<osmium::object_id_type>(near + 1);
      }
    }
    const size_t at = LowerBound(id);
    if (at < count && m_defined[at] == id) {
      m_last = at;
      return static_cast<osmium::object_id_type>(at + 1);
    }
    const auto [met, added] = m_missing.try_emplace(
        id, static_cast<osmium::object_id_type>(count + m_missing.size() + 1));
    return met->second;
  }

 private:
  static constexpr size_t kIdsPerBucket = 8;
  static constexpr size_t kCrowdedIds = 64;
  static constexpr uint32_t kNotCrowded = UINT32_MAX;

  // A crowded bucket's parts: part p holds its ids from lowest + (p << shift), starting at
  // m_crowdedStarts[start + p] counted from the bucket's first; one more start closes the last.
  struct Crowded {
    osmium::object_id_type lowest = 0;
    uint32_t start = 0;
    uint32_t parts = 0;
    int shift = 0;
  };

  // A search of the whole list missed the cache at nearly every step, tens of millions of times
  // for a country: the positive ids are split into buckets by value, a bucket for every 8 ids on
  // average (4 bytes each), and only a bucket's few ids are searched.
  void MakeBuckets() {
    m_bucketed = true;
    m_starts.clear();
    m_firstPositive = static_cast<size_t>(
        std::lower_bound(m_defined.begin(), m_defined.end(), 1, osmium::id_order{}) -
        m_defined.begin());
    const size_t count = m_defined.size();
    if (m_firstPositive == count || count - m_firstPositive >= UINT32_MAX) return;
    m_lowest = m_defined[m_firstPositive];
    const auto span = static_cast<uint64_t>(m_defined[count - 1] - m_lowest);
    const size_t buckets = std::max<size_t>(1, (count - m_firstPositive) / kIdsPerBucket);
    m_shift = 0;
    while (m_shift < 63 && (span >> m_shift) >= buckets) ++m_shift;
    const size_t used = static_cast<size_t>(span >> m_shift) + 1;
    m_starts.resize(used + 1);
    size_t at = m_firstPositive;
    for (size_t b = 0; b < used; ++b) {
      while (static_cast<uint64_t>(m_defined[at] - m_lowest) >> m_shift < b) ++at;
      m_starts[b] = static_cast<uint32_t>(at - m_firstPositive);
    }
    m_starts[used] = static_cast<uint32_t>(count - m_firstPositive);
    MakeCrowdedBuckets();
  }

  // Ids made together run on without a gap, and a bucket whose width fits a whole country's
  // spread of ids then holds them by the thousand: such a bucket is split again, by value over its
  // own ids, a part for every 8 of them.
  void MakeCrowdedBuckets() {
    m_crowdedOf.assign(m_starts.size() - 1, kNotCrowded);
    m_crowded.clear();
    m_crowdedStarts.clear();
    for (size_t b = 0; b + 1 < m_starts.size(); ++b) {
      const size_t first = m_firstPositive + m_starts[b];
      const size_t end = m_firstPositive + m_starts[b + 1];
      const size_t ids = end - first;
      if (ids <= kCrowdedIds || m_crowdedStarts.size() + ids / kIdsPerBucket + 2 >= UINT32_MAX) {
        continue;
      }
      Crowded crowded;
      crowded.lowest = m_defined[first];
      crowded.start = static_cast<uint32_t>(m_crowdedStarts.size());
      const auto span = static_cast<uint64_t>(m_defined[end - 1] - crowded.lowest);
      const size_t parts = ids / kIdsPerBucket;
      while (crowded.shift < 63 && (span >> crowded.shift) >= parts) ++crowded.shift;
      crowded.parts = static_cast<uint32_t>(span >> crowded.shift) + 1;
      size_t at = first;
      for (uint32_t part = 0; part < crowded.parts; ++part) {
        while (static_cast<uint64_t>(m_defined[at] - crowded.lowest) >> crowded.shift < part) ++at;
        m_crowdedStarts.push_back(static_cast<uint32_t>(at - first));
      }
      m_crowdedStarts.push_back(static_cast<uint32_t>(ids));
      m_crowdedOf[b] = static_cast<uint32_t>(m_crowded.size());
      m_crowded.push_back(crowded);
    }
  }

  // The place of the first defined id not before id in osmium's id order.
  size_t LowerBound(osmium::object_id_type id) {
    if (!m_bucketed) MakeBuckets();
    auto from = m_defined.begin();
    auto to = m_defined.end();
    if (!m_starts.empty() && id > 0) {
      if (id <= m_lowest) return m_firstPositive;
      const size_t bucket = static_cast<size_t>(static_cast<uint64_t>(id - m_lowest) >> m_shift);
      if (bucket + 1 >= m_starts.size()) return m_defined.size();
      from = m_defined.begin() + static_cast<std::ptrdiff_t>(m_firstPositive + m_starts[bucket]);
      to = m_defined.begin() + static_cast<std::ptrdiff_t>(m_firstPositive + m_starts[bucket + 1]);
      if (m_crowdedOf[bucket] != kNotCrowded) {
        const Crowded& crowded = m_crowded[m_crowdedOf[bucket]];
        if (id <= crowded.lowest) return static_cast<size_t>(from - m_defined.begin());
        const uint64_t part = static_cast<uint64_t>(id - crowded.lowest) >> crowded.shift;
        if (part >= crowded.parts) return static_cast<size_t>(to - m_defined.begin());
        const uint32_t* starts = &m_crowdedStarts[crowded.start + part];
        to = from + static_cast<std::ptrdiff_t>(starts[1]);
        from += static_cast<std::ptrdiff_t>(starts[0]);
      }
      // A bucket holds positive ids only, which id_order orders as numbers.
      return static_cast<size_t>(std::lower_bound(from, to, id) - m_defined.begin());
    }
    return static_cast<size_t>(std::lower_bound(from, to, id, osmium::id_order{}) -
                               m_defined.begin());
  }

  IdList m_defined;  // in the file's order, ascending by id_order
  std::unordered_map<osmium::object_id_type, osmium::object_id_type> m_missing;
  size_t m_last = 0;
  // Bucket b holds the positive ids from m_lowest + (b << m_shift); m_starts[b] is its first
  // place counted from m_firstPositive, and one more start closes the last bucket. Made at the
  // first look-up after a definition; empty when no id is positive or the ids are too many for 32
  // bits.
  std::vector<uint32_t> m_starts;
  std::vector<uint32_t> m_crowdedOf;  // a bucket's place in m_crowded, or kNotCrowded
  std::vector<Crowded> m_crowded;
  std::vector<uint32_t> m_crowdedStarts;
  bool m_bucketed = false;
  size_t m_firstPositive = 0;
  osmium::object_id_type m_lowest = 0;
  int m_shift = 0;
};

class Renumbering {
 public:
  explicit Renumbering(OsmDensity* density) : m_density(density) {}

  // Checks the order and counts the nodes as they are read; the numbers come later for a buffer
  // held back until the relations are known.
  bool Read(osmium::memory::Buffer& buffer) {
    bool relations = false;
    for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      switch (object.type()) {
        case osmium::item_type::node: {
          const auto& node = static_cast<const osmium::Node&>(object);
          m_order.node(node);
          const osmium::Location at = node.location();
          if (m_density != nullptr && at.valid()) m_density->Add(at.lat(), at.lon());
          break;
        }
        case osmium::item_type::way: m_order.way(static_cast<const osmium::Way&>(object)); break;
        case osmium::item_type::relation:
          m_order.relation(static_cast<const osmium::Relation&>(object));
          relations = true;
          break;
        default: break;
      }
    }
    return relations;
  }

  void DefineRelations(const osmium::memory::Buffer& buffer) {
    for (const osmium::Relation& relation : buffer.select<osmium::Relation>()) {
      Numbers(osmium::item_type::relation).Define(relation.id());
    }
  }

  void Renumber(osmium::memory::Buffer& buffer) {
    for (osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      switch (object.type()) {
        case osmium::item_type::node:
          object.set_id(Numbers(osmium::item_type::node).Define(object.id()));
          break;
        case osmium::item_type::way: {
          object.set_id(Numbers(osmium::item_type::way).Define(object.id()));
          IdNumbers& nodes = Numbers(osmium::item_type::node);
          for (osmium::NodeRef& ref : static_cast<osmium::Way&>(object).nodes()) {
            ref.set_ref(nodes.Of(ref.ref()));
          }
          break;
        }
        case osmium::item_type::relation:
          object.set_id(Numbers(osmium::item_type::relation).Of(object.id()));
          for (osmium::RelationMember& member : static_cast<osmium::Relation&>(object).members()) {
            if (member.type() == osmium::item_type::node ||
                member.type() == osmium::item_type::way ||
                member.type() == osmium::item_type::relation) {
              member.set_ref(Numbers(member.type()).Of(member.ref()));
            }
          }
          break;
        default: break;
      }
    }
  }

 private:
  IdNumbers& Numbers(osmium::item_type type) {
    return m_numbers[osmium::item_type_to_nwr_index(type)];
  }

  OsmDensity* m_density;
  osmium::handler::CheckOrder m_order;
  IdNumbers m_numbers[3];
};

}  // namespace

bool RenumberOsm(const std::string& input, const std::string& output, OsmDensity* density,
                 std::string* error) {
  try {
    osmium::io::Reader reader{osmium::io::File{input}, osmium::osm_entity_bits::nwr,
                              osmium::io::read_meta::no};
    osmium::io::Header header = reader.header();
    header.set("generator", "mapgen");
    header.set("sorting", "Type_then_ID");
    osmium::io::Writer writer{osmium::io::File{output, kOsmScratchFormat}, header,
                              osmium::io::overwrite::allow};
    Renumbering renumbering{density};
    // From the first relation on the buffers wait for every relation's number: a relation may
    // name one further on.
    std::vector<osmium::memory::Buffer> held;
    while (osmium::memory::Buffer buffer = reader.read()) {
      const bool relations = renumbering.Read(buffer);
      if (held.empty() && !relations) {
        renumbering.Renumber(buffer);
        writer(std::move(buffer));
      } else {
        held.push_back(std::move(buffer));
      }
    }
    reader.close();
    for (const osmium::memory::Buffer& buffer : held) renumbering.DefineRelations(buffer);
    for (osmium::memory::Buffer& buffer : held) {
      renumbering.Renumber(buffer);
      writer(std::move(buffer));
    }
    writer.close();
  } catch (const osmium::out_of_order_error& e) {
    return RenumberFail(error, "renumbering " + input + ": " + e.what() +
                                   " (the import reads a file in the order \"osmium sort\" "
                                   "writes: nodes, ways, relations, each by id)");
  } catch (const std::bad_alloc&) {
    return RenumberFail(error, "out of memory renumbering " + input);
  } catch (const std::exception& e) {
    return RenumberFail(error, "renumbering " + input + ": " + e.what());
  }
  if (density != nullptr && density->nodes == 0) {
    return RenumberFail(error, input + ": the file holds no node with a position");
  }
  return true;
}

}  // namespace osmimport
