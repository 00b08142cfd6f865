// CVirtKeyboard's painting: the list part of every paint (background, caption, edit line and
// rows) and the keys, of which the letter keys are left out while the keyboard is collapsed.
#include <algorithm>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "engine/graphics/gradients.h"
#include "platform/Text.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/skin/Hyphenation.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {

using platform::gdi::ColorRef;
using platform::gdi::Rect;

namespace {

constexpr int32_t kSelectionCornerPx = 5;
constexpr int32_t kImageLeftPx = 5;
constexpr int32_t kImageGapPx = 5;
constexpr int32_t kImageBottomPx = 3;
constexpr int32_t kEditInsetPx = 3;
constexpr int32_t kTextMarginPx = 5;
constexpr int32_t kScrollSlackPx = 70;
// How small a row text may be drawn to fit (SetShrinkRowText), of the list's text size.
constexpr double kMinRowTextShare = 0.6;
constexpr double kImageRatioHigh = 1.4;
constexpr double kImageRatioLow = 0.7;
constexpr std::u16string_view kEllipsis = u"...";
constexpr size_t kNoMatch = std::u16string_view::npos;

// The list's font at a character height in pixels, made once per height for the process.
const std::shared_ptr<platform::gdi::Font>& ListFont(int32_t heightPx) {
  // Kept to the end of the process: fonts must not outlive the font library at exit.
  static auto& fonts = *new std::map<int32_t, std::shared_ptr<platform::gdi::Font>>();
  const int32_t height = std::clamp(heightPx, 1, platform::gdi::kMaxFontHeightPx);
  auto it = fonts.find(height);
  if (it == fonts.end()) {
    platform::gdi::FontSpec spec;
    spec.face = u"Tahoma";
    spec.height = -height;
    it = fonts.emplace(height, platform::gdi::Font::Create(spec)).first;
  }
  return it->second;
}

int32_t TextWidth(platform::gdi::Dc& dc, std::u16string_view text) {
  return text.empty() ? 0 : platform::gdi::GetTextExtent(dc, text).cx;
}

// Where row texts end: before the column of the extra buttons beside the rows, else at the rows'
// right edge.
int32_t RowTextRight(const CVirtKeyboard& list, const Rect& rows) {
  int32_t right = rows.right;
  for (const SkinItem& item : list.Items()) {
    if (!platform::EqualsNoCase(item.ClassName(), kClassExtra)) continue;
    const Rect r = item.Rect();
    if (r.IsEmpty() || r.bottom <= rows.top || r.top >= rows.bottom) continue;
    right = std::min(right, r.left);
  }
  return right;
}

void DrawLine(platform::gdi::Dc& dc, int32_t left, int32_t right, int32_t y, ColorRef colour) {
  if (right > left) platform::gdi::FillRect(dc, {left, y, right, y + 1}, colour);
}

// The ranges of text that the typed T9 digits match: the first place of each typed word in the
// text as the T9 keys type it.
std::vector<std::pair<size_t, size_t>> T9Matches(std::u16string_view text,
                                                  std::u16string_view typed) {
  std::vector<std::pair<size_t, size_t>> ranges;
  if (typed.empty()) return ranges;
  const std::u16string mapped = platform::ToUpper(MapT9Text(text));
  const std::u16string query = platform::ToUpper(typed);
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find(u' ', start);
    if (end == std::u16string::npos) end = query.size();
    if (end > start) {
      const size_t at = mapped.find(std::u16string_view(query).substr(start, end - start));
      if (at != std::u16string::npos) ranges.emplace_back(at, at + end - start);
    }
    start = end + 1;
  }
  return ranges;
}

}  // namespace

CVirtKeyboard::EditLineShows CVirtKeyboard::EditLineContent() const {
  if (m_t9) return EditLineShows::Nothing;
  // What was typed stays in the box while the list follows it; the selected item's second text
  // and the placeholder stand in only while nothing is typed.
  if (!m_edit.GetText().empty()) return EditLineShows::Typed;
  if (m_selectedItem >= 0 && GetSelectedItem().Key() != nullptr) return EditLineShows::SelectedKey;
  if (!m_placeholder.empty()) return EditLineShows::Placeholder;
  return EditLineShows::Typed;
}

