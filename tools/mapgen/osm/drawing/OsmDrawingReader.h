// Reads what the drawing draws from an OpenStreetMap file (.osm.pbf or .osm XML, also gzip or
// bzip2 compressed) in two passes: the first collects the multipolygon relations, the second
// reads nodes, ways and the relations' member ways, keeping node positions in an index and
// assembling areas from closed ways and multipolygons. Geometry is projected into the frame's
// chart units as it is read, and only the tagged things the map draws are kept.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/OsmFrame.h"

namespace osmimport {

struct OsmDrawingReadOptions {
  int codePage = 1252;
  // The most chart points kept in all; what comes after is left out and reported, so that a
  // file far larger than a city cannot exhaust memory.
  uint64_t maxStoredPoints = 60'000'000;
  // Where the node position index's file goes (16 bytes a node, gone when the reading ends);
  // empty: the system's temporary folder.
  std::string scratchFolder;
};

// False with a reason when the file cannot be read or is malformed. Data is sorted by id.
// Throws std::bad_alloc when memory runs out, for the caller to say what to try.
bool ReadDrawingData(const std::string& path, const OsmFrame& frame,
                     const OsmDrawingReadOptions& options, OsmDrawingData* data,
                     std::string* error);

// The kind of place a "place" value names; false for values the drawing does not name.
bool PlaceKindOf(const char* value, OsmPlaceKind* kind);

// Height in metres of a "height" value ("12", "12.5 m", "40 ft", "40'"); 0 when unusable.
double ParseHeightM(const char* value);

}  // namespace osmimport
