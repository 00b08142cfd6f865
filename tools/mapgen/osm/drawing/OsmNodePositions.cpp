#include "tools/mapgen/osm/drawing/OsmNodePositions.h"

#include <algorithm>
#include <limits>

namespace osmimport {

void OsmNodePositions::node(const osmium::Node& node) {
  if (node.positive_id() < m_lastId) m_mustSort = true;
  m_lastId = node.positive_id();
  m_prepared = false;  // a node after the ways: made again before the next way
  if (node.id() >= 0) {
    m_index.set(static_cast<osmium::unsigned_object_id_type>(node.id()), node.location());
  }
}

void OsmNodePositions::Prepare() {
  if (m_mustSort) {
    m_index.sort();
    m_mustSort = false;
    m_lastId = std::numeric_limits<osmium::unsigned_object_id_type>::max();
  }
  const size_t count = m_index.size();
  const auto entries = m_index.cbegin();
  m_starts.clear();
  m_last = 0;
  m_prepared = true;
  if (count == 0 || count >= UINT32_MAX) return;
  m_lowest = entries[0].first;
  const osmium::unsigned_object_id_type span = entries[count - 1].first - m_lowest;
  const size_t buckets = std::max<size_t>(1, count / kNodesPerBucket);
  m_shift = 0;
  while (m_shift < 63 && (span >> m_shift) >= buckets) ++m_shift;
  const size_t used = static_cast<size_t>(span >> m_shift) + 1;
  m_starts.resize(used + 1);
  size_t at = 0;
  for (size_t b = 0; b < used; ++b) {
    while ((entries[at].first - m_lowest) >> m_shift < b) ++at;
    m_starts[b] = static_cast<uint32_t>(at);
  }
  m_starts[used] = static_cast<uint32_t>(count);
}

size_t OsmNodePositions::LowerBound(osmium::unsigned_object_id_type id) const {
  const size_t count = m_index.size();
  const auto entries = m_index.cbegin();
  size_t from = 0;
  size_t to = count;
  if (!m_starts.empty()) {
    if (id <= m_lowest) return 0;
    const size_t bucket = static_cast<size_t>((id - m_lowest) >> m_shift);
    if (bucket + 1 >= m_starts.size()) return count;
    from = m_starts[bucket];
    to = m_starts[bucket + 1];
    // A renumbered region's ids run on mostly without a gap: in such a bucket an id's entry is
    // as far from the bucket's first as the id is from the bucket's lowest, found in one read
    // instead of a search through the bucket's cache lines.
    const osmium::unsigned_object_id_type base =
        m_lowest + (static_cast<osmium::unsigned_object_id_type>(bucket) << m_shift);
    const size_t guess = from + static_cast<size_t>(id - base);
    if (guess < to && entries[guess].first == id &&
        (guess == from || entries[guess - 1].first < id)) {
      return guess;
    }
  }
  const auto found =
      std::lower_bound(entries + from, entries + to, id,
                       [](const auto& entry, osmium::unsigned_object_id_type wanted) {
                         return entry.first < wanted;
                       });
  return static_cast<size_t>(found - entries);
}

osmium::Location OsmNodePositions::Find(osmium::object_id_type signedId) {
  if (signedId < 0) return osmium::Location{};
  if (!m_prepared) Prepare();
  const size_t count = m_index.size();
  if (count == 0) return osmium::Location{};
  const auto id = static_cast<osmium::unsigned_object_id_type>(signedId);
  const auto entries = m_index.cbegin();
  // The entry found last, or the one after it, when it is the first of its id.
  size_t at = count;
  for (const size_t near : {m_last + 1, m_last}) {
    if (near < count && entries[near].first == id && (near == 0 || entries[near - 1].first < id)) {
      at = near;
      break;
    }
  }
  if (at == count) {
    at = LowerBound(id);
    if (at == count || entries[at].first != id) return osmium::Location{};
  }
  m_last = at;
  return entries[at].second;
}

void OsmNodePositions::way(osmium::Way& way) {
  for (osmium::NodeRef& ref : way.nodes()) ref.set_location(Find(ref.ref()));
}

}  // namespace osmimport
