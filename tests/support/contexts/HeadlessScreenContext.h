// A screen context on the headless display, for tests: the screen level as the program has it
// (buffers, locks, drag, caption, power thread), with the GPS level's answers settable and the
// calls the screen level makes upwards counted.
//
// With drawPattern set, the map pass paints a pattern whose every pixel is known
// (PatternColour), so tests can follow pixels through the buffers, the zoom preview and the
// screenshot. The resume's wait for storage does not wait: it records the time asked for and
// moves the installed fake clock (when one is given) instead.
//
// Power events run on the power thread; WaitForPowerEvents lets a test wait until the thread
// has handled the suspends and resumes it delivered.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/screen/jMapViewContext.h"
#include "platform/fw/display/HeadlessDisplay.h"

namespace testsupport {

class FakeClock;

class HeadlessScreenContext : public jMapViewContext {
 public:
  // display may be null (no window).
  explicit HeadlessScreenContext(platform::fw::HeadlessDisplay* display,
                                 FakeClock* clock = nullptr);
  ~HeadlessScreenContext() override;

  // The pattern colour (0x00BBGGRR) of pixel (x, y).
  static uint32_t PatternColour(int32_t x, int32_t y);

  int GetPortState() override { return portState; }
  void CheckAutoReroute() override { ++autoRerouteChecks; }
  void Invalidate(int flag) override;
  int DrawView(DeviceContext dc, int32_t left, int32_t top, int32_t right,
               int32_t bottom) override;
  std::u16string GetStatusText() override { return statusText; }
  void DrawAppOverlays(DeviceContext dc) override;
  int32_t PanelBottom() const override { return panelBottom; }
  int GetCodePage() const override { return codePageAnswer; }
  bool ResumeWait(uint32_t ms) override;
  void OnSuspend() override;
  void OnResume() override;

  // True when at least the given numbers of suspends and resumes were handled within timeoutMs
  // of real time.
  bool WaitForPowerEvents(int suspends, int resumes, uint32_t timeoutMs = 10000);
  int Suspends() const;
  int Resumes() const;

  // ---- What the test sets and reads ----
  int portState = 0;
  bool drawPattern = false;
  std::u16string statusText = u"Drawing...";
  int32_t panelBottom = -1;
  int codePageAnswer = 1252;
  bool cutResumeWait = false;  // the resume's wait answers "shutting down"
  int autoRerouteChecks = 0;
  std::atomic<int> invalidations{0};  // the GPS threads ask for redraws too
  int lastInvalidateFlag = -1;
  int drawViews = 0;
  jBox lastDrawRect;
  int appOverlays = 0;
  std::vector<uint32_t> resumeWaits;  // ms asked for

 private:
  FakeClock* m_clock;
  mutable std::mutex m_powerMutex;
  std::condition_variable m_powerCv;
  int m_suspends = 0;
  int m_resumes = 0;
};

}  // namespace testsupport
