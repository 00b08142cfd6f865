// Lines that run alongside others all the way, as a motorway's two carriageways seen from a
// country's distance: which are left out and which are kept.
#include <gtest/gtest.h>

#include <vector>

#include "tools/mapgen/osm/roads/OsmAlongside.h"

namespace {

using osmimport::ChartPoints;

TEST(OsmAlongside, ALineIsLeftOutOnlyWhereItStaysNearAKeptOneAllAlong) {
  // A kept line east along y = 0, 10 000 units long, with a bend at x = 5 000.
  const ChartPoints kept = {{0, 0}, {5000, 0}, {10000, 400}};
  struct Case {
    const char* label;
    ChartPoints line;
    bool alongside;
  };
  const Case cases[] = {
      // The other carriageway, 40 units away, running the other way.
      {"carriageway", {{10000, 440}, {5000, 40}, {0, 40}}, true},
      // Its points are all near, but between them it strays 300 units off.
      {"strays between points", {{0, 40}, {2500, 300}, {5000, 40}}, false},
      // Near at both ends, far in the middle, with no point there.
      {"crosses far", {{0, 40}, {5000, 2000}, {10000, 440}}, false},
      // Near for half its length, then on beyond the kept line's end.
      {"runs on", {{5000, 40}, {10000, 440}, {15000, 440}}, false},
      // Parallel, but further than the distance.
      {"too far", {{0, 80}, {5000, 80}}, false},
      // Within the distance of the bend, though off both segments' straight lines.
      {"round the bend", {{4900, 30}, {5100, 30}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<bool> result = osmimport::LinesAlongsideOthers({&kept, &c.line}, 50.0);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_FALSE(result[0]);
    EXPECT_EQ(result[1], c.alongside);
  }
}

TEST(OsmAlongside, OnlyKeptLinesCountAndTheFirstAreKeptFirst) {
  // Three lines 40 apart: the second lies along the first and is left out, so the third, 80
  // from the first, is kept; a line of one point is never alongside.
  const ChartPoints a = {{0, 0}, {1000, 0}};
  const ChartPoints b = {{0, 40}, {1000, 40}};
  const ChartPoints c = {{0, 80}, {1000, 80}};
  const ChartPoints dot = {{0, 0}};
  EXPECT_EQ(osmimport::LinesAlongsideOthers({&a, &b, &c, &dot}, 50.0),
            (std::vector<bool>{false, true, false, false}));
  // No distance: nothing is left out.
  EXPECT_EQ(osmimport::LinesAlongsideOthers({&a, &a}, 0.0), (std::vector<bool>{false, false}));
}

}  // namespace
