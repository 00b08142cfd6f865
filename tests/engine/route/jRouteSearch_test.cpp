// jRouteSearch (engine/route/jRouteSearch.cpp): attachments, the search's costs and order, and
// the found path.
#include "engine/route/jRouteSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRoadGraph.h"
#include "engine/route/graph/jRoadGrid.h"
#include "engine/route/jRouteHierarchy.h"
#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/fakes/HeapFailures.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

constexpr uint64_t kNone = jRouteSearchStats::kNoRouteCost;

// ---------------------------------------------------------------------------------------------
// A router over arrays written directly, for graphs no chart would make.

void InstallArrays(jRouter& router, const NdxArrays& a) {
  router.FreeGraph();
  auto copy = [](const std::vector<uint32_t>& words, auto*& target) {
    using T = std::remove_reference_t<decltype(*target)>;
    void* block = jAlloc(static_cast<uint32_t>(std::max<size_t>(words.size(), 1) * 4), __FILE__,
                         __LINE__);
    if (!words.empty()) std::memcpy(block, words.data(), words.size() * 4);
    target = static_cast<T*>(block);
  };
  router.roadCount = static_cast<uint32_t>(a.roadFeature.size());
  router.linkCount = static_cast<int32_t>(a.links.size()) - static_cast<int32_t>(kReservedLinks);
  copy(a.roadFeature, router.roadFeature);
  copy(a.edges, router.edges);
  copy(a.linkHeads, router.linkHeads);
  copy(a.links, router.links);
  router.roadInfo = reinterpret_cast<uint32_t*>(router.edges) + 2 * router.roadCount;
}

// The graph without the words a search may use as scratch (direction 0's list, links 0-4).
NdxArrays Lasting(const jRouter& router) {
  NdxArrays a = NdxArrays::Of(router);
  a.linkHeads[0] = 0;
  for (uint32_t l = 0; l < kReservedLinks; ++l) a.links[l] = 0;
  return a;
}

// ---------------------------------------------------------------------------------------------
// The reference: the search as the cost rules state it, over a copy of the unpatched graph,
// with the open list as a sorted array (largest first, new entries in front of equal ones).

struct Ends {
  int32_t startRoad = 1, startOffset = 0, startDirection = 0;
  int32_t finishRoad = 1, finishOffset = 0, sidePenaltyM = 0;
  double metresPerUnit = 1.0;
};

struct ReferenceResult {
  uint64_t cost = kNone;
  std::vector<int32_t> path;  // finish end first
};

ReferenceResult ReferenceSearch(const NdxArrays& g, uint32_t penaltyScale,
                                const jRouteSearchOptions& o, const Ends& e) {
  const uint32_t n = static_cast<uint32_t>(g.roadFeature.size());
  const uint32_t dirs = 2 * n;
  auto closed = [&](uint32_t d) { return (g.edges[d] & 0x40000000u) != 0; };
  auto speedOr50 = [&](uint32_t d) {
    const uint8_t s = static_cast<uint8_t>(g.edges[d] & 0xFF);
    return s == 0 ? uint8_t{50} : s;
  };
  const auto roadLen = [&](uint32_t road) { return g.edges[dirs + road] >> 8; };

  // Costs and successors with the patches; the finish went on last and wins where both apply.
  // Distance mode's lengths: whole roads, the attached directions only their part.
  std::vector<uint64_t> cost(dirs);
  std::vector<uint64_t> length(dirs);
  for (uint32_t d = 0; d < dirs; ++d) {
    cost[d] = (g.edges[d] >> 8) & 0x3FFFFF;
    length[d] = roadLen(d < n ? d : d - n);
  }
  std::vector<bool> toFinish(dirs, false);
  std::vector<uint32_t> startDirs;
  {
    const uint32_t r = static_cast<uint32_t>(e.startRoad);
    const int64_t len = roadLen(r);
    const int64_t off = std::clamp<int64_t>(e.startOffset, 0, len);
    if (e.startDirection >= 0 && (o.ignoreOneWay || !closed(r))) {
      startDirs.push_back(r);
      cost[r] = RouteEdgeCost(static_cast<double>(len - off), speedOr50(r));
      length[r] = static_cast<uint64_t>(len - off);
    }
    if (e.startDirection <= 0 && (o.ignoreOneWay || !closed(r + n))) {
      startDirs.push_back(r + n);
      cost[r + n] = RouteEdgeCost(static_cast<double>(off), speedOr50(r + n));
      length[r + n] = static_cast<uint64_t>(off);
    }
  }
  {
    const uint32_t r = static_cast<uint32_t>(e.finishRoad);
    const int64_t len = roadLen(r);
    const int64_t off = std::clamp<int64_t>(e.finishOffset, 0, len);
    int32_t side = e.sidePenaltyM;
    if (!o.ignoreOneWay && (closed(r) || closed(r + n))) side = 0;
    const double pen = side == 0 ? 0.0 : std::round(std::abs(side) / e.metresPerUnit);
    if (o.ignoreOneWay || !closed(r)) {
      toFinish[r] = true;
      cost[r] = RouteEdgeCost(off + (side > 0 ? pen : 0.0), speedOr50(r));
      length[r] = static_cast<uint64_t>(off + (side > 0 ? pen : 0.0));
    }
    if (o.ignoreOneWay || !closed(r + n)) {
      toFinish[r + n] = true;
      cost[r + n] = RouteEdgeCost(len - off + (side < 0 ? pen : 0.0), speedOr50(r + n));
      length[r + n] = static_cast<uint64_t>(len - off + (side < 0 ? pen : 0.0));
    }
  }

  const bool dist = o.shortestDistance;
  const bool skipClosed = !dist || !(o.ignoreTurnBans && o.ignoreOneWay);
  const bool skipBanned = !dist || !o.ignoreTurnBans;
  auto penalty = [&](uint8_t cls) -> uint64_t {
    // Into a road open only to reach places on it: the dearest road's cost, in either mode.
    if (cls == 254) return 0x3FFFFF;
    if (dist) return 0;
    const auto p = [&](int16_t v) { return uint64_t(std::max<int16_t>(v, 0)) * penaltyScale; };
    switch (cls) {
      case 0: return 0;
      case 1: return p(o.cross2Forward);
      case 2: return p(o.cross2Right);
      case 6: return p(o.cross2Left);
      case 255: return p(o.cross2UTurn);
      default: return uint64_t(cls) * penaltyScale;
    }
  };

  // Virtual start 0, virtual finish n; the others directions of the graph.
  std::vector<uint64_t> distance(dirs, kNone);
  std::vector<int64_t> pred(dirs, -1);
  struct Open { uint64_t key; uint32_t dir; };
  std::vector<Open> open;  // largest key first
  auto insert = [&](uint64_t key, uint32_t dir) {
    // Before the first entry whose key is not larger: equal keys stay behind, leave earlier.
    auto at = std::find_if(open.begin(), open.end(), [&](const Open& x) { return x.key <= key; });
    open.insert(at, Open{key, dir});
  };
  distance[0] = 0;
  insert(0, 0);
  while (!open.empty()) {
    const uint32_t c = open.back().dir;
    open.pop_back();
    if (c == n) break;
    std::vector<std::pair<uint32_t, uint64_t>> next;  // (target, added cost)
    uint64_t w = distance[c];
    if (c == 0) {
      for (uint32_t d : startDirs) next.push_back({d, 0});
    } else {
      if (skipClosed && closed(c)) continue;
      w += dist ? length[c] : cost[c];
      if (toFinish[c]) {
        next.push_back({n, 0});
      } else {
        const uint32_t head = g.linkHeads[c];
        const uint32_t count = head & 0xFF, first = head >> 8;
        for (uint32_t l = first + 1; l < first + count; ++l) {
          const uint32_t link = g.links[l];
          if (skipBanned && (link & 0x80000000u)) continue;
          next.push_back({(link >> 8) & 0x7FFFFF, penalty(static_cast<uint8_t>(link & 0xFF))});
        }
      }
    }
    for (auto [x, add] : next) {
      if (w + add < distance[x]) {
        distance[x] = w + add;
        pred[x] = c;
        insert(w + add, x);
      }
    }
  }
  ReferenceResult result;
  if (pred[n] < 0) return result;
  result.cost = distance[n];
  for (int64_t p = pred[n]; p != 0; p = pred[p]) {
    const uint32_t d = static_cast<uint32_t>(p);
    result.path.push_back(d < n ? -int32_t(d) : int32_t(d - n));
  }
  return result;
}

