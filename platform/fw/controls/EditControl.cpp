/*
 * Implements a single-line editor whose text lives in the window title and whose caret is a stored
 * index. Key-down events copy the title and edit the copy at the clamped caret. They then write
 * the text and caret back and repaint. OnPaint reads the same title and caret to draw the text and
 * a one-pixel caret bar. The Shift state is tracked across OnKeyDown and OnKeyUp and only changes
 * letter case.
 */
#include "platform/fw/controls/EditControl.h"

#include <algorithm>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"

namespace platform::fw {
namespace edit_control {

constexpr int32_t kTextIndentPx = 2;
constexpr int32_t kCaretInsetPx = 3;
constexpr gdi::ColorRef kInk = 0x000000;
// Inclusive upper bounds: letter keys span 26 consecutive codes from kVkA, and digit and numpad
// keys span 10 each.
constexpr uint32_t kLastLetterKey = kVkA + 25;
constexpr uint32_t kLastDigitKey = kVk0 + 9;
constexpr uint32_t kLastNumpadKey = kVkNumpad0 + 9;

}  // namespace edit_control

void EditControl::SetText(std::u16string_view text) {
  SetTitle(text);
  m_caret = Title().size();
  Invalidate();
}

// m_caret can be past the end if the title was changed elsewhere without SetText, so readers get
// at most the text length.
size_t EditControl::Caret() const { return std::min(m_caret, Title().size()); }

char16_t EditControl::CharacterOfKey(uint32_t key, bool shift) {
  if (key >= kVkA && key <= edit_control::kLastLetterKey) {
    // Letters map by their offset from kVkA; for example, kVkA + 2 gives 'C' with Shift and 'c'
    // without.
    return static_cast<char16_t>((shift ? u'A' : u'a') + (key - kVkA));
  }
  if (key >= kVk0 && key <= edit_control::kLastDigitKey) {
    return static_cast<char16_t>(u'0' + (key - kVk0));
  }
  if (key >= kVkNumpad0 && key <= edit_control::kLastNumpadKey) {
    return static_cast<char16_t>(u'0' + (key - kVkNumpad0));
  }
  if (key == kVkSpace) return u' ';
  return 0;
}

void EditControl::OnPaint(gdi::Dc& dc) {
  const gdi::Rect r = ClientRect();
  gdi::FillRect(dc, r, 0xFFFFFF);
  gdi::FrameRect(dc, r, edit_control::kInk);
  dc.SelectFont(DialogControlFont());
  dc.SetBkMode(gdi::BkMode::Transparent);
  dc.SetTextColor(edit_control::kInk);
  gdi::Rect text = r;
  text.left += edit_control::kTextIndentPx;
  gdi::DrawText(dc, Title(), text, gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix);
  if (HasFocus()) {
    // The caret's x is the pixel width of the text before it, measured with the font just
    // selected, so it lines up with the drawn glyphs.
    const int32_t x =
        text.left + gdi::GetTextExtent(dc, std::u16string_view(Title()).substr(0, Caret())).cx;
    gdi::FillRect(
        dc, {x, r.top + edit_control::kCaretInsetPx, x + 1, r.bottom - edit_control::kCaretInsetPx},
        edit_control::kInk);
  }
}

void EditControl::OnPointerDown(int32_t, int32_t) {
  SetFocus();
  Invalidate();
}

void EditControl::OnKeyDown(uint32_t key, uint32_t) {
  std::u16string text = Title();
  size_t caret = Caret();
  switch (key) {
    // Shift only sets the case flag; returning early skips the rewrite and the repaint.
    case kVkShift: m_shift = true; return;
    case kVkLeft: caret = caret > 0 ? caret - 1 : 0; break;
    case kVkRight: caret = std::min(text.size(), caret + 1); break;
    case kVkHome: caret = 0; break;
    case kVkEnd: caret = text.size(); break;
    case kVkBack:
      // The pre-decrement moves the caret onto the character before it, which is then removed; at
      // caret 0 nothing changes.
      if (caret > 0) text.erase(--caret, 1);
      break;
    case kVkDelete:
      if (caret < text.size()) text.erase(caret, 1);
      break;
    default: {
      const char16_t c = CharacterOfKey(key, m_shift);
      // Keys that type nothing leave the text and caret untouched and skip the repaint.
      if (c == 0) return;
      text.insert(caret++, 1, c);
      break;
    }
  }
  SetTitle(text);
  m_caret = caret;
  Invalidate();
}

void EditControl::OnKeyUp(uint32_t key) {
  if (key == kVkShift) m_shift = false;
}

}  // namespace platform::fw
