// The manoeuvres of a found route as guidance would choose them, listed silently from its start
// to its end (tools and tests), and the words of the manoeuvre kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class jDrawContext;
class jRouter;

// Manoeuvre kinds 1 (finish), 3-10 as prompt words ("Finish", "Left", "Right", "KeepLeft",
// "KeepRight", "Uturn", "Circle", "Exit", "StopOver"); null for any other kind.
const char16_t* ManeuverWord(int16_t kind);

// The exit count that stands for a side road ("SidePass") rather than roundabout exits.
inline constexpr int16_t kSidePassExits = 101;

struct jManeuver {
  int16_t kind = 0;
  int16_t following = 0;   // the manoeuvre said with "then", 0 none
  int16_t exits = 0;       // roundabout exits 1-9, kSidePassExits, else 0
  int16_t angleDeg = 0;    // the route's turn at the junction, negative left
  std::u16string street;   // the street after it
  int32_t fromStartM = 0;  // metres from the route's start
};

// Follows the route from where the steps stand to its finish, road by road, choosing each next
// manoeuvre as the guidance step does (without speaking), and lists them in order; the last is
// the route's end kind. toleranceUnits: how far (chart units) a position may lie off the route.
// Leaves the router's progress at the finish road; the caller plans again to start over. Holds
// LockRoute.
std::vector<jManeuver> ListManeuvers(jDrawContext& context, jRouter& router,
                                     double toleranceUnits);