// A random graph of small costs, so that many routes tie.
NdxArrays RandomGraph(std::mt19937& rng, uint32_t n) {
  auto pick = [&](uint32_t below) { return static_cast<uint32_t>(rng() % below); };
  NdxArrays a;
  a.roadFeature.assign(n, 0);
  a.edges.assign(3 * n, 0);
  a.linkHeads.assign(2 * n, 0);
  a.links.assign(kReservedLinks, 0);
  a.links[3] = NdxArrays::Link(n, 0, true);
  a.links[4] = NdxArrays::Link(n, 0);
  static const uint8_t kSpeeds[] = {0, 30, 50, 90};
  static const uint8_t kClasses[] = {0, 1, 2, 6, 255, 3, 9, 254};
  for (uint32_t r = 1; r < n; ++r) {
    const uint8_t state = static_cast<uint8_t>(pick(8) == 0 ? 0 : 1 + pick(3));
    a.edges[2 * n + r] = NdxArrays::Road(state, pick(12));
    if (state == 0) {
      a.edges[r] = a.edges[r + n] = 0x7FFFFF00u;
      continue;
    }
    const uint8_t speed = kSpeeds[pick(4)];
    const uint32_t cost = pick(20) == 0 ? 0x3FFFFF : pick(9);
    a.edges[r] = NdxArrays::Edge(speed, cost, state == 2);
    a.edges[r + n] = NdxArrays::Edge(speed, pick(9), state == 1);
  }
  for (uint32_t d = 1; d < 2 * n; ++d) {
    if (d == n) continue;
    const uint32_t count = pick(6);
    if (count == 0) continue;
    a.linkHeads[d] = NdxArrays::Head(static_cast<uint8_t>(count), a.links.size());
    a.links.push_back(NdxArrays::Link(d < n ? d + n : d - n, 255));  // the placeholder
    for (uint32_t i = 1; i < count; ++i) {
      uint32_t target = 1 + pick(2 * n - 1);
      if (target == n) target = n + 1 < 2 * n ? n + 1 : 1;
      a.links.push_back(NdxArrays::Link(target, kClasses[pick(8)], pick(6) == 0));
    }
  }
  return a;
}

jRouteSearchOptions ModeOptions(int mode, std::mt19937& rng) {
  jRouteSearchOptions o;
  o.shortestDistance = (mode & 1) != 0;
  o.ignoreTurnBans = (mode & 2) != 0;
  o.ignoreOneWay = (mode & 4) != 0;
  o.cross2Left = static_cast<int16_t>(rng() % 6);
  o.cross2Right = static_cast<int16_t>(rng() % 6);
  o.cross2Forward = static_cast<int16_t>(rng() % 6) - 1;  // now and then negative: counts as 0
  o.cross2UTurn = static_cast<int16_t>(rng() % 6);
  return o;
}

// Penalty scales on both sides of the largest for which one step of a search (the largest cost,
// 0x3FFFFF, and the turn of class 254) stays below 2^31: open costs then lie almost that far
// apart, and the search keeps them in a narrower form only below it.
constexpr uint32_t kLargestNarrowScale = (0x80000000u - 0x3FFFFFu - 1) / 254;

uint32_t RandomPenaltyScale(std::mt19937& rng, int trial) {
  switch (trial % 10) {
    case 7: return kLargestNarrowScale;
    case 8: return kLargestNarrowScale + 1;
    case 9: return 0xFFFFFFFFu - rng() % 3;  // a chart's absurd projection
    default: return rng() % 3;
  }
}

