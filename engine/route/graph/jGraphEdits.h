// Edits of a loaded road graph in memory: speeds per direction, one-way states, turn bans, and
// the three restore operations that put them back to what the chart says. Nothing is written back
// to a graph file; edits last until the graph is reloaded or restored.
//
// Every operation works on roads 1..N-1 of the router's graph (road 0 is never a road) and
// answers 0 without change for anything else or for a router without a graph. Callers hold the
// context's LockRoute.
#pragma once

#include <cstdint>

class jChart;
class jRouter;

// Bit 24 of a road argument of FindCommonNode and ToggleTurnBan: prefer the road's reverse
// direction when both of its ends touch the other road.
inline constexpr uint32_t kRoadPreferReverse = 0x01000000u;
inline constexpr uint32_t kRoadIndexMask = 0x00FFFFFFu;
// Speeds above this are not speeds (chart "unknown" values, markers): edits ignore them.
inline constexpr uint32_t kMaxEditSpeed = 120;

// Both speed bytes of a road: 1, or 0 for road 0, a road out of range or no graph.
int GetRoadSpeeds(const jRouter& router, uint32_t road, int32_t& forward, int32_t& reverse);

// Writes each speed of at most 120 km/h (negative values are ignored) that differs from the
// direction's current speed, recomputing that direction's cost from the road's length; the
// closed bit stays. 0 nothing changed, 1 the forward speed, 2 only the reverse one, 3 both.
int SetRoadSpeeds(jRouter& router, uint32_t road, int32_t forward, int32_t reverse);

// The direction state of a road (0 not a road, 1 forward only, 2 reverse only, 3 both); 0 out of
// range.
uint8_t GetRoadDirection(const jRouter& router, uint32_t road);

// Sets the direction state: 1-3 as given, 0 the next one (3 becomes 1, any other s becomes s + 1).
// Both edges are opened, then state 1 closes the reverse edge and state 2 the forward edge.
// 1 done; 0 for a state above 3, a bad road or a road that is no road of the graph.
int CycleRoadDirection(jRouter& router, uint32_t road, int32_t state);

// Where two roads meet. a and b are road indices in the low 24 bits with kRoadPreferReverse as a
// preference flag. from is a's direction that arrives at the shared point, to is b's direction
// that leaves it (index, or N + index for travel from the last point to the first). 1 when a's
// arrival point is b's departure point; 0 when they share no end point (from and to unchanged),
// or when the chosen ends differ.
int FindCommonNode(const jChart& chart, uint32_t a, uint32_t b, uint32_t& from, uint32_t& to);

// Flips the ban bit of the turn from road a into road b at their common node (arguments as for
// FindCommonNode). 1 when the roads meet and the turn exists, else 0.
int ToggleTurnBan(jRouter& router, uint32_t a, uint32_t b);

// Every road of kinds 1-3: both directions' speed = the feature's speed attribute (its low 8
// bits; an absent attribute gives 255), costs recomputed, closed bits kept.
void ApplyChartSpeeds(jRouter& router);

// Every road's direction state recomputed from its feature's kind as the build does (0 for
// objects that are no roads); both edges reopened, then state 1 closes the reverse edge, state 2
// the forward edge, and state 0 marks both edges as no road.
void ApplyOneWays(jRouter& router);

// Clears the ban bit of every link of the graph's own lists, then bans the turn of every pair of
// parts of the chart's restriction features (kind 4).
void ApplyTurnBans(jRouter& router);
