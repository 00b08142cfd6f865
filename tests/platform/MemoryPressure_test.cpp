/*
 * Checks the memory pressure test and the watch that turns readings into requests. MemAvailableLow
 * is tried as a plain function on meminfo text with a share of 5. Each watch test builds
 * MemoryPressureOptions that point at a temporary meminfo file, a pipe or the machine's own files.
 * It then starts a watch with a counting callback and waits on that count and on Readings(). A
 * watch with no readable source refuses to start.
 */
#include "platform/MemoryPressure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/support/fakes/FakeProcFile.h"
#include "tests/support/program/TempFolder.h"

namespace memory_pressure_test {

using namespace platform;

namespace {

using testsupport::WaitFor;

void WriteText(const std::string& path, const std::string& text) {
  testsupport::ReplaceTableText(path, text);
}

// Only MemTotal and MemAvailable vary between cases, so for example Meminfo(1000000, 49999) gives
// 49999 kB available out of 1000000 kB.
std::string Meminfo(uint64_t totalKb, uint64_t availableKb) {
  return "MemTotal:       " + std::to_string(totalKb) +
         " kB\nMemFree:          1000 kB\nMemAvailable:   " + std::to_string(availableKb) +
         " kB\nBuffers:           10 kB\n";
}

}  // namespace

// Expects a reading to be low only when MemAvailable is strictly under the share, and never low
// when the text gives no usable figures.
TEST(MemAvailable, IsLowUnderTheShareOfTheTotalAndNeverWhenUnreadable) {
  struct Case {
    const char* label;
    std::string text;
    bool low;
  };
  // 5% of 1000000 kB is 50000 kB, so 50000 is not low and 49999 is. A missing line, a value that
  // does not parse, a zero total or empty text all read as not low.
  const Case cases[] = {
      {"plenty", Meminfo(1000000, 500000), false},
      {"just at 5%", Meminfo(1000000, 50000), false},
      {"under 5%", Meminfo(1000000, 49999), true},
      {"none left", Meminfo(1000000, 0), true},
      {"no MemAvailable line", "MemTotal: 1000 kB\nMemFree: 1 kB\n", false},
      {"no MemTotal line", "MemAvailable: 1 kB\n", false},
      {"garbage value", "MemTotal: 1000 kB\nMemAvailable: x kB\n", false},
      {"zero total", Meminfo(0, 0), false},
      {"empty", "", false},
  };
  // The 5 is the share in percent that the available memory is compared against.
  for (const Case& c : cases) EXPECT_EQ(MemAvailableLow(c.text, 5), c.low) << c.label;
}

// Needs the threads label: the watch's thread.
TEST(MemoryPressureWatch, WithoutTheKernelsTriggerAFallOfMemAvailableIsOneRequest) {
  testsupport::TempFolder temp;
  const std::string meminfo = temp.NativePath() + "/meminfo";
  WriteText(meminfo, Meminfo(1000000, 10000));
  std::atomic<int> requests{0};
  MemoryPressureOptions options;
  // No file exists at this path, so the trigger cannot be armed and the watch falls back to
  // reading meminfo every 5 ms.
  options.pressurePath = temp.NativePath() + "/no-pressure";
  options.meminfoPath = meminfo;
  options.periodMs = 5;
  MemoryPressureWatch watch([&] { ++requests; }, options);
  ASSERT_TRUE(watch.Start());
  EXPECT_EQ(watch.Source(), MemoryPressureSource::Available);
  // When the watch falls back, TriggerError keeps a nonzero reason for why the trigger was not
  // used.
  EXPECT_NE(watch.TriggerError(), 0);
  // The first reading, 10000 of 1000000 kB, is 1% and therefore low, so it makes the first
  // request.
  ASSERT_TRUE(WaitFor([&] { return requests.load() == 1; }));

  // Memory comes back, then runs short again: a second request, not one for every reading.
  WriteText(meminfo, Meminfo(1000000, 900000));
  const uint32_t readings = watch.Readings();
  ASSERT_TRUE(WaitFor([&] { return watch.Readings() >= readings + 2; }));  // one began after
  // The count is still one, because readings with plenty of memory never ask for anything.
  EXPECT_EQ(requests.load(), 1);
  WriteText(meminfo, Meminfo(1000000, 1000));
  // A fall to 1000 kB (0.1%) after a good reading is a new fall, so it makes the second request.
  ASSERT_TRUE(WaitFor([&] { return requests.load() == 2; }));
  const uint32_t lowReadings = watch.Readings();
  ASSERT_TRUE(WaitFor([&] { return watch.Readings() >= lowReadings + 2; }));
  // Two more low readings add nothing: a request comes only on the fall into low memory.
  EXPECT_EQ(requests.load(), 2);
  watch.Stop();
}

// With an event descriptor handed over, the watch uses it in place of the trigger and meminfo,
// whose path here does not exist. Each byte written makes the read end readable and gives one
// request.
TEST(MemoryPressureWatch, AHandedOverDescriptorsReadabilityIsTheRequest) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<int> requests{0};
  MemoryPressureOptions options;
  options.eventDescriptor = fds[0];
  options.meminfoPath = "/nonexistent";
  MemoryPressureWatch watch([&] { ++requests; }, options);
  ASSERT_TRUE(watch.Start());
  EXPECT_EQ(watch.Source(), MemoryPressureSource::EventDescriptor);
  ASSERT_EQ(write(fds[1], "p", 1), 1);
  ASSERT_TRUE(WaitFor([&] { return requests.load() == 1; }));
  ASSERT_EQ(write(fds[1], "p", 1), 1);
  ASSERT_TRUE(WaitFor([&] { return requests.load() == 2; }));
  // The writer goes: no request, and the watch still stops.
  close(fds[1]);
  // Stop still returns after the write end has closed, and the read end is closed by the test only
  // after Stop.
  watch.Stop();
  EXPECT_EQ(requests.load(), 2);
  close(fds[0]);
}

TEST(MemoryPressureWatch, TheKernelsTriggerIsArmedOrRefusedWithAReason) {
  // Whatever this machine's kernel allows, the watch starts on one source and says why it is
  // not the trigger.
  std::atomic<int> requests{0};
  // Uses the default options, so the watch looks at the machine's real pressure and meminfo files.
  MemoryPressureWatch watch([&] { ++requests; });
  ASSERT_TRUE(watch.Start());
  if (watch.Source() == MemoryPressureSource::Trigger) {
    EXPECT_EQ(watch.TriggerError(), 0);
  } else {
    EXPECT_EQ(watch.Source(), MemoryPressureSource::Available);
    EXPECT_NE(watch.TriggerError(), 0);
  }
  watch.Stop();
  // No source at all: nothing starts.
  MemoryPressureOptions none;
  none.pressurePath = "/nonexistent/pressure";
  none.meminfoPath = "/nonexistent/meminfo";
  MemoryPressureWatch nothing([&] { ++requests; }, none);
  EXPECT_FALSE(nothing.Start());
  EXPECT_EQ(nothing.Source(), MemoryPressureSource::None);
}

}  // namespace memory_pressure_test