// The search's path is a real route: its cost under the reference's rules is the best cost.
TEST(RouteSearch, MatchesTheReferenceOnRandomGraphsInEveryMode) {
  std::mt19937 rng(20261212);
  jRouter router;
  int routesFound = 0, noRoutes = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const uint32_t n = 3 + rng() % 40;
    const NdxArrays graph = RandomGraph(rng, n);
    InstallArrays(router, graph);
    router.penaltyScale = RandomPenaltyScale(rng, trial);
    const NdxArrays pristine = Lasting(router);
    for (int mode = 0; mode < 8; ++mode) {
      Ends e;
      e.startRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
      e.finishRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
      e.startOffset = static_cast<int32_t>(rng() % 16) - 2;
      e.finishOffset = static_cast<int32_t>(rng() % 16) - 2;
      e.startDirection = static_cast<int32_t>(rng() % 3) - 1;
      e.sidePenaltyM = static_cast<int32_t>(rng() % 21) - 10;
      e.metresPerUnit = 0.5 * (1 + rng() % 4);
      const jRouteSearchOptions options = ModeOptions(mode, rng);
      SCOPED_TRACE("trial " + std::to_string(trial) + " mode " + std::to_string(mode));

      jRouteSearch search(router, options);
      ASSERT_EQ(search.AttachStart(e.startRoad, e.startOffset, e.startDirection), 1);
      ASSERT_EQ(search.AttachFinish(e.finishRoad, e.finishOffset, e.sidePenaltyM,
                                    e.metresPerUnit), 1);
      const int count = search.Search();
      const ReferenceResult expected = ReferenceSearch(graph, router.penaltyScale, options, e);

      EXPECT_EQ(search.Stats().finishCost, expected.cost);
      ASSERT_EQ(count, static_cast<int>(expected.path.size()));
      ASSERT_EQ(router.pathCount, count);
      EXPECT_EQ(std::vector<int32_t>(router.path, router.path + count), expected.path);
      ASSERT_EQ(Lasting(router), pristine) << "the graph was left patched";
      ASSERT_EQ(router.startSaveCount, 0);
      ASSERT_EQ(router.finishSaveCount, 0);
      (count > 0 ? routesFound : noRoutes)++;
    }
  }
  // The random graphs exercise both outcomes.
  EXPECT_GT(routesFound, 300);
  EXPECT_GT(noRoutes, 100);
}

// One search object kept for many searches, short ones on a graph much larger than what they
// reach between long ones, answers as a fresh one and the reference do.
TEST(RouteSearch, AKeptSearchAnswersAsAFreshOne) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(30, 1000)));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(&chart), 1);
  const NdxArrays graph = NdxArrays::Of(router);
  const uint32_t n = router.roadCount;
  std::mt19937 rng(413);
  for (int mode : {0, 1, 6}) {
    std::mt19937 optionsRng(mode);
    const jRouteSearchOptions options = ModeOptions(mode, optionsRng);
    jRouteSearch kept(router, options);
    for (int query = 0; query < 60; ++query) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " query " + std::to_string(query));
      Ends e;
      e.startRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
      // Mostly a neighbouring road: the search touches a few directions of thousands.
      const int32_t reach = query % 5 == 4 ? static_cast<int32_t>(n) : 4;
      e.finishRoad = 1 + static_cast<int32_t>((e.startRoad - 1 + rng() % reach) % (n - 1));
      e.startOffset = 500;
      e.finishOffset = 500;
      auto run = [&](jRouteSearch& search) {
        search.AttachStart(e.startRoad, e.startOffset, e.startDirection);
        search.AttachFinish(e.finishRoad, e.finishOffset, 0, 1.0);
        const int count = search.Search();
        return std::make_pair(search.Stats().finishCost,
                              std::vector<int32_t>(router.path, router.path + count));
      };
      const auto fromKept = run(kept);
      jRouteSearch fresh(router, options);
      EXPECT_EQ(run(fresh), fromKept);
      const ReferenceResult expected = ReferenceSearch(graph, router.penaltyScale, options, e);
      EXPECT_EQ(fromKept.first, expected.cost);
      EXPECT_EQ(fromKept.second, expected.path);
    }
  }
}

