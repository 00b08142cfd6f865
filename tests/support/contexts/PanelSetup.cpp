/*
 * Stands up the panel setup: debug lines captured, global panel state pinned, the synthetic or
 * given font written into the temporary program folder, then a draw context cleared to the map
 * ground; lookups over the text trace follow.
 */
#include "tests/support/contexts/PanelSetup.h"

#include "engine/graphics/graphics.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "tests/support/contexts/PanelTestFont.h"

namespace testsupport {

namespace {
// A pale green-grey, so translucent boxes and halos show against it.
constexpr ColorRef kMapGround = 0xC8E0D8;
}  // namespace

// An empty font path selects the synthetic panel font.
PanelSetup::PanelSetup(int32_t width, int32_t height) : PanelSetup(width, height, u"") {}

PanelSetup::PanelSetup(int32_t width, int32_t height, const std::u16string& fontPath)
    : m_trace(std::make_unique<ScopedTextTrace>()) {
  // The synthetic font lacks the Cyrillic letters; each miss is a debug line, kept out of the
  // test log.
  platform::SetDebugOutputSink([this](std::string_view line) { m_debug += line; });
  SetAltUIFont(false);
  ResetPanelBlinkCounters();
  std::string font;
  if (fontPath.empty()) {
    font = PanelFontBytes();
  } else if (!platform::ReadWholeFile(fontPath, font)) {
    // An unreadable font file leaves Ready false and no context made.
    return;
  }
  if (!platform::WriteFileAtomically(m_folder.File(kSystemFontFile), font)) return;
  m_context = std::make_unique<HeadlessDrawContext>();
  m_context->codePageAnswer = 1252;
  m_context->ShowClock(0);
  m_ready = m_context->Valid() && m_context->GlyphFont() != nullptr &&
            m_context->MakeCanvases(width, height);
  // Cleared only when ready, since the canvas exists only then.
  if (m_ready) ClearToMapGround();
}

PanelSetup::~PanelSetup() {
  m_context.reset();
  // Cleared after the context, so its teardown lines still reach m_debug.
  platform::SetDebugOutputSink({});
}

std::vector<std::u16string> PanelSetup::TextStrings() const {
  std::vector<std::u16string> out;
  for (const jTextTraceEntry& e : Texts()) out.push_back(e.text);
  return out;
}

bool PanelSetup::Wrote(std::u16string_view text) const { return Find(text) != nullptr; }

// Returns the first match; the pointer points into the trace's entries, which a later text or
// ClearTexts can invalidate.
const jTextTraceEntry* PanelSetup::Find(std::u16string_view text) const {
  for (const jTextTraceEntry& e : Texts()) {
    if (e.text == text) return &e;
  }
  return nullptr;
}

void PanelSetup::ClearToMapGround() { CanvasClear(Canvas(), kMapGround); }

}  // namespace testsupport
