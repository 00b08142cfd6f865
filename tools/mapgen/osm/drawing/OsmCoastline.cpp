#include "tools/mapgen/osm/drawing/OsmCoastline.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace osmimport {

namespace {

using mapwriter::ChartPoint;

struct Chain {
  int64_t firstNode = 0;
  int64_t lastNode = 0;
  ChartPoints points;
};

void AppendPoints(ChartPoints& to, const ChartPoints& from, bool skipFirst) {
  for (size_t i = skipFirst ? 1 : 0; i < from.size(); ++i) {
    if (!to.empty() && to.back().x == from[i].x && to.back().y == from[i].y) continue;
    to.push_back(from[i]);
  }
}

// Joins ways that follow each other (the last node of one is the first of the next) into
// chains, each started at its lowest-id way so the result does not depend on the input order.
std::vector<Chain> JoinWays(const std::vector<CoastWay>& ways) {
  std::multimap<int64_t, size_t> byFirst;
  std::multimap<int64_t, size_t> byLast;
  for (size_t i = 0; i < ways.size(); ++i) {
    byFirst.emplace(ways[i].firstNode, i);
    byLast.emplace(ways[i].lastNode, i);
  }
  std::vector<bool> used(ways.size(), false);
  auto take = [&](const std::multimap<int64_t, size_t>& index, int64_t node) -> size_t {
    auto [begin, end] = index.equal_range(node);
    for (auto it = begin; it != end; ++it) {
      if (!used[it->second]) return it->second;
    }
    return ways.size();
  };
  std::vector<Chain> chains;
  for (size_t start = 0; start < ways.size(); ++start) {
    if (used[start]) continue;
    used[start] = true;
    Chain chain{ways[start].firstNode, ways[start].lastNode, ways[start].points};
    while (chain.lastNode != chain.firstNode) {
      const size_t next = take(byFirst, chain.lastNode);
      if (next == ways.size()) break;
      used[next] = true;
      AppendPoints(chain.points, ways[next].points, true);
      chain.lastNode = ways[next].lastNode;
    }
    while (chain.lastNode != chain.firstNode) {
      const size_t before = take(byLast, chain.firstNode);
      if (before == ways.size()) break;
      used[before] = true;
      ChartPoints points = ways[before].points;
      AppendPoints(points, chain.points, true);
      chain.points = std::move(points);
      chain.firstNode = ways[before].firstNode;
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

bool Inside(ChartPoint p, const ChartBox& box) {
  return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

ChartPoint Lerp(ChartPoint a, ChartPoint b, double t) {
  return {static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * t)),
          static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * t))};
}

// Liang-Barsky: the part [t0, t1] of the segment a-b inside the box; false when none.
bool ClipSegment(ChartPoint a, ChartPoint b, const ChartBox& box, double* t0, double* t1) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double ax = a.x;
  const double ay = a.y;
  const double q[4] = {ax - box.minX, box.maxX - ax, ay - box.minY, box.maxY - ay};
  *t0 = 0.0;
  *t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      *t0 = std::max(*t0, r);
    } else {
      *t1 = std::min(*t1, r);
    }
    if (*t0 > *t1) return false;
  }
  return true;
}

// The pieces of an open chain inside the box.
std::vector<ChartPoints> CutToBox(const ChartPoints& points, const ChartBox& box) {
  std::vector<ChartPoints> pieces;
  ChartPoints piece;
  auto add = [&](ChartPoint p) {
    if (piece.empty() || piece.back().x != p.x || piece.back().y != p.y) piece.push_back(p);
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipSegment(points[i], points[i + 1], box, &t0, &t1)) continue;
    if (t0 > 0.0 && !piece.empty()) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
    add(t0 > 0.0 ? Lerp(points[i], points[i + 1], t0) : points[i]);
    add(t1 < 1.0 ? Lerp(points[i], points[i + 1], t1) : points[i + 1]);
    if (t1 < 1.0) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const ChartPoints& p) { return p.size() < 2; }),
               pieces.end());
  return pieces;
}

