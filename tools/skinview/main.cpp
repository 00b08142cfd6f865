// skinview: shows a menu (in the skinned dialog base) or the layout screen of a menu (in the paged
// layout dialog) of the skin pack in DIR, in a window or headless with an input script, and
// prints how the dialog ended and the command it ended with.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/graphics.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/ScriptPlayer.h"
#include "platform/fw/sdl/SdlDisplay.h"
#include "host/DeviceDependent.h"
#include "tools/render/FrameRenderer.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/screens/CEditDlg.h"
#include "ui/toolkit/menus/CLayoutDialog.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "tools/common/ArgReader.h"

namespace {

constexpr const char* kUsage =
    "usage: skinview --folder DIR [--size WxH[@DPI]] [--palette day|night] [--keynav]\n"
    "                [--qwerty on|off]\n"
    "                (--menu NAME | --layout MENU | --list MENU --items FILE [--t9] |\n"
    "                 --keyboard NAME | --edit PROMPT [--numeric])\n"
    "                [--headless --script FILE --frames DIR]\n"
    "Shows a menu, a menu's layout screen, a searchable list (the list menu MENU over the\n"
    "lines of FILE, each \"text\" or \"text<TAB>second text\"; --t9 filters by T9 digits), an\n"
    "on-screen keyboard or the text-entry dialog (--numeric: the numeric keyboard) of the skin\n"
    "pack LangPack.rsr in DIR in a window, or headless, playing the input script FILE and\n"
    "writing its frames as DIR/NAME.png.\n"
    "Prints the end code (1 OK, 2 Cancel, -2 still open when the script ran out) and command,\n"
    "and for a list, keyboard or text entry the text typed and the item chosen.\n";

// Filled by ParseOptions. Exactly one of menu, layout, list, keyboard and editGiven chooses the
// view, and this is checked after parsing.
struct Options {
  std::string folder;
  std::string size = "240x320";
  bool night = false;
  bool keynav = false;
  int qwerty = -1;  // -1: the setting as it stands
  std::string menu;
  std::string layout;
  std::string list;
  std::string items;
  bool t9 = false;
  std::string keyboard;
  std::string edit;
  // Kept apart from edit so that an empty prompt still counts as choosing the text-entry view.
  bool editGiven = false;
  bool numeric = false;
  bool headless = false;
  std::string script;
  std::string frames;
};

// Each option's value is read through the lambda, which copies the reader's message into error
// when reading fails. Giving an option twice overwrites the earlier value. The checks after the
// loop report only the first problem they find.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  toolcommon::ArgReader reader(argc, argv);
  while (reader.Next()) {
    const std::string& arg = reader.Option();
    auto value = [&](std::string& out) {
      if (reader.Value(out)) return true;
      error = reader.Error();
      return false;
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
    else if (arg == "--qwerty") {
      std::string on;
      if (!value(on)) return false;
      if (on != "on" && on != "off") {
        error = "--qwerty is on or off";
        return false;
      }
      o.qwerty = on == "on" ? 1 : 0;
    }
    else if (arg == "--menu") { if (!value(o.menu)) return false; }
    else if (arg == "--layout") { if (!value(o.layout)) return false; }
    else if (arg == "--list") { if (!value(o.list)) return false; }
    else if (arg == "--items") { if (!value(o.items)) return false; }
    else if (arg == "--t9") o.t9 = true;
    else if (arg == "--keyboard") { if (!value(o.keyboard)) return false; }
    else if (arg == "--edit") {
      if (!value(o.edit)) return false;
      o.editGiven = true;
    }
    else if (arg == "--numeric") o.numeric = true;
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--script") { if (!value(o.script)) return false; }
    else if (arg == "--frames") { if (!value(o.frames)) return false; }
    else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Each bool adds 0 or 1, so views is the number of view options given. With none, or with two or
  // more, the run is refused.
  const int views = !o.menu.empty() + !o.layout.empty() + !o.list.empty() + !o.keyboard.empty() +
                    o.editGiven;
  if (o.folder.empty()) error = "--folder is required";
  else if (views != 1) error = "give one of --menu, --layout, --list, --keyboard and --edit";
  else if (!o.list.empty() && o.items.empty()) error = "--list needs --items";
  else if (o.list.empty() && (!o.items.empty() || o.t9)) error = "--items and --t9 go with --list";
  else if (!o.editGiven && o.numeric) error = "--numeric goes with --edit";
  else if (o.headless && o.script.empty()) error = "--headless needs --script";
  return error.empty();
}

// A clock the headless run moves only by its script's waits, so runs repeat exactly.
class ScriptClock final : public platform::Clock {
 public:
  uint32_t TickCountMs() override { return m_ticksMs; }
  platform::LocalDateTime LocalTime() override { return {2026, 1, 1, 12, 0, 0, 0, 4}; }
  // Only moves the count, so a dialog that sleeps costs no real time and sees exactly the delay it
  // asked for.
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
    // The menu is loaded here at construction, before OnInitDialog makes it the active menu.
    m_menu.Load(name.c_str(), false);
  }
  // ResetMenus runs in the destructor body while m_menu still exists, because members are
  // destroyed only after that body.
  ~MenuView() override { ResetMenus(); }
  bool OnInitDialog() override {
    CADMBaseDialog::OnInitDialog();
    // The base initialises first; the menu then becomes the active one and is laid out over the
    // whole client rectangle.
    SetActiveMenu(&m_menu, 0);
    LayoutMenus(ClientRect().Width(), ClientRect().Height());
    return true;
  }
  // Any item command ends the dialog with OK, whichever item sent it. main then reads the result
  // back through Command().
  int OnItemCommand(toolkit::SkinItem*, int32_t) override {
    OnOK();
    return 0;
  }
  std::u16string Command() const { return m_menu.GetResult(); }

 private:
  toolkit::CAdvancedMenuEx m_menu;
};

// The searchable list over the lines of a file; the list's done button ends the view with OK.
class ListView final : public toolkit::CListBaseDlg {
 public:
  ListView(const std::u16string& menu, std::vector<std::pair<std::u16string, std::u16string>> items,
           bool t9)
      : CListBaseDlg(menu, nullptr), m_items(std::move(items)), m_t9(t9) {}
  bool OnInitDialog() override {
    // If the base fails to initialise, no items are added and the dialog reports failure.
    if (!CListBaseDlg::OnInitDialog()) return false;
    // Items are added in file order, each with an empty last field.
    for (const auto& [text, second] : m_items) AddListItem(0, text, second, u"");
    // T9 mode is set before the list is refreshed and laid out.
    ListControl().SetT9Mode(m_t9);
    RefreshList();
    LayoutClient();
    return true;
  }
  // Keeps only the latest text entered, which main prints as "text".
  void OnTextEntered(std::u16string_view text) override { m_entered.assign(text); }
  int OnItemCommand(toolkit::SkinItem*, int32_t) override {
    OnOK();
    return 0;
  }
  std::u16string Chosen() {
    const toolkit::SearchItem item = ListControl().GetSelectedItem();
    // Gives an empty string when the selected item has no text.
    return item.Text() != nullptr ? std::u16string(item.Text()) : std::u16string();
  }
  const std::u16string& Entered() const { return m_entered; }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> m_items;
  bool m_t9;
  std::u16string m_entered;
};

// One keyboard with its edit line over the whole client area; a command ends the view with OK.
class KeyboardView final : public toolkit::CADMBaseDialog {
 public:
  explicit KeyboardView(const std::u16string& name) : CADMBaseDialog(nullptr) {
    m_keyboard.SetImageStore(toolkit::CSkinImageStore::Instance());
    m_keyboard.Load(name.c_str(), false);
  }
  ~KeyboardView() override { ResetMenus(); }
  bool OnInitDialog() override {
    CADMBaseDialog::OnInitDialog();
    // The keyboard runs in keyboard menu mode, and the dialog rectangle is set to the client area
    // before the layout.
    SetActiveMenu(&m_keyboard, toolkit::kKeyboardMenuMode);
    toolkit::SetDialogRect(ClientRect());
    LayoutMenus(ClientRect().Width(), ClientRect().Height());
    return true;
  }
  int OnItemCommand(toolkit::SkinItem*, int32_t) override {
    OnOK();
    return 0;
  }
  std::u16string Command() const { return m_keyboard.GetResult(); }
  // The typed text, which main prints as "text".
  std::u16string Text() const { return m_keyboard.GetText(); }

