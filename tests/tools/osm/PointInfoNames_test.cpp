// The symbol codes the maps are written with, read back by the point information screen: a kind
// it has a name for is listed under that name, and no kind under the name of another one.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "tools/mapgen/city/CityCharts.h"
#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"
#include "ui/screens/CInfoDlg.h"

namespace {

std::string NameOf(uint8_t code) {
  const char16_t* text = screens::PoiCategoryText(code);
  return text != nullptr ? platform::Utf16ToUtf8(text) : "(none)";
}

TEST(PointInfoNames, ImportedKindsAreListedUnderTheirOwnNameOrNone) {
  using osmimport::OsmPoiKind;
  const struct {
    OsmPoiKind kind;
    const char* name;
  } cases[] = {
      {OsmPoiKind::Fuel, "@poi_filling_station"},
      {OsmPoiKind::Parking, "(none)"},  // its names' codes are the one-way and jam arrows
      {OsmPoiKind::Hospital, "@poi_hospital"},
      {OsmPoiKind::Pharmacy, "@poi_pharmacy"},
      {OsmPoiKind::Police, "@poi_police"},
      {OsmPoiKind::Restaurant, "@poi_cafe"},
      {OsmPoiKind::Hotel, "(none)"},
      {OsmPoiKind::Shop, "@poi_shop"},
      {OsmPoiKind::Museum, "(none)"},
      {OsmPoiKind::Information, "(none)"},
      {OsmPoiKind::Worship, "(none)"},
      {OsmPoiKind::School, "(none)"},
      {OsmPoiKind::Bank, "(none)"},
      {OsmPoiKind::Post, "@poi_post_office"},
      {OsmPoiKind::Station, "(none)"},
      {OsmPoiKind::BusStation, "@poi_bus_station"},
      {OsmPoiKind::Airport, "(none)"},
      {OsmPoiKind::Townhall, "@poi_administrative_building"},
      {OsmPoiKind::Attraction, "(none)"},
  };
  static_assert(std::size(cases) == osmimport::kOsmPoiKindCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(NameOf(osmimport::PoiGlyph(c.kind)), c.name);
  }
  // A point without a kind of its own is named nothing either.
  EXPECT_EQ(NameOf(osmimport::kPoiDefaultGlyph), "(none)");
}

TEST(PointInfoNames, DemoCityKindsAreListedUnderTheirOwnNameOrNone) {
  using mapgen::PoiKind;
  const struct {
    PoiKind kind;
    const char* name;
  } cases[] = {
      {PoiKind::Fuel, "@poi_filling_station"},
      {PoiKind::Cafe, "@poi_cafe"},
      {PoiKind::Hospital, "@poi_hospital"},
      {PoiKind::Pharmacy, "@poi_pharmacy"},
      {PoiKind::Parking, "(none)"},
      {PoiKind::Hotel, "(none)"},
      {PoiKind::School, "(none)"},
      {PoiKind::Museum, "(none)"},
      {PoiKind::Shop, "@poi_shop"},
      {PoiKind::Point, "(none)"},
  };
  static_assert(std::size(cases) == mapgen::kPoiKindCount + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(NameOf(mapgen::PoiGlyph(c.kind)), c.name);
  }
}

}  // namespace
