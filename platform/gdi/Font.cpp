/*
 * Builds Font objects over shared FreeType glyph caches. Create picks a face file from weight and
 * italic in the registry's folder, turns the requested height into an em pixel size, and under the
 * registry lock finds or opens the GlyphCache keyed by that path and size. The Font then copies
 * its metrics from the cache. A GlyphCache renders each character on its first Get and keeps its
 * coverage for the cache's lifetime. The registry starts the FreeType library on the first Create.
 * SetFontFolder drops the registry's caches, though Fonts already made keep theirs.
 */
#include "platform/gdi/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/DebugOutput.h"

namespace platform::gdi {

// A FreeType face at one pixel size with its rendered glyphs. FreeType faces are not safe to
// share between threads, so every use holds the cache's lock.
class GlyphCache {
 public:
  ~GlyphCache() {
    if (m_face) FT_Done_Face(m_face);
  }

  // Runs under the registry lock before the cache is shared. A face that loads but cannot take the
  // size is still freed by the destructor.
  bool Open(FT_Library library, const std::string& path, uint32_t emPx) {
    if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0) {
      m_face = nullptr;
      return false;
    }
    if (FT_Set_Pixel_Sizes(m_face, 0, emPx) != 0) return false;
    const FT_Size_Metrics& m = m_face->size->metrics;
    // FreeType metrics are 26.6 fixed point, and +63 >> 6 rounds up to whole pixels: an ascender
    // of 950 (14.84 px) gives 1013 >> 6 = 15.
    m_ascent = static_cast<int32_t>((m.ascender + 63) >> 6);
    m_descent = static_cast<int32_t>((-m.descender + 63) >> 6);
    m_maxAdvance = static_cast<int32_t>((m.max_advance + 63) >> 6);
    m_emPx = static_cast<int32_t>(emPx);
    return true;
  }

  const Glyph& Get(char32_t ch) {
    std::lock_guard lock(m_mutex);
    const auto it = m_glyphs.find(ch);
    if (it != m_glyphs.end()) return it->second.glyph;
    // The entry is inserted before loading, so a character that fails to load stays cached as a
    // zero-size, zero-advance glyph and is not tried again.
    Entry& entry = m_glyphs[ch];
    if (FT_Load_Char(m_face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      const FT_GlyphSlot slot = m_face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      entry.glyph.left = slot->bitmap_left;
      entry.glyph.top = slot->bitmap_top;
      // Rounds the 26.6 advance to the nearest pixel: 608 (9.5 px) becomes 640 >> 6 = 10.
      entry.glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
      // Only 8-bit grey bitmaps are kept; any other mode, or an empty bitmap such as a space,
      // leaves width, height and coverage at zero.
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer != nullptr) {
        entry.glyph.width = static_cast<int32_t>(bm.width);
        entry.glyph.height = static_cast<int32_t>(bm.rows);
        entry.pixels.resize(static_cast<size_t>(bm.width) * bm.rows);
        for (uint32_t row = 0; row < bm.rows; ++row) {
          // Rows are copied one by one because the pitch can exceed the width, and the copy packs
          // them to exactly width bytes.
          const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
          std::copy(src, src + bm.width, entry.pixels.begin() + static_cast<ptrdiff_t>(row) * bm.width);
        }
      }
    }
    // The pointer is taken after the vector's last resize, so it stays valid while the entry
    // exists.
    entry.glyph.coverage = entry.pixels.empty() ? nullptr : entry.pixels.data();
    return entry.glyph;
  }

  int32_t Ascent() const { return m_ascent; }
  int32_t Descent() const { return m_descent; }
  int32_t MaxAdvance() const { return m_maxAdvance; }
  int32_t EmPx() const { return m_emPx; }

 private:
  struct Entry {
    Glyph glyph;
    std::vector<uint8_t> pixels;
  };
  std::mutex m_mutex;
  FT_Face m_face = nullptr;
  int32_t m_ascent = 0;
  int32_t m_descent = 0;
  int32_t m_maxAdvance = 0;
  int32_t m_emPx = 0;
  // Node-based: glyph references stay valid while others are added.
  std::unordered_map<char32_t, Entry> m_glyphs;
};

