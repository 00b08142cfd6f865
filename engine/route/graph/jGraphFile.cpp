/*
 * Reads and writes the road graph file. The file holds a little-endian version, three
 * length-prefixed texts, fixed header fields, the road and link counts, and then four arrays of
 * 32-bit words: roadFeature, edges with roadInfo, link heads, and links. ReadGraphFile frees any
 * loaded graph and compares the header with the expected one. It checks the counts against the
 * chart and the stream size, maps or allocates the arrays, and fixes their byte order. It then
 * validates the arrays with ArraysSound and CheckArrays and finally rewrites the reserved entries.
 * Each refusal is logged and recorded through Refuse. GraphFileBytes writes the same layout from a
 * loaded router into one string.
 */
#include "engine/route/graph/jGraphFile.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"

namespace {

// Bytes per road of the four arrays besides the links: roadFeature 4, edges and roadInfo 12,
// link heads 8.
constexpr uint64_t kBytesPerRoad = 24;
// The fixed fields of the header after its three texts.
constexpr uint64_t kHeaderTailBytes = 2 + 2 + 4 + 2 + 4 + 4;

// Words are kept in the machine's order in memory and little-endian in the file.
void WordsFromFile(uint32_t* words, uint64_t count) {
  // On little-endian machines the file bytes already form the words, so nothing runs; otherwise
  // each word is rebuilt from its bytes in place.
  if constexpr (std::endian::native != std::endian::little) {
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t bytes[4];
      std::memcpy(bytes, words + i, 4);
      words[i] = ReadU32LE(bytes);
    }
  }
}

// Writes the file's fields into a buffer sized beforehand.
class FileWriter {
 public:
  // m_out must point into a buffer sized for everything written, since no bounds are checked.
  // GraphFileBytes sizes its buffer beforehand.
  explicit FileWriter(uint8_t* out) : m_out(out) {}

  void U16(uint16_t value) {
    WriteU16LE(m_out, value);
    m_out += 2;
  }
  void U32(uint32_t value) {
    WriteU32LE(m_out, value);
    m_out += 4;
  }
  void Words(const void* words, uint64_t count) {
    const auto* source = static_cast<const uint8_t*>(words);
    for (uint64_t i = 0; i < count; ++i) {
      uint32_t word;
      // Copying through bytes lets the source be any array of 4-byte words, such as edges or
      // links.
      std::memcpy(&word, source + 4 * i, 4);
      U32(word);
    }
  }
  // The length counts the terminating NUL.
  void Text(const std::string& text) {
    // GraphFileBytes keeps texts within kMaxHeaderText, so size + 1 fits in 16 bits: 0xFFFE + 1 =
    // 0xFFFF.
    U16(static_cast<uint16_t>(text.size() + 1));
    std::memcpy(m_out, text.data(), text.size());
    m_out += text.size();
    *m_out++ = 0;
  }

 private:
  uint8_t* m_out;
};

// Longest header text a file can carry (its length field counts the NUL too).
constexpr size_t kMaxHeaderText = 0xFFFE;

// Reads the header field by field, counting its bytes. False on a short read.
class HeaderReader {
 public:
  explicit HeaderReader(jInStream& stream) : m_stream(stream) {}

  bool U16(uint16_t& value) {
    uint8_t bytes[2];
    if (!Read(bytes, 2)) return false;
    value = ReadU16LE(bytes);
    return true;
  }
  bool U32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    value = ReadU32LE(bytes);
    return true;
  }
  // A length-prefixed text, taken up to its first NUL.
  bool Text(std::string& text) {
    uint16_t length = 0;
    if (!U16(length)) return false;
    // The buffer is filled with NULs first, so a text without a NUL still ends at its length. The
    // strlen cut then drops the first NUL and everything after it.
    text.assign(length, '\0');
    if (length != 0 && !Read(text.data(), length)) return false;
    text.resize(std::strlen(text.c_str()));
    return true;
  }
  uint64_t BytesRead() const { return m_bytes; }

 private:
  bool Read(void* buffer, uint32_t count) {
    // Bytes are counted only on success, so BytesRead in a refusal message is the offset after the
    // last whole field read.
    if (!m_stream.Read(count, buffer)) return false;
    m_bytes += count;
    return true;
  }

  jInStream& m_stream;
  uint64_t m_bytes = 0;
};

