// The next manoeuvre of the route, chosen from the router's steps, its distance and its prompts.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/jManeuverList.h"
#include "engine/route/jRouteRoads.h"

namespace {

enum Kind : int16_t {
  kNone = 0,
  kFinish = 1,
  kLeft = 3,
  kRight = 4,
  kKeepLeft = 5,
  kKeepRight = 6,
  kUturn = 7,
  kCircle = 8,
  kExit = 9,
  kStopOver = 10,
};
constexpr int16_t kSidePass = kSidePassExits;
constexpr int32_t kRoundaboutPairM = 50;
// A branch turned at least this far from the way ahead leads back.
constexpr int kFlareBackDeg = 90;
constexpr int32_t kFollowingWalkM = 200;
constexpr int32_t kMergeM = 74;
constexpr int32_t kFollowingDropM = 101;
// A street shorter than this is named by the one after it.
constexpr int32_t kShortStreetM = 25;

int Allowed(const jRouteStep& step) { return step.flags & 0xF; }
int Forbidden(const jRouteStep& step) { return step.flags >> 4; }
int Kind4(const jRouteStep& step) { return step.kind & 0xF; }
bool IsEnd(const jRouteStep& step) { return Allowed(step) == 0 && step.lengthM == 0; }
bool IsLeftSide(int16_t kind) { return kind == kLeft || kind == kKeepLeft; }
bool IsRightSide(int16_t kind) { return kind == kRight || kind == kKeepRight; }

struct Choice {
  int16_t kind = kNone;
  int16_t following = kNone;
  int16_t exits = 0;
  int32_t step = -1;
};

class Chooser {
 public:
  // ringAnnounced: the car drives on a roundabout whose "Circle" was the manoeuvre before.
  Chooser(const jRouter& router, int threshold, bool leftTraffic, int16_t endKind,
          bool ringAnnounced)
      : r(router), th(threshold), left(leftTraffic), endKind(endKind),
        ringAnnounced(ringAnnounced) {}

  Choice Choose() {
    Choice c;
    for (int32_t s = 0; s < r.stepCount; ++s) {
      const int16_t kind = KindAt(s, c);
      if (kind == kNone) continue;
      c.kind = kind;
      c.step = s;
      break;
    }
    if (c.kind == kNone) {
      if (r.stepCount < kMaxRouteSteps) c.kind = endKind;
      return c;
    }
    if (c.kind == endKind && IsEnd(r.steps[c.step])) return c;
    const jRouteStep& m = r.steps[c.step];
    // A turn with a road further out on its side is a keep.
    if (c.kind == kLeft && std::abs(m.turnAngleDeg) < th + 90) {
      for (int i = 0; i < Allowed(m); ++i) {
        const int16_t b = m.allowedAnglesDeg[i];
        if (b < m.turnAngleDeg && std::abs(b) < 180 - th) c.kind = kKeepLeft;
      }
    } else if (c.kind == kRight && std::abs(m.turnAngleDeg) < th + 90) {
      for (int i = 0; i < Allowed(m); ++i) {
        const int16_t b = m.allowedAnglesDeg[i];
        if (b > m.turnAngleDeg && std::abs(b) < 180 - th) c.kind = kKeepRight;
      }
    }
    if (c.kind >= kLeft && c.kind <= kKeepRight) Following(c);
    // Turning round.
    const int16_t angle = m.turnAngleDeg;
    if (!left && ((c.kind == kRight && angle == 180) ||
                  ((c.kind == kLeft || c.kind == kKeepLeft) && angle <= th - 180))) {
      c.kind = kUturn;
    }
    if (left && ((c.kind == kLeft && std::abs(angle) == 180) ||
                 ((c.kind == kRight || c.kind == kKeepRight) && angle >= 180 - th))) {
      c.kind = kUturn;
    }
    return c;
  }

 private:
  // The kind of the road after junction s: the next step's arriving road.
  int KindAfter(int32_t s) const {
    const int32_t index = r.steps[s].pathIndex - 1;
    if (index < 0 || r.chart == nullptr) return 0;
    return RoadTypeOf(*r.chart, r, static_cast<uint32_t>(std::abs(r.path[index]))) & 0xF;
  }

