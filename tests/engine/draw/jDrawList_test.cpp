/*
 * Tests jDrawList's extraction of a chart's visible geometry. The DrawListTest fixture builds each
 * chart in memory with ChartBuilder, reads it through a stream into a jUpdatableChart, gives it a
 * projection derived from the headless context's view, attaches it, and hands it a test draw list
 * that is rebuilt once. Tests then call ExtractVisible over the view or a strip of it and inspect
 * the clip and chart boxes, the clipped objects, each feature's jPartBuffer, projected points, the
 * draw order and the work blocks; ReleaseVisible frees what an extraction built. Every fixture
 * test runs twice, flat and tilted, and the tilt changes only the clip box's bottom margin.
 */
#include "engine/draw/jDrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/HeadlessCellPainter.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;

// The extraction box of Extract is this view, 0..199 by 0..99 pixels.
constexpr int32_t kViewWidth = 200;
constexpr int32_t kViewHeight = 100;
// The context's display: 4 pixels per mm, so the margin is round(1.5 * 4) = 6 pixels.
constexpr int32_t kMargin = 6;
// The tilted view caps the bottom margin by the camera's depth limit.
constexpr double kTiltedDepthLimit = 2.0;
// Absolute slack for the floating comparisons in ExpectPoints; clipped coordinates come from
// divisions such as 10 / 12.
constexpr double kTolerance = 1e-9;

// A draw list with nothing to draw, its helpers opened for the tests.
class TestDrawList : public jDrawList {
 public:
  using jDrawList::jDrawList;
  // Drawing does nothing, so the tests see only what extraction leaves in the list's buffers.
  void DrawCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override {}

  using jDrawList::ClampPoint;
  using jDrawList::ClipSegment;
  // Start of the point cache, the area that objects of up to two points clip into.
  const jPointD* SharedAreaBegin() const { return m_pointCache; }
  const jPointD* SharedAreaEnd() const {
    // The area holds PointCount points plus two per object; a pointer at or past this end lies in
    // a block of its own.
    return m_pointCache + m_chart->PointCount() + 2 * m_chart->ObjectCount();
  }
};

// A painter-like list: every feature of the chart in ascending order, points included.
class AllFeaturesList : public TestDrawList {
 public:
  using TestDrawList::TestDrawList;
  // Left empty so no object list is built and ObjectAt answers from the chart alone.
  void RebuildObjectList() override {}
  // Index -1 gives the number of listed features and index i gives feature i + 1, so a
  // FeatureCount of 5 lists features 1 to 4 in ascending order.
  int32_t ObjectAt(int32_t i) const override {
    const int32_t count = static_cast<int32_t>(Chart()->FeatureCount()) - 1;
    return i == -1 ? count : i + 1;
  }
};

// Formats points as " (x, y)" pairs for failure messages.
std::string Describe(const jPointD* points, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    text += " (" + std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ")";
  }
  return text;
}

// The count is asserted first, so a size mismatch stops before expected is indexed past the actual
// points.
void ExpectPoints(const jPointD* actual, int32_t count, const std::vector<jPointD>& expected) {
  ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << Describe(actual, count);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, kTolerance) << "point " << i << Describe(actual, count);
    EXPECT_NEAR(actual[i].y, expected[i].y, kTolerance) << "point " << i << Describe(actual, count);
  }
}

// A chart over the test context's view: its projection is the view's, with unitsPerPixel chart
// units to a view pixel, so chart coordinates are view pixels times that factor.
class DrawListTest : public ::testing::TestWithParam<bool> {
 protected:
  // The depth limit lives in the jPerspective singleton, so it is saved here and restored in
  // TearDown; the tilted run sets the limit to 2 before tilting the camera.
  void SetUp() override {
    context.SetViewSize(kViewWidth, kViewHeight);
    savedDepthLimit = jPerspective::Instance().GetDepthLimit();
    if (Tilted()) {
      jPerspective::Instance().SetDepthLimit(kTiltedDepthLimit);
      context.SetCamera3D(80.0);
    }
  }
  // Flattening the camera, restoring the limit and stopping heap failures here keeps a failed test
  // from leaking its state into the next one.
  void TearDown() override {
    context.SetCamera3D(0.0);
    jPerspective::Instance().SetDepthLimit(savedDepthLimit);
    heapFailures.Stop();
  }

  bool Tilted() const { return GetParam(); }
  // Flat: 6 pixels like the other edges; tilted: the depth limit 2.0 cast to 2.
  int32_t BottomMargin() const {
    return Tilted() ? static_cast<int32_t>(kTiltedDepthLimit) : kMargin;
  }

  // Loads the chart, gives it the view's projection and a draw list, and attaches it.
  // allFeatures: a list of every feature (AllFeaturesList) instead of the base object list.
  TestDrawList& Load(const ChartBuilder& builder, double unitsPerPixel = 1.0,
                     bool allFeatures = false) {
    // Each call replaces the chart; the chart takes ownership of the list, so a reference returned
    // by an earlier Load must not be used after the next Load or PrepareChart.
    PrepareChart(builder, unitsPerPixel);
    std::unique_ptr<TestDrawList> list;
    if (allFeatures) {
      list = std::make_unique<AllFeaturesList>(chart.get());
    } else {
      list = std::make_unique<TestDrawList>(chart.get());
    }
    // The raw pointer is taken before the move empties the unique_ptr.
    TestDrawList* raw = list.get();
    chart->SetDrawList(std::move(list));
    EXPECT_EQ(raw->Rebuild(), 1);
    return *raw;
  }

  // The chart loaded with the view's projection (unitsPerPixel chart units a pixel), attached.
  void PrepareChart(const ChartBuilder& builder, double unitsPerPixel = 1.0) {
    // A fresh chart each time, so no extraction state carries over between cases.
    chart = std::make_unique<jUpdatableChart>();
    testsupport::MemoryInStream stream(builder.Build());
    EXPECT_EQ(chart->ReadStream(stream), kChartOk);
    // The chart's projection copies the view's, with pixels per mm and the anchor pixel multiplied
    // by unitsPerPixel: with 10, chart point (100, 100) falls on view pixel (10, 10).
    const jMercatorProjection& view = context.ViewProjection();
    auto projection = std::make_unique<jMercatorProjection>(
        view.TrueScaleLatitude(), chartScale > 0.0 ? chartScale : view.Scale(),
        view.PixelsPerMm() * unitsPerPixel, view.DatumName());
    double latitude = 0.0;
    double longitude = 0.0;
    view.GetAnchorPoint(latitude, longitude);
    projection->SetParameters(view.GetAnchorPixel().x * unitsPerPixel,
                              view.GetAnchorPixel().y * unitsPerPixel, latitude, longitude);
    chart->SetProjection(std::move(projection));
    // Attaching gives the chart its transform; an unattached chart extracts nothing.
    EXPECT_EQ(chart->Attach(&context, nullptr), 1);
  }

  // Extracts the whole view, 0..199 by 0..99, with the given flags.
  bool Extract(TestDrawList& list, uint32_t flags = 0) {
    return list.ExtractVisible(0, 0, kViewWidth - 1, kViewHeight - 1, flags);
  }

