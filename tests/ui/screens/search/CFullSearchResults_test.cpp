// The address search's four resolutions of a chosen item, on a small street map and on the demo
// city and Monaco. Chart units of the small map are 0.1 m (the builder's projection):
//
//   feature 1  Речная, "улица"  (0,0)-(1000,0)      feature 4  Парк, "парк", point (1000,500)
//   feature 2  Речная, "#"      (1000,0)-(2000,0)   feature 5  Призрак, "улица", class 1659
//   feature 3  Лесная, "улица"  (1000,-1000)-(1000,0)-(1000,1000), crossing Речная at (1000,0)
//
// Речная's houses (block 1): "12" at 55.0°, 37.0° and "14а" at 55.1°, 37.1°. The content entry
// "*poi.txt" is the category "Кафе" (symbol "cafe", first key 7, second key 5, content id 1001).
#include "ui/screens/search/CFullSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContext.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/builders/StreetMapArchive.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityCharts.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/screens/search/ChartFeatureScan.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"
#include "ui/toolkit/search/WordList.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using screens::CFullSearch;
using toolkit::SearchItem;

constexpr char16_t kStreet[] = u"улица";
constexpr char16_t kHouseGroup[] = u"дом";

// Converts UTF-16 text to the code page 1251 bytes in which the archive stores house numbers and
// content lines, so Cyrillic text such as "14а" or "Кафе" reaches the archive in the form the
// index reads.
std::string Cp1251(std::u16string_view text) { return platform::EncodeCodePage(1251, text); }

// Features are numbered in the order they are added, 1 to 5, which the tests rely on. The
// route-point test expects a scan from the last feature to find feature 2 before feature 1.
std::string StreetChart() {
  ChartBuilder chart;
  // Every feature gets the same three attributes. Only the name, the type word and the class code
  // vary; the class code defaults to 1700.
  auto attrs = [&](std::u16string name, std::u16string type, uint16_t classCode = 1700) {
    return chart.AddAttrList(classCode, {ChartAttr::Text(102, name), ChartAttr::Int(133, 0),
                                         ChartAttr::Text(148, type)});
  };
  chart.AddObjectFeature(chart.AddObject({{0, 0}, {1000, 0}}), attrs(u"Речная", u"улица"));
  // Речная's second segment has the type word "#" rather than "улица", yet the street resolutions
  // still use it: Show marks both segments, and the route point is this segment's midpoint
  // (1500,0).
  chart.AddObjectFeature(chart.AddObject({{1000, 0}, {2000, 0}}), attrs(u"Речная", u"#"));
  chart.AddObjectFeature(chart.AddObject({{1000, -1000}, {1000, 0}, {1000, 1000}}), attrs(u"Лесная", u"улица"));
  chart.AddPointFeature(chart.AddPoint(1000, 500), attrs(u"Парк", u"парк"));
  // Призрак differs from the other streets only by its class code 1659, and every resolution of it
  // is expected to fail.
  chart.AddObjectFeature(chart.AddObject({{3000, 0}, {4000, 0}}), attrs(u"Призрак", u"улица", 1659));
  return chart.Build();
}

// The marks of the context, newest first: their names ("" for an object mark) and count.
std::vector<std::u16string> MarkNames(const jContext& context) {
  // Names come out in list order from Head, which is the newest mark, so front() is the last mark
  // a Show added.
  std::vector<std::u16string> names;
  for (const jPointNode* node = context.Marks().Head(); node != nullptr; node = node->next) {
    // Object marks add an empty string rather than being skipped, so size() counts every mark,
    // named or not.
    names.emplace_back(node->IsObjectMark() ? std::u16string_view() : node->Name());
  }
  return names;
}

