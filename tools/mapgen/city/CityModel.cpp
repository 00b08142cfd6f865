/*
 * Builds the demo city model from its options: a jittered square street grid, a diagonal avenue
 * through the centre, a roundabout and dead-end lanes, then the street network, turn bans, land
 * and water areas, buildings, house numbers and points of interest. CityBuilder::Build runs these
 * steps in a fixed order, and each step draws in turn from the one m_random, so the order of steps
 * and of draws within them decides what every later step receives. Later steps read earlier
 * results: buildings test against network roads and areas, numbering works on the placed houses,
 * and points of interest sit at house positions.
 */
#include "tools/mapgen/city/CityModel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/geometry/jTrig.h"
#include "platform/Text.h"
#include "tools/mapgen/city/CityNames.h"
#include "tools/mapgen/city/CityRandom.h"

namespace mapgen {

namespace city_model {

constexpr double kBlockM = 160.0;
// Each grid line moves by up to 0.12 × 160 = 19.2 m either way.
constexpr double kBlockJitter = 0.12;  // of a block, either way
constexpr double kMergeDistanceM = 20.0;
constexpr double kRoundaboutRadiusM = 32.0;
constexpr int kRoundaboutCorners = 36;
constexpr double kRoundaboutIslandM = 23.0;
constexpr double kMarginM = 160.0;
constexpr double kRiverOffsetM = 140.0;  // from the southern street to the river's middle
constexpr double kRiverHalfWidthM = 38.0;
constexpr double kRiverWaveM = 12.0;
constexpr double kRiverWavelengthM = 900.0;
constexpr double kRiverStepM = 40.0;
constexpr double kParkInsetM = 16.0;
constexpr double kAvenueClearanceM = 30.0;  // blocks this near the avenue hold no park or lane
constexpr double kLaneDepth = 0.45;         // of the block
constexpr double kBuildingStepM = 24.0;
constexpr double kBuildingEndGapM = 12.0;
constexpr double kBuildingRoadGapM = 1.5;
constexpr double kBuildingGapM = 2.5;
constexpr double kBuildingAreaGapM = 2.0;
constexpr int kMaxTurnBans = 3;
constexpr double kLeftTurnSine = 0.5;  // 30 degrees
// Side of a SpatialIndex cell, in metres.
constexpr double kIndexCellM = 48.0;

// Facade colours, 0x00BBGGRR.
constexpr uint32_t kBuildingColours[] = {0x00C4CFD9, 0x00B8C3CF, 0x00C8C8C8,
                                         0x00B0BCD8, 0x00A9B9C9, 0x00D0D4DC};

// Points of interest per 100 blocks.
constexpr int kPoiPerHundredBlocks[kPoiKindCount] = {3, 5, 1, 2, 2, 2, 2, 1, 3};

std::vector<std::u16string> PoiNames(PoiKind kind) {
  switch (kind) {
    case PoiKind::Fuel:
      return {u"АЗС Северная", u"Fuel Express", u"АЗС №7", u"Petrol Point"};
    case PoiKind::Cafe:
      return {u"Кафе «Ромашка»", u"Cafe Central",      u"Кофейня «Утро»",
              u"Blue Cup",       u"Пекарня «Колосок»", u"Corner Bistro"};
    case PoiKind::Hospital:
      return {u"Городская больница №1", u"City Hospital"};
    case PoiKind::Pharmacy:
      return {u"Аптека «Здоровье»", u"Green Cross Pharmacy"};
    case PoiKind::Parking:
      return {u"Парковка у рынка", u"Park and Ride"};
    case PoiKind::Hotel:
      return {u"Гостиница «Речная»", u"Grand Hotel"};
    case PoiKind::School:
      return {u"Школа №5", u"Riverside School"};
    case PoiKind::Museum:
      return {u"Краеведческий музей", u"City Museum"};
    case PoiKind::Shop:
      return {u"Супермаркет «Берёзка»", u"Corner Shop", u"Магазин «Продукты»", u"Market Hall"};
    case PoiKind::Point:
      break;
  }
  return {};
}

// Decimal digits of n as UTF-16.
std::u16string Decimal(long n) { return platform::Utf8ToUtf16(std::to_string(n)); }

struct Box {
  LocalPoint min;
  LocalPoint max;
};

// Reads points[0], so points must not be empty; grow widens every side, so the box is 2 × grow
// larger in each axis.
Box BoxOf(const Polyline& points, double grow = 0.0) {
  Box box{points[0], points[0]};
  for (const LocalPoint& p : points) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  box.min = box.min - LocalPoint{grow, grow};
  box.max = box.max + LocalPoint{grow, grow};
  return box;
}

// Closed intervals: boxes that only share an edge or corner count as overlapping.
bool Overlaps(const Box& a, const Box& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Counter-clockwise when x0 < x1 and y0 < y1, closed by repeating the first corner.
Ring Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Items by the grid cells their boxes touch, for the collision tests of building placement.
class SpatialIndex {
 public:
  void Insert(int id, const Box& box) {
    // The id goes into every cell its box touches, and m_seen grows to cover it so Query can index
    // by id.
    ForCells(box, [&](int64_t key) { m_cells[key].push_back(id); });
    if (static_cast<size_t>(id) >= m_seen.size()) m_seen.resize(id + 1, 0);
  }
  // Every item whose cells meet the box, each once, in ascending order.
  std::vector<int> Query(const Box& box) {
    // Each query gets a new round number; an id whose stamp already equals it was found through
    // another cell, so m_seen never has to be cleared.
    ++m_round;
    std::vector<int> found;
    ForCells(box, [&](int64_t key) {
      auto it = m_cells.find(key);
      if (it == m_cells.end()) return;
      for (int id : it->second) {
        if (m_seen[id] != m_round) {
          m_seen[id] = m_round;
          found.push_back(id);
        }
      }
    });
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  template <typename F>
  void ForCells(const Box& box, F&& visit) {
    // floor keeps negative positions in their own cells: x = -10 gives cell -1, x = 50 gives cell
    // 1.
    const auto x0 = static_cast<int64_t>(std::floor(box.min.x / kIndexCellM));
    const auto x1 = static_cast<int64_t>(std::floor(box.max.x / kIndexCellM));
    const auto y0 = static_cast<int64_t>(std::floor(box.min.y / kIndexCellM));
    const auto y1 = static_cast<int64_t>(std::floor(box.max.y / kIndexCellM));
    for (int64_t x = x0; x <= x1; ++x) {
      // x fills the high 32 bits and y's low 32 bits the rest; the mask stops a negative y from
      // setting the high bits, so x = 1, y = -1 gives 0x1FFFFFFFF.
      for (int64_t y = y0; y <= y1; ++y) visit((x << 32) ^ (y & 0xFFFFFFFF));
    }
  }

  std::unordered_map<int64_t, std::vector<int>> m_cells;
  std::vector<uint32_t> m_seen;
  uint32_t m_round = 0;
};

// Avenue and main streets share the avenue name pools; a Latin name takes kInName, so DisplayName
// shows it alone.
Street MakeStreet(StreetRank rank, bool cyrillic, NameSource& names) {
  Street street;
  street.rank = rank;
  switch (rank) {
    case StreetRank::Avenue:
    case StreetRank::Main:
      street.name = names.Take(cyrillic ? NamePool::CyrillicAvenue : NamePool::LatinAvenue);
      street.kind = cyrillic ? jStreetKind::kAvenue : jStreetKind::kInName;
      break;
    case StreetRank::Minor:
      street.name = names.Take(cyrillic ? NamePool::CyrillicStreet : NamePool::LatinStreet);
      street.kind = cyrillic ? jStreetKind::kStreet : jStreetKind::kInName;
      break;
    case StreetRank::Lane:
      street.name = names.Take(cyrillic ? NamePool::CyrillicStreet : NamePool::LatinLane);
      street.kind = cyrillic ? jStreetKind::kStreet : jStreetKind::kInName;
      break;
  }
  switch (rank) {
    case StreetRank::Avenue:
      street.speedKmh = 60;
      break;
    case StreetRank::Main:
      street.speedKmh = 50;
      break;
    case StreetRank::Minor:
      street.speedKmh = 40;
      break;
    case StreetRank::Lane:
      street.speedKmh = 20;
      break;
  }
  return street;
}

double RiverMiddleY(double x, double southStreetY, double phase) {
  // The river's middle runs 140 m south of the southern street, waving 12 m either way over 900 m,
  // shifted by the random phase.
  return southStreetY - kRiverOffsetM +
         kRiverWaveM * std::sin(2.0 * kPi * x / kRiverWavelengthM + phase);
}

// Direction of travel at a road's end where it arrives at a node, and where it leaves one.
LocalPoint ArrivingDirection(const Polyline& p, bool reversed) {
  // Both need at least two points; reversed means the road is travelled from its last point to its
  // first.
  const size_t n = p.size();
  return reversed ? Unit(p[0] - p[1]) : Unit(p[n - 1] - p[n - 2]);
}
LocalPoint LeavingDirection(const Polyline& p, bool reversed) {
  const size_t n = p.size();
  return reversed ? Unit(p[n - 2] - p[n - 1]) : Unit(p[1] - p[0]);
}

class CityBuilder {
 public:
  explicit CityBuilder(const CityOptions& options)
      : m_random(options.seed ^ 0x6A09E667F3BCC909ull), m_names(m_random) {
    m_city.options = options;
  }

  // One-shot: m_city is moved out at the end. Each street's road list is read only after the
  // network is built and the roundabout's inside cleared, and the turn bans and buildings need
  // those lists.
  City Build() {
    LayOutGrid();
    AddStreets();
    m_city.network.Build(kMergeDistanceM);
    m_city.network.RemoveRoadsInside(m_city.centre, kRoundaboutRadiusM, m_roundabout);
    for (size_t s = 0; s < m_city.streets.size(); ++s) {
      m_city.streets[s].roads = m_city.network.RoadsOf(static_cast<int>(s));
    }
    ChooseTurnBans();
    AddAreas();
    PlaceBuildings();
    NumberHouses();
    PlacePois();
    return std::move(m_city);
  }

 private:
  // Pushing the street and adding its line together keeps the network's returned id equal to the
  // street's index in m_city.streets; RoadsOf(s), m_avenue and m_roundabout all rely on that.
  int AddStreet(Polyline line, Street street) {
    m_city.streets.push_back(std::move(street));
    return m_city.network.AddStreet(std::move(line));
  }

  // Block (bi, bj) lies between grid lines bi and bi + 1 across and bj and bj + 1 up.
  Ring BlockRing(int bi, int bj) const {
    return Rectangle(m_xs[bi], m_ys[bj], m_xs[bi + 1], m_ys[bj + 1]);
  }

  bool NearAvenue(const Ring& ring) const {
    for (size_t i = 1; i < m_avenueLine.size(); ++i) {
      if (RingSegmentDistance(ring, m_avenueLine[i - 1], m_avenueLine[i]) < kAvenueClearanceM)
        return true;
    }
    return false;
  }

  bool TouchesCentre(int bi, int bj) const {
    // True for the four blocks that have the centre crossing (m_c, m_c) as a corner.
    return (bi == m_c || bi + 1 == m_c) && (bj == m_c || bj + 1 == m_c);
  }

  void LayOutGrid() {
    // n blocks need n + 1 lines each way, with m_c = n / 2: n = 8 puts lines from -640 to 640
    // before jitter, while n = 5 gives m_c = 2 and lines from -320 to 480.
    const int n = m_city.options.grid;
    m_c = n / 2;
    m_xs.resize(n + 1);
    m_ys.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
      const double jitterX = m_random.Range(-kBlockJitter, kBlockJitter) * kBlockM;
      const double jitterY = m_random.Range(-kBlockJitter, kBlockJitter) * kBlockM;
      // The centre crossing stays at the origin: the roundabout and the avenue meet there.
      m_xs[i] = (i - m_c) * kBlockM + (i == m_c ? 0.0 : jitterX);
      m_ys[i] = (i - m_c) * kBlockM + (i == m_c ? 0.0 : jitterY);
    }
    m_city.centre = {0.0, 0.0};
    // Index 0 holds the smallest x and y, so the avenue runs from the south-west corner through
    // the centre to the north-east corner; with jitter its two halves need not be collinear.
    m_avenueLine = {{m_xs[0], m_ys[0]}, m_city.centre, {m_xs[n], m_ys[n]}};

    // The park: a block drawn from those off the avenue and off the centre.
    std::vector<std::pair<int, int>> candidates;
    for (int bi = 0; bi < n; ++bi) {
      for (int bj = 0; bj < n; ++bj) {
        if (!TouchesCentre(bi, bj) && !NearAvenue(BlockRing(bi, bj)))
          candidates.push_back({bi, bj});
      }
    }
    // When no block qualifies the city has no park and m_hasPark stays false.
    if (!candidates.empty()) {
      m_park = candidates[m_random.Below(static_cast<uint32_t>(candidates.size()))];
      m_hasPark = true;
    }
  }

  void AddStreets() {
    const int n = m_city.options.grid;
    // Main streets are the two outer lines and the centre line.
    auto isMain = [&](int i) { return i == 0 || i == m_c || i == n; };
    int minorCount = 0;
    // Both scripts appear whatever the seed: the first minor street is Cyrillic, the second
    // Latin.
    auto script = [&](StreetRank rank) {
      if (rank == StreetRank::Minor) {
        ++minorCount;
        if (minorCount == 1) return true;
        if (minorCount == 2) return false;
      }
      return m_random.Chance(0.5);
    };
    for (int i = 0; i <= n; ++i) {
      const StreetRank rank = isMain(i) ? StreetRank::Main : StreetRank::Minor;
      AddStreet({{m_xs[i], m_ys[0]}, {m_xs[i], m_ys[n]}}, MakeStreet(rank, script(rank), m_names));
    }
    for (int j = 0; j <= n; ++j) {
      const StreetRank rank = isMain(j) ? StreetRank::Main : StreetRank::Minor;
      Street street = MakeStreet(rank, script(rank), m_names);
      // Only non-main lines get a one-way kind: the second line from the south one way, the second
      // from the north one way against.
      if (!isMain(j) && j == 1) street.roadKind = jRoadKind::kOneWay;
      if (!isMain(j) && j == n - 1 && j != 1) street.roadKind = jRoadKind::kOneWayAgainst;
      AddStreet({{m_xs[0], m_ys[j]}, {m_xs[n], m_ys[j]}}, std::move(street));
    }
    m_avenue = AddStreet(m_avenueLine, MakeStreet(StreetRank::Avenue, true, m_names));

    // Made whole rather than assigned field by field: assigning the name trips GCC 12's false
    // -Wrestrict at -O3.
    // One way counter-clockwise, as right-hand traffic drives.
    Street circle{.name = u"Fountain Circle",
                  .kind = jStreetKind::kInName,
                  .rank = StreetRank::Main,
                  .roadKind = jRoadKind::kOneWay,
                  .speedKmh = 30,
                  .roadType = jRoadType::kRoundabout,
                  .roundabout = true,
                  .roads = {}};
    Polyline ring;
    // 36 corners on a 32 m circle, starting due east and running counter-clockwise, closed by
    // repeating the first corner.
    for (int k = 0; k < kRoundaboutCorners; ++k) {
      const double angle = 2.0 * kPi * k / kRoundaboutCorners;
      ring.push_back({kRoundaboutRadiusM * std::cos(angle), kRoundaboutRadiusM * std::sin(angle)});
    }
    ring.push_back(ring[0]);
    m_roundabout = AddStreet(std::move(ring), std::move(circle));

    // Dead-end lanes reaching into blocks from their southern street.
    std::vector<std::pair<int, int>> candidates;
    for (int bi = 0; bi < n; ++bi) {
      for (int bj = 0; bj < n; ++bj) {
        const bool park = m_hasPark && m_park == std::make_pair(bi, bj);
        if (!park && !TouchesCentre(bi, bj) && !NearAvenue(BlockRing(bi, bj))) {
          candidates.push_back({bi, bj});
        }
      }
    }
    // n / 4 lanes, at least one: n = 8 gives 2. A picked block leaves the candidate list, so no
    // block gets two lanes.
    const int lanes = std::max(1, n / 4);
    for (int k = 0; k < lanes && !candidates.empty(); ++k) {
      const size_t pick = m_random.Below(static_cast<uint32_t>(candidates.size()));
      const auto [bi, bj] = candidates[pick];
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
      // The lane starts on the block's southern line at its middle x and reaches 45% of the way
      // north.
      const double x = (m_xs[bi] + m_xs[bi + 1]) / 2.0;
      const double y0 = m_ys[bj];
      const double y1 = y0 + kLaneDepth * (m_ys[bj + 1] - m_ys[bj]);
      AddStreet({{x, y0}, {x, y1}}, MakeStreet(StreetRank::Lane, m_random.Chance(0.5), m_names));
    }
  }

  void ChooseTurnBans() {
    const StreetNetwork& net = m_city.network;
    const std::vector<NetworkRoad>& roads = net.Roads();
    std::vector<int> degree(net.Nodes().size(), 0);
    std::vector<bool> onCircle(net.Nodes().size(), false);
    for (const NetworkRoad& road : roads) {
      // Counts road ends per node; a road starting and ending at one node adds two there.
      ++degree[road.from];
      ++degree[road.to];
      if (road.street == m_roundabout) onCircle[road.from] = onCircle[road.to] = true;
    }
    struct Candidate {
      TurnBan ban;
      int node;
    };
    std::vector<Candidate> candidates;
    // Each avenue road in both directions of travel, node being the end it arrives at.
    for (int r : m_city.streets[m_avenue].roads) {
      for (bool reversed : {false, true}) {
        const NetworkRoad& from = roads[r];
        const int node = reversed ? from.from : from.to;
        // Crossings only: a ban where the avenue merely ends would be no ban at all.
        if (onCircle[node] || degree[node] < 4) continue;
        const LocalPoint arriving = ArrivingDirection(from.points, reversed);
        for (size_t s = 0; s < roads.size(); ++s) {
          const NetworkRoad& to = roads[s];
          // Bans only ever point at two-way roads of other streets.
          if (to.street == m_avenue || m_city.streets[to.street].roadKind != jRoadKind::kTwoWay) {
            continue;
          }
          if (to.from != node && to.to != node) continue;
          // True when the road leaves the node from its last point.
          const bool toReversed = to.from != node;
          // The cross product of unit vectors is the sine of the turn, positive to the left with y
          // north: arriving east (1, 0) and leaving north (0, 1) gives 1, a left turn kept, while
          // leaving south gives -1.
          if (Cross(arriving, LeavingDirection(to.points, toReversed)) < kLeftTurnSine) continue;
          candidates.push_back({{r, reversed, static_cast<int>(s), toReversed}, node});
        }
      }
    }
    std::vector<int> usedNodes;
    // At most three bans, one per node; a candidate at a node already used is dropped but still
    // costs a random draw.
    while (!candidates.empty() && static_cast<int>(m_city.bans.size()) < kMaxTurnBans) {
      const size_t pick = m_random.Below(static_cast<uint32_t>(candidates.size()));
      const Candidate chosen = candidates[pick];
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
      if (std::find(usedNodes.begin(), usedNodes.end(), chosen.node) != usedNodes.end()) continue;
      usedNodes.push_back(chosen.node);
      m_city.bans.push_back(chosen.ban);
    }
  }

  void AddAreas() {
    const int n = m_city.options.grid;
    // The river spans the grid plus 160 m on each side, sampled every 40 m or a little less, since
    // steps is rounded up.
    const double west = m_xs[0] - kMarginM;
    const double east = m_xs[n] + kMarginM;
    const double phase = m_random.Range(0.0, 2.0 * kPi);

    Ring river;
    Polyline southBank;
    const int steps = static_cast<int>(std::ceil((east - west) / kRiverStepM));
    double lowest = m_ys[0];
    for (int k = 0; k <= steps; ++k) {
      const double x = west + (east - west) * k / steps;
      const double y = RiverMiddleY(x, m_ys[0], phase);
      river.push_back({x, y + kRiverHalfWidthM});
      southBank.push_back({x, y - kRiverHalfWidthM});
      lowest = std::min(lowest, y - kRiverHalfWidthM);
    }
    // The north bank west to east, then the south bank east to west, closed into one ring.
    river.insert(river.end(), southBank.rbegin(), southBank.rend());
    river.push_back(river[0]);
    // The island sits in the middle half of the grid's width on the river's middle line, 70 by 13
    // m; it is the water area's second ring and also a lawn of its own.
    const double islandX = m_random.Range(0.25, 0.75) * (m_xs[n] - m_xs[0]) + m_xs[0];
    const Ring island =
        EllipseRing({islandX, RiverMiddleY(islandX, m_ys[0], phase)}, 70.0, 13.0, 20);

    // The city box reaches half a margin below the lowest point of the south bank and a full
    // margin north of the northern street.
    m_city.min = {west, lowest - kMarginM / 2.0};
    m_city.max = {east, m_ys[n] + kMarginM};
    m_city.areas.push_back(
        {AreaKind::Ground, {Rectangle(m_city.min.x, m_city.min.y, m_city.max.x, m_city.max.y)}});
    m_city.areas.push_back({AreaKind::Water, {river, island}});
    m_city.areas.push_back({AreaKind::Lawn, {island}});

    // The label sits 260 m from the island on the side of the centre.
    const double labelX = islandX < 0.0 ? islandX + 260.0 : islandX - 260.0;
    m_city.labels.push_back(
        {LabelKind::Water, u"река Светлая", {labelX, RiverMiddleY(labelX, m_ys[0], phase)}});

    if (m_hasPark) {
      const auto [bi, bj] = m_park;
      // The park is its block inset 16 m from the grid lines; the pond sits 12% of the park's
      // height south of its middle, is the park's second ring and also a water area.
      const double x0 = m_xs[bi] + kParkInsetM;
      const double x1 = m_xs[bi + 1] - kParkInsetM;
      const double y0 = m_ys[bj] + kParkInsetM;
      const double y1 = m_ys[bj + 1] - kParkInsetM;
      const LocalPoint middle = {(x0 + x1) / 2.0, (y0 + y1) / 2.0};
      const Ring pond = EllipseRing(middle - LocalPoint{0.0, (y1 - y0) * 0.12}, (x1 - x0) * 0.22,
                                    (y1 - y0) * 0.16, 24);
      m_city.areas.push_back({AreaKind::Park, {Rectangle(x0, y0, x1, y1), pond}});
      m_city.areas.push_back({AreaKind::Water, {pond}});
      m_city.labels.push_back(
          {LabelKind::Park, u"Городской парк", middle + LocalPoint{0.0, (y1 - y0) * 0.25}});
      m_city.parks.push_back({middle + LocalPoint{(x1 - x0) * 0.3, (y1 - y0) * 0.3}});
    }
    m_city.areas.push_back(
        {AreaKind::Lawn, {EllipseRing(m_city.centre, kRoundaboutIslandM, kRoundaboutIslandM, 24)}});
    m_city.labels.push_back({LabelKind::City, u"Demo City", m_city.centre});
  }

  // The road query box grows by the widest clearance, the avenue's, so every segment that could be
  // too near is returned; each is then tested against its own street's half width plus 1.5 m.
  // Areas are tested by their first ring only, and Ground is skipped because it covers the whole
  // city.
  bool BuildingFits(const Ring& ring, SpatialIndex& roadIndex, SpatialIndex& buildingIndex) {
    const std::vector<NetworkRoad>& roads = m_city.network.Roads();
    const Box box = BoxOf(ring);
    for (int segment :
         roadIndex.Query(BoxOf(ring, HalfWidthM(StreetRank::Avenue) + kBuildingRoadGapM))) {
      const auto [road, i] = m_segments[segment];
      const Polyline& p = roads[road].points;
      const double clearance =
          HalfWidthM(m_city.streets[roads[road].street].rank) + kBuildingRoadGapM;
      if (RingSegmentDistance(ring, p[i - 1], p[i]) < clearance) return false;
    }
    for (const Area& area : m_city.areas) {
      if (area.kind == AreaKind::Ground) continue;
      const Box areaBox = BoxOf(area.rings[0], kBuildingAreaGapM);
      if (Overlaps(box, areaBox) && RingDistance(ring, area.rings[0]) < kBuildingAreaGapM)
        return false;
    }
    for (int other : buildingIndex.Query(BoxOf(ring, kBuildingGapM))) {
      if (RingDistance(ring, m_city.buildings[other].ring) < kBuildingGapM) return false;
    }
    return true;
  }

  // t runs from 1 at the centre to 0 at half the grid's width and beyond. At the centre the
  // chances are 0.5 tall, 0.5 middle and 0 low; at the reach 0, 0.2 and 0.8.
  int HeightClass(LocalPoint at) {
    const double reach = m_city.options.grid * kBlockM / 2.0;
    const double t = std::clamp(1.0 - Length(at - m_city.centre) / reach, 0.0, 1.0);
    const double tall = 0.5 * t * t;
    const double middle = 0.2 + 0.3 * t;
    const double u = m_random.Unit();
    return u < tall ? 2 : (u < tall + middle ? 1 : 0);
  }

  void PlaceBuildings() {
    const std::vector<NetworkRoad>& roads = m_city.network.Roads();
    SpatialIndex roadIndex;
    for (size_t r = 0; r < roads.size(); ++r) {
      for (size_t i = 1; i < roads[r].points.size(); ++i) {
        // A segment's id is its index in m_segments, which maps query results back to the road and
        // the segment's end point.
        roadIndex.Insert(static_cast<int>(m_segments.size()),
                         BoxOf({roads[r].points[i - 1], roads[r].points[i]}));
        m_segments.push_back({static_cast<int>(r), i});
      }
    }
    SpatialIndex buildingIndex;
    for (size_t s = 0; s < m_city.streets.size(); ++s) {
      const Street& street = m_city.streets[s];
      // along adds up the lengths of the street's roads in their listed order, so a house's along
      // is its distance from the start of the street.
      double along = 0.0;
      for (int r : street.roads) {
        const Polyline& line = roads[r].points;
        const double length = PolylineLength(line);
        // A slot every 24 m, starting 12 m in from each road end; a road shorter than 24 m gets
        // none.
        for (double pos = kBuildingEndGapM; pos <= length - kBuildingEndGapM;
             pos += kBuildingStepM) {
          for (int side : {1, -1}) {
            // All five random draws come before the roundabout skip and the fit test, so every
            // slot uses the same number of draws whether or not a building is placed.
            const double halfAlong = m_random.Range(6.0, 10.5);
            const double halfAcross = m_random.Range(4.5, 7.5);
            const double setback = m_random.Range(2.5, 6.0);
            const int heightClass = HeightClass(PointAlong(line, pos));
            const uint32_t colour = kBuildingColours[m_random.Below(std::size(kBuildingColours))];
            // Nothing stands on the roundabout's inner side.
            if (street.roundabout && side > 0) continue;
            LocalPoint direction;
            const LocalPoint at = PointAlong(line, pos, &direction);
            // Road half width plus setback plus half depth from the centreline, so the near face
            // stands setback metres from the road's edge; side 1 is the left of the road's
            // direction.
            const double offset = HalfWidthM(street.rank) + setback + halfAcross;
            const LocalPoint centre = at + LeftOf(direction) * (side * offset);
            Ring ring = OrientedRectangle(centre, direction, halfAlong, halfAcross);
            if (!BuildingFits(ring, roadIndex, buildingIndex)) continue;
            const int id = static_cast<int>(m_city.buildings.size());
            buildingIndex.Insert(id, BoxOf(ring));
            m_city.buildings.push_back({std::move(ring), heightClass, colour});
            m_city.houses.push_back({static_cast<int>(s), centre, along + pos, side > 0, {}});
          }
        }
        along += length;
      }
    }
  }

  // A street with roads but no house gets one house 8 m beyond its road's right edge at the middle
  // of its concatenated road points, marked as right side.
  void NumberHouses() {
    const std::vector<NetworkRoad>& roads = m_city.network.Roads();
    for (size_t s = 0; s < m_city.streets.size(); ++s) {
      const Street& street = m_city.streets[s];
      bool any = false;
      for (const House& house : m_city.houses) any = any || house.street == static_cast<int>(s);
      if (any || street.roads.empty()) continue;
      // A street without a building still gets an address: one house by its middle.
      Polyline line;
      for (int r : street.roads)
        line.insert(line.end(), roads[r].points.begin(), roads[r].points.end());
      const double middle = PolylineLength(line) / 2.0;
      LocalPoint direction;
      const LocalPoint at = PointAlong(line, middle, &direction);
      const LocalPoint house = at - LeftOf(direction) * (HalfWidthM(street.rank) + 8.0);
      m_city.houses.push_back({static_cast<int>(s), house, middle, false, {}});
    }
    std::vector<size_t> order(m_city.houses.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorted by street, the left side first, then by distance along; stable, so equal positions
    // keep their placement order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const House& x = m_city.houses[a];
      const House& y = m_city.houses[b];
      if (x.street != y.street) return x.street < y.street;
      if (x.left != y.left) return x.left;
      return x.along < y.along;
    });
    int street = -1;
    bool left = false;
    long next = 0;
    for (size_t i : order) {
      House& house = m_city.houses[i];
      if (house.street != street || house.left != left) {
        street = house.street;
        left = house.left;
        // Left houses are numbered 1, 3, 5, and right ones 2, 4, 6, restarting on every side of
        // every street.
        next = left ? 1 : 2;
      }
      house.number = Decimal(next);
      next += 2;
    }
  }

  void PlacePois() {
    const int n = m_city.options.grid;
    std::vector<bool> used(m_city.houses.size(), false);
    size_t free = m_city.houses.size();
    for (int k = 0; k < kPoiKindCount; ++k) {
      const auto kind = static_cast<PoiKind>(k);
      std::vector<std::u16string> names = PoiNames(kind);
      // Shuffles the names with one draw per step, from the last name down.
      for (size_t i = names.size(); i > 1; --i) {
        std::swap(names[i - 1], names[m_random.Below(static_cast<uint32_t>(i))]);
      }
      // Rate per hundred blocks times n², rounded, at least one: 3 fuel stations on an 8 by 8 grid
      // give 1.92, so 2.
      const long count = std::max(1L, std::lround(kPoiPerHundredBlocks[k] * n * n / 100.0));
      for (long i = 0; i < count && free > 0; ++i) {
        size_t h = m_random.Below(static_cast<uint32_t>(m_city.houses.size()));
        while (used[h]) h = (h + 1) % used.size();
        used[h] = true;
        --free;
        std::u16string name = names[static_cast<size_t>(i) % names.size()];
        // Names repeat once the list runs out, with a number: with four names the fifth point is
        // the first name followed by " 2".
        if (static_cast<size_t>(i) >= names.size()) {
          // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in u" " + ... .
          name += u' ';
          name += Decimal(static_cast<long>(static_cast<size_t>(i) / names.size() + 1));
        }
        m_city.pois.push_back({kind, std::move(name), m_city.houses[h].at});
      }
    }
  }

  City m_city;
  CityRandom m_random;
  NameSource m_names;
  // Index of the centre grid line in m_xs and m_ys.
  int m_c = 0;
  std::vector<double> m_xs;  // x of the north-south streets, west to east
  std::vector<double> m_ys;  // y of the east-west streets, south to north
  Polyline m_avenueLine;
  int m_avenue = -1;
  int m_roundabout = -1;
  bool m_hasPark = false;
  std::pair<int, int> m_park;
  std::vector<std::pair<int, size_t>> m_segments;  // road, index of the segment's end point
};

}  // namespace city_model

std::u16string Street::DisplayName() const {
  // Other kinds follow the name after a space; kInName marks a name that already holds its kind.
  if (kind == jStreetKind::kInName) return name;
  return name + u" " + kind;
}

double HalfWidthM(StreetRank rank) {
  switch (rank) {
    case StreetRank::Lane:
      return 4.0;
    case StreetRank::Minor:
      return 6.0;
    case StreetRank::Main:
      return 8.5;
    case StreetRank::Avenue:
      return 11.0;
  }
  // Reached only for a rank value outside the four cases.
  return 6.0;
}

// A fresh builder for each city, since Build moves its city out.
City GenerateCity(const CityOptions& options) { return city_model::CityBuilder(options).Build(); }

}  // namespace mapgen
