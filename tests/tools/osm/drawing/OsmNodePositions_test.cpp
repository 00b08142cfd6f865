// The drawing's node positions answer every look-up as osmium's own handler does over the same
// file-backed index: dense and sparse ids, ids between, below and above the kept ones, negative
// ids, an id given twice (also where a dense run's gap puts its second entry where the first
// would be), nodes out of order, and nodes that arrive after the first way.
#include <gtest/gtest.h>

#include <osmium/builder/attr.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tools/mapgen/osm/drawing/OsmNodePositions.h"

namespace {

using osmimport::OsmLocationIndex;
using osmimport::OsmNodePositions;
using OsmiumHandler = osmium::handler::NodeLocationsForWays<OsmLocationIndex>;

osmium::Location At(size_t i) {
  return osmium::Location{static_cast<int32_t>(i % 3600000) * 100,
                          static_cast<int32_t>(i % 1700000) * 100 + 7};
}

// Nodes with the given ids, each at a place of its own, in one buffer.
osmium::memory::Buffer NodesOf(const std::vector<int64_t>& ids, size_t firstPlace = 0) {
  osmium::memory::Buffer buffer{1024, osmium::memory::Buffer::auto_grow::yes};
  for (size_t i = 0; i < ids.size(); ++i) {
    osmium::builder::add_node(buffer, osmium::builder::attr::_id(ids[i]),
                              osmium::builder::attr::_location(At(firstPlace + i)));
  }
  return buffer;
}

// A way over the given node ids, alone in its buffer.
osmium::memory::Buffer WayOf(const std::vector<int64_t>& refs) {
  osmium::memory::Buffer buffer{1024, osmium::memory::Buffer::auto_grow::yes};
  std::vector<osmium::NodeRef> nodes;
  for (const int64_t ref : refs) nodes.emplace_back(ref);
  osmium::builder::add_way(buffer, osmium::builder::attr::_id(1),
                           osmium::builder::attr::_nodes(nodes));
  return buffer;
}

// The positions each handler gives the way's nodes.
template <typename Handler>
std::vector<osmium::Location> Positions(Handler& handler, const std::vector<int64_t>& refs) {
  osmium::memory::Buffer buffer = WayOf(refs);
  osmium::Way& way = buffer.get<osmium::Way>(0);
  handler.way(way);
  std::vector<osmium::Location> found;
  for (const osmium::NodeRef& ref : way.nodes()) found.push_back(ref.location());
  return found;
}

// The ids asked for: every kept one, its neighbours, and the extremes.
std::vector<int64_t> Asked(const std::vector<int64_t>& ids) {
  std::vector<int64_t> refs = {
      0, 1, -1, -5, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1};
  for (const int64_t id : ids) {
    refs.push_back(id);
    refs.push_back(id - 1);
    refs.push_back(id + 1);
    refs.push_back(id);  // the same node twice in a row, as a ring closes
  }
  for (size_t i = ids.size(); i-- > 0;) refs.push_back(ids[i]);  // walked back down
  return refs;
}

// Feeds the nodes to both handlers and checks every asked id; later nodes, when given, arrive
// after that first way and are checked with a second one.
void ExpectSameAnswers(const std::string& label, const std::vector<int64_t>& ids,
                       const std::vector<int64_t>& later = {}) {
  SCOPED_TRACE(label);
  OsmLocationIndex ourIndex;
  OsmLocationIndex theirIndex;
  OsmNodePositions ours{ourIndex};
  OsmiumHandler theirs{theirIndex};
  theirs.ignore_errors();
  osmium::memory::Buffer nodes = NodesOf(ids);
  for (const osmium::Node& node : nodes.select<osmium::Node>()) {
    ours.node(node);
    theirs.node(node);
  }
  const std::vector<int64_t> refs = Asked(ids);
  const std::vector<osmium::Location> want = Positions(theirs, refs);
  const std::vector<osmium::Location> got = Positions(ours, refs);
  ASSERT_EQ(want.size(), got.size());
  size_t valid = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(want[i], got[i]) << "node " << refs[i];
    if (want[i].valid()) ++valid;
  }
  if (!ids.empty()) {
    EXPECT_GT(valid, 0u);  // the case looks up nodes that are there
  }
  if (later.empty()) return;
  osmium::memory::Buffer more = NodesOf(later, ids.size());
  for (const osmium::Node& node : more.select<osmium::Node>()) {
    ours.node(node);
    theirs.node(node);
  }
  std::vector<int64_t> all = ids;
  all.insert(all.end(), later.begin(), later.end());
  const std::vector<int64_t> refsAfter = Asked(all);
  EXPECT_EQ(Positions(theirs, refsAfter), Positions(ours, refsAfter));
}

std::vector<int64_t> IdRun(int64_t first, int64_t count, int64_t step) {
  std::vector<int64_t> ids;
  for (int64_t i = 0; i < count; ++i) ids.push_back(first + i * step);
  return ids;
}

TEST(OsmNodePositions, FindsWhatOsmiumsOwnHandlerFinds) {
  std::mt19937_64 random{17};
  // Ids as a renumbered region's cut holds them: dense runs far apart.
  std::vector<int64_t> runs;
  for (int64_t copy = 0; copy < 6; ++copy) {
    const std::vector<int64_t> run = IdRun(1 + copy * 1000000, 700, 1);
    runs.insert(runs.end(), run.begin(), run.end());
  }
  // Ids as sparse as a real extract's, gaps of every size.
  std::vector<int64_t> sparse;
  int64_t id = 20000000;
  for (int i = 0; i < 5000; ++i) {
    id += 1 + static_cast<int64_t>(random() % (i % 7 == 0 ? 40000000000ull : 50ull));
    sparse.push_back(id);
  }
  std::vector<int64_t> shuffled = IdRun(5, 3000, 3);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<int64_t> twice = IdRun(100, 500, 2);
  twice.insert(twice.begin() + 250, 600);  // 600 given again, in order
  twice.push_back(150);                    // and 150 again, out of order
  std::vector<int64_t> withNegative = IdRun(-40, 120, 1);
  // A dense run with a gap, and after it an id given twice: an entry at the id's distance from
  // its bucket's lowest may hold the id and still not be its first entry.
  // (708 missing, 710 twice: both in the bucket from 705, whether buckets are 16 or 32 ids wide.)
  std::vector<int64_t> gapThenTwice = IdRun(1, 3000, 1);
  gapThenTwice.erase(gapThenTwice.begin() + 707);
  gapThenTwice.insert(gapThenTwice.begin() + 709, 710);

  ExpectSameAnswers("one node", {42});
  ExpectSameAnswers("dense from 1", IdRun(1, 10000, 1));
  ExpectSameAnswers("dense runs far apart", runs);
  ExpectSameAnswers("sparse", sparse);
  ExpectSameAnswers("the largest ids", IdRun(std::numeric_limits<int64_t>::max() - 4000, 200, 20));
  ExpectSameAnswers("out of order", shuffled);
  ExpectSameAnswers("an id given twice", twice);
  ExpectSameAnswers("a dense run with a gap, then an id twice", gapThenTwice);
  ExpectSameAnswers("negative ids are not kept", withNegative);
  ExpectSameAnswers("no node", {});
  ExpectSameAnswers("nodes after the first way, in order", IdRun(10, 400, 5), IdRun(3000, 300, 1));
  ExpectSameAnswers("nodes after the first way, out of order", IdRun(10, 400, 5), IdRun(2, 300, 7));
}

}  // namespace
