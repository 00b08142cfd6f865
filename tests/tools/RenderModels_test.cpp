// The render tool with the 3D library's building models: the demo city tilted with and without
// --models, with the library and the model file present or taken away, checked by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BuildingScene.h"
#include "tools/dc3gen/CityScene.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

// Metres per degree of latitude, used to step 100 m north of a centroid: 100 / 111111.11 is about
// 0.0009 degrees.
constexpr double kMetresPerDegree = 111111.11111111111;

// A flat copy of a canvas, row after row, so two renders can be kept and compared after their
// renderers are gone. The defaulted == compares width, height and every pixel, and an empty Frame
// equals only another empty one.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  // Row-major index: in a 240-wide frame, (3, 2) is element 2 * 240 + 3 = 483. There is no bounds
  // check, so callers keep x and y inside the frame.
  uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Frame&) const = default;
};

// Takes only width pixels from each row through CanvasRow, so pixels.size() ends up as width *
// height.
Frame CopyFrame(const GraphicsCanvas* canvas) {
  Frame frame{canvas->width, canvas->height, {}};
  for (int32_t y = 0; y < canvas->height; ++y) {
    const uint16_t* row = CanvasRow(canvas, y);
    frame.pixels.insert(frame.pixels.end(), row, row + canvas->width);
  }
  return frame;
}

// A building of the demo city on the tilted screen: where its centroid stands at half height.
struct ScreenBuilding {
  double x = 0.0;
  double y = 0.0;
};

class ModelFrame : public ::testing::Test {
 protected:
  // Sets up the three things the model tests take apart: the demo drawing folder, the building
  // model file made from m_footprints, and a copy of the library. The footprints are kept so
  // NearestBuildings can project the same buildings that went into democity.DC3.
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
    m_footprints = dc3gen::CityFootprints(mapgen::CityOptions{10, 1});
    std::string error;
    ASSERT_TRUE(dc3writer::WriteSceneFile(
        dc3gen::BuildBuildingScene(m_footprints, dc3gen::kDefaultTileEdgeM, nullptr),
        m_folder.File(u"democity.DC3"), nullptr, &error))
        << error;
    std::string library;
    // The library's path comes from the RELIEF3D_LIBRARY build definition and is copied beside the
    // map, where a test can delete it.
    ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(RELIEF3D_LIBRARY), library));
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"libRelief3D.so"), library));
  }

  void TearDown() override {
    // The next test starts from an unbound library, as a fresh run does.
    render::BindSceneLibrary(false);
    platform::SetDebugOutputSink({});
  }

  // Tilt 0.2 with tiltDeg 82 is what the option parser makes of "--tilt 82", so these frames match
  // a command-line camera angle.
  RenderOptions Options(bool models) const {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = 5000;
    options.width = 240;
    options.height = 320;
    options.tilt = 0.2;
    options.tiltDeg = 82.0;
    options.models = models;
    options.out = m_folder.NativePath() + "frame.bmp";
    return options;
  }

  // Opens a fresh renderer each time, so a file removed between calls is noticed. If Open leaves
  // no canvas, it returns an empty Frame, which then fails the callers' comparisons instead of
  // being read.
  Frame Render(bool models) {
    FrameRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Open(Options(models), error)) << error;
    if (renderer.Canvas() == nullptr) return {};
    EXPECT_EQ(renderer.Draw(), 1);
    return CopyFrame(renderer.Canvas());
  }

  // The nearest buildings whose centroid at half height the library puts on the screen, taken
  // from the frame just drawn by renderer.
  std::vector<ScreenBuilding> NearestBuildings(FrameRenderer& renderer, size_t count) const {
    // Uses the renderer's context and the library's projection as the last Draw left them, so it
    // must be called before another frame is drawn.
    jDrawContext& context = *renderer.Context();
    Scene3DLibrary& library = Scene3DLibrary::Instance();
    std::vector<ScreenBuilding> found;
    for (const dc3gen::BuildingFootprint& f : m_footprints) {
      double lat = 0.0, lon = 0.0;
      const auto& ring = f.rings[0];
      for (size_t i = 0; i + 1 < ring.size(); ++i) {
        lat += ring[i].latitude;
        lon += ring[i].longitude;
      }
      // Averages every ring point but the last, dividing by size - 1. For a ring of 5 points, that
      // is the mean of the first four.
      lat /= static_cast<double>(ring.size() - 1);
      lon /= static_cast<double>(ring.size() - 1);
      jPointD at, north;
      // A building is skipped if either its centroid or the point 100 m north of it cannot be
      // projected.
      if (!context.ProjectForward(lat * kRadiansPerDegree, lon * kRadiansPerDegree, at) ||
          !context.ProjectForward((lat + 100.0 / kMetresPerDegree) * kRadiansPerDegree,
                                  lon * kRadiansPerDegree, north)) {
        continue;
      }
      // The caller's units per metre, from the plane projection.
      const double unitsPerM = std::hypot(north.x - at.x, north.y - at.y) / 100.0;
      const double in[2] = {at.x, at.y};
      double out[2] = {0.0, 0.0};
      // Lifts the centroid by half the building's height in plane units. A zero return from the
      // library leaves the building out.
      if (library.Trans3DUnit(in, f.heightM / 2.0 * unitsPerM, out) == 0) continue;
      // A 4-pixel margin keeps the truncated x and y inside the 240x320 frame when At reads them.
      if (out[0] < 4 || out[0] > 235 || out[1] < 4 || out[1] > 315) continue;
      found.push_back({out[0], out[1]});
    }
    // Largest y first, meaning the rows lowest on the tilted screen, which are the buildings
    // nearest the camera.
    std::sort(found.begin(), found.end(),
              [](const ScreenBuilding& a, const ScreenBuilding& b) { return a.y > b.y; });
    if (found.size() > count) found.resize(count);
    return found;
  }

  // Both frames must have the same size. With fromRow set to the horizon it counts only the
  // ground, and with 0 it counts the whole frame.
  static int32_t CountDifferent(const Frame& a, const Frame& b, int32_t fromRow) {
    int32_t count = 0;
    for (int32_t y = fromRow; y < a.height; ++y) {
      for (int32_t x = 0; x < a.width; ++x) count += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
    return count;
  }

  testsupport::ScopedProgramFolder m_folder;
  std::vector<dc3gen::BuildingFootprint> m_footprints;
};

