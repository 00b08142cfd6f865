// The application's engine context: the GPS level plus the program's settings. Values the
// engine has a field for are applied to it; the others are kept here by name.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gps/context/jGPSContext.h"
#include "platform/files/SettingsStore.h"
#include "platform/gdi/Dib8.h"

namespace shell {

class ContextHost;
class OrtaviaDoc;
struct MarkerButtons;

// The view's timers the context and the document arm: the jam reload at the jams' expiry, the
// next step of the GPS port search, the periodic jam refresh.
inline constexpr uint32_t kJamTimerId = 16;
inline constexpr uint32_t kPortSearchTimerId = 1512;
inline constexpr uint32_t kJamRefreshTimerId = 23;
// ApplyJams' answer while the user ignores the jams.
inline constexpr int kJamsIgnoredByUser = -1;
inline constexpr uint32_t kPortSearchStepMs = 500;
// The jam timer is armed only for a delay above this many milliseconds.
inline constexpr int64_t kMinJamTimerMs = 7;
// Steps of kPortSearchStepMs each candidate port gets to deliver data.
inline constexpr uint16_t kPortSearchSteps = 10;
// A round over the candidates that finds no receiver is repeated, one step later, until the
// search has run this long: a receiver still being set up (a USB or Bluetooth device, a slow
// relay) appears a few seconds after the GPS button was pressed.
inline constexpr uint32_t kPortSearchTimeMs = 30000;
// The last candidate port of the search and the two baud indices it tries (4800, 9600).
inline constexpr uint16_t kLastSearchPort = 9;
inline constexpr uint16_t kLastSearchSpeedIndex = 4;
// The jam refresh period the document starts with (minutes).
inline constexpr uint8_t kDefaultJamRefreshMinutes = 3;

// Forgets the map-version mismatch last reported, so the next one is reported again (tests).
void ForgetReportedMapVersion();

// The wait-cursor switch ("WaitCursor"), one flag for the program, set when the context reads
// its settings.
bool WaitCursorEnabled();
void SetWaitCursorEnabled(bool on);

// The document's GPS states.
inline constexpr int kGpsOff = 0;
inline constexpr int kGpsOn = 1;
inline constexpr int kGpsPaused = 2;
inline constexpr int kGpsPausedFollowing = 3;

// "Search GPS on COM%d %d..." in the interface language; baud indices outside 1..8 show 0.
std::u16string GpsPortSearchText(int port, int baudIndex, int codePage);

class OrtaviaContext : public jGPSContext {
 public:
  // Reads the context's settings from the key (which outlives the context).
  OrtaviaContext(platform::fw::PresentTarget* display, platform::SettingsStore& settings);

  // ==== Paint entry, jams, route points, GPS port search and tuning ====
  // (OrtaviaContextFrame.cpp, OrtaviaContextJams.cpp, OrtaviaContextPortSearch.cpp,
  // OrtaviaContextRoute.cpp). The five locks and the tick source are the screen level's: each
  // lock its own recursive critical section, the tick the platform's millisecond count.

  // The night palette.
  bool IsNight() const override;
  // The lower level's add; a point added to a route with a finish, while the route line is not
  // being edited, is also kept among the recent finishes.
  int AddRoutePoint(const jGeoPoint& point) override;
  // The drawing level's jam load as the program has it: ApplyJams(flag).
  int LoadJams(int flag) override;
  // Loads the current map's jams, tells the user when the map is too old for the jam file (a
  // box when interactive, else one notice per version triple) and arms the jam timer for the
  // expiry. The loader's result; kJamsIgnoredByUser, loading nothing, while jamsIgnored is set.
  int ApplyJams(int interactive);
  // Set while the user has switched the jams off ("Ignore jams") in this run: no download,
  // refresh, reload or expiry brings them back; jam files that arrive meanwhile are kept for
  // when the user switches them on again (which clears this first).
  bool jamsIgnored = false;
  double RunLabelScale2() const override;
  // One frame: the pending reloads, the pending map switch, then the GPS level's frame, with
  // the status texts held back while following at a small scale; the port search's text.
  void Paint(DeviceContext dc, const jBox& rect);
  // One step of the search for a GPS receiver over ports 1 to 9 at 4800, then 9600 baud
  // (timer 1512 with start 1; the GPS switch with start 1 or 0), round after round for
  // kPortSearchTimeMs; then the user is told that no receiver was found. Minus the port being
  // tried while the search runs (0 between rounds), the port state once a receiver answered,
  // else 0.
  int SearchGpsPort(int start);
  bool PortSearchRunning() const { return portSearchStep.load() > 0; }
  // The search text of the current candidate ("Search GPS on COM%d %d..."); between rounds the
  // next round's first.
  std::u16string PortSearchText() const;
  // Whether the map shows the search text: while the search runs and its candidate has not
  // spoken yet. A candidate that talks is found at the search's next step; until then the map
  // already follows its fixes and the text would stand over the drive.
  bool PortSearchTextShown();
  // Adds the point to the recent finishes and saves "bmfinish.dat"; an unset point (latitude pi
  // or more) is not kept.
  void RecordRecentFinish(double latitude, double longitude);

