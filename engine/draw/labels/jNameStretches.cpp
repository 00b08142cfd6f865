// The street names waiting while a map is drawn: the stretches of road each name gathers from
// the cells, joined end to end once all are drawn and ordered by the room they offer; and each
// name measured once in its whole and short forms.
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

#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jTransliterate.h"

namespace street_names {

double SegmentLength(const jPoint& a, const jPoint& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool OnClipEdge(const jPoint& a, const jPoint& b, const jBox& clip) {
  if (a.x == b.x && (a.x == clip.left || a.x == clip.right)) return true;
  return a.y == b.y && (a.y == clip.top || a.y == clip.bottom);
}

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

NameMetrics MeasureName(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                        int textFlags, std::u16string_view text, bool letters) {
  NameMetrics name;
  name.plate = label_parts::SplitPlate(text);
  name.key = name.plate.text;
  const std::u16string_view shown = name.plate.text;
  const int32_t count = static_cast<int32_t>(shown.size());
  EstimateTextBox(std::fabs(size), count, name.estimatedWidth, name.estimatedHeight);
  name.measured =
      MeasureMapText(context, dc, face, size, textFlags, shown.data(), count, name.w, name.h) &&
      name.w > 0 && name.h > 0;
  if (!name.measured) {
    name.w = RoundToInt(2.0 * name.estimatedWidth);
    name.h = RoundToInt(3.0 * name.estimatedHeight);
  }
  if (letters) MeasureLetters(context, dc, face, size, textFlags, name);
  return name;
}

void MeasureLetters(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int textFlags, NameMetrics& name) {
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
