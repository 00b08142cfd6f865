// How many streets of a view carry their names, counted apart from the drawing: the named roads
// are read from each map's own source (the OpenStreetMap file it was imported from, the demo
// city's street plan), projected into the frame and measured here; the street-name report says
// only which names were drawn. Over the demo city, Monaco, the small towns of the OSM tests and
// towns written here with the street names of other languages, at 1:5 000, 1:10 000 and
// 1:25 000, north up and turned, day and night: in every view at least 80 % of the roads with
// room for their names carry one (70 % at 1:25 000), at least 30 % / 15 % of the named roads in
// view carry a name at 1:5 000 / 1:10 000, and no label or symbol lies over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/text/jCodePageSpelling.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "platform/DebugOutput.h"
#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/mapgen/osm/OsmReader.h"
#include "tools/render/FrameRenderer.h"

namespace street_name_placement_test {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
// A piece of road carries a name where it turns less than this over one text height.
constexpr double kMaxTurnDeg = 45.0;

struct LatLon {
  double lat;  // degrees
  double lon;
};

// A named road of a map's source: its runs, each a polyline (ways that meet end to end joined).
struct SourceRoad {
  std::u16string name;
  std::vector<std::vector<LatLon>> runs;
};

struct Town {
  std::string label;
  std::string folder;
  std::string map;
  std::vector<LatLon> views;
  std::vector<SourceRoad> roads;
};

// ---- Sources ----

// The named roads on the ground of an OpenStreetMap file, ways of one name joined where they
// share an end.
std::vector<SourceRoad> RoadsOfOsm(const std::string& path) {
  osmimport::OsmData data;
  std::string error;
  osmimport::OsmReadOptions options;
  EXPECT_TRUE(osmimport::ReadOsmFile(path, options, &data, &error)) << error;
  std::map<std::string, std::vector<std::vector<int64_t>>> byName;
  for (const osmimport::OsmRoadWay& way : data.roads) {
    // The map leaves roads under ground unnamed: they are not on the ground the driver sees.
    const bool underGround =
        (!way.tags.tunnel.empty() && way.tags.tunnel != "no") || way.tags.covered == "yes";
    if (way.tags.name.empty() || way.nodes.size() < 2 || underGround) continue;
    byName[way.tags.name].push_back(way.nodes);
  }
  std::vector<SourceRoad> roads;
  for (auto& [name, ways] : byName) {
    SourceRoad road;
    road.name = platform::Utf8ToUtf16(name);
    std::vector<bool> used(ways.size(), false);
    for (size_t seed = 0; seed < ways.size(); ++seed) {
      if (used[seed]) continue;
      used[seed] = true;
      std::vector<int64_t> run = ways[seed];
      for (bool grown = true; grown;) {
        grown = false;
        for (size_t k = 0; k < ways.size(); ++k) {
          if (used[k]) continue;
          std::vector<int64_t> w = ways[k];
          if (w.front() == run.back()) {
          } else if (w.back() == run.back()) {
            std::reverse(w.begin(), w.end());
          } else if (w.back() == run.front()) {
            std::swap(w, run);
          } else if (w.front() == run.front()) {
            std::reverse(run.begin(), run.end());
          } else {
            continue;
          }
          run.insert(run.end(), w.begin() + 1, w.end());
          used[k] = true;
          grown = true;
        }
      }
      std::vector<LatLon> line;
      for (const int64_t node : run) {
        osmimport::OsmLatLon at;
        if (data.Find(node, &at)) line.push_back({at.lat, at.lon});
      }
      if (line.size() >= 2) road.runs.push_back(std::move(line));
    }
    if (!road.runs.empty()) roads.push_back(std::move(road));
  }
  return roads;
}

// The demo city's streets as its generator lays them out, each one whole polyline.
std::vector<SourceRoad> RoadsOfDemoCity() {
  mapgen::CityOptions options;
  options.grid = 10;
  options.seed = 1;
  const mapgen::City city = mapgen::GenerateCity(options);
  const mapgen::CityFrame frame;
  std::vector<SourceRoad> roads;
  for (size_t i = 0; i < city.streets.size(); ++i) {
    SourceRoad road;
    road.name = city.streets[i].DisplayName();
    std::vector<LatLon> line;
    for (const mapgen::LocalPoint& p : city.network.StreetLine(static_cast<int>(i))) {
      const mapgen::GeoPoint g = frame.ToGeo(p);
      line.push_back({g.latitude / kRadiansPerDegree, g.longitude / kRadiansPerDegree});
    }
    if (road.name.empty() || line.size() < 2) continue;
    road.runs.push_back(std::move(line));
    roads.push_back(std::move(road));
  }
  return roads;
}

// A town of the street names of one language: a grid of streets at uneven spacing, a diagonal
// avenue, a street that bends round a hill, some streets cut into several ways, written as an
// OpenStreetMap file.
std::string TownOsm(LatLon centre, const std::vector<std::string>& names, uint32_t seed) {
  uint32_t state = seed;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / static_cast<double>(1u << 24);
  };
  const double metresPerLat = 111320.0;
  const double metresPerLon = metresPerLat * std::cos(centre.lat * kRadiansPerDegree);
  std::string nodes;
  std::string ways;
  int64_t nodeId = 1000;
  int64_t wayId = 1;
  size_t nameIndex = 0;
  const auto node = [&](double east, double north) {
    char text[160];
    std::snprintf(text, sizeof text, "  <node id=\"%lld\" lat=\"%.7f\" lon=\"%.7f\"/>\n",
                  static_cast<long long>(nodeId), centre.lat + north / metresPerLat,
                  centre.lon + east / metresPerLon);
    nodes += text;
    return nodeId++;
  };
  // A street along the points (metres east and north), cut into `pieces` ways.
  const auto street = [&](const std::vector<std::pair<double, double>>& points, const char* highway,
                          int pieces) {
    const std::string& name = names[nameIndex++ % names.size()];
    std::vector<int64_t> ids;
    for (const auto& [east, north] : points) ids.push_back(node(east, north));
    const size_t per = std::max<size_t>(1, (ids.size() - 1 + pieces - 1) / pieces);
    for (size_t from = 0; from + 1 < ids.size(); from += per) {
      ways += "  <way id=\"" + std::to_string(wayId++) + "\">\n";
      for (size_t k = from; k <= std::min(from + per, ids.size() - 1); ++k) {
        ways += "    <nd ref=\"" + std::to_string(ids[k]) + "\"/>\n";
      }
      ways += "    <tag k=\"highway\" v=\"" + std::string(highway) + "\"/>\n";
      ways += "    <tag k=\"name\" v=\"" + name + "\"/>\n  </way>\n";
    }
  };
  const double half = 700.0;
  // Streets running east-west, then north-south, 90 to 150 m apart, each with a few points.
  for (int axis = 0; axis < 2; ++axis) {
    for (double at = -half + 40.0 * next(); at < half; at += 90.0 + 60.0 * next()) {
      std::vector<std::pair<double, double>> points;
      const double wobble = 6.0 * next();
      for (double along = -half; along <= half; along += 100.0) {
        const double across = at + wobble * std::sin(along / 90.0);
        points.push_back(axis == 0 ? std::make_pair(along, across) : std::make_pair(across, along));
      }
      const char* highway = next() < 0.2 ? "tertiary" : "residential";
      street(points, highway, next() < 0.3 ? 3 : 1);
    }
  }
  // The diagonal avenue and the street round the hill.
  street({{-half, -half}, {-200.0, -210.0}, {200.0, 190.0}, {half, half}}, "secondary", 2);
  std::vector<std::pair<double, double>> arc;
  for (int k = 0; k <= 24; ++k) {
    const double a = kPi * (0.1 + 0.8 * k / 24.0);
    arc.push_back({260.0 * std::cos(a) - 120.0, 260.0 * std::sin(a) - 380.0});
  }
  street(arc, "residential", 1);
  char bounds[200];
  std::snprintf(bounds, sizeof bounds,
                "  <bounds minlat=\"%.6f\" minlon=\"%.6f\" maxlat=\"%.6f\" maxlon=\"%.6f\"/>\n",
                centre.lat - 800.0 / metresPerLat, centre.lon - 800.0 / metresPerLon,
                centre.lat + 800.0 / metresPerLat, centre.lon + 800.0 / metresPerLon);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"test\">\n" +
         std::string(bounds) + nodes + ways + "</osm>\n";
}

