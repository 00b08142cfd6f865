// The document's point actions as the map view calls them, until the document commands are
// built (docs/STANDINS.md): the finish at a point, and a new bookmark handed to the document.
#pragma once

#include "engine/core/jGeoPoint.h"

struct jPointNode;

namespace shell {

class OrtaviaContext;

// Point action "finish": the finish at point (kept among the recent finishes by the context),
// the route planned again when a start is set.
void SetFinishByPointAction(OrtaviaContext& context, const jGeoPoint& point);

// The document's bookmark function for a bookmark just added: the bookmark list is saved
// ("bookmarks.dat" in the program folder); a failed save is logged and the bookmark stays.
void HandOverBookmark(OrtaviaContext& context, jPointNode* bookmark);

}  // namespace shell
