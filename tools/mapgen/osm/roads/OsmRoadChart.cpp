#include "tools/mapgen/osm/roads/OsmRoadChart.h"

#include <algorithm>
#include <map>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartKeys.h"
#include "platform/Text.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;

// The texts of the chart, each once: many features share a name or the street word.
class TextPool {
 public:
  explicit TextPool(ChartBuilder& chart) : m_chart(chart) {}
  ChartAttr Attr(uint16_t key, const std::u16string& text) {
    auto it = m_index.find(text);
    if (it == m_index.end()) it = m_index.emplace(text, m_chart.AddText(text)).first;
    return ChartAttr::Raw(key, jAttrType::kText, it->second);
  }

 private:
  ChartBuilder& m_chart;
  std::map<std::u16string, uint32_t> m_index;
};

// The road graph joins objects at equal end points; M counts, per direction, the road ends at
// the node it arrives at.
bool GraphFits(const OsmRoadNetwork& network, std::string* why) {
  if (network.objects.size() + 1 > kMaxRoadCount) {
    *why = std::to_string(network.objects.size()) + " road objects are more than the graph holds";
    return false;
  }
  std::vector<uint64_t> ends;
  ends.reserve(2 * network.objects.size());
  const auto key = [](mapwriter::ChartPoint p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) | static_cast<uint32_t>(p.y);
  };
  for (const OsmRoadObject& object : network.objects) {
    ends.push_back(key(object.points.front()));
    ends.push_back(key(object.points.back()));
  }
  std::sort(ends.begin(), ends.end());
  uint64_t links = 0;
  for (size_t i = 0; i < ends.size();) {
    size_t j = i;
    while (j < ends.size() && ends[j] == ends[i]) ++j;
    const uint64_t touching = std::min<uint64_t>(j - i, kMaxLinksPerDirection);
    links += touching * (j - i);
    i = j;
  }
  if (links + kReservedLinks > kMaxLinkEntries) {
    *why = std::to_string(links) + " turn links are more than the graph holds";
    return false;
  }
  return true;
}

// The groups in the order the address index lists their names: upper-cased, unit by unit, the
// unnamed first; groups of one name keep their order, so a street's lowest feature stays its
// first group's.
std::vector<size_t> GroupsInNameOrder(const std::vector<OsmRoadGroup>& groups) {
  std::vector<std::u16string> upper;
  upper.reserve(groups.size());
  for (const OsmRoadGroup& group : groups) upper.push_back(platform::ToUpper(group.name));
  std::vector<size_t> order(groups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&upper](size_t a, size_t b) { return upper[a] < upper[b]; });
  return order;
}

}  // namespace

bool WriteRoadChart(const OsmRoadNetwork& network, const std::vector<OsmTurnBan>& bans,
                    const mapwriter::ChartProjection& projection, OsmRoadChart* out,
                    std::string* why) {
  *out = OsmRoadChart{};
  if (network.objects.empty()) {
    *why = "no roads";
    return false;
  }
  if (!GraphFits(network, why)) return false;
  if (network.objects.size() + 1 > kMaxStreamCount ||
      network.groups.size() + bans.size() + 1 > kMaxStreamCount) {
    *why = "more objects or features than a chart counts";
    return false;
  }
  ChartBuilder chart;
  chart.Projection(projection);
  for (const OsmRoadObject& object : network.objects) chart.AddObject(object.points);

  TextPool texts(chart);
  out->objectFeature.assign(network.objects.size(), 0);
  // Features numbered in name order: the address index then finds the chart's street names as
  // one run and merges it instead of sorting. What refers to a feature by its number (the house
  // numbers' keys, the road graph) is made from this chart and objectFeature afterwards.
  for (const size_t g : GroupsInNameOrder(network.groups)) {
    const OsmRoadGroup& group = network.groups[g];
    // A group too long for one block is listed by several features with the same attributes.
    for (size_t begin = 0; begin < group.objects.size(); begin += kMaxBlockWords) {
      const size_t end = std::min(group.objects.size(), begin + kMaxBlockWords);
      std::vector<ChartWord> words;
      words.reserve(end - begin);
      for (size_t i = begin; i < end; ++i) {
        words.push_back(ChartWord::Part(OsmRoadNetwork::ChartObject(group.objects[i])));
      }
      std::vector<ChartAttr> attrs;
      if (!group.name.empty()) {
        attrs.push_back(texts.Attr(jAttrKey::kStreetName, group.name));
        attrs.push_back(texts.Attr(jAttrKey::kStreetKind, u"#"));
        attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, 0));
      }
      attrs.push_back(ChartAttr::Int(jAttrKey::kRoadKind, group.kind));
      attrs.push_back(ChartAttr::Int(jAttrKey::kSpeed, group.speedKmh));
      if (group.type != jRoadType::kNone) {
        attrs.push_back(ChartAttr::Int(jAttrKey::kRoadType, group.type));
      }
      const uint32_t list = chart.AddAttrList(jClassCode::kRoad, attrs);
      const uint32_t feature = chart.AddPartsFeature(chart.AddPartsBlock(std::move(words)), list);
      for (size_t i = begin; i < end; ++i) out->objectFeature[group.objects[i]] = feature;
      ++out->roadFeatures;
    }
  }
  if (!bans.empty()) {
    const uint32_t banList = chart.AddAttrList(
        jClassCode::kNotListed, {ChartAttr::Int(jAttrKey::kRoadKind, jRoadKind::kTurnBan)});
    for (const OsmTurnBan& ban : bans) {
      std::vector<ChartWord> words;
      for (const auto& [from, to] : ban.pairs) {
        words.push_back(ChartWord::Part(from.object, from.reversed));
        words.push_back(ChartWord::Part(to.object, to.reversed));
      }
      if (words.size() > kMaxBlockWords) continue;
      chart.AddPartsFeature(chart.AddPartsBlock(std::move(words)), banList);
      ++out->banFeatures;
      out->bannedPairs += static_cast<uint32_t>(ban.pairs.size());
    }
  }
  const uint32_t body = chart.BodySize();
  if (body > kMaxBodyBytes) {
    *why = "a body of " + std::to_string(body) + " bytes is more than a chart holds";
    return false;
  }
  out->bytes = chart.Build();
  return true;
}

}  // namespace osmimport
