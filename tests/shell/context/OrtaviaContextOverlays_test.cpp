// The overlay pass of the application context over a finished frame: the marker buttons with
// their images (normal or double size by the screen), the slide-show that hides them, the
// highlighted object drawn in one frame, the GPS port-search indicator, the on-screen buttons,
// where the navigation panel ends, and the marker buttons' rectangles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/graphics/graphics.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/context/OrtaviaContext.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/FakeContextHost.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace {

using testsupport::CountPixels;
using testsupport::Rgb565;

using testsupport::kBlue565;
using testsupport::kGreen565;
constexpr uint16_t kMagenta = Rgb565(255, 0, 255);
constexpr uint16_t kYellow = Rgb565(255, 255, 0);
using testsupport::kRed565;

// A square icon: a two-pixel magenta frame round a solid square of colour.
gifwriter::GifSpec Icon(int32_t side, gifwriter::GifColor colour) {
  gifwriter::GifSpec spec;
  spec.globalColors = {{255, 0, 255}, colour};
  gifwriter::GifFrame frame;
  frame.width = side;
  frame.height = side;
  frame.pixels.assign(static_cast<size_t>(side) * side, 0);
  for (int32_t y = 2; y < side - 2; ++y) {
    for (int32_t x = 2; x < side - 2; ++x) frame.pixels[static_cast<size_t>(y) * side + x] = 1;
  }
  spec.frames.push_back(frame);
  return spec;
}

// The skin images the map draws: blue at normal size, green at double size; the GPS button's
// yellow.
bool WriteTestPack(const std::u16string& path) {
  testsupport::SkinPackBuilder pack;
  for (const char* name :
       {"cm_start", "cm_finish", "cm_addbookmark", "cm_point", "cm_delpoint", "cm_info"}) {
    pack.AddGif(std::string("day/") + name + ".gif", Icon(30, {0, 0, 255}));
    pack.AddGif(std::string("day_2x/") + name + ".gif", Icon(60, {0, 255, 0}));
  }
  for (const char* name : {"set_gps", "functions_GPS_off"}) {
    pack.AddGif(std::string("day/") + name + ".gif", Icon(30, {255, 255, 0}));
    pack.AddGif(std::string("day_2x/") + name + ".gif", Icon(60, {255, 255, 0}));
  }
  return pack.WriteTo(path);
}

// The demo city and the program's font from the build's program folder.
std::u16string DemoFolder() { return platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR); }

struct Screen {
  int32_t width;
  int32_t height;
  int32_t dpi;
};

// A context over a headless screen, in a program folder with the test pack and the font.
class OverlayRig {
 public:
  explicit OverlayRig(const Screen& screen)
      : display(platform::fw::DisplayConfig{screen.width, screen.height, screen.dpi}) {
    std::string font;
    if (platform::ReadWholeFile(DemoFolder() + u"/system.oaf", font)) {
      platform::WriteFileAtomically(folder.File(u"system.oaf"), font);
    }
    EXPECT_TRUE(WriteTestPack(folder.File(u"LangPack.rsr")));
    store = profile.Open();
    context = std::make_unique<OrtaviaContext>(&display, *store);
    context->SetHost(&host);
    // As after the start-up drawing, which lifts the hold the context is made with.
    context->drawingHold = 0;
    context->SetViewSize(screen.width, screen.height);
    rect = jBox{0, 0, screen.width - 1, screen.height - 1};
  }
  ~OverlayRig() { context.reset(); }

  // Opens the demo city (the build's, or a copy at path) and shows its middle at scale.
  bool OpenDemoCity(double scale, std::u16string path = DemoFolder() + u"/democity.dcm") {
    if (!testsupport::AddUnopenedMap(*context, path)) return false;
    if (context->SelectMapByName(path) != 0) return false;
    jChartSet* set = jChartSet::Of(context->CurrentChartSet());
    if (set == nullptr || context->ChooseCell(set) == nullptr) return false;
    const jChartEntry* base = set->Entry(set->LastBaseEntry());
    if (base == nullptr) return false;
    const jGeoPoint centre{(static_cast<double>(base->north) + base->south) / 2,
                           (static_cast<double>(base->west) + base->east) / 2};
    const jPoint middle{(rect.right + 1) / 2, (rect.bottom + 1) / 2};
    context->SetView(scale, &centre, &middle);
    return true;
  }

