// The typed-text box of the on-screen keyboard: its text, cursor, insert and overwrite modes,
// and the one-line display with the caret. Every display records a rectangle per shown
// character so that a tap can move the cursor onto it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dc.h"

namespace toolkit {

struct KeyRect {
  platform::gdi::Rect rect;
  int32_t value = 0;  // the character's index in the whole text
};

class KeyTextBox {
 public:
  static constexpr int32_t kInsertMode = 0;
  static constexpr int32_t kOverwriteMode = 1;

  // Width in pixels of a run of text, as the display font measures it.
  using WidthFn = std::function<int32_t(std::u16string_view)>;

  // One drawn run of the display.
  struct DisplayPart {
    std::u16string text;
    int32_t xPx = 0;
    int32_t widthPx = 0;
    bool underlined = false;  // the overwrite cursor's character
  };

  const std::u16string& GetText() const { return m_text; }
  // The cursor goes to the end of the new text.
  void SetText(std::u16string_view text);
  int32_t GetLength() const { return static_cast<int32_t>(m_text.size()); }
  int32_t GetCursor() const { return m_cursor; }
  void SetCursor(int32_t position);
  int32_t GetMode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode == kOverwriteMode ? kOverwriteMode : kInsertMode; }

  void TypeChar(char16_t ch);
  void Backspace();

  // The value of the first key rectangle holding the point, or -1.
  int32_t KeyAtPoint(int32_t x, int32_t y) const;
  const std::vector<KeyRect>& GetKeyRects() const { return m_keyRects; }

  // Lays the display out for the rectangle (rebuilding the key rectangles) without drawing.
  std::vector<DisplayPart> LayoutDisplay(const WidthFn& widthOf, int32_t left, int32_t top,
                                         int32_t right, int32_t bottom);
  // Lays the display out in the dc's font and draws it in the dc's text colour.
  void FitDisplay(platform::gdi::Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

 private:
  std::u16string m_text;
  int32_t m_mode = kInsertMode;
  int32_t m_cursor = 0;
  std::vector<KeyRect> m_keyRects;
};

}  // namespace toolkit
