/*
 * Fills the drawing context's hooks for drawing without a screen. The five locks map onto
 * recursive mutexes, module paths resolve in the program folder, ticks come from the platform
 * clock, and planning is passed to the route computation. Each chart's draw list depends on the
 * context's use: a cell painter for frames, a plain draw list with the road graph loaded for
 * routes alone. MakeCanvases must have run before FrameDc can give a device context.
 */
#include "tools/render/RenderContext.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engine/graphics/graphics.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/map/jDrawListBase.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/jRouteComputation.h"
#include "platform/Clock.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "platform/gdi/GdiTypes.h"

namespace render {
namespace {

// The painter the screen level would make; a frame needs no per-cell preparation here, as the
// canvas is cleared to the background before the map is drawn.
class RenderCellPainter final : public jCellPainter {
 public:
  using jCellPainter::jCellPainter;
  void BeginCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override {}
  void EndCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override {}
};

}  // namespace

std::u16string RenderContext::GetModulePath(std::u16string_view fileName) const {
  return platform::PathJoin(platform::ProgramFolder(), fileName);
}

// Flag 1 locks and any other value unlocks, so each flag-1 call needs one matching call with
// another flag. The mutexes are recursive, so a thread that already holds a lock can take it
// again. The result is always 1.
int RenderContext::Lock(std::recursive_mutex& lock, int flag) {
  if (flag == 1) {
    lock.lock();
  } else {
    lock.unlock();
  }
  return 1;
}

void RenderContext::Invalidate(int flag) {
  // Only flag 1 marks the map for redrawing; other flags do nothing.
  if (flag == 1) MarkMapDirty();
}

uint32_t RenderContext::GetTicks() { return platform::TickCountMs(); }

int RenderContext::CalcRoute(int useHeading) { return PlanRoute(*this, useHeading); }

int RenderContext::ReloadRoute(int replan) { return ReloadAndPlan(*this, replan); }

bool RenderContext::CreateCellPainter(jUpdatableChart& chart, jChartSetBase* /*mapSet*/) {
  // Only charts flagged as base charts get their routing index loaded, and a load that returns 0
  // fails the chart.
  if (m_use == Use::kRoutesOnly) {
    // Nothing is drawn: the plain draw list, and the road graph prepared as the painter
    // prepares it.
    auto drawList = std::unique_ptr<jDrawListBase>(new (std::nothrow) jDrawListBase());
    if (drawList == nullptr) return false;
    chart.SetDrawList(std::move(drawList));
    if (!chart.HasFlag(kChartFlagBase)) return true;
    return LoadRoutingIndex(*this, chart, graphMemoryLocation) != 0;
  }
  auto painter = std::unique_ptr<RenderCellPainter>(new (std::nothrow) RenderCellPainter(&chart));
  if (painter == nullptr) return false;
  // The raw pointer is taken before ownership moves into the chart, because the unique_ptr is
  // empty after the move. A Rebuild result of 0 fails the chart.
  RenderCellPainter* made = painter.get();
  chart.SetDrawList(std::move(painter));
  return made->Rebuild() != 0;
}

void RenderContext::ShowStatusText(DeviceContext /*dc*/, const char16_t* text) {
  // A null text is ignored; the UTF-16 text is printed as UTF-8.
  if (text != nullptr) std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
}

bool RenderContext::MakeCanvases(int32_t width, int32_t height) {
  // If slot 1 cannot be made, the result is false, but slot 0 has already been adopted.
  for (int slot = 0; slot < 2; ++slot) {
    GraphicsCanvas* canvas = CreateDibCanvas(GlyphFont(), width, height);
    if (canvas == nullptr) return false;
    AdoptCanvas(slot, canvas);
  }
  SetViewSize(width, height);
  return true;
}

DeviceContext RenderContext::FrameDc() const {
  // Slot 0 is the canvas frames are drawn into; it is null until MakeCanvases has run.
  GraphicsCanvas* canvas = Canvas(0);
  return canvas != nullptr ? CanvasGetDC(canvas) : nullptr;
}

}  // namespace render