  GraphicsCanvas* Frame() {
    context->Present(nullptr, rect);
    return context->Canvas(1);
  }

  testsupport::ScopedProgramFolder folder;
  testsupport::TempProfile profile;
  platform::fw::HeadlessDisplay display;
  std::unique_ptr<platform::SettingsStore> store;
  testsupport::FakeContextHost host;
  std::unique_ptr<OrtaviaContext> context;
  jBox rect;
};

struct OverlaysTest : ::testing::Test {
  OverlaysTest() { shellbase::SetUiCodePage(1252); }
  testsupport::QuietDebugOutput quiet;
  testsupport::FakeClock clock;
};

TEST_F(OverlaysTest, MarkerButtonsTakeDoubleImagesOnLargeScreens) {
  struct Case {
    Screen screen;
    bool doubleImages;
  };
  for (const Case& c : {Case{{240, 320, 96}, false}, Case{{480, 640, 192}, true},
                        Case{{320, 240, 96}, false}}) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    OverlayRig rig(c.screen);
    rig.context->SetValue("TouchButtons2", 0);
    GraphicsCanvas* frame = rig.Frame();
    ASSERT_NE(frame, nullptr);
    const int64_t blueBefore = CountPixels(frame, kBlue565);
    const int64_t greenBefore = CountPixels(frame, kGreen565);
    rig.context->markerMode = 2;
    frame = rig.Frame();
    const int64_t blue = CountPixels(frame, kBlue565) - blueBefore;
    const int64_t green = CountPixels(frame, kGreen565) - greenBefore;
    // Six icons drawn at two thirds: 30 pixels become 20 with 18 coloured (60: 40 and 38);
    // magenta never shows.
    if (c.doubleImages) {
      EXPECT_EQ(blue, 0);
      EXPECT_EQ(green, 6 * 38 * 38);
    } else {
      EXPECT_EQ(green, 0);
      EXPECT_EQ(blue, 6 * 18 * 18);
    }
    EXPECT_EQ(CountPixels(frame, kMagenta), 0);
    EXPECT_EQ(rig.context->markerMode.load(), 2);
  }
}

TEST_F(OverlaysTest, NoMarkerButtonsWhileTheTurnSlideShowRuns) {
  OverlayRig rig({240, 320, 96});
  rig.context->SetValue("TouchButtons2", 0);
  const int64_t plain = CountPixels(rig.Frame(), kBlue565);
  rig.context->markerMode = 2;
  rig.context->slideShow = 3;
  EXPECT_EQ(CountPixels(rig.Frame(), kBlue565), plain);
  EXPECT_EQ(rig.context->markerMode.load(), 2);
  rig.context->slideShow = 0;
  EXPECT_EQ(CountPixels(rig.Frame(), kBlue565), plain + 6 * 18 * 18);
}

TEST_F(OverlaysTest, AJustHiddenMarkerIsClearedByTheNextOverlayPaint) {
  OverlayRig rig({240, 320, 96});
  const int64_t plain = CountPixels(rig.Frame(), kBlue565);
  rig.context->markerMode = 1;
  EXPECT_EQ(CountPixels(rig.Frame(), kBlue565), plain);
  EXPECT_EQ(rig.context->markerMode.load(), 0);
}

TEST_F(OverlaysTest, TheGpsButtonShowsSetGpsUntilTheMarkerCoversTheButtons) {
  OverlayRig rig({240, 320, 96});
  rig.context->SetValue("TouchButtons2", 0x88);
  GraphicsCanvas* frame = rig.Frame();
  // The yellow icon in the bottom row's centred cell.
  const int32_t s = ButtonSize(rig.context->PointScale());
  EXPECT_EQ(testsupport::PixelAt(frame, 120, 319 - s / 2), kYellow);
  EXPECT_GT(CountPixels(frame, kYellow), 0);

  rig.context->markerMode = 2;
  rig.context->Invalidate(1);
  EXPECT_EQ(CountPixels(rig.Frame(), kYellow), 0);
}

