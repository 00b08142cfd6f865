/*
 * Carries out two map-view point actions on the context: setting a finish, then replanning, and
 * saving the bookmark list after a bookmark is added, logging any failed save.
 */
#include "shell/ViewPointStandIns.h"

#include <string>

#include "engine/core/jErrorLog.h"
#include "engine/core/jPointListFile.h"
#include "platform/Path.h"
#include "shell/OrtaviaContext.h"

namespace shell {

void SetFinishByPointAction(OrtaviaContext& context, const jGeoPoint& point) {
  if (context.SetFinish(point) == 0) return;
  context.RequestRouteRecalc();
}

void HandOverBookmark(OrtaviaContext& context, jPointNode* bookmark) {
  if (bookmark == nullptr) return;
  const std::u16string path = context.GetModulePath(kBookmarksFileName);
  // A nonzero result counts as a saved list; only zero reaches the log.
  if (context.SaveBookmarks(path) != 0) return;
  jErrorLogDated("cannot save the bookmarks %s", platform::ToNativePath(path).c_str());
}

}  // namespace shell
