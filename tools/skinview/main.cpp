// skinview: shows a menu (in the skinned dialog base) or the layout screen of a menu (in the paged
// layout dialog) of the skin pack in DIR, in a window or headless with an input script, and
// prints how the dialog ended and the command it ended with.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/Graphics/graphics.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/fw/HeadlessDisplay.h"
#include "platform/fw/ScriptPlayer.h"
#include "platform/fw/SdlDisplay.h"
#include "shell/base/DeviceDependent.h"
#include "tools/render/FrameRenderer.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/CAdvancedMenuEx.h"
#include "ui/toolkit/CLayoutDialog.h"
#include "ui/toolkit/CLayoutManager.h"
#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/ResourcePackage.h"
#include "ui/toolkit/SkinImageStore.h"
#include "ui/toolkit/SkinPack.h"
#include "ui/toolkit/SkinUiState.h"

namespace {

constexpr const char* kUsage =
    "usage: skinview --folder DIR [--size WxH[@DPI]] [--palette day|night] [--keynav]\n"
    "                (--menu NAME | --layout MENU) [--headless --script FILE --frames DIR]\n"
    "Shows a menu or a menu's layout screen of the skin pack LangPack.rsr in DIR in a window,\n"
    "or headless, playing the input script FILE and writing its frames as DIR/NAME.png.\n"
    "Prints the end code (1 OK, 2 Cancel, -2 still open when the script ran out) and command.\n";

struct Options {
  std::string folder;
  std::string size = "240x320";
  bool night = false;
  bool keynav = false;
  std::string menu;
  std::string layout;
  bool headless = false;
  std::string script;
  std::string frames;
};

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string palette;
    if (arg == "--folder") { if (!value(o.folder)) return false; }
    else if (arg == "--size") { if (!value(o.size)) return false; }
    else if (arg == "--palette") {
      if (!value(palette)) return false;
      if (palette != "day" && palette != "night") {
        error = "--palette is day or night";
        return false;
      }
      o.night = palette == "night";
    }
    else if (arg == "--keynav") o.keynav = true;
    else if (arg == "--menu") { if (!value(o.menu)) return false; }
    else if (arg == "--layout") { if (!value(o.layout)) return false; }
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--script") { if (!value(o.script)) return false; }
    else if (arg == "--frames") { if (!value(o.frames)) return false; }
    else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (o.folder.empty()) error = "--folder is required";
  else if (o.menu.empty() == o.layout.empty()) error = "give one of --menu and --layout";
  else if (o.headless && o.script.empty()) error = "--headless needs --script";
  return error.empty();
}

// A clock the headless run moves only by its script's waits, so runs repeat exactly.
class ScriptClock final : public platform::Clock {
 public:
  uint32_t TickCountMs() override { return m_ticksMs; }
  platform::LocalDateTime LocalTime() override { return {2026, 1, 1, 12, 0, 0, 0, 4}; }
  void SleepMs(uint32_t ms) override { m_ticksMs += ms; }
  void Advance(uint32_t ms) { m_ticksMs += ms; }

 private:
  uint32_t m_ticksMs = 1000;
};

// One menu over the whole client area; a command ends the view with OK.
class MenuView final : public toolkit::CADMBaseDialog {
 public:
  explicit MenuView(const std::u16string& name) : CADMBaseDialog(nullptr) {
    m_menu.SetImageStore(toolkit::CSkinImageStore::Instance());
    m_menu.Load(name.c_str(), false);
  }
  ~MenuView() override { ResetMenus(); }
  bool OnInitDialog() override {
    CADMBaseDialog::OnInitDialog();
    SetActiveMenu(&m_menu, 0);
    LayoutMenus(ClientRect().Width(), ClientRect().Height());
    return true;
  }
  int OnItemCommand(toolkit::SkinItem*, int32_t) override {
    OnOK();
    return 0;
  }
  std::u16string Command() const { return m_menu.GetResult(); }

 private:
  toolkit::CAdvancedMenuEx m_menu;
};

class ScriptApplication final : public platform::fw::Application {
 public:
  ScriptApplication(platform::fw::HeadlessDisplay& display, ScriptClock& clock)
      : Application(display), player(display, [&clock](uint32_t ms) { clock.Advance(ms); }) {}
  bool OnIdle(int) override { return player.Step(); }
  platform::fw::ScriptPlayer player;
};