  // The clip box of an extraction over the whole view.
  jClipRect Box() const {
    // Flat: (-6, -6)-(205, 105); tilted the bottom is 99 + 2 = 101.
    return {-kMargin, -kMargin, kViewWidth - 1.0 + kMargin, kViewHeight - 1.0 + BottomMargin()};
  }

  testsupport::HeadlessDrawContext context;
  std::unique_ptr<jUpdatableChart> chart;
  double chartScale = 0.0;  // 0: the view's
  double savedDepthLimit = 0.0;
  testsupport::HeapFailures heapFailures;
};

// Runs every DrawListTest flat (false) and tilted (true), named Flat and Tilted.
INSTANTIATE_TEST_SUITE_P(Views, DrawListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Tilted" : "Flat";
                         });

// With one chart unit per pixel the transform is the identity and the chart box equals the clip
// box.
TEST_P(DrawListTest, ClipBoxIsTheViewGrownByTheMarginsAndChartUnitsFollowTheTransform) {
  ChartBuilder builder;
  builder.AddObjectFeature(builder.AddObject({{10, 10}, {50, 50}}));
  TestDrawList& list = Load(builder);
  jPointD p;
  // Any coordinate maps to itself, even outside the view: (123, -45) stays (123, -45).
  ASSERT_TRUE(chart->Transform()->Forward(123, -45, p));
  EXPECT_EQ(p.x, 123.0);
  EXPECT_EQ(p.y, -45.0);

  ASSERT_TRUE(Extract(list));
  // The clip box is the view grown by the margin on the left, top and right and by BottomMargin
  // below.
  const jBox& clip = list.ClipBox();
  EXPECT_EQ(clip.left, -kMargin);
  EXPECT_EQ(clip.top, -kMargin);
  EXPECT_EQ(clip.right, kViewWidth - 1 + kMargin);
  EXPECT_EQ(clip.bottom, kViewHeight - 1 + BottomMargin());
  const jBox& box = list.ChartBox();
  EXPECT_EQ(box.left, clip.left);
  EXPECT_EQ(box.top, clip.top);
  EXPECT_EQ(box.right, clip.right);
  EXPECT_EQ(box.bottom, clip.bottom);
  // Both scales are recorded by the extraction; here the chart scale is the view's, as chartScale
  // is 0.
  EXPECT_EQ(list.ViewScale(), context.ViewProjection().Scale());
  EXPECT_EQ(list.ChartScale(), chart->Projection()->Scale());

  // Releasing frees every buffer the extraction built, leaving each accessor null.
  list.ReleaseVisible();
  EXPECT_EQ(list.WorkBlock(), nullptr);
  EXPECT_EQ(list.WorkBlock2(), nullptr);
  EXPECT_EQ(list.FeatureGeometry(1), nullptr);
  EXPECT_EQ(list.ClippedObject(1), nullptr);
  EXPECT_EQ(list.ClipScratch(), nullptr);
}

// The clamp of one object polyline against the clip box; each case is one object feature.
struct ClampCase {
  // Case name shown by SCOPED_TRACE.
  const char* label;
  // The object's polyline in chart units, which equal pixels here.
  std::vector<ChartPoint> points;
  // Expected output with L, T, R, B standing for the box's edges: a coordinate of kL, kT, kR or
  // kB is replaced by that edge.
  std::vector<jPointD> expected;
};

// Sentinels far beyond any coordinate and distinct from each other, so Resolve can tell which edge
// each stands for.
constexpr double kL = -1e300;
constexpr double kT = -2e300;
constexpr double kR = 1e300;
constexpr double kB = 2e300;

// Swaps each sentinel coordinate for the matching edge of the box and leaves every other value as
// it is.
jPointD Resolve(const jPointD& p, const jClipRect& box) {
  auto edge = [&](double v) {
    if (v == kL) return box.left;
    if (v == kT) return box.top;
    if (v == kR) return box.right;
    if (v == kB) return box.bottom;
    return v;
  };
  return {edge(p.x), edge(p.y)};
}

// The segment clippers against the box (0, 0)-(100, 100): P outside, N sharing no region with P.
TEST(DrawListClippers, GiveTheEntryAndExitPointsOrTheCornerPassedOutside) {
  // p starts outside the box and n lies in a region sharing no code bit with p, which is
  // ClipSegment's precondition.
  struct Case {
    const char* label;
    jPointD p;
    jPointD n;
    std::vector<jPointD> expected;
  };
  // The slope in the left-to-right and top-to-bottom cases is 1/12: from (-10, 50) to (110, 60)
  // the line rises 10 over 120, so at x = 0 it is at 50 + 10/12 and at x = 100 at 60 - 10/12.
  const double third = 10.0 / 12.0;
  const Case cases[] = {
      {"left to inside", {-10, 50}, {10, 70}, {{0, 60}}},
      {"left to right", {-10, 50}, {110, 60}, {{0, 50 + third}, {100, 60 - third}}},
      {"left to top, missing the corner", {-10, 5}, {5, -10}, {{0, 0}}},
      {"left to top, cutting the corner", {-10, 20}, {20, -10}, {{0, 10}, {10, 0}}},
      {"left to the top-right region, leaving through the top",
       {-10, 50},
       {110, -10},
       {{0, 45}, {90, 0}}},
      {"left to the top-right region, leaving through the right",
       {-10, 50},
       {110, -4},
       {{0, 45.5}, {100, 0.5}}},
      {"right to bottom, missing the corner", {110, 95}, {95, 110}, {{100, 100}}},
      {"top to bottom", {50, -10}, {60, 110}, {{50 + third, 0}, {60 - third, 100}}},
      {"top-left corner to inside through the top", {-10, -20}, {50, 40}, {{10, 0}}},
      {"top-left corner to the right through the box", {-10, -50}, {110, 10}, {{90, 0}, {100, 5}}},
      {"top-left corner to the right, passing above", {-10, -50}, {110, 0}, {{100, 0}}},
      {"top-left corner to the opposite corner through the box",
       {-10, -10},
       {110, 110},
       {{0, 0}, {100, 100}}},
      {"top-left corner to the opposite corner, passing below-left",
       {-50, -10},
       {110, 500},
       {{0, 100}}},
      {"top-left corner to the opposite corner, passing above-right",
       {-10, -50},
       {500, 110},
       {{100, 0}}},
      {"bottom-left corner to inside", {-10, 110}, {50, 50}, {{0, 100}}},
      {"bottom-right corner to the left through the box",
       {110, 150},
       {-10, 30},
       {{60, 100}, {0, 40}}},
  };
  // One box for every case: 0..100 both ways.
  const jClipRect box{0, 0, 100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jPointD p = c.p;
    jPointD n = c.n;
    // ClampPoint takes its point by reference, so copies are passed and the untouched originals go
    // to ClipSegment.
    const int codeP = TestDrawList::ClampPoint(p, box);
    const int codeN = TestDrawList::ClampPoint(n, box);
    // Both preconditions are asserted so a bad case fails here rather than in the clipper.
    ASSERT_NE(codeP, 0);
    ASSERT_EQ(codeP & codeN, 0);
    // ClipSegment writes at most two points: entry and exit, or the one corner passed outside.
    jPointD out[2];
    const int count = TestDrawList::ClipSegment(c.p, codeP, c.n, codeN, box, out);
    ExpectPoints(out, count, c.expected);
  }
}

