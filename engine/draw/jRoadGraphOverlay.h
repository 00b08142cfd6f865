// The road-graph overlay: the state of the map set's road graph over the map, as the user has
// edited it. Flag 1 lays arrows along one-way roads, flag 2 a symbol at every banned turn, flag 4
// the speed of each direction of a road (jCellPainter::DrawRoadGraphOverlay, drawn for the base
// chart of the current map set; nothing in the perspective view).
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"
#include "platform/gdi/MemorySurface.h"

class jDrawContext;

// Flags of the graph-overlay word (jDrawContext::graphOverlayFlags).
inline constexpr uint32_t kRoadGraphArrows = 1;
inline constexpr uint32_t kRoadGraphBannedTurns = 2;
inline constexpr uint32_t kRoadGraphSpeeds = 4;
// Banned turns sharper than this (radians, 20 degrees) show the turn glyphs, others the
// straight-on ones.
inline constexpr double kRoadGraphTurnRadians = 0.3491;
// Banned-turn pairs one road contributes at most.
inline constexpr int32_t kRoadGraphMaxBans = 32;

// The glyph text of a banned turn of angle radians (positive: left, as TurnAngle gives it):
// "lin" sharp left, "rin" slight left, "spq" slight right, "opq" sharp right.
const char16_t* BannedTurnGlyphs(double radians);

// The overlay as the map drawing shows it: when the context's graph-overlay word is set, the
// current map set has a base chart with a painter, and the view's scale is at most four times
// the map set's catalog scale, the base painter draws it over rect.
void DrawShownRoadGraph(jDrawContext& context, DeviceContext dc, const jBox& rect);