bool WriteFrame(const platform::fw::Frame565& frame, const std::string& path) {
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, frame.width, frame.height);
  if (canvas == nullptr) return false;
  for (int32_t y = 0; y < frame.height; ++y) {
    std::memcpy(CanvasRow(canvas, y), frame.pixels.data() + static_cast<size_t>(y) * frame.width,
                static_cast<size_t>(frame.width) * sizeof(uint16_t));
  }
  const std::string png = render::EncodeCanvasPng(canvas);
  DestroyCanvas(canvas);
  return !png.empty() && platform::WriteFileAtomically(platform::Utf8ToUtf16(path), png);
}

// Runs the dialog in the display; the end code.
int RunDialog(platform::fw::Dialog& dialog, const Options& o,
              const platform::fw::DisplayConfig& config, std::string& error) {
  if (!o.headless) {
    std::unique_ptr<platform::fw::SdlDisplay> display = platform::fw::SdlDisplay::Create(config);
    if (display == nullptr) {
      error = "no window: no video device";
      return -1;
    }
    platform::fw::Application app(*display);
    return dialog.DoModal();
  }
  std::string text;
  platform::fw::InputScript script;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(o.script), text)) {
    error = "cannot read " + o.script;
    return -1;
  }
  if (!platform::fw::ParseInputScript(text, script, error)) return -1;
  ScriptClock clock;
  platform::SetClock(&clock);
  platform::fw::HeadlessDisplay display(config);
  ScriptApplication app(display, clock);
  std::map<std::string, platform::fw::Frame565> frames;
  app.player.Start(dialog, script, frames, -2);
  int code = dialog.DoModal();
  if (app.player.RanOut()) code = -2;
  app.player.Stop();
  platform::SetClock(nullptr);
  for (const auto& [name, frame] : frames) {
    const std::string path = (o.frames.empty() ? std::string(".") : o.frames) + "/" + name + ".png";
    if (!WriteFrame(frame, path)) std::fprintf(stderr, "skinview: cannot write %s\n", path.c_str());
  }
  return code;
}

// Everything the skin start opened is closed on every way out.
struct SkinSession {
  SkinSession() { toolkit::InitSkin(); }
  ~SkinSession() {
    toolkit::ClearLayoutCache();
    toolkit::ClearSkin();
    toolkit::CloseResourcePackage();
  }
  SkinSession(const SkinSession&) = delete;
  SkinSession& operator=(const SkinSession&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options o;
  std::string error;
  platform::fw::DisplayConfig config;
  if (!ParseOptions(argc, argv, o, error) || !platform::fw::ParseDisplayConfig(o.size, config)) {
    std::fprintf(stderr, "skinview: %s\n%s", error.empty() ? "bad --size" : error.c_str(), kUsage);
    return 2;
  }
  config.title = u"Ortnav skinview";
  platform::SetProgramFolder(platform::Utf8ToUtf16(o.folder));
  shellbase::SetScreenSize(config.widthPx, config.heightPx);
  SkinSession session;
  skinview::ApplySkinPalette(config.widthPx, config.heightPx, o.night);
  toolkit::UiState().nightPalette = o.night ? 1 : 0;
  toolkit::SetKeyNavigation(o.keynav);
  toolkit::UiState().keepHighlight = o.keynav;

  int code = -1;
  std::u16string command;
  if (!o.menu.empty()) {
    MenuView view(platform::Utf8ToUtf16(o.menu));
    code = RunDialog(view, o, config, error);
    command = view.Command();
  } else {
    toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
    const std::u16string menu = platform::Utf8ToUtf16(o.layout);
    if (lang->ExpandMenuIcons(menu) == 0) {
      std::fprintf(stderr, "skinview: the skin has no menu %s\n", o.layout.c_str());
      return 1;
    }
    const std::u16string layout = toolkit::AddOrientationSuffix(lang->GetText(u"@layout", 0, u""));
    if (layout.empty() ||
        toolkit::CLayoutManager::Load(layout, 0, 0, config.widthPx, config.heightPx) == 0) {
      std::fprintf(stderr, "skinview: no layout for the menu %s\n", o.layout.c_str());
      return 1;
    }
    toolkit::CSimpleLayoutDlg dialog(layout);
    code = RunDialog(dialog, o, config, error);
    command = dialog.GetCommand();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "skinview: %s\n", error.c_str());
    return 1;
  }
  std::printf("end %d command %s\n", code, platform::Utf16ToUtf8(command).c_str());
  return 0;
}
