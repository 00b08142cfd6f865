// A street name drawn at its place: straight along a piece of road, or bent letter by letter
// along a gentle curve, beside, over or on its road; its boxes tested by the decluttering and
// its drawing left to the label list, which draws the names once every label is placed.
#include "engine/draw/labels/jStreetNameParts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jShapedCurves.h"
#include "engine/draw/jNightPalette.h"
#include "engine/graphics/drawText.h"

namespace street_names {
namespace {

// A face name kept for a drawing done later: the text and whether there was one (none: the
// interface face).
struct KeptFace {
  std::u16string name;
  bool set = false;
};
KeptFace FaceText(const char16_t* face) {
  return face != nullptr ? KeptFace{face, true} : KeptFace{};
}
const char16_t* FacePointer(const KeptFace& face) { return face.set ? face.name.c_str() : nullptr; }

}  // namespace

// How far down its page a name's anchor lies from the road: beside it, a gap of the estimated
// height; mirrored, the text's whole measured height and the gap the other way; on the road,
// half the measured height up, so the road runs through the text's middle.
double AcrossRoad(NameSide side, double estimatedHeight, int32_t measuredHeight) {
  const double whole = measuredHeight > 0 ? measuredHeight : kBoxAcross * estimatedHeight;
  switch (side) {
    case NameSide::kOnRoad: return -whole * kOnRoadLift;
    case NameSide::kMirrored: return -(estimatedHeight + whole);
    case NameSide::kBeside: break;
  }
  return estimatedHeight;
}

// True unless the tilted view is drawn and a corner of the box reaches into the band under its
// horizon (TiltedLabelTop): a name beside its road may stand higher than the road.
bool ClearOfTiltedBand(const jDrawContext& context, const jLabelBox& box) {
  if (context.drawingState != kDrawingPerspective) return true;
  const int32_t top = label_parts::TiltedLabelTop(context);
  return box.baseStart.y >= top && box.baseEnd.y >= top && box.oppositeStart.y >= top &&
         box.oppositeEnd.y >= top;
}

// The text angle of a direction on the screen: tenths of a degree counter-clockwise, 0..3599.
int32_t ScreenTenths(double dx, double dy) {
  int32_t angle = -RoundToInt(std::atan2(dy, dx) * label_parts::kLabelTenthsPerRadian);
  if (angle < 0) angle += 3600;
  return angle;
}

namespace {

// Works out where the name goes bent along the stretch between from and to (DrawNameCurved):
// everything but whether the place is free.
void ShapeCurved(const jDrawContext& context, const jPoint* points,
                 const std::vector<double>& along, double from, double to, double size,
                 uint32_t alignFlags, const NameMetrics& name, NameSide side, CurvedPlace& out) {
  const std::u16string& shown = name.shown;
  const std::vector<int32_t>& advances = name.advances;
  const double total = name.total;
  const int32_t textHeight = name.textHeight;
  const double middle = (from + to) * 0.5;
  const auto settle = [&out](int result) {
    out.settled = true;
    out.settledResult = result;
  };
  // Read left to right: a stretch running leftwards on the whole is walked from its far end.
  const bool reversed = PointAlong(points, along, middle + total * 0.5).x <
                        PointAlong(points, along, middle - total * 0.5).x;

  const double height = name.estimatedHeight;
  const double whole = textHeight > 0 ? textHeight : kBoxAcross * height;
  // The letters are spaced along the line through their middles, the road moved across to it,
  // so a name beside a bend neither crowds nor gaps.
  const double midAcross = AcrossRoad(side, height, textHeight) + whole * 0.5;
  const double lo = std::max(0.0, middle - total);
  const double hi = std::min(along.back(), middle + total);
  std::vector<jPointD> road;
  // Samples a probe apart and one at the far end, never the end twice (a span of whole probes
  // would give two equal points, a direction of no length).
  PointWalker<jPoint> onRoad(points, along);
  for (double d = 0.0;; d += kCurvedNameProbe) {
    const double at = std::min(d, hi - lo);
    road.push_back(onRoad.At(reversed ? hi - at : lo + at));
    if (at >= hi - lo) break;
  }
  if (road.size() < 3) return settle(kCurveUnusable);
  // The letters follow the road smoothed over about half the text's height: the small kinks of
  // a road drawn in whole pixels would otherwise turn them this way and that, and swing the
  // line beside the road far more than the road itself.
  const size_t reach = std::max<size_t>(
      1, static_cast<size_t>(std::lround(whole * kCurvedNameSmoothing / kCurvedNameProbe)));
  std::vector<jPointD> midline(road.size());
  for (size_t k = 0; k < road.size(); ++k) {
    // A window even on both sides, so the ends are not pulled inwards.
    const size_t m = std::min({reach, k, road.size() - 1 - k});
    jPointD centre{0.0, 0.0};
    for (size_t j = k - m; j <= k + m; ++j) {
      centre.x += road[j].x;
      centre.y += road[j].y;
    }
    centre.x /= static_cast<double>(2 * m + 1);
    centre.y /= static_cast<double>(2 * m + 1);
    const jPointD& p = road[k >= reach ? k - reach : 0];
    const jPointD& q = road[std::min(k + reach, road.size() - 1)];
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0) return settle(kCurveUnusable);
    // Down the page of a text read along (dx, dy): (-dy, dx).
    midline[k] = {centre.x - dy / length * midAcross, centre.y + dx / length * midAcross};
  }
  std::vector<double> midAlong(1, 0.0);
  for (size_t k = 1; k < midline.size(); ++k) {
    const double dx = midline[k].x - midline[k - 1].x;
    const double dy = midline[k].y - midline[k - 1].y;
    midAlong.push_back(midAlong.back() + std::sqrt(dx * dx + dy * dy));
  }
  const size_t centreSample = std::min(
      midline.size() - 1,
      static_cast<size_t>(std::lround((reversed ? hi - middle : middle - lo) / kCurvedNameProbe)));
  const double start = midAlong[centreSample] - total * 0.5;
  if (start < 0.0 || start + total > midAlong.back()) return settle(0);
  out.align = (alignFlags & label_parts::kAlignBits & ~kTextAlignCenter) | kTextAlignCenter;