TEST(RouteSearch, PathEntryGivesTheDirectionTravelled) {
  struct Case { const char* label; int32_t entry; uint32_t direction; };
  const Case cases[] = {
      {"negative: first point to last", -7, 7},
      {"positive: last point to first", 7, 17},
      {"road 1 backwards", 1, 11},
      {"the last road forwards", -9, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(PathEntryDirection(c.entry, 10), c.direction) << c.label;
}

// ---------------------------------------------------------------------------------------------
// Attachments on a hand-made graph: one road, both ends on it.

class Attachments : public ::testing::Test {
 protected:
  void SetUp() override {
    // Roads 1 and 2, both two-way, 1000 units at 50 km/h; each direction links to the other road.
    NdxArrays a;
    a.roadFeature = {0, 1, 2};
    const uint32_t edge = NdxArrays::Edge(50, 1000, false);
    a.edges = {0, edge, edge, 0, edge, edge, 0, NdxArrays::Road(3, 1000), NdxArrays::Road(3, 1000)};
    a.links = {0, 0, 0, NdxArrays::Link(3, 0, true), NdxArrays::Link(3, 0),
               NdxArrays::Link(4, 255), NdxArrays::Link(2, 1), NdxArrays::Link(5, 255),
               NdxArrays::Link(1, 1)};
    a.linkHeads = {0, NdxArrays::Head(2, 5), NdxArrays::Head(2, 7), 0, NdxArrays::Head(2, 7),
                   NdxArrays::Head(2, 5)};
    InstallArrays(router, a);
    pristine = Lasting(router);
  }
  jRouter router;
  NdxArrays pristine;
};

TEST_F(Attachments, EitherOrderOfAttachingAndUndoingLeavesTheGraphWhole) {
  struct Case { const char* label; bool startFirst; bool undoStartFirst; };
  const Case cases[] = {{"start, finish; undo start first", true, true},
                        {"start, finish; undo finish first", true, false},
                        {"finish, start; undo start first", false, true},
                        {"finish, start; undo finish first", false, false}};
  for (const Case& c : cases) {
    jRouteSearch search(router, {});
    // Both ends on road 1: both attachments patch its two directions.
    if (c.startFirst) {
      search.AttachStart(1, 300, 0);
      search.AttachFinish(1, 600, 0, 1.0);
    } else {
      search.AttachFinish(1, 600, 0, 1.0);
      search.AttachStart(1, 300, 0);
    }
    EXPECT_NE(Lasting(router), pristine) << c.label;
    if (c.undoStartFirst) {
      search.RestoreStartEdges();
      search.RestoreFinishEdges();
    } else {
      search.RestoreFinishEdges();
      search.RestoreStartEdges();
    }
    EXPECT_EQ(Lasting(router), pristine) << c.label;
  }
}

TEST_F(Attachments, ReattachingTheStartUnderTheFinishKeepsTheFinishPatch) {
  jRouteSearch search(router, {});
  search.AttachStart(1, 100, 0);
  search.AttachFinish(1, 600, 0, 1.0);
  const uint32_t finishForward = router.edges[1].word;
  search.AttachStart(2, 400, 0);  // undoes the start beneath the finish
  EXPECT_EQ(router.edges[1].word, finishForward);
  EXPECT_EQ(router.edges[1].Cost(), RouteEdgeCost(600, 50));
  search.RestoreAttachments();
  EXPECT_EQ(Lasting(router), pristine);
}

TEST_F(Attachments, StartCostsArePartialAndOffsetsClamp) {
  struct Case { const char* label; int32_t offset; int direction; uint32_t forward, backward; };
  const Case cases[] = {
      {"both ways from the middle", 300, 0, RouteEdgeCost(700, 50), RouteEdgeCost(300, 50)},
      {"forward only", 300, 1, RouteEdgeCost(700, 50), 1000},
      {"backward only", 300, -1, 1000, RouteEdgeCost(300, 50)},
      {"offset before the road", -50, 0, RouteEdgeCost(1000, 50), 0},
      {"offset beyond the road", 5000, 0, 0, RouteEdgeCost(1000, 50)},
  };
  for (const Case& c : cases) {
    jRouteSearch search(router, {});
    ASSERT_EQ(search.AttachStart(2, c.offset, c.direction), 1);
    EXPECT_EQ(router.edges[2].Cost(), c.forward) << c.label;
    EXPECT_EQ(router.edges[5].Cost(), c.backward) << c.label;
    EXPECT_EQ(router.LinkCountOf(0), c.direction == 0 ? 3 : 2) << c.label;
    search.RestoreStartEdges();
    EXPECT_EQ(Lasting(router), pristine) << c.label;
  }
}

TEST_F(Attachments, ARoadOutsideTheGraphIsRefused) {
  jRouteSearch search(router, {});
  EXPECT_EQ(search.AttachStart(0, 0, 0), 0);
  EXPECT_EQ(search.AttachStart(3, 0, 0), 0);
  EXPECT_EQ(search.AttachFinish(-1, 0, 0, 1.0), 0);
  EXPECT_EQ(search.AttachFinish(3, 0, 0, 1.0), 0);
  EXPECT_EQ(search.Search(), 0);
  EXPECT_EQ(Lasting(router), pristine);
}

TEST_F(Attachments, OutOfMemoryGivesNoRouteAndAnUnpatchedGraph) {
  testsupport::HeapFailures heapFailures;
  jRouteSearch search(router, {});
  search.AttachStart(1, 100, 0);
  search.AttachFinish(2, 100, 0, 1.0);
  heapFailures.FailAll();
  const int count = search.Search();
  heapFailures.Stop();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(router.pathCount, 0);
  EXPECT_EQ(router.path, nullptr);
  EXPECT_EQ(Lasting(router), pristine);
}

TEST_F(Attachments, SearchWithoutAGraphFindsNothing) {
  jRouter empty;
  jRouteSearch search(empty, {});
  EXPECT_EQ(search.AttachStart(1, 0, 0), 0);
  EXPECT_EQ(search.AttachFinish(1, 0, 0, 1.0), 0);
  EXPECT_EQ(search.Search(), 0);
}

// ---------------------------------------------------------------------------------------------
// Small maps drawn as ASCII art, their graphs built as from a chart.

class MapSearch : public ::testing::Test {
 protected:
  void Build(const RoadMapBuilder& map) {
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
    ASSERT_GT(router.penaltyScale, 0u);
  }
  // Attaches the ends at the middle of their roads and searches; the path, start end first.
  std::vector<int32_t> Route(uint32_t from, int fromDirection, uint32_t to,
                             const jRouteSearchOptions& options = {}, int32_t sidePenaltyM = 0) {
    jRouteSearch search(router, options);
    search.AttachStart(static_cast<int32_t>(from),
                       static_cast<int32_t>(router.RoadLength(from) / 2), fromDirection);
    search.AttachFinish(static_cast<int32_t>(to), static_cast<int32_t>(router.RoadLength(to) / 2),
                        sidePenaltyM, MetresPerChartUnit(*chart));
    const int count = search.Search();
    std::vector<int32_t> path(router.path, router.path + count);
    std::reverse(path.begin(), path.end());
    return path;
  }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
};

TEST_F(MapSearch, OneWayStreetForcesTheDetourAroundTheBlock) {
  RoadMapBuilder map(R"(
A---B---C
|   |   |
D---E---F
)");
  const uint32_t ab = map.Road("AB");
  const uint32_t bc = map.Road("BC", RoadSpec().Kind(3));  // one-way from C to B
  const uint32_t cf = map.Road("CF");
  const uint32_t be = map.Road("BE");
  const uint32_t ef = map.Road("EF");
  map.Road("AD");
  map.Road("DE");
  Build(map);
  const std::vector<int32_t> around = {-int32_t(ab), -int32_t(be), -int32_t(ef), int32_t(cf)};
  EXPECT_EQ(Route(ab, 1, cf), around);

  jRouteSearchOptions ignore;
  ignore.ignoreOneWay = true;
  // Time mode skips closed directions whatever the flags; distance mode with both flags does not.
  EXPECT_EQ(Route(ab, 1, cf, ignore), around);
  ignore.shortestDistance = true;
  ignore.ignoreTurnBans = true;
  const std::vector<int32_t> direct = {-int32_t(ab), -int32_t(bc), -int32_t(cf)};
  EXPECT_EQ(Route(ab, 1, cf, ignore), direct);
}

// Starting on a junction, the start road's far end is not free: only the part driven counts,
// in distance mode as in time mode, so the route does not go the wrong way round.
TEST_F(MapSearch, RouteFromAJunctionCountsOnlyThePartOfTheStartRoad) {
  RoadMapBuilder map(R"(
A-----------B
|           |
C-----D-----E
)");
  const uint32_t ab = map.Road("AB");
  const uint32_t ac = map.Road("AC");
  map.Road("BE");
  const uint32_t cd = map.Road("CD");
  const uint32_t de = map.Road("DE");
  Build(map);
  const std::vector<int32_t> viaA = {int32_t(ab), -int32_t(ac), -int32_t(cd), -int32_t(de)};
  for (const bool shortest : {false, true}) {
    SCOPED_TRACE(shortest ? "distance" : "time");
    jRouteSearchOptions options;
    options.shortestDistance = shortest;
    jRouteSearch search(router, options);
    search.AttachStart(int32_t(ab), 0, 0);
    search.AttachFinish(int32_t(de), static_cast<int32_t>(router.RoadLength(de) / 2), 0,
                        MetresPerChartUnit(*chart));
    const int count = search.Search();
    std::vector<int32_t> path(router.path, router.path + count);
    std::reverse(path.begin(), path.end());
    EXPECT_EQ(path, viaA);
  }
}

TEST_F(MapSearch, BannedTurnIsDrivenAroundUnlessBansAreIgnored) {
  RoadMapBuilder map(R"(
A---B---C
    |   |
    D---E
)");
  const uint32_t ab = map.Road("AB");
  const uint32_t bc = map.Road("BC");
  const uint32_t bd = map.Road("BD");
  const uint32_t ce = map.Road("CE");
  const uint32_t de = map.Road("DE");
  map.TurnBan(int32_t(ab), int32_t(bd));  // no right turn from A-B into B-D
  Build(map);
  const std::vector<int32_t> around = {-int32_t(ab), -int32_t(bc), -int32_t(ce), int32_t(de),
                                       int32_t(bd)};
  EXPECT_EQ(Route(ab, 1, bd), around);

  jRouteSearchOptions distance;
  distance.shortestDistance = true;
  EXPECT_EQ(Route(ab, 1, bd, distance), around);
  distance.ignoreTurnBans = true;
  const std::vector<int32_t> direct = {-int32_t(ab), -int32_t(bd)};
  EXPECT_EQ(Route(ab, 1, bd, distance), direct);
}

TEST_F(MapSearch, StartOnlyAgainstAOneWayRoadHasNoRoute) {
  RoadMapBuilder map("A---B---C");
  const uint32_t ab = map.Road("AB", RoadSpec().Kind(3));  // one-way from B to A
  const uint32_t bc = map.Road("BC");
  Build(map);
  EXPECT_TRUE(Route(ab, 1, bc).empty());
  EXPECT_EQ(router.pathCount, 0);
  // Backwards to A is allowed, but a dead end is never left by its U-turn.
  EXPECT_TRUE(Route(ab, 0, bc).empty());
  // Distance mode ignoring both bans and one-way roads drives on.
  jRouteSearchOptions ignore;
  ignore.shortestDistance = ignore.ignoreTurnBans = ignore.ignoreOneWay = true;
  EXPECT_EQ(Route(ab, 1, bc, ignore), (std::vector<int32_t>{-int32_t(ab), -int32_t(bc)}));
}

TEST_F(MapSearch, SidePenaltyTurnsTheApproachToTheOtherDirection) {
  // A ring: the finish road C-D can be reached forwards (via B-C) or backwards (via D-A side).
  RoadMapBuilder map(R"(
A-------B
|       |
D-------C
)");
  const uint32_t ab = map.Road("AB");
  const uint32_t bc = map.Road("BC");
  const uint32_t cd = map.Road("CD");
  const uint32_t da = map.Road("DA");
  Build(map);
  // Start in the middle of A-B heading east: C-D forwards (from C) is the short way round.
  EXPECT_EQ(Route(ab, 1, cd), (std::vector<int32_t>{-int32_t(ab), -int32_t(bc), -int32_t(cd)}));
  // A large penalty on the forward approach: heading west from the start, round by D.
  EXPECT_EQ(Route(ab, 0, cd, {}, 5000),
            (std::vector<int32_t>{int32_t(ab), int32_t(da), int32_t(cd)}));
}

// ---------------------------------------------------------------------------------------------
// Searches through a hierarchy of shortcuts: the plain search's costs, exactly, or the plain
// search itself.

// True when the path (finish end first) is a walk the costs allow: every direction open and
// linked to the next by a link that is followed.
bool IsWalk(const jRouter& r, const jRouteCosts& costs, const int32_t* path, int count) {
  const uint32_t n = r.roadCount;
  for (int i = count - 1; i >= 0; --i) {
    const uint32_t d = PathEntryDirection(path[i], n);
    if (costs.skipClosed && r.edges[d].IsClosed()) return false;
    if (i == 0) break;
    const uint32_t next = PathEntryDirection(path[i - 1], n);
    bool linked = false;
    for (uint32_t l = r.FirstLinkOf(d) + 1; l < r.FirstLinkOf(d) + r.LinkCountOf(d); ++l) {
      linked |= r.links[l].Target() == next && (r.links[l].word & costs.bannedMask) == 0;
    }
    if (!linked) return false;
  }
  return true;
}

struct HierarchyAnswer {
  uint64_t cost = kNone;
  bool usedHierarchy = false;
  bool walk = true;
};

HierarchyAnswer SearchWith(jRouter& router, const jRouteSearchOptions& options, const Ends& e) {
  jRouteSearch search(router, options);
  search.AttachStart(e.startRoad, e.startOffset, e.startDirection);
  search.AttachFinish(e.finishRoad, e.finishOffset, e.sidePenaltyM, e.metresPerUnit);
  const int count = search.Search();
  HierarchyAnswer answer;
  answer.cost = search.Stats().finishCost;
  answer.usedHierarchy = search.Stats().usedHierarchy;
  answer.walk = IsWalk(router, RouteCostsOf(options, router.penaltyScale), router.path, count);
  return answer;
}

// count questions between random roads of the router's graph (300 units along each), and the
// reference search's cost of each.
struct Questions {
  std::vector<Ends> ends;
  std::vector<uint64_t> costs;
};

Questions RandomQuestions(const jRouter& router, const jRouteSearchOptions& options,
                          std::mt19937& rng, size_t count) {
  const uint32_t n = router.roadCount;
  Questions questions;
  questions.ends.resize(count);
  for (Ends& e : questions.ends) {
    e.startRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
    e.finishRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
    e.startOffset = e.finishOffset = 300;
    questions.costs.push_back(
        ReferenceSearch(NdxArrays::Of(router), router.penaltyScale, options, e).cost);
  }
  return questions;
}

TEST(RouteHierarchy, AnswersAsTheReferenceOnRandomGraphsInEveryMode) {
  std::mt19937 rng(7070);
  jRouter router;
  int answered = 0, fellBack = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t n = 3 + rng() % 60;
    const NdxArrays graph = RandomGraph(rng, n);
    InstallArrays(router, graph);
    router.penaltyScale = RandomPenaltyScale(rng, trial);
    const NdxArrays pristine = Lasting(router);
    for (int mode = 0; mode < 8; ++mode) {
      const jRouteSearchOptions options = ModeOptions(mode, rng);
      router.hierarchy = jRouteHierarchy::Build(router, RouteCostsOf(options, router.penaltyScale));
      for (int query = 0; query < 4; ++query) {
        Ends e;
        e.startRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
        e.finishRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
        e.startOffset = static_cast<int32_t>(rng() % 16) - 2;
        e.finishOffset = static_cast<int32_t>(rng() % 16) - 2;
        e.startDirection = static_cast<int32_t>(rng() % 3) - 1;
        e.sidePenaltyM = static_cast<int32_t>(rng() % 21) - 10;
        e.metresPerUnit = 0.5 * (1 + rng() % 4);
        SCOPED_TRACE("trial " + std::to_string(trial) + " mode " + std::to_string(mode));
        const HierarchyAnswer got = SearchWith(router, options, e);
        EXPECT_EQ(got.cost, ReferenceSearch(graph, router.penaltyScale, options, e).cost);
        EXPECT_TRUE(got.walk);
        ASSERT_EQ(Lasting(router), pristine) << "the graph was left patched";
        (got.usedHierarchy ? answered : fellBack)++;
      }
    }
  }
  router.hierarchy.reset();
  // Most questions go through the hierarchy; a start and finish on one road, and penalty
  // scales beyond 32-bit costs, are left to the plain search.
  EXPECT_GT(answered, 5000);
  EXPECT_GT(fellBack, 100);
}

// A hierarchy made for other costs, or over words that changed since (a jam's speed, a turn
// banned by an edit), leaves the question to the plain search, which sees the change.
TEST(RouteHierarchy, OtherCostsOrChangedWordsGoToThePlainSearch) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(12, 1000)));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(&chart), 1);
  const jRouteSearchOptions options;
  router.hierarchy = jRouteHierarchy::Build(router, RouteCostsOf(options, router.penaltyScale));
  ASSERT_NE(router.hierarchy, nullptr);
  const uint32_t n = router.roadCount;
  Ends e;
  e.startRoad = 1;
  e.finishRoad = static_cast<int32_t>(n - 1);
  e.startOffset = e.finishOffset = 500;
  auto expectAnswer = [&](const char* label, const jRouteSearchOptions& o, bool through) {
    const HierarchyAnswer got = SearchWith(router, o, e);
    EXPECT_EQ(got.usedHierarchy, through) << label;
    EXPECT_EQ(got.cost, ReferenceSearch(NdxArrays::Of(router), router.penaltyScale, o, e).cost)
        << label;
    EXPECT_TRUE(got.walk) << label;
  };
  expectAnswer("as made", options, true);
  jRouteSearchOptions distance;
  distance.shortestDistance = true;
  expectAnswer("distance mode", distance, false);
  jRouteSearchOptions dearerLeft;
  dearerLeft.cross2Left = 40;
  expectAnswer("another left-turn penalty", dearerLeft, false);

  // Slow every road the route takes to a crawl, one after the other: each change is seen.
  std::vector<int32_t> path(router.path, router.path + router.pathCount);
  for (size_t i = 1; i + 1 < path.size() && i < 4; ++i) {
    const uint32_t d = PathEntryDirection(path[i], n);
    router.WriteSpeed(d, d < n ? d : d - n, 5);
    expectAnswer("a jam on the route", options, false);
  }
  router.hierarchy = jRouteHierarchy::Build(router, RouteCostsOf(options, router.penaltyScale));
  expectAnswer("made again over the jams", options, true);
  path.assign(router.path, router.path + router.pathCount);
  ASSERT_GT(path.size(), 2u);
  jRouterLink* link = router.FindLink(PathEntryDirection(path[path.size() - 1], n),
                                      PathEntryDirection(path[path.size() - 2], n));
  ASSERT_NE(link, nullptr);
  link->word |= jRouterLink::kBannedBit;
  expectAnswer("a turn of the route banned", options, false);
}

