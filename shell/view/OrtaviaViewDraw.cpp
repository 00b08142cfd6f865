// The map view's paint and size. The paint waits for the start-up drawing, paints through the
// context's paint entry, then runs what is due at a paint: the jam refresh, a jam reload asked
// for earlier (a download that brought files asks for one), and on the first paint the map
// that was on show at the last close. A size change re-sizes the context's view and, when the
// screen turned, rebuilds the main screens.
#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "platform/fw/Application.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "shell/SettingsTable.h"
#include "host/DeviceDependent.h"
#include "traffic/CheckUpdates.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/toolkit/menus/CLayoutManager.h"

namespace shell {
namespace {
// A jam reload waits this long after it was asked for.
constexpr int64_t kJamReloadDelayS = 30;
// The download result's bits of files that arrived.
constexpr uint32_t kArrivedFiles = traffic::kUpdateFirstProduct | traffic::kUpdateFirstJam |
                                   traffic::kUpdateSecondProduct | traffic::kUpdateSecondJam;
}  // namespace

void OrtaviaView::OnPaint(platform::gdi::Dc&) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  if (context->wakingUp.load() != 0) {
    context->ShowStatusText(nullptr, shellbase::UiText(u"@status_waking").c_str());
    return;
  }
  OrtaviaDoc* doc = Document();
  if (doc != nullptr && doc->StarterThreadRunning()) {
    if (context->firstDrawingDone.load() == 0) {
      context->ShowStatusText(nullptr, shellbase::UiText(u"@status_wait").c_str());
    }
    doc->JoinStarterThread();
  }
  context->ResumeGps();
  InstallHost();
  const int64_t now = GetLocalTimeT();
  if (m_markerExpiryS != 0 && now > m_markerExpiryS) HideMarker();
  const platform::gdi::Rect client = ClientRect();
  {
    jContextLock view(*context, &jContext::LockView);
    context->Paint(nullptr, jBox{0, 0, client.Width() - 1, client.Height() - 1});
  }
  m_lastPaintS = now;

  // The jam refresh that fell due while nobody painted. The context arms the first one through
  // the host, the document the later ones.
  bool refreshDue = false;
  if (m_host != nullptr && m_host->NextJamRefresh() != 0 && now > m_host->NextJamRefresh()) {
    m_host->SetNextJamRefresh(0);
    refreshDue = true;
  }
  if (doc != nullptr && doc->nextJamRefreshS != 0 && now > doc->nextJamRefreshS) {
    doc->nextJamRefreshS = 0;
    refreshDue = true;
  }
  if (refreshDue && doc != nullptr && context->jamRefreshMinutes != 0) doc->RefreshJamsNow();

  // Jam files and map updates a download brought in are loaded by a jam reload; a reload
  // already asked for keeps its time.
  const uint32_t arrived = context->updateResult.exchange(0);
  if ((arrived & kArrivedFiles) != 0 && m_jamReloadS == 0) RequestJamReload(now);

  if (m_jamReloadS != 0 && now - m_jamReloadS > kJamReloadDelayS) {
    m_jamReloadS = 0;
    context->ApplyJams(0);
  }

  if (m_firstPaint) {
    m_firstPaint = false;
    SelectRecentMap();
  }
}

void OrtaviaView::SelectRecentMap() {
  OrtaviaContext* context = Context();
  OrtaviaDoc* doc = Document();
  if (context == nullptr || doc == nullptr) return;
  {
    jContextLock maps(*context, &jContext::LockMapData);
    const jMapTable& table = context->MapTable();
    if (table.current >= 0) return;
  }
  const std::u16string recent = ReadStringSetting(doc->Settings(), "RecentFile");
  if (recent.empty()) return;
  bool listed = false;
  {
    jContextLock maps(*context, &jContext::LockMapData);
    listed = context->MapTable().FindByPath(recent) >= 0;
  }
  if (listed && context->SelectMapByName(recent) == 0) Invalidate();
}

void OrtaviaView::OnSize(int32_t widthPx, int32_t heightPx) {
  View::OnSize(widthPx, heightPx);
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  {
    jContextLock view(*context, &jContext::LockView);
    context->SetViewSize(widthPx, heightPx);
  }
  context->Invalidate(1);
  // The interface's screen metrics follow the display, which may have turned.
  if (platform::fw::Application* app = platform::fw::Application::Current()) {
    shellbase::SetScreenSize(app->GetDisplay().ScreenWidth(), app->GetDisplay().ScreenHeight());
  }
  if (toolkit::HasOrientationChanged() != 0) screens::BuildMainScreens();
}

}  // namespace shell
