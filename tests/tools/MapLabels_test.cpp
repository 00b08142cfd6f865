// Labels of the maps the build makes, drawn with the generated font: a town's name is not
// pushed off by the point symbols under it, and named streets carry their names.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jShapedCurves.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/graphics/graphics.h"
#include "tools/render/FrameRenderer.h"
#include "tools/render/RenderContext.h"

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
      // The rectangles kept clear (the compass, the scale bar) are recorded again for each map;
      // pieces of one bent name touch each other.
      const auto keptClear = [](const jLabelList::Entry& e) { return e.text.empty() && !e.symbol; };
      if (keptClear(placed[i]) && keptClear(placed[k])) continue;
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

// The street-name report over the three Monaco views and the demo city's centre, at street
// scales, north up and turned as following turns the view, day and night: at least 80 % of the
// roads with room for their names carry them, and of the named roads in view at least 30 % carry
// a name at 1:5 000 and 15 % at 1:10 000; no label lies over another label or a symbol. The
// report measures the room itself, apart from the placer.
TEST(MapLabels, StreetNamesOnMostEligibleRoads) {
  struct View3 {
    double lat;
    double lon;
  };
  const View3 monacoViews[] = {{43.7375, 7.4255}, {43.7310, 7.4190}, {43.7420, 7.4260}};
  const View3 demoViews[] = {{55.75, 37.62}};
  struct Case {
    const char* map;
    double scale;
    double turnDeg;
    bool night;
    int eligibleNamedPercent;  // at least, over the views
    int inViewPercent;         // at least, over the views
  };
  struct Aim {
    double scale;
    int inViewPercent;
  };
  const Aim aims[] = {{5000, 30}, {10000, 15}, {25000, 0}};
  std::vector<Case> cases;
  for (const char* map : {"monaco", "democity"}) {
    for (const Aim& aim : aims) {
      for (const double turnDeg : {0.0, 45.0, 200.0}) {
        for (const bool night : {false, true}) {
          cases.push_back({map, aim.scale, turnDeg, night, 80, aim.inViewPercent});
        }
      }
    }
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " 1:" + std::to_string(static_cast<int>(c.scale)) +
                 " turned " + std::to_string(static_cast<int>(c.turnDeg)) +
                 (c.night ? " night" : " day"));
    const bool monaco = std::string(c.map) == "monaco";
    int32_t eligible = 0;
    int32_t eligibleNamed = 0;
    int32_t inView = 0;
    int32_t carrying = 0;
    std::string texts;
    const std::vector<View3> views =
        monaco ? std::vector<View3>(std::begin(monacoViews), std::end(monacoViews))
               : std::vector<View3>(std::begin(demoViews), std::end(demoViews));
    for (const View3& v : views) {
      render::RenderOptions options = View(c.map, v.lat, v.lon, c.scale);
      options.rotationDeg = c.turnDeg;
      options.night = c.night;
      render::FrameRenderer renderer;
      std::string error;
      ASSERT_TRUE(renderer.Open(options, error)) << error;
      jStreetNameReport report;
      ASSERT_EQ(renderer.Draw(&report), 1);
      eligible += report.EligibleCount();
      eligibleNamed += report.EligibleLabelledCount();
      inView += report.InViewCount();
      carrying += report.InViewLabelledCount();
      texts += render::LabelReportText(report);
      ExpectNothingOverlaps(report);
    }
    ASSERT_GE(eligible, 1) << texts;
    ASSERT_GE(inView, 1) << texts;
    EXPECT_GE(100 * eligibleNamed, c.eligibleNamedPercent * eligible) << texts;
    EXPECT_GE(100 * carrying, c.inViewPercent * inView) << texts;
  }
}

// The frame's pixels, row by row.
std::vector<uint16_t> FramePixels(const render::FrameRenderer& renderer) {
  const GraphicsCanvas* canvas = renderer.Canvas();
  std::vector<uint16_t> pixels;
  if (canvas == nullptr) return pixels;
  for (int32_t y = 0; y < canvas->height; ++y) {
    const uint16_t* row = CanvasRow(canvas, y);
    pixels.insert(pixels.end(), row, row + canvas->stride);
  }
  return pixels;
}

