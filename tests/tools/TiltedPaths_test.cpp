// Outlines and lines in the tilted view drawn over the 3D library's image: what the library
// answers for points beyond the far edge of its view and behind its eye, what the camera makes
// of them for paths, and the frames of the demo city and Monaco that showed the fault (areas
// reaching past the far edge drawn as straight strips down to the bottom of the view); and the
// names, which stand over the models' image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/ProgramFolderCopy.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace tilted_paths_test {

constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 320;

// The real library with a view set as the map pass sets it, its visible ground mapped to flat
// units 0 … 1000 each way.
class LibraryCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_library.IsLoaded());
    ASSERT_GT(m_library.EnsureInitialized(nullptr, kWidth, kHeight, 1, 45.0f), 0);
    ASSERT_EQ(m_library.SetProjection(37.62, 55.75, 2000.0, 60.0f, 0.1f, kWidth, kHeight, 30.0f,
                                      35.0f, 4.0f, 1),
              1);
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    ASSERT_EQ(m_library.GetClipGeoArea(&x1, &y1, &x2, &y2), 1);
    const double low[2] = {0.0, 0.0};
    const double high[2] = {1000.0, 1000.0};
    m_library.SetClipUnits(low, high);
    m_camera.NoteLibraryView(kWidth, kHeight);
  }
  void TearDown() override { m_library.Uninitialize(); }

  // The flat point under a screen point.
  jPointD Ground(double x, double y) {
    const double screen[2] = {x, y};
    double flat[2] = {0.0, 0.0};
    EXPECT_EQ(m_library.TransInverseUnit(screen, flat), 1);
    return {flat[0], flat[1]};
  }

  Scene3DLibrary m_library{platform::FromNativePath(RELIEF3D_LIBRARY)};
  jPerspective m_camera{m_library};
};

TEST_F(LibraryCamera, PathsKeepImagesBeyondTheFarEdgeAndDropPointsBehindTheEye) {
  // Near the bottom of the view, on the right: the library's image is the true one.
  const jPointD nearRight = Ground(200.0, 300.0);
  double x = 0.0, y = 0.0;
  ASSERT_EQ(m_camera.MapToScreen(nearRight.x, nearRight.y, x, y), 1);
  EXPECT_NEAR(x, 200.0, 0.5);
  EXPECT_NEAR(y, 300.0, 0.5);
  EXPECT_EQ(m_camera.MapToScreenForPath(nearRight.x, nearRight.y, x, y), 1);
  EXPECT_NEAR(y, 300.0, 0.5);

  // Far ahead along the screen's middle column: the library refuses the point (it lies above
  // its far edge) but its image is true, between the far edge and the top of the screen.
  const jPointD nearMiddle = Ground(120.0, 300.0);
  const jPointD farMiddle = Ground(120.0, 200.0);
  const jPointD ahead{nearMiddle.x + (farMiddle.x - nearMiddle.x) * 100.0,
                      nearMiddle.y + (farMiddle.y - nearMiddle.y) * 100.0};
  const double clipRow = m_library.GetClipHeight();
  ASSERT_EQ(m_camera.MapToScreen(ahead.x, ahead.y, x, y), 0);
  EXPECT_LT(y, clipRow);
  EXPECT_NEAR(x, 120.0, 1.0);
  double pathX = 0.0, pathY = 0.0;
  EXPECT_EQ(m_camera.MapToScreenForPath(ahead.x, ahead.y, pathX, pathY), 1);
  EXPECT_EQ(pathX, x);
  EXPECT_EQ(pathY, y);
  EXPECT_FALSE(m_camera.BehindLibraryEye(ahead.x, ahead.y));

  // As far behind on the right: the library answers success with a mirrored image (left of
  // the middle, on the screen); for paths the point has no image and goes below the screen.
  const jPointD behind{nearRight.x - (farMiddle.x - nearMiddle.x) * 100.0,
                       nearRight.y - (farMiddle.y - nearMiddle.y) * 100.0};
  ASSERT_TRUE(m_camera.BehindLibraryEye(behind.x, behind.y));
  EXPECT_EQ(m_camera.MapToScreen(behind.x, behind.y, x, y), 1);
  EXPECT_LT(x, kWidth / 2.0);
  EXPECT_EQ(m_camera.MapToScreenForPath(behind.x, behind.y, pathX, pathY), 0);
  EXPECT_EQ(pathX, behind.x);
  EXPECT_EQ(pathY, jPerspective::kBeyondHorizonY);

  // The line under the eye lies between the two: walking from the near point backwards the
  // points turn behind once and stay behind.
  bool turned = false;
  for (int step = 0; step <= 200; ++step) {
    const double t = step / 2.0;
    const jPointD p{nearRight.x - (farMiddle.x - nearMiddle.x) * t,
                    nearRight.y - (farMiddle.y - nearMiddle.y) * t};
    const bool isBehind = m_camera.BehindLibraryEye(p.x, p.y);
    EXPECT_TRUE(isBehind || !turned) << "step " << step;
    turned = turned || isBehind;
  }
  EXPECT_TRUE(turned);
}

