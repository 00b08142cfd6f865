#pragma once

#include <cstdint>
#include <ostream>

// What the drawing level asks of the GPS level's next guidance step about the route. The two
// requests differ in what the held route is worth: a fresh plan replaces it, a search for a
// better one keeps it unless the new way is clearly faster (and never just before a turn).
enum class jRerouteRequest : uint8_t {
  kNone = 0,           // follow the route held
  kReplan = 1,         // plan again outright from the car: the map, the points or the jams changed
  kLookForBetter = 2,  // look for a better way; one found just before a manoeuvre waits
};

inline const char* RerouteRequestName(jRerouteRequest request) {
  switch (request) {
    case jRerouteRequest::kNone: return "none";
    case jRerouteRequest::kReplan: return "replan";
    case jRerouteRequest::kLookForBetter: return "look for better";
  }
  return "?";
}

// Tests print the name where an expectation fails.
inline std::ostream& operator<<(std::ostream& out, jRerouteRequest request) {
  return out << RerouteRequestName(request);
}
