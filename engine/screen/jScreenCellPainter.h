// The cell painter the screen level gives every attached chart. The platform painted text with
// an opaque background unless told otherwise, so a cell began by switching that off; the canvas
// text layer never paints a background, so beginning and ending a cell have nothing left to do.
#pragma once

#include <cstdint>

#include "engine/draw/painter/jCellPainter.h"

class jScreenCellPainter final : public jCellPainter {
 public:
  using jCellPainter::jCellPainter;

  void BeginCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) override;
  void EndCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
               int32_t bottom) override;
};
