// The render tool: its command line, and frames of the demo city drawn headless through the map
// drawing pass, checked by their pixels, their texts and the files written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/draw/labels/jTextTrace.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoJams.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

// Every case starts from a line that has all the required options; the case list shows which
// values the parser rejects and where each range ends.
TEST(RenderOptions, CommandLine) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool ok;
  };
  // Folder, map, latitude, longitude and output file: the smallest accepted command line ("no lat"
  // fails without one of them).
  const std::vector<std::string> base = {"--folder", "f", "--map", "m", "--lat", "55.75",
                                         "--lon",    "37.62", "--out", "o.bmp"};
  // Extra options go after the base ones, so a case such as "--lat 90" repeats an option the base
  // already gave.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Ranges shown by the cases: rotation accepts -45 but not 360, tilt at most 1, jam mode below 4,
  // graph overlay up to 7, panel turn within half a turn; help succeeds alone but not after a bad
  // value.
  const Case cases[] = {
      {"all given", with({"--scale", "5000", "--size", "480x640", "--night"}), true},
      {"defaults", base, true},
      {"no lat", {"--folder", "f", "--map", "m", "--lon", "1", "--out", "o"}, false},
      {"size without x", with({"--size", "480"}), false},
      {"size too small", with({"--size", "8x8"}), false},
      {"scale not a number", with({"--scale", "5k"}), false},
      {"scale zero", with({"--scale", "0"}), false},
      {"latitude at the pole", with({"--lat", "90"}), false},
      {"unknown option", with({"--zoom", "2"}), false},
      {"value missing", with({"--scale"}), false},
      {"help alone", {"--help"}, true},
      {"help after a bad value", with({"--scale", "0", "-h"}), false},
      {"panel values", with({"--panel", "style=2,status=<On Route>,turn=-45,next=350,speed=54"}),
       true},
      {"panel finish", with({"--panel", "turn=finish,left=120,time=62,fix=1"}), true},
      {"panel item without value", with({"--panel", "style"}), false},
      {"panel style out of range", with({"--panel", "style=3"}), false},
      {"panel unknown key", with({"--panel", "colour=3"}), false},
      {"panel turn beyond half a turn", with({"--panel", "turn=200"}), false},
      {"route line and tilt", with({"--route-line", "r.way", "--tilt", "0.2"}), true},
      {"tilt beyond 1", with({"--tilt", "2"}), false},
      {"rotated", with({"--rotate", "315"}), true},
      {"rotated a whole turn", with({"--rotate", "360"}), false},
      {"rotation not a number", with({"--rotate", "east"}), false},
      {"jams", with({"--jams", "--jam-mode", "2"}), true},
      {"jam mode out of range", with({"--jams", "--jam-mode", "4"}), false},
      {"graph overlay", with({"--graph-overlay", "7"}), true},
      {"graph overlay beyond its flags", with({"--graph-overlay", "8"}), false},
  };
  // Each case parses into fresh options; a successful parse must leave the error text empty.
  for (const Case& c : cases) {
    RenderOptions options;
    std::string error;
    EXPECT_EQ(render::ParseRenderOptions(c.args, options, error), c.ok) << c.label << ": " << error;
    if (c.ok) {
      EXPECT_TRUE(error.empty()) << c.label;
    }
  }
  // The "all given" line again, now checking that "480x640" is width then height.
  RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(with({"--scale", "5000", "--size", "480x640", "--night"}),
                                         options, error));
  EXPECT_EQ(options.width, 480);
  EXPECT_EQ(options.height, 640);
  EXPECT_DOUBLE_EQ(options.scale, 5000.0);
  EXPECT_TRUE(options.night);
  // Without --panel no panel is drawn, and rotation defaults to 0 degrees.
  EXPECT_FALSE(options.panel);
  EXPECT_EQ(options.rotationDeg, 0.0);
  ASSERT_TRUE(render::ParseRenderOptions(with({"--rotate", "-45"}), options, error));
  EXPECT_DOUBLE_EQ(options.rotationDeg, -45.0);
  EXPECT_FALSE(options.help);
  // Once -h is seen the parse succeeds although lat, lon and out are missing and an unknown option
  // follows it.
  ASSERT_TRUE(render::ParseRenderOptions({"--folder", "f", "-h", "--zoom"}, options, error));
  EXPECT_TRUE(options.help);
  // Panel values parsed on their own: comma-separated key=value items, the status kept verbatim
  // with its brackets and space.
  ASSERT_TRUE(render::ParsePanelValues("style=2,status=<Off route>,turn=-45,next=350,left=12300,"
                                       "time=3720,speed=54,fix=2",
                                       options, error))
      << error;
  EXPECT_TRUE(options.panel);
  EXPECT_EQ(options.panelStyle, 2);
  EXPECT_EQ(options.panelStatus, u"<Off route>");
  EXPECT_EQ(options.panelInputs.maneuverKind, kPanelTurn);
  EXPECT_EQ(options.panelInputs.turnAngleDeg, -45);
  EXPECT_EQ(options.panelInputs.maneuverDistanceM, 350);
  EXPECT_EQ(options.panelInputs.remainingDistanceM, 12300);
  EXPECT_EQ(options.panelInputs.remainingTimeS, 3720);
  // The speed is given in km/h and stored in metres per second: 54 / 3.6 = 15.
  EXPECT_DOUBLE_EQ(options.panelInputs.speedMps, 15.0);
  EXPECT_EQ(options.panelInputs.fixState, 2);
  // The output's extension is swapped for .png, or .png is appended when the file name has none;
  // the dot in the folder "a.b" is not taken as an extension.
  EXPECT_EQ(render::PngPathFor("a/frame.bmp"), "a/frame.png");
  EXPECT_EQ(render::PngPathFor("a.b/frame"), "a.b/frame.png");
}

