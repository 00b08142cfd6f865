/*
 * TextOut draws one run at a point placed by the surface's alignment. DrawText splits text at CR,
 * LF or CRLF, optionally wraps at blanks, turns '&' prefixes into underline positions and places
 * each line in a rectangle. Both measure with RunWidth, paint glyph coverage through DrawRun (each
 * pixel blended by BlendDevice) and record every run with TextTrace. Widths are sums of the Font's
 * per-code-point advances, with surrogate pairs decoded first.
 */
#include "platform/gdi/DrawText.h"

#include <string>
#include <vector>

#include "platform/gdi/TextTrace.h"

namespace platform::gdi {
namespace {

// One character of a UTF-16 string: its code point and how many units it took.
char32_t Decode(std::u16string_view text, size_t i, size_t& units) {
  const char16_t c = text[i];
  // A lone high or low surrogate comes back as itself, one unit long. Example: D83D DE00 gives
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
    const char16_t d = text[i + 1];
    if (d >= 0xDC00 && d < 0xE000) {
      units = 2;
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (d - 0xDC00);
    }
  }
  units = 1;
  return c;
}

int32_t RunWidth(const Font& font, std::u16string_view text) {
  int32_t w = 0;
  // Decode sets n in the body before i += n runs, so each step skips a whole surrogate pair.
  for (size_t i = 0, n = 0; i < text.size(); i += n) w += font.Advance(Decode(text, i, n));
  return w;
}

// Draws the glyphs with the pen at (x, baseline) in device pixels; underlines the characters
// whose index is in underlined (UTF-16 unit indices).
void DrawRun(Dc& dc, const Font& font, int32_t x, int32_t baseline, std::u16string_view text,
             ColorRef color, const std::vector<size_t>& underlined) {
  int32_t pen = x;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    // A glyph without coverage still moves the pen and can still be underlined.
    const Glyph& g = font.GetGlyph(Decode(text, i, n));
    if (g.coverage != nullptr) {
      const int32_t left = pen + g.left;
      const int32_t top = baseline - g.top;
      // The glyph box is clipped once here, so the loops only visit pixels inside the clip.
      const Rect box = Intersect(Rect{left, top, left + g.width, top + g.height}, dc.Clip());
      for (int32_t y = box.top; y < box.bottom; ++y) {
        const uint8_t* cov = g.coverage + static_cast<ptrdiff_t>(y - top) * g.width;
        for (int32_t xx = box.left; xx < box.right; ++xx) {
          dc.BlendDevice(xx, y, color, cov[xx - left]);
        }
      }
    }
    // Underline indices are UTF-16 positions, compared with i. Each underline spans the glyph's
    // advance, one pixel high at baseline + 1.
    for (const size_t u : underlined) {
      if (u == i) dc.FillDevice(Rect{pen, baseline + 1, pen + g.advance, baseline + 2}, color);
    }
    pen += g.advance;
  }
}

// A line of a formatted block: its text with prefixes resolved and the underlined indices.
struct Line {
  std::u16string text;
  std::vector<size_t> underlined;
};

// "&F" underlines F, "&&" gives one plain '&', and a trailing '&' is dropped. Example: "&File"
// becomes "File" with index 0 underlined.
Line ResolvePrefixes(std::u16string_view raw, bool prefixes) {
  Line line;
  if (!prefixes) {
    line.text = raw;
    return line;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'&' && i + 1 < raw.size()) {
      ++i;
      if (raw[i] != u'&') line.underlined.push_back(line.text.size());
    } else if (raw[i] == u'&') {
      continue;  // a trailing '&' marks nothing
    }
    line.text.push_back(raw[i]);
  }
  return line;
}

// Splits at line ends, then (word break) between words wider than maxWidth. A word wider
// than the whole width stays on a line of its own.
std::vector<Line> BreakLines(const Font& font, std::u16string_view text, uint32_t format,
                             int32_t maxWidth) {
  const bool prefixes = (format & kDtNoPrefix) == 0;
  std::vector<std::u16string_view> hard;
  if ((format & kDtSingleLine) != 0) {
    hard.push_back(text);
  } else {
    size_t start = 0;
    // Reaching i == size flushes the last piece, so empty text gives one empty line and a trailing
    // newline gives an empty last line. CRLF counts as one break.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
        hard.push_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
          ++i;
        }
        start = i + 1;
      }
    }
  }
  std::vector<Line> lines;
  for (const std::u16string_view piece : hard) {
    Line whole = ResolvePrefixes(piece, prefixes);
    // Without word break, or when the piece fits, the line stays whole.
    if ((format & kDtWordBreak) == 0 || RunWidth(font, whole.text) <= maxWidth) {
      lines.push_back(std::move(whole));
      continue;
    }
    // Greedy breaking at blanks; the blanks at a break are dropped.
    const std::u16string& t = whole.text;
    size_t lineStart = 0;
    while (lineStart < t.size()) {
      size_t lastFit = std::u16string::npos;
      // lastFit is the end of the longest blank-ended prefix that fits. Example: one pixel per
      // character, maxWidth 5: "aa bb cc" gives "aa bb", then "cc".
      for (size_t from = lineStart;;) {
        size_t next = t.find(u' ', from);
        if (next == std::u16string::npos) next = t.size();
        const bool fits =
            RunWidth(font, std::u16string_view(t).substr(lineStart, next - lineStart)) <= maxWidth;
        if (!fits && lastFit != std::u16string::npos) break;
        lastFit = next;
        if (!fits || next == t.size()) break;  // an over-long first word stands alone
        from = next + 1;
      }
      Line line;
      line.text = t.substr(lineStart, lastFit - lineStart);
      // Underline positions are moved to be relative to the start of the line.
      for (const size_t u : whole.underlined) {
        if (u >= lineStart && u < lastFit) line.underlined.push_back(u - lineStart);
      }
      lines.push_back(std::move(line));
      lineStart = lastFit;
      while (lineStart < t.size() && t[lineStart] == u' ') ++lineStart;
    }
  }
  return lines;
}

}  // namespace

