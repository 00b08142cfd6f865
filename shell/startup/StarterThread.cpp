#include "shell/startup/StarterThread.h"

#include <algorithm>

#include "engine/core/jContextLock.h"
#include "engine/graphics/graphics.h"
#include "platform/fw/display/PresentTarget.h"
#include "shell/context/OrtaviaContext.h"

namespace shell {

bool StarterThread::Start(OrtaviaContext& context) {
  if (m_thread.IsRunning()) return false;
  return m_thread.Start([&context] { Run(context); });
}

int StarterThread::Run(OrtaviaContext& context) {
  const jBox view = context.jContext::GetViewRect();
  int32_t width = view.right - view.left + 1;
  int32_t height = view.bottom - view.top + 1;
  if (const platform::fw::PresentTarget* screen = context.Window()) {
    width = screen->ScreenWidth();
    height = screen->ScreenHeight();
  }
  {
    jContextLock lock(context, &jContext::LockView);
    if (lock.Held() && width > 0 && height > 0 &&
        context.AllocBackBuffers(nullptr, width, height) != 0) {
      context.ClearBackBuffer();
      if (GraphicsCanvas* first = context.Canvas(0)) {
        context.PaintBackBuffer(CanvasGetDC(first), 0, 0, width, height);
        // The second buffer keeps the finished drawing: the start menu shows it under itself.
        if (GraphicsCanvas* second = context.Canvas(1)) {
          BlitSurfaceBlock(CanvasGetDC(second), 0, 0, std::min(second->width, first->width),
                           std::min(second->height, first->height), CanvasGetDC(first), 0, 0);
        }
      }
      context.ClearBackBuffer();
    }
  }
  // The hold the context was made with lasts until this first drawing is done.
  context.drawingHold.store(0);
  context.firstDrawingDone.store(1);
  context.Invalidate(1);
  return 0;
}

}  // namespace shell