  int16_t KindAt(int32_t s, Choice& c) const {
    const jRouteStep& st = r.steps[s];
    if (IsEnd(st)) return endKind;
    const int in = Kind4(st);
    const int out = KindAfter(s);
    const int16_t own = st.turnAngleDeg;
    if (in == jRoadType::kTurnaround && out == jRoadType::kTurnaround) return kNone;
    // A roundabout is one manoeuvre: its own junctions are no turns, and its exit was said with
    // the "Circle" whatever the exit's angle; "Exit" only for a car that was on it from the start.
    if (in == jRoadType::kRoundabout) {
      return (out == jRoadType::kRoundabout || ringAnnounced) ? kNone : kExit;
    }
    if (FlareMeetsItsRoad(s)) return kNone;
    if (Allowed(st) > 0 && ((out == jRoadType::kRamp && in != jRoadType::kRamp) ||
                            (in == jRoadType::kSideRoad && out != jRoadType::kSideRoad))) {
      const bool toLeft = Allowed(st) == 1 ? own < st.allowedAnglesDeg[0] : own < 0;
      return toLeft ? kLeft : kRight;
    }
    if (out == jRoadType::kTurnaround && in != jRoadType::kTurnaround) return kUturn;
    if (out == jRoadType::kSideRoad && in != jRoadType::kSideRoad) {
      c.exits = kSidePass;
      return own < 0 ? kLeft : kRight;
    }
    if (out == jRoadType::kRoundabout && in != jRoadType::kRoundabout) {
      c.exits = CountExits(s);
      return kCircle;
    }
    if (std::abs(own) >= th) {
      if (Allowed(st) + Forbidden(st) > 0) return own < 0 ? kLeft : kRight;
      return own < 0 ? kKeepLeft : kKeepRight;
    }
    if (Allowed(st) > 0) {
      const int reference = Reference(st);
      if (reference >= 0) return own < st.allowedAnglesDeg[reference] ? kKeepLeft : kKeepRight;
    }
    return kNone;
  }

  // Junction s ends the short road a roundabout was left by, and every other road there turns
  // back beside it: the exit flare meeting its road where the other carriageway or the entry
  // flare comes from the ring. The exit said with the "Circle" took the driver onto that road;
  // there is no second manoeuvre, also once the car is on the flare.
  bool FlareMeetsItsRoad(int32_t s) const {
    const jRouteStep& st = r.steps[s];
    const int32_t index = st.pathIndex;
    if (r.chart == nullptr || index + 1 >= r.pathCount || Kind4(st) == jRoadType::kRoundabout ||
        Allowed(st) + Forbidden(st) == 0 || std::abs(st.turnAngleDeg) >= kFlareBackDeg) {
      return false;
    }
    const auto road = [&](int32_t i) { return static_cast<uint32_t>(std::abs(r.path[i])); };
    if ((RoadTypeOf(*r.chart, r, road(index + 1)) & 0xF) != jRoadType::kRoundabout ||
        r.RoadLength(road(index)) * MetresPerChartUnit(*r.chart) >= kRoundaboutPairM) {
      return false;
    }
    const auto turnsBack = [&](int16_t b) {
      return std::abs(b) >= kFlareBackDeg && (b < 0) != (st.turnAngleDeg < 0);
    };
    return std::all_of(st.allowedAnglesDeg, st.allowedAnglesDeg + Allowed(st), turnsBack) &&
           std::all_of(st.forbiddenAnglesDeg, st.forbiddenAnglesDeg + Forbidden(st), turnsBack);
  }

  // The reference branch of a keep; ties go to the branch met last.
  int Reference(const jRouteStep& st) const {
    const int own = std::abs(st.turnAngleDeg);
    int found = -1;
    for (int i = 0; i < Allowed(st); ++i) {
      const int b = std::abs(st.allowedAnglesDeg[i]);
      if (b <= own && (found < 0 || b <= std::abs(st.allowedAnglesDeg[found]))) found = i;
    }
    if (found >= 0) return found;
    for (int i = 0; i < Allowed(st); ++i) {
      const int b = st.allowedAnglesDeg[i];
      if (std::abs(b) > own && std::abs(b - st.turnAngleDeg) <= 10) found = i;
    }
    if (found >= 0) return found;
    for (int i = 0; i < Allowed(st); ++i) {
      const int b = st.allowedAnglesDeg[i];
      const bool otherSide = (b < 0) != (st.turnAngleDeg < 0);
      const int mean = std::abs(b + st.turnAngleDeg) / 2;
      if (std::abs(b) > own && otherSide && mean < std::min(std::abs(b), own) / 2) {
        found = i;
        break;
      }
    }
    return found;
  }

