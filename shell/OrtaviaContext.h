// The application's engine context: the GPS level plus the program's settings. Values the
// engine has a field for are applied to it; the others are kept here by name.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/gps/jGPSContext.h"
#include "platform/SettingsStore.h"

namespace shell {

class OrtaviaDoc;

// The view's timers the context and the document arm: the jam reload at the jams' expiry, the
// next step of the GPS port search, the periodic jam refresh.
inline constexpr uint32_t kJamTimerId = 16;
inline constexpr uint32_t kPortSearchTimerId = 1512;
inline constexpr uint32_t kJamRefreshTimerId = 23;
inline constexpr uint32_t kPortSearchStepMs = 500;
// The jam timer is armed only for a delay above this many milliseconds.
inline constexpr int64_t kMinJamTimerMs = 7;
// Steps of kPortSearchStepMs each candidate port gets to deliver data.
inline constexpr uint16_t kPortSearchSteps = 10;
// The last candidate port of the search and the two baud indices it tries (4800, 9600).
inline constexpr uint16_t kLastSearchPort = 9;
inline constexpr uint16_t kLastSearchSpeedIndex = 4;

// Forgets the map-version mismatch last reported, so the next one is reported again (tests).
void ForgetReportedMapVersion();

// The wait-cursor switch ("WaitCursor"), one flag for the program, set when the context reads
// its settings.
bool WaitCursorEnabled();
void SetWaitCursorEnabled(bool on);

class OrtaviaContext : public jGPSContext {
 public:
  // Reads the context's settings from the key (which outlives the context).
  OrtaviaContext(platform::fw::PresentTarget* display, platform::SettingsStore& settings);

  // ==== Paint entry, jams, route points, GPS port search and tuning ====
  // (OrtaviaContextPaint.cpp, OrtaviaContextJams.cpp, OrtaviaContextPort.cpp,
  // OrtaviaContextRoute.cpp). The five locks and the tick source are the screen level's: each
  // lock its own recursive critical section, the tick the platform's millisecond count.

  // Stops the GPS threads and the power thread before the lower levels go.
  ~OrtaviaContext() override;
  // The night palette.
  bool IsNight() const override;
  // The lower level's add; a point added to a route with a finish, while the route line is not
  // being edited, is also kept among the recent finishes.
  int AddRoutePoint(const jGeoPoint& point) override;
  // The drawing level's jam load as the program has it: ApplyJams(flag).
  int LoadJams(int flag) override;
  // Loads the current map's jams, tells the user when the map is too old for the jam file (a
  // box when interactive, else one notice per version triple) and arms the jam timer for the
  // expiry. The loader's result.
  int ApplyJams(int interactive);
  double RunLabelScale2() const override;
  // One frame: the pending reloads, the pending map switch, then the GPS level's frame, with
  // the status texts held back while following at a small scale; the port search's text.
  void Paint(DeviceContext dc, const jBox& rect);
  // One step of the search for a GPS receiver over ports 1 to 9 at 4800, then 9600 baud
  // (timer 1512 with start 1; the GPS switch with start 1 or 0). Minus the port being tried
  // while the search runs, the port state once a receiver answered, else 0.
  int SearchGpsPort(int start);
  bool PortSearchRunning() const { return portSearchCountdown > 0; }
  // The search text of the current candidate ("Search GPS on COM%d %d...").
  std::u16string PortSearchText() const;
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
  // The drawing-hold byte, set when the context is made.
  uint8_t drawingHold = 0;
  // The port search: steps left (non-zero while it runs), the port tried (0..9) and its baud
  // index.
  uint16_t portSearchCountdown = 0;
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

 protected:
  // The drawing level's jam load (tests stand in for it).
  virtual int LoadMapJams(int flag);

 private:
  void ReadSettings();
  // The pending map switch of the guidance step (the map table's `further`), opened before
  // the frame.
  void OpenPendingMap();

  platform::SettingsStore& m_settings;
  OrtaviaDoc* m_doc = nullptr;
  std::map<std::string, int32_t, std::less<>> m_values;
  mutable std::mutex m_timerMutex;
  std::map<uint32_t, uint32_t> m_viewTimers;
};

}  // namespace shell
