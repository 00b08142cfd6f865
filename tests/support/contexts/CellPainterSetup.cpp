/*
 * Keeps a map-text setup, one loaded chart, its optional map set and its painter. Load replaces
 * all three and copies the view's projection into the chart, so chart units are view pixels. Draw
 * and the pixel queries then read the shared canvas. The chart owns the painter and m_painter only
 * points at it.
 */
#include "tests/support/contexts/CellPainterSetup.h"

#include "engine/core/geometry/jProjection.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/MemoryInStream.h"

namespace testsupport {

CellPainterSetup::CellPainterSetup(int32_t width, int32_t height, double pixelsPerMm,
                                   const std::string& fontBytes)
    : m_text(width, height, pixelsPerMm, nullptr, fontBytes), m_width(width), m_height(height) {}

CellPainterSetup::~CellPainterSetup() {
  // The chart goes before the map set it belongs to and the context it is attached to.
  m_chart.reset();
  // The map set goes after its chart, and both go before m_text, which holds the context they are
  // attached to.
  m_mapSet.reset();
}

HeadlessCellPainter* CellPainterSetup::Load(const mapwriter::ChartBuilder& builder,
                                            uint16_t flags, bool withMapSet) {
  // The old chart and set go before anything new, and m_painter is cleared, so a failed load
  // leaves no pointer to the old painter.
  m_chart.reset();
  m_mapSet.reset();
  m_painter = nullptr;
  if (!Ready()) return nullptr;
  HeadlessDrawContext& context = Context();
  m_chart = std::make_unique<jUpdatableChart>();
  MemoryInStream stream(builder.Build());
  // A nonzero result is a failed read; the chart stays but no painter is made.
  if (m_chart->ReadStream(stream) != 0) return nullptr;
  const jMercatorProjection& view = context.ViewProjection();
  // The projection repeats the view's latitude, scale, pixel density, datum and anchor, which
  // makes one chart unit one view pixel.
  auto projection = std::make_unique<jMercatorProjection>(
      view.TrueScaleLatitude(), view.Scale(), view.PixelsPerMm(), view.DatumName());
  double latitude = 0.0;
  double longitude = 0.0;
  view.GetAnchorPoint(latitude, longitude);
  projection->SetParameters(view.GetAnchorPixel().x, view.GetAnchorPixel().y, latitude,
                            longitude);
  m_chart->SetProjection(std::move(projection));
  m_chart->SetFlags(flags);
  if (withMapSet || (flags & kChartFlagBase) != 0) {
    m_mapSet = std::make_unique<jChartSet>(&context);
  }
  // Only 1 counts as attached.
  if (m_chart->Attach(&context, m_mapSet.get()) != 1) return nullptr;
  auto painter = std::make_unique<HeadlessCellPainter>(m_chart.get());
  m_painter = painter.get();
  // The chart takes ownership of the painter, so m_painter stays valid until the next Load or
  // destruction.
  m_chart->SetDrawList(std::move(painter));
  m_rebuild = m_painter->Rebuild();
  return m_painter;
}

void CellPainterSetup::Draw() {
  CanvasClear(Canvas(), kPainterBackground);
  // DrawCell's box is inclusive, hence width - 1 and height - 1.
  if (m_painter != nullptr) m_painter->DrawCell(Dc(), 0, 0, m_width - 1, m_height - 1);
}

uint16_t CellPainterSetup::At(int32_t x, int32_t y) const { return PixelAt(Canvas(), x, y); }

int64_t CellPainterSetup::Count(ColorRef colour, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) const {
  const uint16_t pixel = Pixel(colour);
  int64_t count = 0;
  for (int32_t y = top; y <= bottom; ++y) {
    // The box is inclusive, so 0 to 9 on both axes checks 100 pixels.
    for (int32_t x = left; x <= right; ++x) count += At(x, y) == pixel;
  }
  return count;
}

}  // namespace testsupport
