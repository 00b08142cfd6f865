// What the screens do with a chosen position: the view centred on it and a mark there (the
// marks changed under LockMapData, which the map pass holds while it draws them).
#pragma once

#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;

namespace screens {

// The name the legend and the point information give their marks: one blank.
inline constexpr char16_t kBlankMarkName[] = u" ";

// Adds the mark (after clearing the others when clearFirst) and centres the view on the point;
// true when the view moved.
bool MarkAndCentre(jDrawContext& context, const jGeoPoint& point, std::u16string_view name,
                   bool clearFirst);

}  // namespace screens
