// The demo city's look is written as style texts in its charts: every one of them must be a
// style text the drawing reads as meant, with nothing the style parser has to guess at.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/painter/jDrawStyle.h"
#include "engine/draw/painter/jStyleString.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/jCatalog.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapwriter/AddressWriter.h"

namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Every style text of every chart of a generated city, with where it was found.
struct FoundStyle {
  std::string where;
  uint16_t classCode = 0;
  std::u16string text;
};

std::vector<FoundStyle> StyleTextsOf(const mapgen::CityOptions& options, int* charts) {
  std::vector<FoundStyle> found;
  *charts = 0;
  for (const mapgen::MapEntry& entry : mapgen::BuildDemoCity(options)) {
    if (entry.name == kCatalogEntryName || entry.name == kAddressEntryName ||
        entry.name == mapgen::kPoiEntryName) {
      continue;
    }
    testsupport::MemoryInStream stream(entry.bytes);
    jChart chart;
    EXPECT_EQ(chart.ReadStream(stream), kChartOk) << entry.name;
    if (!chart.IsLoaded()) continue;
    ++*charts;
    for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
      const jAttrList* list = chart.AttrListOf(*chart.Feature(f));
      if (list == nullptr) continue;
      const jAttribute* attributes = list->Entries(chart);
      for (uint32_t a = 0; a < list->Count(); ++a) {
        if (attributes[a].Key() != jAttrKey::kStyleText) continue;
        found.push_back({entry.name + " feature " + std::to_string(f), list->ClassCode(),
                         std::u16string(AttributeText(attributes[a], chart))});
      }
    }
  }
  return found;
}

TEST(CityChartStyles, EveryStyleTextParsesCleanly) {
  for (const mapgen::CityOptions options : {mapgen::CityOptions{10, 1}, {mapgen::kMinGrid, 7}}) {
    SCOPED_TRACE(options.grid);
    int charts = 0;
    const std::vector<FoundStyle> found = StyleTextsOf(options, &charts);
    EXPECT_GE(charts, 5);
    ASSERT_FALSE(found.empty());

    std::set<std::u16string> distinct;
    for (const FoundStyle& style : found) {
      if (!distinct.insert(style.text).second) continue;
      SCOPED_TRACE(style.where + ": " + Narrow(style.text));
      ASSERT_EQ(style.text.substr(0, 1), u"#");

      // Lines read the 'p' list as their dashes; the rest drop it. Both must be clean.
      for (jStylePList pList : {jStylePList::Drop, jStylePList::IntoDashes}) {
        jDrawStyle slots[kMaxStyles];
        uint32_t issues = 0;
        const int count = ParseStyleText(style.text, slots, pList, &issues);
        EXPECT_GE(count, 1);
        EXPECT_EQ(issues, 0u);
        for (int i = 0; i < count; ++i) {
          // A style that names a glyph also names the face to find it in, and a size.
          if (slots[i].GlyphCount() > 0) {
            EXPECT_FALSE(slots[i].Face().empty()) << "style " << i;
            EXPECT_GT(slots[i].size, 0.0) << "style " << i;
            // Symbols repeat along lines and over areas at least a millimetre apart: a step
            // below that is a list written with its count in front.
            for (double step : slots[i].Dashes()) EXPECT_GE(step, 100.0) << "style " << i;
            for (double step : slots[i].Dashes2()) EXPECT_GE(step, 100.0) << "style " << i;
          }
          EXPECT_GE(slots[i].width, 0.0) << "style " << i;
        }
      }
    }
  }
}

}  // namespace