TEST_P(DrawListTest, ClampsObjectsToTheBoxKeepingCornersAndEdgeRuns) {
  // Expected points are resolved against Box() per run, so the same cases hold for the flat and
  // the tilted bottom margin.
  const ClampCase cases[] = {
      {"inside stays as it is", {{10, 10}, {20, 30}, {40, 5}}, {{10, 10}, {20, 30}, {40, 5}}},
      {"a repeated inside point is written once",
       {{10, 10}, {10, 10}, {20, 20}},
       {{10, 10}, {20, 20}}},
      // Leaves through the left edge, runs outside past the top-left corner, comes back
      // through the top edge: exit point, the corner, the last point on the top edge, entry.
      {"corner walk",
       {{50, 50}, {-20, 40}, {-30, 20}, {-30, -30}, {-10, -40}, {40, -30}, {60, -20}, {80, 30}},
       {{50, 50}, {kL, 42}, {kL, kT}, {60, kT}, {65.6, kT}, {80, 30}}},
      // Outside points beyond one edge collapse to the first (the exit point) and the last.
      {"edge run collapses",
       {{50, 50}, {-20, 40}, {-25, 30}, {-20, 20}, {50, 10}},
       {{50, 50}, {kL, 42}, {kL, 20}, {kL, 18}, {50, 10}}},
      {"crossing the box from left to right",
       {{-30, 50}, {230, 50}},
       {{kL, 50}, {kL, 50}, {kR, 50}, {kR, 50}}},
      {"a segment from the left region to the top missing the corner leaves the corner",
       {{-30, 30}, {20, -80}},
       {{kL, 30}, {kL, kT}, {20, kT}}},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.label);
    ChartBuilder builder;
    builder.AddObjectFeature(builder.AddObject(c.points));
    TestDrawList& list = Load(builder);
    ASSERT_TRUE(Extract(list));
    // Feature numbers start at 1; each case has exactly one feature.
    const jPartBuffer* geometry = list.FeatureGeometry(1);
    ASSERT_NE(geometry, nullptr);
    std::vector<jPointD> expected;
    for (const jPointD& p : c.expected) expected.push_back(Resolve(p, Box()));
    // Without part words, Top is the number of points.
    ExpectPoints(geometry->Points(), geometry->Top(), expected);
    // A single polyline needs no part words.
    EXPECT_EQ(geometry->Parts(), nullptr);
  }
}

TEST_P(DrawListTest, ObjectsOfTwoPointsShareTheAreaAndLongerOnesOwnTheirBlock) {
  ChartBuilder builder;
  const uint32_t one = builder.AddObject({{5, 5}});
  const uint32_t two = builder.AddObject({{5, 5}, {30, 30}});
  const uint32_t three = builder.AddObject({{5, 5}, {30, 30}, {60, 5}});
  builder.AddObjectFeature(one);
  builder.AddObjectFeature(two);
  builder.AddObjectFeature(three);
  // Two features of one object must both get that object's clipped points.
  builder.AddObjectFeature(three);  // a second feature of the same object
  // The one-point object is dropped as a feature (under two pixels) but clipped as a part.
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(three), ChartWord::Part(one)}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));

  // True when p points into the point cache area described by SharedAreaBegin and SharedAreaEnd.
  auto inSharedArea = [&](const jPointD* p) {
    return p >= list.SharedAreaBegin() && p < list.SharedAreaEnd();
  };
  ASSERT_EQ(list.ClippedObject(one)->count, 1);
  EXPECT_TRUE(inSharedArea(list.ClippedObject(one)->points));
  ASSERT_EQ(list.ClippedObject(two)->count, 2);
  EXPECT_TRUE(inSharedArea(list.ClippedObject(two)->points));
  const jPointD* onePoints = list.ClippedObject(one)->points;
  const jPointD* twoPoints = list.ClippedObject(two)->points;
  // The two small objects must not overlap in the shared area, whichever comes first.
  EXPECT_TRUE(onePoints + 1 <= twoPoints || twoPoints + 2 <= onePoints)
      << "the shared-area cursor advances by each object's count";
  ASSERT_EQ(list.ClippedObject(three)->count, 3);
  // The three-point object lives outside the shared area.
  EXPECT_FALSE(inSharedArea(list.ClippedObject(three)->points));

  // The one-point object's own feature has no points, yet it still appears as a clipped object for
  // the parts feature.
  EXPECT_FALSE(list.FeatureGeometry(1)->HasPoints()) << "a one-point feature is too small";
  // Both features of the shared object got its points.
  EXPECT_EQ(list.FeatureGeometry(2)->Top(), 2);
  ExpectPoints(list.FeatureGeometry(3)->Points(), list.FeatureGeometry(3)->Top(),
               {{5, 5}, {30, 30}, {60, 5}});
  ExpectPoints(list.FeatureGeometry(4)->Points(), list.FeatureGeometry(4)->Top(),
               {{5, 5}, {30, 30}, {60, 5}});
}

// Objects added with three values per point get no clipped points, and every feature built only of
// them draws nothing.
TEST_P(DrawListTest, ThreeValueObjectsAreNeverClipped) {
  ChartBuilder builder;
  const uint32_t flat = builder.AddObject({{0, 0}, {50, 50}});
  const uint32_t raised = builder.AddObject3({{0, 0, 7}, {50, 50, 7}, {90, 10, 7}});
  builder.AddObjectFeature(raised);
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(raised)}));
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(raised), ChartWord::Part(flat)}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));
  // A count of 0 marks the object as not clipped.
  EXPECT_EQ(list.ClippedObject(raised)->count, 0);
  EXPECT_FALSE(list.FeatureGeometry(1)->HasPoints());
  EXPECT_FALSE(list.FeatureGeometry(2)->HasPoints());
  // The mixed parts feature keeps only the two-value object's points.
  ExpectPoints(list.FeatureGeometry(3)->Points(), list.FeatureGeometry(3)->Top(),
               {{0, 0}, {50, 50}});
}

TEST_P(DrawListTest, DropsFeaturesSmallerThanTwoPixelsBothWays) {
  // Ten chart units to the pixel: 19 units are 1.9 pixels, 20 are 2.0.
  ChartBuilder builder;
  // 19 by 19 units is 1.9 by 1.9 pixels: under two both ways, dropped.
  builder.AddObjectFeature(builder.AddObject({{100, 100}, {119, 119}}));
  // 19 by 20 units reaches 2.0 pixels one way, so the feature is kept.
  builder.AddObjectFeature(builder.AddObject({{100, 100}, {119, 120}}));
  // The two parts together span 300..319 both ways, 1.9 by 1.9 pixels.
  builder.AddPartsFeature(
      builder.AddPartsBlock({ChartWord::Part(builder.AddObject({{300, 300}, {310, 319}})),
                             ChartWord::Part(builder.AddObject({{310, 319}, {319, 300}}))}));
  // With 320 the parts together span 2.0 pixels vertically.
  builder.AddPartsFeature(
      builder.AddPartsBlock({ChartWord::Part(builder.AddObject({{300, 300}, {310, 320}})),
                             ChartWord::Part(builder.AddObject({{310, 320}, {319, 300}}))}));
  // Ten chart units to a pixel, so clipped coordinates are the chart's divided by ten.
  TestDrawList& list = Load(builder, 10.0);
  ASSERT_TRUE(Extract(list));
  EXPECT_FALSE(list.FeatureGeometry(1)->HasPoints()) << "1.9 by 1.9 pixels";
  EXPECT_TRUE(list.FeatureGeometry(2)->HasPoints()) << "1.9 by 2.0 pixels";
  EXPECT_FALSE(list.FeatureGeometry(3)->HasPoints()) << "parts of 1.9 by 1.9 pixels";
  EXPECT_TRUE(list.FeatureGeometry(4)->HasPoints()) << "parts of 1.9 by 2.0 pixels";
  // (100, 100) / 10 = (10, 10) and (119, 120) / 10 = (11.9, 12).
  ExpectPoints(list.FeatureGeometry(2)->Points(), list.FeatureGeometry(2)->Top(),
               {{10, 10}, {11.9, 12}});
}

