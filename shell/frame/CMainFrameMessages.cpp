// The main frame's messages: the jam-report question (0x401), power resumed (0x402), GPS
// silence (0x403), the tray icon (0x404), what the context tells the driver (0x410), a removed
// card (0x8101), the low-memory request, and the web address of command 32910.
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jTextNumbers.h"
#include "engine/core/jTime.h"
#include "engine/core/text/jWideFormat.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Clock.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/files/Path.h"
#include "platform/fw/Application.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/ContextHost.h"
#include "shell/OrtaviaApp.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/MessageBoxes.h"
#include "ui/toolkit/skin/ResourcePackage.h"

namespace shell {

namespace {

std::u16string TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// A map set that is open and holds at least one loaded chart.
bool HoldsLoadedChart(jChartSetBase* base) {
  jChartSet* mapSet = jChartSet::Of(base);
  if (mapSet == nullptr || !mapSet->HasArchive()) return false;
  for (int32_t i = 0; i < mapSet->chartCount; ++i) {
    if (mapSet->entries[i].chart != nullptr) return true;
  }
  return false;
}

}  // namespace

bool PathUnderFolder(std::u16string_view path, std::u16string_view folder) {
  while (folder.size() > 1 && platform::IsSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (path[i] != folder[i] &&
        !(platform::IsSeparator(path[i]) && platform::IsSeparator(folder[i])))
      return false;
  }
  // The root, a folder named with its separator, or the whole name ends here.
  return path.size() == folder.size() || platform::IsSeparator(folder.back()) ||
         platform::IsSeparator(path[folder.size()]);
}

std::string LostAccessLine(std::u16string_view path) {
  const jLocalDateTime t = GetLocalDateTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  std::string line = std::string(stamp) + " -- lost access to " + platform::Utf16ToUtf8(path);
  jCutToWholeUtf8(line, kLostAccessLineBytes);
  return line;
}

bool CMainFrame::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool freed = FreeMemoryIfAsked();
  switch (message) {
    case kMsgJamReportQuestion:
      OnJamReportQuestion(wParam, lParam);
      return true;
    case kMsgPowerResumed:
      OnResumed();
      return true;
    case kMsgGpsSilence:
      OnGpsRestart();
      return true;
    case kMsgTellDriver:
      TellDriver(wParam);
      return true;
    case kMsgTrayNotify:
      OnTrayNotify(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
      return true;
    case kMsgShellChange: {
      // The notices wait in the shell's queue; the message says there is one.
      platform::ShellChangeNotice notice;
      while (platform::TakeShellChangeNotice(notice)) OnShellChange(notice.event, notice.path);
      return true;
    }
    case kWmHibernate:
      // The system's source queues its notice and posts this message: freed once.
      if (!freed) FreeMapMemory();
      return true;
    default:
      return FrameWindow::OnMessage(message, wParam, lParam);
  }
}

bool CMainFrame::PreTranslateMessage(platform::fw::Message& message) {
  FreeMemoryIfAsked();
  return FrameWindow::PreTranslateMessage(message);
}

bool CMainFrame::FreeMemoryIfAsked() {
  if (!platform::TakeLowMemoryNotice()) return false;
  FreeMapMemory();
  return true;
}

void CMainFrame::FreeMapMemory() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  jContextLock lock(*context, &jContext::LockMapData);
  if (!lock.Held()) return;
  context->UnloadCharts(kUnloadOrdinaryCharts);
}

void CMainFrame::OnJamReportQuestion(uintptr_t value, intptr_t mapSet) {
  if (m_askingJamReport) return;
  platform::fw::Application* app = platform::fw::Application::Current();
  if (app != nullptr && app->ModalDepth() != 0) return;
  OrtaviaDoc* doc = Document();
  OrtaviaContext* context = Context();
  if (doc == nullptr || context == nullptr || value == 0 || mapSet == 0) return;
  if (mapSet != reinterpret_cast<intptr_t>(context->CurrentChartSet())) return;
  if (context->reportInterval.load() == 0 || doc->login.empty()) return;

  m_askingJamReport = true;
  const bool leftFullScreen = doc->oldSystem && m_fullScreen;
  if (leftFullScreen) SetFullScreen(false, false);
  // No text: the dialog keeps its own question.
  const int answer = shellbase::RunMessageBox(u"", shellbase::kMbYesNo, this,
                                              context->IsNight() ? 1 : 0);
  if (leftFullScreen) SetFullScreen(true, true);
  context->Invalidate(0);
  if (answer == shellbase::kIdYes) {
    const jPositionLogEntry entry{static_cast<uint32_t>(GetLocalTimeT()), 0,
                                  static_cast<int32_t>(value)};
    if (context->PositionLog().LogPosition(entry) != 0) doc->TrafficWorker().CollectJamReport();
  }
  m_askingJamReport = false;
}

