// jRouteLine's matching and prompts: NearestSegment, Locate and UpdatePrompt.
#include "engine/draw/route/jRoutePrompt.h"

#include <cmath>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContext.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/route/jRouteLine.h"

namespace route_prompt {

// The best squared distance NearestSegment starts from (rad^2).
constexpr double kNearestStartSq = 10.0;
// A selected segment's squared length exceeds this many times the squared distance to it.
constexpr double kNearestLengthFactor = 100.0;
// Headings further than this from a segment's bearing do not match it.
constexpr double kHeadingLimitDeg = 90.0;

// Prompt bands, metres.
constexpr int32_t kFinalBandM = 49;
// Bands are strict upper bounds: 250 m is not below 220 but is below 320, so it gives "in0300".
constexpr int32_t kBand200M = 220;
constexpr int32_t kBand300M = 320;
constexpr int32_t kBand400M = 420;
constexpr int32_t kBand500M = 520;
// The kilometre window is inclusive at both ends, 951 to 1049 m; 1100 m says nothing yet.
constexpr int32_t kKilometreLowM = 951;
constexpr int32_t kKilometreHighM = 1049;

// Per manoeuvre point the state only moves forward: None, then Kilometre or Distance, then Final.
// Once Final is reached, nothing more is said for that point.
constexpr uint16_t kStateNone = 0;
constexpr uint16_t kStateKilometre = 1;
constexpr uint16_t kStateDistance = 2;
constexpr uint16_t kStateFinal = 3;

// Flat-earth difference b - a: (north, east) with the longitude scaled by k.
struct Delta {
  double north;
  double east;
};
// Coordinates are radians; k is the cosine of the reference latitude, so east and north share one
// unit near that point.
Delta Between(const jGeoPoint& a, const jGeoPoint& b, double k) {
  return {b.latitude - a.latitude, (b.longitude - a.longitude) * k};
}
double Length(const Delta& d) { return std::sqrt(d.north * d.north + d.east * d.east); }

// The distance is in radians of arc, multiplied out to metres and rounded.
int32_t ToMetres(double radians) { return RoundToInt(radians * kEarthMetresPerRadian); }

}  // namespace route_prompt

// Codes from -30 to 30 are "keep" manoeuvres: -30 gives KeepLeft, -31 gives Left, and 0 falls
// through to KeepRight.
const char16_t* ManeuverWord(int code) {
  if (code == kManeuverFinish) return u"Finish";
  if (code < -kPromptKeepLimitDeg) return u"Left";
  if (code > kPromptKeepLimitDeg) return u"Right";
  if (code < 0) return u"KeepLeft";
  return u"KeepRight";
}

// Trace from None: at 1000 m it says "in1000" and goes to Kilometre; at 450 m it says "in0500" and
// goes to Distance; at 40 m it says the manoeuvre word and goes to Final. In Kilometre at 700 m
// nothing is said.
jPromptChoice ChoosePrompt(uint16_t promptState, int32_t distanceM) {
  jPromptChoice choice;
  choice.newState = promptState;
  if (promptState >= route_prompt::kStateFinal) return choice;
  // The final band is tested before the Distance early return, so the manoeuvre word still follows
  // an earlier band word.
  if (distanceM <= route_prompt::kFinalBandM) {
    choice.sayManeuver = true;
    choice.newState = route_prompt::kStateFinal;
    return choice;
  }
  if (promptState == route_prompt::kStateDistance) return choice;
  const char16_t* word = nullptr;
  uint16_t next = route_prompt::kStateDistance;
  if (distanceM < route_prompt::kBand200M) {
    word = u"in0200";
  } else if (distanceM < route_prompt::kBand300M) {
    word = u"in0300";
  } else if (distanceM < route_prompt::kBand400M) {
    word = u"in0400";
  } else if (distanceM < route_prompt::kBand500M) {
    word = u"in0500";
  } else if (promptState == route_prompt::kStateNone && distanceM >= route_prompt::kKilometreLowM &&
             distanceM <= route_prompt::kKilometreHighM) {
    word = u"in1000";
    next = route_prompt::kStateKilometre;
  }
  if (word == nullptr) return choice;
  choice.distanceWord = word;
  choice.sayManeuver = true;
  choice.newState = next;
  return choice;
}