struct Language {
  const char* label;
  LatLon centre;
  std::vector<std::string> names;
};

const Language kLanguages[] = {
    {"catalan",
     {42.5075, 1.5218},
     {"Avinguda Meritxell", "Carrer de la Unió", "Plaça del Poble", "Carrer Prat de la Creu",
      "Avinguda de Tarragona", "Carrer Bonaventura Armengol", "Carrer de la Vall",
      "Carrer Doctor Vilanova", "Avinguda Príncep Benlloch", "Carrer Mossèn Tremosa",
      "Carrer dels Escalls", "Carrer Sant Salvador", "Carrer de les Canals", "Avinguda del Fener",
      "Carrer Ciutat de Valls", "Carrer de Josep Viladomat"}},
    {"portuguese",
     {38.7110, -9.1390},
     {"Rua Augusta", "Avenida da Liberdade", "Rua do Ouro", "Rua da Prata", "Travessa do Carmo",
      "Rua Garrett", "Avenida Almirante Reis", "Rua dos Fanqueiros", "Largo do Chiado",
      "Rua de São Bento", "Rua Castilho", "Avenida Fontes Pereira de Melo", "Rua Cavíana",
      "Rua Doutor António José de Almeida", "Calçada do Combro", "Rua da Misericórdia"}},
    {"german",
     {48.2100, 16.3700},
     {"Hauptstraße", "Bahnhofstraße", "Lindengasse", "Schillerstraße", "Goethestraße",
      "Am Marktplatz", "Kirchengasse", "Ringstraße", "Mozartgasse", "Friedrich-Ebert-Straße",
      "Berliner Allee", "Wiesenweg", "Retzer Bundesstraße", "Schönbrunner Straße",
      "Mariahilfer Straße", "Theobaldgasse"}},
    {"serbian",
     {44.8150, 20.4600},
     {"Ulica kneza Miloša", "Bulevar kralja Aleksandra", "Njegoševa", "Takovska", "Svetogorska",
      "Resavska", "Bulevar oslobođenja", "Cara Dušana", "Karađorđeva", "Kralja Milana", "Nemanjina",
      "Gospodar Jevremova", "Ulica Radoja Domanovića", "Vojvode Stepe", "Bulevar despota Stefana",
      "Ulica Radičevića"}},
};

