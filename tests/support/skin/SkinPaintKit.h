// Small fixtures for the skin painting tests: a screen size for the toolkit (restored after),
// 8-bit test images in the skin image store, attribute maps from literal pairs and a canvas
// with its device context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/graphics/graphics.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Dib8.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/CPropertyMap.h"

namespace testsupport {

// Sets the screen the toolkit sees for the guard's lifetime.
class ScreenSizeGuard {
 public:
  ScreenSizeGuard(int32_t widthPx, int32_t heightPx)
      : m_width(shellbase::GetScreenWidth()), m_height(shellbase::GetScreenHeight()) {
    shellbase::SetScreenSize(widthPx, heightPx);
  }
  ~ScreenSizeGuard() { shellbase::SetScreenSize(m_width, m_height); }

 private:
  int32_t m_width;
  int32_t m_height;
};

inline toolkit::CPropertyMap Attributes(
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  toolkit::CPropertyMap map;
  for (const auto& [key, value] : pairs) map.SetString(key, value);
  return map;
}

// A w x h image: a border of colour 1, inside colour 2, a magenta (transparent) centre pixel.
std::shared_ptr<platform::gdi::Dib8> MakeTestImage(int32_t w, int32_t h, uint32_t colour1,
                                                   uint32_t colour2);

struct TestCanvas {
  TestCanvas(int32_t w, int32_t h, uint32_t background = 0x000000)
      : canvas(CreateDibCanvas(nullptr, w, h)), dc(CanvasGetDC(canvas)) {
    CanvasClear(canvas, background);
  }
  ~TestCanvas() { DestroyCanvas(canvas); }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;
  uint16_t Pixel(int32_t x, int32_t y) const { return CanvasRow(canvas, y)[x]; }

  GraphicsCanvas* canvas;
  platform::gdi::Dc dc;
};

}  // namespace testsupport