  out.letters.resize(shown.size());
  out.boxes.resize(shown.size());
  double walked = 0.0;
  int32_t previous = -1;
  PointWalker<jPointD> before(midline.data(), midAlong);
  PointWalker<jPointD> after(midline.data(), midAlong);
  PointWalker<jPointD> at(midline.data(), midAlong);
  for (size_t i = 0; i < shown.size(); ++i) {
    const double centre = start + walked + advances[i] * 0.5;
    walked += advances[i];
    const double half = std::max(advances[i] * 0.5, 1.0);
    const jPointD a = before.At(centre - half);
    const jPointD b = after.At(centre + half);
    const int32_t angle = ScreenTenths(b.x - a.x, b.y - a.y);
    // A bend sharper than a gentle curve breaks the word apart: the sharpest turn is kept, for
    // each pass to hold against its own allowance.
    if (previous >= 0) {
      int32_t turn = std::abs(angle - previous);
      turn = std::min(turn, 3600 - turn);
      out.sharpestTurn = std::max(out.sharpestTurn, turn);
    }
    // Upright letters only: a piece of road turning past the vertical reads upside down.
    if (angle > 900 + kCurvedNameLean && angle < 2700 - kCurvedNameLean) out.leans = true;
    previous = angle;
    const jPointD m = at.At(centre);
    const int32_t degrees = LabelBoxDegrees(angle);
    out.letters[i] = {RoundToInt(m.x - whole * 0.5 * SinDeg(degrees)),
                      RoundToInt(m.y - whole * 0.5 * CosDeg(degrees)), angle};
    double boxWidth = advances[i] / 2.0;
    double boxHeight = name.heights[i] / 3.0;
    if (advances[i] <= 0 || name.heights[i] <= 0) {
      EstimateTextBox(std::fabs(size), 1, boxWidth, boxHeight);
    }
    out.boxes[i] =
        MakeLabelBox(out.letters[i].x, out.letters[i].y, boxWidth, boxHeight, angle, out.align);
  }
  if (context.workBuffer.IsOn()) {
    const jBox view = context.GetViewRect();
    for (const jLabelBox& box : out.boxes) {
      if ((view.right > view.left && view.bottom > view.top && !LabelBoxInside(box, view)) ||
          !ClearOfTiltedBand(context, box)) {
        out.outOfView = true;
        break;
      }
    }
  }
}

// ShapeCurved through the shapes kept between frames: one worked out for the same inputs in an
// earlier frame is taken as it was.
void ShapeCurvedKept(const jDrawContext& context, jLabelList& list, const jPoint* points,
                     const std::vector<double>& along, double from, double to, double size,
                     uint32_t alignFlags, const NameMetrics& name, NameSide side,
                     CurvedPlace& out) {
  std::shared_ptr<ShapedCurves>& kept = list.ShapedCurves();
  if (!kept) kept = std::make_shared<ShapedCurves>();
  CurveShapeInputs inputs;
  inputs.points.assign(points, points + along.size());
  inputs.along = along;
  inputs.from = from;
  inputs.to = to;
  inputs.size = size;
  inputs.alignFlags = alignFlags;
  inputs.side = static_cast<int>(side);
  inputs.shown = name.shown;
  inputs.advances = name.advances;
  inputs.heights = name.heights;
  inputs.total = name.total;
  inputs.estimatedHeight = name.estimatedHeight;
  inputs.textHeight = name.textHeight;
  inputs.boxesTested = context.workBuffer.IsOn();
  if (inputs.boxesTested) {
    inputs.view = context.GetViewRect();
    inputs.tilted = context.drawingState == kDrawingPerspective;
    if (inputs.tilted) inputs.tiltedTop = label_parts::TiltedLabelTop(context);
  }
  const uint64_t hash = inputs.Hash();
  if (const CurvedPlace* shape = kept->Find(inputs, hash)) {
    out = *shape;
    return;
  }
  ShapeCurved(context, points, along, from, to, size, alignFlags, name, side, out);
  kept->Keep(std::move(inputs), hash, out);
}

}  // namespace

