#include "engine/draw/labels/jLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/draw/route/jRouteOutline.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/images/TestScreen.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using testsupport::MapTextSetup;
using testsupport::PixelAt;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
using testsupport::kWhiteRef;

// A drawn text's size for a requested one, as the common text entry grows it.
double Drawn(double size) { return std::fabs(size) * 1.02 + 2.0; }

// A chart whose attribute lists are the given ones, in order, each on a point feature.
class LabelChart {
 public:
  explicit LabelChart(const std::vector<std::vector<ChartAttr>>& lists) {
    ChartBuilder builder;
    for (const auto& attrs : lists) {
      builder.AddPointFeature(builder.AddPoint(0, 0),
                              builder.AddAttrList(jClassCode::kTextLabel, attrs));
    }
    testsupport::MemoryInStream stream(builder.Build());
    m_loaded = m_chart.ReadStream(stream) == kChartOk;
  }

  bool Loaded() const { return m_loaded; }
  jUpdatableChart& Chart() { return m_chart; }
  const jAttrList& List(uint32_t i) const { return *m_chart.AttrList(i); }

 private:
  jUpdatableChart m_chart;
  bool m_loaded = false;
};

// A draw list that draws nothing: the labels only ask it for the scale limits.
class LimitsOnly : public jDrawList {
 public:
  using jDrawList::jDrawList;
  void DrawCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override {}
};

// Geometry of a feature with one part per point list.
void FillGeometry(jPartBuffer& buffer, const std::vector<std::vector<jPointD>>& parts) {
  size_t total = 0;
  for (const auto& part : parts) total += part.size();
  ASSERT_TRUE(buffer.Allocate(total, parts.size() * sizeof(uint32_t)));
  size_t at = 0;
  for (const auto& part : parts) {
    for (const jPointD& p : part) buffer.Points()[at++] = p;
    ASSERT_TRUE(buffer.AddPart(static_cast<uint32_t>(part.size())));
  }
}

bool EdgesMeet(const jPoint& a, const jPoint& b, const jLabelBox& box) {
  return SegmentsIntersect(a, b, box.baseStart, box.baseEnd) != 0 ||
         SegmentsIntersect(a, b, box.oppositeStart, box.oppositeEnd) != 0;
}

bool BoxesMeet(const jLabelBox& a, const jLabelBox& b) {
  return EdgesMeet(a.baseStart, a.baseEnd, b) || EdgesMeet(a.oppositeStart, a.oppositeEnd, b);
}

std::string Describe(const jLabelBox& b) {
  const auto p = [](const jPoint& q) {
    return "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")";
  };
  return p(b.baseStart) + "-" + p(b.baseEnd) + " / " + p(b.oppositeStart) + "-" +
         p(b.oppositeEnd);
}

void ExpectBox(const jLabelBox& actual, const jLabelBox& expected) {
  EXPECT_TRUE(actual.baseStart.x == expected.baseStart.x &&
              actual.baseStart.y == expected.baseStart.y &&
              actual.baseEnd.x == expected.baseEnd.x && actual.baseEnd.y == expected.baseEnd.y &&
              actual.oppositeStart.x == expected.oppositeStart.x &&
              actual.oppositeStart.y == expected.oppositeStart.y &&
              actual.oppositeEnd.x == expected.oppositeEnd.x &&
              actual.oppositeEnd.y == expected.oppositeEnd.y)
      << "got " << Describe(actual) << ", expected " << Describe(expected);
}

// A headless drawing with the test fonts, a white 240 x 320 canvas, the text trace, text scale 1
// and a painter of unit scales whose clip rectangle is the view.
class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    context().textScale = 1.0;
    CanvasClear(setup.Canvas(), kWhiteRef);
    painter.context = &context();
    painter.unitScale = 1.0;
    painter.pointScale = 1.0;
    painter.clipRect = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  }

  jDrawContext& context() { return setup.Context(); }
  DeviceContext dc() const { return setup.Dc(); }
  const std::vector<jTextTraceEntry>& texts() const { return setup.Texts(); }

  // The width and height the canvas measures for text in the interface face at a requested size.
  void Measure(const char16_t* text, double size, int32_t& w, int32_t& h) {
    ASSERT_NE(CanvasSelectFont(setup.Canvas(), u"Tahoma", 0, 0, 0, 0, Drawn(size), 0.0, 0), 0);
    CanvasMeasureText(setup.Canvas(), &w, &h, text, -1);
  }

  MapTextSetup setup{kScreenWidth, kScreenHeight};
  jLabelPainter painter;
};

// ---- Label boxes ----

TEST(LabelBoxes, FollowTheAlignmentAndTheAngle) {
  // Width 10 and height 4: the base edge is 20 long, the opposite edge 12 across it.
  struct Case {
    const char* label;
    int32_t angleTenths;
    uint32_t align;
    jLabelBox expected;
  } cases[] = {
      {"left, top", 0, 0, {{100, 50}, {120, 50}, {100, 62}, {120, 62}}},
      {"right, bottom", 0, kTextAlignRight | kTextAlignBottom,
       {{80, 50}, {100, 50}, {80, 38}, {100, 38}}},
      {"centre, baseline", 0, kTextAlignCenter | kTextAlignBaseline,
       {{90, 50}, {110, 50}, {90, 41}, {110, 41}}},
      {"4 and 16 act as left and top, as in the text drawing", 0, 4 | 16,
       {{100, 50}, {120, 50}, {100, 62}, {120, 62}}},
      {"a quarter turn runs up the screen", 900, 0, {{100, 50}, {100, 30}, {112, 50}, {112, 30}}},
      {"angles round to whole degrees: 3596 tenths is 0", 3596, 0,
       {{100, 50}, {120, 50}, {100, 62}, {120, 62}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectBox(MakeLabelBox(100, 50, 10.0, 4.0, c.angleTenths, c.align), c.expected);
  }
  EXPECT_EQ(LabelBoxDegrees(-5), 0);
  EXPECT_EQ(LabelBoxDegrees(-16), 359);
  EXPECT_EQ(LabelBoxDegrees(3594), 359);
}

TEST_F(LabelsTest, ABoxIsDroppedWhenItMeetsAPlacedLabelOrTheOutline) {
  const jLabelBox placed{{100, 100}, {140, 100}, {100, 112}, {140, 112}};
  const jPoint outline[] = {{200, 0}, {200, 319}};
  struct Case {
    const char* label;
    jLabelBox box;
    bool free;
  } cases[] = {
      {"crossing the base edge", {{120, 90}, {120, 105}, {130, 90}, {130, 105}}, false},
      {"touching an end of the opposite edge", {{140, 112}, {160, 112}, {140, 130}, {160, 130}},
       false},
      {"wholly inside", {{110, 104}, {130, 104}, {110, 108}, {130, 108}}, false},
      {"wholly around it", {{90, 90}, {150, 90}, {90, 120}, {150, 120}}, false},
      {"a pixel beside it", {{141, 100}, {160, 100}, {141, 112}, {160, 112}}, true},
      {"apart", {{10, 10}, {40, 10}, {10, 22}, {40, 22}}, true},
      {"crossing the outline", {{190, 50}, {210, 50}, {190, 62}, {210, 62}}, false},
      {"ending on the outline", {{180, 80}, {200, 80}, {180, 92}, {200, 92}}, false},
  };
  ASSERT_TRUE(SetRouteOutline(context(), outline, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(context().AllocWorkBuffer());
    ASSERT_TRUE(LabelBoxFree(context(), placed));
    EXPECT_EQ(LabelBoxFree(context(), c.box), c.free);
    EXPECT_EQ(PlacedLabelCount(context()), c.free ? 2 : 1);
    if (c.free) ExpectBox(PlacedLabel(context(), 1), c.box);
  }

  // Without the working buffer nothing is tested or recorded.
  context().SetWorkBuffer(false);
  EXPECT_TRUE(LabelBoxFree(context(), placed));
  EXPECT_TRUE(LabelBoxFree(context(), placed));
  EXPECT_EQ(PlacedLabelCount(context()), 0);
}

TEST_F(LabelsTest, LabelsKeepOutOfTheScreenFurnitureAndTheScaleBar) {
  const auto boxAt = [](int32_t x, int32_t y) {
    return jLabelBox{{x, y}, {x + 40, y}, {x, y + 12}, {x + 40, y + 12}};
  };
  context().screenFurniture = {jBox{200, 0, 239, 39}};
  ASSERT_TRUE(context().AllocWorkBuffer());
  EXPECT_FALSE(LabelBoxFree(context(), boxAt(180, 10)));  // under the button
  EXPECT_TRUE(LabelBoxFree(context(), boxAt(150, 10)));   // beside it
  // A new drawing keeps the furniture; the scale bar only when asked.
  ASSERT_TRUE(context().AllocWorkBuffer());
  EXPECT_FALSE(LabelBoxFree(context(), boxAt(180, 10)));
  const jBox bar = ScaleBarBox(context());
  ASSERT_GE(bar.right, bar.left);
  const jLabelBox overBar = boxAt(bar.left + 2, bar.top + 1);
  EXPECT_TRUE(LabelBoxFree(context(), overBar));
  context().labelsClearOfScaleBar = true;
  ASSERT_TRUE(context().AllocWorkBuffer());
  EXPECT_FALSE(LabelBoxFree(context(), overBar));
  context().labelsClearOfScaleBar = false;
  context().screenFurniture.clear();
}

TEST_F(LabelsTest, TheSameNameIsRefusedWithinALabelsLengthOfTheFirst) {
  ASSERT_TRUE(context().AllocWorkBuffer());
  const auto boxAt = [](int32_t x, int32_t y) {
    return jLabelBox{{x, y}, {x + 40, y}, {x, y + 12}, {x + 40, y + 12}};
  };
  ASSERT_TRUE(LabelBoxFree(context(), boxAt(20, 100), u"Main"));
  // The other carriageway, 20 pixels on: its own name is refused, another name is not.
  EXPECT_FALSE(LabelBoxFree(context(), boxAt(20, 132), u"Main"));
  EXPECT_TRUE(LabelBoxFree(context(), boxAt(20, 132), u"Side"));
  // Further than a label's length: named again.
  EXPECT_TRUE(LabelBoxFree(context(), boxAt(110, 100), u"Main"));
  // Symbols are recorded untested and keep labels off.
  RecordSymbolBox(context(), boxAt(20, 200));
  EXPECT_EQ(PlacedLabelCount(context()), 4);
  EXPECT_FALSE(LabelBoxFree(context(), boxAt(30, 195), u"Shop"));
}

TEST_F(LabelsTest, WaitingLabelsArePlacedLargestFirstWhenTheMapIsDrawn) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Small"),
                     ChartAttr::Int(jAttrKey::kFontSize, 8)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"Large"),
                     ChartAttr::Int(jAttrKey::kFontSize, 16)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  ASSERT_TRUE(context().AllocWorkBuffer());
  {
    const jDeferredLabels waiting(context());
    // The small name comes first and the large one lies over it: both wait...
    EXPECT_EQ(DrawTextLabel(painter, dc(), 60, 100, 10.0, 0, chart.List(0)), 1);
    EXPECT_EQ(DrawTextLabel(painter, dc(), 60, 100, 10.0, 0, chart.List(1)), 1);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(PlacedLabelCount(context()), 0);
  }
  // ...and the large one takes the place.
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].text, u"Large");
  EXPECT_EQ(PlacedLabelCount(context()), 1);
  EXPECT_FALSE(context().labelList.Deferring());
}

