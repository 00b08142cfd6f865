// addrsearch: the address index of a map, typed into one keystroke at a time.
//
//   addrsearch --folder DIR --map NAME [--lang ru|en] [--t9] [--radius M --at LAT,LON] TEXT...
//   addrsearch --folder DIR --map NAME --houses STREET | --crossroads STREET
#include <cstdio>
#include <string>
#include <vector>

#include "tools/addrsearch/AddressSearchTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  addrsearch::Options options;
  std::string error;
  if (!addrsearch::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "addrsearch: %s\n%s\n", error.c_str(), addrsearch::kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", addrsearch::kUsage);
    return 0;
  }
  std::vector<std::string> lines;
  const int status = addrsearch::Run(options, lines, error);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  if (status != 0) std::fprintf(stderr, "addrsearch: %s\n", error.c_str());
  return status;
}
