// The render tool's tilted frames of the demo city with its buildings raised: the sky over the
// horizon, the buildings, and the found route lifted over the flyover, kept as a golden image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/DebugOutput.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

class BuildingsFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    // No font: the picture holds the map's shapes only, no texts or symbols.
    ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  }
  void TearDown() override {
    jPerspective::Instance().SetFieldOfView(jPerspective::kDefaultFieldOfView);
    platform::SetDebugOutputSink({});
  }

  // Over the flyover south-west of the roundabout, a camera wide enough to see the horizon, and
  // a route along the avenue across it.
  RenderOptions Options(std::vector<std::string> extra) const {
    std::vector<std::string> args = {
        "--folder", m_folder.NativePath(), "--map", "democity", "--lat", "55.7474", "--lon",
        "37.6153", "--scale", "10000", "--size", "240x320", "--tilt", "78", "--fov", "80",
        "--from", "55.7452,37.6118", "--to", "55.7490,37.6183",
        "--out", m_folder.NativePath() + "frame.bmp"};
    args.insert(args.end(), extra.begin(), extra.end());
    RenderOptions options;
    std::string error;
    EXPECT_TRUE(render::ParseRenderOptions(args, options, error)) << error;
    return options;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(BuildingsFrame, GoldenTiltedCityWithItsBuildingsTheSkyAndTheRouteOverTheFlyover) {
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(Options({"--buildings"}), error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  const GraphicsCanvas* canvas = renderer.Canvas();
  render::RenderContext& context = *renderer.Context();

  // The sky ramp starts at its day colour on the top row.
  ASSERT_NE(context.horizonFlag, 0);
  EXPECT_EQ(CanvasRow(canvas, 0)[120], ColorToPixel(canvas, context.MakeColor(176, 176, 255)));
  // The flyover's raised lines recorded their ends, so the route went over it as a ribbon.
  EXPECT_EQ(context.segmentValues.Count(), 2);
  const jPerspectiveRenderer& faces = *context.renderer;
  EXPECT_GT(faces.RoofEntries().Count(), 100);
  EXPECT_GT(faces.Walls().Count(), 100);
  int32_t ribbon = 0;
  for (int32_t i = 0; i < faces.Strips().Count(); ++i) {
    ribbon += (faces.Strips().Data()[i].colourFlags & kFaceColourMask) ==
              context.MakeColor(255, 255, 0);
  }
  EXPECT_GT(ribbon, 0);
  EXPECT_TRUE(testsupport::MatchesGolden(
      canvas, testsupport::GoldenFolderBeside(__FILE__) + u"democity-buildings-tilted.png"));
}

TEST_F(BuildingsFrame, WithoutTheBuildingsFlagNothingIsRaisedAndTheNightSkyIsDark) {
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(Options({"--night"}), error)) << error;
  ASSERT_EQ(renderer.Draw(), 1);
  const GraphicsCanvas* canvas = renderer.Canvas();
  render::RenderContext& context = *renderer.Context();
  EXPECT_EQ(CanvasRow(canvas, 0)[120], ColorToPixel(canvas, context.MakeColor(0, 0, 80)));
  EXPECT_EQ(context.segmentValues.Count(), 0);
  EXPECT_EQ(context.renderer->Walls().Count(), 0);
  EXPECT_EQ(context.renderer->RoofEntries().Count(), 0);
  EXPECT_EQ(context.renderer->Strips().Count(), 0);
}

TEST_F(BuildingsFrame, WithoutRecordedSegmentValuesTheRouteIsNotLifted) {
  FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(Options({"--buildings"}), error)) << error;
  render::RenderContext& context = *renderer.Context();
  // The junctions drawn as an ordinary chart record no heights: the route over the flyover's
  // roads, which the router still holds, gets no ribbon.
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  ASSERT_NE(mapSet, nullptr);
  bool found = false;
  for (int32_t i = 0; i < mapSet->chartCount; ++i) {
    jChartEntry& entry = mapSet->entries[i];
    if (std::string(entry.Name()) == mapgen::kJunctionChartEntry) {
      entry.flags &= static_cast<uint16_t>(~jChartEntry::kFlagJunction);
      found = true;
    }
  }
  ASSERT_TRUE(found);
  ASSERT_EQ(renderer.Draw(), 1);
  ASSERT_TRUE(jContext::RouterOf(mapSet)->HasRoute());
  EXPECT_EQ(context.segmentValues.Count(), 0);
  EXPECT_GT(context.renderer->RoofEntries().Count(), 0);
  EXPECT_EQ(context.renderer->Strips().Count(), 0);
}

TEST(RenderBuildingsOptions, BuildingsGoWithTheTiltAndTheFieldOfViewStaysBelow90) {
  struct Case {
    std::vector<std::string> extra;
    bool ok;
  };
  const Case cases[] = {{{"--tilt", "0.2", "--buildings"}, true},
                        {{"--buildings"}, false},
                        {{"--tilt", "80", "--fov", "45"}, true},
                        {{"--tilt", "80", "--fov", "0"}, false},
                        {{"--tilt", "80", "--fov", "90"}, false},
                        {{"--tilt", "80", "--fov", "wide"}, false}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--folder", "f", "--map", "m", "--lat", "1", "--lon", "1",
                                     "--out", "o.bmp"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RenderOptions options;
    std::string error;
    EXPECT_EQ(render::ParseRenderOptions(args, options, error), c.ok) << c.extra[0] << " " << error;
  }
}

}  // namespace