 private:
  toolkit::CVirtKeyboard m_keyboard;
};

// "text" or "text<TAB>second text" per line; false when the file cannot be read.
bool ReadItems(const std::string& path,
               std::vector<std::pair<std::u16string, std::u16string>>& out) {
  // The lines are split on '\n', a trailing '\r' is removed and empty lines are skipped. Only the
  // first tab splits a line: "Paris<TAB>France" gives ("Paris", "France"), and "Rome" gives
  // ("Rome", "") because substr(0, npos) takes the whole line.
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(path), bytes)) return false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    out.emplace_back(platform::Utf8ToUtf16(line.substr(0, tab)),
                     tab == std::string::npos ? std::u16string()
                                              : platform::Utf8ToUtf16(line.substr(tab + 1)));
  }
  return true;
}

class ScriptApplication final : public platform::fw::Application {
 public:
  // The player's wait callback moves the script clock, so script waits pass only in clock time.
  // OnIdle gives the player one step each time the loop is idle.
  ScriptApplication(platform::fw::HeadlessDisplay& display, ScriptClock& clock)
      : Application(display), player(display, [&clock](uint32_t ms) { clock.Advance(ms); }) {}
  bool OnIdle(int) override { return player.Step(); }
  platform::fw::ScriptPlayer player;
};