TEST_F(LibraryCamera, WithoutTheLibrarysViewNothingIsBehindItsEye) {
  m_library.Uninitialize();
  EXPECT_FALSE(m_camera.BehindLibraryEye(0.0, 1e9));
  EXPECT_FALSE(m_camera.BehindLibraryEye(0.0, -1e9));
}

// Frames drawn over the library's view without a model file, so nothing covers the map: the
// lower half of the view, where the faulty strips ran down to the bottom.
class LibraryViewFrame : public ::testing::Test {
 protected:
  struct LowerHalf {
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint16_t> pixels;  // row by row
    uint16_t At(int32_t x, int32_t row) const {
      return pixels[static_cast<size_t>(row) * width + x];
    }
    // The colour most pixels have: the ground, or the water.
    uint16_t Commonest() const {
      std::map<uint16_t, int> counts;
      for (uint16_t p : pixels) ++counts[p];
      uint16_t best = 0;
      int most = -1;
      for (const auto& [colour, count] : counts) {
        if (count > most) {
          best = colour;
          most = count;
        }
      }
      return best;
    }
    int32_t CountIn(int32_t x, uint16_t colour) const {
      int32_t count = 0;
      for (int32_t row = 0; row < rows; ++row) count += At(x, row) == colour ? 1 : 0;
      return count;
    }
  };

  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    std::string library;
    ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(RELIEF3D_LIBRARY), library));
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"libRelief3D.so"), library));
  }
  void TearDown() override {
    render::BindSceneLibrary(false);
    platform::SetDebugOutputSink({});
  }

  LowerHalf Render(render::RenderOptions options) {
    options.width = 240;
    options.height = 320;
    options.tilt = 0.2;
    options.models = true;
    options.out = m_folder.NativePath() + "frame.bmp";
    render::FrameRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Open(options, error)) << error;
    LowerHalf half;
    const GraphicsCanvas* canvas = renderer.Canvas();
    if (canvas == nullptr) return half;
    EXPECT_EQ(renderer.Draw(), 1);
    EXPECT_TRUE(Scene3DLibrary::Instance().IsProjectionSet());
    half.width = canvas->width;
    half.rows = canvas->height / 2;
    for (int32_t y = canvas->height - half.rows; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      half.pixels.insert(half.pixels.end(), row, row + canvas->width);
    }
    return half;
  }

  // The whole frame, row by row.
  std::vector<uint16_t> Frame(render::RenderOptions options) {
    options.models = true;
    options.out = m_folder.NativePath() + "frame.bmp";
    render::FrameRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Open(options, error)) << error;
    std::vector<uint16_t> pixels;
    const GraphicsCanvas* canvas = renderer.Canvas();
    if (canvas == nullptr) return pixels;
    EXPECT_EQ(renderer.Draw(), 1);
    EXPECT_TRUE(Scene3DLibrary::Instance().IsProjectionSet());
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      pixels.insert(pixels.end(), row, row + canvas->width);
    }
    return pixels;
  }

  // Copies a file of the build's program folder into the test's; false when the build has none.
  bool CopyFromProgramFolder(const std::string& name) {
    return testsupport::CopyProgramFile(ORTNAV_PROGRAM_FOLDER_DIR, m_folder.NativePath(), name);
  }

  testsupport::ScopedProgramFolder m_folder;
};

