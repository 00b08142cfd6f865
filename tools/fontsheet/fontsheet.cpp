// fontsheet: a sample sheet of a glyph font file, as a PNG for a person to look at.
//
//   fontsheet FONT.oaf OUT.png
//
// The sheet shows every text face at sizes 8 to 24 in Latin and Cyrillic, the style variants
// and markup, rotated and aligned text, every glyph of the text face, every glyph of every
// symbol face (with its halo in yellow), and the symbols combined the way the map drawing
// combines them (compass, cursor, flags, receiver, closed road, jams, manoeuvres, banned turns,
// one-way arrows, connectors, points of interest), at a point scale of 1.33 pixels per point.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/primitives.h"
#include "platform/DebugOutput.h"
#include "platform/Text.h"

namespace {

// Canvas size in pixels. main writes only the rows the sections used, capped at kHeight, so
// kHeight is just the upper bound.
constexpr int kWidth = 1500;
constexpr int kHeight = 3800;
constexpr double kPointScale = 1.33;  // pixels per point, as on a 96-dpi screen
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kGrey = 0x707070;

// Packs red into the low byte, green into the next and blue into the third, so Rgb(1, 2, 3) gives
// 0x030201.
constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r | (g << 8) | (b << 16));
}

// The string literals here are UTF-8 source text and the canvas calls take UTF-16, so drawn text
// from a char string goes through this conversion.
std::u16string U(const char* utf8) { return platform::Utf8ToUtf16(utf8); }

// Thin helper over the canvas calls. Each method selects the font and alignment again before
// drawing, so it never relies on what an earlier call left selected. The sections also use c
// directly for composites that change only colour, size or angle between draws at one anchor.
class Sheet {
 public:
  explicit Sheet(GraphicsCanvas* canvas) : c(canvas) {}

  // Draws at (x, y) with face, size, style flags, colour, alignment and angle all set on this
  // call; the length is passed from the string, so nothing depends on a terminator.
  void Text(const char16_t* face, double x, double y, double size, const std::u16string& text,
            int bold = 0, int italic = 0, ColorRef color = kBlack, uint32_t align = 0,
            double angle = 0) {
    CanvasSelectFont(c, face, bold, italic, 0, 0, size, angle, color);
    CanvasSetTextAlign(c, align);
    CanvasDrawTextF(c, x, y, text.c_str(), static_cast<int32_t>(text.size()));
  }
  // Small grey caption placed beside or under a sample.
  void Label(double x, double y, const std::string& text) {
    Text(u"Tahoma", x, y, 12, U(text.c_str()), 0, 0, kGrey);
  }
  // Bold 22-pixel title with a grey rule 26 pixels below y across the page; callers then advance y
  // by 40 to 44.
  void Heading(double y, const std::string& text) {
    Text(u"Tahoma", 10, y, 22, U(text.c_str()), 1);
    CanvasHLine(c, 10, kWidth - 10, static_cast<int32_t>(y) + 26, kGrey);
  }
  // One glyph with the draw context's common text entry (MapTextPixels), left/baseline.
  void Glyph(const char16_t* face, double x, double y, double size, char16_t code, ColorRef color,
             double angle = 0) {
    // Unlike HaloGlyph, the size passes through MapTextPixels before the font is selected.
    CanvasSelectFont(c, face, 0, 0, 0, 0, MapTextPixels(size), angle, color);
    CanvasSetTextAlign(c, kTextAlignBaseline);
    CanvasDrawTextF(c, x, y, &code, 1);
  }
  void HaloGlyph(const char16_t* face, double x, double y, double size, char16_t code,
                 ColorRef halo, ColorRef color, double angle = 0) {
    // The size is used as given, which lets SymbolTables choose an exact scale for each cell.
    CanvasSelectFont(c, face, 0, 0, 0, 0, size, angle, color);
    CanvasSetTextAlign(c, kTextAlignBaseline);
    CanvasDrawHaloTextPlainF(c, x, y, &code, 1, halo, color);
  }

  GraphicsCanvas* c;
};

