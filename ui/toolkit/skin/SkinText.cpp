#include "ui/toolkit/skin/SkinText.h"

#include <algorithm>

#include "platform/gdi/DrawText.h"
#include "ui/toolkit/skin/Hyphenation.h"

namespace toolkit {
namespace {

// Where the word opening text may be cut with a hyphen so that the first part and the hyphen
// fit limit: the last place the sound rule allows within the fit characters; 0 for none.
size_t HyphenationCut(platform::gdi::Dc& dc, std::u16string_view text, size_t fit, int32_t limit) {
  const std::u16string_view word = text.substr(0, std::min(text.find(u' '), text.size()));
  for (size_t i = std::min(fit, word.size()); i > 0; --i) {
    if (!CanHyphenateBefore(word, i)) continue;
    const std::u16string part = std::u16string(word.substr(0, i)) + u"-";
    int32_t partFit = 0;
    if (platform::gdi::GetTextExtentExPoint(dc, part, limit, &partFit).cx <= limit) return i;
  }
  return 0;
}

}  // namespace

std::vector<std::u16string> WrapSkinText(platform::gdi::Dc& dc, std::u16string_view text,
                                         int32_t widthPx) {
  std::vector<std::u16string> lines;
  int32_t fit = 0;
  const platform::gdi::Size whole = platform::gdi::GetTextExtentExPoint(dc, text, widthPx, &fit);
  if (whole.cx <= widthPx || fit == 0) {
    lines.emplace_back(text);
    return lines;
  }
  // Every line within the width: a later line allowed wider than the first ran past the
  // button's edge (the caption of a setting with its value, at the screen's edge).
  std::u16string_view rest = text;
  const int32_t limit = widthPx;
  for (;;) {
    platform::gdi::GetTextExtentExPoint(dc, rest, limit, &fit);
    if (static_cast<size_t>(fit) >= rest.size()) {
      lines.emplace_back(rest);
      break;
    }
    const size_t n = static_cast<size_t>(std::max(fit, 1));  // a line takes one character at least
    const size_t blank = rest.substr(0, n + 1).find_last_of(u' ');
    if (blank != std::u16string_view::npos && blank > 0) {
      lines.emplace_back(rest.substr(0, blank));
      rest.remove_prefix(blank + 1);
    } else if (const size_t cut = HyphenationCut(dc, rest, n, limit); cut > 0) {
      lines.push_back(std::u16string(rest.substr(0, cut)) + u"-");
      rest.remove_prefix(cut);
    } else {
      lines.emplace_back(rest.substr(0, n));
      rest.remove_prefix(n);
    }
    if (rest.empty()) break;
  }
  return lines;
}

void DrawSkinLines(platform::gdi::Dc& dc, const std::vector<std::u16string>& lines,
                   const platform::gdi::Rect& rect, uint32_t format) {
  if (lines.empty()) return;
  format |= platform::gdi::kDtNoPrefix;
  if (lines.size() == 1) {
    platform::gdi::Rect r = rect;
    platform::gdi::DrawText(dc, lines[0], r, format);
    return;
  }
  const int32_t n = static_cast<int32_t>(lines.size());
  const int32_t lineHeight = platform::gdi::GetTextMetrics(dc).height;
  const int32_t share = rect.Height() / n;
  int32_t top = rect.top;
  int32_t band = share;
  if (lineHeight < share) {
    top = rect.top + (rect.Height() - n * lineHeight) / 2;
    band = lineHeight;
  }
  for (const std::u16string& line : lines) {
    platform::gdi::Rect r{rect.left, top, rect.right, top + band};
    platform::gdi::DrawText(dc, line, r, format);
    top += band;
  }
}

}  // namespace toolkit
