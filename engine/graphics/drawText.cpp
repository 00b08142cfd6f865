/*
 * Loads a font file of outline faces and draws text with them on a canvas. LoadBitmapFont reads a
 * header size, a face count and then each face's header and tables, checking the tables before the
 * font is handed out. The select and set calls pick a face, a style variant, scales and a
 * direction, and store them on the canvas. Every draw lays the text out first: Layout saves the
 * style, applies the inline tags and fills the canvas's line tables. DrawPass then restores that
 * style and walks the same lines, drawing each glyph from a kept coverage mask or by filling its
 * outline as an anti-aliased path.
 */
#include "engine/graphics/drawText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/glyphCache.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"
#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace {

constexpr const char* kTextAllocTag = "drawText";
// The pen works in 1/262144 pixel: 1/1024 pixel (widths) times the direction pair's 256.
constexpr double kPenUnitsPerPixel = 262144.0;
// 262144 >> 16 = 4, so shifting a pen value by this gives quarter pixels, the unit of the path
// points and of the 4 * stride and 4 * height bounds below.
constexpr int kPenToQuarterShift = 16;
// Direction pairs are unit vectors x 256; anything far beyond is clamped so that no product
// of the glyph transform leaves 64 bits.
constexpr int32_t kMaxDirection = 65536;
// A pen this far out cannot come back to the canvas within any text.
constexpr int64_t kPenFarLimit = int64_t{1} << 58;
// Line tables grow in steps of this many entries.
constexpr int32_t kLineTableStep = 32;
// ReserveLines refuses tables bigger than this, so Layout fails for a text with more line feeds;
// at eight bytes a pointer the size handed to jRealloc stays well inside 32 bits.
constexpr int32_t kMaxLineEntries = 1 << 24;
// Underline band, 1/256 of the text size below the line's cell origin, after the ascent.
constexpr int kUnderlineTop = 148;
// The band is 15/256 of the text size thick; DrawUnderline adds the face's ascent to both bounds
// and scales them by yScale.
constexpr int kUnderlineBottom = 163;
// Superscript raises, subscript lowers glyphs by this much (1/256 of the text size).
constexpr int kSuperscriptRise = 64;
constexpr int kSubscriptDrop = 128;

// --- loading ------------------------------------------------------------------------------

void FreeBlock(void* block) {
  // Null blocks are skipped, so a font whose tables were read only in part can be freed with the
  // same calls.
  if (block) jFree(block, kTextAllocTag, __LINE__);
}

// The pointers are nulled after freeing, so a face record never holds a freed table.
void FreeFaceTables(BitmapFace& face) {
  FreeBlock(face.charMap);
  FreeBlock(face.widths);
  FreeBlock(face.offsets);
  FreeBlock(face.outline);
  face.charMap = nullptr;
  face.widths = nullptr;
  face.offsets = nullptr;
  face.outline = nullptr;
}

// Takes null, and a font whose face array could not be allocated, both of which LoadBitmapFont can
// pass on a failed load; zeroing the tag stops the record from passing IsLiveFont.
void FreeFontBlocks(BitmapFont* font) {
  if (!font) return;
  if (font->faces) {
    for (int i = 0; i < font->faceCount; ++i) FreeFaceTables(font->faces[i]);
    FreeBlock(font->faces);
  }
  font->tag = 0;
  FreeBlock(font);
}

// Reads from the file, never past its end: every read is whole or fails.
class FontReader {
 public:
  // m_remaining starts at the size measured when the file was opened and drops by each whole read,
  // so Offset is the position of the next read.
  FontReader(std::FILE* file, int64_t size) : m_file(file), m_size(size), m_remaining(size) {}
  bool Read(void* destination, uint64_t bytes) {
    // An overlong read is refused before fread runs; a zero-byte read succeeds without touching
    // the file.
    if (bytes > static_cast<uint64_t>(m_remaining)) return false;
    if (bytes != 0 && std::fread(destination, 1, bytes, m_file) != bytes) return false;
    m_remaining -= static_cast<int64_t>(bytes);
    return true;
  }
  bool Fits(uint64_t bytes) const { return bytes <= static_cast<uint64_t>(m_remaining); }
  // Where the next read starts, and the file's size, for the refusal's line.
  long long Offset() const { return m_size - m_remaining; }
  long long Size() const { return m_size; }

 private:
  std::FILE* m_file;
  int64_t m_size;
  int64_t m_remaining;
};

// Why a font file was refused, with the values found: empty while none.
struct FontFault {
  // vsnprintf cuts a longer message off at 199 characters; the first character being NUL is the
  // only no-fault state.
  char text[200] = {};
  explicit operator bool() const { return text[0] != '\0'; }
};

// Fills fault (a first fault is kept); always false, for the caller to return.
__attribute__((format(printf, 2, 3))) bool Refuse(FontFault& fault, const char* format, ...) {
  // A fault already set is kept, so the message names the earliest cause; ReadFace gathers its own
  // detail in a separate fault and then wraps it with the face index and header offset.
  if (fault) return false;
  va_list args;
  va_start(args, format);
  std::vsnprintf(fault.text, sizeof fault.text, format, args);
  va_end(args);
  return false;
}

// Allocates and reads a table of count entries; null (and the fault) when the file is too
// short for it or memory runs out.
template <class T>
T* ReadTable(FontReader& reader, const char* what, uint64_t count, FontFault& fault) {
  // The size is checked against the bytes left in the file and against the allocator's 32-bit size
  // before anything is allocated. For example, a header claiming 3 variants of 100000 glyphs asks
  // 600000 bytes of int16 widths, which a file of a few kilobytes cannot hold, so it is refused at
  // once.
  const uint64_t bytes = count * sizeof(T);
  if (!reader.Fits(bytes) || bytes > std::numeric_limits<uint32_t>::max()) {
    Refuse(fault, "the %s of %llu bytes at byte %lld runs past the end of the file (%lld bytes)",
           what, static_cast<unsigned long long>(bytes), reader.Offset(), reader.Size());
    return nullptr;
  }
  // An empty table still gets a block, so every face table pointer is valid.
  T* table = static_cast<T*>(
      jAlloc(static_cast<uint32_t>(std::max<uint64_t>(bytes, sizeof(T))), kTextAllocTag, __LINE__));
  if (!table) {
    Refuse(fault, "out of memory for the %s of %llu bytes", what,
           static_cast<unsigned long long>(bytes));
    return nullptr;
  }
  // The block is freed here because the caller never sees it after a failed read.
  if (!reader.Read(table, bytes)) {
    FreeBlock(table);
    Refuse(fault, "the %s at byte %lld cannot be read", what, reader.Offset());
    return nullptr;
  }
  return table;
}