// Exact comparison with no tolerance. It is used only where both sides are expected to come from
// the same conversion; values reached by different arithmetic use EXPECT_NEAR instead.
bool Same(const jGeoPoint& a, const jGeoPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

// A house point as the address entry stores it: single-precision radians.
jGeoPoint HousePoint(double latDeg, double lonDeg) {
  // The float cast rounds the radians the way the stored house point is rounded. For example,
  // 55.0° is about 0.959931 rad in double, and its float rounding differs in the low bits, which
  // Same would otherwise report as a mismatch.
  return {static_cast<float>(latDeg * kRadiansPerDegree),
          static_cast<float>(lonDeg * kRadiansPerDegree)};
}

class SearchResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names are listed under code page 1251 unless a test switches; TearDown restores 1252 for the
    // tests that follow.
    shellbase::SetUiCodePage(1251);
    // The content source hands the enumerator and every CFullSearch the host's context. Setting
    // context to nullptr later stands for having no map at all.
    m_source.context = &m_host.context;
    screens::SetContentSource(&m_source);
  }
  void TearDown() override {
    // These settings are process-wide rather than owned by the fixture: the content source, the
    // house block, the language texts and the UI code page. Each is cleared or reset so the next
    // test starts without this test's map, translit table or code page.
    screens::SetContentSource(nullptr);
    screens::ForgetHouseBlock();
    toolkit::CLangManager::Instance()->Clear();
    shellbase::SetUiCodePage(1252);
  }

  // The small street map, current, with the address index rebuilt and fully listed.
  bool OpenStreets() {
    testsupport::AddressEntryBuilder address;
    // Both houses belong to block 1, in the order the House screen numbers them. House value 1 is
    // "12" at 55.0°, 37.0°, and value 2 is "14а" at 55.1°, 37.1°; any higher value has no house.
    address.House(1, 55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree, "12")
        .House(1, 55.1 * kRadiansPerDegree, 37.1 * kRadiansPerDegree, Cp1251(u"14а"));
    const std::u16string path = m_folder.File(u"streets.dcm");
    return testsupport::WriteStreetMapArchive(
               path, StreetChart(),
               Cp1251(u"1|Кафе|1251|cafe:7|5|1001\n") + "Cafe^One|55.0|37.0\nFar|55.5|37.5|3\nNoPlace|55\n",
               address.Build()) &&
           OpenMapFile(path);
  }

  bool OpenMapFile(const std::u16string& path) {
    // OpenRoadMap returns nullptr when the archive can't be opened, so a failed write or open
    // fails the test's ASSERT rather than crashing later.
    if (testsupport::OpenRoadMap(m_host, path) == nullptr) return false;
    // A newly opened map sits at the end of the table. Making it current is what lets the
    // enumerator read its chart.
    m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
    screens::CContentEnumerator& index = screens::GetContentEnumerator();
    // Rebuild runs before the full refresh so the index is made from the map just made current.
    // Chart() is only non-null once the enumerator has a current chart.
    index.Refresh(screens::kRefreshRebuild);
    index.Refresh(screens::kRefreshAll);
    return Chart() != nullptr;
  }

  jChart* Chart() { return screens::GetContentEnumerator().GetCurrentChart(); }
  jContext& Context() { return m_host.context; }

  // Converts through the same chart-to-geo function the search uses, so exact comparisons against
  // search results are meaningful. A failed conversion is recorded as a test failure, and the
  // default point is still returned.
  jGeoPoint GeoOf(int32_t x, int32_t y) {
    jGeoPoint point;
    EXPECT_TRUE(screens::ChartPointToGeo(*Chart(), jPoint{x, y}, point));
    return point;
  }

  // A search whose chosen item, house and crossing street are given (an empty house or crossing
  // text means none).
  static void Choose(CFullSearch& search, const char16_t* group, const char16_t* name, int32_t index,
                     void* data = nullptr) {
    // Only ChosenItem is set. The index is the item's value: a house block for streets, a content
    // line for categories, and 0 for bookmarks, whose node travels as data. House and crossing are
    // set by each test on its own.
    search.ChosenItem() = SearchItem(group, name, index, data, false);
  }

  // Engine 1 holding the houses numbered, shown by the list as the House screen shows them.
  static void ListHouses(CFullSearch& search, const std::vector<std::pair<std::u16string, int32_t>>& houses) {
    // Engine 1 is where ShowAllResults reads the listed rows from, so filling it stands in for a
    // visit to the House screen.
    toolkit::CSearchEngine& engine = search.Engine1();
    toolkit::SearchGroup& group = *engine.GetGroup(kHouseGroup, true);
    // The word lists are empty because nothing is typed. The rows only need to exist and be
    // listed.
    const toolkit::CWordList empty;
    for (const auto& [text, number] : houses) {
      // Each new item takes the next free index, so the group holds the houses in the order given,
      // and their numbers become the item values.
      const int32_t n = engine.GetItemCount();
      engine.SetItem(n, SearchItem(kHouseGroup, text.c_str(), number, nullptr, false));
      group.push_back(n);
      engine.SetWords(toolkit::WordKind::kPlain, n, empty);
      engine.SetWords(toolkit::WordKind::kT9, n, empty);
    }
    // The word index is built over the whole group before the list control shows it; SetItems then
    // makes these items the list's rows.
    engine.BuildWordIndex(group);
    search.ListControl().SetItems(&engine, kHouseGroup, nullptr);
  }

  testsupport::MapFixtureHost m_host;
  testsupport::TempFolder m_folder;
  screens::CFixedContentSource m_source;
};