// At 1:5 000 and tilt 82 the blocks beside the avenue stand apart with ground between them;
// drawn as areas reaching past the far edge they became two strips down to the bottom, as wide
// at the horizon as at the bottom. Only the avenue's own middle runs unbroken to the bottom.
TEST_F(LibraryViewFrame, SeparateBlocksBesideTheAvenueDoNotDrawAsOneStrip) {
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  render::RenderOptions options = testsupport::DemoCityView(m_folder);
  options.scale = 5000;
  options.tiltDeg = 82.0;
  const LowerHalf half = Render(options);
  ASSERT_GT(half.rows, 0);
  const uint16_t ground = half.Commonest();
  int32_t unbroken = 0;
  for (int32_t x = 0; x < half.width; ++x) unbroken += half.CountIn(x, ground) == 0 ? 1 : 0;
  EXPECT_LT(unbroken, 20) << "columns without ground in the lower half";
}

// Monaco's harbour at 1:10 000, tilt 80: the water reaches past the far edge, and stays water
// in every column (thin dashed lines cross it).
TEST_F(LibraryViewFrame, TheHarbourIsWaterInEveryColumn) {
  std::string map;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm"),
                               map)) {
    GTEST_SKIP() << "no monaco.dcm in the build's program folder";
  }
  ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"monaco.dcm"), map));
  render::RenderOptions options;
  options.folder = m_folder.NativePath();
  options.map = "monaco";
  options.latitudeDeg = 43.7375;
  options.longitudeDeg = 7.4255;
  options.scale = 10000;
  options.tiltDeg = 80.0;
  const LowerHalf half = Render(options);
  ASSERT_GT(half.rows, 0);
  const uint16_t water = half.Commonest();
  for (int32_t x = 0; x < half.width; ++x) {
    EXPECT_GT(half.CountIn(x, water), half.rows * 3 / 4) << "column " << x;
  }
}

// Monaco's Casino square at 1:5 000, tilt 0.2, among its tall blocks: the names are drawn over
// the models' image, not hidden under it. The library's view is the same without the model
// file, so the models' pixels are those the file changes, and the names' those the names
// change: a good share of the names' pixels lie on models (drawn under them, next to none).
TEST_F(LibraryViewFrame, NamesStandOverTheModels) {
  for (const char* name : {"monaco.dcm", "system.oaf"}) {
    if (!CopyFromProgramFolder(name)) GTEST_SKIP() << "no " << name << " in the program folder";
  }
  render::RenderOptions options;
  options.folder = m_folder.NativePath();
  options.map = "monaco";
  options.latitudeDeg = 43.7395;
  options.longitudeDeg = 7.4272;
  options.scale = 5000;
  options.width = 240;
  options.height = 320;
  options.tilt = 0.2;
  options.names = false;
  const std::vector<uint16_t> ground = Frame(options);
  ASSERT_TRUE(CopyFromProgramFolder("monaco.DC3"));
  const std::vector<uint16_t> models = Frame(options);
  options.names = true;
  const std::vector<uint16_t> named = Frame(options);
  ASSERT_EQ(ground.size(), static_cast<size_t>(options.width) * options.height);
  ASSERT_EQ(models.size(), ground.size());
  ASSERT_EQ(named.size(), ground.size());
  size_t modelPixels = 0;
  size_t namePixels = 0;
  size_t namesOnModels = 0;
  for (size_t i = 0; i < ground.size(); ++i) {
    const bool model = models[i] != ground[i];
    const bool name = named[i] != models[i];
    modelPixels += model ? 1 : 0;
    namePixels += name ? 1 : 0;
    namesOnModels += model && name ? 1 : 0;
  }
  EXPECT_GT(modelPixels, ground.size() / 10);
  ASSERT_GT(namePixels, 200u);
  EXPECT_GT(namesOnModels, namePixels / 5) << "of " << namePixels << " name pixels";
}

}  // namespace tilted_paths_test
