/*
 * Builds a node-density grid for an OpenStreetMap file using libosmium readers. StartOsmDensity
 * resets the result, takes the box from the file header or, lacking one, from a full pass over the
 * nodes, and allocates the zeroed grid. CountOsmNodes then reads the nodes again and adds each
 * valid location through Add, after which Count sums rectangles of cells. Read errors and failed
 * allocations become false with a message.
 */
#include "tools/mapgen/osm/set/OsmDensity.h"

#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>

#include <algorithm>
#include <exception>
#include <new>

namespace osmimport {

namespace {

bool DensityFail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// Cell 0 is returned below the box, for NaN and for a box of no size; beyond the box the last cell
// is returned. For example, low 10, size 0.5 and value 11.2 give at 2.4, which is cell 2.
int CellOf(double value, double low, double size, int cells) {
  if (size <= 0.0) return 0;
  const double at = (value - low) / size;
  if (!(at >= 0.0)) return 0;  // also NaN
  return std::min(cells - 1, static_cast<int>(at));
}

// The box of the file's nodes, by a pass of its own: for a file whose header gives none.
bool NodeBox(const std::string& path, OsmBox* box) {
  osmium::io::Reader reader{osmium::io::File{path}, osmium::osm_entity_bits::node,
                            osmium::io::read_meta::no};
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const osmium::Node& node : buffer.select<osmium::Node>()) {
      const osmium::Location at = node.location();
      if (at.valid()) box->Extend({at.lat(), at.lon()});
    }
  }
  reader.close();
  return box->Valid();
}

}  // namespace

int64_t OsmDensity::Count(int west, int south, int east, int north) const {
  // Clamping every bound to [0, cells] lets any rectangle be asked for; an empty or inverted range
  // sums to zero.
  west = std::clamp(west, 0, cells);
  east = std::clamp(east, 0, cells);
  south = std::clamp(south, 0, cells);
  north = std::clamp(north, 0, cells);
  int64_t total = 0;
  for (int row = south; row < north; ++row) {
    // Row r starts at r * cells in counts.
    const uint32_t* line = counts.data() + static_cast<size_t>(row) * cells;
    for (int col = west; col < east; ++col) total += line[col];
  }
  return total;
}

void OsmDensity::Add(double lat, double lon) {
  const int col = CellOf(lon, box.west, CellWidth(), cells);
  const int row = CellOf(lat, box.south, CellHeight(), cells);
  uint32_t& count = counts[static_cast<size_t>(row) * cells + col];
  // A full cell stays at UINT32_MAX instead of wrapping, while nodes still counts every node.
  if (count < UINT32_MAX) ++count;
  ++nodes;
}

bool StartOsmDensity(const std::string& path, OsmDensity* density, std::string* error) {
  *density = OsmDensity{};
  try {
    OsmBox box;
    {
      // Reads only the header and decodes no entities; NodeBox makes a node pass only when this
      // box is invalid.
      osmium::io::Reader header{osmium::io::File{path}, osmium::osm_entity_bits::nothing};
      const osmium::Box given = header.header().box();
      header.close();
      if (given.valid()) {
        box.Extend({given.bottom_left().lat(), given.bottom_left().lon()});
        box.Extend({given.top_right().lat(), given.top_right().lon()});
      }
    }
    if (!box.Valid() && !NodeBox(path, &box)) {
      return DensityFail(error, path + ": the file holds no node with a position");
    }
    density->box = box;
    // Allocates cells * cells zeros; if the allocation fails, the bad_alloc below catches it.
    density->counts.assign(static_cast<size_t>(density->cells) * density->cells, 0);
  } catch (const std::bad_alloc&) {
    return DensityFail(error, "out of memory counting the nodes of " + path);
  } catch (const std::exception& e) {
    return DensityFail(error, path + ": " + e.what());
  }
  return true;
}

bool CountOsmNodes(const std::string& path, OsmDensity* density, std::string* error) {
  if (!StartOsmDensity(path, density, error)) return false;
  try {
    osmium::io::Reader reader{osmium::io::File{path}, osmium::osm_entity_bits::node,
                              osmium::io::read_meta::no};
    while (osmium::memory::Buffer buffer = reader.read()) {
      for (const osmium::Node& node : buffer.select<osmium::Node>()) {
        const osmium::Location at = node.location();
        if (at.valid()) density->Add(at.lat(), at.lon());
      }
    }
    reader.close();
  } catch (const std::bad_alloc&) {
    return DensityFail(error, "out of memory counting the nodes of " + path);
  } catch (const std::exception& e) {
    return DensityFail(error, path + ": " + e.what());
  }
  // A header can give a box for a file with no located nodes, so emptiness is checked only after
  // counting.
  if (density->nodes == 0)
    return DensityFail(error, path + ": the file holds no node with a position");
  return true;
}

}  // namespace osmimport