std::u16string CVirtKeyboard::EditLineText() const {
  switch (EditLineContent()) {
    case EditLineShows::Nothing:
      return {};
    case EditLineShows::Typed:
      return m_edit.GetText();
    case EditLineShows::SelectedKey:
      return GetSelectedItem().Key();
    case EditLineShows::Placeholder:
      return m_placeholder;
  }
  return {};
}

platform::gdi::Rect CVirtKeyboard::EditLineRect() const {
  if (m_t9) return {};
  const int32_t caption = m_rowsRect.top - (GetLineHeight() - 1);
  return Rect{m_rowsRect.left + kEditInsetPx, caption, m_rowsRect.right, m_rowsRect.top};
}

void CVirtKeyboard::DrawBackground(platform::gdi::Dc& dc, const Rect& rect,
                                   GraphicsCanvas* canvas) {
  DrawList(dc, rect, canvas);
}

void CVirtKeyboard::DrawItems(platform::gdi::Dc& dc, const Rect&, GraphicsCanvas* canvas,
                              std::u16string_view filter) {
  for (SkinItem& item : MutableItems()) {
    if (IsHiddenKey(item)) continue;
    if (filter == kFilterPressed) {
      if (&item != m_current) continue;
    } else if (!filter.empty() && item.ClassName() != filter) {
      continue;
    }
    item.Paint(dc, &item == m_current, 0, 0, canvas, m_name);
  }
}

void CVirtKeyboard::DrawList(platform::gdi::Dc& dc, const Rect& rect, GraphicsCanvas* canvas) {
  const SkinStyle* style = nullptr;
  if (canvas != nullptr) {
    style = FindSkinStyle(u"menu_" + m_name);
    if (style == nullptr) style = FindSkinStyle(u"menu");
    if (style != nullptr) FillStyled(*style, rect, canvas);
  }
  if (style == nullptr) {
    platform::gdi::FillRect(dc, rect, m_colours.rgbBG);
    platform::gdi::FrameRect(dc, rect, m_colours.rgbMarkFrame);
  }
  const uint32_t oldAlign = dc.SetTextAlign(platform::gdi::kTaLeft | platform::gdi::kTaTop);
  const platform::gdi::BkMode oldBk = dc.SetBkMode(platform::gdi::BkMode::Transparent);
  const int32_t textPx = shellbase::DeriveItemSizes(GetLineHeight()).first;
  dc.SelectFont(ListFont(textPx));

  // Caption area with the prompt; in T9, which has no edit line, the keys typed once there are
  // some, so the user sees what the list is filtered by.
  const int32_t caption = m_rowsRect.top - (m_t9 ? 0 : GetLineHeight() - 1);
  if (caption > 2) {
    DrawLine(dc, m_rowsRect.left, m_rowsRect.right, caption - 1, m_colours.rgbEditFrame);
    Rect prompt{2, 2, rect.right - 2, caption - 2};
    dc.SetTextColor(style != nullptr ? style->textcolor : m_colours.rgbText);
    const std::u16string typed = m_t9 ? MapT9Text(m_edit.GetText()) : std::u16string();
    platform::gdi::DrawText(dc, !typed.empty() ? typed : m_prompt, prompt,
                            platform::gdi::kDtCenter | platform::gdi::kDtVCenter |
                                platform::gdi::kDtSingleLine | platform::gdi::kDtNoPrefix);
  }

  // Edit line.
  if (!m_t9) {
    const Rect band = EditLineRect();
    platform::gdi::FrameRect(dc, band, m_colours.rgbEditFrame);
    dc.SetTextColor(m_colours.rgbEditText);
    const Rect inner{band.left + kEditInsetPx, band.top + 1, band.right - kEditInsetPx,
                     band.bottom - 1};
    const EditLineShows shows = EditLineContent();
    if (shows == EditLineShows::SelectedKey) {
      DrawRowText(dc, EditLineText(), kNoMatch, inner.left, inner.top, false,
                  m_colours.rgbEditText);
    } else if (shows == EditLineShows::Placeholder) {
      Rect r = inner;
      platform::gdi::DrawText(dc, m_placeholder, r,
                              platform::gdi::kDtVCenter | platform::gdi::kDtSingleLine |
                                  platform::gdi::kDtNoPrefix);
    } else {
      m_edit.FitDisplay(dc, inner.left, inner.top, inner.right, inner.bottom);
    }
  }

  // Rows.
  m_paintedRows.clear();
  if (m_source != nullptr) {
    const ColorRef textColour = style != nullptr ? style->textcolor : m_colours.rgbTypeText;
    const int32_t rows = (m_rowsRect.bottom - m_rowsRect.top) / m_rowHeight;
    const int32_t count = ResultCount();
    for (int32_t r = 0; r < rows && m_firstRow + r < count; ++r) {
      if (m_firstRow + r < 0) continue;
      DrawRow(dc, canvas, r, m_firstRow + r, textColour);
      // A separator between two rows neither of which is selected.
      const bool last = r + 1 >= rows || m_firstRow + r + 1 >= count;
      if (!last && m_firstRow + r != m_selectedPos && m_firstRow + r + 1 != m_selectedPos) {
        const int32_t bottom = m_rowsRect.top + (r + 1) * m_rowHeight;
        DrawLine(dc, 2, m_rowsRect.right - m_rowsRect.left + 2, bottom - 2, m_colours.rgbSeparator);
      }
    }
  }
  if (m_t9 && caption <= 2) DrawTypedKeys(dc);
  dc.SetBkMode(oldBk);
  dc.SetTextAlign(oldAlign);
}

