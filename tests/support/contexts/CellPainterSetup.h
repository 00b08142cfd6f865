// A cell painter ready to draw in tests: a map-text setup (glyph font with "Tahoma" and the
// block-test symbol faces, a headless draw context with its canvases, the text trace), a chart
// built by mapwriter::ChartBuilder and loaded with the view's own projection (so chart units are
// view pixels), attached, and given a HeadlessCellPainter. A base chart gets a map set of its
// own, so it has a road graph holder (jRouter).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/HeadlessCellPainter.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace testsupport {

// The painter tests' display: 10 pixels per map millimetre, so 0.01 mm is 0.1 pixel.
inline constexpr double kPainterPixelsPerMm = 10.0;
// The canvas colour before each drawing.
inline constexpr ColorRef kPainterBackground = 0x00808080;

class CellPainterSetup {
 public:
  // fontBytes, when not empty, replaces the test font (MapTextSetup).
  explicit CellPainterSetup(int32_t width = 200, int32_t height = 150,
                            double pixelsPerMm = kPainterPixelsPerMm,
                            const std::string& fontBytes = {});
  ~CellPainterSetup();
  CellPainterSetup(const CellPainterSetup&) = delete;
  CellPainterSetup& operator=(const CellPainterSetup&) = delete;

  bool Ready() const { return m_text.Ready(); }
  HeadlessDrawContext& Context() { return m_text.Context(); }
  DeviceContext Dc() const { return m_text.Dc(); }
  GraphicsCanvas* Canvas() const { return m_text.Canvas(); }
  const std::vector<jTextTraceEntry>& Texts() const { return m_text.Texts(); }
  void ClearTexts() { m_text.ClearTexts(); }

  // Loads the chart (replacing one loaded before), attaches it with chart flags flags and gives
  // it a painter whose Rebuild result is kept in RebuildResult. With withMapSet (always for a
  // base chart) the chart belongs to a map set of its own. Null when the chart cannot be loaded
  // or attached.
  HeadlessCellPainter* Load(const mapwriter::ChartBuilder& builder, uint16_t flags = 0,
                            bool withMapSet = false);
  jUpdatableChart* Chart() const { return m_chart.get(); }
  jChartSet* MapSet() const { return m_mapSet.get(); }
  HeadlessCellPainter* Painter() const { return m_painter; }
  int RebuildResult() const { return m_rebuild; }

  // Clears the canvas to kPainterBackground and draws the cell over the whole view.
  void Draw();
  // The canvas pixel of a colour.
  uint16_t Pixel(ColorRef colour) const { return ColorToPixel(Canvas(), colour); }
  uint16_t At(int32_t x, int32_t y) const;
  // Pixels of a colour within the box (inclusive).
  int64_t Count(ColorRef colour, int32_t left, int32_t top, int32_t right, int32_t bottom) const;

 private:
  MapTextSetup m_text;
  std::unique_ptr<jChartSet> m_mapSet;
  std::unique_ptr<jUpdatableChart> m_chart;
  HeadlessCellPainter* m_painter = nullptr;
  int m_rebuild = 0;
  int32_t m_width;
  int32_t m_height;
};

}  // namespace testsupport
