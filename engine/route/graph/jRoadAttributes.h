// What the road graph reads of a chart's road objects: the road kind and speed of the feature
// that lists a road, and a road's length. Keys of the features' attribute lists, values as
// signed 32-bit integers.
#pragma once

#include <cstdint>

class jChart;
struct jFeature;

// Attribute keys of road features. The newer key of each pair is read first.
inline constexpr uint16_t kAttrStreetName = 102;  // text
inline constexpr uint16_t kAttrRoadKind = 1698;
inline constexpr uint16_t kAttrRoadKindOld = 1651;
inline constexpr uint16_t kAttrSpeed = 1699;  // km/h
inline constexpr uint16_t kAttrSpeedOld = 1653;
inline constexpr uint16_t kAttrRoadType = 1697;  // a small integer: 1 roundabout, 2 side road...

// Road kinds: 1 two-way, 2 and 3 one-way (2 along the point order unless the geometry word
// says the object is walked backwards, 3 the other way round), 4 a turn restriction whose parts
// name the banned pairs of roads.
inline constexpr int32_t kRoadKindTwoWay = 1;
inline constexpr int32_t kRoadKindOneWay = 2;
inline constexpr int32_t kRoadKindOneWayAgainst = 3;
inline constexpr int32_t kRoadKindTurnBan = 4;

inline bool IsRoadKind(int32_t kind) {
  return kind >= kRoadKindTwoWay && kind <= kRoadKindOneWayAgainst;
}

// Attribute 1698 of the feature, else 1651, else 0.
int32_t GetRoadKind(const jChart& chart, const jFeature& feature);
// Attribute 1699 of the feature, else 1653, else -1.
int32_t GetRoadSpeedAttr(const jChart& chart, const jFeature& feature);
// The sum of the Euclidean lengths of the object's segments in chart units, rounded; 0 for an
// object that does not exist or has fewer than two points.
uint32_t PolylineLengthUnits(const jChart& chart, uint32_t object);