TEST_F(LabelsTest, AFullListRefusesFurtherLabels) {
  ASSERT_TRUE(context().AllocWorkBuffer());
  // Short boxes on a grid, none touching another.
  const auto boxAt = [](int32_t i) {
    const int32_t x = (i % 64) * 20;
    const int32_t y = (i / 64) * 20;
    return jLabelBox{{x, y}, {x + 10, y}, {x, y + 5}, {x + 10, y + 5}};
  };
  for (int32_t i = 0; i < kMaxPlacedLabels; ++i) {
    ASSERT_TRUE(LabelBoxFree(context(), boxAt(i))) << i;
  }
  EXPECT_EQ(PlacedLabelCount(context()), kMaxPlacedLabels);
  ExpectBox(PlacedLabel(context(), kMaxPlacedLabels - 1), boxAt(kMaxPlacedLabels - 1));
  // A label no later one could be tested against is not drawn at all.
  EXPECT_FALSE(LabelBoxFree(context(), boxAt(kMaxPlacedLabels)));
  EXPECT_EQ(PlacedLabelCount(context()), kMaxPlacedLabels);
  ASSERT_TRUE(context().AllocWorkBuffer());
  EXPECT_EQ(PlacedLabelCount(context()), 0);
}

// The decluttering as a whole: many labels of every angle and alignment over a route outline.
TEST_F(LabelsTest, PlacedLabelsNeverCrossEachOtherOrTheOutline) {
  std::vector<std::vector<ChartAttr>> lists;
  const uint32_t aligns[] = {0, 2, 6, 8, 14, 24, 30};
  for (int32_t angle = 0; angle < 3600; angle += 450) {
    for (uint32_t align : aligns) {
      lists.push_back({ChartAttr::Text(jAttrKey::kLabelText, u"Ab"),
                       ChartAttr::Int(jAttrKey::kFontSize, 5),
                       ChartAttr::Int(jAttrKey::kOrientation, angle),
                       ChartAttr::Int(jAttrKey::kAlignH, static_cast<int32_t>(align & 6)),
                       ChartAttr::Int(jAttrKey::kAlignV, static_cast<int32_t>(align & 24))});
    }
  }
  LabelChart chart(lists);
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  // A zig-zag route across the view.
  const jPoint route[] = {{0, 40}, {230, 90}, {10, 160}, {235, 230}, {20, 300}};
  ASSERT_TRUE(SetRouteOutline(context(), route, 5));
  ASSERT_TRUE(context().AllocWorkBuffer());

  std::mt19937 random(1234);
  std::uniform_int_distribution<int32_t> xs(0, kScreenWidth - 1);
  std::uniform_int_distribution<int32_t> ys(0, kScreenHeight - 1);
  std::uniform_int_distribution<uint32_t> pick(0, static_cast<uint32_t>(lists.size()) - 1);
  int drawn = 0;
  for (int i = 0; i < 2000; ++i) {
    drawn += DrawTextLabel(painter, dc(), xs(random), ys(random), 5.0, 0,
                           chart.List(pick(random)));
  }
  const int32_t placed = PlacedLabelCount(context());
  EXPECT_EQ(placed, drawn);  // every drawn label is recorded...
  EXPECT_GT(drawn, 50);
  EXPECT_LT(drawn, 2000);    // ...while meeting ones were dropped
  EXPECT_EQ(static_cast<int>(texts().size()), drawn);
  const jBox view{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  for (int32_t i = 0; i < placed; ++i) {
    const jLabelBox a = PlacedLabel(context(), i);
    EXPECT_TRUE(LabelBoxInside(a, view)) << i << ": " << Describe(a);
    for (int32_t k = 0; k + 1 < 5; ++k) {
      EXPECT_FALSE(EdgesMeet(route[k], route[k + 1], a)) << i << ": " << Describe(a);
    }
    for (int32_t j = i + 1; j < placed; ++j) {
      const jLabelBox b = PlacedLabel(context(), j);
      EXPECT_FALSE(BoxesMeet(a, b)) << i << " " << Describe(a) << " and " << j << " "
                                    << Describe(b);
      EXPECT_FALSE(LabelBoxesMeet(a, b)) << i << " " << Describe(a) << " and " << j << " "
                                         << Describe(b);
    }
  }
}

// ---- Text labels ----

TEST_F(LabelsTest, TextLabelTakesItsLookFromItsAttributes) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Mill"),
                     ChartAttr::Int(jAttrKey::kFontSize, 12),
                     ChartAttr::Int(jAttrKey::kOffsetX, 5), ChartAttr::Int(jAttrKey::kOffsetY, -3),
                     ChartAttr::Int(jAttrKey::kAlignH, 6), ChartAttr::Int(jAttrKey::kAlignV, 24),
                     ChartAttr::Int(jAttrKey::kOrientation, 450),
                     ChartAttr::Text(jAttrKey::kFontFace, u"S52-4"),
                     ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x02\x01\x05", 3)),
                     ChartAttr::Int(jAttrKey::kColour, 0x0000FF)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  painter.unitScale = 2.0;
  painter.pointScale = 0.5;
  context().textScale = 1.3;

  EXPECT_EQ(DrawTextLabel(painter, dc(), 100.4, 200.6, 10.0, 0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 1u);
  const jTextTraceEntry& text = texts()[0];
  EXPECT_EQ(text.text, u"Mill");
  EXPECT_EQ(text.face, u"S52-4");
  EXPECT_DOUBLE_EQ(text.size, Drawn(12 * 0.5 * 1.3));
  EXPECT_EQ(text.x, 100 + 10);  // offsets are lengths: 5 and -3 times the unit scale
  EXPECT_EQ(text.y, 201 - 6);
  EXPECT_EQ(text.align, kTextAlignCenter | kTextAlignBaseline);
  EXPECT_EQ(text.angle, 45.0);
  EXPECT_EQ(text.color, 0x0000FFu);
  EXPECT_TRUE(text.bold);
  EXPECT_TRUE(text.halo);
  EXPECT_EQ(text.haloColor, kWhiteRef);
  EXPECT_EQ(PlacedLabelCount(context()), 1);

  // The same label again crosses the first and is dropped.
  EXPECT_EQ(DrawTextLabel(painter, dc(), 100.4, 200.6, 10.0, 0, chart.List(0)), 0);
  EXPECT_EQ(texts().size(), 1u);
}

TEST_F(LabelsTest, TextLabelDefaultsAndNightColour) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Pond")}, {}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  context().SetNightMode(true);

  EXPECT_EQ(DrawTextLabel(painter, dc(), 50, 60, 10.0, 0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].face, u"Tahoma");
  EXPECT_DOUBLE_EQ(texts()[0].size, Drawn(10.0));
  EXPECT_EQ(texts()[0].align, 0u);
  // Black is grey 160 at night, then kept light: lightness 0.75.
  EXPECT_EQ(texts()[0].color, 0xBFBFBFu);
  EXPECT_EQ(texts()[0].haloColor, 0u);  // no halo asked
  // A label without text draws nothing and takes no room.
  EXPECT_EQ(DrawTextLabel(painter, dc(), 50, 60, 10.0, 0, chart.List(1)), 0);
  EXPECT_EQ(PlacedLabelCount(context()), 1);
  // Nor does one without a canvas.
  EXPECT_EQ(DrawTextLabel(painter, nullptr, 150, 60, 10.0, 0, chart.List(0)), 0);
  EXPECT_EQ(PlacedLabelCount(context()), 1);
}

TEST_F(LabelsTest, TextLabelsThatFollowTheViewTurnWithTheMapAndStayUpright) {
  struct Case {
    const char* label;
    int32_t orientation;
    int32_t mapRotation;
    bool follow;
    double degrees;
  } cases[] = {
      {"orientation plus rotation", 300, 200, true, 50.0},
      {"upside down is turned over", 1000, 0, true, 280.0},
      {"the edge of the upright range is kept", 900, 0, true, 90.0},
      {"beyond a full turn", 3000, 1000, true, 40.0},
      {"negative", -500, 0, true, 310.0},
      {"without the flag the orientation alone", 1000, 900, false, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ChartAttr> attrs = {ChartAttr::Text(jAttrKey::kLabelText, u"Hill"),
                                    ChartAttr::Int(jAttrKey::kOrientation, c.orientation)};
    if (c.follow) attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x01\x08", 2)));
    LabelChart chart({attrs});
    ASSERT_TRUE(chart.Loaded());
    painter.chart = &chart.Chart();
    setup.ClearTexts();
    ASSERT_TRUE(context().AllocWorkBuffer());
    EXPECT_EQ(DrawTextLabel(painter, dc(), 120, 160, 10.0, c.mapRotation, chart.List(0)), 1);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].angle, c.degrees);
  }
}

