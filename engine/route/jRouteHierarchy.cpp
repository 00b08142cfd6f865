/*
 * Builds and queries a contraction hierarchy over the router's direction graph. Builder turns each
 * direction's links into weighted arcs. It then contracts the directions in lazily updated
 * priority order, adding a shortcut wherever a bounded witness search finds no path around the
 * contracted direction that is as cheap. Build renumbers the arcs into upward ones grouped by
 * tail, downward ones grouped by head, and hidden ones last, with an offset table for each group.
 * Route first checks that the costs and graph words match those the hierarchy was made with,
 * fingerprinting with the attachment-patched words restored. It then runs two upward searches over
 * stamped per-query records, unpacks the meeting path's shortcuts, and recounts the route over the
 * graph before writing router.path.
 */
#include "engine/route/jRouteHierarchy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/jAlloc.h"
#include "engine/map/jInStream.h"
#include "engine/route/graph/jFilePages.h"
#include "engine/route/jRouteSearch.h"

namespace {

// Marks a distance not yet reached in witness and query records, and also serves as the "no
// penalty found" value when a route is recounted.
constexpr uint64_t kUnreached = ~uint64_t{0};
// Marks a record with no predecessor arc; Route also uses it as the "no meeting yet" value of
// meet.
constexpr uint32_t kNoArc = 0xFFFFFFFFu;
// Arcs store 32-bit weights, so any charge or shortcut above this makes the build fail instead of
// truncating.
constexpr uint32_t kMaxWeight = 0xFFFFFFFFu;
// How far a search for a way around a direction being contracted goes before the shortcut is
// made anyway: a shortcut too many costs a little query time, never a wrong route.
constexpr uint32_t kWitnessSettles = 120;

// Negative option penalties count as zero, so a turn is never a reward: -3 gives 0 and 5 gives 5.
uint64_t NonNegative(int16_t value) { return value < 0 ? 0u : static_cast<uint64_t>(value); }

// What expanding direction d charges before any turn, as the graph was when the hierarchy was
// made (edges: the direction words, then the road words).
uint64_t BaseCharge(const uint32_t* edges, uint32_t n, const jRouteCosts& costs, uint32_t d) {
  // The n road words follow the 2n direction words, and both directions of a road share one of
  // them: with n = 10, d = 13 reads edges[23] and keeps its bits above the low byte.
  if (costs.distanceMode) return edges[2 * n + (d < n ? d : d - n)] >> 8;
  return (edges[d] >> 8) & jRouterEdge::kMaxCost;
}

using Heap = std::vector<std::pair<uint64_t, uint32_t>>;
// A min-heap through std::greater: the least distance comes out first, and ties go to the lower
// node. Stale entries stay in the heap, and callers skip them by comparing against the recorded
// distance.
void HeapPush(Heap& heap, uint64_t key, uint32_t node) {
  heap.emplace_back(key, node);
  std::push_heap(heap.begin(), heap.end(), std::greater<>());
}
std::pair<uint64_t, uint32_t> HeapPop(Heap& heap) {
  std::pop_heap(heap.begin(), heap.end(), std::greater<>());
  const auto top = heap.back();
  heap.pop_back();
  return top;
}

// Contracts the graph's directions one by one into the hierarchy's arcs.
class Builder {
 public:
  using Arc = jRouteHierarchy::Arc;

  // Keeps references only, so the router and the costs must outlive the builder.
  Builder(const jRouter& router, const jRouteCosts& costs) : m_router(router), m_costs(costs) {}

  // The graph's links as arcs; false when one cannot be served.
  bool AddGraphArcs();
  // Contracts every direction; false when a shortcut's cost passes 32 bits.
  bool Contract();

  // Every arc ever made: graph links first, then shortcuts in the order they were added. These
  // indices are what a shortcut's childA and childB name, and hidden and rank are read alongside
  // them.
  std::vector<Arc> arcs;
  std::vector<uint8_t> hidden;  // replaced by a cheaper shortcut between the same directions
  // The position in which each direction was contracted, from 0; an arc is upward when its head's
  // rank is above its tail's.
  std::vector<uint32_t> rank;

 private:
  // Counts the shortcuts that contracting v needs and, with apply, adds them; failed is set when
  // one is too heavy.
  uint32_t Shortcuts(uint32_t v, bool apply, bool& failed);
  void Witness(uint32_t from, uint32_t avoid, uint64_t limit);
  bool AddShortcut(uint32_t from, uint32_t to, uint64_t weight, uint32_t a, uint32_t b);
  // Swaps the arc with the last entry and pops it, so list order is not kept; an arc that is
  // absent leaves the list unchanged.
  static void Remove(std::vector<uint32_t>& list, uint32_t arc) {
    const auto at = std::find(list.begin(), list.end(), arc);
    if (at != list.end()) {
      *at = list.back();
      list.pop_back();
    }
  }
  // The shortcuts added, minus the arcs removed, plus history. For example, 3 shortcuts with 2
  // arcs in and 2 out, 1 contracted neighbour and level 0 gives 6 - 4 + 1 + 0 = 3. The least is
  // contracted first.
  int64_t Priority(uint32_t v, bool& failed) {
    const uint32_t shortcuts = Shortcuts(v, false, failed);
    return 2 * static_cast<int64_t>(shortcuts) -
           static_cast<int64_t>(m_out[v].size() + m_in[v].size()) + m_removed[v] + m_level[v];
  }

