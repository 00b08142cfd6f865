#include "shell/startup/StartupMap.h"

#include <new>

#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "shell/startup/MapOwnView.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/SettingsTable.h"

namespace shell {
namespace {

constexpr int32_t kFallbackScale = 25000;

}  // namespace

bool OpenMapFile(OrtaviaContext& context, const std::u16string& typed, std::string& error,
                 bool* damaged) {
  if (damaged != nullptr) *damaged = false;
  if (!platform::FileExists(typed)) {
    error = "Cannot find file " + platform::ToNativePath(typed);
    return false;
  }
  // The map list and the folder search name maps by their whole path: a map typed relative to
  // the working directory must be the same entry, or the view would draw one copy while every
  // search by position reads the other, whose charts were never loaded.
  const std::u16string path = platform::AbsolutePath(typed);
  jContextLock view(context, &jContext::LockView);
  jMapTable& table = context.MapTable();
  jMapTableEntry* entry = table.Entry(table.FindByPath(path));
  const bool added = entry == nullptr;
  if (added) {
    entry = table.AddEntry();
    if (entry == nullptr || !entry->SetPath(path.c_str())) {
      error = "no memory for the map table";
      return false;
    }
  }
  if (entry->MapSet() == nullptr) entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  const int selected = context.SelectMapByName(path);
  if (selected != 0) {
    error = "cannot open the map " + platform::ToNativePath(path) + " (result " +
            std::to_string(selected) + ")";
    if (damaged != nullptr) {
      *damaged = selected != kMapSetNoMemory && selected != kSelectLockFailed &&
                 selected != kSelectNoSuchMap;
    }
    // A map that does not open is no map of the table: nothing may draw or search it.
    if (added && table.count > 0 && entry == table.Entry(table.count - 1)) {
      table.RemoveLastEntry();
    }
    return false;
  }
  jChartSet* set = jChartSet::Of(context.CurrentChartSet());
  context.ChooseCell(set);

  const jChartEntry* base = set ? set->Entry(set->LastBaseEntry()) : nullptr;
  double lat = StoredToAngle(context.Value("StartLat"));
  double lon = StoredToAngle(context.Value("StartLon"));
  double scale = context.Value("StartScale");
  if (base != nullptr &&
      !(lat <= base->north && lat >= base->south && lon >= base->west && lon <= base->east)) {
    const MapOwnView own = OwnViewOf(set);
    if (own.known) {
      lat = own.centre.latitude;
      lon = own.centre.longitude;
    }
    scale = own.scale > 0 ? own.scale : kFallbackScale;
  }
  const jGeoPoint centre{lat, lon};
  const jBox rect = context.GetViewRect();
  const jPoint anchor{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
  context.SetTrueScale(true);
  context.SetView(scale, &centre, &anchor);
  context.Invalidate(1);
  return true;
}

}  // namespace shell