// A program folder with the demo city and a glyph font that has the map's faces.
class DemoFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test font's faces lack most characters; each miss would be a line of output.
    platform::SetDebugOutputSink([](std::string_view) {});
    // An assertion failing in SetUp stops the test before its body runs.
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  }

  // Passes an empty sink, undoing the silencing one that SetUp set.
  void TearDown() override { platform::SetDebugOutputSink({}); }

  // Starts from the demo city's view and only overrides scale, size and palette; the output goes
  // into the test's own folder, where frame.png also appears once a frame is written.
  RenderOptions Options(double scale, int32_t width, int32_t height, bool night) const {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = scale;
    options.width = width;
    options.height = height;
    options.night = night;
    options.out = m_folder.NativePath() + "frame.bmp";
    return options;
  }

  // Pixels of the canvas that differ from the background, and pixels equal to colour within
  // the box.
  static int32_t CountOther(const GraphicsCanvas* canvas, uint16_t background) {
    // Rows are read through CanvasRow and only width pixels per row are counted, so any padding
    // past the width never adds to the count.
    int32_t count = 0;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      for (int32_t x = 0; x < canvas->width; ++x) count += row[x] != background ? 1 : 0;
    }
    return count;
  }
  // The box is inclusive on all four sides and is not clipped, so it must lie inside the canvas;
  // {0, 280, 120, 319} covers 121 x 40 pixels at the bottom left of a 240 x 320 frame.
  static int32_t CountColour(const GraphicsCanvas* canvas, uint16_t colour, const jBox& box) {
    int32_t count = 0;
    for (int32_t y = box.top; y <= box.bottom; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      for (int32_t x = box.left; x <= box.right; ++x) count += row[x] == colour ? 1 : 0;
    }
    return count;
  }

  // A temporary program folder for each test; the demo city and every written file live in it.
  testsupport::ScopedProgramFolder m_folder;
};

// The smoke test: one frame of the demo city, with map content all over it, texts, and the
// scale bar in the auto-zoom colour at the bottom left.
TEST_F(DemoFrame, DrawsTheCityWithItsScaleBar) {
  // Records every text drawn while it exists, which the street-name check below reads.
  ScopedTextTrace trace;
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(Options(25000, 240, 320, false), error)) << error;
  // Draw returns 1 for a drawn frame; every test asserts this before looking at pixels.
  ASSERT_EQ(renderer.Draw(), 1);

  const GraphicsCanvas* canvas = renderer.Canvas();
  render::RenderContext& context = *renderer.Context();
  // The background colour converted to the canvas's pixel format, so it can be compared with raw
  // pixels.
  const uint16_t background = ColorToPixel(canvas, context.backgroundColor);
  // More than half the frame, 38 400 of 76 800 pixels, must differ from the background.
  EXPECT_GT(CountOther(canvas, background), 240 * 320 / 2);

  // The red scale-bar check only makes sense with auto-zoom on, so it is asserted first.
  ASSERT_EQ(context.autoZoom, 1);
  // More than 20 pixels of this red must lie in the bottom-left corner box.
  const uint16_t autoZoomRed = ColorToPixel(canvas, context.MakeColor(192, 0, 0));
  const jBox scaleBarCorner{0, 320 - 40, 120, 319};
  EXPECT_GT(CountColour(canvas, autoZoomRed, scaleBarCorner), 20);

  bool streetName = false;
  for (const jTextTraceEntry& entry : trace.Entries()) {
    streetName = streetName || entry.text.find(u"Street") != std::u16string::npos;
  }
  EXPECT_TRUE(streetName) << "no street name among " << trace.Entries().size() << " texts";
  // An empty context message, its first character being the terminating zero.
  EXPECT_EQ(context.Message()[0], u'\0');

  // Without auto-zoom the scale bar is black.
  context.autoZoom = 0;
  // The same renderer draws again with the changed context, so no red may be left in the corner.
  ASSERT_EQ(renderer.Draw(), 1);
  EXPECT_EQ(CountColour(canvas, autoZoomRed, scaleBarCorner), 0);
}

