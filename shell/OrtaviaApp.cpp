#include "shell/OrtaviaApp.h"

#include <cstdio>
#include <new>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/jMemPool.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "shell/frame/CAboutDlg.h"
#include "shell/startup/CIntroWnd.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/CMainFrameCommandBar.h"
#include "shell/frame/SystemWatches.h"
#include "shell/commands/CommandSet.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/commands/NamedCommands.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "shell/startup/StaleTempCleanup.h"
#include "shell/startup/StartupMap.h"
#include "shell/startup/StartupSettings.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"
#include "host/StartupStatus.h"
#include "traffic/VersionCheck.h"
#include "ui/screens/menu/OpenMenu.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {
namespace {

int32_t g_timeZoneOffsetS = 0;
bool g_daylightSaving = false;
uint32_t g_startTick = 0;
OrtaviaApp* g_app = nullptr;

// The document's notification escapes the outside texts and keeps the link's address.
std::u16string Link(std::u16string_view text) {
  return u"<a href=\"cmd:" + platform::Utf8ToUtf16(std::to_string(kIdOpenNoticeLink)) + u"\">" +
         std::u16string(text) + u"</a>";
}

// A notice of the language pack in the interface language with its value put in; the pack's
// line breaks become the notification's.
std::u16string PackNotice(std::u16string_view key, std::u16string_view value) {
  std::u16string text;
  for (char16_t c : toolkit::FormatInterfaceText(key, value)) {
    if (c == u'\n' && (text.empty() || text.back() != u'\r')) text += u'\r';
    text += c;
  }
  return text;
}

}  // namespace

int32_t TimeZoneOffsetSeconds() { return g_timeZoneOffsetS; }
bool DaylightSavingZone() { return g_daylightSaving; }
uint32_t StartTick() { return g_startTick; }

std::u16string HostOfAddress(std::u16string_view address) {
  const size_t scheme = address.find(u"://");
  std::u16string_view rest = scheme == std::u16string_view::npos ? address : address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(u"/?#"));
  const size_t at = rest.rfind(u'@');
  if (at != std::u16string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() != u'[') rest = rest.substr(0, rest.find(u':'));
  return std::u16string(rest);
}

std::u16string VersionNotice(int result, std::u16string_view versionText, std::u16string_view link,
                             std::u16string_view serviceHost) {
  switch (result) {
    case kVersionNoAnswer:
      return PackNotice(u"@notice_no_server", Link(serviceHost));
    case kVersionAvailable:
      return PackNotice(u"@notice_new_version", versionText) + u"\r\n\r\n" +
             PackNotice(u"@notice_download", Link(link));
    case kVersionRequired:
      return PackNotice(u"@notice_version_required", versionText) + u"\r\n\r\n" +
             PackNotice(u"@notice_download", Link(link));
    default:
      return {};
  }
}

OrtaviaApp::OrtaviaApp(platform::fw::Display& display, OrtaviaAppConfig config)
    : Application(display), m_config(std::move(config)) {
  g_app = this;
  const platform::TimeZone zone = platform::TimeZoneInfo();
  g_timeZoneOffsetS = zone.hasStandardDate
                          ? (zone.biasOfZoneMinutes + zone.standardBiasMinutes) * 60
                          : zone.biasOfZoneMinutes * 60;
  g_daylightSaving = zone.hasDaylightDate && zone.daylightBiasMinutes != 0;
  m_comInitialised = platform::InitCom();
  OnCommandId(kIdAppAbout, [this] { OnAppAbout(); });
  OnCommandId(kIdHelp, [this] { OnHelp(); });
}

OrtaviaApp::~OrtaviaApp() {
  CloseIntro();
  m_template.reset();
  m_context.reset();
  if (m_comInitialised) platform::UninitCom();
  shellbase::SetMessageBoxAnswerer(nullptr);
  if (g_app == this) g_app = nullptr;
}

OrtaviaApp* OrtaviaApp::Get() { return g_app; }

OrtaviaDoc* OrtaviaApp::Document() const {
  return m_template ? dynamic_cast<OrtaviaDoc*>(m_template->GetDocument()) : nullptr;
}

void OrtaviaApp::CannotFind(const std::u16string& path) {
  shellbase::RunMessageBox(u"Cannot find file " + path, shellbase::kMbOk | shellbase::kMbIconError);
}

void OrtaviaApp::ClosePack() {
  if (!m_packOpen) return;
  toolkit::CloseResourcePackage();
  m_packOpen = false;
}

void OrtaviaApp::CloseIntro() {
  if (!m_intro) return;
  m_intro->Close();
  m_intro.reset();
}

