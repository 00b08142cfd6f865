#include "engine/draw/labels/jStreetNameReport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/labels/jNameRoom.h"

namespace street_name_report {
namespace {

// Letters along a road stay upright when every heading lies within a quarter turn, and the
// lean a bent name's letters may take, of one reading direction (rightwards or leftwards).
constexpr double kUprightReachDeg = 90.0 + kNameLeanTenths / 10.0;

bool ReadsUpright(double low, double high) {
  for (const double centre : {0.0, 180.0}) {
    // The reading direction, a whole number of turns away, nearest the headings' middle.
    const double turns = std::round(((low + high) * 0.5 - centre) / 360.0);
    const double c = centre + 360.0 * turns;
    if (low >= c - kUprightReachDeg && high <= c + kUprightReachDeg) return true;
  }
  return false;
}

// The longest stretch of one piece inside the view that turns gently and reads upright: the
// piece is walked in steps of a text height, and a stretch ends where a step turns too far
// from the one before or where the headings since its start would no longer read upright.
double GentleStretch(const std::vector<jPointD>& piece, double step) {
  // Points a step apart along the piece (the last one where it ends).
  std::vector<jPointD> samples(1, piece.front());
  std::vector<double> lengths(1, 0.0);
  double carried = 0.0;
  for (size_t i = 1; i < piece.size(); ++i) {
    const jPointD a = piece[i - 1];
    const jPointD b = piece[i];
    const double segment = std::hypot(b.x - a.x, b.y - a.y);
    double at = step - carried;
    while (at <= segment) {
      const double f = at / segment;
      samples.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
      lengths.push_back(lengths.back() + step);
      at += step;
    }
    carried = segment - (at - step);
  }
  if (carried > 0.0) {
    samples.push_back(piece.back());
    lengths.push_back(lengths.back() + carried);
  }
  if (samples.size() < 2) return 0.0;
  double best = 0.0;
  size_t start = 0;
  double low = 0.0;
  double high = 0.0;
  double previous = 0.0;
  std::vector<double> headings;  // unwrapped, one per step
  for (size_t k = 0; k + 1 < samples.size(); ++k) {
    double heading = std::atan2(samples[k + 1].y - samples[k].y, samples[k + 1].x - samples[k].x) *
                     kDegreesPerRadian;
    if (k > start) {
      while (heading - previous > 180.0) heading -= 360.0;
      while (heading - previous < -180.0) heading += 360.0;
      const double lo = std::min(low, heading);
      const double hi = std::max(high, heading);
      if (std::fabs(heading - previous) > kReportMaxTurnDeg) {
        start = k;
        low = high = heading;
      } else if (!ReadsUpright(lo, hi)) {
        // The stretch starts again after the steps that no longer read the same way.
        size_t from = k;
        low = high = heading;
        while (from > start + 1 && ReadsUpright(std::min(low, headings[from - 1]),
                                                std::max(high, headings[from - 1]))) {
          --from;
          low = std::min(low, headings[from]);
          high = std::max(high, headings[from]);
        }
        start = from;
      } else {
        low = lo;
        high = hi;
      }
    } else {
      low = high = heading;
    }
    previous = heading;
    headings.push_back(heading);
    best = std::max(best, lengths[k + 1] - lengths[start]);
  }
  return best;
}

// The piece cut at its corners, each part measured by GentleStretch: a corner is a point where
// the road over one step before it and over one step after it meet at more than
// kReportMaxTurnDeg (chords, so a corner is not smoothed away by the steps of the walk).
double LongestGentleStretch(const std::vector<jPointD>& piece, double step) {
  const size_t n = piece.size();
  const std::vector<double> along = LengthsAlong(piece.data(), n);
  const auto at = [&](double d) {
    return PointAlong(piece.data(), along, std::clamp(d, 0.0, along.back()));
  };
  const double limit = std::cos(kReportMaxTurnDeg * kRadiansPerDegree);
  double best = 0.0;
  std::vector<jPointD> part(1, piece.front());
  for (size_t i = 1; i < n; ++i) {
    part.push_back(piece[i]);
    if (i + 1 == n) break;
    const jPointD before = at(along[i] - step);
    const jPointD after = at(along[i] + step);
    const double ux = piece[i].x - before.x;
    const double uy = piece[i].y - before.y;
    const double vx = after.x - piece[i].x;
    const double vy = after.y - piece[i].y;
    const double lu = std::hypot(ux, uy);
    const double lv = std::hypot(vx, vy);
    if (lu > 0.0 && lv > 0.0 && (ux * vx + uy * vy) / (lu * lv) < limit) {
      best = std::max(best, GentleStretch(part, step));
      part.assign(1, piece[i]);
    }
  }
  if (part.size() >= 2) best = std::max(best, GentleStretch(part, step));
  return best;
}

// The parts of a piece outside rect, added to out: where a segment crosses it, the parts
// before and after it (those of two points or more).
void PiecesOutside(const std::vector<jPointD>& piece, const jBox& rect,
                   std::vector<std::vector<jPointD>>& out) {
  std::vector<jPointD> run;
  const auto close = [&]() {
    if (run.size() >= 2) out.push_back(run);
    run.clear();
  };
  for (size_t i = 0; i + 1 < piece.size(); ++i) {
    const jPointD a = piece[i];
    const jPointD b = piece[i + 1];
    if (run.empty()) run.push_back(a);
    double lo = 0.0;
    double hi = 1.0;
    if (!ClipSegmentToBox(a.x, a.y, b.x - a.x, b.y - a.y, rect, lo, hi)) {
      run.push_back(b);
      continue;
    }
    if (lo > 0.0) run.push_back({a.x + lo * (b.x - a.x), a.y + lo * (b.y - a.y)});
    close();
    if (hi < 1.0) run = {{a.x + hi * (b.x - a.x), a.y + hi * (b.y - a.y)}, b};
  }
  close();
}

}  // namespace
}  // namespace street_name_report

