// The names of an imported town as the map drawing writes them (data/label-town.osm, drawn in
// its header): the town is imported, drawn headless through the whole map pass, and the texts
// the drawing wrote are listed through the text trace. No two drawn labels, nor a label and a
// symbol, overlap; every named street long enough is named, once within a label's reach (the
// street cut into four ways and the dual carriageway too); settlements appear at their scales;
// at night every label reads light on a dark halo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jTextTrace.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/render/FrameRenderer.h"

namespace osm_labels_test {

const std::string kTown = std::string(OSM_TEST_DATA_DIR) + "/label-town.osm";

const std::u16string kStreets[] = {u"Rue Longue", u"Rue des Fleurs", u"Avenue du Port"};
const std::u16string kPoiNames[] = {u"Chez Amadeus", u"Halil Grill"};
constexpr char16_t kTownName[] = u"Vallonville";
const std::u16string kVillages[] = {u"Aubette", u"Brusque"};
// The symbol face's glyphs reach this share of their drawn size from the anchor (the drawing's
// own figure for the box labels keep clear of).
constexpr double kSymbolHalfShare = 0.41;
// The compass of a rendered frame lies within this many pixels of its top left corner.
constexpr double kCompassCorner = 64.0;

// One drawn text and the box it covers.
struct Drawn {
  jTextTraceEntry entry;
  jLabelBox box;
  double length = 0.0;  // along the text, pixels
};

double Luminance(ColorRef colour) {
  const double r = colour & 0xFF;
  const double g = (colour >> 8) & 0xFF;
  const double b = (colour >> 16) & 0xFF;
  return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0;
}

class LabelTown : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    osmimport::OsmImportOptions options;
    options.input = kTown;
    std::string error;
    ASSERT_TRUE(osmimport::ImportOsm(options, m_folder.File(u"town.dcm"), nullptr, &error))
        << error;
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"system.oaf"),
                                              testsupport::MapTextFontBytes()));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  // Draws the town around (lat, lon) and returns the map's texts (the scale bar's left out),
  // each with its box as the canvas measures it.
  std::vector<Drawn> Draw(double scale, bool night, double lat = 43.7303, double lon = 7.4200) {
    render::RenderOptions options;
    options.folder = m_folder.NativePath();
    options.map = "town";
    options.latitudeDeg = lat;
    options.longitudeDeg = lon;
    options.scale = scale;
    options.width = 480;
    options.height = 640;
    options.night = night;
    ScopedTextTrace trace;
    render::FrameRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Open(options, error)) << error;
    EXPECT_EQ(renderer.Draw(), 1);
    GraphicsCanvas* canvas = const_cast<GraphicsCanvas*>(renderer.Canvas());
    std::vector<Drawn> drawn;
    for (const jTextTraceEntry& entry : trace.Entries()) {
      const bool symbolFace = entry.face.rfind(u"S52", 0) == 0;
      // The frame's own furniture: the scale bar's text, the compass in the top left corner;
      // and the arrows along one-way roads, glyphs of the lines rather than symbols.
      if (entry.text.find(u" m") != std::u16string::npos ||
          entry.text.find(u" km") != std::u16string::npos ||
          (symbolFace && entry.x < kCompassCorner && entry.y < kCompassCorner) ||
          (symbolFace && !entry.halo)) {
        continue;
      }
      Drawn d;
      d.entry = entry;
      CanvasSelectFont(canvas, entry.face.c_str(), entry.bold, entry.italic, 0, 0, entry.size,
                       0.0, 0);
      int32_t w = 0;
      int32_t h = 0;
      CanvasMeasureText(canvas, &w, &h, entry.text.c_str(), -1);
      if (entry.face.rfind(u"S52", 0) == 0) {
        const int32_t half = static_cast<int32_t>(std::lround(entry.size * kSymbolHalfShare));
        const int32_t x = static_cast<int32_t>(entry.x);
        const int32_t y = static_cast<int32_t>(entry.y);
        d.box = {{x - half, y - half}, {x + half, y - half}, {x - half, y + half},
                 {x + half, y + half}};
      } else {
        d.box = MakeLabelBox(static_cast<int32_t>(entry.x), static_cast<int32_t>(entry.y),
                             w / 2.0, h / 3.0, static_cast<int32_t>(std::lround(entry.angle * 10)),
                             entry.align);
        d.length = w;
      }
      drawn.push_back(d);
    }
    return drawn;
  }

  static int Count(const std::vector<Drawn>& drawn, std::u16string_view text) {
    return static_cast<int>(std::count_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
      return d.entry.text == text;
    }));
  }

  static bool IsSymbol(const Drawn& d) { return d.entry.face.rfind(u"S52", 0) == 0; }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(LabelTown, StreetCloseUpNamesEveryStreetOnceAndNoLabelsOverlap) {
  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    const std::vector<Drawn> drawn = Draw(5000, night);
    for (const std::u16string& street : kStreets) {
      EXPECT_GE(Count(drawn, street), 1) << platform::Utf16ToUtf8(street);
    }
    // The two restaurants' names would lie on one another: one of them is left out.
    EXPECT_EQ(Count(drawn, kPoiNames[0]) + Count(drawn, kPoiNames[1]), 1);

    // Labels wait for the map's lines and glyphs, and are placed in one go; the point symbols
    // are held until they are (a street name may move one aside) and drawn after them: no
    // label comes after the first symbol that follows the labels.
    size_t firstLabel = drawn.size();
    for (size_t i = 0; i < drawn.size() && firstLabel == drawn.size(); ++i) {
      if (!IsSymbol(drawn[i])) firstLabel = i;
    }
    size_t symbolAfter = drawn.size();
    for (size_t i = firstLabel; i < drawn.size() && symbolAfter == drawn.size(); ++i) {
      if (IsSymbol(drawn[i])) symbolAfter = i;
    }
    EXPECT_LT(symbolAfter, drawn.size());
    for (size_t i = symbolAfter; i < drawn.size(); ++i) {
      EXPECT_TRUE(IsSymbol(drawn[i])) << platform::Utf16ToUtf8(drawn[i].entry.text);
    }

    for (size_t i = 0; i < drawn.size(); ++i) {
      for (size_t j = i + 1; j < drawn.size(); ++j) {
        const Drawn& a = drawn[i];
        const Drawn& b = drawn[j];
        if (IsSymbol(a) && IsSymbol(b)) continue;  // symbols are always drawn
        EXPECT_FALSE(LabelBoxesMeet(a.box, b.box))
            << platform::Utf16ToUtf8(a.entry.text) << " at " << a.entry.x << "," << a.entry.y
            << " and " << platform::Utf16ToUtf8(b.entry.text) << " at " << b.entry.x << ","
            << b.entry.y;
        // One name per label's reach: the dual carriageway and the street of four ways too.
        if (!IsSymbol(a) && a.entry.text == b.entry.text) {
          EXPECT_GT(std::hypot(a.entry.x - b.entry.x, a.entry.y - b.entry.y), a.length)
              << platform::Utf16ToUtf8(a.entry.text);
        }
      }
    }
  }
}

