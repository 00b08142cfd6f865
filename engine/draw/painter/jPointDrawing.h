// Point features of the cell painter: point symbols built from glyphs of the symbol faces, and
// the two shapes drawn from a point as lines, the direction line (a stroke from the point in the
// direction of its orientation) and the arc (part of a circle around the point).
//
// A point symbol's styles chain: each style is placed relative to the one before, its x and y
// turned by the style's rotation, and the rotations add up, so a symbol can be composed of
// several glyphs. Angles are tenths of a degree, counter-clockwise on the screen.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/draw/painter/jCellPainter.h"

struct jAttrList;

// Draws the point symbol of a point at (x, y) pixels (attributes 117 orientation, 132/133, 1655,
// 1658/1659 offsets, 1674 size multiplier, 16560 colour); rotationTenths is added to the
// orientation. Nothing without a style text. The number of glyphs drawn.
int DrawPointSymbol(jCellPainter& painter, DeviceContext dc, int32_t x, int32_t y,
                    int32_t rotationTenths, const jAttrList& list);

// An angle in tenths of a degree brought into 0..3600 (3600 itself stays).
int32_t ReduceTenths(int64_t tenths);
// The screen direction of an angle in tenths: (360 - a / 10) degrees, in radians.
double TenthsToTheta(int32_t tenths);

// The end of a direction line from start, length pixels long, in the direction of the
// orientation plus the map rotation (tenths).
jPointD DirectionLineEnd(const jPointD& start, int32_t orientationTenths, int32_t rotationTenths,
                         double length);

// The points of an arc around centre from the start angle to the end angle (tenths, map rotation
// added), every 2 degrees and at the end angle, into out (capacity points, at least 2); a point
// equal to the one before is left out. The number of points written.
int32_t BuildArcPoints(const jPointD& centre, double radius, int32_t startTenths,
                       int32_t endTenths, int32_t rotationTenths, jPointD* out, int32_t capacity);