TEST_F(LabelsTest, PlateLabelsAreDrawnHorizontallyOnTheirColour) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"~rff0000~Gate"),
                     ChartAttr::Int(jAttrKey::kOrientation, 450)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"~Gate"),
                     ChartAttr::Int(jAttrKey::kOrientation, 450)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  int32_t w = 0;
  int32_t h = 0;
  Measure(u"Gate", 10.0, w, h);

  EXPECT_EQ(DrawTextLabel(painter, dc(), 100, 150, 10.0, 0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].text, u"Gate");
  EXPECT_EQ(texts()[0].angle, 0.0);
  EXPECT_EQ(PixelAt(setup.Canvas(), 100 - h / 2, 150), ColorToPixel(setup.Canvas(), 0x0000FF));

  // "~" without a colour: the name alone, horizontally, no plate.
  EXPECT_EQ(DrawTextLabel(painter, dc(), 100, 250, 10.0, 0, chart.List(1)), 1);
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[1].text, u"Gate");
  EXPECT_EQ(texts()[1].angle, 0.0);
  EXPECT_EQ(PixelAt(setup.Canvas(), 100 - h / 2, 250), ColorToPixel(setup.Canvas(), kWhiteRef));
}

TEST_F(LabelsTest, ScaleLimitsHideLabels) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"A"),
                     ChartAttr::Int(jAttrKey::kMaxScale, 5000),
                     ChartAttr::Int(jAttrKey::kValue, 100)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"A"),
                     ChartAttr::Int(jAttrKey::kMinScale, 5000),
                     ChartAttr::Int(jAttrKey::kValue, 100)}});
  ASSERT_TRUE(chart.Loaded());
  // Before any extraction the draw list's view scale is 0: at or below every largest-scale
  // limit, above no smallest-scale one.
  LimitsOnly list(&chart.Chart());
  painter.chart = &chart.Chart();
  painter.drawList = &list;
  EXPECT_EQ(DrawTextLabel(painter, dc(), 50, 50, 10.0, 0, chart.List(0)), 0);
  EXPECT_EQ(DrawValueLabel(painter, dc(), 10.0, 0, 50, 150, chart.List(0)), 0);
  EXPECT_EQ(DrawTextLabel(painter, dc(), 50, 50, 10.0, 0, chart.List(1)), 1);
  EXPECT_EQ(DrawValueLabel(painter, dc(), 10.0, 0, 50, 150, chart.List(1)), 1);
}

// ---- Value labels ----