bool TextOut(Dc& dc, int32_t x, int32_t y, std::u16string_view text) {
  if (!dc.IsValid()) return false;
  const std::shared_ptr<Font>& font = dc.CurrentFont();
  if (!font) return false;
  const TextMetrics& m = font->Metrics();
  const int32_t width = RunWidth(*font, text);
  const uint32_t align = dc.TextAlign();
  const Point p = dc.ToDevice(x, y);
  int32_t left = p.x;
  // kTaCenter (6) includes kTaRight's bit, so centre is tested first with the full mask; likewise
  // kTaBaseline (24) includes kTaBottom. Example: centred width 40 at x = 100 starts at 80.
  if ((align & kTaCenter) == kTaCenter) {
    left -= width / 2;
  } else if ((align & kTaRight) != 0) {
    left -= width;
  }
  int32_t top = p.y;
  if ((align & kTaBaseline) == kTaBaseline) {
    top -= m.ascent;
  } else if ((align & kTaBottom) != 0) {
    top -= m.height;
  }
  // An opaque background fills only the run's box: its width by the font height.
  if (dc.GetBkMode() == BkMode::Opaque) {
    dc.FillDevice(Rect{left, top, left + width, top + m.height}, dc.BkColor());
  }
  DrawRun(dc, *font, left, top + m.ascent, text, dc.TextColor(), {});
  TextTrace::Record(text, Rect{left, top, left + width, top + m.height});
  // The font's own underline spans the whole run, apart from any prefix underlines.
  if (font->Spec().underline) {
    dc.FillDevice(Rect{left, top + m.ascent + 1, left + width, top + m.ascent + 2}, dc.TextColor());
  }
  return true;
}

Size GetTextExtent(Dc& dc, std::u16string_view text) {
  return GetTextExtentExPoint(dc, text, 0, nullptr);
}

// fit gets the number of UTF-16 units up to the last point where the running width was within
// maxWidthPx. Example: advances of 6 and a maximum of 15 give 2. Needs a font only, not a valid
// bitmap.
Size GetTextExtentExPoint(Dc& dc, std::u16string_view text, int32_t maxWidthPx, int32_t* fit) {
  const std::shared_ptr<Font>& font = dc.CurrentFont();
  if (!font) {
    if (fit) *fit = 0;
    return {};
  }
  int32_t w = 0;
  int32_t fitted = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    w += font->Advance(Decode(text, i, n));
    if (w <= maxWidthPx) fitted = static_cast<int32_t>(i + n);
  }
  if (fit) *fit = fitted;
  return Size{w, font->Metrics().height};
}

TextMetrics GetTextMetrics(Dc& dc) {
  const std::shared_ptr<Font>& font = dc.CurrentFont();
  return font ? font->Metrics() : TextMetrics{};
}

int32_t DrawText(Dc& dc, std::u16string_view text, Rect& rect, uint32_t format) {
  const std::shared_ptr<Font>& font = dc.CurrentFont();
  if (!font) return 0;
  const TextMetrics& m = font->Metrics();
  // Lines are broken against the rectangle's width; without kDtWordBreak it only splits at line
  // ends.
  const std::vector<Line> lines = BreakLines(*font, text, format, rect.Width());
  const int32_t lineHeight = m.height + m.externalLeading;
  const int32_t total = lineHeight * static_cast<int32_t>(lines.size());

  // kDtCalcRect only measures: right and bottom are set from the widest line and the total height,
  // and nothing is drawn, so no valid bitmap is needed.
  if ((format & kDtCalcRect) != 0) {
    int32_t widest = 0;
    for (const Line& line : lines) widest = std::max(widest, RunWidth(*font, line.text));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }
  if (!dc.IsValid()) return 0;

  int32_t top = rect.top;
  // Bottom and vertical centring apply only to single-line text; otherwise lines start at
  // rect.top.
  if ((format & kDtSingleLine) != 0) {
    if ((format & kDtBottom) != 0) {
      top = rect.bottom - lineHeight;
    } else if ((format & kDtVCenter) != 0) {
      top = rect.top + (rect.Height() - lineHeight) / 2;
    }
  }
  const Rect savedClip = dc.Clip();
  // The clip is narrowed to the rectangle unless kDtNoClip is given, and is put back after the
  // loop.
  if ((format & kDtNoClip) == 0) dc.IntersectClip(dc.ToDevice(rect));
  for (const Line& line : lines) {
    const int32_t w = RunWidth(*font, line.text);
    int32_t left = rect.left;
    // Example: rect width 100 and a line of 40 give left = rect.left + 30.
    if ((format & kDtCenter) != 0) {
      left = rect.left + (rect.Width() - w) / 2;
    } else if ((format & kDtRight) != 0) {
      left = rect.right - w;
    }
    const Point p = dc.ToDevice(left, top);
    if (dc.GetBkMode() == BkMode::Opaque) {
      dc.FillDevice(Rect{p.x, p.y, p.x + w, p.y + m.height}, dc.BkColor());
    }
    DrawRun(dc, *font, p.x, p.y + m.ascent, line.text, dc.TextColor(), line.underlined);
    TextTrace::Record(line.text, Rect{p.x, p.y, p.x + w, p.y + m.height});
    top += lineHeight;
  }
  dc.SetClip(savedClip);
  // Returns the height of all lines, including any cut off by the clip.
  return total;
}

}  // namespace platform::gdi
