// Names along roads: the street names of a road's visible runs (DrawStreetNames,
// PlaceLabelsAlongRun, DrawLabelAtDistance, declared in jLabels.h), placed straight on a
// piece of road or bent along a gentle curve, in their whole or short form.
#include "engine/draw/labels/jLabels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jLabelParts.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jNameRoom.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/labels/jTransliterate.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace {

// Street names: the text needs its measured width and a little more (a third of its height at
// each end) of road; a horizontal name sits 1.6 estimated heights above the road, marked by a
// small dot glyph. A name whose place is taken is tried further along its stretch, up to
// kNameShifts steps each way of a quarter of its width.
constexpr double kNameEndRoom = 0.0;
constexpr double kNameShiftShare = 1.0 / 16.0;
constexpr double kNameMinShift = 4.0;
// Street names of roads with no piece long enough for the form they get wait after all the
// others of their size, those nearest to fitting first: their order (room to spare, pixels) is
// raised by this. The order weighs this little in the priority (pixels of text size), far
// below a tenth of a point between sizes.
constexpr double kShortRoadOrder = 1.0e5;
constexpr double kRoomOrderWeight = 1.0e-8;
// Where street names outrank point symbols (kNamesOutrankSymbolsScale) they also go before the
// small texts of points (shop and office names) of their rank: their priority is raised by
// this, far above any text size.
constexpr double kStreetNameLead = 1.0e4;
// A run whose longest carrying piece is below this share of its name's width is not tried.
constexpr double kHopelessRoomShare = 0.5;
// A long stretch carries its name again where a place lies this many name widths, and this
// share of the view's longer side, from every copy already drawn on it: a road that runs
// across the view is named at both ends, a shorter one once.
constexpr double kNameRepeatWidths = 2.5;
constexpr double kNameRepeatViewShare = 0.6;
// A street name with no free place tries this many times to take a place of names placed
// before it (each then placed again along its road).
constexpr int kDisplaceAttempts = 6;
// Places tried along one stretch at most, the middle first.
constexpr int kNameMaxTries = 96;
// Places looked at along one stretch at most (a quarter of the name's width apart).
constexpr size_t kNameMaxPlaces = 4096;
// How much a piece of road may bend under a name: it is straight enough for a name on its
// chord when no point of it strays further from the chord than a share of the text's height,
// and a name bent along it turns at most so far from one character to the next (tenths of a
// degree). The strict pass first, then the loose one.
struct NameBend {
  double straightShare;
  int32_t maxTurnTenths;
};
constexpr NameBend kNameBends[] = {{0.35, 200}, {0.6, 350}};
constexpr size_t kCurvedNameMaxChars = 64;
// Letters of a bent name may lean this far past the vertical, tenths of a degree.
constexpr int32_t kCurvedNameLean = kNameLeanTenths;
constexpr double kCurvedNameProbe = 4.0;  // pixels between the points a bent name follows
// A bent name follows the road smoothed over this share of its text's height each way.
constexpr double kCurvedNameSmoothing = 0.5;
// A name on its road is lifted by this share of its measured height.
constexpr double kOnRoadLift = 0.5;
// The estimated box reaches three estimated heights across the text.
constexpr double kBoxAcross = 3.0;
constexpr double kHorizontalNameLift = 1.6;
constexpr char16_t kNameDotFace[] = u"S52-C";
constexpr char16_t kNameDotGlyph[] = u"#";
constexpr double kNameDotPoints = 3.5;

constexpr uint32_t kAlignBaseline = 24;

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

double SegmentLength(const jPoint& a, const jPoint& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A segment along an edge of the clip rectangle is where the clipping cut the road.
bool OnClipEdge(const jPoint& a, const jPoint& b, const jBox& clip) {
  if (a.x == b.x && (a.x == clip.left || a.x == clip.right)) return true;
  return a.y == b.y && (a.y == clip.top || a.y == clip.bottom);
}

// The stretches of a run between the segments its clipping made along the clip rectangle's
// edges, added to out (those of two points or more).
void CutAtClipEdges(const jPoint* points, int32_t n, const jBox& clip,
                    std::vector<std::vector<jPoint>>& out) {
  int32_t start = 0;
  const auto close = [&](int32_t end) {
    if (end - start >= 1) out.emplace_back(points + start, points + end + 1);
  };
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (OnClipEdge(points[i], points[i + 1], clip)) {
      close(i);
      start = i + 1;
    }
  }
  close(n - 1);
}