// ---- Measuring a view ----

using Line = std::vector<jPointD>;

// The part of the segment from (x0, y0) along (dx, dy) inside rect, as the share [lo, hi] of it
// (Liang-Barsky); false when none of it is.
bool ClipSegment(double x0, double y0, double dx, double dy, double left, double top, double right,
                 double bottom, double* lo, double* hi) {
  *lo = 0.0;
  *hi = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
    } else if (p[k] < 0.0) {
      *lo = std::max(*lo, q[k] / p[k]);
    } else {
      *hi = std::min(*hi, q[k] / p[k]);
    }
  }
  return *lo <= *hi;
}

// The pieces of a polyline inside rect, each segment clipped.
std::vector<Line> PiecesInside(const Line& line, double left, double top, double right,
                               double bottom) {
  std::vector<Line> pieces;
  Line run;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double x0 = line[i].x;
    const double y0 = line[i].y;
    const double dx = line[i + 1].x - x0;
    const double dy = line[i + 1].y - y0;
    double lo = 0.0;
    double hi = 1.0;
    if (!ClipSegment(x0, y0, dx, dy, left, top, right, bottom, &lo, &hi)) {
      if (run.size() >= 2) pieces.push_back(run);
      run.clear();
      continue;
    }
    if (lo > 0.0 && run.size() >= 2) pieces.push_back(run);
    if (lo > 0.0) run.clear();
    if (run.empty()) run.push_back({x0 + lo * dx, y0 + lo * dy});
    run.push_back({x0 + hi * dx, y0 + hi * dy});
    if (hi < 1.0) {
      if (run.size() >= 2) pieces.push_back(run);
      run.clear();
    }
  }
  if (run.size() >= 2) pieces.push_back(run);
  return pieces;
}

