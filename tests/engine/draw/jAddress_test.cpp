// The address of a map point on a small street map: the street of the nearest road with its
// kind, the nearest house from the current map's "address" entry, and the label a stored point
// gets from them.
//
//   y=1000   Садовая улица (feature 1) ------------------------------------------
//   x=5000   Центральный проспект (feature 2), two parts from y=2000 to y=8000
//   y=5000   a named object that is no road (feature 5) | Лесная, no kind (feature 6)
//   y=9000   Oak Street, kind "#" (feature 3)           | an unnamed road (feature 4)
#include "engine/draw/jAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/jContext.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Text.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;
using testsupport::AddressEntryBuilder;

// These are the class and attribute keys StreetChart gives its features. A feature without the
// kKeyRoadKind attribute, like feature 5, is expected to count as no road.
constexpr uint16_t kClassRoad = 1700;
constexpr uint16_t kKeyName = 102;
constexpr uint16_t kKeyKind = 148;
constexpr uint16_t kKeyRoadKind = 1698;
// Labels that fall back to the time end with this text, which the fake clock yields at its start.
constexpr char16_t kClock[] = u"(2026-03-14 09:26)";  // the fake clock's start, to the minute

// Coordinates are chart units, and the distances expected below treat one unit as one metre.
// Features are numbered from 1 in the order the Add*Feature calls make them, as the trailing
// comments show.
std::string StreetChart() {
  ChartBuilder chart;
  const uint32_t sadovaya = chart.AddObject({{1000, 1000}, {9000, 1000}});
  const uint32_t north = chart.AddObject({{5000, 2000}, {5000, 5000}});
  const uint32_t south = chart.AddObject({{5000, 5000}, {5000, 8000}});
  const uint32_t oak = chart.AddObject({{1000, 9000}, {4000, 9000}});
  const uint32_t unnamed = chart.AddObject({{6000, 9000}, {9000, 9000}});
  const uint32_t notRoad = chart.AddObject({{1000, 5000}, {3000, 5000}});
  const uint32_t lesnaya = chart.AddObject({{7000, 5000}, {9000, 5000}});
  // An empty name or kind, or a zero road kind, leaves that attribute out altogether, so "no kind"
  // means a missing attribute, not an empty one.
  auto street = [&](std::u16string name, std::u16string kind, int32_t roadKind) {
    std::vector<ChartAttr> attrs;
    if (!name.empty()) attrs.push_back(ChartAttr::Text(kKeyName, name));
    if (!kind.empty()) attrs.push_back(ChartAttr::Text(kKeyKind, kind));
    if (roadKind != 0) attrs.push_back(ChartAttr::Int(kKeyRoadKind, roadKind));
    return chart.AddAttrList(kClassRoad, attrs);
  };
  chart.AddObjectFeature(sadovaya, street(u"Садовая", u"улица", 1));                     // 1
  // The two parts meet at y=5000 and form one feature, so a point near either part names feature
  // 2.
  chart.AddPartsFeature(chart.AddPartsBlock({ChartWord::Part(north), ChartWord::Part(south)}),
                        street(u"Центральный", u"проспект", 2));                          // 2
  chart.AddObjectFeature(oak, street(u"Oak Street", u"#", 1));                           // 3
  chart.AddObjectFeature(unnamed, street(u"", u"улица", 1));                             // 4
  chart.AddObjectFeature(notRoad, street(u"Тупик", u"улица", 0));                        // 5
  chart.AddObjectFeature(lesnaya, street(u"Лесная", u"", 1));                            // 6
  return chart.Build();
}

// House numbers and local titles are stored in code page 1251.
std::string Cp1251(std::u16string_view text) { return platform::EncodeCodePage(1251, text); }

class AddressTest : public ::testing::Test {
 protected:
  AddressTest() : m_chartBytes(StreetChart()) {
    // This separate copy of the chart only serves Geo's conversions from chart units to latitude
    // and longitude.
    EXPECT_TRUE(testsupport::LoadChartBytes(m_projectionChart, m_chartBytes));
  }

