// Reads the road side of an OpenStreetMap file (.osm.pbf, .osm XML, also gzip or bzip2
// compressed) in two passes: first the ways and relations, keeping the highway ways cars use,
// the turn restrictions and the addressed ways; then the nodes, keeping only the positions those
// ways name plus addressed and place nodes. A node a way names but the file lacks is no error
// (extracts cut ways at their edge): the way is broken there.
#pragma once

#include <string>

#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

class OsmDrawingPasses;

struct OsmReadOptions {
  bool includeTracks = false;  // highway=track roads
  // The overview of a whole extract: only roads of the classes ranked below roadClassLimit
  // and the turn restrictions on them, no houses, every kind of place the drawing names, and
  // the coastline, so that memory follows the main roads however large the file.
  bool overview = false;
  int roadClassLimit = 0;  // with overview
  // Given the file's relations and nodes as the two passes read them, so that the drawing
  // reads only the ways; null: none.
  OsmDrawingPasses* drawing = nullptr;
};

// False with a reason when the file cannot be read or is malformed.
// Rank of a place value that can name a map: 0 city, 1 town, 2 village, 3 hamlet; -1 others.
int PlaceRankOf(const std::string& place);

// Throws std::bad_alloc when memory runs out, for the caller to say what to try.
bool ReadOsmFile(const std::string& path, const OsmReadOptions& options, OsmData* data,
                 std::string* error);

// The box the file's header gives, read before any data; not Valid() when it gives none. False
// with a reason when the file cannot be opened.
bool ReadOsmHeaderBox(const std::string& path, OsmBox* box, std::string* error);

}  // namespace osmimport
