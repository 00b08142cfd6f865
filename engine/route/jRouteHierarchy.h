// A hierarchy of shortcuts over a router's road graph, so that a long route is found by two
// small searches that only climb it instead of one that settles most of the graph.
//
// The graph searched is the one jRouteSearch searches: its nodes are the road directions, and
// following a link from direction u to x costs what the plain search charges for it, u's own
// cost (or, in distance mode, its road's length) plus the turn class's penalty; banned links and
// closed directions are left out as the search leaves them out. The directions are contracted
// one by one, least important first; where a route through the contracted direction may be the
// only cheapest way between two of its neighbours, a shortcut joins them that carries the two
// links it stands for. A route is then the cheapest meeting of a search upward from the start's
// directions and one upward from the finish's (over the links reversed); its shortcuts are
// unpacked into directions again.
//
// A hierarchy is made for one set of costs: the route mode, the turn penalties and the router's
// penaltyScale it was made with, and the graph's words as they stood (jam speeds and edits
// change them). It answers only a search with the same costs over the same words and leaves any
// other to the plain search; a route it finds is checked against the graph (its cost counted
// again link by link) before it is taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/jRouterTypes.h"

class jFilePages;
struct jRouteSearchOptions;

// The costs of a search, as the plain search reads them.
struct jRouteCosts {
  bool distanceMode = false;
  bool skipClosed = true;
  uint32_t bannedMask = jRouterLink::kBannedBit;
  uint64_t penalty[256] = {};

  bool operator==(const jRouteCosts&) const = default;
};

// The costs a search with these options charges on a router of this penalty scale.
jRouteCosts RouteCostsOf(const jRouteSearchOptions& options, uint32_t penaltyScale);

class jRouteHierarchy : public jGraphAid {
 public:
  // One link of the hierarchy: a link of the graph (childA == kNoChild) or a shortcut over
  // childA then childB.
  struct Arc {
    uint32_t from;
    uint32_t to;
    uint32_t weight;
    uint32_t childA;
    uint32_t childB;
  };
  static constexpr uint32_t kNoChild = 0xFFFFFFFFu;

  // Makes the hierarchy of the router's graph for the costs; null when the graph holds
  // something it cannot serve exactly (a link into the start or finish placeholder, a link
  // cost beyond 32 bits), when an attachment is in place, or when memory runs out.
  static std::unique_ptr<jRouteHierarchy> Build(const jRouter& router, const jRouteCosts& costs);

  // The hierarchy in its stored layout (jRouteHierarchyFile.cpp), followed by the extra bytes
  // (the chart's road grid, kept in the same file); empty when memory runs out.
  std::string Bytes(std::string_view extra = {}) const;
  // Reads the stored layout for the router's graph as it stands (no attachment in place):
  // null when the bytes are cut short, too long, or were made for another graph or other words.
  // The arcs themselves are checked as a search reads them. extra, when given, receives the
  // bytes stored after the hierarchy.
  static std::unique_ptr<jRouteHierarchy> FromBytes(const jRouter& router, const std::string& bytes,
                                                    std::string* extra = nullptr);
  // The same from a file; null also when it cannot be read. Only the head of the file and the
  // extra bytes are read here: the arcs and their offsets are read as searches reach them, from
  // the file kept open (a file cut short since leaves the search to the plain one).
  static std::unique_ptr<jRouteHierarchy> FromFile(const jRouter& router, std::u16string_view path,
                                                   std::string* extra = nullptr);

  // The cheapest route for the search's attachments, written as the plain search writes it
  // (router.path, from the finish end). True when answered: found is then the path's entry
  // count (0 for no route) and cost its cost; false leaves the question to the plain search
  // (other costs, changed words, an end that the hierarchy cannot represent). partDirection and
  // partUnits are the plain search's distance-mode parts, the attachment on top first.
  bool Route(jRouter& router, const jRouteCosts& costs, const uint32_t* partDirection,
             const uint64_t* partUnits, uint32_t partCount, const uint32_t* finishDirections,
             uint32_t finishCount, int& found, uint64_t& cost, uint32_t& settled);

  // The file a hierarchy was read from, and where its extra bytes lie in it (at, size); null
  // for one made or read from bytes.
  const jFilePages* ExtraInFile(uint64_t& at, uint64_t& size) const;

  const jRouteCosts& Costs() const { return m_costs; }
  uint32_t ArcCount() const { return m_arcCount; }
  uint32_t OriginalArcCount() const { return m_originalArcs; }

  // Fingerprint of the graph words a hierarchy depends on (the direction words and the links
  // past the reserved ones), as they stand: their two CRC-32s.
  static uint64_t GraphFingerprint(const jRouter& router);