  jGeoPoint Geo(double x, double y) const {
    jGeoPoint point;
    const jMercatorProjection* projection = m_projectionChart.Projection();
    EXPECT_TRUE(projection != nullptr &&
                projection->Inverse(jPointD{x, y}, point.latitude, point.longitude));
    return point;
  }

  // The houses every map of these tests has unless a test says otherwise.
  AddressEntryBuilder Houses() const {
    AddressEntryBuilder address;
    // The key is the street's feature number: key 1 houses belong to Садовая, key 2 to the
    // проспект and key 3 to Oak Street.
    auto house = [&](int32_t key, double x, double y, std::u16string_view number) {
      const jGeoPoint at = Geo(x, y);
      address.House(key, at.latitude, at.longitude, Cp1251(number));
    };
    // Houses 12 and 14 stand 150 units off Садовая on one side and house 15 stands 150 units off
    // on the other. Houses 7 and 9а stand 150 units off the проспект.
    house(1, 3000, 1150, u"12");
    house(1, 6000, 1150, u"14");
    house(1, 6000, 850, u"15");
    house(2, 5150, 3000, u"7");
    house(2, 5150, 6000, u"9а");
    // Two houses on one spot: the later one wins.
    house(3, 2000, 9150, u"1");
    house(3, 2000, 9150, u"3");
    return address;
  }

  // Writes and opens a map (a new map-table entry, made current): its base chart.
  jUpdatableChart* OpenMap(std::u16string_view name, const std::optional<std::string>& address,
                           const std::string& localTitle = Cp1251(u"Карта")) {
    testsupport::AddressMapFile file;
    file.title = "Streets";
    file.localTitle = localTitle;
    const std::u16string path = m_folder.File(name);
    if (!file.Write(path, m_chartBytes, address)) return nullptr;
    jUpdatableChart* chart = testsupport::OpenRoadMap(m_host, path);
    MakeCurrent(m_host.context.MapTable().count - 1);
    return chart;
  }
  jUpdatableChart* OpenMap() { return OpenMap(u"streets.dcm", Houses().Build()); }
  void MakeCurrent(int32_t index) { m_host.context.MapTable().current = index; }

  struct Found {
    int result = 0;
    int32_t feature = 0;
    std::u16string street;
    std::u16string house;
    double distance = 0.0;
    jGeoPoint position;
  };
  // distance carries the radius in and the distance found out, which is why Found starts it at the
  // radius.
  Found Describe(const jUpdatableChart* chart, double x, double y, double radius) const {
    Found found;
    found.distance = radius;
    const jGeoPoint at = Geo(x, y);
    found.result = DescribeAddress(at.latitude, at.longitude, chart, found.distance,
                                   found.feature, found.street, found.house, &found.position);
    return found;
  }
  std::u16string Label(const jUpdatableChart* chart, double x, double y) const {
    const jGeoPoint at = Geo(x, y);
    // Starting from "old" shows that MakePointLabel replaces the text rather than appending to it.
    std::u16string text = u"old";
    EXPECT_EQ(MakePointLabel(at.latitude, at.longitude, chart, text), 1);
    return text;
  }

  testsupport::FakeClock m_clock;
  testsupport::ScopedProgramFolder m_folder;
  testsupport::MapFixtureHost m_host;
  std::string m_chartBytes;
  jChart m_projectionChart;
};

