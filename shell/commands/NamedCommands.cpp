/*
 * Runs the skinned menus' named commands on a document and supplies the default CommandSeam.
 * ExecuteMenuCommand tests the name against fixed names one after another, and the first match
 * wins. Commands with a command-set number reach the main window through the seam's SendCommand.
 * The rest call the seam, the document or the context. Which seam is used is decided by a
 * file-level pointer set through SetCommandSeam, with a static base instance standing in while
 * that pointer is null.
 */
#include "shell/commands/NamedCommands.h"

#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/fw/Messages.h"
#include "platform/fw/Window.h"
#include "shell/frame/CMainFrame.h"
#include "shell/commands/CommandSet.h"
#include "shell/commands/HardwareKeysSettings.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/commands/RouteListing.h"
#include "ui/screens/CAtlasDlg.h"

namespace shell {

namespace {

// The installed seam is not owned here, so it has to stay alive until it is replaced or reset with
// null.
CommandSeam g_neutral;
CommandSeam* g_seam = nullptr;

platform::fw::Window* MainWindow() {
  platform::fw::Application* app = platform::fw::Application::Current();
  return app != nullptr ? app->MainWindow() : nullptr;
}

// For example, "fin_POI" calls OpenSearch("place", "finish", true), and "last10" calls
// OpenSearch("finish", "search", false).
struct Search {
  std::u16string_view name;
  std::u16string_view what;
  bool finish;  // mode "finish" with choosing, else "search" without
};
constexpr Search kSearches[] = {
    {u"all", u"all", false},          {u"address", u"addr", false},
    {u"POI", u"place", false},        {u"crossroads", u"cross", false},
    {u"bookmarks", u"bookmarks", false}, {u"last10", u"finish", false},
    {u"fin_bookmarks", u"bookmarks", true}, {u"fin_address", u"addr", true},
    {u"fin_crossroads", u"cross", true},    {u"fin_POI", u"place", true},
    {u"fin_last10", u"finish", true},
};

// The commands that are a command-set number and nothing more.
struct NumberedCommand {
  std::u16string_view name;
  uint32_t id;
};

bool Is(std::u16string_view name, std::u16string_view command) {
  return platform::EqualsNoCase(name, command);
}

}  // namespace

// Returns false when there is no application, no main window, or the window did not handle the id.
bool CommandSeam::SendCommand(uint32_t id) {
  platform::fw::Window* window = MainWindow();
  return window != nullptr && window->OnCommand(id);
}

void CommandSeam::PostClose() {
  if (platform::fw::Window* window = MainWindow()) window->PostMessage(platform::fw::kWmClose);
}

// The program's answers go to the one document (and its main frame); without them nothing
// happens.
void CommandSeam::MakeScreenshot() {
  if (OrtaviaDoc* doc = GetDocument()) doc->MakeScreenshotAndTell();
}

void CommandSeam::OpenSearch(std::u16string_view what, std::u16string_view mode, bool choose) {
  if (OrtaviaDoc* doc = GetDocument()) doc->OpenSearch(what, mode, choose);
}

void CommandSeam::RestoreDefaults() {
  if (OrtaviaDoc* doc = GetDocument()) doc->RestoreDefaults();
}

void CommandSeam::SwitchScreen() {
  if (OrtaviaDoc* doc = GetDocument()) shell::SwitchScreen(*doc);
}

void CommandSeam::ToggleParking() {
  if (OrtaviaDoc* doc = GetDocument()) shell::ToggleParking(*doc);
}

void CommandSeam::Minimize() {
  if (OrtaviaDoc* doc = GetDocument()) MinimizeProgram(*doc);
}

void CommandSeam::SetTrayIcon(bool on) {
  if (CMainFrame* frame = OrtaviaDoc::MainFrame()) frame->SetTrayIcon(on);
}

void CommandSeam::ShowHardwareKeys() {
  if (OrtaviaDoc* doc = GetDocument()) OpenHardwareKeysSettings(*doc);
}

// The atlas items point into the strings of entries, which the caller keeps alive for the whole
// call. When the document's mapChoiceDialog hook is set, it runs the dialog in place of DoModal.
// Any result other than kAtlasChosen gives -1.
int CommandSeam::ChooseFromMapList(const std::vector<std::u16string>& entries) {
  OrtaviaDoc* doc = GetDocument();
  if (doc == nullptr || entries.empty()) return -1;
  std::vector<screens::AtlasEntry> items(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) items[i].text = entries[i].c_str();
  screens::CAtlasDlg dialog(u"atlas", nullptr);
  dialog.SetItems(items.data(), static_cast<int32_t>(items.size()), false, false);
  const int result = doc->mapChoiceDialog ? doc->mapChoiceDialog(dialog) : dialog.DoModal();
  if (result != screens::kAtlasChosen) return -1;
  return dialog.GetSelectedIndex();
}

bool CommandSeam::Relief3DBound() { return Scene3DLibrary::Instance().IsLoaded(); }

CommandSeam& Commands() { return g_seam != nullptr ? *g_seam : g_neutral; }
void SetCommandSeam(CommandSeam* seam) { g_seam = seam; }

// Without a global document, every name, even an empty one, gets kNamedCommandUnknown.
int ExecuteMenuCommand(std::u16string_view name) {
  OrtaviaDoc* doc = GetDocument();
  return doc != nullptr ? ExecuteMenuCommand(*doc, name) : kNamedCommandUnknown;
}

int ExecuteMenuCommand(OrtaviaDoc& doc, std::u16string_view name) {
  // An empty name counts as handled before the seam or the context is looked up.
  if (name.empty()) return kNamedCommandHandled;
  CommandSeam& seam = Commands();
  OrtaviaContext* context = doc.Context();

  // The table's order: a name is tested against each entry in turn.
  if (Is(name, u"exit")) {
    doc.SaveOnClose();
    seam.PostClose();
    return kNamedCommandClosing;
  }
  // Both "info" and "rs_info" send kCmdAbout.
  static constexpr NumberedCommand kFirst[] = {
      {u"open", kCmdOpenMaps},         {u"fullscreen", kCmdFullScreen}, {u"help", kCmdHelp},
      {u"highlight_off", kCmdHighlightOff}, {u"info", kCmdAbout},      {u"rs_info", kCmdAbout},
  };
  for (const NumberedCommand& command : kFirst) {
    if (Is(name, command.name)) {
      seam.SendCommand(command.id);
      return kNamedCommandHandled;
    }
  }
  if (Is(name, u"screenshot")) {
    seam.MakeScreenshot();
    return kNamedCommandHandled;
  }
  if (Is(name, u"routelist")) {
    ListRoutes(doc);
    return kNamedCommandHandled;
  }
  if (Is(name, u"routesave")) {
    SaveRoute(doc);
    return kNamedCommandHandled;
  }
  if (Is(name, u"route_view")) {
    seam.SendCommand(kCmdRouteOverview);
    return kNamedCommandHandled;
  }
  if (Is(name, u"route_off")) {
    seam.SendCommand(kCmdRemoveRoute);
    return kNamedCommandHandled;
  }
  if (Is(name, u"routeedit")) {
    // Without a route it starts one drawn on the map; while one is drawn it ends the drawing.
    if (context != nullptr) seam.SendCommand(kCmdEditRoute);
    return kNamedCommandHandled;
  }
  if (Is(name, u"route_delstop")) {
    seam.SendCommand(kCmdRemovePoint);
    return kNamedCommandHandled;
  }
  if (Is(name, u"2D3D")) {
    seam.SwitchScreen();
    return kNamedCommandHandled;
  }
  if (Is(name, u"r_listing")) {
    seam.SendCommand(kCmdLegend);
    return kNamedCommandHandled;
  }
  if (Is(name, u"forward") || Is(name, u"backward")) {
    if (context != nullptr) {
      // A nonzero result from NextRoutePoint or PrevRoutePoint triggers an invalidate with 0, not
      // the 1 the command set uses.
      const int shown = Is(name, u"forward") ? context->NextRoutePoint() : context->PrevRoutePoint();
      if (shown != 0) context->Invalidate(0);
    }
    return kNamedCommandHandled;
  }
  if (Is(name, u"minimize")) {
    seam.Minimize();
    return kNamedCommandHandled;
  }
  if (Is(name, u"rs_refresh")) {
    // Called on the document directly, so the kCmdTrafficUpdate update rule is not consulted.
    doc.RefreshJamsNow();
    return kNamedCommandHandled;
  }
  if (Is(name, u"s_default")) {
    seam.RestoreDefaults();
    return kNamedCommandHandled;
  }
  // Searches are tried only after every fixed name above has failed to match.
  for (const Search& search : kSearches) {
    if (Is(name, search.name)) {
      seam.OpenSearch(search.what, search.finish ? u"finish" : u"search", search.finish);
      return kNamedCommandHandled;
    }
  }
  // Accepted as handled without doing anything.
  if (Is(name, u"fin_favorites")) return kNamedCommandHandled;
  if (Is(name, u"s_buttons")) {
    seam.ShowHardwareKeys();
    return kNamedCommandHandled;
  }
  return kNamedCommandUnknown;
}

int OrtaviaDoc::ExecuteNamedCommand(std::u16string_view name) {
  return ExecuteMenuCommand(*this, name);
}

// Converts from UTF-8. A null pointer becomes an empty name, which counts as handled when a
// document exists.
int ExecuteNamedCommand(const char* name) {
  return ExecuteMenuCommand(platform::Utf8ToUtf16(name != nullptr ? name : ""));
}

}  // namespace shell
