// Street names of a road: its pieces in view (DrawStreetNames, declared in jLabels.h), joined
// part to part, shifted by the offset, projected in the tilted view, and handed run by run to
// the placement (jNamePlacement.cpp).
#include "engine/draw/labels/jLabels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelParts.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jStreetNameParts.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace {

// Calls f(points, count) for each run of parts that meet end to end, in whatever order and
// direction the parts come (a street written as one part per road between junctions reads as
// one road). Joined runs live in a buffer of their own.
template <typename F>
void ForEachJoinedPart(const jPartBuffer& geometry, F&& f) {
  struct Part {
    const jPointD* points;
    int32_t n;
  };
  std::vector<Part> parts;
  label_parts::ForEachPart(geometry, [&](const jPointD* points, int32_t n) {
    parts.push_back({points, n});
  });
  if (parts.size() == 1) {
    f(parts[0].points, parts[0].n);
    return;
  }
  const auto same = [](const jPointD& a, const jPointD& b) {
    return std::fabs(a.x - b.x) < 0.5 && std::fabs(a.y - b.y) < 0.5;
  };
  std::vector<bool> used(parts.size(), false);
  std::vector<jPointD> run;
  for (size_t seed = 0; seed < parts.size(); ++seed) {
    if (used[seed]) continue;
    used[seed] = true;
    run.assign(parts[seed].points, parts[seed].points + parts[seed].n);
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t k = 0; k < parts.size(); ++k) {
        if (used[k]) continue;
        const jPointD* p = parts[k].points;
        const int32_t n = parts[k].n;
        if (same(run.back(), p[0])) {
          run.insert(run.end(), p + 1, p + n);
        } else if (same(run.back(), p[n - 1])) {
          for (int32_t i = n - 2; i >= 0; --i) run.push_back(p[i]);
        } else if (same(run.front(), p[n - 1])) {
          run.insert(run.begin(), p, p + n - 1);
        } else if (same(run.front(), p[0])) {
          std::vector<jPointD> head(p + 1, p + n);
          std::reverse(head.begin(), head.end());
          run.insert(run.begin(), head.begin(), head.end());
        } else {
          continue;
        }
        used[k] = true;
        grown = true;
      }
    }
    f(run.data(), static_cast<int32_t>(run.size()));
  }
}

// The guidance's current or next street: the road is not named while the panel names it.
bool IsGuidanceStreet(const jDrawContext& context, std::u16string_view name) {
  if (context.CameraOn() || name.empty()) return false;
  const auto same = [name](const char16_t* street, size_t capacity) {
    size_t n = 0;
    while (n < capacity && street[n] != 0) ++n;
    return std::u16string_view(street, n) == name;
  };
  return same(context.currentStreet, std::size(context.currentStreet)) ||
         same(context.nextStreet, std::size(context.nextStreet));
}

// What a street name's runs share in the tilted view.
struct StreetRun {
  const jLabelPainter* painter = nullptr;
  DeviceContext dc = nullptr;
  const char16_t* face = nullptr;
  double size = 0.0;
  uint32_t align = 0;
  int flags = 0;
  std::u16string_view text;
  jPoint* rounded = nullptr;  // room for the longest run
  int drawn = 0;
};

void StreetNameRunCallback(int32_t count, jPointD* points, jDrawContext* /*context*/,
                           void* userData) {
  auto* run = static_cast<StreetRun*>(userData);
  RoundPoints(static_cast<size_t>(count), points, run->rounded);
  run->drawn += PlaceLabelsAlongRun(*run->painter, run->dc, count, run->rounded, run->face,
                                    run->size, run->align, run->flags, run->text);
}

}  // namespace

// ---- Names along roads ----

