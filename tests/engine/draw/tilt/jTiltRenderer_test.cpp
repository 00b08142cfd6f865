#include "engine/draw/tilt/jTiltRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "tests/engine/draw/Relief3DStubControl.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/TestColours.h"

namespace {

using testsupport::kBlueRef;
using testsupport::kGreenRef;
using testsupport::kRedRef;
using testsupport::kWhiteRef;

// A renderer over the stub 3D library's projection, which is plain arithmetic: a flat point
// (x, y) raised by h lands on (2x + 1, 3y + 2 - h); the stub's walls all face the eye (view
// scalar 0.25) and are lit at -0.5.
class StubRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_stub.Ready());
    m_stub.Reset();
    ASSERT_TRUE(m_library.IsLoaded());
    ASSERT_EQ(m_library.Initialize(nullptr, 1, 45.0f), 1);
    ASSERT_EQ(m_library.SetProjection(37.6, 55.7, 2000.0, 60.0f, 0.1f, 240, 320, 0.0f, 35.0f,
                                      4.0f, 1),
              1);
    m_camera.Setup(240, 320, 135.0);
  }

  // The flat point a screen corner at height h came from.
  static jPointD Flat(const jPointD& screen, double h = 0.0) {
    return {(screen.x - 1.0) / 2.0, (screen.y - 2.0 + h) / 3.0};
  }
  static void ExpectFlat(const jPointD& screen, double x, double y, double h = 0.0) {
    const jPointD flat = Flat(screen, h);
    EXPECT_NEAR(flat.x, x, 1e-9);
    EXPECT_NEAR(flat.y, y, 1e-9);
  }
  std::vector<FaceQuad> Strips() const {
    const auto& strips = m_renderer.Strips();
    return std::vector<FaceQuad>(strips.Data(), strips.Data() + strips.Count());
  }

  stubtest::StubControl m_stub{stubtest::CompleteStubPath()};
  Scene3DLibrary m_library{stubtest::CompleteStubPath()};
  jPerspective m_camera{m_library};
  jPerspectiveRenderer m_renderer{m_camera};
};

TEST_F(StubRenderer, AStripIsOneRectangleAndCapsTaperItsEnds) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  m_renderer.AddRaisedStrip(line, 2, kRedRef, 0.0, 5.0, 0.0, 0.0, 0.0, false, 0.0, 1.0, false);
  std::vector<FaceQuad> strips = Strips();
  ASSERT_EQ(strips.size(), 1u);
  // 2 x 5 wide, corners joined round the rectangle.
  ExpectFlat(strips[0].corners[0], 0.0, -5.0);
  ExpectFlat(strips[0].corners[1], 0.0, 5.0);
  ExpectFlat(strips[0].corners[2], 100.0, 5.0);
  ExpectFlat(strips[0].corners[3], 100.0, -5.0);
  EXPECT_EQ(strips[0].colourFlags, kRedRef | kFaceStrip);

  m_renderer.ResetFaces();
  m_renderer.AddRaisedStrip(line, 2, kRedRef, 0.0, 5.0, 0.0, 0.0, 0.0, false, 0.0, 1.0, true);
  strips = Strips();
  ASSERT_EQ(strips.size(), 3u);
  // The ends reach 5 further and narrow to half the width.
  ExpectFlat(strips[0].corners[0], -5.0, -2.5);
  ExpectFlat(strips[0].corners[1], -5.0, 2.5);
  ExpectFlat(strips[0].corners[2], 0.0, 5.0);
  ExpectFlat(strips[0].corners[3], 0.0, -5.0);
  ExpectFlat(strips[2].corners[0], 100.0, -5.0);
  ExpectFlat(strips[2].corners[2], 105.0, 2.5);
  ExpectFlat(strips[2].corners[3], 105.0, -2.5);
}

TEST_F(StubRenderer, BothCutsInOneSegmentKeepTheStretchBetweenThem) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  m_renderer.AddRaisedStrip(line, 2, kRedRef, 0.0, 5.0, 0.0, 0.0, 0.0, false, 0.25, 0.75, false);
  const std::vector<FaceQuad> strips = Strips();
  ASSERT_EQ(strips.size(), 1u);
  ExpectFlat(strips[0].corners[0], 25.0, -5.0);
  ExpectFlat(strips[0].corners[3], 75.0, -5.0);
}

