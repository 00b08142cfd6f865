#include "engine/draw/polylines/jRunDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jChart.h"
#include "platform/files/File.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace run_drawing_test {

using testsupport::CountPixels;
using testsupport::PixelAt;
using testsupport::Rgb565;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 100;
using testsupport::kBlack565;
using testsupport::kRed565;

// A headless context with its canvases, cleared to black, drawing one-pixel plain lines in red.
// The heap hook counts the engine's heap blocks and fails them on request.
class RunDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(false); }

  void Build(bool withFont) {
    heapFailures.Stop();
    m_context.reset();
    if (withFont) {
      const std::string font =
          testsupport::FontBuilder().Add(testsupport::BlockTestFace(u"Tahoma")).Build().bytes;
      ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(kSystemFontFile), font));
    }
    m_context = std::make_unique<testsupport::HeadlessDrawContext>();
    ASSERT_TRUE(m_context->Valid());
    ASSERT_TRUE(m_context->MakeCanvases(kWidth, kHeight));
    m_canvas = m_context->Canvas(0);
    m_dc = m_context->Dc(0);
    CanvasClear(m_canvas, 0x000000);
    CanvasSetColor(m_canvas, 0x0000FF);  // red
    CanvasSetPenWidth(m_canvas, 1);
    m_canvas->antiAlias = 0;
    heapFailures.Fail([this](uint32_t) {
      ++m_allocations;
      return m_failHeap;
    });
  }

  int64_t RedPixels() const { return CountPixels(m_canvas, kRed565); }
  int64_t RedPixelsInRows(int32_t top, int32_t bottom) const {
    int64_t count = 0;
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) count += PixelAt(m_canvas, x, y) == kRed565;
    }
    return count;
  }

  // A red pixel within one pixel of p.
  bool RedNear(const jPointD& p) const {
    const int32_t cx = static_cast<int32_t>(std::lround(p.x));
    const int32_t cy = static_cast<int32_t>(std::lround(p.y));
    for (int32_t y = cy - 1; y <= cy + 1; ++y) {
      for (int32_t x = cx - 1; x <= cx + 1; ++x) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight && PixelAt(m_canvas, x, y) == kRed565) {
          return true;
        }
      }
    }
    return false;
  }

  void TiltTheView() {
    m_context->SetCamera3D(80.0);
    ASSERT_TRUE(m_context->CameraOn());
  }

  // The record of an object run over the view's rectangle, with room up to bufferEnd.
  jObjectRunRecord ViewRunRecord(jPointD* bufferEnd) const {
    const jBox view = m_context->GetViewRect();
    jObjectRunRecord record;
    record.dc = m_dc;
    record.left = view.left;
    record.top = view.top;
    record.right = view.right;
    record.bottom = view.bottom;
    record.bufferEnd = bufferEnd;
    return record;
  }

  // A plane point the camera cannot project: far below the view, behind the eye.
  static jPointD BehindTheCamera() {
    jPointD p{100.0, kHeight};
    double x = 0.0;
    double y = 0.0;
    while (jPerspective::Instance().MapToScreen(p.x, p.y, x, y) != 0) p.y *= 2.0;
    return p;
  }

  testsupport::ScopedProgramFolder m_folder;
  std::unique_ptr<testsupport::HeadlessDrawContext> m_context;
  GraphicsCanvas* m_canvas = nullptr;
  DeviceContext m_dc = nullptr;
  int m_allocations = 0;
  bool m_failHeap = false;
  testsupport::HeapFailures heapFailures;
};

TEST_F(RunDrawingTest, ThickRunDrawsEachSegmentInThePenAndColour) {
  std::vector<jPointD> run = {{10, 10}, {50, 10}, {50, 40}};
  ThickRunCallback(3, run.data(), m_context.get(), m_dc);
  EXPECT_EQ(RedPixels(), 41 + 31 - 1);  // the shared corner once
  EXPECT_EQ(PixelAt(m_canvas, 30, 10), kRed565);
  EXPECT_EQ(PixelAt(m_canvas, 50, 25), kRed565);

  CanvasClear(m_canvas, 0x000000);
  CanvasSetPenWidth(m_canvas, 5);
  ThickRunCallback(3, run.data(), m_context.get(), m_dc);
  EXPECT_EQ(PixelAt(m_canvas, 30, 12), kRed565);  // two pixels off the line: the pen is wide
  EXPECT_EQ(PixelAt(m_canvas, 30, 15), kBlack565);
}

TEST_F(RunDrawingTest, ARunWithoutACanvasDrawsNothing) {
  std::vector<jPointD> run = {{10, 10}, {50, 10}};
  ThickRunCallback(2, run.data(), m_context.get(), nullptr);
  jJamRunRecord record;
  record.speed = 40;
  record.direction = 1;
  JamRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_EQ(RedPixels(), 0);
}