  // The view's timers (jam reload 16, port search 1512, jam refresh 23): on the view window
  // when the display is one; the period armed is kept either way (0: not armed).
  virtual void SetViewTimer(uint32_t id, uint32_t periodMs);
  virtual void KillViewTimer(uint32_t id);
  uint32_t ViewTimerPeriod(uint32_t id) const;

  // The last map-update download's result (the files stored), set by the map-update thread.
  std::atomic<uint32_t> updateResult{0};
  // The confirmation switch ("subset_confirm"), switched on by the document.
  uint8_t confirmation = 0;
  // The port search (its steps left are portSearchStep): the port tried (0..9) and its baud
  // index.
  uint16_t searchPort = 0;
  uint16_t searchSpeedIndex = kDefaultBaudIndex;

  void SetDocument(OrtaviaDoc* doc) { m_doc = doc; }
  OrtaviaDoc* Document() const { return m_doc; }

  // Sets the finish; when that succeeds, stores it at once and records it among the recent
  // finishes.
  int SetFinish(const jGeoPoint& point) override;
  // The login followed by the password, low bytes, into buffer: at most length - 1 bytes and a
  // terminator inside the given length; length becomes the bytes of text written.
  int GetJamKeyText(char* buffer, int32_t& length) override;

  // A context setting by its name: the engine field that holds it, else the value kept here
  // (or its default from the table).
  int32_t Value(std::string_view name) const;
  void SetValue(std::string_view name, int32_t value);
  uint32_t TouchButtons() const { return static_cast<uint32_t>(Value("TouchButtons2")); }
  bool IsNightPalette() const { return Value("Palette") != 0; }

  // The values written at the whole-settings save and at close. The close writes read the
  // finish and the intermediate points with the route line's switch cleared for the moment.
  void WriteSaveSettings();
  void WriteCloseSettings();

  // ==== The overrides through which the engine reaches the application ====
  // Where they live:
  //   OrtaviaContextView.cpp     view moves with their status ids, keys, invalidate, follow,
  //                              stylus selection, the jam-report question, the view pop-up
  //   OrtaviaContextStatus.cpp   status texts, the title and the map extras, the clock, the
  //                              code page, the map-table hook, pattern fill, small helpers,
  //                              the named events and arrival told to the driver
  //   OrtaviaContextPort.cpp     resume, GPS silence, the port with the backlight, the NMEA
  //                              tick, the port-search text, the GPS pause, game input
  //   OrtaviaContext3D.cpp       Draw3DFrame, Reset3DView, the ready test
  //   OrtaviaContextPaint.cpp    PaintBackBuffer, PaintFurniture and the on-screen buttons
  //   OrtaviaContextOverlays.cpp ShowOverlays, the marker buttons, the panel bottom, the
  //                              language's conversion of map texts
  ~OrtaviaContext() override;

  // The program's windows (may be null: the display's redraw request serves alone). The host
  // outlives the context or is detached first. The view timers armed while there was no view
  // (the start menu runs before it: its "GPS on" starts the port search) are armed on the
  // host's view when it comes.
  void SetHost(ContextHost* host);
  ContextHost* Host() const { return m_host.load(); }

