// The map drawing pass: which map sets a frame shows and in which order, the ageing and
// unloading of charts that left the view, the choice, loading and attachment of the cells
// (charts) a map set needs, the hand-off of each cell to its painter, the sky band of the tilted
// view, and the overlays the painters do not draw (route flags, via points, the last failure).
//
// jDrawContext::DrawView, DrawMaps and ChooseCell (virtual, declared in jDrawContext.h) have
// their bodies in jMapPass.cpp; the non-virtual steps of the pass are the functions below.
//
// Per map set the pass keeps two values in the jChartSet: the age counter (passes the set went
// unseen; reservedValues[kAgeCounterSlot]) and the chosen cell (activeEntry).
//
// Runs on the user-interface thread; the pass holds LockMapData while it touches the map table
// and the charts.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/jTypes.h"

class jDrawContext;
class jChartSet;
struct jChartEntry;

// Most visible map sets one pass draws.
inline constexpr int32_t kMaxVisibleMaps = 32;
// Where a map set keeps its age counter.
inline constexpr int kAgeCounterSlot = 0;
// Failure texts left in the message buffer for the next frame.
inline constexpr char16_t kNoMemoryText[] = u"<< NO MEMORY >>";
inline constexpr char16_t kCannotAttachText[] = u"<< CANNOT ATTACH MAP CELL >>";

// Passes an unseen map set keeps its charts: 1 + available physical MiB, at most 6.
int32_t MapAgeLimit();
// The age counter of a map set.
int32_t& MapAge(jChartSet& mapSet);

// Chooses, loads, attaches and draws the cells of one map set over rect at scale (the scale
// used for choosing cells). drawBase: the set's loaded base chart is drawn too.
void AttachAndDrawCell(jDrawContext& context, DeviceContext dc, jChartSet& mapSet,
                       const jBox& rect, double scale, bool drawBase);

// Draws the sorted cells of a set (jBuildingsPass.cpp). In the flat view (or without 3D content,
// with the buildings flag clear or without a renderer) every listed cell with a loaded chart is
// painted in list order and the milliseconds spent are added to timeMs. In the tilted view with
// buildings the cells before the first with 3D content are painted; the 3D cells hand their
// buildings and raised junctions to the context's renderer, the route over raised roads becomes
// a lifted ribbon (when the cells recorded segment values), all of it is painted in one go, and
// the remaining cells without 3D content are painted last. The 3D part's time goes to timeMs and
// the context's timing words; a part slower than 5000 ms is written to the error log.
void DrawBuildings3D(jDrawContext& context, DeviceContext dc, jChartSet& mapSet,
                     const jBox& rect, bool has3D, uint32_t& timeMs, int32_t count,
                     jChartEntry* const* cells);

// Makes map-table entry index the search map with its index chart loaded (-1 forgets the search
// map and unloads its charts). True when the search map now has its index chart.
bool SelectMap(jDrawContext& context, int32_t index, bool showStatus);

// The overlays after the frame: the route line, or the via points and the finish and start
// flags (nothing while the current set's router holds a route of more than one step; the
// painter draws that).
void DrawOverlays(jDrawContext& context, DeviceContext dc);

// The intermediate route points as numbered flags, unless the route line is active.
void DrawViaPoints(jDrawContext& context, DeviceContext dc);

// Draws the message buffer's text at (3, 3) in black and empties the buffer.
void DrawStatusMessage(jDrawContext& context, DeviceContext dc);

// The route line of the guidance (routeLine) over the view, in the route style with its point
// marks and segment lengths (jRouteLineDrawing.cpp).
void DrawRouteLine(jDrawContext& context, DeviceContext dc);