// The header after the version.
bool ReadHeader(HeaderReader& in, jGraphFileHeader& header) {
  // The fields are read in file order, and && stops at the first short read.
  return in.Text(header.title) && in.Text(header.localTitle) && in.Text(header.copyright) &&
         in.U16(header.version) && in.U16(header.subversion) && in.U32(header.scale) &&
         in.U16(header.codePage);
}

// Sizes for the log's %llu.
unsigned long long ull(uint64_t value) { return value; }

// One line per refused file: its name, then what was found against what was expected.
__attribute__((format(printf, 2, 3))) void LogBadFile(std::string_view sourceName,
                                                      const char* format, ...) {
  char what[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the description to 255 characters.
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  jErrorLogDated("bad road graph %.*s: %s", static_cast<int>(sourceName.size()), sourceName.data(),
                 what);
}

// Logs the refusal and records it with the line's numbers.
template <typename... Args>
void Refuse(jGraphRefusal kind, const char* part, std::string_view sourceName, const char* format,
            const Args&... args) {
  // The same arguments feed both the log line and jRefuseNumbers, so the recorded numbers are
  // exactly the printed ones.
  LogBadFile(sourceName, format, args...);
  jRefuseNumbers(kind, part, args...);
}

bool AllocateHeapArrays(jRouter& router, uint32_t n, uint32_t m) {
  router.roadFeature = static_cast<int32_t*>(jAlloc(n * 4, __FILE__, __LINE__));
  // edges takes 12 bytes per road: two 4-byte edges for the two directions, then the road's
  // roadInfo word.
  router.edges = static_cast<jRouterEdge*>(jAlloc(n * 12, __FILE__, __LINE__));
  router.linkHeads = static_cast<uint32_t*>(jAlloc(n * 8, __FILE__, __LINE__));
  router.links = static_cast<jRouterLink*>(jAlloc((m + kReservedLinks) * 4, __FILE__, __LINE__));
  // A partial success still returns false; ReadGraphFile then calls FreeGraph.
  return router.roadFeature != nullptr && router.edges != nullptr &&
         router.linkHeads != nullptr && router.links != nullptr;
}

// CheckArrays' checks over whole arrays without branches, as a graph is sound but for faults:
// whether all hold.
bool ArraysSound(const jRouter& router, const jChart& chart) {
  // Faults are ORed into one word instead of returning early, so a sound graph costs one straight
  // pass. CheckArrays reruns the checks with branches only when this returns false.
  const uint32_t n = router.roadCount;
  const uint64_t linkEntries = uint64_t{static_cast<uint32_t>(router.linkCount)} + kReservedLinks;
  const uint32_t features = chart.FeatureCount();
  uint32_t faults = 0;
  const auto* roadFeatures = reinterpret_cast<const uint32_t*>(router.roadFeature);
  for (uint32_t r = 0; r < n; ++r) {
    // A negative feature has its top bit set.
    const uint32_t feature = roadFeatures[r];
    // Feature 0 (no feature) passes; any other feature must be below the feature count and not
    // negative. For example, -1 reads as 0xFFFFFFFF, and its top bit flags it.
    faults |= static_cast<uint32_t>(feature != 0) &
              (static_cast<uint32_t>(feature >= features) | (feature >> 31));
  }
  // In 32 bits, so that the loop runs on vectors: a list ends below 2^24 + 2^8.
  const auto linkLimit = static_cast<uint32_t>(std::min<uint64_t>(linkEntries, UINT32_MAX));
  auto heads = [&](uint32_t from, uint32_t to, uint32_t checkReserved) {
    for (uint32_t d = from; d < to; ++d) {
      const uint32_t head = router.linkHeads[d];
      // For example, head 0x00000A03 gives first = 10 and count = 3, which is links 10-12 with an
      // end of 13.
      const uint32_t first = head >> 8;
      const uint32_t count = head & 0xFFu;
      // checkReserved is 0 or 1; it switches the reserved-link test off for directions 0 and N.
      faults |= static_cast<uint32_t>(first + count > linkLimit) |
                (checkReserved & static_cast<uint32_t>(count != 0) &
                 static_cast<uint32_t>(first < kReservedLinks));
    }
  };
  // Directions 0 and N (the ends' patches) may start inside the reserved links.
  heads(0, 1, 0);
  // The four ranges cover directions 0 to 2N-1, each checked once.
  heads(1, n, 1);
  heads(n, n + 1, 0);
  heads(n + 1, 2 * n, 1);
  const uint32_t directions = 2 * n;
  for (uint64_t l = kReservedLinks; l < linkEntries; ++l) {
    // Link targets are directions, so they must be below 2N.
    faults |= static_cast<uint32_t>(router.links[l].Target() >= directions);
  }
  return faults == 0;
}

// The checks no later reader repeats: features, link heads and link targets inside the graph.
// False after logging the first fault found.
bool CheckArrays(const jRouter& router, const jChart& chart, std::string_view sourceName) {
  // Repeats the checks with branches, in the order features, link lists, then link targets, so
  // that the first fault can be named.
  if (ArraysSound(router, chart)) return true;
  const uint32_t n = router.roadCount;
  const uint64_t linkEntries = uint64_t{static_cast<uint32_t>(router.linkCount)} + kReservedLinks;
  const uint32_t features = chart.FeatureCount();
  for (uint32_t r = 0; r < n; ++r) {
    const int32_t feature = router.roadFeature[r];
    if (feature < 0 || (feature != 0 && static_cast<uint32_t>(feature) >= features)) {
      Refuse(jGraphRefusal::kRoadFeature, nullptr, sourceName,
             "road feature out of range: road %u names feature %d of %u", r, feature, features);
      return false;
    }
  }
  for (uint32_t d = 0; d < 2 * n; ++d) {
    // first + count is summed in 64 bits and compared against the exact entry count rather than
    // ArraysSound's capped limit.
    const uint64_t first = router.FirstLinkOf(d);
    const uint64_t count = router.LinkCountOf(d);
    if (first + count > linkEntries) {
      Refuse(jGraphRefusal::kLinkList, nullptr, sourceName,
             "link list out of range: direction %u has links %llu-%llu of %llu", d,
             static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count),
             static_cast<unsigned long long>(linkEntries));
      return false;
    }
    // Links 0-4 belong to the search's start and finish patches; directions 0 and N are set
    // afresh below.
    if (d != 0 && d != n && count != 0 && first < kReservedLinks) {
      Refuse(jGraphRefusal::kReservedLinks, nullptr, sourceName,
             "link list inside the reserved links 0-4: direction %u starts at link %llu", d,
             static_cast<unsigned long long>(first));
      return false;
    }
  }
  for (uint64_t l = kReservedLinks; l < linkEntries; ++l) {
    if (router.links[l].Target() >= 2 * n) {
      Refuse(jGraphRefusal::kLinkTarget, nullptr, sourceName,
             "link target out of range: link %llu leads to %u of %u directions",
             static_cast<unsigned long long>(l), static_cast<unsigned>(router.links[l].Target()),
             2 * n);
      return false;
    }
  }
  return true;
}

