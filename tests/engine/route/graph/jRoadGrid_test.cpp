// The grid of a chart's roads (engine/route/graph/jRoadGrid.cpp): the nearest roads found
// through it are the walk over every road's, to the order and the bit.
#include "engine/route/graph/jRoadGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jFilePages.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "platform/LargeBlocks.h"
#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

// A grid's stored head: three doubles, the columns and rows, three counts.
constexpr size_t kHeader = 3 * 8 + 2 * 4 + 3 * 4;

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

bool SameRoads(const jNearRoad* a, const jNearRoad* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i].road != b[i].road || a[i].segment != b[i].segment ||
        std::memcmp(&a[i].t, &b[i].t, sizeof(double)) != 0 ||
        std::memcmp(&a[i].distance, &b[i].distance, sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

// Asks the walk and the grid the same questions around the points: every count and radius the
// route ends and taps use, and some beyond. The grid as made and as read back from its bytes.
void ExpectGridAnswersAsTheWalk(const jChart& chart, const std::vector<jPointD>& points) {
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(chart));
  ASSERT_GT(grid.ListingCount(), 0u);
  const std::string bytes = grid.Bytes();
  std::string_view left = bytes;
  jRoadGrid stored;
  ASSERT_TRUE(stored.FromBytes(left, chart));
  EXPECT_TRUE(left.empty());
  const int counts[] = {1, 8, 32};
  const double radii[] = {30.0, 2000.0, 1e10};
  for (const jRoadGrid* asked : {&grid, &stored}) {
    int found = 0;
    for (const jPointD& p : points) {
      for (const int count : counts) {
        for (const double radius : radii) {
          jNearRoad walked[kMaxNearRoads], gridded[kMaxNearRoads];
          const int n = FindNearestRoads(chart, p.x, p.y, radius, count, walked);
          const int m = FindNearestRoads(chart, *asked, p.x, p.y, radius, count, gridded);
          ASSERT_EQ(m, n) << "at " << p.x << ", " << p.y << " count " << count << " radius "
                          << radius;
          ASSERT_TRUE(SameRoads(walked, gridded, n))
              << "at " << p.x << ", " << p.y << " count " << count << " radius " << radius;
          found += n;
        }
      }
    }
    EXPECT_GT(found, 0);
  }
}

// Roads of every length scattered over a square, some far longer than a grid square, some
// listed twice (a road and a street of it), one-way ones and objects that are no roads; the
// points of the questions on road points (ties between roads meeting there), near roads, and
// far outside.
TEST(RoadGrid, FindsTheWalksRoadsOnAGeneratedMap) {
  std::mt19937 rng(2026);
  auto coordinate = [&](int32_t span) { return static_cast<int32_t>(rng() % span); };
  RoadMapBuilder map;
  std::vector<jPoint> corners;
  for (int i = 0; i < 600; ++i) {
    std::vector<jPoint> points;
    const int32_t reach = i % 50 == 0 ? 200000 : 3000;
    // Every fifth road starts where an earlier one ends: junctions, where roads tie.
    jPoint at = i % 5 == 0 && !corners.empty() ? corners[rng() % corners.size()]
                                               : jPoint{coordinate(100000), coordinate(100000)};
    points.push_back(at);
    const int count = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < count; ++k) {
      at = {at.x + coordinate(reach) - reach / 2, at.y + coordinate(reach) - reach / 2};
      points.push_back(at);
    }
    corners.push_back(points.back());
    const uint32_t road =
        map.RoadThrough(points, RoadSpec().Kind(1 + static_cast<int32_t>(rng() % 3)));
    if (i % 7 == 0) map.Street({{road, false}});
  }
  map.Node('A', 5000, 5000).Node('B', 90000, 5000);
  map.Object("AB");
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, map.Chart()));

  std::vector<jPointD> points;
  for (const jPoint& c : corners) {
    if (points.size() >= 120) break;
    points.push_back({static_cast<double>(c.x), static_cast<double>(c.y)});
  }
  for (int i = 0; i < 200; ++i) {
    points.push_back({coordinate(100000) + 0.25, static_cast<double>(coordinate(100000))});
  }
  points.push_back({-400000.0, 50000.0});
  points.push_back({5e6, -5e6});
  ExpectGridAnswersAsTheWalk(chart, points);
}

