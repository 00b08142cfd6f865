#include "engine/draw/jLabelBoxes.h"

#include <cstring>

#include "engine/core/jGeometry.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jRouteOutline.h"

namespace {

constexpr uint32_t kBoxBytes = sizeof(jLabelBox);

// The opposite edge lies three estimated text heights across the base edge (the estimate is a
// third of a line's cell), a baseline-anchored text three quarters of that above it.
constexpr double kBoxHeightFactor = 3.0;
constexpr double kBaselineShare = 0.75;

// Raster-layer alignment bits (drawText.h): horizontal in 0x06, vertical in 0x18.
constexpr uint32_t kHorizontalBits = 0x06;
constexpr uint32_t kAlignRight = 0x02;
constexpr uint32_t kAlignCentre = 0x06;
constexpr uint32_t kVerticalBits = 0x18;
constexpr uint32_t kAlignBottom = 0x08;
constexpr uint32_t kAlignBaseline = 0x18;

bool Meets(const jPoint& a, const jPoint& b, const jPoint& c, const jPoint& d) {
  return SegmentsIntersect(a, b, c, d) != 0;
}

// Either edge of the box meets the segment c-d.
bool BoxMeets(const jLabelBox& box, const jPoint& c, const jPoint& d) {
  return Meets(box.baseStart, box.baseEnd, c, d) || Meets(box.oppositeStart, box.oppositeEnd, c, d);
}

int32_t StoredLabels(const jWorkBuffer& buffer) {
  if (buffer.Data() == nullptr) return 0;
  return static_cast<int32_t>(buffer.Used() / kBoxBytes);
}

jLabelBox StoredLabel(const jWorkBuffer& buffer, int32_t index) {
  jLabelBox box;
  std::memcpy(&box, buffer.Data() + static_cast<size_t>(index) * kBoxBytes, kBoxBytes);
  return box;
}

}  // namespace

int32_t LabelBoxDegrees(int32_t angleTenths) {
  int32_t degrees = static_cast<int32_t>((int64_t{angleTenths} + 5) / 10) % 360;
  if (degrees < 0) degrees += 360;
  return degrees;
}

jLabelBox MakeLabelBox(int32_t x, int32_t y, double width, double height, int32_t angleTenths,
                       uint32_t align) {
  const int32_t degrees = LabelBoxDegrees(angleTenths);
  const double c = CosDeg(degrees);
  const double s = SinDeg(degrees);
  jLabelBox box;
  // The text runs along (c, -s) on the screen (y down).
  switch (align & kHorizontalBits) {
    case kAlignRight:
      box.baseStart = {RoundToInt(x - 2.0 * width * c), RoundToInt(y + 2.0 * width * s)};
      box.baseEnd = {x, y};
      break;
    case kAlignCentre:
      box.baseStart = {RoundToInt(x - width * c), RoundToInt(y + width * s)};
      box.baseEnd = {RoundToInt(x + width * c), RoundToInt(y - width * s)};
      break;
    default:  // left; 4 acts as left in the text drawing too
      box.baseStart = {x, y};
      box.baseEnd = {RoundToInt(x + 2.0 * width * c), RoundToInt(y - 2.0 * width * s)};
      break;
  }
  // Across the text, downwards on its page: (s, c).
  const double across = kBoxHeightFactor * height;
  double shift = across;  // top-anchored: the text hangs below the anchor
  switch (align & kVerticalBits) {
    case kAlignBottom: shift = -across; break;
    case kAlignBaseline: shift = -kBaselineShare * across; break;
    default: break;  // 16 acts as top in the text drawing too
  }
  const double dx = shift * s;
  const double dy = shift * c;
  box.oppositeStart = {RoundToInt(box.baseStart.x + dx), RoundToInt(box.baseStart.y + dy)};
  box.oppositeEnd = {RoundToInt(box.baseEnd.x + dx), RoundToInt(box.baseEnd.y + dy)};
  return box;
}

bool LabelBoxFree(jDrawContext& context, const jLabelBox& box) {
  jWorkBuffer& buffer = context.workBuffer;
  if (!buffer.IsOn()) return true;

  const jOutlineList outline = RouteOutline(context);
  for (int32_t i = 0; i < outline.SegmentCount(); ++i) {
    if (BoxMeets(box, outline.points[i], outline.points[i + 1])) return false;
  }
  const int32_t placed = StoredLabels(buffer);
  for (int32_t i = 0; i < placed; ++i) {
    const jLabelBox other = StoredLabel(buffer, i);
    if (BoxMeets(box, other.baseStart, other.baseEnd) ||
        BoxMeets(box, other.oppositeStart, other.oppositeEnd)) {
      return false;
    }
  }
  // Recorded while fewer than the limit's points are stored; a label past it is drawn unrecorded.
  if (buffer.Data() != nullptr && placed * kPointsPerLabelBox < kMaxPlacedLabelPoints) {
    const uint32_t at = static_cast<uint32_t>(placed) * kBoxBytes;
    std::memcpy(buffer.Data() + at, &box, kBoxBytes);
    buffer.SetUsed(at + kBoxBytes);
  }
  return true;
}

int32_t PlacedLabelCount(const jDrawContext& context) { return StoredLabels(context.workBuffer); }

jLabelBox PlacedLabel(const jDrawContext& context, int32_t index) {
  if (index < 0 || index >= StoredLabels(context.workBuffer)) return {};
  return StoredLabel(context.workBuffer, index);
}
