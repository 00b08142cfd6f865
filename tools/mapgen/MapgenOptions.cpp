/*
 * Parses the map generator's command line into MapgenOptions. Each option and its own value are
 * checked as they are read; the combinations are checked only after the whole line, so an error
 * names the conflict rather than its position. The modes are the demo city (--grid, --seed), an
 * import (--osm and the options that go with it), a names map (--names, --kinds) and a jam file
 * (--jam), which may be written without any map. An error leaves a message in error and returns
 * false.
 */
#include "tools/mapgen/MapgenOptions.h"
#include "tools/common/ArgReader.h"

#include <cerrno>
#include <cstdlib>

namespace mapgen {

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The text must be strictly longer than the suffix, so a bare ".dcm" does not count as ending in
  // ".dcm".
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ParseUnsigned(const std::string& text, unsigned long long& value) {
  // A leading digit is required because strtoull would also accept spaces, '+' and '-', turning
  // "-1" into the largest value. The whole text must then be consumed and errno catches overflow,
  // so "12a" and "99999999999999999999" both fail.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

}  // namespace

bool ParseMapgenOptions(const std::vector<std::string>& args, MapgenOptions& options,
                        std::string& error) {
  // Options are reset first so nothing from an earlier parse survives. Help returns at once,
  // ignoring every option after it and skipping the combination checks.
  options = {};
  bool cityGiven = false;
  bool seedGiven = false;
  bool kindsGiven = false;
  toolcommon::ArgReader reader(args);
  while (reader.Next()) {
    const std::string& arg = reader.Option();
    if (reader.IsHelp()) {
      options.help = true;
      return true;
    }
    if (arg == "--router") {
      options.router = true;
      continue;
    }
    if (arg == "--tracks") {
      options.tracks = true;
      continue;
    }
    if (arg == "--overview") {
      options.overview = true;
      continue;
    }
    // This is checked before the value is read, so an unknown option is reported as unknown, not
    // as missing its value.
    if (arg != "--grid" && arg != "--seed" && arg != "--out" && arg != "--osm" && arg != "--jam" &&
        arg != "--names" && arg != "--kinds" && arg != "--region-nodes" && arg != "--jobs") {
      error = "unknown argument \"" + arg + "\"";
      return false;
    }
    std::string value;
    if (!reader.Value(value)) {
      error = reader.Error();
      return false;
    }
    unsigned long long number = 0;
    if (arg == "--grid") cityGiven = true;
    if (arg == "--names" || arg == "--kinds") {
      const unsigned long long limit = arg == "--names" ? kMaxNamesMapNames : kMaxNamesMapKinds;
      if (!ParseUnsigned(value, number) || number < 1 || number > limit) {
        error = arg + " takes a whole number from 1 to " + std::to_string(limit);
        return false;
      }
      (arg == "--names" ? options.names.names : options.names.kinds) = static_cast<uint32_t>(number);
      if (arg == "--kinds") kindsGiven = true;
      continue;
    }
    if (arg == "--region-nodes" || arg == "--jobs") {
      const unsigned long long limit = arg == "--jobs" ? kMaxOsmJobs : kMaxRegionNodes;
      if (!ParseUnsigned(value, number) || number < 1 || number > limit) {
        error = arg + " takes a whole number from 1 to " + std::to_string(limit);
        return false;
      }
      if (arg == "--jobs") {
        options.jobs = static_cast<int>(number);
      } else {
        options.regionNodes = static_cast<int64_t>(number);
      }
      continue;
    }
    if (arg == "--osm") {
      if (value.empty()) {
        error = "--osm needs a file";
        return false;
      }
      options.osm = value;
    } else if (arg == "--grid") {
      if (!ParseUnsigned(value, number) || number < kMinGrid || number > kMaxGrid) {
        error = "--grid takes a whole number from " + std::to_string(kMinGrid) + " to " +
                std::to_string(kMaxGrid);
        return false;
      }
      options.city.grid = static_cast<int>(number);
    } else if (arg == "--seed") {
      if (!ParseUnsigned(value, number)) {
        error = "--seed takes an unsigned decimal number";
        return false;
      }
      // One seed drives both the demo city and the names map.
      options.city.seed = number;
      options.names.seed = number;
      seedGiven = true;
    } else if (arg == "--jam") {
      options.jam = value;
    } else {
      options.out = value;
    }
  }
  // A seed given with --osm counts as a demo-city option and falls to the --osm conflict below.
  // When --names is also set, the --names check comes first and reports it instead.
  if (!options.osm.empty() && seedGiven) cityGiven = true;
  if (options.names.names > 0 && (cityGiven || !options.osm.empty())) {
    error = "--names makes a map of its own: no --grid or --osm with it";
    return false;
  }
  if (kindsGiven && options.names.names == 0) {
    error = "--kinds goes with --names";
    return false;
  }
  if (!options.osm.empty() && cityGiven) {
    error = "--osm imports a file; --grid and --seed are for the demo city";
    return false;
  }
  if (options.tracks && options.osm.empty()) {
    error = "--tracks goes with --osm";
    return false;
  }
  if ((options.regionNodes > 0 || options.jobs > 0) && options.osm.empty()) {
    error = "--region-nodes and --jobs go with --osm";
    return false;
  }
  if (options.overview && options.osm.empty()) {
    error = "--overview goes with --osm";
    return false;
  }
  if (options.overview && (options.regionNodes > 0 || options.jobs > 0)) {
    error = "--overview writes one map; --region-nodes and --jobs are for a set of maps";
    return false;
  }
  if (!options.jam.empty() && !options.osm.empty()) {
    error = "--jam writes the demo city's jams; it does not go with --osm";
    return false;
  }
  if (!options.jam.empty() && options.names.names > 0) {
    error = "--jam writes the demo city's jams; it does not go with --names";
    return false;
  }
  // A jam file alone needs no map file, so --out is optional once --jam is given; when both are
  // given, the map file's name is still checked.
  if (!options.jam.empty() && options.out.empty()) return true;
  if (options.out.empty()) {
    error = "--out is required";
    return false;
  }
  // For example, "city.dcm.zip" fails the first test and passes the second.
  if (!EndsWith(options.out, ".dcm") && !EndsWith(options.out, ".dcm.zip")) {
    error = "the map file's name must end in .dcm or .dcm.zip";
    return false;
  }
  return true;
}

}  // namespace mapgen