bool OrtaviaApp::InitInstance() {
  // 1-2. COM (the constructor), the start tick and the program folder.
  g_startTick = platform::TickCountMs();
  m_folder = platform::PathJoin(platform::ProgramFolder(), u"");
  shellbase::SetScreenSize(GetDisplay().ScreenWidth(), GetDisplay().ScreenHeight());

  // 3-4. The skin pack and the font must be there.
  const std::u16string pack = platform::PathJoin(m_folder, kLangPackFile);
  if (toolkit::OpenResourcePackage(pack) == nullptr) {
    CannotFind(pack);
    return false;
  }
  m_packOpen = true;
  const std::u16string font = platform::PathJoin(m_folder, kFontFile);
  std::FILE* fontFile = platform::IsDirectory(font) ? nullptr : platform::OpenFile(font, "rb");
  if (fontFile != nullptr) std::fclose(fontFile);
  if (fontFile == nullptr) {
    CannotFind(font);
    ClosePack();
    return false;
  }

  // 5. The intro picture; a missing or broken one only means no intro.
  m_intro = std::make_unique<CIntroWnd>();
  if (!m_intro->LoadPicture(platform::PathJoin(m_folder, kIntroFile)) || !m_intro->Show()) {
    m_intro.reset();
  }

  // 6-8. Registry root, memory pool, interface language.
  SetRegistryKey(kRegistryRoot);
  SetAppName(kApplicationTitle);
  if (!m_config.profilePath.empty()) SetProfilePath("Settings", m_config.profilePath);
  platform::SettingsStore& settings = *Profile("Settings");
  RemoveStaleTempFiles(ProfilePath("Settings"));
  ConfigureMemoryPool(settings);
  const LanguageChoice language = ChooseInterfaceLanguage(settings, platform::SystemLanguageName());
  if (!language.warning.empty()) {
    shellbase::RunMessageBox(language.warning, shellbase::kMbOk | shellbase::kMbIconWarning);
  }

  // 9. An Internet connection: not having one is no reason to stop.
  shellbase::ShowStartupStatus(shellbase::UiText(u"@status_connecting"));
  platform::InternetRequest request;
  request.destination = platform::kInternetDestination;
  request.timeoutMs = kInternetTimeoutMs;
  uint32_t connection = 0;
  uint32_t status = 0;
  if (platform::EstablishInternet(request, &connection, &status) != 0) {
    jErrorLogDated("cannot connect to Internet");
  }

  // 10. The single-document template: the document over the context, the frame, the view.
  m_viewTarget = std::make_unique<ViewTarget>(GetDisplay());
  m_template = std::make_unique<platform::fw::SingleDocTemplate>(
      [this, &settings]() -> std::unique_ptr<platform::fw::Document> {
        m_context.reset(new (std::nothrow) OrtaviaContext(m_viewTarget.get(), settings));
        if (m_context == nullptr || !m_context->Valid()) {
          m_context.reset();
          return nullptr;
        }
        // The stored view is a centre: it stays the centre of the screen-sized view.
        m_context->ResizeView(GetDisplay().ScreenWidth(), GetDisplay().ScreenHeight());
        auto doc = std::make_unique<OrtaviaDoc>(settings, m_context.get());
        doc->mainMenuRunner = [this](std::u16string_view name, OASettings& records,
                                     std::u16string& command) {
          OrtaviaDoc* owner = Document();
          OrtaviaContext* context = m_context.get();
          // Settings a script sets wait for the start-up drawing behind the menu: it reads them.
          auto drawn = [owner, context] {
            return owner == nullptr || !owner->StarterThreadRunning() ||
                   (context != nullptr && context->firstDrawingDone.load() != 0);
          };
          return screens::RunMainMenu(name, &records, command, drawn);
        };
        if (m_config.noticesOnStderr) {
          doc->notificationSink = [](const Notification& note) {
            std::fprintf(stderr, "ortnav: notification: %s\n",
                         platform::Utf16ToUtf8(note.text).c_str());
          };
          doc->noticeSink = [](std::u16string_view text) {
            std::fprintf(stderr, "ortnav: notice: %s\n", platform::Utf16ToUtf8(text).c_str());
          };
        }
        return doc;
      },
      [] {
        auto frame = std::make_unique<CMainFrame>();
        frame->menuSource = [](uint32_t menuId) { return MainMenu(menuId); };
        return frame;
      },
      [this] { return std::make_unique<OrtaviaView>(*m_viewTarget); });

  // 11. The program-version check.
  InstallVersionCheckOemSource();
  m_versionResult = m_config.versionCheck ? m_config.versionCheck(m_newVersion, m_downloadLink)
                                          : traffic::VersionCheckRequest(m_newVersion, m_downloadLink);

  // 12. The command line: the document, the frame and the view, and the map it names.
  shellbase::ShowStartupStatus(
      shellbase::UiText(u"@status_loading_parameters"));
  if (!m_template->ProcessShellCommand(m_config.arguments) || !OpenCommandLineMap()) {
    CloseIntro();
    ClosePack();
    return false;
  }
  // The intro stays over the new frame until the start-up is done.
  if (m_intro) m_intro->Raise();
  // The frame's command 32910 opens the version check's address.
  if (auto* frame = dynamic_cast<CMainFrame*>(MainWindow())) frame->SetWebAddress(m_downloadLink);

  // 13. Sockets, the window's place and the document's start-up load; an expired version
  // closes instead.
  if (m_versionResult != kVersionExpired) {
    if (const int error = platform::StartSockets(platform::kSocketsVersion22); error != 0) {
      jErrorLogDated("WSAStartup() returns %d", error);
    } else {
      m_socketsStarted = true;
    }
    PlaceMainWindow();
    if (OrtaviaDoc* doc = Document()) doc->LoadMaps();
    // The system's notices need the frame to take them and the maps to know what to watch.
    if (m_config.watchSystem && MainWindow() != nullptr && m_context != nullptr) {
      m_watches = std::make_unique<SystemWatches>(*this, m_config.systemSources);
      m_watches->Start(MainWindow()->Handle(), *m_context);
    }
  } else if (platform::fw::Window* main = MainWindow()) {
    main->PostMessage(platform::fw::kWmClose);
  }

  // 14. The intro goes; the shell gets its task bar back.
  CloseIntro();

  // 15. The version check's answer.
  return ActOnVersionCheck();
}

