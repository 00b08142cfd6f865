// Update overlays applied to the demo city's road graph, built in-process from the generator.
#include "engine/map/update/jUpdateOverlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphEdits.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/graph/jUpdateTurns.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

using testsupport::SpeedSide;
using testsupport::UpdateDirectionWord;
using testsupport::UpdateOverlayWriter;
using testsupport::UpdateSpeedWord;
using testsupport::UpdateTurnWord;

// The demo city's catalog "#version:".
constexpr uint16_t kDemoMapVersion = 1;

// A raw copy of the router's edge words and link words, taken so a test can restore the graph
// between cases and check, with the defaulted ==, that an update changed nothing else.
struct GraphWords {
  std::vector<uint32_t> edges;  // 2N edges, then N roadInfo
  // Holds linkCount + kReservedLinks words, so the reserved slots are compared and restored too.
  std::vector<uint32_t> links;
  bool operator==(const GraphWords&) const = default;
};

// A turn of the graph: from road a into road b (with its preference bit), and its link.
struct Turn {
  uint32_t a = 0;
  uint32_t b = 0;
  // Points into m_router->links, so it stays valid only while the graph's arrays are neither freed
  // nor rebuilt.
  jRouterLink* link = nullptr;
};

// Each test generates the demo city into a scoped program folder, opens it as an updatable chart
// with its routing index loaded, and works directly on the router's edge, road-info and link
// arrays.
class DemoCityOverlays : public ::testing::Test {
 protected:
  // The steps run in order: the generated map must exist before it is opened, and the routing
  // index must load (it returns 1) before Router() has a graph to hand back.
  void SetUp() override {
    // Swallows all debug output for the length of the test; TearDown puts the default sink back.
    platform::SetDebugOutputSink([](std::string_view) {});
    // One test clears the turn finder, so SetUp and TearDown both install it to keep every test
    // starting from the same finder.
    InstallUpdateTurnFinder();
    ASSERT_TRUE(platform::CreateFolders(m_folder.File(u"maps")));
    std::string error;
    ASSERT_TRUE(mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, m_mapPath, nullptr, &error))
        << error;
    m_chart = testsupport::OpenRoadMap(m_host, m_mapPath);
    ASSERT_NE(m_chart, nullptr);
    ASSERT_EQ(LoadRoutingIndex(m_host.context, *m_chart, u"*"), 1);
    m_router = m_chart->Router();
    m_mapSet = jChartSet::Of(m_chart->MapSet());
    ASSERT_NE(m_mapSet, nullptr);
    ASSERT_EQ(m_mapSet->version, kDemoMapVersion);
    n = m_router->roadCount;
    // Tests pick fixed roads such as 30 and n + 5, so the graph needs well over that many roads.
    ASSERT_GT(n, 100u);
    // Removing the error log here means Log() sees only what this test's reads wrote.
    platform::RemoveFile(jErrorLogPath());
  }
  void TearDown() override {
    InstallUpdateTurnFinder();
    platform::SetDebugOutputSink({});
  }

  // Writes the user's update beside the map and reads it.
  bool Apply(const UpdateOverlayWriter& writer, int32_t* stamp = nullptr,
             bool recordMarkers = false) {
    // Every Apply writes the same user update file beside the map, so each call replaces the
    // previous update rather than adding to it.
    const std::u16string path = UserUpdatePath(m_mapPath);
    EXPECT_TRUE(writer.WriteTo(path));
    // Returns the reader's verdict on the whole file. When the caller passes a stamp, it receives
    // the file's stamp, or -1 when nothing applied. recordMarkers asks the chart to keep overlay
    // markers.
    return ReadUpdateFile(*m_chart, m_mapSet->version, path, recordMarkers, stamp);
  }

  // Takes 3 * n edge words: the forward entries at [0, n), the reverse entries at [n, 2n), and
  // roadInfo at [2n, 3n), with each road's length held above its low byte.
  GraphWords Snapshot() const {
    const auto* edges = reinterpret_cast<const uint32_t*>(m_router->edges);
    const auto* links = reinterpret_cast<const uint32_t*>(m_router->links);
    return {{edges, edges + 3 * n}, {links, links + m_router->linkCount + kReservedLinks}};
  }
  // Updates change the graph in place, so cases call this before writing their file. It does not
  // touch the chart's overlay markers.
  void Restore(const GraphWords& words) {
    auto* edges = reinterpret_cast<uint32_t*>(m_router->edges);
    auto* links = reinterpret_cast<uint32_t*>(m_router->links);
    std::copy(words.edges.begin(), words.edges.end(), edges);
    std::copy(words.links.begin(), words.links.end(), links);
  }

  // Scans from after + 1, so road 0 is never returned. Because of that, 0 doubles as "none found",
  // and callers assert against it.
  uint32_t FirstRoadInState(uint8_t state, uint32_t after = 0) const {
    for (uint32_t road = after + 1; road < n; ++road) {
      if (m_router->RoadState(road) == state) return road;
    }
    return 0;
  }

  // FindCommonNode gives the node pair where a turns into b. The scan then looks through from's
  // links for one whose target is to, and yields nullptr when the roads do not meet or no link
  // leads there.
  jRouterLink* LinkOf(uint32_t a, uint32_t b) const {
    uint32_t from = 0;
    uint32_t to = 0;
    if (FindCommonNode(*m_chart, a, b, from, to) == 0) return nullptr;
    const uint32_t first = m_router->FirstLinkOf(from);
    // The scan starts one past FirstLinkOf(from), so the first slot in from's range is never
    // matched.
    for (uint32_t l = first + 1; l < first + m_router->LinkCountOf(from); ++l) {
      if (m_router->links[l].Target() == to) return &m_router->links[l];
    }
    return nullptr;
  }

  // Turns between two-way roads that meet at one node, each from a road of its own.
  std::vector<Turn> Turns(size_t count) const {
    std::vector<Turn> turns;
    for (uint32_t a = 1; a < n && turns.size() < count; ++a) {
      if (m_router->RoadState(a) != kRoadBothWays) continue;
      const uint32_t first = m_router->FirstLinkOf(a);
      for (uint32_t l = first + 1; l < first + m_router->LinkCountOf(a); ++l) {
        const uint32_t target = m_router->links[l].Target();
        // A target at or above n is the reverse direction of road target % n. For example, with n
        // = 200, target 215 gives b = 15 | kRoadPreferReverse, while target 15 gives plain 15.
        const uint32_t b = (target % n) | (target >= n ? kRoadPreferReverse : 0u);
        if (m_router->RoadState(target % n) != kRoadBothWays) continue;
        // A turn is kept only when LinkOf resolves (a, b) back to this very link. The reader then
        // changes exactly the link the test watches.
        if (jRouterLink* link = LinkOf(a, b); link == &m_router->links[l]) {
          turns.push_back({a, b, link});
          break;
        }
      }
    }
    return turns;
  }

  std::string Log() const {
    const std::string text = testsupport::ReadFileText(jErrorLogPath());
    // A missing log reads back as "<missing>"; it is turned into an empty string so find() simply
    // fails.
    return text == "<missing>" ? std::string() : text;
  }

  // Direction index road is the forward entry and n + road the reverse entry.
  int Speed(uint32_t direction) const { return m_router->edges[direction].Speed(); }
  // Reads the speed from a snapshot: it is the low byte of the saved edge word.
  int OldSpeed(const GraphWords& words, uint32_t direction) const {
    return static_cast<int>(words.edges[direction] & 0xFFu);
  }

  // The chart may hold no markers at all (a null pointer and a count of 0), which yields an empty
  // vector.
  std::vector<uint32_t> Markers() const {
    return {m_chart->OverlayMarkers(), m_chart->OverlayMarkers() + m_chart->OverlayMarkerCount()};
  }

  // Declared before m_mapPath, so it is constructed first, and m_mapPath's initializer can call
  // File() on it.
  testsupport::ScopedProgramFolder m_folder;
  std::u16string m_mapPath = m_folder.File(u"maps/democity.dcm");
  testsupport::MapFixtureHost m_host;
  jUpdatableChart* m_chart = nullptr;
  jRouter* m_router = nullptr;
  jChartSet* m_mapSet = nullptr;
  // The router's road count. Entries for road r sit at r and n + r, and valid road indices are 1
  // to n - 1.
  uint32_t n = 0;
};

