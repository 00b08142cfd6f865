// Cuts regions out of an OpenStreetMap file with "osmium extract" (Debian's osmium-tool), run
// as a child process from an argument vector, never through a shell. The "smart" strategy keeps
// every way that enters a region whole, with all its nodes, and the multipolygons it belongs to,
// so a road or an area crossing a region's edge is whole in both regions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

struct OsmCut {
  OsmBox box;          // degrees
  std::string output;  // file name inside the folder, ending in ".osm.pbf"
};

// The program run; found on the PATH.
inline constexpr char kOsmiumProgram[] = "osmium";

// What the import's processes, mapgen and its osmium children alike, keep of the memory they
// free (platform/FreedMemory.h): the readers' and writers' blocks stay in the heap. A third of
// the CPU of a country's cut, and two thirds of a pass over its nodes, went to giving them back
// and faulting them in again.
inline constexpr size_t kOsmKeptBlockBytes = size_t{32} << 20;
inline constexpr size_t kOsmKeptHeapTopBytes = size_t{128} << 20;

// Writes every cut into folder (which must exist) in one pass of osmium over input; the folder
// also gets the command's configuration and its messages. False with a reason (the command's
// status and its last message) when it cannot be run or fails.
bool CutOsmRegions(const std::string& input, const std::vector<OsmCut>& cuts,
                   const std::string& folder, std::string* error);

// Runs a program with the arguments (argv[0] is the program, looked up on the PATH), its
// standard output discarded and its standard error into errorFile, in this environment with the
// freed memory kept as above. False with a reason naming
// the program when it cannot be started or ends other than with status 0.
bool RunProgram(const std::vector<std::string>& argv, const std::string& errorFile,
                std::string* error);

}  // namespace osmimport
