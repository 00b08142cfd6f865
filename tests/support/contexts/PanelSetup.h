// A drawing context ready for the navigation-panel and status-block tests: a program folder
// holding the synthetic panel font (PanelTestFont.h), a headless draw context over a view of the
// given size with its two canvases, a text trace, and the state that is not an input of the
// drawing pinned: the blink counters reset, the alternative interface-font flag off, the clock
// setting off with a fake clock installed (tests switch the clock on to draw it at a known time),
// the interface code page 1252 (tests set 1251 for the Russian texts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/labels/jTextTrace.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace testsupport {

// The local time the fake clock shows: 14 March 2026, 09:26.
inline constexpr platform::LocalDateTime kPanelClockTime{2026, 3, 14, 9, 26, 53, 0, 6};

class PanelSetup {
 public:
  explicit PanelSetup(int32_t width = 240, int32_t height = 320);
  // The same with the font file at fontPath (the program's own "system.oaf", whose faces have
  // the Cyrillic letters and the real widths) in place of the synthetic one.
  PanelSetup(int32_t width, int32_t height, const std::u16string& fontPath);
  ~PanelSetup();
  PanelSetup(const PanelSetup&) = delete;
  PanelSetup& operator=(const PanelSetup&) = delete;

  bool Ready() const { return m_ready; }
  HeadlessDrawContext& Context() { return *m_context; }
  DeviceContext Dc() const { return m_context->Dc(0); }
  GraphicsCanvas* Canvas() const { return m_context->Canvas(0); }
  const std::vector<jTextTraceEntry>& Texts() const { return m_trace->Entries(); }
  void ClearTexts() { m_trace->Clear(); }
  // The texts written, in order.
  std::vector<std::u16string> TextStrings() const;
  // True when some text written equals text.
  bool Wrote(std::u16string_view text) const;
  // The first entry whose text equals text, or null.
  const jTextTraceEntry* Find(std::u16string_view text) const;

  // Clears the canvas to a light map-like ground.
  void ClearToMapGround();

 private:
  std::string m_debug;
  ScopedProgramFolder m_folder;
  FakeClock m_clock{kPanelClockTime};
  std::unique_ptr<ScopedTextTrace> m_trace;
  std::unique_ptr<HeadlessDrawContext> m_context;
  bool m_ready = false;
};

}  // namespace testsupport
