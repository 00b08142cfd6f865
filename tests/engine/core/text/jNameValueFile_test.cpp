/*
 * Tests jNameValueFile, a list of entries kept in a text file whose first line must begin with
 * "#1" and a blank, and whose other lines each hold a file name, a blank and a hex value. Read
 * first empties the object, then returns how many entries it took, folding names that differ only
 * in case into one. Find and Set match entries by the file-name part of a path, ignoring case.
 * Write puts the fixed first line and then the entries from last to first. Every test writes its
 * input to one file in a scoped folder that also holds the error log.
 */
#include "engine/core/text/jNameValueFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"

namespace {

class jNameValueFileTest : public ::testing::Test {
 protected:
  // Every call overwrites the same file, so a loop reads only its latest contents.
  std::u16string WriteRaw(std::string_view contents) {
    const std::u16string path = folder.File(u"layers");
    EXPECT_TRUE(platform::WriteFileAtomically(path, contents));
    return path;
  }

  std::string Value(const jNameValueFile& file, std::u16string_view path) {
    const jNameValueEntry* entry = file.Entry(file.Find(path));
    return entry ? std::string(entry->name) + "=" + std::to_string(entry->value) : "<none>";
  }

  // Also holds the error log that rejected files write to.
  testsupport::ScopedProgramFolder folder;
};

TEST_F(jNameValueFileTest, ReadsEntryLinesAndSkipsTheRest) {
  // A 306-byte line, far past the longest name kept; no part of it becomes an entry.
  const std::string longLine = std::string(300, 'a').append(".dcm 1");
  const std::string longName = std::string(64, 'n').append(" 1");
  const std::u16string path = WriteRaw(
      "#1 any first line\n"
      "europe.dcm 1f\n"
      "bad.dcm zz\n"
      "noblank\n"
      "My City.dcm 1f\n" +
      longLine + "\n" + longName + "\n" + std::string(63, 'k') + " 2\n" +
      " 5\n"
      "\n"
      "dos.dcm a\r\n"
      "trailing.dcm 3  \n"
      "last.dcm 4");
  jNameValueFile file;
  // Seven entries: europe, bad, My City, the 63-'k' name, dos, trailing and last.
  EXPECT_EQ(file.Read(path), 7);
  struct Case {
    const char16_t* path;
    std::string expected;
  } cases[] = {
      {u"europe.dcm", "europe.dcm=31"},
      {u"bad.dcm", "bad.dcm=0"},
      {u"noblank", "<none>"},
      {u"My City.dcm", "My City.dcm=31"},
      {u"dos.dcm", "dos.dcm=10"},
      {u"trailing.dcm", "trailing.dcm=3"},
      {u"last.dcm", "last.dcm=4"},
  };
  // 1f reads as 31 and a as 10. zz is no hex, yet bad.dcm still gets an entry with 0. The name
  // ends at the last blank, so My City keeps its own blank.
  for (const auto& c : cases) {
    EXPECT_EQ(Value(file, c.path), c.expected) << c.expected;
  }
  // A name of exactly 63 bytes is taken; the 64-byte name, the empty name and the tail of the
  // long line are not (the count above holds nothing else).
  EXPECT_EQ(Value(file, std::u16string(63, u'k')), std::string(63, 'k').append("=2"));
}

TEST_F(jNameValueFileTest, FirstLineMustBeginWithTheMark) {
  struct Case {
    const char* label;
    std::string contents;
    int32_t expected;
  } cases[] = {
      {"own first line", "#1 !dont edit 1st line!\na.dcm 1\n", 1},
      {"other text after the mark", "#1 hello\na.dcm 1\n", 1},
      {"version 2", "#2 !dont edit 1st line!\na.dcm 1\n", 0},
      {"no blank after the mark", "#1\na.dcm 1\n", 0},
      {"no first line", "a.dcm 1\n", 0},
      {"empty file", "", 0},
      {"long first line", "#1 " + std::string(5000, '!') + "\na.dcm 1\n", 1},
  };
  for (const auto& c : cases) {
    jNameValueFile file;
    // The stale entry shows that Read empties the object first: a rejected file leaves Count at 0.
    file.Set(u"stale.dcm", 1);
    EXPECT_EQ(file.Read(WriteRaw(c.contents)), c.expected) << c.label;
    EXPECT_EQ(file.Count(), c.expected) << c.label;
  }
  const std::string log = testsupport::ReadFileText(jErrorLogPath());
  EXPECT_NE(log.find("first line is not"), std::string::npos);

  jNameValueFile file;
  file.Set(u"stale.dcm", 1);
  // A missing file also gives 0 and drops the stale entry.
  EXPECT_EQ(file.Read(folder.File(u"missing")), 0);
  EXPECT_EQ(file.Count(), 0);
}

TEST_F(jNameValueFileTest, LastOfDuplicateNamesWinsAndIsWrittenOnce) {
  const std::u16string path = WriteRaw(
      "#1 !dont edit 1st line!\n"
      "europe.dcm 1\n"
      "asia.dcm 2\n"
      "EUROPE.DCM 3\n");
  jNameValueFile file;
  // The two europe lines differ only in case. The later one replaces the value and the spelling of
  // entry 0 in place, so three lines give two entries.
  EXPECT_EQ(file.Read(path), 2);
  EXPECT_EQ(Value(file, u"europe.dcm"), "EUROPE.DCM=3");
  // Entry 0 is EUROPE.DCM and entry 1 is asia.dcm, so writing last to first puts asia.dcm right
  // after the mark.
  ASSERT_EQ(file.Write(path), 1);
  EXPECT_EQ(testsupport::ReadFileText(path),
            "#1 !dont edit 1st line!\n"
            "asia.dcm 2\n"
            "EUROPE.DCM 3\n");
}

TEST_F(jNameValueFileTest, SetUpdatesTheEntryNamedByThePathsFileName) {
  jNameValueFile file;
  EXPECT_EQ(file.Read(WriteRaw("#1 !dont edit 1st line!\neurope.dcm 1\n")), 1);
  // Only the part after the last slash or backslash counts, so this updates entry 0, which keeps
  // its stored spelling.
  EXPECT_EQ(file.Set(u"\\Maps\\Europe.dcm", 0x40), 0);
  EXPECT_EQ(file.Count(), 1);
  EXPECT_EQ(Value(file, u"europe.dcm"), "europe.dcm=64");
  EXPECT_EQ(file.Find(u"/home/user/maps/EUROPE.dcm"), 0);
  EXPECT_EQ(file.Set(u"/maps/asia.dcm", 7), 1);
  EXPECT_EQ(std::string(file.Entry(1)->name), "asia.dcm");
  // A path without a file name names nothing.
  EXPECT_EQ(file.Set(u"/maps/", 7), -1);
  EXPECT_EQ(file.Find(u"/maps/"), -1);
  EXPECT_EQ(file.Find(u""), -1);
  EXPECT_EQ(file.Count(), 2);
  EXPECT_EQ(file.Entry(2), nullptr);
  EXPECT_EQ(file.Entry(-1), nullptr);
}

TEST_F(jNameValueFileTest, CarriageReturnInsideANameIsFoundAndNeverDuplicated) {
  const std::u16string path = WriteRaw("#1 layers\nodd\rname.dcm 5\n");
  jNameValueFile file;
  ASSERT_EQ(file.Read(path), 1);
  // The CR inside the name is kept as a blank, and Find and Set treat a CR in their argument as a
  // blank too, so both reach entry 0.
  EXPECT_EQ(file.Find(u"odd\rname.dcm"), 0);
  EXPECT_EQ(file.Set(u"odd\rname.dcm", 7), 0);
  EXPECT_EQ(file.Count(), 1);
  EXPECT_EQ(Value(file, u"odd name.dcm"), "odd name.dcm=7");
}

TEST_F(jNameValueFileTest, LayersWithBlanksAndCyrillicNamesSurviveSaveAndLoad) {
  const std::u16string path = folder.File(u"layers");
  jNameValueFile file;
  file.Set(u"/maps/My City.dcm", 0x1F);
  file.Set(u"\\Карты\\Москва.dcm", 0xFFFFFFFF);
  file.Set(u"/maps/zero.dcm", 0);
  // Values go out in lower-case hex without leading zeros, and names go out in UTF-8.
  ASSERT_EQ(file.Write(path), 1);
  // Lines come from the last entry to the first.
  EXPECT_EQ(testsupport::ReadFileText(path),
            "#1 !dont edit 1st line!\n"
            "zero.dcm 0\n"
            "Москва.dcm ffffffff\n"
            "My City.dcm 1f\n");

  jNameValueFile loaded;
  EXPECT_EQ(loaded.Read(path), 3);
  EXPECT_EQ(Value(loaded, u"my city.dcm"), "My City.dcm=31");
  // Case is ignored for Cyrillic letters too, and ffffffff reads back as 4294967295.
  EXPECT_EQ(Value(loaded, u"/other/МОСКВА.DCM"), "Москва.dcm=4294967295");
  EXPECT_EQ(Value(loaded, u"zero.dcm"), "zero.dcm=0");
}

TEST_F(jNameValueFileTest, LongNamesAreCutOnACharacterBoundaryAndStillFound) {
  // 31 two-byte letters and one more: 64 bytes, cut back to 62 rather than splitting a letter.
  const std::u16string longName = std::u16string(32, u'ж');
  jNameValueFile file;
  EXPECT_EQ(file.Set(longName, 5), 0);
  EXPECT_EQ(std::string(file.Entry(0)->name).size(), 62u);
  // Find cuts its argument the same way, so the 32-letter name matches the 62-byte one, and Set
  // updates that entry instead of adding one.
  EXPECT_EQ(file.Find(longName), 0);
  EXPECT_EQ(file.Set(longName, 6), 0);
  EXPECT_EQ(file.Count(), 1);

  // Line breaks in a file name would split its line: they are stored as blanks.
  EXPECT_EQ(file.Set(u"two\nlines.dcm", 9), 1);
  const std::u16string path = folder.File(u"layers");
  ASSERT_EQ(file.Write(path), 1);
  jNameValueFile loaded;
  EXPECT_EQ(loaded.Read(path), 2);
  EXPECT_EQ(Value(loaded, u"two\nlines.dcm"), "two lines.dcm=9");
  EXPECT_EQ(Value(loaded, longName), std::string(file.Entry(0)->name) + "=6");
}

TEST_F(jNameValueFileTest, FailedWriteLeavesTheOldFile) {
  const std::u16string path =
      WriteRaw("#1 !dont edit 1st line!\nkept.dcm 1\n");
  jNameValueFile file;
  file.Set(u"new.dcm", 2);
  // A folder that does not exist makes Write return 0 and leaves the other file untouched.
  EXPECT_EQ(file.Write(folder.File(u"no/such/folder/layers")), 0);
  EXPECT_EQ(testsupport::ReadFileText(path), "#1 !dont edit 1st line!\nkept.dcm 1\n");

  jNameValueFile empty;
  ASSERT_EQ(empty.Write(path), 1);
  // With no entries, only the first line is written.
  EXPECT_EQ(testsupport::ReadFileText(path), "#1 !dont edit 1st line!\n");
  file.Free();
  EXPECT_EQ(file.Count(), 0);
}

TEST_F(jNameValueFileTest, RandomBytesNeverBreakReadingAndRewriteStable) {
  // Bytes biased towards what the reader looks at: blanks, line ends, hex digits, UTF-8 lead and
  // continuation bytes, NUL.
  const std::string alphabet =
      std::string("  \n\n\r\t0fF9zZ.\x80\xBF\xC3\xD0\xE2\xF0\xFF") + '\0';
  // A fixed seed repeats the same 300 rounds on every run.
  std::mt19937 random(12345);
  const std::u16string path = folder.File(u"layers");
  const std::u16string copy = folder.File(u"layers.copy");
  for (int round = 0; round < 300; ++round) {
    std::string contents = "#1 x\n";
    const size_t length = random() % 600;
    for (size_t i = 0; i < length; ++i) contents += alphabet[random() % alphabet.size()];
    ASSERT_TRUE(platform::WriteFileAtomically(path, contents));
    jNameValueFile file;
    const int32_t count = file.Read(path);
    ASSERT_GE(count, 0);
    // Whatever was taken is written back and read again as the same entries.
    ASSERT_EQ(file.Write(copy), 1) << round;
    jNameValueFile again;
    ASSERT_EQ(again.Read(copy), count) << round;
    for (int32_t i = 0; i < count; ++i) {
      // Write goes last to first and Read keeps line order, so entry i here is entry count-1-i
      // there.
      const jNameValueEntry* entry = again.Entry(count - 1 - i);
      EXPECT_STREQ(entry->name, file.Entry(i)->name) << round;
      EXPECT_EQ(entry->value, file.Entry(i)->value) << round;
    }
  }
}

}  // namespace
