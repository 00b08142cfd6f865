/*
 * Runs the program's modal message box in one of two forms, chosen before it opens: a full-screen
 * question with a 20-step countdown bar and up to three buttons, or a notice box over the middle
 * of the map that closes itself. OnInitDialog scales the controls from reference-screen rectangles
 * to the display and records the first button's left, which OnSize uses for every later layout.
 * OnTimer drives both countdowns. Every way out (a button, the Cancel key or the timeout) goes
 * through Finish, which turns full screen back off only for the full-screen form.
 */
#include "host/CJamSendDlg.h"

#include "platform/ShellServices.h"
#include "platform/fw/Application.h"
#include "platform/gdi/Shapes.h"
#include "host/DeviceDependent.h"
#include "host/InterfaceColors.h"

namespace shellbase {

namespace {
using platform::fw::ControlKind;
using platform::fw::DialogTemplate;
using platform::gdi::Rect;

// Rectangles of the 240-pixel reference screen.
constexpr Rect kTextRect{8, 40, 232, 80};
constexpr Rect kProgressRect{8, 90, 232, 104};
constexpr Rect kYesRect{8, 120, 80, 150};
constexpr Rect kNoRect{88, 120, 152, 150};
constexpr Rect kCancelRect{160, 120, 232, 150};
// The notice's box and controls, of the reference screen, relative to the box.
constexpr int32_t kNoticeMarginPx = 12;
// Only the box's height is fixed here; its width is the screen's, less a margin on each side.
constexpr int32_t kNoticeHeightPx = 104;
constexpr Rect kNoticeTextRect{8, 8, 208, 62};
constexpr Rect kNoticeOkRect{72, 68, 144, 96};

// The texts' keys in the language pack.
constexpr char16_t kCaption[] = u"@jam_send_caption";
constexpr char16_t kQuestion[] = u"@jam_send_question";

// The framework makes the template's static text; the progress bar and the owner-drawn buttons
// are the dialog's own controls. The texts are put in when the dialog opens, in the template's
// language.
const DialogTemplate& TemplateFor(int id) {
  static const DialogTemplate english{
      kJamSendTemplate, kCaption, Rect{0, 0, 240, 160},
      {{kIdcJamText, ControlKind::Static, kQuestion, kTextRect}}};
  static const DialogTemplate russian{
      kJamSendTemplateRussian, kCaption, Rect{0, 0, 240, 160},
      {{kIdcJamText, ControlKind::Static, kQuestion, kTextRect}}};
  // Any id other than the Russian template gets the English one. Both are built once, on first
  // use, and returned by reference, so the dialog can keep them.
  return id == kJamSendTemplateRussian ? russian : english;
}

// Makes the same test as TemplateFor: the Russian template's texts come in code page 1251,
// everything else in 1252.
int CodePageOf(int templateId) { return templateId == kJamSendTemplateRussian ? 1251 : 1252; }
}  // namespace

int JamSendMode(uint32_t flags) {
  // Only the low four bits choose the buttons. Modes 0, 1, 3 and 4 pass, and any other falls back
  // to 0: flags 0x23 give mode 3, while flags 0x12 give 2 and so mode 0.
  const uint32_t mode = flags & 0xF;
  return (mode == 0 || mode == 1 || mode == 3 || mode == 4) ? static_cast<int>(mode) : 0;
}

CJamSendDlg::CJamSendDlg(int templateId, platform::fw::Window* parent, uint32_t palette,
                         uint32_t flags, std::u16string_view text)
    : Dialog(TemplateFor(templateId), parent),
      m_palette(palette),
      m_mode(JamSendMode(flags)),
      m_text(text) {
  // The titles are fetched in the template's language before the buttons exist, and OnInitDialog
  // creates each button with the title set here.
  const int codePage = CodePageOf(templateId);
  m_yes.SetTitle(UiText(u"@button_yes", codePage));
  m_no.SetTitle(UiText(u"@button_no", codePage));
  m_cancel.SetTitle(UiText(u"@button_cancel", codePage));
}

CJamSendDlg::~CJamSendDlg() = default;

CMyButton& CJamSendDlg::Button(uint32_t id) {
  if (id == kIdcJamNo) return m_no;
  if (id == kIdcJamCancel) return m_cancel;
  // Any id other than No or Cancel, an unknown one included, gives the Yes button.
  return m_yes;
}

bool CJamSendDlg::OnInitDialog() {
  // A 240x320 screen is used when there is no running application.
  int32_t width = 240, height = 320;
  if (auto* app = platform::fw::Application::Current()) {
    width = app->GetDisplay().ScreenWidth();
    height = app->GetDisplay().ScreenHeight();
  }
  // The template's rectangles are of the reference screen; the controls get them scaled.
  if (IsNotice()) {
    InitNotice(width, height);
    return true;
  }
  // The base is the shorter side. On a 480x640 screen it is 480, so kTextRect 8,40,232,80 becomes
  // 16,80,464,160.
  const int32_t screenPx = ReferenceScaleBase(width, height);
  MoveItem(kIdcJamText, ScaleFromReference(kTextRect, screenPx));
  m_progress.Create(this, ScaleFromReference(kProgressRect, screenPx), u"");
  const Rect yes = ScaleFromReference(kYesRect, screenPx);
  // OnSize lays out from the place the button was made, not from where an earlier layout moved it,
  // so that place is kept here.
  m_buttonLeft = yes.left;
  m_yes.Create(this, yes, m_yes.Title());
  m_no.Create(this, ScaleFromReference(kNoRect, screenPx), m_no.Title());
  // The template's Cancel is hidden; the modes that want it show it.
  m_cancel.Create(this, ScaleFromReference(kCancelRect, screenPx), m_cancel.Title(), false);

  // The bar counts kJamSendSteps steps and starts at the tick count, which is 0 on a fresh dialog;
  // OnTimer advances it.
  m_progress.SetRange(0, kJamSendSteps);
  m_progress.SetPos(m_ticks);
  SetTimer(kJamSendTimerId, kJamSendTickMs);
  const int codePage = CodePageOf(static_cast<int>(Template().id));
  SetTitle(UiText(kCaption, codePage));
  // An empty text shows the language pack's question instead.
  SetDlgItemText(kIdcJamText, m_text.empty() ? UiText(kQuestion, codePage) : m_text);
  // Mode 4 falls to default and keeps the visibility the buttons were created with, so Cancel
  // stays hidden.
  switch (m_mode) {
    case 0:
      m_no.Show(false);
      m_cancel.Show(false);
      break;
    case 1:
      m_no.Show(true);
      m_cancel.Show(false);
      break;
    case 3:
      m_no.Show(true);
      m_cancel.Show(true);
      break;
    default:
      break;
  }
  if (m_mode == 0 || m_mode == 1) m_yes.SetText(u"OK");
  // Only this form goes full screen, which is why Finish turns full screen off only when the
  // dialog is not a notice.
  platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOn);
  Move(Rect{0, 0, width, height});
  // The layout runs directly once the window covers the screen, so the buttons are spread for this
  // width whether or not Move reports a size change.
  OnSize(width, height);
  return true;
}

