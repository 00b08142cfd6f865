// Frames of the demo city whose label pass is kept for a next frame from the same inputs: the
// same view drawn again writes the labels as they were placed, pixel for pixel what a fresh
// renderer draws, and leaves the canvas's text state as placing them did; whatever feeds the
// placing that changes between two frames (the view, the palette, the letters, the text size, a
// route, a panel's box, the names shown) places them again, as a fresh renderer of the changed
// state does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jKeptLabelPass.h"
#include "engine/graphics/graphics.h"
#include "platform/DebugOutput.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/render/FrameRenderer.h"
#include "tools/render/RenderContext.h"
#include "tools/render/RouteFrame.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

using Change = std::function<void(FrameRenderer&)>;

// What the screen lays under and over the map pass.
struct Furniture {
  ColorRef ground = 0xE0E0E0;
  std::vector<jBox> boxes;
};

// What a canvas's text state holds after a frame, comparable between two renderers.
struct TextState {
  std::u16string face;
  double size;
  uint32_t align;
  ColorRef colour;
  int32_t dirCos;
  int32_t dirSin;
  uint32_t bold;
  uint32_t halo;
  ColorRef penColour;

  bool operator==(const TextState&) const = default;
};

TextState TextStateOf(const GraphicsCanvas& c) {
  return {std::u16string(c.requestedFaceName),
          c.textSize,
          c.textAlign,
          c.textColor,
          c.dirCos,
          c.dirSin,
          c.bold,
          c.halo,
          c.color};
}

class KeptLabelPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  RenderOptions Options(double scale) const {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = scale;
    options.width = testsupport::kScreenWidth;
    options.height = testsupport::kScreenHeight;
    return options;
  }

  static void Open(FrameRenderer& renderer, const RenderOptions& options) {
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
  }

  static std::vector<uint16_t> Frame(FrameRenderer& renderer) {
    EXPECT_EQ(renderer.Draw(), 1);
    return Pixels(renderer);
  }

  // The map pass alone, as the program's screen draws it: the canvas cleared to ground, the
  // furniture's boxes kept clear of labels (a panel, the compass).
  static std::vector<uint16_t> MapFrame(FrameRenderer& renderer, const Furniture& furniture) {
    render::RenderContext& context = *renderer.Context();
    GraphicsCanvas* canvas = renderer.Canvas();
    CanvasClear(canvas, furniture.ground);
    context.labelList.Clear();
    context.screenFurniture = furniture.boxes;
    context.labelsClearOfScaleBar = true;
    EXPECT_EQ(context.DrawView(context.FrameDc(), 0, 0, canvas->width - 1, canvas->height - 1), 1);
    return Pixels(renderer);
  }

  static std::vector<uint16_t> Pixels(FrameRenderer& renderer) {
    GraphicsCanvas* canvas = renderer.Canvas();
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      pixels.insert(pixels.end(), row, row + canvas->width);
    }
    return pixels;
  }

  static uint64_t Replayed(FrameRenderer& renderer) {
    return renderer.Context()->labelList.KeptPasses().Replayed();
  }

  // What a renderer opened on options with change made draws first.
  static std::vector<uint16_t> FreshFrame(const RenderOptions& options, const Change& change,
                                          TextState* state = nullptr) {
    FrameRenderer fresh;
    Open(fresh, options);
    change(fresh);
    std::vector<uint16_t> pixels = Frame(fresh);
    EXPECT_EQ(Replayed(fresh), 0u);
    if (state != nullptr) *state = TextStateOf(*fresh.Canvas());
    return pixels;
  }

  testsupport::ScopedProgramFolder m_folder;
};

// Monaco and the demo city, at street scales and beyond, north up and turned, day and night.
TEST_F(KeptLabelPasses, TheSameViewDrawsItsLabelsAsAFreshPlacementDoes) {
  RenderOptions monaco = Options(5000);
  monaco.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  monaco.map = "monaco";
  monaco.latitudeDeg = 43.7340;
  monaco.longitudeDeg = 7.4230;
  for (const RenderOptions& view : {Options(5000), monaco}) {
    for (const double scale : {5000.0, 25000.0}) {
      for (const double turn : {0.0, 45.0, 200.0}) {
        for (const bool night : {false, true}) {
          SCOPED_TRACE(view.map + " 1:" + std::to_string(scale) + " turned " +
                       std::to_string(turn) + (night ? " night" : " day"));
          RenderOptions options = view;
          options.scale = scale;
          options.night = night;
          const Change turned = [turn](FrameRenderer& r) {
            r.Context()->SetRotation(testsupport::kScreenWidth / 2, testsupport::kScreenHeight / 2,
                                     turn * kRadiansPerDegree);
          };
          FrameRenderer renderer;
          Open(renderer, options);
          turned(renderer);
          const std::vector<uint16_t> first = Frame(renderer);
          const TextState placedState = TextStateOf(*renderer.Canvas());
          ASSERT_EQ(Replayed(renderer), 0u);
          ASSERT_GT(renderer.Context()->labelList.KeptPasses().KeptCount(), 0u);

          const std::vector<uint16_t> second = Frame(renderer);
          EXPECT_GT(Replayed(renderer), 0u);
          EXPECT_EQ(second, first);
          // The canvas is left as placing the labels left it, for what is drawn after them.
          EXPECT_TRUE(TextStateOf(*renderer.Canvas()) == placedState);

          TextState freshState{};
          EXPECT_EQ(second, FreshFrame(options, turned, &freshState));
          EXPECT_TRUE(freshState == placedState);
        }
      }
    }
  }
}