// Largest distance of a glyph's points from its anchor, in 1/256 of the size.
double GlyphExtent(const BitmapFace& face, uint16_t glyph) {
  // The outline holds all n x coordinates first and then all n y coordinates. The x values are
  // signed and read through an int16_t view; kOafYMask keeps only the coordinate bits of each y.
  const uint32_t n = BitmapFacePointCount(&face);
  const auto* xs = reinterpret_cast<const int16_t*>(face.outline);
  const uint16_t* ys = face.outline + n;
  // Distances in y are taken from the baseline row, kOafEmTop plus the face's ascent, and
  // distances in x from the anchor at 0.
  const int baseline = kOafEmTop + face.header.ascent;
  // Starting at 1 keeps the result positive, so the division in SymbolTables stays finite for a
  // glyph with no points, where offsets[glyph] equals offsets[glyph + 1].
  double extent = 1;
  // The points of glyph g lie in [offsets[g], offsets[g + 1]), so offsets holds one more entry
  // than there are glyphs.
  for (uint32_t i = face.offsets[glyph]; i < face.offsets[glyph + 1]; ++i) {
    extent = std::max({extent, std::fabs(static_cast<double>(xs[i])),
                       std::fabs(static_cast<double>((ys[i] & kOafYMask) - baseline))});
  }
  return extent;
}

// Draws the text samples from y downward and returns the y where the next section starts. Every
// section function keeps this contract, so main can chain them.
int TextSections(Sheet& s, int y) {
  static const char* const kLatin =
      "The quick brown fox jumps over the lazy dog 0123456789 ÀÉÎÕÜ àéîõüß åçñøœ €–—«»°";
  static const char* const kCyrillic =
      "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЙЩЪЮЯ ёйщъюя № ЇЄҐ";
  // Each face runs through twelve sizes. A size takes size + 2 pixels for the Latin line and size
  // + 6 for the Cyrillic one, so size 24 uses 56 pixels.
  for (const char16_t* face : {u"Tahoma", u"Arial"}) {
    s.Heading(y, "Face " + platform::Utf16ToUtf8(face) + ": sizes 8 to 24 (size = line height)");
    y += 40;
    for (int size : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24}) {
      // The number sits below the line's y by 15 percent of the size, for example 3.6 pixels at
      // size 24.
      s.Label(10, y + size * 0.15, std::to_string(size));
      s.Text(face, 40, y, size, U(kLatin));
      y += size + 2;
      s.Text(face, 40, y, size, U(kCyrillic));
      y += size + 6;
    }
    y += 10;
  }
  s.Heading(y, "Styles, markup, halo, rotation, alignment");
  y += 44;
  const char* const styles[4] = {"Regular Обычный", "Bold Жирный", "Italic Курсив",
                                 "Bold italic Жирный курсив"};
  double x = 10;
  // Bit 0 of st is passed as bold and bit 1 as italic, which gives regular, bold, italic and bold
  // italic in that order.
  for (int st = 0; st < 4; ++st) {
    s.Text(u"Tahoma", x, y, 20, U(styles[st]), st & 1, st & 2);
    int32_t w = 0, h = 0;
    // Measuring after Text uses the font Text just selected, so the width matches the sample that
    // was drawn.
    CanvasMeasureText(s.c, &w, &h, U(styles[st]).c_str(), -1);
    x += w + 30;
  }
  y += 34;
  s.Text(u"Tahoma", 10, y, 20, U("Markup: <b>bold</b>, <i>italic</i>, <u>underlined line</u>"));
  s.Text(u"Tahoma", 700, y, 20, U("<u>Underlined whole line Подчёркнуто</u><u>"));
  y += 34;
  s.Text(u"Tahoma", 10, y, 20,
         U("H<sub>2</sub>O, E = mc<super>2</super>, x<sub>i</sub><super>n</super>"));
  // This line shows a tag the markup does not know and a character the face has no glyph for; main
  // silences the debug output this produces.
  s.Text(u"Tahoma", 700, y, 20, U("Unknown <x> tag and missing \u4E2D glyph"));
  y += 40;
  // A blue-grey band behind both halo rows, so both colour pairs stand out against it.
  CanvasFillRect(s.c, 10, y - 4, kWidth - 10, y + 90, Rgb(120, 160, 200));
  double hx = 20;
  for (double size : {10.0, 12.0, 14.0, 16.0, 20.0, 24.0}) {
    const std::u16string text = U("Halo Ореол");
    CanvasSelectFont(s.c, u"Tahoma", 0, 0, 0, 0, size, 0, kBlack);
    CanvasSetTextAlign(s.c, 0);
    // The first row is drawn at y + 8 and the second at y + 48. The halo and text colours and the
    // flag arguments are swapped between them.
    CanvasDrawHaloTextF(s.c, hx, y + 8, text.c_str(), -1, 1, 0, 0, kWhite, kBlack);
    CanvasDrawHaloTextF(s.c, hx, y + 48, text.c_str(), -1, 0, 1, 0, kBlack, kWhite);
    int32_t w = 0, h = 0;
    CanvasMeasureText(s.c, &w, &h, text.c_str(), -1);
    // The advance is measured per size, so the six samples stay 30 pixels apart whatever their
    // width.
    hx += w + 30;
  }
  y += 110;
  // Rotation about a marked anchor, and the nine alignments.
  const double ax = 150, ay = y + 130;
  // All seven copies share one anchor and differ only in angle, so they fan out around the red
  // mark drawn after them.
  for (double angle : {0.0, 30.0, 90.0, 150.0, 210.0, 270.0, 330.0}) {
    s.Text(u"Tahoma", ax, ay, 16, U("  rotated Поворот"), 0, 0, Rgb(0, 0, 160), kTextAlignBaseline,
           angle);
  }
  CanvasFillRect(s.c, static_cast<int>(ax) - 2, static_cast<int>(ay) - 2, static_cast<int>(ax) + 2,
                 static_cast<int>(ay) + 2, Rgb(255, 0, 0));
  // The nine values are drawn in a 3 by 3 grid in this order. Each label prints its own value, so
  // the sheet shows which value gave which placement.
  const uint32_t aligns[9] = {0, 6, 2, 24, 30, 26, 8, 14, 10};
  for (int k = 0; k < 9; ++k) {
    // Columns are 300 pixels apart starting at x = 520, and rows are 90 apart starting at y + 40.
    // For example, k = 4 lands at (820, y + 130).
    const double px = 520 + (k % 3) * 300, py = y + 40 + (k / 3) * 90;
    // The second line shows how each alignment handles text with more than one line.
    const std::string text = "Align " + std::to_string(aligns[k]) + "\nвторая строка";
    s.Text(u"Tahoma", px, py, 18, U(text.c_str()), 0, 0, kBlack, aligns[k]);
    // The red square marks (px, py), the point the alignment is measured from.
    CanvasFillRect(s.c, static_cast<int>(px) - 2, static_cast<int>(py) - 2,
                   static_cast<int>(px) + 2, static_cast<int>(py) + 2, Rgb(255, 0, 0));
  }
  // 290 clears both the rotated text around y + 130 and the grid's last row at y + 220 with its
  // second line.
  return y + 290;
}

