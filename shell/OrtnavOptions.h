// The program's command line:
//
//   ortnav [--folder DIR] [--profile FILE] [--screen WxH[@DPI]] [--headless] [--script FILE]
//          [--frames DIR] [MAP]
//
// --folder: the program folder (maps, fonts, skins); --profile: the settings file (else
// Zandro/Trafeo@Brevmo/Settings.reg in the user's configuration folder); --screen: the screen
// size and density; --headless: no window even when a display could be opened; --script: an
// input script run headless; --frames: every presented frame as a numbered .bmp (at most
// kMaxSavedFrames); MAP: the map to open (else the map scan of the program folder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/display/Display.h"

namespace shell {

inline constexpr uint32_t kMaxSavedFrames = 1000;

struct OrtnavOptions {
  std::string folder;
  std::string profile;
  platform::fw::DisplayConfig screen;
  bool headless = false;
  std::string script;
  std::string frames;
  std::string map;
  bool help = false;
};

// False with error for an unknown option, a missing value or a bad screen size.
bool ParseOrtnavOptions(const std::vector<std::string>& args, OrtnavOptions& options,
                        std::string& error);
const char* OrtnavUsage();

}  // namespace shell