TEST_P(DrawListTest, RingsOfSubFeaturesFollowTheOuterRingsSize) {
  struct Case {
    const char* label;
    int32_t outerSize;  // pixels
    std::vector<ChartPoint> inner;
    std::vector<int32_t> parts;  // expected part counts; one part is collapsed
  };
  // The outer square is the test's size in pixels; its ring has five points including the closing
  // one.
  const Case cases[] = {
      {"3 by 3 keeps only its outer ring", 3, {{11, 11}, {12, 11}, {12, 12}, {11, 11}}, {5}},
      {"4 by 4 keeps its inner rings", 4, {{11, 11}, {12, 11}, {12, 12}, {11, 11}}, {5, 4}},
      {"an inner ring of two clipped points is dropped", 4, {{11, 11}, {12, 12}}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int32_t s = c.outerSize;
    ChartBuilder builder;
    // The square starts at (10, 10), so the inner ring sits in its corner.
    const uint32_t outer =
        builder.AddObject({{10, 10}, {10 + s, 10}, {10 + s, 10 + s}, {10, 10 + s}, {10, 10}});
    const uint32_t inner = builder.AddObject(c.inner);
    builder.AddCompositeFeature(builder.AddSubFeatureBlock(
        {ChartWord::SubObject(outer), ChartWord::SubObject(inner, false, true)}));
    TestDrawList& list = Load(builder);
    ASSERT_TRUE(Extract(list));
    const jPartBuffer* geometry = list.FeatureGeometry(1);
    ASSERT_TRUE(geometry->HasPoints());
    // One part collapses into a plain run: no part words, and Top counts points.
    if (c.parts.size() == 1) {
      EXPECT_EQ(geometry->Parts(), nullptr);
      EXPECT_EQ(geometry->Top(), c.parts[0]);
    } else {
      ASSERT_NE(geometry->Parts(), nullptr);
      // With part words, Top counts parts rather than points.
      ASSERT_EQ(geometry->Top(), static_cast<int32_t>(c.parts.size()));
      for (size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(geometry->PartCount(i), c.parts[i]);
      // The outer ring's word carries no ring flag and the inner ring's word does.
      EXPECT_EQ(geometry->Parts()[0] & jPartBuffer::kRingFlag, 0u);
      EXPECT_NE(geometry->Parts()[1] & jPartBuffer::kRingFlag, 0u) << "the ring word's flag";
    }
  }
}

TEST_P(DrawListTest, BlocksOfPartsJoinTouchingObjectsAndSplitAtGaps) {
  ChartBuilder builder;
  // a ends at (30, 20), where b starts.
  const uint32_t a = builder.AddObject({{10, 10}, {20, 10}, {30, 20}});
  const uint32_t b = builder.AddObject({{30, 20}, {40, 40}});
  const uint32_t c = builder.AddObject({{60, 60}, {70, 80}});
  // b walked backwards ends where a starts when the block is walked in reverse.
  const uint32_t bBackwards = builder.AddObject({{40, 40}, {30, 20}});
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(b)}));
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(c)}));
  builder.AddPartsFeature(
      builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(bBackwards, true)}));
  // The same block as the first feature, walked in reverse because of kKindReversed.
  const uint32_t reversedBlock = builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(b)});
  builder.AddFeature(0, kKindParts | kKindReversed, reversedBlock);
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));

  const jPartBuffer* joined = list.FeatureGeometry(1);
  // a and b touch, so their shared point is written once: 3 + 2 - 1 = 4 points in one run.
  EXPECT_EQ(joined->Parts(), nullptr) << "one part is collapsed into a single run";
  ExpectPoints(joined->Points(), joined->Top(), {{10, 10}, {20, 10}, {30, 20}, {40, 40}});

  // a ends at (30, 20) and c starts at (60, 60), a gap, so the feature splits into two parts.
  const jPartBuffer* split = list.FeatureGeometry(2);
  ASSERT_NE(split->Parts(), nullptr);
  ASSERT_EQ(split->Top(), 2);
  EXPECT_EQ(split->PartCount(0), 3u);
  EXPECT_EQ(split->PartCount(1), 2u);
  // Five points are read because the two parts hold 3 + 2.
  ExpectPoints(split->Points(), 5, {{10, 10}, {20, 10}, {30, 20}, {60, 60}, {70, 80}});

  // The reversed word walks bBackwards from (30, 20) to (40, 40), so it joins a as b did.
  const jPartBuffer* backwardWord = list.FeatureGeometry(3);
  ExpectPoints(backwardWord->Points(), backwardWord->Top(),
               {{10, 10}, {20, 10}, {30, 20}, {40, 40}});

  const jPartBuffer* reversed = list.FeatureGeometry(4);
  // A reversed feature yields the points of the whole block from its end back to its start.
  ExpectPoints(reversed->Points(), reversed->Top(), {{40, 40}, {30, 20}, {20, 10}, {10, 10}});
}

TEST_P(DrawListTest, APartOutsideTheChartBoxCostsItsEndPoints) {
  ChartBuilder builder;
  const uint32_t inside = builder.AddObject({{10, 10}, {50, 50}});
  // Every point is far left of the box, so clamping moves them all onto the left edge.
  const uint32_t far = builder.AddObject({{-500, 10}, {-600, 80}, {-700, 20}, {-550, 90}});
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(inside), ChartWord::Part(far)}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));
  // Of the four points only the end points survive, at x = -6 with the first and last y, 10 and
  // 90.
  ExpectPoints(list.ClippedObject(far)->points, list.ClippedObject(far)->count,
               {{-kMargin, 10}, {-kMargin, 90}});
  const jPartBuffer* geometry = list.FeatureGeometry(1);
  // The far part stays a part of its own, so the feature has two part words.
  ASSERT_NE(geometry->Parts(), nullptr);
  EXPECT_EQ(geometry->Top(), 2);
}

