/*
 * Closes every open map whose archive file has changed since it was opened. CloseChangedMapFiles
 * walks the map table from its last entry down, unloads all charts of each changed set and drops
 * its archive, clears the current and further indices that point at it, and hands the lost path to
 * the context.
 */
#include "engine/draw/jMapFileWatch.h"

#include <string>

#include "engine/core/jMapTable.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"

int CloseChangedMapFiles(jDrawContext& context) {
  jMapTable& table = context.MapTable();
  int closed = 0;
  for (int32_t i = table.count - 1; i >= 0; --i) {
    jMapTableEntry* entry = table.Entry(i);
    jChartSet* mapSet = entry != nullptr ? jChartSet::Of(entry->MapSet()) : nullptr;
    if (mapSet == nullptr || !jArchiveFileChanged(mapSet->Archive())) continue;
    // A null path is logged and reported as empty text.
    const std::u16string path = entry->Path() != nullptr ? entry->Path() : u"";
    jErrorLogDated("the map file %s changed while open: the map is closed",
                   platform::Utf16ToUtf8(path).c_str());
    mapSet->UnloadCharts(kUnloadAllCharts);
    mapSet->LoseArchive();
    // Losing the current map clears it and marks the view changed.
    if (i == table.current) {
      table.current = -1;
      if (table.chosen == i) table.chosen = -1;
      context.SetViewChanged(true);
    }
    if (i == table.further) table.further = -1;
    context.OnMapFileLost(path);
    ++closed;
  }
  return closed;
}