TEST_F(StubRenderer, RaisedStripsCastShadowsAndGroundStripsSortBelowThem) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  m_renderer.AddRaisedStrip(line, 2, kRedRef, 2.0, 5.0, 0.0, 0.0, 0.0, true, 0.0, 1.0, false);
  m_renderer.AddRaisedStrip(line, 2, kGreenRef, 2.0, 5.0, 10.0, 10.0, 10.0, true, 0.0, 1.0, false);
  const std::vector<FaceQuad> strips = Strips();
  ASSERT_EQ(strips.size(), 3u);  // the grounded strip, the raised one and its shadow
  EXPECT_NEAR(strips[0].key, 2.0 * 0.001 - 1.0, 1e-12);
  EXPECT_NEAR(strips[1].key, 10.0 + 2.0 * 0.001, 1e-12);
  ExpectFlat(strips[1].corners[0], 0.0, -5.0, 10.0);  // raised by its value
  const FaceQuad& shadow = strips[2];
  EXPECT_EQ(shadow.colourFlags, kFaceStrip | kFaceTranslucent);
  EXPECT_EQ(shadow.key, jPerspectiveRenderer::kShadowKey);
  ExpectFlat(shadow.corners[0], 0.0, -5.0);  // on the ground
  ExpectFlat(shadow.corners[2], 100.0, 5.0);
}

TEST_F(StubRenderer, ArrowsLieEveryStepFromHalfAStep) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  m_renderer.AddArrows(line, 2, kBlueRef, 3.0, 4.0, 20.0, 0.0, 0.0, 0.0, true, false, 0.0, 1.0);
  std::vector<FaceQuad> arrows = Strips();
  ASSERT_EQ(arrows.size(), 5u);
  const double centres[] = {10.0, 30.0, 50.0, 70.0, 90.0};
  for (size_t i = 0; i < arrows.size(); ++i) {
    SCOPED_TRACE(i);
    const FaceQuad& arrow = arrows[i];
    ExpectFlat(arrow.corners[0], centres[i] + 4.0, 0.0);  // the tip, ahead along the line
    EXPECT_EQ(arrow.corners[1].x, arrow.corners[0].x);
    EXPECT_EQ(arrow.corners[1].y, arrow.corners[0].y);
    ExpectFlat(arrow.corners[2], centres[i] - 4.0, 2.0);
    ExpectFlat(arrow.corners[3], centres[i] - 4.0, -2.0);
    EXPECT_EQ(arrow.colourFlags, kBlueRef);
    EXPECT_NEAR(arrow.key, 0.003, 1e-12);
  }

  // Backwards and outlined; a step that is not positive adds nothing (and never ends).
  m_renderer.ResetFaces();
  m_renderer.AddArrows(line, 2, kBlueRef, 3.0, 4.0, 20.0, 0.0, 0.0, 0.0, false, true, 0.0, 1.0);
  m_renderer.AddArrows(line, 2, kBlueRef, 3.0, 4.0, 0.0, 0.0, 0.0, 0.0, false, true, 0.0, 1.0);
  m_renderer.AddArrows(line, 2, kBlueRef, 3.0, 4.0, -5.0, 0.0, 0.0, 0.0, false, true, 0.0, 1.0);
  arrows = Strips();
  ASSERT_EQ(arrows.size(), 5u);
  ExpectFlat(arrows[0].corners[0], 6.0, 0.0);
  EXPECT_EQ(arrows[0].colourFlags, kBlueRef | kFaceOutline);

  // On a cut stretch they start half a step past its start.
  m_renderer.ResetFaces();
  m_renderer.AddArrows(line, 2, kBlueRef, 3.0, 4.0, 20.0, 0.0, 0.0, 0.0, true, false, 0.5, 1.0);
  arrows = Strips();
  ASSERT_EQ(arrows.size(), 2u);  // at 60 and 80
  ExpectFlat(arrows[0].corners[0], 64.0, 0.0);
}

TEST_F(StubRenderer, ArraysGrowByDoublingAndKeepTheirMemory) {
  const jPointD line[] = {{0.0, 0.0}, {1000.0, 0.0}};
  m_renderer.AddArrows(line, 2, kBlueRef, 0.0, 1.0, 5.0, 0.0, 0.0, 0.0, true, false, 0.0, 1.0);
  EXPECT_EQ(m_renderer.Strips().Count(), 200);
  EXPECT_EQ(m_renderer.Strips().Capacity(), 256);
  m_renderer.ResetFaces();
  EXPECT_EQ(m_renderer.Strips().Count(), 0);
  EXPECT_EQ(m_renderer.Strips().Capacity(), 256);
}

