// The map-update thread and the jam refresh. The thread sleeps on its condition variable until
// a download is asked for (StartMapUpdate) or it is told to end (the close work). A request
// made before the thread first waits is not lost: requests are counted, and one download
// serves every request made before it began.
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/map/chart/jChartSet.h"
#include "shell/context/ContextHost.h"
#include "shell/doc/MapUpdateDownload.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

namespace {
// The current map's file and the file of the open map set that holds the current chart's
// reference point (its base chart's middle), when that is another map.
void FindUpdateMaps(OrtaviaContext& context, std::u16string& first, std::u16string& second) {
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held()) return;
  const jMapTable& table = context.MapTable();
  const jMapTableEntry* current = table.Entry(table.current);
  if (current == nullptr || current->Path() == nullptr) return;
  first = current->Path();
  const jChartSet* mapSet = jChartSet::Of(current->MapSet());
  const jChartEntry* base = mapSet != nullptr ? mapSet->Entry(mapSet->LastBaseEntry()) : nullptr;
  if (base == nullptr) return;
  const int32_t holder = context.FindMapAt((static_cast<double>(base->north) + base->south) / 2,
                                           (static_cast<double>(base->west) + base->east) / 2);
  const jMapTableEntry* other = table.Entry(holder);
  if (holder != table.current && other != nullptr && other->Path() != nullptr) {
    second = other->Path();
  }
}

// The busy flag of the open map set of path (that map's jams and updates are being replaced).
void SetMapBusy(OrtaviaContext& context, const std::u16string& path, bool busy) {
  if (path.empty()) return;
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held()) return;
  const jMapTable& table = context.MapTable();
  if (const jMapTableEntry* entry = table.Entry(table.FindByPath(path))) {
    if (jChartSetBase* mapSet = entry->MapSet()) mapSet->busy.store(busy ? 1 : 0);
  }
}
}  // namespace

void OrtaviaDoc::StartMapUpdate() {
  if (m_closed) return;
  {
    std::lock_guard<std::mutex> lock(m_updateMutex);
    if (m_updateStop) return;
    ++m_updateRequests;
    m_requestSettings = MapUpdateSettingsOf(*this);
    m_requestStepTimeoutMs = updateStepTimeoutMs;
    m_requestWarnError = warnErrorUpdate;
  }
  if (!m_updateThread.joinable()) m_updateThread = std::thread([this] { UpdateThreadBody(); });
  m_updateCv.notify_all();
}

void OrtaviaDoc::UpdateThreadBody() {
  for (;;) {
    MapUpdateSettings settings;
    int stepTimeoutMs = 0;
    bool warnError = false;
    {
      std::unique_lock<std::mutex> lock(m_updateMutex);
      m_updateCv.wait(lock, [this] { return m_updateStop || m_updateRequests > 0; });
      if (m_updateStop) return;
      m_updateRequests = 0;
      settings = m_requestSettings;
      stepTimeoutMs = m_requestStepTimeoutMs;
      warnError = m_requestWarnError;
      // Set under the lock the close work reads it under: a download it does not see busy
      // never starts.
      m_updateBusy.store(1);
    }
    RunOneUpdate(settings, stepTimeoutMs, warnError);
    {
      std::lock_guard<std::mutex> lock(m_updateMutex);
      m_updateBusy.store(0);
      ++m_updatesDone;
    }
    m_updateCv.notify_all();
  }
}

void OrtaviaDoc::RunOneUpdate(const MapUpdateSettings& settings, int stepTimeoutMs,
                              bool warnError) {
  std::u16string first, second;
  if (m_context != nullptr) FindUpdateMaps(*m_context, first, second);
  if (m_context != nullptr) SetMapBusy(*m_context, first, true);
  std::vector<std::u16string> notices;
  const uint32_t result =
      DownloadMapUpdates(m_context, settings, first, second, notices, stepTimeoutMs);
  if (m_context != nullptr) SetMapBusy(*m_context, first, false);

  {
    std::lock_guard<std::mutex> lock(m_postedMutex);
    for (std::u16string& notice : notices) m_postedNotices.push_back(std::move(notice));
  }
  if (m_context == nullptr) return;
  if (result < kUpdateFailedFrom) {
    m_context->updateResult.store(result);
    m_context->Invalidate(1);
    m_downloadsCompleted.fetch_add(1);
  } else {
    if (warnError) m_context->OnNamedEvent(u"ErrorUpdate", 0);
    // The notices still reach the screen.
    m_context->Invalidate(0);
  }
}

void OrtaviaDoc::RunPostedWork() {
  std::vector<std::u16string> notices;
  {
    std::lock_guard<std::mutex> lock(m_postedMutex);
    notices.swap(m_postedNotices);
  }
  for (const std::u16string& notice : notices) PostNotification(notice);
}

uint32_t OrtaviaDoc::UpdatesDone() const {
  std::lock_guard<std::mutex> lock(m_updateMutex);
  return m_updatesDone;
}

bool OrtaviaDoc::WaitForUpdates(uint32_t count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_updateMutex);
  return m_updateCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_updatesDone >= count; });
}

void OrtaviaDoc::RefreshJams() {
  if (UpdateBusy() || m_context == nullptr) return;
  m_context->KillViewTimer(kJamRefreshTimerId);
  StartMapUpdate();
  if (m_context->jamRefreshMinutes != 0 && m_context->GetPortState() != 0) {
    m_context->SetViewTimer(kJamRefreshTimerId, m_context->jamRefreshMinutes * 60000u);
    nextJamRefreshS = GetLocalTimeT() + m_context->jamRefreshMinutes * 60 + kJamRefreshMarginS;
    // The view's own next refresh (the one the GPS start set, in case its timer never fires)
    // is served by this one: left standing it would download again a few seconds later.
    if (ContextHost* host = m_context->Host()) host->SetNextJamRefresh(nextJamRefreshS);
  }
}

void OrtaviaDoc::RefreshJamsNow() {
  if (m_context == nullptr || m_context->reportInterval.load() == 0 || login.empty()) return;
  m_context->Invalidate(1);
  RefreshJams();
  m_context->ApplyJams(1);
}

}  // namespace shell
