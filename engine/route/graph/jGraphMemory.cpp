// Placement of a loaded graph's four arrays in one mapped block (jRouter::MapGraphMemory), so
// that a large graph can live in a file-backed mapping or in paging memory rather than in the
// engine heap. Files made for it are scratch files: they go when the graph is freed.
#include <new>

#include "engine/core/jRouterTypes.h"
#include "engine/map/jMappedFile.h"
#include "engine/route/graph/jRoadGraph.h"
#include "platform/files/Path.h"

namespace {

class jMappedGraphMemory final : public jGraphMemory {
 public:
  void* Open(size_t size, const std::u16string& path) {
    return m_file.Open(size, path.empty() ? nullptr : path.c_str(), true);
  }
  void* View() const override { return m_file.View(); }

 private:
  jMappedFile m_file;  // closes and deletes its scratch file when destroyed
};

// The file behind the block for a location string; empty for paging memory. False for the heap
// (or a placement beside a map that has no cache name).
bool PlacementFile(std::u16string_view location, const jChart* chart, std::u16string& file) {
  file.clear();
  if (location.empty()) return true;
  switch (location.front()) {
    case u'*':
      return false;
    case u'=': {
      const std::u16string cache = jRouter::CachePath(MapPathOfChart(chart));
      if (cache.empty()) return false;
      // Numbered like the folder files: maps that share a stem share a cache name, never a
      // block.
      file.assign(platform::FolderPart(cache));
      file += u'~';
      file += platform::FileNamePart(cache);
      file += NextGraphMemoryName();
      return true;
    }
    case u'\\':
    case u'/':
      file = platform::PathJoin(location, NextGraphMemoryName());
      return true;
    case u'#':
      file = platform::PathJoin(platform::ProgramFolder(), NextGraphMemoryName());
      return true;
    default:
      // Not one of the location forms: no file, as for an empty location.
      return true;
  }
}

}  // namespace

int jRouter::MapGraphMemory(const jChart* forChart, uint32_t n) {
  if (graphMemory != nullptr) {
    // Arrays carved from an earlier block go with it; the caller gets fresh ones.
    graphMemory.reset();
    roadFeature = nullptr;
    edges = nullptr;
    roadInfo = nullptr;
    linkHeads = nullptr;
    links = nullptr;
  }
  std::u16string file;
  if (n == 0 || linkCount < 0 || !PlacementFile(graphLocation, forChart, file)) return 0;
  const uint64_t m = static_cast<uint32_t>(linkCount);
  const uint64_t bytes = (m + 6 * uint64_t{n} + kReservedLinks) * 4;
  auto memory = std::unique_ptr<jMappedGraphMemory>(new (std::nothrow) jMappedGraphMemory());
  if (memory == nullptr) return 0;
  auto* base = static_cast<uint8_t*>(memory->Open(static_cast<size_t>(bytes), file));
  if (base == nullptr) return 0;
  roadFeature = reinterpret_cast<int32_t*>(base);
  edges = reinterpret_cast<jRouterEdge*>(base + uint64_t{n} * 4);
  linkHeads = reinterpret_cast<uint32_t*>(base + uint64_t{n} * 16);
  links = reinterpret_cast<jRouterLink*>(base + uint64_t{n} * 24);
  graphMemory = std::move(memory);
  return 1;
}
