// The program's one document: the engine context's partner, the traffic-service settings and
// the traffic worker, the start-up load (LoadMaps), the close work (SaveOnClose), the messages
// and notifications, and two threads: the starter thread (the first drawing while the start
// menu is shown) and the map-update thread. It is the shell's host (ShellHost), so the skin
// toolkit and host reach it without knowing it; one global pointer refers to it.
//
// The map-update thread waits on a condition variable for download requests (StartMapUpdate)
// and for its stop flag. Each request runs the traffic client's download with the map set's
// busy flag and the document's busy byte set, then hands its notices and its result to the
// user-interface thread (RunPostedWork, which the context's paint entry calls) and asks for a
// paint. The close work cancels a running download, waits up to 30 s for the thread (logging
// when it has to wait longer) and always joins it.
//
// Where the operations live:
//   OrtaviaDoc.cpp           construction, destruction, settings, GetDocument, the host rows
//   OrtaviaDocStartup.cpp    LoadMaps, the map scan, the starter thread
//   OrtaviaDocClose.cpp      SaveOnClose
//   OrtaviaDocMessages.cpp   ShowMessage, ShowResourceMessage, PostNotification
//   OrtaviaDocFailures.cpp   TellDamagedMaps, TellSettingsNotSaved
//   OrtaviaDocUpdate.cpp     StartMapUpdate, the map-update thread, RefreshJams, RefreshJamsNow
//   OrtaviaDocFrame.cpp      full screen through the main frame
//   OrtaviaDocCommands.cpp   the document commands: maps, search, bookmarks, GPS, route file,
//                            link, named menus, defaults
//   OrtaviaDocPointActions.cpp  ApplyPointAction and the shell host's point action
//   OrtaviaDocScreenshot.cpp MakeScreenshot
//   CommandSet*.cpp          the command table, the main menus and their handlers
//   SettingsRecords.cpp, NamedCommands.cpp, RouteListing.cpp   the settings menu's records, the
//                            named commands, the saved routes' list and save
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/fw/DocTemplate.h"
#include "shell/commands/CommandIds.h"
#include "shell/commands/HardwareKeys.h"
#include "shell/doc/MapUpdateDownload.h"
#include "host/ShellHost.h"
#include "traffic/CheckUpdates.h"
#include "traffic/reports/ReportMessages.h"

class jGPSContext;
class OASettings;
struct jGeoPoint;
struct jPointNode;

namespace screens {
class CAtlasDlg;
class CBMarksDlg;
class CFullSearch;
class CLegendDlg;
class CRouteDlg;
class CRPointsDlg;
}  // namespace screens

namespace shell {

class CMainFrame;
class CNotificationWnd;
class OrtaviaContext;
class OrtaviaDoc;
class OrtaviaTrafficWorker;

// The document and its context; null while there is none.
OrtaviaDoc* GetDocument();
jGPSContext* GetContext();

// The link opening of notifications with the link command (kCmdOpenLink) filled in.
inline constexpr char16_t kOpenLinkOpening[] = u"<a href=\"cmd:32910\">";
// Posted notices go to the tray after this long; start-up ones stay on screen.
inline constexpr uint32_t kPostedNotificationMs = 20000;
// The close work's waits.
inline constexpr uint32_t kUpdateThreadStopWaitMs = 30000;
// The margin of the next jam refresh time.
inline constexpr int64_t kJamRefreshMarginS = 30;
// The map-update result from which on the download failed.
inline constexpr uint32_t kUpdateFailedFrom = 0x10000;
// The skin menu shown at start-up while the first drawing runs.
inline constexpr char16_t kStartMenuName[] = u"StartUp1";
inline constexpr char16_t kMainScreensMenu[] = u"mainscreens";

// One notification as the document hands it to the screen: the page, the title, the identity
// ({n-3C1E-4C25-A7AD-91F6291BA6B8}, n counting notifications), the link's address and how long
// it stays (0: on screen until closed).
struct Notification {
  std::u16string text;  // as posted, "\r\n" already turned into "<br>"
  std::u16string page;
  std::u16string title;
  std::u16string identity;
  std::u16string linkAddress;
  uint32_t linkCommand = kCmdOpenLink;
  uint32_t closeCommand = kCmdNotificationClose;
  uint32_t iconId = kCmdNotificationClose;
  uint32_t durationMs = 0;
  bool forcedOnScreen = false;
};

class OrtaviaDoc : public shellbase::ShellHost, public platform::fw::Document {
 public:
  // settings: the Settings key, which outlives the document. context may be null (no view).
  // Becomes the global document and the shell's host; starts the traffic worker.
  OrtaviaDoc(platform::SettingsStore& settings, OrtaviaContext* context);
  // The close work (nothing when done), then the threads, the worker and the host.
  ~OrtaviaDoc() override;
  OrtaviaDoc(const OrtaviaDoc&) = delete;
  OrtaviaDoc& operator=(const OrtaviaDoc&) = delete;