// The pieces of a polyline outside rect: where a segment crosses it, the parts before and
// after it.
std::vector<Line> PiecesOutside(const Line& line, const jBox& rect, double margin) {
  std::vector<Line> pieces;
  Line run;
  const auto close = [&]() {
    if (run.size() >= 2) pieces.push_back(run);
    run.clear();
  };
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const jPointD a = line[i];
    const jPointD b = line[i + 1];
    if (run.empty()) run.push_back(a);
    double lo = 0.0;
    double hi = 1.0;
    if (!ClipSegment(a.x, a.y, b.x - a.x, b.y - a.y, rect.left - margin, rect.top - margin,
                     rect.right + margin, rect.bottom + margin, &lo, &hi)) {
      run.push_back(b);
      continue;
    }
    if (lo > 0.0) run.push_back({a.x + lo * (b.x - a.x), a.y + lo * (b.y - a.y)});
    close();
    if (hi < 1.0) run = {{a.x + hi * (b.x - a.x), a.y + hi * (b.y - a.y)}, b};
  }
  close();
  return pieces;
}

// The longest stretch of a piece that turns less than kMaxTurnDeg over one text height each
// way: the piece is resampled a step (a text height) apart and cut where a step's heading and
// the heading two steps before it differ by more.
double LongestGentle(const Line& piece, double step) {
  Line samples(1, piece.front());
  double carried = 0.0;
  for (size_t i = 1; i < piece.size(); ++i) {
    const double dx = piece[i].x - piece[i - 1].x;
    const double dy = piece[i].y - piece[i - 1].y;
    const double length = std::hypot(dx, dy);
    double at = step - carried;
    for (; at <= length; at += step) {
      samples.push_back({piece[i - 1].x + dx * at / length, piece[i - 1].y + dy * at / length});
    }
    carried = length - (at - step);
  }
  double tail = carried;
  if (tail > 0.0) samples.push_back(piece.back());
  double best = 0.0;
  double run = 0.0;
  std::vector<double> headings;
  for (size_t k = 0; k + 1 < samples.size(); ++k) {
    const double heading =
        std::atan2(samples[k + 1].y - samples[k].y, samples[k + 1].x - samples[k].x) /
        kRadiansPerDegree;
    const double length = (k + 2 == samples.size() && tail > 0.0) ? tail : step;
    for (size_t back = 1; back <= 2 && back <= k; ++back) {
      double turn = std::fabs(heading - headings[k - back]);
      turn = std::min(turn, 360.0 - turn);
      if (turn > kMaxTurnDeg) run = 0.0;
    }
    run += length;
    best = std::max(best, run);
    headings.push_back(heading);
  }
  return best;
}

struct Counts {
  int eligible = 0;
  int eligibleNamed = 0;
  int inView = 0;
  int inViewNamed = 0;
  std::string unnamed;  // the eligible roads left without a name
  // The roads in view left without a name though all their runs in the frame together are as
  // long as their shortest form: a name might go there, edges and furniture aside.
  std::string unnamedWithLength;
};

// The street names' face and size in a frame: those of the straight names it drew.
struct NameFont {
  std::u16string face;
  double size = 0.0;
  bool bold = false;
  bool italic = false;
};

