// Dashed lines. WalkDashPattern walks a polyline with a cyclic pattern of lengths (element 0
// drawn, element 1 a gap, and so on alternately) and hands every drawn piece to a callback;
// DrawDashedLine and DrawDashedRibbon are the two painters built on it, with DrawDashPiece as
// their piece callback: a thin line per piece in screen pixels, or, in the tilted view, a quad
// of the ribbon's width on plane points projected through the perspective camera.
//
// DashContext is the record the painters (and the route's direction arrows) hand to their
// piece callback; InitDashContext fills it. The record borrows the device context and the
// engine context; it owns nothing.
//
// Pattern lengths are in the units of the points. A dash list comes from a style string, so
// the walk takes nothing on trust: a pattern that cannot be walked (no elements, an element that
// is negative or not a finite number, or a whole cycle shorter than kMinDashPeriod) is walked
// as one endless dash (with drawPartial set the line is drawn solid), and the walk always
// ends: the number of pieces is bounded by the line's length over kMinDashPeriod.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

class jDrawContext;

// Points are clamped to this range, coordinate by coordinate, before the walk measures them.
inline constexpr double kDashClampLow = -1000.0;
inline constexpr double kDashClampHigh = 5000.0;
// Segments shorter than this carry no element boundary.
inline constexpr double kDashMinSegment = 0.3;
// An element that runs past a segment end by at most this much ends there.
inline constexpr double kDashOvershoot = 1.0;
// The shortest cycle of a pattern the walk resolves (its own resolution is about one unit);
// with it the number of pieces is bounded by the line's length.
inline constexpr double kMinDashPeriod = 1.0;
// The ribbon clip box of InitDashContext: the view rectangle widened by this much left, right
// and below, and its top moved down, so that no ribbon piece reaches the top band of the tilted
// view.
inline constexpr int32_t kDashClipMargin = 100;
inline constexpr int32_t kDashClipTopInset = 20;

struct DashContext {
  DeviceContext dc = nullptr;  // drawn into; its canvas is found through context
  double halfWidth = 0.0;      // half the ribbon width in point units (0.0 for thin lines)
  uint8_t ribbon = 0;          // set: pieces are quads through the perspective camera
  // Screen bounds every projected corner must respect; written only when ribbon is set.
  int32_t clipLeft = 0;
  int32_t clipRight = 0;
  int32_t clipTop = 0;
  int32_t clipBottom = 0;
  int32_t arrowStyle = 0;  // read only by the route's direction arrows
  jDrawContext* context = nullptr;
};

// Fills record and returns it. dc, halfWidth, ribbon, arrowStyle and context are stored as
// given; with ribbon set the clip box comes from the corners a = (left, top) and
// b = (right, bottom): left - 100, right + 100, top + 20, bottom + 100 (saturating). With
// ribbon clear the clip fields are left as they were.
DashContext* InitDashContext(DashContext* record, DeviceContext dc, double halfWidth,
                             int32_t arrowStyle, jPoint cornerA, jPoint cornerB, bool ribbon,
                             jDrawContext* context);

// The callback of the walk: piece[0] is a drawn piece's start, piece[1] its end.
using DashPieceCallback = void (*)(const jPointD* piece, void* userData);

// Walks the n points with the m pattern lengths and calls callback(piece, userData) for each
// drawn piece. A drawn element that runs on past a segment end continues from there on the next
// segment (its pieces join); the piece that reaches the end of a segment is handed over only
// with drawPartial set, and the next segment's part of the element always is. Points with a
// NaN coordinate are skipped; fewer than two usable points draw nothing. The context is not
// consulted by the walk itself.
void WalkDashPattern(jDrawContext* context, int n, const jPointD* points, int m,
                     const double* pattern, bool drawPartial, void* userData,
                     DashPieceCallback callback);

// The piece callback of both painters; userData is a DashContext. A piece of two equal points
// draws nothing. Thin (ribbon clear): one line at the canvas's pen width and colour. Ribbon:
// the piece offset by +-halfWidth gives four corners, projected through the perspective
// camera; a piece with any corner that cannot be projected or falls outside the clip box is
// dropped whole, else the quad is filled in the canvas's colour. The canvas's current path is
// replaced.
void DrawDashPiece(const jPointD* piece, void* userData);

// A thin dashed polyline in screen pixels, at the canvas's pen width and colour.
void DrawDashedLine(jDrawContext* context, DeviceContext dc, int n, const jPointD* points, int m,
                    const double* pattern);

// A dashed polyline on plane points whose dashes are quads 2 * halfWidth wide, projected
// through the perspective camera and kept inside the drawing rectangle's clip box.
void DrawDashedRibbon(jDrawContext* context, DeviceContext dc, int n, const jPointD* points,
                      int m, const double* pattern, double halfWidth);