TEST_F(LabelsTest, ValueLabelsSplitTheirNumberIntoPieces) {
  constexpr double kX = 120.0;
  constexpr double kY = 160.0;
  constexpr double kSize = 7.0;
  struct Piece {
    std::u16string text;
    uint32_t align;
    double dx;   // in measured widths W of the whole part
    double dxH;  // in measured heights
    double dyH;
    bool small;
  };
  struct Case {
    const char* label;
    int32_t value;
    std::string styles;  // value-label style list bytes
    std::u16string whole;
    std::vector<Piece> pieces;
    bool underline;
  } cases[] = {
      {"1234: the whole part centred, the tenths smaller to its right", 1234, "", u"12",
       {{u"12", kTextAlignCenter, 0.0, 0.0, -0.4, false}, {u"3", 0, 0.5, 0.0, 0.0, true}},
       false},
      {"-50: underlined", -50, "", u"0",
       {{u"0", kTextAlignCenter, 0.0, 0.0, -0.4, false}, {u"5", 0, 0.5, 0.0, 0.0, true}}, true},
      {"700: no fraction", 700, "", u"7", {{u"7", kTextAlignCenter, 0.0, 0.0, -0.4, false}},
       false},
      {"1205: a fraction below a tenth shows 0", 1205, "", u"12",
       {{u"12", kTextAlignCenter, 0.0, 0.0, -0.4, false}, {u"0", 0, 0.5, 0.0, 0.0, true}},
       false},
      {"300 in parentheses", 300, "\x01\x02", u"3",
       {{u"3", kTextAlignCenter, 0.0, 0.0, -0.4, false},
        {u"(", kTextAlignRight, -0.5, 0.0, -0.4, false},
        {u")", 0, 0.5, 0.0, -0.4, false}},
       false},
      {"1234 in parentheses with the fraction raised", 1234, std::string("\x02\x02\x03", 3), u"12",
       {{u"12", kTextAlignCenter, 0.0, 0.0, -0.5, false},
        {u"(", kTextAlignRight, -0.5, 0.0, -0.5, false},
        {u")", 0, 0.5, 0.3, -0.5, false},
        {u"3", 0, 0.5, 0.0, -0.1, true}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ChartAttr> attrs = {ChartAttr::Int(jAttrKey::kValue, c.value)};
    if (!c.styles.empty()) attrs.push_back(ChartAttr::Bytes(jAttrKey::kValueStyle, c.styles));
    LabelChart chart({attrs});
    ASSERT_TRUE(chart.Loaded());
    painter.chart = &chart.Chart();
    int32_t w = 0;
    int32_t h = 0;
    Measure(c.whole.c_str(), kSize, w, h);
    setup.ClearTexts();
    ASSERT_TRUE(context().AllocWorkBuffer());  // each case on an empty map

    EXPECT_EQ(DrawValueLabel(painter, dc(), kSize, 0, kX, kY, chart.List(0)), 1);
    ASSERT_EQ(texts().size(), c.pieces.size());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const Piece& p = c.pieces[i];
      const jTextTraceEntry& t = texts()[i];
      SCOPED_TRACE(std::string(p.text.begin(), p.text.end()));
      EXPECT_EQ(t.text, p.text);
      EXPECT_EQ(t.align, p.align);
      EXPECT_DOUBLE_EQ(t.x, kX + p.dx * w + p.dxH * h);
      EXPECT_DOUBLE_EQ(t.y, kY + p.dyH * h);
      EXPECT_DOUBLE_EQ(t.size, p.small ? Drawn(kSize) * 0.75 : Drawn(kSize));
      EXPECT_EQ(t.underline, c.underline);
      EXPECT_EQ(t.angle, 0.0);
    }
  }
}

TEST_F(LabelsTest, ValueLabelOffsetsSizesAndMissingValues) {
  LabelChart chart({{ChartAttr::Int(jAttrKey::kValue, 250), ChartAttr::Int(jAttrKey::kOffsetX, 4),
                     ChartAttr::Int(jAttrKey::kOffsetY, -2),
                     ChartAttr::Int(jAttrKey::kFontSize, 9),
                     ChartAttr::Float(jAttrKey::kSizeFactor, 0.5f),
                     ChartAttr::Int(jAttrKey::kFractionOffsetX, 3),
                     ChartAttr::Int(jAttrKey::kFractionOffsetY, 1),
                     ChartAttr::Int(jAttrKey::kColour, 0x00FF00),
                     ChartAttr::Text(jAttrKey::kFontFace, u"S52-5")},
                    {ChartAttr::Int(jAttrKey::kFontSize, 9)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  painter.unitScale = 2.0;
  ASSERT_NE(CanvasSelectFont(setup.Canvas(), u"S52-5", 0, 0, 0, 0, Drawn(9.0), 0.0, 0), 0);
  int32_t w = 0;
  int32_t h = 0;
  CanvasMeasureText(setup.Canvas(), &w, &h, u"2", 1);

  EXPECT_EQ(DrawValueLabel(painter, dc(), 7.0, 0, 100.0, 100.0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[0].text, u"2");
  EXPECT_EQ(texts()[0].face, u"S52-5");
  EXPECT_DOUBLE_EQ(texts()[0].size, Drawn(9.0));
  EXPECT_EQ(texts()[0].color, 0x00FF00u);
  EXPECT_DOUBLE_EQ(texts()[0].x, 108.0);
  EXPECT_DOUBLE_EQ(texts()[0].y, 96.0 - 0.4 * h);
  EXPECT_EQ(texts()[1].text, u"5");
  EXPECT_DOUBLE_EQ(texts()[1].size, Drawn(9.0) * 0.5);
  EXPECT_DOUBLE_EQ(texts()[1].x, 108.0 + w / 2.0 + 6.0);
  EXPECT_DOUBLE_EQ(texts()[1].y, 96.0 + 2.0);

  setup.ClearTexts();
  EXPECT_EQ(DrawValueLabel(painter, dc(), 7.0, 0, 100.0, 100.0, chart.List(1)), 0);
  EXPECT_EQ(DrawValueLabel(painter, nullptr, 7.0, 0, 100.0, 100.0, chart.List(0)), 0);
  EXPECT_TRUE(texts().empty());
}

// A value label is placed whole or not at all: its box holds every piece it draws, and it meets
// the labels and symbols of the same list both ways.
TEST_F(LabelsTest, ValueLabelsShareTheDeclutterList) {
  LabelChart chart({{ChartAttr::Int(jAttrKey::kValue, 1234),
                     ChartAttr::Bytes(jAttrKey::kValueStyle, "\x01\x02"),
                     ChartAttr::Int(jAttrKey::kFontSize, 9)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"Harbour"),
                     ChartAttr::Int(jAttrKey::kFontSize, 12)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  const uint16_t white = ColorToPixel(setup.Canvas(), kWhiteRef);
  const auto onlyDigits = [this] {
    int pieces = 0;
    for (const jTextTraceEntry& t : texts()) pieces += t.text != u"Harbour";
    return pieces;
  };

  for (const int32_t angle : {0, 300, 900, 2250}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    CanvasClear(setup.Canvas(), kWhiteRef);
    setup.ClearTexts();
    ASSERT_TRUE(context().AllocWorkBuffer());
    ASSERT_EQ(DrawValueLabel(painter, dc(), 7.0, angle, 120.0, 160.0, chart.List(0)), 1);
    ASSERT_EQ(texts().size(), 4u);  // "12", "(", ")" and the smaller "3"
    ASSERT_EQ(PlacedLabelCount(context()), 1);
    const jLabelBox box = PlacedLabel(context(), 0);
    // Every pixel the pieces (and their halo) touched lies on the box or a pixel beside it.
    int64_t inked = 0;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      for (int32_t x = 0; x < kScreenWidth; ++x) {
        if (PixelAt(setup.Canvas(), x, y) == white) continue;
        ++inked;
        const jLabelBox pixel{{x - 1, y - 1}, {x + 2, y - 1}, {x - 1, y + 2}, {x + 2, y + 2}};
        ASSERT_TRUE(LabelBoxesMeet(pixel, box)) << x << ", " << y << " outside " << Describe(box);
      }
    }
    EXPECT_GT(inked, 20);
    // A text label over it is refused, and so is the same value again.
    EXPECT_EQ(DrawTextLabel(painter, dc(), 118.0, 156.0, 10.0, 0, chart.List(1)), 0);
    EXPECT_EQ(DrawValueLabel(painter, dc(), 7.0, angle, 121.0, 161.0, chart.List(0)), 0);
    EXPECT_EQ(texts().size(), 4u);
  }

  // A value label over a placed symbol or label is dropped whole: no piece is drawn.
  setup.ClearTexts();
  ASSERT_TRUE(context().AllocWorkBuffer());
  RecordSymbolBox(context(), jLabelBox{{125, 150}, {135, 150}, {125, 160}, {135, 160}});
  EXPECT_EQ(DrawValueLabel(painter, dc(), 7.0, 0, 120.0, 160.0, chart.List(0)), 0);
  EXPECT_EQ(onlyDigits(), 0);
  EXPECT_EQ(PlacedLabelCount(context()), 1);

  // While the map is drawn the value waits: a larger name drawn after it takes the place.
  setup.ClearTexts();
  ASSERT_TRUE(context().AllocWorkBuffer());
  {
    const jDeferredLabels waiting(context());
    EXPECT_EQ(DrawValueLabel(painter, dc(), 7.0, 0, 120.0, 160.0, chart.List(0)), 1);
    EXPECT_EQ(DrawTextLabel(painter, dc(), 118.0, 156.0, 10.0, 0, chart.List(1)), 1);
    EXPECT_TRUE(texts().empty());
  }
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].text, u"Harbour");
  EXPECT_EQ(PlacedLabelCount(context()), 1);
}

TEST(LabelAnchor, HalfLengthAndUprightDirection) {
  struct Case {
    const char* label;
    std::vector<jPointD> points;
    jPointD anchor;
    int32_t tenths;
  } cases[] = {
      {"rightwards", {{0, 0}, {10, 0}}, {5, 0}, 0},
      {"leftwards is turned over", {{10, 0}, {0, 0}}, {5, 0}, 3600},
      {"down the screen", {{0, 0}, {0, 10}}, {0, 5}, 2700},
      {"up the screen", {{0, 10}, {0, 0}}, {0, 5}, -900},
      {"segments of 3 and 1: at 2 on the first", {{0, 0}, {3, 0}, {3, 1}}, {2, 0}, 0},
      {"no length", {{4, 4}, {4, 4}}, {4, 4}, 0},
      {"one point", {{7, 8}}, {7, 8}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointD anchor{-1, -1};
    EXPECT_EQ(LabelAnchorAtHalfLength(static_cast<int32_t>(c.points.size()), c.points.data(),
                                      anchor),
              c.tenths);
    EXPECT_NEAR(anchor.x, c.anchor.x, 1e-9);
    EXPECT_NEAR(anchor.y, c.anchor.y, 1e-9);
  }
  jPointD anchor{-1, -1};
  EXPECT_EQ(LabelAnchorAtHalfLength(0, nullptr, anchor), 0);
  EXPECT_EQ(anchor.x, 0.0);
}

TEST_F(LabelsTest, LinesGetAValueLabelAtHalfOfEachPart) {
  LabelChart chart({{ChartAttr::Int(jAttrKey::kValue, 500)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  jPartBuffer geometry;
  FillGeometry(geometry, {{{0, 50}, {100, 50}}, {{220, 150}, {120, 150}}});
  int32_t w = 0;
  int32_t h = 0;
  Measure(u"5", 7.0, w, h);

  DrawLineValueLabels(painter, dc(), geometry, 7.0, chart.List(0));
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_DOUBLE_EQ(texts()[0].x, 50.0);
  EXPECT_DOUBLE_EQ(texts()[0].y, 50.0 - 0.4 * h);
  // The leftward part reads upright: a full turn, so no halo and no rotation.
  EXPECT_DOUBLE_EQ(texts()[1].x, 170.0);
  EXPECT_DOUBLE_EQ(texts()[1].y, 150.0 - 0.4 * h);
  EXPECT_EQ(texts()[1].angle, 0.0);

  // A part down the screen is drawn turned (with a halo), not through the plain text call.
  setup.ClearTexts();
  jPartBuffer down;
  FillGeometry(down, {{{200, 20}, {200, 120}}});
  const int64_t before =
      testsupport::CountPixels(setup.Canvas(), ColorToPixel(setup.Canvas(), kWhiteRef));
  DrawLineValueLabels(painter, dc(), down, 7.0, chart.List(0));
  EXPECT_LT(testsupport::CountPixels(setup.Canvas(), ColorToPixel(setup.Canvas(), kWhiteRef)),
            before);
}

// ---- Names along runs ----

TEST_F(LabelsTest, NamesGoOnEveryStretchLongEnoughBetweenClipEdges) {
  // "Main" at size 10 needs round(4 x 10 x 4 / 7) = 23 pixels; the estimated height is 10 x
  // 5 / 13, which puts the text's top 4 pixels below a rightward road.
  struct Case {
    const char* label;
    std::vector<jPoint> run;
    std::vector<jPoint> anchors;
    double degrees;
  } cases[] = {
      {"two stretches joined along the right edge",
       {{39, 50}, {99, 50}, {239, 50}, {239, 150}, {99, 150}, {39, 150}},
       {{139, 54}, {139, 154}},
       0.0},
      {"too short", {{10, 10}, {30, 10}}, {}, 0.0},
      {"one point", {{10, 10}}, {}, 0.0},
      {"the part along the edge is no road", {{0, 10}, {0, 200}}, {}, 0.0},
      {"up to the right at 45 degrees", {{20, 300}, {220, 100}}, {{123, 203}}, 45.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setup.ClearTexts();
    ASSERT_TRUE(context().AllocWorkBuffer());
    EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), static_cast<int32_t>(c.run.size()),
                                  c.run.data(), nullptr, 10.0, 0, 0, u"Main"),
              static_cast<int>(c.anchors.size()));
    ASSERT_EQ(texts().size(), c.anchors.size());
    for (size_t i = 0; i < c.anchors.size(); ++i) {
      EXPECT_EQ(texts()[i].text, u"Main");
      EXPECT_EQ(texts()[i].x, c.anchors[i].x);
      EXPECT_EQ(texts()[i].y, c.anchors[i].y);
      EXPECT_EQ(texts()[i].angle, c.degrees);
    }
  }
}

// A name bent along an arch is drawn letter by letter with its halo: every letter's halo goes
// down before any letter, so no halo covers the letter before it where the bend brings two
// close.
TEST_F(LabelsTest, ABentNamesHalosAllGoUnderItsLetters) {
  std::vector<jPoint> arch;
  for (int k = 0; k <= 28; ++k) {
    const double a = (200.0 + 5.0 * k) * kRadiansPerDegree;
    arch.push_back({static_cast<int32_t>(std::lround(160.0 + 50.0 * std::cos(a))),
                    static_cast<int32_t>(std::lround(200.0 + 50.0 * std::sin(a)))});
  }
  ASSERT_EQ(PlaceLabelsAlongRun(painter, dc(), static_cast<int32_t>(arch.size()), arch.data(),
                                nullptr, 10.0, kTextAlignCenter, kTextFlagHalo, u"Boulevard"),
            1);
  const std::u16string name = u"Boulevard";
  ASSERT_EQ(texts().size(), 2 * name.size()) << "drawn straight, not bent";
  for (size_t i = 0; i < name.size(); ++i) {
    const jTextTraceEntry& under = texts()[i];
    const jTextTraceEntry& over = texts()[name.size() + i];
    SCOPED_TRACE(i);
    EXPECT_EQ(under.text, name.substr(i, 1));
    EXPECT_EQ(over.text, under.text);
    EXPECT_TRUE(under.halo);
    EXPECT_EQ(under.color, under.haloColor);  // the letter's shape in the halo's colour
    EXPECT_FALSE(over.halo);
    EXPECT_NE(over.color, under.haloColor);
    EXPECT_EQ(over.x, under.x);
    EXPECT_EQ(over.y, under.y);
    EXPECT_EQ(over.angle, under.angle);
  }
}

TEST_F(LabelsTest, ANameMovesAlongItsRoadOffTheRouteOrIsDropped) {
  // "Main" measures 24 pixels at size 10 with the test font.
  const jPoint road[] = {{39, 50}, {239, 50}};
  const jPoint route[] = {{150, 0}, {150, 319}};
  ASSERT_TRUE(SetRouteOutline(context(), route, 2));
  EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), 2, road, nullptr, 10.0, 0, 0, u"Main"), 1);
  ASSERT_EQ(texts().size(), 1u);
  // Moved from the middle (139) to where its box clears the route.
  EXPECT_TRUE(texts()[0].x + 24 < 150 || texts()[0].x > 150) << texts()[0].x;
  EXPECT_EQ(PlacedLabelCount(context()), 1);
  // A road too short to move along: the name is dropped whole.
  const jPoint shortRoad[] = {{130, 250}, {170, 250}};
  EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), 2, shortRoad, nullptr, 10.0, kTextAlignCenter, 0,
                                u"Side"),
            0);

  // The planned route's stand-in leaves no outline: the name is drawn in the middle.
  setup.ClearTexts();
  ASSERT_TRUE(context().AllocWorkBuffer());
  PrepareRoutePolyline(context(), {0, 0, kScreenWidth - 1, kScreenHeight - 1});
  EXPECT_EQ(RouteOutline(context()).count, 0);
  EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), 2, road, nullptr, 10.0, 0, 0, u"Main"), 1);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].x, 139);
  // A road crossing it of the same name, within a label's length: not named again.
  const jPoint crossing[] = {{145, 120}, {145, 20}};
  EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), 2, crossing, nullptr, 10.0, 0, 0, u"Main"), 0);
  EXPECT_EQ(texts().size(), 1u);
}