TEST_F(SearchResultsTest, StreetWithAHouseIsOnePointNamedStreetCommaHouse) {
  ASSERT_TRUE(OpenStreets());
  const jGeoPoint house = HousePoint(55.1, 37.1);
  // Each resolution runs on a fresh search, so no result from one carries into the next. Only
  // ShowResult touches the context's marks.
  for (int (CFullSearch::*resolve)() : {&CFullSearch::ShowResult, &CFullSearch::ResolveRoutePoint,
                                        &CFullSearch::ResolveBookmark}) {
    CFullSearch search;
    Choose(search, kStreet, u"Речная", 1);
    // House value 2 selects "14а", the second house of Речная's block, so both result points are
    // that house's stored point.
    search.ChosenHouse() = SearchItem(kHouseGroup, u"14а", 2, nullptr, false);
    ASSERT_EQ((search.*resolve)(), 1);
    EXPECT_EQ(search.ResultName(), u"Речная, 14а");
    EXPECT_TRUE(Same(search.PointA(), house));
    EXPECT_TRUE(Same(search.PointB(), house));
  }
  // Show marks the house by that name over the street's segments.
  EXPECT_EQ(MarkNames(Context()), (std::vector<std::u16string>{u"Речная, 14а", u"", u""}));

  // A house number beyond the street's houses fails every resolution.
  for (int (CFullSearch::*resolve)() : {&CFullSearch::ShowResult, &CFullSearch::ResolveRoutePoint,
                                        &CFullSearch::ResolveBookmark}) {
    CFullSearch search;
    Choose(search, kStreet, u"Речная", 1);
    // Value 3 is past the block's two houses, so no resolution finds a point.
    search.ChosenHouse() = SearchItem(kHouseGroup, u"99", 3, nullptr, false);
    EXPECT_EQ((search.*resolve)(), 0);
  }
}

TEST_F(SearchResultsTest, ShowMarksEverySegmentAndYieldsTheirBoxOrTheOnePoint) {
  ASSERT_TRUE(OpenStreets());
  CFullSearch search;
  Choose(search, kStreet, u"Речная", 1);
  // A street Show puts one unnamed mark on each of its two segments, features 1 and 2. PointA and
  // PointB are then the two corners of their box.
  ASSERT_EQ(search.ShowResult(), 1);
  EXPECT_EQ(MarkNames(Context()), (std::vector<std::u16string>{u"", u""}));
  // The segments span (0,0)-(2000,0), so the box's west corner is the start of feature 1 and its
  // east corner is the end of feature 2. Both lie on y=0, so their latitudes agree.
  const jGeoPoint west = GeoOf(0, 0);
  const jGeoPoint east = GeoOf(2000, 0);
  EXPECT_NEAR(search.PointA().latitude, west.latitude, 1e-12);
  EXPECT_NEAR(search.PointA().longitude, west.longitude, 1e-12);
  EXPECT_NEAR(search.PointB().latitude, east.latitude, 1e-12);
  EXPECT_NEAR(search.PointB().longitude, east.longitude, 1e-12);
  EXPECT_LT(search.PointA().longitude, search.PointB().longitude);

  // A kind of point features: one mark named by the item, both points on it; older marks go.
  CFullSearch park;
  // For a kind of point feature, the item's name matches Парк, a single point. The box collapses
  // to that point, and the mark carries the item's name.
  Choose(park, u"парк", u"Парк", 4);
  ASSERT_EQ(park.ShowResult(), 1);
  EXPECT_EQ(MarkNames(Context()), (std::vector<std::u16string>{u"Парк"}));
  const jGeoPoint at = GeoOf(1000, 500);
  EXPECT_NEAR(park.PointA().latitude, at.latitude, 1e-12);
  EXPECT_NEAR(park.PointA().longitude, at.longitude, 1e-12);
  EXPECT_TRUE(Same(park.PointA(), park.PointB()));
}