  const jRouter& m_router;
  const jRouteCosts& m_costs;
  std::vector<std::vector<uint32_t>> m_out;  // live arcs by tail
  std::vector<std::vector<uint32_t>> m_in;   // live arcs by head
  std::vector<uint8_t> m_contracted;
  std::vector<uint32_t> m_removed;  // neighbours contracted before
  // One more than the highest level of any contracted neighbour, so directions on long contracted
  // chains are taken later.
  std::vector<uint32_t> m_level;
  // Tentative distances of the current witness search, kUnreached elsewhere; m_witnessTouched
  // lists the entries to reset afterwards.
  std::vector<uint64_t> m_witness;
  std::vector<uint32_t> m_witnessTouched;
  Heap m_heap;
};

bool Builder::AddGraphArcs() {
  const jRouter& r = m_router;
  const uint32_t n = r.roadCount;
  const uint32_t directions = 2 * n;
  const uint64_t linkEnd = static_cast<uint64_t>(std::max(r.linkCount, 0)) + kReservedLinks;
  const auto* edgeWords = reinterpret_cast<const uint32_t*>(r.edges);
  m_out.resize(directions);
  m_in.resize(directions);
  m_contracted.assign(directions, 0);
  m_removed.assign(directions, 0);
  m_level.assign(directions, 0);
  m_witness.assign(directions, kUnreached);
  // Direction 0 and direction n stand for the start and the finish, so neither gets arcs of its
  // own.
  for (uint32_t u = 1; u < directions; ++u) {
    if (u == n || (m_costs.skipClosed && r.edges[u].IsClosed())) continue;
    const uint32_t head = r.linkHeads[u];
    // A link head packs the link count in its low byte and the first link's index above it. The
    // first slot is a placeholder, which the loop skips by starting at first + 1, so a count of 1
    // or less means no real links.
    const uint32_t count = head & 0xFFu;
    const uint32_t first = head >> 8;
    if (count <= 1 || first + count > linkEnd) continue;
    const uint64_t charge = BaseCharge(edgeWords, n, m_costs, u);
    for (uint32_t l = first + 1; l < first + count; ++l) {
      const uint32_t link = r.links[l].word;
      if ((link & m_costs.bannedMask) != 0) continue;
      const uint32_t x = (link >> 8) & jRouterLink::kTargetMask;
      if (x >= directions) continue;
      // The search's ends stand in for these two: a link into them is no road.
      if (x == 0 || x == n) return false;
      if (x == u) continue;
      // The same charge the plain search makes: u's own cost (or its road's length), plus the
      // penalty of the link's turn class.
      const uint64_t weight = charge + m_costs.penalty[link & 0xFFu];
      if (weight > kMaxWeight) return false;
      // Parallel links between the same two directions merge into one arc that keeps the least
      // weight, so each pair has at most one graph arc.
      bool parallel = false;
      for (uint32_t a : m_out[u]) {
        if (arcs[a].to != x) continue;
        parallel = true;
        arcs[a].weight = std::min(arcs[a].weight, static_cast<uint32_t>(weight));
      }
      if (parallel) continue;
      m_out[u].push_back(static_cast<uint32_t>(arcs.size()));
      m_in[x].push_back(static_cast<uint32_t>(arcs.size()));
      arcs.push_back(Arc{u, x, static_cast<uint32_t>(weight), jRouteHierarchy::kNoChild,
                         jRouteHierarchy::kNoChild});
    }
  }
  // Sized only once every graph arc exists; AddShortcut grows it alongside arcs from then on.
  hidden.assign(arcs.size(), 0);
  return true;
}

// A Dijkstra search from `from` that never enters avoid and is bounded by limit and
// kWitnessSettles. It leaves its distances in m_witness for the caller to read and then reset
// through m_witnessTouched.
void Builder::Witness(uint32_t from, uint32_t avoid, uint64_t limit) {
  m_heap.clear();
  m_witness[from] = 0;
  m_witnessTouched.push_back(from);
  HeapPush(m_heap, 0, from);
  uint32_t settled = 0;
  while (!m_heap.empty()) {
    const auto [d, x] = HeapPop(m_heap);
    if (d > m_witness[x]) continue;
    // Stopping early leaves some distances too high, which can only add shortcuts and never lose a
    // route.
    if (d > limit || ++settled > kWitnessSettles) break;
    for (uint32_t a : m_out[x]) {
      const uint32_t y = arcs[a].to;
      if (y == avoid) continue;
      const uint64_t next = d + arcs[a].weight;
      if (next >= m_witness[y]) continue;
      // Only the first touch is recorded, so each entry is reset once.
      if (m_witness[y] == kUnreached) m_witnessTouched.push_back(y);
      m_witness[y] = next;
      HeapPush(m_heap, next, y);
    }
  }
}

// When `from` already has a live arc to `to` at no more than weight, nothing is added and the
// result is true. A dearer arc is hidden and unlinked, and the new shortcut takes its place. The
// result is false only when weight passes 32 bits.
bool Builder::AddShortcut(uint32_t from, uint32_t to, uint64_t weight, uint32_t a, uint32_t b) {
  if (weight > kMaxWeight) return false;
  for (uint32_t existing : m_out[from]) {
    if (arcs[existing].to != to) continue;
    if (arcs[existing].weight <= weight) return true;
    hidden[existing] = 1;
    Remove(m_out[from], existing);
    Remove(m_in[to], existing);
    // Live arcs are unique per pair, because links were merged and shortcuts replace dearer arcs,
    // so one match is enough.
    break;
  }
  const auto id = static_cast<uint32_t>(arcs.size());
  arcs.push_back(Arc{from, to, static_cast<uint32_t>(weight), a, b});
  hidden.push_back(0);
  m_out[from].push_back(id);
  m_in[to].push_back(id);
  return true;
}

uint32_t Builder::Shortcuts(uint32_t v, bool apply, bool& failed) {
  uint64_t longestOut = 0;
  // No path u→v→x costs more than the in-arc's weight plus the dearest out-arc, so the witness
  // search needs to go no further than that sum.
  for (uint32_t b : m_out[v]) longestOut = std::max<uint64_t>(longestOut, arcs[b].weight);
  uint32_t count = 0;
  // Copies: adding shortcuts changes the neighbours' lists, never v's.
  for (size_t i = 0; i < m_in[v].size(); ++i) {
    const uint32_t a = m_in[v][i];
    const uint32_t u = arcs[a].from;
    const uint64_t first = arcs[a].weight;
    Witness(u, v, first + longestOut);
    for (size_t j = 0; j < m_out[v].size(); ++j) {
      const uint32_t b = m_out[v][j];
      const uint32_t x = arcs[b].to;
      // A path back to its own tail needs no shortcut.
      if (x == u) continue;
      const uint64_t through = first + arcs[b].weight;
      // A witness path as cheap as going through v makes the shortcut unneeded. For example, an
      // in-arc of 5 and an out-arc of 7 give 12, so a witness distance of 12 adds nothing.
      if (m_witness[x] <= through) continue;
      ++count;
      if (apply && !AddShortcut(u, x, through, a, b)) failed = true;
    }
    // Clears only the entries this search touched, so the next search starts clean without a pass
    // over every direction.
    for (uint32_t t : m_witnessTouched) m_witness[t] = kUnreached;
    m_witnessTouched.clear();
  }
  return count;
}

bool Builder::Contract() {
  const auto directions = static_cast<uint32_t>(m_out.size());
  rank.assign(directions, 0);
  bool failed = false;
  // (priority, direction), the least first; priorities are recomputed when taken (lazily).
  std::vector<std::pair<int64_t, uint32_t>> queue;
  queue.reserve(directions);
  // Initial priorities simulate contraction (apply false) and add no arcs.
  for (uint32_t v = 0; v < directions; ++v) queue.emplace_back(Priority(v, failed), v);
  std::make_heap(queue.begin(), queue.end(), std::greater<>());
  uint32_t next = 0;
  while (!queue.empty() && !failed) {
    std::pop_heap(queue.begin(), queue.end(), std::greater<>());
    const uint32_t v = queue.back().second;
    queue.pop_back();
    const int64_t priority = Priority(v, failed);
    // The recomputed priority may have risen since v was queued; if it is now above the least
    // queued one, v goes back in instead of being contracted.
    if (!queue.empty() && priority > queue.front().first) {
      queue.emplace_back(priority, v);
      std::push_heap(queue.begin(), queue.end(), std::greater<>());
      continue;
    }
    Shortcuts(v, true, failed);
    m_contracted[v] = 1;
    rank[v] = next++;
    // v's neighbours lose their arcs to v; their removed count and level rise, which raises their
    // later priority.
    for (uint32_t a : m_in[v]) {
      const uint32_t u = arcs[a].from;
      Remove(m_out[u], a);
      ++m_removed[u];
      m_level[u] = std::max(m_level[u], m_level[v] + 1);
    }
    for (uint32_t b : m_out[v]) {
      const uint32_t x = arcs[b].to;
      Remove(m_in[x], b);
      ++m_removed[x];
      m_level[x] = std::max(m_level[x], m_level[v] + 1);
    }
    // Swapping with an empty vector frees the lists' memory, not just their contents.
    std::vector<uint32_t>().swap(m_in[v]);
    std::vector<uint32_t>().swap(m_out[v]);
  }
  return !failed;
}

}  // namespace

