/*
 * Reads the drawing's attribute values out of a chart, keeping every read inside the chart's
 * sections. Lengths are read by value type, and float and double values are clamped to the 32-bit
 * range before scaling. Texts are measured up to their terminator or the end of the text section,
 * whichever comes first. Both font style readers share ListFlags, each with its own compile-time
 * table that maps list bytes to font flags.
 */
#include "engine/draw/painter/jDrawAttributes.h"

#include <array>
#include <cmath>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace {

// Magnitude limit for float and double lengths, so that they read no larger than an integer
// attribute could.
constexpr double kLargestInt32 = 2147483647.0;

// Flags of list entries 0..8 for each kind of list (0 = the entry means nothing).
using FlagTable = std::array<uint32_t, jStyleListCode::kEnd>;

// Codes left unset stay 0, so a list byte with such a code sets no flag.
constexpr FlagTable TextLabelFlagTable() {
  FlagTable table{};
  table[jStyleListCode::kBold] = jFontStyle::kBold;
  table[jStyleListCode::kItalic] = jFontStyle::kItalic;
  table[jStyleListCode::kStrikeOut] = jFontStyle::kStrikeOut;
  table[jStyleListCode::kUnderline] = jFontStyle::kUnderline;
  table[jStyleListCode::kHalo] = jFontStyle::kHalo;
  table[jStyleListCode::kFollowView] = jFontStyle::kFollowView;
  return table;
}

constexpr FlagTable ValueLabelFlagTable() {
  FlagTable table{};
  table[jStyleListCode::kValueItalic] = jFontStyle::kItalic;
  table[jStyleListCode::kValueParentheses] = jFontStyle::kParentheses;
  table[jStyleListCode::kValueFractionUp] = jFontStyle::kFractionUp;
  return table;
}

constexpr FlagTable kTextLabelFlags = TextLabelFlagTable();
constexpr FlagTable kValueLabelFlags = ValueLabelFlagTable();

// A flag-word attribute is already the result. Otherwise the count byte is capped by the bytes
// left in the section. For example, with ByteCount 100 and offset 95, room is 4, so a count byte
// of 10 reads only the entries at bytes 96 to 99.
uint32_t ListFlags(const jAttribute& attribute, const jChart& chart, const FlagTable& table) {
  if (attribute.Type() == jAttrType::kFlagWord) return attribute.RawValue();
  const uint8_t* list = attribute.BytesValue(chart);
  if (list == nullptr) return 0;
  // BytesValue is inside the section: the count byte is there, the entries may not all be.
  const uint32_t room = chart.ByteCount() - attribute.RawValue() - 1;
  const uint32_t count = list[0] < room ? list[0] : room;
  uint32_t flags = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    // Bytes at or past the table's size are ignored.
    if (list[i] < table.size()) flags |= table[list[i]];
  }
  return flags;
}

}  // namespace

double AttributeLength(const jAttribute& attribute, const jChart& chart, double scale) {
  double value = 0.0;
  switch (attribute.Type()) {
    case jAttrType::kFloat32:
      value = attribute.FloatValue();
      break;
    case jAttrType::kRecordDouble:
      attribute.RecordDouble(chart, value);
      break;
    default:
      // Integer values fit 32 bits already, so they are scaled without clamping.
      return attribute.IntValue() * scale;
  }
  // NaN and infinities read 0 rather than being clamped to the limit.
  if (!std::isfinite(value)) return 0.0;
  if (value > kLargestInt32) value = kLargestInt32;
  if (value < -kLargestInt32) value = -kLargestInt32;
  return value * scale;
}

std::u16string_view AttributeText(const jAttribute& attribute, const jChart& chart) {
  const char16_t* text = attribute.TextValue(chart);
  if (text == nullptr) return {};
  // Characters between the text's offset and the section end; an unterminated text stops there.
  const size_t room = chart.TextCount() - attribute.RawValue();
  size_t n = 0;
  while (n < room && text[n] != 0) ++n;
  return {text, n};
}

uint32_t TextLabelStyleFlags(const jAttribute& attribute, const jChart& chart) {
  return ListFlags(attribute, chart, kTextLabelFlags);
}

uint32_t ValueLabelStyleFlags(const jAttribute& attribute, const jChart& chart) {
  return ListFlags(attribute, chart, kValueLabelFlags);
}
