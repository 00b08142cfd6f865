// Operations of the cell painter whose bodies belong to later layers: the route drawing (the
// found route along the roads) and the jam overlay. Until those layers land they answer
// neutrally, so that base charts attach and draw (docs/STANDINS.md, "Draw context"); each body
// moves to its layer's own file when that layer is built.
#include "engine/draw/jCellPainter.h"

void jCellPainter::DrawJamOverlay(DeviceContext /*dc*/, const jBox& /*rect*/, int32_t /*mode*/) {}