TEST_F(StubRenderer, AShapeWithoutRoomIsLeftOutWhole) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  {
    // The arrays' first blocks fail (the smallest is the roof entries'); the small path blocks
    // do not, and are freed again.
    constexpr uint32_t kArrayBytes = jPerspectiveRenderer::kRoofEntryCapacity * sizeof(RoofEntry);
    testsupport::HeapFailures failure([](uint32_t size) { return size >= kArrayBytes; });
    m_renderer.AddRaisedStrip(line, 2, kRedRef, 0.0, 5.0, 1.0, 1.0, 1.0, true, 0.0, 1.0, true);
    m_renderer.AddArrows(line, 2, kBlueRef, 0.0, 4.0, 20.0, 0.0, 0.0, 0.0, true, false, 0.0, 1.0);
    const jPointD square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const int32_t rings[] = {5, 0};
    m_renderer.DrawBuildingFace(square, rings, kRedRef, 5.0, jBox{0, 0, 239, 319}, 10000.0);
  }
  EXPECT_EQ(m_renderer.Strips().Count(), 0);
  EXPECT_EQ(m_renderer.Walls().Count(), 0);
  EXPECT_EQ(m_renderer.RoofEntries().Count(), 0);
  EXPECT_EQ(m_renderer.RoofPoints().Count(), 0);
  m_renderer.AddRaisedStrip(line, 2, kRedRef, 0.0, 5.0, 1.0, 1.0, 1.0, true, 0.0, 1.0, true);
  EXPECT_GT(m_renderer.Strips().Count(), 0);
}

TEST_F(StubRenderer, DrawFacesPaintsRoofsOverWallsAndStripsInKeyOrderLast) {
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, 240, 320);
  ASSERT_NE(canvas, nullptr);
  CanvasClear(canvas, kWhiteRef);
  // A building standing on (41..121, 152..212) on the screen, its roof 30 rows higher, its walls
  // winding so that they face the eye.
  const jPointD square[] = {{20, 50}, {20, 70}, {60, 70}, {60, 50}, {20, 50}};
  const int32_t rings[] = {5, 0};
  m_renderer.DrawBuildingFace(square, rings, kBlueRef, 30.0, jBox{0, 0, 239, 319}, 10000.0);
  EXPECT_EQ(m_renderer.RoofEntries().Count(), 1);
  EXPECT_EQ(m_renderer.Walls().Count(), 4);  // the stub's walls all face the eye
  // Two crossing ground strips, the one added first with the larger key, and one reaching
  // far above the screen, which is not painted at all.
  const jPointD across[] = {{20, 20}, {60, 20}};
  const jPointD down[] = {{40, 0}, {40, 80}};
  const jPointD above[] = {{100, -50}, {100, 20}};
  m_renderer.AddRaisedStrip(across, 2, kRedRef, 2.0, 5.0, 0.0, 0.0, 0.0, false, 0.0, 1.0, false);
  m_renderer.AddRaisedStrip(down, 2, kGreenRef, 1.0, 5.0, 0.0, 0.0, 0.0, false, 0.0, 1.0, false);
  m_renderer.AddRaisedStrip(above, 2, kGreenRef, 1.0, 5.0, 0.0, 0.0, 0.0, false, 0.0, 1.0, false);
  m_renderer.DrawFaces(canvas);

  // Red, green and blue shares of a pixel (the strips are painted a little translucent).
  auto shares = [&](int32_t x, int32_t y) {
    const uint16_t p = testsupport::PixelAt(canvas, x, y);
    return std::vector<double>{((p >> 11) & 0x1F) / 31.0, ((p >> 5) & 0x3F) / 63.0,
                               (p & 0x1F) / 31.0};
  };
  // Where the strips cross the red one, sorted last, lies on top.
  const std::vector<double> crossing = shares(81, 62);
  EXPECT_GT(crossing[0], crossing[1]) << "red on top";
  // Where the green strip crosses the roof, the strip lies on top.
  const std::vector<double> overRoof = shares(81, 180);
  EXPECT_GT(overRoof[1], overRoof[2]) << "green over blue";
  EXPECT_EQ(testsupport::PixelAt(canvas, 50, 180), ColorToPixel(canvas, kBlueRef));
  // The roof covers the far wall behind it; the near wall shows below it, shaded.
  EXPECT_EQ(testsupport::PixelAt(canvas, 50, 140), ColorToPixel(canvas, kBlueRef));
  EXPECT_EQ(testsupport::PixelAt(canvas, 50, 200),
            ColorToPixel(canvas, ShadeWallColour(kBlueRef, -0.5, 1.0)));
  // Nothing of the strip above the screen.
  for (int32_t y = 0; y < 60; ++y) {
    EXPECT_EQ(testsupport::PixelAt(canvas, 201, y), ColorToPixel(canvas, kWhiteRef)) << y;
  }
  DestroyCanvas(canvas);
}

// A camera of the program's kind (no library) for the buildings' horizon rules.
struct OwnCamera {
  OwnCamera() {
    EXPECT_EQ(view.SetTilt(80.0), 1);
    view.Setup(240, 320, 135.0);
  }
  // A 6 x 6 square footprint whose centre lands on screen row y.
  std::vector<jPointD> SquareAt(double y) const {
    double x = 0.0;
    double flatY = 0.0;
    EXPECT_EQ(view.ScreenToMap(120.0, y, x, flatY), 1);
    return {{x - 3, flatY - 3}, {x + 3, flatY - 3}, {x + 3, flatY + 3},
            {x - 3, flatY + 3}, {x - 3, flatY - 3}};
  }
  Scene3DLibrary library;
  jPerspective view{library};
};

