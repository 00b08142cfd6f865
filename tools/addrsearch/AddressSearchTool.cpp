/*
 * Command-line tool that opens one map from a folder, builds the program's address index over it
 * and prints results as JSON lines. ParseOptions turns the arguments into Options and checks them.
 * Run sets the program folder and code page, loads the skin pack and registers the map through a
 * minimal context and host. It then builds the content index around an optional centre and radius,
 * and runs in turn the crossroads listing, the houses listing and the keystroke-by-keystroke
 * search, appending lines to out. Run returns 1 with error set at the first failure, and 0
 * otherwise.
 */
#include "tools/addrsearch/AddressSearchTool.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContext.h"
#include "engine/core/jMapTable.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapHost.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/toolkit/search/SearchQuery.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "tools/common/JsonText.h"
#include "tools/common/ArgReader.h"

namespace addrsearch {

const char kUsage[] =
    "usage: addrsearch --folder DIR --map NAME [--lang ru|en] [--t9] [--radius M --at LAT,LON] "
    "TEXT...\n"
    "       addrsearch --folder DIR --map NAME [--lang ru|en] --houses STREET\n"
    "       addrsearch --folder DIR --map NAME [--lang ru|en] --crossroads STREET\n"
    "Types TEXT one keystroke at a time into the map's address index and prints a JSON line a\n"
    "keystroke: the text typed, the count of matches, the first five names and the search's\n"
    "microseconds. --t9 types T9 key letters (digits on the default skin). --houses lists a\n"
    "street's houses, --crossroads the streets crossing it.";

namespace {

constexpr int kShownNames = 5;

// The engine context with the screen level's duties done the plainest way.
class ToolContext final : public jContext {
 public:
  ToolContext() : jContext(96.0 / 25.4) {}
  // Empties the map table that this context filled when the tool's context goes.
  ~ToolContext() override { ClearMapTable(); }
  ToolContext(const ToolContext&) = delete;
  ToolContext& operator=(const ToolContext&) = delete;

  std::u16string GetModulePath(std::u16string_view fileName) const override {
    return platform::PathJoin(platform::ProgramFolder(), fileName);
  }
  // Each kind of lock has its own recursive mutex, so a thread may take a lock it already holds.
  int LockMapData(int flag) override { return Lock(m_locks[0], flag); }
  int LockView(int flag) override { return Lock(m_locks[1], flag); }
  int LockTrail(int flag) override { return Lock(m_locks[2], flag); }
  int LockPositionLog(int flag) override { return Lock(m_locks[3], flag); }
  int LockRoute(int flag) override { return Lock(m_locks[4], flag); }

 private:
  // Flag 1 locks and any other value unlocks. The result is always 1, so callers never see a
  // failure.
  static int Lock(std::recursive_mutex& lock, int flag) {
    if (flag == 1) {
      lock.lock();
    } else {
      lock.unlock();
    }
    return 1;
  }
  std::recursive_mutex m_locks[5];
};

// Map host that hands the engine this context and writes status texts to stderr.
class ToolHost final : public jMapHost {
 public:
  explicit ToolHost(jContext& context) : m_context(context) {}
  jContext& MapContext() override { return m_context; }
  void SetStatusText(std::u16string_view text) override {
    std::fprintf(stderr, "addrsearch: %s\n", platform::Utf16ToUtf8(text).c_str());
  }