// The frame without names, the benchmarks' figure beside a peer drawn without text: the same
// map without the streets' names, which the frame with names draws.
TEST_F(DemoFrame, NamesCanBeLeftOut) {
  // Indexed by the loop's bool: [1] with names, [0] without.
  int streetNames[2] = {0, 0};
  size_t texts[2] = {0, 0};
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "names shown" : "names left out");
    ScopedTextTrace trace;
    FrameRenderer renderer;
    std::string error;
    RenderOptions options = Options(25000, 240, 320, false);
    options.names = shown;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    const GraphicsCanvas* canvas = renderer.Canvas();
    EXPECT_GT(CountOther(canvas, ColorToPixel(canvas, renderer.Context()->backgroundColor)),
              240 * 320 / 2);
    for (const jTextTraceEntry& entry : trace.Entries()) {
      // An entry counts once for each of these words it contains.
      for (const char16_t* kind : {u"Street", u"Avenue", u"Road", u"prospekt"}) {
        streetNames[shown] += entry.text.find(kind) != std::u16string::npos ? 1 : 0;
      }
    }
    texts[shown] = trace.Entries().size();
  }
  // Names drawn: more than 3 street names; left out: none, and fewer texts in all, though other
  // texts may still appear.
  EXPECT_GT(streetNames[1], 3);
  EXPECT_EQ(streetNames[0], 0);
  EXPECT_LT(texts[0], texts[1]);
}

// The demo city's jams: symbols with their speeds in mode 2; without a jam file the frame is
// drawn without them.
TEST_F(DemoFrame, DrawsTheJamFileAndTheRoadGraph) {
  // Counts the entries whose text is exactly the given string.
  auto speedTexts = [](const ScopedTextTrace& trace, const std::u16string& text) {
    int count = 0;
    for (const jTextTraceEntry& entry : trace.Entries()) count += entry.text == text;
    return count;
  };
  // Jams shown in mode 2 at 1:10 000; every renderer below is opened with these options.
  RenderOptions options = Options(10000, 240, 320, false);
  options.jams = true;
  options.jamMode = 2;
  {
    // Each block has its own trace and renderer, so texts from the two frames never mix.
    ScopedTextTrace trace;
    FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    // No jam file exists yet, so no "15" speed text is drawn.
    EXPECT_EQ(speedTexts(trace, u"15"), 0);
  }
  // The jam file is written before the next renderer is opened, so that renderer finds it.
  ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"democity.jam"),
                                            mapgen::BuildDemoJams(mapgen::CityOptions{10, 1})));
  {
    ScopedTextTrace trace;
    FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    EXPECT_GT(speedTexts(trace, u"15"), 0);
  }
  // The road graph's speeds, without jams.
  options.jams = false;
  options.scale = 5000;
  options.graphOverlay = 4;
  ScopedTextTrace trace;
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  EXPECT_EQ(speedTexts(trace, u"15"), 0);
  EXPECT_GT(speedTexts(trace, u"50") + speedTexts(trace, u"40"), 0);
}

