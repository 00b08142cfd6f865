// The graph edits as the context's commands run them: on the router of the current map set (or
// of a given map set), under the context's LockRoute, marking the map for redrawing where the
// graph changed. Each returns 0 without change when there is no map set, router or graph, or
// when the lock is refused. The edits themselves are in jGraphEdits.h.
#pragma once

#include <cstdint>

class jChartSetBase;
class jContext;

int GetRoadSpeeds(jContext& context, uint32_t road, int32_t& forward, int32_t& reverse);
int SetRoadSpeeds(jContext& context, uint32_t road, int32_t forward, int32_t reverse);
// Reads the state without the lock: one byte, read for display.
uint8_t GetRoadDirection(jContext& context, uint32_t road);
int CycleRoadDirection(jContext& context, uint32_t road, int32_t state);
int ToggleTurnBan(jContext& context, uint32_t a, uint32_t b);

// The restores, on the map set's router.
void ApplyChartSpeeds(jContext& context, jChartSetBase* mapSet);
void ApplyOneWays(jContext& context, jChartSetBase* mapSet);
void ApplyTurnBans(jContext& context, jChartSetBase* mapSet);
