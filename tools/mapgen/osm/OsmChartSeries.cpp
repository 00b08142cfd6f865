/*
 * Estimates chart sizes and cuts items into charts. ChartCost adds up per-record bytes and table
 * entries, and Fits checks a sum against OsmChartLimits. SplitByCost cuts a list of costs greedily
 * into consecutive runs, and SeriesChartName names each run. BuildSeries writes one chart per run.
 * BuildPlacedSeries first groups items by rank and square, splits each group on its own and gives
 * each chart a box. AttrListCache lets the features of one chart share identical attribute lists.
 */
#include "tools/mapgen/osm/OsmChartSeries.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "engine/map/jCatalog.h"
#include "engine/map/chart/jChartKeys.h"

namespace osmimport {

namespace {

constexpr uint64_t kTableEntryBytes = 7;  // object and block records
constexpr uint64_t kPointBytes = 8;
constexpr uint64_t kListBytes = 8;
constexpr uint64_t kAttrBytes = 7;
constexpr uint64_t kFeatureBytes = 8;
constexpr uint64_t kWordBytes = 4;
// The all-zero entries 0 of the tables.
constexpr uint64_t kZeroEntriesBytes = 8 + 7 + 7 + 7 + 8;

}  // namespace

// An object costs a table entry, its points, and an index block whose width ChartBuilder gives for
// the point count. The count is clamped so the 32-bit argument never wraps.
ChartCost& ChartCost::Object(size_t pointCount) {
  ++objects;
  bodyBytes += kTableEntryBytes + pointCount * kPointBytes +
               mapwriter::ChartBuilder::IndexBlockWidth(static_cast<uint32_t>(
                   std::min<size_t>(pointCount, UINT32_MAX)));
  return *this;
}

ChartCost& ChartCost::Point() {
  ++points;
  bodyBytes += kPointBytes;
  return *this;
}

ChartCost& ChartCost::PartsBlock(size_t words) {
  ++blocks1;
  bodyBytes += kTableEntryBytes + words * kWordBytes +
               mapwriter::ChartBuilder::IndexBlockWidth(static_cast<uint32_t>(
                   std::min<size_t>(words, UINT32_MAX)));
  return *this;
}

// Unlike PartsBlock, this adds no index block width.
ChartCost& ChartCost::SubFeatureBlock(size_t words) {
  ++blocks2;
  bodyBytes += kTableEntryBytes + words * kWordBytes;
  return *this;
}

ChartCost& ChartCost::List(size_t attrs, size_t textUnits, size_t bytes) {
  ++lists;
  // Text costs two bytes per UTF-16 unit; bytes covers any other payload of the list.
  bodyBytes += kListBytes + attrs * kAttrBytes + textUnits * 2 + bytes;
  return *this;
}

ChartCost& ChartCost::Feature() {
  ++features;
  bodyBytes += kFeatureBytes;
  return *this;
}

// SplitByCost sums a run through this; each field adds on its own.
ChartCost& ChartCost::Add(const ChartCost& other) {
  bodyBytes += other.bodyBytes;
  points += other.points;
  objects += other.objects;
  blocks1 += other.blocks1;
  blocks2 += other.blocks2;
  lists += other.lists;
  features += other.features;
  return *this;
}

bool ChartCost::Fits(const OsmChartLimits& limits) const {
  // Tables count their entry 0 too.
  const uint64_t most = limits.maxTableEntries;
  // The zero entries are added once here, not per item. Each count must stay below the limit
  // rather than reach it, because entry 0 takes one slot of every table.
  return bodyBytes + kZeroEntriesBytes <= limits.maxBodyBytes && points < most &&
         objects < most && blocks1 < most && blocks2 < most && lists < most && features < most;
}

std::vector<std::pair<size_t, size_t>> SplitByCost(const std::vector<ChartCost>& costs,
                                                   const OsmChartLimits& limits) {
  std::vector<std::pair<size_t, size_t>> runs;
  size_t first = 0;
  ChartCost run;
  // Greedy: item i joins the current run unless the sum would no longer fit. For example, if two
  // equal items fit and three do not, three such costs give the runs [0, 2) and [2, 3).
  for (size_t i = 0; i < costs.size(); ++i) {
    ChartCost next = run;
    next.Add(costs[i]);
    // The test i > first keeps an item that overflows an empty run. Such an item ends up alone in
    // its run, so no run is ever empty.
    if (!next.Fits(limits) && i > first) {
      runs.emplace_back(first, i);
      first = i;
      next = costs[i];
    }
    run = next;
  }
  // Closes the last run; empty costs give no runs at all.
  if (first < costs.size()) runs.emplace_back(first, costs.size());
  return runs;
}

std::string SeriesChartName(std::string_view base, size_t run) {
  std::string name(base);
  if (run > 0) {
    // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "." + to_string().
    name += '.';
    name += std::to_string(run + 1);
  }
  // A name of kChartNameBytes or more becomes empty, which the series builders here treat as
  // failure.
  if (name.size() >= kChartNameBytes) return {};
  return name;
}

bool BuildSeries(std::string_view base, const mapwriter::ChartProjection& projection,
                 const std::vector<ChartCost>& costs, const OsmChartLimits& limits,
                 const std::function<void(mapwriter::ChartBuilder&, size_t, size_t)>& write,
                 std::vector<SeriesChart>* charts) {
  const auto runs = SplitByCost(costs, limits);
  // Each run gets a fresh builder, so no table entries carry over between charts. A failing name
  // returns early and leaves the earlier charts in *charts.
  for (size_t r = 0; r < runs.size(); ++r) {
    SeriesChart chart;
    chart.name = SeriesChartName(base, r);
    if (chart.name.empty()) return false;
    mapwriter::ChartBuilder builder;
    builder.Projection(projection);
    write(builder, runs[r].first, runs[r].second);
    chart.bytes = builder.Build();
    charts->push_back(std::move(chart));
  }
  return true;
}

namespace {

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::pair<int64_t, int64_t> TileOfBox(const ChartBox& box, int64_t tileUnits) {
  // The coordinates are widened to int64 before adding, so two large int32 values cannot overflow.
  // The square floors: a box centred at x −200 with tileUnits 1000 lies in column −1.
  return {FloorDiv((int64_t{box.minY} + box.maxY) / 2, tileUnits),
          FloorDiv((int64_t{box.minX} + box.maxX) / 2, tileUnits)};
}

bool BuildPlacedSeries(
    std::string_view base, const mapwriter::ChartProjection& projection,
    const std::vector<PlacedItem>& items, const std::vector<ChartCost>& costs, int64_t tileUnits,
    const OsmChartLimits& limits,
    const std::function<void(mapwriter::ChartBuilder&, const std::vector<size_t>&)>& write,
    std::vector<SeriesChart>* charts) {
  using Key = std::tuple<uint32_t, int64_t, int64_t>;
  // The key compares rank first, then row, then column, so every group of a lower rank comes
  // before any group of a higher one.
  std::vector<Key> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const auto tile =
        tileUnits > 0 ? TileOfBox(items[i].box, tileUnits) : std::pair<int64_t, int64_t>{0, 0};
    keys[i] = {items[i].rank, tile.first, tile.second};
  }
  std::vector<size_t> order(items.size());
  // Indices are sorted, not the items, so items and costs keep their order and write receives
  // indices into them. The stable sort keeps the input order within a key.
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });

  size_t run = 0;
  for (size_t start = 0; start < order.size();) {
    size_t end = start;
    std::vector<ChartCost> group;
    // A group is a run of equal keys: one rank in one square.
    while (end < order.size() && keys[order[end]] == keys[order[start]]) {
      group.push_back(costs[order[end]]);
      ++end;
    }
    const auto& [rank, row, column] = keys[order[start]];
    for (const auto& [first, last] : SplitByCost(group, limits)) {
      SeriesChart chart;
      // run counts across every group, so names continue from one square and rank to the next.
      chart.name = SeriesChartName(base, run++);
      if (chart.name.empty()) return false;
      chart.rank = rank;
      // first and last index the group; adding start maps them onto order, which yields the item
      // indices passed to write.
      const std::vector<size_t> held(order.begin() + static_cast<ptrdiff_t>(start + first),
                                     order.begin() + static_cast<ptrdiff_t>(start + last));
      mapwriter::ChartBuilder builder;
      builder.Projection(projection);
      write(builder, held);
      chart.bytes = builder.Build();
      if (tileUnits > 0) {
        chart.bounded = true;
        // The box starts as the square, with corners clamped because they may pass the int32
        // range, and then widens by each held item's box.
        chart.min = {Clamp32(column * tileUnits), Clamp32(row * tileUnits)};
        chart.max = {Clamp32((column + 1) * tileUnits), Clamp32((row + 1) * tileUnits)};
        for (size_t i : held) {
          const ChartBox& b = items[i].box;
          chart.min = {std::min(chart.min.x, b.minX), std::min(chart.min.y, b.minY)};
          chart.max = {std::max(chart.max.x, b.maxX), std::max(chart.max.y, b.maxY)};
        }
      }
      charts->push_back(std::move(chart));
    }
    start = end;
  }
  return true;
}

