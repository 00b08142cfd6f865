// mapgen: writes the synthetic demo city as a map file.
//
//   mapgen --grid N --seed S [--router] --out NAME.dcm
//
// Exit status 0 when the map was written, 1 for a bad command line, 2 when the file could not
// be written.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/mapgen/DemoCity.h"
#include "tools/mapgen/MapgenOptions.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  mapgen::MapgenOptions options;
  std::string error;
  if (!mapgen::ParseMapgenOptions(args, options, error)) {
    std::fprintf(stderr, "mapgen: %s\n%s", error.c_str(), mapgen::kMapgenUsage);
    return 1;
  }
  if (options.help) {
    std::fputs(mapgen::kMapgenUsage, stdout);
    return 0;
  }
  mapgen::DemoCitySummary summary;
  if (!mapgen::WriteDemoCity(options.city, platform::Utf8ToUtf16(options.out), &summary, &error,
                             options.router)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 2;
  }
  std::printf(
      "mapgen: %s: %d streets, %d roads, %d turn bans, %d buildings, %d houses, %d points of "
      "interest (subversion %d)\n",
      options.out.c_str(), summary.streets, summary.roads, summary.turnBans, summary.buildings,
      summary.houses, summary.pois, summary.subversion);
  return 0;
}
