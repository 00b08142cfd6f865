/*
 * Fills the point information list for a map position. Its lines are the map set's title, the
 * nearest street and house, the coordinates and the points of interest near the position.
 * FillLines builds the text lines, and AddPoiLines scans every chart of the current set that
 * covers the point. For each symbol found, it reads the look, draws its icon into the skin image
 * store and lists its category. Each line's item value indexes linePositions, so the "show" button
 * can hand back the position of the chosen line through GetResult.
 */
#include "ui/screens/CInfoDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jAddress.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/painter/jDrawStyle.h"
#include "engine/draw/painter/jStyleString.h"
#include "engine/draw/labels/jTransliterate.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/Text.h"
#include "platform/gdi/Dib8.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "ui/screens/LanguagePack.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"

namespace screens {
namespace {

// Screens whose shorter side is below this show the information with its letter keys folded.
constexpr int32_t kFoldedKeysBelowPx = 320;
// About 100 m north and east, radians.
constexpr double kAddressStepRad = 100.0 * kEarthRadiansPerMetre;
// The projected radius used for the address search when the chart has no projection or the
// projection fails.
constexpr double kNoProjectionRadius = 100000.0;
constexpr int32_t kToleranceStepPx = 10;
constexpr int32_t kIconSidePx = 30;
constexpr ColorRef kIconHalo = 0xFFFFFF;
constexpr uint32_t kIconAlign = 24;  // left, by the face's ascent
constexpr int32_t kIconAnchorPx = 16;
// Symbols are drawn on the icon at 1.5 times their map size.
constexpr double kIconGrowth = 1.5;

struct Category {
  char16_t code;
  const char16_t* text;
};

// The categories' names in the language pack, by symbol code.
constexpr Category kCategories[] = {
    {u'3', u"@poi_stadium"}, {u'4', u"@poi_museum"}, {u'7', u"@poi_filling_station"},
    {u'8', u"@poi_post_office"}, {u'9', u"@poi_administrative_building"}, {u':', u"@poi_court"},
    {u';', u"@poi_hospital"}, {u'<', u"@poi_pharmacy"}, {u'?', u"@poi_bus_station"},
    {u'A', u"@poi_police"}, {u'C', u"@poi_library"}, {u'D', u"@poi_club"}, {u'E', u"@poi_hotel"},
    {u'F', u"@poi_theatre"}, {u'G', u"@poi_cinema"}, {u'H', u"@poi_school"},
    {u'I', u"@poi_university"}, {u'L', u"@poi_airport"}, {u'M', u"@poi_railway_station"},
    {u'O', u"@poi_port"}, {u'b', u"@poi_cafe"}, {u's', u"@poi_cafe"}, {u'f', u"@poi_bus_stop"},
    {u'g', u"@poi_metro"}, {u'h', u"@poi_telephone"}, {u'i', u"@poi_car_service"},
    {u'j', u"@poi_car_service"}, {u'k', u"@poi_car_shop"}, {u'm', u"@poi_traffic_police"},
    {u'n', u"@poi_traffic_police"}, {u'p', u"@poi_restaurant"}, {u'q', u"@poi_restaurant"},
    {u't', u"@poi_parking"}, {u'w', u"@poi_parking"}, {u'x', u"@poi_rest_area"},
    {u'y', u"@poi_wi_fi_hotspot"}, {u'z', u"@poi_shop"},
};

// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundHalfAway(double value) { return static_cast<int64_t>(std::llround(value)); }

// The look of one point-of-interest symbol, read from its attributes in order: the style text
// sets face, size, colour and code; the scale multiplies the size; a colour attribute replaces
// the colour (the later of the two wins).
struct SymbolLook {
  jDrawStyle style;
  double scale = 1.0;
  char16_t code = 0;
};

SymbolLook ReadSymbol(const jChart& chart, const jAttrList& list) {
  SymbolLook look;
  const jAttribute* entries = list.Entries(chart);
  // Attributes are read in list order, so a later style text resets a colour that an earlier
  // colour attribute set, and the other way round.
  for (uint32_t i = 0; entries != nullptr && i < list.Count(); ++i) {
    const jAttribute& attribute = entries[i];
    if (attribute.Key() == jAttrKey::kStyleText) {
      const char16_t* text = attribute.TextValue(chart);
      // Only style texts that begin with '#' are read; a doubled "##" loses one '#' before
      // parsing.
      if (text == nullptr || text[0] != u'#') continue;
      std::u16string_view view(text);
      if (view.size() > 1 && view[1] == u'#') view.remove_prefix(1);
      jDrawStyle style;
      ParseStyleString(view, style);
      look.style = style;
      // When glyphs[0] is positive, glyphs[1] is the symbol code; otherwise the code is 0.
      look.code = style.glyphs[0] > 0 ? static_cast<char16_t>(style.glyphs[1]) : 0;
    } else if (attribute.Key() == jAttrKey::kSizeFactor) {
      look.scale = attribute.FloatValue();
    } else if (attribute.Key() == jAttrKey::kColour) {
      // Only the low 24 bits of the raw value are kept.
      look.style.colour = attribute.RawValue() & 0xFFFFFFu;
    }
  }
  return look;
}

// An 8-bit copy of a 16-bit canvas (RGB565): one palette entry per colour used, the first
// 256; later colours take the nearest entry.
std::shared_ptr<platform::gdi::Dib8> CanvasToDib(const GraphicsCanvas& canvas) {
  auto dib = std::make_shared<platform::gdi::Dib8>();
  // A failed Create gives no picture, and StoreIcon then stores nothing.
  if (!dib->Create(canvas.width, canvas.height)) return nullptr;
  std::map<uint16_t, uint8_t> indices;
  auto& palette = dib->Palette();
  const auto expand = [](uint16_t p) {
    const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    // Each 5- or 6-bit channel is widened to 8 bits by repeating its top bits: red 31 gives (31 <<
    // 3) | (31 >> 2) = 255, and green 32 gives 128 | 2 = 130. The entry is filled blue, green,
    // red.
    return platform::gdi::PaletteEntry{static_cast<uint8_t>((b << 3) | (b >> 2)),
                                       static_cast<uint8_t>((g << 2) | (g >> 4)),
                                       static_cast<uint8_t>((r << 3) | (r >> 2)), 0};
  };
  for (int32_t y = 0; y < canvas.height; ++y) {
    const uint16_t* row = canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.stride;
    uint8_t* out = dib->Row(y);
    for (int32_t x = 0; x < canvas.width; ++x) {
      const uint16_t p = row[x];
      auto it = indices.find(p);
      if (it == indices.end()) {
        // New colours take the next free palette index until every palette entry is used.
        if (indices.size() < palette.size()) {
          const uint8_t index = static_cast<uint8_t>(indices.size());
          palette[index] = expand(p);
          it = indices.emplace(p, index).first;
        } else {
          const platform::gdi::PaletteEntry want = expand(p);
          // Beyond that, a pixel takes the entry with the smallest summed channel difference. Its
          // colour is not added to the map, so every later pixel of that colour is matched again.
          int best = 0, bestDistance = 1 << 30;
          for (const auto& [colour, index] : indices) {
            const platform::gdi::PaletteEntry e = palette[index];
            const int d = std::abs(e.red - want.red) + std::abs(e.green - want.green) +
                          std::abs(e.blue - want.blue);
            if (d < bestDistance) bestDistance = d, best = index;
          }
          out[x] = static_cast<uint8_t>(best);
          continue;
        }
      }
      out[x] = it->second;
    }
  }
  // Only the entries handed out count as used.
  dib->SetColorsUsed(static_cast<int32_t>(indices.size()));
  return dib;
}

// Draws the symbol on a keyed 30 x 30 canvas and hands the picture to the skin image store.
void StoreIcon(jDrawContext* context, const SymbolLook& look, const std::u16string& name) {
  GraphicsCanvas* canvas =
      CreateDibCanvas(context != nullptr ? context->glyphFont : nullptr, kIconSidePx, kIconSidePx);
  if (canvas == nullptr) return;
  CanvasClear(canvas, platform::gdi::kKeyColor);
  // A negative size or scale still gives a positive font size.
  const double size = std::abs(look.style.size * look.scale) * kIconGrowth;
  // Nothing is drawn without a face or when the font cannot be selected, but the keyed, empty
  // picture is still stored under the name.
  if (look.style.face[0] != 0 &&
      CanvasSelectFont(canvas, look.style.face, 0, 0, 0, 0, size, 0.0, look.style.colour) != 0) {
    CanvasSetTextAlign(canvas, kIconAlign);
    const char16_t text[1] = {look.code};
    CanvasDrawHaloTextPlain(canvas, kIconAnchorPx, kIconAnchorPx, text, 1, kIconHalo,
                            look.style.colour);
  }
  if (auto dib = CanvasToDib(*canvas)) {
    toolkit::CSkinImageStore::Instance()->AddImageSource(name, std::move(dib));
  }
  // The canvas is destroyed only after CanvasToDib has built its own picture from it.
  DestroyCanvas(canvas);
}

}  // namespace

const char16_t* PoiCategoryText(char16_t code) {
  for (const Category& c : kCategories) {
    // The first entry with the code wins. Codes not in the table give null, and their symbols get
    // no line.
    if (c.code == code) return c.text;
  }
  return nullptr;
}

std::u16string PoiIconName(char16_t code) {
  char text[16];
  // The code's number names the icon: u'A' (65) gives "65_gliph".
  std::snprintf(text, sizeof text, "%d_gliph", static_cast<int>(code));
  return platform::Utf8ToUtf16(text);
}

std::u16string CoordinateText(const jGeoPoint& point) {
  char text[64];
  // Latitude -0.5 rad gives "S28.64789"; the hemisphere letter carries the sign and the number is
  // its absolute value.
  std::snprintf(text, sizeof text, "%c%.5f", point.latitude < 0 ? 'S' : 'N',
                std::abs(point.latitude * kDegreesPerRadian));
  std::u16string out = platform::Utf8ToUtf16(text) + u"° : ";
  std::snprintf(text, sizeof text, "%c%.5f", point.longitude < 0 ? 'W' : 'E',
                std::abs(point.longitude * kDegreesPerRadian));
  return out + platform::Utf8ToUtf16(text) + u"°";
}

bool CInfoDlg::OnInitDialog() {
  if (!CListBaseDlg::OnInitDialog()) return false;
  // On a small screen the letter keys would leave the list and themselves a few pixels each:
  // they start folded away (the "kbd" button brings them back).
  if (std::min(shellbase::GetScreenWidth(), shellbase::GetScreenHeight()) < kFoldedKeysBelowPx) {
    ListControl().SetCollapsible(true);
    ListControl().Collapse();
  }
  return true;
}

CInfoDlg::CInfoDlg(platform::fw::Window* parent) : CListBaseDlg(u"point_info", parent) {
  // Without a document the context is left as it was. With no context, FillLines converts no
  // address text and lists no points of interest.
  if (shellbase::HasDocument()) context = shellbase::Host().GetContext();
  // The coordinates are worth a smaller size rather than a cut.
  ListControl().SetShrinkRowText(true);
  AddButtonHandler(u"StdButtonClose",
                   [this](toolkit::CADMBaseDialog&) { EndDialog(platform::fw::kIdOk); });
  AddButtonHandler(u"show", [this](toolkit::CADMBaseDialog&) {
    const toolkit::SearchItem item = ListControl().GetSelectedItem();
    // An item without a key gives -1. Any value outside linePositions leaves the result at the
    // zero point, which GetResult reads as no result.
    const int32_t value = item.Key() != nullptr ? item.Value() : -1;
    result = value >= 0 && static_cast<size_t>(value) < linePositions.size()
                 ? linePositions[static_cast<size_t>(value)]
                 : jGeoPoint{};
    EndDialog(platform::fw::kIdOk);
  });
}

bool CInfoDlg::GetResult(jGeoPoint* out) const {
  // A point at exactly 0, 0 cannot be returned.
  if (result.latitude == 0.0 && result.longitude == 0.0) return false;
  *out = result;
  return true;
}

void CInfoDlg::AddLine(const std::u16string& text, const jGeoPoint& position,
                       std::u16string_view icon) {
  // The item value is the index the position gets in linePositions.
  AddListItem(static_cast<int32_t>(linePositions.size()), text, u"", icon);
  linePositions.push_back(position);
}

int CInfoDlg::FillLines(const jGeoPoint& at, jUpdatableChart* chart) {
  point = at;
  baseChart = chart;
  linePositions.clear();
  // Without a language pack the old list items stay but their positions are gone, and 0 is
  // returned.
  if (!HasLanguagePack()) return 0;
  ClearListItems();

  const jChartSet* mapSet =
      context != nullptr ? dynamic_cast<const jChartSet*>(context->CurrentChartSet()) : nullptr;
  std::u16string title;
  if (baseChart != nullptr && mapSet != nullptr) {
    const int uiCodePage = context->codePage != 0 ? context->codePage : GetUiCodePage();
    // The local title is used when the interface code page matches the map set's. The context's
    // code page, when set, takes the place of the UI one.
    const char* source = uiCodePage == mapSet->codePage ? mapSet->localTitle : mapSet->title;
    char16_t buffer[256] = {};
    ToWideCharsCp(mapSet->codePage, source, -1, buffer, 256);
    // The last character is forced to NUL in case the conversion filled the buffer.
    buffer[255] = 0;
    title = u" ";
    title.append(buffer);
  }

  int kind = 0;
  std::u16string address;
  if (baseChart != nullptr) {
    address = title;
    double radius = kNoProjectionRadius;
    const jMercatorProjection* projection = baseChart->Projection();
    jPointD here, there;
    // The search radius is the projected length of a step of about 100 m north and 100 m east.
    // Dividing by cos(latitude) makes the east step that long at the point's latitude.
    if (projection != nullptr && projection->Forward(point.latitude, point.longitude, here) &&
        projection->Forward(point.latitude + kAddressStepRad,
                            point.longitude + kAddressStepRad / std::cos(point.latitude),
                            there)) {
      radius = std::hypot(there.x - here.x, there.y - here.y);
    }
    int32_t feature = 0;
    std::u16string street, house;
    // kind records what was found: 1 when DescribeAddress returns 0, 2 for a street alone, 3 for
    // street and house. A non-zero return without a street leaves 0 and adds neither title nor
    // address line.
    if (DescribeAddress(point.latitude, point.longitude, baseChart, radius, feature, street,
                        house, nullptr) == 0) {
      kind = 1;
    } else if (!street.empty() && !house.empty()) {
      address = u" " + street + u", " + house;
      kind = 3;
    } else if (!street.empty()) {
      address = u" " + street;
      kind = 2;
    }
    if (kind != 0 && context != nullptr) {
      // The address is converted for drawing before it becomes a line.
      address = ConvertTextForDrawing(*context, address.c_str(),
                                      static_cast<int32_t>(address.size()));
    }
  }

  if (kind >= 1) AddLine(title, point, u"");
  if (kind >= 2) AddLine(address, point, u"");
  // The coordinate line is added in every case, after any title and address lines.
  AddLine(CoordinateText(point), point, u"");
  // AddPoiLines relies on this test: mapSet is non-null only when context is.
  if (baseChart != nullptr && mapSet != nullptr) AddPoiLines();
  RefreshList();
  return 1;
}

void CInfoDlg::AddPoiLines() {
  const jChartSet* mapSet = dynamic_cast<const jChartSet*>(context->CurrentChartSet());
  std::set<char16_t> listed;
  // A set with no entries array lists nothing.
  for (int32_t e = 0; mapSet->entries != nullptr && e < mapSet->chartCount; ++e) {
    const jChartEntry& entry = mapSet->entries[e];
    jUpdatableChart* chart = entry.chart;
    // Charts whose bounds do not contain the point are skipped; points on the bounds' edges count
    // as inside.
    if (chart == nullptr || point.latitude < entry.south || point.latitude > entry.north ||
        point.longitude < entry.west || point.longitude > entry.east) {
      continue;
    }
    const jMercatorProjection* projection = chart->Projection();
    jPointD here;
    if (projection == nullptr || !projection->Forward(point.latitude, point.longitude, here)) {
      continue;
    }
    // The tolerance: what 10 pixels right and down of the point come to in chart units.
    jPoint pixel;
    double lat2 = 0.0, lon2 = 0.0;
    jPointD there = here;
    // When either screen conversion fails, there stays at here and the radius is 0, so only
    // symbols exactly at the point are found.
    if (context->GeoToScreen(point.latitude, point.longitude, pixel) &&
        context->ScreenToGeo(pixel.x + kToleranceStepPx, pixel.y + kToleranceStepPx, lat2, lon2)) {
      projection->Forward(lat2, lon2, there);
    }
    const int64_t r = RoundHalfAway(std::hypot(there.x - here.x, there.y - here.y));
    const int64_t cx = RoundHalfAway(here.x), cy = RoundHalfAway(here.y);
    // Features are scanned from the last down to index 1; index 0 is never read.
    for (uint32_t i = chart->FeatureCount(); i-- > 1;) {
      const jFeature* feature = chart->Feature(i);
      if (feature == nullptr || (feature->Kind() & 1u) == 0) continue;
      const jAttrList* list = chart->AttrListOf(*feature);
      if (list == nullptr || list->ClassCode() != jClassCode::kPointSymbol) continue;
      const jPackedPoint* at = chart->PointAt(feature->Index());
      // The test is a square of side 2r around the point, not a circle.
      if (at == nullptr || std::abs(at->X() - cx) > r || std::abs(at->Y() - cy) > r) continue;
      const SymbolLook look = ReadSymbol(*chart, *list);
      // Each symbol code is listed once across all charts. The first one found wins, taken from
      // the last feature of the first covering chart.
      if (!listed.insert(look.code).second) continue;
      const std::u16string icon = PoiIconName(look.code);
      // The icon is stored before the category check, so codes outside the table still get a
      // stored picture.
      StoreIcon(context, look, icon);
      const char16_t* category = PoiCategoryText(look.code);
      if (category == nullptr) continue;
      // The list's names stand one blank in from the icon.
      const std::u16string name = u" " + shellbase::UiText(category);
      jGeoPoint position;
      if (!projection->Inverse(jPointD{static_cast<double>(at->X()), static_cast<double>(at->Y())},
                               position.latitude, position.longitude)) {
        // If the symbol's position cannot be unprojected, its line points at the asked point.
        position = point;
      }
      AddLine(name, position, icon);
    }
  }
}

}  // namespace screens