// Draws one 30-pixel cell for every character code the face maps, in rows that wrap near the right
// edge, and returns the next section's y.
int GlyphTable(Sheet& s, const BitmapFont* font, int y) {
  s.Heading(y, "Every glyph of face Tahoma (size 22)");
  y += 44;
  // A negative lookup result is clamped to 0, so the table falls back to the font's first face.
  const BitmapFace& face = font->faces[std::max(0, FindBitmapFace(font, u"Tahoma"))];
  int x = 10;
  // Code 0 is always drawn; any other code whose charMap entry is 0 is skipped.
  for (uint32_t code = 0; code < face.header.mapLength; ++code) {
    if (code != 0 && face.charMap[code] == 0) continue;
    const char16_t c = static_cast<char16_t>(code);
    s.Text(u"Tahoma", x, y, 22, std::u16string(1, c));
    x += 30;
    // Wrapping once x passes kWidth - 40 still leaves room for a 22-pixel glyph in the last cell.
    if (x > kWidth - 40) {
      x = 10;
      y += 30;
    }
  }
  return y + 50;
}

// For each face whose name begins with S52-, draws every mapped glyph with its halo, centred in an
// 88-pixel cell and scaled to fit, and labels the cell underneath.
int SymbolTables(Sheet& s, const BitmapFont* font, int y) {
  for (int f = 0; f < font->faceCount; ++f) {
    const BitmapFace& face = font->faces[f];
    const std::u16string name(face.header.name);
    // rfind from position 0 can only match at the start, so this is a prefix test; every other
    // face is skipped.
    if (name.rfind(u"S52-", 0) != 0) continue;
    s.Heading(y, "Symbol face " + platform::Utf16ToUtf8(name) +
                     " (each glyph scaled to its cell, halo in yellow)");
    y += 40;
    int x = 10;
    for (uint32_t code = 0; code < face.header.mapLength; ++code) {
      const uint16_t glyph = face.charMap[code];
      // Same rule as GlyphTable: code 0 is kept and unmapped codes are skipped.
      if (code != 0 && glyph == 0) continue;
      // With the extent counted in 1/256 of the size, 34 * 256 / extent puts the farthest point 34
      // pixels from the centre. Extent 256 gives size 34; extent 16 would give 544, which is
      // capped at 400.
      const double size = std::min(400.0, 34.0 * 256 / GlyphExtent(face, glyph));
      CanvasFrameRect(s.c, x, y, x + 88, y + 88, Rgb(210, 210, 210));
      // The glyph's anchor goes at the cell centre, which is why GlyphExtent measures from the
      // anchor rather than using a bounding box.
      s.HaloGlyph(name.c_str(), x + 44, y + 44, size, static_cast<char16_t>(code), Rgb(255, 220, 0),
                  kBlack);
      char label[32];
      // Printable ASCII codes show the character and the chosen size; any other code shows only
      // its hex value.
      if (code >= 0x21 && code < 0x7F) {
        std::snprintf(label, sizeof(label), "'%c' %.0f", static_cast<char>(code), size);
      } else {
        std::snprintf(label, sizeof(label), "U+%04X", code);
      }
      s.Label(x + 2, y + 90, label);
      // Cells step by 100 pixels and rows by 115, which leaves space for the label at y + 90.
      x += 100;
      if (x > kWidth - 100) {
        x = 10;
        y += 115;
      }
    }
    // The extra 125 finishes the last row, whether or not it is full, and leaves a gap before the
    // next face's heading.
    y += 125;
  }
  return y;
}

