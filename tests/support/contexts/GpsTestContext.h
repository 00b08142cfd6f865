// A GPS context for tests: the GPS level as the program has it (port, threads, guidance
// stand-in, trail, position log, painting), with what it calls upwards counted and waitable.
//
// The GPS threads run for real, so a test waits for their results instead of sleeping:
// WaitFor(predicate) blocks until the predicate holds, re-testing it after every read pass,
// guidance step, silence notice and jam-report request (or gives up after a generous time-out).
//
// The map pass is not drawn: DrawView records the rotation each frame was painted at and, when
// a clock is given, moves it by drawCostMs, so that the screen level measures that long a
// redraw.
//
// SharedFakeClock is the fake clock for tests whose clock is read by the GPS threads while the
// test moves it: its tick count is atomic. Header-only, as the GPS library is linked only by
// the programs that use it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gps/context/jGPSContext.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"

namespace testsupport {

class SharedFakeClock final : public platform::Clock {
 public:
  explicit SharedFakeClock(uint32_t ticksMs = 1000) : m_ticksMs(ticksMs) {
    platform::SetClock(this);
  }
  ~SharedFakeClock() override { platform::SetClock(nullptr); }
  SharedFakeClock(const SharedFakeClock&) = delete;
  SharedFakeClock& operator=(const SharedFakeClock&) = delete;

  uint32_t TickCountMs() override { return m_ticksMs.load(); }
  platform::LocalDateTime LocalTime() override { return {2026, 3, 14, 9, 26, 53, 0, 6}; }
  void Advance(uint32_t ms) { m_ticksMs.fetch_add(ms); }

 private:
  std::atomic<uint32_t> m_ticksMs;
};

// Keeps the debug output (a context without its font file says so, a test font lacks most
// characters) out of the test's output while it lives.
class QuietDebugOutput {
 public:
  QuietDebugOutput() { platform::SetDebugOutputSink([](std::string_view) {}); }
  ~QuietDebugOutput() { platform::SetDebugOutputSink({}); }
  QuietDebugOutput(const QuietDebugOutput&) = delete;
  QuietDebugOutput& operator=(const QuietDebugOutput&) = delete;
};

class GpsTestContext : public jGPSContext {
 public:
  // Generous: a loaded machine under a sanitizer is slow, and a hang still fails in bounded time.
  static constexpr uint32_t kWaitMs = 20000;

  explicit GpsTestContext(platform::fw::PresentTarget* display = nullptr,
                          SharedFakeClock* clock = nullptr)
      : jGPSContext(display), m_clock(clock) {}
  ~GpsTestContext() override {
    StopGps();
    StopPowerThread();
  }

  int ReadNmea() override {
    const int result = jGPSContext::ReadNmea();
    Count(m_passes);
    return result;
  }
  int GuidanceStep() override {
    Count(m_stepsStarted);
    const int result = jGPSContext::GuidanceStep();
    Count(m_steps);
    return result;
  }
  void OnGpsSilence(uint32_t limitMs, uint32_t lastFixMs) override {
    jGPSContext::OnGpsSilence(limitMs, lastFixMs);
    Count(m_silences);
  }
  int RequestJamReport(int32_t chart) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_jamReports.push_back(chart);
      ++m_generation;
    }
    m_cv.notify_all();
    return 1;
  }
  void OnNamedEvent(const char16_t* name, int /*flag*/) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.emplace_back(name);
  }
  int DrawView(DeviceContext /*dc*/, int32_t /*left*/, int32_t /*top*/, int32_t /*right*/,
               int32_t /*bottom*/) override {
    paintedRotations.push_back(GetRotation());
    if (m_clock != nullptr) m_clock->Advance(drawCostMs);
    return 1;
  }

  // Blocks until done() holds (re-tested after each counted event); false after timeoutMs.
  template <class Predicate>
  bool WaitFor(Predicate done, uint32_t timeoutMs = kWaitMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      uint64_t seen = 0;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        seen = m_generation;
      }
      // Tested without the lock (it may ask this object); an event meanwhile changes the
      // generation, so none is missed.
      if (done()) return true;
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!m_cv.wait_until(lock, deadline, [&] { return m_generation != seen; })) {
        lock.unlock();
        return done();
      }
    }
  }

  int Passes() const { return m_passes.load(); }
  int Steps() const { return m_steps.load(); }
  int StepsStarted() const { return m_stepsStarted.load(); }
  int Silences() const { return m_silences.load(); }
  std::vector<int32_t> JamReports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jamReports;
  }
  std::vector<std::u16string> Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
  }

  // Painting (user-interface thread only).
  uint32_t drawCostMs = 0;
  std::vector<double> paintedRotations;

 private:
  void Count(std::atomic<int>& counter) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      counter.fetch_add(1);
      ++m_generation;
    }
    m_cv.notify_all();
  }

  SharedFakeClock* m_clock;
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  uint64_t m_generation = 0;  // counts the events
  std::atomic<int> m_passes{0};
  std::atomic<int> m_steps{0};
  std::atomic<int> m_stepsStarted{0};
  std::atomic<int> m_silences{0};
  std::vector<int32_t> m_jamReports;
  std::vector<std::u16string> m_events;
};

}  // namespace testsupport