int DrawStreetNames(const jLabelPainter& painter, DeviceContext dc, const jPartBuffer& geometry,
                    double defaultSize, const jAttrList& attributes) {
  if (painter.context == nullptr || painter.chart == nullptr) return 0;
  jDrawContext& context = *painter.context;
  const jChart& chart = *painter.chart;
  if (context.GetCanvas(dc) == nullptr) return 0;

  double offset = 0.0;
  double size = defaultSize;
  uint32_t align = 0;
  std::u16string_view name;
  label_parts::FaceName face;
  int flags = 0;
  uint32_t colour = 0;
  const jAttribute* entry = attributes.Entries(chart);
  for (uint32_t i = 0; entry != nullptr && i < attributes.Count(); ++i, ++entry) {
    if (label_parts::FailsScaleLimit(painter, *entry)) return 0;
    switch (entry->Key()) {
      case jAttrKey::kOffsetY: offset = AttributeLength(*entry, chart, painter.unitScale); break;
      case jAttrKey::kFontSize:
        size = AttributeLength(*entry, chart, painter.pointScale) * context.textScale;
        break;
      case jAttrKey::kAlignH:
      case jAttrKey::kAlignV: align |= entry->RawValue(); break;
      case jAttrKey::kLabelText: name = AttributeText(*entry, chart); break;
      case jAttrKey::kFontFace: face.Assign(AttributeText(*entry, chart)); break;
      case jAttrKey::kFontStyle:
        flags = static_cast<int>(TextLabelStyleFlags(*entry, chart));
        break;
      case jAttrKey::kColour: colour = entry->RawValue(); break;
      default: break;
    }
  }
  if (name.empty() || IsGuidanceStreet(context, name)) return 0;
  context.SetDCTextColor(dc, label_parts::LabelTextColour(context, colour));
  align &= label_parts::kAlignBits;
  // A name is centred on its place along the road, so it never runs past its stretch.
  if ((align & kTextAlignCenter) == 0) align |= kTextAlignCenter;

  const bool perspective = context.drawingState == kDrawingPerspective;
  jLabelPainter runPainter = painter;
  if (perspective) {
    // The tilted view is cut below the band under the horizon, where the road is too
    // compressed to name and the haze covers it.
    runPainter.clipRect = context.GetViewRect();
    runPainter.clipRect.top = label_parts::TiltedLabelTop(context);
  }
  const jBox& clip = runPainter.clipRect;

  jStreetNameReport* report = context.labelList.Report();
  double nameWidth = 0.0;
  double shortWidth = 0.0;
  double nameHeight = 0.0;
  std::vector<jBox> keptClear;
  if (report != nullptr) {
    keptClear = KeptClearBoxes(context.labelList);
    const label_parts::PlateText plate = label_parts::SplitPlate(name);
    int32_t w = 0;
    int32_t h = 0;
    MeasureMapText(context, dc, face.Get(), size, flags, plate.text.data(),
                   static_cast<int32_t>(plate.text.size()), w, h);
    nameWidth = w;
    nameHeight = h;
    const std::u16string shortName =
        plate.plate ? std::u16string() : AbbreviateStreetName(plate.text);
    if (shortName.size() < plate.text.size()) {
      MeasureMapText(context, dc, face.Get(), size, flags, shortName.data(),
                     static_cast<int32_t>(shortName.size()), w, h);
      shortWidth = w;
    }
  }
  const jBox view = context.GetViewRect();

  int drawn = 0;
  ForEachJoinedPart(geometry, [&](const jPointD* points, int32_t n) {
    // Room: the parallel (2n - 2 points), the clipper's scratch, the rounded run.
    const int64_t room = 2 * int64_t{n};
    label_parts::PointScratch<jPointD> shifted(offset != 0.0 ? room : 0);
    label_parts::PointScratch<jPointD> scratch(perspective ? room : 0);
    label_parts::PointScratch<jPoint> rounded(room);
    if ((offset != 0.0 && shifted.Get() == nullptr) ||
        (perspective && scratch.Get() == nullptr) || rounded.Get() == nullptr) {
      return;
    }
    const jPointD* line = points;
    int32_t count = n;
    if (offset != 0.0) {
      count = OffsetPolyline(n, points, offset, shifted.Get());
      line = shifted.Get();
      if (count <= 0) return;
    }
    if (!perspective) {
      if (report != nullptr) {
        report->Seen(name, ReportRoomInView(line, count, view, nameHeight, keptClear), nameWidth,
                     shortWidth);
      }
      if (count > 3 && line[0].x == line[count - 1].x && line[0].y == line[count - 1].y) {
        // A ring (a roundabout) is walked twice round, so a name may cross the point where
        // it was closed; the same name is refused within its length of itself.
        std::vector<jPointD> ring(line, line + count);
        ring.insert(ring.end(), line + 1, line + count);
        std::vector<jPoint> twice(ring.size());
        RoundPoints(ring.size(), ring.data(), twice.data());
        drawn += PlaceLabelsAlongRun(runPainter, dc, static_cast<int32_t>(twice.size()),
                                     twice.data(), face.Get(), size, align, flags, name);
        return;
      }
      RoundPoints(static_cast<size_t>(count), line, rounded.Get());
      drawn += PlaceLabelsAlongRun(runPainter, dc, count, rounded.Get(), face.Get(), size, align,
                                   flags, name);
      return;
    }
    // Projected into the scratch's second half; the clipper writes its runs into the first.
    jPointD* projected = scratch.Get() + n;
    label_parts::PointScratch<jPointD> longProjection(count > n ? count : 0);
    if (count > n) {
      projected = longProjection.Get();
      if (projected == nullptr) return;
    }
    for (int32_t i = 0; i < count; ++i) {
      if (context.MapToScreen3D(line[i].x, line[i].y, projected[i].x, projected[i].y) == 0) {
        return;  // a road reaching behind the camera has no place for its name
      }
    }
    if (report != nullptr) {
      report->Seen(name, ReportRoomInView(projected, count, clip, nameHeight, keptClear), nameWidth,
                   shortWidth);
    }
    StreetRun run;
    run.painter = &runPainter;
    run.dc = dc;
    run.face = face.Get();
    run.size = size;
    run.align = align;
    run.flags = flags;
    run.text = name;
    run.rounded = rounded.Get();
    ClipPolylineToRect(count, projected, scratch.Get(), clip.left, clip.top, clip.right,
                       clip.bottom, StreetNameRunCallback, &context, &run);
    drawn += run.drawn;
  });
  return drawn;
}