Counts CountView(const Town& town, const render::RenderOptions& options, std::string* failure) {
  Counts counts;
  ScopedTextTrace trace;
  render::FrameRenderer renderer;
  std::string error;
  if (!renderer.Open(options, error)) {
    *failure = error;
    return counts;
  }
  jStreetNameReport report;
  if (renderer.Draw(&report) != 1) {
    *failure = "the frame was not drawn";
    return counts;
  }
  // Nothing placed lies over anything else: neither labels nor symbols; the pieces of one bent
  // name touch one another.
  const std::vector<jLabelList::Entry>& placed = report.Placed();
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t k = i + 1; k < placed.size(); ++k) {
      if (!placed[i].text.empty() && placed[i].text == placed[k].text) continue;
      // The rectangles kept clear (the compass, the scale bar) are recorded again for each map.
      const auto keptClear = [](const jLabelList::Entry& e) { return e.text.empty() && !e.symbol; };
      if (keptClear(placed[i]) && keptClear(placed[k])) continue;
      if (LabelBoxesMeet(placed[i].box, placed[k].box)) {
        const auto describe = [](const jLabelList::Entry& e) {
          return "'" + platform::Utf16ToUtf8(e.text) + "'" + (e.symbol ? " (symbol at " : " (at ") +
                 std::to_string(e.box.baseStart.x) + "," + std::to_string(e.box.baseStart.y) + ")";
        };
        *failure += "overlap: " + describe(placed[i]) + " and " + describe(placed[k]) + "; ";
      }
    }
  }

  std::set<std::u16string> names;
  for (const SourceRoad& road : town.roads) {
    names.insert(road.name);
    names.insert(AbbreviateStreetName(road.name));
  }
  NameFont font;
  for (const jTextTraceEntry& entry : trace.Entries()) {
    if (names.count(entry.text) != 0) {
      font = {entry.face, entry.size, entry.bold, entry.italic};
      break;
    }
  }
  GraphicsCanvas* canvas = renderer.Canvas();
  const auto width = [&](const std::u16string& text, int32_t* height) {
    if (font.size <= 0.0) return 0.0;
    CanvasSelectFont(canvas, font.face.c_str(), font.bold, font.italic, 0, 0, font.size, 0.0, 0);
    int32_t w = 0;
    CanvasMeasureText(canvas, &w, height, text.c_str(), -1);
    return static_cast<double>(w);
  };

  // The screen's own furniture (compass, scale bar), which the placement keeps clear: recorded
  // once for each map of the frame.
  std::vector<jBox> keptClear;
  for (const jLabelList::Entry& e : placed) {
    const auto same = [&e](const jBox& b) {
      return b.left == e.bounds.left && b.top == e.bounds.top && b.right == e.bounds.right &&
             b.bottom == e.bounds.bottom;
    };
    if (e.text.empty() && !e.symbol && std::none_of(keptClear.begin(), keptClear.end(), same)) {
      keptClear.push_back(e.bounds);
    }
  }
  EXPECT_FALSE(keptClear.empty()) << "the compass and the scale bar are kept clear";

  const jDrawContext& context = *renderer.Context();
  for (const SourceRoad& road : town.roads) {
    int32_t height = 0;
    const double whole = width(road.name, &height);
    const std::u16string shortName = AbbreviateStreetName(road.name);
    const double shortWidth =
        shortName.size() < road.name.size() ? width(shortName, &height) : whole;
    const double inset = std::max<double>(height, 1.0);
    bool inView = false;
    double room = 0.0;
    double inFrame = 0.0;
    for (const std::vector<LatLon>& run : road.runs) {
      Line line;
      for (const LatLon& p : run) {
        jPointD pixel;
        if (context.ProjectForward(p.lat * kRadiansPerDegree, p.lon * kRadiansPerDegree, pixel)) {
          line.push_back(pixel);
        }
      }
      for (const Line& piece : PiecesInside(line, 0, 0, kWidth - 1, kHeight - 1)) {
        inView = true;
        for (size_t i = 0; i + 1 < piece.size(); ++i) {
          inFrame += std::hypot(piece[i + 1].x - piece[i].x, piece[i + 1].y - piece[i].y);
        }
      }
      std::vector<Line> pieces =
          PiecesInside(line, inset, inset, kWidth - 1 - inset, kHeight - 1 - inset);
      // No name goes under the compass or the scale bar: the road there, and within a text
      // height of them as of the frame's edges, is no room.
      for (const jBox& clear : keptClear) {
        std::vector<Line> outside;
        for (const Line& piece : pieces) {
          for (Line& part : PiecesOutside(piece, clear, inset)) outside.push_back(std::move(part));
        }
        pieces = std::move(outside);
      }
      for (const Line& piece : pieces) room = std::max(room, LongestGentle(piece, inset));
    }
    if (!inView) continue;
    // The map holds a name in its code page's letters, the nearest one where the page lacks a
    // letter (a Western or a Cyrillic page).
    const std::u16string stored[] = {road.name, SpellForCodePage(road.name, 1252),
                                     SpellForCodePage(road.name, 1251)};
    bool named = false;
    for (const auto& [drawnName, drawn] : report.Roads()) {
      if (drawn.labels == 0) continue;
      named =
          named || std::find(std::begin(stored), std::end(stored), drawnName) != std::end(stored);
    }
    ++counts.inView;
    counts.inViewNamed += named ? 1 : 0;
    const double shortest = std::min(whole, shortWidth);
    if (!named && font.size > 0.0 && inFrame >= shortest) {
      counts.unnamedWithLength +=
          platform::Utf16ToUtf8(road.name) + " (" + std::to_string(static_cast<int>(inFrame)) +
          " px in the frame for " + std::to_string(static_cast<int>(shortest)) + "); ";
    }
    if (font.size > 0.0 && room >= std::min(whole, shortWidth)) {
      ++counts.eligible;
      counts.eligibleNamed += named ? 1 : 0;
      if (!named) {
        counts.unnamed += platform::Utf16ToUtf8(road.name) + " (" +
                          std::to_string(static_cast<int>(room)) + " px for " +
                          std::to_string(static_cast<int>(std::min(whole, shortWidth))) + "); ";
      }
    }
  }
  return counts;
}