// Draws the symbol combinations from y downward in three bands of 110, 110 and 140 pixels plus a
// final cursor row, and returns the next free y. Most groups select a font once and then change
// only colour, size, face or angle between draws at one anchor, so the call order decides which
// layer covers which.
int Composites(Sheet& s, int y) {
  // p scales point sizes and u panel units. Both equal kPointScale here, and U_ multiplies by u.
  const double p = kPointScale, u = kPointScale;
  auto U_ = [&](double v) { return v * u; };
  s.Heading(y, "Symbols as the map drawing combines them (point scale 1.33)");
  y += 40;
  // A beige backdrop under the first three bands, so white halos and white glyphs stay visible.
  CanvasFillRect(s.c, 10, y, kWidth - 10, y + 560, Rgb(238, 232, 214));

  // Compass, unrotated and turned by 30 degrees.
  for (int k = 0; k < 2; ++k) {
    // c = round(11 * 1.33) + 1 = 16, so the anchor sits 16 pixels in from the cell corner on both
    // axes.
    const double c = std::round(11 * p) + 1, ox = 20 + k * 60, oy = y + 10;
    CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 0, 120 * p, k * 30.0, kBlack);
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    // Three glyphs at one anchor: the halo glyph first, then two more where only the colour
    // changes. The font, size and angle from CanvasSelectFont stay in place for all three.
    CanvasDrawHaloTextPlainF(s.c, ox + c, oy + c, u",", 1, Rgb(0, 0, 255), kWhite);
    CanvasSetTextColor(s.c, Rgb(0, 0, 255));
    CanvasDrawTextF(s.c, ox + c, oy + c, u"2", 1);
    CanvasSetTextColor(s.c, Rgb(255, 0, 0));
    CanvasDrawTextF(s.c, ox + c, oy + c, u"3", 1);
  }
  s.Label(20, y + 45, "compass");

  // GPS cursor with its raw-position dot, and its shadow in the tilted view.
  const double t = std::round(190 * p);
  for (int k = 0; k < 3; ++k) {
    const double cx = 180 + k * 50, cy = y + 30;
    CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 0, t, k * 40.0, Rgb(96, 96, 96));
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    // Only the third copy gets the grey shadow. It is drawn 5 points lower and before the cursor,
    // so the cursor covers it.
    if (k == 2) CanvasDrawTextF(s.c, cx, cy + 5 * p, u"\"", 1);
    CanvasDrawHaloTextPlainF(s.c, cx, cy, u"\"", 1, kWhite, Rgb(192, 0, 0));
  }
  s.HaloGlyph(u"S52-C", 330, y + 40, t, u'.', kWhite, Rgb(192, 0, 0));
  s.Label(180, y + 55, "cursor, dot");

  // No-fix marker.
  {
    const double x = 400, yy = y + 30;
    s.HaloGlyph(u"S52-C", x, yy, 75 * p, u'>', kWhite, Rgb(255, 0, 0));
    // The question mark is drawn 1 point right of and 5.5 points below the marker's anchor, with
    // alignment 30.
    s.Text(u"Tahoma", x + p, yy + 5.5 * p, 17 * p, u"?", 1, 0, Rgb(255, 0, 0), 30);
    s.Label(380, y + 55, "no fix");
  }

  // Route flags: start, finish, via point 1.
  const struct {
    const char16_t* label;
    double size, k;
  } flags[3] = {{u"S", 13, 4}, {u"F", 13, 4}, {u"1", 10, 3}};
  for (int k = 0; k < 3; ++k) {
    const double x = 500 + k * 50, yy = y + 40;
    // Each flag has three layers at one anchor: the yellow ',' at 90 points, then the blue '>' at
    // 60 points with only size and colour changed, then the label in bold Tahoma.
    CanvasSelectFont(s.c, u"S52-4", 0, 0, 0, 0, 90 * p, 0, Rgb(255, 255, 0));
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    CanvasDrawTextF(s.c, x, yy, u",", 1);
    CanvasSetFontSize(s.c, 60 * p);
    CanvasSetTextColor(s.c, Rgb(0, 0, 255));
    CanvasDrawTextF(s.c, x, yy, u">", 1);
    CanvasSetFontFace(s.c, u"Tahoma", 1, 0, 0, 0);
    CanvasSetFontSize(s.c, flags[k].size * p);
    CanvasSetTextAlign(s.c, 30);
    CanvasDrawTextF(s.c, x, yy + flags[k].k * p, flags[k].label, -1);
  }
  s.Label(500, y + 60, "route flags");

  // Receiver without signal (GPS indicator in a corner), and the panel's no-fix symbols.
  {
    const double r = 720, b = y + 60;
    // The three glyphs share the corner (r, b), shifted by whole pixels: round(9p) = 12 and
    // round(10p) = 13 for the first and third, round(8p) = 11 for both offsets of the middle one.
    s.Glyph(u"S52-4", r - std::round(9 * p), b - std::round(10 * p), 128 * p, u',', kWhite);
    s.Glyph(u"S52-C", r - std::round(8 * p), b - std::round(8 * p), 48 * p, u'4', kBlack);
    s.Glyph(u"S52-1", r - std::round(9 * p), b - std::round(10 * p), 50 * p, u'!', Rgb(255, 0, 0));
    CanvasFrameRect(s.c, static_cast<int>(r) - 40, static_cast<int>(b) - 40, static_cast<int>(r),
                    static_cast<int>(b), kGrey);
    for (int k = 0; k < 2; ++k) {
      const double cx = 780 + k * 50, bottom = y + 45;
      // The panel box is 38 units wide and 22 high with its bottom at y + 45. U_(19) is 25.27
      // pixels, truncated to an int here.
      CanvasFillRect(s.c, static_cast<int>(cx - U_(19)), static_cast<int>(bottom - U_(22)),
                     static_cast<int>(cx + U_(19)), static_cast<int>(bottom), Rgb(224, 224, 224));
      s.Glyph(u"S52-4", cx, bottom - U_(11), U_(100), u',', kWhite);
      s.Glyph(u"S52-C", cx, bottom - U_(9.5), U_(35), u'4', kBlack);
      // The first panel symbol is the no-signal '!' and the second the larger no-fix '>', both
      // over the same two base glyphs.
      if (k == 0) {
        s.Glyph(u"S52-6", cx, bottom - U_(11), U_(38), u'!', Rgb(255, 0, 0));
      } else {
        s.Glyph(u"S52-6", cx, bottom - U_(11), U_(70), u'>', Rgb(255, 0, 0));
      }
    }
    s.Label(690, y + 70, "receiver: no signal, panel no signal / no fix");
  }

  // Closed road and jams along a road.
  {
    const double w = p, mx = 1000, my = y + 35;
    // A 6-pixel white road line under the symbol.
    CanvasDrawLine(s.c, 950, static_cast<int32_t>(my), 1050, static_cast<int32_t>(my), 6,
                   Rgb(255, 255, 255));
    CanvasSelectFont(s.c, u"S52-4", 0, 0, 0, 0, 85 * w, 0, kBlack);
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    // The halo glyph goes first, then the white '+' at the larger size on top of it, keeping the
    // same anchor and alignment.
    CanvasDrawHaloTextPlainF(s.c, mx, my, u",", 1, kWhite, Rgb(255, 0, 0));
    CanvasSetFontSize(s.c, 110 * w);
    CanvasSetTextColor(s.c, kWhite);
    CanvasDrawTextF(s.c, mx, my, u"+", 1);
    s.Label(960, y + 60, "closed road");
  }
  {
    const double w = p;
    // The road runs from (1100, y + 70) up to (1300, y + 10).
    const int x0 = 1100, y0 = static_cast<int>(y) + 70, x1 = 1300, y1 = static_cast<int>(y) + 10;
    CanvasDrawLine(s.c, x0, y0, x1, y1, 8, Rgb(255, 255, 255));
    const double len = std::hypot(x1 - x0, y1 - y0);
    // Unit vector along the road. Here len is about 208.8, so (ux, uy) is about (0.958, -0.287).
    const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    // The arrow sits 50 pixels before the midpoint and the speed disc 50 pixels after it.
    const double hx = (x0 + x1) / 2.0 - 50 * ux, hy = (y0 + y1) / 2.0 - 50 * uy;
    CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 0, 115 * w, 0, Rgb(255, 150, 0));
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    // The direction is the unit vector scaled by 256, about (245, -73) for this road, which turns
    // the arrow glyph along the line.
    CanvasSetTextDirection(s.c, static_cast<int>(256 * ux), static_cast<int>(256 * uy));
    CanvasDrawTextF(s.c, hx, hy, u"w", 1);
    // The speed label is moved 5 points off the line at right angles: (uy, -ux) times 5w, about
    // (-1.9, -6.4) pixels before rounding.
    const double ax = std::round(256 * uy * 5 * w / 256 + hx),
                 ay = std::round(hy - 256 * ux * 5 * w / 256);
    CanvasSelectFont(s.c, u"Tahoma", 0, 0, 0, 0, 9 * w, 0, kBlack);
    CanvasSetTextAlign(s.c, 30);
    CanvasTextMetrics m;
    // The metrics are read once for 9-point Tahoma and reused for the second label, which selects
    // the same font and size.
    CanvasGetFontMetrics(s.c, &m);
    // The baseline is moved down by half the font height less its descent from the computed
    // anchor.
    CanvasDrawTextF(s.c, ax + 0.5, ay + m.height / 2.0 - m.descent, u"29", -1);
    const double mx = (x0 + x1) / 2.0 + 50 * ux, my = (y0 + y1) / 2.0 + 50 * uy;
    CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 0, 105 * w, 0, Rgb(180, 255, 0));
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    CanvasDrawTextF(s.c, mx, my, u",", 1);
    CanvasSelectFont(s.c, u"Tahoma", 0, 0, 0, 0, 9 * w, 0, kBlack);
    CanvasSetTextAlign(s.c, 30);
    CanvasDrawTextF(s.c, mx + 0.5, my + m.height / 2.0 - m.descent, u"72", -1);
    s.Label(1100, y + 70, "jams: arrow with speed, speed disc");
  }
  y += 110;

  // Navigation panel manoeuvres: finish, and turns.
  {
    // Finish symbol: a grey square 48 units across with the 'Y' glyph at 8.5 * 25u, about 283
    // pixels, and a white halo.
    double cx = 60, cy = y + 40;
    CanvasFillRect(s.c, static_cast<int>(cx - U_(24)), static_cast<int>(cy - U_(24)),
                   static_cast<int>(cx + U_(24)), static_cast<int>(cy + U_(24)),
                   Rgb(200, 200, 200));
    const double z = 25 * u;
    CanvasSelectFont(s.c, u"S52-6", 0, 0, 0, 0, 8.5 * z, 0, kBlack);
    CanvasSetTextAlign(s.c, kTextAlignBaseline);
    CanvasDrawHaloTextPlainF(s.c, cx, cy, u"Y", 1, kWhite, Rgb(0, 128, 0));
    int k = 1;
    for (double theta : {0.0, 45.0, 90.0, -90.0, -135.0, 180.0}) {
      const double fx = 60 + k * 90, fy = y + 40;
      ++k;
      CanvasFillRect(s.c, static_cast<int>(fx - U_(24)), static_cast<int>(fy - U_(24)),
                     static_cast<int>(fx + U_(24)), static_cast<int>(fy + U_(24)),
                     Rgb(200, 200, 200));
      // The angle is in tenths of a degree, negated and wrapped into 0..3599. Theta 45 gives -450,
      // then 3150, which is 315 degrees; theta -90 gives 900.
      int tenths = static_cast<int>(-10 * theta);
      if (tenths < 0) tenths += 3600;
      const double rad = theta * kRadiansPerDegree;
      // The anchor moves sideways by 10u sin(theta) and down by 8u cos(theta) - 4u, each truncated
      // to whole pixels. Theta 0 gives d = 5.32 and ay = fy + 5; theta 180 gives d = -15.96 and ay
      // = fy - 15.
      const double ax = fx - static_cast<int>(10 * u * std::sin(rad));
      const double d = 8 * u * std::cos(rad) - 4 * u;
      const double ay = fy + static_cast<int>(d);
      // The glyph grows as d falls: 25u + 0.3u(4 - d) is about 32.7 at theta 0 and 41.2 at theta
      // 180.
      const double gz = u * (25 + 0.3 * (4 - d));
      // Pass 0 draws white with the fourth font flag set, and pass 1 draws green with it clear, at
      // the same anchor, so the green glyphs land on top of the white ones.
      for (int pass = 0; pass < 2; ++pass) {
        CanvasSelectFont(s.c, u"S52-6", 0, 0, 0, pass == 0, 6.5 * gz, tenths * 0.1,
                         pass == 0 ? kWhite : Rgb(0, 128, 0));
        CanvasSetTextAlign(s.c, kTextAlignBaseline);
        CanvasDrawTextF(s.c, ax, ay, u"v", 1);
        // Only 'v' is rotated. The angle is reset to 0 for 'j', and the next pass's
        // CanvasSelectFont sets the turn angle again.
        CanvasSetTextAngle(s.c, 0);
        CanvasDrawTextF(s.c, ax, ay, u"j", 1);
      }
    }
    s.Label(20, y + 80, "manoeuvres: finish; turns 0, 45, 90, -90, -135, 180 degrees");
  }

  // Banned turns (layered glyphs) at two road angles.
  {
    const char16_t* const texts[4] = {u"lin", u"rin", u"spq", u"opq"};
    for (int k = 0; k < 8; ++k) {
      // The first four use road angle 0 and the next four repeat them at 90. The size, 14 points
      // plus 1.5, is about 20.1 pixels.
      const double x = 720 + k * 45, yy = y + 40, angle = k < 4 ? 0 : 90;
      const char16_t* text = texts[k % 4];
      const double size = 14 * p + 1.5;
      CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 0, size, angle, Rgb(255, 255, 0));
      CanvasSetTextAlign(s.c, kTextAlignBaseline);
      // Each text holds three codes. The third is drawn yellow first, then the first in black and
      // the second in red, all at one anchor, so each layer covers the ones before it.
      CanvasDrawTextF(s.c, x, yy, text + 2, 1);
      CanvasSetTextColor(s.c, kBlack);
      CanvasDrawTextF(s.c, x, yy, text, 1);
      CanvasSetTextColor(s.c, Rgb(255, 0, 0));
      CanvasDrawTextF(s.c, x, yy, text + 1, 1);
    }
    s.Label(720, y + 70, "banned turns lin rin spq opq (road from the right; then from below)");
  }
  y += 110;

  // One-way arrows and a flag connector laid along lines.
  {
    // Draws a thin grey guide line, then repeats one glyph along it every advance pixels from (x0,
    // y0). Each glyph is turned along the line by the 256-scaled direction.
    auto run = [&](const char16_t* face, char16_t code, double size, double advance, int x0, int y0,
                   int x1, int y1, ColorRef color) {
      CanvasDrawLine(s.c, x0, y0, x1, y1, 1, Rgb(170, 170, 170));
      CanvasSelectFont(s.c, face, 0, 0, 0, 0, size, 0, color);
      // An advance below 1 means the glyph's measured width is used instead, as in the connector
      // run, which passes 0.
      if (advance < 1) {
        int32_t w = 0, h = 0;
        CanvasMeasureText(s.c, &w, &h, &code, 1);
        advance = w;
      }
      const double len = std::hypot(x1 - x0, y1 - y0);
      CanvasSetTextAlign(s.c, kTextAlignBaseline);
      CanvasSetTextDirection(s.c, static_cast<int>((x1 - x0) * 256 / len),
                             static_cast<int>((y1 - y0) * 256 / len));
      // d stops at len, so the first run (len about 302.7, advance 13.3) places 23 glyphs.
      // Positions are truncated to whole pixels for CanvasDrawText.
      for (double d = 0; d <= len; d += advance) {
        CanvasDrawText(s.c, static_cast<int>(x0 + (x1 - x0) * d / len),
                       static_cast<int>(y0 + (y1 - y0) * d / len), &code, 1);
      }
    };
    // Size is 15 points times 1.1 plus 1.5 pixels, about 23.4 pixels.
    run(u"S52-C", u'a', 15 * p * 1.1 + 1.5, 10 * p, 20, y + 20, 320, y + 60, Rgb(0, 200, 0));
    run(u"S52-C", u't', 15 * p * 1.1 + 1.5, 10 * p, 20, y + 60, 320, y + 100, Rgb(0, 200, 0));
    run(u"S52-5", u'k', 20 * p * 1.1 + 1.5, 0, 380, y + 20, 620, y + 100, Rgb(0, 0, 255));
    s.Label(20, y + 110, "one-way arrows a, t; flag connector k");
  }

  // Points of interest as point symbols (halo glyphs at 12 points) and the label anchor.
  {
    // Sixteen codes 'A' to 'P', 48 pixels apart from x = 700; the loop ends at the string's
    // terminating zero.
    const char16_t* codes = u"ABCDEFGHIJKLMNOP";
    for (int k = 0; codes[k]; ++k) {
      const double x = 700 + k * 48, yy = y + 50;
      // The fourth font flag is set, as in the white manoeuvre pass, and the size goes through
      // MapTextPixels as in Glyph.
      CanvasSelectFont(s.c, u"S52-C", 0, 0, 0, 1, MapTextPixels(12 * p), 0, Rgb(120, 40, 0));
      CanvasSetTextAlign(s.c, kTextAlignBaseline);
      CanvasDrawHaloTextPlainF(s.c, x, yy, &codes[k], 1, kWhite, Rgb(120, 40, 0));
      s.Label(x - 4, yy + 24, std::string(1, static_cast<char>(codes[k])));
    }
    s.Glyph(u"S52-C", 700, y + 100, 3.5 * p, u'#', kBlack);
    // The name's baseline is 16 pixels (1.6 times 10) above the anchor glyph at y + 100.
    s.Text(u"Tahoma", 700, y + 100 - 1.6 * 10, 13, u"Name above its anchor");
    s.Glyph(u"S52-1", 1100, y + 100, 10 * p, u'"', Rgb(200, 0, 0));
    s.Label(1120, y + 100, "S52-1 warning sign at 10 points");
  }
  y += 140;

  // The window's own position cursor: a cross with the small flag of "S52-4".
  {
    const double cx = 60, cy = y + 40;
    for (int k = 0; k < 4; ++k) {
      // k picks one of four arms: right, left, down, up.
      const double dx = k == 0 ? 1 : k == 1 ? -1 : 0, dy = k == 2 ? 1 : k == 3 ? -1 : 0;
      // Each arm runs from 2u to 12u out from the centre, leaving a 2u gap there, and is 2u thick.
      CanvasDrawLineF(s.c, cx + dx * 2 * u, cy + dy * 2 * u, cx + dx * 12 * u, cy + dy * 12 * u,
                      2 * u, kBlack);
    }
    s.Glyph(u"S52-4", cx, cy, 60 * u, u'>', Rgb(0, 0, 255));
    s.Label(20, y + 70, "window cursor");
  }
  return y + 120;
}

