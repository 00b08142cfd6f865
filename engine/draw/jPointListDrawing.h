// The context's points on the map: the marks (the first point list, where arrival leaves its
// "Finish" mark), the bookmarks flagged for display (the third list) and every point of the
// saved-route groups (jDrawContext::DrawSavedRoutes, DrawRouteGroup). The map pass draws them
// after the charts, inside LockMapData, under which the screens change the lists.
//
// A point is a glyph of a symbol face with its label beside it, in magenta with a halo:
//   - a name "face:size:code|label" draws glyph code of that face at size points;
//   - a name with a '|' but without both ':' draws nothing;
//   - any other name draws the point glyph of "S52-C" at 90 points, labelled with the whole name;
//   - a mark that refers to a chart object (kObjectMarkName) draws the object's outline instead.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"

class jDrawContext;
struct jPointNode;

// Sizes in typographic points (times PointScaleMm).
inline constexpr double kListPointGlyphPoints = 90.0;
inline constexpr double kListPointLabelPoints = 7.0;
inline constexpr double kListPointLabelOffsetPoints = 9.0;
inline constexpr double kListPointMarginPoints = 6.0;
// The outline of a chart object a mark refers to, pixels.
inline constexpr int32_t kObjectMarkPenPx = 4;
// The glyph of a plain point in "S52-C": a disc.
inline constexpr char16_t kListPointGlyph = u',';

// Every point of the marks and every flagged bookmark, through DrawListPoint.
void DrawPointLists(jDrawContext& context, DeviceContext dc);
// One point (see above); nothing when it lies outside the view widened by 6 points.
void DrawListPoint(jDrawContext& context, DeviceContext dc, const jPointNode& node);
