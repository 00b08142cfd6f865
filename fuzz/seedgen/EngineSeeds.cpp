// Seeds of the engine's file readers.
#include <optional>
#include <string>
#include <vector>

#include "fuzz/seedgen/SeedWriter.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/builders/PointListFileBuilder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/dc3writer/ModelFileWriter.h"
#include "tools/mapgen/city/NamesMap.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace seedgen {

namespace {

using mapwriter::ArchiveMethod;
using mapwriter::MapArchiveBuilder;
using testsupport::CatalogBuilder;
using testsupport::CatalogChart;

// Fills a catalog chart entry from a name and its north, west, south and east bounds.
CatalogChart Chart(std::string name, double north, double west, double south, double east) {
  CatalogChart chart;
  chart.name = std::move(name);
  chart.north = north;
  chart.west = west;
  chart.south = south;
  chart.east = east;
  return chart;
}

// Shared by the catalog seed and both archive seeds. Those archives store entries named base,
// outline and FUEL.TXT beside this catalog, which names an outline coverage and a fuel.txt map
// info.
CatalogBuilder CityCatalog() {
  CatalogBuilder catalog;
  catalog.Title("City")
      .LocalTitle("Gorod")
      .CodePage(1251)
      .Version(7)
      .Scale(25000)
      .Font("S52-1")
      .Layer("houses", true)
      .AreaHeight(12)
      .Junction(true)
      .MapInfo("fuel.txt")
      .Coverage("outline")
      .Extent(56.0, 37.0, 55.0, 38.0)
      .Chart(Chart("@base", 55.9, 37.1, 55.1, 37.9))
      .Chart(Chart("&*outline", 55.95, 37.05, 55.05, 37.95));
  return catalog;
}

// The first seed holds well-formed RMC, GGA, GSA and GSV sentences with CRLF endings; the two
// after it damage that shape.
void WriteNmea(SeedWriter& out) {
  testsupport::RmcFields rmc;
  testsupport::GgaFields gga;
  out.Put("nmea", "fix", testsupport::RmcSentence(rmc) + "\r\n" + testsupport::GgaSentence(gga) +
                             "\r\n" + testsupport::NmeaSentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
                             "\r\n" + testsupport::NmeaSentence("GPGSV,1,1,01,04,40,083,46") + "\r\n");
  // A void status, a position near the pole and the antimeridian, an empty date, zero quality and
  // zero satellites, with bare LF endings.
  rmc.talker = "GN";
  rmc.status = 'V';
  rmc.latitudeDeg = -89.99;
  rmc.longitudeDeg = -179.99;
  rmc.date = "";
  gga.quality = 0;
  gga.satellites = 0;
  gga.dilution = "99.9";
  // The good lines are followed by a sentence without fields, stray '$' marks, doubled CRs and a
  // 300-character run of '$'.
  out.Put("nmea", "no-fix", testsupport::RmcSentence(rmc) + "\n" + testsupport::GgaSentence(gga) +
                                "\n$GPRMC,bad*00\n$$$\r\r\n" + std::string(300, '$') + "\n");
  // A sentence begins inside leading garbage, and a last sentence of 1100 commas exceeds any usual
  // sentence length.
  out.Put("nmea", "split-and-long", "garbage$GPRMC,1235" + testsupport::GgaSentence({}) + "\n$" +
                                        std::string(1100, ',') + "*7F\n");
}

void WriteCatalogs(SeedWriter& out) {
  out.Put("catalog", "city", CityCatalog().Build());
  // CRLF lines, a comment, a blank line, an extent beyond the valid latitude and longitude range,
  // and a chart line with a 40-character name and seven numbers.
  out.Put("catalog", "crlf-and-odd", CatalogBuilder()
                                         .CarriageReturns(true)
                                         .Line("#nonsense: ignored")
                                         .Line("   ")
                                         .Extent(91.0, -181.0, -91.0, 181.0)
                                         .Line("@" + std::string(40, 'x') + " 1 2 3 4 5 6 7")
                                         .Build());
  // The map-info text alone, as the reader of that entry sees it.
  out.Put("catalog", "map-info", CatalogBuilder::MapInfoText("Fuel", 1, "Arial", 9, 2, 3));
}

void WriteCharts(SeedWriter& out) {
  // The address index reads the same streams for their names alone.
  for (const char* target : {"chart_stream", "chart_names"}) {
    out.Put(target, "base", testsupport::SmallBaseChart());
    // The ring returns to its first point.
    out.Put(target, "ring", testsupport::RingObjectChart({{0, 0}, {100, 0}, {100, 100}, {0, 0}}));
    // Two parts that join end to end, with a different flag for each.
    out.Put(target, "ring-parts",
            testsupport::RingPartsChart({{{0, 0}, {50, 0}}, {{50, 0}, {50, 50}, {0, 0}}},
                                        {false, true}));
  }
}

void WriteMapArchives(SeedWriter& out) {
  const std::string base = testsupport::SmallBaseChart();
  // The outline ring spans ±9000 around the origin.
  const std::string outline = testsupport::RingObjectChart({{-9000, -9000}, {9000, -9000}, {9000, 9000}, {-9000, -9000}});
  testsupport::AddressEntryBuilder address;
  // One builder serves the stored and deflated archives, the broken archive and the address-index
  // seed.
  address.House(0, 0.9599, 0.6458, "12").House(0, 0.9600, 0.6459, "14a").Street(1).House(2, 0.96, 0.65, "1");
  // One archive per method, so both the stored and the deflated path of the reader get a seed.
  for (const ArchiveMethod method : {ArchiveMethod::Stored, ArchiveMethod::Deflated}) {
    const char* name = method == ArchiveMethod::Stored ? "city-stored.dcm" : "city-deflated.dcm";
    out.Wrote("map_archive", name,
              MapArchiveBuilder()
                  .Add("Catalog", CityCatalog().Build(), method)
                  .Add("base", base, method)
                  .Add("outline", outline, method)
                  .Add("FUEL.TXT", CatalogBuilder::MapInfoText("Fuel", 1, "Arial", 9, 2, 3), method)
                  .Add("address", address.Build(), method)
                  .WriteTo(out.PathFor("map_archive", name)));
  }
  // The broken archive pairs the base chart with the address data that RecordPastEnd(2) builds.
  out.Wrote("map_archive", "address-broken.dcm",
            testsupport::AddressMapFile{}.Write(out.PathFor("map_archive", "address-broken.dcm"),
                                                base, address.RecordPastEnd(2)));

  std::string error;
  // The names map comes from the map generator; its success flag goes to Wrote rather than
  // stopping the run.
  const bool names = mapgen::WriteNamesMap({60, 4, 3}, out.PathFor("address_index", "names.dcm"),
                                           nullptr, &error);
  out.Wrote("address_index", "names.dcm", names);
  out.Wrote("address_index", "address.dcm",
            testsupport::AddressMapFile{}.Write(out.PathFor("address_index", "address.dcm"), base,
                                                address.Build()));
}

void WriteJamsAndUpdates(SeedWriter& out) {
  mapwriter::JamRecordV3 v3;
  v3.first = 2;
  v3.second = 30;
  v3.timeDays = 46000.5;
  // A version 3 file with one filled record and one default record.
  out.Put("jam_file", "v3", mapwriter::JamFileWriter().Name("City").Version(3).MapVersion(7).Record(v3).Record({}).Bytes());
  mapwriter::JamGroup group;
  group.baseTimeDays = 46000.25;
  // One value, 70000, does not fit in 16 bits.
  group.records = {{1, -1, 20, 0, 1}, {5, -1, 35, 600, 2}, {9, -1, 70000, 1200, 3}};
  mapwriter::JamGroup both;
  both.records = {{3, 10, 20, 5, 0}};
  both.encoding[0] = mapwriter::JamEncoding::kRaw;
  // Groups in slots 0 and 5; the second sets raw encoding for its first field.
  out.Put("jam_file", "v4", mapwriter::JamFileWriter().Name("City").Version(4).Group(0, group).Group(5, both).Bytes());
  // A file of another kind with a header and no groups.
  out.Put("jam_file", "scrambled", mapwriter::JamFileWriter().Kind('C').Name("City").Version(4).Bytes());

  using testsupport::UpdateOverlayWriter;
  // Version 3 with speeds for both sides, two turns, an allow count, a direction and a stamp.
  out.Put("update_overlay", "v3", UpdateOverlayWriter()
                                      .Version(3)
                                      .MapVersion(7)
                                      .Speed(testsupport::UpdateSpeedWord(5, 40))
                                      .Speed(testsupport::UpdateSpeedWord(6, 90, testsupport::SpeedSide::kReverse))
                                      .Turn(1, 2)
                                      .Turn(2, 3)
                                      .AllowCount(2)
                                      .Direction(testsupport::UpdateDirectionWord(3, 1))
                                      .Stamp(12345)
                                      .Bytes());
  // Version 1 with no stamp at all.
  out.Put("update_overlay", "v1-no-stamp",
          UpdateOverlayWriter().Version(1).Speed(testsupport::UpdateSpeedWord(1, 20)).Stamp(std::nullopt).Bytes());
  // The declared count is far beyond the bytes that follow it.
  out.Put("update_overlay", "absurd-count", UpdateOverlayWriter().Version(2).DeclaredCount(1, 0xFFFFFFF).Bytes());
}

void WritePointsAndTexts(SeedWriter& out) {
  // The second name is written as a Unicode escape, so a non-ASCII name is stored.
  out.Put("point_list", "binary", testsupport::PointListFileBuilder()
                                      .Point(0.96, 0.65, u"Home")
                                      .Point(-0.5, 3.1, u"\u0414\u043e\u043c")
                                      .Bytes());
  // The header declares three points but holds one.
  out.Put("point_list", "binary-truncated",
          testsupport::PointListFileBuilder().Count(3).Point(0.96, 0.65, u"Work").Bytes());
  // A code page 1251 header, a comment, a name in single-byte code-page bytes, a CRLF line, a line
  // without pipes and a line with an empty name.
  out.Put("point_list", "text", "1|bookmark|1251\nHome|55.75000000|37.61000000\n#comment\n"
                                "Far \xc4\xee\xec|-33.9|151.2\r\nno pipes here\n|1|2\n");
  // The same format under a 65001 header with a UTF-8 name.
  out.Put("point_list", "text-utf8", "1|bookmark|65001\n\xd0\x94\xd0\xbe\xd0\xbc|55.7|37.6\n");

  // Hex-looking values, a line without a blank and a line with an empty name, after the first-line
  // marker.
  out.Put("name_value", "layers", "#1 !dont edit 1st line!\nMy City.dcm 1f\nother.dcm 0\nno-blank\n"
                                  " 5\nTown.dcm ffffffff\n");
  // Names of 300 and 70 characters.
  out.Put("name_value", "long-lines", "#1 x\n" + std::string(300, 'n') + " 1\n" + std::string(70, 'a') + " 2\n");

  // A count of 3 followed by three coordinate lines, one of them in the southern and western
  // hemispheres.
  out.Put("route_file", "way", "1|3\n55.75000000 37.61000000\n55.76000000 37.62000000\n-10.5 -170.25\n");
  // A named route with two points, an empty route and a line of nan values.
  out.Put("route_file", "routes", "1|router|1251\n#Trip|1|1\nStart|55.75000000|37.61000000\n"
                                  "Finish|55.80000000|37.70000000\n#Empty|0|0\nnan|nan|nan\n");
  // The declared count of one million is far above the single line that follows.
  out.Put("route_file", "way-bad-count", "1|1000000\n55.75 37.61\n");

  // Every escape the string form accepts, an empty string and the lowest 32-bit integer.
  out.Put("settings_file", "typed", "Scale=int:25000\nLogin=str:\"user \\\" \\\\ \\n \\r \\t \\u00e9\"\n"
                                    "future=bool:yes\nEmpty=str:\"\"\nNeg=int:-2147483648\n");
  // An unterminated string, an integer past 32 bits, an empty key and bytes that are not valid
  // UTF-8.
  out.Put("settings_file", "broken", "Name=str:\"unterminated\nBig=int:99999999999\n=int:1\n\xff\xfe\n");
}

void WriteFonts(SeedWriter& out) {
  out.Put("font_file", "block", testsupport::FontBuilder().Add(testsupport::BlockTestFace(u"Test")).Build().bytes);
  // Two faces in one file, the second named as the city catalog's font.
  out.Put("font_file", "two-faces", testsupport::FontBuilder()
                                        .Add(testsupport::BlockTestFace(u"Sans"))
                                        .Add(testsupport::BlockTestFace(u"S52-1"))
                                        .Build()
                                        .bytes);
}

void WriteModels(SeedWriter& out) {
  dc3writer::SectionSpec section;
  // Four vertices of three coordinates each, drawn as two triangles by the six indices.
  section.positions = {0, 0, 0, 100, 0, 0, 0, 100, 50, 100, 100, 50};
  section.normals = {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127};
  section.texCoords = {0, 0, 255, 0, 0, 255, 255, 255};
  section.colors = {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
  section.indices = {0, 1, 2, 1, 3, 2};
  section.texture = 0;
  dc3writer::ObjectSpec object;
  object.sections = {section};
  // A copy of the object of kind 1, with no indices and texture -1.
  dc3writer::ObjectSpec fan = object;
  fan.kind = 1;
  fan.sections[0].indices.clear();
  fan.sections[0].texture = -1;
  // A 2 by 2 texture of four 16-bit pixels, used by the first object through texture index 0.
  dc3writer::TextureSpec texture;
  texture.width = 2;
  texture.height = 2;
  texture.pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  dc3writer::TileSpec tile;
  tile.objects = {object, fan};
  tile.textures = {texture};
  // Example: (300000 - 100000) / 100000 = 2 columns and (300000 - 200000) / 100000 = 1 row.
  dc3writer::AreaSpec area;
  area.minX = 100000;
  area.minY = 200000;
  area.maxX = 300000;
  area.maxY = 300000;
  area.tileWidth = 100000;
  area.tileHeight = 100000;
  area.columns = 2;
  area.rows = 1;
  area.tiles = {tile};
  dc3writer::SceneSpec scene;
  scene.areas = {area};
  std::string bytes;
  std::string error;
  // When writing fails, no seed file is put, and the failure is passed to Wrote.
  const bool written = dc3writer::WriteScene(scene, bytes, nullptr, &error);
  if (written) {
    out.Put("dc3_model", "two-tiles", bytes);
  } else {
    out.Wrote("dc3_model", "two-tiles", false);
  }
}

}  // namespace

// Each group writes seeds for its own targets.
void WriteEngineSeeds(SeedWriter& out) {
  WriteNmea(out);
  WriteCatalogs(out);
  WriteCharts(out);
  WriteMapArchives(out);
  WriteJamsAndUpdates(out);
  WritePointsAndTexts(out);
  WriteFonts(out);
  WriteModels(out);
}

}  // namespace seedgen
