// Labels of the maps the build makes, drawn with the generated font: a town's name is not
// pushed off by the point symbols under it, and named streets carry their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/labels/jTextTrace.h"
#include "tools/render/FrameRenderer.h"

namespace {

render::RenderOptions View(const char* map, double lat, double lon, double scale) {
  render::RenderOptions options;
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = map;
  options.latitudeDeg = lat;
  options.longitudeDeg = lon;
  options.scale = scale;
  options.width = 480;
  options.height = 640;
  return options;
}

// Every text and symbol placed in the frame lies clear of every other.
void ExpectNothingOverlaps(const jStreetNameReport& report) {
  const std::vector<jLabelList::Entry>& placed = report.Placed();
  ASSERT_FALSE(placed.empty());
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t k = i + 1; k < placed.size(); ++k) {
      // Symbols may overlap symbols; pieces of one bent name touch each other.
      if (placed[i].text.empty() && placed[k].text.empty()) continue;
      if (!placed[i].text.empty() && placed[i].text == placed[k].text) continue;
      EXPECT_FALSE(LabelBoxesMeet(placed[i].box, placed[k].box))
          << "entries " << i << " and " << k;
    }
  }
}

// The town's name over the fuel and hospital symbols of its centre, on a small and a large
// screen.
TEST(MapLabels, MonacoIsNamedOverItsSymbols) {
  for (const int32_t width : {240, 480}) {
    SCOPED_TRACE(width);
    ScopedTextTrace trace;
    render::FrameRenderer renderer;
    std::string error;
    render::RenderOptions options = View("monaco", 43.7375, 7.4255, 50000);
    options.width = width;
    options.height = width * 4 / 3;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    bool named = false;
    for (const jTextTraceEntry& entry : trace.Entries()) named = named || entry.text == u"Monaco";
    EXPECT_TRUE(named);
  }
}

// Most named roads long enough for their names carry them, at street scales, turned as
// following turns the view, day and night, and no label lies over another label or a symbol.
TEST(MapLabels, StreetNamesOnMostEligibleRoads) {
  struct Case {
    const char* map;
    double scale;
    double turnDeg;
    bool night;
  };
  // Monaco's centre over its port and the demo city's Fountain Circle, whose ring is named
  // bent round its top. At 1:10 000 Monaco's port quays fold back on themselves, too sharply
  // to carry their names, and its harbour avenue runs between two hospital symbols, which
  // move aside for its name.
  const Case cases[] = {
      {"monaco", 2500, 0, false},    {"monaco", 2500, 45, false},
      {"monaco", 2500, 200, true},   {"monaco", 5000, 0, false},
      {"monaco", 5000, 0, true},     {"monaco", 5000, 45, false},
      {"monaco", 5000, 200, true},   {"monaco", 10000, 0, false},
      {"monaco", 10000, 0, true},    {"monaco", 10000, 45, false},
      {"monaco", 10000, 45, true},   {"monaco", 10000, 200, false},
      {"monaco", 10000, 200, true},  {"democity", 2500, 0, false},
      {"democity", 2500, 45, true},  {"democity", 2500, 200, false},
      {"democity", 5000, 0, false},  {"democity", 5000, 0, true},
      {"democity", 5000, 45, false}, {"democity", 5000, 200, true},
      {"democity", 10000, 0, true},  {"democity", 10000, 45, false},
      {"democity", 10000, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " 1:" + std::to_string(static_cast<int>(c.scale)) +
                 " turned " + std::to_string(static_cast<int>(c.turnDeg)) +
                 (c.night ? " night" : " day"));
    const bool monaco = std::string(c.map) == "monaco";
    render::RenderOptions options =
        View(c.map, monaco ? 43.7375 : 55.75, monaco ? 7.4255 : 37.62, c.scale);
    options.rotationDeg = c.turnDeg;
    options.night = c.night;
    render::FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    jStreetNameReport report;
    ASSERT_EQ(renderer.Draw(&report), 1);
    ASSERT_GE(report.EligibleCount(), 1) << render::LabelReportText(report);
    EXPECT_GE(100 * report.EligibleLabelledCount(), 80 * report.EligibleCount())
        << render::LabelReportText(report);
    ExpectNothingOverlaps(report);
  }
}

}  // namespace
