// Seeds of the readers met as the program uses a map (drawing it, its road graph, the atlas,
// guidance over NMEA) and of its own script lines and settings removals.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/jAtlas.h"
#include "engine/map/jMapTableOps.h"
#include "fuzz/FuzzMaps.h"
#include "fuzz/seedgen/SeedWriter.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace seedgen {

namespace {

// Turns metres per second into knots for the RMC speed, so the 10 m/s of the on-route drive is
// written as about 19.44 knots.
constexpr double kKnotsPerMps = 1.9438444924406;

void WriteDrawnMaps(SeedWriter& out) {
  // The smallest demo cities: every kind of chart the painter draws, and one with its road
  // graph in the archive.
  std::string error;
  // Both cities share the error string, which is not read here; only the boolean result reaches
  // Wrote.
  out.Wrote("map_drawing", "city-3",
            mapgen::WriteDemoCity(mapgen::CityOptions{3, 1}, out.PathFor("map_drawing", "city-3"),
                                  nullptr, &error));
  out.Wrote("map_drawing", "city-3-router",
            mapgen::WriteDemoCity(mapgen::CityOptions{3, 2},
                                  out.PathFor("map_drawing", "city-3-router"), nullptr, &error,
                                  true));
}

// The loop map's road graph is built once; the seeds are that file, its first half, and rebuilt
// files with a changed edition or link count.
void WriteRoadGraphs(SeedWriter& out) {
  testsupport::RoadMapSetup setup(fuzz::LoopRoadMap());
  const testsupport::NdxArrays arrays = setup.BuiltArrays();
  const std::string good = setup.GraphFile(arrays);
  out.Put("road_graph", "loop", good);
  // Integer halving keeps the first half, so a 1001-byte graph gives a 500-byte seed.
  out.Put("road_graph", "cut", good.substr(0, good.size() / 2));
  testsupport::NdxWriter other;
  other.header = setup.file.Header();
  other.arrays = arrays;
  // Only the subversion differs from the map's own header; the arrays are the valid ones.
  other.header.subversion = 8;
  out.Put("road_graph", "other-edition", other.Build());
  // The header is taken fresh so the subversion 8 from the previous seed does not carry into this
  // one; the arrays stay as set above.
  other.header = setup.file.Header();
  other.linkCount = 0xFFFFFFF0u;
  out.Put("road_graph", "huge-link-count", other.Build());
}

// The atlas comes from the program's own writer: two maps are written into a temporary program
// folder, each one is added to the map table and opened, and the table is saved.
void WriteAtlases(SeedWriter& out) {
  testsupport::ScopedProgramFolder folder;
  testsupport::MapFixtureHost host;
  jMapTable& table = host.context.MapTable();
  bool opened = true;
  for (const auto& [name, title] : {std::pair{u"a.dcm", "Alpha"}, std::pair{u"b.dcm", "Beta"}}) {
    const std::u16string path = folder.File(name);
    jMapTableEntry* entry = table.AddEntry();
    // WriteAtlasMap runs before the null check on entry, but the break below stops the loop before
    // a null entry is used; once opened is false, the rest of the chain is skipped.
    opened = opened && fuzz::WriteAtlasMap(path, title) && entry != nullptr;
    if (!opened) break;
    entry->SetMapSet(new jChartSet(&host.context));
    // OpenMapFile returning 0 counts as success.
    opened = OpenMapFile(host, entry, path) == 0;
  }
  const bool written = opened && WriteAtlas(host.context, true) == 1;
  // ReadFileText's "<missing>" text is taken to mean that no atlas file was produced.
  const std::string atlas = testsupport::ReadFileText(folder.File(kAtlasFileName));
  out.Wrote("atlas", "two-maps", written && atlas != "<missing>");
  // On failure, only the failure is recorded, and no derived seeds are made from an absent file.
  if (!written) return;
  out.Put("atlas", "two-maps", atlas);
  out.Put("atlas", "cut", atlas.substr(0, atlas.size() - 7));
  std::string inflated = atlas;
  inflated[4] = '\x7F';  // the entry count
  out.Put("atlas", "inflated-count", inflated);
}

// RMC and GGA fixes every 10 m along the route from A over B to D, one a second, then on past
// B to C (off the route) at the given speed.
void WriteGuidanceDrives(SeedWriter& out) {
  // The chart is loaded only for its projection, which turns map points into latitude and
  // longitude.
  const testsupport::RoadMapBuilder map = fuzz::LoopRoadMap();
  jUpdatableChart chart;
  if (!testsupport::LoadChartBytes(chart, map.Chart())) {
    out.Wrote("guidance_nmea", "on-route", false);
    return;
  }
  // Each leg runs between two named points of the map in 20 steps, and each step adds one second
  // and one RMC plus GGA pair; the returned text is the whole drive.
  const auto drive = [&](std::vector<std::pair<char, char>> legs, double speedMps,
                         double courseOffsetDeg) {
    std::string text;
    int second = 0;
    for (const auto& [from, to] : legs) {
      const jPoint a = map.At(from);
      const jPoint b = map.At(to);
      // The course is taken from the direction of x first, then y: east 90, west 270, increasing y
      // 180, otherwise 0; a diagonal leg gets the course of its x direction.
      const double course = (b.x > a.x ? 90.0 : b.x < a.x ? 270.0 : b.y > a.y ? 180.0 : 0.0);
      const int steps = 20;
      for (int i = 0; i < steps; ++i, ++second) {
        // i stops at 19, so a leg's end point is never emitted; the next leg starts there instead.
        // A leg from x 0 to 200 gives x 0, 10, …, 190.
        const double x = a.x + (b.x - a.x) * static_cast<double>(i) / steps;
        const double y = a.y + (b.y - a.y) * static_cast<double>(i) / steps;
        double latitude = 0.0;
        double longitude = 0.0;
        chart.Projection()->Inverse(jPointD{x, y}, latitude, longitude);
        char time[16];
        // The hour is fixed at 12; second 75 gives minute 1 and second 15, so the time is
        // "120115.00".
        std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60 % 60, second % 60);
        testsupport::RmcFields rmc;
        rmc.time = time;
        // The projection's inverse works in radians; the sentences are given degrees.
        rmc.latitudeDeg = latitude * kDegreesPerRadian;
        rmc.longitudeDeg = longitude * kDegreesPerRadian;
        rmc.speedKnots = speedMps * kKnotsPerMps;
        rmc.courseDeg = course + courseOffsetDeg;
        testsupport::GgaFields gga;
        gga.time = time;
        gga.latitudeDeg = rmc.latitudeDeg;
        gga.longitudeDeg = rmc.longitudeDeg;
        text += testsupport::RmcSentence(rmc) + "\r\n" + testsupport::GgaSentence(gga) + "\r\n";
      }
    }
    return text;
  };
  out.Put("guidance_nmea", "on-route", drive({{'A', 'B'}, {'B', 'D'}}, 10.0, 0.0));
  // This drive goes on from B to C and then C to E at 12 m/s instead of turning toward D.
  out.Put("guidance_nmea", "missed-turn", drive({{'A', 'B'}, {'B', 'C'}, {'C', 'E'}}, 12.0, 0.0));
  // At 0.3 m/s, with 180 added to the course, the reported course points opposite to the direction
  // of travel.
  out.Put("guidance_nmea", "standing-and-wrong-way", drive({{'B', 'A'}}, 0.3, 180.0));
}

