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
      {OsmPoiKind::Fuel, " АЗС"},
      {OsmPoiKind::Parking, "(none)"},  // its names' codes are the one-way and jam arrows
      {OsmPoiKind::Hospital, " Больница"},
      {OsmPoiKind::Pharmacy, " Аптека"},
      {OsmPoiKind::Police, " Милиция"},
      {OsmPoiKind::Restaurant, " Кафе"},
      {OsmPoiKind::Hotel, "(none)"},
      {OsmPoiKind::Shop, " Магазин"},
      {OsmPoiKind::Museum, "(none)"},
      {OsmPoiKind::Information, "(none)"},
      {OsmPoiKind::Worship, "(none)"},
      {OsmPoiKind::School, "(none)"},
      {OsmPoiKind::Bank, "(none)"},
      {OsmPoiKind::Post, " Почта"},
      {OsmPoiKind::Station, "(none)"},
      {OsmPoiKind::BusStation, " Автовокзал"},
      {OsmPoiKind::Airport, "(none)"},
      {OsmPoiKind::Townhall, " Административное здание"},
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
      {PoiKind::Fuel, " АЗС"},       {PoiKind::Cafe, " Кафе"},     {PoiKind::Hospital, " Больница"},
      {PoiKind::Pharmacy, " Аптека"}, {PoiKind::Parking, "(none)"}, {PoiKind::Hotel, "(none)"},
      {PoiKind::School, "(none)"},    {PoiKind::Museum, "(none)"},  {PoiKind::Shop, " Магазин"},
      {PoiKind::Point, "(none)"},
  };
  static_assert(std::size(cases) == mapgen::kPoiKindCount + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(NameOf(mapgen::PoiGlyph(c.kind)), c.name);
  }
}

}  // namespace
