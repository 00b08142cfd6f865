// route: the route between two points of a map, as one JSON object on standard output.
//
//   route --folder DIR --map NAME [--map NAME ...] (--from LAT,LON [--via LAT,LON ...]
//         --to LAT,LON | --way FILE.way) [--heading DEG] [--mode time|distance]
#include <cstdio>
#include <string>
#include <vector>

#include "tools/route/RouteTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string json;
  const int status = routetool::RunRoute(args, json);
  if (status == 0) std::printf("%s\n", json.c_str());
  return status;
}
