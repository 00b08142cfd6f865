// The tilted view's ground reaches the top of the frame, or the horizon where the horizon is in
// view: frames of the demo city drawn at every whole tilt the camera takes and at a narrow and a
// wide field of view. The map used to be cut to the screen rectangle taken as a flat one,
// which left a plain band over a straight edge at the top and empty wedges at the sides.
//
// And turned as following turns it, on the demo city and on Monaco, the tilted frame is the flat
// frame seen through the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/graphics/graphics.h"
#include "platform/DebugOutput.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/ProgramFolderCopy.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace tilted_ground {

constexpr int32_t kGroundWidth = 240;
constexpr int32_t kGroundHeight = 320;
constexpr double kSouthOfCentreDeg = 0.0045;
// Two 5-6-5 pixels differ plainly when a channel differs by more than this (of 255).
constexpr int kPlainStep = 40;
// A straight edge: a row of one colour over a row where this share of pixels differ plainly.
constexpr double kEdgeShare = 0.25;

struct Rgb {
  int r;
  int g;
  int b;
};

Rgb Decode(uint16_t pixel) {
  return {((pixel >> 11) & 0x1F) * 255 / 31, ((pixel >> 5) & 0x3F) * 255 / 63,
          (pixel & 0x1F) * 255 / 31};
}

bool Plain(uint16_t a, uint16_t b) {
  const Rgb x = Decode(a);
  const Rgb y = Decode(b);
  return std::abs(x.r - y.r) > kPlainStep || std::abs(x.g - y.g) > kPlainStep ||
         std::abs(x.b - y.b) > kPlainStep;
}

struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  double horizon = 0.0;  // the camera's horizon row
  uint16_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // The compass stands in the top left corner: rows are looked at right of it.
  int32_t Left() const { return width / 2; }
  bool Uniform(int32_t y) const {
    for (int32_t x = Left() + 1; x < width; ++x) {
      if (At(x, y) != At(Left(), y)) return false;
    }
    return true;
  }
  // The first row of one colour lying straight over a row that differs plainly from it, or -1.
  int32_t StraightEdge() const {
    for (int32_t y = 0; y + 1 < height; ++y) {
      if (!Uniform(y)) continue;
      int32_t differing = 0;
      for (int32_t x = Left(); x < width; ++x) differing += Plain(At(x, y), At(x, y + 1)) ? 1 : 0;
      if (differing > kEdgeShare * (width - Left())) return y;
    }
    return -1;
  }
};

class TiltedGround : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    // Without a font no text is drawn: what is looked at is the ground.
    ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  }
  void TearDown() override {
    jPerspective::Instance().SetFieldOfView(jPerspective::kDefaultFieldOfView);
    jPerspective::Instance().SetTilt(jPerspective::kDefaultTilt);
    platform::SetDebugOutputSink({});
  }

  Frame Render(double tilt, double fieldOfView) {
    render::RenderOptions options = testsupport::DemoCityView(m_folder);
    // From the city's south side looking north over it: the ground in sight is the city's
    // own as far as the drawn map reaches, so no edge of the map's data shows.
    options.latitudeDeg -= kSouthOfCentreDeg;
    options.scale = 2000;
    options.width = kGroundWidth;
    options.height = kGroundHeight;
    options.tilt = 0.2;
    options.tiltDeg = tilt;
    options.fieldOfViewDeg = fieldOfView;
    return Draw(options);
  }

  Frame Draw(render::RenderOptions options) {
    options.out = m_folder.NativePath() + "frame.bmp";
    render::FrameRenderer renderer;
    std::string error;
    Frame frame;
    EXPECT_TRUE(renderer.Open(options, error)) << error;
    const GraphicsCanvas* canvas = renderer.Canvas();
    if (canvas == nullptr) return frame;
    EXPECT_EQ(renderer.Draw(), 1);
    frame.width = canvas->width;
    frame.height = canvas->height;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      frame.pixels.insert(frame.pixels.end(), row, row + canvas->width);
    }
    frame.horizon = jPerspective::Instance().HorizonRow();
    return frame;
  }

  // Copies a map of the build's program folder into the test's; false when the build has none.
  bool CopyBuiltMap(const std::string& name) {
    return testsupport::CopyProgramFile(ORTNAV_PROGRAM_FOLDER_DIR, m_folder.NativePath(), name);
  }

  testsupport::ScopedProgramFolder m_folder;
};

// The share of the tilted frame's pixels in its lower two thirds (the ground, clear of the
// compass) that show the colour the flat frame has at the plane point `source` gives for them.
template <class Source>
double ShareShowing(const Frame& tilted, const Frame& flat, Source source) {
  int32_t sampled = 0;
  int32_t shown = 0;
  for (int32_t y = tilted.height / 3; y < tilted.height; y += 2) {
    for (int32_t x = 0; x < tilted.width; x += 2) {
      double planeX = 0.0;
      double planeY = 0.0;
      if (!source(x, y, planeX, planeY)) continue;
      const int32_t fx = static_cast<int32_t>(std::floor(planeX));
      const int32_t fy = static_cast<int32_t>(std::floor(planeY));
      if (fx < 0 || fy < 0 || fx >= flat.width || fy >= flat.height) continue;
      ++sampled;
      shown += Plain(tilted.At(x, y), flat.At(fx, fy)) ? 0 : 1;
    }
  }
  return sampled > 0 ? static_cast<double>(shown) / sampled : 0.0;
}

