/*
 * Edits a UTF-16 text with a cursor in insert or overwrite mode, and lays the text out on one line
 * with its cursor. LayoutDisplay splits the text into a run before the cursor, the cursor itself,
 * and a run after it. In insert mode the cursor is a caret; in overwrite mode it is the underlined
 * character under the cursor, or nothing at the end of the text. It then drops leading characters
 * until the cursor is in view, places the runs left to right, and rebuilds the key rectangles that
 * KeyAtPoint searches. FitDisplay measures with the dc's font, runs the same layout and draws it.
 * Key rectangles reflect only the last layout, so edits made after a layout are not seen by
 * KeyAtPoint until the next one.
 */
#include "ui/toolkit/lists/KeyTextBox.h"

#include <algorithm>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"

namespace toolkit {

namespace {

// The insert-mode caret; its measured width is also reserved twice when computing the room left
// for the text before the cursor.
constexpr std::u16string_view kCaret = u"|";

// Records one rectangle per character of a part, the measured widths scaled to the part's
// drawn width; the last character of the display's last part reaches the right edge.
void RecordKeys(const KeyTextBox::WidthFn& widthOf, const KeyTextBox::DisplayPart& part,
                int32_t firstIndex, bool reachRight, int32_t top, int32_t right, int32_t bottom,
                std::vector<KeyRect>& keys) {
  const size_t count = part.text.size();
  if (count == 0) {
    return;
  }
  // 64-bit so that width × drawn width × 2 cannot overflow while scaling.
  std::vector<int64_t> widths(count);
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    // Each character is measured alone; a negative measure counts as 0.
    widths[i] = std::max<int32_t>(0, widthOf(std::u16string_view(part.text).substr(i, 1)));
    sum += widths[i];
  }
  int32_t x = part.xPx;
  for (size_t i = 0; i < count; ++i) {
    // Scaled and rounded half up; an all-zero measure shares the width evenly.
    const int64_t scaled =
        sum > 0 ? (widths[i] * part.widthPx * 2 + sum) / (sum * 2)
                : (static_cast<int64_t>(part.widthPx) * 2 + static_cast<int64_t>(count)) /
                      (static_cast<int64_t>(count) * 2);
    // Each key is rounded on its own, so the widths may not add up to the part's width. Widths 3
    // and 5 in 10 px give (60+8)/16=4 and (100+8)/16=6, which is 10 px. Three zero widths in 10 px
    // give 23/6=3 each, which is only 9 px.
    int32_t keyRight = x + static_cast<int32_t>(scaled);
    // Stretching the last key to the right edge lets a tap in the empty space right of the text
    // land on the last character; max keeps the key's width if the text already runs past the
    // edge.
    if (reachRight && i + 1 == count) {
      keyRight = std::max(keyRight, right);
    }
    // The value is the character's index in the whole text, not in the part.
    keys.push_back({{x, top, keyRight, bottom}, firstIndex + static_cast<int32_t>(i)});
    x = keyRight;
  }
}

}  // namespace

void KeyTextBox::SetText(std::u16string_view text) {
  m_text.assign(text);
  m_cursor = GetLength();
}

void KeyTextBox::SetCursor(int32_t position) {
  // Out-of-range positions are pinned, for example -3 becomes 0 and 99 on a 5-character text
  // becomes 5.
  m_cursor = std::clamp(position, 0, GetLength());
}

void KeyTextBox::TypeChar(char16_t ch) {
  // In overwrite mode the cursor does not advance, so typing keeps replacing the same character.
  if (m_mode == kOverwriteMode) {
    // At the end there is nothing to replace, so a space is appended and overwritten: on "ab" with
    // cursor 2, typing 'c' gives "abc" with the cursor left on 'c' at 2.
    if (m_cursor >= GetLength()) {
      m_text.push_back(u' ');
      m_cursor = GetLength() - 1;
    }
    m_text[static_cast<size_t>(m_cursor)] = ch;
    return;
  }
  m_text.insert(m_text.begin() + m_cursor, ch);
  ++m_cursor;
}

// Deletes the character before the cursor; it does nothing at position 0.
void KeyTextBox::Backspace() {
  if (m_cursor > 0) {
    m_text.erase(static_cast<size_t>(m_cursor - 1), 1);
    --m_cursor;
  }
  // Any backspace, even one at position 0, switches back to insert mode.
  m_mode = kInsertMode;
}