namespace {

const char* const kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";

struct Registry {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::string folder = kDefaultFontFolder;
  // Keyed by file and em size, so different face names that map to the same file share one cache.
  std::map<std::tuple<std::string, uint32_t>, std::shared_ptr<GlyphCache>> caches;
  ~Registry() {
    // Drops the registry's references, freeing any faces held nowhere else, before the library
    // itself is shut down.
    caches.clear();
    if (library) FT_Done_FreeType(library);
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The em size whose ascent + descent is cellPx, from the face's own line metrics.
uint32_t EmForCellHeight(FT_Library library, const std::string& path, int32_t cellPx) {
  FT_Face face = nullptr;
  // Opens the face a second time only to read its unscaled metrics. On any failure the cell height
  // is used as the em size.
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return static_cast<uint32_t>(cellPx);
  const double units = face->units_per_EM;
  const double cell = static_cast<double>(face->ascender) - face->descender;
  FT_Done_Face(face);
  if (units <= 0 || cell <= 0) return static_cast<uint32_t>(cellPx);
  // For example, with units 2048, ascender 1900 and descender -500 the cell is 2400, so 16 px
  // gives 16*2048/2400 = 13.65, which rounds to 14.
  return static_cast<uint32_t>(std::max(1.0, std::floor(cellPx * units / cell + 0.5)));
}

}  // namespace

void SetFontFolder(const std::string& folder) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Clearing the map makes later Creates open files from the new folder.
  r.folder = folder.empty() ? kDefaultFontFolder : folder;
  r.caches.clear();
}

std::string FontFolder() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.folder;
}

std::string FontFileFor(const std::u16string&, int32_t weight, bool italic) {
  // Every face of the handheld maps to the one family we ship with.
  const bool bold = weight >= kFontBoldFromWeight;
  if (bold && italic) return "DejaVuSans-BoldOblique.ttf";
  if (bold) return "DejaVuSans-Bold.ttf";
  if (italic) return "DejaVuSans-Oblique.ttf";
  return "DejaVuSans.ttf";
}

Font::Font(const FontSpec& spec, std::shared_ptr<GlyphCache> cache)
    : m_spec(spec), m_cache(std::move(cache)) {
  m_metrics.ascent = m_cache->Ascent();
  m_metrics.descent = m_cache->Descent();
  m_metrics.height = m_metrics.ascent + m_metrics.descent;
  // The part of the cell beyond the em: ascent 15 + descent 4 at em 14 gives 5.
  m_metrics.internalLeading = std::max(0, m_metrics.height - m_cache->EmPx());
  m_metrics.averageCharWidth = GetGlyph(U'x').advance;
  m_metrics.maxCharWidth = m_cache->MaxAdvance();
  m_metrics.weight = spec.weight;
  m_metrics.italic = spec.italic;
}

std::shared_ptr<Font> Font::Create(const FontSpec& spec) {
  if (spec.height > kMaxFontHeightPx || spec.height < -kMaxFontHeightPx) return nullptr;
  Registry& r = TheRegistry();
  std::shared_ptr<GlyphCache> cache;
  {
    std::lock_guard lock(r.mutex);
    // The library starts lazily; resetting it on failure lets a later call try again.
    if (r.library == nullptr && FT_Init_FreeType(&r.library) != 0) {
      r.library = nullptr;
      platform::DebugOutput("Font: FreeType cannot start");
      return nullptr;
    }
    const std::string path = r.folder + "/" + FontFileFor(spec.face, spec.weight, spec.italic);
    const int32_t height = spec.height == 0 ? kDefaultFontHeightPx : spec.height;
    // A negative height is the em size itself; a positive one is a cell height converted through
    // the face's metrics.
    const uint32_t em = height < 0 ? static_cast<uint32_t>(-height)
                                   : EmForCellHeight(r.library, path, height);
    const auto key = std::make_tuple(path, em);
    // operator[] inserts an empty slot, which is erased again if opening fails so no null cache
    // remains.
    auto& slot = r.caches[key];
    if (!slot) {
      auto fresh = std::make_shared<GlyphCache>();
      if (!fresh->Open(r.library, path, em)) {
        r.caches.erase(key);
        platform::DebugOutput("Font: cannot open " + path);
        return nullptr;
      }
      slot = std::move(fresh);
    }
    cache = slot;
  }
  // Constructed outside the registry lock. The private constructor needs a plain new.
  return std::shared_ptr<Font>(new Font(spec, std::move(cache)));
}

const Glyph& Font::GetGlyph(char32_t ch) const { return m_cache->Get(ch); }

}  // namespace platform::gdi