// Jam runs along row 50 from x = 20, heading right: the triangle points along the direction and
// stands on its left, below the line for +1 and above it for -1.
TEST_F(RunDrawingTest, JamRunsDrawTheTriangleOnlyWithSpeedDirectionAndLength) {
  const double s = m_context->RunWidthFactor() * PointScaleMm(*m_context);
  const double minimum = m_context->RunWidthFactor2() * s;
  ASSERT_LT(minimum + 1.0, 150.0);
  struct Case {
    const char* label;
    double length;
    int32_t speed;
    int32_t direction;
    int side;  // 0 no triangle, +1 below the line, -1 above it
  } cases[] = {
      {"long run, direction +1", 150.0, 40, 1, 1},
      {"long run, direction -1", 150.0, 40, -1, -1},
      {"speed 0: only the line", 150.0, 0, 1, 0},
      {"direction 0: only the line", 150.0, 40, 0, 0},
      {"shorter than 1.5 s: only the line", minimum - 1.0, 40, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasClear(m_canvas, 0x000000);
    std::vector<jPointD> run = {{20, 50}, {20 + c.length / 2, 50}, {20 + c.length, 50}};
    jJamRunRecord record;
    record.dc = m_dc;
    record.speed = c.speed;
    record.direction = c.direction;
    JamRunCallback(3, run.data(), m_context.get(), &record);
    EXPECT_EQ(PixelAt(m_canvas, 22, 50), kRed565);  // the line itself
    const int64_t below = RedPixelsInRows(52, kHeight - 1);
    const int64_t above = RedPixelsInRows(0, 48);
    EXPECT_EQ(below > 0, c.side > 0);
    EXPECT_EQ(above > 0, c.side < 0);
  }
}

// The speed is drawn at the run's middle so that it never reads upside down: for a run heading
// right the direction is turned round and the text right-aligned.
TEST_F(RunDrawingTest, JamSpeedTextNeverReadsUpsideDown) {
  Build(true);
  ASSERT_NE(m_context->GlyphFont(), nullptr);
  struct Case {
    const char* label;
    jPointD from, to;
    int32_t direction;
    uint32_t align;
    int32_t dirCos, dirSin;
  } cases[] = {
      {"heading right", {20, 50}, {180, 50}, 1, 2, 256, 0},
      {"heading right, drawn against the run", {180, 50}, {20, 50}, -1, 2, 256, 0},
      {"heading left", {180, 50}, {20, 50}, 1, 8, 256, 0},
      {"heading down", {100, 5}, {100, 95}, 1, 8, 0, -256},
      {"heading up", {100, 95}, {100, 5}, 1, 8, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<jPointD> run = {c.from, c.to};
    jJamRunRecord record;
    record.dc = m_dc;
    record.speed = 35;
    record.direction = c.direction;
    JamRunCallback(2, run.data(), m_context.get(), &record);
    EXPECT_EQ(m_canvas->textAlign, c.align);
    EXPECT_EQ(m_canvas->dirCos, c.dirCos);
    EXPECT_EQ(m_canvas->dirSin, c.dirSin);
    EXPECT_EQ(m_canvas->textColor, 0x0000FFu);  // the canvas's colour
  }
}

TEST_F(RunDrawingTest, JamSpeedHaloIsWhiteByDayAndGreyAtNight) {
  Build(true);
  const uint16_t white = Rgb565(255, 255, 255);
  const uint16_t grey = Rgb565(160, 160, 160);
  std::vector<jPointD> run = {{20, 50}, {180, 50}};
  jJamRunRecord record;
  record.dc = m_dc;
  record.speed = 88;
  record.direction = 1;
  JamRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_GT(CountPixels(m_canvas, white), 0);
  EXPECT_EQ(CountPixels(m_canvas, grey), 0);

  CanvasClear(m_canvas, 0x000000);
  m_context->SetNightMode(true);
  JamRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_EQ(CountPixels(m_canvas, white), 0);
  EXPECT_GT(CountPixels(m_canvas, grey), 0);
}

TEST_F(RunDrawingTest, ProjectedRunsAreDrawnOnlyWhenEveryPointProjects) {
  TiltTheView();
  std::vector<jPointD> run = {{40, 60}, {160, 70}};
  ProjectedThickRunCallback(2, run.data(), m_context.get(), m_dc);
  EXPECT_GT(RedPixels(), 0);

  CanvasClear(m_canvas, 0x000000);
  run.push_back(BehindTheCamera());
  ProjectedThickRunCallback(3, run.data(), m_context.get(), m_dc);
  jJamRunRecord record;
  record.dc = m_dc;
  ProjectedJamRunCallback(3, run.data(), m_context.get(), &record);
  EXPECT_EQ(RedPixels(), 0);

  run.pop_back();
  ProjectedJamRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_GT(RedPixels(), 0);
}

// Runs of up to 32 points are projected on the stack; longer ones take a block of their own.
TEST_F(RunDrawingTest, ProjectedRunsTakeABlockOnlyAboveThirtyTwoPoints) {
  TiltTheView();
  auto line = [](int32_t n) {
    std::vector<jPointD> run;
    for (int32_t i = 0; i < n; ++i) run.push_back({20.0 + 160.0 * i / (n - 1), 60.0});
    return run;
  };
  m_failHeap = true;
  std::vector<jPointD> short32 = line(32);
  ProjectedThickRunCallback(32, short32.data(), m_context.get(), m_dc);
  EXPECT_GT(RedPixels(), 0);
  EXPECT_EQ(m_allocations, 0);

  CanvasClear(m_canvas, 0x000000);
  std::vector<jPointD> long33 = line(33);
  ProjectedThickRunCallback(33, long33.data(), m_context.get(), m_dc);
  EXPECT_EQ(RedPixels(), 0);  // no block: nothing drawn
  EXPECT_GE(m_allocations, 1);

  m_failHeap = false;
  m_allocations = 0;
  std::vector<jPointD> long500 = line(500);
  ProjectedThickRunCallback(500, long500.data(), m_context.get(), m_dc);
  EXPECT_GT(RedPixels(), 0);
  EXPECT_EQ(m_allocations, 1);
}

TEST_F(RunDrawingTest, ObjectRunsDropPointsTheCameraCannotProject) {
  TiltTheView();
  // The run and room for the projected copy and its scratch behind it.
  std::vector<jPointD> buffer(3 + ProjectedRunPoints(3));
  buffer[0] = {40, 60};
  buffer[1] = BehindTheCamera();
  buffer[2] = {160, 70};
  jObjectRunRecord record = ViewRunRecord(buffer.data() + buffer.size());
  m_failHeap = true;  // the room behind the run is enough
  ProjectedObjectRunCallback(3, buffer.data(), m_context.get(), &record);
  EXPECT_EQ(m_allocations, 0);

  // The two points that project, joined.
  jPointD a;
  jPointD b;
  ASSERT_EQ(m_context->MapToScreen3D(40, 60, a.x, a.y), 1);
  ASSERT_EQ(m_context->MapToScreen3D(160, 70, b.x, b.y), 1);
  const jPointD middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  EXPECT_TRUE(RedNear(middle));
}

TEST_F(RunDrawingTest, ObjectRunsWithoutRoomBehindThemTakeABlock) {
  TiltTheView();
  std::vector<jPointD> run = {{40, 60}, {160, 70}};  // no room behind
  jObjectRunRecord record = ViewRunRecord(run.data() + run.size());
  ProjectedObjectRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_EQ(m_allocations, 1);
  EXPECT_GT(RedPixels(), 0);

  CanvasClear(m_canvas, 0x000000);
  m_failHeap = true;
  record.bufferEnd = nullptr;
  ProjectedObjectRunCallback(2, run.data(), m_context.get(), &record);
  EXPECT_EQ(RedPixels(), 0);
}

// Charts whose coordinates are view pixels: the transform maps the view projection onto itself.
class DrawObjectPolylineTest : public RunDrawingTest {
 protected:
  uint32_t LoadChart(const std::vector<mapwriter::ChartPoint>& points) {
    mapwriter::ChartBuilder builder;
    const uint32_t object = builder.AddObject(points);
    builder.AddObjectFeature(object);
    testsupport::MemoryInStream stream(builder.Build());
    EXPECT_EQ(m_chart.ReadStream(stream), kChartOk);
    return object;
  }

  jAffineTransform Identity() {
    const jMercatorProjection* view = &m_context->ViewProjection();
    return jAffineTransform(&m_chart, view, view);
  }

  jChart m_chart;
};

TEST_F(DrawObjectPolylineTest, FlatViewClipsTheObjectToTheViewRectangle) {
  const uint32_t object = LoadChart({{-100, 50}, {500, 50}});
  const jAffineTransform transform = Identity();
  m_allocations = 0;
  DrawObjectPolyline(*m_context, m_dc, transform, m_chart, object);
  EXPECT_EQ(RedPixels(), kWidth);
  EXPECT_EQ(RedPixelsInRows(50, 50), kWidth);
  EXPECT_EQ(m_allocations, 1);

  CanvasClear(m_canvas, 0x000000);
  DrawObjectPolyline(*m_context, m_dc, transform, m_chart, object + 1);  // no such object
  m_failHeap = true;
  DrawObjectPolyline(*m_context, m_dc, transform, m_chart, object);  // no block
  EXPECT_EQ(RedPixels(), 0);
}

// Thousands of points crossing the view edges hundreds of times, in the tilted view: one block
// sized for the worst case holds every run, its projection and the second clipping.
TEST_F(DrawObjectPolylineTest, TiltedViewDrawsAManyTimesCrossingObjectFromOneBlock) {
  std::vector<mapwriter::ChartPoint> points;
  for (int32_t i = 0; i < 4000; ++i) {
    const double phase = 2.0 * 3.14159265358979323846 * i / 16.0;
    points.push_back({-200 + i / 6, static_cast<int32_t>(50 + 90 * std::sin(phase))});
  }
  const uint32_t object = LoadChart(points);
  const jAffineTransform transform = Identity();
  TiltTheView();
  m_allocations = 0;
  DrawObjectPolyline(*m_context, m_dc, transform, m_chart, object);
  EXPECT_EQ(m_allocations, 1);
  EXPECT_GT(RedPixels(), 0);
}

}  // namespace run_drawing_test