// Copies the RGB565 frame row by row to the address CanvasRow gives for each row. The canvas is
// destroyed before writing, whether or not encoding worked, and an empty PNG counts as a failure.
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
    if (!platform::fw::WindowSystemNamed()) {
      error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): use --headless";
      return -1;
    }
    std::unique_ptr<platform::fw::SdlDisplay> display = platform::fw::SdlDisplay::Create(config);
    if (display == nullptr) {
      error = "no window: no video device";
      return -1;
    }
    // The application is bound to the display and must stay alive for the whole DoModal call.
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
  // The script clock is installed before the display and application are built. It is removed
  // after the player stops, because clock is a local that ends with this function.
  ScriptClock clock;
  platform::SetClock(&clock);
  platform::fw::HeadlessDisplay display(config);
  ScriptApplication app(display, clock);
  std::map<std::string, platform::fw::Frame565> frames;
  // Frames the script captures are collected in the map by name, so they are written in sorted
  // name order.
  app.player.Start(dialog, script, frames, -2);
  int code = dialog.DoModal();
  // When the script ran out before the dialog closed, -2 replaces whatever DoModal returned.
  if (app.player.RanOut()) code = -2;
  // A script error is printed but leaves the end code as it is.
  if (!app.player.Error().empty()) std::fprintf(stderr, "skinview: %s\n", app.player.Error().c_str());
  app.player.Stop();
  platform::SetClock(nullptr);
  for (const auto& [name, frame] : frames) {
    const std::string path = (o.frames.empty() ? std::string(".") : o.frames) + "/" + name + ".png";
    // Each frame is attempted even after an earlier one failed; a failure is only printed.
    if (!WriteFrame(frame, path)) std::fprintf(stderr, "skinview: cannot write %s\n", path.c_str());
  }
  return code;
}