  // The exits counted from a roundabout entered at junction s; 0 when the route ends inside.
  int16_t CountExits(int32_t s) const {
    int16_t count = 0;
    int32_t j = s + 1;
    for (; j < r.stepCount && !IsEnd(r.steps[j]) && Kind4(r.steps[j]) == jRoadType::kRoundabout;
         ++j) {
      const jRouteStep& st = r.steps[j];
      if (Allowed(st) == 0) continue;
      if (j - 1 > s && PairedWithPrevious(r.steps[j - 1], st)) continue;
      ++count;
    }
    if (j >= r.stepCount) return 0;
    // The finish road is the road after the last junction: a finish on the road that leaves
    // the roundabout keeps the exit number, one on the ring itself has none.
    if (IsEnd(r.steps[j]) && KindAfter(j - 1) == jRoadType::kRoundabout) return 0;
    return count;
  }

  // The two halves of one crossing road: a branch to the outside, then one to the inside.
  bool PairedWithPrevious(const jRouteStep& prev, const jRouteStep& st) const {
    if (prev.lengthM >= kRoundaboutPairM || Allowed(prev) != 1 || Allowed(st) != 1) return false;
    const int a = prev.allowedAnglesDeg[0], b = st.allowedAnglesDeg[0];
    const bool prevRight = a > prev.turnAngleDeg, thisLeft = b < st.turnAngleDeg;
    const bool pattern = left ? (!prevRight && !thisLeft) : (prevRight && thisLeft);
    return pattern && std::abs(a - b) > 160;
  }

  void Following(Choice& c) const {
    const jRouteStep& m = r.steps[c.step];
    int32_t distance = 0;
    for (int32_t j = c.step + 1; j < r.stepCount; ++j) {
      distance += r.steps[j - 1].lengthM;
      const jRouteStep& st = r.steps[j];
      if (distance > kFollowingWalkM || IsEnd(st)) return;
      const int16_t own = st.turnAngleDeg;
      int16_t following = kNone;
      if (std::abs(own) >= th && j == c.step + 1) {
        following = own < 0 ? kLeft : kRight;
        if (distance <= kMergeM && IsLeftSide(c.kind) && own < 0) {
          c.kind = (!left && m.turnAngleDeg + own <= th - 180) ? kUturn : kLeft;
          return;
        }
        if (distance <= kMergeM && IsRightSide(c.kind) && own > 0) {
          c.kind = (left && m.turnAngleDeg + own >= 180 - th) ? kUturn : kRight;
          return;
        }
      } else if (std::abs(own) >= th) {
        following = own < 0 ? kKeepLeft : kKeepRight;
      } else {
        bool branch = false;
        for (int i = 0; i < Allowed(st); ++i) {
          if (std::abs(st.allowedAnglesDeg[i]) <= std::abs(own)) branch = true;
        }
        if (!branch) continue;
        following = own < 0 ? kKeepLeft : kKeepRight;
        const bool sameSide = own < 0 ? IsLeftSide(c.kind) : IsRightSide(c.kind);
        if (distance <= kMergeM && sameSide) return;
      }
      const bool sameSide = (IsLeftSide(following) && IsLeftSide(c.kind)) ||
                            (IsRightSide(following) && IsRightSide(c.kind));
      if (!(distance >= kFollowingDropM && sameSide)) c.following = following;
      return;
    }
  }

  const jRouter& r;
  int th;
  bool left;
  int16_t endKind;
  bool ringAnnounced;
};

std::u16string Decimal(int value) {
  std::u16string text;
  for (char ch : std::to_string(value)) text += static_cast<char16_t>(ch);
  return text;
}

}  // namespace

int32_t jRouter::TurnOrdinal(int16_t thresholdDeg) const {
  const int32_t index = currentStep - firstStep;
  if (firstStep < 0 || index < 0 || index >= stepCount) return 0;
  int32_t count = 0;
  for (int32_t s = 0; s < index; ++s) {
    const jRouteStep& st = steps[s];
    bool counts = false;
    for (int i = 0; i < Allowed(st); ++i) {
      const int16_t b = st.allowedAnglesDeg[i];
      if (maneuverKind == kLeft && b < st.turnAngleDeg && b > thresholdDeg - 180) counts = true;
      if (maneuverKind == kRight && b > st.turnAngleDeg) counts = true;
    }
    if (counts) ++count;
  }
  return count >= 9 ? 0 : count;
}