 private:
  jContext& m_context;
};

// Accepts only a whole finite number. An empty text, trailing text as in 12m, inf and nan all
// fail.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// A name without a dot gets .dcm appended, so --map city opens the folder joined with city.dcm. A
// name with any dot is used as given.
std::string MapPath(const Options& options) {
  std::string name = options.map;
  if (name.find('.') == std::string::npos) name += ".dcm";
  return platform::Utf16ToUtf8(
      platform::PathJoin(platform::Utf8ToUtf16(options.folder), platform::Utf8ToUtf16(name)));
}

// Turns a chart point into [lat,lon] degrees to seven decimals through the chart's projection. It
// gives JSON null when the chart has no projection or the point cannot be inverted.
std::string GeoJson(const jChart& chart, const jPoint& point) {
  double lat = 0.0;
  double lon = 0.0;
  const jMercatorProjection* projection = chart.Projection();
  if (projection == nullptr || !projection->Inverse(jPointD{double(point.x), double(point.y)}, lat, lon)) {
    return "null";
  }
  char text[64];
  std::snprintf(text, sizeof text, "[%.7f,%.7f]", lat / kRadiansPerDegree, lon / kRadiansPerDegree);
  return text;
}

// Searches every prefix of the text in turn, one UTF-16 unit longer each time, as a user typing
// would. Hello gives five searches, from H to Hello, each timed on its own and printed with its
// match count and at most five names.
void TypeText(screens::CContentEnumerator& index, const Options& options,
              std::vector<std::string>& out) {
  toolkit::CSearchQuery query;
  query.SetT9(options.t9);
  query.SetEngine(&index.GetEngine(), screens::kTotalGroup);
  const std::u16string text = platform::Utf8ToUtf16(options.text);
  for (size_t typed = 1; typed <= text.size(); ++typed) {
    const std::u16string prefix = text.substr(0, typed);
    const auto start = std::chrono::steady_clock::now();
    query.Search(prefix);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    std::string line = "{\"typed\":" + toolcommon::JsonString(prefix) +
                       ",\"count\":" + std::to_string(query.Results().size()) + ",\"names\":[";
    for (size_t i = 0; i < query.Results().size() && i < kShownNames; ++i) {
      if (i > 0) line += ',';
      line += toolcommon::JsonString(index.GetEngine().GetItem(query.Results()[i])->Text());
    }
    line += "],\"us\":" + std::to_string(micros) + "}";
    out.push_back(std::move(line));
  }
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  std::vector<std::string> words;
  toolcommon::ArgReader reader(args);
  while (reader.Next()) {
    const std::string& key = reader.Option();
    // Reads the option's value into the given string. On failure it copies the reader's error, so
    // the caller only has to return false.
    auto value = [&](std::string& into) {
      if (reader.Value(into)) return true;
      error = reader.Error();
      return false;
    };
    std::string text;
    // Help ends parsing at once and succeeds, so the required options are not checked.
    if (reader.IsHelp()) {
      options.help = true;
      return true;
    } else if (key == "--folder") {
      if (!value(options.folder)) return false;
    } else if (key == "--map") {
      if (!value(options.map)) return false;
    } else if (key == "--lang") {
      if (!value(text)) return false;
      if (text != "ru" && text != "en") {
        error = "--lang is ru or en";
        return false;
      }
      options.codePage = text == "ru" ? 1251 : 1252;
    } else if (key == "--t9") {
      options.t9 = true;
    } else if (key == "--radius") {
      double metres = 0.0;
      if (!value(text) || !ParseNumber(text, metres) || metres < 0.0 || metres > 2e7) {
        error = "--radius is metres from 0 to 20000000";
        return false;
      }
      // The cast drops any fraction of a metre.
      options.radiusM = static_cast<int32_t>(metres);
    } else if (key == "--at") {
      double lat = 0.0;
      double lon = 0.0;
      // When the value cannot be read, comma stays npos and the --at message replaces the reader's
      // error.
      const size_t comma = value(text) ? text.find(',') : std::string::npos;
      if (comma == std::string::npos || !ParseNumber(text.substr(0, comma), lat) ||
          !ParseNumber(text.substr(comma + 1), lon) || std::fabs(lat) > 90.0 ||
          std::fabs(lon) > 180.0) {
        error = "--at is LAT,LON in degrees";
        return false;
      }
      options.atLatDeg = lat;
      options.atLonDeg = lon;
    } else if (key == "--houses") {
      if (!value(options.houses)) return false;
    } else if (key == "--crossroads") {
      if (!value(options.crossroads)) return false;
    } else if (key.rfind("--", 0) == 0) {
      error = "unknown option " + key;
      return false;
    } else {
      words.push_back(key);
    }
  }
  // Words are joined with single spaces in their order, so the words main and street are typed as
  // main street.
  for (const std::string& word : words) {
    if (!options.text.empty()) options.text += ' ';
    options.text += word;
  }
  if (options.folder.empty() || options.map.empty()) {
    error = "--folder and --map are required";
    return false;
  }
  // atLatDeg stays empty until --at sets it. A radius of 0 needs no centre.
  if (options.radiusM > 0 && !options.atLatDeg) {
    error = "--radius needs --at";
    return false;
  }
  if (options.text.empty() && options.houses.empty() && options.crossroads.empty()) {
    error = "nothing to do: give TEXT, --houses or --crossroads";
    return false;
  }
  return true;
}

int Run(const Options& options, std::vector<std::string>& out, std::string& error) {
  // Set first because the skin pack and GetModulePath both look in the program folder.
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  shellbase::SetUiCodePage(options.codePage);
  const std::u16string path = platform::Utf8ToUtf16(MapPath(options));
  if (!platform::FileExists(path)) {
    error = "no map file " + MapPath(options);
    return 1;
  }
  // The skin pack beside the map gives the transliteration and the T9 keys, as in the program.
  toolkit::InitSkin();
  ToolContext context;
  ToolHost host(context);
  // The map goes in as a new table entry with a fresh chart set. SelectMapByName then opens it by
  // path, and any result other than 0 is a failure.
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) {
    error = "no memory for the map table";
    return 1;
  }
  entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  if (const int selected = SelectMapByName(host, path); selected != 0) {
    error = "cannot open the map " + MapPath(options) + " (result " + std::to_string(selected) +
            "; the error log says why)";
    return 1;
  }
  jUpdatableChart* chart = BaseChartOf(host, context.MapTable().current);
  if (chart == nullptr) {
    error = "the map has no base chart";
    return 1;
  }
  // The fixed source gives the index this context and, when --at was given, the centre in radians.
  // The scope object installs it for the index built below.
  screens::CFixedContentSource source;
  source.context = &context;
  if (options.atLatDeg) {
    source.centre = {*options.atLatDeg * kRadiansPerDegree, *options.atLonDeg * kRadiansPerDegree};
  }
  screens::ContentSourceScope scope(&source);

