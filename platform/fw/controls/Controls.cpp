/*
 * Paints and drives the simple controls, and builds MessageBox as a dialog template at run time. A
 * button posts its id to its parent when released inside itself. The progress bar keeps its
 * position clamped to its range on every change. MessageBox lays its buttons side by side and runs
 * a local Dialog subclass modally.
 */
#include "platform/fw/controls/Controls.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/Dialog.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SysColor.h"

namespace platform::fw {

void StaticControl::OnPaint(gdi::Dc& dc) {
  gdi::Rect r = ClientRect();
  // background is called at each paint, so the colour it returns may change between paints.
  gdi::FillRect(dc, r, background ? background() : gdi::GetSysColor(gdi::kColorBtnFace));
  dc.SetBkMode(gdi::BkMode::Transparent);
  dc.SetTextColor(textColor);
  gdi::DrawText(dc, Title(), r, gdi::kDtWordBreak);
}

uint32_t ButtonControl::ItemState() const {
  return (m_pressed ? kOdsSelected : 0) | (HasFocus() ? kOdsFocus : 0);
}

void ButtonControl::DrawItem(gdi::Dc& dc, uint32_t state, const gdi::Rect& rect) {
  gdi::FillRect(dc, rect,
                (state & kOdsSelected) ? gdi::GetSysColor(16) : gdi::GetSysColor(gdi::kColorBtnFace));
  gdi::FrameRect(dc, rect, 0x000000);
  dc.SetBkMode(gdi::BkMode::Transparent);
  gdi::Rect text = rect;
  gdi::DrawText(dc, Title(), text, gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine);
}

void ButtonControl::OnPointerDown(int32_t, int32_t) {
  m_pressed = true;
  SetCapture();
  Invalidate();
}

void ButtonControl::OnPointerUp(int32_t x, int32_t y) {
  if (!m_pressed) return;
  m_pressed = false;
  ReleaseCapture();
  Invalidate();
  if (ClientRect().Contains(x, y) && Parent()) Parent()->PostMessage(kWmCommand, m_id, 0);
}

void ProgressControl::SetRange(int32_t low, int32_t high) {
  m_low = low;
  // A high below low shrinks the range to low..low, and the bar then stays empty.
  m_high = std::max(low, high);
  m_pos = std::clamp(m_pos, m_low, m_high);
  Invalidate();
}

int32_t ProgressControl::SetPos(int32_t position) {
  int32_t previous = m_pos;
  m_pos = std::clamp(position, m_low, m_high);
  Invalidate();
  return previous;
}

void ProgressControl::OnPaint(gdi::Dc& dc) {
  gdi::Rect r = ClientRect();
  gdi::FillRect(dc, r, 0xFFFFFF);
  gdi::FrameRect(dc, r, 0x000000);
  if (m_high > m_low && r.Width() > 2) {
    gdi::Rect bar{r.left + 1, r.top + 1, r.left + 1, r.bottom - 1};
    // The bar's width is the inner width scaled by the position's share of the range, in 64 bits.
    // For example, width 102, range 0..100 and position 25 give 100 × 25 / 100 = 25 pixels.
    bar.right += static_cast<int32_t>(int64_t{r.Width() - 2} * (m_pos - m_low) / (m_high - m_low));
    gdi::FillRect(dc, bar, gdi::GetSysColor(gdi::kColorHighlight));
  }
}

int MessageBox(Window*, std::u16string_view text, std::u16string_view caption, uint32_t flags) {
  const uint32_t kind = flags & 0xF;
  // Without an application the box is 240 pixels wide.
  const int32_t width = Application::Current() ? Application::Current()->GetDisplay().ScreenWidth() : 240;
  DialogTemplate tpl;
  tpl.caption = std::u16string(caption);
  tpl.rect = {0, 0, width, 120};
  tpl.controls.push_back({0xFFFF, ControlKind::Static, std::u16string(text), {8, 8, width - 8, 70}});
  struct Choice {
    int id;
    std::u16string_view label;
  };
  std::vector<Choice> choices;
  if (kind == kMbOkCancel) choices = {{kIdOk, u"OK"}, {kIdCancel, u"Cancel"}};
  else if (kind == kMbYesNoCancel) choices = {{kIdYes, u"Yes"}, {kIdNo, u"No"}, {kIdCancel, u"Cancel"}};
  else if (kind == kMbYesNo) choices = {{kIdYes, u"Yes"}, {kIdNo, u"No"}};
  else choices = {{kIdOk, u"OK"}};
  const int32_t n = static_cast<int32_t>(choices.size());
  // The buttons share the width after the left margin equally, each 8 pixels narrower than its
  // step. For example, width 240 with three buttons gives steps of 232 / 3 = 77 and buttons 69
  // wide.
  const int32_t step = (width - 8) / n;
  for (int32_t i = 0; i < n; ++i) {
    tpl.controls.push_back({static_cast<uint32_t>(choices[i].id), ControlKind::Button,
                            std::u16string(choices[i].label),
                            {8 + i * step, 80, 8 + (i + 1) * step - 8, 110}});
  }
  class Box : public Dialog {
   public:
    Box(const DialogTemplate& t, int closeResult) : Dialog(t, nullptr), m_close(closeResult) {}
    bool OnCommand(uint32_t id) override {
      // Any of the four results ends the dialog with that id as its result; other ids take the
      // normal routing.
      if (id == kIdYes || id == kIdNo || id == kIdOk || id == kIdCancel) {
        EndDialog(static_cast<int>(id));
        return true;
      }
      return Dialog::OnCommand(id);
    }
    void OnCancel() override { EndDialog(m_close); }

   private:
    int m_close;
  };
  // Closing the box gives No for Yes/No and OK for the kinds that show only OK, including unknown
  // kinds. Kinds 1 and 3 give Cancel.
  const int close = (kind == kMbYesNo) ? kIdNo : (kind == kMbOk || kind > 4 || kind == 2) ? kIdOk : kIdCancel;
  Box box(tpl, close);
  return box.DoModal();
}

}  // namespace platform::fw
