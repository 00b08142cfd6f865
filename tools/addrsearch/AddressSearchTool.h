// addrsearch: the address index of a map headless. It opens the map of a program folder, builds
// the index as the program does (a full rebuild, then every category) and types the text one
// keystroke at a time, printing a JSON line per keystroke (the text typed, the count of
// matches, the first five names and the microseconds the search took); or it lists the houses
// of a street, or the streets that cross it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace addrsearch {

struct Options {
  std::string folder;
  std::string map;
  int codePage = 1252;
  bool t9 = false;
  int32_t radiusM = 0;
  std::optional<double> atLatDeg;
  std::optional<double> atLonDeg;
  std::string text;
  std::string houses;      // street whose houses are listed
  std::string crossroads;  // street whose crossing streets are listed
  bool help = false;
};

extern const char kUsage[];

// False with error set for bad arguments.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
// Prints the JSON lines through out; 0, or 1 with error set.
int Run(const Options& options, std::vector<std::string>& out, std::string& error);

}  // namespace addrsearch
