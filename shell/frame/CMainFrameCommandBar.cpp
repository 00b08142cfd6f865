/*
 * Implements CCommandBar, a strip along the bottom of the screen holding the menu button followed
 * by the command buttons, with sizes scaled from the 240-pixel reference. Create builds the
 * buttons, with index 0 as the menu button carrying command 0. Layout picks the largest Tahoma
 * size at which every label fits and shares out the spare width; OnSize runs it again after each
 * move. Each button's enabled and checked state comes from routing a CmdUI through the frame and
 * is refreshed at every paint and by UpdateStates. A press and release on the same button sends
 * its command through the frame or, for the menu button, opens the main menu; the frame's
 * main-menu methods live here too.
 */
#include "shell/frame/CMainFrameCommandBar.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Shapes.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/ContextHost.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"
#include "host/InterfaceColors.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {

namespace {

constexpr char16_t kFace[] = u"Tahoma";
// Sizes on the 240-pixel reference screen: the largest label font and the smallest the bar
// shrinks to, the room around a label.
constexpr int32_t kFontRef = 11;
constexpr int32_t kMinFontPx = 7;
constexpr int32_t kPaddingRef = 3;

// Colours for one mode: the bar's background, its top edge and separators, a pressed or checked
// face, and the text in its normal, pressed and disabled forms.
struct BarColours {
  platform::gdi::ColorRef bar;
  platform::gdi::ColorRef edge;
  platform::gdi::ColorRef pressed;  // a pressed or checked button's face
  platform::gdi::ColorRef text;
  platform::gdi::ColorRef pressedText;
  platform::gdi::ColorRef greyText;
};
// The day colours; greyText is also what the night disabled text is made from.
constexpr BarColours kDayBarColours = {0xD8D0C8, 0x807870, 0xA8A098, 0x000000, 0x000000, 0x908880};

// At night the bar is drawn as the program's own buttons are: the night frame colour with the
// night text, a pressed button in the night face colour with the frame colour's text.
BarColours NightBarColours() {
  const shellbase::InterfaceColors& c = shellbase::Colors();
  return {c.nightFrame, c.nightFace, c.nightFace, c.nightText, c.nightFrame,
          shellbase::NightForm(kDayBarColours.greyText)};
}

// The command bar's buttons' texts in the language pack, in the order of kCommandBarCommands.
constexpr const char16_t* kButtonTexts[] = {u"@bar_zoom_in",       u"@bar_zoom_out",
                                            u"@bar_step_back",     u"@bar_show_position",
                                            u"@bar_bookmarks",     u"@bar_find"};
// The table must keep exactly one text per command button; a mismatch fails to compile.
static_assert(std::size(kButtonTexts) == kCommandBarButtonCount);

// The menu button's label, which is not among the texts passed to Create.
std::u16string MenuButtonText() { return shellbase::UiText(u"@command_bar_menu"); }

// A label in at most two lines: broken at the blank nearest its middle.
std::u16string TwoLines(std::u16string_view text) {
  // Each blank is scored by its distance from the middle, and only a strictly smaller distance
  // replaces the best, so on a tie the earlier blank wins. For "Zoom in out" (11 characters,
  // middle 5), the blanks at 4 and 7 score 1 and 2, giving "Zoom\nin out". A label with no blank
  // stays on one line.
  size_t best = std::u16string_view::npos;
  for (size_t i = text.find(u' '); i != std::u16string_view::npos; i = text.find(u' ', i + 1)) {
    const auto distance = [&](size_t at) {
      return at > text.size() / 2 ? at - text.size() / 2 : text.size() / 2 - at;
    };
    if (best == std::u16string_view::npos || distance(i) < distance(best)) best = i;
  }
  std::u16string out(text);
  if (best != std::u16string_view::npos) out[best] = u'\n';
  return out;
}

// The sum of the font's advance for each character.
int32_t LineWidth(const platform::gdi::Font& font, std::u16string_view line) {
  int32_t width = 0;
  for (char16_t c : line) width += font.Advance(c);
  return width;
}

// The widest line of a label.
int32_t LabelWidth(const platform::gdi::Font& font, std::u16string_view label) {
  // Lines are split at '\n', and the last piece runs to the end of the label; an empty label
  // measures 0.
  int32_t widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = label.find(u'\n', start);
    widest = std::max(widest, LineWidth(font, label.substr(start, end == label.npos ? end : end - start)));
    if (end == label.npos) return widest;
    start = end + 1;
  }
}

