// An extract's ids made dense before osmium cuts it: osmium's extract keeps a bit a possible id
// for every region it cuts (a gigabyte and more a region on a real country's ids), so the cut
// reads a copy whose ids run from 1. The copy is written here with libosmium, numbered as
// "osmium renumber" numbers it, so the maps are the same whichever wrote it: each type from 1 in
// the file's order, relations numbered before any member refers to one, and a reference to an
// object the file does not hold given the next number when first met. Done in mapgen's own
// pass, the nodes can be counted for the region plan in the same pass, and a reference finds its
// node next to the one before it instead of by a search through every node's id.
#pragma once

#include <string>

#include "tools/mapgen/osm/set/OsmDensity.h"

namespace osmimport {

// How the scratch copies are written: not compressed, since each is read a few times and
// removed, and without the objects' versions, times and users, which the import never reads.
inline constexpr char kOsmScratchFormat[] = "pbf,pbf_compression=none,add_metadata=false";

// Writes input to output (kOsmScratchFormat) with its ids renumbered; when density is given,
// counts the nodes into it as CountOsmNodes would. The file must be sorted as "osmium sort"
// writes it (nodes, ways, relations, each by id). False with a reason naming the input.
bool RenumberOsm(const std::string& input, const std::string& output, OsmDensity* density,
                 std::string* error);

}  // namespace osmimport