  platform::SettingsStore& Settings() { return m_settings; }
  OrtaviaContext* Context() const { return m_context; }
  OrtaviaTrafficWorker& TrafficWorker() { return *m_worker; }

  // The whole-settings save: the atlas, every value written at "save", then the flush; a
  // settings file that cannot be written is told in a message box.
  bool SaveSettings();
  // The close work's writes (after the threads have stopped), ending with SaveSettings.
  bool WriteCloseSettings();

  // ---- Start-up load and close work
  // The start-up load, once, after the window exists.
  void LoadMaps();
  // The close work, once: the threads stopped and joined, the settings written, the maps
  // closed. Later calls do nothing.
  void SaveOnClose();
  bool Closed() const { return m_closed; }
  // The map files under the program folder and the storage cards (at most 256 kept), and the
  // named maps' choice among them: the view the start opens with.
  static std::vector<std::u16string> ScanMaps();
  // Waits for the starter thread (the view does before its first paint).
  void JoinStarterThread();
  // With no map on show: the listed map under the view, else the current or first listed map at
  // its own centre and scale.
  void ShowMapUnderView();
  // The map of "RecentFile" when it is in the table, under the view when the view lies on it,
  // else at its own centre and scale; false (nothing changed) when it is not there or will not
  // open.
  bool ShowRecentMap();
  // The current map's own centre and scale.
  void ShowMapOwnView();

  // ---- Failures told to the user (OrtaviaDocFailures.cpp)
  // Map files that were there but could not be opened (damaged, cut short, not a map), whole
  // paths, to be told by TellDamagedMaps; the start-up load and the command line's map add them.
  std::vector<std::u16string> damagedMaps;
  // One message box naming each of damagedMaps as damaged and skipped, in the interface
  // language; the list is emptied. Nothing when it is empty.
  void TellDamagedMaps();
  // The message box of a settings file that could not be written.
  void TellSettingsNotSaved();

  // ---- Messages and notifications (user-interface thread)
  // The timed message box (flags: 16 error, 48 warning, 3 yes/no/cancel, 4 yes/no); its
  // result, 1 OK, 2 Cancel, 6 Yes, 7 No. ShowResourceMessage: -1 when the string is missing.
  int ShowMessage(std::u16string_view text, uint32_t flags) override;
  int ShowResourceMessage(uint32_t id, uint32_t flags);
  // Shows text as a notification and keeps its link's address.
  void PostNotification(std::u16string_view text);
  // The start-up form: on screen until closed.
  void PostStartupNotification(std::u16string_view text);
  const std::u16string& LinkAddress() const { return m_linkAddress; }
  // Where notifications go instead of their window (tests); every one is also kept in
  // Notifications() (the latest few).
  std::function<void(const Notification&)> notificationSink;
  const std::vector<Notification>& Notifications() const { return m_notifications; }
  // The notification windows on screen (closed ones are dropped at the next notification).
  const std::vector<std::unique_ptr<CNotificationWnd>>& NotificationWindows() const {
    return m_notificationWindows;
  }
  // Where the message box goes instead of the dialog (a script's answer, a test); 0 shows the
  // dialog.
  std::function<int(std::u16string_view text, uint32_t flags)> messageAnswer;
  // A short notice of what a choice did (the timed message's notice form, closing itself);
  // each is kept in Notices() (the latest few). noticeSink takes them instead of the box (a run
  // without a person, tests); without a screen they go to standard error.
  void ShowNotice(std::u16string_view text);
  std::function<void(std::u16string_view text)> noticeSink;
  const std::vector<std::u16string>& Notices() const { return m_notices; }

  // ---- Map update and jams
  // Wakes the map-update thread (made on first use) for one download.
  void StartMapUpdate();
  // The jam refresh of timer 23: the next download and the timer re-armed.
  void RefreshJams();
  // The refresh command: redraw, refresh and apply the jams at once.
  void RefreshJamsNow();
  bool UpdateBusy() const { return m_updateBusy.load() != 0; }
  bool UpdateThreadMade() const { return m_updateThread.joinable(); }
  // Downloads run since the start (tests wait for them).
  uint32_t UpdatesDone() const;
  // Downloads of this run that came whole (the script's "await downloads").
  uint32_t DownloadsCompleted() const { return m_downloadsCompleted.load(); }
  // Blocks until at least count downloads ran or timeoutMs passed (tests, benchmarks).
  bool WaitForUpdates(uint32_t count, uint32_t timeoutMs);
  // Runs what the map-update thread left for the user-interface thread (notices, the result).
  void RunPostedWork();
  // Each network step's bound of the download (tests shorten it).
  int updateStepTimeoutMs = 10000;
  // The next refresh time (local seconds), 0 = none.
  int64_t nextJamRefreshS = 0;