bool CheckFaceHeader(const OafFaceHeader& header, FontFault& fault) {
  // The name must end inside its array, because NameLength-style walks and NameEquals read it up
  // to its NUL.
  if (std::find(std::begin(header.name), std::end(header.name), u'\0') == std::end(header.name)) {
    return Refuse(fault, "the face name is not terminated within %zu units",
                  std::size(header.name));
  }
  // A zero count would leave no entries for SelectVariant to point the glyph tables at.
  if (header.variantCount == 0) return Refuse(fault, "the face has no variants");
  if (header.glyphCount == 0) return Refuse(fault, "the face has no glyphs");
  // Each of the style slots must name an existing variant, since SelectVariant indexes the tables
  // with variant * glyphCount without a check.
  for (size_t style = 0; style < std::size(header.variantOfStyle); ++style) {
    const uint8_t variant = header.variantOfStyle[style];
    if (variant >= header.variantCount) {
      return Refuse(fault, "style %zu names variant %u of %u", style, variant,
                    header.variantCount);
    }
  }
  return true;
}

bool CheckFaceTables(const BitmapFace& face, FontFault& fault) {
  const OafFaceHeader& h = face.header;
  // Every character must map to a glyph below glyphCount, so a glyph index from the map never
  // reads past a variant's widths or offsets.
  for (uint32_t c = 0; c < h.mapLength; ++c) {
    if (face.charMap[c] >= h.glyphCount) {
      return Refuse(fault, "character %u maps to glyph %u of %u", c, face.charMap[c],
                    h.glyphCount);
    }
  }
  const uint64_t entries = uint64_t{h.variantCount} * h.glyphCount;
  // Offsets must not decrease, because a glyph's points are the range from its offset to the next
  // one.
  for (uint64_t i = 0; i < entries; ++i) {
    if (face.offsets[i] > face.offsets[i + 1]) {
      return Refuse(fault, "outline offset %llu is %u, below the one before (%u)",
                    static_cast<unsigned long long>(i + 1), face.offsets[i + 1], face.offsets[i]);
    }
  }
  // The outline holds all x words and then all y words, two words per point, so the last offset,
  // the point count, needs twice as many words: 500 points need 1000.
  if (2 * uint64_t{face.offsets[entries]} > h.dataWords) {
    return Refuse(fault, "outline offsets run past the outline data: %u points, %u words",
                  face.offsets[entries], h.dataWords);
  }
  return true;
}

// Reads one face into a zeroed record; false with the fault (the record's tables are then
// whatever was read, for the caller to free).
bool ReadFace(FontReader& reader, int index, BitmapFace& face, FontFault& fault) {
  // Reads the header bytes, then the character map, widths, offsets (one more than the entries)
  // and outline data in file order, then checks them. The && chain stops at the first failure, and
  // tables already stored in the face stay there for FreeFontBlocks.
  uint8_t bytes[kOafFaceHeaderBytes];
  const long long headerAt = reader.Offset();
  if (!reader.Read(bytes, sizeof(bytes))) {
    return Refuse(fault, "face %d: the header at byte %lld is cut short (%lld bytes)", index,
                  headerAt, reader.Size());
  }
  face.header = ReadOafFaceHeader(bytes);
  const OafFaceHeader& h = face.header;
  const uint64_t entries = uint64_t{h.variantCount} * h.glyphCount;
  FontFault inner;
  const bool read = CheckFaceHeader(h, inner) &&
                    (face.charMap = ReadTable<uint16_t>(reader, "character map", h.mapLength,
                                                        inner)) != nullptr &&
                    (face.widths = ReadTable<int16_t>(reader, "width table", entries, inner)) !=
                        nullptr &&
                    (face.offsets = ReadTable<uint32_t>(reader, "offset table", entries + 1,
                                                        inner)) != nullptr &&
                    (face.outline = ReadTable<uint16_t>(reader, "outline data", h.dataWords,
                                                        inner)) != nullptr &&
                    CheckFaceTables(face, inner);
  if (!read) return Refuse(fault, "face %d (header at byte %lld): %s", index, headerAt, inner.text);
  return true;
}

// Reports the same reason both to the debug output and to the error log, with the file name
// converted to UTF-8.
void ReportBadFont(const char16_t* fileName, const char* reason) {
  platform::DebugOutput(std::string("Damaged font file: ") + reason + ".\n");
  jErrorLog("font file %s refused: %s", platform::Utf16ToUtf8(fileName).c_str(), reason);
}

// --- faces and styles ---------------------------------------------------------------------

bool IsLiveFont(const BitmapFont* font) { return font && font->tag == kBitmapFontTag; }

// Walks to the terminating NUL, so the name must have one.
size_t NameLength(const char16_t* name) {
  size_t n = 0;
  while (name[n]) ++n;
  return n;
}

// The first n characters of a face name and a request agree without regard to case. The face
// name is NUL-terminated, so a shorter face name fails at its NUL.
bool PrefixMatches(const char16_t* faceName, const char16_t* request, size_t n) {
  // Compares case-insensitively through platform::ToLower and stops at the face name's end or at
  // kOafFaceNameChars. For n = 5, "arial" matches a face named "Arial Bold".
  for (size_t i = 0; i < n; ++i) {
    if (i >= kOafFaceNameChars || faceName[i] == u'\0') return false;
    if (platform::ToLower(faceName[i]) != platform::ToLower(request[i])) return false;
  }
  return true;
}

// A whole-name match: the request's characters must all match and the face name must end right
// after them. "Arial" against "Arial Bold" fails because character 5 is a space, not NUL.
bool NameEquals(const char16_t* faceName, const char16_t* request, size_t requestLength) {
  return requestLength < kOafFaceNameChars && PrefixMatches(faceName, request, requestLength) &&
         faceName[requestLength] == u'\0';
}

// Bold adds 1, italic 2 and halo 4, giving a slot from 0 to 7 in variantOfStyle; bold italic
// without halo is slot 3.
int StyleIndex(const GraphicsCanvas* canvas) {
  return (canvas->bold ? 1 : 0) + (canvas->italic ? 2 : 0) + (canvas->halo ? 4 : 0);
}

