/*
 * Runs the in-app notification window. Open derives every size from one scale base, creates the
 * window over the top half of the screen with Close at bottom right, and adds a link button to its
 * left when the note has a link address. Open also starts the closing timer for a timed note.
 * OnPaint draws the bold title and then the NotificationLines below it. OnCommand and OnTimer both
 * end in Destroy; OnCommand first posts the button's command to the sink window.
 */
#include "shell/frame/CNotificationWnd.h"

#include <utility>

#include "platform/fw/Application.h"
#include "platform/fw/Messages.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "host/DeviceDependent.h"

namespace shell {

namespace notification_wnd {

// The only timer the window sets; OnTimer ignores any other id.
constexpr uint32_t kCloseTimerId = 1;
// Sizes on the 240-pixel reference screen.
constexpr int32_t kMarginRef = 6;
constexpr int32_t kFontRef = 12;
constexpr int32_t kButtonHeightRef = 24;
constexpr int32_t kButtonWidthRef = 70;
constexpr platform::gdi::ColorRef kBackground = 0xF0F0F0;
constexpr platform::gdi::ColorRef kFrame = 0x000000;
constexpr platform::gdi::ColorRef kTextColour = 0x000000;

// Turns the five character references back into characters in one left-to-right pass, so a decoded
// '&' never starts a new reference: "&amp;lt;" matches "&amp;" at its start and comes out as
// "&lt;". Anything else, a lone '&' included, is copied unchanged.
std::u16string Unescape(std::u16string_view text) {
  static constexpr std::pair<std::u16string_view, char16_t> kReferences[] = {
      {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&#39;", u'\''}, {u"&amp;", u'&'}};
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, character] : kReferences) {
      if (text.substr(i, reference.size()) == reference) {
        out += character;
        i += reference.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace notification_wnd

std::vector<std::u16string> NotificationLines(std::u16string_view text) {
  // The program's own link markup is the only markup left in the text besides the breaks.
  std::u16string plain(text);
  for (std::u16string_view tag : {std::u16string_view(kOpenLinkOpening), std::u16string_view(u"</a>")}) {
    // After an erase the search resumes at the same index, so two tags written back to back are
    // both removed.
    for (size_t at = plain.find(tag); at != std::u16string::npos; at = plain.find(tag, at)) {
      plain.erase(at, tag.size());
    }
  }
  std::vector<std::u16string> lines;
  constexpr std::u16string_view kBreak = u"<br>";
  size_t start = 0;
  // Each "<br>" ends a line. So "a<br><br>b" gives "a", "" and "b", and a trailing break gives a
  // last empty line. Text without breaks, even empty text, gives exactly one line.
  for (;;) {
    const size_t at = plain.find(kBreak, start);
    lines.push_back(notification_wnd::Unescape(
        std::u16string_view(plain).substr(start, at == std::u16string::npos ? at : at - start)));
    if (at == std::u16string::npos) break;
    start = at + kBreak.size();
  }
  return lines;
}

CNotificationWnd::CNotificationWnd(Notification note, uint32_t sinkHandle)
    : m_note(std::move(note)), m_sinkHandle(sinkHandle) {}

CNotificationWnd::~CNotificationWnd() { Destroy(); }

bool CNotificationWnd::Open() {
  platform::fw::Application* app = platform::fw::Application::Current();
  if (app == nullptr) return false;
  const int32_t width = shellbase::GetScreenWidth() > 0 ? shellbase::GetScreenWidth()
                                                        : app->GetDisplay().ScreenWidth();
  const int32_t height = shellbase::GetScreenHeight() > 0 ? shellbase::GetScreenHeight()
                                                          : app->GetDisplay().ScreenHeight();
  const int32_t base = shellbase::ReferenceScaleBase(width, height);
  m_scaleBase = base;
  auto scaled = [base](int32_t referencePx) { return shellbase::ScaleFromReference(referencePx, base); };
  // The window covers the top half of the screen, and the buttons sit along its bottom edge inside
  // the margin.
  const int32_t windowHeight = height / 2;
  if (!Create(nullptr, platform::gdi::Rect{0, 0, width, windowHeight}, m_note.title)) return false;

  const int32_t margin = scaled(notification_wnd::kMarginRef);
  const int32_t buttonTop = windowHeight - margin - scaled(notification_wnd::kButtonHeightRef);
  const int32_t buttonWidth = scaled(notification_wnd::kButtonWidthRef);
  m_close.Create(this, platform::gdi::Rect{width - margin - buttonWidth, buttonTop, width - margin,
                                           windowHeight - margin},
                 shellbase::UiText(u"@close_button"));
  if (!m_note.linkAddress.empty()) {
    // The link button runs from the left margin to one margin short of the Close button.
    m_link.Create(this,
                  platform::gdi::Rect{margin, buttonTop, width - 2 * margin - buttonWidth,
                                      windowHeight - margin},
                  m_note.linkAddress);
  }
  // A zero duration sets no timer; the window then stays until one of its buttons is pressed.
  if (m_note.durationMs != 0) SetTimer(notification_wnd::kCloseTimerId, m_note.durationMs);
  Invalidate();
  return true;
}

bool CNotificationWnd::OnCommand(uint32_t id) {
  // Only the two buttons' commands close the window. The command goes to the sink, when there is
  // one, before the window is destroyed.
  if (id != kCmdNotificationClose && id != kCmdOpenLink) return Window::OnCommand(id);
  platform::fw::Application* app = platform::fw::Application::Current();
  if (app != nullptr && m_sinkHandle != 0) {
    app->PostWindowMessage(m_sinkHandle, platform::fw::kWmCommand, id, 0);
  }
  Destroy();
  return true;
}

void CNotificationWnd::OnTimer(uint32_t id) {
  if (id == notification_wnd::kCloseTimerId) Destroy();
}

void CNotificationWnd::OnPaint(platform::gdi::Dc& dc) {
  const platform::gdi::Rect client = ClientRect();
  // The whole client is filled in the frame colour, then all but its outermost pixel in the
  // background colour, which leaves a one-pixel border.
  platform::gdi::FillRect(dc, client, notification_wnd::kFrame);
  platform::gdi::FillRect(dc, platform::gdi::Rect{1, 1, client.right - 1, client.bottom - 1},
                          notification_wnd::kBackground);
  const int32_t base = m_scaleBase;
  const int32_t margin = shellbase::ScaleFromReference(notification_wnd::kMarginRef, base);
  platform::gdi::FontSpec spec;
  spec.face = std::u16string_view(u"Tahoma");
  spec.height = shellbase::ScaleFromReference(notification_wnd::kFontRef, base);
  spec.weight = platform::gdi::kFontWeightBold;
  dc.SelectFont(platform::gdi::Font::Create(spec));
  dc.SetTextColor(notification_wnd::kTextColour);
  dc.SetBkMode(platform::gdi::BkMode::Transparent);
  // The text keeps above the buttons.
  const int32_t textBottom = m_close.IsCreated() ? m_close.WindowRect().top - margin
                                                  : client.bottom - margin;
  platform::gdi::Rect line{margin, margin, client.right - margin, textBottom};
  // The amount DrawText returns moves the top down, so the body starts below the title and still
  // stops above the buttons.
  line.top += platform::gdi::DrawText(dc, m_note.title, line,
                                      platform::gdi::kDtSingleLine | platform::gdi::kDtNoPrefix);
  spec.weight = platform::gdi::kFontWeightNormal;
  dc.SelectFont(platform::gdi::Font::Create(spec));
  std::u16string body;
  // The lines are joined with newlines and drawn in the normal weight by one word-wrapped call.
  for (const std::u16string& text : NotificationLines(m_note.text)) {
    if (!body.empty()) body += u'\n';
    body += text;
  }
  platform::gdi::DrawText(dc, body, line, platform::gdi::kDtWordBreak | platform::gdi::kDtNoPrefix);
}

}  // namespace shell
