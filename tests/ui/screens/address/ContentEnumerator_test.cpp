// The address index over a small street map with a content entry in its archive and a content
// file beside it. Chart units are 0.1 m (the builder's projection), so 1000 units are 100 m.
//
//   feature 1  Речная, "улица"   (0,0)-(1000,0)        | feature 5  Парк, "парк", point (1000,500)
//   feature 2  Речная, "#"       (1000,0)-(2000,0)     | feature 6  Короткая, "улица" (900,400)-(1100,400)
//   feature 3  Лесная, "улица"   (1000,-1000)-(1000,1000)
//   feature 4  Лесная, "улица"   (2000,-1000)-(2000,1000)
//   feature 7  Безымянная, "улица" without attribute 133: not an object of the index
//   feature 8  Одинокая, "улица" (5000,5000)-(6000,5000): crosses nothing
#include "ui/screens/address/ContentEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jNameChartKey.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/builders/StreetMapArchive.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/skin/PhoneKeypad.h"
#include "tests/support/skin/ReferenceSearch.h"
#include "tests/support/skin/T9MapGuard.h"
#include "tools/mapwriter/NameCorpus.h"
#include "tools/mapgen/city/NamesMap.h"
#include "ui/screens/address/ContentFileLines.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"
#include "ui/toolkit/search/SearchQuery.h"

namespace content_enumerator_test {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using screens::CContentEnumerator;

// Builds the street chart that the header table describes, one feature per call and in that order,
// so the features are numbered 1 to 8 as listed there.
std::string StreetChart() {
  ChartBuilder chart;
  // Each call adds a separate attribute list: the name, then attribute 133 (which the header names
  // as what makes a feature an object of the index) only when `counted` is true, then the type
  // word.
  auto attrs = [&](std::u16string name, std::u16string type, bool counted = true) {
    std::vector<ChartAttr> list{ChartAttr::Text(102, name)};
    if (counted) list.push_back(ChartAttr::Int(133, 0));
    list.push_back(ChartAttr::Text(148, type));
    return chart.AddAttrList(1700, list);
  };
  chart.AddObjectFeature(chart.AddObject({{0, 0}, {1000, 0}}), attrs(u"Речная", u"улица"));
  chart.AddObjectFeature(chart.AddObject({{1000, 0}, {2000, 0}}), attrs(u"Речная", u"#"));
  chart.AddObjectFeature(chart.AddObject({{1000, -1000}, {1000, 1000}}), attrs(u"Лесная", u"улица"));
  chart.AddObjectFeature(chart.AddObject({{2000, -1000}, {2000, 1000}}), attrs(u"Лесная", u"улица"));
  chart.AddPointFeature(chart.AddPoint(1000, 500), attrs(u"Парк", u"парк"));
  chart.AddObjectFeature(chart.AddObject({{900, 400}, {1100, 400}}), attrs(u"Короткая", u"улица"));
  // The only feature built with `counted` false, so it lacks attribute 133; the first test expects
  // it to be missing from the street names.
  chart.AddObjectFeature(chart.AddObject({{0, 3000}, {900, 3000}}),
                         attrs(u"Безымянная", u"улица", false));
  chart.AddObjectFeature(chart.AddObject({{5000, 5000}, {6000, 5000}}), attrs(u"Одинокая", u"улица"));
  return chart.Build();
}

// Content text in the archive has to be in the code page that its header line declares, and that
// line says 1251, so Cyrillic names and titles go through this before they are written.
std::string Cp1251(std::u16string_view text) { return platform::EncodeCodePage(1251, text); }

// Expects the chart's named features of each kind numbered in the index's order (upper-cased,
// unit by unit); how many are named.
size_t ExpectNamedInNameOrder(const jChart& chart) {
  // Each kind keeps its own last name, so the order is checked within a kind and never across
  // kinds. The empty string that a new kind starts with sorts at or below any name.
  std::map<std::u16string, std::u16string> lastOfKind;
  size_t named = 0;
  // Features are counted from 1, as in the header table, so index 0 is never read.
  for (uint32_t feature = 1; feature < chart.FeatureCount(); ++feature) {
    const jFeature* f = chart.Feature(feature);
    const jAttrList* list = f != nullptr ? chart.AttrListOf(*f) : nullptr;
    if (list == nullptr) continue;
    std::u16string name;
    std::u16string kind;
    const jAttribute* attribute = list->Entries(chart);
    // Attributes lie next to each other, so the pointer is stepped along; the loop stops at the
    // list's count or when there are no entries.
    for (uint32_t i = 0; attribute != nullptr && i < list->Count(); ++i, ++attribute) {
      if (attribute->Key() == jAttrKey::kStreetName) name = attribute->TextValue(chart);
      if (attribute->Key() == jAttrKey::kStreetKind) kind = attribute->TextValue(chart);
    }
    // Features without a name are neither checked nor counted, so the count returned is of named
    // features only.
    if (name.empty()) continue;
    std::u16string& last = lastOfKind[kind];
    // Both sides are upper-cased, so names that differ only in case count as equal and don't fail
    // the check. The feature number goes into the failure message.
    EXPECT_LE(platform::ToUpper(last), platform::ToUpper(name)) << "feature " << feature;
    last = name;
    ++named;
  }
  return named;
}

// Each test gets a fresh map host, a temporary folder, a fixed content source and an enumerator,
// while the code page, content source, house block and bookmarks it changes are process-wide.
class ContentEnumeratorTest : public ::testing::Test {
 protected:
  // Cyrillic is the interface code page by default, so kind words such as "улица" become the
  // category names. The source needs the host's context before it is registered globally.
  void SetUp() override {
    shellbase::SetUiCodePage(1251);
    m_source.context = &m_host.context;
    screens::SetContentSource(&m_source);
  }
  // Puts back every global that a test may change, in reverse order of use, so that no test
  // inherits another's code page, content source, house block or bookmark list.
  void TearDown() override {
    screens::SetContentSource(nullptr);
    screens::ForgetHouseBlock();
    shellbase::SetUiCodePage(1252);
    shellbase::SetActiveBookmarkList(nullptr);
    shellbase::SetBookmarksDlgFlag(0);
  }

  // The map with the content entry "*poi.txt" (whose lines are given) and houses of feature 1.
  jUpdatableChart* OpenMap(const std::string& contentLines, const std::string& parkTitle = "Кафе") {
    // Two houses for feature 1 (Речная), at 55°/37° and 55.1°/37.1° given in radians. House "1а"
    // is encoded in 1251 like the other content text.
    testsupport::AddressEntryBuilder address;
    address.House(1, 55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree, Cp1251(u"1а"))
        .House(1, 55.1 * kRadiansPerDegree, 37.1 * kRadiansPerDegree, "3");
    // Every call writes the same file name, so a second call in one test writes over the first
    // map's archive.
    const std::u16string path = m_folder.File(u"streets.dcm");
    // The content entry is a header line (entry 1, the title, code page 1251, "cafe:7", then 5 and
    // 1001) followed by the given lines. The LoadContentPoints test expects labels "cafe:7:<n>"
    // with 5 for a line without n, and point class 1001.
    if (!testsupport::WriteStreetMapArchive(path, StreetChart(),
                                            Cp1251(u"1|") +
                                                Cp1251(platform::Utf8ToUtf16(parkTitle)) +
                                                "|1251|cafe:7|5|1001\n" + contentLines,
                                            address.Build())) {
      // A write failure gives null, so every caller's ASSERT_NE stops the test there instead of
      // indexing an old map.
      return nullptr;
    }
    jUpdatableChart* chart = testsupport::OpenRoadMap(m_host, path);
    // Makes the map table's last entry current, so Refresh and MapSet work on that map rather than
    // on an earlier one.
    m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
    return chart;
  }

  jChartSet* MapSet() { return jChartSet::Of(m_host.context.CurrentChartSet()); }

  // Texts are returned in the group's own order. A group that doesn't exist gives an empty list,
  // which lets tests check that a category was never listed.
  std::vector<std::u16string> Texts(std::u16string_view group) {
    std::vector<std::u16string> texts;
    toolkit::CSearchEngine& engine = m_index.GetEngine();
    if (const toolkit::SearchGroup* items = engine.GetGroup(group, false)) {
      for (int32_t n : *items) texts.emplace_back(engine.GetItem(n)->Text());
    }
    return texts;
  }

