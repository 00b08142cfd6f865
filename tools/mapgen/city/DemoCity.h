// The demo city as a map archive: the catalog, the charts, the "address" entry and the
// points-of-interest content entry. The archive is a pure function of the options: the same
// grid and seed give the same bytes. Entry dates and the catalog's subversion are derived from
// a hash of the content rather than the clock, so a changed map never matches the memory image
// or the road-graph cache of an earlier one, while an unchanged one keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/MapArchiveFile.h"

namespace mapgen {

// Archive entries of the demo city (chart names as the catalog lists them, flags included).
inline constexpr char kRoadChartEntry[] = "@*roads";
inline constexpr char kAreaChartEntry[] = "areas";
inline constexpr char kStreetChartEntry[] = "streets";
inline constexpr char kSymbolChartEntry[] = "symbols";
// The raised junctions (the flyover), extruded in the tilted view.
inline constexpr char kJunctionChartEntry[] = "junctions";
inline constexpr char kPoiEntryName[] = "poi.txt";
// Building charts are "houses" followed by their height in metres.
std::string BuildingChartEntry(int heightClass);

inline constexpr char kDemoTitle[] = "Demo City";
inline constexpr int kDemoCodePage = 1251;
inline constexpr int32_t kDemoCatalogScale = 10000;

struct DemoCitySummary {
  int streets = 0;
  int roads = 0;
  int turnBans = 0;
  int buildings = 0;
  int houses = 0;
  int pois = 0;
  int subversion = 0;
};

// Every entry in archive order, the catalog first (none when the catalog cannot be written).
std::vector<MapEntry> BuildDemoCity(const CityOptions& options, DemoCitySummary* summary = nullptr);

// Builds the archive and writes it to a temporary file beside path, which then replaces path.
// With withRouter the archive also holds "Router.ndx", the road graph of the road chart, dated
// as the newest entry so that it is never older than the charts. False, with a reason, when the
// file cannot be written (path is then left as it was).
bool WriteDemoCity(const CityOptions& options, std::u16string_view path, DemoCitySummary* summary,
                   std::string* error, bool withRouter = false);

}  // namespace mapgen
