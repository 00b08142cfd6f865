#include "tools/mapgen/osm/roads/OsmAlongside.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace osmimport {

namespace {

struct Segment {
  double ax, ay, bx, by;
};

double DistanceSquared(double px, double py, const Segment& s) {
  const double dx = s.bx - s.ax;
  const double dy = s.by - s.ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s.ax + t * dx - px;
  const double ey = s.ay + t * dy - py;
  return ex * ex + ey * ey;
}

// The kept lines' segments in squares of `within` a side: a segment near a point passes the
// point's square or one next to it.
class SegmentGrid {
 public:
  explicit SegmentGrid(double side) : m_side(side) {}

  void Add(const ChartPoints& line) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const Segment s{static_cast<double>(line[i].x), static_cast<double>(line[i].y),
                      static_cast<double>(line[i + 1].x), static_cast<double>(line[i + 1].y)};
      const size_t index = m_segments.size();
      m_segments.push_back(s);
      // The squares the segment passes, from points half a square apart; one it only clips at
      // a corner lies next to two of them, which Near's wider look covers.
      const double dx = s.bx - s.ax;
      const double dy = s.by - s.ay;
      const int64_t steps =
          std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::hypot(dx, dy) / (m_side / 2))));
      uint64_t last = 0;
      for (int64_t j = 0; j <= steps; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(steps);
        const uint64_t key = Key(Cell(s.ax + t * dx), Cell(s.ay + t * dy));
        if (j > 0 && key == last) continue;
        std::vector<size_t>& cell = m_cells[key];
        if (cell.empty() || cell.back() != index) cell.push_back(index);
        last = key;
      }
    }
  }

  bool Near(double px, double py, double within) const {
    const int64_t cx = Cell(px);
    const int64_t cy = Cell(py);
    const double limit = within * within;
    for (int64_t y = cy - 2; y <= cy + 2; ++y) {
      for (int64_t x = cx - 2; x <= cx + 2; ++x) {
        const auto found = m_cells.find(Key(x, y));
        if (found == m_cells.end()) continue;
        for (const size_t index : found->second) {
          if (DistanceSquared(px, py, m_segments[index]) <= limit) return true;
        }
      }
    }
    return false;
  }

 private:
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / m_side)); }
  static uint64_t Key(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xFFFFFFFFu);
  }

  double m_side;
  std::vector<Segment> m_segments;
  std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
};

}  // namespace

std::vector<bool> LinesAlongsideOthers(const std::vector<const ChartPoints*>& lines,
                                       double within) {
  std::vector<bool> alongside(lines.size(), false);
  if (!(within > 0.0)) return alongside;
  SegmentGrid grid(within);
  // Points along each segment no further apart than half the distance, so that a line that
  // strays from the others between its points is seen to.
  const double step = within / 2.0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const ChartPoints& line = *lines[k];
    if (line.size() < 2) continue;
    bool near = true;
    for (size_t i = 0; near && i + 1 < line.size(); ++i) {
      const double ax = line[i].x;
      const double ay = line[i].y;
      const double dx = line[i + 1].x - ax;
      const double dy = line[i + 1].y - ay;
      const int64_t samples =
          std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::hypot(dx, dy) / step)));
      for (int64_t j = 0; near && j <= samples; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(samples);
        near = grid.Near(ax + t * dx, ay + t * dy, within);
      }
    }
    if (near) {
      alongside[k] = true;
    } else {
      grid.Add(line);
    }
  }
  return alongside;
}

}  // namespace osmimport