  // Map extras: the map's ".*.txt" information texts, then the address index's refresh.
  void LoadMapExtras();
  void OnMapChanged() override { LoadMapExtras(); }
  bool SetView(double scale, const jGeoPoint* point, const jPoint* anchor) override;
  bool ViewBack() override;
  bool ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double factor) override;
  bool PanLeft() override;
  bool PanUp() override;
  bool PanRight() override;
  bool PanDown() override;
  bool ZoomIn() override;
  bool ZoomOut() override;
  bool CenterOnScreenPoint(int32_t x, int32_t y) override;
  // 1 once the first drawing is done and drawing is not held.
  int IsDrawReady() const;
  int ShellHook() override { return IsDrawReady(); }
  int OnKeyRight(int32_t x, int32_t y) override;
  // The action key or a tap on the map (engine: OnKeyAction).
  int OnPointAction(int32_t x, int32_t y);
  int OnKeyAction(int32_t x, int32_t y) override { return OnPointAction(x, y); }
  int RequestJamReport(int32_t chart) override;
  void SetFollowPosition(int on, int argument) override;
  void Invalidate(int full) override;
  std::u16string GetStatusText() override;
  std::u16string GetDrawingText() override;
  std::u16string GetSeekingText() override;
  std::u16string GetIndexingText() override;
  std::u16string GetScanningText() override;
  std::u16string GetLoadingText(const char16_t* mapName, int flag) override;
  std::u16string GetApplyingJamsText() override;
  // The main window's title from the current map, then the map's extras.
  void UpdateTitle();
  void SetStylusSelect(int value);
  uint8_t StylusSelect() const { return m_stylusSelect; }
  // Only while the status display is on and for a text that is not empty; dc null: the window.
  void ShowStatusText(DeviceContext dc, const char16_t* text) override;
  int GetCodePage() const override;
  void ShowClock(int on) override;
  // The 3D library initialised for the main window when the 3D view is on, then the buffers.
  int Draw3DFrame(DeviceContext dc, int32_t width, int32_t height);
  int AllocBackBuffers(DeviceContext dc, int32_t width, int32_t height) override {
    return Draw3DFrame(dc, width, height);
  }
  // The map and the road-graph overlay; the buttons, scale bar and compass are the furniture.
  void PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                       int32_t height) override;
  void PaintFurniture(DeviceContext dc) override;
  void OnResume() override;
  void OnGpsSilence(uint32_t silenceLimitMs, uint32_t lastFixMs) override;
  // The document's "ErrorUpdate" (a failed download with "WarnErrUpd" on) is told to the user;
  // every other named event (the turn words) goes on to the lower level's silent hook.
  void OnNamedEvent(const char16_t* name, int flag) override;
  // Arrival at the finish is told to the user.
  void OnArrival() override;
  // A map closed because its file changed is told to the user (TakeLostMapFiles).
  void OnMapFileLost(std::u16string_view path) override;
  // The paths of the maps closed so since the last call, oldest first; any thread.
  std::vector<std::u16string> TakeLostMapFiles();
  int OpenPort() override;
  int ClosePort() override;
  int ReadNmea() override;
  void OnMapTableChanged() override;
  int AllowPatternFill() const override;
  // The night or day palette of the drawing; the interface colours read it through the
  // document's host.
  void SetNightPalette(int on);

  // The overlay pass over a finished frame (the screen context's overlay operation).
  void ShowOverlays(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height);
  void PaintOverlays(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                     int32_t height) override {
    ShowOverlays(dc, x, y, width, height);
  }
  void DrawMarkerButtons(DeviceContext dc);
  // Where the marker buttons lie on this context's view and screen.
  MarkerButtons MarkerButtonLayout();
  void DrawAppOverlays(DeviceContext dc) override { DrawMarkerButtons(dc); }
  int32_t PanelBottom() const override;

  // ---- Helpers of the shell ----
  // Pixels per typographic point.
  double PointScale() const;
  // Stores the auto-zoom level clamped to 1..10; true when it changed.
  bool SetAutoZoomScale(int level);
  // 1 while texts are drawn large.
  int IsTextLarge() const { return textScale != 1.0 ? 1 : 0; }
  // flag 0 clears the back buffer; 1 renders it whole at the screen size in the 3D view.
  void Reset3DView(int flag);
  // Status text of the GPS port search: port and the baud rate of baudIndex (0 outside 1..8).
  void ShowPortSearchText(int port, int baudIndex);
  // The document's GPS pause: kGpsOff, kGpsOn, kGpsPaused, kGpsPausedFollowing.
  void PauseGps();
  void ResumeGps();

  // ---- State of the overrides ----
  std::atomic<int16_t> markerMode{0};      // 0 none, 1 just hidden, 2 shown (the view sets it)
  std::atomic<uint16_t> portSearchStep{0};  // steps left of the GPS port search's candidate
  std::atomic<uint8_t> firstDrawingDone{0};
  std::atomic<uint8_t> drawingHold{0};      // set when the context is made until the start-up drawing
  std::atomic<uint8_t> wakingUp{0};         // set while the context resumes from suspend
  uint8_t tiltPanel = 0;                    // the perspective view shows the tilt buttons
  uint8_t parking = 0;                      // the GPS button shows "P"
  int32_t parkingCount = 0;                 // fixes counted while parked
  int64_t parkingSinceS = 0;                // local seconds the parking began, 0 = none
  uint8_t routePointInsert = 0;             // the marker's route point is inserted
  int32_t highlightObject = 0;              // object index of the current chart, drawn once
  int32_t slideShow = 0;                    // the turn slide-show's number, 0 = off
  int gpsPauseState = 0;                    // kGpsOff ... kGpsPausedFollowing
  uint8_t jamRefreshMinutes = kDefaultJamRefreshMinutes;  // the jam refresh period, 0 = off
  // The pending status string id (0 = none), taken by the next status text.
  uint32_t PendingStatusId() const { return m_pendingStatusId.load(); }
  // When moved, the status string englishId (or its Russian form) becomes the pending status
  // text. moved, passed on.
  bool MoveStatus(bool moved, uint32_t englishId);

 protected:
  // The drawing level's jam load (tests stand in for it).
  virtual int LoadMapJams(int flag);

 private:
  void ReadSettings();
  // The pending map switch of the guidance step (the map table's `further`), opened before
  // the frame.
  void OpenPendingMap();

  void ReadMapInfoTexts();
  void ShowViewPopup();
  void DrawScreenButtons(DeviceContext dc);
  // The boxes of what is drawn over the map now: the buttons, the compass, the marker buttons
  // and the navigation panel.
  std::vector<jBox> FurnitureBoxes();
  void DrawHighlight(DeviceContext dc);
  void DrawCarOutsidePanel(DeviceContext dc, const jBox& view);
  void DrawSearchIndicator(DeviceContext dc);
  void DrawSlideShowCaption(DeviceContext dc);
  const platform::gdi::Dib8* SkinImage(int index);
  // The port search's end: its state cleared and the timer stopped.
  void EndPortSearch();
  // The candidate port's data state as GetFixState gives it: 2 while no sentence arrived.
  int CandidateDataState();

  platform::SettingsStore& m_settings;
  OrtaviaDoc* m_doc = nullptr;
  std::atomic<ContextHost*> m_host{nullptr};  // read by the GPS and power threads
  std::atomic<uint32_t> m_pendingStatusId{0};
  uint8_t m_stylusSelect = 0;
  std::atomic<uint32_t> m_positionTicks{0};
  // Skin images, loaded once: the six marker buttons, then "set_gps", "functions_GPS_off".
  std::array<std::unique_ptr<platform::gdi::Dib8>, 8> m_images;
  std::array<bool, 8> m_imageTried{};
  std::map<std::string, int32_t, std::less<>> m_values;
  mutable std::mutex m_timerMutex;
  std::map<uint32_t, uint32_t> m_viewTimers;
  std::mutex m_lostMapsMutex;
  std::vector<std::u16string> m_lostMapFiles;  // under m_lostMapsMutex
  // The port search: the tick it began at (user-interface thread). A step running with no port
  // chosen is the pause between two rounds.
  uint32_t m_portSearchBeganMs = 0;
  // Steps a candidate may still be given past its turn while its bytes wait for the reader.
  uint16_t m_portSearchLateSteps = 0;
};

}  // namespace shell
