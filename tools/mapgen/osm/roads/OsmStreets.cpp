#include "tools/mapgen/osm/roads/OsmStreets.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/osm/OsmGeometry.h"
#include "tools/mapgen/osm/roads/OsmAlongside.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;

// Lines are simplified to within this many tenths of a metre in the further bands.
double Tolerance(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return 0.0;
    case OsmBand::Middle: return 20.0;
    case OsmBand::Overview: return 80.0;
    case OsmBand::Wide: return 200.0;
    case OsmBand::Country: return 1000.0;
    case OsmBand::Continent: return 2500.0;
  }
  return 0.0;
}

// The ways of one kind of road joined end to end, as far as they go; lines sorted by layer and
// kind. Seen from this far out a way is a few pixels: joined, the road is one feature and one
// stroke, its bends drawn as joins rather than as the round caps of every way.
struct JoinedLine {
  const DrawnLine* first = nullptr;
  ChartPoints points;
};

void AppendPoints(ChartPoints& to, const ChartPoints& from, bool reversed) {
  const size_t n = from.size();
  for (size_t k = 0; k < n; ++k) {
    const mapwriter::ChartPoint& p = reversed ? from[n - 1 - k] : from[k];
    if (!to.empty() && to.back().x == p.x && to.back().y == p.y) continue;
    to.push_back(p);
  }
}

std::vector<JoinedLine> JoinLines(const std::vector<const DrawnLine*>& lines) {
  std::vector<JoinedLine> joined;
  for (size_t begin = 0; begin < lines.size();) {
    const DrawnLine& key = *lines[begin];
    size_t end = begin;
    while (end < lines.size() && lines[end]->layer == key.layer && lines[end]->kind == key.kind) {
      ++end;
    }
    for (const bool link : {false, true}) {
      std::vector<const DrawnLine*> ways;
      for (size_t i = begin; i < end; ++i) {
        if (lines[i]->link == link) ways.push_back(lines[i]);
      }
      std::multimap<int64_t, size_t> atNode;  // end node → way
      for (size_t i = 0; i < ways.size(); ++i) {
        atNode.emplace(ways[i]->firstNode, i);
        if (ways[i]->lastNode != ways[i]->firstNode) atNode.emplace(ways[i]->lastNode, i);
      }
      std::vector<bool> used(ways.size(), false);
      auto take = [&](int64_t node) {
        auto [from, to] = atNode.equal_range(node);
        for (auto it = from; it != to; ++it) {
          if (!used[it->second]) return it->second;
        }
        return ways.size();
      };
      for (size_t start = 0; start < ways.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        JoinedLine line{ways[start], ways[start]->points};
        int64_t head = ways[start]->firstNode;
        int64_t tail = ways[start]->lastNode;
        for (size_t next = take(tail); tail != head && next != ways.size(); next = take(tail)) {
          used[next] = true;
          const bool reversed = ways[next]->lastNode == tail;
          AppendPoints(line.points, ways[next]->points, reversed);
          tail = reversed ? ways[next]->firstNode : ways[next]->lastNode;
        }
        for (size_t before = take(head); tail != head && before != ways.size();
             before = take(head)) {
          used[before] = true;
          const bool reversed = ways[before]->firstNode == head;
          ChartPoints points;
          AppendPoints(points, ways[before]->points, reversed);
          AppendPoints(points, line.points, false);
          line.points = std::move(points);
          head = reversed ? ways[before]->lastNode : ways[before]->firstNode;
        }
        joined.push_back(std::move(line));
      }
    }
    begin = end;
  }
  return joined;
}

// In a country's view a pixel is 60 m or more, and a road's stroke some three pixels: a line
// of one kind within this many tenths of a metre of another all along draws nothing more.
constexpr double kAlongsideTenths = 600.0;