void jRouter::UpdateNextStreet(jDrawContext& context, int32_t stepIndex) const {
  context.nextStreet[0] = 0;
  if (chart == nullptr || stepIndex < 0 || stepIndex >= stepCount) return;
  const jRouteStep& step = steps[stepIndex];
  const int32_t index = step.pathIndex - 1;
  if (IsEnd(step) || index < 0) return;
  std::u16string name = RoadStreetName(*chart, *this, static_cast<uint32_t>(std::abs(path[index])));
  if ((name.empty() || step.lengthM < kShortStreetM) && index >= 1) {
    name = RoadStreetName(*chart, *this, static_cast<uint32_t>(std::abs(path[index - 1])));
  }
  const size_t length = std::min<size_t>(name.size(), 127);
  std::copy_n(name.data(), length, context.nextStreet);
  context.nextStreet[length] = 0;
}

void jRouter::AnnounceNextTurn(jDrawContext& context, int32_t& distanceOutM, int32_t speedMps) {
  distanceOutM = 0;
  if (currentStep < 0 || pathCount < 2) return;
  const jContextDefaults& defaults = context.Defaults();
  const int threshold = defaults.turnThreshold;
  // A leg towards an intermediate point ends there: its end is a stop-over, which arrival
  // matches against the route-target kind.
  const auto endKind = context.routeTargetKind.load() == kRouteTargetViaPoint
                           ? static_cast<int16_t>(kStopOver)
                           : static_cast<int16_t>(defaults.routeEndKind);
  if (firstStep < 0 || currentStep < firstStep) {
    const bool ringAnnounced = maneuverKind == kCircle && firstStep >= 0;
    context.nextStreet[0] = 0;
    maneuverKind = followingKind = exitCount = 0;
    promptStage = kNoPromptStage;
    firstStep = -1;
    if (currentStep == 0) {
      // On the last road: the end is the manoeuvre, chosen once so its prompts are not repeated.
      maneuverKind = endKind;
      firstStep = 0;
    } else {
      const bool leftTraffic = chart != nullptr && DrivesOnTheLeft(*chart, context);
      const Choice choice = Chooser(*this, threshold, leftTraffic, endKind, ringAnnounced).Choose();
      maneuverKind = choice.kind;
      followingKind = choice.following;
      exitCount = choice.exits;
      if (choice.step >= 0) {
        firstStep = currentStep - choice.step;
        UpdateNextStreet(context, choice.step);
      }
    }
  }

  int32_t distance = remainingM;
  const int32_t index = currentStep - firstStep;
  if (currentStep != 0) {
    if (firstStep >= 0 && index >= 0 && index < stepCount) {
      const int32_t toFinish = steps[index].distanceToFinishM;
      distance = remainingM == toFinish ? 1 : remainingM - toFinish;
    } else if (maneuverKind != endKind && stepCount > 0) {
      distance = remainingM - steps[stepCount - 1].distanceToFinishM;
    }
  }
  distanceOutM = std::max(0, distance);
  if (speak == 0) return;

  const int32_t d = std::max(0, distance - speedMps * defaults.warnTimeS);
  std::vector<std::u16string> words;
  auto addKindWords = [&]() {
    if (const char16_t* word = ManeuverWord(maneuverKind)) words.emplace_back(word);
    if (exitCount >= 1 && exitCount <= 9) {
      words.push_back(Decimal(exitCount));
      words.emplace_back(u"Exit");
    } else if (exitCount == kSidePass) {
      words.emplace_back(u"SidePass");
    }
    if (const char16_t* word = ManeuverWord(followingKind)) {
      words.emplace_back(u"then");
      words.emplace_back(word);
    }
  };
  if (promptStage < kFinalPromptStage && d < 50) {
    const int32_t ordinal = TurnOrdinal(static_cast<int16_t>(threshold));
    if (ordinal != 0) words.push_back(Decimal(ordinal + 1));
    addKindWords();
    promptStage = kFinalPromptStage;
  } else if (promptStage < kNearPromptStage && d > 150 && d <= 550) {
    words.emplace_back(d < 251 ? u"in0200" : d < 351 ? u"in0300" : d < 451 ? u"in0400" : u"in0500");
    addKindWords();
    promptStage = kNearPromptStage;
  } else if (promptStage == kNoPromptStage && speedMps >= 25 && d >= 901 && d <= 1100) {
    words.emplace_back(u"in1000");
    if (const char16_t* word = ManeuverWord(maneuverKind)) words.emplace_back(word);
    promptStage = kFarPromptStage;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    context.OnNamedEvent(words[i].c_str(), i + 1 < words.size() ? 1 : 0);
  }
}