TEST_F(LabelTown, SettlementsAppearAtTheirScales) {
  struct Case {
    double scale;
    bool town;
    bool villages;
  } cases[] = {{25000, true, true}, {100000, true, false}, {300000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::vector<Drawn> drawn = Draw(c.scale, false, 43.7300, 7.4200);
    EXPECT_EQ(Count(drawn, kTownName), c.town ? 1 : 0);
    for (const std::u16string& village : kVillages) {
      EXPECT_EQ(Count(drawn, village), c.villages ? 1 : 0) << platform::Utf16ToUtf8(village);
    }
  }
}

TEST_F(LabelTown, NightLabelsAreLightOnADarkHalo) {
  for (const double scale : {5000.0, 25000.0}) {
    SCOPED_TRACE(scale);
    const std::vector<Drawn> drawn = Draw(scale, true);
    int labels = 0;
    for (const Drawn& d : drawn) {
      if (IsSymbol(d)) continue;
      ++labels;
      ASSERT_TRUE(d.entry.halo) << platform::Utf16ToUtf8(d.entry.text);
      EXPECT_GE(Luminance(d.entry.color) - Luminance(d.entry.haloColor), 0.5)
          << platform::Utf16ToUtf8(d.entry.text) << std::hex << " text " << d.entry.color
          << " halo " << d.entry.haloColor;
    }
    EXPECT_GT(labels, 0);
  }
}

}  // namespace osm_labels_test
