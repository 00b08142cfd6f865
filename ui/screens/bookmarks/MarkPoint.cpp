/*
 * Marks a position on the map and centres the view on it. The marks change under the LockMapData
 * lock, which is released before centring. The result is true when the view moved.
 */
#include "ui/screens/bookmarks/MarkPoint.h"

#include <string>

#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"

namespace screens {

bool MarkAndCentre(jDrawContext& context, const jGeoPoint& point, std::u16string_view name,
                   bool clearFirst) {
  {
    jContextLock maps(context, &jContext::LockMapData);
    if (clearFirst) context.ClearMarks();
    const std::u16string text(name);
    context.AddMark(point.latitude, point.longitude, text.c_str());
  }
  return context.CenterOnMapPoint(point.latitude, point.longitude);
}

}  // namespace screens
