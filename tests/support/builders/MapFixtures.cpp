/*
 * Builds small chart streams with ChartBuilder: a base chart with two road objects, and coverage
 * charts whose first feature is a ring. The ring is given either as one object or as a parts block
 * of objects.
 */
#include "tests/support/builders/MapFixtures.h"

namespace testsupport {

std::string SmallBaseChart() {
  ChartBuilder chart;
  // The second road starts at the first one's last point, so the two roads meet at (3000, 1500).
  const uint32_t first = chart.AddObject({{1000, 1000}, {2000, 1000}, {3000, 1500}});
  const uint32_t second = chart.AddObject({{3000, 1500}, {3000, 4000}});
  // One attribute list is shared by both road features.
  const uint32_t roads = chart.AddAttrList(1652, {ChartAttr::Int(1698, 1)});
  chart.AddObjectFeature(first, roads);
  chart.AddObjectFeature(second, roads);
  return chart.Build();
}

std::string RingObjectChart(const std::vector<ChartPoint>& ring) {
  ChartBuilder chart;
  chart.AddObjectFeature(chart.AddObject(ring));
  return chart.Build();
}

std::string RingPartsChart(const std::vector<std::vector<ChartPoint>>& pieces,
                           const std::vector<bool>& reversed) {
  ChartBuilder chart;
  std::vector<ChartWord> words;
  for (size_t i = 0; i < pieces.size(); ++i) {
    words.push_back(
        ChartWord::Part(chart.AddObject(pieces[i]), i < reversed.size() && reversed[i]));
  }
  chart.AddPartsFeature(chart.AddPartsBlock(words));
  return chart.Build();
}

}  // namespace testsupport