  ~jRouteHierarchy() override;

 private:
  // A vector's allocator that leaves new elements uninitialised, for arrays read over whole.
  template <typename T>
  struct Uninitialised : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* at) noexcept {
      ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  // The stored layout's head up to the arrays, checked against the router's graph.
  template <typename Source>
  static std::unique_ptr<jRouteHierarchy> ReadHead(const jRouter& router, Source& source,
                                                   uint32_t& arcCount);

  jRouteHierarchy() = default;
  // GraphFingerprint with the patched directions' words (rising) taken as original ones.
  static uint64_t Fingerprint(const jRouter& router, const uint32_t* patched,
                              const uint32_t* original, uint32_t patchedCount);
  // The directions of arc, in order after its first, appended to out; false past limit.
  bool Unpack(uint32_t arc, std::vector<uint32_t>& out, size_t limit);
  // Arc a (below m_arcCount), from memory or the file; false when the file cannot give it.
  bool GetArc(uint32_t a, Arc& arc);
  // The arcs of direction u, upward ones or downward ones; false when the file cannot give them.
  bool ArcsOf(uint32_t u, bool up, uint32_t& begin, uint32_t& end);

  jRouteCosts m_costs;
  uint32_t m_directionCount = 0;  // 2N
  uint32_t m_originalArcs = 0;
  uint64_t m_fingerprint = 0;
  // Arcs: upward ones grouped by their tail, then downward ones grouped by their head, then
  // those only shortcuts refer to. m_upFirst / m_downFirst: 2N + 1 offsets each.
  std::vector<Arc, Uninitialised<Arc>> m_arcs;
  std::vector<uint32_t, Uninitialised<uint32_t>> m_upFirst;
  std::vector<uint32_t, Uninitialised<uint32_t>> m_downFirst;
  uint32_t m_arcCount = 0;
  uint32_t m_linkCount = 0;  // M of the graph it was made over
  // A hierarchy read from a file keeps its arrays there (the vectors above stay empty): where
  // the offsets and the arcs begin in it.
  std::unique_ptr<jFilePages> m_file;
  uint64_t m_upAt = 0;
  uint64_t m_downAt = 0;
  uint64_t m_arcsAt = 0;
  uint64_t m_extraAt = 0;
  uint64_t m_extraSize = 0;

  // Query scratch: a record for each direction a query reaches, found by the direction in a
  // table of open addresses (a power of two long, at most half full) kept between queries. A
  // record whose stamp is not the query's own is free. A query reaches some hundreds of the
  // graph's directions, scattered over all of them: a record a direction would spread them over
  // as many pages of memory, each made (a trap into the system) at its first touch.
  struct Reach {
    uint64_t forward;
    uint64_t backward;
    uint32_t forwardArc;
    uint32_t backwardArc;
    uint32_t direction;
    uint32_t stamp;
  };
  // The record of direction d in this query, made when it has none (the table grows as it
  // fills; records found before may move); null when memory runs out.
  Reach* ReachOf(uint32_t d);
  // The record of direction d in this query, or null.
  const Reach* FindReach(uint32_t d) const;
  std::vector<Reach> m_reach;
  uint32_t m_reachCount = 0;  // records of this query
  uint32_t m_stamp = 0;
};

// The hierarchy file of a map: beside it, the map's stem and ".ndh" (as jRouter::CachePath,
// "X.dcm" gives "X.ndh"); empty where the map has no cache path.
std::u16string HierarchyPath(std::u16string_view mapPath);

// The hierarchy of the router's graph (no attachment in place) for the costs: read from the
// file beside its map when that was made for this graph and these costs, else made and written
// there (whole or not at all). The file also keeps the chart's road grid: a router without one
// takes the file's, and one made here is stored with the hierarchy. Null when the hierarchy
// cannot be made, and when it could not be kept (a map without a path, a folder that cannot be
// written to, logged): then the searches are the plain ones.
std::unique_ptr<jRouteHierarchy> LoadOrBuildHierarchy(jRouter& router, const jRouteCosts& costs);

// Makes the hierarchy of the router's graph (no attachment in place) for the costs and writes
// it, with the chart's road grid, to path (whole or not at all) as LoadOrBuildHierarchy keeps it:
// the import writes the file the first route would otherwise make. saved, when given, tells
// whether the file was written. Null when the hierarchy cannot be made.
std::unique_ptr<jRouteHierarchy> BuildAndKeepHierarchy(jRouter& router, const jRouteCosts& costs,
                                                       std::u16string_view path, bool* saved);

// Whether a graph of this many roads gets a hierarchy: smaller ones are searched plainly.
bool GraphGetsHierarchy(uint32_t roadCount);