// Position along the box's edge, clockwise as shown from the north-west corner: the north edge
// eastwards, the east edge southwards, the south edge westwards, the west edge northwards.
double EdgePosition(ChartPoint p, const ChartBox& box) {
  const double w = static_cast<double>(box.Width());
  const double h = static_cast<double>(box.Height());
  const double dn = p.y - static_cast<double>(box.minY);
  const double de = static_cast<double>(box.maxX) - p.x;
  const double ds = static_cast<double>(box.maxY) - p.y;
  const double dw = p.x - static_cast<double>(box.minX);
  const double nearest = std::min({dn, de, ds, dw});
  if (nearest == dn) return dw;
  if (nearest == de) return w + dn;
  if (nearest == ds) return w + h + de;
  return 2 * w + h + ds;
}

ChartPoint NearestEdgePoint(ChartPoint p, const ChartBox& box) {
  const int64_t dn = int64_t{p.y} - box.minY;
  const int64_t de = int64_t{box.maxX} - p.x;
  const int64_t ds = int64_t{box.maxY} - p.y;
  const int64_t dw = int64_t{p.x} - box.minX;
  const int64_t nearest = std::min({dn, de, ds, dw});
  if (nearest == dn) return {p.x, box.minY};
  if (nearest == de) return {box.maxX, p.y};
  if (nearest == ds) return {p.x, box.maxY};
  return {box.minX, p.y};
}

struct Piece {
  ChartPoints points;  // from the edge to the edge
  double start = 0.0;  // edge positions of its ends
  double end = 0.0;
};

// Clockwise distance along the edge from a to b.
double Ahead(double a, double b, double perimeter) {
  const double d = b - a;
  return d >= 0.0 ? d : d + perimeter;
}