jRouteCosts RouteCostsOf(const jRouteSearchOptions& options, uint32_t penaltyScale) {
  jRouteCosts costs;
  costs.distanceMode = options.shortestDistance;
  // Closed directions are kept only in distance mode when both turn bans and one-way are ignored.
  costs.skipClosed = !costs.distanceMode || !(options.ignoreTurnBans && options.ignoreOneWay);
  // Banned links are excluded unless this is distance mode with turn bans ignored.
  costs.bannedMask = !costs.distanceMode || !options.ignoreTurnBans ? jRouterLink::kBannedBit : 0u;
  std::fill_n(costs.penalty, 256, uint64_t{0});
  if (!costs.distanceMode) {
    const uint64_t scale = penaltyScale;
    // By default, class cls costs cls × scale (with scale 4, class 10 costs 40); the named turn
    // classes are then overwritten from the options.
    for (uint32_t cls = 0; cls < 256; ++cls) costs.penalty[cls] = cls * scale;
    costs.penalty[jRouterLink::kNoPenalty] = 0;
    costs.penalty[jRouterLink::kStraight] = NonNegative(options.cross2Forward) * scale;
    costs.penalty[jRouterLink::kWithTraffic] = NonNegative(options.cross2Right) * scale;
    costs.penalty[jRouterLink::kAcrossTraffic] = NonNegative(options.cross2Left) * scale;
    costs.penalty[jRouterLink::kUTurn] = NonNegative(options.cross2UTurn) * scale;
  }
  // Entering a road open only to reach places on it, in either mode: as much as the dearest
  // road, so a route through it loses to any detour the map holds.
  costs.penalty[jRouterLink::kDestinationOnly] = jRouterEdge::kMaxCost;
  return costs;
}

