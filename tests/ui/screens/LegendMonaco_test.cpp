// The legend of a route across Monaco planned as the route tool plans it: its rows name the
// streets the route takes, in the order the tool's manoeuvres reach them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tools/render/RenderContext.h"
#include "engine/route/jManeuverList.h"
#include "tools/route/RouteTool.h"
#include "ui/screens/routes/CRouteLegend.h"

namespace {

constexpr double kFromLat = 43.7310, kFromLon = 7.4190;
constexpr double kToLat = 43.7420, kToLon = 7.4260;
constexpr double kToleranceUnits = 300.0;  // 30 m

class NamingLegend : public screens::CRouteLegend {
 public:
  void AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
              const jGeoPoint* point, double timeH) override {
    CRouteLegend::AddRow(row, text, kind, distanceKm, point, timeH);
    if (kind >= screens::kLegendGoOn && kind <= screens::kLegendUturn) names.push_back(text);
  }
  std::vector<std::u16string> names;
};

TEST(LegendMonaco, RowsNameTheRoutesStreetsInOrder) {
  const std::string folder = ORTNAV_MONACO_MAP_FOLDER;
  const std::u16string map = platform::Utf8ToUtf16(folder + "/monaco.dcm");
  if (!platform::FileExists(map)) GTEST_SKIP() << "no Monaco map in " << folder;

  // The route planned as the route tool plans it, its legend, and the streets after the
  // manoeuvres guidance would announce on it, a street said once while it goes on.
  render::RenderContext context(4.0);
  context.graphMemoryLocation.assign(1, u'*');
  ASSERT_NE(testsupport::OpenMapWithRoads(context, map), nullptr);
  std::vector<std::u16string> streets;
  std::string error;
  NamingLegend legend;
  legend.context = &context;
  legend.codePage = 1252;
  ASSERT_TRUE(routetool::PlanLegs(
      context,
      {{kFromLat * kRadiansPerDegree, kFromLon * kRadiansPerDegree},
       {kToLat * kRadiansPerDegree, kToLon * kRadiansPerDegree}},
      kNoHeadingDeg,
      [&] {
        jRouter* router = jContext::RouterOf(context.CurrentChartSet());
        legend.Build(router, nullptr, nullptr);
        for (const jManeuver& m : ListManeuvers(context, *router, kToleranceUnits)) {
          if (!m.street.empty() && (streets.empty() || streets.back() != m.street)) {
            streets.push_back(m.street);
          }
        }
      },
      error))
      << error;
  ASSERT_FALSE(legend.names.empty());
  ASSERT_GE(streets.size(), 2u);
  // Every street the tool turns into appears among the rows, in the tool's order.
  size_t at = 0;
  for (const std::u16string& name : legend.names) {
    if (at < streets.size() && name.rfind(streets[at], 0) == 0) ++at;
  }
  EXPECT_EQ(at, streets.size()) << "first street not reached: " << platform::Utf16ToUtf8(
                                       at < streets.size() ? streets[at] : u"");
}

}  // namespace