// A route file drawn as the active route line: the route's blue band and yellow core cross the
// frame; a file that is not a route file stops the tool.
TEST_F(DemoFrame, DrawsARouteFileAsTheRouteLine) {
  RenderOptions options = Options(10000, 240, 320, false);
  const double lat = options.latitudeDeg;
  const double lon = options.longitudeDeg;
  // Three points formatted with eight decimals fit the buffer: from 0.004 degrees south-west of
  // the centre, through it, to north-east of it.
  char text[160];
  std::snprintf(text, sizeof text, "1|3\n%.8f %.8f\n%.8f %.8f\n%.8f %.8f\n", lat - 0.004,
                lon - 0.004, lat, lon, lat + 0.004, lon + 0.001);
  options.routeLineFile = m_folder.NativePath() + "drive.way";
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(options.routeLineFile), text));
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  const GraphicsCanvas* canvas = renderer.Canvas();
  render::RenderContext& context = *renderer.Context();
  const jBox all{0, 0, 239, 319};
  EXPECT_GT(CountColour(canvas, ColorToPixel(canvas, context.MakeColor(255, 255, 0)), all), 500);
  EXPECT_GT(CountColour(canvas, ColorToPixel(canvas, context.MakeColor(0, 0, 255)), all), 200);
  // The route's name is the file name without its extension: "drive.way" gives "drive".
  EXPECT_EQ(std::u16string(context.routeLine.name), u"drive");

  // The same path with another header: Open must now fail and name the route file in its error.
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(options.routeLineFile), "2|0\n"));
  FrameRenderer refused;
  EXPECT_FALSE(refused.Open(options, error));
  EXPECT_NE(error.find("route file"), std::string::npos) << error;
}

