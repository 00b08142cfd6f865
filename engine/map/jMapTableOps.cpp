/*
 * Drives the map table through the host. A chart set that already holds its archive is not opened
 * again. A failed open is shown on the host's status line and leaves the entry without a map set.
 * A selected entry becomes current only after its map opened. A map's base chart is built,
 * attached and given its painter once, then kept in its chart entry and reused, and the edited
 * mark lives in each chart set's flags.
 */
#include "engine/map/jMapTableOps.h"

#include <new>
#include <string>

#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/map/jMapHost.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/update/jUpdateOverlays.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

// Prefers the current entry, then the first entry in table order that refers to mapSet and has a
// path, and is empty when none does; the view points into that entry's path.
std::u16string_view MapPathOf(const jContext& context, const jChartSetBase& mapSet) {
  const jMapTable& table = context.MapTable();
  if (const jMapTableEntry* current = table.Entry(table.current);
      current != nullptr && current->MapSet() == &mapSet && current->Path() != nullptr) {
    return current->Path();
  }
  for (int32_t i = 0; i < table.count; ++i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (entry->MapSet() == &mapSet && entry->Path() != nullptr) return entry->Path();
  }
  return {};
}

namespace {

// Tells a map file that would not open on the status line; the entry keeps no map set.
int TellUnopened(jMapHost& host, jMapTableEntry& entry, const std::u16string& mapPath, int result) {
  const std::u16string name(platform::FileNamePart(mapPath));
  // A file that is there but opens as no archive (cut short, overwritten) is damaged; a bare
  // code would tell the user nothing.
  if (result == kMapSetCannotOpen && platform::FileExists(mapPath)) {
    host.SetStatusText(u"<< " + name + u" damaged >>");
  } else {
    host.SetStatusText(u"<< " + name + u" error " + platform::Utf8ToUtf16(std::to_string(result)) +
                       u" >>");
  }
  entry.SetMapSet(nullptr);
  return result;
}

}  // namespace

int OpenMapFile(jMapHost& host, jMapTableEntry* entry, std::u16string_view path) {
  if (entry == nullptr) return kMapSetCannotOpen;
  jChartSet* mapSet = jChartSet::Of(entry->MapSet());
  if (mapSet == nullptr) return kMapSetCannotOpen;
  // A set that already holds its archive counts as open, so nothing is reread and neither layer
  // mask is touched.
  if (mapSet->HasArchive()) return kMapSetOk;

  const bool pathGiven = !path.empty();
  // Open may replace the entry's path, so work on a copy of it.
  const std::u16string mapPath(
      pathGiven ? path : std::u16string_view(entry->Path() != nullptr ? entry->Path() : u""));
  if (mapPath.empty()) return kMapSetCannotOpen;
  // Version and subversion are read before Open so that an Open that changes either marks the
  // atlas as not up to date.
  const uint16_t version = mapSet->version;
  const uint16_t subversion = mapSet->subversion;

  const int result = mapSet->Open(mapPath, entry, false);
  if (result != kMapSetOk) return TellUnopened(host, *entry, mapPath, result);
  if (mapSet->version != version || mapSet->subversion != subversion) {
    host.MapContext().MapTable().atlasUpToDate = 0;
  }
  // With an explicit path, the entry takes the layer mask of the file just opened; a reopen from
  // the entry's own path gives the set the mask the entry kept.
  if (pathGiven) {
    entry->SetHiddenLayerMask(mapSet->HiddenLayerMask());
  } else {
    mapSet->SetHiddenLayerMask(entry->HiddenLayerMask());
  }
  return kMapSetOk;
}

int ReadMapHead(jMapHost& host, jMapTableEntry* entry, std::u16string_view path) {
  if (entry == nullptr || path.empty()) return kMapSetCannotOpen;
  jChartSet* mapSet = jChartSet::Of(entry->MapSet());
  if (mapSet == nullptr) return kMapSetCannotOpen;
  if (mapSet->HasArchive()) return kMapSetOk;
  const std::u16string mapPath(path);
  const int result = mapSet->ReadHead(mapPath, *entry);
  if (result != kMapSetOk) return TellUnopened(host, *entry, mapPath, result);
  // A map opened whole (no coverage chart) lists its layer switches as an opened one does.
  if (mapSet->HasArchive()) entry->SetHiddenLayerMask(mapSet->HiddenLayerMask());
  return kMapSetOk;
}

