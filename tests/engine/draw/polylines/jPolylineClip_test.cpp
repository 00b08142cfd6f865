/*
 * Tests the polyline clipper, which cuts a polyline against an axis-aligned rectangle and hands
 * each piece lying inside to a callback as a run of points. Record stores those runs in a
 * Recorder. Clip makes the call with a scratch of ClipScratchPoints(n) points. ExpectRuns compares
 * the recorded runs with the expected ones within a tolerance, printing them through Describe on a
 * mismatch. One table of cases is checked in the flat view, and again shifted and sent through the
 * tilt camera in the tilted view. The heap-hooked tests count and fail the clipper's own blocks,
 * and a last test covers PolylineMidpoint.
 */
#include "engine/draw/polylines/jPolylineClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/polylines/jRunDrawing.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using ClipRun = std::vector<jPointD>;

// Runs in the order the clipper reported them, compared only after the call returns.
struct Recorder {
  std::vector<ClipRun> runs;
};

// Run callback with the clipper's signature: copies the n points into a new run of the Recorder
// passed as userData; the draw context is not used.
void Record(int32_t n, jPointD* points, jDrawContext* /*context*/, void* userData) {
  static_cast<Recorder*>(userData)->runs.emplace_back(points, points + n);
}

// Gives the clipper a scratch of exactly the size ClipScratchPoints reports for this point count
// and no draw context, and returns the runs in order.
std::vector<ClipRun> Clip(const std::vector<jPointD>& points, const jBox& rect) {
  Recorder recorder;
  std::vector<jPointD> scratch(ClipScratchPoints(static_cast<int64_t>(points.size())));
  ClipPolylineToRect(static_cast<int32_t>(points.size()), points.data(), scratch.data(),
                     rect.left, rect.top, rect.right, rect.bottom, Record, nullptr, &recorder);
  return recorder.runs;
}

// Writes each run as "[ (x, y) ... ]", with std::to_string's six decimals, for failure messages.
std::string Describe(const std::vector<ClipRun>& runs) {
  std::string text;
  for (const ClipRun& run : runs) {
    text += "[";
    for (const jPointD& p : run) {
      text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }
    text += " ]";
  }
  return text;
}

// Counts are asserted, so a mismatch stops before indexing past the shorter vector; coordinates
// use EXPECT_NEAR so every differing point is reported.
void ExpectRuns(const std::vector<ClipRun>& actual, const std::vector<ClipRun>& expected,
                double tolerance) {
  ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
  for (size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(actual[r].size(), expected[r].size()) << "run " << r << ": " << Describe(actual);
    for (size_t i = 0; i < expected[r].size(); ++i) {
      EXPECT_NEAR(actual[r][i].x, expected[r][i].x, tolerance) << "run " << r << " point " << i;
      EXPECT_NEAR(actual[r][i].y, expected[r][i].y, tolerance) << "run " << r << " point " << i;
    }
  }
}

// Edge cases against the rectangle (0, 0)-(100, 100).
struct ClipCase {
  const char* label;
  std::vector<jPointD> points;
  // Expected runs in order; an empty list means the callback is never called.
  std::vector<ClipRun> runs;
};