// Monaco's graph as the build imported it (one-way streets, banned turns and roads open only
// to reach places on them): routes between random points of its roads, in both modes, cost
// through the hierarchy what the plain search finds.
TEST(RouteHierarchy, MonacoRoutesCostWhatThePlainSearchFinds) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm"),
                               bytes)) {
    GTEST_SKIP() << "no monaco.dcm in the build's program folder";
  }
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"monaco.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  testsupport::MapFixtureHost host;
  jUpdatableChart* chart = testsupport::OpenRoadMap(host, path);
  ASSERT_NE(chart, nullptr);
  jRouter router;
  ASSERT_EQ(router.BuildGraph(chart), 1);
  router.penaltyScale = PenaltyScaleOf(*chart);
  const uint32_t n = router.roadCount;
  int oneWay = 0, banned = 0, destinationOnly = 0;
  for (uint32_t d = 1; d < 2 * n; ++d) oneWay += router.edges[d].IsClosed() ? 1 : 0;
  for (int32_t l = kReservedLinks; l < router.linkCount + static_cast<int32_t>(kReservedLinks);
       ++l) {
    banned += router.links[l].IsBanned() ? 1 : 0;
    destinationOnly += router.links[l].Class() == jRouterLink::kDestinationOnly ? 1 : 0;
  }
  EXPECT_GT(oneWay, 0);
  EXPECT_GT(banned, 0);
  EXPECT_GT(destinationOnly, 0);

  std::mt19937 rng(1297);
  for (int mode : {0, 1}) {
    jRouteSearchOptions options;
    options.shortestDistance = mode == 1;
    std::unique_ptr<jRouteHierarchy> hierarchy =
        jRouteHierarchy::Build(router, RouteCostsOf(options, router.penaltyScale));
    ASSERT_NE(hierarchy, nullptr);
    int answered = 0;
    for (int query = 0; query < 150; ++query) {
      Ends e;
      e.startRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
      e.finishRoad = 1 + static_cast<int32_t>(rng() % (n - 1));
      e.startOffset = static_cast<int32_t>(rng() % (router.RoadLength(e.startRoad) + 1));
      e.finishOffset = static_cast<int32_t>(rng() % (router.RoadLength(e.finishRoad) + 1));
      e.sidePenaltyM = query % 3 == 0 ? 50 : 0;
      e.metresPerUnit = MetresPerChartUnit(*chart);
      SCOPED_TRACE("mode " + std::to_string(mode) + " query " + std::to_string(query));
      router.hierarchy.reset();
      const HierarchyAnswer plain = SearchWith(router, options, e);
      router.hierarchy = std::move(hierarchy);
      const HierarchyAnswer got = SearchWith(router, options, e);
      hierarchy.reset(static_cast<jRouteHierarchy*>(router.hierarchy.release()));
      EXPECT_EQ(got.cost, plain.cost);
      EXPECT_TRUE(got.walk);
      answered += got.usedHierarchy ? 1 : 0;
    }
    EXPECT_GT(answered, 140);
  }
}

