// The parallel of a polyline at a signed distance: casings and offset lines of the styled line
// drawing, the jam lines beside a road, the sides of ribbon dashes and of the manoeuvre arrow.
//
// Each segment moves by the distance along its normal (-sin a, cos a), a being the segment's
// direction from the engine's Atan2, and sine and cosine taken from the whole-degree tables, so
// offset directions are those of the direction rounded to whole degrees (a positive distance
// moves a segment pointing along +x to larger y). Consecutive offset segments are joined:
// - on the outer side of a turn sharper than 90 degrees by a bevel (the first segment's end,
//   then the second's start);
// - otherwise at the crossing of their lines (a miter), except that a crossing lying before
//   the first segment's start gives that start instead, and a crossing beyond the second
//   segment's end adds that end too (the inner side of a short segment); parallel segments
//   are bevelled.
// Zero-length segments, and points that are not finite numbers, are skipped.
#pragma once

#include "engine/core/geometry/jPointD.h"

// Writes the parallel of the n points at distance into out and returns its point count: at
// most 2 * n - 2, which is the room the caller gives out (out must not overlap points). 0 when
// n < 2, when no two usable points differ, or when distance is not a finite number.
int OffsetPolyline(int n, const jPointD* points, double distance, jPointD* out);