// Points the canvas's glyph tables at the variant of its current style.
void SelectVariant(GraphicsCanvas* canvas) {
  // Each variant's widths and offsets start at variant * glyphCount, while the outline is shared
  // by all variants: x words from its start, y words after the point count. This must run after
  // every change of face or of bold, italic or halo, which is why Layout and DrawPass call it
  // after each tag.
  const BitmapFace* face = canvas->face;
  if (!face) return;
  const uint32_t variant = face->header.variantOfStyle[StyleIndex(canvas)];
  const size_t base = size_t{variant} * face->header.glyphCount;
  canvas->glyphWidths = face->widths + base;
  canvas->glyphOffsets = face->offsets + base;
  canvas->glyphXWords = reinterpret_cast<const int16_t*>(face->outline);
  canvas->glyphYWords = face->outline + BitmapFacePointCount(face);
}

void SetStyle(GraphicsCanvas* canvas, int bold, int italic, int underline, int halo) {
  // Flags are stored as 0 or 1; subscript and superscript are left as they are.
  canvas->bold = bold ? 1 : 0;
  canvas->italic = italic ? 1 : 0;
  canvas->underline = underline ? 1 : 0;
  canvas->halo = halo ? 1 : 0;
}

void SetFace(GraphicsCanvas* canvas, const char16_t* name) {
  // An unknown name falls back to face 0; the request itself is kept, cut to kFaceNameChars - 1
  // characters and padded with NULs, for the missing-character report.
  const int index = FindBitmapFace(canvas->font, name);
  canvas->face = &canvas->font->faces[index < 0 ? 0 : index];
  size_t n = 0;
  for (; n + 1 < kFaceNameChars && name[n]; ++n) canvas->requestedFaceName[n] = name[n];
  std::fill(canvas->requestedFaceName + n, canvas->requestedFaceName + kFaceNameChars, u'\0');
}

void UpdateScales(GraphicsCanvas* canvas) {
  const double size = canvas->textSize, width = canvas->widthPercent;
  // yScale is four times the size, rounded; at 100 percent width xScale equals it. Size 12, width
  // 100 and spacing 10 give yScale 48, xScale 48 and extraSpacing 12 * 100 * 10 * 0.0512 = 614.4,
  // stored as 614.
  canvas->yScale = static_cast<int32_t>(size * 4 + 0.5);
  canvas->xScale = static_cast<int32_t>(size * width * 0.04 + 0.5);
  canvas->extraSpacing = static_cast<int32_t>(size * width * canvas->spacingPercent * 0.0512 + 0.5);
}

void SetAngle(GraphicsCanvas* canvas, double degrees) {
  canvas->textAngle = degrees;
  // The pair is the direction's cosine and negated sine times 256, truncated toward zero; 0
  // degrees gives (256, 0).
  canvas->dirCos = static_cast<int32_t>(std::cos(degrees * kRadiansPerDegreeShortPi) * 256.0);
  canvas->dirSin = static_cast<int32_t>(std::sin(degrees * kRadiansPerDegreeShortPi) * -256.0);
}

bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// Every text call after font selection requires this: a canvas, a font with its tag and a chosen
// face.
bool HasFace(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) && IsLiveFont(canvas->font) && canvas->face;
}

// --- layout -------------------------------------------------------------------------------

struct TextRange {
  const char16_t* begin;
  const char16_t* end;
};

bool ResolveText(const char16_t* text, int32_t length, TextRange* range) {
  if (!text) return false;
  // A negative length means the text runs to its NUL; a length of 0 gives an empty range that lays
  // out as one empty line.
  const size_t n = length < 0 ? NameLength(text) : static_cast<size_t>(length);
  *range = {text, text + n};
  return true;
}

// Only A to Z in the text are folded, so name must be lower-case ASCII; the text may go on past
// the name, and the caller checks for the closing '>'.
bool LowerAsciiEquals(const char16_t* p, const char16_t* end, const char* name) {
  for (; *name; ++name, ++p) {
    if (p >= end) return false;
    const char16_t c = (*p >= u'A' && *p <= u'Z') ? static_cast<char16_t>(*p + 32) : *p;
    if (c != static_cast<char16_t>(*name)) return false;
  }
  return true;
}

// A recognised tag at p: applies it to the canvas's flags and returns its length; else 0.
int32_t ApplyTag(GraphicsCanvas* canvas, const char16_t* p, const char16_t* end) {
  // Recognises b, i, u, sub and super, opening or closing, in any letter case; the length includes
  // both brackets, so "</sub>" returns 6. "<br>" matches no tag ("b" is followed by 'r'), returns
  // 0, and its characters are measured and drawn as text.
  if (p >= end || *p != u'<') return 0;
  const char16_t* q = p + 1;
  const bool off = q < end && *q == u'/';
  if (off) ++q;
  struct Tag {
    const char* name;
    uint32_t GraphicsCanvas::*flag;
  };
  static constexpr Tag kTags[] = {{"b", &GraphicsCanvas::bold},
                                  {"i", &GraphicsCanvas::italic},
                                  {"u", &GraphicsCanvas::underline},
                                  {"sub", &GraphicsCanvas::subscript},
                                  {"super", &GraphicsCanvas::superscript}};
  for (const Tag& tag : kTags) {
    const size_t n = std::strlen(tag.name);
    if (LowerAsciiEquals(q, end, tag.name) && q + n < end && q[n] == u'>') {
      canvas->*tag.flag = off ? 0 : 1;
      return static_cast<int32_t>(q + n + 1 - p);
    }
  }
  return 0;
}

void ReportMissingCharacter(const GraphicsCanvas* canvas, char16_t code) {
  char number[16];
  // The code is always shown as four hex digits; the face named is the one requested, which may
  // differ from the face actually in use after the fallback in SetFace.
  std::snprintf(number, sizeof(number), "0x%04X", static_cast<unsigned>(code));
  const std::u16string_view name(canvas->requestedFaceName, NameLength(canvas->requestedFaceName));
  // Control characters and lone surrogate halves are shown as '?', never written raw.
  const bool printable = code >= 0x20 && code != 0x7F && (code < 0xD800 || code > 0xDFFF);
  platform::DebugOutput(std::string("Character ") + number + " (" +
                        (printable ? platform::Utf16ToUtf8(std::u16string_view(&code, 1)) : "?") +
                        ") does not exist in the font " + platform::Utf16ToUtf8(name) + "\n");
}