  // ---- Document commands (OrtaviaDocCommands.cpp, OrtaviaDocPointActions.cpp,
  // OrtaviaDocScreenshot.cpp) and the command set (CommandSet*.cpp)
  // The map choice: the maps found, named through "filelist", chosen and opened.
  void OpenMaps();
  // Point actions: 1, 2 show (centre on point, or fit point..corner), 3 start, 4 finish,
  // 5 bookmark, 6 intermediate point. record keeps a finish among the recent ones.
  void ApplyPointAction(int type, const jGeoPoint& point, const jGeoPoint& corner,
                        std::u16string_view name, bool record);
  void OpenSearch(std::u16string_view what, std::u16string_view mode, bool choose);
  // The bookmarks screen; renameNode may name a bookmark to rename at once.
  void OpenBookmarks(jPointNode* renameNode = nullptr);
  // The modal runs of the map choice, the bookmarks, the address search, the route legend, the
  // saved routes and the route points screens, set up and read by the command around them (a
  // script or a test runs them instead); unset: the screen's own DoModal.
  std::function<int(screens::CAtlasDlg& dialog)> mapChoiceDialog;
  std::function<int(screens::CBMarksDlg& dialog)> bookmarksDialog;
  std::function<int(screens::CFullSearch& dialog)> searchDialog;
  std::function<int(screens::CLegendDlg& dialog)> legendDialog;
  std::function<int(screens::CRouteDlg& dialog)> routesDialog;
  std::function<int(screens::CRPointsDlg& dialog)> routePointsDialog;
  void ToggleGps();
  void ConnectGps();
  void SaveRouteFile();
  // The notification's link address; without one the main frame's web address.
  void OpenLinkAddress();
  // The screenshot's file, or empty when none was written.
  std::u16string MakeScreenshot();
  // The user's screenshot: MakeScreenshot, then a notice naming the file written.
  void MakeScreenshotAndTell();
  // The notice of a bookmark just added under its name.
  void TellBookmarkAdded(std::u16string_view name);
  void OpenNamedMenu(std::u16string_view name) override;
  void RestoreDefaults();
  bool SaveBookmarks();
  // The map file at path as the current map, with the view's centre-and-scale rule.
  bool OpenMapFile(const std::u16string& path);
  // The saved routes read from "routes.dat" (start-up) and written back.
  bool SaveRoutesList() override;
  void ShowMainMenu() override;
  void DoPointAction(int type, const void* point, const void* corner, void* name, void* record,
                     int flag) override;
  // The main menu (the application installs it; tests put their own): its answer and command,
  // as RunMainMenu's. Unset: no menu opens.
  std::function<int(std::u16string_view name, OASettings& records, std::u16string& command)>
      mainMenuRunner;
  // The main frame's full-screen state and switch (the frame installs them; unset: the
  // document's own flag and the shell's state).
  std::function<bool()> frameFullScreen;
  std::function<void(bool on, bool repaint)> setFrameFullScreen;
  // The main window's minimize (the frame installs it).
  std::function<void()> minimizeFrame;
  // The "Route Name" entry: true (OK) with name changed to the typed text. Unset: the text
  // entry dialog.
  std::function<bool(std::u16string& name)> routeNameEntry;
  bool AskRouteName(std::u16string& name);
  // The route file name of the route loaded or saved last; the "Remove Route" clears it.
  std::u16string routeFileName;
  // The starter thread's body (the first drawing while the start menu is shown); unset: the
  // start-up drawing (StarterThread::Run).
  std::function<void(OrtaviaContext&)> starterBody;
  // The starter thread was started and not joined yet (user-interface thread).
  bool StarterThreadRunning() const { return m_starterThread.joinable(); }

  // ---- ShellHost
  jGPSContext* GetContext() override;
  // The menus' named commands and settings records (NamedCommands.h, SettingsRecords.h).
  int ExecuteNamedCommand(std::u16string_view name) override;
  int ApplySettingsSubset(OASettingRecord* records, int32_t count) override;
  bool IsFastFind() override { return fastFind; }
  int GameInputState() override { return useButtons; }
  // Wanted and closed: open (2 when the device gives the keys). Open: close (1 when it takes
  // them back). Not wanted: closed first when open, then 0; wanted: 1, then opened at once.
  void OpenGameInput();
  void CloseGameInput();
  void SetGameInputWanted(bool wanted);
  bool IsNightPalette() override;
  void InvalidateMap(bool full) override;
  // The start-up status line: through StatusLine().
  void ShowStartupStatus(std::u16string_view text) override;
  // Where the document's status texts go: the application's status line (nothing until set).
  static std::function<void(std::u16string_view)>& StatusLine();