TEST_P(DrawListTest, PlainDrawingDropsSymbolsAndLabelsAndScaleLimitsHide) {
  ChartBuilder builder;
  const uint32_t line = builder.AddObject({{10, 10}, {50, 50}});
  const uint32_t symbols = builder.AddAttrList(jClassCode::kPointSymbol, {});
  const uint32_t labels = builder.AddAttrList(jClassCode::kTextLabel, {});
  // Feature 3's list has class 1652, feature 4 has no list; plain extraction keeps both.
  const uint32_t lines = builder.AddAttrList(1652, {});
  builder.AddObjectFeature(line, symbols);
  builder.AddObjectFeature(line, labels);
  builder.AddObjectFeature(line, lines);
  builder.AddObjectFeature(line);  // no attribute list
  TestDrawList& list = Load(builder);

  // A normal extraction gives all four features points.
  ASSERT_TRUE(Extract(list));
  for (uint32_t f = 1; f <= 4; ++f) EXPECT_TRUE(list.FeatureGeometry(f)->HasPoints()) << f;
  // The plain flag drops the point-symbol and text-label features.
  ASSERT_TRUE(Extract(list, kExtractPlain));
  EXPECT_FALSE(list.FeatureGeometry(1)->HasPoints());
  EXPECT_FALSE(list.FeatureGeometry(2)->HasPoints());
  EXPECT_TRUE(list.FeatureGeometry(3)->HasPoints());
  EXPECT_TRUE(list.FeatureGeometry(4)->HasPoints());
}

// The cell painter clips no geometry for what it never draws from one: the roads of a routing
// chart (the street charts draw them), an area that is not of sub-features. Lines, labels along
// them and areas of sub-features get theirs.
TEST_P(DrawListTest, APainterClipsNothingForFeaturesItNeverDraws) {
  ChartBuilder builder;
  const uint32_t line = builder.AddObject({{10, 10}, {50, 50}});
  const uint32_t ring = builder.AddObject({{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}});
  const uint32_t roads = builder.AddAttrList(jClassCode::kRoad, {});
  const uint32_t lines = builder.AddAttrList(jClassCode::kLine, {});
  const uint32_t labels = builder.AddAttrList(jClassCode::kTextLabel, {});
  const uint32_t areas = builder.AddAttrList(jClassCode::kArea, {});
  builder.AddObjectFeature(line, roads);   // 1
  builder.AddObjectFeature(line, lines);   // 2
  builder.AddObjectFeature(line, labels);  // 3
  builder.AddObjectFeature(ring, areas);   // 4: an area of one object
  builder.AddCompositeFeature(builder.AddSubFeatureBlock({ChartWord::SubObject(ring)}),
                              areas);  // 5
  // The chart is prepared without Load so a cell painter can be attached as its draw list.
  PrepareChart(builder);
  auto painter = std::make_unique<testsupport::HeadlessCellPainter>(chart.get());
  testsupport::HeadlessCellPainter& list = *painter;
  chart->SetDrawList(std::move(painter));
  // Rebuild builds the painter's object list before extraction.
  list.Rebuild();

  ASSERT_TRUE(list.ExtractVisible(0, 0, kViewWidth - 1, kViewHeight - 1, 0));
  // The road and the area of one object get no geometry from the painter, while the line, the
  // label and the area of sub-features do.
  EXPECT_FALSE(list.FeatureGeometry(1)->HasPoints());
  EXPECT_TRUE(list.FeatureGeometry(2)->HasPoints());
  EXPECT_TRUE(list.FeatureGeometry(3)->HasPoints());
  EXPECT_FALSE(list.FeatureGeometry(4)->HasPoints());
  EXPECT_TRUE(list.FeatureGeometry(5)->HasPoints());
  // What a plain draw list is asked for, it clips.
  TestDrawList& plain = Load(builder);
  ASSERT_TRUE(Extract(plain));
  for (uint32_t f = 1; f <= 5; ++f) EXPECT_TRUE(plain.FeatureGeometry(f)->HasPoints()) << f;
}

