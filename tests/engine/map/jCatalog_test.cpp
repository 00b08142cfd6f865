/*
 * Checks ReadCatalogText, which turns catalog text into a jChartSet and returns 0 for a valid
 * catalog or 2 for an invalid one, and ParseMapInfoLine. '#' keyword lines set set-wide values or
 * a state that applies to the chart lines after them. An extent line starting with marker 1 is
 * required. Each chart line becomes a jChartEntry with radian bounds, flags and a layer number.
 * Texts come from CatalogBuilder, and ChartLine supplies a standard chart line. Later tests change
 * layer visibility through the set's mask and feed damaged text to the reader.
 */
#include "engine/map/jCatalog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChartSet.h"
#include "tests/support/builders/CatalogBuilder.h"

namespace catalog_test {

using testsupport::CatalogBuilder;
using testsupport::CatalogChart;

// Every chart shares one small box near 55.75 N, 37.6 E, with scales 1000 to 200000 and draw order
// 3. An empty layer leaves the chart to the current '#layer' state; off marks its own layer
// hidden.
CatalogChart ChartLine(std::string name, std::string layer = {}, bool off = false) {
  CatalogChart chart;
  chart.name = std::move(name);
  chart.north = 55.8;
  chart.west = 37.5;
  chart.south = 55.7;
  chart.east = 37.7;
  chart.scaleLower = 1000;
  chart.scaleUpper = 200000;
  chart.drawOrder = 3;
  chart.layer = std::move(layer);
  chart.layerOff = off;
  return chart;
}

// Throws the extras away and reads the full catalog unless catalogOnly is set.
int Read(jChartSet& mapSet, const std::string& text, bool catalogOnly = false) {
  jCatalogExtras extras;
  return ReadCatalogText(mapSet, text, catalogOnly, extras);
}

TEST(Catalog, KeywordLinesSetTheMapSetsValues) {
  const std::string text = CatalogBuilder()
                               .Title("Demo City")
                               .LocalTitle("Demo")
                               .Copyright("(c) Ortnav")
                               .CodePage(1251)
                               .Version(7)
                               .Subversion(3)
                               .Scale(50000)
                               .MaxScale(2000000)
                               .LeftTraffic()
                               .Font("S52-1")
                               .Font("S52-4")
                               .Coverage("outline")
                               .Line("#nonsense: ignored")
                               .Extent(56.0, 37.0, 55.5, 38.0, 1.0, 2.0, 9)
                               .Build();
  jChartSet mapSet(nullptr);
  jCatalogExtras extras;
  ASSERT_EQ(ReadCatalogText(mapSet, text, false, extras), 0);
  EXPECT_STREQ(mapSet.title, "Demo City");
  EXPECT_STREQ(mapSet.localTitle, "Demo");
  EXPECT_STREQ(mapSet.copyright, "(c) Ortnav");
  EXPECT_EQ(mapSet.codePage, 1251);
  EXPECT_EQ(mapSet.version, 7);
  EXPECT_EQ(mapSet.subversion, 3);
  EXPECT_EQ(mapSet.scale, 50000);
  EXPECT_EQ(mapSet.maxScale, 2000000);
  // The '#lefttraffic' line only sets this bit in flags; it carries no value.
  EXPECT_NE(mapSet.flags & jChartSetBase::kFlagLeftTraffic, 0);
  ASSERT_EQ(mapSet.fontCount, 2);
  EXPECT_STREQ(mapSet.fontNames[1], "S52-4");
  EXPECT_EQ(extras.coverageName, "outline");
  // Extent numbers are given in degrees and stored in radians. The fifth and sixth numbers go to
  // extentFurther[0] and [1], and the seventh (9 here) is stored unconverted as extentValue.
  EXPECT_DOUBLE_EQ(mapSet.extentNorth, 56.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(mapSet.extentWest, 37.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(mapSet.extentSouth, 55.5 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(mapSet.extentEast, 38.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(mapSet.extentFurther[1], 2.0 * kRadiansPerDegree);
  EXPECT_EQ(mapSet.extentValue, 9);
  EXPECT_TRUE(mapSet.HasHomeBox());
  // Keyword and extent lines alone add no chart entries.
  EXPECT_EQ(mapSet.chartCount, 0);

  // A second catalog without "#lefttraffic" clears the flag it set.
  ASSERT_EQ(Read(mapSet, CatalogBuilder().Extent(1, 0, 0, 1).Build()), 0);
  EXPECT_EQ(mapSet.flags & jChartSetBase::kFlagLeftTraffic, 0);
  // Keyword values reset on each read rather than carrying over, so a title from the first read is
  // gone after the second.
  EXPECT_STREQ(mapSet.title, "");
}

TEST(Catalog, LongTextsAreCutAtTheirFields) {
  const std::string longText(300, 'x');
  CatalogBuilder builder;
  builder.Title(longText).Copyright(longText).Layer(longText).Coverage(longText);
  for (int i = 0; i < 10; ++i) builder.Font(longText);
  builder.Extent(1, 0, 0, 1).Chart(ChartLine("@base"));
  jChartSet mapSet(nullptr);
  jCatalogExtras extras;
  ASSERT_EQ(ReadCatalogText(mapSet, builder.Build(), false, extras), 0);
  EXPECT_EQ(std::string(mapSet.title), std::string(31, 'x'));
  EXPECT_EQ(std::string(mapSet.copyright), std::string(63, 'x'));
  EXPECT_EQ(std::string(mapSet.layerNames[0]), std::string(63, 'x'));
  EXPECT_EQ(mapSet.fontCount, 8);
  EXPECT_EQ(std::string(mapSet.fontNames[7]), std::string(15, 'x'));
  EXPECT_EQ(extras.coverageName.size(), 255u);
}

TEST(Catalog, BadExtentAndChartLinesMakeTheCatalogInvalid) {
  struct Case {
    const char* label;
    std::string text;
    int expected;
  };
  // The extent line is marker 1, then north, west, south and east in degrees, then three more
  // numbers. The cases show that the first four numbers after the marker are the minimum.
  const std::string extent = "1 56 37 55.5 38 0 0 0\n";
  // A chart line takes a name and seven numbers: the box, lower scale, upper scale and draw order.
  // Any missing, non-numeric or out-of-range number, an unbounded extent, or a name over 27
  // characters makes the whole catalog invalid. A layer in angle brackets may follow the last
  // number without a space.
  const Case cases[] = {
      {"good", extent + "@base 55.8 37.5 55.7 37.7 0 0 1\n", 0},
      {"only keywords", "#title:x\n#scale:5\n", 2},
      {"empty", "", 2},
      {"marker 2", "2 56 37 55.5 38 0 0 0\n", 2},
      {"three numbers", "1 56 37 55.5\n", 2},
      {"four numbers are enough", "1 56 37 55.5 38\n", 0},
      {"infinite extent", "1 inf 37 55.5 38 0 0 0\n", 2},
      {"seven fields", extent + "@base 55.8 37.5 55.7 37.7 0 0\n", 2},
      {"a word for a number", extent + "@base 55.8 north 55.7 37.7 0 0 1\n", 2},
      {"integer overflow", extent + "@base 55.8 37.5 55.7 37.7 0 99999999999 1\n", 2},
      {"27-character name", extent + "@" + std::string(26, 'n') + " 1 2 0 3 0 0 1\n", 0},
      {"28-character name", extent + "@" + std::string(27, 'n') + " 1 2 0 3 0 0 1\n", 2},
      {"glued layer", extent + "@base 55.8 37.5 55.7 37.7 0 0 1<roads>\n", 0},
  };
  for (const Case& c : cases) {
    // A fresh set for each case, so one case's entries cannot affect the next.
    jChartSet mapSet(nullptr);
    EXPECT_EQ(Read(mapSet, c.text), c.expected) << c.label;
  }
}

TEST(Catalog, ChartLinesBecomeEntries) {
  CatalogChart open = ChartLine("city");
  // An upper scale of 0 must come back as INT32_MAX, and a negative draw order must be kept as
  // given.
  open.scaleUpper = 0;
  open.drawOrder = -4;
  const std::string text = CatalogBuilder()
                               .Extent(56, 37, 55.5, 38)
                               .AreaHeight(12)
                               .Junction(true)
                               .Chart(ChartLine("@base"))
                               .Junction(false)
                               .AreaHeight(0)
                               .Chart(open)
                               .Build();
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, text), 0);
  ASSERT_EQ(mapSet.chartCount, 2);
  const jChartEntry& base = mapSet.entries[0];
  EXPECT_FLOAT_EQ(base.north, static_cast<float>(55.8 * kRadiansPerDegree));
  EXPECT_FLOAT_EQ(base.west, static_cast<float>(37.5 * kRadiansPerDegree));
  EXPECT_FLOAT_EQ(base.south, static_cast<float>(55.7 * kRadiansPerDegree));
  EXPECT_FLOAT_EQ(base.east, static_cast<float>(37.7 * kRadiansPerDegree));
  EXPECT_EQ(base.scaleLower, 1000);
  EXPECT_EQ(base.scaleUpper, 200000);
  EXPECT_EQ(base.drawOrder, 3);
  EXPECT_EQ(base.areaHeight, 12);
  EXPECT_EQ(base.flags, jChartEntry::kFlagJunction);
  // Reading the catalog only records entries; no chart is attached yet.
  EXPECT_EQ(base.chart, nullptr);
  const jChartEntry& city = mapSet.entries[1];
  EXPECT_EQ(city.scaleUpper, INT32_MAX);  // 0 in the catalog: no upper bound
  EXPECT_EQ(city.drawOrder, -4);
  EXPECT_EQ(city.areaHeight, 0);
  EXPECT_EQ(city.flags, 0);
  const jChartEntryView view = base.View();
  // Scale 5000 lies within the entry's 1000 to 200000 range, and the queried box (55.74 to 55.75
  // N, 37.6 to 37.61 E) lies inside the entry's box, so they overlap.
  EXPECT_TRUE(RectOverlapsBox(view, 5000, 55.75 * kRadiansPerDegree, 37.6 * kRadiansPerDegree,
                              55.74 * kRadiansPerDegree, 37.61 * kRadiansPerDegree));
}

// "#names" marks the chart lines after it as name charts until "#names off"; a catalog without
// it (every older map) has none.
TEST(Catalog, NamesKeywordMarksNameCharts) {
  // '#junction on' here outlives '#names off', so "houses" keeps only the junction flag. "names2"
  // shows that Name() returns the plain name when no flag character leads it.
  const std::string text = CatalogBuilder()
                               .Extent(56, 37, 55.5, 38)
                               .Chart(ChartLine("@base"))
                               .Names(true)
                               .Chart(ChartLine("names2"))
                               .Junction(true)
                               .Chart(ChartLine("names3"))
                               .Names(false)
                               .Chart(ChartLine("houses"))
                               .Build();
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, text), 0);
  ASSERT_EQ(mapSet.chartCount, 4);
  EXPECT_EQ(mapSet.entries[0].flags, 0);
  EXPECT_EQ(mapSet.entries[1].flags, jChartEntry::kFlagNames);
  EXPECT_EQ(mapSet.entries[2].flags, jChartEntry::kFlagNames | jChartEntry::kFlagJunction);
  EXPECT_EQ(mapSet.entries[3].flags, jChartEntry::kFlagJunction);
  EXPECT_STREQ(mapSet.entries[1].Name(), "names2");
}

// '@' marks a base chart, '*' and '&' set their own flags, in any order. Name() skips up to three
// leading flag characters, while entry.name keeps the line's text whole.
TEST(Catalog, LeadingFlagCharactersAreStrippedFromTheArchiveName) {
  struct Case {
    const char* name;
    const char* archiveName;
    bool base, star, amp;
  };
  const Case cases[] = {
      {"roads", "roads", false, false, false},   {"@base", "base", true, false, false},
      {"*@both", "both", true, true, false},     {"@*both", "both", true, true, false},
      {"&keep", "keep", false, false, true},     {"&*@all", "all", true, true, true},
      {"@@@@deep", "@deep", true, false, false},  // three flag characters at most
      {"a@b", "a@b", false, false, false},        // a flag inside the name is part of it
  };
  CatalogBuilder builder;
  builder.Extent(1, 0, 0, 1);
  for (const Case& c : cases) builder.Chart(ChartLine(c.name));
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, builder.Build()), 0);
  ASSERT_EQ(mapSet.chartCount, static_cast<int32_t>(std::size(cases)));
  int stars = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const jChartEntry& entry = mapSet.entries[i];
    const Case& c = cases[i];
    EXPECT_STREQ(entry.name, c.name);
    EXPECT_STREQ(entry.Name(), c.archiveName) << c.name;
    EXPECT_EQ(entry.IsBase(), c.base) << c.name;
    EXPECT_EQ(entry.HasStarFlag(), c.star) << c.name;
    EXPECT_EQ(entry.HasAmpFlag(), c.amp) << c.name;
    EXPECT_EQ(entry.IsFlagged(), c.base || c.star || c.amp) << c.name;
    stars += c.star ? 1 : 0;
  }
  // starCount counts the entries with a '*' flag, here two.
  EXPECT_EQ(mapSet.starCount, stars);
  // Index 6 is "@@@@deep", the last entry whose name starts with '@'; "a@b" after it does not
  // count.
  EXPECT_EQ(mapSet.LastBaseEntry(), 6);
}

