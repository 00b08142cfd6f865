// A drawing context ready for the map-text and map-symbol tests: a program folder holding a
// glyph font with the faces those routines ask for ("Tahoma" and the symbol faces "S52-C",
// "S52-4", "S52-5", all block-test faces), a headless draw context over a 240 x 320 view with
// its two canvases, a text trace that records every text written, and the debug output kept
// (the block-test faces lack most characters the symbols ask for, and each miss is a line).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/labels/jTextTrace.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace testsupport {

// Pixels per map millimetre that make PointScaleMm 1 (to a few ulps).
inline constexpr double kUnitPointPixelsPerMm = 1.0 / 0.35278;

// The faces, in file order. extraFace, when given, is appended after them.
std::string MapTextFontBytes(const FontFace* extraFace = nullptr);

class MapTextSetup {
 public:
  // width x height view; pixelsPerMm of the display; extraFace appended to the font;
  // fontBytes, when not empty, the whole font instead (the generated one, say).
  explicit MapTextSetup(int32_t width = 240, int32_t height = 320,
                        double pixelsPerMm = HeadlessDrawContext::kDefaultPixelsPerMm,
                        const FontFace* extraFace = nullptr, const std::string& fontBytes = {});
  ~MapTextSetup();
  MapTextSetup(const MapTextSetup&) = delete;
  MapTextSetup& operator=(const MapTextSetup&) = delete;

  HeadlessDrawContext& Context() { return *m_context; }
  DeviceContext Dc() const { return m_context->Dc(0); }
  GraphicsCanvas* Canvas() const { return m_context->Canvas(0); }
  const std::vector<jTextTraceEntry>& Texts() const { return m_trace->Entries(); }
  void ClearTexts() { m_trace->Clear(); }
  bool Ready() const { return m_ready; }
  // The debug output since the setup was made.
  const std::string& DebugText() const { return m_debug; }

 private:
  std::string m_debug;
  ScopedProgramFolder m_folder;
  std::unique_ptr<ScopedTextTrace> m_trace;
  std::unique_ptr<HeadlessDrawContext> m_context;
  bool m_ready = false;
};

}  // namespace testsupport