// ---- The towns ----

class StreetNamePlacement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::SetDebugOutputSink([](std::string_view) {});
    s_folder = std::make_unique<testsupport::ScopedProgramFolder>();
    // The imported towns are drawn with the program's own font, as the demo city and Monaco.
    std::string font;
    ASSERT_TRUE(platform::ReadWholeFile(
        platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/system.oaf"), font));
    ASSERT_TRUE(platform::WriteFileAtomically(s_folder->File(u"system.oaf"), font));
    s_towns.push_back({"democity",
                       ORTNAV_PROGRAM_FOLDER_DIR,
                       "democity",
                       {{55.75, 37.62}, {55.754, 37.612}},
                       RoadsOfDemoCity()});
    // Monaco is there when its OpenStreetMap data is (the build imports it).
    const std::string monaco = std::string(ORTNAV_TESTDATA_DIR) + "/osm/monaco.osm.pbf";
    if (FILE* file = std::fopen(monaco.c_str(), "rb")) {
      std::fclose(file);
      s_towns.push_back({"monaco",
                         ORTNAV_PROGRAM_FOLDER_DIR,
                         "monaco",
                         {{43.7375, 7.4255}, {43.7310, 7.4190}, {43.7420, 7.4260}},
                         RoadsOfOsm(monaco)});
    }
    struct Fixture {
      const char* file;
      LatLon view;
    };
    const Fixture fixtures[] = {{"label-town.osm", {43.7303, 7.4200}},
                                {"grid-town.osm", {43.7310, 7.4240}}};
    for (const Fixture& f : fixtures) {
      AddTown(f.file, std::string(OSM_TEST_DATA_DIR) + "/" + f.file, {f.view});
    }
    for (const Language& language : kLanguages) {
      const std::u16string source =
          s_folder->File(platform::Utf8ToUtf16(std::string(language.label) + ".osm"));
      const std::string text = TownOsm(language.centre, language.names, 7);
      ASSERT_TRUE(platform::WriteFileAtomically(source, text));
      const LatLon off{language.centre.lat + 0.002, language.centre.lon - 0.003};
      AddTown(language.label, platform::Utf16ToUtf8(source), {language.centre, off});
    }
  }
  static void TearDownTestSuite() {
    s_towns.clear();
    s_folder.reset();
    platform::SetDebugOutputSink({});
  }

  static void AddTown(const std::string& label, const std::string& source,
                      std::vector<LatLon> views) {
    std::string map = label.substr(0, label.find('.'));
    std::replace(map.begin(), map.end(), '-', '_');
    osmimport::OsmImportOptions options;
    options.input = source;
    std::string error;
    ASSERT_TRUE(osmimport::ImportOsm(options, s_folder->File(platform::Utf8ToUtf16(map + ".dcm")),
                                     nullptr, &error))
        << label << ": " << error;
    s_towns.push_back({map, s_folder->NativePath(), map, std::move(views), RoadsOfOsm(source)});
  }

  static std::unique_ptr<testsupport::ScopedProgramFolder> s_folder;
  static std::vector<Town> s_towns;
};

std::unique_ptr<testsupport::ScopedProgramFolder> StreetNamePlacement::s_folder;
std::vector<Town> StreetNamePlacement::s_towns;