// Entries a search patches and the builder writes the same way in every graph.
void ResetReservedEntries(jRouter& router) {
  const uint32_t n = router.roadCount;
  // Links before kFinishPlaceholderLink become empty. The placeholder and finish links are both
  // made toward direction n with no penalty, differing only in Make's last flag.
  for (uint32_t l = 0; l < kFinishPlaceholderLink; ++l) router.links[l] = jRouterLink{};
  router.links[kFinishPlaceholderLink] = jRouterLink::Make(n, jRouterLink::kNoPenalty, true);
  router.links[kFinishLink] = jRouterLink::Make(n, jRouterLink::kNoPenalty, false);
  // Road 0 and its reverse slot n are cleared in every array whatever the file held there, which
  // is why CheckArrays lets directions 0 and N start inside the reserved links.
  router.edges[0] = jRouterEdge{};
  router.edges[n] = jRouterEdge{};
  router.roadInfo[0] = 0;
  router.roadFeature[0] = 0;
  router.linkHeads[0] = 0;
  router.linkHeads[n] = 0;
}

}  // namespace

jGraphFileHeader GraphHeaderOf(const jChartSet& mapSet) {
  jGraphFileHeader header;
  header.title = mapSet.title;
  header.localTitle = mapSet.localTitle;
  header.copyright = mapSet.copyright;
  header.version = mapSet.version;
  header.subversion = mapSet.subversion;
  // scale is narrowed to the file's 32-bit field.
  header.scale = static_cast<uint32_t>(mapSet.scale);
  header.codePage = mapSet.codePage;
  return header;
}

