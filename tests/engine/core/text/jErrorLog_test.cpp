/*
 * Tests the error log kept beside the program: how its path comes from the executable's, one line
 * appended per call, dated lines stamped with the local time, trimming that bounds the whole file
 * and each line, silence when the file cannot be written, and the wide-format printf of
 * jErrorLogW. The fixture gives every test a temporary program folder and a fake clock. Log reads
 * back what was written.
 */
#include "engine/core/text/jErrorLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/files/Path.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/TempFolder.h"

namespace {

class ErrorLogTest : public ::testing::Test {
 protected:
  // Reads the whole log file. When no file exists, as in UnwritableLogIsIgnored, it reads as
  // "<missing>".
  std::string Log() const { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::ScopedProgramFolder m_folder;
  testsupport::FakeClock m_clock;
};

TEST(ErrorLogPath, ReplacesTheProgramsExtension) {
  struct Case {
    std::u16string executable, log;
  } const cases[] = {
      {u"/opt/nav/X.exe", u"/opt/nav/X.errors.txt"},
      {u"/opt/nav/ortnav", u"/opt/nav/ortnav.errors.txt"},
      {u"/opt/nav.d/ortnav", u"/opt/nav.d/ortnav.errors.txt"},  // a dot in a folder is no extension
      {u"/opt/nav/a.b.c", u"/opt/nav/a.b.errors.txt"},
  };
  for (const Case& c : cases) {
    // Only a dot after the last slash starts an extension, and only the last one counts: "a.b.c"
    // loses just ".c", and a name without one simply gets ".errors.txt" appended.
    EXPECT_EQ(jErrorLogPathFor(c.executable), c.log) << platform::ToNativePath(c.executable);
  }
}

TEST_F(ErrorLogTest, LivesBesideTheProgram) {
  EXPECT_EQ(platform::FolderPart(jErrorLogPath()), m_folder.Path());
  EXPECT_EQ(jErrorLogPath(), jErrorLogPathFor(platform::ExecutablePath()));
}

TEST_F(ErrorLogTest, AppendsOneLinePerCall) {
  jErrorLog("drawing 3D buildings - %d ms", 5001);
  jErrorLog("%s", "second");
  jErrorLog("no arguments");
  EXPECT_EQ(Log(), "drawing 3D buildings - 5001 ms\nsecond\nno arguments\n");
}

TEST_F(ErrorLogTest, DatedLinesStartWithTheLocalTime) {
  // The first line carries the fake clock's starting time. The stamp is year-month-day hour:minute
  // followed by " -- ", with seconds dropped.
  jErrorLogDated("cannot save %s", "/maps/a.mem.bin");
  m_clock.SetLocalTime({2027, 1, 2, 3, 4, 5, 0, 6});
  jErrorLogDated("cannot load ndx of %s", "Moscow");
  EXPECT_EQ(Log(),
            "2026-03-14 09:26 -- cannot save /maps/a.mem.bin\n"
            "2027-01-02 03:04 -- cannot load ndx of Moscow\n");
  // GetLocalDateTime reads the same fake clock, which keeps seconds that the log stamp omits.
  const jLocalDateTime now = GetLocalDateTime();
  EXPECT_EQ(now.year, 2027);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 2);
  EXPECT_EQ(now.hour, 3);
  EXPECT_EQ(now.minute, 4);
  EXPECT_EQ(now.second, 5);
}

TEST_F(ErrorLogTest, AFailureRepeatedAllSessionKeepsTheLogBoundedToItsNewestWholeLines) {
  // A line of a damaged chart's read failure, logged every frame of a long session.
  const std::string filler(180, 'c');
  int written = 0;
  for (; written < 4000; ++written) {
    jErrorLog("line %05d cannot read chart 3: %s", written, filler.c_str());
    if (written % 50 == 0) {
      ASSERT_LE(Log().size(), kMaxErrorLogBytes) << "after line " << written;
    }
  }
  const std::string log = Log();
  ASSERT_FALSE(log.empty());
  // Trimming keeps at least kKeptErrorLogBytes less 1024. The file starts at "line " and ends with
  // the last line written, so only whole lines are dropped, oldest first.
  EXPECT_GE(log.size(), kKeptErrorLogBytes - 1024);
  // Whole lines only, the newest kept.
  EXPECT_EQ(log.compare(0, 5, "line "), 0) << log.substr(0, 40);
  EXPECT_EQ(log.back(), '\n');
  const std::string last = "line 03999 cannot read chart 3: " + filler + "\n";
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  EXPECT_EQ(log.find("line 00000 "), std::string::npos);
}

TEST_F(ErrorLogTest, LongLinesAreCutOnACharacterBoundary) {
  const std::string ascii(5000, 'x');
  jErrorLog("%s", ascii.c_str());
  std::string log = Log();
  // One 5000-byte line is cut to kMaxErrorLineBytes - 2 characters and keeps its newline.
  EXPECT_EQ(log, std::string(kMaxErrorLineBytes - 2, 'x') + "\n");

  // The file is removed so the next read holds only the next line.
  std::remove(platform::ToNativePath(jErrorLogPath()).c_str());
  std::string cyrillic;
  for (int i = 0; i < 3000; ++i) cyrillic += "\xD0\x96";  // 'Ж', two bytes each
  jErrorLogDated("a%s", cyrillic.c_str());                   // odd prefix: a cut would split one
  log = Log();
  ASSERT_LE(log.size(), kMaxErrorLineBytes);
  ASSERT_EQ(log.back(), '\n');
  const std::string prefix = "2026-03-14 09:26 -- a";
  ASSERT_EQ(log.compare(0, prefix.size(), prefix), 0);
  const std::string rest = log.substr(prefix.size(), log.size() - prefix.size() - 1);
  // Each 'Ж' takes two bytes, so an even length after the odd-length prefix shows the cut fell
  // between characters.
  EXPECT_EQ(rest.size() % 2, 0u) << "a character was split";
  EXPECT_EQ(rest, cyrillic.substr(0, rest.size()));
  // The cut gives up at most one character's bytes below the line bound.
  EXPECT_GE(log.size(), kMaxErrorLineBytes - 2);
}

TEST_F(ErrorLogTest, UnwritableLogIsIgnored) {
  // A program folder that does not exist makes the log unopenable. Restoring it afterwards shows
  // that neither the narrow nor the wide call created a file.
  platform::SetProgramFolder(m_folder.Path() + u"missing/folder/");
  jErrorLog("lost %d", 1);  // must neither crash nor create anything
  jErrorLogW(u"lost %d", 2);
  platform::SetProgramFolder(m_folder.Path());
  EXPECT_EQ(Log(), "<missing>");
}

TEST_F(ErrorLogTest, WideFormatsTakeWideText) {
  // Captured by the lambda, so jErrorLogW receives a null wide string and prints "(null)".
  const char16_t* nullWide = nullptr;
  struct Case {
    const char* label;
    std::function<void()> write;
    std::string expected;
  } const cases[] = {
      {"wide text", [] { jErrorLogW(u"no access to %s", u"/карта/Москва.dcm"); },
       "no access to /карта/Москва.dcm"},
      {"wide format text", [] { jErrorLogW(u"Нет доступа к %ls", u"X"); }, "Нет доступа к X"},
      {"8-bit text", [] { jErrorLogW(u"[%hs]", "narrow"); }, "[narrow]"},
      {"width and flags", [] { jErrorLogW(u"[%5d|%-4s|%04x]", 42, u"ab", 255u); },
       "[   42|ab  |00ff]"},
      {"star width and precision", [] { jErrorLogW(u"[%*d|%.*f]", 4, 7, 2, 3.14159); },
       "[   7|3.14]"},
      {"precision counts wide characters", [] { jErrorLogW(u"[%.2s]", u"ЖЖЖ"); }, "[ЖЖ]"},
      {"characters", [] { jErrorLogW(u"%c%c%hc", u'Ж', u'x', 'y'); }, "Жxy"},
      {"long and size lengths",
       [] { jErrorLogW(u"%lld %lu %zu %ld", -5000000000ll, 7ul, size_t{9}, -3l); },
       "-5000000000 7 9 -3"},
      {"percent", [] { jErrorLogW(u"100%% sure"); }, "100% sure"},
      {"null text", [nullWide] { jErrorLogW(u"[%s]", nullWide); }, "[(null)]"},
      {"unknown conversion stops the formatting", [] { jErrorLogW(u"%d and %n %d", 1); },
       "1 and %n %d"},
      {"format cut at 255 bytes",
       [] { jErrorLogW((std::u16string(300, u'z') + u"%d").c_str(), 1); }, std::string(255, 'z')},
  };
  // Each case deletes the log first so Log holds only its own line. In the wide format, %s and %c
  // take char16_t, %hs and %hc take 8-bit text, and an unknown conversion such as %n stops
  // formatting and leaves the rest literal. The format is cut at 255 bytes before any conversion,
  // so the %d after 300 z's never prints.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(platform::ToNativePath(jErrorLogPath()).c_str());
    c.write();
    EXPECT_EQ(Log(), c.expected + "\n");
  }
}

}  // namespace
