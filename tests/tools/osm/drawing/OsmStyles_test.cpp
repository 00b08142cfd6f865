// Every style text the import writes must be one the drawing reads as meant, with nothing the
// style parser has to guess at, in every band, at every level, for links too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/painter/jDrawStyle.h"
#include "engine/draw/painter/jStyleString.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"

namespace osm_styles_test {

using namespace osmimport;

namespace {

// Each UTF-16 unit is cast to a char, so the text reads right only for ASCII style texts; it
// serves only to label failures in the trace.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Parses one style text into at most kMaxStyles slots and demands at least one slot and no issues
// from the parser. A slot that draws glyphs must name a face and have a positive size, and no
// slot's width may be negative.
void ExpectClean(std::u16string_view text, jStylePList pList) {
  SCOPED_TRACE(Narrow(text));
  jDrawStyle slots[kMaxStyles];
  uint32_t issues = 0;
  const int count = ParseStyleText(text, slots, pList, &issues);
  EXPECT_GE(count, 1);
  EXPECT_EQ(issues, 0u);
  for (int i = 0; i < count; ++i) {
    if (slots[i].GlyphCount() > 0) {
      EXPECT_FALSE(slots[i].Face().empty());
      EXPECT_GT(slots[i].size, 0.0);
    }
    EXPECT_GE(slots[i].width, 0.0);
  }
}

TEST(OsmStyles, EveryStyleTextParsesCleanly) {
  std::vector<std::u16string> lines;
  // Every line kind, band, layer from -1 to 1 and link flag gives one core text, which may not be
  // empty, and perhaps a casing.
  for (int k = 0; k < kOsmLineKindCount; ++k) {
    for (int b = 0; b < kOsmBandCount; ++b) {
      const auto band = static_cast<OsmBand>(b);
      for (int layer : {-1, 0, 1}) {
        for (bool link : {false, true}) {
          const OsmLineLook look = LineLook(static_cast<OsmLineKind>(k), band, layer, link);
          ASSERT_FALSE(look.core.empty()) << k;
          lines.push_back(look.core);
          if (!look.casing.empty()) lines.push_back(look.casing);
        }
      }
    }
  }
  lines.push_back(OneWayArrowStyle());
  // Line texts and the one-way arrow parse with jStylePList::IntoDashes; the fill and symbol texts
  // below parse with Drop.
  for (const std::u16string& text : lines) ExpectClean(text, jStylePList::IntoDashes);

  std::vector<std::u16string> others = {kLandStyle, kSeaStyle, kBuildingStyle};
  for (int k = 0; k < kOsmAreaKindCount; ++k) {
    others.push_back(AreaStyle(static_cast<OsmAreaKind>(k)));
  }
  for (int k = 0; k < kOsmPoiKindCount; ++k) {
    others.push_back(PoiSymbolStyle(static_cast<OsmPoiKind>(k)));
  }
  for (const std::u16string& text : others) ExpectClean(text, jStylePList::Drop);
}

TEST(OsmStyles, CasingsAreWiderThanTheirCores) {
  for (int k = 0; k < kOsmLineKindCount; ++k) {
    for (int b = 0; b < kOsmBandCount; ++b) {
      const auto band = static_cast<OsmBand>(b);
      const OsmLineLook look = LineLook(static_cast<OsmLineKind>(k), band, 0, false);
      // Only layer 0 and non-link looks are compared. Each text must parse to exactly one slot, so
      // slot 0's width is the whole style's width.
      if (look.casing.empty()) continue;
      jDrawStyle casing[kMaxStyles];
      jDrawStyle core[kMaxStyles];
      ASSERT_EQ(ParseStyleText(look.casing, casing, jStylePList::IntoDashes, nullptr), 1);
      ASSERT_EQ(ParseStyleText(look.core, core, jStylePList::IntoDashes, nullptr), 1);
      EXPECT_GT(casing[0].width, core[0].width) << k;
    }
  }
}

}  // namespace

}  // namespace osm_styles_test
