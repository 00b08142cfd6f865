// A cell painter without a screen, for tests: the painter the screen level would make, with a
// begin-cell and an end-cell operation that only count their calls (the screen's prepares a
// transparent background, which a test canvas does not need).
#pragma once

#include <cstdint>

#include "engine/draw/painter/jCellPainter.h"

namespace testsupport {

class HeadlessCellPainter : public jCellPainter {
 public:
  using jCellPainter::jCellPainter;

  void BeginCell(DeviceContext, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) override {
    ++cellsBegun;
    lastRect = jBox{left, top, right, bottom};
  }
  void EndCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override { ++cellsEnded; }
  // With extractAlways the chart is extracted and walked whatever it holds: what the painter
  // would have drawn of a chart it leaves out as having nothing to draw at the view's scale.
  bool DrawsAtScale() const override { return extractAlways || jCellPainter::DrawsAtScale(); }

  int cellsBegun = 0;
  int cellsEnded = 0;
  bool extractAlways = false;
  jBox lastRect;  // the rectangle BeginCell was given
};

}  // namespace testsupport
