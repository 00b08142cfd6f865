// Parse throughput of the NMEA path, over the five real receiver captures concatenated
// (../shared/testdata/nmea, about 80 KB; ORTNAV_TESTDATA_DIR overrides where it is looked for).
//  - BM_NmeaParseCaptures: the bytes cut into sentences and every "RMC" and "GGA" parsed into
//    the fix record, as nmea-dump does. The cost per byte of the parser itself.
//  - BM_NmeaReadPasses: the same bytes through the reader's passes, handed over in the port's
//    1024-byte reads, 20 reads per pass (a receiver's burst); each pass parses its last "RMC"
//    and "GGA". The cost per byte of the reader thread.
// Counters: bytes_per_second (shown as MB/s), sentences per second for the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaAssembler.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "engine/gps/nmea/jNmeaReader.h"

namespace {

std::string DataDir() {
  if (const char* dir = std::getenv("ORTNAV_TESTDATA_DIR")) return std::string(dir) + "/nmea/";
  // The shared folder sits beside the checkout: <checkout>/bench/this file -> <checkout>/..
  std::string here = __FILE__;
  here.erase(here.find_last_of('/') + 1);
  return here + "../../../shared/testdata/nmea/";
}

const std::string& Captures() {
  static const std::string bytes = [] {
    std::string all;
    for (const char* name :
         {"bu353s4.log", "haicom-305N.log", "neo-m8n.log", "nmea-rtk.log", "quectel.log"}) {
      std::ifstream in(DataDir() + name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      all += text.str();
    }
    return all;
  }();
  return bytes;
}

class ParseAll final : public jNmeaSentenceSink {
 public:
  void OnSentence(std::string_view sentence) override {
    ++sentences;
    used += ParseSentence(sentence, record, sentences);
  }
  jGpsFixRecord record;
  uint32_t sentences = 0;
  int used = 0;
};

void BM_NmeaParseCaptures(benchmark::State& state) {
  const std::string& bytes = Captures();
  if (bytes.empty()) {
    state.SkipWithError("NMEA captures not found (set ORTNAV_TESTDATA_DIR)");
    return;
  }
  int64_t sentences = 0;
  for (auto _ : state) {
    jNmeaAssembler assembler;
    ParseAll sink;
    assembler.Feed(bytes, sink);
    benchmark::DoNotOptimize(sink.used);
    sentences += sink.sentences;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["sentences"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NmeaParseCaptures);

// The port as a memory stream: 20 reads of 1024 bytes, then "nothing now", which ends a pass.
class MemoryPort final : public jNmeaHost {
 public:
  explicit MemoryPort(const std::string& bytes) : m_bytes(bytes) {}
  int ReadPort(uint8_t* buffer, int capacity) override {
    if (m_at >= m_bytes.size() || ++m_readsThisPass > kReadsPerPass) {
      m_readsThisPass = 0;
      return 0;
    }
    const size_t count = std::min(m_bytes.size() - m_at, static_cast<size_t>(capacity));
    std::memcpy(buffer, m_bytes.data() + m_at, count);
    m_at += count;
    return static_cast<int>(count);
  }
  uint32_t TickMs() override { return 1000; }
  bool Drained() const { return m_at >= m_bytes.size(); }

 private:
  static constexpr int kReadsPerPass = 20;
  const std::string& m_bytes;
  size_t m_at = 0;
  int m_readsThisPass = 0;
};

void BM_NmeaReadPasses(benchmark::State& state) {
  const std::string& bytes = Captures();
  if (bytes.empty()) {
    state.SkipWithError("NMEA captures not found (set ORTNAV_TESTDATA_DIR)");
    return;
  }
  for (auto _ : state) {
    MemoryPort port(bytes);
    jNmeaReader reader(port);
    while (!port.Drained()) benchmark::DoNotOptimize(reader.ReadNmea());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_NmeaReadPasses);

}  // namespace
