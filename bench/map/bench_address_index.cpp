// The address index on four maps: the demo city at grid 30, Monaco (from the build's program
// folder, when it was imported) and names maps of 300 000 features (one chart) and of 1 000 000
// (a base chart and name charts; mapgen --names). For each: opening the index (a full rebuild,
// then every category) with the two steps' CPU time on the user-interface thread as counters
// (and the first opening's, which reads the name charts' names, and its kernel part; then the
// name charts loaded whole, as the first object shown from each loads it), the CPU time of all
// threads until the first-key answers (made on a worker meanwhile) are in, the wall time until
// then, and the bytes per item; typing into "total" (see BM_Keystrokes) with the median, 99th
// percentile and worst keystroke in CPU time as counters; the crossroads of the longest street; and
// a house of the largest house block, read again and again as the search screens do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include <sys/resource.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/AddressBlocks.h"
#include "engine/core/jAlloc.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/jNameChartKey.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/skin/PhoneKeypad.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/NamesMap.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ContentFileLines.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/search/SearchQuery.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace {

// CPU time of this thread: a step's own cost, whatever else the machine runs.
double ClockMicros(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}
double ThreadCpuMicros() { return ClockMicros(CLOCK_THREAD_CPUTIME_ID); }

// Page faults of this thread so far: the pages a step makes for the first time.
double ThreadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Kernel CPU time of this thread so far: at a first opening, mostly the making of new memory.
double ThreadSystemMicros() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) * 1e6 +
         static_cast<double>(usage.ru_stime.tv_usec);
}

// One opened map with its index built.
struct IndexedMap {
  testsupport::MapFixtureHost host;
  screens::CFixedContentSource source;
  screens::CContentEnumerator index;
  jUpdatableChart* chart = nullptr;
  double rebuildUs = 0.0;
  double enumerateUs = 0.0;
  double allThreadsUs = 0.0;     // CPU of every thread until the first-key answers are in
  double firstKeysReadyUs = 0.0;  // wall time until then
  double firstOpenUs = 0.0;       // the first opening: name charts read, none kept from before
  double faults = 0.0;            // page faults of the user-interface thread while opening
  double firstOpenFaults = 0.0;
  double systemUs = 0.0;  // of the opening's CPU, the kernel's (its share sampled at ticks)
  double firstOpenSystemUs = 0.0;
  // The name charts loaded whole after the first opening, as the first object shown from each
  // loads it: CPU of the thread, and of it the kernel's.
  double nameChartsLoadUs = 0.0;
  double nameChartsLoadSystemUs = 0.0;