// Only feet strictly inside a segment count, and zero-length segments are skipped. A segment is
// taken only if the point is closer than a tenth of its length. Example: a segment 0.001 rad long
// and a point 0.0002 rad from it: 1e-6 is not above 100 × 4e-8 = 4e-6, so it is rejected.
bool jRouteLine::NearestSegment(const jGeoPoint& point) {
  selectedSegment = -1;
  if (!HasPoints()) return false;
  const double k = std::cos(point.latitude);
  double best = route_prompt::kNearestStartSq;
  for (int32_t i = 0; i + 1 < pointCount; ++i) {
    const route_prompt::Delta segment = route_prompt::Between(points[i], points[i + 1], k);
    const double lengthSq = segment.north * segment.north + segment.east * segment.east;
    if (lengthSq == 0.0) continue;
    const route_prompt::Delta toStart = route_prompt::Between(point, points[i], k);
    // The foot's parameter along the segment, from its first point.
    const double t = -(toStart.north * segment.north + toStart.east * segment.east) / lengthSq;
    if (!(t > 0.0 && t < 1.0)) continue;
    const double footNorth = toStart.north + t * segment.north;
    const double footEast = toStart.east + t * segment.east;
    const double distanceSq = footNorth * footNorth + footEast * footEast;
    if (distanceSq < best && lengthSq > route_prompt::kNearestLengthFactor * distanceSq) {
      best = distanceSq;
      selectedSegment = i;
    }
  }
  return selectedSegment >= 0;
}

// Unlike NearestSegment, t is clamped, so segment ends count too. The best starts at toleranceSq,
// so only strictly closer segments match, and ties keep the earlier one. The outputs are written
// only on success.
bool jRouteLine::Locate(const jGeoPoint& point, double headingDeg, double toleranceSq,
                        jGeoPoint* foot, double* directionDeg, int32_t* segment) const {
  if (!HasPoints()) return false;
  const double k = std::cos(point.latitude);
  const bool withHeading = headingDeg != kNoHeadingDeg;
  double best = toleranceSq;
  int32_t found = -1;
  jGeoPoint bestFoot{};
  double bestDirection = 0.0;
  for (int32_t i = 0; i + 1 < pointCount; ++i) {
    const route_prompt::Delta d = route_prompt::Between(points[i], points[i + 1], k);
    const double direction = CompassBearingDeg(d.north, d.east);
    const double offHeading = NormalizeAngle(direction - headingDeg, 180.0);
    // With a heading, segments whose bearing is more than 90° off are skipped, so the opposite
    // carriageway of a doubled road is ignored.
    if (withHeading && std::fabs(offHeading) > route_prompt::kHeadingLimitDeg) continue;
    const double lengthSq = d.north * d.north + d.east * d.east;
    const route_prompt::Delta toPoint = route_prompt::Between(points[i], point, k);
    // A zero-length segment measures to its first point.
    double t = lengthSq > 0.0 ? (toPoint.north * d.north + toPoint.east * d.east) / lengthSq : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double offNorth = toPoint.north - t * d.north;
    const double offEast = toPoint.east - t * d.east;
    const double distanceSq = offNorth * offNorth + offEast * offEast;
    if (distanceSq < best) {
      best = distanceSq;
      found = i;
      bestDirection = direction;
      // k scales only the east axis, linearly, so the same t interpolates the raw latitude and
      // longitude.
      bestFoot = {points[i].latitude + t * (points[i + 1].latitude - points[i].latitude),
                  points[i].longitude + t * (points[i + 1].longitude - points[i].longitude)};
    }
  }
  if (found < 0) return false;
  if (foot != nullptr) *foot = bestFoot;
  if (directionDeg != nullptr) *directionDeg = bestDirection;
  if (segment != nullptr) *segment = found;
  return true;
}

