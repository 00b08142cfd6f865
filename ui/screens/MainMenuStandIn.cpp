/*
 * Runs each named menu as one full-screen modal window. The window copies the map context's
 * finished frame and draws a caption band with the menu's name across the bottom. RunMainMenu
 * keeps the running window in g_open for the length of the run and restores the outer one after.
 * This lets AnswerOpenMenu and AnswerOpenMenuRecord close the innermost menu from a script, and
 * lets RefreshOpenMenu show it once the readiness callback turns true. A tap or key ends a run
 * with 0; only a script's answer gives kChoseCommand and a command.
 */
#include "ui/screens/MainMenuStandIn.h"

#include <algorithm>

#include "engine/Graphics/graphics.h"
#include "engine/core/OASettings.h"
#include "engine/screen/jScreenContext.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Shapes.h"
#include "shell/base/ShellHost.h"

namespace screens {
namespace {

namespace gdi = platform::gdi;

constexpr gdi::ColorRef kBackground = 0x403020;
constexpr gdi::ColorRef kBand = 0x302010;
constexpr gdi::ColorRef kBandText = 0xFFFFFF;
// The caption band's height as a share of the screen's shorter side.
constexpr int32_t kBandShare = 8;

class CMenuStandInWnd final : public platform::fw::Window {
 public:
  CMenuStandInWnd(std::u16string_view name, jScreenContext* context, std::function<bool()> ready)
      : m_name(name), m_context(context), m_ready(std::move(ready)) {}
  ~CMenuStandInWnd() override { Destroy(); }

  const std::u16string& Name() const { return m_name; }
  // With no readiness callback the frame counts as ready.
  bool Ready() const { return !m_ready || m_ready(); }
  // The window shows once the frame it lies over is ready, so the screen goes from what it
  // showed straight to the map.
  void Refresh() {
    // The window is shown on the first refresh that finds the frame ready; the invalidate repaints
    // either way, so the copied frame replaces the plain fill.
    if (!IsVisible() && Ready()) Show(true);
    Invalidate();
  }
  void Finish(int result, std::u16string_view command = {}) {
    m_command = command;
    // Without a current application nothing ends the modal run.
    if (platform::fw::Application* app = platform::fw::Application::Current()) {
      app->EndModal(*this, result);
    }
  }
  const std::u16string& Command() const { return m_command; }

  void OnPaint(gdi::Dc& dc) override {
    const gdi::Rect client = ClientRect();
    bool copied = false;
    if (m_context != nullptr && Ready()) {
      // A canvas the client's size receives the context's last screen image; it is destroyed
      // whether or not the copy worked.
      GraphicsCanvas* frame = CreateDibCanvas(nullptr, client.Width(), client.Height());
      if (frame != nullptr && m_context->CopyScreenImage(frame)) {
        gdi::Dc source(frame->memoryDC);
        gdi::BitBlt(dc, 0, 0, client.Width(), client.Height(), gdi::SourceOf(source), 0, 0);
        copied = true;
      }
      DestroyCanvas(frame);
    }
    // The plain background is used when there is no context, the frame is not ready or the copy
    // failed.
    if (!copied) gdi::FillRect(dc, client, kBackground);
    const int32_t side = std::min(client.Width(), client.Height());
    // Worked: a 480 by 800 client gives side 480, a 60-pixel band and a font height of -30; any
    // side under 96 keeps the band at 12 pixels.
    const int32_t band = std::max<int32_t>(side / kBandShare, 12);
    const gdi::Rect strip{0, client.bottom - band, client.right, client.bottom};
    gdi::FillRect(dc, strip, kBand);
    gdi::FontSpec spec;
    spec.face = u"Tahoma";
    spec.height = -band / 2;
    dc.SelectFont(gdi::Font::Create(spec));
    dc.SetTextColor(kBandText);
    dc.SetBkMode(gdi::BkMode::Transparent);
    gdi::Rect text = strip;
    gdi::DrawText(dc, m_name + u" \u2014 tap to start", text,
                  gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix);
  }
  // A release counts only after a press inside this window, so a release with no press here does
  // nothing.
  void OnPointerDown(int32_t, int32_t) override { m_pressed = true; }
  void OnPointerUp(int32_t, int32_t) override {
    if (m_pressed) Finish(0);
  }
  // Any key closes the menu with 0, never choosing a command.
  void OnKeyDown(uint32_t, uint32_t) override { Finish(0); }