// Stretches that meet end to end (within a pixel, as the cells round their cuts), in whatever
// order and direction they come, joined into roads; a closed stretch (a ring) stays alone.
std::vector<std::vector<jPoint>> JoinStretches(std::vector<std::vector<jPoint>> stretches) {
  const auto meet = [](const jPoint& a, const jPoint& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
  };
  const auto closed = [](const std::vector<jPoint>& line) {
    return line.size() > 3 && line.front().x == line.back().x && line.front().y == line.back().y;
  };
  std::vector<std::vector<jPoint>> roads;
  std::vector<bool> used(stretches.size(), false);
  for (size_t seed = 0; seed < stretches.size(); ++seed) {
    if (used[seed]) continue;
    used[seed] = true;
    std::vector<jPoint> road = std::move(stretches[seed]);
    for (bool grown = !closed(road); grown;) {
      grown = false;
      for (size_t k = 0; k < stretches.size(); ++k) {
        if (used[k] || closed(stretches[k])) continue;
        std::vector<jPoint>& other = stretches[k];
        if (meet(road.back(), other.front())) {
        } else if (meet(road.back(), other.back())) {
          std::reverse(other.begin(), other.end());
        } else if (meet(road.front(), other.back())) {
          std::swap(road, other);
        } else if (meet(road.front(), other.front())) {
          std::reverse(road.begin(), road.end());
        } else {
          continue;
        }
        road.insert(road.end(), other.begin() + 1, other.end());
        used[k] = true;
        grown = true;
        if (closed(road)) break;
      }
    }
    roads.push_back(std::move(road));
  }
  return roads;
}