// A chart of which the painter draws nothing at the view's scale (a routing chart's roads, and
// lines whose limit hides them) is not extracted at all: nothing of it is clipped or kept, and a
// plain draw list, which draws every class, still extracts it. Seen closer, where the line
// shows, the same chart is extracted and the line clipped.
TEST_P(DrawListTest, APainterExtractsNothingOfAChartThatDrawsNothingAtTheScale) {
  ChartBuilder builder;
  const uint32_t line = builder.AddObject({{10, 10}, {50, 50}});
  // Feature 1 is a road; feature 2 is a line shown only up to a view scale of 50000.
  builder.AddObjectFeature(line, builder.AddAttrList(jClassCode::kRoad, {}));  // 1
  builder.AddObjectFeature(
      line, builder.AddAttrList(jClassCode::kLine, {ChartAttr::Int(jAttrKey::kMinScale, 50000)}));
  struct Case {
    const char* label;
    double viewScale;
    bool extracted;
  };
  const Case cases[] = {
      {"the line shows", 50000, true},
      {"the line is hidden", 50001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A chart scale of 10000 differs from the view scales in the cases.
    chartScale = 10000.0;
    PrepareChart(builder);
    auto painter = std::make_unique<testsupport::HeadlessCellPainter>(chart.get());
    testsupport::HeadlessCellPainter& list = *painter;
    chart->SetDrawList(std::move(painter));
    list.Rebuild();
    // SetScale may report false when the scale is already that value, so either outcome is
    // accepted.
    ASSERT_TRUE(context.ViewProjection().SetScale(c.viewScale) ||
                context.ViewProjection().Scale() == c.viewScale);
    // The transform is rebuilt after the scale change so the extraction uses the new scale.
    ASSERT_TRUE(chart->Transform()->Rebuild());
    // A huge rectangle, so only the scale decides whether anything is extracted.
    EXPECT_EQ(list.ExtractVisible(-1000000, -1000000, 1000000, 1000000, 0), c.extracted);
    // A chart that is not extracted has no clipped objects at all.
    EXPECT_EQ(list.ClippedObject(line) != nullptr, c.extracted);
    EXPECT_EQ(list.FeatureGeometry(2) != nullptr && list.FeatureGeometry(2)->HasPoints(),
              c.extracted);
    // The road never gets geometry from the painter, shown or not.
    EXPECT_FALSE(list.FeatureGeometry(1) != nullptr && list.FeatureGeometry(1)->HasPoints());
    // After KeepVisible(nullptr) the painter reports nothing kept.
    list.KeepVisible(nullptr);
    EXPECT_FALSE(list.IsKept());

    // The view scale set above still holds for the plain list, which extracts the road regardless.
    TestDrawList& plain = Load(builder);
    ASSERT_TRUE(chart->Transform()->Rebuild());
    ASSERT_TRUE(plain.ExtractVisible(-1000000, -1000000, 1000000, 1000000, 0));
    EXPECT_TRUE(plain.FeatureGeometry(1)->HasPoints());
  }
}

TEST_P(DrawListTest, ScaleLimitsBoundTheViewScalesAFeatureShowsAt) {
  struct Case {
    const char* label;
    uint16_t key;
    int32_t value;
    double viewScale;
    bool shown;
  };
  // A positive kMinScale hides when the view scale exceeds it and a positive kMaxScale hides at or
  // below it; a negative value is a per cent of the chart scale 10000: -200 gives 20000 and -50
  // gives 5000; 0 sets no limit even at 1e8.
  const Case cases[] = {
      {"133 at its limit", jAttrKey::kMinScale, 50000, 50000, true},
      {"133 above its limit", jAttrKey::kMinScale, 50000, 50001, false},
      {"132 at its limit", jAttrKey::kMaxScale, 5000, 5000, false},
      {"132 above its limit", jAttrKey::kMaxScale, 5000, 5001, true},
      {"133 in per cent of the chart scale, at", jAttrKey::kMinScale, -200, 20000, true},
      {"133 in per cent of the chart scale, above", jAttrKey::kMinScale, -200, 20001, false},
      {"132 in per cent of the chart scale, at", jAttrKey::kMaxScale, -50, 5000, false},
      {"132 in per cent of the chart scale, above", jAttrKey::kMaxScale, -50, 5001, true},
      {"0 sets no limit", jAttrKey::kMinScale, 0, 1e8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ChartBuilder builder;
    const uint32_t point = builder.AddPoint(0, 0);
    // The point feature and the object feature carry the same limit, so both show or both hide.
    builder.AddPointFeature(point, builder.AddAttrList(1651, {ChartAttr::Int(c.key, c.value)}));
    builder.AddObjectFeature(builder.AddObject({{0, 0}, {5000, 5000}}),
                             builder.AddAttrList(1652, {ChartAttr::Int(c.key, c.value)}));
    chartScale = 10000.0;
    // The all-features list is needed because the base object list leaves point features out.
    TestDrawList& list = Load(builder, 1.0, true);
    ASSERT_TRUE(context.ViewProjection().SetScale(c.viewScale) ||
                context.ViewProjection().Scale() == c.viewScale);
    ASSERT_TRUE(chart->Transform()->Rebuild());
    ASSERT_TRUE(list.ExtractVisible(-1000000, -1000000, 1000000, 1000000, 0));
    EXPECT_EQ(list.ViewScale(), c.viewScale);
    EXPECT_EQ(list.ChartScale(), 10000.0);
    // A point hidden by scale is never projected and stays kPointUnseen.
    EXPECT_EQ(list.ProjectedPoint(point)->x != kPointUnseen, c.shown);
    EXPECT_EQ(list.FeatureGeometry(2)->HasPoints(), c.shown);
  }
}

TEST_P(DrawListTest, PointFeaturesAreProjectedOnceWhenInsideTheBox) {
  ChartBuilder builder;
  const uint32_t inside = builder.AddPoint(40, 30);
  // Exactly on the left edge of the clip box, which counts as inside.
  const uint32_t onEdge = builder.AddPoint(-kMargin, 30);
  // One pixel beyond the left edge, so it is hidden.
  const uint32_t outside = builder.AddPoint(-kMargin - 1, 30);
  // No feature uses this point, so it is never projected.
  const uint32_t unused = builder.AddPoint(50, 50);
  builder.AddPointFeature(inside);
  builder.AddPointFeature(onEdge);
  builder.AddPointFeature(outside);
  // The inside point has a second feature; it is still projected only once.
  builder.AddPointFeature(inside);
  // The base object list leaves point features out; a painter lists them.
  EXPECT_EQ(Load(builder).ObjectAt(-1), 0);
  TestDrawList& painter = Load(builder, 1.0, true);
  ASSERT_TRUE(Extract(painter));
  EXPECT_EQ(painter.ProjectedPoint(inside)->x, 40.0);
  EXPECT_EQ(painter.ProjectedPoint(inside)->y, 30.0);
  EXPECT_EQ(painter.ProjectedPoint(onEdge)->x, static_cast<double>(-kMargin));
  EXPECT_EQ(painter.ProjectedPoint(outside)->x, kPointHidden);
  EXPECT_EQ(painter.ProjectedPoint(unused)->x, kPointUnseen);
  // An index past the chart's points has no projected point.
  EXPECT_EQ(painter.ProjectedPoint(99), nullptr);
}

TEST_P(DrawListTest, NoClippingKeepsEveryPointButStillCulls) {
  ChartBuilder builder;
  // The line spans far beyond the view, yet its points are kept unclipped.
  const uint32_t longLine = builder.AddObject({{-5000, 50}, {50, 50}, {9000, -7000}});
  builder.AddObjectFeature(longLine);
  builder.AddObjectFeature(builder.AddObject({{-5000, 50}, {-4000, 80}}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list, kExtractNoClip));
  // Without clipping both boxes are unbounded, INT32_MIN to INT32_MAX.
  EXPECT_EQ(list.ClipBox().left, INT32_MIN);
  EXPECT_EQ(list.ClipBox().bottom, INT32_MAX);
  EXPECT_EQ(list.ChartBox().right, INT32_MAX);
  ExpectPoints(list.FeatureGeometry(1)->Points(), list.FeatureGeometry(1)->Top(),
               {{-5000, 50}, {50, 50}, {9000, -7000}});
  // Culling still applies: the second line lies wholly left of the view.
  EXPECT_FALSE(list.FeatureGeometry(2)->HasPoints()) << "wholly outside the view";
}

// The draw order holds, in the object list's order, the features a drawing must visit: points
// always, lines and areas only with points in this extraction. It follows every new extraction
// and goes with the extraction.
TEST_P(DrawListTest, DrawOrderFollowsTheExtraction) {
  ChartBuilder builder;
  const uint32_t left = builder.AddObject({{10, 10}, {30, 20}});
  // Outside the first view, inside the second.
  const uint32_t right = builder.AddObject({{500, 10}, {600, 20}});
  const uint32_t square = builder.AddObject({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}});
  builder.AddObjectFeature(left);                                                           // 1
  builder.AddObjectFeature(right);                                                          // 2
  // Outside both views, but points are always in the draw order.
  builder.AddPointFeature(builder.AddPoint(900, 900));                                      // 3
  builder.AddCompositeFeature(builder.AddSubFeatureBlock({ChartWord::SubObject(square)}));  // 4
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(right)}));                 // 5
  TestDrawList& list = Load(builder, 1.0, true);
  // The draw order exists only while an extraction is held.
  EXPECT_EQ(list.DrawOrder(), nullptr) << "no extraction yet";

  ASSERT_TRUE(Extract(list));
  ASSERT_NE(list.DrawOrder(), nullptr);
  // Feature 1 and the square feature are in view; features 2 and 5 use the right line and are not.
  EXPECT_EQ(*list.DrawOrder(), (std::vector<int32_t>{1, 3, 4}));

  // Another view: what came into it draws, what left it does not.
  ASSERT_TRUE(list.ExtractVisible(450, 0, 650, kViewHeight - 1, 0));
  ASSERT_NE(list.DrawOrder(), nullptr);
  EXPECT_EQ(*list.DrawOrder(), (std::vector<int32_t>{2, 3, 5}));

  list.ReleaseVisible();
  // ReleaseVisible drops the draw order with the rest of the extraction.
  EXPECT_EQ(list.DrawOrder(), nullptr);
}

