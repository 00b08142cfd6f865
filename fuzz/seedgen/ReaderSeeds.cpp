// Seeds of the chart memory images, of a map's entries drawn with their CRCs made right, of the
// OpenStreetMap import and of the sound files.
#include <cstdint>
#include <string>
#include <vector>

#include <osmium/io/any_compression.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/chart/jChartRecords.h"
#include "fuzz/FuzzMaps.h"
#include "fuzz/MapEntries.h"
#include "fuzz/seedgen/SeedWriter.h"
#include "platform/Text.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace seedgen {

namespace {

// The identifier the images are written with (the target reads it back from the header).
constexpr uint32_t kImageIdentifier = 0x5A3C1E07;

// Saves the chart as an image seed and adds a cut copy and one whose body size lies.
void PutImage(SeedWriter& out, jChart& chart, const std::string& name) {
  // The chart writes itself to the seed path with its own SaveImage; the file is then read back to
  // derive the damaged copies.
  const std::u16string path = out.PathFor("chart_image", name);
  out.Wrote("chart_image", name, chart.SaveImage(path.c_str(), kImageIdentifier) == kChartOk);
  const std::string image = testsupport::ReadFileText(path);
  // If the image is shorter than the header, no variants are made, and only the save result has
  // been recorded.
  if (image.size() < kImageHeaderSize) return;
  out.Put("chart_image", name + "-cut",
          image.substr(0, kImageHeaderSize + (image.size() - kImageHeaderSize) / 2));
  std::string inflated = image;
  // The body-size field is overwritten little-endian with 0x7FFFFFF0 while the body itself is left
  // as it was.
  WriteU32LE(reinterpret_cast<uint8_t*>(inflated.data()) + kImageBodySizeAt, 0x7FFFFFF0u);
  out.Put("chart_image", name + "-huge-body", inflated);
}

void WriteChartImages(SeedWriter& out) {
  jChart loop;
  // If the loop map doesn't load, the failure is recorded and the city charts are not tried
  // either.
  if (!testsupport::LoadChartBytes(loop, fuzz::LoopRoadMap().Chart())) {
    out.Wrote("chart_image", "loop", false);
    return;
  }
  PutImage(out, loop, "loop");
  // Charts of the demo city: areas, streets, buildings.
  int written = 0;
  // At most three city charts are used; entries that don't read as a chart are skipped without
  // being counted, so fewer than three images can result.
  for (const mapgen::MapEntry& entry : mapgen::BuildDemoCity(mapgen::CityOptions{3, 1})) {
    if (written == 3) break;
    testsupport::MemoryInStream stream(entry.bytes);
    jChart chart;
    if (chart.ReadStream(stream) != kChartOk) continue;
    PutImage(out, chart, "city-" + entry.name);
    ++written;
  }
}

void WriteMapEntries(SeedWriter& out) {
  // Two grid sizes of the same city give two archives.
  for (const auto& [grid, name] : {std::pair{3, "city-3"}, std::pair{4, "city-4"}}) {
    std::vector<fuzz::ArchiveEntry> entries;
    for (mapgen::MapEntry& entry : mapgen::BuildDemoCity(mapgen::CityOptions{grid, 1})) {
      // The name and bytes are moved out of the builder's temporary list; only the method is
      // copied.
      entries.push_back({std::move(entry.name), std::move(entry.bytes), entry.method});
    }
    // An empty city is recorded as a failure instead of being written as an empty seed.
    if (entries.empty()) {
      out.Wrote("map_entries", name, false);
    } else {
      // All of one city's entries go into a single seed.
      out.Put("map_entries", name, fuzz::EncodeEntries(entries));
    }
  }
}

// The tests' extracts as they are and converted to PBF by the library the import reads with.
void WriteOsmExtracts(SeedWriter& out) {
  for (const char* name : {"grid-town.osm", "label-town.osm"}) {
    // Without an OSM folder, nothing is written or recorded, and the hand-made extract below is
    // skipped too.
    const std::string path = out.OsmExtract(name);
    if (path.empty()) return;
    const std::string xml = testsupport::ReadFileText(platform::Utf8ToUtf16(path));
    // A missing extract is recorded as a failure, and the remaining extracts and the hand-made one
    // are skipped.
    if (xml == "<missing>") {
      out.Wrote("osm_import", name, false);
      return;
    }
    out.Put("osm_import", name, xml);
    const std::string pbfName = std::string(name) + ".pbf";
    try {
      // The header is copied, and buffers are moved to the PBF writer until read returns an empty
      // buffer; overwrite::allow lets a rerun replace an earlier PBF.
      osmium::io::Reader reader{osmium::io::File(path)};
      osmium::io::Header header = reader.header();
      osmium::io::Writer writer(
          osmium::io::File(platform::Utf16ToUtf8(out.PathFor("osm_import", pbfName)), "pbf"),
          header, osmium::io::overwrite::allow);
      while (osmium::memory::Buffer buffer = reader.read()) writer(std::move(buffer));
      writer.close();
      reader.close();
      out.Wrote("osm_import", pbfName, true);
    } catch (const std::exception&) {
      out.Wrote("osm_import", pbfName, false);
    }
  }
  // A turn restriction with from, via and to members, a way referencing node 99 that is never
  // defined, a closed building way, a population with a comma, a maxspeed with a unit and oneway
  // -1.
  out.Put("osm_import", "restriction-and-places",
          "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
          " <bounds minlat='43.70' minlon='7.40' maxlat='43.71' maxlon='7.41'/>\n"
          " <node id='1' lat='43.700' lon='7.400'/>\n <node id='2' lat='43.701' lon='7.400'/>\n"
          " <node id='3' lat='43.701' lon='7.401'>\n  <tag k='place' v='town'/>\n"
          "  <tag k='name' v='Petit'/>\n  <tag k='population' v='1,200'/>\n </node>\n"
          " <node id='4' lat='43.7005' lon='7.4005'>\n  <tag k='addr:housenumber' v='5'/>\n"
          "  <tag k='addr:street' v='Rue A'/>\n  <tag k='amenity' v='fuel'/>\n </node>\n"
          " <way id='10'>\n  <nd ref='1'/>\n  <nd ref='2'/>\n"
          "  <tag k='highway' v='primary'/>\n  <tag k='name' v='Rue A'/>\n"
          "  <tag k='oneway' v='-1'/>\n  <tag k='maxspeed' v='30 mph'/>\n </way>\n"
          " <way id='11'>\n  <nd ref='2'/>\n  <nd ref='3'/>\n  <nd ref='99'/>\n"
          "  <tag k='highway' v='residential'/>\n  <tag k='junction' v='roundabout'/>\n </way>\n"
          " <way id='12'>\n  <nd ref='1'/>\n  <nd ref='3'/>\n  <nd ref='4'/>\n  <nd ref='1'/>\n"
          "  <tag k='building' v='yes'/>\n  <tag k='building:levels' v='4'/>\n </way>\n"
          " <relation id='20'>\n  <member type='way' ref='10' role='from'/>\n"
          "  <member type='node' ref='2' role='via'/>\n  <member type='way' ref='11' role='to'/>\n"
          "  <tag k='type' v='restriction'/>\n  <tag k='restriction' v='no_left_turn'/>\n"
          " </relation>\n</osm>\n");
}

// The lowest byte is written first, so 0x1234 with 2 bytes gives 0x34 then 0x12; bits beyond the
// given width are dropped.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file: the format chunk then the data chunk, sizes as given.
std::string Wave(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                 const std::string& data, uint32_t dataSize) {
  // Bits are rounded up to whole bytes and multiplied by the channels: 4-bit mono gives 1, 16-bit
  // stereo gives 4.
  const uint16_t frameBytes = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  std::string wav = "RIFF";
  // The RIFF size is 36 plus the real data length: "WAVE" 4, format header 8, format body 16, data
  // header 8. The data chunk's own size is dataSize as given, so the two can disagree.
  PutLe(wav, static_cast<uint32_t>(36 + data.size()), 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);
  PutLe(wav, format, 2);
  PutLe(wav, channels, 2);
  PutLe(wav, rate, 4);
  // The byte rate is rate times frame bytes, for example 8000 × 2 = 16000 for 16-bit mono.
  PutLe(wav, rate * frameBytes, 4);
  PutLe(wav, frameBytes, 2);
  PutLe(wav, bits, 2);
  wav += "data";
  PutLe(wav, dataSize, 4);
  return wav + data;
}

void WriteSounds(SeedWriter& out) {
  std::string tone;
  // There are 400 16-bit samples, 800 bytes, ramping 0, 1500, …, 28500 and starting over every 20
  // samples.
  for (int i = 0; i < 400; ++i) PutLe(tone, static_cast<uint16_t>((i % 20) * 1500), 2);
  const auto size = static_cast<uint32_t>(tone.size());
  out.Put("sound_file", "pcm16-mono", Wave(1, 1, 8000, 16, tone, size));
  // The first 300 bytes of the 16-bit tone are declared as 8-bit stereo samples.
  out.Put("sound_file", "pcm8-stereo", Wave(1, 2, 22050, 8, tone.substr(0, 300), 300));
  // The data chunk declares 0xFFFFFFF0 bytes, but only 40 follow.
  out.Put("sound_file", "data-size-lies", Wave(1, 1, 8000, 16, tone.substr(0, 40), 0xFFFFFFF0u));
  out.Put("sound_file", "adpcm", Wave(0x11, 1, 8000, 4, std::string(256, '\x11'), 256));
  // With zero channels and rate 0, both the frame bytes and the byte rate come out as 0.
  out.Put("sound_file", "no-channels", Wave(1, 0, 0, 16, tone.substr(0, 8), 8));
  std::string listFirst = Wave(1, 1, 11025, 16, tone.substr(0, 64), 64);
  // Offset 12 falls just after "RIFF", its size and "WAVE", so the 12-byte LIST chunk comes before
  // "fmt ".
  listFirst.insert(12, std::string("LIST\x04\0\0\0INFO", 12));
  out.Put("sound_file", "list-chunk-first", listFirst);
  // Only "RIFF", its size and "WAVE" remain.
  out.Put("sound_file", "header-only", Wave(1, 1, 8000, 16, "", 0).substr(0, 12));
}

}  // namespace

void WriteReaderSeeds(SeedWriter& out) {
  WriteChartImages(out);
  WriteMapEntries(out);
  WriteOsmExtracts(out);
  WriteSounds(out);
}

}  // namespace seedgen