std::shared_ptr<platform::gdi::Font> LabelFont(int32_t heightPx, bool bold) {
  platform::gdi::FontSpec spec;
  spec.face = kFace;
  spec.height = -heightPx;
  spec.weight = bold ? platform::gdi::kFontWeightBold : platform::gdi::kFontWeightNormal;
  return platform::gdi::Font::Create(spec);
}

}  // namespace

// One text per kButtonTexts key, in table order, looked up for the given code page; Create refuses
// the list if any text is empty.
std::vector<std::u16string> CommandBarButtonTexts(int codePage) {
  std::vector<std::u16string> texts;
  for (const char16_t* key : kButtonTexts) texts.push_back(toolkit::InterfaceText(key, codePage));
  return texts;
}

CCommandBar::CCommandBar(CMainFrame& frame) : m_frame(frame) {}

CCommandBar::~CCommandBar() { Destroy(); }

// The reference height scaled for this screen; FitScreen repeats the same formula with the stored
// scale base.
int32_t CCommandBar::HeightFor(int32_t screenWidthPx, int32_t screenHeightPx) {
  return shellbase::ScaleFromReference(kCommandBarHeightRef,
                                       shellbase::ReferenceScaleBase(screenWidthPx, screenHeightPx));
}

bool CCommandBar::Create(int32_t screenWidthPx, int32_t screenHeightPx,
                         std::vector<std::u16string> texts) {
  // A wrong count or a non-positive screen size fails before any member changes.
  if (texts.size() != kCommandBarButtonCount || screenWidthPx <= 0 || screenHeightPx <= 0) {
    return false;
  }
  m_buttons.clear();
  // Index 0 is always the menu button, with command 0; painting and the release handler tell it
  // apart by that zero.
  m_buttons.push_back(Button{0, MenuButtonText(), {}});
  for (size_t i = 0; i < kCommandBarButtonCount; ++i) {
    // An empty text fails the creation before the window is made.
    if (texts[i].empty()) return false;
    m_buttons.push_back(Button{kCommandBarCommands[i], TwoLines(texts[i]), {}});
  }
  // Set before Layout runs, because Layout reads it for every size.
  m_scaleBase = shellbase::ReferenceScaleBase(screenWidthPx, screenHeightPx);
  const int32_t height = HeightFor(screenWidthPx, screenHeightPx);
  // Made hidden, so that the program's view keeps the focus; shown at once.
  if (!Window::Create(nullptr,
                      platform::gdi::Rect{0, screenHeightPx - height, screenWidthPx, screenHeightPx},
                      u"", false)) {
    return false;
  }
  Layout(screenWidthPx, height);
  m_states.assign(m_buttons.size(), State{});
  Show(true);
  return true;
}

void CCommandBar::FitScreen(int32_t screenWidthPx, int32_t screenHeightPx) {
  // Before Create, or for a non-positive size, nothing changes.
  if (!IsCreated() || screenWidthPx <= 0 || screenHeightPx <= 0) return;
  m_scaleBase = shellbase::ReferenceScaleBase(screenWidthPx, screenHeightPx);
  // The same value HeightFor gives for these sizes.
  const int32_t height = shellbase::ScaleFromReference(kCommandBarHeightRef, m_scaleBase);
  // The move lays the buttons out (OnSize) and has the bar drawn again.
  Move(platform::gdi::Rect{0, screenHeightPx - height, screenWidthPx, screenHeightPx});
}

