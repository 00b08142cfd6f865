// Pieces the label files share (jLabels.cpp: point texts and value labels; jStreetNames.cpp:
// names along roads): face names and plate texts read from a chart, the colours of map texts,
// the decluttering test of one box, point buffers for the parts of a feature's geometry, and
// the band under the tilted view's horizon that labels along lines keep out of.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jTypes.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jLabels.h"
#include "engine/draw/painter/jPartBuffer.h"

class jDrawContext;
struct jAttribute;

namespace label_parts {

constexpr char kLabelsAllocName[] = "jLabels";
constexpr double kLabelTenthsPerRadian = 1800.0 / kPi;

// Points of the stack buffers; longer parts take an engine block.
constexpr int32_t kStackPoints = 64;

constexpr uint32_t kAlignBits = 0x1E;

// Face names of the font file hold at most 31 characters.
constexpr size_t kFaceChars = 31;

// The band of the tilted view under the horizon left without labels along lines: this share
// (one over it) of the view's height.
constexpr int32_t kTiltedBandDivisor = 6;

// Up to this scale (denominator; the map still draws single streets there) a driver finds the
// way by the street names on the signs: a name with no place clear of the point symbols takes
// one over them (they move aside or are left out), and the names of places (towns, districts,
// parks) go after the street names, moving aside for them; further out the map is an overview,
// where symbols and place names keep their places.
constexpr double kNamesOutrankSymbolsScale = 25000.0;

// True when the attribute is a scale limit that hides the object at the view's scale.
bool FailsScaleLimit(const jLabelPainter& painter, const jAttribute& attribute);

// A face name copied out of the chart with its terminating zero (chart texts may end at their
// section's end without one).
struct FaceName {
  char16_t name[kFaceChars + 1] = {};
  bool set = false;

  void Assign(std::u16string_view text) {
    const size_t n = text.size() < kFaceChars ? text.size() : kFaceChars;
    std::memcpy(name, text.data(), n * sizeof(char16_t));
    name[n] = 0;
    set = n > 0;
  }
  const char16_t* Get() const { return set ? name : nullptr; }
};

// "~rRRGGBB~name": a name on a coloured plate; "~x~name" (no colour): the name alone,
// horizontal.
struct PlateText {
  bool plate = false;     // the text began with '~': drawn horizontally
  bool coloured = false;  // a plate colour follows "~r"
  uint32_t rgb = 0;       // 0xRRGGBB as written
  std::u16string_view text;
};

// A point array for one part: on the stack for short parts, an engine block for long ones.
template <typename T>
class PointScratch {
 public:
  explicit PointScratch(int64_t count) {
    if (count <= kStackPoints) {
      m_points = m_stack;
    } else if (count <= (int64_t{1} << 26)) {
      m_block = jAlloc(static_cast<uint32_t>(count * static_cast<int64_t>(sizeof(T))),
                       kLabelsAllocName, __LINE__);
      m_points = static_cast<T*>(m_block);
    }
  }
  ~PointScratch() { jFree(m_block, kLabelsAllocName, __LINE__); }
  PointScratch(const PointScratch&) = delete;
  PointScratch& operator=(const PointScratch&) = delete;

  T* Get() const { return m_points; }

 private:
  T m_stack[kStackPoints];
  void* m_block = nullptr;
  T* m_points = nullptr;
};

// Calls f(points, count) for each part of a feature's geometry (a single run when it has no
// part words), never past the points the buffer holds.
template <typename F>
void ForEachPart(const jPartBuffer& geometry, F&& f) {
  const jPointD* points = geometry.Points();
  if (points == nullptr) return;
  if (geometry.Parts() == nullptr) {
    if (geometry.Top() > 0 && static_cast<uint32_t>(geometry.Top()) <= geometry.PointCapacity()) {
      f(points, geometry.Top());
    }
    return;
  }
  uint64_t at = 0;
  for (int32_t i = 0; i < geometry.Top(); ++i) {
    const uint32_t n = geometry.PartCount(i);
    if (at + n > geometry.PointCapacity()) return;
    if (n > 0) f(points + at, static_cast<int32_t>(n));
    at += n;
  }
}

// "~rRRGGBB~name" split into its plate and its text; a text without "~" as it stands.
PlateText SplitPlate(std::u16string_view text);
// A plate colour through the area remap of the night palette.
uint32_t PlateColour(const jDrawContext& context, uint32_t rgb);  // a ColorRef
// A map text's fill: the text remap of the palette, then kept light at night.
uint32_t LabelTextColour(const jDrawContext& context, uint32_t colour);
// The decluttering of one label: it lies wholly inside the view and LabelBoxFree takes it.
// Nothing is tested while the working buffer is off.
bool PlaceBox(jDrawContext& context, const jLabelBox& box, std::u16string_view text);
// The first row a label along a line takes in the tilted view: a sixth of the view's height
// under the horizon where the horizon is in view, else under the view's top. Nearer the horizon
// the ground is too compressed to label, and the haze over the far ground covers it.
int32_t TiltedLabelTop(const jDrawContext& context);

}  // namespace label_parts