TEST_F(TiltedGround, TheGroundReachesTheTopOrTheHorizonAtEveryTiltAndFieldOfView) {
  // A far camera and a near one.
  for (const double fieldOfView : {30.0, 80.0}) {
    bool sawSky = false;
    for (double tilt = jPerspective::kMinTilt; tilt <= jPerspective::kMaxTilt; tilt += 1.0) {
      SCOPED_TRACE("tilt " + std::to_string(tilt) + ", field of view " +
                   std::to_string(fieldOfView));
      const Frame frame = Render(tilt, fieldOfView);
      ASSERT_EQ(frame.width, kGroundWidth);
      EXPECT_EQ(frame.StraightEdge(), -1) << "a plain band over a straight edge";
      const Rgb top = Decode(frame.At(frame.width - 1, 0));
      if (frame.horizon < 0.0) {
        // No horizon in view: no sky. The narrow view shows the map itself in the top rows;
        // the wide one may show the far ground fading into haze there.
        EXPECT_FALSE(top.b > top.r + kPlainStep) << "horizon row " << frame.horizon;
        if (fieldOfView < 45.0) {
          EXPECT_FALSE(frame.Uniform(0) && frame.Uniform(1) && frame.Uniform(2));
        }
      } else {
        // The rows above the horizon are sky, and the map shows below it.
        sawSky = true;
        EXPECT_TRUE(frame.Uniform(0));
        EXPECT_GT(top.b, top.r + kPlainStep) << "sky is blue";
      }
      // The sides are ground all the way up under the horizon: no empty wedge in the
      // corners' columns, whose pixels would all be the one colour of the cleared frame.
      const int32_t from = std::max<int32_t>(0, static_cast<int32_t>(frame.horizon) + 80);
      for (const int32_t x : {0, frame.width - 1}) {
        bool varied = false;
        for (int32_t y = from + 1; y < frame.height && !varied; ++y) {
          varied = frame.At(x, y) != frame.At(x, from);
        }
        EXPECT_TRUE(varied) << "column " << x << " is one colour below row " << from;
      }
    }
    // The wide view at the low tilts looks up to the horizon; the narrow one never does.
    EXPECT_EQ(sawSky, fieldOfView > 45.0);
  }
}

// Following turns the map with the course. At every turn each pixel of the tilted frame shows
// what the flat frame of the same view shows at the pixel's plane point (the camera's
// ScreenToMap), bar the thin lines and the symbols, which keep their screen size: a tilted view
// drawn flat would show the flat frame's own pixels instead.
TEST_F(TiltedGround, TurnedTheTiltedFrameIsTheFlatOneSeenThroughTheCamera) {
  struct Place {
    const char* map;
    double latitudeDeg;
    double longitudeDeg;
  } places[] = {{"democity", mapgen::kCityLatitudeDeg, mapgen::kCityLongitudeDeg},
                {"monaco", 43.7396, 7.4272}};  // the Casino's square
  for (const Place& place : places) {
    if (std::string(place.map) == "monaco" && !CopyBuiltMap("monaco.dcm")) {
      continue;  // the build imported no Monaco
    }
    for (const double rotationDeg : {0.0, 45.0, 60.0, 200.0}) {
      SCOPED_TRACE(std::string(place.map) + " turned " + std::to_string(rotationDeg));
      render::RenderOptions options = testsupport::DemoCityView(m_folder);
      options.map = place.map;
      options.latitudeDeg = place.latitudeDeg;
      options.longitudeDeg = place.longitudeDeg;
      options.scale = 5000;
      options.width = 320;
      options.height = 240;
      options.rotationDeg = rotationDeg;
      const Frame flat = Draw(options);
      options.tilt = 0.2;
      const Frame tilted = Draw(options);
      ASSERT_EQ(flat.width, options.width);
      ASSERT_EQ(tilted.width, options.width);
      const jPerspective& camera = jPerspective::Instance();
      const double through =
          ShareShowing(tilted, flat, [&](int32_t x, int32_t y, double& px, double& py) {
            return camera.ScreenToMap(x + 0.5, y + 0.5, px, py) != 0;
          });
      const double unwarped =
          ShareShowing(tilted, flat, [](int32_t x, int32_t y, double& px, double& py) {
            px = x;
            py = y;
            return true;
          });
      EXPECT_GT(through, 0.75) << "the flat frame's own pixels: " << unwarped;
      EXPECT_GT(through, unwarped + 0.15) << "through the camera " << through;
    }
  }
}

}  // namespace tilted_ground
