// Whether the route line is being edited point by point (drawn on the map after "Edit Route"):
// then a tap places the edited point instead of showing the marker, and route and road changes
// plan nothing.
#pragma once

#include "engine/screen/jScreenContext.h"

namespace shell {

inline bool InRouteEditing(const jScreenContext& context) {
  return context.routeLineEditing != 0 && context.routeLineActive != 0;
}

}  // namespace shell