// Writes the top height rows of the canvas as 8-bit RGB, converting each 5-6-5 pixel. Returns
// false if the file cannot be opened, libpng fails, or closing the file fails.
bool WritePng(const GraphicsCanvas* canvas, int height, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp. That path frees both structures and
  // closes the file, and it also runs when png or info could not be created.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, canvas->width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row buffer, reused for every row, with three bytes per pixel.
  std::vector<png_byte> row(static_cast<size_t>(canvas->width) * 3);
  for (int y = 0; y < height; ++y) {
    const uint16_t* pixels = CanvasRow(canvas, y);
    for (int x = 0; x < canvas->width; ++x) {
      const uint16_t v = pixels[x];
      // Red is the top 5 bits, green the middle 6 and blue the low 5.
      const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      // Widening copies the top bits into the low ones so full scale stays full: r = 31 gives 248
      // | 7 = 255 and r = 16 gives 128 | 4 = 132. Green shifts by 2 and 4, so g = 63 gives 255.
      row[3 * x] = static_cast<png_byte>((r << 3) | (r >> 2));
      row[3 * x + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
      row[3 * x + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose's result counts because buffered bytes are flushed there; a failed flush means the PNG
  // on disk is incomplete.
  return std::fclose(file) == 0;
}

}  // namespace

// Returns 0 on success or help, 2 on a usage error, and 1 when the font cannot be loaded, the
// canvas cannot be made, or the PNG cannot be written.
int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: fontsheet FONT.oaf OUT.png\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An argument starting with '-' is taken as a mistaken option rather than a file name.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The sheet draws the replacement glyph and a missing character on purpose.
  platform::SetDebugOutputSink([](std::string_view) {});
  const std::u16string fontPath = platform::Utf8ToUtf16(argv[1]);
  BitmapFont* font = LoadBitmapFont(fontPath.c_str());
  if (!font) {
    std::fprintf(stderr, "fontsheet: cannot load %s\n", argv[1]);
    return 1;
  }
  // The canvas is created from the loaded font, and the font is freed only after the canvas is
  // destroyed.
  GraphicsCanvas* canvas = CreateDibCanvas(font, kWidth, kHeight);
  if (!canvas) {
    FreeBitmapFont(font);
    return 1;
  }
  CanvasClear(canvas, kWhite);
  Sheet sheet(canvas);
  // Each section returns the y below its last row, and the order of these calls is the order of
  // the sections on the sheet.
  int y = 10;
  y = TextSections(sheet, y);
  y = GlyphTable(sheet, font, y);
  y = SymbolTables(sheet, font, y);
  y = Composites(sheet, y);
  // Only the rows down to the last section's end are written, capped at the canvas height.
  const bool written = WritePng(canvas, std::min(y, kHeight), argv[2]);
  // Canvas and font are both released before any write failure is reported.
  DestroyCanvas(canvas);
  FreeBitmapFont(font);
  if (!written) {
    std::fprintf(stderr, "fontsheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