uint64_t jRouteHierarchy::GraphFingerprint(const jRouter& router) {
  return Fingerprint(router, nullptr, nullptr, 0);
}

uint64_t jRouteHierarchy::Fingerprint(const jRouter& router, const uint32_t* patched,
                                      const uint32_t* original, uint32_t patchedCount) {
  const uint32_t n = router.roadCount;
  const uint64_t links = static_cast<uint64_t>(std::max(router.linkCount, 0));
  const auto* edges = reinterpret_cast<const uint32_t*>(router.edges);
  // Chains CRC-32 over word runs, treated as bytes.
  auto sum = [](uint32_t crc, const uint32_t* words, uint64_t count) {
    return jArchiveInStream::ChecksumOn(crc, reinterpret_cast<const uint8_t*>(words),
                                        count * sizeof(uint32_t));
  };
  // The direction words with the patched ones as they were (patched rises).
  uint32_t edgeSum = 0;
  uint64_t at = 0;
  for (uint32_t i = 0; i < patchedCount; ++i) {
    // Checksums the words up to patched[i], then its original word in place of the patched one,
    // and continues after it. For example, patched {5} sums words 0–4, then original[0], then
    // words 6 onward.
    edgeSum = sum(edgeSum, edges + at, patched[i] - at);
    edgeSum = sum(edgeSum, &original[i], 1);
    at = uint64_t{patched[i]} + 1;
  }
  // 3n words cover the 2n direction words and the n road words.
  edgeSum = sum(edgeSum, edges + at, 3 * uint64_t{n} - at);
  // The reserved link range, where Route reads the start's list, is left out; only the graph's own
  // links past it count.
  const uint32_t linkSum =
      sum(0, reinterpret_cast<const uint32_t*>(router.links) + kReservedLinks, links);
  // The edge CRC goes in the high half and the link CRC in the low half.
  return (uint64_t{edgeSum} << 32) | linkSum;
}