// Leaves out the lines that run alongside a longer one of their kind and level all the way,
// as a motorway's second carriageway does; the rest keep their order.
void DropLinesAlongside(std::vector<JoinedLine>& joined, double within) {
  std::map<std::pair<int, OsmLineKind>, std::vector<size_t>> groups;
  for (size_t i = 0; i < joined.size(); ++i) {
    groups[{joined[i].first->layer, joined[i].first->kind}].push_back(i);
  }
  std::vector<bool> drop(joined.size(), false);
  for (auto& [key, members] : groups) {
    std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) {
      return joined[a].points.size() > joined[b].points.size();
    });
    std::vector<const ChartPoints*> lines;
    for (const size_t i : members) lines.push_back(&joined[i].points);
    const std::vector<bool> alongside = LinesAlongsideOthers(lines, within);
    for (size_t k = 0; k < members.size(); ++k) drop[members[k]] = alongside[k];
  }
  size_t kept = 0;
  for (size_t i = 0; i < joined.size(); ++i) {
    if (!drop[i]) joined[kept++] = std::move(joined[i]);
  }
  joined.resize(kept);
}

// One thing of the chart: a way (its object, casing, core and arrows) or a name chain.
struct StreetItem {
  const DrawnLine* line = nullptr;
  const NameChain* name = nullptr;
  ChartPoints points;
  OsmLineLook look;
  int32_t limit = 0;
  std::u16string arrows;
};

// What a chart draws of an item: its casing, its core, its one-way arrows or its name. Each is
// a piece of its own, so that every casing of a level lies under every core of it whichever
// square holds them.
enum class StreetPass : uint8_t { Casing, Core, Arrows, Name };

struct StreetPiece {
  size_t item = 0;
  StreetPass pass = StreetPass::Core;
};

// Kinds of line drawn in turn within a level and pass: water, the lesser ways, the roads from
// tertiary up, the railways.
uint32_t LineGroup(OsmLineKind kind) {
  if (kind <= OsmLineKind::Pier) return 0;
  if (kind <= OsmLineKind::Residential) return 1;
  if (kind <= OsmLineKind::Motorway) return 2;
  return 3;
}

constexpr uint32_t kGroupCount = 4;
// Per level: the casings (they meet only under the cores), then the cores group by group.
constexpr uint32_t kRanksPerLevel = 1 + kGroupCount;
// The arrows and the names over every level.
constexpr uint32_t kTopRank = 3 * kRanksPerLevel;

// Levels (tunnels, the ground, bridges) in turn; within each, the casings, then the cores.
uint32_t RankOf(const StreetItem& item, StreetPass pass) {
  if (pass == StreetPass::Arrows || pass == StreetPass::Name || item.line == nullptr) {
    return kTopRank;
  }
  const uint32_t level = static_cast<uint32_t>(std::clamp<int>(item.line->layer, -1, 1) + 1);
  if (pass == StreetPass::Casing) return level * kRanksPerLevel;
  return level * kRanksPerLevel + 1 + LineGroup(item.line->kind);
}

const std::u16string& StyleOf(const StreetItem& item, StreetPass pass) {
  switch (pass) {
    case StreetPass::Casing: return item.look.casing;
    case StreetPass::Arrows: return item.arrows;
    default: return item.look.core;
  }
}

ChartCost CostOf(const StreetItem& item, StreetPass pass) {
  ChartCost cost;
  cost.Object(item.points.size());
  if (pass == StreetPass::Name) {
    // Text, alignment, size, halo, colour and scale limit.
    return cost.List(6, item.name->name.size() + 1, 2).Feature();
  }
  return cost.List(2, StyleOf(item, pass).size() + 1).Feature();
}

// Every piece of an item alone must fit a chart.
bool FitsAlone(const StreetItem& item, const OsmChartLimits& limits) {
  if (item.name != nullptr) return CostOf(item, StreetPass::Name).Fits(limits);
  return CostOf(item, StreetPass::Core).Fits(limits) &&
         (item.look.casing.empty() || CostOf(item, StreetPass::Casing).Fits(limits)) &&
         (item.arrows.empty() || CostOf(item, StreetPass::Arrows).Fits(limits));
}