// What an extraction left of each feature: its points, then its part words.
std::vector<std::vector<double>> Geometries(const jDrawList& list, uint32_t featureCount) {
  // One entry per feature from 1 up to featureCount - 1, empty for a feature without points.
  std::vector<std::vector<double>> all;
  for (uint32_t f = 1; f < featureCount; ++f) {
    std::vector<double> values;
    const jPartBuffer* geometry = list.FeatureGeometry(f);
    if (geometry != nullptr && geometry->HasPoints()) {
      // With part words, the points to read are the sum of the part counts; otherwise Top is the
      // point count.
      const uint64_t count = geometry->Parts() != nullptr ? geometry->PartPointSum()
                                                          : static_cast<uint64_t>(geometry->Top());
      for (uint64_t i = 0; i < count; ++i) {
        values.push_back(geometry->Points()[i].x);
        values.push_back(geometry->Points()[i].y);
      }
      for (int32_t i = 0; geometry->Parts() != nullptr && i < geometry->Top(); ++i) {
        // Part words follow the points as -1 minus the word, so each becomes a value of -1 or
        // less.
        values.push_back(-1.0 - geometry->Parts()[i]);
      }
    }
    all.push_back(std::move(values));
  }
  return all;
}

// Features of every kind, forwards and backwards, scattered over and beyond the view: a strip
// extracted after other extractions (which pass over features by their remembered boxes) gives
// every feature the geometry a first extraction of that strip gives, and a feature of one
// object forwards has exactly its clipped object's points.
TEST_P(DrawListTest, LaterExtractionsOfAStripGiveWhatAFirstOneGives) {
  // A fixed seed, so the same chart is built every run.
  std::mt19937 random(77);
  std::uniform_int_distribution<int32_t> x(-150, 350);
  std::uniform_int_distribution<int32_t> y(-100, 200);
  std::uniform_int_distribution<int32_t> size(1, 40);
  ChartBuilder builder;
  std::vector<uint32_t> objects;
  for (int i = 0; i < 120; ++i) {
    const int32_t left = x(random);
    const int32_t top = y(random);
    const int32_t w = size(random);
    const int32_t h = size(random);
    // Even objects are open three-point lines and odd ones closed rectangles of five points.
    objects.push_back(
        i % 2 == 0
            ? builder.AddObject({{left, top}, {left + w, top + h}, {left + 2 * w, top}})
            : builder.AddObject(
                  {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}, {left, top}}));
  }
  std::vector<std::pair<uint32_t, uint32_t>> singleObjects;  // feature, object
  // Objects are taken three at a time, i = 0, 3, 6, ..., and every other group is built backwards.
  for (size_t i = 0; i + 2 < objects.size(); i += 3) {
    const bool backwards = i % 2 == 1;
    const uint32_t a = objects[i];
    const uint32_t b = objects[i + 1];
    const uint32_t c = objects[i + 2];
    const uint32_t single = builder.AddFeature(0, kKindObject | (backwards ? kKindReversed : 0), a);
    // Only forward single-object features are checked against their clipped object below.
    if (!backwards) singleObjects.emplace_back(single, a);
    builder.AddPartsFeature(
        builder.AddPartsBlock({ChartWord::Part(b), ChartWord::Part(c, backwards)}));
    builder.AddFeature(0, kKindSubFeatures | (backwards ? kKindReversed : 0),
                       builder.AddSubFeatureBlock({ChartWord::SubObject(c, i % 4 == 0, true)}));
    builder.AddCompositeFeature(builder.AddSubFeatureBlock(
        {ChartWord::SubObject(b, false, true), ChartWord::SubObject(a, true, true)}));
    builder.AddCompositeFeature(builder.AddSubFeatureBlock(
        {ChartWord::SubBlock(builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(b)}))}));
    builder.AddPointFeature(builder.AddPoint(x(random), y(random)));
  }
  // The columns and the rows a diagonal drag step uncovers.
  const jBox strips[] = {{0, 0, 16, kViewHeight - 1}, {17, 0, kViewWidth - 1, 16}};
  std::vector<std::vector<std::vector<double>>> first;
  uint32_t features = 0;
  // Each strip is extracted by a fresh list first; these geometries are the reference.
  for (const jBox& strip : strips) {
    TestDrawList& fresh = Load(builder, 1.0, true);
    features = chart->FeatureCount();
    ASSERT_TRUE(fresh.ExtractVisible(strip.left, strip.top, strip.right, strip.bottom, 0));
    first.push_back(Geometries(fresh, features));
  }
  TestDrawList& later = Load(builder, 1.0, true);
  // The later list first extracts the whole view, so its strip extractions follow earlier ones.
  ASSERT_TRUE(Extract(later));
  // Two rounds, so every strip also follows the other strip's extraction.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < std::size(strips); ++k) {
      SCOPED_TRACE(k);
      const jBox& strip = strips[k];
      ASSERT_TRUE(later.ExtractVisible(strip.left, strip.top, strip.right, strip.bottom, 0));
      EXPECT_EQ(Geometries(later, features), first[k]);
      for (const auto& [feature, object] : singleObjects) {
        const jPartBuffer* geometry = later.FeatureGeometry(feature);
        const jClippedObject* clipped = later.ClippedObject(object);
        if (!geometry->HasPoints()) continue;
        // A forward single-object feature shares its clipped object's points rather than copying
        // them.
        EXPECT_EQ(geometry->Points(), clipped->points);
        EXPECT_EQ(geometry->Top(), clipped->count);
        // Readers bound what they read by the capacity (labels along a line do).
        EXPECT_EQ(geometry->PointCapacity(), static_cast<uint32_t>(clipped->count));
      }
    }
  }
}

TEST_P(DrawListTest, WorkBlockIsSizedByTheLargestFeature) {
  ChartBuilder builder;
  const uint32_t a = builder.AddObject({{10, 10}, {20, 10}, {30, 20}});
  const uint32_t c = builder.AddObject({{60, 60}, {70, 80}});
  builder.AddObjectFeature(a);
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(c)}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));
  // Two parts of 3 and 2 points: N = 2 + 5.
  EXPECT_EQ(list.WorkSlotCount(), 6 * 7);
  EXPECT_EQ(static_cast<uint8_t*>(list.WorkBlock2()) - static_cast<uint8_t*>(list.WorkBlock()),
            48 * 7);
}

TEST_P(DrawListTest, RebuildListsObjectAndPartFeaturesBeforeCompositeOnes) {
  ChartBuilder builder;
  const uint32_t ring = builder.AddObject({{0, 0}, {40, 0}, {40, 40}, {0, 0}});
  const uint32_t line = builder.AddObject({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  builder.AddCompositeFeature(builder.AddSubFeatureBlock({ChartWord::SubObject(ring)}));  // 1
  builder.AddObjectFeature(line);                                                         // 2
  builder.AddPointFeature(builder.AddPoint(1, 1));                                        // 3
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(ring)}));                // 4
  builder.AddCompositeFeature(builder.AddSubFeatureBlock({ChartWord::SubObject(ring)}));  // 5
  TestDrawList& list = Load(builder);
  // The longest object, the line, has six points.
  EXPECT_EQ(list.MaxPointCount(), 6);
  // Four features are listed; the point feature is left out.
  ASSERT_EQ(list.ObjectAt(-1), 4);
  std::vector<int32_t> firstGroup{list.ObjectAt(0), list.ObjectAt(1)};
  std::vector<int32_t> secondGroup{list.ObjectAt(2), list.ObjectAt(3)};
  // Order within each group is not checked, so both are sorted.
  std::sort(firstGroup.begin(), firstGroup.end());
  std::sort(secondGroup.begin(), secondGroup.end());
  // Object and parts features (2 and 4) come first, composite ones (1 and 5) after.
  EXPECT_EQ(firstGroup, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(secondGroup, (std::vector<int32_t>{1, 5}));
  // Past the last listed feature ObjectAt returns 0.
  EXPECT_EQ(list.ObjectAt(4), 0);
}

