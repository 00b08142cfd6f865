// A drawing context for drawing frames without a screen: the render tool's stand-in for the
// screen, GPS and shell levels. It fills what those levels fill (locks, program folder, ticks,
// colours as 0x00BBGGRR, text colours kept on the device context, the painter factory making
// real cell painters) in the plainest way; status texts go to standard error. Routes are planned
// through the route computation, as the GPS level plans them. A context made for routes alone
// (the route tool) gives its charts the map layer's empty draw list instead of cell painters.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/draw/jDrawContext.h"

namespace render {

class RenderContext final : public jDrawContext {
 public:
  enum class Use : uint8_t { kFrames, kRoutesOnly };
  explicit RenderContext(double pixelsPerMm, Use use = Use::kFrames)
      : jDrawContext(pixelsPerMm, use == Use::kFrames), m_use(use) {}

  std::u16string GetModulePath(std::u16string_view fileName) const override;
  int LockMapData(int flag) override { return Lock(m_mapData, flag); }
  int LockView(int flag) override { return Lock(m_view, flag); }
  int LockTrail(int flag) override { return Lock(m_trail, flag); }
  int LockPositionLog(int flag) override { return Lock(m_positionLog, flag); }
  int LockRoute(int flag) override { return Lock(m_route, flag); }
  int GetPortState() override { return 0; }
  void CheckAutoReroute() override {}
  // Plan and re-plan through the routing layer, as the GPS level does.
  int CalcRoute(int useHeading) override;
  int ReloadRoute(int replan) override;
  void Invalidate(int flag) override;
  void ScrollBy(DeviceContext, int32_t, int32_t) override {}
  uint32_t GetTicks() override;
  bool CreateCellPainter(jUpdatableChart& chart, jChartSetBase* mapSet) override;
  void ShowStatusText(DeviceContext dc, const char16_t* text) override;
  void DrawFrame(DeviceContext) override {}
  // The interface's letters: Latin (1252) unless codePage was set.
  int GetCodePage() const override { return codePage != 0 ? codePage : 1252; }

  // Makes and registers the two canvases of a width x height view and sizes the view; false
  // when either cannot be made.
  bool MakeCanvases(int32_t width, int32_t height);
  // The device context of the canvas frames are drawn into, or null.
  DeviceContext FrameDc() const;

 private:
  static int Lock(std::recursive_mutex& lock, int flag);

  Use m_use;
  std::recursive_mutex m_mapData;
  std::recursive_mutex m_view;
  std::recursive_mutex m_trail;
  std::recursive_mutex m_positionLog;
  std::recursive_mutex m_route;
};

}  // namespace render