// Each case restores the graph, applies one speed word to road 30, then checks the speeds, that
// the costs follow RouteEdgeCost, that neither entry got closed, and that every other word is
// untouched.
TEST_F(DemoCityOverlays, SpeedWordsSetTheirDirectionsOnly) {
  constexpr uint32_t kRoad = 30;
  ASSERT_EQ(m_router->RoadState(kRoad), kRoadBothWays);
  const uint32_t length = m_router->RoadLength(kRoad);
  const GraphWords before = Snapshot();
  const int oldForward = Speed(kRoad);
  const int oldReverse = Speed(n + kRoad);
  struct Case {
    const char* label;
    uint32_t word;
    int forward, reverse;
  };
  // Out-of-range speeds (121, 255) leave both entries as they were. Speed 0 is stored, yet the
  // entries do not report closed.
  const Case cases[] = {
      {"bit 31: the forward entry only", UpdateSpeedWord(kRoad, 50, SpeedSide::kForward), 50,
       oldReverse},
      {"no direction bit: both entries", UpdateSpeedWord(kRoad, 50), 50, 50},
      {"bit 30: the reverse entry only", UpdateSpeedWord(kRoad, 50, SpeedSide::kReverse),
       oldForward, 50},
      {"120 is a speed", UpdateSpeedWord(kRoad, 120), 120, 120},
      {"121 is not", UpdateSpeedWord(kRoad, 121), oldForward, oldReverse},
      {"255 is not", UpdateSpeedWord(kRoad, 255), oldForward, oldReverse},
      {"0 makes the road impassable", UpdateSpeedWord(kRoad, 0), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Restore(before);
    ASSERT_TRUE(Apply(UpdateOverlayWriter().Version(1).Speed(c.word)));
    const jRouterEdge forward = m_router->edges[kRoad];
    const jRouterEdge reverse = m_router->edges[n + kRoad];
    EXPECT_EQ(Speed(kRoad), c.forward);
    EXPECT_EQ(Speed(n + kRoad), c.reverse);
    EXPECT_EQ(forward.Cost(), RouteEdgeCost(length, static_cast<uint8_t>(c.forward)));
    EXPECT_EQ(reverse.Cost(), RouteEdgeCost(length, static_cast<uint8_t>(c.reverse)));
    EXPECT_FALSE(forward.IsClosed());
    EXPECT_FALSE(reverse.IsClosed());
    // Nothing else moved.
    GraphWords after = Snapshot();
    // Copies the two entries the word may change back from before, so the == compares everything
    // else.
    after.edges[kRoad] = before.edges[kRoad];
    after.edges[n + kRoad] = before.edges[n + kRoad];
    EXPECT_TRUE(after == before);
  }
}

// On a forward-only road the reverse entry starts closed. A speed for both directions must change
// its speed and keep the closed bit.
TEST_F(DemoCityOverlays, SpeedKeepsTheClosedBitAndTheFirstWordForARoadWins) {
  const uint32_t oneWay = FirstRoadInState(kRoadForwardOnly);
  ASSERT_NE(oneWay, 0u);
  ASSERT_TRUE(m_router->edges[n + oneWay].IsClosed());
  // Words apply from the last to the first, so the first one for a road is what stays.
  ASSERT_TRUE(Apply(UpdateOverlayWriter()
                        .Version(3)
                        .Speed(UpdateSpeedWord(oneWay, 20))
                        .Speed(UpdateSpeedWord(oneWay, 90))));
  EXPECT_EQ(Speed(oneWay), 20);
  EXPECT_EQ(Speed(n + oneWay), 20);
  EXPECT_FALSE(m_router->edges[oneWay].IsClosed());
  EXPECT_TRUE(m_router->edges[n + oneWay].IsClosed());
}

// The file still reads successfully (true) while each out-of-range word is skipped. No Restore is
// needed, because every case must leave the graph equal to before.
TEST_F(DemoCityOverlays, RoadsOutsideTheGraphAreSkipped) {
  const Turn turn = Turns(1).at(0);
  const GraphWords before = Snapshot();
  struct Case {
    const char* label;
    UpdateOverlayWriter writer;
  };
  // Road 0 and road n lie outside 1..n-1. Direction states 0 and 4 are not road states and are
  // dropped like bad road indices.
  const Case cases[] = {
      {"speed for road 0", UpdateOverlayWriter().Speed(UpdateSpeedWord(0, 10))},
      {"speed for road N", UpdateOverlayWriter().Speed(UpdateSpeedWord(n, 10))},
      {"speed for the largest road", UpdateOverlayWriter().Speed(UpdateSpeedWord(0xFFFFFF, 10))},
      {"one-way speed beyond the graph",
       UpdateOverlayWriter().Speed(UpdateSpeedWord(0xFFFFF, 10, SpeedSide::kForward))},
      {"direction for road 0", UpdateOverlayWriter().Direction(UpdateDirectionWord(0, 1))},
      {"direction for road N", UpdateOverlayWriter().Direction(UpdateDirectionWord(n, 1))},
      {"turn from road N", UpdateOverlayWriter().Turn(UpdateTurnWord(n), turn.b)},
      {"turn into road 0", UpdateOverlayWriter().Turn(turn.a, UpdateTurnWord(0))},
      {"direction state 0", UpdateOverlayWriter().Direction(UpdateDirectionWord(turn.a, 0))},
      {"direction state 4", UpdateOverlayWriter().Direction(UpdateDirectionWord(turn.a, 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(Apply(c.writer));
    EXPECT_TRUE(Snapshot() == before);
  }
}

// Sets each direction state on a two-way road and checks which entries end up closed, that change
// bits are cleared, and that the length and the forward word's low 30 bits survive.
TEST_F(DemoCityOverlays, DirectionWordsReopenAndCloseRoads) {
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  ASSERT_NE(road, 0u);
  const GraphWords before = Snapshot();
  struct Case {
    const char* label;
    uint8_t state;
    bool forwardClosed, reverseClosed;
  };
  const Case cases[] = {
      {"forward only closes the reverse entry", kRoadForwardOnly, false, true},
      {"backward only closes the forward entry", kRoadBackwardOnly, true, false},
      {"both ways closes neither", kRoadBothWays, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Restore(before);
    // Start from the other states, with the change bit set, to see them go.
    m_router->roadInfo[road] = (m_router->roadInfo[road] & ~0xFFu) | (c.state % 3 + 1);
    m_router->edges[road].word |= jRouterEdge::kClosedBit | jRouterEdge::kChangeBit;
    m_router->edges[n + road].word |= jRouterEdge::kClosedBit | jRouterEdge::kChangeBit;
    // The top two bits are masked out. The low 30 bits of the forward word must come through the
    // update unchanged.
    const uint32_t forwardKept = m_router->edges[road].word & 0x3FFFFFFFu;
    ASSERT_TRUE(Apply(UpdateOverlayWriter().Version(2).Direction(UpdateDirectionWord(road, c.state))));
    EXPECT_EQ(m_router->RoadState(road), c.state);
    // The length lives in roadInfo above the state byte, so rewriting the state must not disturb
    // it.
    EXPECT_EQ(m_router->RoadLength(road), before.edges[2 * n + road] >> 8);
    EXPECT_EQ(m_router->edges[road].IsClosed(), c.forwardClosed);
    EXPECT_EQ(m_router->edges[n + road].IsClosed(), c.reverseClosed);
    EXPECT_EQ(m_router->edges[road].word & jRouterEdge::kChangeBit, 0u);
    EXPECT_EQ(m_router->edges[n + road].word & jRouterEdge::kChangeBit, 0u);
    EXPECT_EQ(m_router->edges[road].word & 0x3FFFFFFFu, forwardKept);
  }
}

TEST_F(DemoCityOverlays, DirectionWordOnANonRoadIsIgnored) {
  // The demo city's road chart holds roads only; make one object what a graph holds for a
  // non-road: state 0, both entries closed at the largest cost.
  const uint32_t object = FirstRoadInState(kRoadBothWays);
  // A low byte of 0 is kRoadNone, the state the final check expects to remain.
  m_router->roadInfo[object] &= ~0xFFu;
  m_router->edges[object].word = jRouterEdge::kNotARoad;
  m_router->edges[n + object].word = jRouterEdge::kNotARoad;
  const GraphWords before = Snapshot();
  // Both a direction word and a speed word target the non-road, and neither may touch any word of
  // the graph.
  ASSERT_TRUE(Apply(UpdateOverlayWriter()
                        .Direction(UpdateDirectionWord(object, kRoadBothWays))
                        .Speed(UpdateSpeedWord(object, 50))));
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(m_router->RoadState(object), kRoadNone);
}

// Within the turn list, the allow count A counts words. A pair is allowed when its first word
// falls among the first A words, so A = 2 still covers only pair 0 (words 0 and 1), and A = 3
// reaches pair 1, which begins at word 2. Version 1 files have no allow count, so every pair bans.
TEST_F(DemoCityOverlays, AllowCountAllowsLeadingPairsAndBansTheRest) {
  const std::vector<Turn> turns = Turns(4);
  ASSERT_EQ(turns.size(), 4u);
  const GraphWords before = Snapshot();
  struct Case {
    const char* label;
    uint32_t version;
    uint32_t allowCount;
    bool allowed[4];
  };
  const Case cases[] = {
      {"version 1 has no allow count: every pair bans", 1, 3, {false, false, false, false}},
      {"A = 0 is none", 2, 0, {false, false, false, false}},
      {"A = 1: a word begins the first pair", 2, 1, {true, false, false, false}},
      {"A = 2", 2, 2, {true, false, false, false}},
      {"A = 3 allows two pairs", 3, 3, {true, true, false, false}},
      {"A = 4", 3, 4, {true, true, false, false}},
      {"A beyond the words", 3, 50, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Restore(before);
    UpdateOverlayWriter writer;
    writer.Version(c.version).AllowCount(c.allowCount);
    for (size_t i = 0; i < turns.size(); ++i) {
      // Each turn starts the other way round, so every one has to change.
      if (c.allowed[i]) {
        // Pre-setting every link opposite to its expected outcome means a word the reader ignored
        // would show up as a failure.
        turns[i].link->word |= jRouterLink::kBannedBit;
      } else {
        turns[i].link->word &= ~jRouterLink::kBannedBit;
      }
      writer.Turn(turns[i].a, turns[i].b);
    }
    // An unpaired last word is no turn.
    writer.TurnWord(turns[0].a);
    // Taken after the pre-set bits. The loop below then overwrites only the four watched links
    // with their final words.
    GraphWords expected = Snapshot();
    ASSERT_TRUE(Apply(writer));
    for (size_t i = 0; i < turns.size(); ++i) {
      EXPECT_EQ(turns[i].link->IsBanned(), !c.allowed[i]) << "pair " << i;
      expected.links[turns[i].link - m_router->links] = turns[i].link->word;
    }
    EXPECT_TRUE(Snapshot() == expected) << "only the four links change";
  }
}

// With recordMarkers set, markers are recorded for banning turn pairs, undirected in-range speeds
// and valid direction states, in that order. Allowed pairs, one-sided speeds, bad speeds, bad
// roads and bad states leave none.
TEST_F(DemoCityOverlays, MarkersPairBanningTurnsAsTheApplicationDoes) {
  const std::vector<Turn> turns = Turns(3);
  ASSERT_EQ(turns.size(), 3u);
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  // A = 3: pairs 0 and 1 allow, pair 2 bans, so pair 2 alone becomes markers (not the words
  // from word 3 on, which would pair the second road of pair 1 with the first of pair 2).
  UpdateOverlayWriter writer;
  writer.Version(3)
      .AllowCount(3)
      .Turn(turns[0].a, turns[0].b)
      .Turn(turns[1].a, turns[1].b)
      .Turn(turns[2].a, turns[2].b | kRoadPreferReverse)
      .Speed(UpdateSpeedWord(road, 40))
      .Speed(UpdateSpeedWord(road, 40, SpeedSide::kForward))  // directed: no marker
      .Speed(UpdateSpeedWord(road, 121))                      // no speed: no marker
      .Speed(UpdateSpeedWord(n + 5, 40))                      // no road: no marker
      .Direction(UpdateDirectionWord(road, 2))
      .Direction(UpdateDirectionWord(road, 4));  // no state: no marker
  ASSERT_TRUE(Apply(writer, nullptr, true));
  // Turn markers mask each road with kRoadIndexMask, so the prefer-reverse bit set on pair 2's
  // second road does not appear in the marker.
  const std::vector<uint32_t> expected = {
      kTurnMarker | (turns[2].a & kRoadIndexMask) << 8,
      (kTurnMarker + 1) | (turns[2].b & kRoadIndexMask) << 8,
      road << 8 | 40,
      road << 8 | (kDirectionMarkerBase + 2),
  };
  EXPECT_EQ(Markers(), expected);

  // A file without lists leaves no markers.
  ASSERT_TRUE(Apply(UpdateOverlayWriter(), nullptr, true));
  EXPECT_EQ(m_chart->OverlayMarkerCount(), 0u);
  EXPECT_EQ(m_chart->OverlayMarkers(), nullptr);
}

// A version 3 file carries a map version: -1 or the map's own version applies, any other value
// rejects the whole file. Versions 1 and 2 have no such field and apply regardless of the value
// written.
TEST_F(DemoCityOverlays, VersionFitOnTheGraph) {
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  const GraphWords before = Snapshot();
  struct Case {
    const char* label;
    uint32_t version;
    int16_t mapVersion;
    bool applies;
  };
  const Case cases[] = {
      {"-1 fits every map", 3, -1, true},
      {"the demo city's own version", 3, kDemoMapVersion, true},
      {"7 fits another map", 3, 7, false},
      {"version 2 has no map version", 2, 7, true},
      {"version 1 has no map version", 1, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Restore(before);
    int32_t stamp = 0;
    EXPECT_EQ(Apply(UpdateOverlayWriter()
                        .Version(c.version)
                        .MapVersion(c.mapVersion)
                        .Speed(UpdateSpeedWord(road, 11))
                        .Stamp(5),
                    &stamp),
              c.applies);
    EXPECT_EQ(Speed(road), c.applies ? 11 : OldSpeed(before, road));
    // The stamp is reported only when the file applies; otherwise it comes back as -1.
    EXPECT_EQ(stamp, c.applies ? 5 : -1);
    // ReadUpdateStamp gives the written stamp (5) for a fitting file and 0 for one made for
    // another map version.
    EXPECT_EQ(ReadUpdateStamp(m_mapSet->version, UserUpdatePath(m_mapPath)), c.applies ? 5 : 0);
  }
}

// A product update with no trailer still applies its words. The map set's product stamp is reset
// to 0 (from 123 here), while ReadUpdateStamp reports -1 for the missing trailer.
TEST_F(DemoCityOverlays, MissingTrailerStillAppliesWithStampZero) {
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  ASSERT_TRUE(UpdateOverlayWriter()
                  .Speed(UpdateSpeedWord(road, 17))
                  .Stamp(std::nullopt)
                  .WriteTo(ProductUpdatePath(m_host.context, m_mapPath)));
  m_mapSet->productStamp = 123;
  EXPECT_EQ(LoadChartOverlays(m_host.context, *m_mapSet, m_mapPath, false), 1);
  EXPECT_EQ(Speed(road), 17);
  EXPECT_EQ(m_mapSet->productStamp, 0);
  EXPECT_EQ(ReadUpdateStamp(m_mapSet->version, ProductUpdatePath(m_host.context, m_mapPath)), -1);
}

// Every prefix that stops short of the last four bytes must fail as a whole: no stamp, no markers,
// and not even the words that lie before the cut get applied. With a 40-byte file, for example,
// sizes 0 through 35 are tried.
TEST_F(DemoCityOverlays, TruncatedFileAppliesNothingAndIsLogged) {
  const std::vector<Turn> turns = Turns(1);
  ASSERT_EQ(turns.size(), 1u);
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  UpdateOverlayWriter writer;
  writer.Speed(UpdateSpeedWord(road, 9))
      .Turn(turns[0].a, turns[0].b)
      .Direction(UpdateDirectionWord(road, 1))
      .Stamp(8);
  const std::string bytes = writer.Bytes();
  const GraphWords before = Snapshot();
  const std::u16string path = UserUpdatePath(m_mapPath);
  for (size_t size = 0; size + 4 < bytes.size(); ++size) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    ASSERT_TRUE(writer.WriteTruncatedTo(path, size));
    int32_t stamp = 0;
    EXPECT_FALSE(ReadUpdateFile(*m_chart, m_mapSet->version, path, true, &stamp));
    EXPECT_EQ(stamp, -1);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(m_chart->OverlayMarkerCount(), 0u);
  }
  EXPECT_NE(Log().find("passes the end"), std::string::npos);
}

// The first case makes the route lock fail; the second frees the graph under the route lock. Both
// must leave the reads returning failure, and LoadChartOverlays returning 0.
TEST_F(DemoCityOverlays, NothingAppliesWithoutAGraphOrTheRouteLock) {
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  const UpdateOverlayWriter writer = UpdateOverlayWriter().Speed(UpdateSpeedWord(road, 9));
  const GraphWords before = Snapshot();

  m_host.context.failRoute = true;
  EXPECT_FALSE(Apply(writer));
  m_host.context.failRoute = false;
  EXPECT_TRUE(Snapshot() == before);

  {
    // The route lock is held only for the FreeGraph call, and is released before the reads try to
    // take it themselves.
    jContextLock lock(m_host.context, &jContext::LockRoute);
    m_router->FreeGraph();
  }
  EXPECT_FALSE(Apply(writer));
  EXPECT_EQ(LoadChartOverlays(m_host.context, *m_mapSet, m_mapPath, true), 0);
}

// With no turn finder installed, loading overlays still applies the speed word and counts the
// file, but leaves the turn alone and logs it. A later ApplyGraphOverlays call then bans the turn.
TEST_F(DemoCityOverlays, TurnsWaitForTheGraphLibrarysFinder) {
  const std::vector<Turn> turns = Turns(1);
  ASSERT_EQ(turns.size(), 1u);
  const uint32_t road = FirstRoadInState(kRoadBothWays);
  // Clearing the ban first means a banned link afterwards can only come from the update.
  turns[0].link->word &= ~jRouterLink::kBannedBit;
  ASSERT_TRUE(UpdateOverlayWriter()
                  .Turn(turns[0].a, turns[0].b)
                  .Speed(UpdateSpeedWord(road, 12))
                  .WriteTo(UserUpdatePath(m_mapPath)));

  SetUpdateTurnFinder(nullptr);
  EXPECT_EQ(LoadChartOverlays(m_host.context, *m_mapSet, m_mapPath, false), 1);
  EXPECT_EQ(Speed(road), 12);
  EXPECT_FALSE(turns[0].link->IsBanned());
  EXPECT_NE(Log().find("no road-graph support"), std::string::npos);

  EXPECT_EQ(ApplyGraphOverlays(m_host.context, *m_mapSet, m_mapPath, false), 1);
  EXPECT_TRUE(turns[0].link->IsBanned());
}

// Overlays are read from three places: the product update in the program folder, and the limits
// and user updates beside the map. Later files override earlier ones, limits are read only when
// asked for, and only the product file sets the stamp and the markers.
TEST_F(DemoCityOverlays, ThreeOverlaysInOrderFromTheirPlaces) {
  const uint32_t a = FirstRoadInState(kRoadBothWays);
  const uint32_t b = FirstRoadInState(kRoadBothWays, a);
  const std::u16string product = ProductUpdatePath(m_host.context, m_mapPath);
  const std::u16string limits = LimitsUpdatePath(m_mapPath);
  const std::u16string user = UserUpdatePath(m_mapPath);
  ASSERT_EQ(product, m_folder.File(u"democity.prod.upd"));
  ASSERT_EQ(limits, m_folder.File(u"maps/democity.limits.upd"));
  ASSERT_EQ(user, m_folder.File(u"maps/democity.user.upd"));
  const GraphWords before = Snapshot();
  const int aSpeed = Speed(a);
  const int bSpeed = Speed(b);

  struct Case {
    const char* label;
    bool product, limits, user, useLimits;
    int applied;
    int aSpeed, bSpeed;
    int32_t stamp;
  };
  // Product 30 on a (stamp 31), limits 40 on a and b, user 50 on a: later files win.
  const Case cases[] = {
      {"product only", true, false, false, true, 1, 30, bSpeed, 31},
      {"limits without the setting", false, true, false, false, 0, aSpeed, bSpeed, -1},
      {"limits with the setting", false, true, false, true, 1, 40, 40, -1},
      {"all three", true, true, true, true, 3, 50, 40, 31},
      {"all three, limits off", true, true, true, false, 2, 50, bSpeed, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Restore(before);
    // Markers persist across loads, so they are cleared so that each case checks only its own.
    m_chart->SetOverlayMarkers(nullptr, 0);
    for (const std::u16string* path : {&product, &limits, &user}) platform::RemoveFile(*path);
    if (c.product) {
      ASSERT_TRUE(UpdateOverlayWriter().Speed(UpdateSpeedWord(a, 30)).Stamp(31).WriteTo(product));
    }
    if (c.limits) {
      ASSERT_TRUE(UpdateOverlayWriter()
                      .Speed(UpdateSpeedWord(a, 40))
                      .Speed(UpdateSpeedWord(b, 40))
                      .WriteTo(limits));
    }
    if (c.user) {
      ASSERT_TRUE(UpdateOverlayWriter().Speed(UpdateSpeedWord(a, 50)).WriteTo(user));
    }
    // The return value counts the files that applied, for example 3 when all three exist with
    // limits on, and 2 with limits off.
    EXPECT_EQ(LoadChartOverlays(m_host.context, *m_mapSet, m_mapPath, c.useLimits), c.applied);
    EXPECT_EQ(Speed(a), c.aSpeed);
    EXPECT_EQ(Speed(b), c.bSpeed);
    EXPECT_EQ(m_mapSet->productStamp, c.stamp);
    // Markers come from the product update alone.
    EXPECT_EQ(Markers(), c.product ? std::vector<uint32_t>{a << 8 | 30} : std::vector<uint32_t>{});
  }

  // A product update beside the map is not the product update.
  Restore(before);
  for (const std::u16string* path : {&product, &limits, &user}) platform::RemoveFile(*path);
  ASSERT_TRUE(UpdateOverlayWriter()
                  .Speed(UpdateSpeedWord(a, 30))
                  .WriteTo(m_folder.File(u"maps/democity.prod.upd")));
  EXPECT_EQ(LoadChartOverlays(m_host.context, *m_mapSet, m_mapPath, true), 0);
  EXPECT_TRUE(Snapshot() == before);
}

// The product path joins the program folder with the map's stem. The limits and user paths sit in
// the map's own folder. The stem drops the trailing .dcm or .dcm.zip in either case, keeps inner
// dots, and an empty map path gives empty paths.
TEST(UpdateOverlayPaths, NamedAfterTheMapStem) {
  testsupport::ScopedProgramFolder folder;
  testsupport::HeadlessContext context;
  struct Case {
    std::u16string_view map;
    std::u16string_view product, limits, user;
  };
  const std::u16string programFolder = folder.Path();
  const Case cases[] = {
      {u"/maps/city.dcm", u"city.prod.upd", u"/maps/city.limits.upd", u"/maps/city.user.upd"},
      {u"/maps/a.b.dcm.zip", u"a.b.prod.upd", u"/maps/a.b.limits.upd", u"/maps/a.b.user.upd"},
      {u"/maps/CITY.DCM", u"CITY.prod.upd", u"/maps/CITY.limits.upd", u"/maps/CITY.user.upd"},
      {u"/maps/plain", u"plain.prod.upd", u"/maps/plain.limits.upd", u"/maps/plain.user.upd"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    const std::u16string product =
        c.product.empty() ? std::u16string() : programFolder + std::u16string(c.product);
    EXPECT_EQ(ProductUpdatePath(context, c.map), product);
    EXPECT_EQ(LimitsUpdatePath(c.map), c.limits);
    EXPECT_EQ(UserUpdatePath(c.map), c.user);
  }
}

}  // namespace
