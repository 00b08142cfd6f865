#include "engine/draw/jRouteServices.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/route/graph/jGraphEdits.h"
#include "engine/route/graph/jJamSpeeds.h"

namespace {

// The applied-jam lists, one per context that applied jams. The list is only made, read and
// freed on the user-interface thread; the mutex guards the table itself. The table is never
// destroyed, so a list still held at exit is not freed behind the allocator's back.
struct JamListTable {
  std::mutex mutex;
  std::map<const jDrawContext*, std::unique_ptr<jJamSpeedList>> lists;
};

JamListTable& Lists() {
  static auto* table = new JamListTable;
  return *table;
}

jRouter* CurrentRouter(jDrawContext& context) {
  return jContext::RouterOf(context.CurrentChartSet());
}

}  // namespace

jJamSpeedList& AppliedJamList(const jDrawContext& context) {
  JamListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.mutex);
  std::unique_ptr<jJamSpeedList>& list = table.lists[&context];
  if (list == nullptr) list = std::make_unique<jJamSpeedList>();
  return *list;
}

void FreeAppliedJamList(const jDrawContext& context) {
  JamListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.mutex);
  table.lists.erase(&context);
}

int ApplyJamSpeeds(jDrawContext& context, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* backward) {
  jRouter* router = CurrentRouter(context);
  if (router == nullptr) return 0;
  int applied = 0;
  {
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held()) return 0;
    applied = ApplyJamSpeeds(*router, AppliedJamList(context), count, roads, forward, backward);
  }
  context.MarkMapDirty();
  return applied;
}

void ReloadRoute(jDrawContext& context, int /*flag*/) {
  context.UndoJamSpeeds();
  jRouter* router = CurrentRouter(context);
  if (router == nullptr) return;
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return;
  ApplyChartSpeeds(*router);
  ApplyTurnBans(*router);
  ApplyOneWays(*router);
}

int CalcRoute(jDrawContext& /*context*/, int /*flag*/) { return 0; }
