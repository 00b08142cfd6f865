#include "engine/draw/painter/jDrawAttributes.h"

#include <cmath>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace {

constexpr double kLargestInt32 = 2147483647.0;

// Flags of list bytes 0..8 for each kind of list (0 = the byte means nothing).
using namespace jFontStyle;
constexpr uint32_t kTextLabelFlags[9] = {0,     kBold, kItalic, kStrikeOut, kUnderline,
                                         kHalo, 0,     0,       kFollowView};
constexpr uint32_t kValueLabelFlags[9] = {0, kItalic, kParentheses, kFractionUp, 0, 0, 0, 0, 0};

uint32_t ListFlags(const jAttribute& attribute, const jChart& chart, const uint32_t (&table)[9]) {
  if (attribute.Type() == jAttrType::kFlagWord) return attribute.RawValue();
  const uint8_t* list = attribute.BytesValue(chart);
  if (list == nullptr) return 0;
  // BytesValue is inside the section: the count byte is there, the entries may not all be.
  const uint32_t room = chart.ByteCount() - attribute.RawValue() - 1;
  const uint32_t count = list[0] < room ? list[0] : room;
  uint32_t flags = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    if (list[i] < 9) flags |= table[list[i]];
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
      return attribute.IntValue() * scale;
  }
  if (!std::isfinite(value)) return 0.0;
  if (value > kLargestInt32) value = kLargestInt32;
  if (value < -kLargestInt32) value = -kLargestInt32;
  return value * scale;
}

std::u16string_view AttributeText(const jAttribute& attribute, const jChart& chart) {
  const char16_t* text = attribute.TextValue(chart);
  if (text == nullptr) return {};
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
