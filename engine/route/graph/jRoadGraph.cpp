/*
 * Loads a router's road graph from the map archive's router entry or from the cache file beside
 * the map, and saves that cache, both through the graph-file reader and writer with the map set's
 * current Catalog header. LoadGraph and LoadCache free any graph first and set chart and
 * penaltyScale only after a successful read. The helpers find a chart's map set and path, derive
 * the penalty scale from the projection and number scratch names for graph memory.
 */
#include "engine/route/graph/jRoadGraph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace {

std::atomic<int> g_graphMemoryFiles{0};

// The zip date and time (date in the high half) of the map set's last chart entry that the
// archive holds; 0 when none does.
uint32_t LastChartStamp(const jChartSet& mapSet, jArchiveHandle archive) {
  // Walks backwards, skipping nameless entries and those the archive lacks; with no chart entry
  // found, the stamp 0 lets any graph pass the age check.
  for (int32_t i = mapSet.chartCount - 1; i >= 0; --i) {
    const jChartEntry* entry = mapSet.Entry(i);
    if (entry == nullptr || *entry->Name() == '\0') continue;
    jArchiveEntryInfo info;
    if (jLocateArchiveEntry(archive, entry->Name()) && jGetCurrentEntryInfo(archive, info)) {
      return info.dosDateTime;
    }
  }
  return 0;
}

std::string ForLog(std::u16string_view path) { return platform::Utf16ToUtf8(path); }

}  // namespace

jChartSet* MapSetOfChart(const jChart* chart) {
  const auto* updatable = dynamic_cast<const jUpdatableChart*>(chart);
  return updatable != nullptr ? jChartSet::Of(updatable->MapSet()) : nullptr;
}

std::u16string MapPathOfChart(const jChart* chart) {
  const auto* updatable = dynamic_cast<const jUpdatableChart*>(chart);
  if (updatable == nullptr) return {};
  jChartSetBase* mapSet = updatable->MapSet();
  const jContext* context = updatable->Context();
  if (mapSet == nullptr || context == nullptr) return {};
  // The context's map name comes before the path derived from the map set.
  if (const char16_t* name = context->GetMapName(jChartSet::Of(mapSet))) return name;
  return std::u16string(MapPathOf(*context, *mapSet));
}

uint32_t PenaltyScaleOf(const jChart& chart) {
  const jMercatorProjection* projection = chart.Projection();
  if (projection == nullptr) return 0;
  const jGeoBox box = projection->GetGeoBox();
  const double latitude = (box.north + box.south) / 2.0;
  const double longitude = (box.west + box.east) / 2.0;
  jPointD centre;
  jPointD north;
  projection->Forward(latitude, longitude, centre);
  projection->Forward(latitude + kPenaltyProbeRadians, longitude, north);
  // The projected distance between the box centre and a point kPenaltyProbeRadians north of it,
  // scaled by kPenaltyUnitFactor; NaN fails the next test and gives 0, and huge values clamp.
  const double scale = std::round(std::fabs(centre.y - north.y) * kPenaltyUnitFactor);
  if (!(scale >= 0.0)) return 0;
  constexpr double kLargest = std::numeric_limits<uint32_t>::max();
  return scale >= kLargest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(scale);
}

std::u16string NextGraphMemoryName() {
  char name[16];
  // fetch_add gives concurrent callers distinct numbers; the first name is ~mem001.
  std::snprintf(name, sizeof name, "~mem%03d", g_graphMemoryFiles.fetch_add(1) + 1);
  return platform::Utf8ToUtf16(name);
}

// Returns 0 when loaded, 1 when no graph can be tried or memory runs out, and 2 when the archive's
// router entry is missing, older than the last chart, unopenable or refused.
int jRouter::LoadGraph(jUpdatableChart* baseChart) {
  FreeGraph();
  if (baseChart == nullptr || !baseChart->IsLoaded()) return 1;
  jChartSet* mapSet = MapSetOfChart(baseChart);
  if (mapSet == nullptr) return 1;
  const std::u16string mapPath = MapPathOfChart(baseChart);
  // A lost archive is reopened from the map path before its handle is read.
  if (mapSet->GetArchiveState() == jChartSet::ArchiveState::Lost && !mapPath.empty()) {
    mapSet->OpenArchive(mapPath);
  }
  jArchiveHandle archive = mapSet->Archive();
  if (archive == nullptr) return 1;

  const uint32_t chartStamp = LastChartStamp(*mapSet, archive);
  jArchiveEntryInfo info;
  if (!jLocateArchiveEntry(archive, kRouterEntryName) || !jGetCurrentEntryInfo(archive, info)) {
    return 2;
  }
  // A graph older than the chart was made for an earlier edition of it.
  if (info.dosDateTime < chartStamp) return 2;
  jArchiveInStream stream(archive, kRouterEntryName, mapPath);
  if (!stream.IsOpen()) return 2;
  std::string source;
  // Building the log name can throw bad_alloc; that counts as running out of memory.
  try {
    source = std::string(kRouterEntryName) + " of " + ForLog(mapPath);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  switch (ReadGraphFile(*this, stream, info.uncompressedSize, GraphHeaderOf(*mapSet), *baseChart,
                        source)) {
    // ReadGraphFile leaves chart and penaltyScale unset, so they are set only here.
    case jGraphReadResult::Loaded:
      chart = baseChart;
      penaltyScale = PenaltyScaleOf(*baseChart);
      return 0;
    case jGraphReadResult::NoMemory:
      return 1;
    case jGraphReadResult::Rejected:
      break;
  }
  return 2;
}

// Returns 1 only on a full load; every failure, a negative file size included, gives 0 with no
// graph held.
int jRouter::LoadCache(jUpdatableChart* baseChart) {
  FreeGraph();
  if (baseChart == nullptr || !baseChart->IsLoaded()) return 0;
  const jChartSet* mapSet = MapSetOfChart(baseChart);
  if (mapSet == nullptr) return 0;
  const std::u16string path = CachePath(MapPathOfChart(baseChart));
  if (path.empty()) return 0;
  jFileInStream stream(path);
  const int64_t size = platform::FileSize(path);
  if (!stream.IsOpen() || size < 0) return 0;
  if (ReadGraphFile(*this, stream, static_cast<uint64_t>(size), GraphHeaderOf(*mapSet), *baseChart,
                    ForLog(path)) != jGraphReadResult::Loaded) {
    return 0;
  }
  chart = baseChart;
  penaltyScale = PenaltyScaleOf(*baseChart);
  return 1;
}

int jRouter::SaveCache() {
  const jChartSet* mapSet = MapSetOfChart(chart);
  if (!HasGraph() || mapSet == nullptr) return 0;
  const std::u16string path = CachePath(MapPathOfChart(chart));
  if (path.empty()) return 0;
  // Empty bytes means there is no graph or no memory for the bytes, and then nothing is written.
  const std::string bytes = GraphFileBytes(GraphHeaderOf(*mapSet), *this);
  if (bytes.empty()) return 0;
  if (!platform::WriteFileAtomically(path, bytes)) {
    jErrorLogDated("cannot save %s", ForLog(path).c_str());
    return 0;
  }
  return 1;
}
