/*
 * Tests how drawing code reads attribute values out of a loaded chart. AttributeChart builds a
 * one-feature chart in memory with ChartBuilder and reads it back through jChart::ReadStream. Each
 * test then passes its attributes, by index, to AttributeLength, AttributeText or the two
 * label-style flag readers. Attributes keep the order they were given in, so case i of each table
 * checks attribute i. Offsets outside the byte section, non-finite numbers and unknown record
 * indices are expected to yield zero or empty text, never a read past the data.
 */
#include "engine/draw/painter/jDrawAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;

// A chart of one point feature whose attribute list holds the given attributes, in order.
class AttributeChart {
 public:
  // trailingBytes is optional; when it is empty, TrailingOffset stays 0 and the byte section ends
  // with the attribute data.
  explicit AttributeChart(const std::vector<ChartAttr>& attrs,
                          const std::string& trailingBytes = {}) {
    ChartBuilder builder;
    const uint32_t list = builder.AddAttrList(jClassCode::kTextLabel, attrs);
    builder.AddPointFeature(builder.AddPoint(10, 20), list);
    // Bytes added last lie at the very end of the byte section.
    if (!trailingBytes.empty()) m_trailingOffset = builder.AddBytes(trailingBytes);
    // The chart counts as loaded only when ReadStream returns kChartOk, so every test asserts
    // Loaded() before reading attributes.
    testsupport::MemoryInStream stream(builder.Build());
    m_loaded = m_chart.ReadStream(stream) == kChartOk;
  }

  bool Loaded() const { return m_loaded; }
  const jChart& Chart() const { return m_chart; }
  uint32_t TrailingOffset() const { return m_trailingOffset; }
  // Feature 1 is the single point feature added in the constructor; i must be below the number of
  // attributes passed in, since Entries is indexed without a check.
  const jAttribute& At(uint32_t i) const {
    const jAttrList* list = m_chart.AttrListOf(*m_chart.Feature(1));
    return list->Entries(m_chart)[i];
  }

 private:
  jChart m_chart;
  bool m_loaded = false;
  uint32_t m_trailingOffset = 0;
};

// The factor 2.0 scales every readable value: -250 gives -500, 12.5 gives 25, and 40.25 gives
// 80.5. The raw word 0xFFFFFFFF of an unknown type reads as -1, which gives -2. A value of 1e300
// stops at 2147483647 before scaling.
TEST(AttributeLength, ReadsByValueType) {
  const AttributeChart chart({
      ChartAttr::Int(jAttrKey::kOffsetX, -250), ChartAttr::Float(jAttrKey::kOffsetY, 12.5f),
      ChartAttr::Double(jAttrKey::kLineWidth, 40.25),
      ChartAttr::Float(jAttrKey::kOffsetX, std::numeric_limits<float>::quiet_NaN()),
      ChartAttr::Double(jAttrKey::kOffsetX, 1e300),
      ChartAttr::Double(jAttrKey::kOffsetX, -std::numeric_limits<double>::infinity()),
      ChartAttr::Raw(jAttrKey::kOffsetX, jAttrType::kRecordDouble, 999),  // no such record
      ChartAttr::Raw(jAttrKey::kOffsetX, 1, 0xFFFFFFFF),                  // -1 as a plain integer
  });
  ASSERT_TRUE(chart.Loaded());
  struct Case {
    const char* label;
    double expected;
  } cases[] = {
      {"integer", -500.0},
      {"float", 25.0},
      {"double of the record section", 80.5},
      {"a float that is no number", 0.0},
      {"an enormous double stops at the integer range", 2147483647.0 * 2},
      {"an infinite double", 0.0},
      {"a record index outside the section", 0.0},
      {"any other type is a signed integer", -2.0},
  };
  // Case i pairs with attribute i of the chart above, so adding a case means adding its attribute
  // at the same position.
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_DOUBLE_EQ(AttributeLength(chart.At(i), chart.Chart(), 2.0), cases[i].expected);
  }
}

// The third attribute points at offset 100000, far beyond the small byte section, and must read as
// empty text rather than stray bytes.
TEST(AttributeText, RunsToItsZero) {
  const AttributeChart chart({ChartAttr::Text(jAttrKey::kStyleText, u"#w60r000000#w40rffffff"),
                              ChartAttr::Text(jAttrKey::kLabelText, u""),
                              ChartAttr::Raw(jAttrKey::kStyleText, 2, 100000)});
  ASSERT_TRUE(chart.Loaded());
  EXPECT_EQ(AttributeText(chart.At(0), chart.Chart()), u"#w60r000000#w40rffffff");
  EXPECT_EQ(AttributeText(chart.At(1), chart.Chart()), u"");
  EXPECT_TRUE(AttributeText(chart.At(2), chart.Chart()).empty());  // outside the section
}

// The first byte of each byte list is its entry count. The same bytes map to different flags under
// kFontStyle and kValueStyle. A flag-word attribute is returned as its own value.
TEST(FontStyleLists, MapTheirBytesToTextFlags) {
  const AttributeChart chart(
      {
          ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x03\x01\x05\x08", 4)),
          ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x03\x02\x03\x04", 4)),
          ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x05\x00\x06\x07\x09\xFF", 6)),
          ChartAttr::Bytes(jAttrKey::kValueStyle, std::string("\x01\x02", 2)),
          ChartAttr::Bytes(jAttrKey::kValueStyle, std::string("\x03\x01\x02\x03", 4)),
          ChartAttr::Bytes(jAttrKey::kValueStyle, std::string("\x02\x04\x05", 3)),
          ChartAttr::Raw(jAttrKey::kFontStyle, jAttrType::kFlagWord, 0x29),
          ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x00", 1)),
          ChartAttr::Raw(jAttrKey::kFontStyle, jAttrType::kFlagWord + 1, 50000),  // outside
      },
      // A list whose count runs past the end of the byte section.
      std::string("\x09\x01\x04", 3));
  ASSERT_TRUE(chart.Loaded());
  using namespace jFontStyle;
  const jChart& c = chart.Chart();
  EXPECT_EQ(TextLabelStyleFlags(chart.At(0), c), kBold | kHalo | kFollowView);
  EXPECT_EQ(TextLabelStyleFlags(chart.At(1), c), kItalic | kStrikeOut | kUnderline);
  EXPECT_EQ(TextLabelStyleFlags(chart.At(2), c), 0u);  // bytes that mean nothing
  EXPECT_EQ(ValueLabelStyleFlags(chart.At(3), c), kParentheses);
  EXPECT_EQ(ValueLabelStyleFlags(chart.At(4), c), kItalic | kParentheses | kFractionUp);
  EXPECT_EQ(ValueLabelStyleFlags(chart.At(5), c), 0u);
  EXPECT_EQ(TextLabelStyleFlags(chart.At(6), c), 0x29u);  // the flag word itself
  EXPECT_EQ(TextLabelStyleFlags(chart.At(7), c), 0u);     // an empty list
  EXPECT_EQ(TextLabelStyleFlags(chart.At(8), c), 0u);     // an offset outside the section

  // The same list bytes read differently for the two keys.
  EXPECT_EQ(ValueLabelStyleFlags(chart.At(0), c), kItalic);

  // The trailing list: its count says 9 but only two entries lie in the section.
  jAttribute trailing;
  // The attribute is set by hand to point at the trailing bytes. Its count of 9 runs past the
  // section, so only the two entries that fit are read.
  trailing.Set(jAttrKey::kFontStyle, 5, chart.TrailingOffset());
  EXPECT_EQ(TextLabelStyleFlags(trailing, c), kBold | kUnderline);
}

}  // namespace
