#include "ui/screens/PointInfoStandIn.h"

namespace screens {
namespace {

// User-interface thread only, as the screen it stands in for.
PointInfoRequests g_requests;

}  // namespace

void ShowPointInfo(const jGeoPoint& point) {
  g_requests.last = point;
  ++g_requests.count;
}

const PointInfoRequests& PointInfoRequested() { return g_requests; }

void ForgetPointInfoRequests() { g_requests = PointInfoRequests{}; }

}  // namespace screens
