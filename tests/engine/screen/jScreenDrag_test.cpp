// Drag, scroll, key scrolling, zoom preview and view animation of the screen context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/screen/jScreenContext.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessScreenContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessScreenContext;

// Each test gets a 240 x 320 headless display and a screen context at scale 100000, with the view
// centred at (120, 160) on the point named moscow. SetUp presents the whole screen once, so the
// display and canvas 0 hold a full map before the test starts.
class ScreenDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fw::DisplayConfig config;
    config.widthPx = 240;
    config.heightPx = 320;
    display = std::make_unique<platform::fw::HeadlessDisplay>(config);
    context = std::make_unique<HeadlessScreenContext>(display.get(), &clock);
    context->SetViewSize(240, 320);
    // SetView takes radians here, so the degrees are multiplied by kPi / 180.
    const jGeoPoint moscow{55.75 * kPi / 180.0, 37.6 * kPi / 180.0};
    const jPoint middle{120, 160};
    context->SetView(100000.0, &moscow, &middle);
    // With drawPattern set, a drawn pixel shows PatternColour of its own screen place. A copied
    // pixel shows the pattern of the place it was copied from, which is how the tests tell copied
    // pixels from drawn ones.
    context->drawPattern = true;
    context->Present(nullptr, Screen());
  }

  // The box is inclusive, so its right edge is 239 and its bottom edge is 319.
  jBox Screen() const { return jBox{0, 0, 239, 319}; }
  // The pattern colour is converted to canvas 0's pixel format so it compares directly with
  // display->PixelAt.
  uint16_t Pattern(int32_t x, int32_t y) {
    return ColorToPixel(context->Canvas(0), HeadlessScreenContext::PatternColour(x, y));
  }
  // The background colour as a pixel value; it is expected wherever nothing was drawn.
  uint16_t Ground() { return ColorToPixel(context->Canvas(0), context->backgroundColor); }

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  std::unique_ptr<platform::fw::HeadlessDisplay> display;
  std::unique_ptr<HeadlessScreenContext> context;
};

TEST_F(ScreenDragTest, MovedOnlyBeyondATwentiethOfTheView) {
  struct Case {
    const char* label;
    int32_t dx;
    int32_t dy;
    bool moved;
  };
  // 240 x 320 view: a twentieth is 12 pixels across and 16 down.
  const Case cases[] = {
      {"exactly a twentieth across", 12, 0, false},
      {"one pixel more across", 13, 0, true},
      {"exactly a twentieth up", 0, -16, false},
      {"one pixel more up", 0, -17, true},
      {"back left", -12, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // BeginDrag returns 1 every time, and DragTo returns 1 only when the threshold is passed. Each
    // case ends its drag, so the next case starts from a fresh one.
    ASSERT_EQ(context->BeginDrag(100, 100), 1);
    EXPECT_EQ(context->DragTo(100 + c.dx, 100 + c.dy), c.moved ? 1 : 0);
    EXPECT_EQ(context->Moved(), c.moved);
    context->EndDrag(100 + c.dx, 100 + c.dy);
  }
}

TEST_F(ScreenDragTest, EachDragMoveShowsTheMapMovedWithOnlyTheUncoveredStripsDrawn) {
  double latitude = 0.0;
  double longitude = 0.0;
  // The point under (100, 100) is recorded so the test can later check that it follows the
  // pointer.
  ASSERT_TRUE(context->ScreenToGeo(100, 100, latitude, longitude));
  const int overlays = context->appOverlays;

  ASSERT_EQ(context->BeginDrag(100, 100), 1);
  EXPECT_TRUE(display->HasCapture());
  const int draws = context->drawViews;
  // This is a move of (30, -10) from where the drag began.
  context->DragTo(130, 90);
  // The map drawn before moved by (30, -10); the pattern marks screen pixels, so a strip drawn
  // anew shows the pattern of its own place.
  EXPECT_EQ(display->PixelAt(50, 50), Pattern(20, 60));
  // Column 29 is the last of the uncovered columns 0 to 29, so it was drawn anew.
  EXPECT_EQ(display->PixelAt(29, 50), Pattern(29, 50));
  // Row 315 lies in rows 310 to 319, which the upward move uncovered.
  EXPECT_EQ(display->PixelAt(200, 315), Pattern(200, 315));
  // Two strips were drawn, the 30 columns on the left and the 10 rows at the bottom beside them;
  // the frame was presented with its overlays.
  EXPECT_EQ(context->drawViews, draws + 2);
  // The bottom strip starts at column 30 because the left strip already covers columns 0 to 29 of
  // those rows, so no pixel is drawn twice.
  EXPECT_EQ(context->lastDrawRect.left, 30);
  EXPECT_EQ(context->lastDrawRect.top, 310);
  EXPECT_EQ(context->lastDrawRect.right, 239);
  EXPECT_EQ(context->lastDrawRect.bottom, 319);
  EXPECT_GT(context->appOverlays, overlays);
  // The view moved with the pointer.
  jPoint moved;
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, moved));
  // A tolerance of 1 pixel allows for rounding through the geographic round trip.
  EXPECT_NEAR(moved.x, 130, 1);
  EXPECT_NEAR(moved.y, 90, 1);

  // A move of nothing new draws nothing.
  context->DragTo(130, 90);
  EXPECT_EQ(context->drawViews, draws + 2);
  // Going 5 pixels back left uncovers columns 235 to 239 on the right, which are drawn as a single
  // strip. The -10 offset in height is unchanged, so no bottom strip is needed.
  context->DragTo(125, 90);
  EXPECT_EQ(context->drawViews, draws + 3);
  EXPECT_EQ(context->lastDrawRect.left, 235);

  // EndDrag returns 1 because the drag moved. It releases the capture and keeps the view at the
  // release point.
  EXPECT_EQ(context->EndDrag(125, 90), 1);
  EXPECT_FALSE(display->HasCapture());
  EXPECT_FALSE(context->Dragging());
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, moved));
  EXPECT_NEAR(moved.x, 125, 1);
  EXPECT_NEAR(moved.y, 90, 1);
  // The drag is one step of the view history.
  ASSERT_TRUE(context->ViewBack());
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, moved));
  EXPECT_NEAR(moved.x, 100, 1);
  EXPECT_NEAR(moved.y, 100, 1);
}