// Every scale and palette must draw: more than half the frame, or more than 500 pixels at 1:200
// 000 and beyond.
TEST_F(DemoFrame, EveryScaleAndPaletteDrawsSomething) {
  struct Case {
    double scale;
    int32_t width;
    int32_t height;
    bool night;
  };
  const Case cases[] = {{5000, 240, 320, false},   {5000, 480, 640, true},
                        {25000, 480, 640, true},   {200000, 240, 320, false},
                        {200000, 480, 640, true}};
  for (const Case& c : cases) {
    FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(Options(c.scale, c.width, c.height, c.night), error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    const GraphicsCanvas* canvas = renderer.Canvas();
    const uint16_t background = ColorToPixel(canvas, renderer.Context()->backgroundColor);
    // At 1:200 000 the city is a small patch in the middle.
    const int32_t least = c.scale >= 200000 ? 500 : c.width * c.height / 2;
    EXPECT_GT(CountOther(canvas, background), least)
        << "1:" << c.scale << " " << c.width << "x" << c.height << (c.night ? " night" : " day");
  }
}

TEST_F(DemoFrame, WritesTheBitmapAndThePngOfTheSameFrame) {
  FrameRenderer renderer;
  std::string error;
  const RenderOptions options = Options(5000, 240, 320, true);
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  // Writes the bitmap at the given path and the PNG next to it.
  ASSERT_TRUE(renderer.Write(options.out, error)) << error;

  EXPECT_TRUE(platform::FileExists(m_folder.File(u"frame.bmp")));
  std::string png;
  ASSERT_TRUE(platform::ReadWholeFile(m_folder.File(u"frame.png"), png));
  testsupport::RgbImage image;
  ASSERT_TRUE(testsupport::DecodePng(png, image, error)) << error;
  const testsupport::RgbImage expected = testsupport::CanvasToRgb(renderer.Canvas());
  EXPECT_EQ(image.width, 240);
  EXPECT_EQ(image.height, 320);
  // The decoded PNG must match the canvas pixel for pixel once both are converted to RGB.
  EXPECT_EQ(image.rgb, expected.rgb);
}

TEST_F(DemoFrame, AMissingMapIsReported) {
  RenderOptions options = Options(5000, 240, 320, false);
  options.map = "nowhere";
  FrameRenderer renderer;
  std::string error;
  EXPECT_FALSE(renderer.Open(options, error));
  // The error names the file looked for: the map name with ".dcm".
  EXPECT_NE(error.find("nowhere.dcm"), std::string::npos) << error;
}

TEST_F(DemoFrame, ThePanelIsDrawnOverTheMapWithTheGivenValues) {
  RenderOptions options = Options(25000, 240, 320, false);
  std::string error;
  ASSERT_TRUE(render::ParsePanelValues("style=1,status=<On Route>,turn=90,next=350,left=12300,"
                                       "time=3720,speed=54",
                                       options, error));
  FrameRenderer renderer;
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  // A copy of every row, stride included, to compare with after the panel is drawn.
  std::vector<uint16_t> before(renderer.Canvas()->pixels,
                               renderer.Canvas()->pixels + renderer.Canvas()->stride * 320);
  // The trace starts after the map is drawn, so it holds only the panel's texts.
  ScopedTextTrace trace;
  renderer.DrawPanel(options);
  std::u16string texts;
  for (const jTextTraceEntry& entry : trace.Entries()) texts += entry.text + u"|";
  EXPECT_NE(texts.find(u"350"), std::u16string::npos) << platform::Utf16ToUtf8(texts);
  EXPECT_NE(texts.find(u"<On Route>"), std::u16string::npos) << platform::Utf16ToUtf8(texts);
  // The panel covers the top of the frame; the middle of the map is left as it was.
  const GraphicsCanvas* canvas = renderer.Canvas();
  int32_t changedTop = 0;
  // Row 10 lies under the panel: more than 100 of its 240 pixels must change, while the pixel at
  // (120, 200) stays as it was.
  const int32_t row = 10 * canvas->stride;
  for (int32_t x = 0; x < 240; ++x) changedTop += canvas->pixels[row + x] != before[row + x];
  EXPECT_GT(changedTop, 100);
  EXPECT_EQ(canvas->pixels[200 * canvas->stride + 120], before[200 * canvas->stride + 120]);
}

// Exit status 0 for a written frame, 2 for a command line missing its required options, 1 for a
// map that cannot be opened.
TEST_F(DemoFrame, TheToolsExitStatus) {
  const RenderOptions options = Options(25000, 240, 320, false);
  EXPECT_EQ(render::RunRender({"--folder", options.folder, "--map", "democity", "--lat", "55.75",
                               "--lon", "37.62", "--scale", "25000", "--size", "240x320",
                               "--out", options.out}),
            0);
  EXPECT_TRUE(platform::FileExists(m_folder.File(u"frame.png")));
  EXPECT_EQ(render::RunRender({"--folder", options.folder}), 2);
  EXPECT_EQ(render::RunRender({"--folder", options.folder, "--map", "absent", "--lat", "1",
                               "--lon", "1", "--out", options.out}),
            1);
}

// A found route: planned through the context, drawn along the roads with its flags; the route
// options are checked together; no route stops the tool with status 1.
TEST_F(DemoFrame, PlansAndDrawsAFoundRoute) {
  RenderOptions options = Options(10000, 240, 320, false);
  std::string error;
  // The route options parse together: from and to as "lat,lon", one via point, a heading and fit.
  ASSERT_TRUE(ParseRenderOptions({"--folder", options.folder, "--map", "democity", "--lat",
                                  "55.75", "--lon", "37.62", "--from", "55.745,37.61", "--to",
                                  "55.752,37.625", "--via", "55.75,37.62", "--heading", "45",
                                  "--fit", "--out", options.out},
                                 options, error))
      << error;
  EXPECT_TRUE(options.route.fit);
  EXPECT_EQ(options.route.via.size(), 1u);
  // The via point is dropped before opening, so the route runs from start to finish only; the size
  // is set again after parsing.
  options.route.via.clear();
  options.width = 240;
  options.height = 320;
  FrameRenderer renderer;
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  const GraphicsCanvas* canvas = renderer.Canvas();
  render::RenderContext& context = *renderer.Context();
  const jBox all{0, 0, 239, 319};
  // More than 300 pixels of the route's yellow core must be drawn.
  EXPECT_GT(CountColour(canvas, ColorToPixel(canvas, context.MakeColor(255, 255, 0)), all), 300);

  RenderOptions bad;
  // Refused: a start without a finish, latitude 91, fit with no route, a heading of 360; the first
  // argument labels any failure.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "55.745,37.61"}, {"--to", "91,0", "--from", "1,1"},
        {"--fit"}, {"--from", "1,1", "--to", "1,1", "--heading", "360"}}) {
    std::vector<std::string> all_args{"--folder", "f", "--map", "m", "--lat", "1", "--lon", "1",
                                      "--out", "o.bmp"};
    all_args.insert(all_args.end(), args.begin(), args.end());
    EXPECT_FALSE(ParseRenderOptions(all_args, bad, error)) << args[0];
  }
  // A start at 10,10 gives no route, which ends the tool with status 1.
  EXPECT_EQ(render::RunRender({"--folder", options.folder, "--map", "democity", "--lat", "55.75",
                               "--lon", "37.62", "--from", "10,10", "--to", "55.745,37.61",
                               "--out", options.out}),
            1);
}

}  // namespace
