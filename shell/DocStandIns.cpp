#include "shell/DocStandIns.h"

#include <cstdio>

#include "platform/Path.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "shell/OrtaviaApp.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"
#include "shell/StarterThread.h"
#include "shell/StartupMap.h"
#include "shell/base/DeviceDependent.h"
#include "shell/base/StartupStatus.h"
#include "ui/screens/MainMenuStandIn.h"
#include "ui/toolkit/ResourcePackage.h"

namespace shell {
namespace {

// This is the menu that start-up opens, and the one OpenNamedMenu falls back to for an empty name.
constexpr char16_t kStartMenu[] = u"StartUp1";

}  // namespace

void RunStartupLoadStandIn(OrtaviaDoc& doc) {
  OrtaviaContext* context = doc.Context();
  // Without a context there is nothing to load or show.
  if (context == nullptr) return;
  screens::BuildMainMenus();
  // The program folder is searched only when nothing is loaded yet. A missing or unopenable map is
  // reported, and start-up carries on without one.
  if (context->CurrentChartSet() == nullptr) {
    shellbase::ShowStartupStatus(shellbase::UiText(u"Поиск карт...", u"Searching maps..."));
    const std::u16string folder = platform::ProgramFolder();
    const std::u16string map = FirstMapInFolder(folder);
    std::string error;
    if (map.empty()) {
      std::fprintf(stderr, "ortnav: no map found in %s\n", platform::ToNativePath(folder).c_str());
    } else if (!OpenMapFile(*context, map, error)) {
      std::fprintf(stderr, "ortnav: %s\n", error.c_str());
    }
  }
  context->Invalidate(1);
  if (doc.showStartMenu) {
    shellbase::ShowStartupStatus(shellbase::UiText(u"Загрузка меню...", u"Loading menu..."));
    // The starter thread starts before the menu opens, so the first frame is drawn while the menu
    // is shown. startMenuOpen is true only while the menu runs.
    DocumentStarterThread().Start(context);
    doc.startMenuOpen = true;
    doc.OpenNamedMenu(kStartMenu);
    doc.startMenuOpen = false;
    // The menu may have closed the document (for example with an exit command). In that case
    // start-up stops here, before the GPS connect.
    if (doc.closed) return;
  }
  context->Invalidate(0);
  // The GPS is connected only when auto-start is on and a port is set.
  if (doc.autoStartGps && context->PortNumber() != 0) doc.ConnectGps();
}

void RunCloseWorkStandIn(OrtaviaDoc& doc) {
  if (doc.closed) return;
  toolkit::CloseResourcePackage();
  // The starter thread's join is limited to kStarterJoinWaitMs rather than waiting indefinitely.
  DocumentStarterThread().Join(kStarterJoinWaitMs);
  if (OrtaviaContext* context = doc.Context()) {
    context->StopGps();
    context->StopPowerThread();
  }
  if (!doc.WriteCloseSettings()) {
    std::fprintf(stderr, "ortnav: cannot write the settings %s\n",
                 platform::ToNativePath(doc.Settings().Path()).c_str());
  }
  screens::FreeSharedDialogBuffers();
  // closed is set last, so a later call returns at the first line.
  doc.closed = true;
}

void PostNotificationStandIn(std::u16string_view text) {
  std::fprintf(stderr, "ortnav: notification: %s\n", platform::Utf16ToUtf8(text).c_str());
}

void OrtaviaDoc::OpenNamedMenu(std::u16string_view name) {
  if (name.empty()) name = kStartMenu;
  CStarterThread& starter = DocumentStarterThread();
  std::u16string command;
  // The menu may go ahead once there is no starter thread or that thread has finished its first
  // drawing.
  screens::RunMainMenu(
      name, m_context, [&starter] { return !starter.Exists() || starter.FirstDrawingDone(); },
      command);
  if (m_context != nullptr) m_context->Invalidate(0);
}

void OrtaviaDoc::ConnectGps() {}

}  // namespace shell