uint32_t AttrListCache::Get(uint16_t classCode, std::u16string_view style, int32_t minScaleLimit) {
  std::u16string key;
  // The key is a fixed-width prefix (the class code, then the limit split into two 16-bit halves)
  // followed by the style. Style text therefore cannot shift into another field, and an equal
  // class, limit and style reuse one list.
  key += static_cast<char16_t>(classCode);
  key += static_cast<char16_t>(static_cast<uint32_t>(minScaleLimit) & 0xFFFF);
  key += static_cast<char16_t>(static_cast<uint32_t>(minScaleLimit) >> 16);
  key += style;
  const auto found = m_lists.find(key);
  if (found != m_lists.end()) return found->second;
  std::vector<mapwriter::ChartAttr> attrs = {
      mapwriter::ChartAttr::Text(jAttrKey::kStyleText, style)};
  // A limit of zero or less adds no attribute.
  if (minScaleLimit > 0) {
    attrs.push_back(mapwriter::ChartAttr::Int(jAttrKey::kMinScale, minScaleLimit));
  }
  // The list lives in the builder given to the constructor, so one cache serves that builder only.
  const uint32_t list = m_chart.AddAttrList(classCode, attrs);
  m_lists.emplace(std::move(key), list);
  return list;
}

}  // namespace osmimport