TEST_F(OverlaysTest, ThePortSearchShowsFiveBarsAtTheBottomRight) {
  OverlayRig rig({240, 320, 96});
  rig.context->SetValue("TouchButtons2", 0);
  // Bars of round(4 p) = 5 pixels: 5 x 5 + 4 gaps wide, up to 25 high.
  const int32_t columns = 5 * 5 + 4 + 3;
  auto redInCorner = [&](GraphicsCanvas* frame) {
    int64_t count = 0;
    for (int32_t y = 320 - 30; y < 320; ++y) {
      for (int32_t x = 240 - columns; x < 240; ++x)
        count += testsupport::PixelAt(frame, x, y) == kRed565;
    }
    return count;
  };
  EXPECT_EQ(redInCorner(rig.Frame()), 0);
  rig.context->portSearchStep = 10;
  // Over ten frames the pattern goes from no outlined bar to five and back.
  int64_t most = 0, least = 1 << 30;
  for (int i = 0; i < 10; ++i) {
    const int64_t red = redInCorner(rig.Frame());
    most = std::max(most, red);
    least = std::min(least, red);
  }
  EXPECT_EQ(most, (5 + 10 + 15 + 20 + 25) * 5);  // all five filled
  EXPECT_GT(least, 0);
  EXPECT_LT(least, most);

  // The port tried delivers a fix before the search's step ends: its signal bars show, not the
  // search's red ones over them.
  rig.context->fixState = 0.9;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(redInCorner(rig.Frame()), 0) << i;
}

TEST_F(OverlaysTest, AHighlightedObjectIsDrawnInExactlyOneFrame) {
  OverlayRig rig({240, 320, 96});
  ASSERT_TRUE(rig.OpenDemoCity(5000.0));
  rig.context->SetValue("TouchButtons2", 0);
  const int64_t plain = CountPixels(rig.Frame(), kRed565);
  jChartSet* set = jChartSet::Of(rig.context->CurrentChartSet());
  ASSERT_NE(set, nullptr);
  jUpdatableChart* chart = set->BaseChart();
  ASSERT_NE(chart, nullptr);
  bool shown = false;
  for (uint32_t index = 1; index < chart->ObjectCount() && !shown; ++index) {
    rig.context->highlightObject = static_cast<int32_t>(index);
    const int64_t red = CountPixels(rig.Frame(), kRed565);
    EXPECT_EQ(rig.context->highlightObject, 0);
    if (red > plain) {
      shown = true;
      EXPECT_EQ(CountPixels(rig.Frame(), kRed565), plain);
    }
  }
  EXPECT_TRUE(shown);
}

TEST_F(OverlaysTest, PanelBottomIsTheManoeuvreAreasLowerEdgeWhileThePanelShows) {
  OverlayRig rig({240, 320, 96});
  EXPECT_EQ(rig.context->PanelBottom(), -1);
  rig.context->routeLineActive = 1;
  // Unit min(240, 320) / 180.
  EXPECT_EQ(rig.context->PanelBottom(), 64);
  rig.context->navPanStyle = 2;
  EXPECT_EQ(rig.context->PanelBottom(), 93);
  rig.context->overviewFlag = 1;
  EXPECT_EQ(rig.context->PanelBottom(), -1);
}

