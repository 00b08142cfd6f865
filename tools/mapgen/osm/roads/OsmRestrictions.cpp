/*
 * Builds, for each OpenStreetMap turn restriction, the list of turns it bans on the imported road
 * network, each turn a pair of an arriving and a leaving part of chart objects at the via node. A
 * NetworkIndex sorts the objects by way and by end node, so the restriction's from- and to-ways
 * can be matched to the object ends at the via node. BannedPairs picks the turns a restriction
 * means, using turn angles where the roles leave a choice. BuildTurnBans runs the restrictions in
 * relation id order and counts each one it leaves out in `skipped` under a reason. A last pass
 * then drops the "no_*" bans that contradict an "only_*" restriction.
 */
#include "tools/mapgen/osm/roads/OsmRestrictions.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/geometry/jTrig.h"

namespace osmimport {

namespace {

// An object end at a node: the object leaves the node forwards when it starts there.
struct NodeEnd {
  int64_t node;
  uint32_t object;  // chart object index
  bool atStart;

  // Ordering by node first keeps all ends of one node in a single run, which EndsAt reads with one
  // lower_bound.
  bool operator<(const NodeEnd& other) const {
    return std::tie(node, object, atStart) < std::tie(other.node, other.object, other.atStart);
  }
};

class NetworkIndex {
 public:
  // Each object adds two ends, so an object whose first and last node are the same appears twice
  // in that node's run.
  explicit NetworkIndex(const OsmRoadNetwork& network) {
    for (size_t i = 0; i < network.objects.size(); ++i) {
      const OsmRoadObject& object = network.objects[i];
      const uint32_t chartObject = OsmRoadNetwork::ChartObject(i);
      m_ways.emplace_back(object.way, chartObject);
      m_ends.push_back({object.firstNode, chartObject, true});
      m_ends.push_back({object.lastNode, chartObject, false});
    }
    std::sort(m_ways.begin(), m_ways.end());
    std::sort(m_ends.begin(), m_ends.end());
  }

  bool HasWay(int64_t way) const {
    // Pairs compare by way first, so (way, 0) sorts at or before every entry of that way, and
    // lower_bound lands on its first one.
    const auto it = std::lower_bound(m_ways.begin(), m_ways.end(), std::make_pair(way, 0u));
    return it != m_ways.end() && it->first == way;
  }

  std::vector<NodeEnd> EndsAt(int64_t node) const {
    // Object 0 and atStart false make the least key for this node, so the scan starts at the
    // node's first end.
    const auto first = std::lower_bound(m_ends.begin(), m_ends.end(), NodeEnd{node, 0, false});
    std::vector<NodeEnd> ends;
    for (auto it = first; it != m_ends.end() && it->node == node; ++it) ends.push_back(*it);
    return ends;
  }

  bool OfWay(uint32_t object, int64_t way) const {
    // Needs the exact (way, object) pair, unlike HasWay, which matches any object of the way.
    return std::binary_search(m_ways.begin(), m_ways.end(), std::make_pair(way, object));
  }

