// The options of a headless ortnav session a benchmark runs in its own process: the build's
// program folder, a map of it, a profile in the temporary folder and the screen.
#pragma once

#include <filesystem>
#include <string>

#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"

inline shell::OrtnavOptions HeadlessOrtnavOptions(const std::string& map, const char* profileName,
                                                  const char* screen) {
  shell::OrtnavOptions options;
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = map;
  options.profile = (std::filesystem::temp_directory_path() / profileName).string();
  options.headless = true;
  options.script = "script";
  platform::fw::ParseDisplayConfig(screen, options.screen);
  return options;
}
