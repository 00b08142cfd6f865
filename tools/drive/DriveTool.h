// The drive tool: a scripted drive through the navigator's guidance. It opens a map of a program
// folder in a GPS context without a window, plans the route from the start through the
// intermediate points to the finish, turns the route into points (optionally leaving it at a
// junction for a branch road and coming back by the route planned from the branch's end),
// generates NMEA along them, one fix a second, and plays it through a pseudo-terminal into the
// context's serial port on a fake clock: each fix is taken by the guidance step before the next
// is sent. It prints one JSON line for the planned route and one for each prompt, manoeuvre,
// off-route, re-route, "NewRoute" and the arrival. With further maps in the map table it
// switches maps as the navigator does when the car drives onto another one (the guidance step
// names the map for the position, the map is changed and the route planned again), one JSON
// line a switch.
#pragma once

#include <string>
#include <vector>

namespace drivetool {

struct GeoDeg {
  double latitude = 0.0;
  double longitude = 0.0;
};

struct DriveOptions {
  std::string folder;
  std::string map;  // file name in the folder; ".dcm" added when it has no extension
  // Further maps of the folder in the map table (named as map is), for a route beyond the map
  // and for the switch to the map the car drives onto.
  std::vector<std::string> otherMaps;
  bool allMaps = false;  // every ".dcm" file of the folder in the map table
  GeoDeg from, to;
  std::vector<GeoDeg> via;
  // Leave the route at the detour-th junction that has a branch road (1 = the first), 0 = never.
  int detour = 0;
  double speedKmh = 36.0;
  bool addFinishMark = false;
};

// Reads the command line (without the program name); false with a reason when it is wrong.
bool ParseDriveOptions(const std::vector<std::string>& args, DriveOptions& options,
                       std::string& error);

// The whole tool: 0 with the JSON lines in output (or the usage, for --help); 1 with the reason
// in error when the map cannot be opened, no route exists or the drive cannot run; 2 for a
// wrong command line (the reason and the usage in error), as every tool of the project.
int RunDrive(const std::vector<std::string>& args, std::string& output, std::string& error);

}  // namespace drivetool