// A redraw request made during a drag is served by the next DragTo. That call draws the whole map
// once instead of strips, so (50, 50) shows its own pattern and the pending flag is cleared.
TEST_F(ScreenDragTest, ADragStepAfterARedrawRequestPaintsTheWholeMap) {
  context->BeginDrag(100, 100);
  context->Invalidate(1);
  const int draws = context->drawViews;
  context->DragTo(110, 100);
  EXPECT_EQ(context->drawViews, draws + 1);
  EXPECT_EQ(context->lastDrawRect.left, 0);
  EXPECT_EQ(context->lastDrawRect.right, 239);
  EXPECT_EQ(display->PixelAt(50, 50), Pattern(50, 50));
  EXPECT_FALSE(context->RedrawPending());
  context->EndDrag(110, 100);
}

TEST_F(ScreenDragTest, ATapDoesNotMoveTheView) {
  ASSERT_EQ(context->BeginDrag(70, 70), 1);
  // Without any DragTo in between, EndDrag reports 0 because the view did not move.
  EXPECT_EQ(context->EndDrag(70, 70), 0);
}

TEST_F(ScreenDragTest, LiveDragMovesTheViewOnceInAll) {
  context->liveDrag = 1;
  double latitude = 0.0;
  double longitude = 0.0;
  ASSERT_TRUE(context->ScreenToGeo(100, 100, latitude, longitude));
  const int before = context->drawViews;
  context->BeginDrag(100, 100);
  context->DragTo(120, 100);
  context->DragTo(140, 110);
  EXPECT_EQ(context->drawViews, before + 2);  // drawn anew on every move
  // The release point (150, 110) lies past the last DragTo. The point that was under (100, 100)
  // ends under the release point, so the view takes the release position.
  EXPECT_EQ(context->EndDrag(150, 110), 1);
  jPoint moved;
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, moved));
  EXPECT_NEAR(moved.x, 150, 1);
  EXPECT_NEAR(moved.y, 110, 1);
}

// A scroll far past the buffer is limited so that the whole screen shows background, at both
// corners. Scrolling by (0, 0) then shows the unshifted buffer again, with its pattern at the
// bottom right.
TEST_F(ScreenDragTest, ScrollIsClampedToTheBuffer) {
  context->ScrollBy(nullptr, 100000, -100000);
  EXPECT_EQ(display->PixelAt(0, 0), Ground());
  EXPECT_EQ(display->PixelAt(239, 319), Ground());
  context->ScrollBy(nullptr, 0, 0);
  EXPECT_EQ(display->PixelAt(239, 319), Pattern(239, 319));
}