  // Turns chart units into latitude and longitude in radians through the current chart's
  // projection. If the inverse fails, the failure is recorded and the default point is returned.
  jGeoPoint GeoOf(double x, double y) {
    jGeoPoint point;
    EXPECT_TRUE(m_index.GetCurrentChart()->Projection()->Inverse(jPointD{x, y}, point.latitude,
                                                                point.longitude));
    return point;
  }

  testsupport::MapFixtureHost m_host;
  testsupport::TempFolder m_folder;
  screens::CFixedContentSource m_source;
  CContentEnumerator m_index;
};

// The %.17g format keeps 17 significant digits, enough for a double to read back to the same
// value, which the edge test needs. A name longer than the 128-byte buffer is cut short by
// snprintf.
std::string Line(const char* name, double latDeg, double lonDeg) {
  char text[128];
  std::snprintf(text, sizeof text, "%s|%.17g|%.17g\n", name, latDeg, lonDeg);
  return text;
}

// Category names come out in code-unit order: К (U+041A) before п (U+043F) before у (U+0443). The
// content entry gets its 1-based entry number, 1, and kind words get 0.
TEST_F(ContentEnumeratorTest, TypeWordsBecomeCategoriesOnceWithTheLowestFeature) {
  ASSERT_NE(OpenMap("Cafe^One|55.0|37.0\n"), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  std::vector<std::u16string> categories;
  for (const auto& [name, number] : m_index.GetCategoryMap()) categories.push_back(name);
  EXPECT_EQ(categories, (std::vector<std::u16string>{u"Кафе", u"парк", u"улица"}));
  EXPECT_EQ(m_index.GetCategoryMap().at(u"Кафе"), 1);
  EXPECT_EQ(m_index.GetCategoryMap().at(u"улица"), 0);
  EXPECT_TRUE(m_index.IsStreetWord(u"улица"));
  const CContentEnumerator::NameMap* streets = m_index.TypeNames(u"улица");
  ASSERT_NE(streets, nullptr);
  // Речная is feature 1 ("улица") and feature 2 ("#"). The two fall under one name, and 1 is kept
  // because it is the lower index.
  EXPECT_EQ(streets->at(u"Речная"), 1);  // "#" and "улица" are one kind; the lower index stays
  // Лесная is both feature 3 and feature 4; the lower index, 3, is the one kept.
  EXPECT_EQ(streets->at(u"Лесная"), 3);
  EXPECT_EQ(streets->count(u"Безымянная"), 0u);  // no third hit
  // A rebuild alone only gathers categories and names. Items reach the search engine only when a
  // Refresh asks for streets, others or all.
  EXPECT_EQ(m_index.GetEngine().GetItemCount(), 0);

  // Under 1252 the street word is English and every kind is named in Latin letters; a content
  // record named like a kind is no category.
  shellbase::SetUiCodePage(1252);
  // The code page is already 1252 here, but OpenMap still encodes the title in 1251. So "парк" is
  // a content title whose text matches a kind word, and the expected list shows it gets no
  // category.
  ASSERT_NE(OpenMap("x|1|2\n", "парк"), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  categories.clear();
  for (const auto& [name, number] : m_index.GetCategoryMap()) categories.push_back(name);
  // Under 1252 the kinds are named in Latin letters, and the content record titled like a kind
  // adds nothing.
  EXPECT_EQ(categories, (std::vector<std::u16string>{u"park", u"street"}));
  EXPECT_EQ(m_index.GetCategoryMap().at(u"park"), 0);
  EXPECT_TRUE(m_index.IsStreetWord(u"улица"));
}

TEST_F(ContentEnumeratorTest, ARequestBeforeAnyRebuildOrAfterAMapChangeRebuildsFirst) {
  // The program's first map came up before anything rebuilt the index.
  ASSERT_NE(OpenMap("Cafe|55.0|37.0\n"), nullptr);
  // There was no earlier rebuild, so this request rebuilds first and then lists the four street
  // names that carry attribute 133.
  m_index.Refresh(screens::kRefreshStreets);
  EXPECT_EQ(Texts(u"улица").size(), 4u);
  // A second request for the same half lists nothing new: the count stays at 4 with no duplicates.
  m_index.Refresh(screens::kRefreshStreets);
  EXPECT_EQ(Texts(u"улица").size(), 4u);
  // Another map set made current without a rebuild: its own categories, listed afresh.
  ASSERT_NE(OpenMap("Cafe|55.0|37.0\nBar|55.1|37.1\n", "Бары"), nullptr);
  // Only the others half is asked for, so "Бары" is filled, sorted as Bar then Cafe, and the
  // streets of the new index stay unlisted.
  m_index.Refresh(screens::kRefreshOthers);
  EXPECT_EQ(Texts(u"Бары"), (std::vector<std::u16string>{u"Bar", u"Cafe"}));
  EXPECT_EQ(Texts(u"Кафе").size(), 0u);
  EXPECT_EQ(Texts(u"улица").size(), 0u);
}

TEST_F(ContentEnumeratorTest, HalvesAreListedOnceEachWhateverTheOrderOfRequests) {
  // Of these lines, "Cafe^One" becomes "Cafe One" (the caret stands for a space). The comment, the
  // blank line and "Bad" (no longitude) give no item. "Far" keeps its trailing 3.
  ASSERT_NE(OpenMap("Cafe^One|55.0|37.0\n#comment\n\nBad|55.1\nFar|56.0|38.0|3\n"), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshStreets);
  EXPECT_EQ(Texts(u"улица"), (std::vector<std::u16string>{u"Короткая", u"Лесная", u"Одинокая", u"Речная"}));
  // After the streets half, total holds only the four street names.
  EXPECT_EQ(Texts(screens::kTotalGroup).size(), 4u);
  // After kRefreshAll, total has 7 items: 4 streets, the 2 content lines and Парк.
  m_index.Refresh(screens::kRefreshAll);  // only the other half is added
  EXPECT_EQ(Texts(u"улица").size(), 4u);
  EXPECT_EQ(Texts(u"Кафе"), (std::vector<std::u16string>{u"Cafe One", u"Far"}));
  EXPECT_EQ(Texts(screens::kTotalGroup),
            (std::vector<std::u16string>{u"Cafe One", u"Far", u"Короткая", u"Лесная", u"Одинокая",
                                         u"Парк", u"Речная"}));
  // "total" is merged from sorted groups in the order a whole sort gives.
  toolkit::SearchGroup resorted = *m_index.GetEngine().GetGroup(screens::kTotalGroup, false);
  m_index.GetEngine().BuildPrefixGroups(resorted, 0);
  EXPECT_EQ(resorted, *m_index.GetEngine().GetGroup(screens::kTotalGroup, false));
  m_index.Refresh(screens::kRefreshAll);  // all done: nothing changes
  EXPECT_EQ(Texts(screens::kTotalGroup).size(), 7u);

  // A new rebuild empties the engine; 6 then lists both halves.
  m_index.Refresh(screens::kRefreshRebuild);
  EXPECT_EQ(m_index.GetEngine().GetItemCount(), 0);
  m_index.Refresh(screens::kRefreshAll);
  EXPECT_EQ(Texts(screens::kTotalGroup).size(), 7u);
}

// Maps written in name order (each chart's names of a kind one run) and as maps were written
// before (no order), their names spread over charts or in one.
TEST_F(ContentEnumeratorTest, TotalOfManyNamesIsInTheOrderOfAWholeSort) {
  // All four combinations: with and without name order, and one chart or several. A 20000-byte
  // chart limit is what forces several charts.
  for (const bool nameOrder : {true, false}) {
    for (const uint32_t chartBytes : {mapgen::kMaxChartBodyBytes, 20000u}) {
      SCOPED_TRACE(testing::Message() << "name order " << nameOrder << ", chart " << chartBytes);
      mapgen::NamesMapOptions options{3000, 5, 11, chartBytes};
      options.nameOrder = nameOrder;
      // Each combination gets its own file name, so a map opened earlier in the loop is not
      // written over.
      const std::u16string path =
          m_folder.File(u"names" + platform::Utf8ToUtf16(std::to_string(nameOrder)) +
                        platform::Utf8ToUtf16(std::to_string(chartBytes)) + u".dcm");
      std::string error;
      mapgen::NamesMapSummary summary;
      ASSERT_TRUE(mapgen::WriteNamesMap(options, path, &summary, &error)) << error;
      // Only the smaller limit may spread the map over more than one chart.
      EXPECT_EQ(summary.charts > 1, chartBytes < mapgen::kMaxChartBodyBytes);
      ASSERT_NE(testsupport::OpenRoadMap(m_host, path), nullptr);
      m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
      m_index.Refresh(screens::kRefreshRebuild);
      // Others first, then all: the street half comes second here, the reverse of the other tests,
      // so the merge is tested from the other side too.
      m_index.Refresh(screens::kRefreshOthers);
      m_index.Refresh(screens::kRefreshAll);
      toolkit::CSearchEngine& engine = m_index.GetEngine();
      const toolkit::SearchGroup& total = *engine.GetGroup(screens::kTotalGroup, false);
      // Total lists every engine item exactly once, so its size equals the item count.
      EXPECT_EQ(total.size(), static_cast<size_t>(engine.GetItemCount()));
      toolkit::SearchGroup resorted = total;
      engine.BuildPrefixGroups(resorted, 0);
      EXPECT_EQ(resorted, total);
      // Every category's group in order too.
      for (const auto& [name, members] : engine.Groups()) {
        toolkit::SearchGroup group = members;
        engine.BuildPrefixGroups(group, 0);
        EXPECT_EQ(group, members) << platform::Utf16ToUtf8(name);
      }
    }
  }
}

// A map written in name order numbers each chart's features of a kind in the index's order.
TEST_F(ContentEnumeratorTest, FeaturesOfAKindAreNumberedInNameOrder) {
  std::string error;
  mapgen::NamesMapSummary summary;
  ASSERT_TRUE(
      mapgen::WriteNamesMap({2000, 4, 5, 30000}, m_folder.File(u"names.dcm"), &summary, &error))
      << error;
  ASSERT_GT(summary.charts, 1u);
  ASSERT_NE(testsupport::OpenRoadMap(m_host, m_folder.File(u"names.dcm")), nullptr);
  m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
  m_index.Refresh(screens::kRefreshRebuild);
  // The count of name charts excludes the base chart, so one more than that equals the charts the
  // writer reports.
  ASSERT_EQ(m_index.NameChartCount() + 1, summary.charts);
  for (int32_t slot = 0; slot < static_cast<int32_t>(summary.charts); ++slot) {
    SCOPED_TRACE(testing::Message() << "chart " << slot);
    // NameChartKey(slot, 1) addresses feature 1 of that slot; slot 0 is the base chart.
    const jChart* chart = m_index.ChartOf(NameChartKey(slot, 1));
    ASSERT_NE(chart, nullptr);
    // More than 20 named features per chart, so the order check compares real runs and not a
    // handful of names.
    EXPECT_GT(ExpectNamedInNameOrder(*chart), 20u);
  }
}

// An imported town numbers its streets in name order too: the index lists the same items as a
// whole sort gives, each with the lowest feature of its name.
TEST_F(ContentEnumeratorTest, AnImportedTownsStreetsAreNumberedInNameOrder) {
  // The Monaco map is optional test data, and the test is skipped when the file isn't there.
  const std::u16string path = platform::Utf8ToUtf16(ORTNAV_MONACO_MAP_FOLDER "/monaco.dcm");
  if (!platform::FileExists(path)) GTEST_SKIP() << "no Monaco map";
  shellbase::SetUiCodePage(1252);
  ASSERT_NE(testsupport::OpenRoadMap(m_host, path), nullptr);
  m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshAll);
  const jChart& chart = *m_index.GetCurrentChart();
  // More names than a short stretch the listing would sort rather than merge.
  EXPECT_GT(ExpectNamedInNameOrder(chart), 100u);

  toolkit::CSearchEngine& engine = m_index.GetEngine();
  const toolkit::SearchGroup& total = *engine.GetGroup(screens::kTotalGroup, false);
  toolkit::SearchGroup resorted = total;
  engine.BuildPrefixGroups(resorted, 0);
  EXPECT_EQ(resorted, total);
  const std::u16string_view streetWord = screens::GetStreetWord();
  const toolkit::SearchGroup* streets = engine.GetGroup(streetWord, false);
  ASSERT_NE(streets, nullptr);
  ASSERT_GT(streets->size(), 100u);
  std::map<std::u16string, int32_t> lowest;
  // Features are walked from the highest down to 1, so the last write for a name is its lowest
  // feature. The map is keyed by name alone, not by kind.
  for (uint32_t feature = chart.FeatureCount(); feature-- > 1;) {
    screens::NamedFeature named;
    if (screens::ReadNamedFeature(chart, feature, named)) {
      lowest[named.name] = static_cast<int32_t>(feature);
    }
  }
  for (const int32_t number : *streets) {
    const toolkit::SearchItem& item = *engine.GetItem(number);
    SCOPED_TRACE(platform::Utf16ToUtf8(item.Text()));
    // Each listed street name must occur among the chart's named features exactly once as a key,
    // and its item value must be that lowest feature.
    ASSERT_EQ(lowest.count(item.Text()), 1u);
    EXPECT_EQ(item.Value(), lowest[item.Text()]);
  }
}

// Each kind's map holds every name of that kind once, in the order the walk first meets it (the
// name charts from the last, then the base chart, each from its highest feature down), with the
// feature the walk meets last: the base chart's before a name chart's, the lowest index within a
// chart. The names map stores the features of one kind and name on one attribute list, and
// repeats names within and across charts; the reference reads every feature's own attributes.
TEST_F(ContentEnumeratorTest, EachKindKeepsItsNamesInWalkOrderWithTheFeatureMetLast) {
  std::string error;
  mapgen::NamesMapSummary summary;
  ASSERT_TRUE(
      mapgen::WriteNamesMap({3000, 4, 9, 30000}, m_folder.File(u"names.dcm"), &summary, &error))
      << error;
  ASSERT_GT(summary.charts, 2u);
  ASSERT_NE(testsupport::OpenRoadMap(m_host, m_folder.File(u"names.dcm")), nullptr);
  m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
  m_index.Refresh(screens::kRefreshRebuild);
  ASSERT_EQ(m_index.NameChartCount() + 1, summary.charts);

  using Entries = std::vector<std::pair<std::u16string, int32_t>>;
  std::map<std::u16string, Entries> expected;  // by kind word
  std::map<std::pair<std::u16string, std::u16string>, size_t> entryOf;
  std::set<const jAttrList*> lists;
  size_t features = 0;
  size_t repeatedAcrossCharts = 0;
  std::vector<int32_t> slots;
  // The order of the walk: name charts from the last slot down to 1, then the base chart in slot
  // 0.
  for (int32_t slot = static_cast<int32_t>(summary.charts) - 1; slot >= 1; --slot) {
    slots.push_back(slot);
  }
  slots.push_back(0);
  for (const int32_t slot : slots) {
    const jChart* chart = m_index.ChartOf(NameChartKey(slot, 1));
    ASSERT_NE(chart, nullptr);
    std::set<std::pair<std::u16string, std::u16string>> inThisChart;
    // Features within a chart are walked from the highest down, so within a chart the last one met
    // is the lowest index.
    for (uint32_t feature = chart->FeatureCount() - 1; feature >= 1; --feature) {
      const jFeature* f = chart->Feature(feature);
      const jAttrList* list = f != nullptr ? chart->AttrListOf(*f) : nullptr;
      if (list == nullptr) continue;
      const jAttribute* name = list->Find(jAttrKey::kStreetName, *chart);
      const jAttribute* kind = list->Find(jAttrKey::kStreetKind, *chart);
      // Every feature of the names map must carry a name, a kind and a minimum-scale attribute, or
      // the reference would silently skip it.
      ASSERT_TRUE(name != nullptr && kind != nullptr && list->Find(jAttrKey::kMinScale, *chart));
      const std::pair<std::u16string, std::u16string> key{kind->TextValue(*chart),
                                                          name->TextValue(*chart)};
      // Item values identify a chart slot and a feature at once, so the expected numbers use the
      // same key.
      const int32_t number = NameChartKey(slot, feature);
      // try_emplace keeps the position where a (kind, name) pair was first met. Each later meeting
      // only overwrites the stored number, so the feature met last wins.
      auto [at, fresh] = entryOf.try_emplace(key, expected[key.first].size());
      if (fresh) {
        expected[key.first].emplace_back(key.second, number);
      } else {
        expected[key.first][at->second].second = number;
        // A pair met again but not yet in this chart counts as a name repeated across charts.
        if (inThisChart.count(key) == 0) ++repeatedAcrossCharts;
      }
      inThisChart.insert(key);
      lists.insert(list);
      ++features;
    }
  }
  // The layout the test is about: shared lists, and names in more than one chart.
  ASSERT_LT(lists.size(), features);
  ASSERT_GT(repeatedAcrossCharts, 0u);

  // Kind words are categories of their own here (the street's "#" is the street word's).
  std::vector<Entries> want;
  for (const auto& [kind, entries] : expected) want.push_back(entries);
  std::vector<Entries> got;
  for (const auto& [category, contentNumber] : m_index.GetCategoryMap()) {
    // A content number of 0 marks a category made from a kind word; content entries carry their
    // 1-based entry number.
    if (contentNumber != 0) continue;
    const CContentEnumerator::NameMap* names = m_index.TypeNames(category);
    ASSERT_NE(names, nullptr) << platform::Utf16ToUtf8(category);
    Entries entries;
    for (const auto& [name, feature] : *names) {
      entries.emplace_back(name, feature);
      // Find must agree with iteration for every name, so lookup and walk order come from the same
      // data.
      const int32_t* found = names->Find(name);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, feature);
    }
    got.push_back(std::move(entries));
  }
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

// A names map listed half by half (so "total" is merged), then typed into: every category's
// objects become one item each, and sessions typed into "total" and into the street category,
// plain and T9, give what a plain search over the items' texts gives.
TEST_F(ContentEnumeratorTest, TypingIntoTheIndexGivesTheReferenceResults) {
  // The guard restores the T9 map when the test ends. Loading the phone keypad skin into a
  // language manager installs that skin's T9 map.
  testsupport::T9MapGuard guard;
  toolkit::CLangManager keypadLanguage;
  toolkit::CTinyXMLDocument keypad;
  ASSERT_EQ(keypad.Load(testsupport::PhoneKeypadSkin(), false), toolkit::S_OK);
  ASSERT_EQ(keypadLanguage.Load(keypad), toolkit::S_OK);  // the T9 map with it
  std::string error;
  ASSERT_TRUE(mapgen::WriteNamesMap({6000, 6, 3}, m_folder.File(u"names.dcm"), nullptr, &error)) << error;
  ASSERT_NE(testsupport::OpenRoadMap(m_host, m_folder.File(u"names.dcm")), nullptr);
  m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
  m_index.Refresh(screens::kRefreshRebuild);
  // Streets first, then all, so total is built by merging two halves rather than in one pass.
  m_index.Refresh(screens::kRefreshStreets);
  m_index.Refresh(screens::kRefreshAll);
  toolkit::CSearchEngine& engine = m_index.GetEngine();

  // One item per (kind, name), with the name's lowest feature.
  size_t objects = 0;
  for (const auto& [category, contentNumber] : m_index.GetCategoryMap()) {
    if (contentNumber != 0) continue;
    const CContentEnumerator::NameMap* names = m_index.TypeNames(category);
    ASSERT_NE(names, nullptr);
    const toolkit::SearchGroup& group = *engine.GetGroup(category, false);
    ASSERT_EQ(group.size(), names->size()) << platform::Utf16ToUtf8(category);
    for (const int32_t number : group) {
      const toolkit::SearchItem& item = *engine.GetItem(number);
      // Each category item's value must be the feature that the kind's name map holds for that
      // text.
      ASSERT_EQ(names->at(item.Text()), item.Value());
    }
    objects += names->size();
  }
  const toolkit::SearchGroup& total = *engine.GetGroup(screens::kTotalGroup, false);
  // Total holds more than the kind objects because the names map's content lines are listed as
  // well.
  ASSERT_GT(total.size(), objects);  // the content lines too
  ASSERT_EQ(total.size(), static_cast<size_t>(engine.GetItemCount()));

  std::vector<std::u16string> texts;
  // Texts are indexed by item number, so the reference search returns item numbers that compare
  // directly with the query's results.
  for (int32_t n = 0; n < engine.GetItemCount(); ++n) texts.emplace_back(engine.GetItem(n)->Text());
  const std::map<char16_t, char16_t> keys = testsupport::ReferenceKeypad();
  testsupport::ReferenceQuery reference(texts, keys);
  // A fixed seed of 17, so every run types the same sessions.
  mapwriter::NameCorpus random(17);
  toolkit::CSearchQuery query;
  constexpr int kSessions = 120;
  size_t narrowKeys = 0;
  for (int session = 0; session < kSessions; ++session) {
    // One session in three types into the street group and the rest into total. T9 is on for
    // sessions 1, 5, 9 and so on (session % 4 == 1).
    const std::u16string_view groupName = session % 3 == 0 ? screens::GetStreetWord() : screens::kTotalGroup;
    const bool t9 = session % 4 == 1;
    ASSERT_EQ(query.SetEngine(&engine, groupName), 1);
    query.SetT9(t9);
    reference.SetGroup(*engine.GetGroup(groupName, false));
    reference.SetT9(t9);
    // A name of the list typed a key at a time from one of its words, with a slip corrected
    // and, at times, the start of a second word.
    const std::u16string& name = texts[random.Below(texts.size())];
    const size_t blank = name.find(u' ');
    // When the name has a blank, typing starts at the second word half the time (when Below(2)
    // gives 1).
    const size_t from = blank != std::u16string::npos && random.Below(2) ? blank + 1 : 0;
    std::vector<std::u16string> typed;
    // Prefixes one key at a time, up to 5 characters or the end of the name. For "Лесная" from 0
    // this gives Л, Ле, Лес, Лесн, Лесна.
    for (size_t end = from + 1; end <= std::min(name.size(), from + 5); ++end) {
      typed.push_back(name.substr(from, end - from));
    }
    // A slip (an extra "Ж"), then the prefix from before the slip typed again, since typed[size -
    // 2] is the last prefix.
    typed.push_back(typed.back() + u"Ж");
    typed.push_back(typed[typed.size() - 2]);
    // If the corrected prefix is longer than 2 characters, its first two plus a blank and the
    // name's first letter tries the start of a second word.
    if (typed.back().size() > 2) typed.push_back(typed.back().substr(0, 2) + u" " + name.substr(0, 1));
    for (const std::u16string& text : typed) {
      ASSERT_EQ(query.Search(text), 1);
      const std::vector<int32_t>& expected = reference.Search(text);
      ASSERT_EQ(query.Results(), expected) << "session " << session << " typed " << platform::Utf16ToUtf8(text);
      // Counts keystrokes whose reference result is neither empty nor 50 or more items, so that
      // results which narrow the list are actually compared.
      if (!expected.empty() && expected.size() < 50) ++narrowKeys;
    }
  }
  // More than one narrowing keystroke per session on average, or the sessions would mostly compare
  // empty or very large results.
  EXPECT_GT(narrowKeys, static_cast<size_t>(kSessions));
}

TEST_F(ContentEnumeratorTest, ItemsAddedAndRemovedOneByOne) {
  ASSERT_NE(OpenMap(""), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshAll);
  const std::vector<std::u16string> before = Texts(screens::kTotalGroup);
  // An unknown name in a known group, and a known name in an unknown group, must both leave total
  // untouched.
  m_index.RemoveItem(u"улица", u"Нет такой");
  m_index.RemoveItem(u"нет группы", u"Речная");
  EXPECT_EQ(Texts(screens::kTotalGroup), before);
  // Removing Лесная takes it out of its category and drops total by exactly one item.
  m_index.RemoveItem(u"улица", u"Лесная");
  EXPECT_EQ(Texts(u"улица"), (std::vector<std::u16string>{u"Короткая", u"Одинокая", u"Речная"}));
  EXPECT_EQ(Texts(screens::kTotalGroup).size(), before.size() - 1);
  // OpenMap("") gives no content lines, so total holds only Cyrillic street and park names. Аптека
  // sorts before Короткая, so the added item must come first.
  m_index.AddItem(u"poi", u"Аптека", 7, nullptr);
  EXPECT_EQ(Texts(u"poi"), (std::vector<std::u16string>{u"Аптека"}));
  EXPECT_EQ(Texts(screens::kTotalGroup).front(), u"Аптека");
}

TEST_F(ContentEnumeratorTest, TransliterationOnlyUnderTheEnglishCodePage) {
  ASSERT_NE(OpenMap(""), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshStreets);
  // Under 1251 the street names stay Cyrillic, and Речная sorts last among the four.
  EXPECT_EQ(Texts(u"улица").back(), u"Речная");
  toolkit::CLangManager& language = *toolkit::CLangManager::Instance();
  auto document = std::make_unique<toolkit::CTinyXMLDocument>();
  // A transliteration table covering only the letters of Речная: Р→R, е→e, ч→ch, н→n, а→a, я→ya,
  // which gives "Rechnaya".
  ASSERT_EQ(document->Load(u"<skin><translit><item name='Р' value='R'/><item name='е' value='e'/>"
                           u"<item name='ч' value='ch'/><item name='н' value='n'/>"
                           u"<item name='а' value='a'/><item name='я' value='ya'/></translit></skin>",
                           false),
            toolkit::S_OK);
  ASSERT_EQ(language.Load(*language.AdoptDocument(std::move(document))), toolkit::S_OK);
  shellbase::SetUiCodePage(1252);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshStreets);
  // Under 1252 the street category is "street". The texts are copied before the singleton language
  // manager is cleared, so its table doesn't outlive this test.
  const std::vector<std::u16string> texts = Texts(u"street");
  language.Clear();
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"Rechnaya"), texts.end());
  // The transliterated name replaces the Cyrillic one rather than being added beside it.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), u"Речная"), texts.end());
}

