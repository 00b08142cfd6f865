// Receiving traffic messages.
//  - BM_ReceiveFilePackage: a 20 MB `CFilePackage` (the size of a large map update) framed and
//    sent over loopback TCP by a server thread, again and again, and loaded with
//    `CTcpConnection::ReceiveObject` on the benchmark's thread: framing, the growing receive
//    buffer and the archive reader together. bytes_per_second is the received message rate
//    (aim: at least 500 MB/s).
//  - BM_CheckUpdatesStoresJamFile: one whole `CheckUpdates` conversation with the fake server
//    over loopback that hands out a 20 MB jam file, checked, written and renamed into the
//    program folder (aim: under 0.3 s). peak_growth_per_file is how much the process's peak
//    resident memory rose during the conversation, as a multiple of the file (aim: below 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/map/update/jJamFormat.h"
#include "platform/CancelSignal.h"
#include "platform/net/TcpSocket.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CTcpConnection.h"
#include "traffic/CheckUpdates.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr size_t kPackageBytes = 20u << 20;
constexpr uint32_t kServerWaitMs = 30000;

void BM_ReceiveFilePackage(benchmark::State& state) {
  std::vector<uint8_t> data(kPackageBytes);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131);
  const std::vector<uint8_t> frame =
      testsupport::WireFrame(testsupport::WireFilePackageBody(u"update.prod.upd", 1765584000, data));

  platform::TcpListener listener;
  if (!listener.Listen()) {
    state.SkipWithError("no loopback listener");
    return;
  }
  platform::CancelSignal stop;
  std::thread server([&] {
    platform::TcpSocket socket;
    if (listener.Accept(kServerWaitMs, &stop, &socket) != platform::NetResult::kOk) return;
    while (socket.SendAll(frame.data(), frame.size(), kServerWaitMs, &stop) == platform::NetResult::kOk) {
    }
  });

  CTcpConnection connection;
  if (!connection.Connect("127.0.0.1", listener.Port())) {
    state.SkipWithError("cannot connect");
  } else {
    for (auto _ : state) {
      CFilePackage package;
      if (!connection.ReceiveObject(package) || package.data.size() != kPackageBytes) {
        state.SkipWithError("package not received");
        break;
      }
      benchmark::DoNotOptimize(package.data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
  }
  stop.Fire();
  server.join();
}
BENCHMARK(BM_ReceiveFilePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kCheckStepMs = 10000;

// A version-3 jam file of about kPackageBytes.
std::vector<uint8_t> LargeJamFile() {
  mapwriter::JamFileWriter writer;
  writer.Kind('M').Version(3).Name("Bench").MapVersion(1);
  const size_t records = kPackageBytes / kJamV3RecordBytes;
  for (size_t i = 0; i < records; ++i) {
    writer.Record({static_cast<int32_t>(i + 1), static_cast<int32_t>(i % 90), -1, 0.0, 0});
  }
  const std::string bytes = writer.Bytes();
  return {bytes.begin(), bytes.end()};
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or 0.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

void BM_CheckUpdatesStoresJamFile(benchmark::State& state) {
  testsupport::ScopedProgramFolder folder;
  const std::vector<uint8_t> jam = LargeJamFile();
  // The names block of the one map "Bench.dcm": count 1, 9 characters, UTF-16LE.
  std::vector<uint8_t> names = testsupport::WireU32(1);
  names.push_back(9);
  for (const char c : std::string("Bench.dcm")) names.insert(names.end(), {static_cast<uint8_t>(c), 0});
  const testsupport::TrafficStep package = testsupport::TrafficStep::SendFramedPackage(u"Bench.jam", 1765584000, jam);
  double worstGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    using testsupport::TrafficStep;
    std::vector<testsupport::TrafficScript> scripts = {
        {TrafficStep::Expect({'D', 'K', '0', '3'}), TrafficStep::SendByte(0x33), TrafficStep::ReadFramed(0x33),
         TrafficStep::SendU16(1), TrafficStep::Expect(names)}};
    scripts[0].push_back(TrafficStep::SendU16(3));
    scripts[0].push_back(TrafficStep::ReadU16());
    scripts[0].push_back(package);
    scripts[0].push_back(TrafficStep::ReadU16());
    scripts[0].push_back(TrafficStep::SendU16(5));
    testsupport::FakeTrafficServer server(std::move(scripts), kCheckStepMs);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = StatusKb("VmRSS");
    std::vector<std::u16string> notices;
    state.ResumeTiming();
    const uint32_t result = traffic::CheckUpdates(u"/maps/Bench.dcm", nullptr, u"127.0.0.1", server.Port(), u"user",
                                                  u"secret", false, 60, 0, 0, 0, false, notices, kCheckStepMs);
    state.PauseTiming();
    if (result != traffic::kUpdateFirstJam) {
      state.SkipWithError("the jam file was not stored");
      break;
    }
    const long peak = StatusKb("VmHWM");
    if (peak > 0 && before > 0) {
      worstGrowth = std::max(worstGrowth, static_cast<double>(peak - before) * 1024.0 / static_cast<double>(jam.size()));
    }
    server.WaitDone();
    state.ResumeTiming();
  }
  state.counters["peak_growth_per_file"] = worstGrowth;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(jam.size()));
}
BENCHMARK(BM_CheckUpdatesStoresJamFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
