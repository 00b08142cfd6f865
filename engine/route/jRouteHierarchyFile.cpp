// The hierarchy file beside a map, little-endian, packed:
//
//   u32 "ORTH", u16 layout version (1)
//   u32 directions 2N, u32 links M, u64 fingerprint of the graph's words (GraphFingerprint)
//   u8 distance mode, u8 closed directions skipped, u32 banned mask, 256 x u64 turn penalties
//   u32 arcs A, u32 original arcs, (2N + 1) x u32 upward offsets, (2N + 1) x u32 downward ones
//   A x (u32 from, u32 to, u32 weight, u32 first child, u32 second child)
//   u32 bytes B, B bytes: the chart's road grid (jRoadGrid::Bytes), or none
//
// The file is outside input: it is taken only for the graph and costs it names and at its
// exact size. Its arrays are read as they stand, and a search checks what it reads of them
// (offsets within the arcs, each arc where its group says, a shortcut's two arcs joined end to
// end, the route found counted again over the graph) and leaves the question to the plain
// search at the first fault: reading them all here would cost more than the searches. From a
// file, the arrays are not even read here: a search reads the pages it reaches.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/text/jErrorLog.h"
#include "engine/route/graph/jFilePages.h"
#include "engine/route/graph/jRoadGraph.h"
#include "engine/route/graph/jRoadGrid.h"
#include "engine/route/jRouteHierarchy.h"
#include "platform/Text.h"
#include "platform/files/File.h"

namespace {

constexpr char kMagic[4] = {'O', 'R', 'T', 'H'};
constexpr uint16_t kLayoutVersion = 1;
// The road grid of a chart of 2^22 roads is some 100 MB; more is no grid.
constexpr uint32_t kMostExtraBytes = 1u << 30;

void Put(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}
template <typename T>
void PutValue(std::string& out, T value) {
  Put(out, &value, sizeof value);
}

// Reads from bytes in memory or from an open file.
class BytesSource {
 public:
  explicit BytesSource(const std::string& bytes) : m_bytes(bytes) {}
  bool Get(void* data, size_t size) {
    if (m_bytes.size() - m_at < size) return false;
    if (size > 0) std::memcpy(data, m_bytes.data() + m_at, size);
    m_at += size;
    return true;
  }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

class PagesSource {
 public:
  explicit PagesSource(jFilePages& pages) : m_pages(pages) {}
  bool Get(void* data, size_t size) {
    if (!m_pages.Read(m_at, data, size)) return false;
    m_at += size;
    return true;
  }
  uint64_t At() const { return m_at; }