TEST_F(SearchResultsTest, ShowAllRightAfterTheStreetIsShowAndOverHousesFitsThem) {
  ASSERT_TRUE(OpenStreets());
  CFullSearch shown;
  Choose(shown, kStreet, u"Речная", 1);
  // Kept as the reference: ShowAllResults should reproduce this street box when it has no houses
  // to fit.
  ASSERT_EQ(shown.ShowResult(), 1);
  CFullSearch all;
  Choose(all, kStreet, u"Речная", 1);
  // The action code is set first because ShowAllResults may rewrite it. With engine 1 empty, it is
  // expected to fall back to Show and report kSearchShow.
  all.SetActionCode(screens::kSearchShowAll);
  ASSERT_EQ(all.ShowAllResults(), 1);  // engine 1 is empty
  EXPECT_EQ(all.ActionCode(), screens::kSearchShow);
  EXPECT_TRUE(Same(all.PointA(), shown.PointA()));
  EXPECT_TRUE(Same(all.PointB(), shown.PointB()));

  // Both houses listed: a mark for each over the segments, the north-west and south-east corners.
  CFullSearch houses;
  Choose(houses, kStreet, u"Речная", 1);
  houses.SetActionCode(screens::kSearchShowAll);
  // With both houses listed, the box fits the houses rather than the segments. A takes the larger
  // latitude (55.1°) with the smaller longitude (37.0°); B takes 55.0° with 37.1°.
  ListHouses(houses, {{u"12", 1}, {u"14а", 2}});
  ASSERT_EQ(houses.ShowAllResults(), 1);
  // With houses found, the action code is left as kSearchShowAll.
  EXPECT_EQ(houses.ActionCode(), screens::kSearchShowAll);
  std::vector<std::u16string> names = MarkNames(Context());
  EXPECT_EQ(std::multiset<std::u16string>(names.begin(), names.end()),
            (std::multiset<std::u16string>{u"Речная, 12", u"Речная, 14а", u"", u""}));
  const jGeoPoint south = HousePoint(55.0, 37.0);
  const jGeoPoint north = HousePoint(55.1, 37.1);
  EXPECT_TRUE(Same(houses.PointA(), (jGeoPoint{north.latitude, south.longitude})));
  EXPECT_TRUE(Same(houses.PointB(), (jGeoPoint{south.latitude, north.longitude})));

  // Rows that give no house: the box of the street's segments.
  CFullSearch none;
  Choose(none, kStreet, u"Речная", 1);
  // House values 5 and 6 are beyond the block's two houses, so no row yields a point, and the
  // result is the same segment box as a plain Show.
  ListHouses(none, {{u"7", 5}, {u"9", 6}});
  ASSERT_EQ(none.ShowAllResults(), 1);
  EXPECT_TRUE(Same(none.PointA(), shown.PointA()));
  EXPECT_TRUE(Same(none.PointB(), shown.PointB()));
}

TEST_F(SearchResultsTest, ChartItemsThatNoFeatureMatchesFail) {
  ASSERT_TRUE(OpenStreets());
  struct Case {
    const char16_t* group;
    const char16_t* name;
  } cases[] = {{kStreet, u"Нет такой"}, {kStreet, u"Призрак"}, {u"парк", u"Речная"}};
  // The three cases cover a name no feature has, a street whose class code 1659 doesn't match, and
  // a real street name under a kind ("парк") whose type word differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    for (int (CFullSearch::*resolve)() : {&CFullSearch::ShowResult, &CFullSearch::ResolveRoutePoint,
                                          &CFullSearch::ResolveBookmark}) {
      CFullSearch search;
      Choose(search, c.group, c.name, 1);
      EXPECT_EQ((search.*resolve)(), 0);
    }
  }
  // No item, or no current map: nothing to resolve.
  CFullSearch empty;
  // A default-constructed search has no chosen item, so there is nothing to match.
  EXPECT_EQ(empty.ResolveRoutePoint(), 0);
  // With the source's context cleared, the search has no map table and can't reach a chart, even
  // though the item names a real street.
  m_source.context = nullptr;
  CFullSearch mapless;
  Choose(mapless, kStreet, u"Речная", 1);
  EXPECT_EQ(mapless.ResolveRoutePoint(), 0);
}

TEST_F(SearchResultsTest, RoutePointsAndBookmarksOfChartItemsAreTheirMidpoints) {
  ASSERT_TRUE(OpenStreets());
  // The scan runs from the last feature: the "#" segment is Речная's first match.
  const jGeoPoint middle = GeoOf(1500, 0);
  CFullSearch route;
  Choose(route, kStreet, u"Речная", 1);
  // The route point is the midpoint of the first matching feature only, not the midpoint of the
  // whole street. The feature is 2, from (1000,0) to (2000,0), so the midpoint is (1500,0).
  ASSERT_EQ(route.ResolveRoutePoint(), 1);
  EXPECT_EQ(route.ResultName(), u"Речная");
  EXPECT_TRUE(Same(route.PointA(), middle));
  EXPECT_TRUE(Same(route.PointB(), middle));
  // The scan returns the matching feature's number. With no bound it finds feature 2; a bound of 2
  // leaves only features below it, so feature 1 is found.
  EXPECT_EQ(route.ScanChartFeatures(INT32_MAX, true, nullptr), 2);
  EXPECT_EQ(route.ScanChartFeatures(2, true, nullptr), 1);

  CFullSearch bookmark;
  Choose(bookmark, kStreet, u"Речная", 1);
  ASSERT_EQ(bookmark.ResolveBookmark(), 1);
  // Streets are named without their type word, unlike the park case below.
  EXPECT_EQ(bookmark.ResultName(), u"Речная");
  EXPECT_TRUE(Same(bookmark.PointA(), middle));
  // Any other kind puts its type word before the name.
  CFullSearch park;
  Choose(park, u"парк", u"Парк", 4);
  ASSERT_EQ(park.ResolveBookmark(), 1);
  EXPECT_EQ(park.ResultName(), u"парк Парк");
  EXPECT_TRUE(Same(park.PointA(), GeoOf(1000, 500)));
}