  // ---- The main frame (OrtaviaDocFrame.cpp)
  // The application's main window as the main frame, or null (no application, another window).
  static CMainFrame* MainFrame();
  // Full screen around a modal dialog, through the frame; without one nothing changes.
  bool LeaveFullScreenForDialog() override;
  void RestoreFullScreen(bool previous) override;
  using shellbase::ShellHost::RestoreFullScreen;
  // Full screen on or off through the frame (with repaint); without a frame the shell's state
  // of the main window alone.
  void SetFrameFullScreen(bool on);

  // ---- Service settings
  std::u16string updateServer;
  std::u16string trafficServer;
  std::u16string login;
  std::u16string password;
  uint16_t updatePort = traffic::kDefaultUpdatePort;
  uint16_t trafficPort = kDefaultReportPort;
  int32_t connectAttempts = 3;
  uint16_t connectWaitS = 1;
  uint16_t connectTimeoutS = 60;
  bool logConversations = true;
  bool holdConnection = false;

  // ---- Switches read with the document
  bool clearJams = true;
  // The game input, from "UseButtons": 0 not used, 1 wanted but closed, 2 open (the device's
  // application keys come to this program). The frame, the key settings and the close work all
  // act on this one state.
  int32_t useButtons = 0;
  std::array<uint32_t, kHardwareKeyCount> buttons{};
  std::array<uint32_t, kHardwareKey2Count> buttons2{};
  std::array<uint32_t, kJoystickKeyCount> joystick{};
  bool fastFind = false;
  bool warnErrorUpdate = false;
  int32_t contextMenuMode = 0;
  bool pauseGps = false;
  bool autoStartGps = false;
  bool showStartMenu = true;
  bool startMenuOpen = false;
  bool oldSystem = false;
  std::u16string mainScreenMenu;

  // ---- Read at the start-up load, written at close
  bool fullScreen = true;
  bool perspectiveScreen = false;
  bool buildings3D = false;
  bool sights3D = false;
  int32_t sysIcon = 0;

  // ---- Settings records
  // The new-message switch of the settings menu (no setting of its own).
  bool showNewSms = true;

 private:
  void ReadDocumentSettings();
  void LoadStartupSettings();
  void ShowStatus(std::u16string_view key);
  void Notify(std::u16string_view text, bool startup);
  void OpenFoundMaps(const std::vector<std::u16string>& found);
  // The current map's path; empty when none is open.
  static std::u16string CurrentMapPath(OrtaviaContext& context);
  // Adds the map file at path to the map table unless it is listed; false when it is neither
  // listed nor there.
  static bool JoinMapTable(OrtaviaContext& context, const std::u16string& path);
  // The map the command line opened stays in the table and current, at the view it has.
  void KeepNamedMap(const std::u16string& path);
  void UpdateThreadBody();
  void RunOneUpdate(const MapUpdateSettings& settings, int stepTimeoutMs, bool warnError);
  // Joins a thread, logging when it takes longer than waitMs.
  static void JoinLogged(std::thread& thread, uint32_t waitMs, const char* line);

  platform::SettingsStore& m_settings;
  OrtaviaContext* m_context;
  std::unique_ptr<OrtaviaTrafficWorker> m_worker;
  bool m_closed = false;
  bool m_loaded = false;
  std::u16string m_linkAddress;
  std::vector<Notification> m_notifications;
  std::vector<std::u16string> m_notices;
  std::vector<std::unique_ptr<CNotificationWnd>> m_notificationWindows;

  std::thread m_starterThread;

  // The map-update thread and its requests.
  std::thread m_updateThread;
  mutable std::mutex m_updateMutex;
  std::condition_variable m_updateCv;
  uint32_t m_updateRequests = 0;
  // The settings of the latest request and the switches the thread reads, copied with it.
  MapUpdateSettings m_requestSettings;
  int m_requestStepTimeoutMs = 0;
  bool m_requestWarnError = false;
  uint32_t m_updatesDone = 0;
  bool m_updateStop = false;
  std::atomic<uint8_t> m_updateBusy{0};
  std::atomic<uint32_t> m_downloadsCompleted{0};
  // Left by the thread for the user-interface thread.
  std::mutex m_postedMutex;
  std::vector<std::u16string> m_postedNotices;
  bool m_postedResult = false;
  uint32_t m_postedResultValue = 0;
};

}  // namespace shell