// The glyph a character is measured with: its own, else that of character 0 (reported).
uint16_t LayoutGlyph(const GraphicsCanvas* canvas, char16_t code) {
  const BitmapFace* face = canvas->face;
  // A map entry of 0 counts as missing too; the fallback is the glyph of character 0, or glyph 0
  // when the map is empty.
  if (code < face->header.mapLength && face->charMap[code] != 0) return face->charMap[code];
  ReportMissingCharacter(canvas, code);
  return face->header.mapLength > 0 ? face->charMap[0] : 0;
}

int32_t SaturateWidth(int64_t width) {
  // Layout sums widths in 64 bits; this stores them in the 32-bit line tables, saturating instead
  // of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

bool ReserveLines(GraphicsCanvas* canvas, int32_t entries) {
  if (entries <= canvas->lineCapacity) return true;
  if (entries > kMaxLineEntries) return false;
  // Rounds up to a multiple of kLineTableStep: 33 entries give a capacity of 64.
  const int32_t capacity = (entries + kLineTableStep - 1) / kLineTableStep * kLineTableStep;
  auto* starts = static_cast<const char16_t**>(
      jRealloc(canvas->lineStarts, static_cast<uint32_t>(capacity) * sizeof(char16_t*),
               kTextAllocTag, __LINE__));
  if (!starts) return false;
  canvas->lineStarts = starts;
  auto* widths = static_cast<int32_t*>(jRealloc(canvas->lineWidths,
                                                static_cast<uint32_t>(capacity) * sizeof(int32_t),
                                                kTextAllocTag, __LINE__));
  // The capacity is updated only once both tables have grown, so it never exceeds the smaller
  // table.
  if (!widths) return false;
  canvas->lineWidths = widths;
  canvas->lineCapacity = capacity;
  return true;
}

void SaveStyle(GraphicsCanvas* c) {
  // Saved before Layout applies any tag, so DrawPass can start from the same style and walk the
  // same widths.
  c->savedBold = c->bold;
  c->savedItalic = c->italic;
  c->savedUnderline = c->underline;
  c->savedHalo = c->halo;
  c->savedSubscript = c->subscript;
  c->savedSuperscript = c->superscript;
}

// The drawing pass starts from the style the layout started with, so that it walks the same
// widths (sub- and superscript included: a text that leaves one open must not start its next
// pass raised).
void RestoreStyle(GraphicsCanvas* c) {
  c->bold = c->savedBold;
  c->italic = c->savedItalic;
  c->underline = c->savedUnderline;
  c->halo = c->savedHalo;
  c->subscript = c->savedSubscript;
  c->superscript = c->savedSuperscript;
  // The restored bold, italic and halo choose the variant, so the glyph tables must be pointed
  // again.
  SelectVariant(c);
}

// Splits the text into lines and measures them: lineStarts[0..lines] (the last entry is the
// text's end; a later line starts at its line feed), lineWidths[0..lines - 1], widestLine.
bool Layout(GraphicsCanvas* c, const TextRange& text) {
  SaveStyle(c);
  c->lineCount = 0;
  c->widestLine = 0;
  // Two entries: the first line's start and the text's end, enough for a text without line feeds.
  if (!ReserveLines(c, 2)) return false;
  c->lineStarts[0] = text.begin;
  int32_t lines = 0;
  int64_t width = 0, widest = 0;
  for (const char16_t* p = text.begin; p < text.end; ++p) {
    if (*p == u'<') {
      if (const int32_t n = ApplyTag(c, p, text.end)) {
        SelectVariant(c);
        // Skips the rest of the tag; the loop's ++p passes its last character. Tags add no width.
        p += n - 1;
        continue;
      }
    }
    if (*p == u'\n') {
      // After this feed, lineStarts[lines + 1] is written now and lineStarts[lines + 2] at the end
      // at the latest, so lines + 3 entries are needed.
      if (!ReserveLines(c, lines + 3)) return false;
      c->lineWidths[lines] = SaturateWidth(width);
      widest = std::max(widest, width);
      // The next line starts at the feed itself; DrawPass skips the feed character.
      c->lineStarts[++lines] = p;
      width = 0;
      continue;
    }
    // Each character adds extraSpacing plus xScale times its glyph's width, in 64 bits so a long
    // line saturates rather than wraps.
    width += c->extraSpacing + int64_t{c->xScale} * c->glyphWidths[LayoutGlyph(c, *p)];
  }
  c->lineWidths[lines] = SaturateWidth(width);
  widest = std::max(widest, width);
  c->lineStarts[lines + 1] = text.end;
  c->lineCount = lines + 2;
  c->widestLine = SaturateWidth(widest);
  return true;
}

// --- drawing ------------------------------------------------------------------------------

// The glyph a character is drawn with: codes beyond the map take the glyph of character 0.
uint16_t DrawGlyphIndex(const BitmapFace* face, char16_t code) {
  // Unlike LayoutGlyph, a map entry of 0 is used as it stands and nothing is reported.
  return BitmapFaceGlyph(face, code);
}

// Pen units in a whole pixel, as a shift.
constexpr int kPenToPixelShift = kPenToQuarterShift + 2;

// Blends a kept mask with the pen's whole pixel at (baseX, baseY); false when the mask does not
// lie wholly inside the canvas (the glyph is then filled as a path, which treats the edges).
bool BlendGlyphMask(GraphicsCanvas* c, const GlyphMask& mask, int64_t baseX, int64_t baseY) {
  // The mask's left and top are relative to the pen's whole pixel, so the blend goes to baseX +
  // left, baseY + top, and the mask must lie wholly on the canvas.
  const int64_t left = baseX + mask.left, top = baseY + mask.top;
  if (left < 0 || top < 0 || left + mask.width > c->stride || top + mask.height > c->height) {
    return false;
  }
  CanvasBeginPath(c);
  return BlendCoverageMask(c, c->textColor, static_cast<int32_t>(left), static_cast<int32_t>(top),
                           mask.width, mask.height, mask.coverage, mask.rowSpans) != 0;
}

// The outline's drop across the text for a superscript or subscript, in outline units.
int64_t ScriptShift(const GraphicsCanvas* c) {
  // Superscript is checked first, so with both flags set the glyphs are raised; a negative shift
  // moves the outline up.
  return c->superscript ? -kSuperscriptRise * int64_t{c->yScale}
                        : (c->subscript ? kSubscriptDrop * int64_t{c->yScale} : 0);
}

// How far the anchor lies below the first line cell's top, in font units, for the canvas's
// vertical alignment and a text of `lines` lines.
int64_t AnchorLift(const GraphicsCanvas* c, int32_t lines) {
  // Bits 8 and 16 of textAlign select the vertical alignment; bottom alignment grows with the
  // number of lines, baseline alignment uses the face's ascent, and anything else uses kOafEmTop
  // alone.
  const uint32_t vertical = c->textAlign & 24;
  if (vertical == kTextAlignBottom) return int64_t{lines + 1} * kOafLineHeight - kOafEmTop;
  if (vertical == kTextAlignBaseline) return c->face->header.ascent + kOafEmTop;
  return kOafEmTop;
}

// Draws the glyph at the pen: from its kept mask, else by building its outline in the current
// path and filling it when any of it can reach the canvas (keeping the mask when it fits).
void DrawGlyph(GraphicsCanvas* c, uint16_t glyph, int64_t penX, int64_t penY) {
  const uint32_t first = c->glyphOffsets[glyph];
  const uint32_t last = c->glyphOffsets[glyph + 1];
  // An empty range (a glyph with no points) draws nothing; DrawPass still advances the pen by its
  // width.
  if (first >= last) return;
  const int64_t cs = c->dirCos, sn = c->dirSin;
  const int64_t xs = c->xScale, ys = c->yScale;
  const int64_t shift = ScriptShift(c);
  // The outline's quarter pixels are those of the pen's place within its pixel, moved by the
  // pen's whole pixels: (a + penX) >> 16 = ((a + lowX) >> 16) + 4 baseX.
  const int64_t baseX = penX >> kPenToPixelShift, baseY = penY >> kPenToPixelShift;
  // The key holds everything that shapes the mask: face, outline start, both scales, direction,
  // script shift and the pen's place within its pixel (0 to 262143 on each axis), so a mask is
  // reused only at the same sub-pixel phase.
  const GlyphKey key{c->face,
                     first,
                     c->xScale,
                     c->yScale,
                     c->dirCos,
                     c->dirSin,
                     shift,
                     static_cast<uint32_t>(penX - (baseX << kPenToPixelShift)),
                     static_cast<uint32_t>(penY - (baseY << kPenToPixelShift))};
  GlyphCache* cache = CanvasGlyphCache(c);
  if (const GlyphMask* mask = FindGlyphMask(cache, key)) {
    // A kept mask that no longer lies wholly on the canvas falls through to building the outline.
    if (BlendGlyphMask(c, *mask, baseX, baseY)) return;
  }
  CanvasBeginPath(c);
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (uint32_t i = first; i < last; ++i) {
    const uint16_t yWord = c->glyphYWords[i];
    // Outline words times the scales, rotated by the 256-scaled direction pair, are in pen units;
    // adding the pen and shifting by 16 gives quarter pixels. Rotation: x' = x cos - y sin, y' = y
    // cos + x sin, with sin held negated.
    const int64_t px = c->glyphXWords[i] * xs;
    const int64_t py = (yWord & kOafYMask) * ys + shift;
    const int64_t qx = (px * cs - py * sn + penX) >> kPenToQuarterShift;
    const int64_t qy = (py * cs + px * sn + penY) >> kPenToQuarterShift;
    minX = std::min(minX, qx);
    maxX = std::max(maxX, qx);
    minY = std::min(minY, qy);
    maxY = std::max(maxY, qy);
    // The move flag in the y word starts a new figure. When a point cannot be added the glyph is
    // dropped and nothing is filled.
    if (!AddPathPoint64(c, qx, qy, (yWord & kOafMoveFlag) ? kPathKindMove : kPathKindLine)) return;
  }
  // The outline's box misses the canvas entirely, so nothing is filled.
  if (maxX < 0 || maxY < 0 || minX > 4 * int64_t{c->stride} || minY > 4 * int64_t{c->height}) {
    return;
  }
  // A glyph wholly inside the canvas (its box within the path's range) is kept as a mask.
  const int64_t originX = 4 * baseX, originY = 4 * baseY;
  if (cache && minX >= 0 && minY >= 0 && maxX < 4 * int64_t{c->stride} &&
      maxY < 4 * int64_t{c->height}) {
    const auto rel = [](int64_t v, int64_t origin) { return static_cast<int32_t>(v - origin); };
    const GlyphMask box = GlyphMaskBox(rel(minX, originX), rel(minY, originY), rel(maxX, originX),
                                       rel(maxY, originY));
    const int64_t left = baseX + box.left, top = baseY + box.top;
    // The pixel box GlyphMaskBox gives must fit too; otherwise, when AddGlyphMask yields null, or
    // when the blend fails, the path already built is filled.
    if (left >= 0 && top >= 0 && left + box.width <= c->stride && top + box.height <= c->height) {
      if (const GlyphMask* mask =
              AddGlyphMask(cache, key, c, originX, originY, rel(minX, originX), rel(minY, originY),
                           rel(maxX, originX), rel(maxY, originY))) {
        if (BlendGlyphMask(c, *mask, baseX, baseY)) return;
      }
    }
  }
  // The path still holds the whole outline, so this one fill draws every figure of the glyph.
  FillPathAA(c, c->textColor, 0);
}

// The band under a line, along its width, from the cell origin (ox, oy) in pen units.
void DrawUnderline(GraphicsCanvas* c, int64_t ox, int64_t oy, int32_t lineWidth) {
  // The band's corners lie along the line (cos, sin) times its width, and across it (-sin, cos)
  // times the scaled top and bottom; a fifth point repeats the first to close the figure.
  const int64_t cs = c->dirCos, sn = c->dirSin, ys = c->yScale;
  const int64_t ascent = c->face->header.ascent;
  const int64_t top = (kUnderlineTop + ascent) * ys, bottom = (kUnderlineBottom + ascent) * ys;
  const int64_t alongX = cs * lineWidth, alongY = sn * lineWidth;
  const int64_t corners[4][2] = {{ox - top * sn, oy + top * cs},
                                 {ox + alongX - top * sn, oy + alongY + top * cs},
                                 {ox + alongX - bottom * sn, oy + alongY + bottom * cs},
                                 {ox - bottom * sn, oy + bottom * cs}};
  CanvasBeginPath(c);
  for (int i = 0; i <= 4; ++i) {
    const int64_t* p = corners[i % 4];
    if (!AddPathPoint64(c, p[0] >> kPenToQuarterShift, p[1] >> kPenToQuarterShift,
                        i == 0 ? kPathKindMove : kPathKindLine)) {
      return;
    }
  }
  FillPathAA(c, c->textColor, 0);
}

bool PenFar(int64_t x, int64_t y) {
  return x > kPenFarLimit || x < -kPenFarLimit || y > kPenFarLimit || y < -kPenFarLimit;
}

// Draws the last layout with its anchor (x, y) in pen units.
void DrawPass(GraphicsCanvas* c, int64_t x, int64_t y) {
  // The style saved by Layout is restored first, so tags are replayed from the same start and
  // widths match the layout.
  RestoreStyle(c);
  const int64_t cs = c->dirCos, sn = c->dirSin, ys = c->yScale;
  // lineCount is one more than the number of lines.
  const int32_t lines = c->lineCount - 1;
  const uint32_t horizontal = c->textAlign & 6;
  const int64_t lift = AnchorLift(c, lines);
  // The anchor is moved back along the line's normal by the lift; at angle 0 (cos 256, sin 0) only
  // y changes, by lift * yScale * 256.
  int64_t originX = x + lift * ys * sn;
  int64_t originY = y - lift * ys * cs;
  const int64_t widest = c->widestLine;
  // Bits 2 and 4 of textAlign select the horizontal alignment; centring moves back half the widest
  // line along the direction.
  if (horizontal == kTextAlignCenter) {
    originX -= cs * (widest / 2);
    originY -= sn * (widest / 2);
  } else if (horizontal == kTextAlignRight) {
    originX -= cs * widest;
    originY -= sn * widest;
  }
  for (int32_t line = 0; line < lines; ++line) {
    const int64_t lineWidth = c->lineWidths[line];
    int64_t indent = 0;
    if (horizontal == kTextAlignCenter) {
      // Each line is then indented inside the widest: with widest 10240 and a line of 4096,
      // centring indents 3072, which is 3 pixels in 1/1024-pixel width units.
      indent = (widest - lineWidth) / 2;
    } else if (horizontal == kTextAlignRight) {
      indent = widest - lineWidth;
    }
    const int64_t lineX = originX + cs * indent, lineY = originY + sn * indent;
    int64_t penX = lineX, penY = lineY;
    // Past kPenFarLimit nothing more of the line can show; its tags still set the style.
    bool far = PenFar(penX, penY);
    const char16_t* end = c->lineStarts[line + 1];
    for (const char16_t* p = c->lineStarts[line]; p < end; ++p) {
      // Each later line starts at its feed, as Layout stores it.
      if (*p == u'\n') continue;
      if (*p == u'<') {
        if (const int32_t n = ApplyTag(c, p, end)) {
          SelectVariant(c);
          p += n - 1;
          continue;
        }
      }
      // Tags are still applied before this, so the style carries on correctly to later lines.
      if (far) continue;
      const uint16_t glyph = DrawGlyphIndex(c->face, *p);
      DrawGlyph(c, glyph, penX, penY);
      // The same advance Layout summed, so the drawn line ends where its measured width says.
      const int64_t advance = c->extraSpacing + int64_t{c->xScale} * c->glyphWidths[glyph];
      penX += cs * advance;
      penY += sn * advance;
      far = PenFar(penX, penY);
    }
    c->underlineDrawing = c->underline;
    // A line without width has no band (a degenerate band would still leave a sliver).
    if (c->underline && lineWidth != 0 && !PenFar(lineX, lineY)) {
      // The band is drawn if underline is on after the line's last tag, and it spans the whole
      // measured line.
      DrawUnderline(c, lineX, lineY, c->lineWidths[line]);
    }
    // Moves down one line height along the normal.
    originX -= kOafLineHeight * ys * sn;
    originY += kOafLineHeight * ys * cs;
  }
}

bool AnchorInRange(const GraphicsCanvas* c, double x, double y) {
  const double limit = c->coordLimit;
  // A NaN coordinate fails every comparison and is refused.
  return x >= -limit && x <= limit && y >= -limit && y <= limit;
}

// 1.5 pixels give 393216 pen units; the + 0.5 rounds non-negative values.
int64_t PenFromPixels(double v) { return static_cast<int64_t>(v * kPenUnitsPerPixel + 0.5); }

// Layout and one drawing pass at a pixel anchor already checked against the limit.
int DrawAt(GraphicsCanvas* c, int64_t penX, int64_t penY, const char16_t* text, int32_t length) {
  TextRange range;
  if (!ResolveText(text, length, &range) || !Layout(c, range)) return 0;
  DrawPass(c, penX, penY);
  return 1;
}

int HaloAt(GraphicsCanvas* c, int64_t penX, int64_t penY, const char16_t* text, int32_t length,
           int bold, int italic, int underline, ColorRef haloColor, ColorRef textColor) {
  // The layout is built once and both passes use it, so the halo and the text over it share line
  // breaks and widths measured with the halo variant.
  TextRange range;
  if (!ResolveText(text, length, &range)) return 0;
  SetStyle(c, bold, italic, underline, 1);
  SelectVariant(c);
  c->textColor = haloColor;
  if (!Layout(c, range)) return 0;
  DrawPass(c, penX, penY);
  c->halo = 0;
  // Halo is cleared in the saved style too, since the second DrawPass starts by restoring the
  // saved style; the canvas's text colour is left as textColor.
  c->savedHalo = 0;
  c->textColor = textColor;
  DrawPass(c, penX, penY);
  return 1;
}

}  // namespace

