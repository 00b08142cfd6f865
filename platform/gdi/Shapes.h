// Filled and framed shapes on a device context, in logical coordinates, clipped, without
// anti-aliasing (the platform's own shapes are aliased; the map's smooth lines are the raster
// layer's).
#pragma once

#include "platform/gdi/Dc.h"

namespace platform::gdi {

void FillRect(Dc& dc, const Rect& rect, ColorRef color);
// A one-pixel frame just inside rect.
void FrameRect(Dc& dc, const Rect& rect, ColorRef color);
// A rectangle with corners of an ellipseWidth x ellipseHeight ellipse: outlined inside its
// edge with the pen (unless null), filled with the brush (unless null).
void RoundRect(Dc& dc, const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
// Connected segments in the pen's colour and width; nothing with a null pen.
void Polyline(Dc& dc, const Point* points, int32_t count);

}  // namespace platform::gdi
