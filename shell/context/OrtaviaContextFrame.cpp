// The context's frame entry, the view timers and the tuning answers.
#include <map>
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/jMapSwitching.h"
#include "platform/fw/Window.h"
#include "shell/context/ContextHost.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"

namespace shell {

namespace {
// The line-run label scale the program draws with (the drawing level's own is 1.25).
constexpr double kRunLabelScale2 = 1.8;
// At this scale denominator and above, following with an open port shows no status texts.
constexpr double kQuietFollowScale = 1000.0;
}  // namespace

bool OrtaviaContext::IsNight() const { return night != 0; }

double OrtaviaContext::RunLabelScale2() const { return kRunLabelScale2; }

void OrtaviaContext::Paint(DeviceContext dc, const jBox& rect) {
  if (paintSuspended.load() != 0) return;
  // What the map-update thread left for this thread (its notices).
  if (m_doc != nullptr) m_doc->RunPostedWork();
  RunPendingActions();
  OpenPendingMap();

  const uint8_t statusWas = statusDisplay.load();
  if (Scale() >= kQuietFollowScale && follow.load() != 0 && (GetPortState() & 1) != 0) {
    statusDisplay.store(kStatusDisplayHidden);
  }
  Present(dc, rect);
  statusDisplay.store(statusWas);

  if (PortSearchTextShown()) ShowStatusText(dc, PortSearchText().c_str());
}

void OrtaviaContext::OpenPendingMap() {
  std::u16string path;
  {
    jContextLock maps(*this, &jContext::LockMapData);
    if (!maps.Held()) return;
    jMapTable& table = MapTable();
    if (table.further < 0) return;
    // The map on show needs no switch.
    if (table.further == table.current) {
      table.further = -1;
      return;
    }
    const jMapTableEntry* entry = table.Entry(table.further);
    if (entry != nullptr && entry->Path() != nullptr) path = entry->Path();
  }
  // The jams driven on the old map are reported before it goes.
  if (reportInterval.load() != 0 && m_doc != nullptr && !m_doc->login.empty()) {
    m_doc->TrafficWorker().CollectJamReport();
  }
  {
    jContextLock maps(*this, &jContext::LockMapData);
    MapTable().further = -1;
  }
  if (!path.empty()) ChangeMap(*this, path, true);
}

void OrtaviaContext::SetHost(ContextHost* host) {
  m_host.store(host);
  if (host == nullptr || !host->HasView()) return;
  std::map<uint32_t, uint32_t> waiting;
  {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    waiting = m_viewTimers;
  }
  for (const auto& [id, periodMs] : waiting) {
    if (periodMs != 0) host->SetViewTimer(id, periodMs);
  }
}

void OrtaviaContext::SetViewTimer(uint32_t id, uint32_t periodMs) {
  {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_viewTimers[id] = periodMs;
  }
  if (ContextHost* host = Host()) {
    host->SetViewTimer(id, periodMs);
    return;
  }
  auto* view = dynamic_cast<platform::fw::Window*>(Window());
  if (view != nullptr && view->IsCreated()) view->SetTimer(id, periodMs);
}

void OrtaviaContext::KillViewTimer(uint32_t id) {
  {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_viewTimers.erase(id);
  }
  if (ContextHost* host = Host()) {
    host->KillViewTimer(id);
    return;
  }
  auto* view = dynamic_cast<platform::fw::Window*>(Window());
  if (view != nullptr && view->IsCreated()) view->KillTimer(id);
}

uint32_t OrtaviaContext::ViewTimerPeriod(uint32_t id) const {
  std::lock_guard<std::mutex> lock(m_timerMutex);
  auto found = m_viewTimers.find(id);
  return found != m_viewTimers.end() ? found->second : 0;
}

}  // namespace shell