// Returns 0 and sets OffRoute when nothing lies within tolerance. Otherwise it walks ahead of the
// foot to the first bend beyond ±5° after RoundToInt. Example: 100 m to the segment end, 200 m
// more, then a 45° bend gives code 45 ("Right") at 300 m. With no such bend the code is Finish at
// the last point.
int jRouteLine::UpdatePrompt(const jGeoPoint& position, double headingDeg, double tolerance,
                             jGeoPoint* out, jContext* context) {
  jGeoPoint foot{};
  int32_t matched = -1;
  if (!Locate(position, headingDeg, tolerance * tolerance, &foot, nullptr, &matched)) {
    maneuverCode = kManeuverOffRoute;
    return 0;
  }
  if (out != nullptr) *out = foot;
  // A match one segment behind the last one is noise of the position, not a way back.
  if (lastMatchedSegment >= 0 && lastMatchedSegment == matched + 1) return 1;
  lastMatchedSegment = matched;

  const double k = std::cos(position.latitude);
  int code = kManeuverFinish;
  int32_t turnPoint = pointCount - 1;
  // The walk starts with the part of the matched segment still ahead of the foot.
  double walked = route_prompt::Length(route_prompt::Between(foot, points[matched + 1], k));
  double toManeuver = -1.0;
  route_prompt::Delta incoming = route_prompt::Between(points[matched], points[matched + 1], k);
  for (int32_t j = matched + 1; j + 1 < pointCount; ++j) {
    const route_prompt::Delta outgoing = route_prompt::Between(points[j], points[j + 1], k);
    // A repeated point has no direction: the bend is measured across it.
    if (outgoing.north != 0.0 || outgoing.east != 0.0) {
      if (incoming.north != 0.0 || incoming.east != 0.0) {
        const double change = NormalizeAngle(
            CompassBearingDeg(outgoing.north, outgoing.east) -
                CompassBearingDeg(incoming.north, incoming.east),
            180.0);
        const int rounded = RoundToInt(change);
        // Only the first qualifying bend is kept, but the loop continues so that walked reaches
        // the end of the route.
        if (toManeuver < 0.0 && (rounded > kPromptBendDeg || rounded < -kPromptBendDeg)) {
          code = rounded;
          turnPoint = j;
          toManeuver = walked;
        }
      }
      incoming = outgoing;
    }
    walked += route_prompt::Length(outgoing);
  }
  if (toManeuver < 0.0) toManeuver = walked;
  maneuverCode = static_cast<int16_t>(code);
  distanceToManeuverM = route_prompt::ToMetres(toManeuver);
  remainingM = route_prompt::ToMetres(walked);
  // A new manoeuvre point starts its prompts afresh from None.
  if (turnPoint != maneuverPoint) {
    maneuverPoint = turnPoint;
    promptState = route_prompt::kStateNone;
  }
  // Without a context, as in RestartPrompts, the distances are updated but nothing is spoken.
  if (context == nullptr || promptState == route_prompt::kStateFinal) return 1;

  const jPromptChoice choice = ChoosePrompt(promptState, distanceToManeuverM.load());
  // The distance word comes first (argument 1), then the manoeuvre word (argument 0).
  if (choice.distanceWord != nullptr) context->OnNamedEvent(choice.distanceWord, 1);
  if (choice.sayManeuver) context->OnNamedEvent(ManeuverWord(code), 0);
  promptState = choice.newState;
  return 1;
}

// lastMatchedSegment is cleared so that the backward-noise check cannot swallow the first match.
// promptState is reset only if the turn point changes.
void jRouteLine::RestartPrompts() {
  lastMatchedSegment = -1;
  if (HasPoints()) UpdatePrompt(points[0], kNoHeadingDeg, kRestartTolerance, nullptr, nullptr);
}
