// What the road graph reads of a chart's road objects: the road kind and speed of the feature
// that lists a road (jAttrKey, values as signed 32-bit integers), and a road's length.
#pragma once

#include <cstdint>

#include "engine/map/chart/jChartKeys.h"

class jChart;
struct jFeature;

inline bool IsRoadKind(int32_t kind) {
  return kind >= jRoadKind::kTwoWay && kind <= jRoadKind::kOneWayAgainst;
}

// Attribute 1698 of the feature, else 1651, else 0.
int32_t GetRoadKind(const jChart& chart, const jFeature& feature);
// Attribute 1699 of the feature, else 1653, else -1.
int32_t GetRoadSpeedAttr(const jChart& chart, const jFeature& feature);
// Attribute 1697 of the feature (a jRoadType value with its flags), else 0.
int32_t GetRoadTypeAttr(const jChart& chart, const jFeature& feature);
// The sum of the Euclidean lengths of the object's segments in chart units, rounded; 0 for an
// object that does not exist or has fewer than two points.
uint32_t PolylineLengthUnits(const jChart& chart, uint32_t object);
