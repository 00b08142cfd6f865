// nmea-dump FILE: prints what the navigator's NMEA parser makes of a receiver capture, one JSON
// line per "RMC" or "GGA" sentence (see NmeaDump.h). Exit status 0, 1 for usage, 2 when the file
// cannot be read.
#include <cstdio>
#include <string>

#include "tools/nmea-dump/NmeaDump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nmea-dump FILE\n");
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "nmea-dump: cannot open %s\n", argv[1]);
    return 2;
  }
  NmeaDump dump;
  std::string lines;
  char buffer[64 * 1024];
  bool failed = false;
  for (;;) {
    const size_t count = std::fread(buffer, 1, sizeof buffer, file);
    if (count > 0) {
      dump.Feed(std::string_view(buffer, count), lines);
      std::fwrite(lines.data(), 1, lines.size(), stdout);
      lines.clear();
    }
    if (count < sizeof buffer) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "nmea-dump: cannot read %s\n", argv[1]);
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 2;
}