TEST_F(ScreenDragTest, RubberBandZoomsIntoItsRectangleOrCentresOnATap) {
  // With dragMode 0 a drag draws a rubber band instead of moving the map.
  context->dragMode = 0;
  const double scale = context->Scale();
  double latitude = 0.0;
  double longitude = 0.0;
  ASSERT_TRUE(context->ScreenToGeo(20, 20, latitude, longitude));
  ASSERT_EQ(context->BeginDrag(20, 20), 1);
  context->DragTo(500, 180);  // the corner stays inside the client area
  // The corner's x is limited to 239, the last column of the view.
  EXPECT_EQ(context->RubberBand().CurrentCorner().x, 239);
  EXPECT_NE(display->PixelAt(20, 100), Pattern(20, 100));  // the band's left edge, inverted
  EXPECT_EQ(context->EndDrag(500, 180), 1);
  EXPECT_FALSE(context->RubberBand().Active());
  // Zooming into the band gives a smaller scale, and the band's starting corner (20, 20) lands at
  // the screen's top-left, within a pixel.
  EXPECT_LT(context->Scale(), scale);
  jPoint corner;
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, corner));
  EXPECT_NEAR(corner.x, 0, 1);
  EXPECT_NEAR(corner.y, 0, 1);

  // A band no larger than its minimum size is a tap: the view centres on where it ended.
  context->Present(nullptr, Screen());
  const int32_t endX = 60 + kDragRectMinSizePx;
  const int32_t endY = 200 + kDragRectMinSizePx;
  // The point under the end corner is recorded so the test can check that it lands at the view's
  // middle, (120, 160).
  ASSERT_TRUE(context->ScreenToGeo(endX, endY, latitude, longitude));
  context->BeginDrag(60, 200);
  context->DragTo(endX, endY);
  EXPECT_EQ(context->EndDrag(endX, endY), 1);
  jPoint centre;
  ASSERT_TRUE(context->GeoToScreen(latitude, longitude, centre));
  EXPECT_NEAR(centre.x, 120, 1);
  EXPECT_NEAR(centre.y, 160, 1);
}