// Bytes cut short or naming what the chart does not hold are refused, and the grid is left
// empty.
TEST(RoadGrid, StoredBytesAreCheckedAgainstTheChart) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(6, 1000)));
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(chart));
  const std::string bytes = grid.Bytes();
  // The head (kHeader), then the roads.
  ASSERT_GT(bytes.size(), kHeader + 4);
  auto setWord = [](std::string b, size_t at, uint32_t value) {
    std::memcpy(b.data() + at, &value, sizeof value);
    return b;
  };
  struct Case {
    const char* label;
    std::string bytes;
    // Refused by a read that keeps the roads in the file, too; else found as the road is read.
    bool refusedFromFile;
  };
  const Case cases[] = {
      {"empty", std::string(), true},
      {"cut in the header", bytes.substr(0, kHeader - 1), true},
      {"cut in the offsets", bytes.substr(0, bytes.size() - 1), true},
      {"a road past the chart's objects", setWord(bytes, kHeader, chart.ObjectCount()), false},
      {"road 0", setWord(bytes, kHeader, 0), false},
      {"no columns", setWord(bytes, 24, 0), true},
      {"more roads than bytes", setWord(bytes, 32, 0x40000000u), true},
      {"the last offset past the listings", setWord(bytes, bytes.size() - 4, 0xFFFFFFu), true},
  };
  // The same bytes read from a file, after a page of other bytes, and with a byte more.
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"grid");
  const std::string before(jFilePages::kPageBytes - 3, 'x');
  auto fromFile = [&](const std::string& stored, uint64_t size, jRoadGrid& read) {
    EXPECT_TRUE(platform::WriteFileAtomically(path, before + stored + "y"));
    std::shared_ptr<jFilePages> file = jFilePages::Open(path);
    return file != nullptr && read.FromFile(std::move(file), before.size(), size, chart);
  };
  for (const Case& c : cases) {
    jRoadGrid read;
    std::string_view left = c.bytes;
    EXPECT_FALSE(read.FromBytes(left, chart)) << c.label;
    EXPECT_EQ(read.ListingCount(), 0u) << c.label;
    if (c.refusedFromFile) {
      EXPECT_FALSE(fromFile(c.bytes, c.bytes.size(), read)) << c.label;
      EXPECT_EQ(read.ListingCount(), 0u) << c.label;
      continue;
    }
    // The first road is read by a question over the whole grid: the fault is found there, and
    // the walk over every road answers.
    ASSERT_TRUE(fromFile(c.bytes, c.bytes.size(), read)) << c.label;
    EXPECT_FALSE(read.Faulted()) << c.label;
    jNearRoad walked[kMaxNearRoads], gridded[kMaxNearRoads];
    const int n = FindNearestRoads(chart, 0.0, 0.0, 1e10, 8, walked);
    const int m = FindNearestRoads(chart, read, 0.0, 0.0, 1e10, 8, gridded);
    EXPECT_TRUE(read.Faulted()) << c.label;
    ASSERT_EQ(m, n) << c.label;
    EXPECT_TRUE(SameRoads(walked, gridded, n)) << c.label;
  }
  std::string_view left = bytes;
  jRoadGrid read;
  EXPECT_TRUE(read.FromBytes(left, chart));
  EXPECT_EQ(read.Bytes(), bytes);
  jRoadGrid fromBytes;
  EXPECT_TRUE(fromFile(bytes, bytes.size(), fromBytes));
  EXPECT_EQ(fromBytes.Bytes(), bytes);
  EXPECT_FALSE(fromFile(bytes, bytes.size() + 1, fromBytes)) << "a byte left over";
  EXPECT_FALSE(fromFile(bytes, bytes.size() + 2, fromBytes)) << "past the file's end";
}

// A grid of a large map, its arrays of megabytes (blocks of their own), read back from a file
// as the hierarchy file keeps it: the same bytes and the same nearest roads, reading a few pages
// of the file; cut short, refused.
TEST(RoadGrid, AGridOfMegabytesReadsBackFromAFile) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(370, 100)));
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(chart));
  ASSERT_GE(grid.ListingCount() * sizeof(uint32_t), platform::kLargeArrayBytes);
  const std::string bytes = grid.Bytes();
  ASSERT_FALSE(bytes.empty());
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"grid");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "head" + bytes));
  const std::shared_ptr<jFilePages> file = jFilePages::Open(path);
  ASSERT_NE(file, nullptr);
  jRoadGrid read;
  ASSERT_TRUE(read.FromFile(file, 4, bytes.size(), chart));
  const jPointD points[] = {{0.0, 0.0}, {12345.6, 7890.1}, {18450.0, 36000.5}, {-500.0, 900.0}};
  for (const jPointD& p : points) {
    jNearRoad walked[kMaxNearRoads], gridded[kMaxNearRoads];
    const int n = FindNearestRoads(chart, p.x, p.y, 2000.0, 8, walked);
    const int m = FindNearestRoads(chart, read, p.x, p.y, 2000.0, 8, gridded);
    ASSERT_EQ(m, n) << "at " << p.x << ", " << p.y;
    EXPECT_GT(n, 0);
    EXPECT_TRUE(SameRoads(walked, gridded, n)) << "at " << p.x << ", " << p.y;
  }
  EXPECT_FALSE(read.Faulted());
  // The questions read a few of the file's pages, not its megabytes.
  EXPECT_LT(file->PagesRead() * jFilePages::kPageBytes, bytes.size() / 8);
  EXPECT_EQ(read.Bytes(), bytes);
  jRoadGrid cut;
  EXPECT_FALSE(cut.FromFile(file, 4, bytes.size() - 4, chart));
  EXPECT_EQ(cut.ListingCount(), 0u);
}