TEST_F(LabelsTest, HorizontalNamesSitAboveTheRoadWithADot) {
  context().textHoriz = 1;
  const jPoint road[] = {{39, 50}, {239, 90}};
  EXPECT_EQ(PlaceLabelsAlongRun(painter, dc(), 2, road, u"S52-4", 10.0, kTextAlignCenter,
                                kTextFlagBold, u"Main"),
            1);
  ASSERT_EQ(texts().size(), 2u);
  // Half way, then 1.6 estimated heights (6.15 pixels) up.
  EXPECT_EQ(texts()[0].x, 139);
  EXPECT_EQ(texts()[0].y, 70 - 6);
  EXPECT_EQ(texts()[0].angle, 0.0);
  EXPECT_EQ(texts()[0].face, u"S52-4");
  EXPECT_EQ(texts()[0].align, kTextAlignCenter);
  EXPECT_TRUE(texts()[0].bold);
  EXPECT_EQ(texts()[1].text, u"#");
  EXPECT_EQ(texts()[1].face, u"S52-C");
  EXPECT_DOUBLE_EQ(texts()[1].size, Drawn(3.5));
  EXPECT_EQ(texts()[1].align, kTextAlignBaseline);
  EXPECT_EQ(texts()[1].x, 139);
}

TEST_F(LabelsTest, LabelsAtDistancesBeyondTheLineAreNotDrawn) {
  const jPoint road[] = {{10, 10}, {10, 10}, {60, 10}};
  EXPECT_EQ(DrawLabelAtDistance(painter, dc(), 3, road, 50.5, nullptr, 10.0, 0, 0, u"X"), 0);
  EXPECT_EQ(DrawLabelAtDistance(painter, dc(), 3, road, 50.0, nullptr, 10.0, 0, 0, u"X"), 1);
  ASSERT_EQ(texts().size(), 1u);
  // At the very end of the line, still along it.
  EXPECT_EQ(texts()[0].x, 60);
  EXPECT_EQ(texts()[0].y, 14);
}

TEST_F(LabelsTest, StreetNamesReadTheRoadsAttributes) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Main"),
                     ChartAttr::Int(jAttrKey::kFontSize, 10),
                     ChartAttr::Int(jAttrKey::kOffsetY, 5),
                     ChartAttr::Int(jAttrKey::kColour, 0x000080),
                     ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x01\x02", 2))}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  painter.unitScale = 2.0;
  context().textScale = 1.3;
  jPartBuffer geometry;
  FillGeometry(geometry, {{{39, 50}, {239, 50}}});

  EXPECT_EQ(DrawStreetNames(painter, dc(), geometry, 10.0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].text, u"Main");
  EXPECT_DOUBLE_EQ(texts()[0].size, Drawn(13.0));
  EXPECT_TRUE(texts()[0].italic);
  EXPECT_EQ(texts()[0].color, 0x000080u);
  // Moved 10 pixels sideways, then the text hangs 5 pixels (size 13 x 5 / 13) below the line.
  EXPECT_EQ(texts()[0].x, 139);
  EXPECT_EQ(texts()[0].y, 65);

  // The street the guidance names is left to the panel.
  setup.ClearTexts();
  ASSERT_TRUE(context().AllocWorkBuffer());
  std::u16string_view current = u"Main";
  std::copy(current.begin(), current.end(), context().nextStreet);
  EXPECT_EQ(DrawStreetNames(painter, dc(), geometry, 10.0, chart.List(0)), 0);
  EXPECT_TRUE(texts().empty());
}

// The report counts a road eligible for its name when the longest piece of it that can carry
// text reaches the name's width: a piece in the view, not broken by a sharp bend (a corner,
// the far end of a road that runs out and back) and readable upright all along.
TEST_F(LabelsTest, OnlyPiecesThatCanCarryTextMakeARoadEligible) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Main")}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  int32_t w = 0;
  int32_t h = 0;
  Measure(u"Main", 10.0, w, h);
  ASSERT_GT(w, 10);
  const double arm = 0.8 * w;
  std::vector<jPointD> arc;  // a quarter circle, a gentle curve
  for (int k = 0; k <= 18; ++k) {
    const double a = k * 5.0 * kRadiansPerDegree;
    arc.push_back({40.0 + 120.0 * std::sin(a), 60.0 + 120.0 - 120.0 * std::cos(a)});
  }
  std::vector<jPointD> uTurn;  // rightwards, round a wide bend, back leftwards below
  for (int k = 0; k <= 36; ++k) {
    const double a = k * 5.0 * kRadiansPerDegree;
    uTurn.push_back({120.0 + 60.0 * std::sin(a), 100.0 - 60.0 * std::cos(a)});
  }
  uTurn.insert(uTurn.begin(), jPointD{40.0, 40.0});
  uTurn.push_back({40.0, 160.0});
  struct Case {
    const char* label;
    std::vector<jPointD> road;
    double carrying;  // the length that can carry the name; 0: the road's whole length
    bool eligible;
  } cases[] = {
      {"straight", {{20, 100}, {20 + 3.0 * w, 100}}, 3.0 * w, true},
      {"out and back along a pier, each arm short",
       {{40, 100}, {40 + arm, 100}, {40 + arm, 106}, {40, 106}}, arm, false},
      {"round a right-angled corner, each arm short",
       {{40, 200}, {40 + arm, 200}, {40 + arm, 200 + arm}}, arm, false},
      {"a gentle curve", arc, 0.0, true},
      // Read from the left along the top, the text would stand on its head along the bottom:
      // the top and the bend down to a little past the vertical carry it, as the placer leans
      // letters no further.
      {"a wide U-turn", uTurn, 80.0 + 60.0 * (120.0 * 3.14159265358979 / 180.0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(context().AllocWorkBuffer());
    jStreetNameReport report;
    context().labelList.SetReport(&report);
    jPartBuffer geometry;
    FillGeometry(geometry, {c.road});
    DrawStreetNames(painter, dc(), geometry, 10.0, chart.List(0));
    context().labelList.SetReport(nullptr);
    ASSERT_EQ(report.Roads().count(u"Main"), 1u);
    const jStreetNameReport::Road& road = report.Roads().at(u"Main");
    double whole = 0.0;
    for (size_t i = 1; i < c.road.size(); ++i) {
      whole += std::hypot(c.road[i].x - c.road[i - 1].x, c.road[i].y - c.road[i - 1].y);
    }
    EXPECT_GE(whole, w);
    EXPECT_NEAR(road.roomPx, c.carrying > 0.0 ? c.carrying : whole, 0.06 * whole);
    EXPECT_EQ(road.Eligible(), c.eligible);
  }
}

// While the waiting labels are placed, point symbols are held; a street name that finds no
// place clear of them takes one over them (only when told that symbols yield), and each
// symbol under it moves aside by at most one and a half of its size, or is left out where
// nothing near is clear. Held symbols are drawn last, where they were moved to.
TEST_F(LabelsTest, HeldSymbolsMoveAsideForAStreetNameOrAreLeftOut) {
  ASSERT_TRUE(context().AllocWorkBuffer());
  jLabelList& list = context().labelList;
  list.SetHoldingSymbols(true);
  std::vector<std::pair<int32_t, int32_t>> near;
  std::vector<std::pair<int32_t, int32_t>> hemmed;
  const jLabelBox symbol{{100, 100}, {112, 100}, {100, 112}, {112, 112}};
  const jLabelBox other{{190, 200}, {202, 200}, {190, 212}, {202, 212}};
  PlaceSymbol(context(), symbol, [&near](int32_t dx, int32_t dy) { near.push_back({dx, dy}); });
  PlaceSymbol(context(), other, [&hemmed](int32_t dx, int32_t dy) { hemmed.push_back({dx, dy}); });
  EXPECT_TRUE(near.empty());  // held, not drawn yet
  ASSERT_EQ(list.Placed().size(), 2u);

  const jLabelBox name = MakeLabelBox(106, 96, 30.0, 2.0, 0, 6);  // across the first symbol
  EXPECT_FALSE(LabelBoxFree(context(), name, u"Quai"));
  list.SetSymbolsYield(true);
  EXPECT_TRUE(LabelBoxFree(context(), name, u"Quai"));
  // A wide name over the second symbol leaves it nowhere near to go.
  EXPECT_TRUE(LabelBoxFree(context(), MakeLabelBox(196, 170, 60.0, 20.0, 0, 6), u"Port"));
  list.SetSymbolsYield(false);

  list.SetHoldingSymbols(false);
  list.DrawHeldSymbols();
  ASSERT_EQ(near.size(), 1u);
  EXPECT_NE(near[0], std::make_pair(0, 0));
  EXPECT_LE(std::abs(near[0].first), 18);
  EXPECT_LE(std::abs(near[0].second), 18);
  EXPECT_TRUE(hemmed.empty());
  // The names and the moved symbol, clear of each other.
  const std::vector<jLabelList::Entry>& placed = list.Placed();
  ASSERT_EQ(placed.size(), 3u);
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t k = i + 1; k < placed.size(); ++k) {
      EXPECT_FALSE(LabelBoxesMeet(placed[i].box, placed[k].box)) << i << " and " << k;
    }
  }
  // Nothing is held any more: a later name does not move the drawn symbol.
  const auto moved = std::find_if(placed.begin(), placed.end(),
                                  [](const jLabelList::Entry& e) { return e.symbol; });
  ASSERT_NE(moved, placed.end());
  const jLabelBox drawnSymbol = moved->box;
  list.SetSymbolsYield(true);
  EXPECT_FALSE(LabelBoxFree(context(), drawnSymbol, u"X"));
  list.SetSymbolsYield(false);
}

