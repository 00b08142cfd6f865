/*
 * Builds the import's "address" records and places houses given as ways. Tables built from the
 * named road groups map each exact name and each upper-cased name to road objects, each object to
 * its name, and each name to its lowest feature. Houses are processed nodes first, then ways, each
 * by id; each is matched to a street, placed by HousePosition, and filed under the feature of the
 * nearest candidate object in chart coordinates. Records collect in a std::map keyed by feature,
 * so they come out in ascending key order. A house that fails a step is counted in skipped under a
 * reason text.
 */
#include "tools/mapgen/osm/OsmAddresses.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/geometry/jTrig.h"
#include "platform/Text.h"

namespace osmimport {

namespace {

// Clamps the projection to the segment, and a zero-length segment measures to a. With a = (0,0), b
// = (10,0) and p = (15,3): t = 1.5 clamps to 1, so the result is 25 + 9 = 34.
double SegmentDistanceSquared(double px, double py, mapwriter::ChartPoint a,
                              mapwriter::ChartPoint b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = dx * dx + dy * dy;
  double t = 0.0;
  if (length > 0.0) t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length, 0.0, 1.0);
  const double ex = a.x + t * dx - px;
  const double ey = a.y + t * dy - py;
  return ex * ex + ey * ey;
}

// An object of fewer than two points stays at infinity and so is never preferred to one that has a
// segment.
double ObjectDistanceSquared(const OsmRoadObject& object, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < object.points.size(); ++i) {
    best = std::min(best, SegmentDistanceSquared(x, y, object.points[i - 1], object.points[i]));
  }
  return best;
}

}  // namespace

bool HousePosition(const OsmHouse& house, const OsmData& data, const OsmFrame& frame,
                   OsmLatLon* at) {
  if (!house.onWay) {
    *at = house.at;
    return true;
  }
  std::vector<mapwriter::ChartPoint> ring;
  // Nodes the data lacks are skipped, and the outline is made of those that remain.
  for (int64_t node : house.nodes) {
    OsmLatLon p;
    if (data.Find(node, &p)) ring.push_back(frame.ToChart(p.lat, p.lon));
  }
  if (ring.empty()) return false;
  double sumX = 0.0;
  double sumY = 0.0;
  for (const mapwriter::ChartPoint& p : ring) {
    sumX += p.x;
    sumY += p.y;
  }
  // The plain mean of the points is the fallback. For a closed ring the first point counts twice,
  // so the square (0,0),(2,0),(2,2),(0,2),(0,0) gives (1.2, 1.2).
  double cx = sumX / static_cast<double>(ring.size());
  double cy = sumY / static_cast<double>(ring.size());
  // A closed ring needs at least a triangle plus the repeated first point, with the ends equal
  // both as node ids and as positions.
  const bool closed = ring.size() >= 4 && ring.front().x == ring.back().x &&
                      ring.front().y == ring.back().y && house.nodes.front() == house.nodes.back();
  if (closed) {
    // The area centroid, taken about the first point so the products stay small.
    const double ox = ring.front().x;
    const double oy = ring.front().y;
    // area2 is twice the signed area; its sign cancels in the division, so the ring's direction
    // does not matter. For the square above, area2 = 8 and ax = ay = 24, so the centroid is
    // (24/24, 24/24) = (1, 1).
    double area2 = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      const double x0 = ring[i].x - ox;
      const double y0 = ring[i].y - oy;
      const double x1 = ring[i + 1].x - ox;
      const double y1 = ring[i + 1].y - oy;
      const double cross = x0 * y1 - x1 * y0;
      area2 += cross;
      ax += (x0 + x1) * cross;
      ay += (y0 + y1) * cross;
    }
    // Rings whose doubled area is at most one square chart unit keep the mean.
    if (std::fabs(area2) > 1.0) {
      cx = ox + ax / (3.0 * area2);
      cy = oy + ay / (3.0 * area2);
    }
  }
  // The position is rounded to whole chart units before it is turned back into latitude and
  // longitude.
  frame.ToGeo({static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))},
              &at->lat, &at->lon);
  return true;
}