TEST_F(AddressTest, NamesTheStreetByItsKindAndFindsTheNearestHouse) {
  const jUpdatableChart* chart = OpenMap();
  ASSERT_NE(chart, nullptr);
  struct Case {
    const char* label;
    double x, y, radius;
    int result;
    int32_t feature;
    std::u16string street;
    std::u16string house;
  };
  // In the first case, (3000, 1250) lies 250 units from Садовая and 100 from house 12 at (3000,
  // 1150). In the radius-200 case the road is 100 away but house 12 is about 1500 away. The
  // unnamed road still reports feature 4 with result 0. At (2000, 5000) the nearest roads, the
  // проспект at 3000 and Садовая at 4000, are beyond 500, so feature is -1.
  const Case cases[] = {
      {"улица: the name alone", 3000, 1250, 2000, 1, 1, u"Садовая", u"12"},
      {"проспект: the name and its kind, a street of parts", 5250, 6000, 2000, 1, 2,
       u"Центральный проспект", u"9а"},
      {"#: the name says its kind; of equal houses the last", 2000, 9250, 2000, 1, 3,
       u"Oak Street", u"3"},
      {"no kind attribute; a street without houses", 8000, 5200, 2000, 1, 6, u"Лесная", u""},
      {"the house lies beyond the radius", 1500, 1100, 200, 1, 1, u"Садовая", u""},
      {"a road without a name", 7500, 9100, 2000, 0, 4, u"", u""},
      {"no road within the radius (a named object is no road)", 2000, 5000, 500, 0, -1, u"",
       u""},
  };
  for (const Case& c : cases) {
    const Found found = Describe(chart, c.x, c.y, c.radius);
    EXPECT_EQ(found.result, c.result) << c.label;
    EXPECT_EQ(found.feature, c.feature) << c.label;
    EXPECT_EQ(found.street, c.street) << c.label;
    EXPECT_EQ(found.house, c.house) << c.label;
  }
}

TEST_F(AddressTest, GivesTheHousesDistanceAndPosition) {
  const jUpdatableChart* chart = OpenMap();
  ASSERT_NE(chart, nullptr);
  const Found found = Describe(chart, 3000, 1250, 2000);
  ASSERT_EQ(found.house, u"12");
  // Positions are stored as floats: a few tenths of a metre off.
  EXPECT_NEAR(found.distance, 100.0, 5.0);
  EXPECT_NEAR(found.position.latitude, Geo(3000, 1150).latitude, 1e-6);
  EXPECT_NEAR(found.position.longitude, Geo(3000, 1150).longitude, 1e-6);

  // The street alone: the road's distance and its nearest point.
  const jGeoPoint at = Geo(3000, 1250);
  double distance = 2000;
  int32_t feature = 0;
  std::u16string name;
  jPointD point;
  ASSERT_EQ(StreetNameAt(at.latitude, at.longitude, chart, distance, feature, name, &point), 1);
  // StreetNameAt gives the distance to the road itself, 250, and the road's nearest point (3000,
  // 1000) in chart units.
  EXPECT_NEAR(distance, 250.0, 0.01);
  EXPECT_NEAR(point.x, 3000.0, 0.01);
  EXPECT_NEAR(point.y, 1000.0, 0.01);
}

TEST_F(AddressTest, FailsSoftWithoutAChartOrAContext) {
  std::u16string house = u"old";
  double distance = 2000;
  // A null chart gives 0 and clears the house, street and feature outputs rather than leaving the
  // caller's values.
  EXPECT_EQ(HouseAt(0.97, 0.65, nullptr, distance, 1, house, nullptr), 0);
  EXPECT_EQ(house, u"");
  int32_t feature = 0;
  std::u16string street = u"old";
  EXPECT_EQ(StreetNameAt(0.97, 0.65, nullptr, distance, feature, street, nullptr), 0);
  EXPECT_EQ(street, u"");
  EXPECT_EQ(feature, -1);

  // A loaded chart that is not attached to any context.
  jUpdatableChart loose;
  ASSERT_TRUE(testsupport::LoadChartBytes(loose, m_chartBytes));
  const Found found = Describe(&loose, 3000, 1250, 2000);
  // Without a context, not even the street is named.
  EXPECT_EQ(found.result, 0);
  EXPECT_EQ(found.street, u"");
}