// While the map is drawn, the street names wait with every piece of road the cells give them:
// pieces that meet end to end are one road when the names are placed, and a name placed first
// gives its place to a later one that has no other, when it finds another along its road.
TEST_F(LabelsTest, WaitingStreetNamesJoinTheirPiecesAndMakeRoomForEachOther) {
  int32_t w = 0;
  int32_t h = 0;
  Measure(u"Boulevard", 10.0, w, h);
  ASSERT_GT(w, 20);
  struct Case {
    const char* label;
    std::vector<std::vector<jPoint>> pieces;  // in the order the cells give them
    size_t names;
  };
  const int32_t half = w * 3 / 4;  // each piece shorter than the name, the two longer
  const Case cases[] = {
      {"two pieces meeting end to end",
       {{{40, 300}, {40 + half, 300}}, {{40 + half, 300}, {40 + 2 * half, 300}}},
       1},
      {"the second one reversed",
       {{{40, 300}, {40 + half, 300}}, {{40 + 2 * half, 300}, {40 + half, 300}}},
       1},
      {"apart by a gap",
       {{{40, 300}, {40 + half, 300}}, {{50 + half, 300}, {50 + 2 * half, 300}}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setup.ClearTexts();
    ASSERT_TRUE(context().AllocWorkBuffer());
    {
      jDeferredLabels waiting(context());
      for (const std::vector<jPoint>& piece : c.pieces) {
        EXPECT_EQ(
            PlaceLabelsAlongRun(painter, dc(), static_cast<int32_t>(piece.size()), piece.data(),
                                nullptr, 10.0, kTextAlignCenter, 0, u"Boulevard"),
            0);
      }
      EXPECT_TRUE(texts().empty());
    }
    EXPECT_EQ(texts().size(), c.names);
  }
}

// A name with no free place takes the place of names placed before it when each of them finds
// another (their owners place them again); when one does not, everything stays as it was.
TEST_F(LabelsTest, ANamePlacedEarlierGivesWayWhenItFindsAnotherPlace) {
  const jLabelBox first = MakeLabelBox(100, 100, 20.0, 3.0, 0, 6);
  const jLabelBox second = MakeLabelBox(200, 100, 20.0, 3.0, 0, 6);
  const jLabelBox across = MakeLabelBox(100, 96, 10.0, 3.0, 0, 6);  // over the first
  for (const bool canMove : {true, false}) {
    SCOPED_TRACE(canMove ? "the avenue can move" : "the avenue has one place");
    ASSERT_TRUE(context().AllocWorkBuffer());
    jLabelList& list = context().labelList;
    int placings = 0;
    const int32_t avenue = list.AddOwner([&]() {
      ++placings;
      if (LabelBoxFree(context(), first, u"Avenue")) return true;
      return canMove && LabelBoxFree(context(), second, u"Avenue");
    });
    list.SetOwner(avenue);
    ASSERT_TRUE(LabelBoxFree(context(), first, u"Avenue"));
    const int32_t street = list.AddOwner([] { return false; });
    list.SetOwner(street);
    EXPECT_FALSE(LabelBoxFree(context(), across, u"Via"));
    list.SetNamesYield(true, 1);
    EXPECT_EQ(LabelBoxFree(context(), across, u"Via"), canMove);
    list.SetNamesYield(false);
    list.SetOwner(-1);
    EXPECT_EQ(placings, 1);
    const std::vector<jLabelList::Entry>& placed = list.Placed();
    ASSERT_EQ(placed.size(), canMove ? 2u : 1u);
    const auto avenueAt =
        std::find_if(placed.begin(), placed.end(),
                     [](const jLabelList::Entry& e) { return e.text == u"Avenue"; });
    ASSERT_NE(avenueAt, placed.end());
    EXPECT_TRUE(LabelBoxesMeet(avenueAt->box, canMove ? second : first));
    if (canMove) {
      EXPECT_FALSE(LabelBoxesMeet(placed[0].box, placed[1].box));
    }
  }
}

// A name moved for another may in turn move one more when it has no free place: never back
// onto the name that moved it, and when the last of the chain finds no place everything is as
// it was.
TEST_F(LabelsTest, ANameMovedForAnotherMayMoveOneMoreInTurn) {
  const jLabelBox across = MakeLabelBox(100, 96, 10.0, 3.0, 0, 6);
  const jLabelBox avenueFirst = MakeLabelBox(100, 100, 20.0, 3.0, 0, 6);
  const jLabelBox avenueElse = MakeLabelBox(200, 100, 20.0, 3.0, 0, 6);
  const jLabelBox underVia = MakeLabelBox(104, 98, 20.0, 3.0, 0, 6);
  const jLabelBox quaiFirst = MakeLabelBox(200, 104, 20.0, 3.0, 0, 6);
  const jLabelBox quaiElse = MakeLabelBox(300, 200, 20.0, 3.0, 0, 6);
  ASSERT_TRUE(LabelBoxesMeet(across, avenueFirst));
  ASSERT_TRUE(LabelBoxesMeet(avenueElse, quaiFirst));
  ASSERT_TRUE(LabelBoxesMeet(underVia, across));
  struct Case {
    const char* label;
    jLabelBox avenueSecond;
    bool quaiCanMove;
    bool viaPlaced;
  };
  const Case cases[] = {
      {"the quai moves for the avenue", avenueElse, true, true},
      {"the quai has one place", avenueElse, false, false},
      {"the avenue's other place lies under the via", underVia, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(context().AllocWorkBuffer());
    jLabelList& list = context().labelList;
    const int32_t quai = list.AddOwner([&]() {
      if (LabelBoxFree(context(), quaiFirst, u"Quai")) return true;
      return c.quaiCanMove && LabelBoxFree(context(), quaiElse, u"Quai");
    });
    list.SetOwner(quai);
    ASSERT_TRUE(LabelBoxFree(context(), quaiFirst, u"Quai"));
    const int32_t avenue = list.AddOwner([&]() {
      if (LabelBoxFree(context(), avenueFirst, u"Avenue")) return true;
      return LabelBoxFree(context(), c.avenueSecond, u"Avenue");
    });
    list.SetOwner(avenue);
    ASSERT_TRUE(LabelBoxFree(context(), avenueFirst, u"Avenue"));
    const std::vector<jLabelList::Entry> before = list.Placed();
    list.SetOwner(list.AddOwner([] { return false; }));
    list.SetNamesYield(true, 4);
    EXPECT_EQ(LabelBoxFree(context(), across, u"Via"), c.viaPlaced);
    list.SetNamesYield(false);
    list.SetOwner(-1);
    const std::vector<jLabelList::Entry>& placed = list.Placed();
    if (!c.viaPlaced) {
      ASSERT_EQ(placed.size(), before.size());
      for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].text, before[i].text);
        EXPECT_TRUE(LabelBoxesMeet(placed[i].box, before[i].box));
      }
      continue;
    }
    ASSERT_EQ(placed.size(), 3u);
    for (size_t i = 0; i < placed.size(); ++i) {
      for (size_t k = i + 1; k < placed.size(); ++k) {
        EXPECT_FALSE(LabelBoxesMeet(placed[i].box, placed[k].box)) << i << " and " << k;
      }
      if (placed[i].text == u"Avenue") {
        EXPECT_TRUE(LabelBoxesMeet(placed[i].box, avenueElse));
      } else if (placed[i].text == u"Quai") {
        EXPECT_TRUE(LabelBoxesMeet(placed[i].box, quaiElse));
      }
    }
  }
}