  bool Open(std::u16string_view path) {
    chart = testsupport::OpenRoadMap(host, path);
    if (chart == nullptr) return false;
    host.context.MapTable().current = host.context.MapTable().count - 1;
    source.context = &host.context;
    Build();
    firstOpenUs = rebuildUs + enumerateUs;
    firstOpenFaults = faults;
    firstOpenSystemUs = systemUs;
    const double systemBefore = ThreadSystemMicros();
    const double start = ThreadCpuMicros();
    for (size_t slot = 1; slot <= index.NameChartCount(); ++slot) {
      benchmark::DoNotOptimize(index.ChartOf(NameChartKey(static_cast<int32_t>(slot), 1)));
    }
    nameChartsLoadUs = ThreadCpuMicros() - start;
    nameChartsLoadSystemUs = ThreadSystemMicros() - systemBefore;
    return true;
  }
  void Build() {
    screens::SetContentSource(&source);
    // The benchmark's only other thread is the index's worker.
    const double processStart = ClockMicros(CLOCK_PROCESS_CPUTIME_ID);
    const double wallStart = ClockMicros(CLOCK_MONOTONIC);
    const double faultsBefore = ThreadFaults();
    const double systemBefore = ThreadSystemMicros();
    const double start = ThreadCpuMicros();
    index.Refresh(screens::kRefreshRebuild);
    const double rebuilt = ThreadCpuMicros();
    index.Refresh(screens::kRefreshAll);
    enumerateUs = ThreadCpuMicros() - rebuilt;
    faults = ThreadFaults() - faultsBefore;
    systemUs = ThreadSystemMicros() - systemBefore;
    rebuildUs = rebuilt - start;
    // What a user looking at the keyboard for a moment leaves the worker.
    index.GetEngine().FirstKeys(screens::kTotalGroup);
    allThreadsUs = ClockMicros(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    firstKeysReadyUs = ClockMicros(CLOCK_MONOTONIC) - wallStart;
  }
  jChartSet* MapSet() { return jChartSet::Of(host.context.CurrentChartSet()); }
};

enum class MapKind { kDemoCity, kMonaco, kNames, kNames1M };

// Maps are made once per process; a missing Monaco skips its benchmarks.
IndexedMap* MapOf(MapKind kind) {
  static testsupport::TempFolder folder;
  static std::unique_ptr<IndexedMap> maps[4];
  std::unique_ptr<IndexedMap>& slot = maps[static_cast<int>(kind)];
  if (slot) return slot.get();
  shellbase::SetUiCodePage(1251);
  std::u16string path;
  switch (kind) {
    case MapKind::kDemoCity:
      path = folder.File(u"democity30.dcm");
      if (!mapgen::WriteDemoCity(mapgen::CityOptions{30, 1}, path, nullptr, nullptr)) return nullptr;
      break;
    case MapKind::kMonaco:
      path = platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm");
      if (!platform::FileExists(path)) return nullptr;
      break;
    case MapKind::kNames:
      path = folder.File(u"names300k.dcm");
      if (!mapgen::WriteNamesMap({300000, 8, 1}, path, nullptr, nullptr)) return nullptr;
      break;
    case MapKind::kNames1M:
      path = folder.File(u"names1m.dcm");
      if (!mapgen::WriteNamesMap({1000000, 8, 1}, path, nullptr, nullptr)) return nullptr;
      break;
  }
  slot = std::make_unique<IndexedMap>();
  if (!slot->Open(path)) slot.reset();
  return slot.get();
}

void LoadPhoneKeypad() {
  static bool loaded = false;
  if (loaded) return;
  toolkit::CTinyXMLDocument document;
  if (document.Load(testsupport::PhoneKeypadSkin(), false) == 0) {
    toolkit::CLangManager& language = *toolkit::CLangManager::Instance();
    language.Load(document);
    toolkit::LoadT9CharMap(toolkit::GetT9CharMap(), document, &language);
  }
  loaded = true;
}

void BM_OpenIndex(benchmark::State& state, MapKind kind) {
  IndexedMap* map = MapOf(kind);
  if (map == nullptr) {
    state.SkipWithError("map not available");
    return;
  }
  double rebuild = 0.0;
  double enumerate = 0.0;
  double allThreads = 0.0;
  double ready = 0.0;
  double faults = 0.0;
  double system = 0.0;
  for (auto _ : state) {
    map->Build();
    rebuild += map->rebuildUs;
    enumerate += map->enumerateUs;
    allThreads += map->allThreadsUs;
    ready += map->firstKeysReadyUs;
    faults += map->faults;
    system += map->systemUs;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["open_us"] = (rebuild + enumerate) / runs;
  state.counters["first_open_us"] = map->firstOpenUs;
  state.counters["first_open_faults"] = map->firstOpenFaults;
  state.counters["open_faults"] = faults / runs;
  state.counters["first_open_sys_us"] = map->firstOpenSystemUs;
  state.counters["name_charts_load_us"] = map->nameChartsLoadUs;
  state.counters["name_charts_load_sys_us"] = map->nameChartsLoadSystemUs;
  state.counters["open_sys_us"] = system / runs;
  state.counters["all_threads_us"] = allThreads / runs;
  state.counters["first_keys_ready_us"] = ready / runs;
  const int32_t items = map->index.GetEngine().GetItemCount();
  state.counters["refresh1_us"] = rebuild / runs;
  state.counters["refresh6_us"] = enumerate / runs;
  state.counters["items"] = items;
  state.counters["name_charts"] = static_cast<double>(map->index.NameChartCount());
  state.counters["bytes_per_item"] =
      items > 0 ? static_cast<double>(map->index.MemoryBytes()) / items : 0.0;
}

// The keystrokes of one typing session: each the whole text after the key.
struct Keystroke {
  const char* label;
  std::u16string text;
  bool t9;
};

double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0.0;
  const auto at = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

// The characters that most items of the group hold (upper-cased, or as T9 keys), most first.
std::vector<char16_t> CommonCharacters(const toolkit::CSearchEngine& engine, toolkit::WordKind kind,
                                       size_t count) {
  std::vector<uint32_t> items(0x10000, 0);
  std::vector<int32_t> seenBy(0x10000, -1);
  const toolkit::CSearchWordArena& words = engine.Words(kind);
  for (int32_t item = 0; item < static_cast<int32_t>(words.SlotCount()); ++item) {
    for (const char16_t c : words.Words(item)) {
      if (c == u'\0' || seenBy[c] == item) continue;
      seenBy[c] = item;
      ++items[c];
    }
  }
  std::vector<char16_t> chars;
  for (uint32_t c = 1; c < items.size(); ++c) {
    if (items[c] > 0) chars.push_back(static_cast<char16_t>(c));
  }
  std::sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) { return items[a] > items[b]; });
  if (chars.size() > count) chars.resize(count);
  return chars;
}

