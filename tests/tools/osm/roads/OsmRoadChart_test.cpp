// The routing chart at the limit of its 24-bit body: a network just within it is written and
// read back whole by the engine's reader, one just beyond it is refused saying why (so the
// import sheds roads instead of writing a chart no reader takes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/roads/OsmRoadChart.h"

namespace {

using osmimport::OsmRoadChart;
using osmimport::OsmRoadNetwork;

constexpr int32_t kPointsPerObject = 1000;

// Parallel roads of kPointsPerObject points, 10 units apart, one unnamed group.
OsmRoadNetwork Roads(int count) {
  OsmRoadNetwork network;
  network.groups.resize(1);
  network.groups[0].kind = jRoadKind::kTwoWay;
  network.groups[0].speedKmh = 50;
  for (int k = 0; k < count; ++k) {
    osmimport::OsmRoadObject object;
    for (int32_t i = 0; i < kPointsPerObject; ++i) object.points.push_back({10 * i, 10 * k});
    object.firstNode = 2 * k + 1;
    object.lastNode = 2 * k + 2;
    network.groups[0].objects.push_back(static_cast<uint32_t>(k));
    network.objects.push_back(std::move(object));
  }
  return network;
}

TEST(OsmRoadChart, ABodyJustWithinTwentyFourBitsIsReadBackWhole) {
  // 2 000 objects of 1 000 points: some 16.04 MB of a body that may hold 16.78 MB.
  const OsmRoadNetwork network = Roads(2000);
  OsmRoadChart chart;
  std::string why;
  ASSERT_TRUE(osmimport::WriteRoadChart(network, {}, {}, &chart, &why)) << why;
  EXPECT_GT(chart.bytes.size(), 16000000u);

  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"roads");
  ASSERT_TRUE(platform::WriteFileAtomically(path, chart.bytes));
  jUpdatableChart read;
  ASSERT_EQ(read.Load(path.c_str()), kChartOk);
  ASSERT_EQ(read.ObjectCount(), 2001u);
  const jObjectRecord* last = read.Object(2000);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->PointCount(), static_cast<uint32_t>(kPointsPerObject));
  const jPoint end = last->PointAt(kPointsPerObject - 1, read);
  EXPECT_EQ(end.x, 10 * (kPointsPerObject - 1));
  EXPECT_EQ(end.y, 10 * 1999);
}

TEST(OsmRoadChart, ABodyBeyondTwentyFourBitsIsRefusedSayingWhy) {
  const OsmRoadNetwork network = Roads(2100);
  OsmRoadChart chart;
  std::string why;
  EXPECT_FALSE(osmimport::WriteRoadChart(network, {}, {}, &chart, &why));
  EXPECT_NE(why.find("body"), std::string::npos) << why;
  EXPECT_TRUE(chart.bytes.empty());
}

}  // namespace
