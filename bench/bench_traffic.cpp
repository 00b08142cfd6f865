// Receiving traffic messages.
//  - BM_ReceiveFilePackage: a 20 MB `CFilePackage` (the size of a large map update) framed and
//    sent over loopback TCP by a server thread, again and again, and loaded with
//    `CTcpConnection::ReceiveObject` on the benchmark's thread: framing, the growing receive
//    buffer and the archive reader together. bytes_per_second is the received message rate
//    (aim: at least 500 MB/s).
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/TcpSocket.h"
#include "tests/support/FakeTrafficServer.h"
#include "traffic/CFilePackage.h"
#include "traffic/CTcpConnection.h"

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

}  // namespace
