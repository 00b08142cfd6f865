// Search-as-you-type over lists the size of an address index (10k, 100k and 300k names of the
// test corpus), plain and through a phone keypad's T9 map.
//  - BM_BuildIndex: BuildWordIndex and BuildPrefixGroups over all names (aim at 300k: under
//    400 ms together); counters index_ms and prefix_ms for each, and bytes_per_item, the
//    engine's heap per item, texts included.
//  - BM_Typing/plain: the keystrokes У, Л, И (each narrowing), a backspace (УЛ, which searches
//    the whole list again), a blank and Л (a second word). BM_Typing/t9: 5, 3, 6 on the keypad.
//    Counters per keystroke kind: *_median_us and *_worst_us (wall time per keystroke) and
//    *_results (the results after the last keystroke of that kind). Aim, one core:
//    the first letter and the rescan under 5 ms at 300k, narrowing keystrokes under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapwriter/NameCorpus.h"
#include "tests/support/skin/PhoneKeypad.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/search/SearchQuery.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace {

constexpr uint64_t kCorpusSeed = 11;

struct Keystroke {
  const char16_t* text;
  const char* kind;
};

constexpr Keystroke kPlainTyping[] = {
    {u"у", "first"}, {u"ул", "narrow"}, {u"ули", "narrow"}, {u"ул", "rescan"},
    {u"ул ", "word2"}, {u"ул л", "word2"}};
constexpr Keystroke kT9Typing[] = {{u"5", "t9_first"}, {u"53", "t9_narrow"}, {u"536", "t9_narrow"}};

const std::vector<std::u16string>& Names(size_t count) {
  static std::map<size_t, std::vector<std::u16string>> corpora;
  auto found = corpora.find(count);
  if (found == corpora.end()) {
    found = corpora.emplace(count, mapwriter::NameCorpus::Make(count, kCorpusSeed)).first;
  }
  return found->second;
}

// The keypad's T9 map in the process's map, as the skin's loading leaves it.
void LoadKeypad() {
  static bool loaded = false;
  if (loaded) return;
  toolkit::CLangManager manager;
  toolkit::CTinyXMLDocument keypad;
  keypad.Load(testsupport::PhoneKeypadSkin(), false);
  manager.Load(keypad);
  loaded = true;
}

void BM_BuildIndex(benchmark::State& state) {
  LoadKeypad();
  const std::vector<std::u16string>& names = Names(static_cast<size_t>(state.range(0)));
  size_t bytes = 0;
  double indexMs = 0;
  double prefixMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<toolkit::CSearchEngine>();
    testsupport::FillSearchEngine(*engine, names, false);
    toolkit::SearchGroup& all = *engine->GetGroup(u"", false);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    engine->BuildWordIndex(all);
    const auto indexed = std::chrono::steady_clock::now();
    engine->BuildPrefixGroups(all, 0);
    const auto sorted = std::chrono::steady_clock::now();
    state.PauseTiming();
    indexMs += std::chrono::duration<double, std::milli>(indexed - start).count();
    prefixMs += std::chrono::duration<double, std::milli>(sorted - indexed).count();
    bytes = engine->MemoryBytes();
    engine.reset();
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["index_ms"] = indexMs / runs;
  state.counters["prefix_ms"] = prefixMs / runs;
  state.counters["bytes_per_item"] = static_cast<double>(bytes) / static_cast<double>(names.size());
}
BENCHMARK(BM_BuildIndex)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_Typing(benchmark::State& state) {
  LoadKeypad();
  const bool t9 = state.range(1) != 0;
  const std::vector<std::u16string>& names = Names(static_cast<size_t>(state.range(0)));
  toolkit::CSearchEngine engine;
  testsupport::FillSearchEngine(engine, names);
  engine.BuildPrefixGroups(*engine.GetGroup(u"", false), 0);
  toolkit::CSearchQuery query;
  query.SetEngine(&engine, u"");
  query.SetT9(t9);
  const Keystroke* begin = t9 ? std::begin(kT9Typing) : std::begin(kPlainTyping);
  const Keystroke* end = t9 ? std::end(kT9Typing) : std::end(kPlainTyping);
  std::map<std::string, std::vector<double>> timesUs;
  std::map<std::string, size_t> resultCounts;
  for (auto _ : state) {
    for (const Keystroke* key = begin; key != end; ++key) {
      const auto start = std::chrono::steady_clock::now();
      query.Search(key->text);
      const auto stop = std::chrono::steady_clock::now();
      timesUs[key->kind].push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      resultCounts[key->kind] = query.Results().size();
    }
    // Back to the whole list, as clearing the text does; the next first letter searches anew.
    query.Search(u"");
  }
  for (auto& [kind, times] : timesUs) {
    std::sort(times.begin(), times.end());
    state.counters[kind + "_median_us"] = times[times.size() / 2];
    state.counters[kind + "_worst_us"] = times.back();
    state.counters[kind + "_results"] = static_cast<double>(resultCounts[kind]);
  }
}
BENCHMARK(BM_Typing)
    ->ArgsProduct({{10000, 100000, 300000}, {0, 1}})
    ->ArgNames({"names", "t9"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