 private:
  std::u16string m_name;
  std::u16string m_command;
  jScreenContext* m_context;
  std::function<bool()> m_ready;
  bool m_pressed = false;
};

// The innermost menu running now, or null; it points at RunMainMenu's local window only while that
// run lasts.
CMenuStandInWnd* g_open = nullptr;
// The records set by SetMainMenuSettings; they are not owned here.
OASettings* g_settings = nullptr;
// The result of a menu that chose a command.
constexpr int kChoseCommand = 1;

}  // namespace

void BuildMainMenus() {}
void FreeSharedDialogBuffers() {}

int RunMainMenu(std::u16string_view name, jScreenContext* context, std::function<bool()> mapReady,
                std::u16string& command) {
  // Cleared first, so every failing or closing path leaves command empty.
  command.clear();
  platform::fw::Application* app = platform::fw::Application::Current();
  // No current application gives -1, the same as a window that cannot be made.
  if (app == nullptr) return -1;
  const platform::fw::Display& display = app->GetDisplay();
  CMenuStandInWnd window(name, context, std::move(mapReady));
  // The window covers the whole display and is created visible only if the frame is already ready;
  // otherwise Refresh shows it later.
  if (!window.Create(nullptr, gdi::Rect{0, 0, display.ScreenWidth(), display.ScreenHeight()},
                     name, window.Ready())) {
    return -1;
  }
  // Saving and restoring the outer window lets nested menus run, with answers always reaching the
  // innermost one.
  CMenuStandInWnd* outer = g_open;
  g_open = &window;
  const int result = app->RunModal(window);
  g_open = outer;
  // Any other result, including a tap's 0, gives 0 and leaves command empty.
  if (result != kChoseCommand) return 0;
  command = window.Command();
  return kChoseCommand;
}

void SetMainMenuSettings(OASettings* records) { g_settings = records; }

std::u16string OpenMenuName() { return g_open != nullptr ? g_open->Name() : std::u16string(); }

bool AnswerOpenMenu(std::u16string_view name, std::u16string_view command) {
  // The name must match the open menu without regard to case; an empty command closes the menu
  // with 0 and no choice.
  if (g_open == nullptr || platform::CompareNoCase(g_open->Name(), name) != 0) return false;
  g_open->Finish(command.empty() ? 0 : kChoseCommand, command);
  return true;
}

bool AnswerOpenMenuRecord(std::u16string_view name, std::u16string_view value) {
  // Not before the frame behind the menu is drawn: the records change what that drawing reads.
  if (g_open == nullptr || g_settings == nullptr || !g_open->Ready()) return false;
  // Owned copies give the zero-ended pointers that Find and SetFromText take, which a string_view
  // need not provide.
  const std::u16string key(name);
  const std::u16string text(value);
  OASettingRecord* record = g_settings->Find(key.c_str());
  // A record that is not found, or text that SetFromText answers with 0, leaves the shell and the
  // menu untouched.
  if (record == nullptr || g_settings->SetFromText(key.c_str(), text.c_str()) == 0) return false;
  // Only this one record is applied to the shell.
  shellbase::Host().ApplySettingsSubset(record, 1);
  // Only a switch ends the menu, with the record's name as the command; other record types leave
  // it open.
  if (record->type == kOASettingSwitch) g_open->Finish(kChoseCommand, record->name);
  return true;
}

void RefreshOpenMenu() {
  if (g_open != nullptr) g_open->Refresh();
}

}  // namespace screens