 private:
  std::vector<std::pair<int64_t, uint32_t>> m_ways;  // (way, chart object)
  std::vector<NodeEnd> m_ends;
};

bool StartsWith(const std::string& text, const char* prefix) {
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  return text.rfind(prefix, 0) == 0;
}

// "except" lists vehicles separated by ';'.
bool ExceptsCars(const std::string& except) {
  size_t start = 0;
  // `<=` lets the item after the last ';' be read too; an empty list gives one empty item and so
  // false.
  while (start <= except.size()) {
    size_t end = except.find(';', start);
    if (end == std::string::npos) end = except.size();
    std::string item = except.substr(start, end - start);
    // Trims spaces at both ends: for example " motorcar" becomes "motorcar", and an item of spaces
    // only becomes empty.
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (item == "motorcar" || item == "motor_vehicle" || item == "vehicle") return true;
    start = end + 1;
  }
  return false;
}

// The sense a restriction's value gives its turn.
enum class TurnSense { Any, Left, Right, Straight, UTurn };

TurnSense SenseOf(const std::string& restriction) {
  // The sense is the text after the first underscore: "no_left_turn" gives Left,
  // "only_straight_on" gives Straight, "no_u_turn" gives UTurn, and "no_entry" gives Any.
  const size_t underscore = restriction.find('_');
  const std::string turn = underscore == std::string::npos ? "" : restriction.substr(underscore + 1);
  if (turn == "left_turn") return TurnSense::Left;
  if (turn == "right_turn") return TurnSense::Right;
  if (turn == "straight_on") return TurnSense::Straight;
  if (turn == "u_turn") return TurnSense::UTurn;
  return TurnSense::Any;
}

// The turn from an arriving part into a leaving one, in degrees, positive to the right. Chart
// y grows southwards, so a positive cross product turns clockwise on the ground.
double TurnDegrees(const OsmRoadNetwork& network, OsmTurnPart from, OsmTurnPart to) {
  // Chart object indices count from 1 here, and every object needs at least two points.
  const std::vector<mapwriter::ChartPoint>& a = network.objects[from.object - 1].points;
  const std::vector<mapwriter::ChartPoint>& b = network.objects[to.object - 1].points;
  // A reversed arriving part starts at the via node, so its last step runs from a[1] to a[0]; a
  // reversed leaving part ends there and leaves from b.back().
  const mapwriter::ChartPoint a0 = from.reversed ? a[1] : a[a.size() - 2];
  const mapwriter::ChartPoint a1 = from.reversed ? a[0] : a.back();
  const mapwriter::ChartPoint b0 = to.reversed ? b.back() : b[0];
  const mapwriter::ChartPoint b1 = to.reversed ? b[b.size() - 2] : b[1];
  const double ax = static_cast<double>(a1.x) - a0.x;
  const double ay = static_cast<double>(a1.y) - a0.y;
  const double bx = static_cast<double>(b1.x) - b0.x;
  const double by = static_cast<double>(b1.y) - b0.y;
  // atan2 of cross over dot gives the signed angle in (−180, 180]; for example arriving eastwards
  // (1, 0) and leaving southwards (0, 1) gives cross 1, dot 0, so +90, a right turn.
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by) * kDegreesPerRadian;
}

bool Fits(TurnSense sense, double degrees) {
  constexpr double kTurnDegrees = 20.0;
  constexpr double kStraightDegrees = 45.0;
  constexpr double kUTurnDegrees = 135.0;
  // The senses overlap: 30° fits both Right and Straight, while 10° fits Straight but neither Left
  // nor Right.
  switch (sense) {
    case TurnSense::Left:
      return degrees < -kTurnDegrees;
    case TurnSense::Right:
      return degrees > kTurnDegrees;
    case TurnSense::Straight:
      return std::fabs(degrees) <= kStraightDegrees;
    case TurnSense::UTurn:
      return std::fabs(degrees) >= kUTurnDegrees;
    case TurnSense::Any:
      return true;
  }
  return true;
}

// The pairs a restriction bans. Turning back onto the same object is never routed, so it is
// never listed. A way that passes through the via node gives two parts; where the roles leave
// several parts, the restriction's sense picks the pairs it means (all of them when none
// fits). A U-turn restriction bans only turns that do turn back, such as onto the other
// carriageway.
std::vector<std::pair<OsmTurnPart, OsmTurnPart>> BannedPairs(
    const OsmRoadNetwork& network, const OsmRestriction& r, bool only,
    const std::vector<OsmTurnPart>& from, const std::vector<OsmTurnPart>& to,
    const std::vector<OsmTurnPart>& leaving) {
  const TurnSense sense = SenseOf(r.restriction);
  std::vector<std::pair<OsmTurnPart, OsmTurnPart>> meant;
  for (const OsmTurnPart& f : from) {
    for (const OsmTurnPart& t : to) {
      if (t.object != f.object) meant.emplace_back(f, t);
    }
  }
  const bool ambiguous = from.size() > 1 || to.size() > 1;
  // A U-turn is always checked against the geometry; other senses only when several parts make the
  // roles ambiguous.
  if (sense == TurnSense::UTurn || ambiguous) {
    std::vector<std::pair<OsmTurnPart, OsmTurnPart>> fitting;
    for (const auto& pair : meant) {
      if (Fits(sense, TurnDegrees(network, pair.first, pair.second))) fitting.push_back(pair);
    }
    // For other senses an empty filter keeps every meant pair; for a U-turn it keeps none, so
    // nothing that does not turn back is banned.
    if (!fitting.empty() || sense == TurnSense::UTurn) meant = std::move(fitting);
  }
  if (!only) return meant;
  // An "only" turns the meant pairs into bans of every other exit from the same arriving part.
  std::vector<std::pair<OsmTurnPart, OsmTurnPart>> banned;
  for (const OsmTurnPart& f : from) {
    std::vector<OsmTurnPart> allowed;
    for (const auto& [mf, mt] : meant) {
      if (mf == f) allowed.push_back(mt);
    }
    // An arriving part with no allowed exit left gets no ban at all, so it is not shut off
    // entirely.
    if (allowed.empty()) continue;
    for (const OsmTurnPart& exit : leaving) {
      if (exit.object == f.object) continue;
      if (std::find(allowed.begin(), allowed.end(), exit) != allowed.end()) continue;
      banned.emplace_back(f, exit);
    }
  }
  return banned;
}

}  // namespace

