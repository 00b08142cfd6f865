#include "shell/StarterThread.h"

#include "engine/core/jContextLock.h"
#include "engine/Graphics/graphics.h"
#include "platform/fw/PresentTarget.h"
#include "shell/OrtaviaContext.h"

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