int DrawNameCurved(const jLabelPainter& painter, DeviceContext dc, const jPoint* points,
                   const std::vector<double>& along, double from, double to, const char16_t* face,
                   double size, uint32_t alignFlags, int textFlags, const NameMetrics& name,
                   NameSide side, int32_t maxTurnTenths) {
  if (painter.context == nullptr || name.shown.empty()) return 0;
  jDrawContext& context = *painter.context;
  // While the queue is placed, each place is worked out once however often it is tried.
  CurvedPlace made;
  CurvedPlace* place = &made;
  jLabelList& list = context.labelList;
  if (list.CollectingNames() && !along.empty()) {
    const CurveKey key{
        points, along.size(), along.back(),           points[0], points[along.size() - 1], from,
        to,     &name,        static_cast<int>(side), alignFlags};
    const auto [found, added] = MeasuresOf(list).curves.try_emplace(key);
    place = &found->second;
    if (added) {
      ShapeCurvedKept(context, list, points, along, from, to, size, alignFlags, name, side, *place);
    }
  } else {
    ShapeCurved(context, points, along, from, to, size, alignFlags, name, side, made);
  }
  if (place->settled) return place->settledResult;
  if (place->sharpestTurn > maxTurnTenths || place->leans) return kCurveUnusable;
  if (place->outOfView) return 0;
  if (context.workBuffer.IsOn() && !LabelPiecesFree(context, place->boxes, name.key, name.total)) {
    return 0;
  }
  const std::u16string& shown = name.shown;
  const uint32_t align = place->align;
  // The pieces are converted already; converting a converted letter again keeps it. A letter's
  // halo drawn with it would cover the letter before it where a bend brings the two close: the
  // halos of all the letters go first, each letter in its halo's colour, then the letters.
  context.labelList.DrawLater([&context, dc, pieces = place->letters, shown,
                               faceName = FaceText(face), size, align, textFlags,
                               colour = context.GetDCTextColor(dc)]() {
    const bool night = context.IsNight();
    const bool halo = (textFlags & kTextFlagHalo) != 0;
    const auto letters = [&](int flags) {
      for (size_t i = 0; i < shown.size(); ++i) {
        DrawText(context, dc, pieces[i].x, pieces[i].y, FacePointer(faceName), size,
                 pieces[i].angle, align, flags, night, &shown[i], 1);
      }
    };
    if (halo) {
      context.SetDCTextColor(dc, context.MakeGrey(night ? kNightHaloGrey : 255));
      letters(textFlags);
    }
    context.SetDCTextColor(dc, colour);
    letters(textFlags & ~kTextFlagHalo);
  });
  return 1;
}