void WriteProgramTexts(SeedWriter& out) {
  // Every await kind with its timeouts, menu, record and message answers, then a tap, a drag, a
  // frame and close.
  out.Put("ortnav_script", "every-line",
          "# every line of the program's own\nawait idle 5000\nawait gps-fix 20000\n"
          "await following 20000\nawait finish 1000\nawait route 30000\n"
          "await remaining 500 60000\nawait arrival 90000\nawait moved 25 20000\n"
          "answer menu StartUp1 screenshot\nanswer menu Settings\n"
          "answer record ReceiveJams 1\nanswer record Palette Night\nawait answered 5000\n"
          "answer message 2\ntap 120 160\ndrag 10 10 200 200 8\nframe after\nclose\n");
  // An unknown await word, remaining with one number where every-line has two, answer menu with no
  // name, a non-numeric message and close with an argument.
  out.Put("ortnav_script", "bad-lines", "await soon 10\nawait remaining 10\nanswer menu\n"
                                        "answer message x\nclose now\n");
  // 4294967296 is one past the largest 32-bit unsigned value and 2147483648 one past the largest
  // signed one; the moved distance is negative, and the record value is a lone 0xFF byte after a
  // quoted name with a space.
  out.Put("ortnav_script", "limits", "await idle 4294967296\nawait moved -1 10\n"
                                     "answer message 2147483648\nanswer record \"a b\" \xff\n");

  // The name future appears twice with different types.
  out.Put("settings_remove", "names-of-the-file",
          "Scale=int:25000\nLogin=str:\"user\"\nfuture=bool:yes\nfuture=str:\"again\"\n");
  // The file text, then a NUL, then the names to remove; building a std::string and appending '\0'
  // keeps the NUL, which would end a plain literal. The names differ from the file's only in case,
  // or are empty or absent.
  out.Put("settings_remove", "names-given",
          std::string("Scale=int:1\nscale=int:2\nKept=int:3\n=int:4\nx\n") + '\0' +
              "SCALE\n\nnone\nKept\n");
}

}  // namespace

void WriteProgramSeeds(SeedWriter& out) {
  WriteDrawnMaps(out);
  WriteRoadGraphs(out);
  WriteAtlases(out);
  WriteGuidanceDrives(out);
  WriteProgramTexts(out);
}

}  // namespace seedgen
