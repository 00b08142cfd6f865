// The numbers a chart's attribute lists carry: attribute keys, class codes, value types, and the
// values of the keys whose values are codes (road kinds, road types, font style list entries).
// The readers (drawing, road graph, guidance, address lookup, screens) and the writers (mapgen,
// mapwriter) all take them from here, so a number changes in one place.
#pragma once

#include <cstdint>

// ---- Attribute keys ----
namespace jAttrKey {
inline constexpr uint16_t kStreetName = 102;        // text
inline constexpr uint16_t kOrientation = 117;       // tenths of a degree
inline constexpr uint16_t kLength = 127;            // direction line length, arc radius
inline constexpr uint16_t kMaxScale = 132;          // largest scale shown (denominator)
inline constexpr uint16_t kMinScale = 133;          // smallest scale shown (denominator)
inline constexpr uint16_t kStreetKind = 148;        // text: a jStreetKind word or another
inline constexpr uint16_t kRoadKindOld = 1651;      // road charts: read when 1698 is missing
inline constexpr uint16_t kExtrusionLevel = 1653;   // drawn charts: 1 = the raised level
inline constexpr uint16_t kSpeedOld = 1653;         // road charts: read when 1699 is missing
inline constexpr uint16_t kStyleText = 1655;        // text of style strings
inline constexpr uint16_t kOffsetX = 1658;          // length; labels and symbols
inline constexpr uint16_t kOffsetY = 1659;          // length, downwards; for lines an extra offset
inline constexpr uint16_t kLineWidth = 1660;        // length, for '*' styles; < 0 = none
inline constexpr uint16_t kFontSize = 1661;         // points
inline constexpr uint16_t kPatternOffsetX = 1662;   // length
inline constexpr uint16_t kPatternOffsetY = 1663;   // length
inline constexpr uint16_t kAlignH = 1666;           // text labels: the text drawing's align bits
inline constexpr uint16_t kAlignV = 1667;           // text labels: the text drawing's align bits
inline constexpr uint16_t kLabelText = 1668;        // text
inline constexpr uint16_t kValue = 1669;            // hundredths
inline constexpr uint16_t kFontFace = 1670;         // text
inline constexpr uint16_t kFontStyle = 1671;        // font style list of text labels
inline constexpr uint16_t kArcStart = 1672;         // tenths of a degree, default 0
inline constexpr uint16_t kArcEnd = 1673;           // tenths of a degree, default 3600
inline constexpr uint16_t kSizeFactor = 1674;       // 32-bit float
inline constexpr uint16_t kValueStyle = 1676;       // font style list of value labels
inline constexpr uint16_t kFractionOffsetX = 1679;  // length
inline constexpr uint16_t kFractionOffsetY = 1680;  // length
inline constexpr uint16_t kLowerHeight = 1691;      // extruded lines: height at the first point
inline constexpr uint16_t kUpperHeight = 1692;      // extruded lines: height at the last point
inline constexpr uint16_t kRoadType = 1697;         // a jRoadType value
inline constexpr uint16_t kRoadKind = 1698;         // a jRoadKind value
inline constexpr uint16_t kSpeed = 1699;            // km/h
inline constexpr uint16_t kColour = 16560;          // 0x00BBGGRR, for '*' styles
}  // namespace jAttrKey

// ---- Class codes (of attribute lists) ----
namespace jClassCode {
inline constexpr uint16_t kPointSymbol = 1651;
inline constexpr uint16_t kLine = 1652;
inline constexpr uint16_t kArea = 1653;
inline constexpr uint16_t kTextLabel = 1654;  // a label at a point, a name along a line
inline constexpr uint16_t kValueLabel = 1655;
inline constexpr uint16_t kDirectionLine = 1656;
inline constexpr uint16_t kArc = 1657;
// Left out of a base chart's object list, so not drawn: the turn bans of a routing chart, and
// the features the address search skips.
inline constexpr uint16_t kNotListed = 1659;
// The roads of a routing chart: listed (the route and jam overlays need them) but not drawn.
inline constexpr uint16_t kRoad = 1700;
}  // namespace jClassCode

// ---- Value types of attributes ----
namespace jAttrType {
inline constexpr uint8_t kInt32 = 1;
inline constexpr uint8_t kText = 2;          // an index into the text section
inline constexpr uint8_t kRecordDouble = 3;  // a double of the record section
inline constexpr uint8_t kBytes = 5;         // an index into the byte section: count, then bytes
inline constexpr uint8_t kFlagWord = 6;      // a font style list given as its flag word
inline constexpr uint8_t kFloat32 = 21;      // the value's bits are a float
}  // namespace jAttrType

// ---- Values of jAttrKey::kRoadKind ----
// 2 runs along the point order unless the geometry word says the object is walked backwards, 3
// the other way round; a turn ban's parts name the banned pairs of roads.
namespace jRoadKind {
inline constexpr int32_t kTwoWay = 1;
inline constexpr int32_t kOneWay = 2;
inline constexpr int32_t kOneWayAgainst = 3;
inline constexpr int32_t kTurnBan = 4;
}  // namespace jRoadKind

// ---- Values of jAttrKey::kRoadType (guidance reads the low 4 bits) ----
namespace jRoadType {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kRoundabout = 1;
inline constexpr int32_t kSideRoad = 2;
inline constexpr int32_t kRamp = 3;         // entered with a turn
inline constexpr int32_t kTurnaround = 4;   // entered with a U-turn
inline constexpr int32_t kSideMatters = 9;  // a wide road whose side matters on arrival
// Added to a type: a road open only to reach places on it (private, no access), never a way
// through.
inline constexpr int32_t kDestinationOnly = 0x10;
inline constexpr int32_t kTypeMask = 0xF;
}  // namespace jRoadType

// ---- Entries of a font style list (jAttrKey::kFontStyle, kValueStyle) ----
namespace jStyleListCode {
// Text labels.
inline constexpr uint8_t kBold = 1;
inline constexpr uint8_t kItalic = 2;
inline constexpr uint8_t kStrikeOut = 3;
inline constexpr uint8_t kUnderline = 4;
inline constexpr uint8_t kHalo = 5;
inline constexpr uint8_t kFollowView = 8;
// Value labels.
inline constexpr uint8_t kValueItalic = 1;
inline constexpr uint8_t kValueParentheses = 2;
inline constexpr uint8_t kValueFractionUp = 3;
// Entries from this one up mean nothing.
inline constexpr uint8_t kEnd = 9;
}  // namespace jStyleListCode

// ---- Values of jAttrKey::kStreetKind that the readers single out ----
namespace jStreetKind {
inline constexpr char16_t kStreet[] = u"улица";  // the plain kind, left unsaid in short names
inline constexpr char16_t kAvenue[] = u"проспект";
inline constexpr char16_t kInName[] = u"#";  // the name says its kind itself
}  // namespace jStreetKind
