// The program run in the test's own process, headless, as `ortnav --headless --folder ...
// --profile ... --script ... --frames ...` runs it: on a private copy of the demo program folder,
// with its own profile, frames folder and storage card (ORTNAV_STORAGE_CARDS), and a GPS port 1
// (ORTNAV_SERIAL_PORTS) when a test gives one. Runs play a script's text or one of the screens'
// scripts by name. Header-only: the support library does not link the shell.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/ProgramFolderCopy.h"
#include "tests/support/program/ScreenScripts.h"
#include "tests/support/program/TempFolder.h"

namespace testsupport {

inline constexpr int32_t kRunScreenWidth = 240;
inline constexpr int32_t kRunScreenHeight = 320;

class OrtnavHeadlessRun {
 public:
  explicit OrtnavHeadlessRun(const std::string& programFolder) {
    namespace fs = std::filesystem;
    const fs::path base = m_dir.NativePath();
    options.folder = ProgramFolderCopy(programFolder, base / "program");
    options.profile = (base / "Settings.reg").string();
    options.frames = (base / "frames").string();
    options.script = "script";
    options.headless = true;
    card = (base / "card").string();
    fs::create_directories(card);
    setenv("ORTNAV_STORAGE_CARDS", card.c_str(), 1);
  }
  ~OrtnavHeadlessRun() {
    unsetenv("ORTNAV_STORAGE_CARDS");
    unsetenv(platform::kSerialPortOverrideVariable);
    platform::ResetSerialPortTable();
    platform::SetProgramFolder(u"");
  }
  OrtnavHeadlessRun(const OrtnavHeadlessRun&) = delete;
  OrtnavHeadlessRun& operator=(const OrtnavHeadlessRun&) = delete;

  // Port 1 is the device at path, as ORTNAV_SERIAL_PORTS="1=PATH" makes it.
  void SetGpsPort(const std::string& path) {
    setenv(platform::kSerialPortOverrideVariable, ("1=" + path).c_str(), 1);
    platform::ResetSerialPortTable();
  }

  // The run opens the program folder's map file (e.g. "democity.dcm").
  void OpenMap(const std::string& file) { options.map = options.folder + "/" + file; }

  // Runs the script (frames into a fresh frames folder); the exit status.
  int Run(const std::string& text) {
    std::vector<shell::ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(shell::ParseOrtnavScript(text, lines, error)) << error;
    std::filesystem::remove_all(options.frames);
    platform::fw::HeadlessDisplay display(options.screen);
    // Nothing to say: no notice, no network.
    const shell::VersionCheck quiet = [](std::u16string&, std::u16string&) { return 3; };
    return shell::RunOrtnav(options, display, &display, lines, quiet);
  }
  // Runs the named script of the screens' scripts folder.
  int RunScreenScript(const std::string& name) {
    const std::string text = ScreenScriptText(name);
    EXPECT_FALSE(text.empty()) << "no screen script " << name;
    options.script = name;
    return Run(text);
  }

  std::vector<uint32_t> Frame(const std::string& name) const {
    return ReadFrameFile(options.frames + "/" + name + ".bmp", kRunScreenWidth, kRunScreenHeight);
  }
  // A kept frame of any size; a missing one fails the test (and has no pixels).
  FramePixels KeptFrame(const std::string& name) const {
    FramePixels frame = ReadFrameBmpFile(options.frames + "/" + name + ".bmp");
    EXPECT_FALSE(frame.pixels.empty()) << "no frame " << name;
    return frame;
  }
  std::string Base() const { return m_dir.NativePath(); }

  // A file of the run's program folder, written whole; and read back (empty when missing).
  void WriteProgramFile(const std::string& name, const std::string& text) const {
    EXPECT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(options.folder + "/" + name), text)) << name;
  }
  std::string ReadProgramFile(const std::string& name) const {
    std::string text;
    platform::ReadWholeFile(platform::Utf8ToUtf16(options.folder + "/" + name), text);
    return text;
  }

  shell::OrtnavOptions options;
  std::string card;

 private:
  TempFolder m_dir;
};

// The threads of this process now. A first thread started and joined before a baseline is
// taken lets a sanitizer's own helper thread, made with the first thread, exist already.
inline size_t ProcessThreadCount() {
  size_t n = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++n;
  }
  return n;
}

inline size_t ProcessThreadBaseline() {
  std::thread([] {}).join();
  return ProcessThreadCount();
}

}  // namespace testsupport
