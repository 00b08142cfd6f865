// A drawing context without a screen, for tests: a jDrawContext that fills every operation the
// screen, GPS and shell levels fill in the program, the way those levels do where it matters to
// the drawing (recursive locks, the program folder, colours as 0x00BBGGRR, text colours kept on
// the device context, ticks from the installed clock), and records the rest (status texts,
// frames, scrolls, redraw requests, re-route checks) for the test to inspect.
//
// MakeCanvases registers the two canvases the screen level would make, so GetCanvas finds them
// by their device contexts; the context owns and destroys them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/draw/jDrawContext.h"
#include "tests/support/contexts/HeadlessLocks.h"

namespace testsupport {

class HeadlessDrawContext : public jDrawContext {
 public:
  static constexpr double kDefaultPixelsPerMm = 4.0;

  using LockId = HeadlessLocks::LockId;

  explicit HeadlessDrawContext(double pixelsPerMm = kDefaultPixelsPerMm)
      : jDrawContext(pixelsPerMm) {}

  // ---- What the upper levels fill ----
  std::u16string GetModulePath(std::u16string_view fileName) const override;
  int LockMapData(int flag) override { return locks.Lock(HeadlessLocks::kMapData, flag); }
  // What ManeuverArrowOverFrame answers (guidance draws the arrow over the frame).
  bool arrowOverFrame = false;
  bool ManeuverArrowOverFrame() const override { return arrowOverFrame; }
  int LockView(int flag) override { return locks.Lock(HeadlessLocks::kView, flag); }
  int LockTrail(int flag) override { return locks.Lock(HeadlessLocks::kTrail, flag); }
  int LockPositionLog(int flag) override {
    return locks.Lock(HeadlessLocks::kPositionLog, flag);
  }
  int LockRoute(int flag) override { return locks.Lock(HeadlessLocks::kRoute, flag); }
  int GetPortState() override { return portState; }
  void CheckAutoReroute() override { ++autoRerouteChecks; }
  void Invalidate(int flag) override;
  void ScrollBy(DeviceContext dc, int32_t dx, int32_t dy) override;
  uint32_t GetTicks() override;
  // An empty draw list, as the map layer's default host gives, or with makeCellPainters a
  // HeadlessCellPainter whose Rebuild result it returns; fails while failCellPainter.
  bool CreateCellPainter(jUpdatableChart& chart, jChartSetBase* mapSet) override;
  void ShowStatusText(DeviceContext dc, const char16_t* text) override;
  void DrawFrame(DeviceContext dc) override {
    (void)dc;
    ++framesDrawn;
  }
  int GetCodePage() const override { return codePageAnswer; }

  // Makes and registers the two canvases of a width x height view (the view size is set too);
  // false when either cannot be made.
  bool MakeCanvases(int32_t width, int32_t height);
  // The device context of canvas slot 0 or 1, or null.
  DeviceContext Dc(int slot) const;

  // ---- What the test sets and reads ----
  HeadlessLocks locks;
  int portState = 0;
  int codePageAnswer = 1252;
  bool failCellPainter = false;
  bool makeCellPainters = false;
  int autoRerouteChecks = 0;
  std::atomic<int> invalidations{0};  // the GPS threads ask for redraws too
  int lastInvalidateFlag = -1;
  int framesDrawn = 0;
  int cellPainters = 0;
  struct Scroll {
    int32_t dx;
    int32_t dy;
  };
  std::vector<Scroll> scrolls;
  std::vector<std::u16string> statusTexts;
};

}  // namespace testsupport