TEST(RenderModelOptions, TiltInDegreesAndModels) {
  struct Case {
    const char* label;
    std::vector<std::string> extra;
    bool ok;
    double tilt;
    double tiltDeg;
    bool models;
  };
  // "--tilt" above the camera's range is read as degrees and also sets tilt to 0.2, while a plain
  // 0.2 leaves tiltDeg at 0. Both 77 and 89 are refused, and so is --models without any tilt.
  const Case cases[] = {
      {"camera angle", {"--tilt", "82"}, true, 0.2, 82.0, false},
      {"camera angle with models", {"--tilt", "82", "--models"}, true, 0.2, 82.0, true},
      {"plain tilt with models", {"--models", "--tilt", "0.2"}, true, 0.2, 0.0, true},
      {"models without a tilt", {"--models"}, false, 0, 0, false},
      {"angle below the camera's", {"--tilt", "77"}, false, 0, 0, false},
      {"angle above the camera's", {"--tilt", "89"}, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--folder", "f", "--map", "m", "--lat", "55.75",
                                     "--lon", "37.62", "--out", "o.bmp"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RenderOptions options;
    std::string error;
    ASSERT_EQ(render::ParseRenderOptions(args, options, error), c.ok) << c.label << ": " << error;
    // Refused cases only check the parse result; their expected values are never read.
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(options.tilt, c.tilt) << c.label;
    EXPECT_DOUBLE_EQ(options.tiltDeg, c.tiltDeg) << c.label;
    EXPECT_EQ(options.models, c.models) << c.label;
  }
}

TEST_F(ModelFrame, ModelsStandOnTheirBuildingsBelowTheHorizon) {
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(Options(true), error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  ASSERT_TRUE(Scene3DLibrary::Instance().IsProjectionSet());
  const Frame withModels = CopyFrame(renderer.Canvas());
  // horizonRow may be negative when the horizon is above the frame, so it is clamped to row 0.
  const int32_t horizon = std::max(0, renderer.Context()->horizonRow);
  // Taken now, while the library still holds this frame's projection.
  const std::vector<ScreenBuilding> buildings = NearestBuildings(renderer, 3);
  ASSERT_EQ(buildings.size(), 3u);

  // The same library view without a model file: the map alone, drawn the same way.
  ASSERT_TRUE(platform::RemoveFile(m_folder.File(u"democity.DC3")));
  // Same options with models still on; only the model file is gone.
  const Frame mapOnly = Render(true);
  ASSERT_EQ(mapOnly.pixels.size(), withModels.pixels.size());
  // More than ten rows' worth of changed pixels below the horizon, which is 2400 at a width of
  // 240.
  EXPECT_GT(CountDifferent(withModels, mapOnly, horizon), withModels.width * 10);
  // Equal counts from row 0 and from the horizon mean that no pixel above the horizon changed.
  EXPECT_EQ(CountDifferent(withModels, mapOnly, 0), CountDifferent(withModels, mapOnly, horizon))
      << "models above the horizon";
  for (const ScreenBuilding& b : buildings) {
    const auto x = static_cast<int32_t>(b.x);
    const auto y = static_cast<int32_t>(b.y);
    // Each of the three nearest buildings must be covered by a model at its half-height point.
    EXPECT_NE(withModels.At(x, y), mapOnly.At(x, y)) << "no model at " << x << "," << y;
  }
}

TEST_F(ModelFrame, WithoutTheLibraryModelsAreLeftOut) {
  // Models must change the frame while the library is present. Once it is deleted, models=true has
  // to give exactly the plain frame.
  const Frame plain = Render(false);
  const Frame withModels = Render(true);
  EXPECT_NE(plain, withModels);
  ASSERT_TRUE(platform::RemoveFile(m_folder.File(u"libRelief3D.so")));
  EXPECT_EQ(Render(true), plain);
}

}  // namespace
