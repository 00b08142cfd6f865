// The hierarchy file beside a map, little-endian, packed:
//
//   u32 "ORTH", u16 layout version (1)
//   u32 directions 2N, u32 links M, u64 fingerprint of the graph's words (GraphFingerprint)
//   u8 distance mode, u8 closed directions skipped, u32 banned mask, 256 x u64 turn penalties
//   u32 arcs A, u32 original arcs, (2N + 1) x u32 upward offsets, (2N + 1) x u32 downward ones
//   A x (u32 from, u32 to, u32 weight, u32 first child, u32 second child)
//
// The file is outside input: it is taken only for the graph and costs it names, and every
// offset, direction and child is checked before use (a shortcut must join its two children
// end to end at their summed weight).
#include <cstring>
#include <new>

#include "engine/core/text/jErrorLog.h"
#include "engine/route/graph/jRoadGraph.h"
#include "engine/route/jRouteHierarchy.h"
#include "platform/Text.h"
#include "platform/files/File.h"

namespace {

constexpr char kMagic[4] = {'O', 'R', 'T', 'H'};
constexpr uint16_t kLayoutVersion = 1;

void Put(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}
template <typename T>
void PutValue(std::string& out, T value) {
  Put(out, &value, sizeof value);
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  bool Get(void* data, size_t size) {
    if (m_bytes.size() - m_at < size) return false;
    std::memcpy(data, m_bytes.data() + m_at, size);
    m_at += size;
    return true;
  }
  template <typename T>
  bool Value(T& value) {
    return Get(&value, sizeof value);
  }
  size_t Left() const { return m_bytes.size() - m_at; }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

// Offsets of 2N groups, rising from begin to end.
bool SoundOffsets(const std::vector<uint32_t>& offsets, uint32_t begin, uint32_t end) {
  if (offsets.front() != begin || offsets.back() != end) return false;
  for (size_t i = 1; i < offsets.size(); ++i) {
    if (offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

}  // namespace

std::string jRouteHierarchy::Bytes() const {
  try {
    std::string out;
    const uint32_t links = static_cast<uint32_t>(m_linkWords.size());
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
    PutValue(out, static_cast<uint32_t>(m_arcs.size()));
    PutValue(out, m_originalArcs);
    Put(out, m_upFirst.data(), m_upFirst.size() * sizeof(uint32_t));
    Put(out, m_downFirst.data(), m_downFirst.size() * sizeof(uint32_t));
    Put(out, m_arcs.data(), m_arcs.size() * sizeof(Arc));
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::unique_ptr<jRouteHierarchy> jRouteHierarchy::FromBytes(const jRouter& router,
                                                            const std::string& bytes) {
  if (!router.HasGraph() || router.links == nullptr || router.linkCount < 0) return nullptr;
  try {
    Reader in(bytes);
    char magic[4];
    uint16_t version = 0;
    uint32_t directions = 0, links = 0, arcCount = 0, original = 0;
    uint64_t fingerprint = 0;
    uint8_t distanceMode = 0, skipClosed = 0;
    std::unique_ptr<jRouteHierarchy> h(new jRouteHierarchy);
    if (!in.Get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        !in.Value(version) || version != kLayoutVersion || !in.Value(directions) ||
        !in.Value(links) || !in.Value(fingerprint) || !in.Value(distanceMode) ||
        !in.Value(skipClosed) || !in.Value(h->m_costs.bannedMask) ||
        !in.Get(h->m_costs.penalty, sizeof h->m_costs.penalty) || !in.Value(arcCount) ||
        !in.Value(original)) {
      return nullptr;
    }
    if (directions != 2 * router.roadCount || links != static_cast<uint32_t>(router.linkCount) ||
        distanceMode > 1 || skipClosed > 1 || original > arcCount) {
      return nullptr;
    }
    const uint64_t needed =
        2 * (uint64_t{directions} + 1) * sizeof(uint32_t) + uint64_t{arcCount} * sizeof(Arc);
    if (in.Left() != needed) return nullptr;
    // The graph's words last: reading them costs more than every check above.
    if (fingerprint != GraphFingerprint(router)) return nullptr;
    h->m_costs.distanceMode = distanceMode != 0;
    h->m_costs.skipClosed = skipClosed != 0;
    h->m_directionCount = directions;
    h->m_originalArcs = original;
    h->m_fingerprint = fingerprint;
    h->m_upFirst.resize(directions + 1);
    h->m_downFirst.resize(directions + 1);
    h->m_arcs.resize(arcCount);
    in.Get(h->m_upFirst.data(), h->m_upFirst.size() * sizeof(uint32_t));
    in.Get(h->m_downFirst.data(), h->m_downFirst.size() * sizeof(uint32_t));
    in.Get(h->m_arcs.data(), h->m_arcs.size() * sizeof(Arc));
    const uint32_t upEnd = h->m_upFirst.back();
    if (!SoundOffsets(h->m_upFirst, 0, upEnd) ||
        !SoundOffsets(h->m_downFirst, upEnd, h->m_downFirst.back()) ||
        h->m_downFirst.back() > arcCount) {
      return nullptr;
    }
    for (uint32_t d = 0; d < directions; ++d) {
      for (uint32_t a = h->m_upFirst[d]; a < h->m_upFirst[d + 1]; ++a) {
        if (h->m_arcs[a].from != d) return nullptr;
      }
      for (uint32_t a = h->m_downFirst[d]; a < h->m_downFirst[d + 1]; ++a) {
        if (h->m_arcs[a].to != d) return nullptr;
      }
    }
    for (const Arc& arc : h->m_arcs) {
      if (arc.from >= directions || arc.to >= directions) return nullptr;
      if (arc.childA == kNoChild && arc.childB == kNoChild) continue;
      if (arc.childA >= arcCount || arc.childB >= arcCount) return nullptr;
      const Arc& a = h->m_arcs[arc.childA];
      const Arc& b = h->m_arcs[arc.childB];
      if (a.from != arc.from || a.to != b.from || b.to != arc.to ||
          uint64_t{a.weight} + b.weight != arc.weight) {
        return nullptr;
      }
    }
    h->KeepWords(router);
    return h;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::u16string HierarchyPath(std::u16string_view mapPath) {
  std::u16string path = jRouter::CachePath(mapPath);
  if (path.empty()) return path;
  path.back() = u'h';  // "X.ndx" -> "X.ndh"
  return path;
}

std::unique_ptr<jRouteHierarchy> LoadOrBuildHierarchy(const jRouter& router,
                                                      const jRouteCosts& costs) {
  const std::u16string path =
      router.chart != nullptr ? HierarchyPath(MapPathOfChart(router.chart)) : std::u16string();
  std::string bytes;
  if (!path.empty() && platform::FileExists(path) && platform::ReadWholeFile(path, bytes)) {
    std::unique_ptr<jRouteHierarchy> read = jRouteHierarchy::FromBytes(router, bytes);
    if (read != nullptr && read->Costs() == costs) return read;
  }
  std::string().swap(bytes);
  std::unique_ptr<jRouteHierarchy> made = jRouteHierarchy::Build(router, costs);
  if (made == nullptr || path.empty()) return made;
  bytes = made->Bytes();
  if (!bytes.empty() && !platform::WriteFileAtomically(path, bytes)) {
    jErrorLogDated("cannot save %s", platform::Utf16ToUtf8(path).c_str());
  }
  return made;
}
