/*
 * Converts the view's pixels per millimetre into pixels per point.
 */
#include "engine/core/geometry/PointScale.h"

#include "engine/core/jContext.h"

double PointScaleMm(const jContext& context) { return context.PixelsPerMm() * kMmPerPoint; }
