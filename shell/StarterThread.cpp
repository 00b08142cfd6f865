#include "shell/StarterThread.h"

#include <chrono>

#include "engine/core/jContextLock.h"
#include "engine/core/jErrorLog.h"
#include "shell/OrtaviaContext.h"

namespace shell {

int StarterThread(OrtaviaContext* context) {
  if (context == nullptr) return 0;
  // The window's whole screen is the view's pixel box.
  const jBox screen = context->GetViewRect();
  jContextLock view(*context, &jContext::LockView);
  // The start menu shows this frame: the "Drawing..." caption of a redraw does not belong in it.
  const uint8_t status = context->statusDisplay.exchange(kStatusDisplayHidden);
  context->ClearBackBuffer();
  context->Paint(nullptr, screen);
  context->ClearBackBuffer();
  context->statusDisplay.store(status);
  return 0;
}

bool CStarterThread::Start(OrtaviaContext* context) {
  if (m_thread.joinable()) return false;
  m_done.store(false);
  m_bodyEnded = false;
  try {
    m_thread = std::thread([this, context] {
      StarterThread(context);
      m_done.store(true);
      std::lock_guard lock(m_mutex);
      m_bodyEnded = true;
      m_ended.notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CStarterThread::Join(uint32_t waitMs) {
  if (!m_thread.joinable()) return;
  {
    std::unique_lock lock(m_mutex);
    if (!m_ended.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_bodyEnded; })) {
      jErrorLogDated("cannot stop starter thread");
    }
  }
  m_thread.join();
}

CStarterThread& DocumentStarterThread() {
  static CStarterThread thread;
  return thread;
}

}  // namespace shell
