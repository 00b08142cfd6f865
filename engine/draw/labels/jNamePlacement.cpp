// The placement of a street name along one run of road (PlaceLabelsAlongRun,
// DrawLabelAtDistance, declared in jLabels.h): while a map is drawn the run waits with its
// name's others; when the names are placed, the places along the road are tried, the middle
// first, straight on a piece of road or bent along a gentle curve, in the whole or short form.
#include "engine/draw/labels/jLabels.h"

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

#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jStreetNameParts.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/graphics/drawText.h"

namespace street_names {

// True when a point of the stretch between the distances from and to lies further than
// tolerance from the chord a-b.
bool StraysFromChord(const jPoint* points, const std::vector<double>& along, double from, double to,
                     const jPointD& a, const jPointD& b, double tolerance) {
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

int DrawLabelOnSide(const jLabelPainter& painter, DeviceContext dc, int32_t n, const jPoint* points,
                    double distance, const char16_t* face, double size, uint32_t alignFlags,
                    int textFlags, std::u16string_view text) {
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
  return DrawNameAlong(
      painter, dc, jPointD{from.x + f * dx, from.y + f * dy}, dx, dy, face, size, alignFlags,
      textFlags, MeasureName(*painter.context, dc, face, size, textFlags, text), NameSide::kBeside);
}

}  // namespace street_names

int PlaceLabelsAlongRun(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                        const jPoint* points, const char16_t* face, double size,
                        uint32_t alignFlags, int textFlags, std::u16string_view text) {
  using namespace street_names;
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
    // Every run of a name is an input of the label pass, queued with its name or not.
    jLabelInputs& inputs = context.labelList.NoteInputs(dc);
    inputs.Add(n);
    for (int32_t i = 0; i < n; ++i) inputs.Add(points[i]);
    inputs.Add(painter.clipRect).Add(painter.unitScale).Add(painter.pointScale);
    inputs.Add(face != nullptr).Add(std::u16string_view(faceName)).Add(size).Add(alignFlags);
    inputs.Add(textFlags).Add(text).Add(colour);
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
        list.DeferKept(jLabelRank::kLabel, measured.lead + std::fabs(size),
                       [later, dc, faceName = std::move(faceName), hasFace = face != nullptr, size,
                        alignFlags, textFlags, name = std::u16string(text), colour]() {
                         // Every road of the name, joined: true when a name was placed on one of
                         // them.
                         const auto place = [later, dc, faceName, hasFace, size, alignFlags,
                                             textFlags, name, colour]() {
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
                             drawn += PlaceLabelsAlongRun(
                                 joined, dc, static_cast<int32_t>(road.size()), road.data(),
                                 drawFace, size, alignFlags, textFlags, name);
                           }
                           return drawn > 0;
                         };
                         jLabelList& list = later.context->labelList;
                         if (!list.CollectingNames()) {
                           place();
                           return;
                         }
                         list.SetOwner(list.AddOwner(place));
                         // A name with no free place takes one from names placed before it, when
                         // each of them finds another place along its road.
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
    const int reach =
        static_cast<int>(std::min<double>((centre - needed * 0.5) / step, kNameMaxPlaces / 2));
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
            const bool straight =
                !StraysFromChord(points + first, along, from, to, a, b, bend.straightShare * h);
            const jPointD base{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
            for (const NameSide side :
                 {NameSide::kBeside, NameSide::kMirrored, NameSide::kOnRoad}) {
              list.SetSymbolsYield(yield);
              const int result =
                  straight
                      ? DrawNameAlong(painter, dc, base, b.x - a.x, b.y - a.y, face, size,
                                      alignFlags, textFlags, name, side)
                      : DrawNameCurved(painter, dc, points + first, along, from, to, face, size,
                                       alignFlags, textFlags, name, side, bend.maxTurnTenths);
              list.SetSymbolsYield(false);
              placed = result > 0;
              // The line on the road lies between the two beside it: where both bend too
              // much, so does it, here and in every later pass.
              if (result == kCurveUnusable && side != NameSide::kOnRoad && ++shapeless == 2) break;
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
  return street_names::DrawLabelOnSide(painter, dc, n, points, distance, face, size, alignFlags,
                                       textFlags, text);
}