// What the declutter placed, as text: each entry's box and text.
std::string PlacedText(const jStreetNameReport& report) {
  std::string out;
  for (const jLabelList::Entry& e : report.Placed()) {
    const jLabelBox& b = e.box;
    for (const jPoint& p : {b.baseStart, b.baseEnd, b.oppositeStart, b.oppositeEnd}) {
      out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    }
    out += std::string(e.text.begin(), e.text.end()) + (e.symbol ? " symbol\n" : "\n");
  }
  return out;
}

// The shapes of bent names kept from one frame to the next: a renderer drawing a view, a moved
// view, the first view again and once more places every label and draws every pixel as a
// renderer that draws the same view once, working every shape out.
TEST(MapLabels, BentNamesKeptBetweenFramesPlaceAsWorkedOutAnew) {
  struct Case {
    const char* map;
    double lat;
    double lon;
    double scale;
    double turnDeg;
  };
  const Case cases[] = {{"monaco", 43.7340, 7.4230, 5000, 0},
                        {"monaco", 43.7340, 7.4230, 5000, 45},
                        {"monaco", 43.7375, 7.4255, 10000, 200},
                        {"democity", 55.75, 37.62, 5000, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " 1:" + std::to_string(static_cast<int>(c.scale)) +
                 " turned " + std::to_string(static_cast<int>(c.turnDeg)));
    render::RenderOptions options = View(c.map, c.lat, c.lon, c.scale);
    options.rotationDeg = c.turnDeg;
    // The views after the first: moved by a few hundred metres, back, and the same again.
    struct Step {
      double lat;
      double lon;
    };
    const Step steps[] = {{c.lat + 0.002, c.lon - 0.002}, {c.lat, c.lon}, {c.lat, c.lon}};
    render::FrameRenderer kept;
    std::string error;
    ASSERT_TRUE(kept.Open(options, error)) << error;
    for (size_t k = 0; k <= std::size(steps); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      if (k > 0) kept.SetView(steps[k - 1].lat, steps[k - 1].lon, c.scale, false);
      jStreetNameReport keptReport;
      ASSERT_EQ(kept.Draw(&keptReport), 1);
      render::FrameRenderer anew;
      ASSERT_TRUE(anew.Open(options, error)) << error;
      for (size_t j = 0; j < k; ++j) anew.SetView(steps[j].lat, steps[j].lon, c.scale, false);
      jStreetNameReport anewReport;
      ASSERT_EQ(anew.Draw(&anewReport), 1);
      EXPECT_EQ(PlacedText(keptReport), PlacedText(anewReport));
      EXPECT_TRUE(FramePixels(kept) == FramePixels(anew));
    }
    // The frames kept the shapes of the names they bent, within the bound.
    const std::shared_ptr<street_names::ShapedCurves>& shapes =
        kept.Context()->labelList.ShapedCurves();
    ASSERT_TRUE(shapes != nullptr);
    EXPECT_GT(shapes->Count(), 0u);
    EXPECT_LE(shapes->Count(), street_names::kMaxShapedCurves);
  }
}

