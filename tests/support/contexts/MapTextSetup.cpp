/*
 * Builds the glyph font the map-text tests use and stands up the setup: debug lines captured, the
 * font written into the temporary program folder, then the draw context and its canvases.
 */
#include "tests/support/contexts/MapTextSetup.h"

#include "engine/draw/jDrawContext.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"

namespace testsupport {

std::string MapTextFontBytes(const FontFace* extraFace) {
  FontBuilder builder;
  for (const char16_t* name : {u"Tahoma", u"S52-C", u"S52-4", u"S52-5"}) {
    builder.Add(BlockTestFace(name));
  }
  if (extraFace != nullptr) builder.Add(*extraFace);
  return builder.Build().bytes;
}

MapTextSetup::MapTextSetup(int32_t width, int32_t height, double pixelsPerMm,
                           const FontFace* extraFace, const std::string& fontBytes)
    : m_trace(std::make_unique<ScopedTextTrace>()) {
  platform::SetDebugOutputSink([this](std::string_view line) { m_debug += line; });
  // The font goes into the folder before the context is made, as Ready checks the context's glyph
  // font; on failure no context is made and Ready stays false.
  if (!platform::WriteFileAtomically(m_folder.File(kSystemFontFile),
                                     fontBytes.empty() ? MapTextFontBytes(extraFace) : fontBytes)) {
    return;
  }
  m_context = std::make_unique<HeadlessDrawContext>(pixelsPerMm);
  m_ready = m_context->Valid() && m_context->GlyphFont() != nullptr &&
            m_context->MakeCanvases(width, height);
}

MapTextSetup::~MapTextSetup() {
  // The context goes first so its teardown lines still reach m_debug.
  m_context.reset();
  platform::SetDebugOutputSink({});
}

}  // namespace testsupport