bool OrtaviaApp::OpenCommandLineMap() {
  OrtaviaDoc* doc = Document();
  if (doc == nullptr || doc->PathName().empty()) return doc != nullptr;
  std::string error;
  bool damaged = false;
  if (OpenMapFile(*m_context, doc->PathName(), error, &damaged)) return true;
  if (damaged) {
    // Skipped like a damaged map of the folder: the start goes on with the others, and the
    // user is told once the texts speak the interface language.
    jErrorLogDated("%s", error.c_str());
    doc->damagedMaps.push_back(platform::AbsolutePath(doc->PathName()));
    return true;
  }
  shellbase::RunMessageBox(platform::Utf8ToUtf16(error), shellbase::kMbOk | shellbase::kMbIconError);
  return false;
}

void OrtaviaApp::PlaceMainWindow() {
  platform::fw::Window* main = MainWindow();
  if (main == nullptr) return;
  // The work area is the whole screen here; the frame leaves room for its command bar.
  if (auto* frame = dynamic_cast<CMainFrame*>(main)) {
    frame->PlaceNormal();
    return;
  }
  const platform::gdi::Rect work{0, 0, GetDisplay().ScreenWidth(), GetDisplay().ScreenHeight()};
  main->Move(work);
  main->Show(true);
}

bool OrtaviaApp::ActOnVersionCheck() {
  const std::u16string host = HostOfAddress(
      Profile("Settings")->GetString(traffic::kBrevmoServerSetting, traffic::kDefaultBrevmoServer));
  const std::u16string notice = VersionNotice(m_versionResult, m_newVersion, m_downloadLink, host);
  OrtaviaDoc* doc = Document();
  if (!notice.empty() && doc != nullptr && !doc->Closed()) doc->PostNotification(notice);
  switch (m_versionResult) {
    case kVersionRequired:
    case kVersionExpired:
      ClosePack();
      return false;
    default:
      return true;
  }
}

int OrtaviaApp::ExitInstance() {
  // Nothing is posted to a frame that is going.
  m_watches.reset();
  CloseIntro();
  if (OrtaviaDoc* doc = Document()) doc->SaveOnClose();
  m_template.reset();
  m_context.reset();
  if (m_socketsStarted) {
    platform::StopSockets();
    m_socketsStarted = false;
  }
  jMemPool::Destroy();
  ClosePack();
  if (m_comInitialised) {
    platform::UninitCom();
    m_comInitialised = false;
  }
  return Application::ExitInstance();
}

bool OrtaviaApp::OnIdle(int count) {
  bool again = m_idleHook && m_idleHook();
  // A request for memory is answered even while no message comes; the command bar's buttons
  // follow the commands' states.
  if (auto* frame = dynamic_cast<CMainFrame*>(MainWindow())) {
    frame->FreeMemoryIfAsked();
    if (m_watches != nullptr && m_context != nullptr) m_watches->FollowMaps(*m_context);
    if (frame->CommandBar() != nullptr) frame->CommandBar()->UpdateStates();
  }
  // The start-up drawing ended: what shows its frame paints again.
  if (!m_firstDrawingSeen && m_context != nullptr && m_context->firstDrawingDone.load() != 0) {
    m_firstDrawingSeen = true;
    screens::RefreshOpenMenu();
    for (platform::fw::Window* w : TopLevelWindows()) w->Invalidate();
  }
  return Application::OnIdle(count) || again;
}

void OrtaviaApp::RequestClose() {
  if (platform::fw::Window* main = MainWindow()) {
    main->OnClose();
  } else {
    PostQuitMessage(0);
  }
}

void OrtaviaApp::OnHelp() {
  if (!platform::ShellOpen(platform::PathJoin(m_folder, kHelpFile))) {
    jErrorLogDated("cannot open the help file %s",
                   platform::ToNativePath(platform::PathJoin(m_folder, kHelpFile)).c_str());
  }
}

void OrtaviaApp::OnAppAbout() {
  OrtaviaDoc* doc = Document();
  const bool fullScreen = shellbase::Host().LeaveFullScreenForDialog();
  CAboutDlg box(shellbase::GetUiCodePage(), m_context.get(),
                doc != nullptr ? doc->login : std::u16string());
  box.DoModal();
  shellbase::Host().RestoreFullScreen(fullScreen);
  if (m_context) m_context->Invalidate(0);
}

}  // namespace shell