std::unique_ptr<jRouteHierarchy> jRouteHierarchy::Build(const jRouter& router,
                                                        const jRouteCosts& costs) {
  // A non-zero save count means an attachment has patched the graph's words, so the hierarchy
  // would be made over the wrong costs.
  if (!router.HasGraph() || router.links == nullptr || router.linkHeads == nullptr ||
      router.roadCount > kMaxRoadCount || router.startSaveCount != 0 ||
      router.finishSaveCount != 0) {
    return nullptr;
  }
  try {
    Builder builder(router, costs);
    if (!builder.AddGraphArcs()) return nullptr;
    // Counts the graph arcs before any shortcut is added.
    const auto original = static_cast<uint32_t>(builder.arcs.size());
    if (!builder.Contract()) return nullptr;

    std::unique_ptr<jRouteHierarchy> h(new jRouteHierarchy);
    const uint32_t n = router.roadCount;
    const uint32_t directions = 2 * n;
    h->m_costs = costs;
    h->m_directionCount = directions;
    h->m_originalArcs = original;
    // Group: upward arcs by tail, downward ones by head, the hidden ones last.
    const std::vector<Arc>& arcs = builder.arcs;
    const std::vector<uint32_t>& rank = builder.rank;
    // A counting sort: each group's count lands at its index + 1, and prefix sums turn the counts
    // into start offsets.
    h->m_upFirst.assign(directions + 1, 0);
    h->m_downFirst.assign(directions + 1, 0);
    for (size_t a = 0; a < arcs.size(); ++a) {
      if (builder.hidden[a] != 0) {
        continue;
      } else if (rank[arcs[a].to] > rank[arcs[a].from]) {
        ++h->m_upFirst[arcs[a].from + 1];
      } else {
        ++h->m_downFirst[arcs[a].to + 1];
      }
    }
    for (uint32_t d = 0; d < directions; ++d) h->m_upFirst[d + 1] += h->m_upFirst[d];
    // Downward offsets continue where the upward ones end, so both index the same arc array.
    h->m_downFirst[0] = h->m_upFirst[directions];
    for (uint32_t d = 0; d < directions; ++d) h->m_downFirst[d + 1] += h->m_downFirst[d];
    // Per-direction write cursors, started at each group's offset.
    std::vector<uint32_t> upAt(h->m_upFirst.begin(), h->m_upFirst.end() - 1);
    std::vector<uint32_t> downAt(h->m_downFirst.begin(), h->m_downFirst.end() - 1);
    uint32_t hiddenAt = h->m_downFirst[directions];
    // Maps a builder arc index to its stored index. Hidden arcs are kept, because a shortcut made
    // before one was hidden may name it as a child.
    std::vector<uint32_t> newId(arcs.size());
    for (size_t a = 0; a < arcs.size(); ++a) {
      if (builder.hidden[a] != 0) {
        newId[a] = hiddenAt++;
      } else if (rank[arcs[a].to] > rank[arcs[a].from]) {
        newId[a] = upAt[arcs[a].from]++;
      } else {
        newId[a] = downAt[arcs[a].to]++;
      }
    }
    h->m_arcs.resize(arcs.size());
    h->m_arcCount = static_cast<uint32_t>(arcs.size());
    for (size_t a = 0; a < arcs.size(); ++a) {
      Arc arc = arcs[a];
      // Child references are renumbered with newId, so shortcuts still point at their parts after
      // the reorder.
      if (arc.childA != kNoChild) {
        arc.childA = newId[arc.childA];
        arc.childB = newId[arc.childB];
      }
      h->m_arcs[newId[a]] = arc;
    }
    // Taken over the unpatched graph, which the save-count check above guarantees.
    h->m_fingerprint = GraphFingerprint(router);
    h->m_linkCount = static_cast<uint32_t>(std::max(router.linkCount, 0));
    return h;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool jRouteHierarchy::GetArc(uint32_t a, Arc& arc) {
  if (m_file == nullptr) {
    arc = m_arcs[a];
    return true;
  }
  // In the file, arc a lies at m_arcsAt + a × sizeof(Arc).
  return m_file->Read(m_arcsAt + uint64_t{a} * sizeof(Arc), &arc, sizeof arc);
}

bool jRouteHierarchy::ArcsOf(uint32_t u, bool up, uint32_t& begin, uint32_t& end) {
  if (m_file == nullptr) {
    const auto& first = up ? m_upFirst : m_downFirst;
    begin = first[u];
    end = first[u + 1];
    return true;
  }
  uint32_t both[2];
  // Reads offsets u and u + 1 in one read: the end of u's range is the start of u + 1's.
  if (!m_file->Read((up ? m_upAt : m_downAt) + uint64_t{u} * sizeof(uint32_t), both, sizeof both)) {
    return false;
  }
  begin = both[0];
  end = both[1];
  return true;
}

bool jRouteHierarchy::Unpack(uint32_t arc, std::vector<uint32_t>& out, size_t limit) {
  // A shortcut stands for its two arcs, joined end to end (checked here: a stored hierarchy is
  // read unchecked); a sound one takes at most two steps an unpacked direction, and the bound
  // stops a malformed one.
  const uint32_t arcCount = m_arcCount;
  if (arc >= arcCount) return false;
  std::vector<uint32_t> stack{arc};
  size_t steps = 0;
  while (!stack.empty()) {
    // Each leaf and each shortcut costs one step, so a sound arc unpacking to at most limit
    // directions stays under 2 × limit + 2.
    if (++steps > 2 * limit + 2) return false;
    Arc a;
    if (!GetArc(stack.back(), a)) return false;
    stack.pop_back();
    if (a.childA == kNoChild) {
      if (out.size() >= limit) return false;
      // Only the arc's head is appended; its tail is already the last entry of out.
      out.push_back(a.to);
      continue;
    }
    if (a.childA >= arcCount || a.childB >= arcCount) return false;
    Arc first, second;
    if (!GetArc(a.childA, first) || !GetArc(a.childB, second)) return false;
    if (first.from != a.from || first.to != second.from || second.to != a.to) return false;
    // childB is pushed first so that childA comes off the stack first, keeping the directions in
    // route order.
    stack.push_back(a.childB);
    stack.push_back(a.childA);
  }
  return true;
}

namespace {

// Records of the scratch table made at a query's first; a route across the country reaches a
// few hundred directions.
constexpr size_t kFirstReachSlots = 1024;

// Hashes the direction and masks it to the table's size; the size is a power of two, so mask is
// size - 1.
size_t ReachSlot(uint32_t d, size_t mask) {
  return static_cast<size_t>((d * 0x9E3779B1u) >> 7) & mask;
}

}  // namespace

const jRouteHierarchy::Reach* jRouteHierarchy::FindReach(uint32_t d) const {
  if (m_reach.empty()) return nullptr;
  const size_t mask = m_reach.size() - 1;
  // Linear probing. A slot stamped by another query counts as free and ends the chain; the table
  // is never more than half full, so the loop always meets one.
  for (size_t i = ReachSlot(d, mask);; i = (i + 1) & mask) {
    const Reach& r = m_reach[i];
    if (r.stamp != m_stamp) return nullptr;
    if (r.direction == d) return &r;
  }
}

jRouteHierarchy::Reach* jRouteHierarchy::ReachOf(uint32_t d) {
  // Grows before inserting, so the table stays at most half full. For example, 1024 slots with 511
  // records do not grow, since 2 × 512 = 1024; the next insertion, 2 × 513 > 1024, grows the table
  // to 2048.
  if (2 * (size_t{m_reachCount} + 1) > m_reach.size()) {
    // Grown to twice the size (the first query's table made), this query's records moved over.
    std::vector<Reach> grown;
    try {
      // An empty table becomes kFirstReachSlots and later ones double, so the size stays a power
      // of two.
      grown.assign(std::max(kFirstReachSlots, 2 * m_reach.size()), Reach{});
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    const size_t mask = grown.size() - 1;
    for (const Reach& r : m_reach) {
      if (r.stamp != m_stamp) continue;
      size_t i = ReachSlot(r.direction, mask);
      while (grown[i].stamp == m_stamp) i = (i + 1) & mask;
      grown[i] = r;
    }
    m_reach.swap(grown);
  }
  const size_t mask = m_reach.size() - 1;
  size_t i = ReachSlot(d, mask);
  for (; m_reach[i].stamp == m_stamp; i = (i + 1) & mask) {
    if (m_reach[i].direction == d) return &m_reach[i];
  }
  ++m_reachCount;
  // A new record starts unreached from both sides, with no arcs, stamped as this query's own.
  m_reach[i] = Reach{kUnreached, kUnreached, kNoArc, kNoArc, d, m_stamp};
  return &m_reach[i];
}

jRouteHierarchy::~jRouteHierarchy() = default;

bool jRouteHierarchy::Route(jRouter& router, const jRouteCosts& costs,
                            const uint32_t* partDirection, const uint64_t* partUnits,
                            uint32_t partCount, const uint32_t* finishDirections,
                            uint32_t finishCount, int& found, uint64_t& cost, uint32_t& settled) {
  const uint32_t n = router.roadCount;
  const uint32_t directions = 2 * n;
  // Any mismatch of costs, size or links, or more than two finish directions, leaves the question
  // to the plain search.
  if (!(costs == m_costs) || directions != m_directionCount || router.links == nullptr ||
      router.linkHeads == nullptr || finishCount > 2) {
    return false;
  }
  // The start's directions: the targets of direction 0's list past its placeholder.
  uint32_t starts[4];
  uint32_t startCount = 0;
  {
    const uint32_t head = router.linkHeads[0];
    const uint32_t count = head & 0xFFu;
    const uint32_t first = head >> 8;
    // The count includes the placeholder, so at most 3 entries means at most two start directions;
    // all four patched slots can then hold two starts and two finishes.
    if (first + count > kReservedLinks || count > 3) return false;
    for (uint32_t l = first + 1; l < first + count; ++l) {
      starts[startCount++] = router.links[l].Target();
    }
  }
  const jRouterEdge* edges = router.edges;
  uint32_t patched[4];
  uint32_t patchedCount = 0;
  for (uint32_t i = 0; i < startCount; ++i) patched[patchedCount++] = starts[i];
  for (uint32_t i = 0; i < finishCount; ++i) {
    const uint32_t f = finishDirections[i];
    for (uint32_t j = 0; j < startCount; ++j) {
      // One direction both start and finish: its words serve whichever went on last.
      if (starts[j] == f) return false;
    }
    patched[patchedCount++] = f;
  }
  for (uint32_t i = 0; i < patchedCount; ++i) {
    // Each end must be a real direction, not a placeholder and not out of range.
    if (patched[i] == 0 || patched[i] == n || patched[i] >= directions) return false;
  }
  // An insertion sort into rising order, which Fingerprint and the later binary_search both need.
  for (uint32_t i = 1; i < patchedCount; ++i) {
    for (uint32_t j = i; j > 0 && patched[j - 1] > patched[j]; --j) {
      std::swap(patched[j - 1], patched[j]);
    }
  }
  // The patched directions' words as they were, from the attachments' save area.
  uint32_t original[4];
  for (uint32_t i = 0; i < patchedCount; ++i) {
    const uint32_t d = patched[i];
    const uint32_t* saved = nullptr;
    // Start saves come in pairs of (direction, word) and finish saves in groups of four with the
    // word after the direction; a later match overrides an earlier one.
    for (int w = 0; w + 2 <= router.startSaveCount; w += 2) {
      if (router.saveArea[w] == d) saved = &router.saveArea[w + 1];
    }
    for (int w = 0; w + 4 <= router.finishSaveCount; w += 4) {
      if (router.saveArea[kFinishSaveStart + w] == d)
        saved = &router.saveArea[kFinishSaveStart + w + 1];
    }
    if (saved == nullptr) return false;
    // Rebuilds the original word from the current low byte and the saved value above it.
    original[i] = (router.edges[d].word & 0xFFu) | (*saved << 8);
  }
  if (router.linkCount < 0 || static_cast<uint32_t>(router.linkCount) != m_linkCount ||
      Fingerprint(router, patched, original, patchedCount) != m_fingerprint) {
    return false;
  }
  // What expanding d charged when the hierarchy was made.
  auto baseCharge = [&](uint32_t d) -> uint64_t {
    // Distance mode reads road lengths from roadInfo, which attachments do not patch here; cost
    // mode restores the original word of a patched direction.
    if (costs.distanceMode) return router.roadInfo[d < n ? d : d - n] >> 8;
    for (uint32_t i = 0; i < patchedCount; ++i) {
      if (patched[i] == d) return (original[i] >> 8) & jRouterEdge::kMaxCost;
    }
    return edges[d].Cost();
  };

  auto chargeNow = [&](uint32_t d) -> uint64_t {
    if (!costs.distanceMode) return edges[d].Cost();
    // An attachment's part counts its given units instead of the whole road's length.
    for (uint32_t i = 0; i < partCount; ++i) {
      if (partDirection[i] == d) return partUnits[i];
    }
    return router.roadInfo[d < n ? d : d - n] >> 8;
  };
  auto open = [&](uint32_t d) { return !(costs.skipClosed && edges[d].IsClosed()); };

  try {
    // Raising the stamp frees every older record without clearing the table; only a wrap clears
    // it.
    if (++m_stamp == 0) {
      // The stamps wrapped: every record free again.
      std::fill(m_reach.begin(), m_reach.end(), Reach{});
      m_stamp = 1;
    }
    m_reachCount = 0;
    // The start's directions count their part instead of the whole cost the arcs leaving them
    // carry; lift every start so that no distance falls below 0, and take the lift off at the end.
    uint64_t lift = 0;
    for (uint32_t i = 0; i < startCount; ++i) {
      const uint64_t base = baseCharge(starts[i]);
      const uint64_t now = chargeNow(starts[i]);
      // For example, a base of 50 and a current charge of 20 make the lift 30. The start's seed is
      // then 20 + 30 - 50 = 0, and its arcs, charging 50, bring it to the true 20 plus the lift.
      if (base > now) lift = std::max(lift, base - now);
    }
    Heap forward, backward;
    for (uint32_t i = 0; i < startCount; ++i) {
      const uint32_t s = starts[i];
      if (!open(s)) continue;
      const uint64_t d = chargeNow(s) + lift - baseCharge(s);
      Reach* r = ReachOf(s);
      if (r == nullptr) return false;
      if (d >= r->forward) continue;
      r->forward = d;
      HeapPush(forward, d, s);
    }
    for (uint32_t i = 0; i < finishCount; ++i) {
      const uint32_t f = finishDirections[i];
      if (!open(f)) continue;
      // The arcs charge their tail, not their head, so the finish's own charge is added at its
      // seed.
      const uint64_t d = chargeNow(f);
      Reach* r = ReachOf(f);
      if (r == nullptr) return false;
      if (d >= r->backward) continue;
      r->backward = d;
      HeapPush(backward, d, f);
    }
    uint64_t best = kUnreached;
    uint32_t meet = kNoArc;
    const uint32_t arcCount = m_arcCount;
    settled = 0;
    while (true) {
      const uint64_t topForward = forward.empty() ? kUnreached : forward.front().first;
      const uint64_t topBackward = backward.empty() ? kUnreached : backward.front().first;
      // Once the smaller top reaches best, neither side can find a cheaper meeting.
      if ((forward.empty() && backward.empty()) || std::min(topForward, topBackward) >= best) {
        break;
      }
      // The side with the smaller top moves next.
      const bool forwardTurn = topForward <= topBackward;
      Heap& heap = forwardTurn ? forward : backward;
      const auto [d, u] = HeapPop(heap);
      const Reach* ru = FindReach(u);
      if (ru == nullptr) return false;
      // A popped entry dearer than the recorded distance is stale.
      if (d > (forwardTurn ? ru->forward : ru->backward)) continue;
      ++settled;
      if (ru->forward != kUnreached && ru->backward != kUnreached &&
          ru->forward + ru->backward < best) {
        best = ru->forward + ru->backward;
        meet = u;
      }
      uint32_t begin = 0, end = 0;
      if (!ArcsOf(u, forwardTurn, begin, end) || begin > end || end > arcCount) return false;
      for (uint32_t a = begin; a < end; ++a) {
        Arc arc;
        if (!GetArc(a, arc)) return false;
        const uint32_t x = forwardTurn ? arc.to : arc.from;
        // Each arc must start (or, going backward, end) at u, and its other end must be in range;
        // a stored hierarchy is read unchecked.
        if ((forwardTurn ? arc.from : arc.to) != u || x >= directions) return false;
        const uint64_t next = d + arc.weight;
        Reach* rx = ReachOf(x);
        if (rx == nullptr) return false;
        uint64_t& known = forwardTurn ? rx->forward : rx->backward;
        if (next >= known) continue;
        known = next;
        (forwardTurn ? rx->forwardArc : rx->backwardArc) = a;
        HeapPush(heap, next, x);
        const uint64_t other = forwardTurn ? rx->backward : rx->forward;
        if (other != kUnreached && next + other < best) {
          best = next + other;
          meet = x;
        }
      }
    }
    found = 0;
    cost = 0;
    if (meet == kNoArc) {
      // No route: none without the ends' directions in between exists, so none at all.
      jFree(router.path, __FILE__, __LINE__);
      router.path = nullptr;
      router.pathCount = 0;
      return true;
    }
    // The directions from the start to the finish.
    // (Every arc named in reach was read by this search, so it can be read again.)
    std::vector<uint32_t> chain;
    Arc step;
    auto arcTo = [&](uint32_t d, bool forward) {
      const Reach* r = FindReach(d);
      return r == nullptr ? kNoArc : (forward ? r->forwardArc : r->backwardArc);
    };
    // Walks forward arcs from meet back to a start, moving to each arc's tail; chain holds the
    // arcs in meeting-to-start order.
    for (uint32_t d = meet; arcTo(d, true) != kNoArc; d = step.from) {
      chain.push_back(arcTo(d, true));
      if (chain.size() > directions || !GetArc(chain.back(), step)) return false;
    }
    std::vector<uint32_t> route;
    // The route begins at the tail of the last arc walked, or at meet itself when no forward arc
    // led there.
    route.push_back(chain.empty() ? meet : step.from);
    for (auto a = chain.rbegin(); a != chain.rend(); ++a) {
      if (!Unpack(*a, route, directions)) return false;
    }
    size_t back = 0;
    // Walks backward arcs from meet to a finish, following each arc's head; the count is bounded
    // to stop a cycle.
    for (uint32_t d = meet; arcTo(d, false) != kNoArc; d = step.to) {
      const uint32_t arc = arcTo(d, false);
      if (++back > directions || !Unpack(arc, route, directions) || !GetArc(arc, step)) {
        return false;
      }
    }
    // The route counted again over the graph as the plain search counts it; it must use the
    // ends' directions only at its ends and cost what the hierarchy says.
    uint64_t total = 0;
    const uint64_t linkEnd = static_cast<uint64_t>(std::max(router.linkCount, 0)) + kReservedLinks;
    for (size_t i = 0; i < route.size(); ++i) {
      const uint32_t d = route[i];
      if (d == 0 || d == n || d >= directions || !open(d)) return false;
      const bool inner = i > 0 && i + 1 < route.size();
      // A patched direction inside the route would have been charged with its patched words, so
      // such a route is refused.
      if (inner && std::binary_search(patched, patched + patchedCount, d)) return false;
      total += chargeNow(d);
      if (i + 1 == route.size()) break;
      const uint32_t head = router.linkHeads[d];
      const uint32_t count = head & 0xFFu;
      const uint32_t first = head >> 8;
      if (count <= 1 || first + count > linkEnd) return false;
      uint64_t turn = kUnreached;
      // The turn costs the cheapest unbanned link to the next direction, as the plain search would
      // take it.
      for (uint32_t l = first + 1; l < first + count; ++l) {
        const uint32_t link = router.links[l].word;
        if ((link & costs.bannedMask) != 0) continue;
        if (((link >> 8) & jRouterLink::kTargetMask) != route[i + 1]) continue;
        turn = std::min(turn, costs.penalty[link & 0xFFu]);
      }
      if (turn == kUnreached) return false;
      total += turn;
    }
    if (std::find(starts, starts + startCount, route.front()) == starts + startCount ||
        std::find(finishDirections, finishDirections + finishCount, route.back()) ==
            finishDirections + finishCount ||
        total + lift != best) {
      return false;
    }
    const auto count = static_cast<uint32_t>(route.size());
    auto* path = static_cast<int32_t*>(
        jAlloc(count * static_cast<uint32_t>(sizeof(int32_t)), __FILE__, __LINE__));
    if (path == nullptr) return false;
    // Written finish first. d < n is stored as -d and d ≥ n as d - n: with n = 10, d = 3 gives -3
    // and d = 13 gives 3.
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t d = route[count - 1 - i];
      path[i] = d < n ? -static_cast<int32_t>(d) : static_cast<int32_t>(d - n);
    }
    // The old path is freed only after the new one is allocated, so a failed allocation leaves it
    // in place.
    jFree(router.path, __FILE__, __LINE__);
    router.path = path;
    router.pathCount = static_cast<int32_t>(count);
    found = static_cast<int>(count);
    cost = total;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
