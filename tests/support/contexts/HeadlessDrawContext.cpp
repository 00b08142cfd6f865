/*
 * Bodies of the headless draw context's operations: most record the call in the public fields a
 * test reads, CreateCellPainter chooses between an empty draw list and a counting painter, and
 * MakeCanvases gives the context the two canvases that Dc later reads back by slot.
 */
#include "tests/support/contexts/HeadlessDrawContext.h"

#include <memory>
#include <new>

#include "engine/graphics/graphics.h"
#include "engine/map/jDrawListBase.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Clock.h"
#include "tests/support/contexts/HeadlessCellPainter.h"
#include "platform/files/Path.h"
#include "platform/gdi/GdiTypes.h"

namespace testsupport {

std::u16string HeadlessDrawContext::GetModulePath(std::u16string_view fileName) const {
  return platform::ProgramFolder() + std::u16string(fileName);
}

void HeadlessDrawContext::Invalidate(int flag) {
  ++invalidations;
  lastInvalidateFlag = flag;
  // Only flag 1 marks the map dirty; any other flag is only counted and kept as the last flag.
  if (flag == 1) MarkMapDirty();
}

void HeadlessDrawContext::ScrollBy(DeviceContext /*dc*/, int32_t dx, int32_t dy) {
  scrolls.push_back({dx, dy});
}

uint32_t HeadlessDrawContext::GetTicks() { return platform::TickCountMs(); }

bool HeadlessDrawContext::CreateCellPainter(jUpdatableChart& chart, jChartSetBase* /*mapSet*/) {
  // failCellPainter is tested first, so it wins over makeCellPainters.
  if (failCellPainter) return false;
  if (makeCellPainters) {
    auto painter = std::unique_ptr<HeadlessCellPainter>(new (std::nothrow)
                                                            HeadlessCellPainter(&chart));
    if (painter == nullptr) return false;
    // Taken before the move, as the chart owns the painter afterwards; cellPainters counts it even
    // when Rebuild then fails.
    HeadlessCellPainter* made = painter.get();
    chart.SetDrawList(std::move(painter));
    ++cellPainters;
    return made->Rebuild() != 0;
  }
  std::unique_ptr<jDrawListBase> drawList(new (std::nothrow) jDrawListBase());
  if (drawList == nullptr) return false;
  chart.SetDrawList(std::move(drawList));
  ++cellPainters;
  return true;
}

void HeadlessDrawContext::ShowStatusText(DeviceContext /*dc*/, const char16_t* text) {
  statusTexts.emplace_back(text != nullptr ? text : u"");
}

bool HeadlessDrawContext::MakeCanvases(int32_t width, int32_t height) {
  for (int slot = 0; slot < 2; ++slot) {
    GraphicsCanvas* canvas = CreateDibCanvas(GlyphFont(), width, height);
    // A failure at slot 1 leaves slot 0 adopted and the view size unset; a failure at slot 0
    // adopts nothing.
    if (canvas == nullptr) return false;
    AdoptCanvas(slot, canvas);
  }
  SetViewSize(width, height);
  return true;
}

DeviceContext HeadlessDrawContext::Dc(int slot) const {
  GraphicsCanvas* canvas = Canvas(slot);
  return canvas != nullptr ? CanvasGetDC(canvas) : nullptr;
}

}  // namespace testsupport