// The map's built-in points of interest are listed under the interface language's name (the
// pack the build wrote), a group the map names itself as the map names it; the points are
// found by either name.
TEST_F(ContentEnumeratorTest, TheBuiltInPointsGroupIsNamedInTheInterfaceLanguage) {
  // One line, "Кафе Уют" at 55°/37°, under each pair of code page and title below.
  const std::string line = Line(Cp1251(u"Кафе Уют").c_str(), 55.0, 37.0);
  const struct {
    int codePage;
    const char* title;
    const char16_t* listed;
  } cases[] = {
      {1251, "Points of interest", u"Интересные места"},
      {1252, "Points of interest", u"Points of interest"},
      {1251, "Кафе", u"Кафе"},
      {1252, "Кафе", u"Кафе"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codePage << " " << c.title);
    shellbase::SetUiCodePage(c.codePage);
    ASSERT_NE(OpenMap(line, c.title), nullptr);
    m_index.Refresh(screens::kRefreshRebuild);
    const auto& categories = m_index.GetCategoryMap();
    EXPECT_EQ(categories.count(c.listed), 1u);
    // When the group is renamed, the title the map wrote must not show up as a second category.
    if (std::u16string_view(c.listed) != u"Points of interest") {
      EXPECT_EQ(categories.count(u"Points of interest"), 0u);
    }
    m_index.Refresh(screens::kRefreshAll);
    EXPECT_EQ(Texts(c.listed).size(), 1u);
    // With -1 as the class, the points are chosen by the category name. That must work with the
    // listed name even when it differs from the map's title.
    EXPECT_EQ(screens::LoadContentPoints(-1, c.listed), 1);
  }
}

