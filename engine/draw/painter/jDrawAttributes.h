// The attributes the map drawing reads from a chart object's attribute list, and the readers
// for the values whose reading is not a plain integer: lengths (by value type), the style text,
// and the font style lists.
//
// Lengths are in 0.01 map millimetre and font sizes in points; the caller scales them to pixels
// (AttributeLength). Angles are tenths of a degree. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string_view>

class jChart;
struct jAttribute;

// The names live in namespaces of their own: other drawing files name a few of the same codes
// for their own purposes.

// ---- Attribute keys ----
namespace jAttrKey {
inline constexpr uint16_t kStreetName = 102;        // text
inline constexpr uint16_t kOrientation = 117;       // tenths of a degree
inline constexpr uint16_t kLength = 127;            // direction line length, arc radius
inline constexpr uint16_t kMaxScale = 132;          // largest scale shown (denominator)
inline constexpr uint16_t kMinScale = 133;          // smallest scale shown (denominator)
inline constexpr uint16_t kStreetKind = 148;        // text
inline constexpr uint16_t kExtrusionLevel = 1653;   // 1 = the raised level
inline constexpr uint16_t kStyleText = 1655;        // text of style strings
inline constexpr uint16_t kOffsetX = 1658;          // length; labels and symbols
inline constexpr uint16_t kOffsetY = 1659;          // length; for lines an extra offset
inline constexpr uint16_t kLineWidth = 1660;        // length, for '*' styles; < 0 = none
inline constexpr uint16_t kFontSize = 1661;         // points
inline constexpr uint16_t kPatternOffsetX = 1662;   // length
inline constexpr uint16_t kPatternOffsetY = 1663;   // length
inline constexpr uint16_t kAlignH = 1666;           // text labels
inline constexpr uint16_t kAlignV = 1667;           // text labels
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
inline constexpr uint16_t kLowerHeight = 1691;      // extruded lines
inline constexpr uint16_t kUpperHeight = 1692;      // extruded lines
inline constexpr uint16_t kRoadKind = 1698;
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
inline constexpr uint16_t kNotListed = 1659;  // left out of a base chart's object list
}  // namespace jClassCode

// ---- Value types that change how a value reads ----
namespace jAttrType {
inline constexpr uint8_t kRecordDouble = 3;  // a double of the record section
inline constexpr uint8_t kFlagWord = 6;      // a font style list given as its flag word
inline constexpr uint8_t kFloat32 = 21;      // the value's bits are a float
}  // namespace jAttrType

// ---- Font style flags: the text drawing's flags, and those of the labels ----
namespace jFontStyle {
inline constexpr uint32_t kBold = 1;
inline constexpr uint32_t kItalic = 2;
inline constexpr uint32_t kStrikeOut = 4;
inline constexpr uint32_t kUnderline = 8;
inline constexpr uint32_t kHalo = 16;
inline constexpr uint32_t kFollowView = 32;   // text labels: turns with the map
inline constexpr uint32_t kParentheses = 64;  // value labels
inline constexpr uint32_t kFractionUp = 128;  // value labels: fraction raised
}  // namespace jFontStyle

// A length or size attribute times scale: type 21 reads as a float, type 3 as the double of the
// record section it indexes, any other type as a signed 32-bit integer. A value that is not a
// finite number, or a record index outside the section, reads 0; a float or double reads no
// larger in magnitude than a 32-bit integer can be.
double AttributeLength(const jAttribute& attribute, const jChart& chart, double scale);

// The attribute's text, to its terminating zero and never past the chart's text section; empty
// when the value indexes no text.
std::u16string_view AttributeText(const jAttribute& attribute, const jChart& chart);

// The text style flags of a text label's font style list (key 1671): list bytes 1 bold,
// 2 italic, 3 strike-out, 4 underline, 5 halo, 8 follow the view. Of a value label's list
// (key 1676): 1 italic, 2 parentheses, 3 fraction raised. A byte list is the value's offset into
// the byte section, its first byte the count (cut at the section's end); an attribute of type 6
// is the flag word itself. Other bytes add nothing.
uint32_t TextLabelStyleFlags(const jAttribute& attribute, const jChart& chart);
uint32_t ValueLabelStyleFlags(const jAttribute& attribute, const jChart& chart);
