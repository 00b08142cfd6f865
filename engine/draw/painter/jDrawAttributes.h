// The attributes the map drawing reads from a chart object's attribute list, and the readers
// for the values whose reading is not a plain integer: lengths (by value type), the style text,
// and the font style lists.
//
// Lengths are in 0.01 map millimetre and font sizes in points; the caller scales them to pixels
// (AttributeLength). Angles are tenths of a degree. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/map/chart/jChartKeys.h"

class jChart;
struct jAttribute;

// The chart's keys, class codes and value types (jAttrKey, jClassCode, jAttrType) are the map
// layer's; the flags below are the drawing's own.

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