// The file beside the map: made at the first call with the chart's road grid, read back by the
// next (the grid too), and made again once the graph's words changed.
TEST(RouteHierarchy, KeptBesideTheMapAndReadBack) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm"),
                               bytes)) {
    GTEST_SKIP() << "no monaco.dcm in the build's program folder";
  }
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"monaco.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  testsupport::MapFixtureHost host;
  jUpdatableChart* chart = testsupport::OpenRoadMap(host, path);
  ASSERT_NE(chart, nullptr);
  jRouter router;
  ASSERT_EQ(router.BuildGraph(chart), 1);
  router.penaltyScale = PenaltyScaleOf(*chart);
  const jRouteCosts costs = RouteCostsOf({}, router.penaltyScale);
  const std::u16string file = folder.File(u"monaco.ndh");
  ASSERT_EQ(HierarchyPath(path), file);

  std::unique_ptr<jRouteHierarchy> made = LoadOrBuildHierarchy(router, costs);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(router.roadGrid, nullptr);
  std::string stored;
  ASSERT_TRUE(platform::ReadWholeFile(file, stored));
  const std::string gridBytes = static_cast<const jRoadGrid*>(router.roadGrid.get())->Bytes();
  EXPECT_EQ(stored, made->Bytes(gridBytes));

  router.roadGrid.reset();
  std::unique_ptr<jRouteHierarchy> read = LoadOrBuildHierarchy(router, costs);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Bytes(), made->Bytes());
  ASSERT_NE(router.roadGrid, nullptr) << "the grid comes from the file";
  EXPECT_EQ(static_cast<const jRoadGrid*>(router.roadGrid.get())->Bytes(), gridBytes);

  // Another penalty for left turns: made for those costs and kept in place of the first.
  jRouteSearchOptions dearerLeft;
  dearerLeft.cross2Left = 30;
  std::unique_ptr<jRouteHierarchy> other =
      LoadOrBuildHierarchy(router, RouteCostsOf(dearerLeft, router.penaltyScale));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->Costs() == RouteCostsOf(dearerLeft, router.penaltyScale));
  ASSERT_TRUE(platform::ReadWholeFile(file, stored));
  EXPECT_NE(stored, made->Bytes(gridBytes));

  // A map without a folder to keep it in gets none.
  jUpdatableChart loose;
  ASSERT_TRUE(testsupport::LoadChartBytes(loose, testsupport::GridRoadChart(6, 1000)));
  jRouter looseRouter;
  ASSERT_EQ(looseRouter.BuildGraph(&loose), 1);
  EXPECT_EQ(LoadOrBuildHierarchy(looseRouter, costs), nullptr);
}