TEST(jPerspectiveRenderer, BuildingsNearTheHorizonLoseTheirWallsThenEverything) {
  struct Case {
    double centreY;
    double scale;
    bool walls;
    bool roof;
  };
  // A view from row 0 to 320: a sixteenth is 20 rows, an eighth 40.
  const Case cases[] = {{19.0, 25000.0, false, false},
                        {30.0, 25000.0, false, true},
                        {41.0, 25000.0, true, true},
                        {19.0, 10000.0, true, true},
                        {200.0, 25000.0, true, true}};
  const int32_t rings[] = {5, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.centreY << " scale " << c.scale);
    OwnCamera camera;
    jPerspectiveRenderer renderer(camera.view);
    const std::vector<jPointD> square = camera.SquareAt(c.centreY);
    renderer.DrawBuildingFace(square.data(), rings, kRedRef, 5.0, jBox{0, 0, 239, 320}, c.scale);
    EXPECT_EQ(renderer.Walls().Count() > 0, c.walls);
    EXPECT_EQ(renderer.RoofEntries().Count(), c.roof ? 1 : 0);
    EXPECT_EQ(renderer.RoofPoints().Count(), c.roof ? 5 : 0);
  }
}

TEST(jPerspectiveRenderer, WallsNeedARingOfThreeAndNoClosingEdgeIsAdded) {
  OwnCamera camera;
  jPerspectiveRenderer renderer(camera.view);
  const jBox view{0, 0, 239, 319};
  const jPointD two[] = {{100, 200}, {140, 200}};
  const int32_t twoRings[] = {2, 0};
  renderer.DrawBuildingFace(two, twoRings, kRedRef, 5.0, view, 25000.0);
  EXPECT_EQ(renderer.Walls().Count(), 0);
  EXPECT_EQ(renderer.RoofEntries().Count(), 0);

  // The triangle's front edge runs from its last point back to its first: a wall only when the
  // ring repeats its first point.
  const jPointD closed[] = {{140, 200}, {120, 180}, {100, 200}, {140, 200}};
  const int32_t closedRing[] = {4, 0};
  const int32_t openRing[] = {3, 0};
  renderer.DrawBuildingFace(closed, closedRing, kRedRef, 5.0, view, 25000.0);
  const int32_t withClosingEdge = renderer.Walls().Count();
  renderer.ResetFaces();
  renderer.DrawBuildingFace(closed, openRing, kRedRef, 5.0, view, 25000.0);
  const int32_t withoutIt = renderer.Walls().Count();
  EXPECT_LE(withClosingEdge, 3);
  EXPECT_LE(withoutIt, 2);
  EXPECT_EQ(withClosingEdge, withoutIt + 1);
  // Walls are keyed by the screen rows of their two feet.
  const FaceQuad& wall = renderer.Walls().Data()[0];
  EXPECT_EQ(wall.key, wall.corners[0].y + wall.corners[1].y);
}

TEST(jPerspectiveRenderer, WallShadeFollowsTheLightWithinTheChannelRange) {
  struct Case {
    uint32_t colour;
    double light;
    double sign;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x808080, 1.0, 1.0, 0x4E4E4E},   // lit head-on: 50 darker
      {0x808080, 1.0, -1.0, 0xB2B2B2},  // the other winding: 50 lighter
      {0x808080, 0.5, 1.0, 0x676767},   // 25
      {0x808080, 0.99, 1.0, 0x4F4F4F},  // 49.5 truncated toward zero
      {0x808080, 7.0, 1.0, 0x4E4E4E},   // held to 1
      {0x20FFF0, -1.0, 1.0, 0x52FFFF},  // channels stop at 255
      {0x20FFF0, 1.0, 1.0, 0x00CDBE},   // and at 0
      {0x10808080, 0.0, 1.0, 0x808080},  // flag bits dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShadeWallColour(c.colour, c.light, c.sign), c.expected)
        << std::hex << c.colour << " light " << c.light << " sign " << c.sign;
  }
}

TEST(jPerspectiveRenderer, WindingTestLooksPastVerticalNeighbours) {
  // Clockwise and counter-clockwise squares on the screen's axes, tested at their top-left.
  const jPointD clockwise[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const jPointD anticlockwise[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_NE(RingTurnsAt(clockwise, 4, 0), RingTurnsAt(anticlockwise, 4, 0));
  // A ring whose points all share one x has no answer.
  const jPointD upright[] = {{5, 0}, {5, 10}, {5, 20}};
  EXPECT_FALSE(RingTurnsAt(upright, 3, 0));
  EXPECT_FALSE(RingTurnsAt(clockwise, 4, 4));
}

}  // namespace