TEST(Catalog, LayerLinesAndLayerNamesGiveLayerNumbers) {
  // Layer names are numbered from 1 as they first appear, here Buildings 1, Roads 2 and Water 3.
  // An entry's layer is 0 with no layer, n on layer n, and -n when hidden. '#layer' with an empty
  // name ends the layer state.
  const std::string text = CatalogBuilder()
                               .Extent(1, 0, 0, 1)
                               .Chart(ChartLine("before"))
                               .Layer("Buildings", true)
                               .Chart(ChartLine("b1"))
                               .Chart(ChartLine("b2"))
                               .Layer("Roads")
                               .Chart(ChartLine("r1"))
                               .Chart(ChartLine("own", "Buildings"))
                               .Chart(ChartLine("ownoff", "Water", true))
                               .Layer("")
                               .Chart(ChartLine("after"))
                               .Build();
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, text), 0);
  const int expected[] = {0, -1, -1, 2, 1, -3, 0};
  ASSERT_EQ(mapSet.chartCount, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mapSet.entries[i].layer, expected[i]) << i;
  EXPECT_EQ(mapSet.layerCount, 3);
  EXPECT_STREQ(mapSet.layerNames[2], "Water");
  // Bit n-1 is set for each hidden layer n: Buildings (bit 0) and Water (bit 2) give 0b101.
  EXPECT_EQ(mapSet.HiddenLayerMask(), 0b101u);
  EXPECT_FALSE(IsLayerVisible(-1, mapSet.HiddenLayerMask()));
  // Layer 0 stays visible even when every mask bit is set.
  EXPECT_TRUE(IsLayerVisible(0, 0xFFFFFFFFu));
  EXPECT_TRUE(IsLayerVisible(2, mapSet.HiddenLayerMask()));

  // Hiding layer 2 negates every entry on it and sets bit 1 of the mask; showing it again undoes
  // both.
  mapSet.SetLayerVisible(2, false);
  EXPECT_EQ(mapSet.entries[3].layer, -2);
  EXPECT_EQ(mapSet.HiddenLayerMask(), 0b111u);
  mapSet.SetLayerVisible(2, true);
  EXPECT_EQ(mapSet.entries[3].layer, 2);
  // Layer 4 is above layerCount 3 and layer 0 cannot be hidden, so neither call changes the mask.
  mapSet.SetLayerVisible(4, false);  // above the layer count
  mapSet.SetLayerVisible(0, false);
  EXPECT_EQ(mapSet.HiddenLayerMask(), 0b101u);
  // The whole mask is replaced: layer 1 and layer 3 entries turn positive and layer 2 entries turn
  // negative.
  mapSet.SetHiddenLayerMask(0b010);
  EXPECT_EQ(mapSet.entries[1].layer, 1);
  EXPECT_EQ(mapSet.entries[3].layer, -2);
  EXPECT_EQ(mapSet.entries[5].layer, 3);
  EXPECT_EQ(mapSet.HiddenLayerMask(), 0b010u);
  // A chart on a hidden layer gets draw order -1 in its view.
  EXPECT_EQ(mapSet.entries[3].View().drawOrder, -1);  // a hidden chart is not drawn
}

