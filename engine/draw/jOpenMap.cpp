#include "engine/draw/jOpenMap.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/core/text/jNameValueFile.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/jAtlas.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/SameFile.h"

namespace open_map {

constexpr char kAllocName[] = "jDrawContext";
// Layers a 32-bit mask can switch.
constexpr int kMaskLayers = 32;

// True when the table holds exactly as many maps as paths and each path is one of them.
bool TableHoldsExactly(const jMapTable& table, const std::vector<std::u16string>& paths) {
  if (static_cast<size_t>(table.count) != paths.size()) return false;
  for (const std::u16string& path : paths) {
    if (table.FindByPath(path) < 0) return false;
  }
  return true;
}

}  // namespace open_map

bool ApplyLayerSwitches(const jNameValueFile& layers, jChartSet& mapSet,
                        std::u16string_view mapPath) {
  const jNameValueEntry* entry = layers.Entry(layers.Find(mapPath));
  if (entry == nullptr) return false;
  for (int layer = std::min<int>(mapSet.layerCount, open_map::kMaskLayers); layer >= 1; --layer) {
    mapSet.SetLayerVisible(layer, (entry->value & (1u << (layer - 1))) == 0);
  }
  return true;
}

namespace {

// The layers file's switches for a map listed but not yet opened: its entry's mask, over the
// map's layers, taken by the map set when it opens. False (mask as it was) without an entry.
bool TakeLayerSwitches(const jNameValueFile& layers, const jChartSet& mapSet,
                       std::u16string_view mapPath, jMapTableEntry& slot) {
  const jNameValueEntry* entry = layers.Entry(layers.Find(mapPath));
  if (entry == nullptr) return false;
  uint32_t mask = slot.HiddenLayerMask();
  for (int layer = std::min<int>(mapSet.layerCount, open_map::kMaskLayers); layer >= 1; --layer) {
    const uint32_t bit = 1u << (layer - 1);
    mask = (mask & ~bit) | (entry->value & bit);
  }
  slot.SetHiddenLayerMask(mask);
  return true;
}

}  // namespace

namespace {

// Fills a new table from paths and makes it the map table, under the map-table lock and then
// the trail lock, and writes the atlas. kOpenMapDone with replaced set when it did;
// kOpenMapDone alone when nothing changed or a lock was not taken; kOpenMapNoMemory.
int ReplaceMapTable(jDrawContext& context, const std::vector<std::u16string>& paths,
                    bool showStatus, bool& replaced, std::vector<std::u16string>* unopened) {
  replaced = false;
  jMapTable& table = context.MapTable();
  // The map table before the trail (lock order); the table is read and replaced under both.
  jContextLock mapLock(context, &jContext::LockMapData);
  if (!mapLock.Held()) return kOpenMapDone;
  if (open_map::TableHoldsExactly(table, paths)) return kOpenMapDone;

  if (paths.size() > INT32_MAX / sizeof(jMapTableEntry)) return kOpenMapNoMemory;
  const auto count = static_cast<int32_t>(paths.size());
  jMapTableEntry* entries = nullptr;
  if (count > 0) {
    entries = static_cast<jMapTableEntry*>(jCalloc(
        static_cast<uint32_t>(count), sizeof(jMapTableEntry), open_map::kAllocName, __LINE__));
    if (entries == nullptr) return kOpenMapNoMemory;
  }
  {
    jContextLock trailLock(context, &jContext::LockTrail);
    if (!trailLock.Held()) {
      jFree(entries, open_map::kAllocName, __LINE__);
      return kOpenMapDone;
    }
    if (showStatus) {
      context.ShowStatusText(nullptr, context.GetLoadingText(nullptr, 0).c_str());
    }
    std::u16string currentPath;
    const jMapTableEntry* current = table.Entry(table.current);
    const bool hadCurrent = current != nullptr;
    if (hadCurrent && current->Path() != nullptr) currentPath = current->Path();
    table.atlasUpToDate = 0;

    jNameValueFile layers;
    bool layersRead = false;
    int32_t filled = 0;
    for (const std::u16string& path : paths) {
      jMapTableEntry& slot = entries[filled];
      // A map the list names twice, by two spellings, is one entry.
      const bool listed = std::any_of(entries, entries + filled, [&](const jMapTableEntry& e) {
        return e.Path() != nullptr &&
               (std::u16string_view(e.Path()) == path || platform::SameFile(e.Path(), path));
      });
      if (listed) continue;
      const int32_t old = table.FindByPath(path);
      if (old >= 0) {
        // The entry moves with its map set and charts; the old table keeps an empty record.
        jMapTableEntry::Free(slot);
        jCoverage::Move(table.entries[old], slot);
        // Named by the list's spelling (the folder's search, the atlas), which the atlas keeps
        // relative to the program folder, not by the one typed on the command line.
        if (slot.Path() != nullptr && std::u16string_view(slot.Path()) != path) {
          slot.SetPath(path.c_str());
        }
        ++filled;
        continue;
      }
      if (slot.MapSet() == nullptr) {
        jChartSet* mapSet = new (std::nothrow) jChartSet(&context);
        if (mapSet == nullptr) break;
        slot.SetMapSet(mapSet);
      }
      // A new map is listed by its catalog's head and coverage alone, and opened when first
      // drawn or searched: a country's folder holds dozens of maps of thousands of charts.
      // A map that does not open leaves the slot for the next path.
      if (const int opened = context.ReadMapHead(&slot, path); opened != 0) {
        if (unopened != nullptr && opened != kMapSetNoMemory) {
          try {
            unopened->push_back(path);
          } catch (const std::bad_alloc&) {
            // The map is still left out; only the telling is lost.
          }
        }
        continue;
      }
      if (jChartSet* mapSet = jChartSet::Of(slot.MapSet());
          mapSet != nullptr && mapSet->layerCount > 0) {
        if (!layersRead) {
          layers.Read(context.GetModulePath(kLayersFileName));
          layersRead = true;
        }
        if (mapSet->HasArchive()) {
          ApplyLayerSwitches(layers, *mapSet, path);
        } else {
          TakeLayerSwitches(layers, *mapSet, path, slot);
        }
      }
      ++filled;
    }
    layers.Free();
    // What a failed opening left in the first unused slot goes with it.
    for (int32_t i = filled; i < count; ++i) jMapTableEntry::Free(entries[i]);

    context.ClearMapTable();
    if (filled == 0) {
      jFree(entries, open_map::kAllocName, __LINE__);
      entries = nullptr;
    }
    table.entries = entries;
    table.count = filled;
    if (hadCurrent) table.current = table.FindByPath(currentPath);

    context.OnMapTableChanged();
  }
  context.MarkMapDirty();
  // Still under the map-table lock: the atlas is written from the table.
  WriteAtlas(context, false);
  replaced = true;
  return kOpenMapDone;
}

}  // namespace

int OpenMap(jDrawContext& context, const std::vector<std::u16string>& paths, bool showStatus,
            std::vector<std::u16string>* unopened) {
  bool replaced = false;
  const int result = ReplaceMapTable(context, paths, showStatus, replaced, unopened);
  if (!replaced) return result;

  if (context.GetStart(nullptr) != 0 && context.GetFinish(nullptr) != 0) {
    if (context.gpsRunning.load() != 0) {
      context.rerouteRequest.store(jRerouteRequest::kReplan);
    } else {
      if (showStatus) context.ShowStatusText(nullptr, context.GetSeekingText().c_str());
      if (context.CalcRoute(0) != 0) context.CheckAutoReroute();
    }
  }
  if (showStatus) context.Invalidate(1);
  return kOpenMapDone;
}