 private:
  jFilePages& m_pages;
  uint64_t m_at = 0;
};

template <typename Source, typename T>
bool GetValue(Source& in, T& value) {
  return in.Get(&value, sizeof value);
}

}  // namespace

std::string jRouteHierarchy::Bytes(std::string_view extra) const {
  try {
    std::string out;
    const uint32_t links = m_linkCount;
    out.reserve(64 + 2048 + 8 * (m_upFirst.size() + m_arcs.size() * 3));
    Put(out, kMagic, sizeof kMagic);
    PutValue(out, kLayoutVersion);
    PutValue(out, m_directionCount);
    PutValue(out, links);
    PutValue(out, m_fingerprint);
    PutValue(out, static_cast<uint8_t>(m_costs.distanceMode));
    PutValue(out, static_cast<uint8_t>(m_costs.skipClosed));
    PutValue(out, m_costs.bannedMask);
    Put(out, m_costs.penalty, sizeof m_costs.penalty);
    PutValue(out, m_arcCount);
    PutValue(out, m_originalArcs);
    if (m_file != nullptr) {
      // The arrays as they stand in the file this was read from.
      const uint64_t size = m_arcsAt + uint64_t{m_arcCount} * sizeof(Arc) - m_upAt;
      const size_t at = out.size();
      out.resize(at + size);
      if (!m_file->ReadPast(m_upAt, out.data() + at, size)) return {};
    } else {
      Put(out, m_upFirst.data(), m_upFirst.size() * sizeof(uint32_t));
      Put(out, m_downFirst.data(), m_downFirst.size() * sizeof(uint32_t));
      Put(out, m_arcs.data(), m_arcs.size() * sizeof(Arc));
    }
    PutValue(out, static_cast<uint32_t>(extra.size()));
    Put(out, extra.data(), extra.size());
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

template <typename Source>
std::unique_ptr<jRouteHierarchy> jRouteHierarchy::ReadHead(const jRouter& router, Source& in,
                                                           uint32_t& arcCount) {
  if (!router.HasGraph() || router.links == nullptr || router.linkCount < 0) return nullptr;
  try {
    char magic[4];
    uint16_t version = 0;
    uint32_t directions = 0, links = 0, original = 0;
    arcCount = 0;
    uint64_t fingerprint = 0;
    uint8_t distanceMode = 0, skipClosed = 0;
    std::unique_ptr<jRouteHierarchy> h(new jRouteHierarchy);
    if (!in.Get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        !GetValue(in, version) || version != kLayoutVersion || !GetValue(in, directions) ||
        !GetValue(in, links) || !GetValue(in, fingerprint) || !GetValue(in, distanceMode) ||
        !GetValue(in, skipClosed) || !GetValue(in, h->m_costs.bannedMask) ||
        !in.Get(h->m_costs.penalty, sizeof h->m_costs.penalty) || !GetValue(in, arcCount) ||
        !GetValue(in, original)) {
      return nullptr;
    }
    if (directions != 2 * router.roadCount || links != static_cast<uint32_t>(router.linkCount) ||
        distanceMode > 1 || skipClosed > 1 || original > arcCount ||
        fingerprint != GraphFingerprint(router)) {
      return nullptr;
    }
    h->m_costs.distanceMode = distanceMode != 0;
    h->m_costs.skipClosed = skipClosed != 0;
    h->m_directionCount = directions;
    h->m_originalArcs = original;
    h->m_fingerprint = fingerprint;
    h->m_arcCount = arcCount;
    h->m_linkCount = links;
    return h;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<jRouteHierarchy> jRouteHierarchy::FromBytes(const jRouter& router,
                                                            const std::string& bytes,
                                                            std::string* extra) {
  BytesSource in(bytes);
  uint32_t arcCount = 0;
  std::unique_ptr<jRouteHierarchy> h = ReadHead(router, in, arcCount);
  if (h == nullptr) return nullptr;
  try {
    const uint32_t directions = h->m_directionCount;
    h->m_upFirst.resize(directions + 1);
    h->m_downFirst.resize(directions + 1);
    h->m_arcs.resize(arcCount);
    if (!in.Get(h->m_upFirst.data(), h->m_upFirst.size() * sizeof(uint32_t)) ||
        !in.Get(h->m_downFirst.data(), h->m_downFirst.size() * sizeof(uint32_t)) ||
        !in.Get(h->m_arcs.data(), h->m_arcs.size() * sizeof(Arc))) {
      return nullptr;
    }
    uint32_t extraSize = 0;
    std::string extraBytes;
    if (!GetValue(in, extraSize) || extraSize > kMostExtraBytes) return nullptr;
    extraBytes.resize(extraSize);
    if (!in.Get(extraBytes.data(), extraSize) || !in.AtEnd()) return nullptr;
    if (extra != nullptr) *extra = std::move(extraBytes);
    return h;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<jRouteHierarchy> jRouteHierarchy::FromFile(const jRouter& router,
                                                           std::u16string_view path,
                                                           std::string* extra) {
  std::unique_ptr<jFilePages> pages = jFilePages::Open(path);
  if (pages == nullptr) return nullptr;
  PagesSource in(*pages);
  uint32_t arcCount = 0;
  std::unique_ptr<jRouteHierarchy> h = ReadHead(router, in, arcCount);
  if (h == nullptr) return nullptr;
  // The arrays' places, and the file's size checked against them and the extra bytes' count.
  const uint64_t offsets = (uint64_t{h->m_directionCount} + 1) * sizeof(uint32_t);
  h->m_upAt = in.At();
  h->m_downAt = h->m_upAt + offsets;
  h->m_arcsAt = h->m_downAt + offsets;
  const uint64_t extraAt = h->m_arcsAt + uint64_t{arcCount} * sizeof(Arc);
  uint32_t extraSize = 0;
  if (!pages->Read(extraAt, &extraSize, sizeof extraSize) || extraSize > kMostExtraBytes ||
      extraAt + sizeof extraSize + extraSize != pages->Size()) {
    return nullptr;
  }
  if (extra != nullptr) {
    try {
      extra->resize(extraSize);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // Read whole once, past the pages: the grid keeps its own copy.
    if (!pages->ReadPast(extraAt + sizeof extraSize, extra->data(), extraSize)) return nullptr;
  }
  h->m_extraAt = extraAt + sizeof extraSize;
  h->m_extraSize = extraSize;
  h->m_file = std::move(pages);
  return h;
}

const jFilePages* jRouteHierarchy::ExtraInFile(uint64_t& at, uint64_t& size) const {
  at = m_extraAt;
  size = m_extraSize;
  return m_file.get();
}

std::u16string HierarchyPath(std::u16string_view mapPath) {
  std::u16string path = jRouter::CachePath(mapPath);
  if (path.empty()) return path;
  path.back() = u'h';  // "X.ndx" -> "X.ndh"
  return path;
}

std::unique_ptr<jRouteHierarchy> LoadOrBuildHierarchy(jRouter& router, const jRouteCosts& costs) {
  const std::u16string path =
      router.chart != nullptr ? HierarchyPath(MapPathOfChart(router.chart)) : std::u16string();
  if (!path.empty() && platform::FileExists(path)) {
    std::unique_ptr<jRouteHierarchy> read = jRouteHierarchy::FromFile(router, path);
    if (read != nullptr && read->Costs() == costs) {
      uint64_t gridAt = 0, gridSize = 0;
      const jFilePages* file = read->ExtraInFile(gridAt, gridSize);
      if (router.roadGrid == nullptr && file != nullptr && gridSize != 0) {
        // The grid keeps its listings in the file, read through pages of its own: it outlives
        // the hierarchy when that is made again for other costs.
        std::shared_ptr<jFilePages> gridFile = jFilePages::Open(path);
        auto grid = std::unique_ptr<jRoadGrid>(new (std::nothrow) jRoadGrid);
        if (grid != nullptr && gridFile != nullptr && gridFile->Size() == file->Size() &&
            grid->FromFile(std::move(gridFile), gridAt, gridSize, *router.chart)) {
          router.roadGrid = std::move(grid);
        }
      }
      return read;
    }
  }
  // Made only where it can be kept: made again by every process, it would cost more than the
  // searches it saves.
  if (path.empty()) return nullptr;
  return BuildAndKeepHierarchy(router, costs, path, nullptr);
}

std::unique_ptr<jRouteHierarchy> BuildAndKeepHierarchy(jRouter& router, const jRouteCosts& costs,
                                                       std::u16string_view path, bool* saved) {
  if (saved != nullptr) *saved = false;
  platform::AtomicFileWriter file(path);
  if (!file.IsOpen()) {
    jErrorLogDated("cannot save %s", platform::Utf16ToUtf8(path).c_str());
    return nullptr;
  }
  std::unique_ptr<jRouteHierarchy> made = jRouteHierarchy::Build(router, costs);
  if (made == nullptr) return made;
  if (router.roadGrid == nullptr && router.chart != nullptr) {
    auto grid = std::unique_ptr<jRoadGrid>(new (std::nothrow) jRoadGrid);
    if (grid != nullptr && grid->Build(*router.chart)) router.roadGrid = std::move(grid);
  }
  const auto* grid = dynamic_cast<const jRoadGrid*>(router.roadGrid.get());
  const std::string bytes = made->Bytes(grid != nullptr ? grid->Bytes() : std::string());
  if (bytes.empty() || !file.Write(bytes) || !file.Commit()) {
    jErrorLogDated("cannot save %s", platform::Utf16ToUtf8(path).c_str());
    return made;
  }
  if (saved != nullptr) *saved = true;
  return made;
}