// --- the font file --------------------------------------------------------------------------

std::FILE* OpenProgramFile(const char16_t* fileName) {
  // A name with a folder separator is opened as given; a bare name is looked up in the program
  // folder. The file is opened for binary reading.
  if (!fileName || !*fileName) return nullptr;
  const std::u16string_view name(fileName);
  const bool hasFolder = std::any_of(name.begin(), name.end(), platform::IsSeparator);
  return platform::OpenFile(
      hasFolder ? std::u16string(name) : platform::PathJoin(platform::ProgramFolder(), name), "rb");
}

BitmapFont* LoadBitmapFont(const char16_t* fileName) {
  if (!fileName || !*fileName) return nullptr;
  std::FILE* file = OpenProgramFile(fileName);
  if (!file) {
    platform::DebugOutput("Font file not found.\n");
    return nullptr;
  }
  // The size comes from seeking to the end and telling, then rewinding; FontReader never reads
  // past it.
  int64_t size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    ReportBadFont(fileName, "cannot be read");
    return nullptr;
  }
  FontReader reader(file, size);
  // The first two bytes give the face header size in the machine's own byte order; a mismatch is
  // reported as a wrong version, not as a damaged file.
  uint16_t headerBytes = 0;
  if (!reader.Read(&headerBytes, sizeof(headerBytes))) {
    std::fclose(file);
    ReportBadFont(fileName, "the file is empty");
    return nullptr;
  }
  if (headerBytes != kOafFaceHeaderBytes) {
    std::fclose(file);
    platform::DebugOutput("Invalid font file version.\n");
    jErrorLog("font file %s refused: face header size %u, expected %u",
              platform::Utf16ToUtf8(fileName).c_str(), static_cast<unsigned>(headerBytes),
              static_cast<unsigned>(kOafFaceHeaderBytes));
    return nullptr;
  }
  uint8_t faceCount = 0;
  FontFault fault;
  if (!reader.Read(&faceCount, 1)) {
    Refuse(fault, "the face count is missing (%lld bytes)", reader.Size());
  } else if (faceCount == 0) {
    Refuse(fault, "the file holds no face");
  }
  BitmapFont* font = nullptr;
  if (!fault) {
    // The font and its faces are zero-filled, so the tables of faces never read stay null for
    // FreeFontBlocks.
    font = static_cast<BitmapFont*>(jCalloc(1, sizeof(BitmapFont), kTextAllocTag, __LINE__));
    if (font) {
      font->tag = kBitmapFontTag;
      font->faceCount = faceCount;
      font->faces =
          static_cast<BitmapFace*>(jCalloc(faceCount, sizeof(BitmapFace), kTextAllocTag, __LINE__));
    }
    if (!font || !font->faces) Refuse(fault, "out of memory for %u faces", faceCount);
  }
  // Reading stops at the first fault; the file is closed either way before the result is decided.
  for (int i = 0; !fault && i < faceCount; ++i) ReadFace(reader, i, font->faces[i], fault);
  std::fclose(file);
  if (fault) {
    FreeFontBlocks(font);
    ReportBadFont(fileName, fault.text);
    return nullptr;
  }
  return font;
}