TEST(Catalog, TheThirtyThirdLayerNameGivesLayerZero) {
  CatalogBuilder builder;
  builder.Extent(1, 0, 0, 1);
  // Each of the 33 charts names a new layer marked off, which overruns the 32-layer limit.
  for (int i = 1; i <= 33; ++i)
    builder.Chart(ChartLine("c" + std::to_string(i), "L" + std::to_string(i), true));
  builder.Chart(ChartLine("again", "L32", true));
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, builder.Build()), 0);
  EXPECT_EQ(mapSet.layerCount, 32);
  // The 32nd layer is the last one numbered. The 33rd name gets layer 0, and "again" finds L32
  // already known.
  EXPECT_EQ(mapSet.entries[31].layer, -32);
  EXPECT_EQ(mapSet.entries[32].layer, 0);  // always visible
  EXPECT_EQ(mapSet.entries[33].layer, -32);
  // All 32 known layers were declared off, so every mask bit is set.
  EXPECT_EQ(mapSet.HiddenLayerMask(), 0xFFFFFFFFu);
}

TEST(Catalog, CatalogOnlyStopsAtTheFirstChartLine) {
  const std::string text = CatalogBuilder()
                               .Title("Only")
                               .MapInfo("info")
                               .Extent(56, 37, 55.5, 38)
                               .Chart(ChartLine("@base"))
                               .Scale(777)
                               .Build();
  jChartSet mapSet(nullptr);
  // A catalog-only read keeps keywords that come before the first chart line. It stops there, so
  // the later '#scale' and the chart are not read, and the map info line is not stored even though
  // it comes first.
  ASSERT_EQ(Read(mapSet, text, true), 0);
  EXPECT_STREQ(mapSet.title, "Only");
  EXPECT_EQ(mapSet.chartCount, 0);
  EXPECT_EQ(mapSet.mapInfoCount, 0);
  EXPECT_EQ(mapSet.scale, 0);

  // The same text read in full stores the chart, the map info and the scale given after the chart
  // line.
  jChartSet full(nullptr);
  ASSERT_EQ(Read(full, text), 0);
  EXPECT_EQ(full.chartCount, 1);
  ASSERT_EQ(full.mapInfoCount, 1);
  EXPECT_STREQ(full.mapInfos[0].source, "*info");
  EXPECT_EQ(full.scale, 777);
}