// The car drawn under the panel (the frame before the view moves onto it) leaves the panel as it
// is: the arrow while moving, and the "?" of a car with no heading yet.
TEST_F(OverlaysTest, ACarUnderThePanelLeavesThePanelsPixels) {
  OverlayRig rig({240, 320, 96});
  ASSERT_TRUE(rig.OpenDemoCity(10000));
  OrtaviaContext& context = *rig.context;
  context.routeLineActive = 1;
  const std::vector<jBox> boxes = NavigationPanelBoxes(context);
  ASSERT_FALSE(boxes.empty());
  const jBox& box = boxes.front();
  ASSERT_GT(box.right - box.left, 20);
  ASSERT_GT(box.bottom - box.top, 20);
  const auto at = [&](double x, double y) {
    jGeoPoint point;
    context.ScreenToGeo(x, y, point.latitude, point.longitude);
    return point;
  };
  const auto panelPixels = [&](const jGeoPoint& car) {
    context.guidancePosition = car;
    context.predictedPosition = car;
    context.lastPosition = car;
    context.gpsValid.store(1);
    GraphicsCanvas* frame = rig.Frame();
    std::vector<uint16_t> pixels;
    for (const jBox& b : boxes) {
      for (int32_t y = b.top; y <= b.bottom; ++y) {
        for (int32_t x = b.left; x <= b.right; ++x) {
          pixels.push_back(testsupport::PixelAt(frame, x, y));
        }
      }
    }
    return pixels;
  };
  context.gpsRunning.store(1);
  context.fixState = 1.2;
  struct Case {
    const char* name;
    double speedMps;
    double courseDeg;
  } cases[] = {{"arrow", 10.0, 90.0}, {"no heading", 0.0, kUnsetCourse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.speedMps = c.speedMps;
    context.courseDeg = c.courseDeg;
    context.cursorHeadingDeg = kUnsetCourse;
    // Far beyond the view: no car on screen.
    const std::vector<uint16_t> without = panelPixels(at(120, 2000));
    const std::vector<uint16_t> under =
        panelPixels(at((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0));
    EXPECT_TRUE(under == without);
    // It was drawn (the fix marked as shown), only not over the panel.
    EXPECT_EQ(context.gpsValid.load(), 2);
  }
  context.gpsRunning.store(0);
  context.routeLineActive = 0;
}

// The panel of a road route the router holds takes the top of the view (which labels keep out
// of) while the GPS runs and a finish is set.
TEST_F(OverlaysTest, PanelBottomWhileTheGpsFollowsARouteOfTheRouter) {
  OverlayRig rig({240, 320, 96});
  ASSERT_TRUE(rig.OpenDemoCity(10000));
  OrtaviaContext& context = *rig.context;
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  ASSERT_NE(router, nullptr);
  ASSERT_FALSE(router->HasRoute());
  router->pathCount = 2;  // a route held (its roads are not read here)
  context.routeFinish = jGeoPoint{0.973, 0.6566};
  context.fixState = -3.0;  // the GPS not started
  EXPECT_EQ(context.PanelBottom(), -1);
  context.fixState = 0.9;
  EXPECT_EQ(context.PanelBottom(), 64);
  context.routeFinish = jGeoPoint{kUnsetLatitude, 0.0};
  EXPECT_EQ(context.PanelBottom(), -1);
  router->pathCount = 0;
}

TEST_F(OverlaysTest, TheMapsTextFilesAndWarningClassesComeWithTheMapAndItsTitle) {
  OverlayRig rig({240, 320, 96});
  std::string map;
  ASSERT_TRUE(platform::ReadWholeFile(DemoFolder() + u"/democity.dcm", map));
  const std::u16string path = rig.folder.File(u"democity.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, map));
  // A warning class 1002 (fuel) beside the map, and a file of another map.
  ASSERT_TRUE(platform::WriteFileAtomically(rig.folder.File(u"democity.dcm.fuel.txt"),
                                            "1|Fuel|1252|fuel|0|1002\nStation|55.5|37.25\n"));
  ASSERT_TRUE(platform::WriteFileAtomically(rig.folder.File(u"other.dcm.radar.txt"),
                                            "1|Radar|1252|radar|0|1001\nCamera|55.5|37.25\n"));
  ASSERT_TRUE(rig.OpenDemoCity(5000.0, path));
  // The address index reaches the map through the document's host.
  struct Host final : shellbase::ShellHost {
    jGPSContext* context = nullptr;
    jGPSContext* GetContext() override { return context; }
  } host;
  host.context = rig.context.get();
  shellbase::SetShellHost(&host);
  struct Restore {
    ~Restore() { shellbase::SetShellHost(nullptr); }
  } restore;
  const jChartSet* set = jChartSet::Of(rig.context->CurrentChartSet());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->mapInfoCount, 1);

  rig.context->UpdateTitle();
  EXPECT_FALSE(rig.host.title.empty());
  EXPECT_NE(rig.host.title, u"Trafeo@Brevmo");
  EXPECT_EQ(rig.context->FoundPoints().Head(), nullptr);

  // Bit 1 of the warnings: the fuel stations become found points.
  rig.context->SetValue("WarnPOI", 2);
  rig.context->UpdateTitle();
  ASSERT_NE(rig.context->FoundPoints().Head(), nullptr);
  EXPECT_EQ(rig.context->FoundPoints().Count(), 1);
  rig.context->SetValue("WarnPOI", 1);
  rig.context->UpdateTitle();
  EXPECT_EQ(rig.context->FoundPoints().Head(), nullptr);
}

TEST(MarkerButtonLayoutTest, SixButtonsInTwoRowsByTheScreensShape) {
  struct Case {
    const char* name;
    jBox view;
    int32_t width, height;
    int32_t size, margin;
    std::array<jPoint, 6> origins;
  };
  const Case cases[] = {
      {"portrait", {0, 0, 239, 319}, 240, 320, 76, 3,
       {{{3, 162}, {82, 162}, {161, 162}, {3, 241}, {82, 241}, {161, 241}}}},
      {"landscape", {0, 0, 319, 239}, 320, 240, 76, 3,
       {{{3, 82}, {82, 82}, {3, 161}, {82, 161}, {161, 161}, {241, 161}}}},
      {"double portrait", {0, 0, 479, 639}, 480, 640, 152, 6,
       {{{6, 324}, {164, 324}, {322, 324}, {6, 482}, {164, 482}, {322, 482}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkerButtons buttons = GetMarkerButtons(c.view, c.width, c.height);
    EXPECT_EQ(buttons.size, c.size);
    EXPECT_EQ(buttons.margin, c.margin);
    for (int i = 0; i < kMarkerButtonCount; ++i) {
      EXPECT_EQ(buttons.origins[i].x, c.origins[i].x) << i;
      EXPECT_EQ(buttons.origins[i].y, c.origins[i].y) << i;
    }
  }
}

// ORTNAV_OVERLAY_PICTURES=folder writes the overlay frames on the demo city, day and night, at
// both screen sizes, for a person to look at.
TEST_F(OverlaysTest, WritesOverlayPicturesWhenAsked) {
  const char* out = std::getenv("ORTNAV_OVERLAY_PICTURES");
  if (out == nullptr) GTEST_SKIP() << "ORTNAV_OVERLAY_PICTURES not set";
  for (const Screen screen : {Screen{240, 320, 96}, Screen{480, 640, 192}}) {
    for (bool night : {false, true}) {
      OverlayRig rig(screen);
      ASSERT_TRUE(rig.OpenDemoCity(5000.0));
      rig.context->SetValue("TouchButtons2", 0x1F8C);
      rig.context->SetNightPalette(night ? 1 : 0);
      rig.context->portSearchStep = 0;
      rig.context->markerMode = 0;
      GraphicsCanvas* buttons = rig.Frame();
      const std::string stem = std::string(out) + "/overlay-" + std::to_string(screen.width) +
                               "x" + std::to_string(screen.height) + (night ? "-night" : "-day");
      platform::WriteFileAtomically(platform::Utf8ToUtf16(stem + "-buttons.png"),
                                    testsupport::EncodePng(testsupport::CanvasToRgb(buttons)));
      rig.context->markerMode = 2;
      rig.context->portSearchStep = 3;
      rig.context->Invalidate(1);
      GraphicsCanvas* marker = rig.Frame();
      platform::WriteFileAtomically(platform::Utf8ToUtf16(stem + "-marker.png"),
                                    testsupport::EncodePng(testsupport::CanvasToRgb(marker)));
    }
  }
}

}  // namespace
}  // namespace shell