// Built once in a function-local static and read unchanged by both view tests.
const std::vector<ClipCase>& ClipCases() {
  // Worked example, "above to below": the segment from (30, -50) to (70, 150) moves 0.2 in x per
  // unit of y, so it meets y = 0 at x = 30 + 50 * 0.2 = 40 and y = 100 at x = 30 + 150 * 0.2 = 60.
  static const std::vector<ClipCase> cases = {
      {"wholly inside: one run, unchanged",
       {{10, 10}, {50, 20}, {90, 90}},
       {{{10, 10}, {50, 20}, {90, 90}}}},
      {"points on the bounds are inside",
       {{0, 0}, {100, 0}, {100, 100}},
       {{{0, 0}, {100, 0}, {100, 100}}}},
      {"leaves and re-enters: two runs ending and starting on the edge",
       {{10, 50}, {150, 50}, {150, 80}, {50, 80}},
       {{{10, 50}, {100, 50}}, {{100, 80}, {50, 80}}}},
      {"all beyond the same edge: no run",
       {{-10, 0}, {-20, 50}, {-5, 100}},
       {}},
      {"corner region then the side region of the same edge: no run",
       {{-10, -10}, {-10, 50}, {-30, 120}},
       {}},
      {"one point inside", {{5, 5}}, {{{5, 5}}}},
      {"one point outside", {{200, 5}}, {}},
      {"no points", {}, {}},
      {"left to above missing the corner: two points outside",
       {{-10, 5}, {5, -10}},
       {{{0, -5}, {5, -10}}}},
      {"left to above cutting the corner: entry and exit",
       {{-5, 10}, {10, -5}},
       {{{0, 5}, {5, 0}}}},
      {"straight across", {{-50, 50}, {150, 50}}, {{{0, 50}, {100, 50}}}},
      {"above to below", {{30, -50}, {70, 150}}, {{{40, 0}, {60, 100}}}},
      {"enters from the top-left corner region", {{-10, -10}, {50, 50}}, {{{0, 0}, {50, 50}}}},
      {"enters from the bottom-right corner region",
       {{150, 150}, {50, 50}},
       {{{100, 100}, {50, 50}}}},
      {"enters through the top edge from the top-left region",
       {{-10, -20}, {30, 20}},
       {{{10, 0}, {30, 20}}}},
      {"leaves below", {{50, 50}, {50, 150}}, {{{50, 50}, {50, 100}}}},
      {"corner region to the opposite corner region",
       {{-10, -10}, {110, 110}},
       {{{0, 0}, {100, 100}}}},
      {"in, out, in, out: three runs",
       {{50, 50}, {50, -50}, {60, -50}, {60, 50}, {70, 50}, {70, 150}, {80, 150}, {80, 50}},
       {{{50, 50}, {50, 0}}, {{60, 0}, {60, 50}, {70, 50}, {70, 100}}, {{80, 100}, {80, 50}}}},
  };
  return cases;
}

TEST(ClipPolylineToRect, EdgeCasesInTheFlatView) {
  for (const ClipCase& c : ClipCases()) {
    SCOPED_TRACE(c.label);
    // The flat cases meet the edges at small exact values, so the tolerance is near zero.
    ExpectRuns(Clip(c.points, jBox{0, 0, 100, 100}), c.runs, 1e-9);
  }
}

// In the tilted view the runs are cut on the screen: the polyline is given in camera-plane
// pixels, projected, and clipped to the drawing rectangle. A straight segment stays straight
// under the camera, so the runs are those of the screen polyline itself.
TEST(ClipPolylineToRect, EdgeCasesInTheTiltedView) {
  testsupport::ScopedProgramFolder folder;
  testsupport::HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(400, 400));
  // Tilts the view; CameraOn must then report the camera active, or the projected clipping below
  // would not be exercised.
  context.SetCamera3D(80.0);
  ASSERT_TRUE(context.CameraOn());
  const jPerspective& camera = jPerspective::Instance();
  // The shift moves the case rectangle (0, 0)-(100, 100) to (150, 150)-(250, 250) in the middle of
  // the 400 x 400 canvas, so a case point p stands for the screen point p + shift.
  const jPointD shift{150.0, 150.0};
  const jBox rect{150, 150, 250, 250};

  for (const ClipCase& c : ClipCases()) {
    SCOPED_TRACE(c.label);
    std::vector<jPointD> plane;
    for (const jPointD& p : c.points) {
      jPointD q;
      // Each shifted screen point is taken back to the camera plane; a return of 1 is required, so
      // every case point must land on the visible plane.
      ASSERT_EQ(camera.ScreenToMap(p.x + shift.x, p.y + shift.y, q.x, q.y), 1);
      plane.push_back(q);
    }
    // The expected runs are on the screen, so they get the same shift as the input.
    std::vector<ClipRun> expected = c.runs;
    for (ClipRun& run : expected) {
      for (jPointD& p : run) p = {p.x + shift.x, p.y + shift.y};
    }
    Recorder recorder;
    ClipProjectedRun(static_cast<int32_t>(plane.size()), plane.data(), &context, rect, Record,
                     &recorder);
    // Looser tolerance: the points go through the inverse projection and back before being
    // clipped.
    ExpectRuns(recorder.runs, expected, 1e-6);
  }
}