// Typing into "total": a session of ten keys (first letter, next letters, a backspace that
// searches the whole group again, a second word, T9 digits), then the first key of the most
// common letters and T9 keys, each from a fresh list. Every key is timed in CPU time; the
// counters give the median, the 99th percentile and the worst of all keys and of first keys.
void BM_Keystrokes(benchmark::State& state, MapKind kind) {
  IndexedMap* map = MapOf(kind);
  if (map == nullptr) {
    state.SkipWithError("map not available");
    return;
  }
  LoadPhoneKeypad();
  // T9 words need the keypad's map: index again with it in place (Build waits for the
  // first-key answers, as a user reading the keyboard gives them time to be made).
  map->Build();
  std::vector<std::vector<Keystroke>> sessions = {{
      {"first", u"у", false},        {"next", u"ул", false},    {"next", u"ули", false},
      {"next", u"улиц", false},      {"backspace", u"ули", false},
      {"second_word", u"улица л", false}, {"second_word", u"улица ле", false},
      {"first", u"8", true},         {"t9_next", u"85", true},  {"t9_next", u"854", true},
  }};
  toolkit::CSearchEngine& engine = map->index.GetEngine();
  constexpr size_t kCommonLetters = 6;
  constexpr size_t kCommonKeys = 4;
  for (const char16_t c : CommonCharacters(engine, toolkit::WordKind::kPlain, kCommonLetters)) {
    sessions.push_back({{"first", std::u16string(1, c), false}});
  }
  for (const char16_t c : CommonCharacters(engine, toolkit::WordKind::kT9, kCommonKeys)) {
    sessions.push_back({{"first", std::u16string(1, c), true}});
  }
  std::vector<double> times;
  std::map<std::string_view, std::vector<double>> byLabel;
  std::map<std::string_view, size_t> mostResults;
  for (auto _ : state) {
    for (const std::vector<Keystroke>& session : sessions) {
      toolkit::CSearchQuery plain;
      toolkit::CSearchQuery t9;
      t9.SetT9(true);
      plain.SetEngine(&engine, screens::kTotalGroup);
      t9.SetEngine(&engine, screens::kTotalGroup);
      for (const Keystroke& key : session) {
        toolkit::CSearchQuery& query = key.t9 ? t9 : plain;
        const double start = ThreadCpuMicros();
        query.Search(key.text);
        const double spent = ThreadCpuMicros() - start;
        times.push_back(spent);
        byLabel[key.label].push_back(spent);
        mostResults[key.label] = std::max(mostResults[key.label], query.Results().size());
        benchmark::DoNotOptimize(query.Results().size());
      }
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["key_median_us"] = Percentile(times, 0.5);
  state.counters["key_p99_us"] = Percentile(times, 0.99);
  state.counters["key_max_us"] = times.empty() ? 0.0 : times.back();
  state.counters["keys"] = static_cast<double>(times.size());
  for (auto& [label, spent] : byLabel) {
    std::sort(spent.begin(), spent.end());
    state.counters[std::string(label) + "_median_us"] = Percentile(spent, 0.5);
    state.counters[std::string(label) + "_max_us"] = spent.back();
    state.counters[std::string(label) + "_results"] = static_cast<double>(mostResults[label]);
  }
}

// The street feature of the index whose objects are longest, its name and its chart.
bool LongestStreet(IndexedMap& map, std::u16string& name, const jChart*& chartOut) {
  const screens::CContentEnumerator::NameMap* streets =
      map.index.TypeNames(screens::GetStreetWord());
  if (streets == nullptr) return false;
  double best = -1.0;
  for (const auto& [street, feature] : *streets) {
    const jChart* chart = map.index.ChartOf(feature);
    const jFeature* record = chart != nullptr ? chart->Feature(NameChartFeature(feature)) : nullptr;
    if (record == nullptr) continue;
    jPoint min{INT32_MAX, INT32_MAX};
    jPoint max{INT32_MIN, INT32_MIN};
    screens::ExtendBoxByFeature(min, max, *chart, record->Geometry().value);
    const double size = static_cast<double>(max.x) - min.x + static_cast<double>(max.y) - min.y;
    if (size > best) {
      best = size;
      name.assign(street);
      chartOut = chart;
    }
  }
  return best >= 0.0;
}

void BM_FindCrossroad(benchmark::State& state, MapKind kind) {
  IndexedMap* map = MapOf(kind);
  std::u16string street;
  const jChart* chart = nullptr;
  if (map == nullptr || !LongestStreet(*map, street, chart)) {
    state.SkipWithError("map not available");
    return;
  }
  std::vector<screens::CrossroadInfo> results;
  for (auto _ : state) {
    screens::FindCrossroad(street, screens::GetStreetWord(), chart, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["crossings"] = static_cast<double>(results.size());
}

void BM_GetHouse(benchmark::State& state, MapKind kind) {
  IndexedMap* map = MapOf(kind);
  const screens::CContentEnumerator::NameMap* streets =
      map != nullptr ? map->index.TypeNames(screens::GetStreetWord()) : nullptr;
  if (streets == nullptr) {
    state.SkipWithError("map not available");
    return;
  }
  const benchsupport::HouseBlock largest = benchsupport::LargestHouseBlock(*map->MapSet());
  const int32_t block = largest.key;
  const int32_t houses = largest.houses;
  std::u16string text;
  double point[2] = {0.0, 0.0};
  for (auto _ : state) {
    screens::GetHouse(text, map->MapSet(), block, std::max(1, houses / 2), point);
    benchmark::DoNotOptimize(text.data());
  }
  screens::ForgetHouseBlock();
  state.counters["houses"] = houses;
  state.counters["block_bytes"] = largest.bytes;
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenIndex, democity30, MapKind::kDemoCity)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenIndex, monaco, MapKind::kMonaco)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenIndex, names300k, MapKind::kNames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenIndex, names1m, MapKind::kNames1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Keystrokes, democity30, MapKind::kDemoCity)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystrokes, names300k, MapKind::kNames)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Keystrokes, names1m, MapKind::kNames1M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_FindCrossroad, democity30, MapKind::kDemoCity)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCrossroad, monaco, MapKind::kMonaco)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCrossroad, names300k, MapKind::kNames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCrossroad, names1m, MapKind::kNames1M)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetHouse, democity30, MapKind::kDemoCity)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetHouse, monaco, MapKind::kMonaco)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetHouse, names300k, MapKind::kNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetHouse, names1m, MapKind::kNames1M)->Unit(benchmark::kMicrosecond);