// A long polyline that crosses the view's edges and corners again and again: every output
// point lies on the clip box or inside it, the output never passes the clamp's worst case of
// three points per input point, and the scratch is sized by the longest object (ASan watches
// every write).
TEST_P(DrawListTest, LongPolylinesCrossingTheEdgesStayInTheirBuffers) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int32_t> x(-400, 600);
  std::uniform_int_distribution<int32_t> y(-300, 400);
  ChartBuilder builder;
  std::vector<ChartPoint> zigzag;
  for (int i = 0; i < 5000; ++i) {
    // Alternates between the four corner regions and the inside.
    const int32_t px[] = {-50, 100, 260, 100, -50, 260};
    const int32_t py[] = {-50, 50, 160, 50, 160, -50};
    // Offsets of i % 7 and i % 5 keep consecutive cycles from repeating the same points.
    zigzag.push_back({px[i % 6] + i % 7, py[i % 6] - i % 5});
  }
  std::vector<ChartPoint> scattered;
  for (int i = 0; i < 4000; ++i) scattered.push_back({x(random), y(random)});
  const uint32_t first = builder.AddObject(zigzag);
  const uint32_t second = builder.AddObject(scattered);
  builder.AddObjectFeature(first);
  builder.AddObjectFeature(second);
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(first), ChartWord::Part(second)}));
  TestDrawList& list = Load(builder);
  ASSERT_TRUE(Extract(list));
  const jClipRect box = Box();
  for (uint32_t object : {first, second}) {
    const jClippedObject* clipped = list.ClippedObject(object);
    ASSERT_GT(clipped->count, 0);
    // The clamp writes at most three points per input point, less two: 3 * 5000 - 2.
    EXPECT_LE(clipped->count, 3 * 5000 - 2);
    for (int32_t i = 0; i < clipped->count; ++i) {
      const jPointD& p = clipped->points[i];
      // Every output point is on the clip box or inside it, within 1e-6.
      ASSERT_TRUE(p.x >= box.left - 1e-6 && p.x <= box.right + 1e-6 && p.y >= box.top - 1e-6 &&
                  p.y <= box.bottom + 1e-6)
          << "object " << object << " point " << i << " (" << p.x << ", " << p.y << ")";
    }
  }
  const jPartBuffer* both = list.FeatureGeometry(3);
  ASSERT_TRUE(both->HasPoints());
  // The joined feature fills no more than its buffer holds.
  EXPECT_LE(both->PartPointSum(), both->PointCapacity());
}

// Every allocation of the extraction failing in turn: the extraction reports nothing to draw
// or succeeds, never crashes, and leaves nothing behind after ReleaseVisible (ASan).
TEST_P(DrawListTest, FailedAllocationsLeaveNothingToDraw) {
  ChartBuilder builder;
  // a leaves the view at (-50, 60), so its clamp also produces edge points.
  const uint32_t a = builder.AddObject({{10, 10}, {20, 10}, {30, 20}, {-50, 60}});
  const uint32_t b = builder.AddObject({{30, 20}, {40, 40}});
  builder.AddObjectFeature(a);
  builder.AddPartsFeature(builder.AddPartsBlock({ChartWord::Part(a), ChartWord::Part(b)}));
  builder.AddCompositeFeature(
      builder.AddSubFeatureBlock({ChartWord::SubObject(a), ChartWord::SubObject(b)}));
  builder.AddPointFeature(builder.AddPoint(3, 3));
  TestDrawList& list = Load(builder);
  bool everyStepFailed = false;
  // Fails the allocation numbered failAt, up to forty tries.
  for (int failAt = 0; failAt < 40 && !everyStepFailed; ++failAt) {
    SCOPED_TRACE(failAt);
    int calls = 0;
    // The predicate counts every allocation of the extraction and fails only the failAt-th.
    heapFailures.Fail([&](uint32_t) { return calls++ == failAt; });
    const bool drawn = Extract(list);
    heapFailures.Stop();
    // A successful extraction always leaves a work block, and a failed one leaves none.
    EXPECT_EQ(drawn, list.WorkBlock() != nullptr);
    // Fewer calls than failAt + 1 means the failing allocation was never reached, so every
    // allocation has been failed once.
    if (drawn && calls <= failAt) everyStepFailed = true;  // no failure was reached any more
    // Releasing after each try must leave nothing behind for the next one.
    list.ReleaseVisible();
  }
  // Forty tries must reach past the extraction's last allocation.
  EXPECT_TRUE(everyStepFailed);
}

TEST(DrawListScaleLimits, HiddenWithoutAListAndByEitherLimit) {
  testsupport::HeadlessDrawContext context;
  ChartBuilder builder;
  const uint32_t limits = builder.AddAttrList(1652, {ChartAttr::Int(jAttrKey::kMinScale, 50000),
                                                     ChartAttr::Int(jAttrKey::kMaxScale, 5000)});
  // Both limits on one feature: shown only above 5000 and up to 50000.
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {10, 10}}), limits);
  jUpdatableChart chart;
  testsupport::MemoryInStream stream(builder.Build());
  ASSERT_EQ(chart.ReadStream(stream), kChartOk);
  // Built directly on an unattached chart, without the fixture.
  TestDrawList list(&chart);
  // A feature without an attribute list counts as hidden.
  EXPECT_TRUE(list.HiddenByScale(nullptr));
  // Before any extraction both scales are 0: 0 <= 5000 hides by the second limit.
  EXPECT_TRUE(list.HiddenByScale(chart.AttrList(0)));
  // A limit of 0 sets no limit, so neither test holds.
  EXPECT_FALSE(list.ScaleAboveLimit(0));
  EXPECT_FALSE(list.ScaleAtOrBelowLimit(0));
  // A chart that is not attached has no transform: nothing is extracted.
  EXPECT_FALSE(list.ExtractVisible(0, 0, 100, 100, 0));
  // The failed extraction allocated no work block.
  EXPECT_EQ(list.WorkBlock(), nullptr);
}

TEST(CompareCellOrder, SortsCellsByTheirSignedDrawOrder) {
  std::vector<jChartEntry> cells(4);
  // Orders include a negative value and one near the int16_t maximum.
  const int16_t orders[] = {3, -2, 0, 32000};
  for (size_t i = 0; i < cells.size(); ++i) {
    // Each entry is zeroed first so only drawOrder differs between entries.
    cells[i] = {};
    cells[i].drawOrder = orders[i];
  }
  // CompareCellOrder fits qsort's signature and sorts by signed drawOrder, ascending.
  std::qsort(cells.data(), cells.size(), sizeof(jChartEntry), CompareCellOrder);
  // -2 sorting before 0 shows the order is compared as signed.
  EXPECT_EQ(cells[0].drawOrder, -2);
  EXPECT_EQ(cells[1].drawOrder, 0);
  EXPECT_EQ(cells[2].drawOrder, 3);
  EXPECT_EQ(cells[3].drawOrder, 32000);
}

}  // namespace