jGraphReadResult ReadGraphFile(jRouter& router, jInStream& stream, uint64_t sourceSize,
                               const jGraphFileHeader& expected, const jChart& chart,
                               std::string_view sourceName) {
  // Any loaded graph is freed first, so every return below leaves the router either without a
  // graph or holding the new one.
  router.FreeGraph();
  HeaderReader in(stream);
  jGraphFileHeader header;
  uint16_t fileVersion = 0;
  uint32_t n = 0;
  uint32_t m = 0;
  // A string allocation failure while reading the texts is reported as NoMemory, not as a refusal.
  try {
    if (!in.U16(fileVersion)) {
      Refuse(jGraphRefusal::kShortHeader, "version", sourceName,
             "short header: version past byte %llu of %llu", ull(in.BytesRead()), ull(sourceSize));
      return jGraphReadResult::Rejected;
    }
    // Another version is another program's format, not a broken file.
    if (fileVersion != kGraphFileVersion) return jGraphReadResult::Rejected;
    if (!ReadHeader(in, header)) {
      Refuse(jGraphRefusal::kShortHeader, "texts and fields", sourceName,
             "short header: texts and fields end past byte %llu of %llu", ull(in.BytesRead()),
             ull(sourceSize));
      return jGraphReadResult::Rejected;
    }
    // A header from another map set is rejected without a log line, like a different version.
    if (!(header == expected)) return jGraphReadResult::Rejected;
    if (!in.U32(n) || !in.U32(m)) {
      Refuse(jGraphRefusal::kShortHeader, "counts", sourceName,
             "short header: counts end past byte %llu of %llu", ull(in.BytesRead()),
             ull(sourceSize));
      return jGraphReadResult::Rejected;
    }
  } catch (const std::bad_alloc&) {
    return jGraphReadResult::NoMemory;
  }
  // n must equal the chart's object count because roads are indexed by chart object, and
  // FindCommonNode numbers directions from ObjectCount.
  if (n != chart.ObjectCount() || n == 0 || n > kMaxRoadCount) {
    Refuse(jGraphRefusal::kRoadCount, nullptr, sourceName,
           "road count differs from the chart's: %u, expected %u (at most %u)", n,
           static_cast<unsigned>(chart.ObjectCount()), static_cast<unsigned>(kMaxRoadCount));
    return jGraphReadResult::Rejected;
  }
  // The sum is taken in 64 bits, so an m near 2^32 cannot wrap under the limit.
  if (uint64_t{m} + kReservedLinks > kMaxLinkEntries) {
    Refuse(jGraphRefusal::kLinkCount, nullptr, sourceName, "link count too large: %u, at most %llu",
           m, ull(kMaxLinkEntries - kReservedLinks));
    return jGraphReadResult::Rejected;
  }
  const uint64_t linkEntries = uint64_t{m} + kReservedLinks;
  // The stream size is checked before anything is allocated. For example, after a 40-byte header,
  // n = 100 and m = 1000 need 40 + 2400 + 4020 = 6460 bytes.
  if (in.BytesRead() + n * kBytesPerRoad + linkEntries * 4 > sourceSize) {
    Refuse(jGraphRefusal::kShorterThanCounts, nullptr, sourceName,
           "shorter than its counts: %llu bytes for %u roads and %u links, %llu "
           "needed",
           ull(sourceSize), n, m, ull(in.BytesRead() + n * kBytesPerRoad + linkEntries * 4));
    return jGraphReadResult::Rejected;
  }

  router.roadCount = n;
  router.linkCount = static_cast<int32_t>(m);
  // Mapped memory is tried first; the arrays come from the heap only when MapGraphMemory returns
  // 0.
  if (router.MapGraphMemory(&chart, n) == 0 && !AllocateHeapArrays(router, n, m)) {
    router.FreeGraph();
    return jGraphReadResult::NoMemory;
  }
  // roadInfo is the last third of the edges block, n words after the 2n edges, so the single n *
  // 12 read fills both.
  router.roadInfo = reinterpret_cast<uint32_t*>(router.edges + 2 * uint64_t{n});
  if (!stream.Read(n * 4, router.roadFeature) || !stream.Read(n * 12, router.edges) ||
      !stream.Read(n * 8, router.linkHeads) ||
      !stream.Read(static_cast<uint32_t>(linkEntries * 4), router.links)) {
    Refuse(jGraphRefusal::kShortRead, nullptr, sourceName,
           "short read: the arrays of %u roads and %u links end early (%llu bytes)", n, m,
           ull(sourceSize));
    router.FreeGraph();
    return jGraphReadResult::Rejected;
  }
  // Byte order is fixed before the checks, since the checks read the values as words.
  WordsFromFile(reinterpret_cast<uint32_t*>(router.roadFeature), n);
  WordsFromFile(reinterpret_cast<uint32_t*>(router.edges), 3 * uint64_t{n});
  WordsFromFile(router.linkHeads, 2 * uint64_t{n});
  WordsFromFile(reinterpret_cast<uint32_t*>(router.links), linkEntries);
  if (!CheckArrays(router, chart, sourceName)) {
    router.FreeGraph();
    return jGraphReadResult::Rejected;
  }
  // The reserved entries are rewritten only after the checks pass, replacing whatever the file
  // held.
  ResetReservedEntries(router);
  return jGraphReadResult::Loaded;
}