void CJamSendDlg::InitNotice(int32_t screenWidthPx, int32_t screenHeightPx) {
  const int32_t screenPx = ReferenceScaleBase(screenWidthPx, screenHeightPx);
  // On the 240x320 fallback screen the margin is 12 and the height 104. The top is (320 - 104) / 2
  // = 108, so the box spans 12 to 228 across and 108 to 212 down.
  const int32_t margin = ScaleFromReference(kNoticeMarginPx, screenPx);
  const int32_t height = ScaleFromReference(kNoticeHeightPx, screenPx);
  MoveItem(kIdcJamText, ScaleFromReference(kNoticeTextRect, screenPx));
  const Rect ok = ScaleFromReference(kNoticeOkRect, screenPx);
  m_buttonLeft = ok.left;
  m_yes.Create(this, ok, u"OK");
  // No and Cancel are made hidden at the OK place, so Button() and OnCommand always find created
  // controls. The notice has no progress bar.
  m_no.Create(this, ok, m_no.Title(), false);
  m_cancel.Create(this, ok, m_cancel.Title(), false);
  const int codePage = CodePageOf(static_cast<int>(Template().id));
  SetTitle(UiText(kCaption, codePage));
  // Unlike the full form, an empty text is shown as it is, with no question put in its place.
  SetDlgItemText(kIdcJamText, m_text);
  SetTimer(kJamSendTimerId, kJamSendTickMs);
  // Over the middle of the map, which stays in view around it.
  const int32_t top = (screenHeightPx - height) / 2;
  Move(Rect{margin, top, screenWidthPx - margin, top + height});
  LayoutNotice(screenWidthPx - 2 * margin);
}

void CJamSendDlg::LayoutNotice(int32_t widthPx) {
  const Rect text = GetDlgItem(kIdcJamText)->WindowRect();
  const int32_t m = text.left;
  // The text keeps its left margin on both sides of the box's width.
  MoveItem(kIdcJamText, Rect{m, text.top, widthPx - m, text.bottom});
  const Rect ok = m_yes.WindowRect();
  const int32_t w = ok.right - ok.left;
  // The OK button keeps its width and is centred: a 72-pixel button in a 216-pixel box spans 72 to
  // 144.
  m_yes.Move(Rect{(widthPx - w) / 2, ok.top, (widthPx - w) / 2 + w, ok.bottom});
}