TEST(ClipPolylineToRect, ARunWithAPointBehindTheCameraIsNotDrawnInTheTiltedView) {
  testsupport::ScopedProgramFolder folder;
  testsupport::HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(400, 400));
  context.SetCamera3D(80.0);
  const jPerspective& camera = jPerspective::Instance();
  jPointD behind{200.0, 0.0};
  double x = 0.0;
  double y = 0.0;
  // Far below the view's bottom edge the plane lies behind the camera.
  for (behind.y = 400.0; camera.MapToScreen(behind.x, behind.y, x, y) != 0; behind.y *= 2.0) {
  }
  // Two projectable points, then the unprojectable one last, so the two-point call below drops
  // only it.
  const std::vector<jPointD> plane = {{200.0, 300.0}, {210.0, 310.0}, behind};
  Recorder recorder;
  // The recorder is kept across both calls; the first adds no run, so the size checked afterwards
  // counts only the second call's run.
  ClipProjectedRun(3, plane.data(), &context, jBox{0, 0, 399, 399}, Record, &recorder);
  EXPECT_TRUE(recorder.runs.empty());
  ClipProjectedRun(2, plane.data(), &context, jBox{0, 0, 399, 399}, Record, &recorder);
  EXPECT_EQ(recorder.runs.size(), 1u);
}

class ClipScratchTest : public ::testing::Test {
 protected:
  // Runs after the members are built: every heap block the engine asks for is counted, and it is
  // refused while m_failHeap is true.
  void SetUp() override {
    heapFailures.Fail([this](uint32_t) {
      ++m_allocations;
      return m_failHeap;
    });
  }

  int m_allocations = 0;
  bool m_failHeap = false;
  testsupport::ScopedProgramFolder m_folder;  // the error log of a failed block lands here
  // Declared after m_folder, so it is destroyed before the folder.
  testsupport::HeapFailures heapFailures;
};

TEST_F(ClipScratchTest, WithoutScratchTheClipperTakesABlockForTheCall) {
  const std::vector<jPointD> points = {{-50, 50}, {50, 50}, {150, 50}};
  Recorder recorder;
  // A null scratch makes the clipper take exactly one block for this call.
  ClipPolylineToRect(3, points.data(), nullptr, 0, 0, 100, 100, Record, nullptr, &recorder);
  EXPECT_EQ(m_allocations, 1);
  // The inside middle point joins both clipped ends into a single run: (-50, 50) becomes (0, 50)
  // and (150, 50) becomes (100, 50).
  ExpectRuns(recorder.runs, {{{0, 50}, {50, 50}, {100, 50}}}, 1e-9);
}

TEST_F(ClipScratchTest, WithoutScratchAndWithoutMemoryNothingIsDrawn) {
  m_failHeap = true;
  const std::vector<jPointD> points = {{10, 10}, {20, 20}};
  Recorder recorder;
  // With the block refused, the call must return without reporting any run.
  ClipPolylineToRect(2, points.data(), nullptr, 0, 0, 100, 100, Record, nullptr, &recorder);
  EXPECT_TRUE(recorder.runs.empty());
}

// A wave of thousands of points crossing the top and bottom edges hundreds of times, clipped into
// a scratch of exactly ClipScratchPoints(n) points on the heap: the address sanitizer reports
// any write past it, and the clipper takes no memory of its own.
TEST_F(ClipScratchTest, ThousandsOfCrossingsFitTheWorstCaseScratch) {
  // With x = i * 0.5 the 6000 points span x from 0 to 2999.5, inside the right edge 4000. y = 50
  // +/- 80 goes past 0 and 100, giving 6000 / 20 = 300 waves.
  constexpr int32_t kPoints = 6000;
  constexpr int32_t kPointsPerWave = 20;
  std::vector<jPointD> points;
  for (int32_t i = 0; i < kPoints; ++i) {
    const double phase = 2.0 * 3.14159265358979323846 * i / kPointsPerWave;
    points.push_back({i * 0.5, 50.0 + 80.0 * std::sin(phase)});
  }
  std::vector<jPointD> scratch(ClipScratchPoints(kPoints));
  Recorder recorder;
  ClipPolylineToRect(kPoints, points.data(), scratch.data(), 0, 0, 4000, 100, Record, nullptr,
                     &recorder);
  EXPECT_EQ(m_allocations, 0);
  // Each wave leaves the band once below and once above; the wave starts and ends inside, so
  // the last run is still open at the end.
  EXPECT_EQ(recorder.runs.size(), static_cast<size_t>(2 * kPoints / kPointsPerWave + 1));
  for (const ClipRun& run : recorder.runs) {
    // No run of a single point comes from a crossing segment.
    ASSERT_GE(run.size(), 2u);
    for (const jPointD& p : run) {
      EXPECT_GE(p.y, 0.0);
      EXPECT_LE(p.y, 100.0);
    }
  }
}