TEST_F(ContentEnumeratorTest, RadiusWindowSpansOneArcMinuteNorthAndTwoEastAt60Degrees) {
  jPointList points;
  // Offsets in arc minutes from 60°N 10°E, each just inside or just outside the window's edge.
  struct Case {
    const char16_t* name;
    double dLatMinutes;
    double dLonMinutes;
    bool inside;
  } cases[] = {
      {u"centre", 0, 0, true},        {u"north", 0.999, 0, true},   {u"south", -0.999, 0, true},
      {u"too north", 1.001, 0, false}, {u"east", 0, 1.998, true},   {u"west", 0, -1.998, true},
      {u"too east", 0, 2.002, false}, {u"too west", 0, -2.002, false},
  };
  for (const Case& c : cases) {
    jPointNode* node = points.Push((60.0 + c.dLatMinutes / 60.0) * kRadiansPerDegree,
                                   (10.0 + c.dLonMinutes / 60.0) * kRadiansPerDegree);
    node->SetName(c.name);
  }
  shellbase::SetActiveBookmarkList(points.Head());
  m_source.centre = {60.0 * kRadiansPerDegree, 10.0 * kRadiansPerDegree};
  // 1852 m is one nautical mile, one arc minute of latitude. At 60° the cosine is 0.5, so the same
  // distance is two arc minutes of longitude; hence the 0.999/1.001 and 1.998/2.002 offsets.
  m_index.SetDistance(1852);
  // Enumerating the bookmarks category goes through the active bookmark list and adds each point
  // inside the window through the enumerator's own item callback.
  m_index.Enumerate(screens::GetBookmarksCategoryName(), 0, &CContentEnumerator::EnumItemCallback,
                    &m_index);
  std::vector<std::u16string> listed = Texts(screens::GetBookmarksCategoryName());
  for (const Case& c : cases) {
    EXPECT_EQ(std::find(listed.begin(), listed.end(), c.name) != listed.end(), c.inside) << platform::Utf16ToUtf8(c.name);
  }
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), u"centre");  // nearest first
}