TEST_F(AddressTest, ReadsTheHousesOfTheCurrentMap) {
  AddressEntryBuilder other;
  const jGeoPoint at = Geo(3000, 1150);
  other.House(1, at.latitude, at.longitude, "112");
  jUpdatableChart* first = OpenMap(u"first.dcm", Houses().Build());
  jUpdatableChart* second = OpenMap(u"second.dcm", other.Build());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  MakeCurrent(0);
  // Houses come from the current map's address entry, not from the chart passed in. With map 0
  // current both charts give 12; with map 1 current the first chart gives 112.
  EXPECT_EQ(Describe(first, 3000, 1250, 2000).house, u"12");
  EXPECT_EQ(Describe(second, 3000, 1250, 2000).house, u"12");
  MakeCurrent(1);
  EXPECT_EQ(Describe(first, 3000, 1250, 2000).house, u"112");
  MakeCurrent(-1);
  // With no current map the street is still named, but the result is 0 and there is no house.
  const Found none = Describe(first, 3000, 1250, 2000);
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.street, u"Садовая");
  EXPECT_EQ(none.house, u"");
}

TEST_F(AddressTest, AnArchiveClosedForSuspendIsReopened) {
  const jUpdatableChart* chart = OpenMap();
  ASSERT_NE(chart, nullptr);
  jChartSet* mapSet = jChartSet::Of(m_host.context.CurrentChartSet());
  ASSERT_NE(mapSet, nullptr);
  // LoseArchive closes the map set's archive; Describe must reopen it and leave it open.
  mapSet->LoseArchive();
  EXPECT_EQ(Describe(chart, 3000, 1250, 2000).house, u"12");
  EXPECT_EQ(mapSet->GetArchiveState(), jChartSet::ArchiveState::Open);
}

TEST_F(AddressTest, ALargeRecordGivesWhatASmallOneGives) {
  // Far-off houses around the one near the point, more than the local buffer holds.
  AddressEntryBuilder large;
  // These are 150 houses at x = 60000 to 74900, all far from the point, with the near house 12
  // slipped in after the 76th.
  for (int i = 0; i < 150; ++i) {
    const jGeoPoint far = Geo(60000 + 100 * i, 60000);
    large.House(1, far.latitude, far.longitude, "10" + std::to_string(i));
    if (i == 75) {
      const jGeoPoint near = Geo(3000, 1150);
      large.House(1, near.latitude, near.longitude, "12");
    }
  }
  size_t offset = 0;
  size_t size = 0;
  // DataSpan gives the offset and size of key 1's record, which must exceed kLocalCapacity for the
  // large case to be exercised.
  ASSERT_TRUE(large.DataSpan(1, offset, size));
  ASSERT_GT(size, static_cast<size_t>(jAddressRecord::kLocalCapacity));

  const jUpdatableChart* small = OpenMap(u"small.dcm", Houses().Build());
  ASSERT_NE(small, nullptr);
  const Found expected = Describe(small, 3000, 1250, 2000);
  const jUpdatableChart* chart = OpenMap(u"large.dcm", large.Build());
  ASSERT_NE(chart, nullptr);
  const Found found = Describe(chart, 3000, 1250, 2000);
  EXPECT_EQ(found.house, u"12");
  EXPECT_EQ(found.house, expected.house);
  // Exact equality: the large record must give the same house, distance and position as the small
  // one.
  EXPECT_EQ(found.distance, expected.distance);
  EXPECT_EQ(found.position.latitude, expected.position.latitude);
}

