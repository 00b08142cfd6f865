// The route-point overrides of the context: a point added to a route, like a new finish, is
// kept among the recent finishes ("bmfinish.dat").
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/DeviceDependent.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

namespace {
constexpr uint32_t kWarningBox = 48;
}  // namespace

int OrtaviaContext::AddRoutePoint(const jGeoPoint& point) {
  int result = jGPSContext::AddRoutePoint(point);
  // While the user draws the route line on the map, a point on no segment of it (nothing to
  // pick) extends the line at its end: so a line is drawn from nothing, tap by tap.
  if (result == 0 && routeLineEditing != 0 && routeLineActive != 0) {
    result = InsertRoutePoint(*this, -1, point);
  }
  // While the route line is edited a point is a change of the line, no destination.
  if (result != 0 && GetFinish(nullptr) != 0 && routeLineActive == 0) {
    RecordRecentFinish(point.latitude, point.longitude);
  }
  return result;
}

void OrtaviaContext::RecordRecentFinish(double latitude, double longitude) {
  // Clearing the route sets the unset finish (latitude pi): that is no destination to keep.
  if (!(latitude < kUnsetLatitude)) return;
  const jUpdatableChart* chart = nullptr;
  {
    jContextLock maps(*this, &jContext::LockMapData);
    if (maps.Held()) {
      if (jChartSet* mapSet = jChartSet::Of(CurrentChartSet())) chart = mapSet->BaseChart();
    }
    AddRecentPoint(latitude, longitude, RecentPoints(), chart);
  }
  const std::u16string path = GetModulePath(kRecentPointsFileName);
  if (SaveRecentPoints(path) != 0) return;
  const std::string native = platform::ToNativePath(path);
  jErrorLogDated("cannot save the recent finishes %s", native.c_str());
  const std::u16string text =
      toolkit::FormatInterfaceText(u"@cannot_save", platform::Utf8ToUtf16(native));
  if (m_doc != nullptr) m_doc->ShowMessage(text, kWarningBox);
}

}  // namespace shell