TEST_F(ContentEnumeratorTest, WindowDropsHalfOutsideObjectsAndKeepsEdgePoints) {
  ASSERT_NE(OpenMap(""), nullptr);
  // The chart point (1000,500) is the Парк point feature, so the park lies at the window's centre.
  const jGeoPoint centre = GeoOf(1000, 500);
  // 50 m in radians of latitude: 50/1852 arc minutes times π/(180·60).
  const double u = 50.0 * std::numbers::pi / (180.0 * 60.0 * 1852.0);
  // In degrees as the window's own edge is: a point exactly on it stays.
  const double edgeLat = (centre.latitude + u) * kDegreesPerRadian;
  const double lon = centre.longitude * kDegreesPerRadian;
  // The map is reopened with the content lines now that its projection has given the centre.
  // "Edge" lies exactly on the northern edge, in degrees, and "Beyond" lies 1e-9 degrees past it.
  ASSERT_NE(OpenMap(Line("Edge", edgeLat, lon) + Line("Beyond", edgeLat + 1e-9, lon)), nullptr);
  m_source.centre = centre;
  m_index.Refresh(screens::kRefreshRebuild);
  // A distance of 50 m is 500 chart units. Короткая (900..1100 at y 400) lies inside, while Лесная
  // (y -1000..1000) and Речная run far past the window.
  m_index.SetDistance(50);
  m_index.Refresh(screens::kRefreshAll);
  EXPECT_EQ(Texts(u"парк"), (std::vector<std::u16string>{u"Парк"}));
  EXPECT_EQ(Texts(u"улица"), (std::vector<std::u16string>{u"Короткая"}));  // Лесная leaves the window
  EXPECT_EQ(Texts(u"Кафе"), (std::vector<std::u16string>{u"Edge"}));
}