void CVirtKeyboard::DrawTypedKeys(platform::gdi::Dc& dc) {
  if (m_edit.GetText().empty()) return;
  // Each key by its digit, whichever of its letters the key typed.
  const std::u16string typed = MapT9Text(m_edit.GetText());
  // A box at the first row's right end, over the row (the list keeps its rows where they
  // are), left of any button beside that row.
  const int32_t top = m_rowsRect.top + 1;
  const int32_t bottom = m_rowsRect.top + m_rowHeight;
  int32_t right = m_rowsRect.right;
  for (const SkinItem& item : Items()) {
    const Rect r = item.Rect();
    if (r.IsEmpty() || r.top >= bottom || r.bottom <= top || r.right <= m_rowsRect.left) continue;
    if (r.left > m_rowsRect.left + (m_rowsRect.right - m_rowsRect.left) / 2) {
      right = std::min(right, r.left - 2);
    }
  }
  const platform::gdi::Size size = platform::gdi::GetTextExtent(dc, typed);
  const int32_t width = std::min(size.cx + 4 * kEditInsetPx, right - m_rowsRect.left);
  if (width <= 0) return;
  const Rect box{right - width, top, right, bottom};
  platform::gdi::FillRect(dc, box, m_colours.rgbBG);
  platform::gdi::FrameRect(dc, box, m_colours.rgbEditFrame);
  dc.SetTextColor(m_colours.rgbEditText);
  Rect inner = box;
  platform::gdi::DrawText(dc, typed, inner,
                          platform::gdi::kDtCenter | platform::gdi::kDtVCenter |
                              platform::gdi::kDtSingleLine | platform::gdi::kDtNoPrefix);
}