void CCommandBar::Layout(int32_t widthPx, int32_t heightPx) {
  const int32_t base = m_scaleBase;
  const int32_t padding = std::max(1, shellbase::ScaleFromReference(kPaddingRef, base));
  std::vector<int32_t> widths(m_buttons.size());
  m_fontHeightPx = 0;
  // The largest font with which every label fits (two lines must fit the height too).
  for (int32_t font = shellbase::ScaleFromReference(kFontRef, base); font >= kMinFontPx; --font) {
    const auto normal = LabelFont(font, false);
    const auto bold = LabelFont(font, true);
    // A font that cannot be made ends the search, and the buttons are left without labels.
    if (normal == nullptr || bold == nullptr) break;
    int32_t total = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      // The menu button, index 0, is measured in bold, as it is painted.
      widths[i] = LabelWidth(i == 0 ? *bold : *normal, m_buttons[i].text) + 2 * padding;
      total += widths[i];
    }
    // The smallest size is accepted even when the labels overflow, so the search ends with a font
    // whenever fonts can be made.
    const bool lastTry = font == kMinFontPx;
    if ((total <= widthPx && 2 * normal->Metrics().height <= heightPx) || lastTry) {
      m_fontHeightPx = font;
      // The room left over goes to the buttons in equal parts, the rest to the last.
      const int32_t spare = std::max(0, widthPx - total);
      // With 240 pixels and labels totalling 200 over 7 buttons, the spare is 40 and each button
      // gets 5 more; the last right edge, 235, is then raised to 240.
      const int32_t share = spare / static_cast<int32_t>(m_buttons.size());
      int32_t left = 0;
      for (size_t i = 0; i < m_buttons.size(); ++i) {
        int32_t right = left + widths[i] + share;
        // When the labels overflow, the last edge lies beyond widthPx; otherwise it is raised to
        // exactly widthPx.
        if (i + 1 == m_buttons.size()) right = std::max(right, widthPx);
        m_buttons[i].rect = platform::gdi::Rect{left, 0, right, heightPx};
        left = right;
      }
      return;
    }
  }
  // Without a font the buttons still work: equal parts, no labels.
  const int32_t count = static_cast<int32_t>(m_buttons.size());
  for (int32_t i = 0; i < count; ++i) {
    m_buttons[static_cast<size_t>(i)].rect =
        platform::gdi::Rect{widthPx * i / count, 0, widthPx * (i + 1) / count, heightPx};
  }
}

void CCommandBar::OnSize(int32_t widthPx, int32_t heightPx) {
  // The button list is empty until Create fills it, and then there is nothing to lay out.
  if (!m_buttons.empty()) Layout(widthPx, heightPx);
}

std::vector<CCommandBar::State> CCommandBar::CurrentStates() const {
  // The check a context host keeps for the frame (the position button) counts as well.
  const OrtaviaDoc* doc = GetDocument();
  const auto* host = doc != nullptr && doc->Context() != nullptr
                         ? dynamic_cast<const WindowContextHost*>(doc->Context()->Host())
                         : nullptr;
  // A button with command 0, the menu button, keeps a default State.
  std::vector<State> states(m_buttons.size());
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const uint32_t command = m_buttons[i].command;
    if (command == 0) continue;
    platform::fw::CmdUI ui(command);
    // A command that no target handles counts as disabled.
    states[i].enabled = m_frame.RouteCommand(command, &ui) && ui.Enabled();
    states[i].checked = ui.Checked() || (host != nullptr && host->CommandButtonChecked(command));
  }
  return states;
}

bool CCommandBar::UpdateStates() {
  std::vector<State> states = CurrentStates();
  // Nothing is redrawn when the states and the day or night mode match the last paint; the return
  // value tells whether a repaint was asked for.
  if (states == m_states && shellbase::IsNight() == m_paintedNight) return false;
  m_states = std::move(states);
  Invalidate();
  return true;
}

int CCommandBar::HitTest(int32_t x, int32_t y) const {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i].rect.Contains(x, y)) return static_cast<int>(i);
  }
  // -1 when the point is on no button.
  return -1;
}