int SelectMapByName(jMapHost& host, std::u16string_view path) {
  jContext& context = host.MapContext();
  jContextLock lock(context, &jContext::LockMapData);
  if (!lock.Held()) return kSelectLockFailed;

  const std::u16string productPath = ProductUpdatePath(context, path);
  jMapTable& table = context.MapTable();
  const int32_t found = table.FindByPath(path);
  if (found < 0) return kSelectNoSuchMap;
  // Selecting the map that is already current reopens nothing and leaves the position log as it
  // is.
  if (found == table.current) return kMapSetOk;

  if (jChartSet* current = jChartSet::Of(context.CurrentChartSet())) {
    current->ClearRoute();
    // The outgoing set always drops its route, but its flagged charts are unloaded only when the
    // current entry is not also table.further.
    if (table.current != table.further) current->UnloadCharts(kUnloadFlaggedCharts);
  }
  const int result = OpenMapFile(host, table.Entry(found), {});
  if (result != kMapSetOk) return result;

  // current moves only after the open succeeded, so a failed selection keeps the previous map
  // current.
  table.current = found;
  jChartSet* mapSet = jChartSet::Of(table.Entry(found)->MapSet());
  const int32_t stamp = ReadUpdateStamp(mapSet->version, productPath);
  if (stamp > 0) mapSet->productStamp = stamp;
  {
    jContextLock positionLog(context, &jContext::LockPositionLog);
    // When the position-log lock cannot be taken, the log stays uncleared and the selection still
    // succeeds.
    if (positionLog.Held()) host.ClearPositionLog();
  }
  context.SetViewChanged(true);
  return kMapSetOk;
}

jUpdatableChart* BaseChartOf(jMapHost& host, int32_t index) {
  jContext& context = host.MapContext();
  jMapTableEntry* tableEntry = context.MapTable().Entry(index);
  if (OpenMapFile(host, tableEntry, {}) != kMapSetOk) return nullptr;
  jChartSet* mapSet = jChartSet::Of(tableEntry->MapSet());
  const int32_t base = mapSet->LastBaseEntry();
  if (base < 0) return nullptr;
  jChartEntry& entry = mapSet->entries[base];
  // A chart already built for the base entry is reused and only made active again.
  if (entry.chart != nullptr) {
    mapSet->activeEntry = base;
    return entry.chart;
  }

  entry.chart = new (std::nothrow) jUpdatableChart();
  if (entry.chart == nullptr) return nullptr;
  entry.chart->SetFlags(
      static_cast<uint16_t>((entry.HasStarFlag() ? kChartFlagStar : 0) | kChartFlagBase));
  // Open, attach and painter run in that order and stop at the first failure; the entry is then
  // released, null is returned, and activeEntry keeps its old value.
  if (OpenChartCached(host, *entry.chart, base, *mapSet) == 0 ||
      entry.chart->Attach(&context, mapSet) == 0 || !host.CreateCellPainter(*entry.chart)) {
    entry.Release();
    return nullptr;
  }
  mapSet->activeEntry = base;
  LoadChartOverlays(context, *mapSet, MapPathOf(context, *mapSet), host.UseLimitsUpdOn());
  return entry.chart;
}

bool FindEditedMap(const jContext& context, int32_t& index) {
  const jMapTable& table = context.MapTable();
  // The scan runs from the last entry down, so the highest-indexed edited map is returned, and
  // index is untouched when none is edited.
  for (int32_t i = table.count - 1; i >= 0; --i) {
    const jChartSetBase* mapSet = table.Entry(i)->MapSet();
    if (mapSet != nullptr && (mapSet->flags & jChartSetBase::kFlagEdited) != 0) {
      index = i;
      return true;
    }
  }
  return false;
}

void MarkCurrentMapEdited(jContext& context, bool on) {
  jChartSetBase* mapSet = context.CurrentChartSet();
  if (mapSet == nullptr) return;
  if (on) {
    mapSet->flags |= jChartSetBase::kFlagEdited;
  } else {
    mapSet->flags &= static_cast<uint16_t>(~jChartSetBase::kFlagEdited);
  }
}