void CVirtKeyboard::DrawRow(platform::gdi::Dc& dc, GraphicsCanvas* canvas, int32_t row,
                            int32_t position, ColorRef textColour) {
  const int32_t item = m_query.Results()[static_cast<size_t>(position)];
  const SearchItem* entry = m_source->GetItem(item);
  if (entry == nullptr) return;
  const int32_t top = m_rowsRect.top + row * m_rowHeight;
  const bool selected = position == m_selectedPos;
  if (selected) {
    const Rect mark{m_rowsRect.left + 2, top + 1, m_rowsRect.right + 2, top + m_rowHeight + 1};
    if (canvas != nullptr) {
      // The canvas takes corners inclusive.
      const jBox box{mark.left, mark.top, mark.right - 1, mark.bottom - 1};
      CanvasFillRoundRectR(canvas, &box, kSelectionCornerPx, m_colours.rgbMarkBG);
      CanvasFrameRoundRectR(canvas, &box, kSelectionCornerPx, m_colours.rgbMarkFrame);
    } else {
      dc.SelectPen({false, 1, m_colours.rgbMarkFrame});
      dc.SelectBrush({false, m_colours.rgbMarkBG});
      platform::gdi::RoundRect(dc, mark, 2 * kSelectionCornerPx, 2 * kSelectionCornerPx);
    }
  }
  // A row drawn smaller (SetShrinkRowText) leaves the list's own size for the next one.
  dc.SelectFont(ListFont(shellbase::DeriveItemSizes(GetLineHeight()).first));
  const int32_t imageWidth = DrawRowImage(dc, item, top);
  if (m_twoLineRows) {
    DrawTwoLineRow(dc, position, m_rowsRect.left + kImageLeftPx + imageWidth, top, textColour);
    return;
  }
  std::u16string label;
  if ((m_buildArgsFlags & kBuildUnnumbered) == 0) {
    label = platform::Utf8ToUtf16(std::to_string(position + 1)) + u". ";
  }
  label += entry->Text();
  std::u16string written =
      DrawRowText(dc, label, label.size() - std::char_traits<char16_t>::length(entry->Text()),
                  m_rowsRect.left + kImageLeftPx + imageWidth, top, selected, textColour);
  m_paintedRows.push_back({position, std::move(written), {}});
}

int32_t CVirtKeyboard::DrawRowImage(platform::gdi::Dc& dc, int32_t item, int32_t top) {
  std::u16string name;
  if (m_rowImages != nullptr && item >= 0 && static_cast<size_t>(item) < m_rowImages->size()) {
    name = (*m_rowImages)[static_cast<size_t>(item)];
  }
  if (name.empty() && m_checks != nullptr && static_cast<size_t>(item) * 2 + 1 < m_checks->size() &&
      (*m_checks)[static_cast<size_t>(item) * 2 + 1] == 0) {
    name = (*m_checks)[static_cast<size_t>(item) * 2] != 0 ? u"selected" : u"unselected";
  }
  if (name.empty() || m_store == nullptr) return 0;
  const platform::gdi::Dib8* image = m_store->GetImage(name, u"", u"", false);
  if (image == nullptr || image->IsEmpty()) return 0;
  const double scale = GetSkinScale();
  int32_t w = std::max(1, SkinRoundToInt(image->Width() * scale));
  int32_t h = std::max(1, SkinRoundToInt(image->Height() * scale));
  const int32_t text = shellbase::DeriveItemSizes(GetLineHeight()).first;
  const double ratio = static_cast<double>(text) / h;
  int32_t y = 0;
  int32_t gap = kImageGapPx;
  if (m_twoLineRows) {
    // Beside both lines: in the middle of the row.
    if (ratio > kImageRatioHigh || ratio < kImageRatioLow) {
      w = std::max(1, SkinRoundToInt(w * ratio));
      h = std::max(1, text);
      gap = SkinRoundToInt(kImageGapPx * ratio);
    }
    y = top + (m_rowHeight - h) / 2;
  } else if (ratio > kImageRatioHigh || ratio < kImageRatioLow) {
    // Far from the text's height: drawn as high as the text.
    w = std::max(1, SkinRoundToInt(w * ratio));
    h = std::max(1, text);
    y = top + (m_rowHeight - h) / 2;
    gap = SkinRoundToInt(kImageGapPx * ratio);
  } else {
    y = top + m_rowHeight - kImageBottomPx - h;
  }
  platform::gdi::StretchBltKeyed(dc, m_rowsRect.left + kImageLeftPx, y, w, h,
                                 platform::gdi::SourceOf(*image), 0, 0, image->Width(),
                                 image->Height());
  m_checkWidthPx = kImageLeftPx + w + gap;
  return w + gap;
}