void FreeBitmapFont(BitmapFont* font) {
  // Only a tagged font is freed, so a null or already-freed record passed here is ignored.
  if (!IsLiveFont(font)) return;
  FreeFontBlocks(font);
}

int FindBitmapFace(const BitmapFont* font, const char16_t* name) {
  if (!IsLiveFont(font) || !name) return -1;
  const size_t length = NameLength(name);
  // First an exact, case-insensitive match; then the first face whose name begins with the
  // request.
  for (int i = 0; i < font->faceCount; ++i) {
    if (NameEquals(font->faces[i].header.name, name, length)) return i;
  }
  static constexpr char16_t kSymbolPrefix[] = u"S52-";
  const bool symbol = length >= 4 && std::equal(kSymbolPrefix, kSymbolPrefix + 4, name);
  // For a request starting with "S52-" (compared with case), the prefix drops the last character:
  // a 6-character request then matches any face starting with its first 5 characters.
  const size_t n = symbol ? length - 1 : length;
  for (int i = 0; i < font->faceCount; ++i) {
    if (PrefixMatches(font->faces[i].header.name, name, n)) return i;
  }
  return -1;
}

uint16_t BitmapFaceGlyph(const BitmapFace* face, char16_t code) {
  // Codes past the map take the glyph of character 0, or glyph 0 when the map is empty; nothing is
  // reported here.
  if (code < face->header.mapLength) return face->charMap[code];
  return face->header.mapLength > 0 ? face->charMap[0] : 0;
}