void CCommandBar::OnPaint(platform::gdi::Dc& dc) {
  const platform::gdi::Rect client = ClientRect();
  // Recorded so that UpdateStates can detect a day/night change since this paint.
  m_paintedNight = shellbase::IsNight();
  const BarColours colours = m_paintedNight ? NightBarColours() : kDayBarColours;
  platform::gdi::FillRect(dc, client, colours.bar);
  platform::gdi::FillRect(dc, platform::gdi::Rect{0, 0, client.right, 1}, colours.edge);
  // States are read afresh at every paint, so a paint from any cause shows the current enabled and
  // checked marks.
  m_states = CurrentStates();
  dc.SetBkMode(platform::gdi::BkMode::Transparent);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& button = m_buttons[i];
    const bool enabled = m_states[i].enabled;
    const bool checked = m_states[i].checked;
    // The face starts below the one-pixel edge line along the top.
    platform::gdi::Rect face{button.rect.left, 1, button.rect.right, client.bottom};
    // A checked button looks held down, just like the one under the pointer.
    const bool down = checked || static_cast<int>(i) == m_pressed;
    if (down) platform::gdi::FillRect(dc, face, colours.pressed);
    // Every button except the last gets a separator on its right, inset 3 pixels at the top and
    // bottom.
    if (i + 1 < m_buttons.size()) {
      platform::gdi::FillRect(dc, platform::gdi::Rect{face.right - 1, 3, face.right, client.bottom - 3},
                              colours.edge);
    }
    // With no font from Layout, faces and separators are drawn but labels are not.
    if (m_fontHeightPx == 0) continue;
    dc.SelectFont(LabelFont(m_fontHeightPx, button.command == 0));
    dc.SetTextColor(!enabled ? colours.greyText : down ? colours.pressedText : colours.text);
    platform::gdi::Rect measure = face;
    // The first call only measures the label's height; the second draws it centred vertically,
    // never above face.top.
    const int32_t textHeight = platform::gdi::DrawText(
        dc, button.text, measure, platform::gdi::kDtCenter | platform::gdi::kDtNoPrefix |
                                      platform::gdi::kDtCalcRect);
    platform::gdi::Rect text = face;
    text.top = face.top + std::max(0, (face.Height() - textHeight) / 2);
    platform::gdi::DrawText(dc, button.text, text,
                            platform::gdi::kDtCenter | platform::gdi::kDtNoPrefix);
  }
}

void CCommandBar::OnPointerDown(int32_t x, int32_t y) {
  // -1 when the press misses every button; only a hit captures the pointer.
  m_pressed = HitTest(x, y);
  if (m_pressed >= 0) {
    SetCapture();
    Invalidate();
  }
}

void CCommandBar::OnPointerUp(int32_t x, int32_t y) {
  const int pressed = m_pressed;
  m_pressed = -1;
  ReleaseCapture();
  Invalidate();
  // A command is sent only when the release lands on the button that was pressed; sliding off
  // cancels it.
  if (pressed < 0 || HitTest(x, y) != pressed) return;
  const Button& button = m_buttons[static_cast<size_t>(pressed)];
  if (button.command == 0) {
    const platform::gdi::Rect screen = ScreenRect();
    // The menu opens at the bar's top-left corner, in screen coordinates.
    m_frame.TrackMainMenu(screen.left, screen.top);
    return;
  }
  // Routed from the frame: the view, the document, the frame, the application.
  m_frame.OnCommand(button.command);
}

uint32_t CMainFrame::MainMenuId() const {
  // Code page 1251 selects the Russian menu id, and any other code page the English one.
  return shellbase::GetUiCodePage() == 1251 ? kMainMenuRussian : kMainMenuEnglish;
}

platform::fw::Menu CMainFrame::MainMenu() const {
  // Without menuSource this is an empty menu, which TrackMainMenu does not open.
  return menuSource ? menuSource(MainMenuId()) : platform::fw::Menu();
}

void CMainFrame::TrackMainMenu(int32_t x, int32_t y) {
  platform::fw::Menu menu = MainMenu();
  if (menu.Count() == 0) return;
  const uint32_t command = platform::fw::TrackPopupMenu(menu, x, y, *this);
  // A zero result sends nothing.
  if (command != 0) OnCommand(command);
}

}  // namespace shell