std::string GraphFileBytes(const jGraphFileHeader& header, const jRouter& router) {
  // A router without a graph, a negative link count, or a header text too long for its 16-bit
  // length gives an empty string.
  if (!router.HasGraph() || router.linkCount < 0) return {};
  if (header.title.size() > kMaxHeaderText || header.localTitle.size() > kMaxHeaderText ||
      header.copyright.size() > kMaxHeaderText) {
    return {};
  }
  const uint64_t n = router.roadCount;
  const uint64_t linkEntries = uint64_t{static_cast<uint32_t>(router.linkCount)} + kReservedLinks;
  // The size is the version's 2 bytes, three 2-byte lengths plus one NUL each (3 * 3), the text
  // bytes, the 18 fixed bytes, then the arrays. For example, texts of 5, 0 and 3 bytes with n =
  // 100 and m = 1000 give 2 + 9 + 8 + 18 + 2400 + 4020 = 6457 bytes.
  const uint64_t size = 2 + 3 * 3 + header.title.size() + header.localTitle.size() +
                        header.copyright.size() + kHeaderTailBytes + n * kBytesPerRoad +
                        linkEntries * 4;
  std::string out;
  try {
    // If allocation fails, an empty string is returned instead of a partial file.
    out.resize(size);
  } catch (const std::bad_alloc&) {
    return {};
  }
  FileWriter file(reinterpret_cast<uint8_t*>(out.data()));
  file.U16(kGraphFileVersion);
  file.Text(header.title);
  file.Text(header.localTitle);
  file.Text(header.copyright);
  file.U16(header.version);
  file.U16(header.subversion);
  file.U32(header.scale);
  file.U16(header.codePage);
  // The fields are written in exactly the order ReadGraphFile reads them.
  file.U32(static_cast<uint32_t>(n));
  file.U32(static_cast<uint32_t>(router.linkCount));
  file.Words(router.roadFeature, n);
  // The 3n words are the 2n edges followed by the n roadInfo words.
  file.Words(router.edges, 3 * n);
  file.Words(router.linkHeads, 2 * n);
  // The reserved links are written as well, though the reader resets them after loading.
  file.Words(router.links, linkEntries);
  return out;
}