TEST_F(ContentEnumeratorTest, EveryContentLineGivesItsPointFromArchiveAndFile) {
  // Two lines have both coordinates: "Cafe One" without n and "Bar" with 9. The comment and "No
  // point|1" give no item.
  const std::string lines = "Cafe^One|55.5|37.25\n#c\nNo point|1\nBar|55.75|37.5|9\n";
  ASSERT_NE(OpenMap(lines), nullptr);
  // The same lines in a file beside the map, read in through the context.
  const std::u16string filePath = m_folder.File(u"fuel.txt");
  {
    std::FILE* file = platform::OpenFile(filePath, "wb");
    ASSERT_NE(file, nullptr);
    // The file carries its own header (entry 1, "Fuel", code page 1252, class 1002) in front of
    // the same lines as the archive entry.
    const std::string text = "1|Fuel|1252|fuel|0|1002\n" + lines;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // Adding the file as map info text makes it a second content entry of the map set, listed under
  // "Fuel" beside "Кафе".
  ASSERT_EQ(m_host.context.AddMapInfoText(MapSet(), filePath), 1);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshAll);
  for (const char16_t* category : {u"Кафе", u"Fuel"}) {
    const int32_t number = m_index.GetCategoryMap().at(category);
    // A category's content number is 1-based, so the record is entry number - 1.
    const jMapInfo& record = MapSet()->mapInfos[number - 1];
    toolkit::CSearchEngine& engine = m_index.GetEngine();
    const toolkit::SearchGroup& group = *engine.GetGroup(category, false);
    ASSERT_EQ(group.size(), 2u) << platform::Utf16ToUtf8(category);
    for (int32_t item : group) {
      char line[screens::kContentLineBytes] = {};
      int32_t n = -1;
      jGeoPoint a;
      jGeoPoint b;
      ASSERT_EQ(screens::GetContentPoint(engine.GetItem(item)->Value(), record.source, line, n, a, b), 1);
      const bool cafe = std::u16string_view(engine.GetItem(item)->Text()) == u"Cafe One";
      EXPECT_NEAR(a.latitude, (cafe ? 55.5 : 55.75) * kRadiansPerDegree, 1e-12);
      EXPECT_NEAR(b.longitude, (cafe ? 37.25 : 37.5) * kRadiansPerDegree, 1e-12);
      // A line without a trailing number gives n = 0 here, unlike the header's 5 that
      // LoadContentPoints puts into labels.
      EXPECT_EQ(n, cafe ? 0 : 9);
    }
    char line[screens::kContentLineBytes];
    int32_t n = 0;
    jGeoPoint a;
    jGeoPoint b;
    // An item value past the last line gives 0 and an empty line, which is why the buffer is read
    // back as "".
    EXPECT_EQ(screens::GetContentPoint(99, record.source, line, n, a, b), 0);
    EXPECT_STREQ(line, "");
  }
}

TEST_F(ContentEnumeratorTest, LoadContentPointsMakesFoundPointsOfTheContentClass) {
  // Four data lines, one of them "Bad|1" with a single coordinate.
  ASSERT_NE(OpenMap("Cafe^One|55.5|37.25\n#c\nBar|55.75|37.5|9\nBad|1\n"), nullptr);
  // Every data line is handed over, comments too; only lines with both coordinates make points.
  EXPECT_EQ(screens::LoadContentPoints(1001, u""), 4);
  std::vector<std::u16string> labels;
  for (jPointNode* node = m_host.context.FoundPoints().Head(); node != nullptr; node = node->next) {
    labels.emplace_back(node->Name());
    EXPECT_EQ(node->pointClass, 1001);
  }
  // The number after "cafe:7:" is the line's own n (9 for Bar) or the header's 5. The name is cut
  // at the caret, and Bar's point comes first in the found list.
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"cafe:7:9|Bar", u"cafe:7:5|Cafe"}));
  // The same content looked up by category name instead of point class gives the same 4 lines.
  EXPECT_EQ(screens::LoadContentPoints(-1, u"Кафе"), 4);
  // A class that no entry declares, and -1 with an empty name, both find no entry and give 0.
  EXPECT_EQ(screens::LoadContentPoints(1002, u""), 0);
  EXPECT_EQ(screens::LoadContentPoints(-1, u""), 0);
}

TEST_F(ContentEnumeratorTest, ItemsStayReadableAfterTheChartIsReleasedAndLoadedAgain) {
  ASSERT_NE(OpenMap("Cafe|55.5|37.25\n"), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshAll);
  const std::vector<std::u16string> before = Texts(screens::kTotalGroup);
  jChartSet* mapSet = MapSet();
  // Both ordinary and flagged charts are released, and the base chart is then loaded again through
  // the map table.
  mapSet->UnloadCharts(kUnloadOrdinaryCharts | kUnloadFlaggedCharts);
  ASSERT_NE(BaseChartOf(m_host, m_host.context.MapTable().current), nullptr);
  // The listed texts must be the same after the chart's memory was released and reloaded.
  EXPECT_EQ(Texts(screens::kTotalGroup), before);
}

TEST(ContentLines, ParseResultsAndCuts) {
  struct Case {
    const char* line;
    int result;
    double first;
    double second;
    int32_t n;
    const char* name;
  } cases[] = {
      {"#comment|1|2", 0, 0, 0, 0, "#comment|1|2"},
      {"\n", 0, 0, 0, 0, "\n"},
      {"\rx|1|2", 0, 0, 0, 0, "\rx|1|2"},
      {"no bar", 0, 0, 0, 0, "no bar"},
      {"name|55.5", 1, 0, 0, 0, "name"},
      {"name|55.5|37.25", 3, 55.5, 37.25, 0, "name"},
      {"name| 55.5x|+37.25\r\n", 3, 55.5, 37.25, 0, "name"},
      {"name|55.5|37.25|12|more", 4, 55.5, 37.25, 12, "name"},
      {"name|junk|37|-3", 4, 0, 37, -3, "name"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    double first = 0;
    double second = 0;
    int32_t n = 0;
    EXPECT_EQ(screens::ParseContentLine(line.data(), first, second, n), c.result) << c.line;
    EXPECT_EQ(first, c.first) << c.line;
    EXPECT_EQ(second, c.second) << c.line;
    EXPECT_EQ(n, c.n) << c.line;
    EXPECT_STREQ(line.c_str(), c.name) << c.line;
    std::string cut = c.line;
    // CutContentLine must give the same result and cut the line at the same place as
    // ParseContentLine, without returning the numbers.
    EXPECT_EQ(screens::CutContentLine(cut.data()), c.result) << c.line;
    EXPECT_EQ(cut, line) << c.line;
  }
}

}  // namespace content_enumerator_test