// Sorted and unique node ids of the single-node-via restrictions; the other checks of
// BuildTurnBans are not applied here.
std::vector<int64_t> RestrictionViaNodes(const std::vector<OsmRestriction>& restrictions) {
  std::vector<int64_t> nodes;
  for (const OsmRestriction& r : restrictions) {
    if (r.viaType == OsmMemberType::Node && r.viaCount == 1) nodes.push_back(r.via);
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

std::vector<OsmTurnBan> BuildTurnBans(const OsmRoadNetwork& network,
                                      const std::vector<OsmRestriction>& restrictions,
                                      std::map<std::string, int64_t>* skipped) {
  const NetworkIndex index(network);
  std::vector<OsmTurnBan> bans;
  std::vector<bool> banIsNo;  // per ban: from a "no_*" restriction
  // The turns "only_*" restrictions keep open: (arriving part, the exit it must take).
  std::vector<std::pair<OsmTurnPart, OsmTurnPart>> onlyTurns;
  // `skipped` must not be null; every left-out restriction adds one to the count of its reason.
  auto skip = [&](const char* reason) { ++(*skipped)[reason]; };

  std::vector<const OsmRestriction*> sorted;
  for (const OsmRestriction& r : restrictions) sorted.push_back(&r);
  // Stable sort by relation id makes the output order independent of the input order; equal ids
  // keep their input order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const OsmRestriction* a, const OsmRestriction* b) { return a->id < b->id; });

  for (const OsmRestriction* r : sorted) {
    const bool only = StartsWith(r->restriction, "only_");
    if (r->restriction.empty()) {
      skip("turn restrictions for other vehicles only");
      continue;
    }
    if (!only && !StartsWith(r->restriction, "no_")) {
      skip("turn restrictions of unknown kinds");
      continue;
    }
    if (ExceptsCars(r->except)) {
      skip("turn restrictions that except cars");
      continue;
    }
    if (r->viaType == OsmMemberType::Way) {
      skip("via-way turn restrictions");
      continue;
    }
    if (r->viaType != OsmMemberType::Node || r->viaCount != 1 || r->fromWays.empty() ||
        r->toWays.empty() || r->otherMembers != 0 || (only && r->toWays.size() != 1)) {
      skip("malformed turn restrictions");
      continue;
    }
    const auto imported = [&](const std::vector<int64_t>& ways) {
      return std::all_of(ways.begin(), ways.end(), [&](int64_t w) { return index.HasWay(w); });
    };
    if (!imported(r->fromWays) || !imported(r->toWays)) {
      skip("turn restrictions on ways that are no imported road");
      continue;
    }
    const std::vector<NodeEnd> ends = index.EndsAt(r->via);
    std::vector<OsmTurnPart> from;     // arriving at the via node
    std::vector<OsmTurnPart> to;       // leaving it into the to-ways
    std::vector<OsmTurnPart> leaving;  // every exit of the node
    for (const NodeEnd& end : ends) {
      // An object that starts at the via node arrives there run backwards and leaves forwards, and
      // one that ends there does the opposite.
      const OsmTurnPart arriving{end.object, end.atStart};
      const OsmTurnPart exit{end.object, !end.atStart};
      leaving.push_back(exit);
      for (int64_t way : r->fromWays) {
        if (index.OfWay(end.object, way)) from.push_back(arriving);
      }
      for (int64_t way : r->toWays) {
        if (index.OfWay(end.object, way)) to.push_back(exit);
      }
    }
    if (from.empty() || to.empty()) {
      skip("turn restrictions whose ways do not meet at the via node");
      continue;
    }
    OsmTurnBan ban;
    ban.relation = r->id;
    ban.pairs = BannedPairs(network, *r, only, from, to, leaving);
    if (only) {
      // The same meant pairs without the "only" step are the turns this restriction requires, kept
      // for the contradiction pass below.
      const auto kept = BannedPairs(network, *r, false, from, to, leaving);
      onlyTurns.insert(onlyTurns.end(), kept.begin(), kept.end());
    }
    // Sorting by both parts puts equal pairs next to each other, so unique drops the duplicates
    // that several matching ways give.
    std::sort(ban.pairs.begin(), ban.pairs.end(), [](const auto& a, const auto& b) {
      return std::tie(a.first.object, a.first.reversed, a.second.object, a.second.reversed) <
             std::tie(b.first.object, b.first.reversed, b.second.object, b.second.reversed);
    });
    ban.pairs.erase(std::unique(ban.pairs.begin(), ban.pairs.end()), ban.pairs.end());
    if (ban.pairs.empty()) {
      skip("turn restrictions that ban no turn a route could take (U-turns onto the same road)");
      continue;
    }
    bans.push_back(std::move(ban));
    banIsNo.push_back(!only);
  }
  // A "no_*" restriction that bans the turn an "only_*" one requires leaves the arriving road
  // no way on: the "only" wins, and the "no" loses that turn.
  std::vector<OsmTurnBan> resolved;
  // This runs only after every "only" turn is collected, so a "no" loses a turn regardless of
  // which relation id comes first.
  for (size_t i = 0; i < bans.size(); ++i) {
    OsmTurnBan& ban = bans[i];
    if (banIsNo[i]) {
      const auto contradicts = [&](const std::pair<OsmTurnPart, OsmTurnPart>& pair) {
        return std::find(onlyTurns.begin(), onlyTurns.end(), pair) != onlyTurns.end();
      };
      const size_t before = ban.pairs.size();
      ban.pairs.erase(std::remove_if(ban.pairs.begin(), ban.pairs.end(), contradicts),
                      ban.pairs.end());
      if (ban.pairs.size() != before) {
        skip("\"no\" turn restrictions that ban a turn an \"only\" one requires (the \"only\" wins)");
      }
      // A "no" ban left empty is dropped without a second count beyond the contradiction one
      // above.
      if (ban.pairs.empty()) continue;
    }
    resolved.push_back(std::move(ban));
  }
  return resolved;
}

}  // namespace osmimport
