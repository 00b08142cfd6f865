// Update overlays: update files (jUpdateFile.h) applied to a map set's road graph after it is
// loaded or built. Three exist per map, applied in this order to the map set's base chart: the
// product update in the program folder (stem + ".prod.upd"), then beside the map the speed-limit
// update (stem + ".limits.upd", only with the setting "UseLimitsUpd") and the user's update
// (stem + ".user.upd"). They change the graph in memory only, never the chart. The product
// update also leaves marker words on the chart and its trailer stamp in the map set.
//
// Everything that touches the graph or the markers runs under the context's LockRoute. A chart
// that is not attached, or whose map set holds no graph of it, gets nothing applied. Road
// indices of 0 or beyond the graph, speeds above 120 km/h, direction states other than 1-3 and
// an unpaired last turn word are skipped: the files come from outside.
//
// The graph is this layer's through jRouter (engine/core), but finding where two roads meet is
// the road-graph library's (FindCommonNode, one level up). That library installs it here with
// SetUpdateTurnFinder (InstallUpdateTurnFinder, engine/route/graph/jUpdateTurns.h); until it
// does, turn words are skipped with an error-log line and speeds and directions still apply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/map/update/jUpdateFile.h"

class jChart;
class jChartSet;
class jContext;
class jUpdatableChart;

// A map's product update is its stem + this, in the program folder.
inline constexpr char16_t kProductUpdateSuffix[] = u".prod.upd";

// Marker words (kept on the chart, jUpdatableChart overlay markers): the low byte tells the
// kind. 0-120 a speed word for both directions, copied; 121-123 a direction word, its state
// plus kDirectionMarkerBase; 124 and 125 a banned turn as two words, the first kTurnMarker with
// the first road above it, the second kTurnMarker plus the second road's bit 24, with that road
// above it.
inline constexpr uint32_t kDirectionMarkerBase = 120;
inline constexpr uint32_t kTurnMarker = 124;

// Where two roads meet: a's direction arriving at the shared point and b's leaving it, as
// FindCommonNode gives them; 1 when they meet.
using jUpdateTurnFinder = int (*)(const jChart& chart, uint32_t a, uint32_t b, uint32_t& from,
                                  uint32_t& to);
void SetUpdateTurnFinder(jUpdateTurnFinder finder);
jUpdateTurnFinder UpdateTurnFinder();

// The three overlay files of a map: the product update in the program folder, the others
// beside the map. Empty when the map path has no file name.
std::u16string ProductUpdatePath(const jContext& context, std::u16string_view mapPath);
std::u16string LimitsUpdatePath(std::u16string_view mapPath);
std::u16string UserUpdatePath(std::u16string_view mapPath);

// Applies the overlays of the map at mapPath to the map set's base chart, in order (the
// speed-limit update only with useLimits). The map set's product stamp is cleared, then set as
// ReadUpdateFile gives it for the product update. The number of files applied to a graph.
int LoadChartOverlays(jContext& context, jChartSet& mapSet, std::u16string_view mapPath,
                      bool useLimits);

// Reads one update file that must fit mapVersion, records its markers on the chart when asked,
// then applies it. stamp, when given: -1 when the file cannot be opened, does not fit or is
// short, else the trailer, 0 without one. True when the file was read and applied to a graph.
bool ReadUpdateFile(jUpdatableChart& chart, uint16_t mapVersion, std::u16string_view path,
                    bool recordMarkers, int32_t* stamp);

// Applies the lists to the graph of the chart's map set, under LockRoute: speeds and directions
// from the last word to the first (so the first word for a road wins), allowing turn pairs, then
// banning ones. False, with nothing changed, when the lock cannot be taken or there is no graph
// of this chart.
bool ApplyUpdate(jUpdatableChart& chart, const jUpdateLists& lists);

// The marker words of the lists for a chart of roadCount objects, into out (room for
// speedCount + turnCount + directionCount words): two words per banning pair, then every
// speed word without a direction bit, then every direction word. The number written.
uint32_t BuildUpdateMarkers(const jUpdateLists& lists, uint32_t roadCount, uint32_t* out);

// Replaces the chart's marker words with those of the lists (none when there are none), under
// LockRoute. False when the lock cannot be taken or the block cannot be allocated (the old
// markers are then gone).
bool RecordUpdateMarkers(jUpdatableChart& chart, const jUpdateLists& lists);
