// jDrawContext::AnnounceStep: the next turn after a guidance step, and arrival.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/jTime.h"
#include "engine/draw/jDrawContext.h"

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
    OnArrival();
    if (addFinishMark == 0) return;
    if (routeFinish.latitude != kUnsetLatitude) {
      const std::u16string name = FinishMarkName(GetCodePage());
      AddMark(routeFinish.latitude, routeFinish.longitude, name.c_str());
    }
    ClearRouteLine(1);
    router.promptStage = 0;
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
    router.promptStage = 0;
    rerouteRequest = 1;
  }
}
