// Reads what the drawing draws from an OpenStreetMap file (.osm.pbf or .osm XML, also gzip or
// bzip2 compressed) in two passes: the first collects the multipolygon relations, the second
// reads nodes, ways and the relations' member ways, keeping node positions in an index and
// assembling areas from closed ways and multipolygons. Geometry is projected into the frame's
// chart units as it is read, and only the tagged things the map draws are kept. An import that
// reads the file's relations and nodes for its roads anyway hands them on (OsmDrawingPasses), and
// the drawing then reads only the ways.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/OsmFrame.h"

namespace osmium {
class Node;
class Relation;
}  // namespace osmium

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

// What the drawing keeps of another reader's passes over the same file: the multipolygon
// relations from its pass over the relations, then from its pass over the nodes their positions
// (in the index file) and the nodes the drawing may show. Those nodes are drawn with the ways,
// once the frame and the code page are known. Start() before the first relation; the calls
// throw (as the file's reader does) when the index's file cannot be made or memory runs out.
class OsmDrawingPasses {
 public:
  explicit OsmDrawingPasses(std::string scratchFolder);
  ~OsmDrawingPasses();
  OsmDrawingPasses(const OsmDrawingPasses&) = delete;
  OsmDrawingPasses& operator=(const OsmDrawingPasses&) = delete;

  void Start();
  void Relation(const osmium::Relation& relation);
  void RelationsDone();
  void Node(const osmium::Node& node);
  void NodesDone();

  struct State;
  // Hands what was kept to the ways' reading; null unless every pass above ran to its end.
  std::unique_ptr<State> Take();

 private:
  std::string m_scratchFolder;
  std::unique_ptr<State> m_state;
  bool m_relationsDone = false;
  bool m_nodesDone = false;
};

// False with a reason when the file cannot be read or is malformed. Data is sorted by id.
// Throws std::bad_alloc when memory runs out, for the caller to say what to try. With passes
// (complete), the relations and nodes are taken from them and only the ways are read.
bool ReadDrawingData(const std::string& path, const OsmFrame& frame,
                     const OsmDrawingReadOptions& options, OsmDrawingData* data, std::string* error,
                     OsmDrawingPasses* passes = nullptr);

// The kind of place a "place" value names; false for values the drawing does not name.
bool PlaceKindOf(const char* value, OsmPlaceKind* kind);

// Height in metres of a "height" value ("12", "12.5 m", "40 ft", "40'"); 0 when unusable.
double ParseHeightM(const char* value);

}  // namespace osmimport