// A grid kept in its file, the file cut short or written over in place after it was read: every
// question still gets the walk's answer (the grid's, or the walk's once a read finds the fault),
// and nothing reads past what the file holds.
TEST(RoadGrid, AFileChangedUnderAGridKeptInItAnswersAsTheWalk) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, testsupport::GridRoadChart(60, 100)));
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(chart));
  const std::string bytes = grid.Bytes();
  // The head, then the roads, the wide listings, the squares' listings and their offsets.
  uint32_t counts[3] = {};
  std::memcpy(counts, bytes.data() + kHeader - sizeof counts, sizeof counts);
  const size_t listingsAt = kHeader + 4 * (size_t{counts[0]} + counts[1]);
  ASSERT_GT(counts[0], 1000u);
  ASSERT_GT(counts[2], 2000u);
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"grid");
  const std::string nativePath = platform::Utf16ToUtf8(path);
  // Questions over every square (points 500 units apart, the chart 5 900 wide), and over the
  // whole grid, which reads every road.
  struct Question {
    jPointD point;
    double radius;
  };
  std::vector<Question> questions;
  for (double y = 0.0; y < 6000.0; y += 500.0) {
    for (double x = 0.0; x < 6000.0; x += 500.0) questions.push_back({{x, y}, 300.0});
  }
  questions.push_back({{1234.0, 4321.0}, 1e10});
  questions.push_back({{-700.0, 6500.0}, 1e10});
  struct Change {
    const char* label;
    size_t cutAt;   // the file cut to this many bytes; 0: not cut
    size_t overAt;  // bytes written over from here; 0: none
    char overWith;
  };
  const Change changes[] = {
      {"cut in the roads", kHeader + 64, 0, 0},
      {"cut in the listings", listingsAt + 4 * (counts[2] / 2), 0, 0},
      {"roads written over", 0, kHeader + 8, '\xff'},
      {"roads written over with zeros", 0, kHeader + 8, '\0'},
      {"listings written over", 0, listingsAt + 4 * (counts[2] / 3), '\x7f'},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
    jRoadGrid read;
    ASSERT_TRUE(read.FromFile(jFilePages::Open(path), 0, bytes.size(), chart));
    if (c.cutAt != 0) {
      ASSERT_EQ(::truncate(nativePath.c_str(), static_cast<off_t>(c.cutAt)), 0);
    }
    if (c.overAt != 0) {
      std::FILE* file = platform::OpenFile(path, "r+b");
      ASSERT_NE(file, nullptr);
      const std::string over(3000, c.overWith);
      ASSERT_EQ(std::fseek(file, static_cast<long>(c.overAt), SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(over.data(), 1, over.size(), file), over.size());
      ASSERT_EQ(std::fclose(file), 0);
    }
    for (const Question& q : questions) {
      const jPointD& p = q.point;
      jNearRoad walked[kMaxNearRoads], gridded[kMaxNearRoads];
      const int n = FindNearestRoads(chart, p.x, p.y, q.radius, 8, walked);
      const int m = FindNearestRoads(chart, read, p.x, p.y, q.radius, 8, gridded);
      ASSERT_EQ(m, n) << "at " << p.x << ", " << p.y << " radius " << q.radius;
      EXPECT_TRUE(SameRoads(walked, gridded, n)) << "at " << p.x << ", " << p.y;
    }
    EXPECT_TRUE(read.Faulted());
  }
}

// A chart with no roads: nothing near anything.
TEST(RoadGrid, AChartWithoutRoadsFindsNone) {
  RoadMapBuilder map;
  map.Node('A', 0, 0).Node('B', 1000, 0);
  map.Object("AB");
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, map.Chart()));
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(chart));
  jNearRoad found[kMaxNearRoads];
  EXPECT_EQ(FindNearestRoads(chart, grid, 500, 0, 1e10, 8, found), 0);
}

// Monaco as the build imported it: points over its streets, on junctions and between them.
TEST(RoadGrid, FindsTheWalksRoadsInMonaco) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm"),
                               bytes)) {
    GTEST_SKIP() << "no monaco.dcm in the build's program folder";
  }
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"monaco.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  testsupport::MapFixtureHost host;
  jUpdatableChart* chart = testsupport::OpenRoadMap(host, path);
  ASSERT_NE(chart, nullptr);

  // Points on road objects' first points and in the box they span.
  std::vector<jPointD> points;
  jRoadGrid grid;
  ASSERT_TRUE(grid.Build(*chart));
  std::mt19937 rng(377);
  double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
  for (uint32_t listing = 0; listing < grid.ListingCount(); listing += 97) {
    const jObjectRecord* object = chart->Object(grid.Road(listing));
    const jPoint p = object->PointAt(0, *chart);
    points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    left = std::min(left, points.back().x);
    right = std::max(right, points.back().x);
    top = std::min(top, points.back().y);
    bottom = std::max(bottom, points.back().y);
  }
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    points.push_back({left + u(rng) * (right - left), top + u(rng) * (bottom - top)});
  }
  ExpectGridAnswersAsTheWalk(*chart, points);
}

}  // namespace