double ReportRoomInView(const jPointD* points, int32_t n, const jBox& rect, double textHeight,
                        const std::vector<jBox>& keptClear) {
  using street_name_report::LongestGentleStretch;
  using street_name_report::PiecesOutside;
  if (points == nullptr || n < 2) return 0.0;
  const double step = std::max(textHeight, 1.0);
  double best = 0.0;
  ForEachPieceInView(points, n, rect, [&](const std::vector<jPointD>& piece) {
    std::vector<std::vector<jPointD>> pieces(1, piece);
    for (const jBox& clear : keptClear) {
      std::vector<std::vector<jPointD>> outside;
      for (const std::vector<jPointD>& p : pieces) PiecesOutside(p, clear, outside);
      pieces = std::move(outside);
    }
    for (const std::vector<jPointD>& p : pieces)
      best = std::max(best, LongestGentleStretch(p, step));
  });
  return best;
}

std::vector<jBox> KeptClearBoxes(const jLabelList& list) {
  std::vector<jBox> boxes;
  for (const jLabelList::Entry& entry : list.Placed()) {
    if (entry.text.empty() && !entry.symbol) boxes.push_back(entry.bounds);
  }
  return boxes;
}

void jStreetNameReport::Seen(std::u16string_view name, double roomPx, double wholeWidthPx,
                             double shortWidthPx) {
  const std::u16string key(name);
  Road& road = m_roads[key];
  road.roomPx = std::max(road.roomPx, roomPx);
  double& whole = m_wholeWidths[key];
  whole = std::max(whole, wholeWidthPx);
  double& shortWidth = m_shortWidths[key];
  shortWidth = std::max(shortWidth, shortWidthPx > 0.0 ? shortWidthPx : wholeWidthPx);
  // The whole name where the road has room for it, else the short form the placer turns to.
  road.nameWidthPx = road.roomPx >= whole ? whole : shortWidth;
}

void jStreetNameReport::Labelled(std::u16string_view name) {
  ++m_roads[std::u16string(name)].labels;
}

int32_t jStreetNameReport::EligibleCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(), [](const auto& entry) {
    return entry.second.Eligible();
  }));
}

int32_t jStreetNameReport::EligibleLabelledCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(), [](const auto& entry) {
    return entry.second.Eligible() && entry.second.labels > 0;
  }));
}

int32_t jStreetNameReport::InViewCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(), [](const auto& entry) {
    return entry.second.InView();
  }));
}

int32_t jStreetNameReport::InViewLabelledCount() const {
  return static_cast<int32_t>(std::count_if(m_roads.begin(), m_roads.end(), [](const auto& entry) {
    return entry.second.InView() && entry.second.labels > 0;
  }));
}