// A name whose place is covered both by a name placed before it and by a held symbol takes it
// when names and symbols yield at once: the symbol moves aside and the earlier name is placed
// again clear of both; when that name has no other place, the symbol stays where it was too.
TEST_F(LabelsTest, ANameTakesAPlaceHeldByAnEarlierNameAndASymbolAtOnce) {
  const jLabelBox first = MakeLabelBox(100, 100, 20.0, 3.0, 0, 6);
  const jLabelBox second = MakeLabelBox(300, 100, 20.0, 3.0, 0, 6);
  const jLabelBox symbol{{128, 98}, {140, 98}, {128, 110}, {140, 110}};
  const jLabelBox across = MakeLabelBox(115, 96, 25.0, 3.0, 0, 6);  // over both
  ASSERT_TRUE(LabelBoxesMeet(across, first));
  ASSERT_TRUE(LabelBoxesMeet(across, symbol));
  ASSERT_FALSE(LabelBoxesMeet(first, symbol));
  for (const bool canMove : {true, false}) {
    SCOPED_TRACE(canMove ? "the avenue can move" : "the avenue has one place");
    ASSERT_TRUE(context().AllocWorkBuffer());
    jLabelList& list = context().labelList;
    list.SetHoldingSymbols(true);
    std::vector<std::pair<int32_t, int32_t>> drawnAt;
    PlaceSymbol(context(), symbol, [&drawnAt](int32_t dx, int32_t dy) {
      drawnAt.push_back({dx, dy});
    });
    const int32_t avenue = list.AddOwner([&]() {
      if (LabelBoxFree(context(), first, u"Avenue")) return true;
      return canMove && LabelBoxFree(context(), second, u"Avenue");
    });
    list.SetOwner(avenue);
    ASSERT_TRUE(LabelBoxFree(context(), first, u"Avenue"));
    list.SetOwner(list.AddOwner([] { return false; }));
    list.SetNamesYield(true, 1);
    list.SetSymbolsYield(true);
    EXPECT_EQ(LabelBoxFree(context(), across, u"Via"), canMove);
    list.SetSymbolsYield(false);
    list.SetNamesYield(false);
    list.SetOwner(-1);
    const std::vector<jLabelList::Entry> placed = list.Placed();
    ASSERT_EQ(placed.size(), 3u - (canMove ? 0u : 1u));
    for (size_t i = 0; i < placed.size(); ++i) {
      for (size_t k = i + 1; k < placed.size(); ++k) {
        EXPECT_FALSE(LabelBoxesMeet(placed[i].box, placed[k].box)) << i << " and " << k;
      }
    }
    const auto avenueAt =
        std::find_if(placed.begin(), placed.end(),
                     [](const jLabelList::Entry& e) { return e.text == u"Avenue"; });
    ASSERT_NE(avenueAt, placed.end());
    EXPECT_TRUE(LabelBoxesMeet(avenueAt->box, canMove ? second : first));
    list.SetHoldingSymbols(false);
    list.DrawHeldSymbols();
    ASSERT_EQ(drawnAt.size(), 1u);
    EXPECT_EQ(drawnAt[0] != std::make_pair(0, 0), canMove);
  }
}

// A name that moves two others, one of which finds no other place, leaves every box as it was:
// the same boxes in the same order, those of the names moved among those that stayed; when
// both find one, the names moved follow what stayed, in the order they were placed again.
TEST_F(LabelsTest, AFailedDisplacementLeavesEveryBoxInItsOrder) {
  const std::vector<jLabelBox> quaiFirst = {MakeLabelBox(100, 100, 10.0, 3.0, 0, 6),
                                            MakeLabelBox(125, 100, 10.0, 3.0, 0, 6)};
  const std::vector<jLabelBox> quaiElse = {MakeLabelBox(100, 300, 10.0, 3.0, 0, 6),
                                           MakeLabelBox(125, 300, 10.0, 3.0, 0, 6)};
  const jLabelBox symbol{{300, 300}, {310, 300}, {300, 310}, {310, 310}};
  const jLabelBox port = MakeLabelBox(400, 200, 20.0, 3.0, 0, 6);
  const jLabelBox avenueFirst = MakeLabelBox(200, 100, 20.0, 3.0, 0, 6);
  const jLabelBox avenueElse = MakeLabelBox(200, 400, 20.0, 3.0, 0, 6);
  const jLabelBox via = MakeLabelBox(150, 96, 60.0, 3.0, 0, 6);
  for (const jLabelBox& covered : {quaiFirst[0], quaiFirst[1], avenueFirst}) {
    ASSERT_TRUE(LabelBoxesMeet(via, covered));
  }
  ASSERT_FALSE(LabelBoxesMeet(via, port));
  const auto same = [](const jLabelBox& a, const jLabelBox& b) {
    const auto at = [](const jLabelBox& box) {
      return std::vector<int32_t>{box.baseStart.x,   box.baseStart.y,     box.baseEnd.x,
                                  box.baseEnd.y,     box.oppositeStart.x, box.oppositeStart.y,
                                  box.oppositeEnd.x, box.oppositeEnd.y};
    };
    return at(a) == at(b);
  };
  for (const bool avenueCanMove : {false, true}) {
    SCOPED_TRACE(avenueCanMove ? "both move" : "the avenue has one place");
    ASSERT_TRUE(context().AllocWorkBuffer());
    jLabelList& list = context().labelList;
    const int32_t quai = list.AddOwner([&]() {
      return LabelPiecesFree(context(), quaiFirst, u"Quai", 0.0) ||
             LabelPiecesFree(context(), quaiElse, u"Quai", 0.0);
    });
    list.SetOwner(quai);
    ASSERT_TRUE(LabelPiecesFree(context(), quaiFirst, u"Quai", 0.0));
    list.SetOwner(-1);
    RecordSymbolBox(context(), symbol);
    ASSERT_TRUE(LabelBoxFree(context(), port, u"Port"));
    const int32_t avenue = list.AddOwner([&]() {
      return LabelBoxFree(context(), avenueFirst, u"Avenue") ||
             (avenueCanMove && LabelBoxFree(context(), avenueElse, u"Avenue"));
    });
    list.SetOwner(avenue);
    ASSERT_TRUE(LabelBoxFree(context(), avenueFirst, u"Avenue"));
    const std::vector<jLabelList::Entry> before = list.Placed();

    list.SetOwner(list.AddOwner([] { return false; }));
    list.SetNamesYield(true, 4);
    EXPECT_EQ(LabelBoxFree(context(), via, u"Via"), avenueCanMove);
    list.SetNamesYield(false);
    list.SetOwner(-1);

    struct Expected {
      std::u16string text;
      jLabelBox box;
      int32_t owner;
    };
    std::vector<Expected> expected;
    if (avenueCanMove) {
      expected = {{u"", symbol, -1},
                  {u"Port", port, -1},
                  {u"Via", via, -1},
                  {u"Quai", quaiElse[0], quai},
                  {u"Quai", quaiElse[1], quai},
                  {u"Avenue", avenueElse, avenue}};
    } else {
      for (const jLabelList::Entry& e : before) expected.push_back({e.text, e.box, e.owner});
    }
    const std::vector<jLabelList::Entry>& placed = list.Placed();
    ASSERT_EQ(placed.size(), expected.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(placed[i].text, expected[i].text);
      EXPECT_TRUE(same(placed[i].box, expected[i].box));
      if (expected[i].text != u"Via") {
        EXPECT_EQ(placed[i].owner, expected[i].owner);
      }
      EXPECT_EQ(placed[i].symbol, expected[i].text.empty());
    }
  }
}

// At street scales the name of a district (written plain) or a town (bold) goes after the street
// names: where a street name takes its place it moves aside by about its own size, and it keeps
// its place further out.
TEST_F(LabelsTest, PlaceNamesMoveAsideForStreetNamesAtStreetScales) {
  const std::string plain = {1, jStyleListCode::kHalo};
  const std::string bold = {2, jStyleListCode::kBold, jStyleListCode::kHalo};
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Main Street"),
                     ChartAttr::Int(jAttrKey::kFontSize, 10),
                     ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"Quarter"),
                     ChartAttr::Int(jAttrKey::kFontSize, 11),
                     ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
                     ChartAttr::Bytes(jAttrKey::kFontStyle, plain)},
                    {ChartAttr::Text(jAttrKey::kLabelText, u"Township"),
                     ChartAttr::Int(jAttrKey::kFontSize, 11),
                     ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
                     ChartAttr::Bytes(jAttrKey::kFontStyle, bold)}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  jPartBuffer road;
  // A road a little longer than its name.
  int32_t w = 0;
  int32_t h = 0;
  Measure(u"Main Street", 10.0, w, h);
  FillGeometry(road, {{{120.0 - w / 2.0 - 2.0, 150}, {120.0 + w / 2.0 + 2.0, 150}}});
  // Where the street name goes with no place name about.
  context().SetScale(25000);
  ASSERT_EQ(context().Scale(), 25000);
  ASSERT_TRUE(context().AllocWorkBuffer());
  {
    const jDeferredLabels waiting(context());
    DrawStreetNames(painter, dc(), road, 10.0, chart.List(0));
  }
  ASSERT_EQ(texts().size(), 1u);
  const jTextTraceEntry alone = texts()[0];
  // The place name's point lies where the street name goes alone.
  const int32_t px = alone.x;
  const int32_t py = alone.y;
  struct Case {
    const char* label;
    double scale;
    uint32_t place;  // the place name's list
    bool streetWhereAlone;
    bool placeMoved;
  };
  const Case cases[] = {
      {"a district at 1:25 000", 25000, 1, true, true},
      {"a district at 1:50 000", 50000, 1, false, false},
      {"a town at 1:25 000", 25000, 2, true, true},
      {"a town at 1:50 000", 50000, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setup.ClearTexts();
    context().SetScale(c.scale);
    ASSERT_EQ(context().Scale(), c.scale);
    ASSERT_TRUE(context().AllocWorkBuffer());
    {
      const jDeferredLabels waiting(context());
      DrawTextLabel(painter, dc(), px, py, 10.0, 0, chart.List(c.place));
      DrawStreetNames(painter, dc(), road, 10.0, chart.List(0));
    }
    const auto street = std::find_if(texts().begin(), texts().end(), [](const auto& t) {
      return t.text == u"Main Street";
    });
    const auto place = std::find_if(texts().begin(), texts().end(), [](const auto& t) {
      return t.text == u"Quarter" || t.text == u"Township";
    });
    const bool whereAlone =
        street != texts().end() && street->x == alone.x && street->y == alone.y;
    EXPECT_EQ(whereAlone, c.streetWhereAlone)
        << "alone at " << alone.x << ", " << alone.y << "; with the place name "
        << (street != texts().end() ? std::to_string(street->x) + ", " + std::to_string(street->y)
                                    : std::string("nowhere"));
    ASSERT_NE(place, texts().end()) << "the place name is left out";
    const bool moved = place->x != px || place->y != py;
    EXPECT_EQ(moved, c.placeMoved);
    if (moved) {
      EXPECT_LE(std::abs(place->x - px), w);
      EXPECT_LE(std::abs(place->y - py), 3 * h);
    }
    const std::vector<jLabelList::Entry>& placed = context().labelList.Placed();
    for (size_t i = 0; i < placed.size(); ++i) {
      for (size_t k = i + 1; k < placed.size(); ++k) {
        if (placed[i].text == placed[k].text) continue;  // pieces of one bent name
        EXPECT_FALSE(LabelBoxesMeet(placed[i].box, placed[k].box)) << i << " and " << k;
      }
    }
  }
}