// In the tilted view with the horizon in view, street names keep out of the haze over the far
// ground under it (it fades out over 65 rows) and of the compressed ground below that.
TEST(MapLabels, TiltedStreetNamesStayClearOfTheHaze) {
  struct Case {
    const char* map;
    double lat;
    double lon;
    double turnDeg;
  };
  const Case cases[] = {{"monaco", 43.7375, 7.4255, 45.0}, {"democity", 55.75, 37.62, 200.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    render::RenderOptions options = View(c.map, c.lat, c.lon, 5000);
    options.rotationDeg = c.turnDeg;
    options.tilt = 0.2;
    options.tiltDeg = 78.0;
    options.fieldOfViewDeg = 80.0;
    render::FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    jStreetNameReport report;
    ASSERT_EQ(renderer.Draw(&report), 1);
    const jDrawContext& context = *renderer.Context();
    ASSERT_NE(context.horizonFlag, 0);
    const int32_t hazeEnd = context.horizonRow + 65;
    ASSERT_GT(context.horizonRow, 0);
    int32_t names = 0;
    for (const jLabelList::Entry& entry : report.Placed()) {
      if (report.Roads().count(entry.text) == 0) continue;
      ++names;
      for (const jPoint& p : {entry.box.baseStart, entry.box.baseEnd, entry.box.oppositeStart,
                              entry.box.oppositeEnd}) {
        EXPECT_GE(p.y, hazeEnd) << std::string(entry.text.begin(), entry.text.end());
      }
    }
    EXPECT_GE(names, 1);
  }
}

// The report's own lines: a frame without eligible roads says so rather than 100 %, and the
// share of named roads in view is given.
TEST(MapLabels, TheReportSaysWhenNoRoadIsEligible) {
  jStreetNameReport report;
  EXPECT_NE(render::LabelReportText(report).find("no eligible roads"), std::string::npos);
  EXPECT_NE(render::LabelReportText(report).find("no named roads in view"), std::string::npos);
  report.Seen(u"Rue Longue", 300.0, 200.0, 0.0);
  report.Seen(u"Boulevard Court", 120.0, 180.0, 100.0);  // room only for its short form
  report.Seen(u"Avenue Courte", 40.0, 150.0, 110.0);     // no room at all
  report.Seen(u"Rue Ailleurs", 0.0, 150.0, 0.0);         // outside the view
  report.Labelled(u"Rue Longue");
  EXPECT_EQ(report.EligibleCount(), 2);
  EXPECT_EQ(report.EligibleLabelledCount(), 1);
  EXPECT_EQ(report.InViewCount(), 3);
  EXPECT_EQ(report.InViewLabelledCount(), 1);
  const std::string text = render::LabelReportText(report);
  EXPECT_NE(text.find("named 1 of 2 eligible roads (50%)"), std::string::npos) << text;
  EXPECT_NE(text.find("1 of 3 named roads in view carry a name (33%)"), std::string::npos)
      << text;
}

// The report's room leaves out the rectangles kept clear of labels (the compass, the scale bar),
// as the placer does: a road under them has no room there, and one wholly under them is not in
// view.
TEST(MapLabels, TheReportCountsNoRoomUnderWhatIsKeptClear) {
  jLabelList list;
  const jBox compass{100, 80, 150, 120};
  list.Add({{100, 120}, {150, 120}, {100, 80}, {150, 80}}, {});
  list.Add({{300, 320}, {350, 320}, {300, 280}, {350, 280}}, u"Rue Longue");
  list.Add({{300, 420}, {350, 420}, {300, 380}, {350, 380}}, {}, true);
  const std::vector<jBox> keptClear = KeptClearBoxes(list);
  ASSERT_EQ(keptClear.size(), 1u);
  EXPECT_EQ(keptClear[0].left, compass.left);
  EXPECT_EQ(keptClear[0].top, compass.top);
  EXPECT_EQ(keptClear[0].right, compass.right);
  EXPECT_EQ(keptClear[0].bottom, compass.bottom);

  const jBox view{0, 0, 479, 639};
  struct Case {
    const char* what;
    std::vector<jPointD> road;
    double room;  // with the compass kept clear
  };
  const Case cases[] = {
      {"across it", {{0, 100}, {400, 100}}, 250.0},
      {"across it, the other way", {{400, 100}, {0, 100}}, 250.0},
      {"bent at it", {{0, 100}, {125, 100}, {125, 400}}, 280.0},
      {"wholly under it", {{110, 90}, {140, 110}}, 0.0},
      {"beside it", {{0, 200}, {400, 200}}, 400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t n = static_cast<int32_t>(c.road.size());
    EXPECT_NEAR(ReportRoomInView(c.road.data(), n, view, 10.0, keptClear), c.room, 1.0);
    EXPECT_GT(ReportRoomInView(c.road.data(), n, view, 10.0), 0.0);
  }
}

}  // namespace