// Adds the box corners passed going clockwise from position a to position b.
void AddCorners(ChartPoints& ring, double a, double b, const ChartBox& box) {
  const double w = static_cast<double>(box.Width());
  const double h = static_cast<double>(box.Height());
  const double perimeter = 2 * w + 2 * h;
  const double corners[4] = {0.0, w, w + h, 2 * w + h};
  const ChartPoint points[4] = {
      {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
  const double span = Ahead(a, b, perimeter);
  std::vector<std::pair<double, ChartPoint>> passed;
  for (int i = 0; i < 4; ++i) {
    const double d = Ahead(a, corners[i], perimeter);
    if (d > 0.0 && d < span) passed.emplace_back(d, points[i]);
  }
  std::sort(passed.begin(), passed.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [d, p] : passed) ring.push_back(p);
}

// A chain ends away from the box's edge when an end of it lies inside the box, further than
// margin from every side.
bool EndsAwayFromEdge(const Chain& chain, const ChartBox& box, int64_t margin) {
  auto away = [&](ChartPoint p) {
    return Inside(p, box) && int64_t{p.x} - box.minX > margin && int64_t{box.maxX} - p.x > margin &&
           int64_t{p.y} - box.minY > margin && int64_t{box.maxY} - p.y > margin;
  };
  return !chain.points.empty() && (away(chain.points.front()) || away(chain.points.back()));
}

// The box of a chain's points within the map's box.
ChartBox OwnBox(const Chain& chain, const ChartBox& box) {
  ChartBox own = BoxOf(chain.points);
  return {std::max(own.minX, box.minX), std::max(own.minY, box.minY), std::min(own.maxX, box.maxX),
          std::min(own.maxY, box.maxY)};
}

// The sea rings of open chains, each cut to the box, carried on to its edge and joined to the
// next along the edge clockwise. Returns the number of pieces the chains gave.
size_t CloseAlongBox(std::vector<Chain>& chains, const ChartBox& box, CoastResult* result) {
  if (chains.empty()) return 0;
  if (box.Width() <= 0 || box.Height() <= 0) {
    result->unclosedChains += static_cast<int64_t>(chains.size());
    return 0;
  }
  const double perimeter = 2.0 * static_cast<double>(box.Width() + box.Height());
  std::vector<Piece> pieces;
  for (Chain& chain : chains) {
    for (ChartPoints& points : CutToBox(chain.points, box)) {
      if (!Inside(points.front(), box) || !Inside(points.back(), box)) continue;
      // A chain that stops short of the edge (the extract ends there) is carried on to it.
      const ChartPoint first = NearestEdgePoint(points.front(), box);
      const ChartPoint last = NearestEdgePoint(points.back(), box);
      if (first.x != points.front().x || first.y != points.front().y) {
        points.insert(points.begin(), first);
      }
      if (last.x != points.back().x || last.y != points.back().y) points.push_back(last);
      Piece piece;
      piece.start = EdgePosition(points.front(), box);
      piece.end = EdgePosition(points.back(), box);
      piece.points = std::move(points);
      pieces.push_back(std::move(piece));
    }
  }

  std::vector<bool> used(pieces.size(), false);
  for (size_t first = 0; first < pieces.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    ChartPoints ring = pieces[first].points;
    size_t current = first;
    bool closed = false;
    for (size_t steps = 0; steps <= pieces.size(); ++steps) {
      // The next piece that starts ahead of this one's end, going clockwise; the ring's own
      // first piece closes it.
      size_t next = pieces.size();
      double nearest = perimeter + 1.0;
      for (size_t j = 0; j < pieces.size(); ++j) {
        if (used[j] && j != first) continue;
        const double d = Ahead(pieces[current].end, pieces[j].start, perimeter);
        if (d < nearest) {
          nearest = d;
          next = j;
        }
      }
      if (next == pieces.size()) break;
      AddCorners(ring, pieces[current].end, pieces[next].start, box);
      if (next == first) {
        closed = true;
        break;
      }
      used[next] = true;
      AppendPoints(ring, pieces[next].points, false);
      current = next;
    }
    if (!closed) {
      ++result->unclosedChains;
      continue;
    }
    ring.push_back(ring.front());
    if (ring.size() >= 4) result->seaRings.push_back(std::move(ring));
  }
  return pieces.size();
}

}  // namespace

CoastResult BuildSea(const std::vector<CoastWay>& ways, const ChartBox& box, int64_t apartMargin) {
  CoastResult result;
  if (box.Width() <= 0 || box.Height() <= 0) return result;
  std::vector<Chain> open;
  size_t pieces = 0;
  for (Chain& chain : JoinWays(ways)) {
    if (chain.firstNode == chain.lastNode) {
      if (chain.points.size() < 4) continue;
      if (chain.points.front().x != chain.points.back().x ||
          chain.points.front().y != chain.points.back().y) {
        chain.points.push_back(chain.points.front());
      }
      // Land on the left: an island turns anticlockwise as shown.
      if (RingArea2(chain.points) < 0.0) {
        result.islandRings.push_back(std::move(chain.points));
      } else {
        result.seaRings.push_back(std::move(chain.points));
      }
      continue;
    }
    if (apartMargin >= 0 && EndsAwayFromEdge(chain, box, apartMargin)) {
      // The coast of one of several extracts laid side by side: carried to the map's edge it
      // would run across the others, so its sea is closed within its own box.
      std::vector<Chain> alone;
      const ChartBox own = OwnBox(chain, box);
      alone.push_back(std::move(chain));
      pieces += CloseAlongBox(alone, own, &result);
      continue;
    }
    open.push_back(std::move(chain));
  }
  pieces += CloseAlongBox(open, box, &result);
  if (pieces == 0 && !result.islandRings.empty()) {
    // An island alone in the data: the sea fills the box around it.
    result.seaRings.push_back({{box.minX, box.minY},
                               {box.maxX, box.minY},
                               {box.maxX, box.maxY},
                               {box.minX, box.maxY},
                               {box.minX, box.minY}});
  }
  return result;
}

}  // namespace osmimport