void CJamSendDlg::Finish(int result) {
  if (!IsNotice()) platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOff);
  EndDialog(result);
}

bool CJamSendDlg::OnCommand(uint32_t id) {
  switch (id) {
    case kIdcJamYes:
      // Yes reports OK in mode 1 and in the notice, and No reports Cancel in mode 1, so an
      // OK/Cancel box only ever answers OK or Cancel.
      Finish(m_mode == 1 || IsNotice() ? platform::fw::kIdOk : platform::fw::kIdYes);
      return true;
    case kIdcJamNo:
      Finish(m_mode == 1 ? platform::fw::kIdCancel : platform::fw::kIdNo);
      return true;
    case kIdcJamCancel:
      Finish(platform::fw::kIdCancel);
      return true;
    default:
      return Dialog::OnCommand(id);
  }
}

void CJamSendDlg::OnCancel() { Finish(platform::fw::kIdCancel); }

void CJamSendDlg::OnTimer(uint32_t id) {
  if (id != kJamSendTimerId) return;
  if (IsNotice()) {
    // With the default of 3 ticks, the notice closes as OK on the third second.
    if (++m_ticks >= m_noticeTicks) {
      KillTimer(kJamSendTimerId);
      Finish(platform::fw::kIdOk);
    }
    return;
  }
  // The first tick beeps once. n is the count before this tick.
  if (m_ticks == 0) platform::Beep(platform::kBeepQuestion);
  const int n = m_ticks++;
  // Ticks with n from 0 to 19 move the bar to 1 to 20. The tick with n at 20, the 21st, closes the
  // box as Cancel.
  if (n < kJamSendSteps) {
    m_progress.SetPos(n + 1);
  } else {
    KillTimer(kJamSendTimerId);
    Finish(platform::fw::kIdCancel);
  }
}

void CJamSendDlg::OnSize(int32_t widthPx, int32_t heightPx) {
  Dialog::OnSize(widthPx, heightPx);
  // Size changes can arrive before OnInitDialog has made the buttons; nothing is laid out until it
  // has.
  if (!IsCreated() || !m_yes.IsCreated()) return;
  if (IsNotice()) {
    LayoutNotice(widthPx);
    return;
  }
  // Every control keeps its top and height; the text and the progress bar their left margin.
  const int32_t r = widthPx;
  const Rect text = GetDlgItem(kIdcJamText)->WindowRect();
  const int32_t m = text.left;
  MoveItem(kIdcJamText, Rect{m, text.top, r - m, text.bottom});
  const Rect progress = m_progress.WindowRect();
  m_progress.Move(Rect{m, progress.top, r - m, progress.bottom});
  // u is the first button's left as made: the one-button layout moves that button, and taking
  // its moved left would shift it again at every size change.
  const Rect first = m_yes.WindowRect();
  const int32_t u = m_buttonLeft;
  const int32_t top = first.top, bottom = first.bottom;
  switch (m_mode) {
    case 0: {
      // One button, centred with equal gaps: with u at 8 and r at 240, x is 62 and the button
      // spans 62 to 178.
      const int32_t x = (u + r) / 4;
      m_yes.Move(Rect{x, top, x + (r - 2 * x), bottom});
      break;
    }
    case 1:
    case 4:
      // Two halves: with u at 8 and r at 240, Yes spans 8 to 116 and No spans 124 to 232.
      m_yes.Move(Rect{u, top, (r - u) / 2, bottom});
      m_no.Move(Rect{(u + r) / 2, top, r - u, bottom});
      break;
    case 3: {
      // Thirds: with u at 8 and r at 240, Yes spans 8 to 77, No 82 to 158 and Cancel 165 to 232.
      m_yes.Move(Rect{u, top, (r - u) / 3, bottom});
      const int32_t x = (u + r) / 3;
      m_no.Move(Rect{x, top, x + (r - 2 * x), bottom});
      m_cancel.Move(Rect{2 * (u + r) / 3, top, r - u, bottom});
      break;
    }
    default:
      break;
  }
}

void CJamSendDlg::OnPaint(platform::gdi::Dc& dc) {
  // OnCtlColorStatic returns the same face colour, so the static text's background matches this
  // fill.
  platform::gdi::FillRect(dc, ClientRect(), GetFaceColor());
}

platform::gdi::ColorRef CJamSendDlg::OnCtlColorStatic(platform::fw::DialogItem&) {
  return GetFaceColor();
}

}  // namespace shellbase
