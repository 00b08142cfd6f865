// The attribute keys and class codes the demo city's charts carry, as the engine's readers
// (drawing, road graph, address lookup, address index) look them up.
#pragma once

#include <cstdint>

namespace mapgen {

// Attribute keys.
inline constexpr uint16_t kKeyStreetName = 102;  // text
inline constexpr uint16_t kKeyStreetKind = 148;  // text: "улица", "проспект" or "#"
inline constexpr uint16_t kKeyMaxScale = 132;    // hidden at this scale denominator and below
inline constexpr uint16_t kKeyMinScale = 133;    // hidden above this scale denominator; 0 none
inline constexpr uint16_t kKeyLevel = 1653;      // level of a raised line: 1 raised
inline constexpr uint16_t kKeyStyle = 1655;      // text of style strings
inline constexpr uint16_t kKeyOffsetX = 1658;    // 0.01 mm
inline constexpr uint16_t kKeyOffsetY = 1659;    // 0.01 mm, downwards
inline constexpr uint16_t kKeyFontSize = 1661;   // points
inline constexpr uint16_t kKeyAlignH = 1666;
inline constexpr uint16_t kKeyAlignV = 1667;
inline constexpr uint16_t kKeyLabelText = 1668;  // text
inline constexpr uint16_t kKeyFontStyle = 1671;  // byte list: count, then style codes
inline constexpr uint16_t kKeyLowerHeight = 1691;  // height at a line's first point
inline constexpr uint16_t kKeyUpperHeight = 1692;  // height at its last point
inline constexpr uint16_t kKeyRoadType = 1697;   // 1 roundabout
inline constexpr uint16_t kKeyRoadKind = 1698;   // 1 two-way, 2 and 3 one-way, 4 turn ban
inline constexpr uint16_t kKeySpeed = 1699;      // km/h
inline constexpr uint16_t kKeyColour = 16560;    // 0x00BBGGRR

// Class codes of attribute lists.
inline constexpr uint16_t kClassSymbol = 1651;
inline constexpr uint16_t kClassLine = 1652;
inline constexpr uint16_t kClassArea = 1653;
inline constexpr uint16_t kClassText = 1654;  // a label at a point, a name along a line
// Features of the routing chart that are not drawn: the painter of a routing chart lists every
// feature but these, and draws only line and label classes, so the roads (which the route and
// jam overlays need listed) carry a class of their own and the turn bans this one.
inline constexpr uint16_t kClassNotDrawn = 1659;
inline constexpr uint16_t kClassRoad = 1700;

inline constexpr int32_t kRoadKindTurnBan = 4;

// Font style codes of a byte list.
inline constexpr char kFontBold = 1;
inline constexpr char kFontItalic = 2;
inline constexpr char kFontHalo = 5;

// Horizontal alignment: centred on the anchor.
inline constexpr int32_t kAlignCentre = 6;

}  // namespace mapgen