TEST_F(AddressTest, BrokenAddressEntriesGiveNoHouse) {
  const AddressEntryBuilder houses = Houses();
  struct Case {
    const char* label;
    std::optional<std::string> entry;
    std::u16string house;
  };
  const Case cases[] = {
      {"whole entry", houses.Build(), u"15"},
      {"no address entry", std::nullopt, u""},
      {"truncated directory", houses.TruncatedDirectory(), u""},
      {"street's key missing", houses.WithoutKey(1), u""},
      {"house number without its zero", houses.RecordWithoutZero(1), u""},
      {"record past the entry's end", houses.RecordPastEnd(1), u""},
      {"not a keyed entry", houses.WithMagic(881), u""},
  };
  // Each case opens a new file, broken0.dcm onward, which becomes the new current map.
  int map = 0;
  for (const Case& c : cases) {
    const jUpdatableChart* chart =
        OpenMap(u"broken" + platform::Utf8ToUtf16(std::to_string(map++)) + u".dcm", c.entry);
    ASSERT_NE(chart, nullptr) << c.label;
    // House 15 is 50 units off; house 14 lies beyond the radius.
    const Found found = Describe(chart, 6000, 800, 300);
    // Each broken entry still leaves the street: the result stays 1 and only the house is lost.
    EXPECT_EQ(found.result, 1) << c.label;
    EXPECT_EQ(found.street, u"Садовая") << c.label;
    EXPECT_EQ(found.house, c.house) << c.label;
  }
}

TEST_F(AddressTest, APointIsLabelledByItsAddressElseByTheMapAndTheTime) {
  const jUpdatableChart* chart = OpenMap();
  ASSERT_NE(chart, nullptr);
  // Street and house number are joined by a blank; house 7 at (5150, 3000) is 100 units from the
  // point.
  EXPECT_EQ(Label(chart, 3000, 1250), u"Садовая 12");
  EXPECT_EQ(Label(chart, 5250, 3000), u"Центральный проспект 7");
  // With no house near, the street stands alone.
  EXPECT_EQ(Label(chart, 8000, 5200), u"Лесная");
  // Fifteen kilometres from every road.
  EXPECT_EQ(Label(chart, 160000, 1000), std::u16string(u"Карта ") + kClock);
  MakeCurrent(-1);
  // With no current map only the time is left; a null chart gives the same.
  EXPECT_EQ(Label(chart, 160000, 1000), kClock);
  EXPECT_EQ(Label(nullptr, 3000, 1250), kClock);
  // A map without a localised title is named by its title.
  const jUpdatableChart* untitled = OpenMap(u"untitled.dcm", Houses().Build(), "");
  ASSERT_NE(untitled, nullptr);
  EXPECT_EQ(Label(untitled, 160000, 1000), std::u16string(u"Streets ") + kClock);
}

TEST_F(AddressTest, RecentDestinationsAreNamedByTheInstalledLabeller) {
  const jUpdatableChart* chart = OpenMap();
  ASSERT_NE(chart, nullptr);
  jContext& context = m_host.context;
  const jGeoPoint home = Geo(3000, 1250);
  const jGeoPoint far = Geo(160000, 1000);

  ASSERT_TRUE(context.AddRecentPoint(home.latitude, home.longitude, context.RecentPoints(), chart));
  // Before a labeller is installed, a point is named by the time alone.
  EXPECT_EQ(context.RecentPoints().Head()->Name(), kClock);
  context.SetPointLabeller(&MakePointLabel);
  ASSERT_TRUE(context.AddRecentPoint(far.latitude, far.longitude, context.RecentPoints(), chart));
  EXPECT_EQ(context.RecentPoints().Head()->Name(), std::u16string(u"Карта ") + kClock);
  ASSERT_TRUE(context.AddRecentPoint(home.latitude, home.longitude, context.RecentPoints(), chart));
  ASSERT_TRUE(context.AddRecentPoint(home.latitude, home.longitude, context.RecentPoints(), chart));
  // The head is the point added last.
  EXPECT_EQ(context.RecentPoints().Head()->Name(), u"Садовая 12");
  // The same destination twice is kept once.
  EXPECT_EQ(context.RecentPoints().Count(), 3);
}

}  // namespace
