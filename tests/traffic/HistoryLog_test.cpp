/*
 * Exercises the history log's open, write and close calls against a temporary program folder:
 * trimming an overlong file when it is opened, the timestamped line format, masking of control
 * characters, cutting long messages, writes through closed handles, handles sharing one stream,
 * and whole lines under concurrent writers. A fake clock fixes each line's timestamp prefix.
 * OpenAndClose returns the file's text after a single open and close, which is when the trim runs.
 */
#include "traffic/HistoryLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::ReadFileText;

// Lines of "line NNNNN\n" until size bytes; the last line may be cut.
std::string NumberedLines(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %05d\n", i);
    text += line;
  }
  // Each line is 11 bytes. For 0x9000 (36864) bytes the loop builds 3352 lines (36872 bytes), and
  // the resize drops the last 8 bytes.
  text.resize(size);
  return text;
}

std::string OpenAndClose() {
  HistoryLog log = 0;
  // A zero handle counts as closed. Open and close must both return 1, so the file is complete
  // before it is read.
  EXPECT_EQ(OpenHistoryLog(log), 1);
  EXPECT_EQ(CloseHistoryLog(log), 1);
  return ReadFileText(HistoryLogPath());
}

TEST(HistoryLog, TrimsOnlyAnOverlongLogToItsLastWholeLines) {
  testsupport::ScopedProgramFolder folder;
  const size_t keep = static_cast<size_t>(kHistoryKeepBytes);
  // Offsets below are relative to the tail, meaning the last keep bytes of a 0x9000-byte file. A
  // trimmed log keeps only what follows the tail's first LF.
  std::string lfEndsFirstBlock(0x9000, 'x');
  lfEndsFirstBlock[0x9000 - keep + 4095] = '\n';  // the last byte of the tail's first 4096
  std::string lfLate(0x9000, 'y');
  lfLate[0x9000 - keep + 5000] = '\n';
  const std::string lines = NumberedLines(0x9000);
  // The tail of the numbered text starts mid-line, so the expected result begins just past its
  // first LF.
  const std::string firstLf = lines.substr(0x9000 - keep);
  struct Case {
    const char* label;
    std::string before;
    std::string after;
  };
  // A file of 0x8FFF bytes is left as it is, while one byte more triggers the trim. A tail with no
  // LF is kept whole. In the CR LF case, the CR and LF sit at tail offsets 10 and 11, so keep
  // minus 12 bytes remain.
  const Case cases[] = {
      {"at the limit", NumberedLines(0x8FFF), NumberedLines(0x8FFF)},
      {"one byte over", lines, firstLf.substr(firstLf.find('\n') + 1)},
      {"LF ends the first block", lfEndsFirstBlock, std::string(keep - 4096, 'x')},
      {"first LF further in", lfLate, std::string(keep - 5001, 'y')},
      {"no LF in the tail", std::string(0x10000, 'z'), std::string(keep, 'z')},
      {"CR LF lines", std::string(0x9000, '\r').replace(0x9000 - keep + 10, 2, "\r\n"), std::string(keep - 12, '\r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case rewrites the file, so every open starts from that case's own contents.
    ASSERT_TRUE(platform::WriteFileAtomically(HistoryLogPath(), c.before));
    EXPECT_EQ(OpenAndClose(), c.after);
  }
}

TEST(HistoryLog, IsCreatedPrivateAndWritesDatedLines) {
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock({2026, 3, 4, 5, 6, 7, 0, 3});
  HistoryLog log = 0;
  ASSERT_EQ(OpenHistoryLog(log), 1);
  EXPECT_EQ(LogLine(log, "ARI - connected to %s:%d", "traffic.example", 4500), 1);
  // The embedded newline and the 0x7f byte each come out as '?', so one message cannot produce two
  // lines.
  EXPECT_EQ(LogLine(log, "line\nforged\x7f"), 1);
  EXPECT_EQ(LogLineW(log, u"ARI - notice %s, %d", u"Москва", 2), 1);
  EXPECT_EQ(CloseHistoryLog(log), 1);
  // Closing resets the handle to 0.
  EXPECT_EQ(log, 0);
  EXPECT_EQ(ReadFileText(HistoryLogPath()),
            "2026-03-04 05:06:07 ARI - connected to traffic.example:4500\n"
            "2026-03-04 05:06:07 line?forged?\n"
            "2026-03-04 05:06:07 ARI - notice \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, 2\n");
  const auto perms = std::filesystem::status(platform::ToNativePath(HistoryLogPath())).permissions();
  // Masking with perms::all drops type bits; only owner read and write may remain.
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(HistoryLog, LongMessagesAreCutOnACharacterBoundary) {
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  const std::string ascii(kMaxHistoryMessageBytes - 1, 'a');
  const std::u16string wide = std::u16string(kMaxHistoryMessageBytes - 1, u'b') + u"ЖЖ";
  HistoryLog log = 0;
  ASSERT_EQ(OpenHistoryLog(log), 1);
  LogLine(log, "%s\xD0\x96\xD0\x96", ascii.c_str());  // "ЖЖ" would end past the limit
  LogLineW(log, u"%s", wide.c_str());
  CloseHistoryLog(log);
  std::istringstream lines(ReadFileText(HistoryLogPath()));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // substr(20) skips the 19-character timestamp and the space after it. The two-byte characters do
  // not fit after kMaxHistoryMessageBytes-1 bytes, so both are dropped whole.
  EXPECT_EQ(line.substr(20), ascii);
  ASSERT_TRUE(std::getline(lines, line));
  // The wide message is cut the same way after conversion to UTF-8.
  EXPECT_EQ(line.substr(20), std::string(kMaxHistoryMessageBytes - 1, 'b'));
}

TEST(HistoryLog, ClosedHandlesWriteNothing) {
  testsupport::ScopedProgramFolder folder;
  HistoryLog log = 0;
  EXPECT_EQ(LogLine(log, "dropped"), 0);
  EXPECT_EQ(LogLineW(log, u"dropped"), 0);
  EXPECT_EQ(CloseHistoryLog(log), 1);
  EXPECT_EQ(log, 0);
  EXPECT_FALSE(platform::FileExists(HistoryLogPath()));
}

TEST(HistoryLog, HandlesShareOneStreamUntilTheLastCloses) {
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  HistoryLog first = 0;
  HistoryLog second = 0;
  ASSERT_EQ(OpenHistoryLog(first), 1);
  EXPECT_EQ(OpenHistoryLog(first), 1);  // already open: no second reference
  ASSERT_EQ(OpenHistoryLog(second), 1);
  LogLine(first, "one");
  EXPECT_EQ(CloseHistoryLog(first), 1);
  // A closed handle writes nothing even while another handle keeps the stream open.
  EXPECT_EQ(LogLine(first, "dropped"), 0);
  EXPECT_EQ(LogLine(second, "two"), 1);
  EXPECT_EQ(CloseHistoryLog(second), 1);
  // Closing an already closed handle still reports 1.
  EXPECT_EQ(CloseHistoryLog(second), 1);
  EXPECT_EQ(ReadFileText(HistoryLogPath()), "2026-03-14 09:26:53 one\n2026-03-14 09:26:53 two\n");
}

TEST(HistoryLog, ConcurrentWritersKeepLinesWhole) {
  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 500;
  // Held throughout: a writer opening after another closed would trim the grown log.
  HistoryLog holder = 0;
  ASSERT_EQ(OpenHistoryLog(holder), 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HistoryLog log = 0;
      OpenHistoryLog(log);
      for (int i = 0; i < kLinesEach; ++i) LogLine(log, "thread %d line %03d %s", t, i, "payload");
      CloseHistoryLog(log);
    });
  }
  for (auto& thread : threads) thread.join();
  CloseHistoryLog(holder);
  std::istringstream lines(ReadFileText(HistoryLogPath()));
  std::set<std::pair<int, int>> seen;  // (thread, line): each exactly once, each whole
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    int thread = -1;
    int index = -1;
    int end = 0;
    // %n stores the count of characters consumed only when the whole pattern matched, and it is
    // not counted in the return value. Requiring exactly 2 fields with end equal to the line size
    // rejects any line with text spliced into or after it.
    const int fields = std::sscanf(line.c_str(), "2026-03-14 09:26:53 thread %d line %d payload%n",
                                   &thread, &index, &end);
    EXPECT_TRUE(fields == 2 && static_cast<size_t>(end) == line.size()) << line;
    seen.insert({thread, index});
    ++count;
  }
  // 4 threads times 500 lines gives 2000. A set of that size plus a count of 2000 means no line
  // was lost or duplicated.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
  EXPECT_EQ(count, kThreads * kLinesEach);
}

}  // namespace
