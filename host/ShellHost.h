// The one way from host (and the skin toolkit above it) down to the document: the shell
// installs its host when the document exists. Without one, every answer is the neutral "no
// document" one, which is also what this base class gives.
#pragma once

#include <cstdint>
#include <string>

class jGPSContext;
struct jPointRecord;
struct OASettingRecord;

namespace shellbase {

class ShellHost {
 public:
  virtual ~ShellHost() = default;
  virtual jGPSContext* GetContext() { return nullptr; }
  // The document's message function; 2 (Cancel) without a document.
  virtual int ShowMessage(std::u16string_view, uint32_t) { return 2; }
  virtual bool IsFastFind() { return false; }
  // The document's "UseButtons" game-input state.
  virtual int GameInputState() { return 0; }
  virtual bool IsNightPalette() { return false; }
  virtual void InvalidateMap(bool) {}
  virtual void OpenNamedMenu(std::u16string_view) {}
  virtual void DoPointAction(int, const void*, const void*, void*, void*, int) {}
  virtual void ShowMainMenu() {}
  virtual bool SaveRoutesList() { return false; }
  // A menu item's command name: 1 handled, 3 closing, 0 not a command (also without a document).
  virtual int ExecuteNamedCommand(std::u16string_view) { return 0; }
  // Applies the records whose changed byte is set: 1, or 0 without a document.
  virtual int ApplySettingsSubset(OASettingRecord*, int32_t) { return 0; }
  // The start-up status line needs no document: it paints it (StartupStatus.h).
  virtual void ShowStartupStatus(std::u16string_view text);
  // Full screen around a modal dialog: leaving it answers whether it was on, which restoring
  // takes back. Without an argument, restoring takes back what the last leaving answered.
  virtual bool LeaveFullScreenForDialog() { return false; }
  virtual void RestoreFullScreen(bool /*previous*/) {}
  void RestoreFullScreen() { RestoreFullScreen(m_fullScreenLeft); }
 protected:
  // What the last LeaveFullScreenForDialog answered (the hosts that serve it keep it).
  bool m_fullScreenLeft = false;
};

// The installed host, or a neutral one; null restores the neutral one.
ShellHost& Host();
bool HasDocument();
void SetShellHost(ShellHost* host);

}  // namespace shellbase
