// The road-graph library's part in the update overlays (engine/map/update/jUpdateOverlays.h): the map
// layer reads the files and changes speeds and directions itself, but finding the link of a
// turn between two roads needs FindCommonNode, which lives here, above the map layer. A program
// installs it once before overlays meet a graph; the drawing level's ApplyChartUpdates and the
// route tool do so through ApplyGraphOverlays.
#pragma once

#include <string_view>

class jChartSet;
class jContext;

// Makes FindCommonNode the node finder of the update overlays' turn words.
void InstallUpdateTurnFinder();

// InstallUpdateTurnFinder, then LoadChartOverlays: the number of overlay files applied.
int ApplyGraphOverlays(jContext& context, jChartSet& mapSet, std::u16string_view mapPath,
                       bool useLimits);
