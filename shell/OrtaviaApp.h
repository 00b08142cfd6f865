// The application object of the navigator: start-up (InitInstance), the message loop of the
// framework, and the exit. It checks the skin pack and the font, shows the intro picture with
// its status line, fixes the registry root and the memory pool, chooses the interface
// language, asks for an Internet connection, runs the program-version check, makes the
// document, the frame and the view (the single-document template), starts the sockets and hands
// over to the document's start-up load; afterwards it acts on the version check's answer.
//
// It also keeps the globals its constructor sets (the time zone's offset and daylight flag,
// the start tick) and carries the Information and Help commands. One application exists at a
// time (Get). It owns the engine context, which lives from the document's making to the exit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/Application.h"
#include "platform/fw/DocTemplate.h"
#include "shell/frame/SystemWatches.h"

namespace shell {

class CIntroWnd;
class OrtaviaContext;
class OrtaviaDoc;
class ViewTarget;

inline constexpr char16_t kApplicationTitle[] = u"Trafeo@Brevmo";
inline constexpr char16_t kRegistryRoot[] = u"Zandro";
inline constexpr char16_t kLangPackFile[] = u"LangPack.rsr";
inline constexpr char16_t kFontFile[] = u"system.oaf";
inline constexpr char16_t kIntroFile[] = u"oa_intro.gif";
inline constexpr char16_t kHelpFile[] = u"Help/OrtaviaManual.htm";
inline constexpr uint32_t kIdAppAbout = 57664;
inline constexpr uint32_t kIdHelp = 57670;
inline constexpr uint32_t kIdOpenNoticeLink = 32910;
inline constexpr uint32_t kInternetTimeoutMs = 60000;

// The version check's answers.
inline constexpr int kVersionNoAnswer = -1;
inline constexpr int kVersionAvailable = 0;
inline constexpr int kVersionRequired = 1;
inline constexpr int kVersionExpired = 2;

using VersionCheck = std::function<int(std::u16string& versionText, std::u16string& link)>;

struct OrtaviaAppConfig {
  std::u16string profilePath;              // the Settings key's file; empty: under the root
  std::vector<std::u16string> arguments;   // the command line: a map file to open
  VersionCheck versionCheck;               // empty: the traffic client's check
  bool noticesOnStderr = false;            // a run without a person: notices printed, no window
  bool watchSystem = false;                // removed storage and low memory from the system
  SystemWatchSources systemSources;        // where those are read
};

// Set by the application's constructor from the platform's time zone.
int32_t TimeZoneOffsetSeconds();
bool DaylightSavingZone();
// The tick count when the start-up began.
uint32_t StartTick();

// The notice a version-check result gives (outside texts HTML-escaped); empty for none.
std::u16string VersionNotice(int result, std::u16string_view versionText,
                             std::u16string_view link, std::u16string_view serviceHost);
// The host part of an address ("http://host:port/path" -> "host").
std::u16string HostOfAddress(std::u16string_view address);

class OrtaviaApp : public platform::fw::Application {
 public:
  OrtaviaApp(platform::fw::Display& display, OrtaviaAppConfig config);
  ~OrtaviaApp() override;

  static OrtaviaApp* Get();

  // Steps 1 to 15 of the start; false ends the program (ExitInstance still runs).
  bool InitInstance() override;
  // Releases what the start took (document, context, sockets, memory pool, COM).
  int ExitInstance() override;
  // The idle hook (the input script's steps) first, then a first drawing that finished
  // repaints the windows.
  bool OnIdle(int count) override;
  void SetIdleHook(std::function<bool()> hook) { m_idleHook = std::move(hook); }

  // The close request of a signal or a script: the main frame closes as its window's close
  // does; before the frame exists the loop simply ends.
  void RequestClose();

  OrtaviaDoc* Document() const;
  OrtaviaContext* Context() const { return m_context.get(); }
  platform::fw::SingleDocTemplate* DocTemplate() const { return m_template.get(); }
  // The program folder, ending in a separator.
  const std::u16string& Folder() const { return m_folder; }
  int VersionCheckResult() const { return m_versionResult; }

  // The Information box (57664, "info", "rs_info") and Help (57670, "help").
  void OnAppAbout();
  void OnHelp();

 private:
  // The message of a missing file ("Cannot find file " and the path) in an error box.
  void CannotFind(const std::u16string& path);
  bool OpenCommandLineMap();
  void PlaceMainWindow();
  void CloseIntro();
  void ClosePack();
  bool ActOnVersionCheck();

  OrtaviaAppConfig m_config;
  std::u16string m_folder;
  std::function<bool()> m_idleHook;
  std::unique_ptr<CIntroWnd> m_intro;
  std::unique_ptr<ViewTarget> m_viewTarget;
  std::unique_ptr<OrtaviaContext> m_context;
  std::unique_ptr<platform::fw::SingleDocTemplate> m_template;
  std::unique_ptr<SystemWatches> m_watches;
  std::u16string m_newVersion;
  std::u16string m_downloadLink;
  int m_versionResult = 3;
  bool m_comInitialised = false;
  bool m_socketsStarted = false;
  bool m_packOpen = false;
  bool m_firstDrawingSeen = false;
};

}  // namespace shell
