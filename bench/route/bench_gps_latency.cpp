// Latency of the GPS reader: from the last byte of an "RMC" sentence written to a real
// pseudo-terminal to the fix being published in the fix record by the running reader thread
// (the GPS context's threads as the program runs them, the port opened and configured as a
// receiver's). One sentence at a time, each waited for, 1000 sentences per run.
// Counters: median_us and worst_us (microseconds), and sentences.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/gps/context/jGPSContext.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "tests/support/builders/NmeaBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 97;
constexpr int kSentences = 1000;
constexpr uint32_t kWriteWaitMs = 10000;
constexpr auto kArrivalWait = std::chrono::seconds(10);

// Notes the moment each pass published a new receiver time.
class TimedContext final : public jGPSContext {
 public:
  TimedContext() : jGPSContext(nullptr) {}
  ~TimedContext() override {
    StopGps();
    StopPowerThread();
  }

  int ReadNmea() override {
    const int result = jGPSContext::ReadNmea();
    const int32_t timeMs = FixRecord().Snapshot().utcTimeMs;
    if (timeMs != m_seenTimeMs) {
      const Clock::time_point now = Clock::now();
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seenTimeMs = timeMs;
        m_publishedAt = now;
      }
      m_cv.notify_all();
    }
    return result;
  }

  // Waits until the receiver time timeMs was published; its moment, or false on time-out.
  bool WaitPublished(int32_t timeMs, Clock::time_point* at) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cv.wait_for(lock, kArrivalWait, [&] { return m_seenTimeMs == timeMs; })) return false;
    *at = m_publishedAt;
    return true;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int32_t m_seenTimeMs = 0;  // reader thread only, and under the lock for the waiter
  Clock::time_point m_publishedAt;
};

void BM_GpsFixLatencyThroughPty(benchmark::State& state) {
  for (auto _ : state) {
    platform::PseudoTerminal pty;
    if (!pty.Open() || !platform::SetSerialPortDevice(kPort, pty.SlavePath())) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    TimedContext context;
    context.SetPort(kPort, kDefaultBaudIndex);
    if (context.StartGps() != 1) {
      state.SkipWithError("the GPS did not start on the pseudo-terminal");
      return;
    }
    std::vector<double> latenciesUs;
    latenciesUs.reserve(kSentences);
    for (int i = 0; i < kSentences; ++i) {
      // A distinct receiver time for each sentence: hhmmss.ss walking through the day.
      char time[16];
      std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", 10 + i / 6000, i / 100 % 60,
                    i % 60, i % 100);
      testsupport::RmcFields fields;
      fields.time = time;
      const std::string sentence = testsupport::RmcSentence(fields) + "\r\n";
      const int32_t expectedMs = static_cast<int32_t>(std::strtod(time, nullptr) * 1000.0 + 0.5);
      const Clock::time_point written = Clock::now();
      if (pty.Write(sentence.data(), sentence.size(), kWriteWaitMs) !=
          static_cast<long>(sentence.size())) {
        state.SkipWithError("write failed");
        return;
      }
      Clock::time_point published;
      if (!context.WaitPublished(expectedMs, &published)) {
        state.SkipWithError("a fix did not arrive");
        return;
      }
      latenciesUs.push_back(
          std::chrono::duration<double, std::micro>(published - written).count());
    }
    context.StopGps();
    platform::ResetSerialPortTable();

    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["worst_us"] = latenciesUs.back();
    state.counters["sentences"] = static_cast<double>(latenciesUs.size());
  }
}
BENCHMARK(BM_GpsFixLatencyThroughPty)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