// The length of a polyline inside rect, each segment clipped to it.
double LengthInView(const jPoint* points, int32_t n, const jBox& rect) {
  double total = 0.0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double dx = points[i + 1].x - points[i].x;
    const double dy = points[i + 1].y - points[i].y;
    double lo = 0.0;
    double hi = 1.0;
    if (ClipSegmentToBox(points[i].x, points[i].y, dx, dy, rect, lo, hi)) {
      total += (hi - lo) * std::sqrt(dx * dx + dy * dy);
    }
  }
  return total;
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
  if (report != nullptr) {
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
        report->Seen(name, ReportRoomInView(line, count, view, nameHeight), nameWidth, shortWidth);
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
      report->Seen(name, ReportRoomInView(projected, count, clip, nameHeight), nameWidth,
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

namespace street_names {

// A street name measured once for all the places tried along its runs: the whole text, and for
// a name that may bend, each converted character.
struct NameMetrics {
  label_parts::PlateText plate;
  // The text its boxes are recorded under: the whole name, also for its short form, so the two
  // forms of one street (the two carriageways of a boulevard) are kept apart as one text is.
  std::u16string_view key;
  bool measured = false;  // w and h measured; else the estimate stands in
  int32_t w = 0;
  int32_t h = 0;
  double estimatedWidth = 0.0;  // EstimateTextBox: half the width, a third of the height
  double estimatedHeight = 0.0;
  bool lettersMeasured = false;  // shown, advances, heights, total and textHeight are set
  std::u16string shown;  // the converted characters of a name that may bend; empty: none
  std::vector<int32_t> advances;
  std::vector<int32_t> heights;
  double total = 0.0;      // the sum of the advances
  int32_t textHeight = 0;  // the tallest character
};

// The street names of one map's labels, each measured once in its face, size and style: the
// whole name, and its short form when first asked for. Every run of a road, in the queue's
// order and when it is placed, reads them here; the label list keeps them until its queue has
// been placed (jLabelList::NameMeasures).
class NameMeasures {
 public:
  struct Name {
    std::u16string text;  // the name as given: the metrics' texts point into it
    NameMetrics whole;
    bool shortMeasured = false;
    std::u16string shortText;  // the short form, when shorter than the whole name
    NameMetrics shortened;
    // The stretches of road of this name the view's cells gave while labels waited, each cut
    // where its cell's clipping cut it; joined end to end when the name is placed, so a street
    // drawn as many ways, or cut by the cells, is named where it is long enough as a whole.
    std::vector<std::vector<jPoint>> stretches;
    bool queued = false;  // the name waits in the label queue
    size_t queueIndex = 0;
    DeviceContext dc = nullptr;
    double lead = 0.0;  // added to the priority: street names before small point texts
    double size = 0.0;
    int textFlags = 0;
    std::u16string faceName;
    bool hasFace = false;                    // else the interface face
    std::vector<std::vector<jPoint>> roads;  // the stretches joined, once the cells are drawn
  };
  // The names waiting in the label queue, in the order they came.
  std::vector<Name*> waiting;
  bool ordering = false;  // the queue orders the waiting names before it is placed
  Name& Whole(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
              int textFlags, std::u16string_view text);
  // The short form of a name measured by Whole in the same face, size and style; null when the
  // name has none shorter (or is a plate).
  NameMetrics* Short(Name& name, jDrawContext& context, DeviceContext dc, const char16_t* face,
                     double size, int textFlags);

 private:
  std::unordered_map<std::u16string, Name> m_names;
};

// Joins the stretches of each waiting name into roads, and gives the name its place in the
// queue by the room its roads offer.
void OrderWaitingNames(jDrawContext& context);

// The label list's measures, made when first needed.
NameMeasures& MeasuresOf(jLabelList& list);

}  // namespace street_names

namespace {
// Where a name goes across its road: centred on it, hanging to the side its alignment gives, or
// mirrored over the road.
enum class NameSide { kOnRoad, kBeside, kMirrored };

// The whole text's measures; its characters' (for a name that may bend) when letters is set.
street_names::NameMetrics MeasureName(jDrawContext& context, DeviceContext dc, const char16_t* face,
                                      double size, int textFlags, std::u16string_view text,
                                      bool letters = true);
void MeasureLetters(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int textFlags, street_names::NameMetrics& name);

// The name at distance along the run on the side the text hangs to.
int DrawLabelOnSide(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                    const jPoint* points, double distance, const char16_t* face, double size,
                    uint32_t alignFlags, int textFlags, std::u16string_view text);
// The name centred on base along the direction (dx, dy), on the side the text hangs to or
// mirrored over the road.
int DrawNameAlong(const jLabelPainter& painter, DeviceContext dc, const jPointD& base, double dx,
                  double dy, const char16_t* face, double size, uint32_t alignFlags, int textFlags,
                  const street_names::NameMetrics& name, NameSide side);

// The name bent along a gentle curve of the stretch, centred between the distances from and
// to: each character on the road at its own distance, turned to the road there, the whole kept
// upright; on the side the text hangs to or mirrored over the road. 1 when drawn, 0 when the
// place is taken, kCurveUnusable when the road there bends too much for it on any side.
constexpr int kCurveUnusable = -1;
int DrawNameCurved(const jLabelPainter& painter, DeviceContext dc, const jPoint* points,
                   const std::vector<double>& along, double from, double to, const char16_t* face,
                   double size, uint32_t alignFlags, int textFlags,
                   const street_names::NameMetrics& name, NameSide side, int32_t maxTurnTenths);

// True when a point of the stretch between the distances from and to lies further than
// tolerance from the chord a-b.
bool StraysFromChord(const jPoint* points, const std::vector<double>& along, double from,
                     double to, const jPointD& a, const jPointD& b, double tolerance) {
  const double cx = b.x - a.x;
  const double cy = b.y - a.y;
  const double chord = std::sqrt(cx * cx + cy * cy);
  if (chord <= 0.0) return true;
  for (size_t i = 0; i < along.size(); ++i) {
    if (along[i] <= from) continue;
    if (along[i] >= to) break;
    const double off = std::fabs((points[i].x - a.x) * cy - (points[i].y - a.y) * cx) / chord;
    if (off > tolerance) return true;
  }
  return false;
}
}  // namespace

int PlaceLabelsAlongRun(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                        const jPoint* points, const char16_t* face, double size,
                        uint32_t alignFlags, int textFlags, std::u16string_view text) {
  if (painter.context == nullptr || points == nullptr || n < 2 || text.empty()) return 0;
  jDrawContext& context = *painter.context;
  if (context.labelList.Deferring()) {
    // Placed after the map's lines and symbols; only the values are kept, not the cell's
    // buffers, which are gone by then.
    jLabelPainter later = painter;
    later.chart = nullptr;
    later.drawList = nullptr;
    std::u16string faceName = face != nullptr ? std::u16string(face) : std::u16string();
    const ColorRef colour = context.GetDCTextColor(dc);
    street_names::NameMeasures& measures = street_names::MeasuresOf(context.labelList);
    street_names::NameMeasures::Name& measured =
        measures.Whole(context, dc, face, size, textFlags, text);
    // The run's stretches wait with the others of its name; the name waits once, its place in
    // the queue settled when every cell has given its stretches (OrderWaitingNames).
    CutAtClipEdges(points, n, painter.clipRect, measured.stretches);
    if (measured.queued) return 0;
    measured.queued = true;
    measured.dc = dc;
    measured.size = size;
    measured.textFlags = textFlags;
    measured.hasFace = face != nullptr;
    if (face != nullptr) measured.faceName = face;
    measures.waiting.push_back(&measured);
    measured.lead =
        context.Scale() <= label_parts::kNamesOutrankSymbolsScale ? kStreetNameLead : 0.0;
    jLabelList& list = context.labelList;
    if (!measures.ordering) {
      measures.ordering = true;
      list.BeforePlacing([&context]() { street_names::OrderWaitingNames(context); });
    }
    measured.queueIndex =
        list.Defer(measured.lead + std::fabs(size),
                   [later, dc, faceName = std::move(faceName), hasFace = face != nullptr, size,
                    alignFlags, textFlags, name = std::u16string(text), colour]() {
                     // Every road of the name, joined: true when a name was placed on one of them.
                     const auto place = [later, dc, faceName, hasFace, size, alignFlags, textFlags,
                                         name, colour]() {
                       jDrawContext& drawContext = *later.context;
                       const char16_t* drawFace = hasFace ? faceName.c_str() : nullptr;
                       street_names::NameMeasures::Name& waiting =
                           street_names::MeasuresOf(drawContext.labelList)
                               .Whole(drawContext, dc, drawFace, size, textFlags, name);
                       // The joined roads are road all along: no clipping cut lies on them.
                       jLabelPainter joined = later;
                       joined.clipRect = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
                       drawContext.SetDCTextColor(dc, colour);
                       int drawn = 0;
                       for (const std::vector<jPoint>& road : waiting.roads) {
                         drawn += PlaceLabelsAlongRun(joined, dc, static_cast<int32_t>(road.size()),
                                                      road.data(), drawFace, size, alignFlags,
                                                      textFlags, name);
                       }
                       return drawn > 0;
                     };
                     jLabelList& list = later.context->labelList;
                     if (!list.CollectingNames()) {
                       place();
                       return;
                     }
                     list.SetOwner(list.AddOwner(place));
                     // A name with no free place takes one from names placed before it, when each
                     // of them finds another place along its road.
                     if (!place()) {
                       list.SetNamesYield(true, kDisplaceAttempts);
                       place();
                       list.SetNamesYield(false);
                     }
                     list.SetOwner(-1);
                   });
    return 0;
  }

  // The room a name needs along the road: its measured width (twice that when it is not
  // centred on its place) and a little at each end. The whole name first; a stretch too short
  // for it takes the name with its street-type words shortened, measured when first needed.
  struct Form {
    const street_names::NameMetrics* name = nullptr;
    double half = 0.0;
    double room = 0.0;
    double needed = 0.0;
    double step = 0.0;
  };
  const bool centred = (alignFlags & kTextAlignCenter) == kTextAlignCenter;
  const auto makeForm = [&](const street_names::NameMetrics& name) {
    Form form;
    form.name = &name;
    const int32_t w = name.w;
    form.half = centred ? w / 2.0 : static_cast<double>(w);
    form.room = kNameEndRoom * name.h;
    form.needed = 2.0 * (form.half + form.room);
    form.step = std::max(kNameMinShift, kNameShiftShare * w);
    return form;
  };
  street_names::NameMeasures& measures = street_names::MeasuresOf(context.labelList);
  street_names::NameMeasures::Name& measured =
      measures.Whole(context, dc, face, size, textFlags, text);
  // Each character's width, for a name bent along a curve, is measured once a run of the road
  // is placed: most runs never get that far.
  MeasureLetters(context, dc, face, size, textFlags, measured.whole);
  const Form whole = makeForm(measured.whole);
  Form shortened;
  bool shortMeasured = false;
  const jBox view = context.GetViewRect();

  int drawn = 0;
  std::vector<double> along;  // the stretch's length at each of its points
  // One form of the name on the stretch from first whose lengths are `along`: true when at
  // least one copy was drawn.
  const auto placeForm = [&](int32_t first, double length, const Form* form) {
    const street_names::NameMetrics& name = *form->name;
    const int32_t w = name.w;
    const int32_t h = name.h;
    const double half = form->half;
    const double room = form->room;
    const double needed = form->needed;
    const double step = form->step;
    // Places in the view, the middle of those first, then further along each way: straight
    // on the chord where the road under the name is straight enough, else bent along it.
    std::vector<double> places;
    const double centre = length * 0.5;
    const int reach = static_cast<int>(std::min<double>((centre - needed * 0.5) / step,
                                                        kNameMaxPlaces / 2));
    // The distances rise with k: one walk along the stretch finds their segments.
    size_t segment = 1;
    for (int k = -reach; k <= reach; ++k) {
      const double at = centre + k * step;
      while (segment + 1 < along.size() && along[segment] < at) ++segment;
      const jPointD p = PointOnSegment(points + first, along, segment, at);
      if (p.x >= view.left && p.x <= view.right && p.y >= view.top && p.y <= view.bottom) {
        places.push_back(at);
      }
    }
    if (places.empty()) return false;
    const double middle = places[places.size() / 2];
    std::stable_sort(places.begin(), places.end(), [middle](double a, double b) {
      return std::fabs(a - middle) < std::fabs(b - middle);
    });
    if (places.size() > static_cast<size_t>(kNameMaxTries)) places.resize(kNameMaxTries);
    // A first pass asks for a straight piece or a gentle curve; where none is free, a second
    // takes a piece of road that bends more. Where neither is clear of the point symbols, at
    // street scales a street name outranks them: the passes are tried again with the symbols
    // moving aside. A long stretch carries the
    // name again far enough from where it was drawn.
    jLabelList& list = context.labelList;
    const bool namesOutrankSymbols =
        list.HasHeldSymbols() && context.Scale() <= label_parts::kNamesOutrankSymbolsScale;
    std::vector<double> copies;
    const double apart =
        std::max(kNameRepeatWidths * w,
                 kNameRepeatViewShare * std::max(view.right - view.left, view.bottom - view.top));
    const auto farFromCopies = [&](double at) {
      return std::all_of(copies.begin(), copies.end(),
                         [&](double copy) { return std::fabs(copy - at) >= apart; });
    };
    std::vector<double> tried;
    // At each place and bend allowance, the sides beside the road where it bends too much for
    // the name: the same in every pass.
    std::vector<uint8_t> unusable(places.size() * std::size(kNameBends), 0);
    // The ends of the name's chord at each place, found once for every pass.
    std::vector<jPointD> ends(2 * places.size());
    std::vector<bool> endsFound(places.size(), false);
    for (const double seed : places) {
      if (!farFromCopies(seed)) continue;
      // A further copy is looked for once about each part of the stretch.
      if (std::any_of(tried.begin(), tried.end(),
                      [&](double t) { return std::fabs(t - seed) < apart * 0.5; })) {
        continue;
      }
      if (!copies.empty()) tried.push_back(seed);
      bool placed = false;
      for (const bool yield : {false, true}) {
        if (placed || (yield && !namesOutrankSymbols)) break;
        for (size_t bendIndex = 0; bendIndex < std::size(kNameBends) && !placed; ++bendIndex) {
          const NameBend& bend = kNameBends[bendIndex];
          for (size_t p = 0; p < places.size() && !placed; ++p) {
            const double at = places[p];
            uint8_t& shapeless = unusable[bendIndex * places.size() + p];
            if (shapeless >= 2) continue;
            shapeless = 0;
            // After the first copy, only places near this one are looked at for the next.
            if (!copies.empty() && (std::fabs(at - seed) >= apart * 0.5 || !farFromCopies(at))) {
              continue;
            }
            const double from = at - half - room;
            const double to = at + half + room;
            if (!endsFound[p]) {
              endsFound[p] = true;
              ends[2 * p] = PointAlong(points + first, along, from);
              ends[2 * p + 1] = PointAlong(points + first, along, to);
            }
            const jPointD& a = ends[2 * p];
            const jPointD& b = ends[2 * p + 1];
            const bool straight = !StraysFromChord(points + first, along, from, to, a, b,
                                                   bend.straightShare * h);
            const jPointD base{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
            for (const NameSide side :
                 {NameSide::kBeside, NameSide::kMirrored, NameSide::kOnRoad}) {
              list.SetSymbolsYield(yield);
              const int result =
                  straight ? DrawNameAlong(painter, dc, base, b.x - a.x, b.y - a.y, face, size,
                                           alignFlags, textFlags, name, side)
                           : DrawNameCurved(painter, dc, points + first, along, from, to, face,
                                            size, alignFlags, textFlags, name, side,
                                            bend.maxTurnTenths);
              list.SetSymbolsYield(false);
              placed = result > 0;
              // The line on the road lies between the two beside it: where both bend too
              // much, so does it, here and in every later pass.
              if (result == kCurveUnusable && ++shapeless == 2) break;
              if (placed) {
                ++drawn;
                copies.push_back(at);
                if (jStreetNameReport* report = list.Report()) {
                  // Counted when drawn: a name that moves along its road is counted once.
                  list.DrawLater(
                      [report, name = std::u16string(text)]() { report->Labelled(name); });
                }
                break;
              }
            }
          }
        }
      }
      // The first copy goes wherever there is room; without it there is no second.
      if (copies.empty()) return false;
    }
    return true;
  };
  // The whole name where the stretch is long enough and it finds a place; else the short form.
  const auto close = [&](int32_t first, int32_t end) {
    const int32_t count = end - first + 1;
    if (count < 2) return;
    along.assign(1, 0.0);
    for (int32_t i = first; i < end; ++i) {
      along.push_back(along.back() + SegmentLength(points[i], points[i + 1]));
    }
    const double length = along.back();
    if (length > whole.needed && placeForm(first, length, &whole)) return;
    if (!shortMeasured) {
      shortMeasured = true;
      street_names::NameMetrics* shortForm =
          measures.Short(measured, context, dc, face, size, textFlags);
      if (shortForm != nullptr) {
        MeasureLetters(context, dc, face, size, textFlags, *shortForm);
        shortened = makeForm(*shortForm);
      }
    }
    if (shortened.name != nullptr && shortened.needed > 0.0 && length > shortened.needed) {
      placeForm(first, length, &shortened);
    }
  };
  int32_t start = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (OnClipEdge(points[i], points[i + 1], painter.clipRect)) {
      close(start, i);
      start = i + 1;
    }
  }
  close(start, n - 1);
  return drawn;
}

int DrawLabelAtDistance(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                        const jPoint* points, double distance, const char16_t* face, double size,
                        uint32_t alignFlags, int textFlags, std::u16string_view text) {
  return DrawLabelOnSide(painter, dc, n, points, distance, face, size, alignFlags, textFlags,
                         text);
}

namespace {

int DrawLabelOnSide(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                    const jPoint* points, double distance, const char16_t* face, double size,
                    uint32_t alignFlags, int textFlags, std::u16string_view text) {
  if (painter.context == nullptr || points == nullptr || text.empty()) return 0;
  if (painter.context->GetCanvas(dc) == nullptr) return 0;

  // The segment that holds the distance; a segment of no length holds nothing.
  int32_t segment = -1;
  double along = distance;
  double t = 0.0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    t = SegmentLength(points[i], points[i + 1]);
    if (t <= 0.0) continue;
    if (along <= t) {
      segment = i;
      break;
    }
    along -= t;
  }
  if (segment < 0) return 0;

  const jPoint& from = points[segment];
  const double dx = static_cast<double>(points[segment + 1].x) - from.x;
  const double dy = static_cast<double>(points[segment + 1].y) - from.y;
  const double f = along / t;
  return DrawNameAlong(painter, dc, jPointD{from.x + f * dx, from.y + f * dy}, dx, dy, face, size,
                       alignFlags, textFlags,
                       MeasureName(*painter.context, dc, face, size, textFlags, text),
                       NameSide::kBeside);
}

street_names::NameMetrics MeasureName(jDrawContext& context, DeviceContext dc, const char16_t* face,
                                      double size, int textFlags, std::u16string_view text,
                                      bool letters) {
  street_names::NameMetrics name;
  name.plate = label_parts::SplitPlate(text);
  name.key = name.plate.text;
  const std::u16string_view shown = name.plate.text;
  const int32_t count = static_cast<int32_t>(shown.size());
  EstimateTextBox(std::fabs(size), count, name.estimatedWidth, name.estimatedHeight);
  name.measured = MeasureMapText(context, dc, face, size, textFlags, shown.data(), count, name.w,
                                 name.h) &&
                  name.w > 0 && name.h > 0;
  if (!name.measured) {
    name.w = RoundToInt(2.0 * name.estimatedWidth);
    name.h = RoundToInt(3.0 * name.estimatedHeight);
  }
  if (letters) MeasureLetters(context, dc, face, size, textFlags, name);
  return name;
}

void MeasureLetters(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int textFlags, street_names::NameMetrics& name) {
  if (name.lettersMeasured) return;
  name.lettersMeasured = true;
  const std::u16string_view shown = name.plate.text;
  const int32_t count = static_cast<int32_t>(shown.size());
  if (name.plate.plate || shown.empty() || context.textHoriz != 0) return;
  std::u16string converted = ConvertTextForDrawing(context, shown.data(), count);
  if (converted.empty() || converted.size() > kCurvedNameMaxChars) return;
  name.advances.resize(converted.size());
  name.heights.resize(converted.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    // The characters are converted already; converting a converted one again keeps it.
    if (!MeasureMapText(context, dc, face, size, textFlags, &converted[i], 1, name.advances[i],
                        name.heights[i])) {
      return;
    }
    name.total += name.advances[i];
    name.textHeight = std::max(name.textHeight, name.heights[i]);
  }
  name.shown = std::move(converted);
}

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

int DrawNameCurved(const jLabelPainter& painter, DeviceContext dc, const jPoint* points,
                   const std::vector<double>& along, double from, double to, const char16_t* face,
                   double size, uint32_t alignFlags, int textFlags,
                   const street_names::NameMetrics& name, NameSide side, int32_t maxTurnTenths) {
  if (painter.context == nullptr || name.shown.empty()) return 0;
  jDrawContext& context = *painter.context;
  const std::u16string& shown = name.shown;
  const std::vector<int32_t>& advances = name.advances;
  const double total = name.total;
  const int32_t textHeight = name.textHeight;
  const double middle = (from + to) * 0.5;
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
  if (road.size() < 3) return kCurveUnusable;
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
    if (length <= 0.0) return kCurveUnusable;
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
  if (start < 0.0 || start + total > midAlong.back()) return 0;
  const uint32_t align =
      (alignFlags & label_parts::kAlignBits & ~kTextAlignCenter) | kTextAlignCenter;

  struct Piece {
    int32_t x;
    int32_t y;
    int32_t angle;
  };
  std::vector<Piece> pieces(shown.size());
  std::vector<jLabelBox> boxes(shown.size());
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
    // A bend sharper than a gentle curve breaks the word apart.
    if (previous >= 0) {
      int32_t turn = std::abs(angle - previous);
      turn = std::min(turn, 3600 - turn);
      if (turn > maxTurnTenths) return kCurveUnusable;
    }
    // Upright letters only: a piece of road turning past the vertical reads upside down.
    if (angle > 900 + kCurvedNameLean && angle < 2700 - kCurvedNameLean) return kCurveUnusable;
    previous = angle;
    const jPointD m = at.At(centre);
    const int32_t degrees = LabelBoxDegrees(angle);
    pieces[i] = {RoundToInt(m.x - whole * 0.5 * SinDeg(degrees)),
                 RoundToInt(m.y - whole * 0.5 * CosDeg(degrees)), angle};
    double boxWidth = advances[i] / 2.0;
    double boxHeight = name.heights[i] / 3.0;
    if (advances[i] <= 0 || name.heights[i] <= 0) {
      EstimateTextBox(std::fabs(size), 1, boxWidth, boxHeight);
    }
    boxes[i] = MakeLabelBox(pieces[i].x, pieces[i].y, boxWidth, boxHeight, angle, align);
  }
  if (context.workBuffer.IsOn()) {
    const jBox view = context.GetViewRect();
    for (const jLabelBox& box : boxes) {
      if (view.right > view.left && view.bottom > view.top && !LabelBoxInside(box, view)) return 0;
      if (!ClearOfTiltedBand(context, box)) return 0;
    }
    if (!LabelPiecesFree(context, boxes, name.key, total)) return 0;
  }
  // The pieces are converted already; converting a converted letter again keeps it.
  context.labelList.DrawLater([&context, dc, pieces = std::move(pieces), shown,
                               faceName = FaceText(face), size, align, textFlags,
                               colour = context.GetDCTextColor(dc)]() {
    context.SetDCTextColor(dc, colour);
    for (size_t i = 0; i < shown.size(); ++i) {
      DrawText(context, dc, pieces[i].x, pieces[i].y, FacePointer(faceName), size, pieces[i].angle,
               align, textFlags, context.IsNight(), &shown[i], 1);
    }
  });
  return 1;
}

int DrawNameAlong(const jLabelPainter& painter, DeviceContext dc, const jPointD& base, double dx,
                  double dy, const char16_t* face, double size, uint32_t alignFlags, int textFlags,
                  const street_names::NameMetrics& name, NameSide side) {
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

  const jLabelBox box = name.measured ? MakeLabelBox(anchorX, anchorY, name.w / 2.0,
                                                     name.h / 3.0, angle, align)
                                      : MakeLabelBox(anchorX, anchorY, name.estimatedWidth,
                                                     name.estimatedHeight, angle, align);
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

}  // namespace

namespace street_names {

NameMeasures::Name& NameMeasures::Whole(jDrawContext& context, DeviceContext dc,
                                        const char16_t* face, double size, int textFlags,
                                        std::u16string_view text) {
  // The name, then the face, the size's bits and the style: one key per way of drawing it.
  std::u16string key(text);
  key.push_back(0);
  if (face != nullptr) key.append(face);
  key.push_back(0);
  uint64_t bits = 0;
  std::memcpy(&bits, &size, sizeof bits);
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<char16_t>(bits >> (16 * i)));
  key.push_back(static_cast<char16_t>(static_cast<uint32_t>(textFlags)));
  key.push_back(static_cast<char16_t>(static_cast<uint32_t>(textFlags) >> 16));
  const auto [entry, added] = m_names.try_emplace(std::move(key));
  Name& name = entry->second;
  if (added) {
    // Measured in place: the metrics' views point into the name's own text, which the map's
    // nodes keep where it is.
    name.text.assign(text);
    name.whole = MeasureName(context, dc, face, size, textFlags, name.text, false);
  }
  return name;
}

NameMetrics* NameMeasures::Short(Name& name, jDrawContext& context, DeviceContext dc,
                                 const char16_t* face, double size, int textFlags) {
  if (!name.shortMeasured) {
    name.shortMeasured = true;
    if (!name.whole.plate.plate) name.shortText = AbbreviateStreetName(name.whole.plate.text);
    if (name.shortText.size() < name.whole.plate.text.size()) {
      name.shortened = MeasureName(context, dc, face, size, textFlags, name.shortText, false);
      // Recorded under the whole name, so the two forms of one street are kept apart as one
      // text is.
      name.shortened.key = name.whole.key;
    } else {
      name.shortText.clear();
    }
  }
  return name.shortText.empty() ? nullptr : &name.shortened;
}

void OrderWaitingNames(jDrawContext& context) {
  NameMeasures& measures = MeasuresOf(context.labelList);
  measures.ordering = false;
  const jBox view = context.GetViewRect();
  for (NameMeasures::Name* name : measures.waiting) {
    name->roads = JoinStretches(std::move(name->stretches));
    name->stretches.clear();
    const char16_t* face = name->hasFace ? name->faceName.c_str() : nullptr;
    // The short form is measured only for a road too short for the whole name.
    double shortest = name->whole.w;
    const auto shortForm = [&]() -> double {
      const NameMetrics* form =
          measures.Short(*name, context, name->dc, face, name->size, name->textFlags);
      return form != nullptr ? form->w : name->whole.w;
    };
    // A road whose length in view comes nowhere near even the shortest form has no place for
    // it (the bent placement follows a little more of a road than that measure); the length in
    // view bounds every piece's room and costs far less to measure.
    std::vector<std::vector<jPoint>> kept;
    double carrying = 0.0;
    for (std::vector<jPoint>& road : name->roads) {
      const int32_t n = static_cast<int32_t>(road.size());
      const double inView = LengthInView(road.data(), n, view);
      if (inView < kHopelessRoomShare * shortest) {
        shortest = std::min(shortest, shortForm());
        if (inView < kHopelessRoomShare * shortest) continue;
      }
      carrying = std::max(carrying, LongestCarryingPiece(road.data(), n, view, name->whole.h));
      kept.push_back(std::move(road));
    }
    name->roads = std::move(kept);
    // Names of roads long enough for them go before the others, those with the least room to
    // spare first (the pixels of road left beside the name, which count the places it can
    // take), whether the whole name or its short form fits: a name that fits in one place only
    // gets it before a name that could go in many takes it.
    double w = name->whole.w;
    if (carrying < kNameEligibleShare * w) w = shortForm();
    if (carrying < kHopelessRoomShare * w) name->roads.clear();
    double room = carrying - w;
    if (room < 0.0) room = kShortRoadOrder - room;
    // The priority is the text's size (larger texts first), less a hair that orders the
    // names of one size by their room; at street scales the names lead the small point texts.
    context.labelList.Reprioritise(name->queueIndex,
                                   name->lead + std::fabs(name->size) - kRoomOrderWeight * room);
  }
  measures.waiting.clear();
}

NameMeasures& MeasuresOf(jLabelList& list) {
  std::shared_ptr<NameMeasures>& measures = list.NameMeasures();
  if (measures == nullptr) measures = std::make_shared<NameMeasures>();
  return *measures;
}

}  // namespace street_names
