// Opening one chart of a map set: from the map's memory image when one fits, else from the
// archive entry, after which the image is written for the next time (jMapTableOps.h).
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/jMapHost.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Text.h"

namespace {

// Reads the entry into the chart from the open archive, closing whatever a failed read left.
int LoadFromOpenArchive(jUpdatableChart& chart, jChartSet& mapSet, const char* name,
                        const std::u16string& mapPath, bool fileLessMapping) {
  jArchiveHandle archive = mapSet.Archive();
  if (archive == nullptr) return kChartCannotOpen;
  if (fileLessMapping && chart.MappedFile() == nullptr) chart.ResetMapping();
  const int result = chart.LoadFromArchive(archive, name, mapPath.c_str());
  if (result != kChartOk) chart.Close();
  return result;
}

void MarkLeftTraffic(jUpdatableChart& chart, const jChartSet& mapSet) {
  if ((mapSet.flags & jChartSetBase::kFlagLeftTraffic) != 0) {
    chart.SetFlags(static_cast<uint16_t>(chart.Flags() | kChartFlagLeftTraffic));
  }
}

}  // namespace

int OpenChartCached(jMapHost& host, jUpdatableChart& chart, int32_t entryIndex, jChartSet& mapSet) {
  const jChartEntry* entry = mapSet.Entry(entryIndex);
  if (entry == nullptr) return 0;
  const std::string name(entry->Name());
  if ((entry->flags & jChartEntry::kFlagReadFailed) != 0) {
    host.SetStatusText(u"<< CANNOT READ FILE " + platform::Utf8ToUtf16(name) + u" >>");
    return 0;
  }
  const std::u16string mapPath(MapPathOf(host.MapContext(), mapSet));
  const bool base = chart.HasFlag(kChartFlagBase);
  const bool mapped = base && host.MappedMemoryOn();
  // A body read from the archive goes into a mapping without a file, not the heap, unless it is
  // to be written out as the image and mapped from there.
  const bool fileLessMapping = base && !mapped;
  chart.SetInflateInPlace(!base);

  bool haveIdentifier = false;
  uint32_t identifier = 0;
  std::u16string imagePath;
  if (mapped && !mapPath.empty()) {
    if (mapSet.GetArchiveState() == jChartSet::ArchiveState::Lost) mapSet.OpenArchive(mapPath);
    jArchiveEntryInfo info;
    if (jLocateArchiveEntry(mapSet.Archive(), name) &&
        jGetCurrentEntryInfo(mapSet.Archive(), info)) {
      identifier = info.dosDateTime;
      haveIdentifier = true;
      imagePath = jChartImagePath(mapPath);
      if (chart.OpenImage(imagePath.c_str(), identifier) == kChartOk) {
        MarkLeftTraffic(chart, mapSet);
        return 1;
      }
      chart.Close();
    }
  }

  int result = LoadFromOpenArchive(chart, mapSet, name.c_str(), mapPath, fileLessMapping);
  if (result != kChartOk) {
    // The handle may have gone stale (the file was replaced or its medium came back): reopen
    // once and read again.
    SetOutOfMemoryFlag(0);
    if (!mapPath.empty()) mapSet.OpenArchive(mapPath);
    result = LoadFromOpenArchive(chart, mapSet, name.c_str(), mapPath, fileLessMapping);
  }
  if (result != kChartOk) {
    const bool memoryShort = GetOutOfMemoryFlag() != 0;
    const char16_t* what = memoryShort ? u"<< NO MEMORY FOR FILE " : u"<< CANNOT READ FILE ";
    host.SetStatusText(what + platform::Utf8ToUtf16(name) + u" >>");
    // Memory may come back; damage does not until the map is opened anew.
    if (!memoryShort) mapSet.entries[entryIndex].flags |= jChartEntry::kFlagReadFailed;
    return 0;
  }
  if (!base) return 1;

  if (haveIdentifier) {
    if (chart.SaveImage(imagePath.c_str(), identifier) != kChartOk) {
      jErrorLogDated("cannot save %s", platform::Utf16ToUtf8(imagePath).c_str());
      host.MapContext().OnFileNotSaved(imagePath);
    } else {
      chart.Close();
      if (chart.OpenImage(imagePath.c_str(), identifier) != kChartOk) {
        chart.Close();
        if (LoadFromOpenArchive(chart, mapSet, name.c_str(), mapPath, false) != kChartOk) {
          return 0;
        }
      }
    }
  }
  MarkLeftTraffic(chart, mapSet);
  return 1;
}
