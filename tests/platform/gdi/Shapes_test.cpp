#include "platform/gdi/Shapes.h"

#include <gtest/gtest.h>

#include "platform/gdi/SysColor.h"
#include "tests/support/images/TestColours.h"

namespace shapes_test {

using namespace platform::gdi;

namespace {

using testsupport::kBlack565;
using testsupport::kBlue565;
using testsupport::kRed565;

int CountPixels(const OwnedSurface& s, uint16_t pixel) {
  int n = 0;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) n += s.PixelAt(x, y) == pixel ? 1 : 0;
  }
  return n;
}

}  // namespace

TEST(Shapes, FillAndFrameStayInsideTheirRectangleAndTheClip) {
  OwnedSurface s(40, 30);
  Dc dc(s.Surface());
  dc.SetClip(Rect{0, 0, 20, 30});
  FillRect(dc, Rect{10, 5, 30, 15}, 0x0000FF);  // red, half clipped away
  EXPECT_EQ(CountPixels(s, kRed565), 10 * 10);
  EXPECT_EQ(s.PixelAt(19, 5), kRed565);
  EXPECT_EQ(s.PixelAt(20, 5), kBlack565);

  OwnedSurface f(20, 20);
  Dc fdc(f.Surface());
  FrameRect(fdc, Rect{2, 2, 12, 8}, 0xFF0000);
  EXPECT_EQ(CountPixels(f, kBlue565), 2 * 10 + 2 * 4);
  EXPECT_EQ(f.PixelAt(2, 2), kBlue565);
  EXPECT_EQ(f.PixelAt(11, 7), kBlue565);
  EXPECT_EQ(f.PixelAt(12, 8), kBlack565);
  EXPECT_EQ(f.PixelAt(5, 5), kBlack565);
}

TEST(Shapes, RoundRectLeavesCornersAndHonoursNullPenAndBrush) {
  OwnedSurface s(40, 40);
  Dc dc(s.Surface());
  dc.SelectPen(Pen{false, 2, 0xFF0000});
  dc.SelectBrush(Brush{false, 0x0000FF});
  RoundRect(dc, Rect{0, 0, 40, 30}, 12, 12);
  EXPECT_EQ(s.PixelAt(0, 0), kBlack565);    // corner outside the ellipse
  EXPECT_EQ(s.PixelAt(20, 0), kBlue565);    // pen on the edge
  EXPECT_EQ(s.PixelAt(20, 1), kBlue565);    // two pixels wide
  EXPECT_EQ(s.PixelAt(20, 2), kRed565);     // brush inside
  EXPECT_EQ(s.PixelAt(20, 30), kBlack565);  // below: untouched

  OwnedSurface n(40, 40);
  Dc ndc(n.Surface());
  ndc.SelectPen(Pen{false, 1, 0xFF0000});
  ndc.SelectBrush(Brush{true});
  RoundRect(ndc, Rect{0, 0, 40, 30}, 12, 12);
  EXPECT_EQ(n.PixelAt(20, 15), kBlack565);  // no brush: inside untouched
  EXPECT_EQ(n.PixelAt(0, 15), kBlue565);
  ndc.SelectPen(Pen{true});
  ndc.SelectBrush(Brush{false, 0x0000FF});
  RoundRect(ndc, Rect{0, 0, 40, 30}, 12, 12);
  EXPECT_EQ(n.PixelAt(0, 15), kRed565);  // no pen: the brush reaches the edge
}

TEST(Shapes, PolylineHasThePenWidthAndLeavesItsLastPoint) {
  OwnedSurface s(30, 30);
  Dc dc(s.Surface());
  dc.SelectPen(Pen{false, 3, 0x0000FF});
  const Point line[] = {{5, 10}, {20, 10}};
  Polyline(dc, line, 2);
  // 15 points (the last is left out), each carrying the pen square one pixel past the ends.
  EXPECT_EQ(CountPixels(s, kRed565), (15 + 2) * 3);
  EXPECT_EQ(s.PixelAt(5, 9), kRed565);
  EXPECT_EQ(s.PixelAt(5, 11), kRed565);
  EXPECT_EQ(s.PixelAt(21, 10), kBlack565);
  // A segment reaching far outside draws only its visible part, quickly.
  OwnedSurface t(30, 30);
  Dc tdc(t.Surface());
  tdc.SelectPen(Pen{false, 1, 0x0000FF});
  const Point far[] = {{-2000000000, 15}, {2000000000, 15}};
  Polyline(tdc, far, 2);
  EXPECT_EQ(CountPixels(t, kRed565), 30);
}

TEST(SysColor, FixedTableWithTheIndexFlag) {
  EXPECT_EQ(GetSysColor(2), 0x800000u);
  EXPECT_EQ(GetSysColor(15), 0xC0C0C0u);
  EXPECT_EQ(GetSysColor(20), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(kSysColorIndexFlag | 15), 0xC0C0C0u);
  EXPECT_EQ(GetSysColor(999), 0u);
}

}  // namespace shapes_test
