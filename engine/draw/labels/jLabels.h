// Labels the cell painter writes onto the map: the text label of a point object (class 1654),
// the numeric value label (class 1655) at a point or at half the length of each part of a line,
// and names repeated along the visible runs of a road (street names).
//
// Every label takes part in the decluttering: while the draw context's working-buffer switch is
// on, each label's measured box (a value label's around all its pieces) must lie inside the
// view and meet no label or symbol already placed in this drawing nor the route outline
// (jLabelBoxes.h); a name along a road is then tried further along its stretch and on the
// road's other side, a label that finds no place is dropped whole. While the drawing pass draws
// a map, labels wait and are placed after the map's lines and symbols, the larger texts first
// (jLabelBoxes.h).
//
// Units: positions are view pixels (y down); sizes of attributes are typographic points and
// lengths 0.01 map millimetre, turned into pixels with the painter's scales; angles are tenths
// of a degree counter-clockwise. Colours pass through the draw context's night remaps: texts
// through NightColor and then NightTextColor (a light fill on a dark halo at night), the plates
// of plate labels through the area remap NightColorPale.
//
// Everything here runs on the painting thread inside the drawing pass; nothing keeps state
// between calls except the placed-label list of the draw context.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

class jChart;
class jDrawContext;
class jDrawList;
class jPartBuffer;
struct jAttrList;

// What the label routines use of the cell painter that calls them. The painter fills it once
// per cell drawing (its scales and clip rectangle are set at the start of DrawCell).
struct jLabelPainter {
  jDrawContext* context = nullptr;
  // The chart whose attribute lists, texts and byte lists the labels read.
  const jChart* chart = nullptr;
  // The painter as a draw list, for the scale limits 132 and 133; null = no limits applied.
  const jDrawList* drawList = nullptr;
  double unitScale = 0.0;   // pixels per 0.01 map millimetre
  double pointScale = 0.0;  // pixels per typographic point
  // The rectangle the cell's geometry was clipped to (the draw list's clip box), pixels: a run's
  // segment lying on one of its edges is a cut, not road, and closes a stretch of
  // PlaceLabelsAlongRun.
  jBox clipRect{};
};

// Default label sizes of a cell, points (times pointScale): street names and value labels.
inline constexpr double kStreetNameSizePt = 10.0;
inline constexpr double kValueLabelSizePt = 7.0;

// The text label of a point object at (x, y): reads orientation (117), scale limits (132, 133),
// offsets (1658, 1659), size (1661; default defaultSize pixels), alignments (1666, 1667), text
// (1668), face (1670; default the interface face), style flags (1671) and colour (16560). A text
// "~rRRGGBB~name" is drawn as name on a plate of that colour, horizontally. Style flag 32 turns
// the text with the map (mapRotationTenths), kept upright. 1 when drawn (or, while the
// context defers labels, queued), 0 when the canvas, the scale limits or the decluttering
// refused it.
int DrawTextLabel(const jLabelPainter& painter, DeviceContext dc, double x, double y,
                  double defaultSize, int32_t mapRotationTenths, const jAttrList& attributes);

// A numeric value label (1669, hundredths) at (x, y) turned by angleTenths plus the orientation
// (117): the whole part centred, a smaller tenths digit to its right, optionally in parentheses
// and underlined when negative. Reads 132, 133, 1658, 1659, 1661 (default defaultSize pixels),
// 1670, 1674 (fraction size factor, default 0.75), 1676, 1679, 1680, 16560. 1 when drawn (or,
// while the context defers labels, queued); 0 without a canvas, without a value, outside the
// scale limits or when the decluttering refused it.
int DrawValueLabel(const jLabelPainter& painter, DeviceContext dc, double defaultSize,
                   int32_t angleTenths, double x, double y, const jAttrList& attributes);

// The point at half the length of the polyline into anchor, and the direction of the segment
// there in tenths of a degree, clockwise on the screen as DrawValueLabel takes it, turned by 180
// degrees when the text would read upside down (so -900..899 or 2700..3600). Without length (or
// n <= 1) the anchor is the first point ((0, 0) without points) and the result 0.
int32_t LabelAnchorAtHalfLength(int32_t n, const jPointD* points, jPointD& anchor);

// Value labels of a line object (class 1655): one at half the length of each part of its
// geometry, along the part, size defaultSize pixels (the cell's 7 points). In the tilted view
// each part is projected through the camera first, and anchors outside the view rectangle grown
// by 50 pixels, or in the band under the horizon, are skipped.
void DrawLineValueLabels(const jLabelPainter& painter, DeviceContext dc,
                         const jPartBuffer& geometry, double defaultSize,
                         const jAttrList& attributes);

// Street names of a road (class 1654 on a line): reads the offset (1659), size (1661, times the
// context's text scale; default defaultSize pixels), alignments (1666 | 1667), name (1668),
// face (1670), style flags (1671), colour (16560) and the scale limits; a road named like the
// guidance's current or next street is left unnamed; a name without a horizontal alignment is
// centred on its place. The parts that meet end to end are joined into one road, each road
// (shifted sideways by the offset) is rounded to whole pixels and named by PlaceLabelsAlongRun,
// a ring walked twice round; in a perspective frame each road is projected and clipped to the
// view below its top sixth first, run by run. With a street-name report set, each road's drawn
// length in the view and the name's width are counted. Returns the number of names drawn.
int DrawStreetNames(const jLabelPainter& painter, DeviceContext dc, const jPartBuffer& geometry,
                    double defaultSize, const jAttrList& attributes);

// Names along one visible run of n integer points: the run is cut into stretches at segments
// lying on an edge of the painter's clip rectangle; each stretch longer than the text needs
// (its measured width, twice that when not centred, and a third of its height at each end) gets
// the name once: at the places of the stretch that lie in the view, a sixteenth of the text's
// width apart, the middle one first, it goes on the chord of a piece of road straight enough to
// carry it, else bent letter by letter along a gentle curve (upright), hanging beside the road,
// mirrored over it, or on it, wherever the decluttering finds room; a looser bend is tried when
// none is free, and where no place is clear of the point symbols held by the placement, the
// places are tried again over them (the symbols move aside or are left out, jLabelBoxes.h).
// alignFlags: alignment bits of the raster layer (0x06 horizontal, 0x18 vertical); textFlags:
// kTextFlag... of the text drawing. Returns the number of names drawn (0 while the context
// defers labels: the run's stretches wait with the others of its name, from every cell, and are
// joined end to end into roads when the labels are placed; among names of its size those of
// roads long enough for them go first, the fewest pixels of room to spare first, jNameRoom.h;
// a name that finds no free place may take one of a name placed before it, which then moves
// along its road, and the names are drawn once all are placed). A frame's street-name report
// (the label list's) counts each name drawn.
int PlaceLabelsAlongRun(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                        const jPoint* points, const char16_t* face, double size,
                        uint32_t alignFlags, int textFlags, std::u16string_view text);

// The name at distance pixels along the polyline of n points, following the segment there
// (kept upright), horizontal with the TextHoriz setting, on a plate for "~r..." texts. 1 when
// drawn; 0 when the distance lies beyond the polyline, without a canvas, or when the
// decluttering dropped it.
int DrawLabelAtDistance(const jLabelPainter& painter, DeviceContext dc, int32_t n,
                        const jPoint* points, double distance, const char16_t* face, double size,
                        uint32_t alignFlags, int textFlags, std::u16string_view text);