TEST(Catalog, CarriageReturnsBlankLinesAndSpacesAreSkipped) {
  // Carriage returns, empty lines and whitespace-only lines must not count as chart or extent
  // lines. The entry name must come out without a trailing carriage return.
  const std::string text = CatalogBuilder()
                               .CarriageReturns(true)
                               .Line("")
                               .Title("CR")
                               .Line("    ")
                               .Extent(56, 37, 55.5, 38)
                               .Line(" \t ")
                               .Chart(ChartLine("@base"))
                               .Build();
  jChartSet mapSet(nullptr);
  ASSERT_EQ(Read(mapSet, text), 0);
  EXPECT_STREQ(mapSet.title, "CR");
  ASSERT_EQ(mapSet.chartCount, 1);
  EXPECT_STREQ(mapSet.entries[0].name, "@base");
}

TEST(Catalog, MapInformationLines) {
  struct Case {
    const char* label;
    std::string line;
    bool record;
    const char* title;
    const char* text;
    uint16_t third, fifth, sixth, size;
  };
  // Fields are separated by '|' after marker 1: title, third field, text with an optional ':size',
  // fifth field and sixth field. Missing fields come back empty or 0, and a missing or zero size
  // becomes 14.
  const Case cases[] = {
      {"whole", testsupport::CatalogBuilder::MapInfoText("Fuel", 5, "Tahoma", 12, 7, 9), true,
       "Fuel", "Tahoma", 5, 7, 9, 12},
      {"no size", "1|Banks|2|Arial|3|4", true, "Banks", "Arial", 2, 3, 4, 14},
      {"size 0", "1|Banks|2|Arial:0|3|4", true, "Banks", "Arial", 2, 3, 4, 14},
      {"short", "1|Shops", true, "Shops", "", 0, 0, 0, 14},
      {"marker only", "1", true, "", "", 0, 0, 0, 14},
      {"marker 2", "2|Fuel|1|A:1|1|1", false, "", "", 0, 0, 0, 0},
      {"no marker", "Fuel|1", false, "", "", 0, 0, 0, 0},
      {"long texts", "1|" + std::string(80, 't') + "|1|" + std::string(50, 'f') + ":9", true,
       "ttttttttttttttttttttttttttttttttttttttttttttttt", "fffffffffffffffffffffffffffffff", 1, 0,
       0, 9},
  };
  for (const Case& c : cases) {
    jMapInfo info{};
    ASSERT_EQ(ParseMapInfoLine(c.line, info), c.record) << c.label;
    if (!c.record) continue;
    EXPECT_STREQ(info.title, c.title) << c.label;
    EXPECT_STREQ(info.text, c.text) << c.label;
    EXPECT_EQ(info.thirdField, c.third) << c.label;
    EXPECT_EQ(info.fifthField, c.fifth) << c.label;
    EXPECT_EQ(info.sixthField, c.sixth) << c.label;
    EXPECT_EQ(info.textSize, c.size) << c.label;
  }
}