// The stored form answers as the hierarchy it was made from, and is refused for another graph
// or whenever it is cut short; bytes changed anywhere never crash a search nor give a dearer
// route than the plain search's.
TEST(RouteHierarchy, StoredBytesAreCheckedBeforeUse) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(8, 1000)));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(&chart), 1);
  const jRouteSearchOptions options;
  const jRouteCosts costs = RouteCostsOf(options, router.penaltyScale);
  std::unique_ptr<jRouteHierarchy> made = jRouteHierarchy::Build(router, costs);
  ASSERT_NE(made, nullptr);
  const std::string bytes = made->Bytes();
  ASSERT_FALSE(bytes.empty());
  std::unique_ptr<jRouteHierarchy> read = jRouteHierarchy::FromBytes(router, bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Bytes(), bytes);
  EXPECT_TRUE(read->Costs() == costs);

  std::mt19937 rng(55);
  const Questions asked = RandomQuestions(router, options, rng, 40);
  const std::vector<Ends>& questions = asked.ends;
  const std::vector<uint64_t>& expected = asked.costs;
  router.hierarchy = std::move(read);
  for (size_t q = 0; q < questions.size(); ++q) {
    EXPECT_EQ(SearchWith(router, options, questions[q]).cost, expected[q]);
  }

  for (size_t cut : {size_t{0}, size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_EQ(jRouteHierarchy::FromBytes(router, bytes.substr(0, cut)), nullptr) << cut;
  }
  EXPECT_EQ(jRouteHierarchy::FromBytes(router, bytes + "x"), nullptr);
  jUpdatableChart other;
  ASSERT_TRUE(testsupport::LoadChartBytes(other, testsupport::GridRoadChart(9, 1000)));
  jRouter otherRouter;
  ASSERT_EQ(otherRouter.BuildGraph(&other), 1);
  EXPECT_EQ(jRouteHierarchy::FromBytes(otherRouter, bytes), nullptr);

  // One byte changed at a time, over the whole file.
  for (size_t at = 0; at < bytes.size(); at += 1 + rng() % 29) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ (1 + rng() % 255));
    router.hierarchy = jRouteHierarchy::FromBytes(router, changed);
    if (router.hierarchy == nullptr) continue;
    for (size_t q = 0; q < questions.size(); q += 7) {
      const HierarchyAnswer got = SearchWith(router, options, questions[q]);
      EXPECT_GE(got.cost, expected[q]) << "byte " << at;
      EXPECT_TRUE(got.walk) << "byte " << at;
    }
  }
}