TEST_F(ScreenDragTest, ZoomPreviewKeepsToItsFactorAndScaleLimits) {
  struct Case {
    const char* label;
    double scale;
    double factor;
    int shown;
  };
  // Each case applies a factor to a start scale. A factor above 1 lowers the scale: 1500 with 1.5
  // reaches 1000 and is shown, while 2.0 would reach 750 and is refused. Half the largest scale
  // with 0.5 reaches the largest exactly, but 0.4 overshoots it by a quarter. Factors outside 0.05
  // to 20 inclusive, and NaN, are refused.
  const double largest = context->LargestScale();
  const Case cases[] = {
      {"largest factor", 100000.0, 20.0, 1},
      {"smallest factor", 100000.0, 0.05, 1},
      {"just above 20", 100000.0, 20.01, 0},
      {"just below 0.05", 100000.0, 0.049, 0},
      {"not a number", 100000.0, std::numeric_limits<double>::quiet_NaN(), 0},
      {"down to the smallest scale", 1500.0, 1.5, 1},
      {"below the smallest scale", 1500.0, 2.0, 0},
      {"up to the largest scale", largest / 2.0, 0.5, 1},
      {"beyond the largest scale", largest / 2.0, 0.4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The assertion also accepts a false return from SetScale when Scale() already equals the
    // case's value, as it does when consecutive cases share a scale.
    ASSERT_TRUE(context->SetScale(c.scale) || context->Scale() == c.scale);
    EXPECT_EQ(context->ZoomPreview(nullptr, c.factor), c.shown);
  }
}

TEST_F(ScreenDragTest, ZoomPreviewStretchesOrShrinksTheFirstBuffer) {
  ASSERT_EQ(context->ZoomPreview(nullptr, 2.0), 1);
  // The middle half is stretched over the view: the middle stays, the corner shows (60, 80).
  EXPECT_EQ(display->PixelAt(120, 160), Pattern(120, 160));
  // The stretched quarter starts at (240 / 4, 320 / 4) = (60, 80), which is what now reaches the
  // top-left corner.
  EXPECT_EQ(display->PixelAt(0, 0), Pattern(60, 80));

  ASSERT_EQ(context->ZoomPreview(nullptr, 0.5), 1);
  // The whole buffer shrinks into the middle half; the margins are background.
  EXPECT_EQ(display->PixelAt(59, 80), Ground());
  EXPECT_EQ(display->PixelAt(60, 79), Ground());
  // Each shown pixel covers 2 x 2 buffer pixels and takes the one under its centre. So (60, 80)
  // shows (1, 1), and (179, 239) shows (2 * 119 + 1, 2 * 159 + 1) = (239, 319).
  EXPECT_EQ(display->PixelAt(60, 80), Pattern(1, 1));
  EXPECT_EQ(display->PixelAt(179, 239), Pattern(239, 319));
  EXPECT_EQ(display->PixelAt(180, 240), Ground());

  // The tilted view anchors the part at the bottom edge.
  context->SetCamera3D(0.2);
  ASSERT_TRUE(context->CameraOn());
  ASSERT_EQ(context->ZoomPreview(nullptr, 2.0), 1);
  // In the tilted view the stretched part spans rows 160 to 319 rather than 80 to 239, so the
  // top-left corner shows (60, 160).
  EXPECT_EQ(display->PixelAt(0, 0), Pattern(60, 160));
  ASSERT_EQ(context->ZoomPreview(nullptr, 0.5), 1);
  // The shrunk buffer sits against the bottom edge, so all 160 rows above it are background.
  EXPECT_EQ(display->PixelAt(60, 159), Ground());
  EXPECT_EQ(display->PixelAt(60, 160), Pattern(1, 1));
}

TEST_F(ScreenDragTest, KeyScrollInvertsOnlyWithTheScreenUnturned) {
  struct Case {
    const char* label;
    uint8_t inversion;
    uint8_t orientation;
    int32_t dx;
    int32_t expectedOffset;
  };
  // The offset is one step in the direction of dx whatever its size, so a dx of 5 gives 1. The
  // direction is reversed only when keyInversion is set and orientationFlag is 0.
  const Case cases[] = {
      {"plain", 0, 0, 5, 1},
      {"inverted", 1, 0, 5, -1},
      {"inverted but turned", 1, 1, 5, 1},
      {"inverted, other way", 1, 0, -3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The offsets are reset so each case is measured from the same start.
    context->ResetScroll();
    context->keyInversion = c.inversion;
    context->orientationFlag = c.orientation;
    context->KeyScroll(nullptr, c.dx, 0);
    EXPECT_EQ(context->scrollOffsetX, c.expectedOffset);
    EXPECT_EQ(context->scrollOffsetY, 0);
  }
}

TEST_F(ScreenDragTest, AnimationStepsThroughTheQueueThenTheFinalView) {
  const jGeoPoint first{0.97, 0.66};
  const jGeoPoint second{0.971, 0.661};
  const jGeoPoint last{0.972, 0.662};
  // The queue holds two (latitude, longitude, rotation in degrees) steps, followed by a final
  // view, with following switched off.
  context->QueueAnimation({{first.latitude, first.longitude, 10},
                           {second.latitude, second.longitude, 20}},
                          {last.latitude, last.longitude, 30}, false);
  auto expectCentre = [&](const jGeoPoint& point, int32_t degrees) {
    jPoint at;
    ASSERT_TRUE(context->GeoToScreen(point.latitude, point.longitude, at));
    EXPECT_NEAR(at.x, 120, 1);
    EXPECT_NEAR(at.y, 160, 1);
    EXPECT_EQ(context->ViewProjection().RotationDegrees(), degrees);
  };
  const int invalidations = context->invalidations;
  // Each step centres the next entry and returns how many remain, counting the final view: 2, then
  // 1, then 0. One more call on an empty queue returns 0, and it invalidates nothing, because the
  // count rises by only 3.
  EXPECT_EQ(context->AnimationStep(), 2);
  expectCentre(first, 10);
  EXPECT_EQ(context->AnimationStep(), 1);
  expectCentre(second, 20);
  EXPECT_EQ(context->AnimationStep(), 0);
  expectCentre(last, 30);
  EXPECT_EQ(context->AnimationStep(), 0);
  EXPECT_EQ(context->invalidations, invalidations + 3);

  // Asked to follow at the end, the last step switches following on instead.
  context->QueueAnimation({}, {last.latitude, last.longitude, 0}, true);
  EXPECT_EQ(context->AnimationStep(), 0);
  // follow is read with load(), so it is an atomic.
  EXPECT_EQ(context->follow.load(), 1);
}

TEST_F(ScreenDragTest, DraggingClearsTheAnimation) {
  context->QueueAnimation({{0.97, 0.66, 0}}, {0.97, 0.66, 0}, false);
  context->BeginDrag(10, 10);
  // A single-pixel move, below the move threshold, is enough to clear the queue.
  context->DragTo(11, 11);
  EXPECT_EQ(context->AnimationCount(), 0);
  context->EndDrag(11, 11);
}

}  // namespace