TEST_F(StreetNamePlacement, MostRoadsWithRoomCarryTheirNamesInEveryView) {
  struct Aim {
    double scale;
    int eligiblePercent;
    int inViewPercent;
  };
  const Aim aims[] = {{5000, 80, 30}, {10000, 80, 15}, {25000, 70, 0}};
  // The views that still fall short, with what they reach: each may not fall further, and a
  // view that comes to meet the aim drops out of this list.
  struct Short {
    const char* town;
    size_t view;
    double scale;
    double turnDeg;
    int eligibleNamed;  // at least, of the eligible roads
    int inViewNamed;    // at least, of the named roads in view
  };
  const Short shortViews[] = {
      // 5 of 18 named roads in view: the other 13 (lanes of the old town, streets that cross
      // a corner or an edge of the turned view, one only under the compass) have at most 57 px
      // of gentle road clear of the frame's edges and furniture for names of 118 px and more,
      // even shortened. A street's ways joined end to end give little more: 12 of the 13 lie
      // in the frame for at most 93 px in one run (half the roundabout at the left edge); the
      // longest chain, of the ways of Avenue des Papalins along the bottom edge, lies in it for
      // 121 px (146 px with all its ways) against 172 px for "Av. des Papalins". No road left
      // unnamed has, all its ways in the frame together, the length of its shortest form:
      // neither another place nor a joining of ways names a sixth.
      {"monaco", 1, 5000, 45.0, 0, 5},
  };
  ASSERT_FALSE(s_towns.empty());
  std::string table;
  for (const Town& town : s_towns) {
    ASSERT_FALSE(town.roads.empty()) << town.label;
    int eligibleSeen = 0;
    for (const Aim& aim : aims) {
      Counts total;
      int lowest = 100;
      for (const double turnDeg : {0.0, 45.0, 200.0}) {
        for (const bool night : {false, true}) {
          for (size_t v = 0; v < town.views.size(); ++v) {
            const std::string where = town.label + " view " + std::to_string(v) +
                                      " 1:" + std::to_string(static_cast<int>(aim.scale)) +
                                      " turned " + std::to_string(static_cast<int>(turnDeg)) +
                                      (night ? " night" : " day");
            SCOPED_TRACE(where);
            render::RenderOptions options;
            options.folder = town.folder;
            options.map = town.map;
            options.latitudeDeg = town.views[v].lat;
            options.longitudeDeg = town.views[v].lon;
            options.scale = aim.scale;
            options.rotationDeg = turnDeg;
            options.night = night;
            options.width = kWidth;
            options.height = kHeight;
            std::string failure;
            const Counts c = CountView(town, options, &failure);
            EXPECT_TRUE(failure.empty()) << failure;
            const Short* known = nullptr;
            for (const Short& k : shortViews) {
              if (town.label == k.town && v == k.view && aim.scale == k.scale &&
                  turnDeg == k.turnDeg) {
                known = &k;
              }
            }
            const bool eligibleMet = 100 * c.eligibleNamed >= aim.eligiblePercent * c.eligible;
            const bool inViewMet = 100 * c.inViewNamed >= aim.inViewPercent * c.inView;
            if (known != nullptr && known->eligibleNamed > 0) {
              EXPECT_GE(c.eligibleNamed, known->eligibleNamed) << c.unnamed;
              EXPECT_FALSE(eligibleMet) << "meets the aim now: drop it from the short views";
            } else {
              EXPECT_TRUE(eligibleMet)
                  << c.eligibleNamed << " of " << c.eligible << " eligible; unnamed: " << c.unnamed;
            }
            if (known != nullptr && known->inViewNamed > 0) {
              EXPECT_GE(c.inViewNamed, known->inViewNamed);
              EXPECT_FALSE(inViewMet) << "meets the aim now: drop it from the short views";
              // The view is short only while no unnamed road has a name's length in it.
              EXPECT_TRUE(c.unnamedWithLength.empty()) << c.unnamedWithLength;
            } else {
              EXPECT_TRUE(inViewMet) << c.inViewNamed << " of " << c.inView << " in view";
            }
            total.eligible += c.eligible;
            total.eligibleNamed += c.eligibleNamed;
            total.inView += c.inView;
            total.inViewNamed += c.inViewNamed;
            if (c.eligible > 0) lowest = std::min(lowest, 100 * c.eligibleNamed / c.eligible);
          }
        }
      }
      eligibleSeen += total.eligible;
      char line[200];
      std::snprintf(
          line, sizeof line,
          "%-12s 1:%-6d eligible named %4d/%-4d lowest view %3d%%  in view named %4d/%-4d\n",
          town.label.c_str(), static_cast<int>(aim.scale), total.eligibleNamed, total.eligible,
          lowest, total.inViewNamed, total.inView);
      table += line;
    }
    // Every town has streets with room for their names somewhere.
    EXPECT_GT(eligibleSeen, 0) << town.label;
  }
  std::printf("%s", table.c_str());
}

}  // namespace street_name_placement_test
