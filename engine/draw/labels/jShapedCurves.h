// Bent street names' shapes kept between frames.
//
// Working out where a name's letters go along a bend (the road sampled and smoothed, each
// letter turned and boxed) is a pure function of the stretch's points on the screen, the place
// along it, the name's measured letters and the view; the next frame of a view that has not
// moved asks for the same shapes again. They are kept here under everything they are worked
// out from, compared whole, so a shape is reused only for exactly the same inputs: a map, style
// or language that changes the names or their measures, or a view that moves, asks under new
// inputs. Only the shape is kept; whether its place is free is tested in every frame.
//
// Bounded: at most kMaxShapedCurves shapes; a full store is emptied before the next is kept.
// The store belongs to one draw context's label list, used by the thread drawing with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/jTypes.h"
#include "engine/draw/labels/jStreetNameParts.h"

namespace street_names {

inline constexpr size_t kMaxShapedCurves = 512;

// Everything a bent name's shape is worked out from (ShapeCurved in jNameDrawing.cpp).
struct CurveShapeInputs {
  std::vector<jPoint> points;  // the stretch's points the lengths reach
  std::vector<double> along;
  double from = 0.0;
  double to = 0.0;
  double size = 0.0;
  uint32_t alignFlags = 0;
  int side = 0;
  std::u16string shown;
  std::vector<int32_t> advances;
  std::vector<int32_t> heights;
  double total = 0.0;
  double estimatedHeight = 0.0;
  int32_t textHeight = 0;
  bool boxesTested = false;  // the declutter is on: the view and the tilted band count
  jBox view{};
  bool tilted = false;
  int32_t tiltedTop = 0;

  // Equal to the bit: doubles are compared by their bits, as the shape depends on them.
  bool SameAs(const CurveShapeInputs& other) const;
  uint64_t Hash() const;
};

class ShapedCurves {
 public:
  // The shape kept for these inputs, or null.
  const CurvedPlace* Find(const CurveShapeInputs& inputs, uint64_t hash) const;
  void Keep(CurveShapeInputs inputs, uint64_t hash, const CurvedPlace& place);
  size_t Count() const { return m_shapes.size(); }

 private:
  struct Kept {
    CurveShapeInputs inputs;
    CurvedPlace place;
  };
  std::unordered_multimap<uint64_t, Kept> m_shapes;
};

}  // namespace street_names
