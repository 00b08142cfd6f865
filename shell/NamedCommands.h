// The named commands: the words the skinned menus give their items ("exit", "routelist",
// "fin_address" ...), run on the one global document. ExecuteMenuCommand compares a name
// without regard to case against the table, in its order, and answers 1 (handled, also for an
// empty name), 3 (the program is closing) or 0 (no command of that name).
//
// A command that has a number in the command set is sent to the main window as that number, so
// the command set's handler (and its update rule) stays the one place that does it. What has no
// number, and the document commands and dialogs that other parts of the shell own, go through
// CommandSeam; the installed seam does nothing until those parts install theirs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class OrtaviaDoc;

// Command numbers the named commands and the settings records send to the main window.
inline constexpr uint32_t kCmdOpenMaps = 57601;
inline constexpr uint32_t kCmdAbout = 57664;
inline constexpr uint32_t kCmdHelp = 57670;
inline constexpr uint32_t kCmdHighlightOff = 32803;
inline constexpr uint32_t kCmdRouteOverview = 32812;
inline constexpr uint32_t kCmdRemoveRoute = 32806;
inline constexpr uint32_t kCmdEditRoute = 32905;
inline constexpr uint32_t kCmdRemovePoint = 32907;
inline constexpr uint32_t kCmdLegend = 32892;
inline constexpr uint32_t kCmdFullScreen = 32868;
inline constexpr uint32_t kCmdGps = 32799;
inline constexpr uint32_t kCmdNightPalette = 32877;
inline constexpr uint32_t kCmdNorthUp = 32808;
inline constexpr uint32_t kCmdAutoZoom = 302;
inline constexpr uint32_t kCmdJams = 32862;

// Results of ExecuteMenuCommand.
inline constexpr int kNamedCommandUnknown = 0;
inline constexpr int kNamedCommandHandled = 1;
inline constexpr int kNamedCommandClosing = 3;

// What the named commands and the settings records ask of parts built elsewhere in the shell.
// The base does nothing (SendCommand and PostClose reach the application's main window when
// there is one).
class CommandSeam {
 public:
  virtual ~CommandSeam() = default;
  // The command to the main window (view, document, frame, application); false when nobody
  // handled it or there is no window.
  virtual bool SendCommand(uint32_t id);
  // The close request to the main window.
  virtual void PostClose();
  // Document commands.
  virtual void MakeScreenshot() {}
  virtual void OpenSearch(std::u16string_view /*what*/, std::u16string_view /*mode*/,
                          bool /*choose*/) {}
  virtual void RestoreDefaults() {}
  // The command set's actions that have no number: the map/perspective switch, parking and
  // minimise.
  virtual void SwitchScreen() {}
  virtual void ToggleParking() {}
  virtual void Minimize() {}
  // The frame's tray icon.
  virtual void SetTrayIcon(bool /*on*/) {}
  // The hardware-key page.
  virtual void ShowHardwareKeys() {}
  // The map list dialog (menu "atlas") over entries: the chosen index, or -1 when cancelled.
  virtual int ChooseFromMapList(const std::vector<std::u16string>& /*entries*/) { return -1; }
  // Whether the 3D library is bound (the program's binding by default).
  virtual bool Relief3DBound();
};

// The installed seam (the base when none); null puts the base back.
CommandSeam& Commands();
void SetCommandSeam(CommandSeam* seam);

// On the global document: 0 without one.
int ExecuteMenuCommand(std::u16string_view name);
int ExecuteMenuCommand(OrtaviaDoc& doc, std::u16string_view name);
// An 8-bit (UTF-8) name, as the skin toolkit hands it over; null is empty.
int ExecuteNamedCommand(const char* name);

}  // namespace shell
