/*
 * Exercises the router's edge-cost formula, cache-path naming, the two teardown methods and the
 * packed words of the road graph. Graph arrays are laid out by hand in three ways: zeroed jCalloc
 * blocks, words inside a jGraphMemory subclass, or fixture-owned arrays that are detached in
 * TearDown. All three use the same layout: two edge entries per road (one per direction), one
 * roadInfo word per road after them, then link heads and links. Clear drops only route state.
 * FreeGraph drops the graph together with the start and finish save words tied to it.
 */
#include "engine/core/jRouterTypes.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/jAlloc.h"

namespace {

// RouteEdgeCost is length × 50 / speed, rounded to nearest and capped at 0x3FFFFF. For example, 1
// × 50 / 3 = 16.67 gives 17 and 1 × 50 / 6 = 8.33 gives 8. Speed 0 and negative lengths go to the
// cap. A length whose product is 0x3FFFFF + 1 is held at the cap instead of wrapping into fewer
// bits.
TEST(RouterTypes, EdgeCostIsLengthTimesFiftyOverSpeedRoundedAndCapped) {
  struct Case {
    const char* label;
    double length;
    uint8_t speed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"plain", 100.0, 50, 100},
      {"rounded up", 1.0, 3, 17},
      {"rounded down", 1.0, 6, 8},
      {"closed road", 100.0, 0, 0x3FFFFF},
      {"largest that fits", 0x3FFFFF / 50.0, 1, 0x3FFFFF},
      {"one past the largest", (0x3FFFFF + 1) / 50.0, 1, 0x3FFFFF},
      {"too long", 1e9, 1, 0x3FFFFF},
      {"negative length", -5.0, 50, 0x3FFFFF},
  };
  // The label names the failing row, since every row shares this one EXPECT.
  for (const Case& c : cases) EXPECT_EQ(RouteEdgeCost(c.length, c.speed), c.expected) << c.label;
}