std::u16string CVirtKeyboard::DrawRowText(platform::gdi::Dc& dc, std::u16string_view text,
                                          size_t matchFrom, int32_t left, int32_t top,
                                          bool selected, ColorRef colour) {
  const int32_t rowWidth = m_rowsRect.right - m_rowsRect.left;
  size_t offset = 0;
  if (selected && m_hOffset > 0) {
    // The offset moves the text only while what is left is wider than the row.
    while (offset < static_cast<size_t>(m_hOffset) && offset < text.size() &&
           TextWidth(dc, text.substr(offset)) > rowWidth - kScrollSlackPx) {
      offset = std::min(static_cast<size_t>(m_hOffset), offset + static_cast<size_t>(m_hStep));
    }
    offset = std::min(offset, text.size());
  }
  std::u16string_view shown = text.substr(offset);
  const int32_t space = RowTextRight(*this, m_rowsRect) - kTextMarginPx - left;
  if (m_shrinkRowText && TextWidth(dc, shown) > space) {
    const int32_t full = shellbase::DeriveItemSizes(GetLineHeight()).first;
    const auto smallest = static_cast<int32_t>(full * kMinRowTextShare);
    for (int32_t px = full - 1; px >= smallest && TextWidth(dc, shown) > space; --px) {
      dc.SelectFont(ListFont(px));
    }
  }
  bool cut = false;
  if (TextWidth(dc, shown) > space) {
    int32_t fit = 0;
    platform::gdi::GetTextExtentExPoint(dc, shown, std::max(0, space - TextWidth(dc, kEllipsis)),
                                        &fit);
    shown = shown.substr(0, static_cast<size_t>(std::max(0, fit)));
    cut = true;
  }
  const int32_t lineHeight = platform::gdi::GetTextMetrics(dc).height;
  const int32_t y = top + (GetLineHeight() - lineHeight) / 2;
  dc.SetTextColor(colour);
  platform::gdi::TextOut(dc, left, y, shown);
  if (cut) platform::gdi::TextOut(dc, left + TextWidth(dc, shown), y, kEllipsis);
  std::u16string written(shown);
  if (cut) written += kEllipsis;
  if (!m_t9 || m_source == nullptr || matchFrom > text.size()) return written;
  // The part the typed digits match, over the whole text shown.
  const size_t shownEnd = offset + shown.size();
  for (const auto& [from, to] : T9Matches(text.substr(matchFrom), m_edit.GetText())) {
    const size_t a = std::max(matchFrom + from, offset);
    const size_t b = std::min(matchFrom + to, shownEnd);
    if (a >= b) continue;
    const int32_t x = left + TextWidth(dc, text.substr(offset, a - offset));
    const std::u16string_view part = text.substr(a, b - a);
    const int32_t w = TextWidth(dc, part);
    platform::gdi::FillRect(dc, {x, y, x + w, y + lineHeight}, m_colours.rgbT9BG);
    dc.SetTextColor(m_colours.rgbT9Text);
    platform::gdi::TextOut(dc, x, y, part);
  }
  return written;
}

