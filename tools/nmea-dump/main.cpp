// nmea-dump FILE: prints what the navigator's NMEA parser makes of a receiver capture, one JSON
// line per "RMC" or "GGA" sentence (see NmeaDump.h). Exit status 0, 1 when the file cannot be
// read, 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/nmea-dump/NmeaDump.h"

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: nmea-dump FILE\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "nmea-dump: cannot open %s\n", argv[1]);
    return 1;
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
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