namespace content_enumerator_test {

// Sets the uncompressed size an archive's central directory (and local header) declares for
// the entry.
bool DeclareEntrySize(std::string& zip, std::string_view entry, uint32_t size) {
  // Patches every header, local and central, whose name matches, and reports whether at least one
  // was found.
  bool patched = false;
  auto put = [&](size_t at) {
    // ZIP fields are little-endian, so the low byte is written first.
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(size >> (8 * i));
  };
  // The loop stops 46 bytes before the end, the fixed size of a central header, so reading a
  // header's fields stays inside the string.
  for (size_t at = 0; at + 46 < zip.size(); ++at) {
    const bool central = zip.compare(at, 4, "PK\x01\x02") == 0;
    const bool local = zip.compare(at, 4, "PK\x03\x04") == 0;
    if (!central && !local) continue;
    // In ZIP the name follows a 46-byte central header or a 30-byte local header.
    const size_t nameAt = at + (central ? 46 : 30);
    // Only the low byte of the name length is read, which is enough for the short entry names used
    // here.
    const size_t nameLength = static_cast<uint8_t>(zip[at + (central ? 28 : 26)]);
    if (nameAt + nameLength > zip.size() || zip.compare(nameAt, nameLength, entry) != 0) continue;
    // The uncompressed size sits at offset 24 of a central header and offset 22 of a local one.
    put(at + (central ? 24 : 22));
    patched = true;
  }
  return patched;
}

TEST_F(ContentEnumeratorTest, DamagedContentAndAddressDataNeverCrash) {
  // The 300-character name makes one line long enough to test the bound on the line buffer.
  const std::string good =
      "Cafe^One|55.5|37.25\n#c\nBar|55.75|37.5|9\n" + std::string(300, 'L') + "|55|37\n";
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so the 40 rounds damage the same bytes on every
  // run.
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Every round runs, however slow the machine: what is tried does not depend on the clock.
  for (int round = 0; round < 40; ++round) {
    std::string lines = good;
    // Rounds cycle through four damages: a random cut, six random bytes written over, every
    // newline turned into a bar, and one NUL byte.
    switch (round % 4) {
      case 0:
        lines.resize(next() % lines.size());  // truncated
        break;
      case 1:
        for (int i = 0; i < 6; ++i) lines[next() % lines.size()] = static_cast<char>(next());
        break;
      case 2:
        std::replace(lines.begin(), lines.end(), '\n', '|');  // one endless line, no feed
        break;
      default:
        lines[next() % lines.size()] = '\0';
        break;
    }
    ASSERT_NE(OpenMap(lines), nullptr);
    m_index.Refresh(screens::kRefreshRebuild);
    m_index.Refresh(screens::kRefreshAll);
    toolkit::CSearchEngine& engine = m_index.GetEngine();
    if (const toolkit::SearchGroup* group = engine.GetGroup(u"Кафе", false)) {
      for (int32_t item : *group) {
        char line[screens::kContentLineBytes];
        int32_t n = 0;
        jGeoPoint a;
        jGeoPoint b;
        screens::GetContentPoint(engine.GetItem(item)->Value(), "*poi.txt", line, n, a, b);
        // Whatever the damage, the line copied out must end inside the buffer.
        EXPECT_LT(std::strlen(line), static_cast<size_t>(screens::kContentLineBytes));
      }
    }
    screens::LoadContentPoints(1001, u"");
    std::u16string house;
    double point[2] = {0, 0};
    // Feature 1 has two houses, so house numbers 1 and 2 exist and 3 lies past the end.
    for (int32_t n = 1; n < 4; ++n) screens::GetHouse(house, MapSet(), 1, n, point);
  }

  // An entry that declares 4 GiB is refused before anything is allocated.
  ASSERT_NE(OpenMap(good), nullptr);
  const std::u16string path = m_folder.File(u"streets.dcm");
  std::string zip;
  ASSERT_TRUE(platform::ReadWholeFile(path, zip));
  // 0xFFFFFFF0 is just under 4 GiB; it is written into both the local and the central header of
  // the entry.
  ASSERT_TRUE(DeclareEntrySize(zip, "poi.txt", 0xFFFFFFF0u));
  ASSERT_TRUE(platform::WriteFileAtomically(path, zip));
  jChartSet* mapSet = MapSet();
  // The old archive is dropped and the written-over file is opened again, so the patched sizes are
  // the ones read.
  mapSet->LoseArchive();
  ASSERT_EQ(mapSet->OpenArchive(path), 1);
  EXPECT_EQ(screens::ReadArchiveText(mapSet->Archive(), "poi.txt"), nullptr);
  m_index.Refresh(screens::kRefreshRebuild);
  m_index.Refresh(screens::kRefreshAll);
  // The refused entry must leave the content category empty after a full refresh, not partly
  // filled.
  EXPECT_TRUE(Texts(u"Кафе").empty());
}

// A content entry is read whole, and a byte changed in its stored data (a checksum that no
// longer matches, or a stream that no longer inflates) gives nothing rather than other lines.
TEST_F(ContentEnumeratorTest, AContentEntryIsReadWholeOrNotAtAll) {
  // A 2000-character line makes the entry long enough that a middle byte of its stored data is
  // well away from the header.
  const std::string lines = "Cafe^One|55.5|37.25\n" + std::string(2000, 'L') + "|55|37\nBar|1|2\n";
  ASSERT_NE(OpenMap(lines), nullptr);
  char* text = screens::ReadArchiveText(MapSet()->Archive(), "poi.txt");
  ASSERT_NE(text, nullptr);
  const std::string whole(text);
  // The text returned is released with jFree by the caller.
  jFree(text, __FILE__, __LINE__);
  ASSERT_GE(whole.size(), lines.size());
  // The header line comes first in the entry, so only its end has to equal the given lines.
  EXPECT_EQ(whole.substr(whole.size() - lines.size()), lines);

  const std::u16string path = m_folder.File(u"streets.dcm");
  std::string zip;
  ASSERT_TRUE(platform::ReadWholeFile(path, zip));
  const size_t local = zip.find(std::string("PK\x03\x04", 4));
  size_t dataAt = std::string::npos;
  size_t dataBytes = 0;
  for (size_t at = local; at != std::string::npos;
       at = zip.find(std::string("PK\x03\x04", 4), at + 4)) {
    auto u16 = [&](size_t i) {
      return static_cast<size_t>(static_cast<uint8_t>(zip[i])) |
             static_cast<size_t>(static_cast<uint8_t>(zip[i + 1])) << 8;
    };
    auto u32 = [&](size_t i) { return u16(i) | u16(i + 2) << 16; };
    // In a local header the name length is at offset 26, the extra field length at 28 and the
    // compressed size at 18. The data follows the 30 fixed bytes, the name and the extra field.
    const size_t nameLength = u16(at + 26);
    if (zip.compare(at + 30, nameLength, "poi.txt") != 0) continue;
    dataAt = at + 30 + nameLength + u16(at + 28);
    dataBytes = u32(at + 18);
    break;
  }
  ASSERT_NE(dataAt, std::string::npos);
  // More than 8 bytes of data, so the byte halfway through the data is not at its edge.
  ASSERT_GT(dataBytes, 8u);
  // XOR with a nonzero value always changes the byte; the entry then either fails its checksum or
  // doesn't inflate.
  zip[dataAt + dataBytes / 2] = static_cast<char>(zip[dataAt + dataBytes / 2] ^ 0x5A);
  ASSERT_TRUE(platform::WriteFileAtomically(path, zip));
  jChartSet* mapSet = MapSet();
  mapSet->LoseArchive();
  ASSERT_EQ(mapSet->OpenArchive(path), 1);
  EXPECT_EQ(screens::ReadArchiveText(mapSet->Archive(), "poi.txt"), nullptr);
}

// The name attribute of a feature of a chart, or empty.
std::u16string FeatureName(const jChart& chart, uint32_t index) {
  const jFeature* feature = chart.Feature(index);
  const jAttrList* list = feature != nullptr ? chart.AttrListOf(*feature) : nullptr;
  const jAttribute* attribute = list != nullptr ? list->Entries(chart) : nullptr;
  // Returns the first name attribute's text; a name attribute with null text gives an empty
  // string, just like a feature without one.
  for (uint32_t i = 0; attribute != nullptr && i < list->Count(); ++i, ++attribute) {
    if (attribute->Key() != jAttrKey::kStreetName) continue;
    const char16_t* text = attribute->TextValue(chart);
    return text != nullptr ? std::u16string(text) : std::u16string();
  }
  return {};
}

// A names map spread over several charts by a small chart limit lists the same items as the
// same map in one chart; each object's index finds its own chart and feature again, its houses
// are read by that index, and a window that covers the map keeps every chart's objects.
TEST_F(ContentEnumeratorTest, NamesSpreadOverChartsAreListedAsFromOneChart) {
  const mapgen::NamesMapOptions one{600, 4, 7};
  mapgen::NamesMapOptions spread = one;
  // The same map as `one`, but with a 6000-byte chart limit so that its names spread over several
  // charts.
  spread.chartBytes = 6000;
  std::string error;
  mapgen::NamesMapSummary summary;
  ASSERT_TRUE(mapgen::WriteNamesMap(one, m_folder.File(u"one.dcm"), &summary, &error)) << error;
  ASSERT_EQ(summary.charts, 1u);
  ASSERT_TRUE(mapgen::WriteNamesMap(spread, m_folder.File(u"spread.dcm"), &summary, &error))
      << error;
  ASSERT_GE(summary.charts, 3u);

  using Listed = std::vector<std::pair<std::u16string, std::u16string>>;  // category, text
  // Pairs of category and text are sorted, so the comparison doesn't depend on item numbers or
  // listing order.
  auto list = [&](std::u16string_view path) {
    Listed listed;
    EXPECT_NE(testsupport::OpenRoadMap(m_host, path), nullptr);
    m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
    m_index.Refresh(screens::kRefreshRebuild);
    m_index.Refresh(screens::kRefreshAll);
    toolkit::CSearchEngine& engine = m_index.GetEngine();
    for (int32_t n = 0; n < engine.GetItemCount(); ++n) {
      listed.emplace_back(engine.GetItem(n)->Key(), engine.GetItem(n)->Text());
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  const Listed fromOne = list(m_folder.File(u"one.dcm"));
  EXPECT_EQ(m_index.NameChartCount(), 0u);
  const Listed fromSpread = list(m_folder.File(u"spread.dcm"));
  EXPECT_EQ(m_index.NameChartCount(), summary.charts - 1);
  EXPECT_EQ(fromSpread, fromOne);

  toolkit::CSearchEngine& engine = m_index.GetEngine();
  std::vector<size_t> bySlot(summary.charts, 0);
  int32_t streetInANameChart = -1;
  for (const auto& [category, contentNumber] : m_index.GetCategoryMap()) {
    if (contentNumber != 0) continue;
    for (const int32_t number : *engine.GetGroup(category, false)) {
      const toolkit::SearchItem& item = *engine.GetItem(number);
      // Each kind object's value must lead back to a chart, and to a feature in it whose name is
      // the item's text.
      const jChart* chart = m_index.ChartOf(item.Value());
      ASSERT_NE(chart, nullptr);
      EXPECT_EQ(FeatureName(*chart, NameChartFeature(item.Value())), item.Text());
      ++bySlot.at(static_cast<size_t>(NameChartSlot(item.Value())));
      if (category == screens::GetStreetWord() && NameChartSlot(item.Value()) > 0) {
        streetInANameChart = item.Value();
      }
    }
  }
  // Every slot, the base chart included, must hold at least one listed object.
  for (size_t slot = 0; slot < bySlot.size(); ++slot) EXPECT_GT(bySlot[slot], 0u) << slot;
  ASSERT_GE(streetInANameChart, 0);
  std::u16string house;
  double point[2] = {0.0, 0.0};
  // The houses are read through a street whose value points into a name chart, not into the base
  // chart.
  screens::GetHouse(house, MapSet(), streetInANameChart, 1, point);
  EXPECT_EQ(house, u"1");

  const size_t streets = engine.GetGroup(screens::GetStreetWord(), false)->size();
  const jChartSet& mapSet = *MapSet();
  // The window is centred on the middle of the map's extent. The enumerator below is built fresh,
  // so its window applies from its first rebuild.
  m_source.centre = {(mapSet.extentNorth + mapSet.extentSouth) / 2,
                     (mapSet.extentWest + mapSet.extentEast) / 2};
  m_index.SetDistance(20000);
  CContentEnumerator windowed;
  windowed.SetDistance(20000);
  windowed.Refresh(screens::kRefreshRebuild);
  windowed.Refresh(screens::kRefreshStreets);
  // A window this wide covers the whole map and must keep every street from every chart.
  EXPECT_EQ(windowed.GetEngine().GetGroup(screens::GetStreetWord(), false)->size(), streets);
}

// The index reads only the names of a name chart; the whole chart is loaded when one of its
// objects is first asked for. A map file cut or written over in between gives no chart (the
// reason logged), never a crash or another chart's features, and the listed items stay as
// they were.
TEST_F(ContentEnumeratorTest, ANameChartCutOrWrittenOverAfterItsNamesWereReadIsNotLoaded) {
  namespace fs = std::filesystem;
  mapgen::NamesMapOptions options{600, 4, 7, 6000};
  std::string error;
  const std::u16string other = m_folder.File(u"other.dcm");
  // A second map from seed 8 supplies the bytes that are written over the tested maps; the tested
  // maps use seed 7.
  options.seed = 8;
  ASSERT_TRUE(mapgen::WriteNamesMap(options, other, nullptr, &error)) << error;
  options.seed = 7;
  struct Case {
    const char* label;
    bool loads;
  };
  for (const Case& c : {Case{"unchanged", true}, Case{"cut to half", false},
                        Case{"written over by another map", false},
                        Case{"written over, its archive opened again", false}}) {
    SCOPED_TRACE(c.label);
    // A file per case, so no case opens another case's damaged map.
    const std::u16string path =
        m_folder.File(platform::Utf8ToUtf16(std::string(c.label)) + u".dcm");
    mapgen::NamesMapSummary summary;
    ASSERT_TRUE(mapgen::WriteNamesMap(options, path, &summary, &error)) << error;
    ASSERT_GE(summary.charts, 3u);
    ASSERT_NE(testsupport::OpenRoadMap(m_host, path), nullptr);
    m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
    m_index.Refresh(screens::kRefreshRebuild);
    m_index.Refresh(screens::kRefreshAll);
    ASSERT_EQ(m_index.NameChartCount(), summary.charts - 1);
    toolkit::CSearchEngine& engine = m_index.GetEngine();
    std::vector<std::pair<int32_t, std::u16string>> listed;
    for (int32_t n = 0; n < engine.GetItemCount(); ++n) {
      listed.emplace_back(n, engine.GetItem(n)->Text());
    }

    const fs::path file(platform::Utf16ToUtf8(path));
    if (std::string(c.label) == "cut to half") {
      fs::resize_file(file, fs::file_size(file) / 2);
    } else if (std::string(c.label) != "unchanged") {
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(other, bytes));
      // "r+b" writes over the file in place without truncating it, so where the other map is
      // shorter the old file's tail stays.
      std::FILE* out = std::fopen(file.c_str(), "r+b");  // in place, as cp writes over a file
      ASSERT_NE(out, nullptr);
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
      ASSERT_EQ(std::fclose(out), 0);
      if (std::string(c.label) == "written over, its archive opened again") {
        // Reopening the archive makes it read the written-over file's directory rather than the
        // one cached earlier.
        MapSet()->LoseArchive();
        ASSERT_EQ(MapSet()->OpenArchive(path), 1);
      }
    }
    int32_t streetInANameChart = -1;
    for (const int32_t number : *engine.GetGroup(screens::GetStreetWord(), false)) {
      if (NameChartSlot(engine.GetItem(number)->Value()) > 0) {
        streetInANameChart = engine.GetItem(number)->Value();
        break;
      }
    }
    ASSERT_GE(streetInANameChart, 0);
    // A chart whose entry is whole still loads, and then holds the features the names came
    // from; the others give none.
    size_t loaded = 0;
    for (size_t slot = 1; slot <= m_index.NameChartCount(); ++slot) {
      if (m_index.ChartOf(NameChartKey(static_cast<int32_t>(slot), 1)) != nullptr) ++loaded;
    }
    // Only the unchanged file may load every name chart; each damaged case must fail at least one.
    EXPECT_EQ(loaded == m_index.NameChartCount(), c.loads) << loaded;
    for (const auto& [category, contentNumber] : m_index.GetCategoryMap()) {
      if (contentNumber != 0) continue;
      for (const int32_t number : *engine.GetGroup(category, false)) {
        const toolkit::SearchItem& item = *engine.GetItem(number);
        // A chart that does load must hold the features that the names came from, never another
        // map's.
        if (const jChart* chart = m_index.ChartOf(item.Value())) {
          ASSERT_EQ(FeatureName(*chart, NameChartFeature(item.Value())), item.Text());
        }
      }
    }
    std::u16string house;
    double point[2] = {0.0, 0.0};
    // Reading houses through a chart that didn't load must not crash; the result isn't checked.
    screens::GetHouse(house, MapSet(), streetInANameChart, 1, point);
    // The listed items keep their numbers and texts whatever happened to the file.
    for (const auto& [number, text] : listed) {
      ASSERT_EQ(engine.GetItem(number)->Text(), text);
    }
  }
}

TEST(NamesMapCharts, ALimitBelowOneClusterIsRefusedWithAReason) {
  testsupport::TempFolder folder;
  // A 64-byte chart limit is smaller than one cluster, so the writer must refuse it.
  mapgen::NamesMapOptions options{200, 4, 1};
  options.chartBytes = 64;
  std::string error;
  EXPECT_FALSE(mapgen::WriteNamesMap(options, folder.File(u"small.dcm"), nullptr, &error));
  EXPECT_NE(error.find("beyond the 64"), std::string::npos) << error;
  // A refused limit leaves no partial map file behind.
  EXPECT_FALSE(platform::FileExists(folder.File(u"small.dcm")));
}

}  // namespace content_enumerator_test