// Rectangles are half-open, so an x on the shared edge of two adjacent keys belongs to the
// right-hand one.
int32_t KeyTextBox::KeyAtPoint(int32_t x, int32_t y) const {
  for (const KeyRect& key : m_keyRects) {
    if (x >= key.rect.left && x < key.rect.right && y >= key.rect.top && y < key.rect.bottom) {
      return key.value;
    }
  }
  return -1;
}

std::vector<KeyTextBox::DisplayPart> KeyTextBox::LayoutDisplay(const WidthFn& widthOf,
                                                               int32_t left, int32_t top,
                                                               int32_t right, int32_t bottom) {
  // Builds three parts (before, cursor, after), or two in overwrite mode at the end; parts.front()
  // is always the run before the cursor and parts.back() the run after it.
  const auto cursor = static_cast<size_t>(m_cursor);
  std::vector<DisplayPart> parts;
  // Start index in the text of the last part (the text after the cursor).
  size_t lastStart = cursor;
  parts.push_back({m_text.substr(0, cursor), 0, 0, false});
  if (m_mode == kOverwriteMode) {
    if (cursor < m_text.size()) {
      parts.push_back({m_text.substr(cursor, 1), 0, 0, true});
      lastStart = cursor + 1;
    }
  } else {
    parts.push_back({std::u16string(kCaret), 0, 0, false});
  }
  // The run after the cursor is empty when nothing follows it, but the part is still pushed so
  // that back() stays the after-cursor run.
  parts.push_back({lastStart < m_text.size() ? m_text.substr(lastStart) : std::u16string(), 0, 0,
                   false});

  m_keyRects.clear();
  const int32_t caretPx = widthOf(kCaret);
  // If the box is narrower than two carets, availPx is negative and every character before the
  // cursor is dropped.
  const int32_t availPx = (right - left) - 2 * caretPx;
  // Drop leading characters until the text before the cursor fits, so the cursor stays in view.
  int32_t dropped = 0;
  // The whole remaining run is re-measured after each dropped character; dropped ends up as the
  // text index of the first shown character.
  while (!parts.front().text.empty() && widthOf(parts.front().text) > availPx) {
    parts.front().text.erase(0, 1);
    ++dropped;
  }

  // Parts sit edge to edge from the left; the run after the cursor is not cut at the right edge
  // here.
  int32_t x = left;
  for (DisplayPart& part : parts) {
    part.xPx = x;
    part.widthPx = part.text.empty() ? 0 : widthOf(part.text);
    x += part.widthPx;
  }
  // Only the runs before and after the cursor get keys; the caret or underlined cursor character
  // is not tappable.
  RecordKeys(widthOf, parts.front(), dropped, false, top, right, bottom, m_keyRects);
  RecordKeys(widthOf, parts.back(), static_cast<int32_t>(lastStart), true, top, right, bottom,
             m_keyRects);
  return parts;
}

void KeyTextBox::FitDisplay(platform::gdi::Dc& dc, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
  namespace gdi = platform::gdi;
  // Measuring with the dc's own font keeps the layout widths equal to what TextOut draws.
  const WidthFn widthOf = [&dc](std::u16string_view run) {
    return gdi::GetTextExtent(dc, run).cx;
  };
  const std::vector<DisplayPart> parts = LayoutDisplay(widthOf, left, top, right, bottom);
  // Left/top alignment and a transparent background are needed for xPx and y to be the run's
  // top-left corner; both are restored after the loop.
  const uint32_t oldAlign = dc.SetTextAlign(0);
  const gdi::BkMode oldBk = dc.SetBkMode(gdi::BkMode::Transparent);
  for (const DisplayPart& part : parts) {
    if (part.text.empty()) {
      continue;
    }
    const gdi::Size extent = gdi::GetTextExtent(dc, part.text);
    // Centres each run vertically, for example a box 20 px high with text 14 px high gives y = top
    // + 3.
    const int32_t y = top + (bottom - top - extent.cy) / 2;
    gdi::TextOut(dc, part.xPx, y, part.text);
    if (part.underlined) {
      // Drawn as a line: the text drawing does no '&' prefix processing.
      const int32_t lineY = std::min(bottom - 1, y + extent.cy - 1);
      gdi::FillRect(dc, {part.xPx, lineY, part.xPx + part.widthPx, lineY + 1}, dc.TextColor());
    }
  }
  dc.SetBkMode(oldBk);
  dc.SetTextAlign(oldAlign);
}

}  // namespace toolkit
