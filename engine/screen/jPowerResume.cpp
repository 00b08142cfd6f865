// Suspend and resume of the screen context, run on the power thread.
//
// Suspend pauses the guidance: the guidance step's busy byte is set (it drops fixes while set)
// and its former value kept for the resume. Resume waits a second for storage cards to come
// back, then checks that every open map's file can be reached again; if one cannot, nothing is
// touched and the failure is logged. Otherwise each open map whose current chart holds data
// gets a fresh archive handle and its chart entry is looked up again; a chart whose entry
// cannot be found any more is rebuilt from the map's memory image (jChartImagePath), swapped in
// only when the image loads, so a failure leaves the chart as it was.
//
// The map table is walked under the drawing lock and then the map-table lock, in the program's
// lock order, so the painting thread never draws a chart while it is being swapped.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/screen/jScreenContext.h"
#include "platform/files/File.h"

namespace {

// The identifier the memory image was written with: the archive is what normally tells it, but
// it is the archive that cannot be read now, so the image's own header has to do.
bool ReadImageIdentifier(const std::u16string& imagePath, uint32_t& identifier) {
  std::FILE* file = platform::OpenFile(imagePath, "rb");
  if (file == nullptr) return false;
  uint8_t header[kImageHeaderSize];
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  if (!read || !jImageMagicMatches(header)) return false;
  jChartImageHeader decoded;
  jDecodeImageHeader(header, decoded);
  identifier = decoded.identifier;
  return true;
}

// A fresh handle on the map's archive with the chart's entry found in it.
bool ReopenArchiveEntry(jChartSet& mapSet, std::u16string_view mapPath, const char* entryName) {
  if (mapSet.OpenArchive(mapPath) == 0) return false;
  jArchiveEntryInfo info;
  return jLocateArchiveEntry(mapSet.Archive(), entryName) &&
         jGetCurrentEntryInfo(mapSet.Archive(), info);
}

}  // namespace

void jScreenContext::HandlePowerEvent(jPowerMonitor::Event event) {
  if (event == jPowerMonitor::Event::Suspend) {
    OnSuspend();
  } else {
    OnResume();
  }
}

void jScreenContext::OnSuspend() {
  if (powerHandling.load() == 0 || m_suspended.load() != 0) return;
  m_savedGuidancePause.store(busy.load());
  m_resumeTick.store(0);
  m_suspended.store(1);
  busy.store(1);
}

// Puts the fresh chart in the entry's place, under LockRoute: the road graph reads its chart,
// so it moves to the fresh one with it. False (nothing changed) when the lock cannot be taken.
bool jScreenContext::SwapResumedChart(jChartSet& mapSet, jChartEntry& chartEntry,
                                      jUpdatableChart* fresh) {
  jContextLock route(*this, &jContext::LockRoute);
  if (!route.Held()) return false;
  const bool graphOfOld = mapSet.router.chart != nullptr && mapSet.router.chart == chartEntry.chart;
  RemoveObjectMarks(chartEntry.chart);
  chartEntry.Release();
  chartEntry.chart = fresh;
  if (graphOfOld) mapSet.router.chart = fresh;
  return true;
}

void jScreenContext::OnResume() {
  if (powerHandling.load() == 0) {
    m_resumeTick.store(GetTicks());
    newFixData = 0;
    gpsValid.store(0);
    Invalidate(1);
    return;
  }

  bool rebuilt = false;
  // Cut short only by shutdown, which needs no maps re-opened.
  if (ResumeWait(kResumeWaitMs)) {
    LockDrawing(1);
    {
      jContextLock maps(*this, &jContext::LockMapData);
      if (maps.Held()) {
        rebuilt = ReopenMapsAfterResume();
        if (rebuilt) {
          if (jChartSet* current = jChartSet::Of(CurrentChartSet())) ChooseCell(current);
        }
      }
    }
    LockDrawing(0, -1);
  }

  const bool wasSuspended = m_suspended.exchange(0) != 0;
  m_resumeTick.store(GetTicks());
  // A resume without a suspend before it has no pause of its own to undo.
  if (wasSuspended) busy.store(m_savedGuidancePause.load());
  newFixData = 0;
  gpsValid.store(0);
  Invalidate(1);
}

bool jScreenContext::ReopenMapsAfterResume() {
  jMapTable& table = MapTable();
  for (int32_t i = table.count - 1; i >= 0; --i) {
    const jMapTableEntry* entry = table.Entry(i);
    const jChartSet* mapSet = jChartSet::Of(entry->MapSet());
    if (mapSet == nullptr || !mapSet->HasArchive()) continue;
    if (entry->Path() == nullptr || !platform::FileExists(entry->Path())) {
      jErrorLogDated("power resume failure");
      return false;
    }
  }

  bool rebuilt = false;
  for (int32_t i = table.count - 1; i >= 0; --i) {
    jMapTableEntry* entry = table.Entry(i);
    jChartSet* mapSet = jChartSet::Of(entry->MapSet());
    if (mapSet == nullptr || !mapSet->HasArchive() || entry->Path() == nullptr) continue;
    const int32_t chartIndex = mapSet->activeEntry;
    jChartEntry* chartEntry = mapSet->Entry(chartIndex);
    if (chartEntry == nullptr || chartEntry->chart == nullptr || !chartEntry->chart->IsLoaded()) {
      continue;
    }
    const std::u16string mapPath(entry->Path());
    // The fresh handle is the map set's re-opening; the entry lookup shows whether the chart
    // can still be read from it.
    if (!ReopenArchiveEntry(*mapSet, mapPath, chartEntry->Name())) {
      const std::u16string imagePath = jChartImagePath(mapPath);
      uint32_t identifier = 0;
      if (ReadImageIdentifier(imagePath, identifier)) {
        jUpdatableChart* fresh = new (std::nothrow) jUpdatableChart();
        if (fresh != nullptr) {
          fresh->SetFlags(chartEntry->chart->Flags());
          if (fresh->OpenImage(imagePath.c_str(), identifier) == kChartOk &&
              SwapResumedChart(*mapSet, *chartEntry, fresh)) {
            if (fresh->Attach(this, mapSet) != 0 && CreateCellPainter(*fresh, mapSet)) {
              ApplyChartUpdates(mapSet, chartIndex);
              rebuilt = true;
            } else {
              jContextLock route(*this, &jContext::LockRoute);
              if (mapSet->router.chart == fresh) mapSet->router.FreeGraph();
              chartEntry->Release();
            }
          } else {
            delete fresh;
          }
        }
      }
    }
    if (i == table.current) SetViewChanged(true);
  }
  return rebuilt;
}
