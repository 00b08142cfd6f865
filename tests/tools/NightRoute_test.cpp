// By night the route stands out of the map about as much as by day. The night palette darkens
// the ground and keeps the differences between the map's own colours; a route darkened with it
// (the day's colours halved) stood out half as much and read as a dull line. Frames of the demo
// city in the 240 x 320 layout, flat and tilted, with and without a route: the pixels the route
// changes are its own, and their colour difference (CIE 1976) to the frame's ground is compared
// by day and by night.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "platform/DebugOutput.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace night_route {

// A route's pixels stand out of the night ground at least this share of what they do by day.
constexpr double kLeastNightShare = 0.75;

// CIE L*a*b* of a 5-6-5 pixel (sRGB, D65 white).
std::array<double, 3> Lab(uint16_t pixel) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(((pixel >> 11) & 0x1F) / 31.0);
  const double g = linear(((pixel >> 5) & 0x3F) / 63.0);
  const double b = linear((pixel & 0x1F) / 31.0);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Difference(uint16_t a, uint16_t b) {
  const std::array<double, 3> p = Lab(a);
  const std::array<double, 3> q = Lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

class NightRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    // Without a font no text is drawn: what differs between the frames is the route.
    ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  std::vector<uint16_t> Frame(bool night, bool tilted, bool route) {
    render::RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = 5000;
    options.width = 240;
    options.height = 320;
    options.night = night;
    options.tilt = tilted ? 0.2 : 0.0;
    if (route) {
      // East along the avenue through the centre crossing, across the view.
      options.route.haveFrom = true;
      options.route.haveTo = true;
      options.route.from = {options.latitudeDeg * kRadiansPerDegree,
                            (options.longitudeDeg - 0.003) * kRadiansPerDegree};
      options.route.to = {options.latitudeDeg * kRadiansPerDegree,
                          (options.longitudeDeg + 0.003) * kRadiansPerDegree};
    }
    options.out = m_folder.NativePath() + "frame.bmp";
    render::FrameRenderer renderer;
    std::string error;
    EXPECT_TRUE(renderer.Open(options, error)) << error;
    std::vector<uint16_t> pixels;
    const GraphicsCanvas* canvas = renderer.Canvas();
    if (canvas == nullptr) return pixels;
    EXPECT_EQ(renderer.Draw(), 1);
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      pixels.insert(pixels.end(), row, row + canvas->width);
    }
    return pixels;
  }

  // The mean colour difference of the route's pixels to the ground (the commonest colour of the
  // frame without the route), and how many there are.
  struct StandOut {
    double mean = 0.0;
    size_t pixels = 0;
  };
  StandOut Measure(bool night, bool tilted) {
    const std::vector<uint16_t> plain = Frame(night, tilted, false);
    const std::vector<uint16_t> routed = Frame(night, tilted, true);
    StandOut out;
    if (plain.empty() || plain.size() != routed.size()) return out;
    std::map<uint16_t, size_t> counts;
    for (const uint16_t pixel : plain) ++counts[pixel];
    uint16_t ground = 0;
    size_t most = 0;
    for (const auto& [colour, count] : counts) {
      if (count > most) {
        ground = colour;
        most = count;
      }
    }
    double sum = 0.0;
    for (size_t i = 0; i < plain.size(); ++i) {
      if (routed[i] == plain[i]) continue;
      sum += Difference(routed[i], ground);
      ++out.pixels;
    }
    out.mean = out.pixels > 0 ? sum / static_cast<double>(out.pixels) : 0.0;
    return out;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(NightRoute, StandsOutOfTheNightGroundAboutAsMuchAsByDay) {
  for (const bool tilted : {false, true}) {
    SCOPED_TRACE(tilted ? "tilted" : "flat");
    const StandOut day = Measure(false, tilted);
    const StandOut night = Measure(true, tilted);
    ASSERT_GT(day.pixels, 500u);
    // The same ribbon by night: as broad (the pixels it changes), as plain to see.
    EXPECT_NEAR(static_cast<double>(night.pixels), static_cast<double>(day.pixels),
                0.1 * static_cast<double>(day.pixels));
    EXPECT_GE(night.mean, kLeastNightShare * day.mean) << "by day " << day.mean;
  }
}

}  // namespace night_route
