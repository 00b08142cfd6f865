#include "platform/gdi/CoveredArea.h"

#include <gtest/gtest.h>

#include <vector>

namespace covered_area_test {

using namespace platform::gdi;

namespace {

// A small picture of one colour and the boxes drawn over it.
struct Picture {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(12 * 8, 0x1111);
  PixelPlane Plane() { return PixelPlane{pixels.data(), 10, 8, 12}; }
  void Fill(const Rect& r, uint16_t value) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) pixels[y * 12 + x] = value;
    }
  }
  size_t Count(uint16_t value) const {
    size_t n = 0;
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 10; ++x) n += pixels[y * 12 + x] == value;
    }
    return n;
  }
};

void DrawBox(Picture& picture, CoveredArea& covered, const Rect& r, uint16_t value) {
  covered.Keep(picture.Plane(), r);
  picture.Fill(Intersect(r, Rect{0, 0, 10, 8}), value);
  covered.Drawn(picture.Plane());
}

TEST(CoveredAreaTest, ANarrowerBoxFirstGivesBackWhatTheWiderOneCovered) {
  Picture picture;
  picture.Fill(Rect{0, 0, 10, 1}, 0x2222);  // something to give back that is not one colour
  CoveredArea covered;
  EXPECT_TRUE(covered.Restore(picture.Plane()).IsEmpty());  // nothing drawn yet
  DrawBox(picture, covered, Rect{0, 0, 10, 3}, 0xAAAA);
  EXPECT_EQ(covered.Restore(picture.Plane()), (Rect{0, 0, 10, 3}));
  DrawBox(picture, covered, Rect{3, 1, 7, 2}, 0xBBBB);
  EXPECT_EQ(picture.Count(0xAAAA), 0u);
  EXPECT_EQ(picture.Count(0x2222), 10u);
  EXPECT_EQ(picture.Count(0xBBBB), 4u);
  EXPECT_EQ(Union(Rect{0, 0, 10, 3}, Rect{3, 1, 7, 5}), (Rect{0, 0, 10, 5}));
  EXPECT_EQ(Union(Rect{}, Rect{3, 1, 7, 5}), (Rect{3, 1, 7, 5}));
}

TEST(CoveredAreaTest, APictureDrawnAnewSinceKeepsItsPixels) {
  Picture picture;
  CoveredArea covered;
  DrawBox(picture, covered, Rect{2, 2, 6, 4}, 0xAAAA);
  picture.Fill(Rect{0, 0, 10, 8}, 0x3333);  // the next frame
  EXPECT_TRUE(covered.Restore(picture.Plane()).IsEmpty());
  EXPECT_EQ(picture.Count(0x3333), 80u);

  // Partly redrawn over the box: the box is no longer what shows, nothing is put back.
  DrawBox(picture, covered, Rect{2, 2, 6, 4}, 0xAAAA);
  picture.Fill(Rect{2, 2, 3, 3}, 0x4444);
  EXPECT_TRUE(covered.Restore(picture.Plane()).IsEmpty());
  EXPECT_EQ(picture.Count(0xAAAA), 7u);
}

TEST(CoveredAreaTest, ABoxPartlyOffThePictureKeepsItsVisiblePart) {
  Picture picture;
  CoveredArea covered;
  DrawBox(picture, covered, Rect{-4, 6, 4, 12}, 0xAAAA);
  EXPECT_EQ(picture.Count(0xAAAA), 8u);
  EXPECT_EQ(covered.Restore(picture.Plane()), (Rect{0, 6, 4, 8}));
  EXPECT_EQ(picture.Count(0x1111), 80u);
  // The padding beyond the picture's width is never touched.
  EXPECT_EQ(picture.pixels[10], 0x1111);
}

}  // namespace

}  // namespace covered_area_test