// CachePath swaps a .dcm, .dcm.zip or .zip ending, in any letter case, for .ndx in the same
// folder, and returns an empty string otherwise. Only a dot in the last path part counts, so
// /ma.ps/road has no extension. An empty stem such as /maps/.dcm also gives no path, while earlier
// dots in the stem are kept.
TEST(RouterTypes, CachePathIsTheMapStemWithNdxBesideTheMap) {
  struct Case {
    const char* label;
    std::u16string_view map;
    std::u16string_view cache;
  };
  const Case cases[] = {
      {"dcm", u"/maps/X.dcm", u"/maps/X.ndx"},
      {"dcm.zip", u"/maps/X.dcm.zip", u"/maps/X.ndx"},
      {"zip", u"/maps/X.zip", u"/maps/X.ndx"},
      {"upper case", u"/maps/City.DCM.ZIP", u"/maps/City.ndx"},
      {"dots in the name", u"/maps/a.b.dcm", u"/maps/a.b.ndx"},
      {"dot in a folder", u"/ma.ps/road", u""},
      {"other extension", u"/maps/X.map", u""},
      {"no extension", u"/maps/X", u""},
      {"nothing before the extension", u"/maps/.dcm", u""},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(jRouter::CachePath(c.map), c.cache) << c.label;
}

// Zeroed block from the engine allocator, tagged with this file and line, so the router holds
// engine blocks here, unlike the fixture arrays further down that must be detached before
// teardown.
template <class T>
T* Block(uint32_t count) {
  return static_cast<T*>(jCalloc(count, sizeof(T), __FILE__, __LINE__));
}

// A fresh router has no graph, no route, both step indexes at -1 and no heading. After every route
// and graph field is filled, Clear must reset only the route side. FreeGraph must then reset the
// graph side and the start and finish save words.
TEST(RouterTypes, ClearDropsTheRouteAndFreeGraphEverything) {
  jRouter router;
  EXPECT_FALSE(router.HasGraph());
  EXPECT_FALSE(router.HasRoute());
  EXPECT_EQ(router.currentStep, -1);
  EXPECT_EQ(router.firstStep, -1);
  EXPECT_EQ(router.nearestBearingDeg, kNoHeading);

  router.roadCount = 4;
  router.linkCount = 3;
  // Twelve edges for four roads: entries 0-7 are the two direction entries of each road, and
  // entries 8-11 are reused as roadInfo below.
  router.edges = Block<jRouterEdge>(12);
  // roadInfo aliases the tail of the edge block, so only edges, roadFeature, linkHeads and links
  // are separate allocations here.
  router.roadInfo = reinterpret_cast<uint32_t*>(router.edges + 8);
  router.roadFeature = Block<int32_t>(4);
  router.linkHeads = Block<uint32_t>(8);
  router.links = Block<jRouterLink>(8);
  router.penaltyScale = 300;
  router.path = Block<int32_t>(2);
  router.pathCount = 2;
  router.multiMapPoints = Block<jPoint>(3);
  router.multiMapPointCount = 3;
  router.multiMapRemainingM = 900;
  router.legPoints = Block<jGeoPoint>(2);
  router.legPointCount = 2;
  router.routeLength = 55.0;
  router.stepCount = 3;
  router.currentStep = 2;
  router.firstStep = 1;
  router.steps[0].lengthM = 40;
  router.promptStage = kNearPromptStage;
  router.speak = 1;
  // startRoad and the two save counts belong to the graph side: Clear keeps them and FreeGraph
  // zeroes them.
  router.startRoad = 2;
  router.startSaveCount = 4;
  router.finishSaveCount = 8;
  EXPECT_TRUE(router.HasGraph());

  // Clear nulls the route arrays (path, multiMapPoints, legPoints), zeroes their counts and the
  // route length, and resets the step table, prompt stage and speak flag.
  router.Clear();
  EXPECT_FALSE(router.HasRoute());
  EXPECT_EQ(router.path, nullptr);
  EXPECT_EQ(router.multiMapPoints, nullptr);
  EXPECT_EQ(router.multiMapPointCount, 0);
  EXPECT_EQ(router.multiMapRemainingM, 0);
  EXPECT_EQ(router.legPoints, nullptr);
  EXPECT_EQ(router.legPointCount, 0);
  EXPECT_EQ(router.routeLength, 0.0);
  EXPECT_EQ(router.stepCount, 0);
  EXPECT_EQ(router.currentStep, -1);
  EXPECT_EQ(router.firstStep, -1);
  EXPECT_EQ(router.steps[0].lengthM, 0);
  EXPECT_EQ(router.promptStage, kNoPromptStage);
  EXPECT_EQ(router.speak, 0);
  // The graph and the attachments outlive a cleared route.
  EXPECT_TRUE(router.HasGraph());
  EXPECT_EQ(router.startSaveCount, 4);

  // FreeGraph nulls every graph array, including roadInfo although it lived inside the edges
  // block, and zeroes both counts.
  router.FreeGraph();
  EXPECT_FALSE(router.HasGraph());
  EXPECT_EQ(router.edges, nullptr);
  EXPECT_EQ(router.roadInfo, nullptr);
  EXPECT_EQ(router.roadFeature, nullptr);
  EXPECT_EQ(router.linkHeads, nullptr);
  EXPECT_EQ(router.links, nullptr);
  EXPECT_EQ(router.roadCount, 0u);
  EXPECT_EQ(router.linkCount, 0);
  // Saved words of a freed graph must never be written into the next one.
  EXPECT_EQ(router.startRoad, 0);
  EXPECT_EQ(router.startSaveCount, 0);
  EXPECT_EQ(router.finishSaveCount, 0);
  // penaltyScale is not reset by FreeGraph, so the value 300 carries over to the next graph.
  EXPECT_EQ(router.penaltyScale, 300u);
  router.FreeGraph();  // twice is harmless
}

// When graphMemory is set, FreeGraph destroys it, which the destructor reports through closed, and
// nulls the array pointers that aim into its view. The offsets follow the heap layout for two
// roads: roadFeature words 0-1, edges 2-5, roadInfo 6-7, linkHeads 8-11 and links from 12.
TEST(RouterTypes, FreeGraphClosesAMappedBlockInsteadOfFreeingTheArrays) {
  struct Memory : jGraphMemory {
    explicit Memory(bool& closed) : closed(closed) {}
    ~Memory() override { closed = true; }
    // View hands out the word array that the graph pointers below point into.
    void* View() const override { return const_cast<uint32_t*>(words); }
    bool& closed;
    uint32_t words[64] = {};
  };
  bool closed = false;
  jRouter router;
  auto memory = std::make_unique<Memory>(closed);
  router.roadCount = 2;
  router.roadFeature = reinterpret_cast<int32_t*>(memory->words);
  router.edges = reinterpret_cast<jRouterEdge*>(memory->words + 2);
  router.roadInfo = memory->words + 6;
  router.linkHeads = memory->words + 8;
  router.links = reinterpret_cast<jRouterLink*>(memory->words + 12);
  // The raw pointers into words were taken before the move. Moving the unique_ptr does not move
  // the object, so they stay valid while the router owns it.
  router.graphMemory = std::move(memory);
  // InMappedMemory follows graphMemory: true here, false once FreeGraph has released it.
  EXPECT_TRUE(router.InMappedMemory());
  router.FreeGraph();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(router.InMappedMemory());
  EXPECT_EQ(router.edges, nullptr);
  EXPECT_EQ(router.links, nullptr);
}

// GetPacked24 returns the upper 24 bits of a word and drops the low byte: 0x00001203 reads 0x12
// and 0xABCDEF07 reads 0xABCDEF. A link built from the largest target 0x7FFFFF, the U-turn class
// and the ban flag fills all 32 bits, so target, class and ban share one word with no spare bits.
TEST(RouterTypes, PackedFieldsReadAsTheGraphStoresThem) {
  const uint32_t words[] = {0x00001203u, 0xABCDEF07u};
  EXPECT_EQ(jRouter::GetPacked24(words, 0), 0x12u);
  EXPECT_EQ(jRouter::GetPacked24(words, 1), 0xABCDEFu);
  const jRouterLink link = jRouterLink::Make(0x7FFFFF, jRouterLink::kUTurn, true);
  EXPECT_EQ(link.word, 0xFFFFFFFFu);
  EXPECT_EQ(link.Target(), 0x7FFFFFu);
  EXPECT_EQ(link.Class(), 255);
  EXPECT_TRUE(link.IsBanned());
  // An edge word of kNotARoad reads as closed, at the maximum cost and at speed 0.
  const jRouterEdge notARoad{jRouterEdge::kNotARoad};
  EXPECT_TRUE(notARoad.IsClosed());
  EXPECT_EQ(notARoad.Cost(), jRouterEdge::kMaxCost);
  EXPECT_EQ(notARoad.Speed(), 0);
}

// Two roads (1 and 2, road 0 is never one): directions 0-5, links 0-4 reserved.
class RouterLinksTest : public ::testing::Test {
 protected:
  // Arrays sized for three roads, with road 0 unused: edges 0-5 are the directions and edges 6-8
  // serve as roadInfo. linkCount 3 counts the links after the five reserved ones, so every list
  // must end by link 7.
  void SetUp() override {
    router.roadCount = 3;
    router.linkCount = 3;
    router.edges = edges;
    router.roadInfo = reinterpret_cast<uint32_t*>(edges + 6);
    router.linkHeads = heads;
    router.links = links;
    // Direction 1 lists links 5-7: the placeholder, then targets 2 and 5.
    heads[1] = (5u << 8) | 3u;
    links[5] = jRouterLink::Make(4, jRouterLink::kUTurn, true);
    links[6] = jRouterLink::Make(2, jRouterLink::kStraight, false);
    links[7] = jRouterLink::Make(5, jRouterLink::kAcrossTraffic, false);
  }
  void TearDown() override {
    // The arrays are the fixture's, not engine blocks.
    router.edges = nullptr;
    router.roadInfo = nullptr;
    router.linkHeads = nullptr;
    router.links = nullptr;
  }

  jRouterEdge edges[9] = {};
  uint32_t heads[6] = {};
  jRouterLink links[8] = {};
  // Declared after the arrays, so it is destroyed before them; TearDown has already detached its
  // pointers by then.
  jRouter router;
};

// FindLink searches the head's list from its second entry, so the placeholder's target 4 is never
// matched. It returns null for a direction past the six that exist, and for a list running beyond
// the reserved five plus linkCount links (start 6, length 3 reaches link 8). It also returns null
// for a negative linkCount and for a null links array.
TEST_F(RouterLinksTest, FindLinkSkipsThePlaceholderAndRefusesListsOutsideTheLinks) {
  EXPECT_EQ(router.FindLink(1, 2), &links[6]);
  EXPECT_EQ(router.FindLink(1, 5), &links[7]);
  EXPECT_EQ(router.FindLink(1, 4), nullptr) << "the placeholder is never a turn";
  EXPECT_EQ(router.FindLink(1, 3), nullptr);
  EXPECT_EQ(router.FindLink(6, 2), nullptr) << "no such direction";
  heads[1] = (6u << 8) | 3u;  // would run to link 8
  EXPECT_EQ(router.FindLink(1, 5), nullptr);
  heads[1] = (5u << 8) | 3u;
  router.linkCount = -1;
  EXPECT_EQ(router.FindLink(1, 2), nullptr);
  router.linkCount = 3;
  router.links = nullptr;
  EXPECT_EQ(router.FindLink(1, 2), nullptr);
}

// WriteSpeed puts the speed in the low byte and RouteEdgeCost of the road's length and that speed
// above it. The road word's upper 24 bits (100) act as the length, so RouteEdgeCost(100, 50) =
// 100. The change bit and the old cost are cleared while a set closed bit stays, and speed 0
// yields kMaxCost.
TEST_F(RouterLinksTest, WriteSpeedSetsSpeedAndCostKeepingOnlyTheClosedBit) {
  router.roadInfo[1] = (100u << 8) | kRoadBothWays;
  edges[1].word = jRouterEdge::kClosedBit | jRouterEdge::kChangeBit | 0x1234u;
  edges[4].word = jRouterEdge::kChangeBit;
  router.WriteSpeed(1, 1, 50);
  router.WriteSpeed(4, 1, 0);
  EXPECT_EQ(edges[1].word, jRouterEdge::kClosedBit | (100u << 8) | 50u);
  EXPECT_EQ(edges[4].word, jRouterEdge::kMaxCost << 8);
}

}  // namespace