int DrawNameAlong(const jLabelPainter& painter, DeviceContext dc, const jPointD& base, double dx,
                  double dy, const char16_t* face, double size, uint32_t alignFlags, int textFlags,
                  const NameMetrics& name, NameSide side) {
  if (painter.context == nullptr) return 0;
  jDrawContext& context = *painter.context;
  if (context.GetCanvas(dc) == nullptr) return 0;
  const label_parts::PlateText& plate = name.plate;
  if (plate.text.empty()) return 0;
  const double height = name.estimatedHeight;

  const bool horizontal = context.textHoriz != 0;
  // Plates and horizontal names have one place only.
  if (side != NameSide::kBeside && (plate.plate || horizontal)) return 0;
  int32_t angle = 0;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  if (plate.plate) {
    anchorX = RoundToInt(base.x);
    anchorY = RoundToInt(base.y);
  } else if (horizontal) {
    anchorX = RoundToInt(base.x);
    anchorY = RoundToInt(base.y - kHorizontalNameLift * height);
  } else {
    // Screen direction in tenths, counter-clockwise, then turned to read upright.
    angle = -RoundToInt(std::atan2(dy, dx) * label_parts::kLabelTenthsPerRadian);
    if (angle <= -901) {
      angle += 1800;
    } else if (angle < 0) {
      angle += 3600;
    } else if (angle > 900) {
      angle += 1800;
    }
    const int32_t degrees = angle / 10;
    const double across = AcrossRoad(side, height, name.measured ? name.h : 0);
    anchorX = RoundToInt(base.x + across * SinDeg(degrees));
    anchorY = RoundToInt(base.y + across * CosDeg(degrees));
  }
  const uint32_t align = alignFlags & label_parts::kAlignBits;

  const jLabelBox box =
      name.measured
          ? MakeLabelBox(anchorX, anchorY, name.w / 2.0, name.h / 3.0, angle, align)
          : MakeLabelBox(anchorX, anchorY, name.estimatedWidth, name.estimatedHeight, angle, align);
  if (context.workBuffer.IsOn() &&
      (!ClearOfTiltedBand(context, box) || !label_parts::PlaceBox(context, box, name.key))) {
    return 0;
  }

  context.labelList.DrawLater([&context, dc, anchorX, anchorY, coloured = plate.coloured,
                               rgb = plate.rgb, text = std::u16string(plate.text),
                               faceName = FaceText(face), size, angle, align, textFlags, horizontal,
                               dotSize = kNameDotPoints * painter.pointScale,
                               colour = context.GetDCTextColor(dc)]() {
    context.SetDCTextColor(dc, colour);
    const int32_t length = static_cast<int32_t>(text.size());
    if (coloured) {
      DrawBoxedText(context, dc, anchorX, anchorY, label_parts::PlateColour(context, rgb),
                    FacePointer(faceName), size, align, textFlags, text.data(), length);
    } else {
      DrawText(context, dc, anchorX, anchorY, FacePointer(faceName), size, angle, align, textFlags,
               context.IsNight(), text.data(), length);
    }
    if (horizontal) {
      DrawText(context, dc, anchorX, anchorY, kNameDotFace, dotSize, 0, kAlignBaseline, 0,
               context.IsNight(), kNameDotGlyph, 1);
    }
  });
  return 1;
}

}  // namespace street_names