TEST_F(SearchResultsTest, ContentLinesGiveTheirPointsTheirNamesAndSymbolLabels) {
  ASSERT_TRUE(OpenStreets());
  // The category header's first field, 1, is the value the index keeps for "Кафе".
  ASSERT_EQ(screens::GetContentEnumerator().GetCategoryMap().at(u"Кафе"), 1);
  // These are doubles, not rounded through float as house points are, because content coordinates
  // are compared exactly as written in the file.
  const jGeoPoint first{55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree};
  // "^" is a blank in the route point's and the bookmark's name.
  for (int (CFullSearch::*resolve)() : {&CFullSearch::ResolveRoutePoint, &CFullSearch::ResolveBookmark}) {
    CFullSearch search;
    // The item text already has a blank where the file has "^". The resolved name is expected to
    // match it exactly.
    Choose(search, u"Кафе", u"Cafe One", 1);
    ASSERT_EQ((search.*resolve)(), 1);
    EXPECT_EQ(search.ResultName(), u"Cafe One");
    EXPECT_TRUE(Same(search.PointA(), first));
    EXPECT_TRUE(Same(search.PointB(), first));
  }
  // Show: the label ends before the "^", after the symbol and the keys (n, else the second
  // key); the mark carries the content id.
  struct Case {
    const char16_t* name;
    int32_t line;
    const char16_t* mark;
  } cases[] = {{u"Cafe One", 1, u"cafe:7:5|Cafe"}, {u"Far", 2, u"cafe:7:3|Far"}};
  for (const Case& c : cases) {
    CFullSearch search;
    Choose(search, u"Кафе", c.name, c.line);
    ASSERT_EQ(search.ShowResult(), 1);
    EXPECT_EQ(MarkNames(Context()), (std::vector<std::u16string>{c.mark}));
    // The newest mark's point class is the category's content id from the header line, 1001.
    EXPECT_EQ(Context().Marks().Head()->pointClass, 1001);
  }
  // A line without both coordinates, or beyond the file, has no place.
  for (int32_t line : {3, 9}) {
    CFullSearch search;
    Choose(search, u"Кафе", u"NoPlace", line);
    EXPECT_EQ(search.ShowResult(), 0);
    EXPECT_EQ(search.ResolveRoutePoint(), 0);
  }

  // Show all over both lines: a mark each and their box in radians.
  CFullSearch all;
  Choose(all, u"Кафе", u"Cafe One", 1);
  // Engine 1 is filled by hand, as ListHouses does for houses, with the content line numbers as
  // item values.
  toolkit::CSearchEngine& engine = all.Engine1();
  toolkit::SearchGroup& group = *engine.GetGroup(u"Кафе", true);
  const toolkit::CWordList empty;
  for (auto [text, line] : {std::pair{u"Cafe One", 1}, std::pair{u"Far", 2}}) {
    const int32_t n = engine.GetItemCount();
    engine.SetItem(n, SearchItem(u"Кафе", text, line, nullptr, false));
    group.push_back(n);
    engine.SetWords(toolkit::WordKind::kPlain, n, empty);
    engine.SetWords(toolkit::WordKind::kT9, n, empty);
  }
  engine.BuildWordIndex(group);
  all.ListControl().SetItems(&engine, u"Кафе", nullptr);
  // Each listed line gets a mark. Here A holds the smaller latitude and longitude (55.0°, 37.0°)
  // and B the larger (55.5°, 37.5°), in radians and without float rounding.
  ASSERT_EQ(all.ShowAllResults(), 1);
  std::vector<std::u16string> names = MarkNames(Context());
  EXPECT_EQ(std::multiset<std::u16string>(names.begin(), names.end()),
            (std::multiset<std::u16string>{u"cafe:7:5|Cafe", u"cafe:7:3|Far"}));
  EXPECT_NEAR(all.PointA().latitude, 55.0 * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(all.PointA().longitude, 37.0 * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(all.PointB().latitude, 55.5 * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(all.PointB().longitude, 37.5 * kRadiansPerDegree, 1e-12);
}

TEST_F(SearchResultsTest, CrossroadsAreTheSharedVertexNamedByBothStreets) {
  ASSERT_TRUE(OpenStreets());
  // The crossroad word comes from the language manager, so the expected names hold whatever text
  // is loaded for "@cross".
  const std::u16string word = toolkit::CLangManager::Instance()->GetText(u"@cross");
  const jGeoPoint crossing = GeoOf(1000, 0);
  struct Case {
    int (CFullSearch::*resolve)();
    // Each resolution formats the two street names differently. Show separates them by line breaks
    // after the colon, the route point by ", " with no blank after the colon, and the bookmark by
    // ": " and ", ".
    std::u16string name;
  } cases[] = {{&CFullSearch::ShowResult, word + u":\nРечная\nЛесная"},
               {&CFullSearch::ResolveRoutePoint, word + u":Речная, Лесная"},
               {&CFullSearch::ResolveBookmark, word + u": Речная, Лесная"}};
  for (const Case& c : cases) {
    CFullSearch search;
    Choose(search, kStreet, u"Речная", 1);
    // FindCrossroad fills Crossings with the streets crossing Речная. Cross-street value 1 picks
    // the first of them, Лесная, whose middle vertex (1000,0) is shared with Речная.
    ASSERT_EQ(screens::FindCrossroad(u"Речная", kStreet, Chart(), search.Crossings()), 1);
    search.ChosenCrossStreet() = SearchItem(kStreet, u"Лесная", 1, nullptr, false);
    ASSERT_EQ((search.*c.resolve)(), 1);
    EXPECT_EQ(search.ResultName(), c.name);
    EXPECT_TRUE(Same(search.PointA(), crossing));
    EXPECT_TRUE(Same(search.PointB(), crossing));
  }
  // Show marked both streets' segments and the crossing.
  EXPECT_EQ(MarkNames(Context()).front(), word + u":\nРечная\nЛесная");
  // Only the Show iteration marks. It adds Речная's two segments, Лесная's one segment and the
  // crossing, four marks in all.
  EXPECT_EQ(MarkNames(Context()).size(), 4u);
}

TEST_F(SearchResultsTest, BookmarksResolveToTheirNodes) {
  ASSERT_TRUE(OpenStreets());
  jPointList bookmarks;
  // The node lives in a local list, not in the context's bookmarks. The search reaches it only
  // through the item's data pointer.
  jPointNode* node = bookmarks.Push(55.2 * kRadiansPerDegree, 37.2 * kRadiansPerDegree);
  ASSERT_NE(node, nullptr);
  node->SetName(u"Дача");
  const std::u16string word(screens::GetBookmarksCategoryName());
  CFullSearch show;
  // Bookmark items carry value 0. The node pointer in data is what locates the point.
  Choose(show, word.c_str(), u"Дача", 0, node);
  ASSERT_EQ(show.ShowResult(), 1);
  // Showing a bookmark sets the node's flag to 1.
  EXPECT_EQ(node->flag, 1);
  EXPECT_TRUE(Same(show.PointA(), (jGeoPoint{55.2 * kRadiansPerDegree, 37.2 * kRadiansPerDegree})));
  EXPECT_TRUE(Same(show.PointB(), show.PointA()));
  for (int (CFullSearch::*resolve)() : {&CFullSearch::ResolveRoutePoint, &CFullSearch::ResolveBookmark,
                                        &CFullSearch::ShowAllResults}) {
    CFullSearch search;
    Choose(search, word.c_str(), u"Дача", 0, node);
    ASSERT_EQ((search.*resolve)(), 1);
    EXPECT_TRUE(Same(search.PointA(), show.PointA()));
  }
  CFullSearch route;
  Choose(route, word.c_str(), u"Дача", 0, node);
  ASSERT_EQ(route.ResolveRoutePoint(), 1);
  EXPECT_EQ(route.ResultName(), u"Дача");
  CFullSearch lost;
  // Without a node pointer, a bookmark item resolves to nothing, even though the name matches.
  Choose(lost, word.c_str(), u"Дача", 0, nullptr);
  EXPECT_EQ(lost.ShowResult(), 0);
  EXPECT_EQ(lost.ResolveRoutePoint(), 0);
}

TEST_F(SearchResultsTest, UnderTheEnglishCodePageACyrillicStreetResolvesForAllFourActions) {
  ASSERT_TRUE(OpenStreets());
  toolkit::CLangManager& language = *toolkit::CLangManager::Instance();
  auto document = std::make_unique<toolkit::CTinyXMLDocument>();
  // The translit table covers exactly the letters of Речная and Лесная, so both street names can
  // be listed in Latin letters.
  ASSERT_EQ(document->Load(u"<skin><translit><item name='Р' value='R'/><item name='е' value='e'/>"
                           u"<item name='ч' value='ch'/><item name='н' value='n'/>"
                           u"<item name='а' value='a'/><item name='я' value='ya'/>"
                           u"<item name='Л' value='L'/><item name='с' value='s'/></translit></skin>",
                           false),
            toolkit::S_OK);
  // The language manager takes ownership of the document. TearDown clears it so the table doesn't
  // leak into later tests.
  ASSERT_EQ(language.Load(*language.AdoptDocument(std::move(document))), toolkit::S_OK);
  // The switch to 1252 comes after the table is loaded. The rebuild and refresh that follow then
  // list the streets transliterated, under the group "street".
  shellbase::SetUiCodePage(1252);
  screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
  screens::GetContentEnumerator().Refresh(screens::kRefreshAll);
  const toolkit::SearchGroup* streets = screens::GetContentEnumerator().GetEngine().GetGroup(u"street", false);
  ASSERT_NE(streets, nullptr);
  bool listed = false;
  for (int32_t n : *streets) {
    listed |= std::u16string_view(screens::GetContentEnumerator().GetEngine().GetItem(n)->Text()) == u"Rechnaya";
  }
  ASSERT_TRUE(listed);

  for (int (CFullSearch::*resolve)() : {&CFullSearch::ShowResult, &CFullSearch::ShowAllResults,
                                        &CFullSearch::ResolveRoutePoint, &CFullSearch::ResolveBookmark}) {
    CFullSearch search;
    // The item holds only the Latin text, so the resolution must still find the Cyrillic feature
    // Речная.
    Choose(search, u"street", u"Rechnaya", 1);
    EXPECT_EQ((search.*resolve)(), 1);
    EXPECT_NE(search.PointA().latitude, 0.0);
  }
  CFullSearch route;
  Choose(route, u"street", u"Rechnaya", 1);
  ASSERT_EQ(route.ResolveRoutePoint(), 1);
  EXPECT_EQ(route.ResultName(), u"Rechnaya");
  // Just as in Cyrillic, the route point is the midpoint of feature 2, (1500,0).
  EXPECT_TRUE(Same(route.PointA(), GeoOf(1500, 0)));
  // The crossing street is listed in Latin letters too.
  CFullSearch cross;
  Choose(cross, u"street", u"Rechnaya", 1);
  // FindCrossroad is given the chart's own Cyrillic name, but the crossing street comes back as
  // "Lesnaya", its listed Latin form.
  ASSERT_EQ(screens::FindCrossroad(u"Речная", u"street", Chart(), cross.Crossings()), 1);
  cross.ChosenCrossStreet() = SearchItem(u"street", u"Lesnaya", 1, nullptr, false);
  ASSERT_EQ(cross.ResolveBookmark(), 1);
  EXPECT_TRUE(Same(cross.PointA(), GeoOf(1000, 0)));
  EXPECT_TRUE(cross.ResultName().ends_with(u": Rechnaya, Lesnaya"));
}

// ---- The demo city and Monaco ----

TEST_F(SearchResultsTest, DemoCityStreetHouseAndPointOfInterest) {
  ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  ASSERT_TRUE(OpenMapFile(m_folder.File(u"democity.dcm")));
  screens::CContentEnumerator& index = screens::GetContentEnumerator();
  toolkit::CSearchEngine& engine = index.GetEngine();

  // The first listed street with a house: one point named "street, house".
  const toolkit::SearchGroup* streets = engine.GetGroup(screens::GetStreetWord(), false);
  ASSERT_NE(streets, nullptr);
  // The current chart set is what GetHouse reads house blocks from.
  jChartSet* mapSet = jChartSet::Of(Context().CurrentChartSet());
  const SearchItem* street = nullptr;
  std::u16string house;
  double point[2] = {0.0, 0.0};
  // GetHouse leaves the text empty when the street's block has no house 1. It fills point with
  // latitude and longitude when there is one.
  for (int32_t n : *streets) {
    screens::GetHouse(house, mapSet, engine.GetItem(n)->Value(), 1, point);
    if (!house.empty()) {
      street = engine.GetItem(n);
      break;
    }
  }
  ASSERT_NE(street, nullptr);
  CFullSearch search;
  search.ChosenItem() = *street;
  // House value 1 is the same house GetHouse found, so the expected point is exactly the one it
  // wrote.
  search.ChosenHouse() = SearchItem(kHouseGroup, house.c_str(), 1, nullptr, false);
  ASSERT_EQ(search.ResolveRoutePoint(), 1);
  EXPECT_EQ(search.ResultName(), std::u16string(street->Text()) + u", " + house);
  EXPECT_TRUE(Same(search.PointA(), (jGeoPoint{point[0], point[1]})));

  // A point of interest shows with its symbol label: the face, its size and glyph, the name.
  const toolkit::SearchGroup* pois = engine.GetGroup(u"Points of interest", false);
  // The demo city must list at least one point of interest under this group name.
  ASSERT_NE(pois, nullptr);
  ASSERT_FALSE(pois->empty());
  CFullSearch poi;
  poi.ChosenItem() = *engine.GetItem(pois->front());
  ASSERT_EQ(poi.ShowResult(), 1);
  const std::vector<std::u16string> names = MarkNames(Context());
  ASSERT_EQ(names.size(), 1u);
  const std::u16string face = platform::Utf8ToUtf16(mapgen::kPoiSymbolFace) + u":";
  // The mark's name starts with the symbol face followed by ":". What follows up to "|" is the
  // size and glyph, which the test doesn't pin.
  EXPECT_EQ(names[0].rfind(face, 0), 0u) << platform::Utf16ToUtf8(names[0]);
  const size_t bar = names[0].find(u'|');
  ASSERT_NE(bar, std::u16string::npos);
  const std::u16string label = names[0].substr(bar + 1);
  EXPECT_FALSE(label.empty());
  // The label after "|" only has to be a prefix of the item text, since a label can end early, as
  // "Cafe^One" gives "Cafe".
  EXPECT_EQ(std::u16string(poi.ChosenItem().Text()).rfind(label, 0), 0u);
  EXPECT_NE(Context().Marks().Head()->pointClass, 0);
}

TEST_F(SearchResultsTest, MonacoCrossroadsOfAvenuePrincesseGraceAreSharedVertices) {
  const std::u16string path = platform::Utf8ToUtf16(ORTNAV_MONACO_MAP_FOLDER "/monaco.dcm");
  // The Monaco map is optional, and its folder comes from the build. Without the file the test is
  // skipped, not failed.
  if (!platform::FileExists(path)) GTEST_SKIP() << "no Monaco map";
  shellbase::SetUiCodePage(1252);
  ASSERT_TRUE(OpenMapFile(path));
  const std::u16string avenue = u"Avenue Princesse Grace";
  const std::u16string_view street = screens::GetStreetWord();
  // Every vertex of the named street's objects.
  auto vertices = [&](std::u16string_view name, std::u16string_view type) {
    // The lambda collects the vertices, in chart units, of every object of every feature whose
    // name and listed type word both match. Feature 0 is never read, since the loop starts at 1.
    std::set<std::pair<int32_t, int32_t>> points;
    const jChart& chart = *Chart();
    for (uint32_t index = 1; index < chart.FeatureCount(); ++index) {
      screens::NamedFeature named;
      if (!screens::ReadNamedFeature(chart, index, named) || name != named.name ||
          type != screens::ListedTypeWord(named.typeWord)) {
        continue;
      }
      std::vector<uint32_t> objects;
      screens::FeatureObjects(chart, named.geometry, objects);
      for (uint32_t object : objects) {
        const jObjectRecord* record = chart.Object(object);
        for (uint32_t i = 0; i < record->PointCount(); ++i) {
          const jPoint p = record->PointAt(i, chart);
          points.insert({p.x, p.y});
        }
      }
    }
    return points;
  };
  const auto own = vertices(avenue, street);
  ASSERT_FALSE(own.empty());
  CFullSearch probe;
  // A single FindCrossroad gives the list. Each search below gets a copy, so all the searches
  // resolve against the same crossings.
  ASSERT_EQ(screens::FindCrossroad(avenue, street, Chart(), probe.Crossings()), 1);
  ASSERT_FALSE(probe.Crossings().empty());
  for (size_t i = 0; i < probe.Crossings().size(); ++i) {
    const screens::CrossroadInfo info = probe.Crossings()[i];
    SCOPED_TRACE(platform::Utf16ToUtf8(info.name));
    CFullSearch search;
    search.ChosenItem() = SearchItem(street.data(), avenue.c_str(), 1, nullptr, false);
    search.Crossings() = probe.Crossings();
    search.ChosenCrossStreet() =
        SearchItem(info.typeWord.c_str(), info.name.c_str(), static_cast<int32_t>(i + 1), nullptr, false);
    ASSERT_EQ(search.ResolveRoutePoint(), 1);
    // The resolved crossing must be a vertex of the avenue and of the crossing street alike, and
    // the route point must be that vertex converted to geographic form.
    EXPECT_TRUE(own.count({info.point.x, info.point.y}));
    EXPECT_TRUE(vertices(info.name, info.typeWord).count({info.point.x, info.point.y}));
    EXPECT_TRUE(Same(search.PointA(), GeoOf(info.point.x, info.point.y)));
    EXPECT_NE(search.ResultName().find(avenue + u", " + info.name), std::u16string::npos);
  }
}

}  // namespace