// Read from a file, the hierarchy reads its arcs as searches reach them: a file cut short or
// written over in place since it was opened never crashes a search nor gives a dearer route than
// the plain search's; a cut one leaves every question it cannot read to the plain search.
TEST(RouteHierarchy, AFileChangedUnderItsReaderIsCheckedAsItIsRead) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(8, 1000)));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(&chart), 1);
  const jRouteSearchOptions options;
  const jRouteCosts costs = RouteCostsOf(options, router.penaltyScale);
  std::unique_ptr<jRouteHierarchy> made = jRouteHierarchy::Build(router, costs);
  ASSERT_NE(made, nullptr);
  const std::string extra = "the grid's place";
  const std::string bytes = made->Bytes(extra);
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"grid.ndh");
  const std::string nativePath = platform::Utf16ToUtf8(path);

  std::mt19937 rng(808);
  const Questions asked = RandomQuestions(router, options, rng, 24);
  const std::vector<Ends>& questions = asked.ends;
  const std::vector<uint64_t>& expected = asked.costs;

  // As written: the same bytes and answers as the hierarchy it was made from.
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  std::string readExtra;
  router.hierarchy = jRouteHierarchy::FromFile(router, path, &readExtra);
  ASSERT_NE(router.hierarchy, nullptr);
  EXPECT_EQ(readExtra, extra);
  EXPECT_EQ(static_cast<jRouteHierarchy*>(router.hierarchy.get())->Bytes(extra), bytes);
  int answered = 0;
  for (size_t q = 0; q < questions.size(); ++q) {
    const HierarchyAnswer got = SearchWith(router, options, questions[q]);
    EXPECT_EQ(got.cost, expected[q]) << q;
    answered += got.usedHierarchy ? 1 : 0;
  }
  EXPECT_GT(answered, 12);

  // Files of another size are refused at once.
  for (const std::string& other : {bytes.substr(0, bytes.size() - 1), bytes + "x"}) {
    ASSERT_TRUE(platform::WriteFileAtomically(path, other));
    EXPECT_EQ(jRouteHierarchy::FromFile(router, path), nullptr) << other.size();
  }

  // Cut short in place after opening, into its offsets (they begin 2 084 bytes in).
  int fellBack = 0;
  for (const size_t cut : {size_t{2090}, bytes.size() / 2, bytes.size() - extra.size() - 8}) {
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
    router.hierarchy = jRouteHierarchy::FromFile(router, path);
    ASSERT_NE(router.hierarchy, nullptr);
    ASSERT_EQ(::truncate(nativePath.c_str(), static_cast<off_t>(cut)), 0);
    for (size_t q = 0; q < questions.size(); ++q) {
      const HierarchyAnswer got = SearchWith(router, options, questions[q]);
      EXPECT_EQ(got.cost, expected[q]) << "cut at " << cut << ", question " << q;
      EXPECT_TRUE(got.walk) << "cut at " << cut << ", question " << q;
      fellBack += got.usedHierarchy ? 0 : 1;
    }
  }
  EXPECT_GT(fellBack, 12) << "the arcs past the cut are not there to read";

  // Written over in place, a few bytes at a time, after opening.
  for (size_t at = 2084; at < bytes.size(); at += 1 + rng() % 211) {
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
    router.hierarchy = jRouteHierarchy::FromFile(router, path);
    ASSERT_NE(router.hierarchy, nullptr);
    std::FILE* file = platform::OpenFile(path, "r+b");
    ASSERT_NE(file, nullptr);
    const char garbage[3] = {static_cast<char>(rng()), static_cast<char>(rng()), '\xff'};
    ASSERT_EQ(std::fseek(file, static_cast<long>(at), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(garbage, 1, sizeof garbage, file), sizeof garbage);
    ASSERT_EQ(std::fclose(file), 0);
    for (size_t q = 0; q < questions.size(); q += 5) {
      const HierarchyAnswer got = SearchWith(router, options, questions[q]);
      EXPECT_GE(got.cost, expected[q]) << "byte " << at;
      EXPECT_TRUE(got.walk) << "byte " << at;
    }
  }
  router.hierarchy.reset();
}

}  // namespace
