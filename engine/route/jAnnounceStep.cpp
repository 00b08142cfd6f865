// jDrawContext::AnnounceStep: the next turn after a guidance step, and arrival.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/jTime.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"

namespace {

constexpr int32_t kCyrillicCodePage = 1251;

// The name of an arrival mark: the word, then the local date and time.
std::u16string FinishMarkName(int32_t codePage) {
  std::u16string name = codePage == kCyrillicCodePage ? u"Финиш" : u"Finish";
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  SplitTime(GetLocalTimeT(), &year, &month, &day, &hour, &minute, &second);
  char text[40];
  std::snprintf(text, sizeof text, "\n%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
  for (const char* p = text; *p != 0; ++p) name += static_cast<char16_t>(*p);
  return name;
}

// Where the route ends on its road (the finish's attachment on path road 0) and the compass
// bearing it arrives in; false when the road's points do not give them.
bool RouteEnd(const jRouter& router, jGeoPoint& end, double& arrivingDeg) {
  if (router.chart == nullptr || router.path == nullptr || router.pathCount < 1 ||
      router.chart->Projection() == nullptr) {
    return false;
  }
  const jChart& chart = *router.chart;
  const int32_t entry = router.path[0];
  const jObjectRecord* object = chart.Object(static_cast<uint32_t>(std::abs(entry)));
  if (object == nullptr || object->PointCount() < 2) return false;
  const double offset = router.finishOffset;
  double walked = 0.0;
  bool found = false;
  jPointD at, direction;
  jPoint a = object->PointAt(0, chart);
  for (uint32_t i = 0; i + 1 < object->PointCount(); ++i) {
    const jPoint b = object->PointAt(i + 1, chart);
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    if (length > 0.0) {
      const double t = std::clamp((offset - walked) / length, 0.0, 1.0);
      at = {a.x + t * dx, a.y + t * dy};
      direction = {dx / length, dy / length};
      found = true;
      if (offset <= walked + length) break;
    }
    walked += length;
    a = b;
  }
  if (!found) return false;
  const double sign = PathEntryForward(entry) ? 1.0 : -1.0;
  // Chart y grows southwards.
  arrivingDeg = CompassBearingDeg(-sign * direction.y, sign * direction.x);
  return chart.Projection()->Inverse(at, end.latitude, end.longitude);
}

}  // namespace

void jDrawContext::AnnounceStep(jChart* chart) {
  jChartSetBase* mapSet = CurrentChartSet();
  if (chart == nullptr || mapSet == nullptr || mapSet->router.chart != chart) return;
  jRouter& router = mapSet->router;
  const int16_t stageBefore = router.promptStage;
  const int32_t maneuverBefore = router.firstStep;
  const int16_t kindBefore = router.maneuverKind;
  int32_t distance = 0;
  router.AnnounceNextTurn(*this, distance, static_cast<int32_t>(std::lround(speedMps.load())));
  maneuverDistanceM = distance;
  // The final prompt of the manoeuvre before (a turn just short of the finish) is not arrival's.
  const bool sameManeuver =
      router.firstStep == maneuverBefore && router.maneuverKind == kindBefore;
  if ((sameManeuver && stageBefore == kFinalPromptStage) ||
      router.promptStage != kFinalPromptStage ||
      router.maneuverKind != routeTargetKind.load()) {
    return;
  }
  if (router.maneuverKind == kRouteTargetFinish) {
    // The final prompt comes ahead of the finish: the driver is told on reaching it.
    jGeoPoint end;
    double arrivingDeg = 0.0;
    if (routeFinish.latitude != kUnsetLatitude && RouteEnd(router, end, arrivingDeg)) {
      arrivalWatch.Arm(routeFinish, end, arrivingDeg, router.remainingM);
    } else {
      OnArrival();
    }
    if (addFinishMark == 0) return;
    if (routeFinish.latitude != kUnsetLatitude) {
      const std::u16string name = FinishMarkName(GetCodePage());
      AddMark(routeFinish.latitude, routeFinish.longitude, name.c_str());
    }
    ClearRouteLine(1);
    router.promptStage = kNoPromptStage;
  } else if (router.maneuverKind == kRouteTargetViaPoint) {
    if (viaPoints != nullptr && viaPointCount >= 2) {
      std::memmove(viaPoints, viaPoints + 1,
                   static_cast<size_t>(viaPointCount - 1) * sizeof(jGeoPoint));
      --viaPointCount;
    } else {
      jFree(viaPoints, __FILE__, __LINE__);
      viaPoints = nullptr;
      viaPointCount = 0;
    }
    router.promptStage = kNoPromptStage;
    rerouteRequest = jRerouteRequest::kReplan;
  }
}