uint32_t BitmapFacePointCount(const BitmapFace* face) {
  // The last offset of the face's offset table, which is the number of outline points in all
  // variants.
  return face->offsets[size_t{face->header.variantCount} * face->header.glyphCount];
}

// --- selection ------------------------------------------------------------------------------

int CanvasSelectFontEx(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                       int underline, int halo, double size, double widthPercent,
                       double spacingPercent, double angle, ColorRef color) {
  // Every argument is checked before anything changes, so a refused call leaves the canvas as it
  // was.
  if (!IsCanvas(canvas) || !IsLiveFont(canvas->font) || !faceName) return 0;
  if (!InRange(size, kMinTextSize, kMaxTextSize) ||
      !InRange(widthPercent, kMinWidthPercent, kMaxWidthPercent) ||
      !InRange(spacingPercent, kMinSpacingPercent, kMaxSpacingPercent) || !std::isfinite(angle)) {
    return 0;
  }
  // SelectVariant needs both the new face and the new style; UpdateScales reads the stored size,
  // width and spacing, so it runs after they are set.
  SetFace(canvas, faceName);
  SetStyle(canvas, bold, italic, underline, halo);
  SelectVariant(canvas);
  canvas->textSize = size;
  canvas->widthPercent = widthPercent;
  canvas->spacingPercent = spacingPercent;
  UpdateScales(canvas);
  SetAngle(canvas, angle);
  canvas->textColor = color;
  return 1;
}

int CanvasSelectFont(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                     int underline, int halo, double size, double angle, ColorRef color) {
  // Uses the default width and spacing percentages.
  return CanvasSelectFontEx(canvas, faceName, bold, italic, underline, halo, size,
                            kDefaultWidthPercent, kDefaultSpacingPercent, angle, color);
}

int CanvasFindFontFace(const GraphicsCanvas* canvas, const char16_t* name) {
  if (!IsCanvas(canvas)) return -1;
  return FindBitmapFace(canvas->font, name);
}

int CanvasSetFontFace(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                      int underline, int halo) {
  // Size, angle and colour are left as they were.
  if (!IsCanvas(canvas) || !IsLiveFont(canvas->font) || !faceName) return 0;
  SetFace(canvas, faceName);
  SetStyle(canvas, bold, italic, underline, halo);
  SelectVariant(canvas);
  return 1;
}

int CanvasSetFontSize(GraphicsCanvas* canvas, double size) {
  if (!HasFace(canvas) || !InRange(size, kMinTextSize, kMaxTextSize)) return 0;
  canvas->textSize = size;
  UpdateScales(canvas);
  return 1;
}

// The direction is recomputed on every call: an angle equal to the stored one gives the same
// pair, and after CanvasSetTextDirection (stored angle -1.0) a request for -1 degree must not
// keep the raw pair.
int CanvasSetTextAngle(GraphicsCanvas* canvas, double degrees) {
  // A non-finite angle is refused.
  if (!HasFace(canvas) || !std::isfinite(degrees)) return 0;
  SetAngle(canvas, degrees);
  return 1;
}

int CanvasSetTextDirection(GraphicsCanvas* canvas, int32_t cos256, int32_t minusSin256) {
  if (!HasFace(canvas)) return 0;
  // An oversized pair is clamped, so 1000000 becomes 65536; the stored angle of -1.0 marks a raw
  // direction.
  canvas->dirCos = std::clamp(cos256, -kMaxDirection, kMaxDirection);
  canvas->dirSin = std::clamp(minusSin256, -kMaxDirection, kMaxDirection);
  canvas->textAngle = -1.0;
  return 1;
}