void CVirtKeyboard::RowLines(int32_t position,
                             const std::function<int32_t(std::u16string_view)>& measure,
                             int32_t maxWidthPx, std::u16string& line1,
                             std::u16string& line2) const {
  line1.clear();
  line2.clear();
  if (m_source == nullptr || position < 0 || position >= ResultCount()) return;
  const SearchItem* entry = m_source->GetItem(m_query.Results()[static_cast<size_t>(position)]);
  if (entry == nullptr) return;
  std::u16string number;
  if ((m_buildArgsFlags & kBuildUnnumbered) == 0) {
    number = platform::Utf8ToUtf16(std::to_string(position + 1)) + u". ";
  }
  const std::u16string_view key = entry->Key() != nullptr ? entry->Key() : u"";
  const std::u16string_view text = entry->Text();
  const auto fits = [&](std::u16string_view line) { return measure(line) <= maxWidthPx; };
  auto cut = [&](std::u16string_view line) {
    if (fits(line)) return std::u16string(line);
    const int32_t room = maxWidthPx - measure(kEllipsis);
    size_t fit = 0;
    while (fit < line.size() && measure(line.substr(0, fit + 1)) <= room) ++fit;
    return std::u16string(line.substr(0, fit)) + std::u16string(kEllipsis);
  };
  // The place a word too long for the first line takes a hyphen (Hyphenation.h): the last
  // the sound rule allows where the line with its hyphen fits; 0 for none.
  auto hyphenAt = [&](const std::u16string& whole, size_t wordStart, size_t fit) -> size_t {
    const size_t wordEnd = std::min(whole.find(u' ', wordStart), whole.size());
    const std::u16string_view word =
        std::u16string_view(whole).substr(wordStart, wordEnd - wordStart);
    for (size_t i = std::min(fit - std::min(fit, wordStart), word.size()); i > 0; --i) {
      if (!toolkit::CanHyphenateBefore(word, i)) continue;
      if (fits(std::u16string(whole.substr(0, wordStart + i)) + u"-")) return wordStart + i;
    }
    return 0;
  };
  // The longest first line that ends at a blank after the number (else inside the word, with a
  // hyphen where a syllable ends), and the rest; false when the rest is still too long for the
  // second line.
  auto wrap = [&](const std::u16string& whole, std::u16string& first, std::u16string& second) {
    size_t fit = 0;
    while (fit < whole.size() && fits(std::u16string_view(whole).substr(0, fit + 1))) ++fit;
    size_t split = whole.rfind(u' ', fit);
    if (split == std::u16string::npos || split <= number.size()) {
      const size_t wordStart = split == std::u16string::npos ? 0 : split + 1;
      if (const size_t hyphen = hyphenAt(whole, wordStart, fit); hyphen > 0) {
        first = whole.substr(0, hyphen) + u"-";
        second = whole.substr(hyphen);
        return fits(second);
      }
      split = fit;
    }
    first = whole.substr(0, split);
    size_t rest = split;
    while (rest < whole.size() && whole[rest] == u' ') ++rest;
    second = whole.substr(rest);
    return fits(second);
  };
  if (!key.empty() && key != text) {
    // A title and its value (a setting and what it is set to, a manoeuvre and its street); a
    // title that starts with its own number (a saved route's) is not numbered again.
    const bool ownNumber = key.front() >= u'0' && key.front() <= u'9';
    const std::u16string title = (ownNumber ? std::u16string() : number) + std::u16string(key);
    if (!(fits(title) && fits(text)) && !text.empty()) {
      // A long title and its value share the two lines where they can.
      const std::u16string joined = title + u": " + std::u16string(text);
      if (wrap(joined, line1, line2)) return;
    }
    // Else each on its line, cut where it must be.
    line1 = cut(title);
    line2 = cut(text);
    return;
  }
  const std::u16string whole = number + std::u16string(text);
  if (fits(whole)) {
    line1 = whole;
    return;
  }
  wrap(whole, line1, line2);
  line2 = cut(line2);
}

void CVirtKeyboard::DrawTwoLineRow(platform::gdi::Dc& dc, int32_t position, int32_t left,
                                   int32_t top, ColorRef colour) {
  const int32_t space = RowTextRight(*this, m_rowsRect) - kTextMarginPx - left;
  std::u16string line1;
  std::u16string line2;
  RowLines(position, [&dc](std::u16string_view text) { return TextWidth(dc, text); }, space,
           line1, line2);
  m_paintedRows.push_back({position, line1, line2});
  const int32_t lineHeight = platform::gdi::GetTextMetrics(dc).height;
  const int32_t band = GetLineHeight();
  dc.SetTextColor(colour);
  if (line2.empty()) {
    // One line's text sits in the middle of its row.
    platform::gdi::TextOut(dc, left, top + (m_rowHeight - lineHeight) / 2, line1);
    return;
  }
  platform::gdi::TextOut(dc, left, top + (band - lineHeight) / 2, line1);
  platform::gdi::TextOut(dc, left, top + band + (band - lineHeight) / 2, line2);
}

}  // namespace toolkit