int CMainFrame::OnResumed() {
  toolkit::CloseResourcePackage();
  ++m_resumesHandled;
  return 0;
}

void CMainFrame::OnGpsRestart() {
  OrtaviaContext* context = Context();
  if (context == nullptr || m_restartingGps) return;
  if (context->restart.load() == 0 || context->GetPortState() == 0 || context->PortNumber() == 0) {
    return;
  }
  // A receiver whose device went away is being opened again by the reader already; a restart
  // would find no device and leave the GPS off.
  if (context->ReceiverLost()) return;
  m_restartingGps = true;
  const bool following = context->follow.load() != 0;
  context->StopGps();
  context->ResetGpsState();
  context->StartGps();
  if ((context->GetPortState() & 1) == 0) {
    context->Invalidate(0);
  } else if (following) {
    context->SetFollowPosition(1, 0);
  }
  m_restartingGps = false;
}

void CMainFrame::TellDriver(uintptr_t what) {
  OrtaviaDoc* doc = Document();
  if (doc == nullptr) return;
  // A notice that closes itself: the driver is not asked to tap while driving.
  if (what == kTellArrival) {
    doc->ShowNotice(shellbase::UiText(u"@route_arrived"));
    ++m_arrivalsTold;
  } else if (what == kTellUpdateFailed) {
    doc->ShowNotice(shellbase::UiText(u"@update_failed"));
  } else if (what == kTellMapLost) {
    // Closed as a removed card closes its maps, and told the same way.
    OrtaviaContext* context = Context();
    if (context == nullptr) return;
    for (const std::u16string& path : context->TakeLostMapFiles()) {
      jErrorLog("%s", LostAccessLine(path).c_str());
      shellbase::RunMessageBox(toolkit::FormatInterfaceText(u"@no_access", path),
                               shellbase::kMbOk | shellbase::kMbIconError, this);
    }
    context->Invalidate(1);
  }
}

void CMainFrame::OnShellChange(uint32_t event, std::u16string_view path) {
  if (event != platform::kShellChangeDriveRemoved || path.empty()) return;
  OrtaviaContext* context = Context();
  if (context == nullptr || context->busy.load() != 0 || context->mappedMemory == 0) return;
  if (TicksSince(StartTick()) <= kShellChangeQuietMs) return;

  bool affected = false;
  {
    jContextLock lock(*context, &jContext::LockMapData);
    if (!lock.Held()) return;
    jMapTable& table = context->MapTable();
    for (int32_t i = table.count - 1; i >= 0; --i) {
      jMapTableEntry* entry = table.Entry(i);
      if (entry == nullptr || entry->Path() == nullptr || !HoldsLoadedChart(entry->MapSet())) continue;
      if (!PathUnderFolder(entry->Path(), path)) continue;
      // The card is gone: nothing of that map may be read from it any more.
      entry->MapSet()->UnloadCharts(kUnloadAllCharts);
      if (i == table.current) {
        table.current = -1;
        if (table.chosen == i) table.chosen = -1;
        context->SetViewChanged(true);
      }
      // Nor is it kept loaded beside the current map.
      if (i == table.further) table.further = -1;
      affected = true;
    }
  }
  if (!affected) return;

  const std::u16string text = toolkit::FormatInterfaceText(u"@no_access", path);
  jErrorLog("%s", LostAccessLine(path).c_str());
  shellbase::RunMessageBox(text, shellbase::kMbOk | shellbase::kMbIconError, this);
  context->Invalidate(1);
}

void CMainFrame::OnOpenUrl() {
  // The document opens its own address (a notification's link); this one is the version
  // check's, for when the document holds none.
  OrtaviaDoc* doc = Document();
  if (doc != nullptr && !doc->LinkAddress().empty()) return;
  const std::u16string address = TrimBlanks(m_webAddress);
  if (address.empty()) return;
  // The opening adds "http://" to an address without a scheme and refuses other schemes.
  if (!platform::ShellOpen(address)) {
    jErrorLogDated("cannot open %s", platform::Utf16ToUtf8(address).c_str());
  }
}

}  // namespace shell
