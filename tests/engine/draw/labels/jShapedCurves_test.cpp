// The bent names' shapes kept between frames: a shape is found only under exactly the inputs it
// was kept under, and the store stays within its bound.
#include "engine/draw/labels/jShapedCurves.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using street_names::CurvedPlace;
using street_names::CurveShapeInputs;
using street_names::ShapedCurves;

// The shown text has 12 letters, and advances and heights each hold one value per letter. along
// holds one value per point.
CurveShapeInputs SomeInputs() {
  CurveShapeInputs in;
  in.points = {{10, 20}, {40, 22}, {80, 35}, {120, 60}};
  in.along = {0.0, 30.07, 72.05, 119.2};
  in.from = 12.5;
  in.to = 101.25;
  in.size = 6.0;
  in.alignFlags = 6;
  in.side = 1;
  in.shown = u"Rue Grimaldi";
  in.advances = {7, 6, 6, 3, 8, 4, 6, 7, 6, 3, 7, 3};
  in.heights = {9, 7, 7, 1, 9, 5, 3, 9, 7, 9, 9, 3};
  in.total = 71.0;
  in.estimatedHeight = 3.5;
  in.textHeight = 10;
  in.boxesTested = true;
  in.view = {0, 0, 479, 639};
  return in;
}

// Only the second box's baseEnd is set. This lets the test check that nested fields come back
// intact.
CurvedPlace SomePlace() {
  CurvedPlace place;
  place.sharpestTurn = 120;
  place.align = 6;
  place.letters = {{12, 30, 3500}, {19, 31, 3510}};
  place.boxes.resize(2);
  place.boxes[1].baseEnd = {5, 6};
  return place;
}

TEST(ShapedCurves, AShapeIsFoundOnlyUnderTheSameInputs) {
  ShapedCurves kept;
  const CurveShapeInputs base = SomeInputs();
  // Keep takes the inputs, their hash and the place. Find needs the same inputs as well as a hash.
  kept.Keep(base, base.Hash(), SomePlace());
  // Find returns a pointer into the store, or null when nothing matches.
  const CurvedPlace* found = kept.Find(base, base.Hash());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->sharpestTurn, 120);
  ASSERT_EQ(found->letters.size(), 2u);
  EXPECT_EQ(found->letters[1].angle, 3510);
  EXPECT_EQ(found->boxes[1].baseEnd.y, 6);

  // Each input changed alone makes other inputs: nothing is found under them, whatever hash
  // they are asked with.
  struct Change {
    const char* what;
    std::function<void(CurveShapeInputs&)> apply;
  };
  const Change changes[] = {
      {"a point moved", [](CurveShapeInputs& in) { in.points[2].y += 1; }},
      {"a point fewer", [](CurveShapeInputs& in) { in.points.pop_back(); }},
      {"a length", [](CurveShapeInputs& in) { in.along[3] += 0.01; }},
      {"from", [](CurveShapeInputs& in) { in.from += 0.5; }},
      {"from, signed zero", [](CurveShapeInputs& in) { in.from = -0.0; }},
      {"to", [](CurveShapeInputs& in) { in.to -= 1.0; }},
      {"size", [](CurveShapeInputs& in) { in.size = 7.0; }},
      {"alignment", [](CurveShapeInputs& in) { in.alignFlags = 2; }},
      {"side", [](CurveShapeInputs& in) { in.side = 2; }},
      {"text", [](CurveShapeInputs& in) { in.shown = u"Rue Grimaldj"; }},
      {"an advance", [](CurveShapeInputs& in) { in.advances[4] = 9; }},
      {"a height", [](CurveShapeInputs& in) { in.heights[0] = 10; }},
      {"total", [](CurveShapeInputs& in) { in.total = 72.0; }},
      {"estimated height", [](CurveShapeInputs& in) { in.estimatedHeight = 3.0; }},
      {"text height", [](CurveShapeInputs& in) { in.textHeight = 11; }},
      {"boxes untested", [](CurveShapeInputs& in) { in.boxesTested = false; }},
      {"view", [](CurveShapeInputs& in) { in.view.bottom = 319; }},
      {"tilted", [](CurveShapeInputs& in) { in.tilted = true; }},
      {"tilted top", [](CurveShapeInputs& in) { in.tiltedTop = 40; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    CurveShapeInputs other = base;
    change.apply(other);
    // SameAs is checked first, so a lookup can only fail because the inputs really differ.
    EXPECT_FALSE(other.SameAs(base));
    EXPECT_EQ(kept.Find(other, other.Hash()), nullptr);
    // Asking with the base's hash still finds nothing, so a matching hash alone never returns a
    // shape.
    EXPECT_EQ(kept.Find(other, base.Hash()), nullptr);
  }
}

TEST(ShapedCurves, TheStoreKeepsNoMoreThanItsBound) {
  ShapedCurves kept;
  CurveShapeInputs in = SomeInputs();
  // Each round uses a new from, which makes new inputs. Over three times the bound, the store must
  // evict and never hold more than kMaxShapedCurves.
  for (size_t i = 0; i < 3 * street_names::kMaxShapedCurves + 7; ++i) {
    in.from = static_cast<double>(i);
    kept.Keep(in, in.Hash(), SomePlace());
    ASSERT_LE(kept.Count(), street_names::kMaxShapedCurves);
    // The shape just kept is always found.
    ASSERT_NE(kept.Find(in, in.Hash()), nullptr) << i;
  }
}

}  // namespace
