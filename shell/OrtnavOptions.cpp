/*
 * Holds the usage text and the parser that fills OrtnavOptions from the argument list, stopping at
 * the first error with its message in error.
 */
#include "shell/OrtnavOptions.h"

#include "platform/OptionWords.h"

namespace shell {

const char* OrtnavUsage() {
  return "usage: ortnav [--folder DIR] [--profile FILE] [--screen WxH[@DPI]] [--headless]\n"
         "              [--script FILE] [--frames DIR] [MAP]\n"
         "  --folder DIR      the program folder (maps, fonts, skins); default: beside ortnav\n"
         "  --profile FILE    the settings file; default:\n"
         "                    $XDG_CONFIG_HOME (~/.config)/Zandro/Trafeo@Brevmo/Settings.reg\n"
         "  --screen WxH[@DPI] the screen size and density (default 240x320)\n"
         "  --headless        draw into memory, even when a window could be opened\n"
         "  --script FILE     input script to run (headless); its end closes the program\n"
         "  --frames DIR      keep every presented frame as DIR/NNNN.bmp (at most 1000)\n"
         "  MAP               the map file to open; default: the first map found in the folder\n"
         "environment:\n"
         "  ORTNAV_SERIAL_PORTS=\"1=PATH;2=PATH\"  the devices of the GPS ports\n"
         "  ORTNAV_STORAGE_CARDS=DIR:DIR       the storage cards (maps, screenshots)\n";
}

bool ParseOrtnavOptions(const std::vector<std::string>& args, OrtnavOptions& options,
                        std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it. E.g. {"--folder", "maps"}
    // sets folder to "maps" and ends the loop. An option given last, with nothing after it, fails
    // with the platform's needs-a-value message.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = platform::OptionNeedsValue(arg);
        return false;
      }
      out = args[++i];
      return true;
    };
    // Only sets the flag: parsing goes on, so a later bad argument still fails the call.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--folder") {
      // A repeated option overwrites the earlier value.
      if (!value(options.folder)) return false;
    } else if (arg == "--profile") {
      if (!value(options.profile)) return false;
    } else if (arg == "--script") {
      if (!value(options.script)) return false;
    } else if (arg == "--frames") {
      if (!value(options.frames)) return false;
    } else if (arg == "--screen") {
      std::string text;
      if (!value(text)) return false;
      if (!platform::fw::ParseDisplayConfig(text, options.screen)) {
        error = "bad screen size " + text;
        return false;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.map.empty()) {
      options.map = arg;
    } else {
      error = "more than one map: " + arg;
      return false;
    }
  }
  // No arguments at all succeed with the defaults.
  return true;
}

}  // namespace shell