std::vector<mapwriter::AddressRecord> BuildAddressRecords(
    const OsmData& data, const OsmRoadNetwork& network, const std::vector<uint32_t>& objectFeature,
    const OsmFrame& frame, int codePage, int* houseCount, std::map<std::string, int64_t>* skipped) {
  std::map<std::u16string, std::vector<uint32_t>> byName;
  std::map<std::u16string, std::vector<uint32_t>> byFoldedName;
  // The lowest feature of each street name: the one the address index lists for the street.
  std::map<std::u16string, uint32_t> lowestFeature;
  std::map<uint32_t, const std::u16string*> nameOfObject;
  for (const OsmRoadGroup& group : network.groups) {
    if (group.name.empty()) continue;
    for (uint32_t object : group.objects) {
      // An object at or past objectFeature's size gets no name entry and cannot lower the street's
      // lowest feature.
      if (object >= objectFeature.size()) continue;
      nameOfObject[object] = &group.name;
      auto [lowest, fresh] = lowestFeature.try_emplace(group.name, objectFeature[object]);
      if (!fresh) lowest->second = std::min(lowest->second, objectFeature[object]);
    }
    // Groups with the same name add to one list, so a street split over several groups is matched
    // as a whole.
    std::vector<uint32_t>& exact = byName[group.name];
    exact.insert(exact.end(), group.objects.begin(), group.objects.end());
    std::vector<uint32_t>& folded = byFoldedName[platform::ToUpper(group.name)];
    folded.insert(folded.end(), group.objects.begin(), group.objects.end());
  }

  std::vector<const OsmHouse*> houses;
  for (const OsmHouse& house : data.houses) houses.push_back(&house);
  // Ways come after nodes, and ties fall to id, which fixes the order of houses within each
  // record.
  std::stable_sort(houses.begin(), houses.end(), [](const OsmHouse* a, const OsmHouse* b) {
    return a->onWay != b->onWay ? !a->onWay : a->id < b->id;
  });

  std::map<uint32_t, mapwriter::AddressRecord> records;
  int stored = 0;
  for (const OsmHouse* house : houses) {
    const std::u16string street = platform::Utf8ToUtf16(house->street);
    const std::vector<uint32_t>* candidates = nullptr;
    // A case-folded match is tried only when no road has the exact name.
    if (auto it = byName.find(street); it != byName.end()) {
      candidates = &it->second;
    } else if (auto folded = byFoldedName.find(platform::ToUpper(street));
               folded != byFoldedName.end()) {
      candidates = &folded->second;
    }
    // Each house is counted under the first reason it fails, and only once.
    if (candidates == nullptr) {
      ++(*skipped)["houses whose street is no imported road"];
      continue;
    }
    const std::u16string number = platform::Utf8ToUtf16(house->number);
    if (number.empty()) {
      ++(*skipped)["houses with an empty number"];
      continue;
    }
    OsmLatLon at;
    if (!HousePosition(*house, data, frame, &at)) {
      ++(*skipped)["houses whose nodes the file lacks"];
      continue;
    }
    const mapwriter::ChartPoint p = frame.ToChart(at.lat, at.lon);
    uint32_t nearest = candidates->front();
    double best = std::numeric_limits<double>::infinity();
    for (uint32_t object : *candidates) {
      const double d = ObjectDistanceSquared(network.objects[object], p.x, p.y);
      // Strict < keeps the earlier candidate when two are equally near.
      if (d < best) {
        best = d;
        nearest = object;
      }
    }
    const uint32_t feature = objectFeature[nearest];
    const mapwriter::AddressHouse entry{static_cast<float>(at.lat * kRadiansPerDegree),
                                        static_cast<float>(at.lon * kRadiansPerDegree),
                                        platform::EncodeCodePage(codePage, number)};
    // A record is made on first use of its feature.
    mapwriter::AddressRecord& record = records[feature];
    record.key = static_cast<int32_t>(feature);
    record.houses.push_back(entry);
    // Every house of the street also under its lowest feature, so a street found by name finds
    // all its houses.
    if (const auto name = nameOfObject.find(nearest); name != nameOfObject.end()) {
      const uint32_t lowest = lowestFeature[*name->second];
      // A house near the lowest feature itself is filed once. For a street with features 7 and 12,
      // a house nearest 12 goes into both 12 and 7, while a house nearest 7 goes into 7 alone.
      if (lowest != feature) {
        mapwriter::AddressRecord& whole = records[lowest];
        whole.key = static_cast<int32_t>(lowest);
        whole.houses.push_back(entry);
      }
    }
    // Counts houses, not entries, so a house filed under two features counts once.
    ++stored;
  }
  if (houseCount != nullptr) *houseCount = stored;
  std::vector<mapwriter::AddressRecord> out;
  out.reserve(records.size());
  // The map's order makes the output ascend by feature.
  for (auto& [feature, record] : records) out.push_back(std::move(record));
  return out;
}

}  // namespace osmimport