// Each change between two frames places the labels again; a fresh renderer opened on the same
// view and changed the same way draws the same frame, and the changed view is kept in its turn.
TEST_F(KeptLabelPasses, EveryChangeOfWhatFeedsThePlacingPlacesAgain) {
  const RenderOptions start = Options(10000);
  const auto setView = [start](double dLat, double dLon, double scale) {
    return [=](FrameRenderer& r, Furniture&) {
      r.SetView(start.latitudeDeg + dLat, start.longitudeDeg + dLon, scale, false);
    };
  };
  struct Case {
    const char* label;
    std::function<void(FrameRenderer&, Furniture&)> change;
  };
  const Case cases[] = {
      {"moved by a pixel", setView(0.0, 0.00002, 10000)},
      {"zoomed", setView(0.0, 0.0, 12000)},
      {"turned",
       [](FrameRenderer& r, Furniture&) {
         r.Context()->SetRotation(testsupport::kScreenWidth / 2, testsupport::kScreenHeight / 2,
                                  45 * kRadiansPerDegree);
       }},
      {"night", [](FrameRenderer& r, Furniture&) { r.Context()->SetNightMode(true); }},
      {"Cyrillic letters", [](FrameRenderer& r, Furniture&) { r.Context()->codePage = 1251; }},
      {"smaller texts", [](FrameRenderer& r, Furniture&) { r.Context()->textScale = 1.0; }},
      {"a route",
       [](FrameRenderer& r, Furniture&) {
         render::RouteFrameOptions route;
         route.haveFrom = true;
         route.haveTo = true;
         route.from = {(mapgen::kCityLatitudeDeg - 0.003) * kRadiansPerDegree,
                       (mapgen::kCityLongitudeDeg - 0.004) * kRadiansPerDegree};
         route.to = {(mapgen::kCityLatitudeDeg + 0.003) * kRadiansPerDegree,
                     (mapgen::kCityLongitudeDeg + 0.004) * kRadiansPerDegree};
         std::string error;
         ASSERT_TRUE(render::PlanFrameRoute(*r.Context(), route, error)) << error;
       }},
      {"a panel's box",
       [](FrameRenderer&, Furniture& f) {
         f.boxes.push_back({0, 0, 300, 160});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FrameRenderer renderer;
    Open(renderer, start);
    Furniture furniture;
    const std::vector<uint16_t> before = MapFrame(renderer, furniture);
    ASSERT_EQ(MapFrame(renderer, furniture), before);
    const uint64_t replayed = Replayed(renderer);
    ASSERT_GT(replayed, 0u);

    c.change(renderer, furniture);
    const std::vector<uint16_t> after = MapFrame(renderer, furniture);
    EXPECT_EQ(Replayed(renderer), replayed);  // placed again
    EXPECT_NE(after, before);

    FrameRenderer fresh;
    Open(fresh, start);
    Furniture freshFurniture;
    c.change(fresh, freshFurniture);
    EXPECT_EQ(after, MapFrame(fresh, freshFurniture));
    EXPECT_EQ(Replayed(fresh), 0u);

    // The changed state is kept in its turn.
    EXPECT_EQ(MapFrame(renderer, furniture), after);
    EXPECT_EQ(MapFrame(renderer, furniture), after);
    EXPECT_GT(Replayed(renderer), replayed);
  }
}

// Labels over other pixels than they were placed over (the ground around the city in another
// grey) are placed again: a halo blends with what lies beneath it.
TEST_F(KeptLabelPasses, OtherPixelsUnderTheLabelsPlaceThemAgain) {
  const RenderOptions options = Options(50000);
  FrameRenderer renderer;
  Open(renderer, options);
  Furniture furniture;
  const std::vector<uint16_t> before = MapFrame(renderer, furniture);
  ASSERT_EQ(MapFrame(renderer, furniture), before);
  const uint64_t replayed = Replayed(renderer);
  ASSERT_GT(replayed, 0u);
  furniture.ground = 0xA0A0A0;
  const std::vector<uint16_t> after = MapFrame(renderer, furniture);
  EXPECT_NE(after, before);
  EXPECT_EQ(Replayed(renderer), replayed);
  FrameRenderer fresh;
  Open(fresh, options);
  EXPECT_EQ(after, MapFrame(fresh, furniture));
}

}  // namespace
