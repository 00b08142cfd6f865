// The named commands: the words the skinned menus give their items ("exit", "routelist",
// "fin_address" ...), run on the one global document. ExecuteMenuCommand compares a name
// without regard to case against the table, in its order, and answers 1 (handled, also for an
// empty name), 3 (the program is closing) or 0 (no command of that name).
//
// A command that has a number in the command set is sent to the main window as that number, so
// the command set's handler (and its update rule) stays the one place that does it. What has no
// number, and the document commands and dialogs that other parts of the shell own, go through
// CommandSeam, whose base answers with the document, the command set and the main frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/commands/CommandIds.h"

namespace shell {

class OrtaviaDoc;

// Results of ExecuteMenuCommand.
inline constexpr int kNamedCommandUnknown = 0;
inline constexpr int kNamedCommandHandled = 1;
inline constexpr int kNamedCommandClosing = 3;

// What the named commands and the settings records ask of other parts of the shell. The base
// gives the program's answers on the global document and its main frame (nothing without them);
// tests install a seam of their own. SendCommand and PostClose reach the application's main
// window when there is one.
class CommandSeam {
 public:
  virtual ~CommandSeam() = default;
  // The command to the main window (view, document, frame, application); false when nobody
  // handled it or there is no window.
  virtual bool SendCommand(uint32_t id);
  // The close request to the main window.
  virtual void PostClose();
  // Document commands.
  virtual void MakeScreenshot();
  virtual void OpenSearch(std::u16string_view what, std::u16string_view mode, bool choose);
  virtual void RestoreDefaults();
  // The command set's actions that have no number: the map/perspective switch, parking and
  // minimise.
  virtual void SwitchScreen();
  virtual void ToggleParking();
  virtual void Minimize();
  // The frame's tray icon.
  virtual void SetTrayIcon(bool on);
  // The hardware-key page (it saves the settings and redraws the map).
  virtual void ShowHardwareKeys();
  // The map list screen (menu "atlas") over entries: the chosen index, or -1 when cancelled.
  virtual int ChooseFromMapList(const std::vector<std::u16string>& entries);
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