  screens::CContentEnumerator index;
  // The first refresh rebuilds the index from the map. The distance limit is then set, and a full
  // refresh applies it.
  index.Refresh(screens::kRefreshRebuild);
  index.SetDistance(options.radiusM);
  index.Refresh(screens::kRefreshAll);

  // The current language's word for street, used both to find the street group in the index and as
  // the street type for crossroads.
  const std::u16string streetWord(screens::GetStreetWord());
  if (!options.crossroads.empty()) {
    std::vector<screens::CrossroadInfo> results;
    const std::u16string name = platform::Utf8ToUtf16(options.crossroads);
    // The street's own chart: the base chart or the name chart the index found it in.
    const screens::CContentEnumerator::NameMap* streets = index.TypeNames(streetWord);
    const int32_t* found = streets != nullptr ? streets->Find(name) : nullptr;
    // A street the index does not list is still tried on the base chart.
    const jChart* streetChart = found != nullptr ? index.ChartOf(*found) : chart;
    if (streetChart == nullptr ||
        screens::FindCrossroad(name, streetWord, streetChart, results) == 0) {
      error = "no street " + options.crossroads;
      return 1;
    }
    for (const screens::CrossroadInfo& info : results) {
      out.push_back("{\"name\":" + toolcommon::JsonString(info.name) +
                    ",\"type\":" + toolcommon::JsonString(info.typeWord) +
                    ",\"at\":" + GeoJson(*streetChart, info.point) + "}");
    }
  }
  if (!options.houses.empty()) {
    const screens::CContentEnumerator::NameMap* streets = index.TypeNames(streetWord);
    const std::u16string name = platform::Utf8ToUtf16(options.houses);
    const int32_t* found = streets != nullptr ? streets->Find(name) : nullptr;
    if (found == nullptr) {
      error = "no street " + options.houses;
      return 1;
    }
    jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
    // Houses are numbered from 1 and read until GetHouse gives an empty name; there is no other
    // bound.
    for (int32_t n = 1;; ++n) {
      std::u16string house;
      double point[2] = {0.0, 0.0};
      screens::GetHouse(house, mapSet, *found, n, point);
      if (house.empty()) break;
      char at[64];
      std::snprintf(at, sizeof at, "[%.7f,%.7f]", point[0] / kRadiansPerDegree,
                    point[1] / kRadiansPerDegree);
      out.push_back("{\"house\":" + toolcommon::JsonString(house) + ",\"at\":" + at + "}");
    }
    screens::ForgetHouseBlock();
  }
  // Typing runs after any listings, so its lines come last in out.
  if (!options.text.empty()) TypeText(index, options, out);
  toolkit::ClearSkin();
  return 0;
}

}  // namespace addrsearch
