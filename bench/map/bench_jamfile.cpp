// Decoding jam files.
//  - BM_ParseJamFileV4: one version-4 file of one million records, spread over the six column
//    groups, each column in its smallest packed encoding (road references ascending with small
//    gaps, speeds 0..120, time offsets in whole minutes, small fourth values), parsed from
//    memory. This is the jam loader's decoding cost for the largest file the format allows.
//  - BM_ParseJamFileV4Raw: the same records with every column raw, for the cost of the
//    bit-packed encodings against plain copies.
// Counters: records, file_mb (the file's size), peak_mb (the engine bytes the decoder held at
// once, from its own accounting: the record array and one scratch column).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "engine/map/update/jJamFile.h"
#include "tools/mapwriter/JamFileWriter.h"

namespace {

using mapwriter::JamEncoding;
using mapwriter::JamFileWriter;
using mapwriter::JamGroup;

constexpr int kRecords = 1000000;
// Groups in file order; the third and sixth carry both directions and are the largest.
constexpr int kGroupRecords[kJamGroupCount] = {150000, 150000, 250000, 100000, 100000, 250000};

std::string MillionRecordFile(JamEncoding encoding) {
  std::mt19937 rng(1);
  JamFileWriter writer;
  writer.Name("Bench").MapVersion(20240101);
  int32_t road = 1;
  for (int g = 0; g < kJamGroupCount; ++g) {
    JamGroup group;
    group.baseTimeDays = 45500.25;
    group.encoding.fill(encoding);
    for (int i = 0; i < kGroupRecords[g]; ++i) {
      road += 1 + static_cast<int32_t>(rng() % 16);
      group.records.push_back(
          {road, static_cast<int32_t>(rng() % 121), static_cast<int32_t>(rng() % 121),
           static_cast<int32_t>(rng() % 240) * 60, static_cast<int32_t>(rng() % 8)});
    }
    writer.Group(g, group);
  }
  return writer.Bytes();
}

void RunParse(benchmark::State& state, const std::string& bytes) {
  jJamFile file;
  for (auto _ : state) {
    const int32_t ok = file.Parse(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(file.Records());
    if (ok != 1 || file.Count() != kRecords) {
      state.SkipWithError("the file did not parse");
      return;
    }
  }
  state.counters["records"] = kRecords;
  state.counters["file_mb"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_mb"] = static_cast<double>(file.PeakBytes()) / 1e6;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ParseJamFileV4(benchmark::State& state) {
  static const std::string bytes = MillionRecordFile(JamEncoding::kSmallest);
  RunParse(state, bytes);
}
BENCHMARK(BM_ParseJamFileV4)->Unit(benchmark::kMillisecond);

void BM_ParseJamFileV4Raw(benchmark::State& state) {
  static const std::string bytes = MillionRecordFile(JamEncoding::kRaw);
  RunParse(state, bytes);
}
BENCHMARK(BM_ParseJamFileV4Raw)->Unit(benchmark::kMillisecond);

}  // namespace