void WritePieces(ChartBuilder& chart, const std::vector<StreetItem>& items,
                 const std::vector<StreetPiece>& pieces, const std::vector<size_t>& held) {
  AttrListCache lists(chart);
  for (size_t p : held) {
    const StreetPiece& piece = pieces[p];
    const StreetItem& item = items[piece.item];
    const uint32_t object = chart.AddObject(item.points);
    if (piece.pass != StreetPass::Name) {
      const int32_t limit = piece.pass == StreetPass::Arrows ? kOneWayArrowLimit : item.limit;
      chart.AddObjectFeature(object,
                             lists.Get(jClassCode::kLine, StyleOf(item, piece.pass), limit));
      continue;
    }
    const uint32_t list = chart.AddAttrList(
        jClassCode::kTextLabel,
        {ChartAttr::Text(jAttrKey::kLabelText, item.name->name),
         ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
         ChartAttr::Int(jAttrKey::kFontSize, kStreetNameSizePt),
         ChartAttr::Bytes(jAttrKey::kFontStyle, std::string{1, jStyleListCode::kHalo}),
         ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kStreetNameColour)),
         ChartAttr::Int(jAttrKey::kMinScale, item.limit)});
    chart.AddObjectFeature(object, list);
  }
}

}  // namespace

bool WriteStreetCharts(std::string_view base, OsmBand band, const OsmDrawingData& data,
                       const std::vector<NameChain>& names,
                       const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                       int64_t tileUnits, std::vector<SeriesChart>* charts,
                       StreetChartsSummary* summary) {
  const double tolerance = limits.Units(Tolerance(band));
  std::vector<const DrawnLine*> lines;
  for (const DrawnLine& line : data.lines) {
    // A link is a pixel or two this far out, and would only add a stroke a junction.
    if (band >= OsmBand::Wide && line.link) continue;
    if (LineInBand(line.kind, band)) lines.push_back(&line);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const DrawnLine* a, const DrawnLine* b) {
    if (a->layer != b->layer) return a->layer < b->layer;
    return a->kind < b->kind;
  });

  std::vector<StreetItem> items;
  auto keep = [&](StreetItem item) {
    if (item.points.size() < 2) return;
    if (!FitsAlone(item, limits)) {
      ++summary->tooLarge;
      return;
    }
    items.push_back(std::move(item));
  };
  std::vector<JoinedLine> joined;
  if (band >= OsmBand::Wide) {
    joined = JoinLines(lines);
    if (band >= OsmBand::Country) DropLinesAlongside(joined, limits.Units(kAlongsideTenths));
  } else {
    for (const DrawnLine* line : lines) joined.push_back({line, {}});
  }
  for (const JoinedLine& piece : joined) {
    const DrawnLine* line = piece.first;
    StreetItem item;
    item.line = line;
    item.points = SimplifyLine(piece.points.empty() ? line->points : piece.points, tolerance);
    item.look = LineLook(line->kind, band, line->layer, line->link);
    item.limit = LineScaleLimit(line->kind, band);
    if (band == OsmBand::Detail && line->oneWay != 0 && line->layer >= 0) {
      item.arrows = OneWayArrowStyle();
      if (line->oneWay < 0) std::reverse(item.points.begin(), item.points.end());
    }
    keep(std::move(item));
  }
  const size_t wayItems = items.size();
  if (band == OsmBand::Detail) {
    for (const NameChain& chain : names) {
      StreetItem item;
      item.name = &chain;
      item.points = chain.points;
      item.limit = chain.path ? kPathNameLimit : kStreetNameLimit;
      keep(std::move(item));
    }
  }
  summary->lines += static_cast<int64_t>(wayItems);
  summary->names += static_cast<int64_t>(items.size() - wayItems);

  std::vector<StreetPiece> pieces;
  std::vector<ChartCost> costs;
  std::vector<PlacedItem> placed;
  for (size_t i = 0; i < items.size(); ++i) {
    const StreetItem& item = items[i];
    const ChartBox box = BoxOf(item.points);
    auto add = [&](StreetPass pass) {
      pieces.push_back({i, pass});
      costs.push_back(CostOf(item, pass));
      placed.push_back({RankOf(item, pass), box});
    };
    if (item.name != nullptr) {
      add(StreetPass::Name);
      continue;
    }
    if (!item.look.casing.empty()) add(StreetPass::Casing);
    add(StreetPass::Core);
    if (!item.arrows.empty()) add(StreetPass::Arrows);
  }
  return BuildPlacedSeries(
      base, projection, placed, costs, tileUnits, limits,
      [&](ChartBuilder& chart, const std::vector<size_t>& held) {
        WritePieces(chart, items, pieces, held);
      },
      charts);
}

}  // namespace osmimport