// Builds the layouts of the menu and of the pages its "nextmenu" and "prevmenu" chains reach, as
// the main menu builds its screens, so that a page turn finds its layout; the menu's own texts
// are expanded last. False when the menu itself has no layout.
bool BuildPageLayouts(toolkit::CLangManager& lang, const std::u16string& menu, int32_t widthPx, int32_t heightPx) {
  // pending is used as a stack, so the chains are walked depth first. seen stops loops, such as a
  // page whose "nextmenu" names a page whose "prevmenu" points back to it.
  std::vector<std::u16string> pending{menu}, seen;
  bool built = false;
  while (!pending.empty()) {
    const std::u16string name = pending.back();
    pending.pop_back();
    // A name the skin has no menu for, where ExpandMenuIcons gives 0, is skipped without being
    // marked seen. Expanding a menu makes its texts the ones GetText reads below.
    if (std::find(seen.begin(), seen.end(), name) != seen.end() || lang.ExpandMenuIcons(name) == 0) continue;
    seen.push_back(name);
    // "@layout" is read from the menu just expanded; an empty value loads nothing.
    const std::u16string layout = toolkit::AddOrientationSuffix(lang.GetText(u"@layout", 0, u""));
    const bool loaded = !layout.empty() && toolkit::CLayoutManager::Load(layout, 0, 0, widthPx, heightPx) != 0;
    if (name == menu) built = loaded;
    for (const char16_t* link : {u"nextmenu", u"prevmenu"}) {
      const std::u16string next = lang.GetText(std::u16string(u"@") + link, 0, u"");
      // A link whose value is empty, or equal to the link's own name, is ignored.
      if (!next.empty() && next != link) pending.push_back(next);
    }
  }
  // The loop leaves the last page it visited as the current texts, and main reads "@layout" of the
  // requested menu right after this returns.
  lang.ExpandMenuIcons(menu);
  return built;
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
  // Help is looked for before any parsing, so "--help" anywhere wins over other faulty arguments.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options o;
  std::string error;
  platform::fw::DisplayConfig config;
  // The size is parsed only when the options parse; an empty error then means the size was bad.
  if (!ParseOptions(argc, argv, o, error) || !platform::fw::ParseDisplayConfig(o.size, config)) {
    std::fprintf(stderr, "skinview: %s\n%s", error.empty() ? "bad --size" : error.c_str(), kUsage);
    return 2;
  }
  config.title = u"Ortnav skinview";
  // The program folder and the screen size are both set before the skin session starts.
  platform::SetProgramFolder(platform::Utf8ToUtf16(o.folder));
  shellbase::SetScreenSize(config.widthPx, config.heightPx);
  // Declared before the views, so every view in the branches below is destroyed before the skin is
  // cleared, on the early returns as well.
  SkinSession session;
  skinview::ApplySkinPalette(config.widthPx, config.heightPx, o.night);
  toolkit::UiState().nightPalette = o.night ? 1 : 0;
  toolkit::SetKeyNavigation(o.keynav);
  // The qwerty setting changes only when --qwerty was given.
  if (o.qwerty >= 0) shellbase::SetQwertyKeyboard(o.qwerty == 1);
  toolkit::UiState().keepHighlight = o.keynav;

  // The code stays -1 only if no branch sets it.
  int code = -1;
  std::u16string command;
  std::u16string text;
  std::u16string chosen;
  bool showText = false;
  bool showItem = false;
  if (!o.list.empty()) {
    std::vector<std::pair<std::u16string, std::u16string>> items;
    if (!ReadItems(o.items, items)) {
      std::fprintf(stderr, "skinview: cannot read %s\n", o.items.c_str());
      return 1;
    }
    ListView view(platform::Utf8ToUtf16(o.list), std::move(items), o.t9);
    code = RunDialog(view, o, config, error);
    // Results are read after DoModal returns, while the view still exists.
    command = view.ListControl().GetResult();
    text = view.Entered();
    chosen = view.Chosen();
    showText = true;
    showItem = true;
  } else if (!o.keyboard.empty()) {
    KeyboardView view(platform::Utf8ToUtf16(o.keyboard));
    code = RunDialog(view, o, config, error);
    command = view.Command();
    text = view.Text();
    showText = true;
  } else if (o.editGiven) {
    screens::CEditDlg dialog(platform::Utf8ToUtf16(o.edit), u"", o.numeric ? 1 : 0, nullptr);
    code = RunDialog(dialog, o, config, error);
    // The text-entry dialog has no command, so whether its text was changed is reported in its
    // place.
    command = dialog.IsChanged() ? u"changed" : u"unchanged";
    text = dialog.GetText();
    showText = true;
  } else if (!o.menu.empty()) {
    MenuView view(platform::Utf8ToUtf16(o.menu));
    code = RunDialog(view, o, config, error);
    command = view.Command();
  } else {
    toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
    const std::u16string menu = platform::Utf8ToUtf16(o.layout);
    // The menu must exist before its pages are built; the two failures give different messages.
    if (lang->ExpandMenuIcons(menu) == 0) {
      std::fprintf(stderr, "skinview: the skin has no menu %s\n", o.layout.c_str());
      return 1;
    }
    if (!BuildPageLayouts(*lang, menu, config.widthPx, config.heightPx)) {
      std::fprintf(stderr, "skinview: no layout for the menu %s\n", o.layout.c_str());
      return 1;
    }
    // Reads the layout of the requested menu, whose texts BuildPageLayouts left current.
    const std::u16string layout = toolkit::AddOrientationSuffix(lang->GetText(u"@layout", 0, u""));
    toolkit::CSimpleLayoutDlg dialog(layout);
    code = RunDialog(dialog, o, config, error);
    command = dialog.GetCommand();
  }
  // A display or script setup error ends with status 1 and prints no result.
  if (!error.empty()) {
    std::fprintf(stderr, "skinview: %s\n", error.c_str());
    return 1;
  }
  // Prints "end CODE command TEXT", followed by "text ..." and "item ..." only for the views that
  // have them.
  std::printf("end %d command %s\n", code, platform::Utf16ToUtf8(command).c_str());
  if (showText) std::printf("text %s\n", platform::Utf16ToUtf8(text).c_str());
  if (showItem) std::printf("item %s\n", platform::Utf16ToUtf8(chosen).c_str());
  return 0;
}