int CanvasSetTextColor(GraphicsCanvas* canvas, ColorRef color) {
  if (!HasFace(canvas)) return 0;
  canvas->textColor = color;
  return 1;
}

int CanvasSetTextAlign(GraphicsCanvas* canvas, uint32_t bits) {
  if (!HasFace(canvas)) return 0;
  // The bits are stored unchecked; DrawPass reads bits 2 and 4 for horizontal and 8 and 16 for
  // vertical alignment.
  canvas->textAlign = bits;
  return 1;
}

// --- drawing --------------------------------------------------------------------------------

int CanvasDrawText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                   int32_t length) {
  if (!HasFace(canvas) || !text || !AnchorInRange(canvas, x, y)) return 0;
  // A whole-pixel anchor converts exactly: x pixels are x * 262144 pen units.
  return DrawAt(canvas, int64_t{x} * static_cast<int64_t>(kPenUnitsPerPixel),
                int64_t{y} * static_cast<int64_t>(kPenUnitsPerPixel), text, length);
}

int CanvasDrawTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                    int32_t length) {
  if (!HasFace(canvas) || !text || !AnchorInRange(canvas, x, y)) return 0;
  return DrawAt(canvas, PenFromPixels(x), PenFromPixels(y), text, length);
}

int CanvasDrawHaloText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                       int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                       ColorRef textColor) {
  if (!HasFace(canvas) || !text || !AnchorInRange(canvas, x, y)) return 0;
  return HaloAt(canvas, int64_t{x} * static_cast<int64_t>(kPenUnitsPerPixel),
                int64_t{y} * static_cast<int64_t>(kPenUnitsPerPixel), text, length, bold, italic,
                underline, haloColor, textColor);
}

int CanvasDrawHaloTextPlain(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                            int32_t length, ColorRef haloColor, ColorRef textColor) {
  // Halo text with bold, italic and underline all off.
  return CanvasDrawHaloText(canvas, x, y, text, length, 0, 0, 0, haloColor, textColor);
}

int CanvasDrawHaloTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                        int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                        ColorRef textColor) {
  if (!HasFace(canvas) || !text || !AnchorInRange(canvas, x, y)) return 0;
  return HaloAt(canvas, PenFromPixels(x), PenFromPixels(y), text, length, bold, italic, underline,
                haloColor, textColor);
}

int CanvasDrawHaloTextPlainF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                             int32_t length, ColorRef haloColor, ColorRef textColor) {
  return CanvasDrawHaloTextF(canvas, x, y, text, length, 0, 0, 0, haloColor, textColor);
}

int CanvasMeasureText(GraphicsCanvas* canvas, int32_t* width, int32_t* height, const char16_t* text,
                      int32_t length) {
  // The outputs are zeroed first, so a failed call leaves 0 in both.
  if (width) *width = 0;
  if (height) *height = 0;
  TextRange range;
  if (!HasFace(canvas) || !ResolveText(text, length, &range) || !Layout(canvas, range)) return 0;
  // widestLine is in 1/1024 pixel, so the shift truncates it to whole pixels; the height is the
  // number of lines times the text size, rounded.
  if (width) *width = canvas->widestLine >> 10;
  if (height) *height = static_cast<int32_t>((canvas->lineCount - 1) * canvas->textSize + 0.5);
  return 1;
}

int CanvasMeasureGlyphInk(const GraphicsCanvas* canvas, char16_t code, CanvasGlyphInk* ink) {
  if (!ink) return 0;
  *ink = {};
  if (!HasFace(canvas) || canvas->glyphOffsets == nullptr || canvas->glyphXWords == nullptr ||
      canvas->glyphYWords == nullptr || canvas->glyphWidths == nullptr) {
    return 0;
  }
  const GraphicsCanvas* c = canvas;
  // The outline comes from the drawing glyph, while the width used for alignment comes from
  // LayoutGlyph, which reports a missing character.
  const uint16_t glyph = DrawGlyphIndex(c->face, code);
  const uint32_t first = c->glyphOffsets[glyph];
  const uint32_t last = c->glyphOffsets[glyph + 1];
  if (first >= last) return 0;
  // The anchor's place in the line cell, as DrawPass finds it for one character.
  const int64_t xs = c->xScale, ys = c->yScale;
  const uint32_t horizontal = c->textAlign & 6;
  const int64_t lift = AnchorLift(c, 1);
  const int64_t width = c->extraSpacing + xs * c->glyphWidths[LayoutGlyph(c, code)];
  int64_t indent = 0;
  if (horizontal == kTextAlignCenter) {
    indent = -(width / 2);
  } else if (horizontal == kTextAlignRight) {
    indent = -width;
  }
  const int64_t shift = ScriptShift(c);
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  // The box is that of the unrotated outline; the direction pair is not applied.
  for (uint32_t i = first; i < last; ++i) {
    const int64_t px = c->glyphXWords[i] * xs;
    const int64_t py = (c->glyphYWords[i] & kOafYMask) * ys + shift;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  // Outline units times the direction's 256 are pen units.
  const double toPixels = 256.0 / kPenUnitsPerPixel;
  ink->left = static_cast<double>(minX + indent) * toPixels;
  ink->right = static_cast<double>(maxX + indent) * toPixels;
  ink->top = static_cast<double>(minY - lift * ys) * toPixels;
  ink->bottom = static_cast<double>(maxY - lift * ys) * toPixels;
  return 1;
}

int CanvasGetFontMetrics(const GraphicsCanvas* canvas, CanvasTextMetrics* metrics) {
  if (!metrics) return 0;
  std::memset(metrics, 0, sizeof(*metrics));
  if (!HasFace(canvas)) return 0;
  const double size = canvas->textSize;
  const OafFaceHeader& h = canvas->face->header;
  metrics->height = static_cast<int32_t>(size + 0.5);
  // Face metrics are in 1/256 of the text size, rounded: an ascent of 200 at size 12 gives 9.375,
  // stored as 9.
  metrics->ascent = static_cast<int32_t>(h.ascent * size / 256 + 0.5);
  metrics->descent = static_cast<int32_t>(h.descent * size / 256 + 0.5);
  metrics->internalLeading = static_cast<int32_t>(h.internalLeading * size / 256 + 0.5);
  return 1;
}
