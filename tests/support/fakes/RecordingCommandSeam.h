// A command seam for the shell's tests: every call of the named commands and the settings
// records into parts built elsewhere is recorded as a short line ("command 32799", "search addr
// finish choose" ...), and the map list answers with a chosen index. Installed for its lifetime.
// Header-only: only the shell's tests use it.
#pragma once

#include <string>
#include <vector>

#include "platform/Text.h"
#include "shell/commands/NamedCommands.h"

namespace testsupport {

class RecordingCommandSeam final : public shell::CommandSeam {
 public:
  RecordingCommandSeam() { shell::SetCommandSeam(this); }
  ~RecordingCommandSeam() override { shell::SetCommandSeam(nullptr); }
  RecordingCommandSeam(const RecordingCommandSeam&) = delete;
  RecordingCommandSeam& operator=(const RecordingCommandSeam&) = delete;

  bool SendCommand(uint32_t id) override {
    calls.push_back("command " + std::to_string(id));
    return true;
  }
  void PostClose() override { calls.push_back("close"); }
  void MakeScreenshot() override { calls.push_back("screenshot"); }
  void OpenSearch(std::u16string_view what, std::u16string_view mode, bool choose) override {
    calls.push_back("search " + platform::Utf16ToUtf8(what) + " " + platform::Utf16ToUtf8(mode) +
                    (choose ? " choose" : ""));
  }
  void RestoreDefaults() override { calls.push_back("defaults"); }
  void SwitchScreen() override { calls.push_back("switch screen"); }
  void ToggleParking() override { calls.push_back("parking"); }
  void Minimize() override { calls.push_back("minimize"); }
  void SetTrayIcon(bool on) override { calls.push_back(on ? "tray on" : "tray off"); }
  void ShowHardwareKeys() override { calls.push_back("keys"); }
  int ChooseFromMapList(const std::vector<std::u16string>& entries) override {
    calls.push_back("map list");
    listShown = entries;
    return chosen;
  }
  bool Relief3DBound() override { return relief3D; }

  std::vector<std::string> calls;
  std::vector<std::u16string> listShown;
  int chosen = -1;
  bool relief3D = false;
};

}  // namespace testsupport