TEST_F(ClipScratchTest, ARunIsNeverLongerThanThePolyline) {
  // Fixed seed, so every run of the test sees the same 500 polylines.
  std::mt19937 random(12345);
  // The range -60 to 160 puts coordinates on both sides of 0 and 100 on each axis.
  std::uniform_real_distribution<double> coordinate(-60.0, 160.0);
  for (int trial = 0; trial < 500; ++trial) {
    // Point counts cycle through 1 to 9, so one-point polylines are included.
    const int32_t n = 1 + trial % 9;
    std::vector<jPointD> points;
    for (int32_t i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random)});
    std::vector<jPointD> scratch(ClipScratchPoints(n));
    Recorder recorder;
    ClipPolylineToRect(n, points.data(), scratch.data(), 0, 0, 100, 100, Record, nullptr,
                       &recorder);
    for (const ClipRun& run : recorder.runs) {
      ASSERT_LE(run.size(), static_cast<size_t>(n));
      // Inner points of a run are input points inside. Its ends are inside, on an edge's line,
      // or (for a segment passing outside a corner) the outside input point itself.
      for (size_t i = 0; i < run.size(); ++i) {
        const jPointD& p = run[i];
        const bool inside = p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100;
        // Compared exactly: an end on an edge must carry that edge's coordinate without rounding.
        const bool onEdgeLine = p.x == 0 || p.x == 100 || p.y == 0 || p.y == 100;
        bool input = false;
        // An input point is recognised by exact equality of both coordinates.
        for (const jPointD& q : points) input = input || (q.x == p.x && q.y == p.y);
        if (i == 0 || i + 1 == run.size()) {
          EXPECT_TRUE(inside || onEdgeLine || input) << "trial " << trial;
        } else {
          EXPECT_TRUE(inside && input) << "trial " << trial;
        }
      }
    }
  }
  // Summed over all 500 trials: with a scratch given, no call takes a block.
  EXPECT_EQ(m_allocations, 0);
}

struct MidpointCase {
  const char* label;
  std::vector<jPointD> points;
  jPointD point;
  // dx and dy are the deltas of the segment holding the midpoint, not a unit vector; length is the
  // whole polyline's length.
  double dx, dy, length;
};

TEST(PolylineMidpoint, PointAtHalfTheLength) {
  // Worked example, "segments of 3 and 1": the total length is 4 and half is 2, which falls on the
  // first segment at (2, 0); that segment's deltas are 3 and 0.
  const MidpointCase cases[] = {
      {"length 0: the first point", {{3, 4}, {3, 4}}, {3, 4}, 0, 0, 0},
      {"one point", {{7, 8}}, {7, 8}, 0, 0, 0},
      {"segments of 3 and 1: at 2 on the first", {{0, 0}, {3, 0}, {3, 1}}, {2, 0}, 3, 0, 4},
      {"one segment", {{0, 0}, {0, 10}}, {0, 5}, 0, 10, 10},
      {"a leading segment of length 0 is passed over", {{1, 1}, {1, 1}, {1, 5}}, {1, 3}, 0, 4, 4},
      {"the middle on a vertex: the segment before it", {{0, 0}, {2, 0}, {2, 2}}, {2, 0}, 2, 0, 4},
  };
  for (const MidpointCase& c : cases) {
    SCOPED_TRACE(c.label);
    jPointD point;
    // Preset to -1 so that an output left unwritten shows as a mismatch.
    double dx = -1.0;
    double dy = -1.0;
    double length = -1.0;
    PolylineMidpoint(static_cast<int32_t>(c.points.size()), c.points.data(), point, dx, dy,
                     &length);
    EXPECT_DOUBLE_EQ(point.x, c.point.x);
    EXPECT_DOUBLE_EQ(point.y, c.point.y);
    EXPECT_DOUBLE_EQ(dx, c.dx);
    EXPECT_DOUBLE_EQ(dy, c.dy);
    EXPECT_DOUBLE_EQ(length, c.length);
    // Passing nullptr for the length must still give the same point.
    PolylineMidpoint(static_cast<int32_t>(c.points.size()), c.points.data(), point, dx, dy,
                     nullptr);  // the length is optional
    EXPECT_DOUBLE_EQ(point.x, c.point.x);
  }
}

}  // namespace