// The tilted view: labels that follow the view measure their angle on the screen, and street
// names are projected and clipped below the view's top sixth.
class TiltedLabelsTest : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    context().SetCamera3D(80.0);
  }
  void TearDown() override { context().SetCamera3D(0.0); }
};

TEST_F(TiltedLabelsTest, FollowingLabelsTakeTheirAngleFromTheScreen) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"N"),
                     ChartAttr::Int(jAttrKey::kOrientation, 900),
                     ChartAttr::Bytes(jAttrKey::kFontStyle, std::string("\x01\x08", 2))}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  // Up the map is straight up the screen on the camera's centre line...
  EXPECT_EQ(DrawTextLabel(painter, dc(), kScreenWidth / 2, 280, 10.0, 0, chart.List(0)), 1);
  // ...and leans towards the vanishing point beside it.
  EXPECT_EQ(DrawTextLabel(painter, dc(), 20, 200, 10.0, 0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[0].angle, 90.0);
  EXPECT_GT(texts()[1].angle, 45.0);
  EXPECT_LT(texts()[1].angle, 90.0);
}

TEST_F(TiltedLabelsTest, StreetNamesOfAPerspectiveFrameAreProjectedFirst) {
  LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, u"Main")}});
  ASSERT_TRUE(chart.Loaded());
  painter.chart = &chart.Chart();
  context().drawingState = kDrawingPerspective;
  jPartBuffer near;
  FillGeometry(near, {{{-100, 300}, {340, 300}}});
  jPartBuffer behind;  // below the view: behind the camera
  FillGeometry(behind, {{{-100, 400}, {340, 400}}});

  EXPECT_EQ(DrawStreetNames(painter, dc(), behind, 10.0, chart.List(0)), 0);
  EXPECT_EQ(DrawStreetNames(painter, dc(), near, 10.0, chart.List(0)), 1);
  ASSERT_EQ(texts().size(), 1u);
  double x = 0.0;
  double y = 0.0;
  ASSERT_EQ(context().MapToScreen3D(120.0, 300.0, x, y), 1);
  // The run is cut at the view's sides: its middle is the projected middle of the road.
  EXPECT_NEAR(texts()[0].x, x, 1.0);
  EXPECT_GT(texts()[0].y, y);
  context().drawingState = kDrawingIdle;
}

TEST(RouteOutline, CopiesItsPointsAndEmpties) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  EXPECT_EQ(RouteOutline(context).SegmentCount(), 0);
  jPoint points[] = {{1, 2}, {3, 4}, {5, 6}};
  ASSERT_TRUE(SetRouteOutline(context, points, 3));
  points[0] = {9, 9};
  const jOutlineList outline = RouteOutline(context);
  ASSERT_EQ(outline.count, 3);
  EXPECT_EQ(outline.SegmentCount(), 2);
  EXPECT_EQ(outline.points[0].x, 1);
  EXPECT_FALSE(SetRouteOutline(context, points, -1));
  EXPECT_EQ(RouteOutline(context).count, 0);
  ASSERT_TRUE(SetRouteOutline(context, points, 1));
  EXPECT_EQ(RouteOutline(context).SegmentCount(), 0);
  ClearRouteOutline(context);
  EXPECT_EQ(RouteOutline(context).points, nullptr);
}

}  // namespace

namespace {

// A town's name wider than the view is broken at its spaces into centred lines that fit, on
// portrait views small and large; a name that fits stays on one line.
TEST(PlaceNames, LongNamesBreakIntoCentredLinesThatFitTheView) {
  struct Case {
    int32_t width;
    int32_t height;
    double sizePt;
  };
  const Case cases[] = {{240, 320, 16}, {480, 640, 32}};
  const std::u16string name = u"Saint Martin de la Grande Vallee du Nord";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    MapTextSetup setup{c.width, c.height};
    ASSERT_TRUE(setup.Ready());
    jDrawContext& context = setup.Context();
    context.textScale = 1.0;
    jLabelPainter painter;
    painter.context = &context;
    painter.unitScale = 1.0;
    painter.pointScale = 1.0;
    painter.clipRect = {0, 0, c.width - 1, c.height - 1};
    LabelChart chart({{ChartAttr::Text(jAttrKey::kLabelText, name),
                       ChartAttr::Int(jAttrKey::kFontSize, static_cast<int32_t>(c.sizePt)),
                       ChartAttr::Int(jAttrKey::kAlignH, 6)},
                      {ChartAttr::Text(jAttrKey::kLabelText, u"Nice"),
                       ChartAttr::Int(jAttrKey::kFontSize, static_cast<int32_t>(c.sizePt)),
                       ChartAttr::Int(jAttrKey::kAlignH, 6)}});
    ASSERT_TRUE(chart.Loaded());
    painter.chart = &chart.Chart();
    ASSERT_TRUE(context.AllocWorkBuffer());
    // One line of it would not fit.
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_NE(CanvasSelectFont(setup.Canvas(), u"Tahoma", 0, 0, 0, 0, Drawn(c.sizePt), 0.0, 0), 0);
    CanvasMeasureText(setup.Canvas(), &w, &h, name.c_str(), -1);
    ASSERT_GT(w, c.width);

    ASSERT_EQ(DrawTextLabel(painter, setup.Dc(), c.width / 2.0, c.height / 2.0, 10.0, 0,
                            chart.List(0)),
              1);
    ASSERT_EQ(setup.Texts().size(), 1u);
    const std::u16string drawn = setup.Texts()[0].text;
    const auto breaks = std::count(drawn.begin(), drawn.end(), u'\n');
    EXPECT_GE(breaks, 1);
    EXPECT_LE(breaks, 2);
    std::u16string joined = drawn;
    std::replace(joined.begin(), joined.end(), u'\n', u' ');
    EXPECT_EQ(joined, name);
    CanvasMeasureText(setup.Canvas(), &w, &h, drawn.c_str(), -1);
    EXPECT_LT(w, c.width);
    EXPECT_EQ(setup.Texts()[0].align & 6u, 6u);  // each line centred
    EXPECT_EQ(PlacedLabelCount(context), 1);

    ASSERT_EQ(DrawTextLabel(painter, setup.Dc(), c.width / 2.0, c.height / 5.0, 10.0, 0,
                            chart.List(1)),
              1);
    ASSERT_EQ(setup.Texts().size(), 2u);
    EXPECT_EQ(setup.Texts()[1].text, u"Nice");
  }
}

// Place names are placed before the point symbols, which give way to them; a symbol over
// another one is left out too.
TEST(PlaceNames, SymbolsGiveWayToPlacedNames) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  ASSERT_TRUE(context.AllocWorkBuffer());
  const jLabelBox name = MakeLabelBox(100, 100, 40.0, 5.0, 0, 6);
  ASSERT_TRUE(LabelBoxFree(context, name, u"Town"));
  const jLabelBox under{{95, 100}, {110, 100}, {95, 112}, {110, 112}};
  const jLabelBox aside{{20, 200}, {35, 200}, {20, 212}, {35, 212}};
  const jLabelBox overAside{{25, 205}, {40, 205}, {25, 217}, {40, 217}};
  EXPECT_FALSE(SymbolBoxFree(context, under));
  EXPECT_TRUE(SymbolBoxFree(context, aside));
  EXPECT_FALSE(SymbolBoxFree(context, overAside));
  EXPECT_EQ(PlacedLabelCount(context), 2);
  // A label still keeps off a symbol.
  EXPECT_FALSE(LabelBoxFree(context, MakeLabelBox(20, 200, 10.0, 3.0, 0, 0), u"Cafe"));

  // In the queue the place name goes first, then the symbols, then the other labels.
  std::vector<int> order;
  context.labelList.SetDeferring(true);
  context.labelList.Defer(jLabelRank::kLabel, 30.0, [&order] { order.push_back(0); });
  context.labelList.Defer(jLabelRank::kSymbol, 20.0, [&order] { order.push_back(1); });
  context.labelList.Defer(jLabelRank::kPlaceName, 12.0, [&order] { order.push_back(2); });
  PlaceDeferredLabels(context);
  context.labelList.SetDeferring(false);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

}  // namespace

// Street-type words are shortened as whole words, in the case they were written, and only
// where the name has more than the word itself.
TEST(StreetAbbreviations, CommonStreetTypeWordsAreShortened) {
  const struct {
    std::u16string_view name;
    std::u16string_view drawn;
  } cases[] = {
      {u"Boulevard Princesse Charlotte", u"Bd Princesse Charlotte"},
      {u"Avenue d'Ostende", u"Av. d'Ostende"},
      {u"quai de l'hirondelle", u"quai de l'hirondelle"},
      {u"King Street", u"King St"},
      {u"Severnyj prospekt", u"Severnyj prosp."},
      {u"улица Ленина", u"ул. Ленина"},
      {u"Невский проспект", u"Невский просп."},
      {u"Avenue", u"Avenue"},
      {u"Avenues du Port", u"Avenues du Port"},
      {u"Rue de la Colle", u"Rue de la Colle"},
      {u"Place du Casino", u"Pl. du Casino"},
      {u"Rampe Major", u"Rpe Major"},
      {u"Boulevard du Général Leclerc", u"Bd du Gén. Leclerc"},
      {u"Avenue Saint-Laurent", u"Av. St-Laurent"},
      {u"Escalier Sainte-Cécile", u"Esc. Ste-Cécile"},
      {u"Saint", u"Saint"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbbreviateStreetName(c.name), c.drawn);
  }
}
