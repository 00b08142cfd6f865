// The document's close work: every thread stopped and joined (the traffic worker, the
// map-update thread, the GPS threads, the starter thread), then the close settings written and
// the maps closed. It runs once; the frame's close, the exit command, the document's closing
// and its destruction all call it.
#include <chrono>
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "host/DeviceDependent.h"
#include "traffic/CheckUpdates.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"

namespace shell {

void OrtaviaDoc::JoinLogged(std::thread& thread, uint32_t waitMs, const char* line) {
  if (!thread.joinable()) return;
  // A thread that outlasts the wait is logged and still joined: nothing may outlive the
  // document it reads.
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::thread watcher([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done; })) {
      jErrorLogDated("%s", line);
    }
  });
  thread.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  cv.notify_all();
  watcher.join();
}

void OrtaviaDoc::SaveOnClose() {
  if (m_closed) return;

  // 1. The skin pack; the map on show for the next start.
  toolkit::CloseResourcePackage();
  screens::FreeDialogBuffers();
  if (!startMenuOpen && m_context != nullptr) {
    std::u16string current;
    {
      jContextLock maps(*m_context, &jContext::LockMapData);
      const jMapTable& table = m_context->MapTable();
      if (const jMapTableEntry* entry = table.Entry(table.current); entry && entry->Path()) {
        current = entry->Path();
      }
    }
    m_settings.SetString("RecentFile", current);
  }

  // 2. The port search and the hardware keys.
  if (m_context != nullptr && m_context->PortSearchRunning()) m_context->SearchGpsPort(0);
  // The keys the document holds go back first (the switch stays on for the save); then those
  // the screens took while the document's were closed.
  CloseGameInput();
  for (int held = shellbase::GameInputOpenCount(); held > 0; --held) shellbase::CloseGameInput();

  // 3. The traffic worker.
  ShowStatus(u"@status_closing_connection");
  m_worker->Stop();

  // 4. The map-update thread: a running download is cancelled, then the thread is woken to
  // end and joined.
  if (m_updateThread.joinable()) {
    ShowStatus(u"@status_closing_updating");
    bool downloading = false;
    {
      std::lock_guard<std::mutex> lock(m_updateMutex);
      m_updateStop = true;
      downloading = m_updateBusy.load() != 0;
    }
    if (downloading) traffic::CancelCheckUpdates();
    m_updateCv.notify_all();
    JoinLogged(m_updateThread, kUpdateThreadStopWaitMs, " -- cannot stop update thread");
  }
  JoinStarterThread();

  // 5. The GPS threads.
  ShowStatus(u"@status_closing_program");
  if (m_context != nullptr) m_context->StopGps();

  // 6. The skin images, the plan view, the close settings.
  toolkit::CSkinImageStore::Instance()->Reset();
  if (m_context != nullptr) {
    // "Screen" keeps the view the user leaves, tilted or flat, for the next start; a run that
    // never reached the start-up load (which applies it) keeps the stored one.
    const bool tilted = m_context->viewMode != kViewPlan;
    if (m_loaded) perspectiveScreen = tilted;
    if (tilted) m_context->SetViewMode(kViewPlan);
  }
  if (!WriteCloseSettings()) {
    jErrorLogDated("cannot write the settings at close");
  }

  // 7. The maps, under the locks the table is replaced under: a resume re-opening them on the
  // power thread may be reading it. Full screen left.
  if (m_context != nullptr) {
    jContextLock maps(*m_context, &jContext::LockMapData);
    jContextLock trail(*m_context, &jContext::LockTrail);
    m_context->ClearMapTable();
  }
  // The state written above stays what it was: leaving full screen is the program's end.
  const bool written = fullScreen;
  SetFrameFullScreen(false);
  fullScreen = written;
  m_closed = true;
}

}  // namespace shell
