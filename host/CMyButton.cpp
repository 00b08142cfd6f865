/*
 * Draws the program's owner-drawn button. LookFor turns the control's draw state and the night
 * palette into four colours. DrawItem paints a framed rounded rectangle and a centred bold title
 * in those colours, then restores the pen, brush, font, text colour and background mode it
 * changed.
 */
#include "host/CMyButton.h"

#include "platform/fw/Dialog.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "host/InterfaceColors.h"

namespace shellbase {

namespace {
// The title's height is 12 * 1.2 = 14.4, truncated to 14 before the dialog font scale is applied.
constexpr int32_t kSystemFontHeightPx = 12;
}

CMyButton::Look CMyButton::LookFor(uint32_t state, bool night) {
  const InterfaceColors& c = Colors();
  Look look;
  look.background = night ? c.nightFace : c.face;
  look.frame = night ? c.nightFrame : c.frame;
  // Focus leaves the inside hollow in the background colour and draws the text in the frame
  // colour. Pressed fills with the frame colour, focused or not.
  look.fill = (state & platform::fw::kOdsFocus) ? look.background : look.frame;
  if (state & platform::fw::kOdsSelected) look.fill = look.frame;
  look.text = (state & platform::fw::kOdsFocus) ? look.frame : (night ? c.nightText : 0xFFFFFF);
  return look;
}

void CMyButton::DrawItem(platform::gdi::Dc& dc, uint32_t state, const platform::gdi::Rect& rect) {
  namespace gdi = platform::gdi;
  const Look look = LookFor(state, IsNight());
  gdi::FillRect(dc, rect, look.background);

  const gdi::Pen oldPen = dc.SelectPen(gdi::Pen{false, 2, look.frame});
  const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush{false, look.fill});
  // The rectangle is inset by the pen's width of 2 so the frame stays inside the item's rectangle.
  // The corner radius is a third of the inner height.
  gdi::Rect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  const int32_t corner = inner.Height() / 3;
  gdi::RoundRect(dc, inner, corner, corner);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);

  const gdi::BkMode oldMode = dc.SetBkMode(gdi::BkMode::Transparent);
  const gdi::ColorRef oldColor = dc.SetTextColor(look.text);
  auto font = gdi::Font::Create(gdi::FontSpec{
      u"", platform::fw::ScaledDialogFontHeight(static_cast<int32_t>(kSystemFontHeightPx * 1.2)),
      gdi::kFontWeightBold});
  auto oldFont = dc.SelectFont(font);
  gdi::Rect text = rect;
  gdi::DrawText(dc, Title(), text, gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine);
  dc.SelectFont(oldFont);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
}

}  // namespace shellbase