// Damaged catalogs of every kind give a result, never a crash or a read outside the text.
TEST(Catalog, MutatedCatalogsNeverBreakTheReader) {
  // A valid catalog with a layer, map info and 20 charts on three layer names, from which each
  // round takes a damaged copy.
  CatalogBuilder builder;
  builder.Title("Mutant").Layer("A", true).Extent(56, 37, 55.5, 38).MapInfo("info");
  for (int i = 0; i < 20; ++i)
    builder.Chart(ChartLine("@c" + std::to_string(i), "L" + std::to_string(i % 3)));
  const std::string good = builder.Build();
  // A fixed seed makes every run produce the same 2000 texts, so a failing round can be repeated.
  std::mt19937 random(20240601);
  const char alphabet[] = "#@*&<>|:\n\r 0123456789.-+eoffx";
  for (int round = 0; round < 2000; ++round) {
    // A prefix of random length, from empty up to the whole text, so truncation can land anywhere,
    // even inside a line.
    std::string text = good.substr(0, random() % (good.size() + 1));
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      // Overwrites 1 to 8 random bytes with characters that mean something to the reader. The -1
      // leaves out the string literal's terminating NUL.
      text[random() % text.size()] = alphabet[random() % (sizeof alphabet - 1)];
    }
    jChartSet mapSet(nullptr);
    // Every fifth round reads in catalog-only mode, so the early stop is damaged too.
    const int result = Read(mapSet, text, round % 5 == 0);
    EXPECT_TRUE(result == 0 || result == 2) << round;
    // However the text is damaged, the layer count stays within the 32-layer limit.
    EXPECT_LE(mapSet.layerCount, 32);
  }
}

}  // namespace catalog_test
