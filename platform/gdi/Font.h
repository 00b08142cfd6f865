// Screen fonts: a face name, a pixel height, a weight and an italic flag, drawn through FreeType
// from the DejaVu Sans family. The handheld's system faces ("Tahoma", "Arial", "Arial Unicode
// MS"), the empty name and any unknown face all map to DejaVu Sans; weight 600 and above takes
// the bold face, italic the oblique one.
//
// Height follows the platform's rule: positive is the cell height (ascent + descent), negative
// the character (em) height, 0 the default of kDefaultFontHeightPx. Glyphs are rendered once
// per face and size into 8-bit coverage and cached for the process; fonts of one face and size
// share the cache. Glyph look-ups are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::gdi {

inline constexpr int32_t kDefaultFontHeightPx = 16;
inline constexpr int32_t kMaxFontHeightPx = 1024;
inline constexpr int32_t kFontWeightNormal = 400;
inline constexpr int32_t kFontWeightBold = 700;
// Weights from here on draw with the bold face.
inline constexpr int32_t kFontBoldFromWeight = 600;

struct FontSpec {
  std::u16string face;
  int32_t height = 0;  // pixels; see above
  int32_t weight = kFontWeightNormal;
  bool italic = false;
  bool underline = false;
};

struct TextMetrics {
  int32_t height = 0;  // ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t averageCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = 0;
  bool italic = false;
};

// One rendered glyph: coverage rows top first, `left` and `top` from the pen position on the
// baseline (top upwards), `advance` the pen step in pixels.
struct Glyph {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;
  const uint8_t* coverage = nullptr;  // width x height, owned by the cache
};

class GlyphCache;

class Font {
 public:
  // Null when the face file cannot be opened or the height is out of range (a debug-output
  // line names the file).
  static std::shared_ptr<Font> Create(const FontSpec& spec);

  const FontSpec& Spec() const { return m_spec; }
  const TextMetrics& Metrics() const { return m_metrics; }
  // The glyph of a character; a character the face lacks draws as the face's missing-glyph box.
  const Glyph& GetGlyph(char32_t ch) const;
  int32_t Advance(char32_t ch) const { return GetGlyph(ch).advance; }

 private:
  Font(const FontSpec& spec, std::shared_ptr<GlyphCache> cache);
  FontSpec m_spec;
  TextMetrics m_metrics;
  std::shared_ptr<GlyphCache> m_cache;
};

// The file a face resolves to (in the font folder).
std::string FontFileFor(const std::u16string& face, int32_t weight, bool italic);
// The folder of the DejaVu files; "/usr/share/fonts/truetype/dejavu" unless set.
void SetFontFolder(const std::string& folder);
std::string FontFolder();

}  // namespace platform::gdi
